#pragma once
// The learned evaluation and move order of the full-strength search (Value/learned_eval.h),
// fitted to self-play games.
//
// Evaluation: every quiet position is kept as the counts of each point combination of the side
// to move and of the other side, with the game's result for the side to move and the classic
// evaluation's score. The win chance of the side to move is modelled as sigmoid(K * value): K
// is fitted first to the classic scores of the training positions and then held, so that the
// learned values come out on the classic evaluation's scale. The tables are fitted by Adam on
// the mean cross-entropy plus l2 * (K * weight)^2 per weight.
//
// Move order: every position where the side to move had a choice is kept as its candidate
// points (the empty points near the stones that the mover may play) with the same threat
// levels as the move played, since the search's threat bands already order points of unequal
// levels; each candidate is its combinations for the mover and the other side. The tables are
// fitted by Adam on the softmax cross-entropy of the move played, plus orderL2 * weight^2 (nats).
//
// A share of the games, chosen by a hash of their opening and the seed (so that both games of an
// opening fall on the same side), is held out to measure both fits; a game that repeats an
// earlier one move for move is left out.

#include <cstdint>
#include <string>
#include <vector>

#include "Value/learned_eval.h"

namespace tune {

struct EvalFeature {
  uint16_t combo;
  uint8_t idle;    // 0: the side to move's table, 1: the other side's
  int16_t count;   // points with that combination
};

struct EvalSample {
  float result;    // for the side to move: 1 win, 0.5 draw, 0 loss
  float classic;   // the classic evaluation as the full-strength search reads it
  uint8_t rules;   // learnedRuleSet
  bool test;       // held out
  uint32_t first;  // its features are features[first .. first + count)
  uint16_t count;
};

struct OrderCandidate {
  uint16_t own;   // combination of the mover
  uint16_t opp;   // combination of the other side
  int pattern;    // the pattern ordering weights' score of the point (moveScoreAt)
};

struct OrderSample {
  uint8_t rules;
  bool test;
  uint32_t first;   // candidates[first .. first + count)
  uint16_t count;
  uint16_t chosen;  // the move played, an index into its candidates
};

struct LearnSet {
  std::vector<EvalSample> eval;
  std::vector<EvalFeature> features;
  std::vector<OrderSample> order;
  std::vector<OrderCandidate> candidates;
  int games = 0;
  int testGames = 0;
  int refusedGames = 0;
  int repeatedGames = 0;
  int64_t seen = 0;      // positions looked at
  int64_t settled = 0;   // not quiet: left out of the evaluation's samples
};

struct LearnOptions {
  double holdout = 0.2;
  double l2 = 1e-3;        // the evaluation's penalty, per weight in logits
  double orderL2 = 1e-5;   // the move order's, per weight in nats
  int iterations = 400;
  double evalRate = 0.5;    // Adam step in score units
  double orderRate = 0.05;  // Adam step in nats
  uint64_t seed = 1;
};

// Reads the games, adds their positions' samples.
void collectLearnSet(const std::vector<std::string>& files, const LearnOptions& options,
                     LearnSet& set, std::string& log);

struct LearnedFit {
  double k = 0;
  double evalBias[LEARNED_RULE_SETS] = {};
  std::vector<double> evalToMove, evalIdle;  // [rules * LEARNED_COMBOS + combo]
  std::vector<double> orderOwn, orderOpp;
};

struct LearnReport {
  int64_t trainEval = 0, testEval = 0, trainOrder = 0, testOrder = 0;
  double k = 0;
  // Mean cross-entropy of the results: the classic evaluation (at K) and the learned one.
  double classicTrain = 0, classicTest = 0, learnedTrain = 0, learnedTest = 0;
  // Mean softmax cross-entropy of the move played, the learned order's, and the share of
  // positions whose best-scored candidate is the move played (ties shared), for the learned
  // order and for the pattern ordering weights.
  double orderTrain = 0, orderTest = 0, uniformTest = 0;
  double learnedTop1Test = 0, patternTop1Test = 0;
};

// The scale K of sigmoid(K * score) that fits the classic scores of the training samples.
double fitScale(const LearnSet& set);

// Fits the learned evaluation at a fixed K, and reports the losses.
void fitLearnedEval(const LearnSet& set, const LearnOptions& options, double k, LearnedFit& fit,
                    LearnReport& report);
// Fits the learned move order, and reports the losses.
void fitLearnedOrder(const LearnSet& set, const LearnOptions& options, LearnedFit& fit,
                     LearnReport& report);

// The learned value of an evaluation sample under the fit.
double learnedValue(const LearnSet& set, const EvalSample& s, const LearnedFit& fit);

// The fit as text: comment lines (`comment`, each prefixed with "# "), then "eval_bias R V" and
// one line of LEARNED_COMBOS numbers per table and rule set ("eval_to_move R ...").
std::string learnedFitText(const LearnedFit& fit, const std::string& comment);

}  // namespace tune
