#include "board/threats.h"

#include <algorithm>

#include "board/board.h"
#include "engine_state.h"

// Every condition below is an && chain evaluated left to right: a read two or more cells past
// a window happens only after the cell before it was found empty or own, so no read ever goes
// past the two sentinels at either end of the buffer. Keep the order of the terms.

namespace {

constexpr int FOUR_RUN = 4;
constexpr int FIVE_RUN = 5;

}  // namespace

int hasOpenFour(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a == 0) return 0;
  const int n = ctx().board.windowSize;
  const bool exact = exactMode(a);
  const int last = std::min(q, n - FOUR_RUN);
  for (int u = std::max(q - 3, 0); u <= last; ++u) {
    if (windowSum(b, u, FOUR_RUN) != FOUR_RUN * a) continue;
    // Exact mode: an own stone beyond either open end would make six.
    if (b.at(u - 1) == 0 && b.at(u + 4) == 0 && (!exact || (b.at(u - 2) != a && b.at(u + 5) != a)))
      return 1;
  }
  return 0;
}

int hasOpenFourAt(const LineArrays& lines, int r, int c) {
  LineBuffer line;
  for (int direction = 0; direction < DIRECTIONS; ++direction) {
    const int q = extractLineThrough(lines, direction, r, c, line);
    if (hasOpenFour(line, q)) return 1;
  }
  return 0;
}

uint32_t findFour(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a == 0) return 0;
  const int n = ctx().board.windowSize;
  const bool exact = exactMode(a);
  const int last = std::min(q, n - FIVE_RUN);
  for (int w = std::max(q - 4, 0); w <= last; ++w) {
    if (windowSum(b, w, FIVE_RUN) != FOUR_RUN * a) continue;
    // Exact mode: an own stone beside the window means six, or a five already made.
    if (exact && (b.at(w - 1) == a || b.at(w + 5) == a)) continue;
    const int k = emptyOffset(b, w, FIVE_RUN);
    switch (k) {
      case 0:  // .XXXX
        if (!exact) return b.at(w + 5) == 0 ? pointList2(w + 5, w) : pointList1(w);
        return b.at(w + 5) == 0 && b.at(w + 6) != a ? pointList2(w, w + 5) : pointList1(w);
      case FOUR_RUN:  // XXXX.
        if (b.at(w - 1) == 0 && (!exact || b.at(w - 2) != a)) return pointList2(w + 4, w - 1);
        return pointList1(w + 4);
      default:  // X.XXX, XX.XX, XXX.X, and the second completion of X.XXX.X, XX.XX.XX, XXX.X.XXX
        return secondCompletionBeyond(b, w, k, q, a, exact) ? pointList2(w + 5, w + k)
                                                            : pointList1(w + k);
    }
  }
  return 0;
}

uint32_t findOpenThree(const LineBuffer& b, int q) {
  const int a = b.at(q);
  if (a == 0) return 0;
  const int n = ctx().board.windowSize;
  const bool exact = exactMode(a);
  const int last = std::min(q, n - FOUR_RUN);
  for (int u = std::max(q - 3, 0); u <= last; ++u) {
    if (windowSum(b, u, FOUR_RUN) != 3 * a) continue;
    const int k = emptyOffset(b, u, FOUR_RUN);
    // .XXX is met again as XXX. one window to the right.
    if (k == 0 || k == FOUR_RUN) continue;
    if (!exact) {
      if (k == 3) {
        if (b.at(u - 1) == 0 && b.at(u - 2) == 0 && b.at(u + 4) != a)
          return b.at(u + 4) == 0 ? pointList2(u + 3, u - 1) : pointList3(u + 3, u - 2, u - 1);
        if (b.at(u - 1) == 0 && b.at(u - 2) != 0 && b.at(u - 2) != a && b.at(u + 4) == 0)
          return pointList3(u + 4, u - 1, u + 3);
      } else if (b.at(u - 1) == 0 && b.at(u + 4) == 0) {
        return pointList3(u + 4, u - 1, u + k);
      }
      continue;
    }
    if (k == 3) {
      if (b.at(u - 1) == 0 && b.at(u - 2) == 0 && b.at(u - 3) != a && b.at(u + 4) == 0 &&
          b.at(u + 5) != a)
        return pointList2(u + 3, u - 1);
      if (b.at(u - 1) == 0 && b.at(u - 2) == 0 && b.at(u - 3) != a && b.at(u + 4) != a)
        return pointList3(u + 3, u - 2, u - 1);
      if (b.at(u - 1) == 0 && b.at(u - 2) != a && b.at(u + 4) == 0 && b.at(u + 5) != a)
        return pointList3(u + 4, u - 1, u + 3);
    } else if (b.at(u - 1) == 0 && b.at(u + 4) == 0 && b.at(u - 2) != a && b.at(u + 5) != a) {
      return pointList3(u + 4, u - 1, u + k);
    }
  }
  return 0;
}
