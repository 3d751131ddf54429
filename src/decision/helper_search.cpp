#include "decision/helper_search.h"

#include <memory>
#include <utility>
#include <vector>

#include "AI/AIx.h"
#include "control/stop.h"
#include "engine_state.h"
#include "platform/thread.h"

namespace {

// Iterations a helper may run, as the main search: iteration k searches depth k + 1.
inline constexpr int HELPER_MAX_ITERATION = 24;
inline constexpr int HELPER_ROOT_MAX_MOVES = 60;
// Helpers 0 and 1 start their root at its second move, 2 and 3 at its third, and so on.
inline constexpr int ROOT_SHIFT_BASE = 1;

// One context per helper slot, kept from think to think so that their memory (the undo log, the
// VCF memo) is taken once.
std::vector<std::unique_ptr<SearchContext>> helperContexts;
std::vector<StackThread> helperThreads;

// Helper i's deepening: odd helpers start one iteration deeper than even ones, and every helper
// skips an iteration now and then at its own rhythm, so that the threads spread over depths
// instead of searching the same tree in step.
void helperMain(int i) {
  currentContext = helperContexts[static_cast<size_t>(i)].get();
  SearchState& s = ctx().search;
  const StopControl& stop = engine.stop;
  const int skipEvery = 2 + i % 3;
  for (int k = i % 2, round = 1; k <= HELPER_MAX_ITERATION; ++k, ++round) {
    if (round % skipEvery == 0) continue;
    if (stop.searchAborted.load(std::memory_order_relaxed)) break;
    SearchResult result{0, -1};
    s.iterationCount = k;
    alphaBeta(result, HELPER_ROOT_MAX_MOVES, static_cast<double>(k + 1), -WIN_SCORE, WIN_SCORE, 1, 0);
    if (stop.searchAborted.load(std::memory_order_relaxed)) break;
    if (result.score >= DECIDED_SCORE || result.score <= -DECIDED_SCORE) break;
  }
  engine.stop.helperNodes.fetch_add(s.nodeCount, std::memory_order_relaxed);
  s.nodeCount = 0;
}

}  // namespace

void startHelpers(int count) {
  // 1. Contexts: copies of the main one at the root, marked as helpers.
  while (static_cast<int>(helperContexts.size()) < count)
    helperContexts.push_back(std::make_unique<SearchContext>());
  for (int i = 0; i < count; ++i) {
    SearchContext& h = *helperContexts[static_cast<size_t>(i)];
    h = ctx();
    h.search.helper = true;
    h.search.nodeCount = 0;
    h.search.rootShift = ROOT_SHIFT_BASE + i / 2;
  }
  // 2. Threads.
  for (int i = 0; i < count; ++i) {
    StackThread thread([i] { helperMain(i); }, SEARCH_STACK_BYTES);
    if (!thread.started()) break;  // the search goes on with the threads it has
    helperThreads.push_back(std::move(thread));
  }
}

void stopHelpers() {
  if (helperThreads.empty()) return;
  engine.stop.searchAborted.store(true);
  for (StackThread& t : helperThreads) t.join();
  helperThreads.clear();
}
