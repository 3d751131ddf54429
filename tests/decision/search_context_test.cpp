// Each search thread owns its context: searches on different contexts at the same time find
// exactly what one context finds alone, on every bench position.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench_positions.h"
#include "decision/search_driver.h"
#include "decision/think_driver.h"
#include "engine_state.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

namespace {

// What a thread finds on its context's position: both sides' wins by fours and the pattern
// tables rebuilt from scratch.
struct Findings {
  int ownWin = 0;
  int opponentWin = 0;
  PatternState patterns{};
};

Findings find() {
  Findings f;
  const int side = sideToMove();
  f.ownWin = vcfSearch(1, side, OWN_VCF_DEPTH);
  f.opponentWin = vcfSearch(1, -side, OPPONENT_VCF_DEPTH);
  invalidatePatterns();
  updatePatterns();
  f.patterns = ctx().patterns;
  return f;
}

}  // namespace

TEST(SearchContexts, ThreadsOnTheirOwnContextsFindWhatOneFindsAlone) {
  engine.stop.stopState = STOP_RUNNING;
  engine.stop.searchAborted = false;
  for (const BenchPosition& position : benchPositions()) {
    SCOPED_TRACE(position.name);
    GameRecord record{};
    ASSERT_TRUE(parseBenchMoves(position, record));
    engine.game = record;
    applyInfo("rule", position.rule);
    loadWindow();
    updatePatterns();
    // Two copies of the main context at this position, searched at once on two threads.
    std::vector<std::unique_ptr<SearchContext>> contexts;
    for (int i = 0; i < 2; ++i) contexts.push_back(std::make_unique<SearchContext>(engine.main));
    const Findings alone = find();
    std::vector<Findings> found(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
      threads.emplace_back([&, i] {
        currentContext = contexts[static_cast<size_t>(i)].get();
        for (int round = 0; round < 3; ++round) found[static_cast<size_t>(i)] = find();
      });
    for (std::thread& t : threads) t.join();
    for (const Findings& f : found) {
      EXPECT_EQ(f.ownWin, alone.ownWin);
      EXPECT_EQ(f.opponentWin, alone.opponentWin);
      EXPECT_EQ(std::memcmp(f.patterns.pointPair, alone.patterns.pointPair, sizeof f.patterns.pointPair), 0);
      EXPECT_EQ(std::memcmp(f.patterns.threatLevel, alone.patterns.threatLevel,
                            sizeof f.patterns.threatLevel), 0);
    }
  }
}
