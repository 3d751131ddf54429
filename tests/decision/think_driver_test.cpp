// The working window of a think and the move it plays.

#include "decision/think_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_state.h"

namespace {

GameRecord recordOf(int boardSize, const std::vector<std::pair<int, int>>& stones) {
  GameRecord game{};
  game.boardSize = boardSize;
  for (const auto& [x, y] : stones) game.gameRecord[game.recordLength++] = x + 20 * y;
  return game;
}

struct WindowCase {
  const char* name;
  int boardSize;
  std::vector<std::pair<int, int>> stones;
  Window expected;
};

TEST(ChooseWindow, CropsAroundTheStonesAndSquaresTheBox) {
  const std::vector<WindowCase> cases = {
      // Box x 3..13, y 3..12: one step on the low side of y.
      {"two stones in the middle", 15, {{7, 7}, {9, 8}}, {3, 2, 11}},
      {"lone stone in the middle", 15, {{7, 7}}, {3, 3, 9}},
      {"corner stone", 15, {{0, 0}}, {0, 0, 5}},
      {"far corner stone", 15, {{14, 14}}, {10, 10, 5}},
      // y 0..4 grows on the high side only: y0 is already 0.
      {"two top corners", 15, {{0, 0}, {14, 0}}, {0, 0, 15}},
      // y 3..11 grows low, high, low, high, low to y0 = 0, then high twice more.
      {"row across a 20-board", 20, {{5, 7}, {12, 7}}, {1, 0, 16}},
      {"column across a 20-board", 20, {{7, 5}, {7, 12}}, {0, 1, 16}},
      // y 9..14: the high side is at the edge, so every step grows the low side.
      {"along the bottom edge", 15, {{5, 13}, {9, 13}}, {1, 2, 13}},
      {"small board", 5, {{2, 2}}, {0, 0, 5}},
  };
  for (const WindowCase& c : cases) {
    const Window w = chooseWindow(recordOf(c.boardSize, c.stones), 0);
    EXPECT_EQ(w.x0, c.expected.x0) << c.name;
    EXPECT_EQ(w.y0, c.expected.y0) << c.name;
    EXPECT_EQ(w.size, c.expected.size) << c.name;
  }
}

TEST(ChooseWindow, NonzeroStaticMeansTheWholeBoard) {
  for (int staticWindow : {1, -1}) {
    const Window w = chooseWindow(recordOf(15, {{0, 0}}), staticWindow);
    EXPECT_EQ(w.x0, 0);
    EXPECT_EQ(w.y0, 0);
    EXPECT_EQ(w.size, 15);
  }
}

TEST(PlayMove, RecordsTheMoveAndLowersThinking) {
  GameRecord& game = engine.game;
  game.recordLength = 1;
  game.gameRecord[0] = 7 + 20 * 7;
  engine.stop.thinking.store(true);
  playMove(3, 12);
  EXPECT_EQ(game.recordLength, 2);
  EXPECT_EQ(game.gameRecord[1], 3 + 20 * 12);
  EXPECT_FALSE(engine.stop.thinking.load());
  // A full record takes no more moves.
  game.recordLength = MAX_RECORD;
  engine.stop.thinking.store(true);
  playMove(0, 0);
  EXPECT_EQ(game.recordLength, MAX_RECORD);
  EXPECT_FALSE(engine.stop.thinking.load());
}

}  // namespace
