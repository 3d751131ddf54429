#pragma once
// The rules of the root that every move decision keeps: the filter of moves that still stop
// the opponent's win by fours, the fallback to the best allowed point by the one-ply score, and
// the last check before a move leaves the decision. Which moves the root may play at all is
// rootMoveAllowed (AI/AIx.h): these build on it.

// The VCF depths of a move decision: its own win (to five attacker moves) and the opponent's
// threat (to four).
inline constexpr int OWN_VCF_DEPTH = 8;
inline constexpr int OPPONENT_VCF_DEPTH = 7;

// Marks the root moves a search may play: every legal point, or, when the opponent wins by
// fours, the legal points after which it no longer does (see root_rules.cpp).
void filterRootMoves(int side, bool opponentThreat);

// The best point by the one-ply score among those the root may play; the one-ply chooser's own
// choice when there is none (a full window, or only forbidden points left).
int bestAllowedMove();

// On an empty window every point scores alike: the allowed one closest to the centre, the first
// in point order among equals (the one-ply choice when none is allowed).
int allowedPointNearestCentre();

// The last check before a move leaves the decision: a move the root may not play is reported as
// an internal check and replaced by the best one it may.
int checkedMove(int move);
