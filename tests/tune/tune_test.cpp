// The tuner's pieces: reading the referee's records, the positions' linear form against the
// engine's own evaluation, and the fit's bounds, ties and class order.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "Value/ValueW.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "eval_fit.h"
#include "positions.h"
#include "protocol/default_params.h"
#include "protocol/settings.h"
#include "sgf_games.h"
#include "support/game_play.h"
#include "threat/vcf.h"

namespace {

// The path hangs off the source root macro, so the tests read the records kept beside them rather
// than copies in a build directory.
const std::string GAMES = std::string(ZEMBRIK_SOURCE_DIR) + "/tests/tune/games";

// The header is fixed, so the cases below differ in nothing but the result and the move list.
std::string record(const std::string& result, const std::string& moves) {
  return "(;GM[4]FF[4]SZ[15]RU[Renju]PB[a]PW[b]GN[game 1]RE[" + result + "]C[five]\n" + moves + ")\n";
}

TEST(SgfGames, ResultsOpeningAndRefusals) {
  struct Case {
    std::string text;
    bool ok;
    int winner, opening, moves;
  };
  // The expected opening length counts the leading moves that carry no C[..] note. In the first
  // case B[hh] and W[ih] have none, so 2 of the 4 moves are opening; in the second each move has
  // one, so it is 0. gameSgf in the arena writes the same split, with a note on engine moves and
  // none on opening stones.
  const Case cases[] = {
      {record("B+", ";B[hh]\n;W[ih]\n;B[gg]C[12 ms]\n;W[ii]C[3 ms]\n"), true, 1, 2, 4},
      {record("W+", ";B[hh]C[1 ms]\n;W[ih]C[2 ms]\n"), true, -1, 0, 2},
      {record("0", ";B[hh]\n;W[ih]C[2 ms]\n"), true, 0, 1, 2},
      {record("B+T", ";B[hh]\n;W[ih]C[2 ms]\n"), false, 0, 0, 0},   // a time forfeit
      {record("W+F", ";B[hh]\n;W[ih]C[2 ms]\n"), false, 0, 0, 0},   // a fault
      {record("B+", ";B[hh]\n;W[]C[2 ms]\n"), false, 0, 0, 0},      // a move off the board
      {record("B+", ";B[hh]\n;B[ih]C[2 ms]\n"), false, 0, 0, 0},    // out of turn
  };
  for (const Case& c : cases) {
    tune::SgfGame game;
    std::string why;
    EXPECT_EQ(tune::parseSgfGame(c.text, game, why), c.ok) << c.text << why;
    // For a refused record the numbers in its row are fillers and are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(game.rule, 4);
    EXPECT_EQ(game.winner, c.winner);
    EXPECT_EQ(game.openingLength, c.opening);
    EXPECT_EQ(static_cast<int>(game.moves.size()), c.moves);
  }
}

// gtest runs SetUp before each test, so weights that one test leaves in the shared engine settings
// do not reach the next one.
class TuneOnGames : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings(engine.settings);
    initVcfLines();
    std::string log;
    tune::collectPositions(tune::findSgfFiles({GAMES}), set, log);
    // The count is exact: a record added to the directory needs a new number here. A failed
    // assertion in SetUp also keeps the test body from running.
    ASSERT_EQ(set.games, 3) << log;
    ASSERT_GT(set.positions.size(), 20u);
  }
  tune::PositionSet set;
};

// The fit rests on this: for any weights, a position's recorded terms give exactly what the
// engine's evaluation computes on the board.
TEST_F(TuneOnGames, LinearFormEqualsTheEngineEvaluation) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> weight(-1.0, 80.0);
  const std::vector<int> pairs = tune::fittedPairs();
  std::vector<tune::SgfGame> games;
  // Position::game indexes this vector, so the files have to be read in the order collectPositions
  // saw them, and a refused record must stop the test instead of shifting the indices.
  for (const std::string& file : tune::findSgfFiles({GAMES})) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    games.emplace_back();
    ASSERT_TRUE(tune::parseSgfGame(text.str(), games.back(), why));
  }
  for (int trial = 0; trial < 3; ++trial) {
    for (int p : pairs) engine.settings.params[p] = weight(random);
    // Independent draws break the ties between weights. The projection restores them, including
    // the copy that each pair below 64 has at EVAL_WEIGHT_TO_MOVE + p, before the two evaluations
    // are compared.
    tune::projectWeights(engine.settings.params, pairs);
    // These two are set after the projection and change with the trial: offsets 0, 5.5 and 11,
    // shape weights 0.25, 1.25 and 2.25.
    engine.settings.params[TEMPO_OFFSET] = 5.5 * trial;
    engine.settings.params[SHAPE_WEIGHT] = 0.25 + trial;
    for (const tune::Position& p : set.positions) {
      tune::loadGamePosition(games[p.game], p.stones);
      // The side to move is asked after loading, since it has to belong to the position now on the
      // board.
      const double expected = evaluatePosition(-sideToMove());
      EXPECT_NEAR(tune::ordinaryValue(set, p, engine.settings.params), expected, 1e-6)
          << "game " << p.game << " stones " << p.stones;
    }
  }
}

TEST_F(TuneOnGames, FitLowersTheLossAndMovesOnlyFittedWeights) {
  tune::FitOptions options;
  options.iterations = 300;
  options.holdout = 0.0;
  std::string log;
  const tune::FitReport r = tune::fitEvaluation(set, engine.settings.params, options, log);
  EXPECT_LT(r.trainAfter, r.trainBefore);
  std::vector<bool> fitted(PARAM_COUNT, false);
  for (int p : tune::fittedPairs()) {
    fitted[p] = true;
    // A pair below 64 may also move its copy in the to-move block. For 45, 54 and 55 the mark
    // stays false, so that copy must keep its default.
    if (p < 64) fitted[EVAL_WEIGHT_TO_MOVE + p] = p != 45 && p != 54 && p != 55;
  }
  for (int e = 0; e < PARAM_COUNT; ++e)
    if (!fitted[e]) {
      EXPECT_EQ(engine.settings.params[e], DEFAULT_PARAMS[e]) << e;
    }
}

TEST(Projection, BoundsTiesAndClassOrder) {
  double params[PARAM_COUNT];
  std::copy(DEFAULT_PARAMS.begin(), DEFAULT_PARAMS.end(), params);
  const std::vector<int> pairs = tune::fittedPairs();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> wild(-50.0, 150.0);
  for (int p : pairs) params[p] = wild(random);
  tune::projectWeights(params, pairs);
  for (int p : pairs) {
    EXPECT_GE(params[p], tune::MIN_FITTED_WEIGHT);
    EXPECT_LE(params[p], tune::MAX_FITTED_WEIGHT);
    if (p < 64) {
      EXPECT_EQ(params[EVAL_WEIGHT_TO_MOVE + p], params[p]) << p;
    }
  }
  // Equal weights pass, so the projection may merge two classes but not reverse them.
  for (auto [low, high] : tune::classOrder()) EXPECT_LE(params[low], params[high]) << low << " " << high;
  for (int e = 0; e < PARAM_COUNT; ++e) {
    // An entry may differ from its default if it is a fitted pair or the to-move copy of one:
    // EVAL_WEIGHT_TO_MOVE + 10 is excused just when 10 is in the list.
    const bool moved = std::find(pairs.begin(), pairs.end(), e) != pairs.end() ||
                       (e >= EVAL_WEIGHT_TO_MOVE && e < EVAL_WEIGHT_TO_MOVE + 64 &&
                        std::find(pairs.begin(), pairs.end(), e - EVAL_WEIGHT_TO_MOVE) != pairs.end());
    if (!moved) {
      EXPECT_EQ(params[e], DEFAULT_PARAMS[e]) << e;
    }
  }
}

}  // namespace
