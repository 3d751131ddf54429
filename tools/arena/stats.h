#pragma once
// Match statistics: the Elo difference that a score stands for, its 95% interval, and the
// sequential probability ratio test that stops a match once it has decided between two Elo
// hypotheses. Wins, losses and draws are counted from the first engine's side.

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
// approximation). A score with no games, or all wins or all losses, gives infinite bounds.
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

// "W-L-D 12-8-5, 58.0%, Elo +55.9 [-78.3, +190.1]" for the running and final lines.
std::string scoreLine(const Score& score);

// The q-quantile (0..1) of the values by linear interpolation between order statistics; 0 for
// no values. The vector is sorted in place.
double percentile(std::vector<double>& values, double q);

}  // namespace arena
