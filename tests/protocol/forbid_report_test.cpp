// YXSHOWFORBID: the first player's forbidden points of the game record, in board coordinates.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_state.h"
#include "protocol/forbid_report.h"
#include "support/engine_process.h"

namespace {

using Point = std::pair<int, int>;

// A double three at 9,5 (column 9 and row 5) for Black, White's stones far away; x differs from
// y so that swapped coordinates show.
const std::vector<Point> DOUBLE_THREE_GAME = {{9, 3}, {0, 0},  {9, 4},  {0, 14},
                                              {7, 5}, {14, 14}, {8, 5}};

// Stones alternate by index, Black on even ones, so a list of odd length leaves White to move. A
// size of 0 with no moves stands for the state before any START.
GameRecord record(int size, const std::vector<Point>& moves) {
  GameRecord game{};
  game.boardSize = size;
  for (const auto& [x, y] : moves) game.gameRecord[game.recordLength++] = pointCode(x, y);
  return game;
}

// Keeps the order in which the codes were written, so comparing with an expected list checks order
// as well as content.
std::vector<Point> forbiddenPoints(const GameRecord& game) {
  int codes[MAX_POINTS];
  const int count = forbiddenRecordPoints(game, codes);
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) points.emplace_back(pointCodeX(codes[i]), pointCodeY(codes[i]));
  return points;
}

struct ForbidCase {
  const char* name;
  int renju;
  int size;
  std::vector<Point> moves;
  std::vector<Point> expected;
};

TEST(ForbiddenRecordPoints, ListsEveryEmptyForbiddenPointOfTheWholeBoard) {
  // Black holds columns 1, 2, 3, 5 and 6 of row 10, so a stone at 4,10 joins columns 1 to 6 into
  // six in a row.
  std::vector<Point> overline = {{1, 10}, {10, 0}, {2, 10}, {12, 0}, {3, 10},
                                 {10, 14}, {5, 10}, {12, 14}, {6, 10}};
  std::vector<Point> blocked = DOUBLE_THREE_GAME;
  // Index 7 is odd, so this stone is White's. The shape around 9,5 stays, but an occupied point
  // must not be listed.
  blocked.emplace_back(9, 5);  // White on the point itself
  const std::vector<ForbidCase> cases = {
      {"double three, White to move", 1, 15, DOUBLE_THREE_GAME, {{9, 5}}},
      {"double three, Black to move",
       1,
       15,
       [] {
         std::vector<Point> m = DOUBLE_THREE_GAME;
         m.emplace_back(14, 0);
         return m;
       }(),
       {{9, 5}}},
      {"point taken by White", 1, 15, blocked, {}},
      {"overline", 1, 15, overline, {{4, 10}}},
      {"not Renju", 0, 15, DOUBLE_THREE_GAME, {}},
      {"far side of a 20-board",
       1,
       20,
       {{18, 15}, {0, 0}, {18, 16}, {0, 2}, {16, 17}, {4, 0}, {17, 17}},
       {{18, 17}}},
      {"no board", 1, 0, {}, {}},
  };
  for (const ForbidCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule lives in the shared context, not in the record, so each case sets it before asking.
    ctx().board.renjuRule = c.renju;
    EXPECT_EQ(forbiddenPoints(record(c.size, c.moves)), c.expected);
  }
}

TEST(ForbiddenRecordPoints, LeavesTheThinksPositionAsItWas) {
  ctx().board.renjuRule = 1;
  // A 9-wide window with unequal offsets and one stone matches nothing in the 15-board record
  // below, so leftovers of the call would show in the comparison.
  ctx().board.windowSize = 9;
  ctx().board.xOffset = 3;
  ctx().board.yOffset = 2;
  ctx().board.stoneCount = 1;
  ctx().board.board[boardIndex(4, 4)] = -1;
  const BoardState before = ctx().board;
  // A non-empty answer shows that the position was really examined, not skipped by an early
  // return.
  EXPECT_FALSE(forbiddenPoints(record(15, DOUBLE_THREE_GAME)).empty());
  EXPECT_EQ(std::memcmp(&before, &ctx().board, sizeof before), 0);
}

TEST(ShowForbid, AnswersForTheGameRecordOverThePipes) {
  EngineProcess brain;
  ASSERT_TRUE(brain.started());
  brain.readLine();  // ready line
  EXPECT_EQ(brain.ask("YXSHOWFORBID"), "FORBID .");  // no board yet
  brain.send("INFO timeout_turn 100");
  brain.send("INFO rule 4");
  ASSERT_EQ(brain.ask("START 15"), "OK");
  // The engine plays White on the double-three position; its move is then taken back.
  brain.send("BOARD");
  for (size_t i = 0; i < DOUBLE_THREE_GAME.size(); ++i) {
    const auto& [x, y] = DOUBLE_THREE_GAME[i];
    // Even indices are Black's stones, sent as 2 (the opponent's); odd ones are the engine's own,
    // sent as 1.
    brain.send(std::to_string(x) + "," + std::to_string(y) + (i % 2 == 0 ? ",2" : ",1"));
  }
  ASSERT_TRUE(parseMove(brain.ask("DONE")));
  // Without this the engine's stone could still occupy 9,5 and hide the forbidden point.
  ASSERT_EQ(brain.ask("TAKEBACK"), "OK");
  // Each point is two digits of x, then two of y: 9,5 becomes 0905.
  EXPECT_EQ(brain.ask("yxshowforbid"), "FORBID 0905.");
  // Leaving Renju empties the list for the same record, with no new START.
  brain.send("INFO rule 1");
  EXPECT_EQ(brain.ask("YXSHOWFORBID"), "FORBID .");
}

}  // namespace
