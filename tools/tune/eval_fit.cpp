#include "eval_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/patterns.h"
#include "protocol/default_params.h"
#include "protocol/settings.h"

namespace tune {

namespace {

inline constexpr int FIRST_STRONG_CLASS = 4;  // classes from the two-stone shapes up
inline constexpr int OPEN_FOUR_CLASS = 11;
inline constexpr double ADAM_BETA1 = 0.9, ADAM_BETA2 = 0.999, ADAM_EPSILON = 1e-8;
inline constexpr double MIN_K = 1e-4, MAX_K = 1.0;
inline constexpr int K_SEARCH_STEPS = 60;

using default_params::pairOf;

bool fitted(int p) {
  return p == 8 || p == 9 || (p >= 11 && p <= 44) || (p >= 46 && p <= 53) ||
         (p >= 56 && p <= 63) || (p >= 67 && p <= 77);
}

void setWeight(double* params, int p, double w) {
  params[EVAL_WEIGHT_IDLE + p] = w;
  if (default_params::evalWeightTied(p)) params[EVAL_WEIGHT_TO_MOVE + p] = w;
}

// A position as a linear function of the fitted weights: value = constant + sum x[i] * w[i].
struct Linear {
  double constant;
  float result;
  bool test;
  uint32_t first;  // into the coefficient pool
  uint16_t count;
};
struct Coefficient {
  uint16_t weight;  // index into the fitted pairs
  float x;
};

// Cross-entropy of sigmoid(z) against r, stable for large |z|.
double crossEntropy(double z, double r) {
  return std::max(z, 0.0) + std::log1p(std::exp(-std::fabs(z))) - r * z;
}
double sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

struct Problem {
  std::vector<Linear> rows;
  std::vector<Coefficient> pool;

  double value(const Linear& row, const std::vector<double>& w) const {
    double v = row.constant;
    for (uint32_t k = row.first; k < row.first + row.count; ++k) v += pool[k].x * w[pool[k].weight];
    return v;
  }
  // Mean loss over the test or the training rows.
  double loss(const std::vector<double>& w, double k, bool test) const {
    double sum = 0;
    int64_t n = 0;
    for (const Linear& row : rows)
      if (row.test == test) {
        sum += crossEntropy(k * value(row, w), row.result);
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0.0;
  }
};

// Deterministic split by game: a game's positions all go to the same side.
bool heldOut(uint32_t game, const FitOptions& options) {
  uint64_t h = (game + 1) * 0x9E3779B97F4A7C15ull ^ options.seed * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  return static_cast<double>(h % 1000000) < options.holdout * 1e6;
}

Problem linearise(const PositionSet& set, const double* params, const std::vector<int>& pairs,
                  const FitOptions& options) {
  int slot[PAIR_COUNT];
  std::fill(std::begin(slot), std::end(slot), -1);
  for (size_t i = 0; i < pairs.size(); ++i) slot[pairs[i]] = static_cast<int>(i);
  Problem problem;
  problem.rows.reserve(set.positions.size());
  std::vector<float> x(pairs.size());
  for (const Position& p : set.positions) {
    std::fill(x.begin(), x.end(), 0.0f);
    for (uint32_t k = p.firstTerm; k < p.firstTerm + p.termCount; ++k) {
      const Term term = set.terms[k];
      if (term.entry < EVAL_WEIGHT_TO_MOVE) {
        if (slot[term.entry] >= 0) x[slot[term.entry]] += term.count;
      } else {
        const int pair = term.entry - EVAL_WEIGHT_TO_MOVE;
        if (slot[pair] >= 0 && default_params::evalWeightTied(pair)) x[slot[pair]] -= term.count;
      }
    }
    Linear row{ordinaryValue(set, p, params), p.result, heldOut(p.game, options),
               static_cast<uint32_t>(problem.pool.size()), 0};
    for (size_t i = 0; i < pairs.size(); ++i)
      if (x[i] != 0) {
        row.constant -= x[i] * params[pairs[i]];
        problem.pool.push_back({static_cast<uint16_t>(i), x[i]});
        ++row.count;
      }
    problem.rows.push_back(row);
  }
  return problem;
}

// The K that fits the starting weights best on the training rows (golden-section on log K).
double fitScale(const Problem& problem, const std::vector<double>& w) {
  const double phi = (std::sqrt(5.0) - 1) / 2;
  double a = std::log(MIN_K), b = std::log(MAX_K);
  for (int step = 0; step < K_SEARCH_STEPS; ++step) {
    const double c = b - phi * (b - a), d = a + phi * (b - a);
    if (problem.loss(w, std::exp(c), false) < problem.loss(w, std::exp(d), false)) b = d;
    else a = c;
  }
  return std::exp((a + b) / 2);
}

}  // namespace

std::vector<int> fittedPairs() {
  std::vector<int> out;
  for (int p = 0; p < PAIR_COUNT; ++p)
    if (fitted(p)) out.push_back(p);
  return out;
}

std::vector<std::pair<int, int>> classOrder() {
  // Each pair (i, j) is below (i + 1, j) and (i, j + 1); listed by the class sum i + j of the
  // weaker pair, so that every pair comes after the pairs below it.
  std::vector<std::pair<int, int>> order;
  for (int sum = 0; sum <= 2 * OPEN_FOUR_CLASS; ++sum)
    for (int i = FIRST_STRONG_CLASS; i <= OPEN_FOUR_CLASS; ++i) {
      const int j = sum - i;
      if (j < 0 || j > i) continue;
      if (i < OPEN_FOUR_CLASS) order.emplace_back(pairOf(i, j), pairOf(i + 1, j));
      if (j >= FIRST_STRONG_CLASS && j < i) order.emplace_back(pairOf(i, j), pairOf(i, j + 1));
    }
  return order;
}

void projectWeights(double* params, const std::vector<int>& pairs) {
  double* w = params + EVAL_WEIGHT_IDLE;
  bool free[PAIR_COUNT] = {};
  for (int p : pairs) {
    free[p] = true;
    w[p] = std::clamp(w[p], MIN_FITTED_WEIGHT, MAX_FITTED_WEIGHT);
  }
  // The class order, without a fixed weight ever moving: in order of class sums, raise each
  // free stronger weight to the weaker one, then, in reverse, lower each free weaker weight to
  // the stronger one. Every pair of the order holds afterwards (the fixed weights obey it).
  for (auto [low, high] : classOrder())
    if (free[high]) w[high] = std::max(w[high], w[low]);
  const auto order = classOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (free[it->first]) w[it->first] = std::min(w[it->first], w[it->second]);
  for (int p : pairs) setWeight(params, p, w[p]);
}

FitReport fitEvaluation(const PositionSet& set, double* params, const FitOptions& options,
                        std::string& log) {
  const std::vector<int> pairs = fittedPairs();
  const Problem problem = linearise(set, params, pairs, options);
  std::vector<double> w(pairs.size()), start(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) w[i] = start[i] = params[pairs[i]];

  FitReport report;
  for (const Linear& row : problem.rows) (row.test ? report.testPositions : report.trainPositions)++;
  report.k = fitScale(problem, w);
  report.trainBefore = problem.loss(w, report.k, false);
  report.testBefore = problem.loss(w, report.k, true);

  // Adam on the training rows; the projection runs on the parameter array so that the tied
  // entries and the fixed neighbours of the class order are seen.
  std::vector<double> m(w.size()), v(w.size()), grad(w.size());
  const double n = static_cast<double>(std::max<int64_t>(report.trainPositions, 1));
  char line[160];
  for (int it = 1; it <= options.iterations; ++it) {
    std::fill(grad.begin(), grad.end(), 0.0);
    for (const Linear& row : problem.rows) {
      if (row.test) continue;
      const double g = (sigmoid(report.k * problem.value(row, w)) - row.result) * report.k / n;
      for (uint32_t k = row.first; k < row.first + row.count; ++k)
        grad[problem.pool[k].weight] += g * problem.pool[k].x;
    }
    for (size_t i = 0; i < w.size(); ++i) {
      grad[i] += 2 * options.lambda * (w[i] - start[i]);
      m[i] = ADAM_BETA1 * m[i] + (1 - ADAM_BETA1) * grad[i];
      v[i] = ADAM_BETA2 * v[i] + (1 - ADAM_BETA2) * grad[i] * grad[i];
      const double mh = m[i] / (1 - std::pow(ADAM_BETA1, it));
      const double vh = v[i] / (1 - std::pow(ADAM_BETA2, it));
      w[i] -= options.learningRate * mh / (std::sqrt(vh) + ADAM_EPSILON);
      params[pairs[i]] = w[i];
    }
    projectWeights(params, pairs);
    for (size_t i = 0; i < w.size(); ++i) w[i] = params[pairs[i]];
    if (it % 500 == 0 || it == options.iterations) {
      std::snprintf(line, sizeof line, "iteration %d: training loss %.6f, held-out loss %.6f\n", it,
                    problem.loss(w, report.k, false), problem.loss(w, report.k, true));
      log += line;
    }
  }
  report.trainAfter = problem.loss(w, report.k, false);
  report.testAfter = problem.loss(w, report.k, true);
  return report;
}

}  // namespace tune
