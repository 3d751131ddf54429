#pragma once
// A series of games: a match or a tournament on opening positions, each played twice with the
// colours swapped, or a soak whose every game draws its own rule, board size, time settings and
// opening. Runs several pairs at once, prints a line per game with the running score, keeps a
// record of every game for a resume or a merge, and writes a summary at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "report.h"
#include "schedule.h"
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
  std::vector<EngineCommand> engines;  // two for a match or a soak, more for a tournament
  Tournament tournament = Tournament::RoundRobin;
  GameSetup base;  // size, rule, clocks, INFO values, grace of every game (soak: the defaults)
  std::vector<std::vector<Point>> openings;  // each played twice, colours swapped
  OpeningOrder openingOrder;                 // its count is the openings'
  int games = 0;                             // per pairing; 0: twice the openings
  int shard = 0;                             // shard K of `shards` (K from 1); 0: the whole series
  int shards = 1;
  bool resume = false;  // keep the games recorded in the output directory and play the rest
  bool mergeOnly = false;  // play nothing: the summary of the records in the output directory
  std::vector<std::string> arguments;  // the command's arguments, kept for a resume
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

// Games per pairing, and in the whole series.
int gamesPerPairing(const SeriesOptions& options);
int seriesGames(const SeriesOptions& options);

// The setup of game `index` (0-based) of the series: in a match the opening of its round and the
// base settings, in a soak a draw from the ranges seeded by the series seed and the index alone.
GameSetup gameSetupFor(const SeriesOptions& options, int index);

// Plays the series and prints to standard output; returns the process exit status: 0, or 3
// when any game showed a fault (crash, illegal move, missing or garbage reply, start failure,
// a failed exit), 2 when the output directory cannot be written or read.
int runSeries(const SeriesOptions& options);

}  // namespace arena
