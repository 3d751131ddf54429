#include "protocol/think_control.h"

#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "decision/search_driver.h"
#include "engine_state.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

// 0 -> 2 or 1 -> 2; only the timer thread ends a think's stop cycle.
void markTimerEnded() {
  StopControl& s = engine.stop;
  std::lock_guard<std::mutex> lock(s.stopMutex);
  s.stopState.store(STOP_TIMER_ENDED);
}

}  // namespace

int64_t clockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - processStart)
      .count();
}

int64_t timeBudget(int64_t timeLeft, int64_t timeoutTurn, int64_t divisor) {
  const int64_t share = timeLeft / divisor;
  const int64_t limit = share < timeoutTurn ? share : timeoutTurn;
  // Absurd negative INFO values must not overflow; they simply mean "no time at all".
  if (limit < std::numeric_limits<int64_t>::min() + BUDGET_RESERVE_MS) {
    return std::numeric_limits<int64_t>::min();
  }
  return limit - BUDGET_RESERVE_MS;
}

void setMoveDeadline(int64_t divisor) {
  engine.stop.moveDeadline.store(
      timeBudget(engine.settings.timeLeft, engine.settings.timeoutTurn, divisor),
      std::memory_order_relaxed);
}

void requestStop() {
  StopControl& s = engine.stop;
  std::lock_guard<std::mutex> lock(s.stopMutex);
  if (s.stopState.load() == STOP_RUNNING) s.stopState.store(STOP_REQUESTED);
}

void resetStopState() {
  StopControl& s = engine.stop;
  std::lock_guard<std::mutex> lock(s.stopMutex);
  s.stopState.store(STOP_RUNNING);
}

void timerMain() {
  StopControl& s = engine.stop;
  for (;;) {
    // 1. Sleep one tick.
    std::this_thread::sleep_for(POLL_INTERVAL);
    // 2. A stop request ends the timer.
    if (s.stopState.load() != STOP_RUNNING) break;
    // 3. So does the end of the budget (the budget may change while the search runs).
    const int64_t elapsed = clockMs() - s.thinkStart.load(std::memory_order_relaxed);
    const int64_t deadline = s.moveDeadline.load(std::memory_order_relaxed);
    if (elapsed >= deadline) break;
    // 4. After a third of it the search driver starts no new iteration.
    if (elapsed >= deadline / 3) s.thirdUsed.store(1);
  }
  markTimerEnded();
}

bool startDetachedThread(void (*body)()) {
  try {
    std::thread(body).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int runWithTimer() {
  StopControl& s = engine.stop;
  // 1. The stop state itself was reset by the command loop as it started the think, so that a
  //    YXSTOP read since then is kept.
  s.thirdUsed.store(0);
  s.thinkStart.store(clockMs(), std::memory_order_relaxed);
  // 2. Start the timer. Without a timer nothing would end the search: count the budget as spent.
  if (!startDetachedThread(timerMain)) markTimerEnded();
  // 3. Decide.
  const int result = decideMove();
  // 4. Timer already ended?
  {
    std::lock_guard<std::mutex> lock(s.stopMutex);
    if (s.stopState.load() == STOP_TIMER_ENDED) return result;
    // 5. Otherwise ask it to end ...
    s.stopState.store(STOP_REQUESTED);
  }
  // ... and wait until it has.
  while (s.stopState.load() != STOP_TIMER_ENDED) std::this_thread::sleep_for(POLL_INTERVAL);
  // 6. The timer of this think has done its work.
  return result;
}

bool searchMustStop() {
  StopControl& s = engine.stop;
  if (s.stopState.load(std::memory_order_acquire) != STOP_RUNNING) {
    s.searchAborted.store(true, std::memory_order_relaxed);
    return true;
  }
  return s.searchAborted.load(std::memory_order_relaxed);
}
