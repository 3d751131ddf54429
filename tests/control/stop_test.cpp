// The time budget and the stop state.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "control/stop.h"
#include "engine_state.h"

namespace {

TEST(TimeBudget, FollowsTheFormula) {
  struct Case {
    int64_t timeLeft, timeoutTurn, divisor, budget;
  };
  const Case cases[] = {
      {60000, 5000, BUDGET_DIVISOR, 3900},
      {99999999, 200, BUDGET_DIVISOR, 100},
      {DEFAULT_TIME_LEFT, DEFAULT_TIMEOUT_TURN, BUDGET_DIVISOR, 1999900},
      {60000, 5000, UNSETTLED_BUDGET_DIVISOR, 4900},   // 8571 capped by the turn limit
      {14000, 5000, UNSETTLED_BUDGET_DIVISOR, 1900},
      {0, 5000, BUDGET_DIVISOR, -100},
      {-29, 5000, BUDGET_DIVISOR, -101},               // division truncates toward zero
      {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min(), BUDGET_DIVISOR,
       std::numeric_limits<int64_t>::min()},           // saturates instead of overflowing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeBudget(c.timeLeft, c.timeoutTurn, c.divisor), c.budget)
        << c.timeLeft << " " << c.timeoutTurn << " /" << c.divisor;
  }
}

// The increment comes back after the move: most of it may be spent now, never more than half the
// time left, and never less than without it; without an increment the formula above holds.
TEST(TimeBudget, IncrementAddsToTheShareUpToHalfTheTimeLeft) {
  struct Case {
    int64_t timeLeft, timeoutTurn, increment, budget;
  };
  const Case cases[] = {
      {60000, 100000, 0, 3900},      // as timeBudget
      {60000, 100000, 2000, 5900},   // 4000 + 2000
      {60000, 5000, 2000, 4900},     // the turn limit still caps it
      {6000, 100000, 5000, 2900},    // half of 6000
      {0, 100000, 5000, -100},       // no time left: as without it
      {std::numeric_limits<int64_t>::max(), 100000, std::numeric_limits<int64_t>::max(), 99900},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeBudgetWithIncrement(c.timeLeft, c.timeoutTurn, c.increment, BUDGET_DIVISOR),
              c.budget)
        << c.timeLeft << " " << c.timeoutTurn << " +" << c.increment;
  }
}

TEST(TimeBudget, MoveDeadlineReadsTheSettings) {
  engine.settings.timeLeft = 60000;
  engine.settings.timeoutTurn = 5000;
  setMoveDeadline(BUDGET_DIVISOR);
  EXPECT_EQ(engine.stop.moveDeadline.load(), 3900);
  setMoveDeadline(UNSETTLED_BUDGET_DIVISOR);
  EXPECT_EQ(engine.stop.moveDeadline.load(), 4900);
  // A think that sets its own budget overrides the settings until it clears it.
  engine.stop.fixedBudget.store(250);
  setMoveDeadline(BUDGET_DIVISOR);
  EXPECT_EQ(engine.stop.moveDeadline.load(), 250);
  engine.stop.fixedBudget.store(0);
}

TEST(StopState, RequestsOnlyTurnRunningIntoRequested) {
  resetStopState();
  EXPECT_EQ(engine.stop.stopState.load(), STOP_RUNNING);
  requestStop();
  EXPECT_EQ(engine.stop.stopState.load(), STOP_REQUESTED);
  requestStop();
  EXPECT_EQ(engine.stop.stopState.load(), STOP_REQUESTED);
  engine.stop.stopState.store(STOP_TIMER_ENDED);
  requestStop();  // the budget already ran out: nothing to wait for
  EXPECT_EQ(engine.stop.stopState.load(), STOP_TIMER_ENDED);
  resetStopState();
  EXPECT_EQ(engine.stop.stopState.load(), STOP_RUNNING);
}

TEST(StopState, SearchesUnwindOnAStopAndWhileAborted) {
  engine.stop.searchAborted.store(false);
  resetStopState();
  EXPECT_FALSE(searchMustStop());
  EXPECT_FALSE(engine.stop.searchAborted.load());
  requestStop();
  EXPECT_TRUE(searchMustStop());
  EXPECT_TRUE(engine.stop.searchAborted.load());
  resetStopState();
  EXPECT_TRUE(searchMustStop());  // still aborted until the search driver lowers the flag
  engine.stop.searchAborted.store(false);
  EXPECT_FALSE(searchMustStop());
}

}  // namespace
