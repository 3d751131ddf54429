#pragma once
// The full-strength search: a fail-soft principal-variation search with the table, late-move
// reductions, pruning near the leaves, killer moves and history counts, extensions for forced
// replies, and a quiescence search of fours at the leaves.
//
// Scores are from the side to move's view. A proven result is a true distance: WIN_SCORE - d
// when the side to move makes five d plies from the root of the search, -(WIN_SCORE - d) when
// the opponent does. Undecided scores stay within +-PVS_EVAL_LIMIT.

#include "AI/search_state.h"

// Undecided scores: the evaluation's own decided band (a four-three, say, seen by the
// evaluation but not played out) is mapped to +-PVS_EVAL_LIMIT, winning or losing but not proven.
inline constexpr int PVS_EVAL_LIMIT = 5000;

// A proven win or loss.
constexpr bool isProvenScore(int score) { return score >= DECIDED_SCORE || score <= -DECIDED_SCORE; }

// Called by the driver before the first iteration of a move decision: fresh ordering tables.
void clearPvsOrdering();

// One iteration at the root over ctx().pvs.rootMoves from rootSkip on, in their order, within
// (alpha, beta) to `depth` plies. Updates each root move it finishes (score, depth, variation)
// and moves the best to position rootSkip. Returns the best score; when the search was stopped,
// the best of the moves it finished (or alpha when none).
int searchRoot(int alpha, int beta, int depth);
