#include "decision/search_driver.h"

#include "engine_state.h"

// TEMPORARY move rule until the quick move chooser lands: the empty point nearest the centre
// of the window (first in point-index order among equals).
int decideMove() {
  const BoardState& b = engine.board;
  const int n = b.windowSize;
  int best = -1;
  int bestDistance = 1 << 30;
  for (int j = 0; j < n * n; ++j) {
    const int r = j % n, c = j / n;
    if (b.board[boardIndex(r, c)] != 0) continue;
    const int dr = 2 * r - (n - 1), dc = 2 * c - (n - 1);
    const int distance = dr * dr + dc * dc;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = j;
    }
  }
  return best < 0 ? 0 : best;
}
