#pragma once
// The move decision: own VCF win, the opponent's VCF threat and the root filter, iterative
// deepening of the alpha-beta search, progress and summary lines, quick-move fallback.

// The VCF depths of a move decision: its own win (to five attacker moves) and the opponent's
// threat (to four).
inline constexpr int OWN_VCF_DEPTH = 8;
inline constexpr int OPPONENT_VCF_DEPTH = 7;

// Returns a point index of the window. `board` and `stoneCount` are as on entry.
int decideMove();

// The value of the position for the side to move as the last decideMove judged it (the score of
// its move): on the win-distance scale, 15000 or more a proven win, -15000 or less a loss.
int lastDecisionScore();
