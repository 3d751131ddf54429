// The move decision is a pure function of the position under a node limit: the same move, node
// count and evaluation on every run, pinned here for a few positions, and the bench's total node
// count (its signature) pinned over all of its positions. A change that alters the search node
// for node shows up here first; the pinned figures are the engine's current ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_positions.h"
#include "engine_state.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "support/game_play.h"

namespace {

// What `zembrik-bench` prints as "Total nodes": the classic search's at its default node limit,
// and the full-strength search's to its bench depth (`zembrik-bench 0 1`).
constexpr int64_t BENCH_SIGNATURE = 417096;
constexpr int64_t FULL_SEARCH_BENCH_SIGNATURE = 5643398;

const BenchPosition& benchPosition(const std::string& name) {
  for (const BenchPosition& p : benchPositions())
    if (name == p.name) return p;
  ADD_FAILURE() << "no bench position " << name;
  return benchPositions().front();
}

std::string pointText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The move is on the board, on an empty point, and not forbidden to the first player.
std::string moveFault(const GameRecord& record, int rule, int x, int y) {
  if (x < 0 || y < 0 || x >= record.boardSize || y >= record.boardSize) return "off the board";
  for (int i = 0; i < record.recordLength; ++i)
    if (record.gameRecord[i] == x + POINT_CODE_STRIDE * y) return "on an occupied point";
  if (rule == RULE_RENJU && record.recordLength % 2 == 0 && renjuForbiddenKind(record, x, y) != 0)
    return "forbidden to the first player";
  return "";
}

struct Decision {
  int x;
  int y;
  int64_t nodes;
  int evaluation;  // the summary line's figure: the score of the root result
};

// One move decision as a think after START makes it: fresh keys, empty table, fresh thread.
Decision decide(const BenchPosition& position, int64_t nodeLimit, int staticWindow,
                int search = SEARCH_CLASSIC) {
  resetSettings(engine.settings);
  engine.settings.staticWindow = staticWindow;
  engine.settings.search = search;
  GameRecord record{};
  EXPECT_TRUE(parseBenchMoves(position, record)) << position.name;
  QuietOutput quiet;
  seedRandom(MAIN_THREAD_SEED);
  newGame();
  const BenchResult r = decideOnFreshThread(record, position.rule, nodeLimit);
  return {r.x, r.y, r.nodes, ctx().search.rootBest.score};
}

TEST(MoveDecision, IsTheSameOnEveryRunAndPinned) {
  struct Case {
    const char* position;
    int64_t nodeLimit;
    int staticWindow;
    Decision expected;
  };
  const Case cases[] = {
      // Searches that end on a decided score before the node limit.
      {"opening-9 exact", 20000, 1, {5, 6, 1190, 19993}},
      {"game2-36 renju", 20000, 1, {8, 8, 6643, 19978}},
      {"game6-12 free", 20000, 1, {5, 8, 11048, 19993}},
      // Searches cut by the node limit.
      {"middle-16 free", 8000, 1, {8, 9, 8000, 74}},
      {"threat-defence renju", 3000, 1, {6, 7, 3000, -11}},
      {"game4-27 exact 20", 8000, 1, {11, 7, 8000, -30}},
      // The cropped window: its own coordinates, mapped back to the board.
      {"game4-27 exact 20", 8000, 0, {11, 7, 8000, -40}},
  };
  for (const Case& c : cases) {
    const BenchPosition& position = benchPosition(c.position);
    SCOPED_TRACE(std::string(c.position) + (c.staticWindow ? "" : ", cropped window"));
    const Decision first = decide(position, c.nodeLimit, c.staticWindow);
    const Decision second = decide(position, c.nodeLimit, c.staticWindow);
    EXPECT_EQ(pointText(first.x, first.y), pointText(second.x, second.y));
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.evaluation, second.evaluation);
    EXPECT_EQ(pointText(first.x, first.y), pointText(c.expected.x, c.expected.y));
    EXPECT_EQ(first.nodes, c.expected.nodes);
    EXPECT_EQ(first.evaluation, c.expected.evaluation);
  }
  resetSettings(engine.settings);
}

// The bench run exactly as the tool runs it: one seeding of the main thread's generator, then a
// new game and the decision on the main thread for each position in order. Every move is legal;
// returns the total node count.
int64_t benchTotal(int search, bool learned = false) {
  resetSettings(engine.settings);
  engine.settings.search = search;
  engine.settings.learnedEval = learned ? 1 : 0;
  engine.settings.learnedOrder = learned ? 1 : 0;
  int64_t nodeLimit = BENCH_NODE_LIMIT;
  if (search == SEARCH_FULL) {
    engine.settings.maxDepth = FULL_SEARCH_BENCH_DEPTH;
    nodeLimit = FULL_SEARCH_BENCH_NODE_GUARD;
  }
  std::vector<BenchResult> results;
  {
    QuietOutput quiet;
    seedRandom(MAIN_THREAD_SEED);
    for (const BenchPosition& position : benchPositions()) {
      GameRecord record{};
      EXPECT_TRUE(parseBenchMoves(position, record)) << position.name;
      newGame();
      results.push_back(decideBenchMove(record, position.rule, nodeLimit));
    }
  }
  resetSettings(engine.settings);
  int64_t total = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    const BenchPosition& position = benchPositions()[i];
    const BenchResult& r = results[i];
    total += r.nodes;
    GameRecord record{};
    parseBenchMoves(position, record);
    EXPECT_EQ(moveFault(record, position.rule, r.x, r.y), "")
        << position.name << ": move " << pointText(r.x, r.y) << " nodes " << r.nodes;
  }
  return total;
}

TEST(BenchSignature, TotalNodesArePinnedAndEveryMoveIsLegal) {
  EXPECT_EQ(benchTotal(SEARCH_CLASSIC), BENCH_SIGNATURE);
}

// The full-strength search's own signature: a change that alters that search node for node
// moves it, and nothing else may.
TEST(BenchSignature, TheFullSearchHasItsOwnPinnedSignature) {
  EXPECT_EQ(benchTotal(SEARCH_FULL), FULL_SEARCH_BENCH_SIGNATURE);
}

// The learned evaluation and move order belong to the full-strength search alone: the classic
// search's signature stays with them switched on, and the full-strength search's moves, all
// legal, change.
TEST(BenchSignature, TheLearnedTablesChangeOnlyTheFullSearch) {
  EXPECT_EQ(benchTotal(SEARCH_CLASSIC, true), BENCH_SIGNATURE);
  EXPECT_NE(benchTotal(SEARCH_FULL, true), FULL_SEARCH_BENCH_SIGNATURE);
}

// The full-strength search with one thread at a node limit: the same move, node count and
// evaluation on every run.
TEST(MoveDecision, TheFullSearchIsTheSameOnEveryRun) {
  for (const char* name : {"middle-16 free", "game2-24 renju", "game4-27 exact 20"}) {
    SCOPED_TRACE(name);
    const BenchPosition& position = benchPosition(name);
    const Decision first = decide(position, 8000, 1, SEARCH_FULL);
    const Decision second = decide(position, 8000, 1, SEARCH_FULL);
    EXPECT_EQ(pointText(first.x, first.y), pointText(second.x, second.y));
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.evaluation, second.evaluation);
  }
  resetSettings(engine.settings);
}

}  // namespace
