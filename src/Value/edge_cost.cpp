#include "Value/edge_cost.h"

#include <algorithm>
#include <cmath>

#include "engine_state.h"

namespace {

// Cost by edge distance 0..3 (nothing from 4 on) while the stones stay clear of the edge, and
// once they touch it.
inline constexpr double OPEN_EDGE_COST[4] = {8, 4, 2, 1};
inline constexpr double CONTACT_EDGE_COST[4] = {4, 3, 2, 1};
inline constexpr int COSTED_DISTANCES = 4;

// Crowding by blocked points of the 3 x 3 block; b = 9 (the move walled in on all sides)
// continues the table's step of one.
inline constexpr double CROWDING[10] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
inline constexpr double CROWDING_FACTOR = 0.7;

// One stone this close to the edge makes contact; at CONTACT_PAIR_DISTANCE it takes two.
inline constexpr int CONTACT_DISTANCE = 1;
inline constexpr int CONTACT_PAIR_DISTANCE = 2;

int edgeDistance(int r, int c, int n) { return std::min({r, c, n - 1 - r, n - 1 - c}); }

// Whether the stones (the new one included) reach the edge region, scanning row by row.
bool edgeContact(int n) {
  const int* board = ctx().board.board;
  int nearStones = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (board[boardIndex(r, c)] == 0) continue;
      const int d = edgeDistance(r, c, n);
      if (d <= CONTACT_DISTANCE) return true;
      if (d == CONTACT_PAIR_DISTANCE && ++nearStones == 2) return true;
    }
  return false;
}

}  // namespace

int rootEdgeCost(int r, int c) {
  const int n = ctx().board.windowSize;
  // 1. Edge distance of the move.
  const int d = edgeDistance(r, c, n);
  // 2-3. Away from the edge region the plain distance cost applies.
  if (!edgeContact(n)) return d < COSTED_DISTANCES ? static_cast<int>(OPEN_EDGE_COST[d]) : 0;
  // 4. In contact: distance cost plus crowding of the 3 x 3 block (off-window counts as blocked).
  int blocked = 0;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int rr = r + dr, cc = c + dc;
      if (!inWindow(rr, cc, n) || ctx().board.board[boardIndex(rr, cc)] != 0)
        ++blocked;
    }
  const double base = d < COSTED_DISTANCES ? CONTACT_EDGE_COST[d] : 0.0;
  return static_cast<int>(std::round(base + CROWDING_FACTOR * CROWDING[blocked]));
}
