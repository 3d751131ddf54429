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
  const EloEstimate e = estimateElo(Score{60, 30, 10});
  EXPECT_NEAR(e.elo, 107.538, 1e-3);
  EXPECT_NEAR(e.low, 43.165, 1e-3);
  EXPECT_NEAR(e.high, 180.080, 1e-3);
  // All wins: the bounds are open.
  EXPECT_TRUE(std::isinf(estimateElo(Score{5, 0, 0}).elo));
  EXPECT_TRUE(std::isinf(estimateElo(Score{}).low));
}

TEST(ArenaStats, SprtLogLikelihoodRatioAndVerdicts) {
  const SprtSetup tuning{0, 10, 0.05, 0.05};
  const SprtState running = sprt(Score{60, 30, 10}, tuning);
  EXPECT_NEAR(running.lower, -2.944439, 1e-6);
  EXPECT_NEAR(running.upper, 2.944439, 1e-6);
  EXPECT_NEAR(running.llr, 1.014608, 1e-5);
  EXPECT_EQ(running.verdict, SprtVerdict::Continue);
  EXPECT_NEAR(sprt(Score{520, 480, 1000}, tuning).llr, 0.646538, 1e-5);
  EXPECT_EQ(sprt(Score{600, 400, 0}, tuning).verdict, SprtVerdict::AcceptH1);
  EXPECT_EQ(sprt(Score{400, 600, 0}, tuning).verdict, SprtVerdict::AcceptH0);
  // No spread yet: nothing to conclude, however many games.
  EXPECT_EQ(sprt(Score{0, 0, 50}, tuning).verdict, SprtVerdict::Continue);
}

// Pairs scoring 0, 0.5, 1, 1.5, 2 for the first engine: [3, 10, 20, 12, 5] over 50 pairs is a
// mean of 26.5 / 50 = 0.53 per game and a pair variance of 3.33 / 50 = 0.0666.
TEST(ArenaStats, PentanomialFigures) {
  Pentanomial pairs;
  const int counts[] = {3, 10, 20, 12, 5};
  for (int k = 0; k < Pentanomial::OUTCOMES; ++k)
    for (int n = 0; n < counts[k]; ++n) pairs.add(k / 2.0);
  EXPECT_EQ(pentanomialText(pairs), "Ptnml(0-2): [3, 10, 20, 12, 5]");
  EXPECT_NEAR(pairs.mean(), 0.53, 1e-12);
  EXPECT_NEAR(pairs.variance(), 0.0666, 1e-12);
  // Elo of 0.53, and of 0.53 -+ 1.96 * sqrt(0.0666 / 50).
  const EloEstimate e = estimateElo(pairs);
  EXPECT_NEAR(e.elo, 20.871, 1e-3);
  EXPECT_NEAR(e.low, -28.926, 1e-3);
  EXPECT_NEAR(e.high, 71.546, 1e-3);
  // Phi(0.03 / sqrt(0.0666 / 50)).
  EXPECT_NEAR(likelihoodOfSuperiority(pairs), 0.79446, 1e-5);
  EXPECT_EQ(pairLine(pairs), "Elo +20.9 [-28.9, +71.5], LOS 79.4%");
  // 50 (s1 - s0)(2 * 0.53 - s0 - s1) / (2 * 0.0666), s0 = 0.5, s1 = 1 / (1 + 10^(-10/400)).
  const SprtSetup tuning{0, 10, 0.05, 0.05};
  EXPECT_NEAR(sprt(pairs, tuning).llr, 0.246336, 1e-5);
  EXPECT_EQ(sprt(pairs, tuning).verdict, SprtVerdict::Continue);
  // [10, 100, 400, 120, 20]: mean 0.515385, variance 0.0324556, LLR 2.360.
  Pentanomial more;
  const int larger[] = {10, 100, 400, 120, 20};
  for (int k = 0; k < Pentanomial::OUTCOMES; ++k) more.counts[k] = larger[k];
  EXPECT_NEAR(sprt(more, tuning).llr, 2.360138, 1e-5);
  for (int k = 0; k < Pentanomial::OUTCOMES; ++k) more.counts[k] *= 2;
  EXPECT_EQ(sprt(more, tuning).verdict, SprtVerdict::AcceptH1);
  EXPECT_EQ(sprt(mirrored(more), tuning).verdict, SprtVerdict::AcceptH0);
}

// A match where nearly every pair splits: [1, 0, 21, 0, 0] is past H0's bound (LLR -2.964) on
// one lost pair, a verdict the floor of decisive pairs holds back; the same bound crossed with
// ten decisive pairs stands, in either direction.
TEST(ArenaStats, SprtWaitsForDecisivePairs) {
  const SprtSetup setup{0, 25, 0.05, 0.05};
  Pentanomial oneLost;
  oneLost.counts[0] = 1;
  oneLost.counts[2] = 21;
  EXPECT_EQ(oneLost.decisivePairs(), 1);
  const SprtState early = sprt(oneLost, setup);
  EXPECT_NEAR(early.llr, -2.964, 1e-3);
  EXPECT_EQ(early.verdict, SprtVerdict::Continue);

  Pentanomial tenLost;  // [10, 0, 210, 0, 0]: the same rates, ten times the pairs
  tenLost.counts[0] = 10;
  tenLost.counts[2] = 210;
  EXPECT_EQ(tenLost.decisivePairs(), SPRT_MIN_DECISIVE_PAIRS);
  EXPECT_EQ(sprt(tenLost, setup).verdict, SprtVerdict::AcceptH0);
  EXPECT_EQ(sprt(mirrored(tenLost), setup).verdict, SprtVerdict::AcceptH1);
  // Draws in a pair (0.5 or 1.5 points) count as decisive: the pair did not split.
  Pentanomial nine = tenLost;
  nine.counts[0] = 9;
  EXPECT_EQ(sprt(nine, setup).verdict, SprtVerdict::Continue);
  nine.counts[1] = 1;
  EXPECT_EQ(nine.decisivePairs(), SPRT_MIN_DECISIVE_PAIRS);
  EXPECT_EQ(sprt(nine, setup).verdict, SprtVerdict::AcceptH0);
}

// No pair yet, every pair won, or every pair split: no interval to give, and no verdict.
TEST(ArenaStats, PairFiguresWithoutSpread) {
  const SprtSetup tuning{0, 10, 0.05, 0.05};
  Pentanomial none, allWon, allSplit;
  for (int n = 0; n < 8; ++n) {
    allWon.add(2);
    allSplit.add(1);
  }
  EXPECT_EQ(pairLine(none), "Elo n/a [n/a, n/a], LOS 50.0%");
  EXPECT_EQ(pairLine(allWon), "Elo n/a [n/a, n/a], LOS 100.0%");
  EXPECT_EQ(pairLine(allSplit), "Elo +0.0 [n/a, n/a], LOS 50.0%");
  for (const Pentanomial& p : {none, allWon, allSplit})
    EXPECT_EQ(sprt(p, tuning).verdict, SprtVerdict::Continue);
  // Game by game, one win reads n/a rather than infinite bounds.
  EXPECT_EQ(scoreLine(Score{1, 0, 0}), "W-L-D 1-0-0, 100.0%, Elo n/a [n/a, n/a]");
  EXPECT_EQ(scoreLine(Score{0, 0, 2}), "W-L-D 0-0-2, 50.0%, Elo +0.0 [n/a, n/a]");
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
