#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace arena {

namespace {

constexpr double ELO_SCALE = 400.0;
constexpr double Z95 = 1.959963984540054;  // two-sided 95% quantile of the normal law
constexpr double DRAW_POINTS = 0.5;

// Variance of one game's points about the mean `s`.
double perGameVariance(const Score& score, double s) {
  const double n = score.games();
  return (score.wins * (1 - s) * (1 - s) + score.draws * (DRAW_POINTS - s) * (DRAW_POINTS - s) +
          score.losses * s * s) /
         n;
}

// The points per game of a pair that scored k / 2 for the first engine: 0, 1/4, 1/2, 3/4, 1.
double pairFraction(int k) { return k / 4.0; }

double notANumber() { return std::numeric_limits<double>::quiet_NaN(); }

// Elo of a fraction, with 0 and 1 mapping to the infinities.
double eloOrInfinity(double fraction) {
  const double inf = std::numeric_limits<double>::infinity();
  if (fraction <= 0) return -inf;
  if (fraction >= 1) return inf;
  return eloOfFraction(fraction);
}

}  // namespace

double Score::fraction() const {
  return games() == 0 ? DRAW_POINTS : (wins + DRAW_POINTS * draws) / games();
}

double eloOfFraction(double fraction) { return -ELO_SCALE * std::log10(1 / fraction - 1); }

double fractionOfElo(double elo) { return 1 / (1 + std::pow(10.0, -elo / ELO_SCALE)); }

EloEstimate estimateElo(const Score& score) {
  const double inf = std::numeric_limits<double>::infinity();
  if (score.games() == 0) return {0, -inf, inf};
  const double s = score.fraction();
  const double variance = perGameVariance(score, s);
  // Every game the same result: no spread to build an interval on.
  if (variance <= 0) return {eloOrInfinity(s), notANumber(), notANumber()};
  const double margin = Z95 * std::sqrt(variance / score.games());
  return {eloOrInfinity(s), eloOrInfinity(s - margin), eloOrInfinity(s + margin)};
}

SprtState sprt(const Score& score, const SprtSetup& setup) {
  SprtState state;
  state.lower = std::log(setup.beta / (1 - setup.alpha));
  state.upper = std::log((1 - setup.beta) / setup.alpha);
  if (score.games() == 0) return state;
  const double s = score.fraction();
  const double variance = perGameVariance(score, s);
  // No spread yet (every game the same result): nothing can be concluded.
  if (variance <= 0) return state;
  const double s0 = fractionOfElo(setup.elo0);
  const double s1 = fractionOfElo(setup.elo1);
  state.llr = score.games() * (s1 - s0) * (2 * s - s0 - s1) / (2 * variance);
  if (state.llr >= state.upper) state.verdict = SprtVerdict::AcceptH1;
  else if (state.llr <= state.lower) state.verdict = SprtVerdict::AcceptH0;
  return state;
}

int Pentanomial::pairs() const {
  int n = 0;
  for (int c : counts) n += c;
  return n;
}

void Pentanomial::add(double points) {
  const int k = static_cast<int>(std::lround(points * 2));
  ++counts[std::clamp(k, 0, OUTCOMES - 1)];
}

void Pentanomial::add(const Pentanomial& other) {
  for (int k = 0; k < OUTCOMES; ++k) counts[k] += other.counts[k];
}

Pentanomial mirrored(const Pentanomial& pairs) {
  Pentanomial out;
  for (int k = 0; k < Pentanomial::OUTCOMES; ++k)
    out.counts[Pentanomial::OUTCOMES - 1 - k] = pairs.counts[k];
  return out;
}

// mean = sum n_k x_k / N with x_k = k / 4, the points per game of a pair scoring k / 2.
double Pentanomial::mean() const {
  const int n = pairs();
  if (n == 0) return DRAW_POINTS;
  double sum = 0;
  for (int k = 0; k < OUTCOMES; ++k) sum += counts[k] * pairFraction(k);
  return sum / n;
}

// variance = sum n_k (x_k - mean)^2 / N: the spread of one pair's points per game.
double Pentanomial::variance() const {
  const int n = pairs();
  if (n == 0) return 0;
  const double m = mean();
  double sum = 0;
  for (int k = 0; k < OUTCOMES; ++k) sum += counts[k] * (pairFraction(k) - m) * (pairFraction(k) - m);
  return sum / n;
}

int Pentanomial::decisivePairs() const { return pairs() - counts[OUTCOMES / 2]; }

// Elo = -400 log10(1 / mean - 1), the interval from mean +- z95 * sqrt(variance / N) mapped the
// same way. A bound at or beyond 0 or 1, or no spread at all, is not a number.
EloEstimate estimateElo(const Pentanomial& pairs) {
  const int n = pairs.pairs();
  const double m = pairs.mean(), variance = pairs.variance();
  EloEstimate e{notANumber(), notANumber(), notANumber()};
  if (n == 0 || m <= 0 || m >= 1) return e;
  e.elo = eloOfFraction(m);
  if (variance <= 0) return e;
  const double margin = Z95 * std::sqrt(variance / n);
  if (m - margin > 0) e.low = eloOfFraction(m - margin);
  if (m + margin < 1) e.high = eloOfFraction(m + margin);
  return e;
}

// LOS = Phi((mean - 1/2) / sqrt(variance / N)), Phi the standard normal distribution function.
double likelihoodOfSuperiority(const Pentanomial& pairs) {
  const double variance = pairs.variance();
  // No spread: every pair the same, a certain verdict unless that pair is an even one.
  if (variance <= 0) return pairs.mean() > DRAW_POINTS ? 1 : pairs.mean() < DRAW_POINTS ? 0 : DRAW_POINTS;
  const double z = (pairs.mean() - DRAW_POINTS) / std::sqrt(variance / pairs.pairs());
  return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// With s0, s1 the points per game of elo0 and elo1 (logistic), the normal approximation of the
// log-likelihood ratio over N pairs: LLR = N (s1 - s0) (2 mean - s0 - s1) / (2 variance).
SprtState sprt(const Pentanomial& pairs, const SprtSetup& setup) {
  SprtState state;
  state.lower = std::log(setup.beta / (1 - setup.alpha));
  state.upper = std::log((1 - setup.beta) / setup.alpha);
  const double variance = pairs.variance();
  // No spread yet (every pair the same result): nothing can be concluded.
  if (pairs.pairs() == 0 || variance <= 0) return state;
  const double s0 = fractionOfElo(setup.elo0);
  const double s1 = fractionOfElo(setup.elo1);
  state.llr = pairs.pairs() * (s1 - s0) * (2 * pairs.mean() - s0 - s1) / (2 * variance);
  if (pairs.decisivePairs() < SPRT_MIN_DECISIVE_PAIRS) return state;
  if (state.llr >= state.upper) state.verdict = SprtVerdict::AcceptH1;
  else if (state.llr <= state.lower) state.verdict = SprtVerdict::AcceptH0;
  return state;
}

std::string pentanomialText(const Pentanomial& pairs) {
  const int* c = pairs.counts;
  char text[120];
  std::snprintf(text, sizeof text, "Ptnml(0-2): [%d, %d, %d, %d, %d]", c[0], c[1], c[2], c[3], c[4]);
  return text;
}

std::string pairLine(const Pentanomial& pairs) {
  const EloEstimate e = estimateElo(pairs);
  char text[160];
  std::snprintf(text, sizeof text, "Elo %s [%s, %s], LOS %.1f%%", signedOrNa(e.elo).c_str(),
                signedOrNa(e.low).c_str(), signedOrNa(e.high).c_str(),
                100 * likelihoodOfSuperiority(pairs));
  return text;
}

std::string signedOrNa(double value) {
  if (!std::isfinite(value)) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f", value + 0.0);
  return text;
}

const char* verdictName(SprtVerdict verdict) {
  switch (verdict) {
    case SprtVerdict::Continue: return "continue";
    case SprtVerdict::AcceptH0: return "H0 accepted";
    case SprtVerdict::AcceptH1: return "H1 accepted";
  }
  return "?";
}

std::string scoreLine(const Score& score) {
  const EloEstimate e = estimateElo(score);
  char text[160];
  std::snprintf(text, sizeof text, "W-L-D %d-%d-%d, %.1f%%, Elo %s [%s, %s]", score.wins,
                score.losses, score.draws, 100 * score.fraction(), signedOrNa(e.elo).c_str(),
                signedOrNa(e.low).c_str(), signedOrNa(e.high).c_str());
  return text;
}

double percentile(std::vector<double>& values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (at - static_cast<double>(below)) * (values[below + 1] - values[below]);
}

}  // namespace arena
