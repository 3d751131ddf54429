#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Value/ValueW.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "weight_int.h"
#include "support/position.h"

namespace {

struct Stone {
  int r, c;
  char colour;  // 'X' for +1, 'O' for -1
};

void load(const std::vector<Stone>& stones, Rule rule = Rule::Free, int n = 15) {
  std::vector<std::string> rows(n, std::string(n, '.'));
  for (const Stone& s : stones) rows[s.r][s.c] = s.colour;
  loadPosition(rows, rule);
}

// Evaluation of the colour that has just moved, checking that the board is left as found and
// that a search's leaf score, read from the running totals, agrees.
double evaluate() {
  const int side = ctx().board.stoneCount % 2 == 0 ? -1 : 1;
  int before[BOARD_CELLS];
  std::memcpy(before, ctx().board.board, sizeof before);
  const int count = ctx().board.stoneCount;
  openPatternUndo();
  PatternMark mark;
  markPatternUndo(mark);
  const int fromTotals = leafScore(side);
  undoPatternsTo(mark);
  closePatternUndo();
  const double v = evaluatePosition(side);
  EXPECT_EQ(fromTotals, weightInt(-v));
  EXPECT_EQ(std::memcmp(before, ctx().board.board, sizeof before), 0);
  EXPECT_EQ(ctx().board.stoneCount, count);
  return v;
}

// The shape term's share of the value, read by switching its weight off.
double shapeShare() {
  double& weight = engine.settings.params[SHAPE_WEIGHT];
  const double full = evaluate();
  const double saved = weight;
  weight = 0;
  const double without = evaluate();
  weight = saved;
  return full - without;
}

class EvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSettings(engine.settings); }
  double shapeWeight() const { return engine.settings.params[SHAPE_WEIGHT]; }
};

TEST_F(EvaluationTest, EmptyWindowIsTheTempo) {
  load({});
  EXPECT_DOUBLE_EQ(evaluatePosition(-1), -engine.settings.params[TEMPO_OFFSET]);
}

TEST_F(EvaluationTest, ShapeTermPunishesIsolatedAndCrowdedStones) {
  load({{7, 7, 'X'}});  // isolated stone of the side that moved
  EXPECT_NEAR(shapeShare(), -5 * shapeWeight(), 1e-9);

  load({{7, 7, 'X'}, {0, 0, 'O'}});  // O moved: its corner stone has 5 blocked neighbours
  EXPECT_NEAR(shapeShare(), (5 - 2) * shapeWeight(), 1e-9);

  // (0, 1): three neighbours off the window, one stone, and (1, 0) on a sum line too short for
  // five: blocked too, so b = 5.
  load({{0, 1, 'X'}, {0, 2, 'X'}, {7, 7, 'O'}});
  EXPECT_NEAR(shapeShare(), (5 - 2 - 2) * shapeWeight(), 1e-9);
}

TEST_F(EvaluationTest, SideToMoveWithAFivePointHasWon) {
  // O to move completes (7, 7).
  load({{7, 2, 'X'}, {7, 3, 'O'}, {7, 4, 'O'}, {7, 5, 'O'}, {7, 6, 'O'},
        {2, 2, 'X'}, {2, 12, 'X'}, {12, 2, 'X'}, {12, 12, 'X'}});
  EXPECT_EQ(evaluate(), -15000);
}

TEST_F(EvaluationTest, OpenFourOfTheSideThatMovedWinsAfterTheForcedBlock) {
  load({{7, 4, 'X'}, {7, 5, 'X'}, {7, 6, 'X'}, {7, 7, 'X'}, {2, 2, 'O'}, {2, 12, 'O'}, {12, 12, 'O'}});
  EXPECT_EQ(evaluate(), 15000);
}

TEST_F(EvaluationTest, RenjuFiveThreatOnAPointForbiddenToTheFirstPlayer) {
  // O threatens (7, 7), where X would make six in column 7.
  const std::vector<Stone> stones = {
      {7, 2, 'X'}, {7, 3, 'O'}, {7, 4, 'O'}, {7, 5, 'O'}, {7, 6, 'O'}, {4, 7, 'X'}, {5, 7, 'X'},
      {6, 7, 'X'}, {8, 7, 'X'}, {9, 7, 'X'}, {0, 14, 'O'}, {14, 14, 'O'}};
  load(stones, Rule::Renju);
  EXPECT_EQ(evaluate(), 15000);
  load(stones, Rule::Free);  // the block is legal and stops the five
  EXPECT_LT(evaluate(), 15000);
}

TEST_F(EvaluationTest, FourThreeVerification) {
  // X (to move) has one four-three point (7, 6): a four along row 7 and an open three in
  // column 6. O must answer at (7, 7).
  const std::vector<Stone> common = {{7, 3, 'X'}, {7, 4, 'X'}, {7, 5, 'X'}, {5, 6, 'X'},
                                     {6, 6, 'X'}, {7, 2, 'O'}, {13, 13, 'O'}};
  std::vector<Stone> counter = common;  // O's answer makes a four in column 7
  counter.insert(counter.end(), {{4, 7, 'O'}, {5, 7, 'O'}, {6, 7, 'O'}});
  load(counter);
  const double v = evaluate();
  EXPECT_GT(v, -32768);
  EXPECT_LT(v, 32768);

  std::vector<Stone> plain = common;  // the answer makes nothing
  plain.insert(plain.end(), {{0, 14, 'O'}, {14, 14, 'O'}, {14, 0, 'O'}});
  load(plain);
  EXPECT_EQ(evaluate(), -15000);
}

// Whether the running weight totals equal their sum over the empty points of the window.
bool totalsMatchARecount() {
  const WeightTotals& t = ctx().totals;
  int64_t sum[2][TOTAL_LANES] = {};
  for (int r = 0; r < ctx().board.windowSize; ++r)
    for (int c = 0; c < ctx().board.windowSize; ++c)
      if (ctx().board.board[boardIndex(r, c)] == 0)
        for (int ci = 0; ci < 2; ++ci)
          for (int lane = 0; lane < TOTAL_LANES; ++lane)
            sum[ci][lane] += t.units[ctx().patterns.pointPair[ci][r][c]][lane];
  return std::memcmp(sum, t.sum, sizeof sum) == 0;
}

// The leaf score read from the running weight totals is the full evaluation's, along random paths
// of stones placed and taken back the way a search makes them (an update after each stone, undo
// to the node's mark, now and then a node that leaves its tables for the next update), under
// every rule set, with the built-in weights, random ones, and one too large for the totals.
TEST_F(EvaluationTest, LeafScoreMatchesTheFullEvaluation) {
  std::mt19937 rng(20261217);
  constexpr int TRIALS = 9;
  constexpr int STEPS = 150;
  constexpr int MAX_PATH = 40;
  for (int trial = 0; trial < TRIALS; ++trial) {
    resetSettings(engine.settings);
    double* params = engine.settings.params;
    if (trial >= 3) {
      std::uniform_real_distribution<double> weight(-40.0, 40.0);
      for (int p = 0; p < 64; ++p) {
        params[EVAL_WEIGHT_IDLE + p] = weight(rng);
        params[EVAL_WEIGHT_TO_MOVE + p] = weight(rng);
      }
      params[TEMPO_OFFSET] = weight(rng);
      params[SHAPE_WEIGHT] = weight(rng) / 10;
    }
    if (trial == TRIALS - 1) params[EVAL_WEIGHT_IDLE + 6] = 1e12;  // no totals: always the full sum
    load({}, static_cast<Rule>(trial % 3));
    openPatternUndo();
    ASSERT_EQ(ctx().totals.kept, trial != TRIALS - 1);
    std::vector<std::pair<int, PatternMark>> path;  // cell and the mark before its update
    for (int step = 0; step < STEPS; ++step) {
      const bool grow = path.empty() || (path.size() < MAX_PATH && rng() % 3 != 0);
      if (grow) {
        int cell;
        do cell = boardIndex(static_cast<int>(rng() % 15), static_cast<int>(rng() % 15));
        while (ctx().board.board[cell] != 0);
        ctx().board.board[cell] = ctx().board.stoneCount % 2 == 0 ? 1 : -1;
        ++ctx().board.stoneCount;
        path.push_back({cell, {}});
        markPatternUndo(path.back().second);
        updatePatterns();
      } else {
        ctx().board.board[path.back().first] = 0;
        --ctx().board.stoneCount;
        if (rng() % 4 != 0) undoPatternsTo(path.back().second);
        path.pop_back();
      }
      for (const int side : {1, -1}) {
        PatternMark leaf;
        markPatternUndo(leaf);
        updatePatterns();
        if (ctx().totals.kept) {
          ASSERT_TRUE(totalsMatchARecount());
        }
        const int fromTotals = leafScore(side);
        undoPatternsTo(leaf);
        updatePatterns();
        const int full = weightInt(-evaluatePosition(side));
        undoPatternsTo(leaf);
        ASSERT_EQ(fromTotals, full) << "trial " << trial << " step " << step << " side " << side;
      }
    }
    closePatternUndo();
  }
}

}  // namespace
