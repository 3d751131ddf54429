// The learned tables' fits on small made-up sets: what decides the result or the move is
// learned with the right sign, and the loss falls below that of knowing nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "learn_fit.h"

namespace {

// Positions whose side to move wins when it holds combination GOOD and loses when the other
// side does (a count of 1 or 2), with a neutral combination everywhere, in both rule sets.
tune::LearnSet resultSet() {
  constexpr uint16_t GOOD = 700, NEUTRAL = 5;
  tune::LearnSet set;
  for (int i = 0; i < 400; ++i) {
    const bool win = i % 2 == 0;
    tune::EvalSample s{win ? 1.0f : 0.0f, win ? 30.0f : -30.0f, static_cast<uint8_t>(i / 2 % 2),
                       i % 5 == 0, static_cast<uint32_t>(set.features.size()), 2};
    set.features.push_back({GOOD, static_cast<uint8_t>(win ? 0 : 1), static_cast<int16_t>(1 + i % 3 / 2)});
    set.features.push_back({NEUTRAL, static_cast<uint8_t>(i % 3 == 0 ? 0 : 1), 10});
    set.eval.push_back(s);
  }
  return set;
}

TEST(LearnedFit, TheEvaluationLearnsWhatWinsOnTheClassicScale) {
  const tune::LearnSet set = resultSet();
  // Classic scores of +-30 that always predict the result: the fitted K makes them sure.
  const double k = tune::fitScale(set);
  EXPECT_GT(k, 0.05);
  tune::LearnOptions options;
  options.iterations = 300;
  tune::LearnedFit fit;
  tune::LearnReport report;
  tune::fitLearnedEval(set, options, 0.05, fit, report);
  EXPECT_EQ(report.trainEval + report.testEval, 400);
  for (int rules = 0; rules < LEARNED_RULE_SETS; ++rules) {
    EXPECT_GT(fit.evalToMove[rules * LEARNED_COMBOS + 700], 10.0);
    EXPECT_GT(fit.evalIdle[rules * LEARNED_COMBOS + 700], 10.0);
    EXPECT_LT(std::fabs(fit.evalToMove[rules * LEARNED_COMBOS + 5]), 2.0);
    EXPECT_EQ(fit.evalToMove[rules * LEARNED_COMBOS + 9], 0.0);  // never seen
  }
  EXPECT_LT(report.learnedTrain, 0.2);
  EXPECT_LT(report.learnedTest, 0.2);
  for (const tune::EvalSample& s : set.eval)
    EXPECT_EQ(tune::learnedValue(set, s, fit) > 0, s.result > 0.5);
}

TEST(LearnedFit, TheMoveOrderLearnsThePointsTheSearchChose) {
  // Groups of four candidates: the mover's combination 40 is chosen over 41..43, and a point
  // whose other side's combination is 90 is never chosen.
  tune::LearnSet set;
  for (int i = 0; i < 300; ++i) {
    tune::OrderSample s{static_cast<uint8_t>(i % 2), i % 4 == 0,
                        static_cast<uint32_t>(set.candidates.size()), 4, static_cast<uint16_t>(i % 3)};
    for (int k = 0; k < 4; ++k) {
      const bool chosen = k == s.chosen;
      set.candidates.push_back({static_cast<uint16_t>(chosen ? 40 : 41 + k % 3),
                                static_cast<uint16_t>(k == 3 ? 90 : 0), 0});
    }
    set.order.push_back(s);
  }
  tune::LearnOptions options;
  options.iterations = 300;
  tune::LearnedFit fit;
  tune::LearnReport report;
  tune::fitLearnedOrder(set, options, fit, report);
  EXPECT_NEAR(report.uniformTest, std::log(4.0), 1e-9);
  EXPECT_LT(report.orderTest, 0.3 * report.uniformTest);
  EXPECT_EQ(report.learnedTop1Test, 1.0);
  EXPECT_NEAR(report.patternTop1Test, 0.25, 1e-9);  // all tied
  for (int rules = 0; rules < LEARNED_RULE_SETS; ++rules) {
    const double* own = &fit.orderOwn[rules * LEARNED_COMBOS];
    EXPECT_GT(own[40], own[41] + 1.0);
    EXPECT_LT(fit.orderOpp[rules * LEARNED_COMBOS + 90], fit.orderOpp[rules * LEARNED_COMBOS + 0]);
  }
}

}  // namespace
