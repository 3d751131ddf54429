// The timer thread and the timed move decision, run in-process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "control/stop.h"
#include "decision/think_thread.h"
#include "engine_state.h"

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

TEST_F(Timer, EndsWhenTheBudgetIsSpentAfterRaisingThirdUsed) {
  start(600);
  ASSERT_TRUE(waitForStopState(STOP_TIMER_ENDED));
  EXPECT_GE(clockMs() - startMs, 600);
  EXPECT_EQ(engine.stop.thirdUsed.load(), 1);
}

// The flag never rises before the budget over the divisor: a third alone, half with helpers.
TEST_F(Timer, RaisesThirdUsedNoSoonerThanItsShareOfTheBudget) {
  for (const int64_t divisor : {ITERATION_CUT_DIVISOR, HELPED_ITERATION_CUT_DIVISOR}) {
    engine.stop.iterationCutDivisor.store(divisor);
    start(600);
    while (engine.stop.thirdUsed.load() == 0 && engine.stop.stopState.load() != STOP_TIMER_ENDED)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(clockMs() - startMs, 600 / divisor);
    ASSERT_TRUE(waitForStopState(STOP_TIMER_ENDED));
    EXPECT_EQ(engine.stop.thirdUsed.load(), 1);
    timer.join();
  }
  engine.stop.iterationCutDivisor.store(ITERATION_CUT_DIVISOR);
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
  ctx().board.windowSize = 15;
  ctx().board.xOffset = 0;
  ctx().board.yOffset = 0;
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
