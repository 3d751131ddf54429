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
// The first iteration of every helper: it starts ahead of the main search.
inline constexpr int HELPER_FIRST_ITERATION = 1;

// One context per helper slot, kept from think to think so that their memory (the undo log, the
// VCF memo) is taken once.
std::vector<std::unique_ptr<SearchContext>> helperContexts;
std::vector<StackThread> helperThreads;

// Helper i's deepening runs ahead of the main search's: even helpers start one iteration deeper
// than it, odd ones two, and every helper skips an iteration now and then at its own rhythm. So
// while the main search works on one depth, the helpers search deeper ones in the same root
// order, and the entries the main search needs next are in the table when it gets there; and
// the threads spread over depths instead of searching the same tree in step. (Starting helpers
// at other root moves measured slower to depth.)
void classicHelperSearch(int i) {
  SearchState& s = ctx().search;
  const StopControl& stop = engine.stop;
  const int skipEvery = 2 + i % 3;
  for (int k = HELPER_FIRST_ITERATION + i % 2, round = 1; k <= HELPER_MAX_ITERATION; ++k, ++round) {
    if (round % skipEvery == 0) continue;
    if (stop.searchAborted.load(std::memory_order_relaxed)) break;
    SearchResult result{0, -1};
    s.iterationCount = k;
    alphaBeta(result, HELPER_ROOT_MAX_MOVES, static_cast<double>(k + 1), -WIN_SCORE, WIN_SCORE, 1, 0);
    if (stop.searchAborted.load(std::memory_order_relaxed)) break;
    if (result.score >= DECIDED_SCORE || result.score <= -DECIDED_SCORE) break;
  }
}

// A helper thread: its own context, the search, then its last nodes into the shared count.
void helperMain(int i, HelperSearch search) {
  currentContext = helperContexts[static_cast<size_t>(i)].get();
  search(i);
  SearchState& s = ctx().search;
  engine.stop.helperNodes.fetch_add(s.nodeCount, std::memory_order_relaxed);
  s.nodeCount = 0;
}

}  // namespace

int startHelpers(int count) { return startHelpers(count, classicHelperSearch); }

int startHelpers(int count, HelperSearch search) {
  // 1. Contexts: copies of the main one at the root, marked as helpers.
  while (static_cast<int>(helperContexts.size()) < count)
    helperContexts.push_back(std::make_unique<SearchContext>());
  for (int i = 0; i < count; ++i) {
    SearchContext& h = *helperContexts[static_cast<size_t>(i)];
    h = ctx();
    h.search.helper = true;
    h.search.nodeCount = 0;
  }
  // 2. Threads.
  for (int i = 0; i < count; ++i) {
    StackThread thread([i, search] { helperMain(i, search); }, SEARCH_STACK_BYTES);
    if (!thread.started()) break;  // the search goes on with the threads it has
    helperThreads.push_back(std::move(thread));
  }
  return static_cast<int>(helperThreads.size());
}

void stopHelpers() {
  if (helperThreads.empty()) return;
  engine.stop.searchAborted.store(true);
  for (StackThread& t : helperThreads) t.join();
  helperThreads.clear();
}
