#pragma once
// The alpha-beta search: fail-soft negamax with a principal-variation null window, fractional
// depth reductions, the transposition table and, at the root, the N-best list.

#include "AI/search_state.h"

void alphaBeta(SearchResult& out, int maxMoves, double depth, int alpha, int beta, int isRoot,
               int rankSum);
