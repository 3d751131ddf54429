// The full-strength search's clock: the hard limit keeps to the turn and to the match clock,
// the soft limit stretches while the result is unsettled and never passes the hard one.

#include "pvs/time_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveTimes, HardLimitKeepsToTheTurnAndTheClock) {
  struct Case {
    int64_t turn, left, increment;
    int64_t hardAtMost;  // what the answer must leave room for
    int64_t hardAtLeast; // the share of the time it still uses
  };
  const Case cases[] = {
      {1000, 30000000, 0, 950, 900},  // a turn limit alone: most of the turn
      {200, 30000000, 0, 190, 175},
      {10, 30000000, 0, 2, 0},        // too little to search: at once
      {30000, 60000, 0, 12000, 6000}, // the match clock binds: at most a fifth of it
      {30000, 1000, 0, 200, 100},
      {30000, 10000, 2000, 3500, 3000},  // an increment is spent as it comes
      {0, 0, 0, 0, 0},
      {-5, -5, -5, 0, 0},             // nonsense values mean no time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " " + std::to_string(c.left) + " " + std::to_string(c.increment));
    const MoveTimes t = moveTimes(c.turn, c.left, c.increment);
    EXPECT_LE(t.hard, c.hardAtMost);
    EXPECT_GE(t.hard, c.hardAtLeast);
    EXPECT_LE(t.soft, t.optimum);
    EXPECT_LE(t.optimum, t.hard);
    EXPECT_GE(t.soft, 0);
  }
}

// A long game on a short clock: the share shrinks with the room left on the board, and the clock
// keeps a reserve for the replies to come, so that a game of many moves never runs it out.
TEST(MoveTimes, AShortClockLastsALongGame) {
  EXPECT_LT(moveTimes(30000, 300, 0, 120).optimum, moveTimes(30000, 300, 0, 0).optimum);
  EXPECT_EQ(moveTimes(30000, 100, 0, 0).hard, 0);  // 18 replies' reserve is all there is
  // 13x13, 34 ms a move, 1264 ms for the game, each reply costing what it searches plus 5 ms:
  // the clock lasts to the full board.
  int64_t left = 1264;
  for (int empty = 169; empty > 0; empty -= 2) {
    left -= moveTimes(34, left, 0, empty).hard + 5;
    ASSERT_GT(left, 0) << empty;
  }
}

TEST(MoveTimes, UnrestStretchesTheSoftLimitUpToTheHardOne) {
  const MoveTimes t = moveTimes(1000, 30000000, 0);
  const int64_t calm = stretchedSoftLimit(t, {0, 0, 2});
  const int64_t changed = stretchedSoftLimit(t, {2, 0, 0});
  const int64_t dropped = stretchedSoftLimit(t, {0, 20, 0});
  const int64_t settled = stretchedSoftLimit(t, {0, 0, 12});
  EXPECT_EQ(calm, t.soft);
  EXPECT_GT(changed, calm);
  EXPECT_GT(dropped, calm);
  EXPECT_LT(settled, calm);
  EXPECT_LE(stretchedSoftLimit(t, {50, 500, 0}), t.hard);
}

}  // namespace
