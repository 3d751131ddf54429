// The time budget, the timer thread and the stop state, run in-process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "engine_state.h"
#include "protocol/think_control.h"

namespace {

constexpr int64_t TEN_MINUTES_MS = 600000;
constexpr int WAIT_LIMIT_MS = 5000;

// Waits (up to a generous limit) until the stop state reads `value`.
bool waitForStopState(int value) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_LIMIT_MS);
  while (engine.stop.stopState.load() != value) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A timer thread on a fresh stop state with the given budget.
class Timer : public ::testing::Test {
 protected:
  void start(int64_t budget) {
    resetStopState();
    engine.stop.thirdUsed.store(0);
    engine.stop.moveDeadline.store(budget);
    startMs = clockMs();
    engine.stop.thinkStart.store(startMs);
    timer = std::thread(timerMain);
  }
  void TearDown() override {
    if (!timer.joinable()) return;
    // Whatever happened, make the timer end so that the test never hangs.
    engine.stop.moveDeadline.store(std::numeric_limits<int64_t>::min());
    timer.join();
  }
  std::thread timer;
  int64_t startMs = 0;
};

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

TEST(TimeBudget, MoveDeadlineReadsTheSettings) {
  engine.settings.timeLeft = 60000;
  engine.settings.timeoutTurn = 5000;
  setMoveDeadline(BUDGET_DIVISOR);
  EXPECT_EQ(engine.stop.moveDeadline.load(), 3900);
  setMoveDeadline(UNSETTLED_BUDGET_DIVISOR);
  EXPECT_EQ(engine.stop.moveDeadline.load(), 4900);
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

TEST_F(Timer, EndsWhenTheBudgetIsSpentAfterRaisingThirdUsed) {
  start(600);
  ASSERT_TRUE(waitForStopState(STOP_TIMER_ENDED));
  EXPECT_GE(clockMs() - startMs, 600);
  EXPECT_EQ(engine.stop.thirdUsed.load(), 1);
}

TEST_F(Timer, EndsSoonAfterAStopRequest) {
  start(TEN_MINUTES_MS);
  requestStop();
  ASSERT_TRUE(waitForStopState(STOP_TIMER_ENDED));
  EXPECT_EQ(engine.stop.thirdUsed.load(), 0);
}

TEST_F(Timer, NoBudgetEndsItAtTheFirstCheck) {
  start(-99);
  ASSERT_TRUE(waitForStopState(STOP_TIMER_ENDED));
  EXPECT_EQ(engine.stop.thirdUsed.load(), 0);
}

TEST_F(Timer, FollowsABudgetChangedWhileItRuns) {
  start(TEN_MINUTES_MS);
  engine.stop.moveDeadline.store(0);  // as the search driver does between iterations
  ASSERT_TRUE(waitForStopState(STOP_TIMER_ENDED));
}

// Prepares an empty 15 x 15 window for the move decision.
void emptyWindow() {
  engine.board.windowSize = 15;
  engine.board.xOffset = 0;
  engine.board.yOffset = 0;
  clearWindow();
}

TEST(RunWithTimer, LeavesTheTimerEnded) {
  emptyWindow();
  engine.settings.timeLeft = DEFAULT_TIME_LEFT;
  engine.settings.timeoutTurn = DEFAULT_TIMEOUT_TURN;
  engine.stop.moveDeadline.store(TEN_MINUTES_MS);
  for (int think = 0; think < 3; ++think) {
    resetStopState();
    const int move = runWithTimer();
    EXPECT_GE(move, 0);
    EXPECT_LT(move, 15 * 15);
    EXPECT_EQ(engine.stop.stopState.load(), STOP_TIMER_ENDED);
  }
}

TEST(RunWithTimer, KeepsAStopMadeBeforeItStarted) {
  emptyWindow();
  resetStopState();
  engine.stop.thirdUsed.store(1);
  requestStop();  // YXSTOP read while the window was being prepared
  runWithTimer();
  EXPECT_EQ(engine.stop.stopState.load(), STOP_TIMER_ENDED);
  EXPECT_EQ(engine.stop.thirdUsed.load(), 0);
}

}  // namespace
