// The referee's judge: legal points, fives by rule, Renju forbidden points, and a cross-check of
// its forbidden-point test against the engine's own on random positions.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/renju.h"
#include "rules.h"
#include "support/position.h"

using arena::BLACK;
using arena::Board;
using arena::EMPTY;
using arena::Forbidden;
using arena::Verdict;
using arena::WHITE;
using ArenaRule = arena::Rule;

namespace {

// A board from a picture: rows[y][x] is 'X' black, 'O' white, '.' empty.
Board boardOf(const std::vector<std::string>& rows, ArenaRule rule) {
  Board b;
  b.size = static_cast<int>(rows.size());
  b.rule = rule;
  for (int y = 0; y < b.size; ++y)
    for (int x = 0; x < b.size; ++x) {
      const char ch = rows[y][x];
      if (ch == 'X') b.place(x, y, BLACK);
      if (ch == 'O') b.place(x, y, WHITE);
    }
  return b;
}

const std::vector<std::string> EMPTY9(9, ".........");

TEST(ArenaRules, LegalPoints) {
  Board b = boardOf({".........", "....X....", ".........", ".........", ".........",
                     ".........", ".........", ".........", "........."},
                    ArenaRule::Free);
  EXPECT_EQ(arena::judgeMove(b, 4, 1, WHITE), Verdict::Occupied);
  EXPECT_EQ(arena::judgeMove(b, 9, 0, WHITE), Verdict::OffBoard);
  EXPECT_EQ(arena::judgeMove(b, 0, -1, BLACK), Verdict::OffBoard);
  EXPECT_EQ(arena::judgeMove(b, 8, 8, WHITE), Verdict::Legal);
}

// Whether the stone just played at (x, y) wins, for each rule and colour.
TEST(ArenaRules, FivesByRule) {
  struct Case {
    const char* row;  // the middle row of a 9-board; the stone at column 4 is the one played
    int colour;
    ArenaRule rule;
    bool wins;
  };
  const std::vector<Case> cases = {
      {"..XXXXX..", BLACK, ArenaRule::Free, true},       {".XXXXXX..", BLACK, ArenaRule::Free, true},
      {"..XXXXX..", BLACK, ArenaRule::ExactFive, true},  {".XXXXXX..", BLACK, ArenaRule::ExactFive, false},
      {".OOOOOO..", WHITE, ArenaRule::ExactFive, false}, {".XXXXXX..", BLACK, ArenaRule::Renju, false},
      {".OOOOOO..", WHITE, ArenaRule::Renju, true},      {"..OOOOO..", WHITE, ArenaRule::Renju, true},
      {"..XXXX...", BLACK, ArenaRule::Free, false},      {"XXXXXXXXX", BLACK, ArenaRule::Free, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = EMPTY9;
    rows[4] = c.row;
    const Board b = boardOf(rows, c.rule);
    EXPECT_EQ(arena::winsAt(b, 4, 4, c.colour), c.wins) << c.row << " under " << arena::ruleName(c.rule);
  }
  // Columns and both diagonals count too.
  const Board diagonal = boardOf({"X........", ".X.......", "..X......", "...X.....", "....X....",
                                  ".........", ".........", ".........", "........."},
                                 ArenaRule::Renju);
  EXPECT_TRUE(arena::winsAt(diagonal, 2, 2, BLACK));
  const Board anti = boardOf({"....O....", "...O.....", "..O......", ".O.......", "O........",
                              ".........", ".........", ".........", "........."},
                             ArenaRule::ExactFive);
  EXPECT_TRUE(arena::winsAt(anti, 0, 4, WHITE));
}

// Black to play at '*' under Renju.
TEST(ArenaRules, RenjuForbiddenPoints) {
  struct Case {
    std::vector<std::string> rows;
    Forbidden kind;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{".........", ".........", "....X....", "....X....", "..XX*....", ".........", ".........",
        ".........", "........."},
       Forbidden::DoubleThree, "two open threes"},
      {{".........", ".........", "....X....", "....X....", "..XX*....", "....O....", ".........",
        ".........", "........."},
       Forbidden::None, "one three blocked at the end is no three"},
      {{".........", "....X....", "....X....", "....X....", ".XXX*....", ".........", ".........",
        ".........", "........."},
       Forbidden::DoubleFour, "two fours"},
      {{".........", ".........", ".........", ".........", "X.XX*.X..", ".........", ".........",
        ".........", "........."},
       Forbidden::DoubleFour, "X.XXX.X on one line is two fours"},
      {{".........", ".........", ".........", ".........", ".XXX*X...", ".........", ".........",
        ".........", "........."},
       Forbidden::None, "an open four is one four"},
      {{".........", ".........", ".........", ".........", "XXXX*X...", ".........", ".........",
        ".........", "........."},
       Forbidden::Overline, "six in a row"},
      {{".........", "....X....", "....X....", "....X....", "....X....", ".........", ".........",
        ".........", "........."},
       Forbidden::None, "a stone already there is tested as it stands"},
      {{"....X....", "....X....", "....X....", "....X....", ".XXX*....", ".........", ".........",
        ".........", "........."},
       Forbidden::None, "a five wins even with another four"},
      {{".........", "....X....", ".........", "....X....", "..XX*....", ".........", ".........",
        ".........", "........."},
       Forbidden::DoubleThree, "a row three and a split column three"},
      // The split column three can only become an open four at (4,2), which is a double four
      // for black (the row XXX at y=2 and the column): that three is not real.
      {{".........", "....X....", ".XXX.....", "....X....", "..XX*....", ".........", ".........",
        ".........", "........."},
       Forbidden::None, "a three whose open-four point is forbidden is no three"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = c.rows;
    int x = 4, y = 4;
    for (int r = 0; r < 9; ++r)
      if (const size_t at = rows[r].find('*'); at != std::string::npos) {
        rows[r][at] = '.';
        x = static_cast<int>(at);
        y = r;
      }
    Board b = boardOf(rows, ArenaRule::Renju);
    const Board before = b;
    EXPECT_EQ(arena::forbiddenAt(b, x, y), c.kind) << c.what;
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << c.what << ": board changed";
    Forbidden why = Forbidden::None;
    const bool empty = before.at(x, y) == EMPTY;
    if (empty) {
      EXPECT_EQ(arena::judgeMove(b, x, y, BLACK, &why) == Verdict::Forbidden,
                c.kind != Forbidden::None)
          << c.what;
    }
    // Only black under Renju is restricted.
    b.rule = ArenaRule::Free;
    EXPECT_EQ(arena::forbiddenAt(b, x, y), Forbidden::None) << c.what;
  }
}

// The referee and the engine must agree on every forbidden point: random Renju positions dense
// with black stones, every empty point compared.
TEST(ArenaRules, ForbiddenPointsAgreeWithTheEngine) {
  std::mt19937_64 random(20261217);
  int kindsSeen[4] = {};
  for (int round = 0; round < 300; ++round) {
    const int n = round % 3 == 0 ? 9 : 15;
    std::vector<std::string> picture(n, std::string(n, '.'));
    const int low = n / 2 - 4, high = n / 2 + 4;
    std::uniform_int_distribution<int> coordinate(low, high);
    const int stones = std::uniform_int_distribution<int>(10, 40)(random);
    for (int k = 0; k < stones; ++k) {
      const int x = coordinate(random), y = coordinate(random);
      picture[y][x] = std::bernoulli_distribution(0.6)(random) ? 'X' : 'O';
    }
    Board ours = boardOf(picture, ArenaRule::Renju);
    // The engine's window is indexed (r, c) = (x, y): its picture is the transpose.
    std::vector<std::string> window(n, std::string(n, '.'));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) window[x][y] = picture[y][x];
    loadPosition(window, Rule::Renju);
    LineArrays lines;
    buildLineArrays(lines);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        if (ours.at(x, y) != EMPTY) continue;
        const int theirs = forbiddenKind(lines, x, y);
        const Forbidden mine = arena::forbiddenAt(ours, x, y);
        ++kindsSeen[static_cast<int>(mine)];
        ASSERT_EQ(static_cast<int>(mine), theirs)
            << "at " << x << "," << y << " of\n"
            << [&] {
                 std::string s;
                 for (const std::string& row : picture) s += row + "\n";
                 return s;
               }();
      }
  }
  // The positions really exercise every kind.
  for (Forbidden kind : {Forbidden::DoubleThree, Forbidden::DoubleFour, Forbidden::Overline})
    EXPECT_GT(kindsSeen[static_cast<int>(kind)], 10) << arena::forbiddenName(kind);
}

}  // namespace
