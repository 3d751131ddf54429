#pragma once
// A series of games: a match on opening positions with colours swapped, or a soak whose every
// game draws its own rule, board size, time settings and opening. Runs several games at once,
// prints a line per game with the running score, and a summary at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "stats.h"

namespace arena {

struct SoakRanges {
  std::vector<Rule> rules = {Rule::Free, Rule::ExactFive, Rule::Renju};
  int minSize = MIN_SIDE;
  int maxSize = MAX_SIDE;
  int64_t minTurnMs = 10;
  int64_t maxTurnMs = 1000;
  double matchClockShare = 0.3;  // games that also run a match clock
  double yxstopChance = 0.05;
  double restartChance = 0.03;
  int maxOpeningStones = 4;
};

enum class LogKeeping { All, Faults, None };

struct SeriesOptions {
  EngineCommand first, second;
  GameSetup base;  // size, rule, clocks, INFO values, grace of every game (soak: the defaults)
  std::vector<std::vector<Point>> openings;  // each played twice, colours swapped
  int games = 0;                             // 0: twice the openings
  int concurrency = 2;
  uint64_t seed = 1;
  int onlyGame = 0;  // 1-based; plays just that game of the series
  bool soak = false;
  SoakRanges ranges;
  bool useSprt = false;
  SprtSetup sprt;
  std::string outDir = "arena-out";
  LogKeeping logs = LogKeeping::All;
  bool quiet = false;
  std::string commandLine;  // for the summary and the repeat hints
};

// The setup of game `index` (0-based) of the series: in a match the opening and the base
// settings, in a soak a draw from the ranges seeded by the series seed and the index alone.
// `firstIsBlack` tells the colours of the two engines.
GameSetup gameSetupFor(const SeriesOptions& options, int index, bool& firstIsBlack);

// Plays the series and prints to standard output; returns the process exit status: 0, or 3
// when any game showed a fault (crash, illegal move, missing or garbage reply, start failure,
// a failed exit), 2 when the output directory cannot be written.
int runSeries(const SeriesOptions& options);

}  // namespace arena
