#include "pvs/time_manager.h"

#include <algorithm>

namespace {

// Moves the match clock is shared over: this many, or more while the board has room for a long
// game (one move of the side for every this many empty points); and the part of it one move may
// take at most.
inline constexpr int64_t MOVES_HORIZON = 18;
inline constexpr int64_t EMPTY_POINTS_PER_MOVE = 4;
inline constexpr int64_t MAX_CLOCK_DIVISOR = 5;
// What a reply costs beyond its search (the process, the pipe, a busy machine): the clock keeps
// this much for every move the side could still have to make (half the empty points, the
// horizon when they are not known), so that a long game on a short clock does not lose on time
// with replies that search nothing.
inline constexpr int64_t MOVE_COST_MS = 5;
// What an answer needs after the search ends (the move's way out, the manager's clock, a busy
// machine's scheduling): an eighth of the turn, between these bounds. In soaks of 10 to 100 ms
// per move a tenth with at least 5 ms left 1% of the replies a few ms late.
inline constexpr int64_t MIN_MARGIN_MS = 8;
inline constexpr int64_t MAX_MARGIN_MS = 60;
inline constexpr int64_t TURN_MARGIN_DIVISOR = 8;
// The soft limit as a share of the optimum, in percent, and its stretch.
inline constexpr int64_t SOFT_PERCENT = 65;
inline constexpr int64_t CHANGE_STRETCH_PERCENT = 35;  // per recent change of the best move
inline constexpr int64_t DROP_STRETCH_PERCENT = 2;     // per evaluation unit lost
inline constexpr int64_t MAX_DROP_STRETCH_PERCENT = 60;
inline constexpr int64_t STABLE_SHRINK_PERCENT = 6;    // per stable iteration past the third
inline constexpr int64_t MIN_STRETCH_PERCENT = 60;
inline constexpr int64_t MAX_STRETCH_PERCENT = 250;
inline constexpr int STABLE_FREE_ITERATIONS = 3;

int64_t marginFor(int64_t ms) {
  return std::clamp(ms / TURN_MARGIN_DIVISOR, MIN_MARGIN_MS, MAX_MARGIN_MS);
}

}  // namespace

MoveTimes moveTimes(int64_t timeoutTurn, int64_t timeLeft, int64_t increment, int emptyPoints) {
  const int64_t turn = std::max<int64_t>(timeoutTurn, 0);
  const int64_t left = std::max<int64_t>(timeLeft, 0);
  const int64_t inc = std::clamp<int64_t>(increment, 0, left);
  // 1. The match clock's share for this move, and the most it may ever take, from what is left
  //    beyond the reserve for the replies to come.
  const int64_t horizon = std::max<int64_t>(MOVES_HORIZON, emptyPoints / EMPTY_POINTS_PER_MOVE);
  const int64_t movesToFill = emptyPoints > 0 ? (emptyPoints + 1) / 2 : MOVES_HORIZON;
  const int64_t usable = std::max<int64_t>(left - movesToFill * MOVE_COST_MS, 0);
  const int64_t clockShare = usable / horizon + inc * 3 / 4;
  const int64_t clockMost = usable / MAX_CLOCK_DIVISOR + inc * 3 / 4;
  // 2. The hard limit: within the turn and within the clock, with the margin of each.
  int64_t hard = std::min(turn - marginFor(turn), clockMost - marginFor(clockMost));
  hard = std::max<int64_t>(hard, 0);
  // 3. The optimum: the turn, or the clock's share where that is smaller.
  const int64_t optimum = std::min(hard, std::max<int64_t>(std::min(turn, clockShare), 0));
  return {optimum, optimum * SOFT_PERCENT / 100, hard};
}

int64_t stretchedSoftLimit(const MoveTimes& times, const IterationTrend& trend) {
  int64_t stretch = 100 + CHANGE_STRETCH_PERCENT * trend.bestChanges +
                    std::min<int64_t>(DROP_STRETCH_PERCENT * std::max(trend.scoreDrop, 0),
                                      MAX_DROP_STRETCH_PERCENT);
  if (trend.stableFor > STABLE_FREE_ITERATIONS)
    stretch -= STABLE_SHRINK_PERCENT * (trend.stableFor - STABLE_FREE_ITERATIONS);
  stretch = std::clamp(stretch, MIN_STRETCH_PERCENT, MAX_STRETCH_PERCENT);
  return std::min(times.soft * stretch / 100, times.hard);
}
