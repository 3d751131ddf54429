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
  const double margin = Z95 * std::sqrt(perGameVariance(score, s) / score.games());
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
  std::snprintf(text, sizeof text, "W-L-D %d-%d-%d, %.1f%%, Elo %+.1f [%+.1f, %+.1f]",
                score.wins, score.losses, score.draws, 100 * score.fraction(), e.elo + 0.0, e.low,
                e.high);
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
