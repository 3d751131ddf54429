#include "decision/quick_move.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "board/patterns.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

// quickMove on a thread of its own, whose generator starts afresh as on every think.
int quickMoveOnFreshThread() {
  int move = -1;
  std::thread think([&] { move = quickMove(); });
  think.join();
  return move;
}

std::vector<std::string> emptyRows(int n) { return std::vector<std::string>(n, std::string(n, '.')); }

}  // namespace

TEST(QuickMove, EmptyWindowGivesTheCentre) {
  for (const auto& [n, centre] : {std::pair{15, 112}, {20, 210}, {5, 12}, {6, 21}}) {
    loadPosition(emptyRows(n));
    EXPECT_EQ(quickMoveOnFreshThread(), centre) << "N " << n;
  }
}

// Exact scores at points whose classes are plain to see. Position A: an open three of +1 in
// row 7 and a three of -1 in row 3. Position B: (10,10) gives +1 an open four and an open three
// (a four-three) and -1 two open threes on the diagonals.
TEST(QuickMove, ScoresFollowTheFormula) {
  std::vector<std::string> a = emptyRows(15);
  a[7] = ".....XXX.......";
  a[3] = ".........OOO...";
  std::vector<std::string> b = emptyRows(15);
  b[8][10] = b[9][10] = 'X';
  b[10] = ".......XXX.....";
  b[11][9] = b[12][8] = b[11][11] = b[12][12] = 'O';
  struct Case {
    const std::vector<std::string>* rows;
    int r, c, colour, score;
  };
  const Case cases[] = {
      {&a, 7, 8, 1, 5 * (3 + 6000 + 16)},  // open four, three class-2 directions
      {&a, 7, 4, 1, 5 * (3 + 6000 + 16)},
      {&a, 7, 9, 1, 5 * (3 + 16)},         // X X X . P: a four with one completion
      {&a, 7, 3, 1, 5 * (3 + 16)},
      {&a, 3, 8, 1, 5 * (3 + 3000 + 11)},  // stops the open four of -1
      {&a, 3, 12, 1, 5 * (3 + 3000 + 11)},
      {&b, 10, 10, 1, 5 * (6000 + 12 + 16 + 3000 + 2 * 6 + 15)},
      {&b, 10, 10, -1, 5 * (2 * 12 + 100 + 6 + 3000 + 11) + 7500},
  };
  for (const Case& k : cases) {
    loadPosition(*k.rows);
    EXPECT_EQ(quickScore(k.r, k.c, k.colour), k.score) << k.r << "," << k.c << " colour " << k.colour;
  }
}

// +1 to move with an open four: both ends make five and score alike; the list holds them in
// scan order and the fresh generator's first draw, 41, picks the second.
TEST(QuickMove, EqualBestScoresDrawTheSecondOnAFreshThread) {
  std::vector<std::string> rows = emptyRows(15);
  rows[7] = ".....XXXX......";
  rows[0][0] = rows[0][14] = rows[14][0] = rows[14][14] = 'O';
  loadPosition(rows);
  ASSERT_EQ(ctx().board.stoneCount % 2, 0);
  EXPECT_EQ(quickScore(7, 4, 1), quickScore(7, 9, 1));
  EXPECT_EQ(quickMoveOnFreshThread(), pointIndex(7, 9, 15));
}

// The side to move completes its five rather than stopping the opponent's open four, and
// quickScore leaves the board and the stone count as it found them.
TEST(QuickMove, CompletingAFiveBeatsEverything) {
  std::vector<std::string> rows = emptyRows(15);
  rows[3] = "OXXXX..........";
  rows[9] = "....OOOO.......";
  rows[11][11] = 'O';
  loadPosition(rows);  // 4 X, 6 O: +1 to move
  const int countBefore = ctx().board.stoneCount;
  const int five = quickScore(3, 5, 1);
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c)
      if (ctx().board.board[boardIndex(r, c)] == 0 && !(r == 3 && c == 5)) {
        EXPECT_LT(quickScore(r, c, 1), five) << r << "," << c;
      }
  EXPECT_EQ(ctx().board.stoneCount, countBefore);
  EXPECT_EQ(ctx().board.board[boardIndex(3, 5)], 0);
  EXPECT_EQ(quickMoveOnFreshThread(), pointIndex(3, 5, 15));
}

// Under Renju +1 points that are forbidden score below 0: the double four in one line is
// settled from its codes (own = -100000, nothing from the opponent here), the double three by
// the full test. The same points are fine without Renju.
TEST(QuickMove, RenjuForbiddenPointsScoreBelowZero) {
  std::vector<std::string> rows = emptyRows(15);
  rows[10] = "....X.X.X.X....";  // (10,7) makes X.XXX.X
  rows[3] = "...XX..........";   // (3,5) with the column below makes a double three
  rows[4][5] = rows[5][5] = 'X';
  rows[12] = rows[13] = "............OOO";
  rows[14] = "............OO.";
  loadPosition(rows, Rule::Renju);
  ASSERT_EQ(ctx().board.stoneCount, 16);
  EXPECT_EQ(quickScore(10, 7, 1), -500000);
  EXPECT_LT(quickScore(3, 5, 1), 0);
  loadPosition(rows, Rule::Free);
  EXPECT_GT(quickScore(10, 7, 1), 0);
  EXPECT_GT(quickScore(3, 5, 1), 0);
}

// When no empty point scores 0 or more, the best-scored empty point is still played; a full
// window gives point 0.
TEST(QuickMove, NothingQualifyingFallsBackToAnEmptyPoint) {
  // The one empty point (3,3) is an overline for +1 in the row and both diagonals.
  std::vector<std::string> rows(7, std::string(7, '.'));
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) rows[r][c] = (r + c) % 2 == 0 ? 'X' : 'O';
  rows[3] = "XXX.XXX";
  loadPosition(rows, Rule::Renju);
  ASSERT_EQ(ctx().board.stoneCount, 48);
  ASSERT_LT(quickScore(3, 3, 1), 0);
  EXPECT_EQ(quickMoveOnFreshThread(), pointIndex(3, 3, 7));

  rows[3][3] = 'O';
  loadPosition(rows, Rule::Free);
  EXPECT_EQ(quickMoveOnFreshThread(), 0);
}
