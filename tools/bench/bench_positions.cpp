/*
 * Holds a fixed set of positions for measuring the search and the two steps that run one. The move
 * text is first parsed into a game record; the record then replaces the game in the global engine
 * state and one move is decided under a node limit. A record is fit for the second step only if
 * the parse returned true. The decision works on shared state and does not put back the game, rule
 * or node limit it sets, so calls must not overlap.
 */
#include "bench_positions.h"

#include <cstdlib>
#include <ctime>

#include "control/stop.h"
#include "decision/think_driver.h"
#include "decision/think_thread.h"
#include "engine_state.h"
#include "protocol/settings.h"

// Openings, middle games and tactical positions under all three rule sets on 15 and 20 boards.
// The "game" positions are prefixes of engine self-play games at a small node limit, frozen
// here; the first middle games come from a seeded random walk around the stones (rejecting
// fives) and the tactical ones (a win by fours, an open three to stop) are built by hand.
const std::vector<BenchPosition>& benchPositions() {
  // A move list split over several literals needs the space at the end of each part, because the
  // compiler joins them with nothing between. Without it "12,1" and "9,4" would become "12,19,4",
  // which the parser rejects on a 15 board since 19 is out of range.
  static const std::vector<BenchPosition> positions = {
      {"opening-2 free", 15, 0, "7,7 9,8"},
      {"opening-4 renju", 15, 4, "7,7 7,9 6,10 7,8"},
      {"opening-9 exact", 15, 1, "7,7 7,6 6,6 5,5 9,6 4,7 9,4 5,4 10,7"},
      {"middle-12 renju", 15, 4, "7,7 5,8 4,7 6,7 6,8 3,7 1,7 5,7 3,6 5,9 7,6 6,6"},
      {"middle-14 renju", 15, 4, "7,7 7,6 7,4 9,7 9,8 9,10 10,9 5,4 8,5 6,8 4,5 8,8 5,9 5,8"},
      {"middle-16 free", 15, 0,
       "7,7 9,9 7,10 10,10 8,10 7,12 8,11 7,11 5,5 5,10 10,12 3,8 5,11 4,5 9,10 7,13"},
      {"four-win free", 15, 0, "7,7 3,3 8,7 3,4 9,7 12,12 10,8 12,11 10,9 2,12"},
      {"threat-defence free", 15, 0, "7,7 3,3 8,7 3,4 9,7"},
      {"threat-defence renju", 15, 4, "7,7 3,3 8,7 3,4 9,7"},
      {"opening-3 free 20", 20, 0, "10,10 11,8 10,6"},
      {"game1-6 free", 15, 0,
       "7,7 9,7 7,9 7,8 6,8 8,6"},
      {"game1-9 free", 15, 0,
       "7,7 9,7 7,9 7,8 6,8 8,6 5,7 8,10 6,7"},
      {"game1-12 free", 15, 0,
       "7,7 9,7 7,9 7,8 6,8 8,6 5,7 8,10 6,7 8,7 3,7 4,7"},
      {"game2-12 renju", 15, 4,
       "7,7 9,5 8,7 9,7 9,8 6,5 7,5 7,4 5,6 9,6 8,4 8,5"},
      {"game2-18 renju", 15, 4,
       "7,7 9,5 8,7 9,7 9,8 6,5 7,5 7,4 5,6 9,6 8,4 8,5 6,3 6,6 6,7 10,3 9,3 11,2"},
      {"game2-24 renju", 15, 4,
       "7,7 9,5 8,7 9,7 9,8 6,5 7,5 7,4 5,6 9,6 8,4 8,5 6,3 6,6 6,7 10,3 9,3 11,2 7,6 12,1 "
       "9,4 7,8 10,7 12,5"},
      {"game2-30 renju", 15, 4,
       "7,7 9,5 8,7 9,7 9,8 6,5 7,5 7,4 5,6 9,6 8,4 8,5 6,3 6,6 6,7 10,3 9,3 11,2 7,6 12,1 "
       "9,4 7,8 10,7 12,5 10,9 11,10 5,7 4,7 5,8 5,5"},
      {"game2-36 renju", 15, 4,
       "7,7 9,5 8,7 9,7 9,8 6,5 7,5 7,4 5,6 9,6 8,4 8,5 6,3 6,6 6,7 10,3 9,3 11,2 7,6 12,1 "
       "9,4 7,8 10,7 12,5 10,9 11,10 5,7 4,7 5,8 5,5 5,10 5,9 8,9 7,10 9,9 7,9"},
      {"game3-15 exact", 15, 1,
       "7,7 7,6 8,5 8,7 6,5 5,5 7,4 9,6 10,5 8,6 6,6 6,4 7,5 9,5 8,3"},
      {"game3-18 exact", 15, 1,
       "7,7 7,6 8,5 8,7 6,5 5,5 7,4 9,6 10,5 8,6 6,6 6,4 7,5 9,5 8,3 5,6 9,3 8,4"},
      {"game3-24 exact", 15, 1,
       "7,7 7,6 8,5 8,7 6,5 5,5 7,4 9,6 10,5 8,6 6,6 6,4 7,5 9,5 8,3 5,6 9,3 8,4 7,3 11,6 "
       "10,6 10,3 6,3 5,3"},
      {"game3-30 exact", 15, 1,
       "7,7 7,6 8,5 8,7 6,5 5,5 7,4 9,6 10,5 8,6 6,6 6,4 7,5 9,5 8,3 5,6 9,3 8,4 7,3 11,6 "
       "10,6 10,3 6,3 5,3 7,2 7,1 5,2 4,1 9,2 10,1"},
      {"game4-18 exact 20", 20, 1,
       "10,10 9,10 11,9 9,11 9,9 8,9 10,11 10,9 11,8 11,10 8,8 11,11 10,7 9,6 7,7 6,6 9,7 "
       "8,7"},
      {"game4-27 exact 20", 20, 1,
       "10,10 9,10 11,9 9,11 9,9 8,9 10,11 10,9 11,8 11,10 8,8 11,11 10,7 9,6 7,7 6,6 9,7 "
       "8,7 9,8 10,8 7,8 8,6 10,6 7,6 5,6 11,5 13,7"},
      {"game4-36 exact 20", 20, 1,
       "10,10 9,10 11,9 9,11 9,9 8,9 10,11 10,9 11,8 11,10 8,8 11,11 10,7 9,6 7,7 6,6 9,7 "
       "8,7 9,8 10,8 7,8 8,6 10,6 7,6 5,6 11,5 13,7 11,7 5,8 6,8 7,9 6,10 7,10 7,11 6,9 8,11"},
      {"game5-9 renju 20", 20, 4,
       "10,10 11,12 9,9 12,12 10,12 12,11 12,10 10,13 13,10"},
      {"game5-18 renju 20", 20, 4,
       "10,10 11,12 9,9 12,12 10,12 12,11 12,10 10,13 13,10 11,10 10,9 10,11 11,11 13,9 8,8 "
       "7,7 8,9 7,9"},
      {"game6-12 free", 15, 0,
       "7,7 9,5 8,8 6,6 7,9 10,6 7,8 7,6 7,10 7,11 9,8 10,8"},
      {"game6-24 free", 15, 0,
       "7,7 9,5 8,8 6,6 7,9 10,6 7,8 7,6 7,10 7,11 9,8 10,8 5,8 6,8 6,9 4,7 8,9 6,11 5,9 9,9 "
       "4,9 3,9 8,11 9,12"},
      {"game6-36 free", 15, 0,
       "7,7 9,5 8,8 6,6 7,9 10,6 7,8 7,6 7,10 7,11 9,8 10,8 5,8 6,8 6,9 4,7 8,9 6,11 5,9 9,9 "
       "4,9 3,9 8,11 9,12 8,10 8,7 8,12 8,13 5,6 5,7 6,7 9,10 4,5 3,4 4,8 8,4"},
  };
  return positions;
}

// Sets the record's length, board size, n-best count and moves, and leaves its other fields as the
// caller had them. It stops at the first bad move and returns false, with the moves before it
// still in the record. An empty move text is valid and gives a record of length 0.
bool parseBenchMoves(const BenchPosition& position, GameRecord& record) {
  record.recordLength = 0;
  record.boardSize = position.boardSize;
  record.nbestCount = 0;
  const char* p = position.moves;
  while (*p != '\0') {
    char* end = nullptr;
    const long x = std::strtol(p, &end, 10);
    // When strtol finds no number it leaves `end` at `p`. The comma must follow x directly, so "7
    // ,7" fails.
    if (end == p || *end != ',') return false;
    p = end + 1;
    const long y = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    while (*p == ' ') ++p;
    // Tested while the values are still long, so a huge number cannot be narrowed to an int that
    // happens to fit. strtol accepts a minus sign, hence the test against 0. On a 15 board the
    // highest coordinate is 14.
    if (x < 0 || y < 0 || x >= position.boardSize || y >= position.boardSize) return false;
    const int code = pointCode(static_cast<int>(x), static_cast<int>(y));
    // A point can be taken only once. The scan over all earlier moves is quadratic, which is fine
    // for lists of a few dozen.
    for (int i = 0; i < record.recordLength; ++i)
      if (record.gameRecord[i] == code) return false;
    // Tested before the write: exactly MAX_RECORD moves are accepted and one more is refused.
    if (record.recordLength >= MAX_RECORD) return false;
    record.gameRecord[record.recordLength++] = code;
  }
  return true;
}

BenchResult decideBenchMove(const GameRecord& record, int rule, int64_t nodeLimit) {
  engine.game = record;
  applyInfo("rule", rule);
  engine.settings.maxNode = nodeLimit;
  // Loaded once the game and rule are in place, as it takes no argument and can go only by shared
  // state. It is kept for turning the result back into board coordinates.
  const Window window = loadWindow();
  resetStopState();
  // The budget is set before the timer starts, as a think sets it: the timer must never read the
  // budget of no think (0 in a fresh process) and end the search before it has begun.
  setMoveDeadline(BUDGET_DIVISOR);
  // Both clocks start after the setup, so only the decision is measured. std::clock counts the
  // processor time of the whole process, so with several threads at work the CPU figure can exceed
  // the elapsed one.
  const int64_t start = clockMs();
  const std::clock_t cpuStart = std::clock();
  const int j = runWithTimer();
  const int64_t milliseconds = clockMs() - start;
  const double cpuMilliseconds = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // `j` numbers the window's cells row by row. With a window of size 15 at origin (2, 3), j = 32
  // is column 2 of row 2, which gives the board point (4, 5).
  return {window.x0 + j % window.size, window.y0 + j / window.size, ctx().search.nodeCount,
          milliseconds, cpuMilliseconds};
}
