// Whole games on 15 x 15: the engine against itself under each rule set, and a short match
// against its own one-ply chooser. Every move passes the referee's checks (on the board, on an
// empty point, never forbidden to the first player under Renju unless it is the only block of a
// five, no five in one missed, no lone five threat left open) and every game ends in a five of
// the rule set or a full board.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine_state.h"
#include "protocol/settings.h"
#include "support/game_play.h"

namespace {

constexpr int BOARD = 15;
// Small enough that a game takes a fraction of a second, large enough for real play.
constexpr int64_t SELF_PLAY_NODES = 2000;
// At 2000 and 3000 nodes the search loses one of the match games below (it walks into a
// lost position it does not see in time); at 5000 and at 10000 it wins all of them.
constexpr int64_t MATCH_NODES = 5000;

using Stones = std::vector<std::pair<int, int>>;

struct Opening {
  const char* name;
  Stones stones;
};

// Short fixed openings: the games differ from the first search on.
const std::vector<Opening>& openings() {
  static const std::vector<Opening> list = {
      {"diagonal", {{7, 7}, {8, 8}}},
      {"indirect", {{7, 7}, {8, 6}, {6, 9}}},
      {"off-centre", {{5, 9}, {6, 9}, {7, 10}}},
  };
  return list;
}

const char* ruleName(int rule) {
  switch (rule) {
    case RULE_FREE: return "free";
    case RULE_EXACT_FIVE: return "exact";
    default: return "renju";
  }
}

const char* winnerName(int winner) {
  return winner == 1 ? "first player" : winner == -1 ? "second player" : "nobody (full board)";
}

// Built-in settings: the whole board as the window, generous time.
class SelfPlay : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { resetSettings(engine.settings); }
};

TEST_P(SelfPlay, EveryGameEndsInAFiveOrAFullBoardWithLegalMovesOnly) {
  const int rule = GetParam();
  for (const Opening& opening : openings()) {
    SCOPED_TRACE(std::string(ruleName(rule)) + ", opening " + opening.name);
    const GameOutcome game =
        playGame(BOARD, rule, opening.stones, Player::Search, Player::Search, SELF_PLAY_NODES);
    EXPECT_EQ(game.fault, "") << game.record;
    EXPECT_EQ(game.errors, "");
    EXPECT_TRUE(game.winner != 0 || game.moves == BOARD * BOARD);
    std::printf("self-play %-5s %-10s: %s wins after %d moves\n", ruleName(rule), opening.name,
                winnerName(game.winner), game.moves);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, SelfPlay,
                         ::testing::Values(RULE_FREE, RULE_EXACT_FIVE, RULE_RENJU),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(ruleName(info.param));
                         });

// The searching engine against the chooser it falls back on, colours alternating, from an
// empty board: the search must win every game.
TEST(Match, SearchBeatsTheOnePlyChooser) {
  resetSettings(engine.settings);
  struct MatchGame {
    int rule;
    bool searchFirst;
  };
  const MatchGame games[] = {
      {RULE_FREE, true},  {RULE_FREE, false},       {RULE_RENJU, true},
      {RULE_RENJU, false}, {RULE_EXACT_FIVE, true}, {RULE_EXACT_FIVE, false},
  };
  int searchWins = 0, quickWins = 0, draws = 0;
  for (const MatchGame& g : games) {
    SCOPED_TRACE(std::string(ruleName(g.rule)) +
                 (g.searchFirst ? ", search first" : ", search second"));
    const Player first = g.searchFirst ? Player::Search : Player::Quick;
    const Player second = g.searchFirst ? Player::Quick : Player::Search;
    const GameOutcome game = playGame(BOARD, g.rule, {}, first, second, MATCH_NODES);
    EXPECT_EQ(game.fault, "") << game.record;
    EXPECT_EQ(game.errors, "");
    const int searchColour = g.searchFirst ? 1 : -1;
    EXPECT_EQ(game.winner, searchColour) << "after " << game.moves << " moves: " << game.record;
    if (game.winner == searchColour) {
      ++searchWins;
    } else if (game.winner == 0) {
      ++draws;
    } else {
      ++quickWins;
    }
    const char* winner = game.winner == searchColour ? "search" : game.winner == 0 ? "nobody" : "quick";
    std::printf("match %-5s search %s: %s wins after %d moves\n", ruleName(g.rule),
                g.searchFirst ? "first " : "second", winner, game.moves);
  }
  std::printf("match score: search %d, quick %d, draws %d\n", searchWins, quickWins, draws);
  ::testing::Test::RecordProperty("search_wins", searchWins);
  ::testing::Test::RecordProperty("quick_wins", quickWins);
  ::testing::Test::RecordProperty("draws", draws);
}

}  // namespace
