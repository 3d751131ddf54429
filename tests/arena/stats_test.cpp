// Match statistics on figures worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats.h"

using namespace arena;

namespace {

TEST(ArenaStats, EloOfScores) {
  EXPECT_NEAR(eloOfFraction(0.75), 190.8485, 1e-3);
  EXPECT_NEAR(eloOfFraction(0.5), 0.0, 1e-9);
  EXPECT_NEAR(fractionOfElo(eloOfFraction(0.3)), 0.3, 1e-12);
  // 60 wins, 30 losses, 10 draws: 65% with a per-game spread of 0.2025.
  const EloEstimate e = estimateElo({60, 30, 10});
  EXPECT_NEAR(e.elo, 107.538, 1e-3);
  EXPECT_NEAR(e.low, 43.165, 1e-3);
  EXPECT_NEAR(e.high, 180.080, 1e-3);
  // All wins: the bounds are open.
  EXPECT_TRUE(std::isinf(estimateElo({5, 0, 0}).elo));
  EXPECT_TRUE(std::isinf(estimateElo({}).low));
}

TEST(ArenaStats, SprtLogLikelihoodRatioAndVerdicts) {
  const SprtSetup tuning{0, 10, 0.05, 0.05};
  const SprtState running = sprt({60, 30, 10}, tuning);
  EXPECT_NEAR(running.lower, -2.944439, 1e-6);
  EXPECT_NEAR(running.upper, 2.944439, 1e-6);
  EXPECT_NEAR(running.llr, 1.014608, 1e-5);
  EXPECT_EQ(running.verdict, SprtVerdict::Continue);
  EXPECT_NEAR(sprt({520, 480, 1000}, tuning).llr, 0.646538, 1e-5);
  EXPECT_EQ(sprt({600, 400, 0}, tuning).verdict, SprtVerdict::AcceptH1);
  EXPECT_EQ(sprt({400, 600, 0}, tuning).verdict, SprtVerdict::AcceptH0);
  // No spread yet: nothing to conclude, however many games.
  EXPECT_EQ(sprt({0, 0, 50}, tuning).verdict, SprtVerdict::Continue);
}

TEST(ArenaStats, Percentiles) {
  std::vector<double> values = {5, 1, 4, 2, 3};
  EXPECT_DOUBLE_EQ(percentile(values, 0.5), 3);
  EXPECT_DOUBLE_EQ(percentile(values, 0.99), 4.96);
  EXPECT_DOUBLE_EQ(percentile(values, 1.0), 5);
  std::vector<double> none;
  EXPECT_DOUBLE_EQ(percentile(none, 0.5), 0);
}

}  // namespace
