#include "decision/think_thread.h"

#include <chrono>
#include <thread>

#include "control/stop.h"
#include "decision/search_driver.h"
#include "engine_state.h"
#include "platform/thread.h"

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

}  // namespace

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
    // 4. After a third of it (half with helpers) the search driver starts no new iteration.
    if (elapsed >= deadline / s.iterationCutDivisor.load(std::memory_order_relaxed))
      s.thirdUsed.store(1);
  }
  markTimerEnded();
}

int runWithTimer(MoveDecision decide) {
  StopControl& s = engine.stop;
  // 1. The stop state itself was reset by the command loop as it started the think, so that a
  //    YXSTOP read since then is kept.
  s.thirdUsed.store(0);
  s.iterationCutDivisor.store(ITERATION_CUT_DIVISOR);
  s.thinkStart.store(clockMs(), std::memory_order_relaxed);
  // 2. Start the timer. Without a timer nothing would end the search: count the budget as spent.
  if (!startDetachedThread(timerMain, HELPER_STACK_BYTES)) markTimerEnded();
  // 3. Decide.
  const int result = decide();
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
