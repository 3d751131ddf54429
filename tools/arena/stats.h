#pragma once
// Match statistics: the Elo difference that a score stands for, its 95% interval, and the
// sequential probability ratio test that stops a match once it has decided between two Elo
// hypotheses. Wins, losses and draws are counted from the first engine's side.
//
// Games come in pairs: one opening played twice with the colours swapped. The pair is the unit
// of the pair statistics (the pentanomial counts), because the two games of a pair are not
// independent: when the opening favours one colour, the pair tends to split 1-1.

#include <string>
#include <vector>

namespace arena {

struct Score {
  int wins = 0;
  int losses = 0;
  int draws = 0;
  int games() const { return wins + losses + draws; }
  // Points per game, a draw counting half.
  double fraction() const;
};

// The logistic Elo difference of a points fraction, and back.
double eloOfFraction(double fraction);
double fractionOfElo(double elo);

struct EloEstimate {
  double elo = 0;
  double low = 0;   // 95% interval
  double high = 0;
};

// The Elo estimate with its 95% interval from the trinomial spread of the game results (normal
// approximation). No games give infinite bounds, every game the same result NaN bounds (no
// spread), and a bound beyond all wins or all losses is infinite.
EloEstimate estimateElo(const Score& score);

struct SprtSetup {
  double elo0 = 0;
  double elo1 = 10;
  double alpha = 0.05;
  double beta = 0.05;
};

enum class SprtVerdict { Continue, AcceptH0, AcceptH1 };

struct SprtState {
  double llr = 0;
  double lower = 0;  // log(beta / (1 - alpha)): H0 accepted at or below
  double upper = 0;  // log((1 - beta) / alpha): H1 accepted at or above
  SprtVerdict verdict = SprtVerdict::Continue;
};

// The log-likelihood ratio of elo1 against elo0 for the score, with the trinomial variance
// estimated from the games (the generalised SPRT approximation).
SprtState sprt(const Score& score, const SprtSetup& setup);

const char* verdictName(SprtVerdict verdict);

// The pairs of a match by the first engine's points in the pair: counts[k] pairs scored k / 2
// points (k = 0..4: 0, 0.5, 1, 1.5, 2).
struct Pentanomial {
  static constexpr int OUTCOMES = 5;
  int counts[OUTCOMES] = {};
  int pairs() const;
  // Adds a pair worth `points` (0, 0.5, 1, 1.5 or 2) to the first engine.
  void add(double points);
  void add(const Pentanomial& other);
  // The first engine's points per game, and the variance of one pair's points per game.
  double mean() const;
  double variance() const;
  // Pairs that did not split one game each (0, 0.5, 1.5 or 2 points): the only ones that carry
  // news of a difference in strength.
  int decisivePairs() const;
};

// The same pairs from the other engine's side.
Pentanomial mirrored(const Pentanomial& pairs);

// The Elo estimate and its 95% interval from the pair spread; bounds that are not finite
// (no pair yet, every pair won or lost, no spread) are NaN and printed as "n/a".
EloEstimate estimateElo(const Pentanomial& pairs);

// The likelihood of superiority: the chance that the first engine is the stronger one, from the
// normal approximation of the pair mean; with no spread 1, 0 or 0.5 as every pair went.
double likelihoodOfSuperiority(const Pentanomial& pairs);

// The generalised SPRT on pairs: the log-likelihood ratio of elo1 against elo0 with the
// pentanomial variance estimated from the pairs. No verdict before SPRT_MIN_DECISIVE_PAIRS pairs
// have not split: while nearly every pair splits, the variance estimated from a handful of
// decisive ones is far too small, and one lost pair in the first twenty can reach a bound (in
// simulation, at 95% split pairs and a true elo1, H0 was accepted 23% of the time instead of
// beta's 5%; with this floor 1.3%, and at most 5.4% over split rates from 80% to 95%).
inline constexpr int SPRT_MIN_DECISIVE_PAIRS = 10;
SprtState sprt(const Pentanomial& pairs, const SprtSetup& setup);

// "Ptnml(0-2): [3, 10, 20, 12, 5]"
std::string pentanomialText(const Pentanomial& pairs);

// "Elo +12.3 [-4.5, +29.1], LOS 91.2%" from the pairs.
std::string pairLine(const Pentanomial& pairs);

// A number for people: "%+.1f", or "n/a" when it is not finite.
std::string signedOrNa(double value);

// "W-L-D 12-8-5, 58.0%, Elo +55.9 [-78.3, +190.1]" for the running and final lines.
std::string scoreLine(const Score& score);

// The q-quantile (0..1) of the values by linear interpolation between order statistics; 0 for
// no values. The vector is sorted in place.
double percentile(std::vector<double>& values, double q);

}  // namespace arena
