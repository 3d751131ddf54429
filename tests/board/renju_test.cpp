// Renju forbidden points: the line predicates, and the point test on small hand-drawn boards.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/renju.h"
#include "board/threats.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

// ---- Line predicates ('@' marks the +1 stone asked about). ----

struct LineCase {
  const char* line;
  int expected;
};

template <typename Result>
void checkLines(Result (*predicate)(const LineBuffer&, int), const std::vector<LineCase>& cases,
                const char* name) {
  setRule(Rule::Renju);
  for (const LineCase& c : cases) {
    std::string cells = c.line;
    const int q = static_cast<int>(cells.find('@'));
    cells[q] = 'X';
    const LineBuffer b = makeLine(cells);
    EXPECT_EQ(static_cast<int64_t>(predicate(b, q)), static_cast<int64_t>(c.expected))
        << name << " on " << c.line;
  }
}

TEST(RenjuLines, FiveAndOverline) {
  checkLines(lineHasFive,
             {{"XX@XX", 1}, {".XX@XX.", 1}, {"OXX@XXO", 1}, {"XX@XXX", 0}, {"XX@X.X", 0},
              {"X.XX@XX.", 1}},
             "lineHasFive");
  checkLines(lineHasOverline,
             {{"XX@XXX", 1}, {"XXX@XXX", 1}, {"XX@XX", 0}, {"XX@XX.X", 0}, {".@XXXXX", 1}},
             "lineHasOverline");
  setRule(Rule::ExactFive);
  EXPECT_EQ(lineHasOverline(makeLine("XXXXXX"), 2), 0);  // only under Renju
}

TEST(RenjuLines, FourCount) {
  checkLines(lineFourCount,
             {
                 {".XX@X.", 1},      // an open four is one four
                 {"OXX@X.", 1},      {"X.X@X.X", 2},     {"@.XXX.X", 1},
                 {"X.X@X.XX", 1},    // the right five would be six
                 {"XX.@X.XX", 2},    {"X@.XX.XX", 1},    {"XX.@X.XXX", 1},
                 {"XXX.@.XXX", 2},   {"XX@.X.XXX", 1},   {"XXX.@.XXXX", 1},
                 {"X.XX@X.", 1},     // the left completion would make six
                 {"XXXX@.", 0},      {"XX@XX", 0},       {".X@X..", 0},
             },
             "lineFourCount");
}

TEST(RenjuLines, OpenFourPoints) {
  checkLines(lineOpenFourPoints,
             {
                 {"..X@X..", static_cast<int>(pointList2(5, 1))},
                 {"..X@X.O", static_cast<int>(pointList1(1))},
                 {"..X@X..X", static_cast<int>(pointList1(1))},
                 {"O.X@X..", static_cast<int>(pointList1(5))},
                 {"X..X@X..", static_cast<int>(pointList1(6))},
                 {".X@.X.", static_cast<int>(pointList1(3))},
                 {".X.@X.", static_cast<int>(pointList1(2))},
                 {"X.X@.X.", 0},
                 {"O.X@X.O", 0},
                 {"..X@X.X", 0},
                 {"..XX@X..", 0},
             },
             "lineOpenFourPoints");
}

// ---- Point tests on boards ('X' +1, 'O' -1, '.' empty). ----

std::vector<std::string> emptyRows(int n) { return std::vector<std::string>(n, std::string(n, '.')); }

// Loads the picture into `board` and builds the line arrays from it, without the pattern
// update: these tests exercise the forbidden-point test alone.
LineArrays linesOf(const std::vector<std::string>& rows, Rule rule) {
  setRule(rule);
  BoardState& b = ctx().board;
  const int n = static_cast<int>(rows.size());
  b.windowSize = n;
  for (int& cell : b.board) cell = 0;
  int stones = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int v = rows[r][c] == 'X' ? 1 : rows[r][c] == 'O' ? -1 : 0;
      b.board[boardIndex(r, c)] = v;
      stones += v != 0;
    }
  b.stoneCount = stones;
  LineArrays lines;
  buildLineArrays(lines);
  return lines;
}

struct Stone {
  int r, c;
  char colour;
};

std::vector<std::string> board15(const std::vector<Stone>& stones) {
  std::vector<std::string> rows = emptyRows(15);
  for (const Stone& s : stones) rows[s.r][s.c] = s.colour;
  return rows;
}

// forbiddenKind at (r, c), checking that the line arrays come back unchanged.
int forbiddenAt(const std::vector<std::string>& rows, int r, int c, Rule rule = Rule::Renju) {
  LineArrays lines = linesOf(rows, rule);
  const LineArrays before = lines;
  const int kind = forbiddenKind(lines, r, c);
  EXPECT_EQ(std::memcmp(&before, &lines, sizeof lines), 0) << "line arrays changed";
  return kind;
}

// The move under test is (7, 7) throughout.
constexpr int R = 7;
constexpr int C = 7;

const std::vector<Stone> TWO_OPEN_THREES = {{7, 5, 'X'}, {7, 6, 'X'}, {5, 7, 'X'}, {6, 7, 'X'}};

TEST(ForbiddenKind, DoubleThreeAndRulesOff) {
  const auto rows = board15(TWO_OPEN_THREES);
  EXPECT_EQ(forbiddenAt(rows, R, C), FORBIDDEN_DOUBLE_THREE);
  EXPECT_EQ(forbiddenAt(rows, R, C, Rule::Free), NOT_FORBIDDEN);
  EXPECT_EQ(forbiddenAt(rows, R, C, Rule::ExactFive), NOT_FORBIDDEN);
  // One three blocked at an end is no longer open: a single three is legal.
  auto blocked = TWO_OPEN_THREES;
  blocked.push_back({7, 4, 'O'});
  blocked.push_back({7, 8, 'O'});
  EXPECT_EQ(forbiddenAt(board15(blocked), R, C), NOT_FORBIDDEN);
}

TEST(ForbiddenKind, StoneAlreadyOnThePointAndSecondPlayer) {
  auto stones = TWO_OPEN_THREES;
  stones.push_back({R, C, 'X'});
  EXPECT_EQ(forbiddenAt(board15(stones), R, C), FORBIDDEN_DOUBLE_THREE);
  stones.back().colour = 'O';
  EXPECT_EQ(forbiddenAt(board15(stones), R, C), NOT_FORBIDDEN);
}

TEST(ForbiddenKind, FourShapes) {
  // Fours in the row, the column and the difference line through (7, 7).
  const std::vector<Stone> fours = {{7, 4, 'X'}, {7, 5, 'X'}, {7, 6, 'X'}, {4, 7, 'X'},
                                    {5, 7, 'X'}, {6, 7, 'X'}, {8, 8, 'X'}, {9, 9, 'X'},
                                    {10, 10, 'X'}};
  EXPECT_EQ(forbiddenAt(board15(fours), R, C), FORBIDDEN_DOUBLE_FOUR);
  LineArrays placed = linesOf(board15(fours), Rule::Renju);
  setLinePoint(placed, R, C, 1);
  EXPECT_EQ(fourCountAt(placed, R, C), 3);
  // The same move completing an exact five in the row is a win.
  auto withFive = fours;
  withFive.push_back({7, 3, 'X'});
  EXPECT_EQ(forbiddenAt(board15(withFive), R, C), NOT_FORBIDDEN);
  // ... but not a six.
  withFive.push_back({7, 2, 'X'});
  EXPECT_EQ(forbiddenAt(board15(withFive), R, C), FORBIDDEN_DOUBLE_FOUR);

  // In-line double fours on the shared stone, with nothing else on the board.
  const struct {
    const char* row;
    int c;
    int expected;
  } lines[] = {
      {"...X.XXX.X.....", 6, FORBIDDEN_DOUBLE_FOUR},  // X.X@X.X
      {"...X.X.X.X.....", 6, FORBIDDEN_DOUBLE_FOUR},  // X.X.X.X filled in the middle
      {"..XX.X..XX.....", 6, FORBIDDEN_DOUBLE_FOUR},  // XX.X@.XX
      {"..XXX...XXX....", 6, FORBIDDEN_DOUBLE_FOUR},  // XXX.@.XXX
      {"..XXX.X.XXX....", 6, FORBIDDEN_DOUBLE_FOUR},  // the same, already on the board
      {"..XX..X.XXX....", 4, NOT_FORBIDDEN},          // XXX.X.XXX on an end stone: one four
      {"...X.XXX.......", 6, NOT_FORBIDDEN},          // one four
      {"....XXX........", 7, NOT_FORBIDDEN},          // an open four is one four
      {"...X.XXX.XX....", 6, NOT_FORBIDDEN},          // the right five would be six
  };
  for (const auto& l : lines) {
    auto rows = emptyRows(15);
    rows[7] = l.row;
    EXPECT_EQ(forbiddenAt(rows, 7, l.c), l.expected) << l.row;
  }
}

TEST(ForbiddenKind, Overlines) {
  for (const char* row : {"..XXX.XX.......", "..XXX.XXX......", ".XXXX.X........"}) {
    auto rows = emptyRows(15);
    rows[7] = row;
    EXPECT_EQ(forbiddenAt(rows, 7, 5), FORBIDDEN_OVERLINE) << row;
  }
}

// A split three X.X@ in the row whose only open-four point is (7, 6), plus the open three of
// the column; `extra` decides what (7, 6) is for +1.
std::vector<std::string> threeWithOnePoint(const std::vector<Stone>& extra) {
  std::vector<Stone> stones = {{7, 5, 'X'}, {7, 8, 'X'}, {5, 7, 'X'}, {6, 7, 'X'}};
  stones.insert(stones.end(), extra.begin(), extra.end());
  return board15(stones);
}

TEST(ForbiddenKind, ThreeWhoseOnlyPointIsBadIsNotReal) {
  EXPECT_EQ(forbiddenAt(threeWithOnePoint({}), R, C), FORBIDDEN_DOUBLE_THREE);
  // (7, 6) becomes a double four once (7, 7) is placed: row four and column XXX.X.
  const auto doubleFour = threeWithOnePoint({{3, 6, 'X'}, {4, 6, 'X'}, {5, 6, 'X'}});
  EXPECT_EQ(forbiddenAt(doubleFour, 7, 6), NOT_FORBIDDEN);  // not yet: only the column four
  EXPECT_EQ(forbiddenAt(doubleFour, R, C), NOT_FORBIDDEN);
  // (7, 6) completes a five in its column.
  const auto five = threeWithOnePoint({{3, 6, 'X'}, {4, 6, 'X'}, {5, 6, 'X'}, {6, 6, 'X'}});
  EXPECT_EQ(forbiddenAt(five, R, C), NOT_FORBIDDEN);
  // The same column stones one row lower no longer touch (7, 6).
  const auto away = threeWithOnePoint({{2, 6, 'X'}, {3, 6, 'X'}, {4, 6, 'X'}});
  EXPECT_EQ(forbiddenAt(away, R, C), FORBIDDEN_DOUBLE_THREE);
}

TEST(ForbiddenKind, RealThreesTwoLevelsDeep) {
  // Row: O.XX@ gives (7, 8) as the only open-four point; column: @XX below (7, 7).
  // (7, 8) is a double three for +1 (with (7, 7) on the board) when the difference line
  // (8, 9), (9, 10) is present: its column three and that diagonal three are both real.
  const std::vector<Stone> base = {{7, 3, 'O'}, {7, 5, 'X'}, {7, 6, 'X'}, {8, 7, 'X'},
                                   {9, 7, 'X'}, {5, 8, 'X'}, {6, 8, 'X'}, {8, 9, 'X'}};
  auto deep = base;
  deep.push_back({9, 10, 'X'});
  EXPECT_EQ(forbiddenAt(board15(deep), R, C), NOT_FORBIDDEN);
  EXPECT_EQ(forbiddenAt(board15(base), R, C), FORBIDDEN_DOUBLE_THREE);

  LineArrays lines = linesOf(board15(deep), Rule::Renju);
  setLinePoint(lines, R, C, 1);
  const LineArrays before = lines;
  EXPECT_EQ(realThreeCountAt(lines, R, C), 1);
  EXPECT_EQ(forbiddenKind(lines, 7, 8), FORBIDDEN_DOUBLE_THREE);
  EXPECT_EQ(std::memcmp(&before, &lines, sizeof lines), 0);
}

TEST(PointTests, FiveFourAndMakesFive) {
  LineArrays lines = linesOf(board15({{7, 3, 'X'}, {7, 4, 'X'}, {7, 5, 'X'}, {7, 6, 'X'},
                                      {3, 3, 'X'}, {4, 4, 'X'}, {5, 5, 'X'}, {6, 6, 'X'}}),
                             Rule::Renju);
  const LineArrays before = lines;
  EXPECT_EQ(fiveAt(lines, R, C), 0);  // empty point
  EXPECT_EQ(makesFive(lines, R, C), 1);
  EXPECT_EQ(makesFive(lines, 7, 2), 1);
  EXPECT_EQ(makesFive(lines, 8, 8), 0);
  EXPECT_EQ(std::memcmp(&before, &lines, sizeof lines), 0);
  setLinePoint(lines, R, C, 1);
  EXPECT_EQ(fiveAt(lines, R, C), 1);
  EXPECT_EQ(overlineAt(lines, R, C), 0);
  EXPECT_EQ(fourCountAt(lines, 7, 6), 0);  // a five, not a four
  setLinePoint(lines, R, C, 0);
  setLinePoint(lines, 8, 8, 1);
  EXPECT_EQ(fourCountAt(lines, 8, 8), 0);  // XXXX.X: filling the gap makes six
  EXPECT_EQ(overlineAt(lines, 8, 8), 0);
  EXPECT_EQ(forbiddenKind(lines, 8, 8), NOT_FORBIDDEN);
}

}  // namespace
