#pragma once
// Whole numbers from the weights for the search's integer arithmetic.
//
// The weights come from a parameter file or the command line and may be anything a decimal
// number can say: huge, infinite, or (through sums of opposite infinities) not a number. Within
// the bound this is the ordinary truncation toward zero; beyond it the bound stands, so that
// the costs, move keys and scores built from it stay far from the ends of `int`.

inline constexpr double WEIGHT_INT_BOUND = 536870912.0;  // 2^29, above every band the engine uses

constexpr int weightInt(double value) {
  if (value >= WEIGHT_INT_BOUND) return static_cast<int>(WEIGHT_INT_BOUND);
  if (value <= -WEIGHT_INT_BOUND) return -static_cast<int>(WEIGHT_INT_BOUND);
  if (!(value == value)) return 0;  // not a number
  return static_cast<int>(value);
}
