#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Value/edge_cost.h"
#include "engine_state.h"

namespace {

constexpr int N = 15;

void emptyWindow() {
  ctx().board.windowSize = N;
  for (int& cell : ctx().board.board) cell = 0;
  ctx().board.stoneCount = 0;
}

void put(int r, int c, int colour = 1) { ctx().board.board[boardIndex(r, c)] = colour; }

// Places the move at (r, c) with `extra` stones around it in its 3 x 3 block and returns its cost.
int costWithNeighbours(int r, int c, int extra) {
  int placed = 0;
  for (int dr = -1; dr <= 1 && placed < extra; ++dr)
    for (int dc = -1; dc <= 1 && placed < extra; ++dc) {
      const int rr = r + dr, cc = c + dc;
      if ((dr == 0 && dc == 0) || rr < 0 || rr >= N || cc < 0 || cc >= N) continue;
      put(rr, cc, placed % 2 ? -1 : 1);
      ++placed;
    }
  EXPECT_EQ(placed, extra);
  put(r, c);
  return rootEdgeCost(r, c);
}

TEST(EdgeCost, WithoutContactOnlyTheDistanceCounts) {
  emptyWindow();
  put(7, 6);
  put(8, 8, -1);
  put(7, 7);
  EXPECT_EQ(rootEdgeCost(7, 7), 0);

  emptyWindow();
  put(7, 6);
  put(3, 7);
  EXPECT_EQ(rootEdgeCost(3, 7), 1);

  // The move is the only stone at distance 2; its crowded block does not count yet.
  emptyWindow();
  put(3, 6);
  put(3, 8, -1);
  put(2, 7);
  EXPECT_EQ(rootEdgeCost(2, 7), 2);
  // A second stone at distance 2 makes contact: row 2 of the contact table with b = 3.
  put(2, 12, -1);
  EXPECT_EQ(rootEdgeCost(2, 7), 3);
}

TEST(EdgeCost, ContactTableByDistanceAndCrowding) {
  // Expected cost for b = 1..9 blocked points (b = 9 continues the crowding table with 7).
  struct Row {
    int r, c;  // the move; edge distance min(r, c, 14 - r, 14 - c)
    int outside;
    std::vector<int> cost;  // indexed by b - outside - 1
  };
  const std::vector<Row> rows = {
      {0, 7, 3, {5, 6, 7, 8, 8, 9}},           // d = 0, b = 4..9
      {1, 7, 0, {3, 3, 4, 4, 5, 6, 7, 7, 8}},  // d = 1
      {2, 7, 0, {2, 2, 3, 3, 4, 5, 6, 6, 7}},  // d = 2
      {3, 7, 0, {1, 1, 2, 2, 3, 4, 5, 5, 6}},  // d = 3
      {7, 7, 0, {0, 0, 1, 1, 2, 3, 4, 4, 5}},  // d = 7
  };
  for (const Row& row : rows)
    for (int i = 0; i < static_cast<int>(row.cost.size()); ++i) {
      emptyWindow();
      put(14, 0, -1);  // contact, far from the move
      const int b = row.outside + 1 + i;
      EXPECT_EQ(costWithNeighbours(row.r, row.c, i), row.cost[i])
          << "move (" << row.r << "," << row.c << ") b = " << b;
    }
}

TEST(EdgeCost, MovesAtTheEdgeMakeContactThemselves) {
  emptyWindow();
  put(7, 7);
  put(0, 0);
  EXPECT_EQ(rootEdgeCost(0, 0), 7);  // b = 6: 4 + 0.7 * 4 = 6.8
  emptyWindow();
  put(7, 7);
  put(1, 1);
  EXPECT_EQ(rootEdgeCost(1, 1), 3);  // b = 1
}

}  // namespace
