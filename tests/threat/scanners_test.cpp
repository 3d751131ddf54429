// Five points over the window and the reply point of a new four, as packed threat reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state.h"
#include "support/position.h"
#include "threat/scanners.h"

namespace {

constexpr int N = 9;

// Positions run down the columns: (2,5) is 5 * 9 + 2 = 47, so a larger column always means a
// larger position.
int at(int r, int c) { return c * N + r; }
// The expected reports pack the point and the count tag into one number by addition.
uint32_t one(int r, int c) { return static_cast<uint32_t>(at(r, c)) + REPORT_ONE; }
uint32_t several(int r, int c) { return static_cast<uint32_t>(at(r, c)) + REPORT_SEVERAL; }

// The position has to be loaded first, because buildLineArrays gets no board argument and works
// from the global state.
LineArrays linesOf(const std::vector<std::string>& rows, Rule rule) {
  loadPosition(rows, rule);
  LineArrays lines;
  buildLineArrays(lines);
  return lines;
}

// The colour is 1 for X and -1 for O; an expected value of 0 means that no five point is reported.
struct ScanCase {
  const char* name;
  std::vector<std::string> rows;
  Rule rule;
  int colour;
  uint32_t expected;
};

// The open four in row 4 has the ends (4,0) = 4 and (4,5) = 49, and the larger is expected. With
// two closed fours the points are (1,5) and (6,3), and the second is expected with REPORT_ONE
// added on top of REPORT_SEVERAL. In OXXXX.X the point (3,5) joins columns 1 to 6 into six stones,
// so the same picture gives a point or 0 depending on the rule and the colour.
TEST(ScanFivePoints, ReportsOnePointOrSeveral) {
  const std::vector<ScanCase> cases = {
      {"no stones of the colour",
       {".........", ".........", "..O......", "...OOO...", ".........", ".........",
        ".........", ".........", "........."},
       Rule::Free, 1, 0},
      {"closed four: every stone reports the same point",
       {".........", ".........", "OXXXX....", ".........", ".........", ".........",
        ".........", ".........", "........."},
       Rule::Free, 1, one(2, 5)},
      {"open four: the first stone returns the end at the larger position",
       {".........", ".........", ".........", ".........", ".XXXX....", ".........",
        ".........", ".........", "........."},
       Rule::Free, 1, several(4, 5)},
      {"two closed fours: the point of the one met second",
       {".........", "OXXXX....", ".........", ".........", ".........", ".........",
        "....XXXXO", ".........", "........."},
       Rule::Free, 1, several(6, 3) + REPORT_ONE},
      {"a four whose completion makes six counts in free mode",
       {".........", ".........", ".........", "OXXXX.X..", ".........", ".........",
        ".........", ".........", "........."},
       Rule::Free, 1, one(3, 5)},
      {"... and not in exact mode",
       {".........", ".........", ".........", "OXXXX.X..", ".........", ".........",
        ".........", ".........", "........."},
       Rule::ExactFive, 1, 0},
      {"... nor for the first player under Renju",
       {".........", ".........", ".........", "OXXXX.X..", ".........", ".........",
        ".........", ".........", "........."},
       Rule::Renju, 1, 0},
      {"... while the second player under Renju plays free-style",
       {".........", ".........", ".........", "XOOOO.O..", ".........", ".........",
        ".........", ".........", "........."},
       Rule::Renju, -1, one(3, 5)},
      {"a four on the difference line",
       {"O........", ".X.......", "..X......", "...X.....", "....X....", ".........",
        ".........", ".........", "........."},
       Rule::Free, 1, one(5, 5)},
      {"a four on the sum line",
       {".........", ".........", "....X....", "...X.....", "..X......", ".X.......",
        "O........", ".........", "........."},
       Rule::Free, 1, one(1, 5)},
  };
  for (const ScanCase& c : cases) {
    // The lines are rebuilt for each case, which also sets the rule: the scan takes only lines and
    // colour, yet its answer differs between rule sets.
    const LineArrays lines = linesOf(c.rows, c.rule);
    EXPECT_EQ(scanFivePoints(lines, c.colour), c.expected) << c.name;
  }
}

// The stone at (r, c) is already in the picture when the function is asked. In X.XXX.X the gaps
// (2,1) and (2,5) each complete a five, columns 0 to 4 or 2 to 6, and the report names (2,5) = 47
// rather than (2,1) = 11.
TEST(FourReplyPoint, ReportsTheCompletionOfTheNewFour) {
  // Here r and c name the stone just played, not the reply; the reply is inside the expected
  // report.
  struct ReplyCase {
    const char* name;
    std::vector<std::string> rows;
    int r;
    int c;
    uint32_t expected;
  };
  const std::vector<ReplyCase> cases = {
      {"no four",
       {".........", ".........", ".........", ".........", "....X....", ".........",
        ".........", ".........", "........."},
       4, 4, 0},
      {"closed four in the column",
       {".........", "...O.....", "...X.....", "...X.....", "...X.....", "...X.....",
        ".........", ".........", "........."},
       3, 3, one(6, 3)},
      {"double four in the row and the column: the row's point",
       {"....O....", "....X....", "....X....", "....X....", "OXXXX....", ".........",
        ".........", ".........", "........."},
       4, 4, several(4, 5)},
      {"in-line double four X.XXX.X: the first gap listed",
       {".........", ".........", "X.XXX.X..", ".........", ".........", ".........",
        ".........", ".........", "........."},
       2, 3, several(2, 5)},
      {"difference line, completion at the upper end",
       {".........", ".........", "..X......", "...X.....", "....X....", ".....X...",
        "......O..", ".........", "........."},
       4, 4, one(1, 1)},
      {"sum line, completion at the lower end",
       {".........", ".....O...", "....X....", "...X.....", "..X......", ".X.......",
        ".........", ".........", "........."},
       3, 3, one(6, 0)},
  };
  for (const ReplyCase& c : cases) {
    // All these cases run free-style, so a completion longer than five would count as well.
    const LineArrays lines = linesOf(c.rows, Rule::Free);
    EXPECT_EQ(fourReplyPoint(lines, c.r, c.c), c.expected) << c.name;
  }
}

// The picture gives both functions something to find: a double four in row 2, probed at its middle
// stone (2,3), and an open four in row 4.
TEST(Scanners, NeverWriteTheLines) {
  const LineArrays lines = linesOf({".........", ".........", "X.XXX.X..", ".........",
                                    ".XXXX....", ".........", ".........", ".........",
                                    "........."},
                                   Rule::Free);
  // The functions work on the copy, while the original stays behind as the reference.
  LineArrays copy = lines;
  scanFivePoints(copy, 1);
  fourReplyPoint(copy, 2, 3);
  // The whole array is compared, not just the slots of the two rows with stones; the first
  // difference ends the test and prints its index.
  for (int i = 0; i < LINE_ARRAY_SIZE; ++i) ASSERT_EQ(copy.cells[i], lines.cells[i]) << i;
}

}  // namespace
