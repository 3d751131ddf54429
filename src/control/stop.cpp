/*
 * Turns the time settings into a budget in milliseconds and carries the order to end a search.
 * Writers change the stop state under a mutex, while searches poll it without one and spread a
 * stop through a shared abort flag, which resetStopState leaves as it is.
 */
#include "control/stop.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine_state.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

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
  // May be negative: 750 ms left over a divisor of 15 gives 50, hence -50.
  return limit - BUDGET_RESERVE_MS;
}

int64_t timeBudgetWithIncrement(int64_t timeLeft, int64_t timeoutTurn, int64_t increment,
                                int64_t divisor) {
  if (increment <= 0 || timeLeft <= 0) return timeBudget(timeLeft, timeoutTurn, divisor);
  const int64_t share = timeLeft / divisor;
  // With 60000 ms left, an increment of 5000 and divisor 15, this is 4000 + 5000 = 9000; with 6000
  // left, half the time caps it at 3000.
  const int64_t room = std::max(share, std::min(share, timeLeft / 2 - increment) + increment);
  // As without it, with `room` in place of the share (a divisor of 1 keeps it whole).
  return timeBudget(room, timeoutTurn, 1);
}

void setMoveDeadline(int64_t divisor) {
  const Settings& settings = engine.settings;
  // A fixed budget is taken whole, without the reserve deducted.
  const int64_t fixed = engine.stop.fixedBudget.load();
  engine.stop.moveDeadline.store(
      fixed > 0 ? fixed
                : timeBudgetWithIncrement(settings.timeLeft, settings.timeoutTurn,
                                          settings.timeIncrement, divisor),
      std::memory_order_relaxed);
}

void requestStop() {
  StopControl& s = engine.stop;
  std::lock_guard<std::mutex> lock(s.stopMutex);
  // Tested and set under one lock, so a late request cannot overwrite the timer's end.
  if (s.stopState.load() == STOP_RUNNING) s.stopState.store(STOP_REQUESTED);
}

void resetStopState() {
  StopControl& s = engine.stop;
  std::lock_guard<std::mutex> lock(s.stopMutex);
  s.stopState.store(STOP_RUNNING);
}

void markTimerEnded() {
  StopControl& s = engine.stop;
  std::lock_guard<std::mutex> lock(s.stopMutex);
  s.stopState.store(STOP_TIMER_ENDED);
}

bool searchMustStop() {
  StopControl& s = engine.stop;
  if (s.stopState.load(std::memory_order_acquire) != STOP_RUNNING) {
    s.searchAborted.store(true, std::memory_order_relaxed);
    return true;
  }
  // The state may still be running here when stopHelpers has raised the flag to end the helpers.
  return s.searchAborted.load(std::memory_order_relaxed);
}
