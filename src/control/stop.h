#pragma once
// The stop machinery shared by the threads of a think: the clock, the time budget and the stop
// state through which the timer, YXSTOP and the node limit end a think. Every search reads it;
// it calls nothing above itself.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// stopState values.
inline constexpr int STOP_RUNNING = 0;
inline constexpr int STOP_REQUESTED = 1;
inline constexpr int STOP_TIMER_ENDED = 2;

inline constexpr int64_t BUDGET_DIVISOR = 15;           // ordinary budget: timeLeft / 15
inline constexpr int64_t UNSETTLED_BUDGET_DIVISOR = 7;  // while the result is unsettled
inline constexpr int64_t BUDGET_RESERVE_MS = 100;
// After the budget over this divisor the search driver starts no new iteration: a third, as an
// iteration takes about three times the one before it; half while helper threads search, as
// they run ahead of the main search and leave it a next iteration that costs far less.
inline constexpr int64_t ITERATION_CUT_DIVISOR = 3;
inline constexpr int64_t HELPED_ITERATION_CUT_DIVISOR = 2;

struct StopControl {
  std::atomic<bool> thinking;
  std::atomic<int> stopState;
  std::mutex stopMutex;                  // guards every write of stopState after the reset
  std::atomic<int64_t> moveDeadline;     // budget in ms, counted from thinkStart
  std::atomic<int64_t> thinkStart;       // clock reading when the timer started
  std::atomic<int> thirdUsed;            // moveDeadline / iterationCutDivisor has elapsed
  std::atomic<int64_t> iterationCutDivisor{ITERATION_CUT_DIVISOR};  // or the helped one
  std::atomic<bool> searchAborted;       // a search stopped early; every search returns at once
  // Nodes of the current move searched by the helper threads, added in batches as they go; the
  // main search's own count is in its context.
  std::atomic<int64_t> helperNodes;
  // A budget in ms that replaces the one from the time settings (0: none), for thinks that set
  // their own time: thinking on the opponent's time, short looks at opening choices.
  std::atomic<int64_t> fixedBudget{0};
  // Raised while the engine thinks on the opponent's time, from before its move is out until
  // that think has ended; any command ends it first.
  std::atomic<bool> pondering{false};
  // Raised by YXSTOP; a think made of several searches ends at the next one.
  std::atomic<bool> stopCommanded{false};
};

// True while the stop state is still STOP_RUNNING (read without a lock): the search stores
// table entries and N-best scores only then.
inline bool stopStateRunning(const StopControl& s) {
  return s.stopState.load(std::memory_order_relaxed) == STOP_RUNNING;
}

// Milliseconds since process start.
int64_t clockMs();

// min(timeLeft / divisor, timeoutTurn) - 100.
int64_t timeBudget(int64_t timeLeft, int64_t timeoutTurn, int64_t divisor);

// The budget with a time increment: the increment comes back after the move, so most of it may
// be spent now, though never more than half the time left (and never less than without it).
int64_t timeBudgetWithIncrement(int64_t timeLeft, int64_t timeoutTurn, int64_t increment,
                                int64_t divisor);

// Sets `moveDeadline` from the current settings with the given divisor, or to `fixedBudget`.
void setMoveDeadline(int64_t divisor);

// The only way to ask a think to stop: 0 becomes 1 under the mutex; 1 and 2 stay.
void requestStop();

// Resets the stop state (called by the command loop as it starts a think).
void resetStopState();

// 0 -> 2 or 1 -> 2 under the mutex; only the timer (or its stand-in) ends a think's stop cycle.
void markTimerEnded();

// True when a search must unwind now: reads the stop state without a lock and raises
// `searchAborted` on a stop; also true while `searchAborted` is raised.
bool searchMustStop();
