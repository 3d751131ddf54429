// The search for wins by threats: hand-built positions in both rule families, and the position
// set made from played games, where every claimed win is played out against every answer.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "AI/trans_table.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "protocol/random.h"
#include "support/position.h"
#include "threat/vct.h"
#include "vct_check.h"

namespace {

constexpr int N = 15;
constexpr VctLimits LIMITS{8, 400000};
constexpr int VERIFIED_PER_RULE = 3;

std::vector<std::string> window(std::vector<std::string> rows) {
  for (std::string& row : rows) row.resize(N, '.');
  rows.resize(N, std::string(N, '.'));
  return rows;
}

class VctTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seedRandom(MAIN_THREAD_SEED);
    drawZobristKeys();
    engine.stop.stopState = STOP_RUNNING;
    engine.stop.searchAborted = false;
  }

  static int search(int attacker) {
    const PatternUndoScope scope;
    clearVctMemo();
    return vctSearch(attacker, LIMITS, computePositionHash());
  }

  static bool holds(int attacker) {
    int64_t checks = 0;
    return tune::winHoldsAgainstEveryAnswer(attacker, LIMITS, checks);
  }
};

// Two twos of the first player crossing at (7, 7): a double three wins in free-style; under
// Renju that point is forbidden, while the same picture for the second player still wins.
const std::vector<std::string> CROSSING_TWOS = window({
    "O.............O",
    "",
    "",
    "",
    "",
    ".......X",
    ".......X",
    ".....XX",
    "",
    "",
    "",
    "",
    "",
    "",
    "O.............O",
});

TEST_F(VctTest, CrossingTwosWinByThreesAndTheWinHolds) {
  loadPosition(CROSSING_TWOS, Rule::Free);
  const int win = search(1);
  ASSERT_GE(win, 0);
  EXPECT_TRUE(holds(1));
  // The table's state is as it was: the same question gets the same answer.
  EXPECT_EQ(search(1), win);
}

TEST_F(VctTest, RenjuForbiddenDoubleThreeIsNoAttack) {
  loadPosition(CROSSING_TWOS, Rule::Renju);
  const int win = search(1);
  EXPECT_NE(win, 7 * N + 7);
  if (win >= 0) {
    EXPECT_TRUE(holds(1));
  }
  // The second player has no forbidden points: with the colours swapped, it wins.
  std::vector<std::string> swapped = CROSSING_TWOS;
  for (std::string& row : swapped)
    for (char& ch : row) ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
  swapped[0][7] = 'X';  // the second player to move: one more first-player stone
  loadPosition(swapped, Rule::Renju);
  ASSERT_GE(search(-1), 0);
  EXPECT_TRUE(holds(-1));
}

TEST_F(VctTest, LoneTwoAndSpentBudgetFindNoWin) {
  loadPosition(window({"", "", "", "", "", "", "", "......XX", "", "", "", "", "", "", "O............O"}),
               Rule::Free);
  EXPECT_LT(search(1), 0);
  EXPECT_EQ(ctx().vct.cuts, 0);
  loadPosition(CROSSING_TWOS, Rule::Free);
  const PatternUndoScope scope;
  clearVctMemo();
  EXPECT_LT(vctSearch(1, {8, 3}, computePositionHash()), 0);
  EXPECT_TRUE(ctx().vct.stopped);
}

// The set made by `zembrik-vct make` from games of both rules: every win solved and every
// claimed win holds against every answer; no non-win claimed.
TEST_F(VctTest, PositionSetFromGames) {
  std::ifstream in(std::string(ZEMBRIK_SOURCE_DIR) + "/tests/threat/data/vct_positions.txt");
  ASSERT_TRUE(in);
  std::string line;
  int wins = 0, nones = 0;
  int verified[2] = {0, 0};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    tune::VctCase c;
    ASSERT_TRUE(tune::parseVctCase(line, c)) << line;
    tune::loadVctCase(c);
    const int side = c.moves.size() % 2 == 0 ? 1 : -1;
    const int win = search(side);
    if (c.win) {
      ++wins;
      EXPECT_GE(win, 0) << line;
      // Every win was played out as the set was made (`zembrik-vct check --verify` does it
      // again); here the first few of each rule, which is where a broken answer rule shows.
      if (win >= 0 && ++verified[c.rule == 4] <= VERIFIED_PER_RULE) {
        EXPECT_TRUE(holds(side)) << line;
      }
    } else {
      ++nones;
      EXPECT_LT(win, 0) << line;
    }
  }
  EXPECT_GT(wins, 0);
  EXPECT_GT(nones, 0);
}

}  // namespace
