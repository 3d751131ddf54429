// The learned evaluation's features and its sum over the compiled-in tables, checked against a
// plain reading of the board: every point near a stone, its four classes sorted by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Value/learned_eval.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

using Classes = std::array<int, 4>;

// Every sorted multiset of four classes, numbered in order of enumeration.
std::map<Classes, int> allMultisets() {
  std::map<Classes, int> out;
  for (int a = 0; a < CLASS_COUNT; ++a)
    for (int b = 0; b <= a; ++b)
      for (int c = 0; c <= b; ++c)
        for (int d = 0; d <= c; ++d) out.emplace(Classes{a, b, c, d}, static_cast<int>(out.size()));
  return out;
}

TEST(LearnedCombo, IsOneRankPerMultisetWhateverTheDirectionOrder) {
  const std::map<Classes, int> multisets = allMultisets();
  ASSERT_EQ(static_cast<int>(multisets.size()), LEARNED_COMBOS);
  std::vector<bool> used(LEARNED_COMBOS, false);
  for (const auto& [sorted, number] : multisets) {
    const int rank = learnedComboOfClasses(sorted[0], sorted[1], sorted[2], sorted[3]);
    ASSERT_GE(rank, 0);
    ASSERT_LT(rank, LEARNED_COMBOS);
    EXPECT_FALSE(used[rank]) << "two multisets share rank " << rank;
    used[rank] = true;
    Classes p = sorted;
    std::sort(p.begin(), p.end());
    do {
      EXPECT_EQ(learnedComboOfClasses(p[0], p[1], p[2], p[3]), rank);
      // The same classes as direction bytes (class * 16 + count), counts differing.
      const CodeBytes codes = static_cast<CodeBytes>((p[0] * 16 + 1) | (p[1] * 16 + 2) << 8 |
                                                     (p[2] * 16 + 3) << 16 | (p[3] * 16) << 24);
      EXPECT_EQ(learnedCombo(codes), rank);
    } while (std::next_permutation(p.begin(), p.end()));
  }
}

std::vector<std::string> picture(const std::vector<std::string>& rows, bool swapColours) {
  std::vector<std::string> out = rows;
  if (swapColours)
    for (std::string& row : out)
      for (char& ch : row) ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
  return out;
}

const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "...............", "...............",
    "......O........", ".....XX........", "....OX.O.......", ".....OX........",
    "........X......", "...............", "...............", "...............",
    "...............", "...............", "..............."};

// Free-style knows no colour: swapping every stone's colour swaps the two colours' features
// point for point. Under Renju the first player's forbidden points have none.
TEST(LearnedCombo, FollowsTheColoursAndTheRenjuForbiddenPoints) {
  loadPosition(picture(MIDDLE_GAME, false));
  const PatternState before = ctx().patterns;
  loadPosition(picture(MIDDLE_GAME, true));
  const PatternState& after = ctx().patterns;
  int points = 0;
  forEachLearnedPoint(after, 15, [&](int r, int c, int combo0, int combo1) {
    EXPECT_EQ(combo0, learnedPointCombo(before, 1, r, c)) << r << "," << c;
    EXPECT_EQ(combo1, learnedPointCombo(before, 0, r, c)) << r << "," << c;
    ++points;
  });
  EXPECT_GT(points, 30);

  // A double three for +1 at (7, 7) under Renju: no features for +1 there, and +1's features
  // elsewhere as in free-style.
  const std::vector<std::string> doubleThree = {
      "...............", "...............", "...............", "...............",
      "...............", ".......X.......", ".......X.......", ".....XX........",
      "...............", "...............", "...............", ".............O.",
      "............O..", "...........O...", ".........O....."};
  loadPosition(doubleThree, Rule::Free);
  const PatternState free = ctx().patterns;
  loadPosition(doubleThree, Rule::Renju);
  ASSERT_EQ(ctx().patterns.pointPair[0][7][7], 0);
  EXPECT_NE(learnedPointCombo(free, 0, 7, 7), 0);
  EXPECT_EQ(learnedPointCombo(ctx().patterns, 0, 7, 7), 0);
  EXPECT_EQ(learnedPointCombo(ctx().patterns, 1, 7, 7), learnedPointCombo(free, 1, 7, 7));
}

// The evaluation by hand: the empty points within two rows and columns of a stone, the
// classes of each colour from the pattern codes, ranked in the enumeration of all multisets.
int handSum(const std::vector<std::string>& rows, Rule rule) {
  const std::map<Classes, int> multisets = allMultisets();
  std::vector<int> rankOf(LEARNED_COMBOS);
  for (const auto& [sorted, number] : multisets)
    rankOf[number] = learnedComboOfClasses(sorted[0], sorted[1], sorted[2], sorted[3]);
  const PatternState& pt = ctx().patterns;
  const int n = static_cast<int>(rows.size());
  const int rules = rule == Rule::Renju ? 1 : 0;
  int stones = 0;
  for (const std::string& row : rows) stones += static_cast<int>(std::count_if(row.begin(), row.end(), [](char ch) { return ch != '.'; }));
  const int toMove = stones % 2 == 0 ? 0 : 1;
  int sum = LEARNED_TABLES.evalBias[rules];
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (rows[r][c] != '.') continue;
      bool near = false;
      for (int i = std::max(0, r - 2); i <= std::min(n - 1, r + 2); ++i)
        for (int j = std::max(0, c - 2); j <= std::min(n - 1, c + 2); ++j) near |= rows[i][j] != '.';
      if (!near) continue;
      int combo[2];
      for (int ci = 0; ci < 2; ++ci) {
        Classes k;
        for (int d = 0; d < 4; ++d) k[d] = patternClass(patternCodeAt(pt, ci, r, c, d));
        std::sort(k.begin(), k.end(), std::greater<int>());
        combo[ci] = rankOf[multisets.at(k)];
      }
      if (rule == Rule::Renju && pt.pointPair[0][r][c] == 0) combo[0] = 0;
      sum += LEARNED_TABLES.evalToMove[rules][combo[toMove]] - LEARNED_TABLES.evalIdle[rules][combo[1 - toMove]];
    }
  return sum;
}

TEST(LearnedEvaluation, IsTheTablesSummedOverThePointsNearTheStones) {
  struct Case {
    std::vector<std::string> rows;
    Rule rule;
  };
  std::vector<std::string> corner(15, std::string(15, '.'));
  corner[0][0] = 'X';
  corner[1][2] = 'O';
  corner[14][13] = 'X';
  const Case cases[] = {{MIDDLE_GAME, Rule::Free}, {MIDDLE_GAME, Rule::Renju},
                        {picture(MIDDLE_GAME, true), Rule::Renju}, {corner, Rule::Free}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[5] + (c.rule == Rule::Renju ? " renju" : " free"));
    loadPosition(c.rows, c.rule);
    const int expected = handSum(c.rows, c.rule);
    int value = 12345;
    ASSERT_TRUE(learnedEvaluation(value));
    const int rounded = expected >= 0 ? (expected + 8) / 16 : -((-expected + 8) / 16);
    EXPECT_EQ(value, rounded) << "table sum " << expected;
  }
}

// A threat that decides the position is left to the classic evaluation.
TEST(LearnedEvaluation, LeavesDecidedPositionsAlone) {
  const std::vector<std::string> rows = {
      "...............", "...............", "...............", "...............",
      "...............", "...............", "......XXX......", "...............",
      ".....O.O.......", "......O........", "...............", "...............",
      "...............", "...............", "..............."};
  // Three stones each and +1 to move: an open four to make.
  loadPosition(rows);
  int value = 777;
  EXPECT_FALSE(learnedEvaluation(value));
  EXPECT_EQ(value, 777);
}

}  // namespace
