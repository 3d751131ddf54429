#pragma once
// The results of a series for people (the statistics lines of the summary) and for programs
// (summary.json): each pairing's score game by game and pair by pair, the colours, the SPRT of a
// match, and in a tournament an Elo per engine and the crosstable.

#include <string>
#include <vector>

#include "game.h"
#include "schedule.h"
#include "standings.h"
#include "stats.h"

namespace arena {

struct ReportSetup {
  std::vector<EngineCommand> engines;
  Tournament tournament = Tournament::RoundRobin;
  bool soak = false;  // games of random settings: no pairs to speak of
  bool useSprt = false;
  SprtSetup sprt;
};

// The SPRT state of a match: on its one pairing's pairs.
SprtState matchSprt(const ReportSetup& setup, const Standings& standings);

// The statistics lines of the summary, each ending in a newline.
std::string resultLines(const ReportSetup& setup, const Standings& standings);

// The running figures after a game of `pairing`: "W-L-D ..., Elo ... | Ptnml(0-2) ..., LLR ...".
std::string runningLine(const ReportSetup& setup, const Standings& standings, int pairing);

// summary.json: the same figures; numbers that are not finite are null.
std::string resultJson(const ReportSetup& setup, const Standings& standings, bool interrupted,
                       const std::string& commandLine);

}  // namespace arena
