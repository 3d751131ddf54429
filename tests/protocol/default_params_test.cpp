// The built-in weights keep every value the design fixes, whatever the tuner wrote into the
// tuned entries: the listed entries, the ties between the two evaluation tables, and the order
// the evaluation's decoding relies on.

#include <gtest/gtest.h>

#include <algorithm>

#include "board/patterns.h"
#include "protocol/default_params.h"
#include "protocol/settings.h"

namespace {

struct Listed {
  int first, last;
  double value;
};

TEST(BuiltInWeights, ListedEntriesKeepTheirValues) {
  const Listed listed[] = {
      {0, 0, -0.200199873065}, {1, 1, -0.170322649129}, {2, 2, -0.221213772278},
      {3, 3, -0.145485105835}, {4, 4, -0.129801153017}, {5, 5, -0.0941755741609},
      {6, 6, 0.0}, {7, 7, -0.131349267488}, {10, 10, 0.0},
      {45, 45, 13.7716552587}, {54, 54, 14.0358529407}, {55, 55, 18.0361368954},
      {64, 64, 20.9492603746}, {65, 65, 28.1239918101}, {66, 66, 30.3911258288},
      {78, 78, 80.7976397982}, {79, 91, 33554432.0},
      {137, 137, 39.4294714723}, {146, 146, 21.603021827}, {147, 147, 37.867512837},
      {156, 157, 65575.5}, {158, 170, 1048576.0}, {171, 183, 268435456.0},
      {184, 184, -100000.0}, {185, 187, 0.0}, {248, 249, 3000.0}, {250, 250, 4000.0},
      {251, 262, 6000.0}, {263, 275, 1000000.0},
      {276, 276, 85.1272600349}, {277, 286, 0.0}, {355, 367, 50000.0},
      {368, 368, 18.8803824614}, {369, 369, 0.547279584421}, {370, 370, 2.35412188522},
      {371, 371, 3.67237307702}, {372, 373, 0.0}, {374, 374, 0.9},
  };
  for (const Listed& l : listed)
    for (int e = l.first; e <= l.last; ++e) EXPECT_EQ(DEFAULT_PARAMS[e], l.value) << "entry " << e;
  const double blockWeights[15] = {1200, 1201, 1400, 1500, 1500, 1500, 1500, 1501,
                                   1501, 1501, 1501, 1506, 1507, 1511, 2000};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(DEFAULT_PARAMS[340 + k], blockWeights[k]) << 340 + k;
}

TEST(BuiltInWeights, TiesAndOrder) {
  for (int p = 0; p < 64; ++p)
    if (p != 45 && p != 54 && p != 55) {
      EXPECT_EQ(DEFAULT_PARAMS[EVAL_WEIGHT_TO_MOVE + p], DEFAULT_PARAMS[p]) << "pair " << p;
    }
  // Entry 78 is the largest small weight, so no ordinary sum reaches the decisive band.
  EXPECT_EQ(*std::max_element(DEFAULT_PARAMS.begin(), DEFAULT_PARAMS.begin() + 79), DEFAULT_PARAMS[78]);
  EXPECT_LT(MAX_POINTS * DEFAULT_PARAMS[78], 32768.0);
  // A stronger class never weighs less, from the two-stone classes up (both tables), and a
  // point that makes a move never orders below zero.
  for (int i = 4; i <= 10; ++i)
    for (int j = 0; j <= i; ++j) {
      const int p = PAIR_INDEX.at[i][j], stronger = PAIR_INDEX.at[i + 1][j];
      if (stronger < 64) {
        EXPECT_LE(DEFAULT_PARAMS[p], DEFAULT_PARAMS[stronger]) << p;
      }
    }
  for (int p = 1; p < PAIR_COUNT; ++p) {
    EXPECT_GE(DEFAULT_PARAMS[ORDER_WEIGHT_OWN + p], 0.0) << p;
    EXPECT_GE(DEFAULT_PARAMS[ORDER_WEIGHT_OPP + p], 0.0) << p;
  }
}

}  // namespace
