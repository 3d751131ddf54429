// Under Renju the first player never plays a forbidden point while a legal one exists: a
// forbidden move loses at once, a lost position still wins whenever the opponent errs. Checked
// on a game where the opponent's win by fours has a single refutation, a double three.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AI/trans_table.h"
#include "board/renju.h"
#include "decision/think_driver.h"
#include "engine_state.h"
#include "protocol/command_loop.h"
#include "protocol/settings.h"
#include "support/engine_process.h"
#include "support/game_play.h"

namespace {

constexpr int BOARD = 15;

// Black to move; White wins by fours unless Black takes 4,6, which is a double three
// (4,3 4,5 4,6 and 4,6 5,6 7,6).
const std::vector<std::pair<int, int>> ONLY_REFUTATION_FORBIDDEN = {
    {3, 4}, {6, 3}, {5, 6}, {7, 5}, {3, 3}, {7, 4}, {4, 3}, {7, 3}, {7, 2}, {5, 2},
    {8, 5}, {6, 4}, {4, 5}, {2, 3}, {3, 2}, {3, 5}, {7, 6}, {9, 4}, {6, 7}, {7, 8},
    {5, 4}, {6, 5}, {6, 2}, {5, 5}, {4, 9}, {5, 8}, {8, 2}, {3, 7}};

std::string text(std::pair<int, int> p) {
  return std::to_string(p.first) + "," + std::to_string(p.second);
}

void expectLegal(const GameRecord& record, std::pair<int, int> move) {
  ASSERT_TRUE(move.first >= 0 && move.first < BOARD && move.second >= 0 && move.second < BOARD)
      << text(move);
  for (int i = 0; i < record.recordLength; ++i)
    ASSERT_NE(record.gameRecord[i], pointCode(move.first, move.second)) << text(move) << " is taken";
  EXPECT_EQ(renjuForbiddenKind(record, move.first, move.second), NOT_FORBIDDEN) << text(move);
}

}  // namespace

TEST(RenjuForbidden, TheOnlyRefutationIsForbiddenSoALegalPointIsSearched) {
  const GameRecord record = recordOf(BOARD, ONLY_REFUTATION_FORBIDDEN);
  ASSERT_EQ(renjuForbiddenKind(record, 4, 6), FORBIDDEN_DOUBLE_THREE);
  // From a search cut short at its first node to one that runs several iterations, in both
  // searches.
  for (const int search : {SEARCH_CLASSIC, SEARCH_FULL})
    for (const int64_t nodes : {1, 300, 20000}) {
      SCOPED_TRACE("search " + std::to_string(search) + ", max_node " + std::to_string(nodes));
      engine.settings.search = search;
      const BenchResult r = decideOnFreshThread(record, RULE_RENJU, nodes);
      expectLegal(record, {r.x, r.y});
    }
  engine.settings.search = SEARCH_CLASSIC;
  expectLegal(record, quickMoveOnFreshThread(record, RULE_RENJU));
}

// A deep exact table entry for the root whose move the root may not play (a forbidden point, a
// stone, a point off the window) is at most tried first: the search goes on, and its move
// needs no repair by the last check.
TEST(RenjuForbidden, TheRootEndsOnlyOnATableEntryWithAMoveItMayPlay) {
  const GameRecord record = recordOf(BOARD, ONLY_REFUTATION_FORBIDDEN);
  for (const int bad : {4 + BOARD * 6, 3 + BOARD * 4, -1}) {
    SCOPED_TRACE("entry move " + std::to_string(bad));
    QuietOutput quiet;
    newGame();
    engine.game = record;
    applyInfo("rule", RULE_RENJU);
    loadWindow();
    ctx().search.positionHash = computePositionHash();
    ctx().search.searchPly = 0;
    storeTable(WIN_SCORE - 10, bad, BOUND_EXACT, 40.0, 0);
    const BenchResult r = decideOnFreshThread(record, RULE_RENJU, 3000);
    expectLegal(record, {r.x, r.y});
    EXPECT_GT(r.nodes, 1);
    EXPECT_EQ(quiet.errors(), "");
  }
}

// The same position as a manager sends it, against the real binary and its clock.
TEST(RenjuForbidden, TheEngineAnswersTheReproductionWithALegalPoint) {
  EngineProcess engine;
  ASSERT_TRUE(engine.readLine().has_value());
  ASSERT_EQ(engine.ask("START 15"), "OK");
  engine.send("INFO rule 4");
  engine.send("INFO timeout_turn 300");
  std::string block = "BOARD\n";
  for (size_t i = 0; i < ONLY_REFUTATION_FORBIDDEN.size(); ++i)
    block += text(ONLY_REFUTATION_FORBIDDEN[i]) + (i % 2 == 0 ? ",1\n" : ",2\n");
  ASSERT_TRUE(engine.sendRaw(block + "DONE\n"));
  const auto move = parseMove(engine.readReply());
  ASSERT_TRUE(move.has_value());
  expectLegal(recordOf(BOARD, ONLY_REFUTATION_FORBIDDEN), *move);
}

// A game where an earlier move's search left an exact table entry for a later root, whose move
// was a double three (7,8 with 4,8 5,8 and 4,5 6,7): the root must not end on it. The engine
// played Black at 5000 nodes per move; the opponent's moves are replayed as they came.
TEST(RenjuForbidden, ARootNeverEndsOnATableEntryWithAForbiddenMove) {
  const std::vector<std::pair<int, int>> opening = {{5, 9}, {10, 5}, {4, 5}, {9, 4}};
  const std::vector<std::pair<int, int>> whiteMoves = {{8, 3}, {6, 10}, {11, 6}, {3, 9},
                                                       {4, 10}, {3, 10}, {7, 6}, {5, 7}};
  // Black's replies as the game went, up to the position of the fault.
  const std::vector<std::pair<int, int>> blackReplies = {{4, 8}, {7, 2}, {4, 9}, {12, 7},
                                                         {5, 8}, {6, 7}, {8, 5}, {5, 10}};
  EngineProcess engine;
  ASSERT_TRUE(engine.readLine().has_value());
  ASSERT_EQ(engine.ask("START 15"), "OK");
  for (const char* line : {"INFO timeout_turn 60000", "INFO max_node 5000", "INFO rule 4"})
    engine.send(line);
  std::vector<std::pair<int, int>> game = opening;
  std::string block = "BOARD\n";
  for (size_t i = 0; i < opening.size(); ++i)
    block += text(opening[i]) + (i % 2 == 0 ? ",1\n" : ",2\n");
  ASSERT_TRUE(engine.sendRaw(block + "DONE\n"));
  for (size_t turn = 0;; ++turn) {
    const auto move = parseMove(engine.readReply(60000));
    ASSERT_TRUE(move.has_value()) << "turn " << turn;
    expectLegal(recordOf(BOARD, game), *move);
    if (turn == whiteMoves.size()) break;
    // The replay only reaches the position of the fault while Black answers as it did.
    ASSERT_EQ(*move, blackReplies[turn]) << "turn " << turn;
    game.push_back(*move);
    game.push_back(whiteMoves[turn]);
    engine.send("TURN " + text(whiteMoves[turn]));
  }
}
