#pragma once
// Logistic fit of the free evaluation weights to game results.
//
// The win chance of the side that has just moved is modelled as sigmoid(K * value), with value
// the ordinary evaluation. K is fitted first with the starting weights and then held; the
// weights are fitted by Adam on the mean cross-entropy plus an L2 pull toward the starting
// weights, and after every step put back inside their bounds and the class order.

#include <cstdint>
#include <string>
#include <vector>

#include "positions.h"

namespace tune {

// Pair indexes whose evaluation weight is fitted. The others keep their values: the listed
// first rows (0..7) and the zero at 10, the two-three pairs 45, 54, 55, every pair with a four
// together with a three or better (64..66, 78) and the decisive rows. Entries 92..155 of the
// side-to-move table follow entries 0..63 (except 137, 146, 147), so a fitted pair below 64
// moves both tables; the open-four pairs 67..77 move only the table of the side that moved.
std::vector<int> fittedPairs();

// Constraints w[low] <= w[high] between evaluation entries (pair indexes): a stronger class on
// either side of a pair never weighs less, from the two-stone classes up.
std::vector<std::pair<int, int>> classOrder();

// Bounds of a fitted weight: every ordinary sum must stay far inside the decisive band, and
// entry 78 stays the largest of 0..78.
inline constexpr double MIN_FITTED_WEIGHT = -1.0;
inline constexpr double MAX_FITTED_WEIGHT = 80.0;

struct FitOptions {
  double lambda = 1e-5;     // L2 pull toward the starting weights, per weight
  int iterations = 3000;
  double learningRate = 0.05;
  double holdout = 0.2;     // share of games kept out of the fit
  uint64_t seed = 1;
};

struct FitReport {
  int64_t trainPositions = 0;
  int64_t testPositions = 0;
  double k = 0;
  double trainBefore = 0, trainAfter = 0;
  double testBefore = 0, testAfter = 0;
};

// Fits the free weights of `params` (375 entries, changed in place) to the positions.
FitReport fitEvaluation(const PositionSet& set, double* params, const FitOptions& options,
                        std::string& log);

// Puts the weights back inside the bounds and the class order (the fitted ones only move).
void projectWeights(double* params, const std::vector<int>& fitted);

}  // namespace tune
