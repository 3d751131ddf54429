// The shape classifier against a plain reference written over concrete cells, entry by entry,
// plus hand-picked shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/line_class.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

// ---- Reference: the shape rule written over a picture of the eleven cells -5..5. ----

enum Cell { EMPTY, OWN, WALL };  // WALL: blocked, or beyond what the entry knows

// Positions outside -5..5 read as WALL, so the scans below can run off either end and stop there
// without a bounds check of their own.
struct Picture {
  Cell cell[11];
  Cell at(int p) const { return p < -5 || p > 5 ? WALL : cell[p + 5]; }
};

// The free cells from -f to d, the point left out: the order in which v lists them, most
// significant bit first.
std::vector<int> freeCells(int f, int d) {
  std::vector<int> order;
  for (int p = -f; p <= d; ++p)
    if (p != 0) order.push_back(p);
  return order;
}

// Everything starts as a wall and only the f + d free cells are opened, so whatever lies past them
// blocks. With f = 1, d = 2 and v = 5 (binary 101) the order is -1, 1, 2: own stones at -1 and 2,
// an empty cell at 1.
Picture drawEntry(int f, int d, int v) {
  Picture pic{};
  const std::vector<int> order = freeCells(f, d);
  for (int p = -5; p <= 5; ++p) pic.cell[p + 5] = WALL;
  pic.cell[5] = OWN;
  const int bits = static_cast<int>(order.size());
  for (int i = 0; i < bits; ++i)
    pic.cell[order[i] + 5] = ((v >> (bits - 1 - i)) & 1) ? OWN : EMPTY;
  return pic;
}

// The first loop counts p itself, the second starts one step later so that p is not counted twice.
// p must hold an own stone; the callers pass 0, which drawEntry sets to OWN.
int runThrough(const Picture& pic, int p) {
  int len = 0;
  for (int x = p; pic.at(x) == OWN; --x) ++len;
  for (int x = p + 1; pic.at(x) == OWN; ++x) ++len;
  return len;
}

struct Lone {
  int f, d;
  std::vector<int> stones;
};
// In exact mode the table holds class 2 for these entries where the rule gives class 1. For {2, 5,
// {4, 5}} the window -2..2 is the only one left: -1..3 touches the stone at 4, and 0..4 the stone
// at 5.
const Lone LISTED_EXCEPTIONS[] = {
    {2, 5, {4, 5}},          {3, 5, {3, 4, 5}},       {4, 5, {2, 3, 4, 5}},
    {5, 2, {-5, -4}},        {5, 3, {-5, -4, -3}},    {5, 4, {-5, -4, -3, -2}},
    {5, 5, {2, 3, 4, 5}},    {5, 5, {-5, 3, 4, 5}},   {5, 5, {-5, -4, 4, 5}},
    {5, 5, {-5, -4, -3, 5}}, {5, 5, {-5, -4, -3, -2}},
};

// The free cells must match in full: an extra or a missing stone makes it a different entry.
// Mirror images are not derived, which is why both sides appear in the list.
bool isListedException(const Picture& pic, int f, int d) {
  for (const Lone& x : LISTED_EXCEPTIONS) {
    if (x.f != f || x.d != d) continue;
    bool same = true;
    for (int p = -f; p <= d; ++p) {
      if (p == 0) continue;
      const bool listed = std::find(x.stones.begin(), x.stones.end(), p) != x.stones.end();
      same = same && (pic.at(p) == OWN) == listed;
    }
    if (same) return true;
  }
  return false;
}

struct Shape {
  int cls;
  int count;
  bool operator==(const Shape&) const = default;
};

// The order of the steps matters: a finished run is settled first, then cells that complete a
// five, and only then are windows counted. Each later step relies on the earlier ones having found
// nothing.
Shape referenceRule(const Picture& pic, bool exact) {
  const int len = runThrough(pic, 0);
  if (len >= 6) return {exact ? 13 : 12, 1};
  if (len == 5) return {12, 1};

  // Any empty cell that, filled, gives a winning run through the point.
  int completions = 0;
  for (int e = -5; e <= 5; ++e) {
    if (pic.at(e) != EMPTY) continue;
    Picture filled = pic;
    filled.cell[e + 5] = OWN;
    // The filled cell counts only if it joins the point's own run; a five made elsewhere on the
    // line says nothing about this point.
    bool sameRun = true;
    for (int x = std::min(0, e); x <= std::max(0, e); ++x) sameRun = sameRun && filled.at(x) == OWN;
    if (!sameRun) continue;
    const int grown = runThrough(filled, 0);
    if (exact ? grown == 5 : grown >= 5) ++completions;
  }
  if (completions == 2 && len == 4) return {11, 1};
  if (completions > 0) return {10, completions};

  // Windows are grouped by the stones they hold, so n later tells how far one group of stones can
  // shift within its room, not how many windows there are in total.
  std::map<std::set<int>, int> windowsBySet;
  for (int s = -4; s <= 0; ++s) {
    std::set<int> stones;
    bool open = true;
    for (int p = s; p < s + 5; ++p) {
      open = open && pic.at(p) != WALL;
      if (pic.at(p) == OWN) stones.insert(p);
    }
    if (!open) continue;
    // Filling this window would join the stone next to it and make a run of at least six, which is
    // no five in exact mode.
    if (exact && (pic.at(s - 1) == OWN || pic.at(s + 5) == OWN)) continue;
    ++windowsBySet[stones];
  }
  if (windowsBySet.empty()) return {0, 0};
  int k = 0;
  int n = 0;
  // The map orders sets by their contents, not by size, so a larger set may turn up after a
  // smaller one; n then restarts, because windows of the smaller set no longer count.
  for (const auto& [stones, windows] : windowsBySet) {
    const int size = static_cast<int>(stones.size());
    if (size > k) n = 0;
    if (size >= k) {
      k = size;
      n = std::max(n, windows);
    }
  }
  // k is at least 1, as the point is in every window, and at most 3, as a window with four stones
  // would have returned as a completion. So default means three stones: ..X@X.. fits three windows
  // and gives class 9.
  switch (k) {
    case 1: return {n == 1 ? 1 : 2, 1};
    case 2: return {n == 1 ? 3 : n == 2 ? 4 : n == 3 ? 5 : 6, 1};
    default: return {n == 1 ? 7 : n == 2 ? 8 : 9, 1};
  }
}

Shape referenceEntry(bool exact, int f, int d, int v) {
  const Picture pic = drawEntry(f, d, v);
  if (exact && isListedException(pic, f, d)) return {2, 1};
  return referenceRule(pic, exact);
}

// The class sits in the high four bits and the count in the low four: class 10 with count 2 is
// stored as 162.
Shape tableEntry(int index) {
  const int byte = LINE_CLASS_TABLE[index];
  return {byte >> 4, byte & 15};
}

Shape codeShape(int code) { return {patternClass(code), patternCount(code)}; }

// Line of 13 points with the entry's cells around position 6. The blocked cell that ends a
// short side alternates between an opponent stone and OFF_BOARD; cells beyond it, and beyond
// five free cells, hold own stones, which must not change anything.
LineBuffer lineForEntry(int a, int f, int d, int v, bool offBoardWall) {
  constexpr int Q = 6;
  LineBuffer b{};
  for (int& c : b.cells) c = OFF_BOARD;
  const Picture pic = drawEntry(f, d, v);
  const int wall = offBoardWall ? OFF_BOARD : -a;
  // Own stones go everywhere first and the loop below overwrites just -f-1..d+1. A classifier that
  // looks past a wall or past the fifth cell would therefore see a longer run and fail.
  for (int p = -6; p <= 6; ++p) b.at(Q + p) = a;
  for (int p = -5; p <= 5; ++p) {
    if (p < -f - 1 || p > d + 1) continue;
    const Cell c = pic.at(p);
    b.at(Q + p) = c == OWN ? a : c == EMPTY ? 0 : wall;
  }
  if (f < 5) b.at(Q - f - 1) = wall;
  if (d < 5) b.at(Q + d + 1) = wall;
  return b;
}

struct RuleCase {
  Rule rule;
  int colour;
  bool exact;
};
// Renju is the one rule where the colours differ: +1 needs exactly five, -1 may also win with
// more.
const RuleCase RULE_CASES[] = {
    {Rule::Free, 1, false},     {Rule::Free, -1, false},    {Rule::ExactFive, 1, true},
    {Rule::ExactFive, -1, true}, {Rule::Renju, 1, true},    {Rule::Renju, -1, false},
};

TEST(LineClassTable, EveryEntryFollowsTheRuleAndTheListedExceptions) {
  int checked = 0;
  for (const bool exact : {false, true})
    for (int f = 0; f <= 5; ++f)
      for (int d = 0; d <= 5; ++d)
        for (int v = 0; v < (1 << (f + d)); ++v) {
          const int index = lineClassIndex(exact, f, d, v);
          ASSERT_EQ(tableEntry(index), referenceEntry(exact, f, d, v))
              << "exact " << exact << " f " << f << " d " << d << " v " << v;
          ++checked;
        }
  // For each mode the f and d loops give (1 + 2 + ... + 32) squared = 3969 entries, so 7938 for
  // both.
  EXPECT_EQ(checked, LINE_CLASS_ENTRIES);
}

TEST(LineClassTable, IndexRangesTileTheTable) {
  std::vector<int> hits(LINE_CLASS_ENTRIES, 0);
  for (const bool exact : {false, true})
    for (int f = 0; f <= 5; ++f)
      for (int d = 0; d <= 5; ++d)
        for (int v = 0; v < (1 << (f + d)); ++v) ++hits[lineClassIndex(exact, f, d, v)];
  // A zero is a gap and a two an overlap. The test above could miss an overlap when the two
  // entries hold the same value.
  for (int i = 0; i < LINE_CLASS_ENTRIES; ++i) ASSERT_EQ(hits[i], 1) << i;
}

TEST(LineClassTable, ListedExceptionsAreLoneStonesTheRuleCallsClassOne) {
  for (const Lone& x : LISTED_EXCEPTIONS) {
    const std::vector<int> order = freeCells(x.f, x.d);
    int v = 0;
    // Inverse of drawEntry: for f = 2, d = 5 and stones at 4 and 5 the bits are 0000011, so v = 3.
    for (const int p : order) v = v * 2 + (std::count(x.stones.begin(), x.stones.end(), p) ? 1 : 0);
    const Picture pic = drawEntry(x.f, x.d, v);
    // This fails if an entry is listed although the plain rule does not give class 1, so the list
    // cannot hide other mismatches.
    EXPECT_EQ(referenceRule(pic, true), (Shape{1, 1})) << x.f << " " << x.d;
    EXPECT_EQ(tableEntry(lineClassIndex(true, x.f, x.d, v)), (Shape{2, 1}));
    EXPECT_EQ(tableEntry(lineClassIndex(false, x.f, x.d, v)), referenceRule(pic, false));
  }
}

TEST(ClassifyLine, EveryEntryThroughARealLineInEveryRuleAndColour) {
  for (const RuleCase& rc : RULE_CASES) {
    setRule(rc.rule);
    ctx().board.windowSize = 13;
    for (int f = 0; f <= 5; ++f)
      for (int d = 0; d <= 5; ++d)
        for (int v = 0; v < (1 << (f + d)); ++v)
          for (const bool offBoardWall : {false, true}) {
            const LineBuffer b = lineForEntry(rc.colour, f, d, v, offBoardWall);
            ASSERT_EQ(codeShape(classifyLine(b, 6)), referenceEntry(rc.exact, f, d, v))
                << "rule " << static_cast<int>(rc.rule) << " colour " << rc.colour << " f " << f
                << " d " << d << " v " << v;
          }
  }
}

// ---- Hand-picked shapes; '@' marks the point asked about (a stone of colour +1). ----

struct ShapeCase {
  const char* line;
  Rule rule;
  int cls;
  int count;
};

// The picture must contain an '@', since its position is used as an index unchecked. The rule is
// set before the line is classified because the result depends on it.
int classifyPicture(const std::string& picture, Rule rule) {
  setRule(rule);
  std::string cells = picture;
  const int q = static_cast<int>(cells.find('@'));
  cells[q] = 'X';
  const LineBuffer b = makeLine(cells);
  return classifyLine(b, q);
}

TEST(ClassifyLine, Shapes) {
  // X.XX@X. shows the effect of exact five: filling the left gap makes six, filling the right end
  // makes five. Free play counts both (class 11), the exact rules only the second (class 10, count
  // 1).
  const ShapeCase cases[] = {
      {"..X@X..", Rule::Free, 9, 1},
      {".X.@X.", Rule::Free, 8, 1},
      {"O.X@X.O", Rule::Free, 7, 1},  // exactly five cells of room
      {".XX@X.", Rule::Free, 11, 1},
      {"X.X@X.X", Rule::Free, 10, 2},
      {"OXX@X.", Rule::Free, 10, 1},
      {"X@XXX", Rule::Free, 12, 1},
      {"X@XXX", Rule::ExactFive, 12, 1},
      {"XX@XXX", Rule::Free, 12, 1},
      {"XX@XXX", Rule::ExactFive, 13, 1},
      {"XX@XXX", Rule::Renju, 13, 1},
      {"X.XX@X.", Rule::Free, 11, 1},
      {"X.XX@X.", Rule::ExactFive, 10, 1},
      {"X.XX@X.", Rule::Renju, 10, 1},
      {".@X.#..", Rule::Free, 0, 0},  // four cells between walls
      {".@X.O..", Rule::Free, 0, 0},
      {"#.@X..#", Rule::Free, 3, 1},
      {"O.@X..O", Rule::Free, 3, 1},
  };
  for (const ShapeCase& c : cases) {
    const int code = classifyPicture(c.line, c.rule);
    EXPECT_EQ(codeShape(code), (Shape{c.cls, c.count})) << c.line;
    EXPECT_EQ(code, makePatternCode(c.cls, c.count)) << c.line;
  }
}

TEST(ClassifyLine, LoneStoneOnEmptyLines) {
  setRule(Rule::Free);
  for (int q = 0; q < 5; ++q)
    EXPECT_EQ(classifyPicture(std::string(q, '.') + "@" + std::string(4 - q, '.'), Rule::Free),
              makePatternCode(1, 1));
  for (int q = 0; q < 4; ++q)
    EXPECT_EQ(classifyPicture(std::string(q, '.') + "@" + std::string(3 - q, '.'), Rule::Free), 0);
  // On 15 points an end cell lies in a single five-window and gets class 1; one step inwards there
  // are already two, hence class 2.
  for (int q = 0; q < 15; ++q)
    EXPECT_EQ(classifyPicture(std::string(q, '.') + "@" + std::string(14 - q, '.'), Rule::Free),
              makePatternCode(q == 0 || q == 14 ? 1 : 2, 1))
        << q;
}

TEST(ClassifyLine, ListedExceptionAgainstTheFreeHalf) {
  // f = 2, d = 5, other stones at 4 and 5.
  EXPECT_EQ(classifyPicture("O..@...XX", Rule::ExactFive), makePatternCode(2, 1));
  // In free mode the window 0..4 stays valid and holds two stones, the point and the one at 4. It
  // is the only window with that set, so the result is class 3.
  EXPECT_EQ(classifyPicture("O..@...XX", Rule::Free), makePatternCode(3, 1));
}

TEST(ClassifyLine, ColourAndEmptyPoint) {
  setRule(Rule::Renju);
  const LineBuffer b = makeLine("..OOO..X");
  // The stones have two empty cells on each side, so three windows hold all of them.
  EXPECT_EQ(classifyLine(b, 3), makePatternCode(9, 1));
  EXPECT_EQ(classifyLine(b, 0), 0);
  // Renju: -1 is judged in free mode, so its six is a five.
  const LineBuffer six = makeLine(".OOOOOO.");
  EXPECT_EQ(classifyLine(six, 3), makePatternCode(12, 1));
}

}  // namespace
