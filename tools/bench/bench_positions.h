#pragma once
// The bench's fixed positions and the runner that decides one move on each.

#include <cstdint>
#include <vector>

#include "protocol/game_record.h"

struct BenchPosition {
  const char* name;
  int boardSize;
  int rule;           // the INFO rule value: 0 free-style, 1 exactly five, 4 Renju
  const char* moves;  // "x,y x,y ..." in playing order
};

struct BenchResult {
  int x;
  int y;
  int64_t nodes;
  int64_t milliseconds;     // wall clock
  double cpuMilliseconds;   // processor time of the process: steadier on a busy machine
};

inline constexpr int64_t BENCH_NODE_LIMIT = 20000;
// The full-strength search's bench searches every position to this depth instead (with the node
// limit only as a guard), so that its signature moves with any change to what it searches.
inline constexpr int FULL_SEARCH_BENCH_DEPTH = 6;
inline constexpr int64_t FULL_SEARCH_BENCH_NODE_GUARD = 5000000;

const std::vector<BenchPosition>& benchPositions();

// Parses `moves` into a record; false when a point is off the board or repeated.
bool parseBenchMoves(const BenchPosition& position, GameRecord& record);

// Runs the whole move decision on the record under a node limit and generous time.
BenchResult decideBenchMove(const GameRecord& record, int rule, int64_t nodeLimit);
