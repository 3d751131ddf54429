#pragma once
// The one process-wide state record, one plain struct per subsystem.

#include "AI/search_state.h"
#include "AI/trans_table.h"
#include "board/board.h"
#include "board/patterns.h"
#include "control/stop.h"
#include "protocol/game_record.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

struct EngineState {
  GameRecord game;         // command loop
  Settings settings;       // command loop (INFO, parameters)
  StopControl stop;        // shared by the threads of a think
  BoardState board;        // think thread: position of the window
  PatternState patterns;   // think thread: pattern tables
  PatternUndo patternUndo; // think thread: changes of the pattern tables during a search
  RenjuRecheck recheck;    // think thread: +1 points with two threes
  WeightTotals totals;     // think thread: evaluation weights over the empty points
  MoveScoreTable moveScores;  // think thread: move scores by pair indexes during a search
  SearchState search;      // think thread: alpha-beta search
  VcfState vcf;            // think thread: VCF search
  TransTable table;        // think thread; cleared by the command loop on a new game
};

extern EngineState engine;
