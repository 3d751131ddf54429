// Line threat detectors: point lists per mode from line pictures, and the bounds of their reads.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/renju.h"
#include "board/threats.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

// A line picture: 'X' +1, 'O' -1, '.' empty, '#' OFF_BOARD; '@' is the +1 stone asked about,
// '0' the -1 stone asked about.
struct Asked {
  LineBuffer line;
  int q;
};

Asked askAt(const std::string& picture) {
  std::string cells = picture;
  size_t q = cells.find('@');
  if (q != std::string::npos) {
    cells[q] = 'X';
  } else {
    q = cells.find('0');
    cells[q] = 'O';
  }
  return {makeLine(cells), static_cast<int>(q)};
}

uint32_t L1(int p) { return pointList1(p); }
uint32_t L2(int p1, int p2) { return pointList2(p1, p2); }
uint32_t L3(int p1, int p2, int p3) { return pointList3(p1, p2, p3); }

struct DetectorCase {
  const char* line;
  Rule rule;
  uint32_t expected;
};

void runCases(const std::vector<DetectorCase>& cases, uint32_t (*detector)(const LineBuffer&, int),
              const char* name) {
  for (const DetectorCase& c : cases) {
    setRule(c.rule);
    const Asked a = askAt(c.line);
    EXPECT_EQ(detector(a.line, a.q), c.expected)
        << name << " on " << c.line << " rule " << static_cast<int>(c.rule);
  }
}

TEST(FindFour, PointListsInTableOrder) {
  const std::vector<DetectorCase> cases = {
      // Open four: free lists the right end first, exact the left end first.
      {".XX@X.", Rule::Free, L2(5, 0)},
      {".@XXX.", Rule::Free, L2(5, 0)},
      {".XX@X.", Rule::ExactFive, L2(0, 5)},
      {".XX@X.", Rule::Renju, L2(0, 5)},
      {".OO0O.", Rule::Renju, L2(5, 0)},  // -1 plays free-style under Renju
      // A stone two beyond one end: exact mode loses that completion.
      {"X.XX@X.", Rule::Free, L1(1)},  // the left gap makes six: a five in free mode
      {"X.XX@X.", Rule::ExactFive, L1(6)},
      {".XX@X.X", Rule::ExactFive, L1(0)},
      {"X.XX@X.", Rule::Renju, L1(6)},
      {"X.OO0O.", Rule::Renju, L2(6, 1)},
      // In-line double fours: both gaps only from the shared stones.
      {"X.X@X.X", Rule::Free, L2(5, 1)},
      {"@.XXX.X", Rule::Free, L1(1)},
      {"X.XX@.X", Rule::Free, L2(5, 1)},
      {"X.@XX.X", Rule::Free, L2(5, 1)},
      {"X.X@X.X", Rule::ExactFive, L2(5, 1)},
      {"X.X@X.XX", Rule::ExactFive, L1(1)},  // the right five would be six
      {"X.X@X.XX", Rule::Free, L2(5, 1)},
      {"XX.X@.XX", Rule::Free, L2(5, 2)},
      {"X@.XX.XX", Rule::Free, L1(2)},
      {"XX.@X.XX", Rule::ExactFive, L2(5, 2)},
      {"XX.@X.XXX", Rule::ExactFive, L1(2)},
      {"XXX.@.XXX", Rule::Free, L2(5, 3)},
      {"XX@.X.XXX", Rule::Free, L1(3)},
      {"XXX.@.XXXX", Rule::ExactFive, L1(3)},
      // Simple fours.
      {"OXX@X.", Rule::Free, L1(5)},
      {"XXX@.O", Rule::Free, L1(4)},
      {"O@X.XX", Rule::Free, L1(3)},
      {"OXX.@XO", Rule::Free, L1(3)},
      // Exact mode skips a window beside an own stone: X at w-1 or w+5.
      {"XXXX@.", Rule::ExactFive, 0},
      {"XX@XX", Rule::Free, 0},  // a five is not a four
      {"OX@X.O", Rule::Free, 0},
      {"...@", Rule::Free, 0},
  };
  runCases(cases, findFour, "findFour");
}

TEST(FindFour, FourAtTheEndsOfTheLine) {
  setRule(Rule::Free);
  for (const int n : {6, 9, 20}) {
    std::string cells(n, '.');
    for (int p = n - 4; p < n; ++p) cells[p] = 'X';
    for (int q = n - 4; q < n; ++q) {
      const LineBuffer b = makeLine(cells);
      EXPECT_EQ(findFour(b, q), L1(n - 5)) << n << " " << q;
      EXPECT_EQ(hasOpenFour(b, q), 0);
    }
    std::string left(n, '.');
    for (int p = 0; p < 4; ++p) left[p] = 'X';
    EXPECT_EQ(findFour(makeLine(left), 0), L1(4));
  }
}

TEST(HasOpenFour, ByMode) {
  const struct {
    const char* line;
    Rule rule;
    int expected;
  } cases[] = {
      {".XX@X.", Rule::Free, 1},       {".XX@X.", Rule::ExactFive, 1},
      {"X.XX@X.", Rule::Free, 1},      {"X.XX@X.", Rule::ExactFive, 0},
      {".XX@X.X", Rule::ExactFive, 0}, {"X.XX@X.", Rule::Renju, 0},
      {"O.OO0O.", Rule::Renju, 1},     {"OXX@X.", Rule::Free, 0},
      {".XX@XX.", Rule::Free, 0},      {".X.@X.", Rule::Free, 0},
      {"#.XX@X.#", Rule::Free, 1},     {"XX@X.", Rule::Free, 0},
  };
  for (const auto& c : cases) {
    setRule(c.rule);
    const Asked a = askAt(c.line);
    EXPECT_EQ(hasOpenFour(a.line, a.q), c.expected) << c.line;
  }
  setRule(Rule::Free);
  EXPECT_EQ(hasOpenFour(makeLine(".XXXX."), 0), 0);  // empty point
}

TEST(HasOpenFourAt, EachDirection) {
  // Open fours of +1 through (7, 7) along each direction in turn, on a 15 x 15 window.
  const int dr[DIRECTIONS] = {0, 1, -1, 1};
  const int dc[DIRECTIONS] = {1, 0, 1, 1};
  for (const Rule rule : {Rule::Free, Rule::Renju}) {
    setRule(rule);
    for (int direction = 0; direction < DIRECTIONS; ++direction) {
      ctx().board.windowSize = 15;
      for (int& cell : ctx().board.board) cell = 0;
      for (int i = -1; i <= 2; ++i)
        ctx().board.board[boardIndex(7 + i * dr[direction], 7 + i * dc[direction])] = 1;
      LineArrays lines;
      buildLineArrays(lines);
      EXPECT_EQ(hasOpenFourAt(lines, 7, 7), 1) << direction;
      EXPECT_EQ(hasOpenFourAt(lines, 0, 0), 0);
      // Block one end: only a simple four is left.
      ctx().board.board[boardIndex(7 + 3 * dr[direction], 7 + 3 * dc[direction])] = -1;
      buildLineArrays(lines);
      EXPECT_EQ(hasOpenFourAt(lines, 7, 7), 0) << direction;
    }
  }
}

TEST(FindOpenThree, FreeMode) {
  runCases(
      {
          {"..X@X..", Rule::Free, L2(5, 1)},
          {"..X@X.O", Rule::Free, L3(5, 0, 1)},
          {"O.X@X..", Rule::Free, L3(6, 1, 5)},
          {"#.X@X..", Rule::Free, L3(6, 1, 5)},
          {".X@.X.", Rule::Free, L3(5, 0, 3)},
          {".X.@X.", Rule::Free, L3(5, 0, 2)},
          {"..X@X.X", Rule::Free, 0},  // X.X is a four shape, not a three
          {"O.X@X.O", Rule::Free, 0},
          {"OX@X..O", Rule::Free, 0},
          {"..XX@X..", Rule::Free, 0},
          {"X.X@X..", Rule::Free, 0},  // a four, not a three
          {"..X@X..", Rule::ExactFive, L2(5, 1)},
          {"..O0O..", Rule::Renju, L2(5, 1)},
          {"X..X@X..", Rule::Free, L2(6, 2)},
      },
      findOpenThree, "findOpenThree");
}

TEST(FindOpenThree, ExactMode) {
  runCases(
      {
          {"..X@X..", Rule::ExactFive, L2(5, 1)},
          {"X..X@X..", Rule::ExactFive, L3(7, 2, 6)},
          {"X..X@X..", Rule::Renju, L3(7, 2, 6)},
          {"O..O0O..", Rule::Renju, L2(6, 2)},
          {"..X@X.X", Rule::ExactFive, 0},
          {"..X@X..X", Rule::ExactFive, L3(5, 0, 1)},
          {"..X@X.O", Rule::ExactFive, L3(5, 0, 1)},
          {"O.X@X..", Rule::ExactFive, L3(6, 1, 5)},
          {"X.X@X..", Rule::ExactFive, 0},
          {".X@.X.", Rule::ExactFive, L3(5, 0, 3)},
          {"X.X@.X.", Rule::ExactFive, 0},
          {".X@.X.X", Rule::ExactFive, 0},
          {".X.@X.", Rule::ExactFive, L3(5, 0, 2)},
          {"O.X@X.O", Rule::ExactFive, 0},
      },
      findOpenThree, "findOpenThree");
}

// ---- Bounds of the reads. On a 20-point line the buffer's 24 cells are all meaningful, so in
// a buffer of its own on the heap any read past a sentinel is caught by the address sanitizer.
// On shorter lines the cells past the last sentinel are filled with different values, which
// must never change a result. ----

uint32_t allDetectors(const LineBuffer& b, int q) {
  uint32_t h = 0;
  h = h * 31 + static_cast<uint32_t>(hasOpenFour(b, q));
  h = h * 31 + findFour(b, q);
  h = h * 31 + findOpenThree(b, q);
  h = h * 31 + static_cast<uint32_t>(lineHasOverline(b, q));
  h = h * 31 + static_cast<uint32_t>(lineHasFive(b, q));
  h = h * 31 + static_cast<uint32_t>(lineFourCount(b, q));
  h = h * 31 + lineOpenFourPoints(b, q);
  return h;
}

TEST(DetectorBounds, ReadsStayWithinTheSentinels) {
  std::mt19937 random(20240607);
  const int values[] = {1, 1, 1, 0, 0, -1, 1, 0};  // dense in own stones to reach far cells
  for (const Rule rule : {Rule::Free, Rule::ExactFive, Rule::Renju}) {
    setRule(rule);
    for (int trial = 0; trial < 3000; ++trial) {
      const int n = 5 + static_cast<int>(random() % 16);
      const int a = (trial & 1) ? 1 : -1;
      auto line = std::make_unique<LineBuffer>();
      for (int& c : line->cells) c = OFF_BOARD;
      for (int q = 0; q < n; ++q) line->at(q) = a * values[random() % 8];
      ctx().board.windowSize = n;
      for (int q = 0; q < n; ++q) {
        if (line->at(q) == 0) continue;
        const uint32_t base = allDetectors(*line, q);
        for (const int tail : {1, -1, 0}) {
          LineBuffer other = *line;
          for (int e = n + 2 * LINE_SENTINELS; e < LINE_BUFFER_SIZE; ++e) other.cells[e] = tail;
          ASSERT_EQ(allDetectors(other, q), base) << "n " << n << " q " << q;
        }
      }
    }
  }
}

}  // namespace
