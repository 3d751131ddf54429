#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AI/move_gen.h"
#include "AI/trans_table.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

constexpr int LIST_BASE = 300000000;  // listed moves carry the key s - LIST_BASE

std::vector<std::string> emptyRows(int n) { return std::vector<std::string>(n, std::string(n, '.')); }

// A window of n x n with about one point in `spacing` holding a stone of either colour.
std::vector<std::string> scatteredRows(int n, int spacing, std::mt19937& random) {
  auto rows = emptyRows(n);
  for (auto& row : rows)
    for (char& cell : row)
      if (random() % spacing == 0) cell = random() % 2 == 0 ? 'X' : 'O';
  return rows;
}

// Freedom by walking the board: 1, plus along each of the eight rays up to four cells before
// an opponent stone or the window's edge.
int walkedFreedom(int j, int mover) {
  const int n = ctx().board.windowSize;
  const int r0 = j % n, c0 = j / n;
  int freedom = 1;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      for (int k = 1; k <= 4; ++k) {
        const int r = r0 + k * dr, c = c0 + k * dc;
        if (r < 0 || r >= n || c < 0 || c >= n || ctx().board.board[boardIndex(r, c)] == -mover) break;
        ++freedom;
      }
    }
  return freedom;
}

class MoveGenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings(engine.settings);
    engine.stop.stopState = 0;
    engine.stop.searchAborted = false;
    ctx().search.searchPly = 0;
    engine.game.recordLength = 0;
    for (int& m : ctx().search.candidateMask) m = 0;
    ctx().search.candidateCount = 0;
  }
  MoveListOutcome build(int hashMove = -1, int isRoot = 0, double depth = 1.0) {
    return buildMoveList(frame, hashMove, isRoot, depth, result);
  }
  int listed(int j) const {
    for (int i = 0; i < frame.count; ++i)
      if (frame.listMove[i] == j) return i;
    return -1;
  }
  static int at(int r, int c) { return pointIndex(r, c, ctx().board.windowSize); }

  MoveGenFrame frame;
  SearchResult result{};
};

TEST_F(MoveGenTest, NeighbourhoodOfALoneStone) {
  auto rows = emptyRows(15);
  rows[7][7] = 'X';
  loadPosition(rows);
  build();
  std::set<std::pair<int, int>> near;
  for (int j = 0; j < 225; ++j)
    if (nearStone(frame, j % 15, j / 15)) near.insert({j % 15 - 7, j / 15 - 7});
  EXPECT_EQ(near.size(), 32u);
  for (const auto& [dr, dc] : near) {
    const int a = std::abs(dr), b = std::abs(dc);
    EXPECT_TRUE(std::max(a, b) <= 2 || ((a == 0 || a == 3) && (b == 0 || b == 3)));
  }
  EXPECT_EQ(near.count({3, 1}), 0u);

  rows = emptyRows(15);
  rows[0][0] = 'X';
  loadPosition(rows);
  build();
  std::set<std::pair<int, int>> corner;
  for (int j = 0; j < 225; ++j)
    if (nearStone(frame, j % 15, j / 15)) corner.insert({j % 15, j / 15});
  const std::set<std::pair<int, int>> expected = {{0, 1}, {1, 0}, {1, 1}, {0, 2}, {1, 2}, {2, 0},
                                                  {2, 1}, {2, 2}, {0, 3}, {3, 0}, {3, 3}};
  EXPECT_EQ(corner, expected);
}

TEST_F(MoveGenTest, ListHoldsPositivelyScoredNearPointsKeyedByScore) {
  auto rows = emptyRows(15);
  rows[7][7] = 'X';
  rows[7][8] = 'O';
  rows[6][9] = 'X';
  loadPosition(rows);  // O to move
  ASSERT_EQ(build(), MoveListOutcome::List);
  ASSERT_GT(frame.count, 0);
  for (int j = 0; j < 225; ++j) {
    const int r = j % 15, c = j / 15;
    const bool candidate = nearStone(frame, r, c) && rows[r][c] == '.' && moveScoreAt(-1, r, c) > 0;
    ASSERT_EQ(listed(j) >= 0, candidate) << r << "," << c;
    if (candidate) {
      EXPECT_EQ(frame.listKey[listed(j)], moveScoreAt(-1, r, c) - LIST_BASE);
      EXPECT_EQ(frame.moverLevel[j], ctx().patterns.threatLevel[1][r][c]);
    }
  }
  // Selection yields non-increasing keys.
  for (int i = 0; i < frame.count; ++i) selectMove(frame, i);
  for (int i = 1; i < frame.count; ++i) EXPECT_LE(frame.listKey[i], frame.listKey[i - 1]);
}

TEST_F(MoveGenTest, OpponentFourCutsTheListToTheBestMove) {
  auto rows = emptyRows(15);
  rows[7].replace(3, 5, "XOOOO");  // O's five point (7, 8)
  rows[2][12] = 'X';
  rows[12][2] = 'X';
  rows[12][12] = 'X';
  loadPosition(rows);  // X to move
  ASSERT_EQ(build(), MoveListOutcome::List);
  ASSERT_EQ(frame.count, 1);
  EXPECT_EQ(frame.listMove[0], at(7, 8));

  // A listed hash move outranks the block.
  const int hash = at(3, 12);
  ASSERT_GT(moveScoreAt(1, 3, 12), 0);
  ASSERT_EQ(build(hash), MoveListOutcome::List);
  ASSERT_EQ(frame.count, 1);
  EXPECT_EQ(frame.listMove[0], hash);
  EXPECT_EQ(frame.listKey[0], 100);
}

TEST_F(MoveGenTest, FivePointEndsTheNodeWithAStoredWin) {
  auto rows = emptyRows(15);
  rows[7].replace(2, 5, "OXXXX");  // X's five point (7, 7)
  rows[2][12] = 'O';
  rows[12][2] = 'O';
  rows[12][12] = 'O';
  loadPosition(rows);  // X to move
  clearTransTable();
  ctx().search.positionHash = 0x5555AAAA1234ull;
  ctx().search.searchPly = 3;
  ASSERT_EQ(build(-1, 0, 4.6), MoveListOutcome::NodeResult);
  EXPECT_EQ(result.score, 19997);
  EXPECT_EQ(result.move, at(7, 7));
  const TTEntry* e = probeTable();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, 19997);
  EXPECT_EQ(e->move, at(7, 7));
  EXPECT_EQ(e->bound, BOUND_EXACT);
  EXPECT_EQ(e->depth, 4);

  // No store once a stop is requested.
  clearTransTable();
  engine.stop.stopState = 1;
  ASSERT_EQ(build(-1, 0, 4.6), MoveListOutcome::NodeResult);
  EXPECT_EQ(probeTable(), nullptr);
  engine.stop.stopState = 0;

  // As the hash move the five point goes through the win test instead.
  ASSERT_EQ(build(at(7, 7)), MoveListOutcome::WinResult);
  EXPECT_EQ(result.score, 20000);
  EXPECT_EQ(result.move, at(7, 7));
}

TEST_F(MoveGenTest, OpenThreeOfTheOpponentBoostsItsDefencePoints) {
  auto rows = emptyRows(15);
  rows[7].replace(4, 7, "..OOO..");  // O's open three on (7, 6..8)
  rows[2][2] = 'X';
  rows[2][12] = 'X';
  rows[12][12] = 'X';
  loadPosition(rows);  // X to move, O's open-four points (7, 5) and (7, 9)
  ASSERT_EQ(build(), MoveListOutcome::List);
  for (const int c : {5, 9}) {
    const int i = listed(at(7, c));
    ASSERT_GE(i, 0);
    // +10000 for the defence, -5000 for a point that makes no four of X's own.
    EXPECT_EQ(frame.listKey[i], moveScoreAt(1, 7, c) + 10000 - 5000 - LIST_BASE);
  }
  // Points that neither defend nor make a four lose 5000 and drop out.
  EXPECT_LT(listed(at(7, 4)), 0);
  EXPECT_LT(listed(at(3, 3)), 0);
}

TEST_F(MoveGenTest, RootRules) {
  auto rows = emptyRows(15);
  rows[7][7] = 'X';
  rows[7][8] = 'O';
  loadPosition(rows);  // X to move
  ctx().search.candidateMask[BOARD_STRIDE * 6 + 7] = 1;
  ctx().search.candidateMask[BOARD_STRIDE * 6 + 8] = 1;
  ctx().search.candidateMask[BOARD_STRIDE * 8 + 8] = 1;
  ctx().search.candidateCount = 3;
  ASSERT_EQ(build(-1, 1), MoveListOutcome::List);
  EXPECT_EQ(frame.count, 3);  // ordinary scores are far below the 5000 penalty
  EXPECT_GE(listed(at(6, 7)), 0);

  // A strong point outside the mask survives with 5000 less.
  const int pair = ctx().patterns.pointPair[0][7][9];
  engine.settings.params[ORDER_WEIGHT_OWN + pair] += 6000;
  ASSERT_EQ(build(-1, 1), MoveListOutcome::List);
  const int i = listed(at(7, 9));
  ASSERT_GE(i, 0);
  EXPECT_EQ(frame.listKey[i], moveScoreAt(1, 7, 9) - 5000 - LIST_BASE);
  EXPECT_FALSE(engine.stop.searchAborted);

  // A single allowed move is returned at once with the last iteration's score.
  for (int& m : ctx().search.candidateMask) m = 0;
  ctx().search.candidateMask[BOARD_STRIDE * 3 + 11] = 1;
  ctx().search.candidateCount = 1;
  ctx().search.rootBest = {321, 5};
  ASSERT_EQ(build(-1, 1), MoveListOutcome::NodeResult);
  EXPECT_EQ(result.score, 321);
  EXPECT_EQ(result.move, at(3, 11));
  EXPECT_TRUE(engine.stop.searchAborted);

  engine.stop.searchAborted = false;
  ctx().search.candidateCount = 0;
  ASSERT_EQ(build(-1, 1), MoveListOutcome::NodeResult);
  EXPECT_EQ(result.score, -20000);
  EXPECT_EQ(result.move, -1);
  EXPECT_TRUE(engine.stop.searchAborted);
  engine.stop.searchAborted = false;
}

TEST_F(MoveGenTest, EqualKeysBreakTiesByFreedomThenListOrder) {
  auto rows = emptyRows(15);
  rows[7][8] = 'O';
  rows[10][10] = 'X';
  loadPosition(rows);  // X to move: O stones cut freedom, X stones do not
  frame.mover = 1;
  for (int& f : frame.freedom) f = 0;
  const int open = at(5, 5), corner = at(0, 0), nextToO = at(7, 7), nextToX = at(10, 9);
  const auto fill = [&](int third, int seventh) {
    frame.count = 8;
    for (int i = 0; i < 8; ++i) {
      frame.listMove[i] = at(12, i);
      frame.listKey[i] = -LIST_BASE + i;  // below the tie
    }
    frame.listMove[3] = third;
    frame.listMove[7] = seventh;
    frame.listKey[3] = frame.listKey[7] = 50;
  };
  fill(corner, open);  // freedoms 13 and 33
  EXPECT_EQ(selectMove(frame, 0), open);
  fill(open, corner);
  EXPECT_EQ(selectMove(frame, 0), open);
  fill(nextToX, nextToO);  // 33 and 29
  EXPECT_EQ(selectMove(frame, 0), nextToX);
  EXPECT_EQ(frame.freedom[nextToO], 29);
  EXPECT_EQ(frame.freedom[corner], 13);
  EXPECT_EQ(frame.listMove[3], at(12, 0));  // swapped, not shifted
}

// Every empty point on one key, so that the first selection needs every freedom.
TEST_F(MoveGenTest, FreedomOfEveryPointMatchesABoardWalk) {
  std::mt19937 random(7);
  for (const int n : {15, 20, 9}) {
    loadPosition(scatteredRows(n, 4, random));
    for (const int mover : {1, -1}) {
      frame.mover = mover;
      frame.count = 0;
      for (int j = 0; j < n * n; ++j) {
        if (ctx().board.board[boardIndex(j % n, j / n)] != 0) continue;
        frame.listMove[frame.count] = j;
        frame.listKey[frame.count++] = 0;
        frame.freedom[j] = 0;
      }
      selectMove(frame, 0);
      for (int i = 0; i < frame.count; ++i) {
        const int j = frame.listMove[i];
        ASSERT_EQ(frame.freedom[j], walkedFreedom(j, mover)) << "n " << n << " mover " << mover << " point " << j;
      }
    }
  }

  // The node's stones after a child that left its own update behind: one more stone of the
  // mover on the pattern tables counts like the empty point it is on the board.
  auto rows = emptyRows(15);
  rows[7][9] = 'O';
  rows[5][5] = 'X';
  loadPosition(rows);  // X to move
  rows[7][7] = 'X';
  loadPosition(rows);
  ctx().board.board[boardIndex(7, 7)] = 0;
  ctx().board.stoneCount -= 1;
  frame.mover = 1;
  frame.count = 2;
  frame.listMove[0] = at(7, 6);
  frame.listMove[1] = at(7, 8);
  frame.listKey[0] = frame.listKey[1] = 0;
  frame.freedom[at(7, 6)] = frame.freedom[at(7, 8)] = 0;
  selectMove(frame, 0);
  EXPECT_EQ(frame.freedom[at(7, 6)], walkedFreedom(at(7, 6), 1));
  EXPECT_EQ(frame.freedom[at(7, 8)], walkedFreedom(at(7, 8), 1));
}

// The late steps sort the rest of the list; they must pick what a scan of the whole rest picks
// at every step, ties of key and of freedom included.
TEST_F(MoveGenTest, LateSelectionsFollowTheScanOrder) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    loadPosition(scatteredRows(15, 6, random));
    frame.mover = ctx().board.stoneCount % 2 == 0 ? 1 : -1;
    std::vector<int> moves, keys;
    for (int j = 0; j < 225; ++j)
      if (ctx().board.board[boardIndex(j % 15, j / 15)] == 0 && random() % 3 == 0) {
        moves.push_back(j);
        keys.push_back(static_cast<int>(random() % 4) - LIST_BASE);  // few keys: many ties
      }
    frame.count = static_cast<int>(moves.size());
    ASSERT_GT(frame.count, 30);
    for (int i = 0; i < frame.count; ++i) {
      frame.listMove[i] = moves[i];
      frame.listKey[i] = keys[i];
      frame.freedom[moves[i]] = 0;
    }
    // The scan: first position of the greatest (key, freedom), swapped to the front.
    for (int i = 0; i < frame.count; ++i) {
      int best = i;
      for (int k = i + 1; k < frame.count; ++k) {
        const int fk = walkedFreedom(moves[k], frame.mover), fb = walkedFreedom(moves[best], frame.mover);
        if (keys[k] > keys[best] || (keys[k] == keys[best] && fk > fb)) best = k;
      }
      std::swap(moves[i], moves[best]);
      std::swap(keys[i], keys[best]);
      ASSERT_EQ(selectMove(frame, i), moves[i]) << "round " << round << " step " << i;
      ASSERT_EQ(frame.listKey[i], keys[i]);
    }
  }
}

}  // namespace
