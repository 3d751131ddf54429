#pragma once
// Everything one search thread writes: the position of its window, the pattern tables with their
// undo log and Renju recheck list, the weight totals, the move-score table, the alpha-beta state
// and the threat searches'. Each search thread has its own; the searches reach it through ctx().

#include "AI/search_state.h"
#include "board/board.h"
#include "board/patterns.h"
#include "pvs/pvs_state.h"
#include "threat/vcf.h"
#include "threat/vct.h"

struct SearchContext {
  BoardState board;        // position of the window
  PatternState patterns;   // pattern tables
  PatternUndo patternUndo; // changes of the pattern tables during a search
  RenjuRecheck recheck;    // +1 points with two threes
  WeightTotals totals;     // evaluation weights over the empty points
  MoveScoreTable moveScores;  // move scores by pair indexes during a search
  SearchState search;      // alpha-beta search, its hash and node count
  VcfState vcf;            // VCF search
  VctState vct;            // search of wins by threats
  PvsState pvs;            // the full-strength search
};

// The context of the calling thread: the main one (the command loop's and the think thread's)
// unless the thread chose another as it started. A plain pointer set once, so that reaching the
// context costs one load.
extern thread_local constinit SearchContext* currentContext;

inline SearchContext& ctx() { return *currentContext; }
