/*
 * Turns game records into samples and fits two groups of tables to them: one values a position,
 * the other ranks the moves in it. Collection comes first; its samples index into flat pools in
 * the same LearnSet, which both fits then read unchanged. The scale K is found from the classic
 * scores, passed to the evaluation fit and stored there for the text output. Both fits run
 * full-batch Adam from zero weights over one flat vector, then cut it back into tables. Positions
 * go through the engine's global context, so they are sampled one at a time.
 */
#include "learn_fit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "AI/move_gen.h"
#include "Value/ValueW.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "positions.h"
#include "pvs/pvs_search.h"
#include "sgf_games.h"

namespace tune {

namespace {

inline constexpr double ADAM_BETA1 = 0.9, ADAM_BETA2 = 0.999, ADAM_EPSILON = 1e-8;
inline constexpr double MIN_K = 1e-4, MAX_K = 1.0;
inline constexpr int K_SEARCH_STEPS = 60;
inline constexpr uint64_t FNV_OFFSET = 1469598103934665603ull, FNV_PRIME = 1099511628211ull;
inline constexpr double HASH_SHARES = 1 << 20;
// One table holds the rows of the rule sets end to end, so combination c under rule set r sits at
// r * LEARNED_COMBOS + c.
inline constexpr size_t TABLE_SIZE = static_cast<size_t>(LEARNED_RULE_SETS) * LEARNED_COMBOS;

uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * FNV_PRIME; }

// A hash of the game's first `moves` moves, its rule and its size.
uint64_t gameHash(const SgfGame& game, size_t moves) {
  // Rule and size go in first, so the same moves under another rule or on another board size count
  // as a different game.
  uint64_t h = mix(mix(FNV_OFFSET, static_cast<uint64_t>(game.rule)), static_cast<uint64_t>(game.size));
  // The clamp lets a caller pass a length beyond the end of the game. A move (7, 7) enters as 7 *
  // 32 + 7 = 231; the codes stay distinct while the second coordinate is below 32.
  for (size_t k = 0; k < std::min(moves, game.moves.size()); ++k)
    h = mix(h, static_cast<uint64_t>(game.moves[k].first * 32 + game.moves[k].second));
  return h;
}

// Whether a game goes to the held-out share: its hash mixed with the seed, as a fraction.
bool heldOut(uint64_t hash, const LearnOptions& options) {
  uint64_t h = mix(mix(hash, options.seed), 0x9E3779B97F4A7C15ull);
  // The multiplications in mix carry bits only upward and the remainder below reads only the low
  // 20 bits, so the high bits are folded down first.
  h ^= h >> 29;
  // With a holdout of 0.2 the limit is 0.2 * 1048576 = 209715.2, so remainders 0 to 209715 are
  // held out.
  return static_cast<double>(h % static_cast<uint64_t>(HASH_SHARES)) < options.holdout * HASH_SHARES;
}

// Equals -r * log(p) - (1 - r) * log(1 - p) with p = sigmoid(z), but without overflow: z = 800 and
// r = 1 gives 800 + 0 - 800 = 0. At z = 0 it is log 2, about 0.693, whatever r is.
double crossEntropy(double z, double r) {
  return std::max(z, 0.0) + std::log1p(std::exp(-std::fabs(z))) - r * z;
}
double sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// The candidates of the position on the board for the side to move, grouped with the move
// played at (r, c): none when the move is not among them or has no rival.
void addOrderSample(LearnSet& set, bool test, int playedR, int playedC) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  const int mover = sideToMove();
  const int own = colourIndex(mover), opp = colourIndex(-mover);
  const bool moverForbids = b.renjuRule != 0 && mover == 1;
  // Must precede the threat-level reads and the shift below, which use the played point as an
  // index.
  if (!inWindow(playedR, playedC, n)) return;
  const int ownLevel = pt.threatLevel[own][playedR][playedC];
  const int oppLevel = pt.threatLevel[opp][playedR][playedC];
  uint32_t near[MAX_SIDE], empty[MAX_SIDE];
  markNeighbourhood(near, empty);
  if (((empty[playedC] >> playedR) & 1u) == 0) return;
  // Records where this sample's candidates start in the shared pool; count and chosen are filled
  // in as the scan goes on.
  OrderSample s{static_cast<uint8_t>(learnedRuleSet(b)), test,
                static_cast<uint32_t>(set.candidates.size()), 0, 0};
  int chosen = -1;
  for (int c = 0; c < n; ++c)
    for (uint32_t bits = empty[c]; bits != 0; bits &= bits - 1) {
      // Bit r of empty[c] stands for the point (r, c), so candidates come out column by column,
      // and by rising row within a column.
      const int r = std::countr_zero(bits);
      // If the played move itself is skipped here, chosen stays -1 and the whole sample is dropped
      // below.
      if (moverForbids && pt.pointPair[own][r][c] == 0) continue;
      // Both levels have to match those of the played move, the mover's and the opponent's, so the
      // fit compares points that the threat bands leave unordered.
      if (pt.threatLevel[own][r][c] != ownLevel || pt.threatLevel[opp][r][c] != oppLevel) continue;
      if (r == playedR && c == playedC) chosen = s.count;
      set.candidates.push_back({static_cast<uint16_t>(learnedPointCombo(pt, own, r, c)),
                                static_cast<uint16_t>(learnedPointCombo(pt, opp, r, c)),
                                moveScoreAt(mover, r, c)});
      ++s.count;
    }
  // A lone candidate would have a loss of 0 and no gradient. Cutting the pool back to its old
  // length keeps dropped samples from leaving orphaned candidates.
  if (chosen < 0 || s.count < 2) {
    set.candidates.resize(s.first);
    return;
  }
  s.chosen = static_cast<uint16_t>(chosen);
  set.order.push_back(s);
}

// Counts the combinations by role rather than by colour: row 0 is the side to move, row 1 the
// other side. One table pair can then serve both colours. Only nonzero counts are stored, as a run
// in the shared feature pool.
void addEvalSample(LearnSet& set, bool test, float result) {
  const BoardState& b = ctx().board;
  const int toMove = colourIndex(sideToMove());
  int counts[2][LEARNED_COMBOS] = {};
  forEachLearnedPoint(ctx().patterns, b.windowSize, [&](int, int, int combo0, int combo1) {
    ++counts[0][toMove == 0 ? combo0 : combo1];
    ++counts[1][toMove == 0 ? combo1 : combo0];
  });
  EvalSample s{result, 0, static_cast<uint8_t>(learnedRuleSet(b)), test,
               static_cast<uint32_t>(set.features.size()), 0};
  for (int role = 0; role < 2; ++role)
    for (int k = 0; k < LEARNED_COMBOS; ++k)
      if (counts[role][k] != 0) {
        set.features.push_back({static_cast<uint16_t>(k), static_cast<uint8_t>(role),
                                static_cast<int16_t>(counts[role][k])});
        ++s.count;
      }
  // Last: the classic evaluation leaves the pattern tables to be reloaded.
  s.classic = static_cast<float>(std::clamp(leafScore(-sideToMove()), -PVS_EVAL_LIMIT, PVS_EVAL_LIMIT));
  set.eval.push_back(s);
}

// Adam with bias correction. The weights and gradient passed to step must have the size given at
// construction. The first step moves a weight by about `rate`, whatever the size of its gradient;
// a weight whose gradient has been zero from the start does not move at all.
struct Adam {
  std::vector<double> m, v;
  int t = 0;
  explicit Adam(size_t size) : m(size, 0.0), v(size, 0.0) {}
  void step(std::vector<double>& w, const std::vector<double>& g, double rate) {
    // Counted before use: at t = 0 both corrections would be 0 and the divisions below undefined.
    ++t;
    const double c1 = 1 - std::pow(ADAM_BETA1, t), c2 = 1 - std::pow(ADAM_BETA2, t);
    for (size_t i = 0; i < w.size(); ++i) {
      m[i] = ADAM_BETA1 * m[i] + (1 - ADAM_BETA1) * g[i];
      v[i] = ADAM_BETA2 * v[i] + (1 - ADAM_BETA2) * g[i] * g[i];
      w[i] -= rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + ADAM_EPSILON);
    }
  }
};

// Parameter vector of the evaluation: the two tables of both rule sets, then the biases.
inline constexpr size_t EVAL_BIAS_AT = 2 * TABLE_SIZE;

// The bias plus the to-move weights, minus the idle weights, times their counts. With bias 1, two
// to-move points of weight 3 and one idle point of weight 4 the value is 1 + 6 - 4 = 3. The
// gradient in fitLearnedEval repeats these signs and offsets, so change them together.
double valueOf(const LearnSet& set, const EvalSample& s, const std::vector<double>& w) {
  double v = w[EVAL_BIAS_AT + s.rules];
  const size_t base = static_cast<size_t>(s.rules) * LEARNED_COMBOS;
  for (uint32_t k = s.first; k < s.first + s.count; ++k) {
    const EvalFeature& f = set.features[k];
    v += f.idle ? -f.count * w[TABLE_SIZE + base + f.combo] : f.count * w[base + f.combo];
  }
  return v;
}

// Softmax cross-entropy of one order sample; adds its gradient (times `scale`) when asked.
double orderLoss(const LearnSet& set, const OrderSample& s, const std::vector<double>& w,
                 std::vector<double>* grad, double scale, std::vector<double>& logits) {
  const size_t base = static_cast<size_t>(s.rules) * LEARNED_COMBOS;
  logits.resize(s.count);
  double top = -1e300;
  for (int i = 0; i < s.count; ++i) {
    const OrderCandidate& c = set.candidates[s.first + i];
    logits[i] = w[base + c.own] + w[TABLE_SIZE + base + c.opp];
    top = std::max(top, logits[i]);
  }
  double z = 0;
  // Subtracting the largest logit keeps exp from overflowing and makes z at least 1; the loss adds
  // it back as `top`.
  for (int i = 0; i < s.count; ++i) z += std::exp(logits[i] - top);
  const double loss = top + std::log(z) - logits[s.chosen];
  if (grad) {
    for (int i = 0; i < s.count; ++i) {
      const OrderCandidate& c = set.candidates[s.first + i];
      // Softmax probability minus 1 for the played move, minus 0 for the rest. With two equal
      // logits the rival gets +0.5 and the played move -0.5 (times scale), so a table entry they
      // share receives a net zero.
      const double g = scale * (std::exp(logits[i] - top) / z - (i == s.chosen ? 1.0 : 0.0));
      (*grad)[base + c.own] += g;
      (*grad)[TABLE_SIZE + base + c.opp] += g;
    }
  }
  return loss;
}

// The share of the best-scored candidates that is the move played (0 when it is not among them).
template <typename Score>
double topShare(const LearnSet& set, const OrderSample& s, Score score) {
  // Ties split the credit: if the played move shares the best score with two others it earns 1/3.
  // A score that is the same for all candidates therefore earns 1/count, not a full hit.
  double best = -1e300;
  int tied = 0;
  for (int i = 0; i < s.count; ++i) {
    const double v = score(set.candidates[s.first + i]);
    if (v > best) {
      best = v;
      tied = 1;
    } else if (v == best) {
      ++tied;
    }
  }
  return score(set.candidates[s.first + s.chosen]) == best ? 1.0 / tied : 0.0;
}

}  // namespace

void collectLearnSet(const std::vector<std::string>& files, const LearnOptions& options,
                     LearnSet& set, std::string& log) {
  std::unordered_set<uint64_t> known;
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    SgfGame game;
    std::string why;
    if (!parseSgfGame(text.str(), game, why)) {
      ++set.refusedGames;
      // The log names the first five refused files; the count goes on.
      if (set.refusedGames <= 5) log += file + ": " + why + "\n";
      continue;
    }
    // The result is not part of the hash, so a game with the same moves but another winner also
    // counts as repeated.
    if (!known.insert(gameHash(game, game.moves.size())).second) {
      ++set.repeatedGames;
      continue;
    }
    // Both games of an opening go to the same share: they often share many positions.
    const bool test = heldOut(gameHash(game, static_cast<size_t>(game.openingLength)), options);
    ++set.games;
    if (test) ++set.testGames;
    const int last = static_cast<int>(game.moves.size());
    // moves[stones] is the reply to the position with that many stones. An opening of 3 in a game
    // of 10 moves gives the positions with 3 to 9 stones; the final position has no reply and is
    // not sampled.
    for (int stones = std::max(game.openingLength, 1); stones < last; ++stones) {
      ++set.seen;
      loadGamePosition(game, stones);
      // Taken before the quiet test, so settled positions still serve the move order.
      addOrderSample(set, test, game.moves[stones].first, game.moves[stones].second);
      if (settledBy() != Settled::Quiet) {
        ++set.settled;
        continue;
      }
      const int t = sideToMove();
      const float result = game.winner == 0 ? 0.5f : game.winner == t ? 1.0f : 0.0f;
      loadGamePosition(game, stones);  // the threat checks leave the tables as they found them
      addEvalSample(set, test, result);
    }
  }
}

double fitScale(const LearnSet& set) {
  // Left as a sum, since dividing by the number of samples would not move the minimum.
  auto loss = [&](double k) {
    double sum = 0;
    for (const EvalSample& s : set.eval)
      if (!s.test) sum += crossEntropy(k * s.classic, s.result);
    return sum;
  };
  // Golden-section search on log K.
  double lo = std::log(MIN_K), hi = std::log(MAX_K);
  const double g = (std::sqrt(5.0) - 1) / 2;
  // Each step keeps about 0.618 of the interval, so 60 steps shrink the width of 9.21 to roughly
  // 3e-12. Without training samples the two losses tie at 0, the lower end keeps rising and the
  // result is close to MAX_K.
  for (int i = 0; i < K_SEARCH_STEPS; ++i) {
    const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (loss(std::exp(a)) < loss(std::exp(b))) hi = b;
    else lo = a;
  }
  return std::exp((lo + hi) / 2);
}

// Rebuilds the flat vector that valueOf expects on every call, so the cost grows with the table
// size, not just with the sample.
double learnedValue(const LearnSet& set, const EvalSample& s, const LearnedFit& fit) {
  std::vector<double> w(EVAL_BIAS_AT + LEARNED_RULE_SETS);
  std::copy(fit.evalToMove.begin(), fit.evalToMove.end(), w.begin());
  std::copy(fit.evalIdle.begin(), fit.evalIdle.end(), w.begin() + TABLE_SIZE);
  for (int r = 0; r < LEARNED_RULE_SETS; ++r) w[EVAL_BIAS_AT + r] = fit.evalBias[r];
  return valueOf(set, s, w);
}

void fitLearnedEval(const LearnSet& set, const LearnOptions& options, double k, LearnedFit& fit,
                    LearnReport& report) {
  std::vector<double> w(EVAL_BIAS_AT + LEARNED_RULE_SETS, 0.0), g(w.size());
  int64_t train = 0, test = 0;
  for (const EvalSample& s : set.eval) (s.test ? test : train) += 1;
  report.k = fit.k = k;
  report.trainEval = train;
  report.testEval = test;
  Adam adam(w.size());
  // Without training samples the loop is skipped, which avoids dividing by zero and leaves the
  // tables at zero.
  for (int it = 0; it < options.iterations && train > 0; ++it) {
    std::fill(g.begin(), g.end(), 0.0);
    for (const EvalSample& s : set.eval) {
      if (s.test) continue;
      // Derivative of the mean loss by the value. For a won position valued 0, with K = 0.01 and
      // 1000 training samples, it is 0.01 * (0.5 - 1) / 1000 = -5e-6, and the descent step raises
      // the value.
      const double d = k * (sigmoid(k * valueOf(set, s, w)) - s.result) / static_cast<double>(train);
      const size_t base = static_cast<size_t>(s.rules) * LEARNED_COMBOS;
      g[EVAL_BIAS_AT + s.rules] += d;
      for (uint32_t j = s.first; j < s.first + s.count; ++j) {
        const EvalFeature& f = set.features[j];
        if (f.idle) g[TABLE_SIZE + base + f.combo] -= d * f.count;
        else g[base + f.combo] += d * f.count;
      }
    }
    // The penalty acts on K * weight, hence the K squared. The range stops before the biases,
    // which stay unpenalised. A combination absent from the training samples keeps weight 0.
    for (size_t i = 0; i < EVAL_BIAS_AT; ++i) g[i] += 2 * options.l2 * k * k * w[i];
    adam.step(w, g, options.evalRate);
  }
  fit.evalToMove.assign(w.begin(), w.begin() + TABLE_SIZE);
  fit.evalIdle.assign(w.begin() + TABLE_SIZE, w.begin() + EVAL_BIAS_AT);
  for (int r = 0; r < LEARNED_RULE_SETS; ++r) fit.evalBias[r] = w[EVAL_BIAS_AT + r];
  double ct = 0, cv = 0, lt = 0, lv = 0;
  for (const EvalSample& s : set.eval) {
    const double classic = crossEntropy(k * s.classic, s.result);
    const double learned = crossEntropy(k * valueOf(set, s, w), s.result);
    (s.test ? cv : ct) += classic;
    (s.test ? lv : lt) += learned;
  }
  report.classicTrain = train ? ct / train : 0;
  report.learnedTrain = train ? lt / train : 0;
  report.classicTest = test ? cv / test : 0;
  report.learnedTest = test ? lv / test : 0;
}

void fitLearnedOrder(const LearnSet& set, const LearnOptions& options, LearnedFit& fit,
                     LearnReport& report) {
  // No bias here: a constant added to every candidate's logit would cancel in the softmax.
  std::vector<double> w(2 * TABLE_SIZE, 0.0), g(w.size()), logits;
  int64_t train = 0, test = 0;
  for (const OrderSample& s : set.order) (s.test ? test : train) += 1;
  report.trainOrder = train;
  report.testOrder = test;
  Adam adam(w.size());
  for (int it = 0; it < options.iterations && train > 0; ++it) {
    std::fill(g.begin(), g.end(), 0.0);
    for (const OrderSample& s : set.order)
      if (!s.test) orderLoss(set, s, w, &g, 1.0 / static_cast<double>(train), logits);
    for (size_t i = 0; i < w.size(); ++i) g[i] += 2 * options.orderL2 * w[i];
    adam.step(w, g, options.orderRate);
  }
  fit.orderOwn.assign(w.begin(), w.begin() + TABLE_SIZE);
  fit.orderOpp.assign(w.begin() + TABLE_SIZE, w.end());
  double lt = 0, lv = 0, uniform = 0, learnedTop = 0, patternTop = 0;
  for (const OrderSample& s : set.order) {
    const double loss = orderLoss(set, s, w, nullptr, 0, logits);
    if (!s.test) {
      lt += loss;
      continue;
    }
    lv += loss;
    // The loss of giving the candidates equal chances, log 4 or about 1.386 for four of them; a
    // useful fit has to come in below it.
    uniform += std::log(static_cast<double>(s.count));
    const size_t base = static_cast<size_t>(s.rules) * LEARNED_COMBOS;
    learnedTop += topShare(set, s, [&](const OrderCandidate& c) {
      return w[base + c.own] + w[TABLE_SIZE + base + c.opp];
    });
    patternTop += topShare(set, s, [](const OrderCandidate& c) { return static_cast<double>(c.pattern); });
  }
  report.orderTrain = train ? lt / train : 0;
  report.orderTest = test ? lv / test : 0;
  report.uniformTest = test ? uniform / test : 0;
  report.learnedTop1Test = test ? learnedTop / test : 0;
  report.patternTop1Test = test ? patternTop / test : 0;
}

std::string learnedFitText(const LearnedFit& fit, const std::string& comment) {
  std::string out;
  size_t from = 0;
  // An empty comment writes nothing. One that ends in a newline still gets a last bare "# " line,
  // because `from` may equal the size.
  while (from <= comment.size() && !comment.empty()) {
    const size_t end = comment.find('\n', from);
    out += "# ";
    out += comment.substr(from, end == std::string::npos ? std::string::npos : end - from);
    out += "\n";
    if (end == std::string::npos) break;
    from = end + 1;
  }
  char number[64];
  std::snprintf(number, sizeof number, "scale %.9g\n", fit.k);
  out += number;
  for (int r = 0; r < LEARNED_RULE_SETS; ++r) {
    std::snprintf(number, sizeof number, "eval_bias %d %.6g\n", r, fit.evalBias[r]);
    out += number;
  }
  const std::pair<const char*, const std::vector<double>*> tables[] = {
      {"eval_to_move", &fit.evalToMove}, {"eval_idle", &fit.evalIdle},
      {"order_own", &fit.orderOwn}, {"order_opp", &fit.orderOpp}};
  for (const auto& [name, values] : tables) {
    // A table that was not fitted is left out, so the text can be written after just one of the
    // two fits.
    if (values->size() != TABLE_SIZE) continue;
    for (int r = 0; r < LEARNED_RULE_SETS; ++r) {
      out += name;
      out += ' ';
      out += std::to_string(r);
      for (int k = 0; k < LEARNED_COMBOS; ++k) {
        std::snprintf(number, sizeof number, " %.6g", (*values)[static_cast<size_t>(r) * LEARNED_COMBOS + k]);
        out += number;
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace tune
