#include "decision/quick_move.h"

#include "board/line_class.h"
#include "board/patterns.h"
#include "board/renju.h"
#include "engine_state.h"
#include "protocol/random.h"

namespace {

// Score given to a point forbidden to +1 under Renju.
constexpr int FORBIDDEN_SCORE = -100000;

// Per-colour tallies of a point's four direction codes.
struct ClassTally {
  int byClass[16];  // number of directions of each class (any value of the 4-bit field)
  int completions;           // four-completion points: class-10 counts plus open fours
};

ClassTally tally(CodeBytes codes) {
  ClassTally t{};
  for (int d = 0; d < DIRECTIONS; ++d) {
    const int code = codeOfByte(codeByte(codes, d));
    const int cls = patternClass(code);
    ++t.byClass[cls];
    if (cls == CLASS_FOUR) t.completions += patternCount(code);
  }
  t.completions += t.byClass[CLASS_OPEN_FOUR];
  return t;
}

}  // namespace

int quickScore(int r, int c, int colour) {
  BoardState& b = ctx().board;
  const PatternState& ps = ctx().patterns;

  // 1. The point counts as played while it is judged.
  ++b.stoneCount;

  // 2. Own terms.
  const ClassTally own = tally(ps.directionCodes[colourIndex(colour)][r][c]);
  const int* a = own.byClass;
  const int a456 = a[4] + a[5] + a[6];
  const int a89 = a[8] + a[9];
  const int f = own.completions;
  int ownScore = a[2] + a[3] + 5 * a456 + 10 * a[7] + 12 * a89 + 6000 * a[11] +
                 1000000 * a[12] + 16 * f;
  if (a89 >= 2) ownScore += 100;
  if (f >= 2) ownScore += 4000;
  if (f > 0 && a89 > 0) ownScore += 3000;

  // 3. Renju: a point forbidden to +1 is worth nothing to it.
  if (b.renjuRule != 0 && a[12] == 0 && colour == 1) {
    if (f >= 2 || a[13] > 0) {
      ownScore = FORBIDDEN_SCORE;
    } else if (a89 >= 2) {
      LineArrays lines;
      buildLineArrays(lines);
      if (forbiddenKind(lines, r, c) != NOT_FORBIDDEN) ownScore = FORBIDDEN_SCORE;
    }
  }

  // 4. Opponent terms: what the point would take away from the other side.
  const ClassTally opp = tally(ps.directionCodes[colourIndex(-colour)][r][c]);
  const int* o = opp.byClass;
  const int b456 = o[4] + o[5] + o[6];
  const int b89 = o[8] + o[9];
  const int g = opp.completions;

  // 5. Back to the position as found.
  --b.stoneCount;
  b.board[boardIndex(r, c)] = 0;

  // 6. Combined score.
  int sum = ownScore + b456 + o[7] + 6 * b89 + 3000 * o[11] + 50000 * o[12] + 11 * g;
  if (b89 >= 2) sum += 15;
  if (g >= 2) sum += 2000;
  int score = 5 * sum;
  if (g > 0 && b89 > 0) score += 7500;
  return score;
}

int quickMove() {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;

  // 1. Empty window: the centre.
  if (b.stoneCount == 0) return (n / 2) * (n + 1);

  // 2. Current pattern tables.
  updatePatterns();

  // 3. Side to move.
  const int side = sideToMove();

  // 4. The best-scored empty points, in scan order; below 0 never qualifies, and neither does a
  //    point forbidden to the side to move. The best legal point of all, negative scores
  //    included, is kept for a window where nothing qualifies; a forbidden point is played only
  //    when no legal point is left.
  uint8_t forbidden[MAX_POINTS];
  markForbiddenPoints(side, forbidden);
  int best = 0;
  int list[MAX_POINTS];
  int listSize = 0;
  int fallback = -1;
  int fallbackScore = 0;
  int lastResort = -1;
  for (int j = 0; j < n * n; ++j) {
    const auto [r, c] = windowPoint(j, n);
    if (b.board[boardIndex(r, c)] != 0) continue;
    if (forbidden[j]) {
      if (lastResort < 0) lastResort = j;
      continue;
    }
    const int e = quickScore(r, c, side);
    if (fallback < 0 || e > fallbackScore) {
      fallback = j;
      fallbackScore = e;
    }
    if (e > best) listSize = 0;
    if (e >= best) {
      list[listSize++] = j;
      best = e;
    }
  }
  if (listSize == 0) return fallback >= 0 ? fallback : lastResort >= 0 ? lastResort : 0;

  // 5. One draw of the think thread's generator picks among equals.
  const int x = nextRandom();
  return list[x % listSize];
}
