#include "weight_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Weights of any size, infinite or not a number give whole numbers the search can add and
// negate without leaving `int`; ordinary ones truncate toward zero.
TEST(WeightInt, TruncatesWithinTheBoundAndHoldsItBeyond) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  constexpr int BOUND = 1 << 29;
  const struct {
    double weight;
    int whole;
  } cases[] = {
      {2.99, 2},          {-2.99, -2},         {-0.5, 0},           {299985000.5, 299985000},
      {BOUND - 0.5, BOUND - 1}, {BOUND, BOUND}, {3e9, BOUND},        {-3e9, -BOUND},
      {1e300, BOUND},     {INF, BOUND},        {-INF, -BOUND},      {std::nan(""), 0},
      {INF - INF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(weightInt(c.weight), c.whole) << c.weight;
}
