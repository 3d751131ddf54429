#pragma once
// The alpha-beta search: fail-soft negamax with a principal-variation null window, fractional
// depth reductions, the transposition table and, at the root, the N-best list.

#include "AI/search_state.h"

void alphaBeta(SearchResult& out, int maxMoves, double depth, int alpha, int beta, int isRoot,
               int rankSum);

// Whether window point x is a move the root may play: inside the window, on an empty point, not
// forbidden to the side to move (rootForbidden), not excluded by the user (rootBlocked) and marked by the root filter whenever the
// filter marks any point. Every move that leaves the move decision passes this check.
bool rootMoveAllowed(int x);
