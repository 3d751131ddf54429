#include "threat/scanners.h"

#include "board/threats.h"
#include "engine_state.h"

namespace {

// Reach of a four along a line: positions q-4 .. q+4 hold every five-run through q.
constexpr int FOUR_REACH = 4;
constexpr int FIVE_RUN = 5;

// Whether some five-run through (r, c) on the line of `direction`, with (r, c) taken as
// holding `colour`, has four stones of that colour and one empty point: without one, findFour
// answers 0 there, so the line need not be extracted.
bool fourWindowOnLine(const LineArrays& lines, int direction, int r, int c, int colour, int n) {
  const LinePosition lp = linePosition(direction, r, c, n);
  const int* line = lines.cells + lineStart(direction, lp.line);
  int span[2 * FOUR_REACH + 1];
  for (int k = 0; k <= 2 * FOUR_REACH; ++k) {
    const int p = lp.position - FOUR_REACH + k;
    span[k] = k == FOUR_REACH ? colour : p >= 0 && p < n ? line[p] : OFF_BOARD;
  }
  // Five cells summing to 4 * colour are four stones and one empty point (OFF_BOARD is
  // far too large, and any opponent stone would need a sixth cell to balance).
  int sum = span[0] + span[1] + span[2] + span[3];
  for (int w = 0; w < FIVE_RUN; ++w) {
    sum += span[w + FIVE_RUN - 1];
    if (sum == 4 * colour) return true;
    sum -= span[w];
  }
  return false;
}

// The directions (bit d) in which some five-run through the stone at (r, c) holds four stones
// of its colour and one empty point.
unsigned fourWindowDirections(const LineArrays& lines, int r, int c, int n) {
  const int colour = valueAt(lines, r, c, n);
  unsigned directions = 0;
  for (int d = 0; d < DIRECTIONS; ++d)
    directions |= static_cast<unsigned>(fourWindowOnLine(lines, d, r, c, colour, n)) << d;
  return directions;
}

// Threat report of the completion points of the fours through the stone at (r, c), asking
// findFour only in `directions` (bit d): the others hold no five-run with four of its stones
// and one empty point, so findFour would answer 0 there.
uint32_t pointReport(const LineArrays& lines, int r, int c, int n, unsigned directions) {
  // 1. One findFour answer per direction: row, column, sum line, difference line.
  uint32_t answers[DIRECTIONS];
  LineBuffer buffer;
  bool several = false;
  int found = 0;
  for (int d = 0; d < DIRECTIONS; ++d) {
    answers[d] = 0;
    if ((directions >> d & 1u) == 0) continue;
    const int q = extractLineThrough(lines, d, r, c, buffer);
    answers[d] = findFour(buffer, q);
    found += answers[d] != 0;
    several = several || answers[d] >= POINT_LIST_TWO;
  }
  // 2. At most one point per line: none, one, or a double four across lines.
  if (!several) {
    if (found == 0) return 0;
    for (int d = 0; d < DIRECTIONS; ++d)
      if (answers[d] != 0) {
        const int p = pointIndexOnLine(d, r, c, pointListAt(answers[d], 0), n);
        return static_cast<uint32_t>(p) + (found == 1 ? REPORT_ONE : REPORT_SEVERAL);
      }
  }
  // 3. Some line has two points (open four or in-line double four): its first point.
  for (int d = 0;; ++d)
    if (answers[d] >= POINT_LIST_TWO)
      return static_cast<uint32_t>(pointIndexOnLine(d, r, c, pointListAt(answers[d], 0), n)) +
             REPORT_SEVERAL;
}

}  // namespace

uint32_t fourReplyPoint(const LineArrays& lines, int r, int c) {
  const int n = ctx().board.windowSize;
  return pointReport(lines, r, c, n, fourWindowDirections(lines, r, c, n));
}

uint32_t fourReplyPointIn(const LineArrays& lines, int r, int c, unsigned directions) {
  return pointReport(lines, r, c, ctx().board.windowSize, directions);
}

uint32_t scanFivePoints(const LineArrays& lines, int colour, const uint32_t* tryRows) {
  const int n = ctx().board.windowSize;
  uint32_t remembered = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (valueAt(lines, r, c, n) != colour) continue;
      if (tryRows != nullptr && ((tryRows[r] >> c) & 1) == 0) continue;
      const uint32_t report = pointReport(lines, r, c, n, fourWindowDirections(lines, r, c, n));
      if (report >= REPORT_SEVERAL) return report;
      if (report == 0 || report == remembered) continue;
      if (remembered == 0) {
        remembered = report;
        continue;
      }
      // A second, different completion point.
      return report + REPORT_SEVERAL;
    }
  return remembered;
}
