#include "board/renju.h"

#include <algorithm>

#include "board/board.h"
#include "board/threats.h"
#include "engine_state.h"

// All predicates judge the first player's stones in exact mode. As in the line detectors, the
// && chains are evaluated left to right so that no read goes past the two sentinels at either
// end of a line buffer; keep the order of the terms.

namespace {

constexpr int FIRST_PLAYER = 1;
constexpr int FOUR_RUN = 4;
constexpr int FIVE_RUN = 5;
constexpr int SIX_RUN = 6;

// The four lines through (r, c), each with the position of (r, c) on it.
struct LinesThrough {
  LineBuffer line[DIRECTIONS];
  int position[DIRECTIONS];
};

void extractAll(const LineArrays& lines, int r, int c, LinesThrough& out) {
  for (int direction = 0; direction < DIRECTIONS; ++direction)
    out.position[direction] = extractLineThrough(lines, direction, r, c, out.line[direction]);
}

bool anyFive(const LinesThrough& through) {
  for (int direction = 0; direction < DIRECTIONS; ++direction)
    if (lineHasFive(through.line[direction], through.position[direction])) return true;
  return false;
}

int sumFours(const LinesThrough& through) {
  int fours = 0;
  for (int direction = 0; direction < DIRECTIONS; ++direction)
    fours += lineFourCount(through.line[direction], through.position[direction]);
  return fours;
}

bool anyOverline(const LinesThrough& through) {
  for (int direction = 0; direction < DIRECTIONS; ++direction)
    if (lineHasOverline(through.line[direction], through.position[direction])) return true;
  return false;
}

bool allOwn(const LineBuffer& b, int first, int length, int a) {
  for (int i = 0; i < length; ++i)
    if (b.at(first + i) != a) return false;
  return true;
}

// A point of the list is good when a +1 stone there is legal and does not win: only then
// can the three really become an open four.
bool goodOpenFourPoint(LineArrays& lines, int r, int c, int direction, int p) {
  const int n = ctx().board.windowSize;
  const WindowPoint w = pointOnLine(direction, r, c, p, n);
  // makesFive first: it is cheap, and a point that makes five is never forbidden anyway.
  return makesFive(lines, w.r, w.c) == 0 && forbiddenKind(lines, w.r, w.c) == 0;
}

}  // namespace

int lineHasOverline(const LineBuffer& b, int q) {
  if (ctx().board.renjuRule == 0 || b.at(q) != FIRST_PLAYER) return 0;
  const int last = std::min(q, ctx().board.windowSize - SIX_RUN);
  for (int w = std::max(q - 5, 0); w <= last; ++w)
    if (allOwn(b, w, SIX_RUN, FIRST_PLAYER)) return 1;
  return 0;
}

int lineHasFive(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a != 1 && a != -1) return 0;
  const int last = std::min(q, ctx().board.windowSize - FIVE_RUN);
  for (int w = std::max(q - 4, 0); w <= last; ++w)
    if (allOwn(b, w, FIVE_RUN, a) && b.at(w - 1) != a && b.at(w + 5) != a) return 1;
  return 0;
}

int lineFourCount(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a == 0) return 0;
  const int last = std::min(q, ctx().board.windowSize - FIVE_RUN);
  for (int w = std::max(q - 4, 0); w <= last; ++w) {
    if (windowSum(b, w, FIVE_RUN) != FOUR_RUN * a) continue;
    if (b.at(w - 1) == a || b.at(w + 5) == a) continue;
    const int k = emptyOffset(b, w, FIVE_RUN);
    // .XXXX or XXXX.: an open four counts as one four. X.XXX.X, XX.XX.XX, XXX.X.XXX with q in
    // the shared part count as two.
    if (k == 0 || k == FOUR_RUN) return 1;
    return secondCompletionBeyond(b, w, k, q, a, true) ? 2 : 1;
  }
  return 0;
}

uint32_t lineOpenFourPoints(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a == 0) return 0;
  const int last = std::min(q, ctx().board.windowSize - FOUR_RUN);
  for (int u = std::max(q - 3, 0); u <= last; ++u) {
    if (windowSum(b, u, FOUR_RUN) != 3 * a) continue;
    const int k = emptyOffset(b, u, FOUR_RUN);
    if (k == 0 || k == FOUR_RUN) continue;  // .XXX is met again as XXX.
    if (k == 3) {
      if (b.at(u - 1) == 0 && b.at(u - 2) == 0 && b.at(u - 3) != a && b.at(u + 4) == 0 &&
          b.at(u + 5) != a)
        return pointList2(u + 3, u - 1);
      if (b.at(u - 1) == 0 && b.at(u - 2) == 0 && b.at(u - 3) != a && b.at(u + 4) != a)
        return pointList1(u - 1);
      if (b.at(u - 1) == 0 && b.at(u - 2) != a && b.at(u + 4) == 0 && b.at(u + 5) != a)
        return pointList1(u + 3);
    } else if (b.at(u - 1) == 0 && b.at(u + 4) == 0 && b.at(u - 2) != a && b.at(u + 5) != a) {
      return pointList1(u + k);
    }
  }
  return 0;
}

int fiveAt(const LineArrays& lines, int r, int c) {
  if (valueAt(lines, r, c, ctx().board.windowSize) == 0) return 0;
  LinesThrough through;
  extractAll(lines, r, c, through);
  return anyFive(through) ? 1 : 0;
}

int overlineAt(const LineArrays& lines, int r, int c) {
  LinesThrough through;
  extractAll(lines, r, c, through);
  return anyOverline(through) ? 1 : 0;
}

int fourCountAt(const LineArrays& lines, int r, int c) {
  LinesThrough through;
  extractAll(lines, r, c, through);
  return sumFours(through);
}

int makesFive(LineArrays& lines, int r, int c) {
  const int n = ctx().board.windowSize;
  const bool placed = valueAt(lines, r, c, n) == 0;
  if (placed) setLinePoint(lines, r, c, FIRST_PLAYER);
  LineBuffer line;
  int five = 0;
  for (int direction = 0; direction < DIRECTIONS && five == 0; ++direction) {
    const int q = extractLineThrough(lines, direction, r, c, line);
    five = lineHasFive(line, q);
  }
  if (placed) setLinePoint(lines, r, c, 0);
  return five;
}

namespace {

constexpr int DOUBLE = 2;

// Real threes through the +1 stone at (r, c), counted in direction order on this level's own
// copies of the four lines (the nested tests place and remove stones in `lines`). With
// `onlyDouble` the count stops at two, and is abandoned (below two) as soon as the directions
// left cannot reach two: the nested tests are the expensive part and forbiddenKind asks only
// that.
int countRealThrees(LineArrays& lines, int r, int c, const LinesThrough& through,
                    bool onlyDouble) {
  // 1. The open-four points of each direction.
  uint32_t points[DIRECTIONS];
  int threes = 0;
  for (int direction = 0; direction < DIRECTIONS; ++direction) {
    points[direction] = lineOpenFourPoints(through.line[direction], through.position[direction]);
    threes += points[direction] != 0 ? 1 : 0;
  }

  // 2. A three is real when one of its points, in list order, is good.
  int real = 0;
  for (int direction = 0; direction < DIRECTIONS; ++direction) {
    if (onlyDouble && (real >= DOUBLE || real + threes < DOUBLE)) break;
    const uint32_t list = points[direction];
    if (list == 0) continue;
    --threes;
    for (int i = 0; i < pointListSize(list); ++i)
      if (goodOpenFourPoint(lines, r, c, direction, pointListAt(list, i))) {
        ++real;
        break;
      }
  }
  return real;
}

}  // namespace

int realThreeCountAt(LineArrays& lines, int r, int c) {
  LinesThrough through;
  extractAll(lines, r, c, through);
  return countRealThrees(lines, r, c, through, false);
}

int forbiddenKind(LineArrays& lines, int r, int c) {
  // 1. Only the first player under Renju is restricted.
  if (ctx().board.renjuRule == 0) return NOT_FORBIDDEN;

  // 2. Put the stone under test on the point unless it is already there.
  const int n = ctx().board.windowSize;
  const int stone = valueAt(lines, r, c, n);
  if (stone == -FIRST_PLAYER) return NOT_FORBIDDEN;
  const bool placed = stone == 0;
  if (placed) setLinePoint(lines, r, c, FIRST_PLAYER);

  // 3-7. A five wins outright; otherwise double four, double three, overline. The four lines
  // are extracted once: the nested tests leave `lines` as they found it.
  LinesThrough through;
  extractAll(lines, r, c, through);
  int kind = NOT_FORBIDDEN;
  if (anyFive(through))
    kind = NOT_FORBIDDEN;
  else if (sumFours(through) > 1)
    kind = FORBIDDEN_DOUBLE_FOUR;
  else if (countRealThrees(lines, r, c, through, true) >= DOUBLE)
    kind = FORBIDDEN_DOUBLE_THREE;
  else if (anyOverline(through))
    kind = FORBIDDEN_OVERLINE;

  // 8. Leave the line arrays as they were found.
  if (placed) setLinePoint(lines, r, c, 0);
  return kind;
}

int markForbiddenPoints(int colour, uint8_t* forbidden) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const bool rulesApply = b.renjuRule != 0 && colour == FIRST_PLAYER;
  LineArrays lines;
  if (rulesApply) buildLineArrays(lines);
  int legal = 0;
  for (int j = 0; j < n * n; ++j) {
    const auto [r, c] = windowPoint(j, n);
    forbidden[j] = 0;
    if (b.board[boardIndex(r, c)] != 0) continue;
    if (rulesApply && forbiddenKind(lines, r, c) != NOT_FORBIDDEN) {
      forbidden[j] = 1;
    } else {
      ++legal;
    }
  }
  return legal;
}
