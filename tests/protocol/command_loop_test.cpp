// The command loop in-process, for the state it keeps that the protocol does not show: the
// rule flags, the N-best count and the BOARD ordering. Only commands that start no think.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_state.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"

namespace {

// Runs the command loop over `input` as its standard input; returns its exit status.
int runLines(const std::string& input) {
  // The stream reads straight from this copy, so the copy has to outlive it; closing the stream
  // before returning ensures that. A failed open returns -1, which cannot pass for the exit status
  // 0 that the tests expect.
  std::string buffer = input;
  std::FILE* in = fmemopen(buffer.data(), buffer.size(), "r");
  if (in == nullptr) return -1;
  const int status = commandLoop(in);
  std::fclose(in);
  return status;
}

// The engine is one global object that keeps its state from test to test, so the record, board
// size, N-best count and rule flags are reset here along with the settings. A board size of 0
// stands until a test starts a board.
class CommandLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings(engine.settings);
    engine.game.recordLength = 0;
    engine.game.boardSize = 0;
    engine.game.nbestCount = 0;
    ctx().board.exactFiveRule = 0;
    ctx().board.renjuRule = 0;
    engine.stop.thinking.store(false);
  }
};

TEST_F(CommandLoop, OnlyTheCommandWordIsCaseFolded) {
  EXPECT_EQ(runLines("start 15\ninfo rule 1\nINFO Rule 4\nInfo timeout_turn 0\n"), 0);
  EXPECT_EQ(engine.game.boardSize, 15);
  EXPECT_EQ(ctx().board.exactFiveRule, 1);
  EXPECT_EQ(ctx().board.renjuRule, 0);
  // A zero does not stay zero: it is stored as 200, while the 1 read in a later test is kept as 1.
  EXPECT_EQ(engine.settings.timeoutTurn, 200);
}

TEST_F(CommandLoop, StartClearsExactFiveOnlyAndEmptiesTheRecordEvenWhenRefused) {
  ctx().board.exactFiveRule = 1;
  ctx().board.renjuRule = 1;
  engine.game.boardSize = 15;
  engine.game.recordLength = 3;
  // Size 4 is refused, so the board stays at 15, yet the record and the exact-five flag are
  // already cleared by then.
  runLines("START 4\n");
  EXPECT_EQ(ctx().board.exactFiveRule, 0);
  EXPECT_EQ(ctx().board.renjuRule, 1);
  EXPECT_EQ(engine.game.recordLength, 0);
  EXPECT_EQ(engine.game.boardSize, 15);

  ctx().board.exactFiveRule = 1;
  engine.game.recordLength = 3;
  // Unequal sides are refused before anything is touched, unlike the refused START above; 12,12 is
  // square and acts as a full start.
  runLines("RECTSTART 10,12\n");
  EXPECT_EQ(ctx().board.exactFiveRule, 1);
  EXPECT_EQ(engine.game.recordLength, 3);
  runLines("RECTSTART 12,12\n");
  EXPECT_EQ(ctx().board.exactFiveRule, 0);
  EXPECT_EQ(engine.game.recordLength, 0);
  EXPECT_EQ(engine.game.boardSize, 12);
}

TEST_F(CommandLoop, NbestCountIsClampedAndNeedsANumber) {
  const std::vector<std::pair<std::string, int>> steps = {
      {"ZBNBEST 3", 3}, {"ZBNBEST", 3}, {"ZBNBEST x", 3}, {"ZBNBEST 401", 400},
      {"ZBNBEST 99999999999", 400}, {"ZBNBEST -2", -2}, {"zbnbest 0", 0}};
  // Each step runs on the count left by the one before, so the order matters: the missing and the
  // non-numeric argument must both leave the 3 in place. Only the upper end is clamped in these
  // steps, as -2 is stored unchanged.
  for (const auto& [line, count] : steps) {
    runLines(line + "\n");
    EXPECT_EQ(engine.game.nbestCount, count) << line;
  }
}

TEST_F(CommandLoop, InfoWithoutAnIntegerValueIsIgnored) {
  runLines("INFO timeout_turn abc\nINFO time_left\nINFO timeout_turn 1.5e3\nINFO time_left -7\n");
  EXPECT_EQ(engine.settings.timeoutTurn, 1);  // "%lld" reads the 1 of 1.5e3
  EXPECT_EQ(engine.settings.timeLeft, -7);
}

TEST_F(CommandLoop, EndStopsReadingAndEndOfInputEndsTheLoop) {
  EXPECT_EQ(runLines("START 15\nEND\nSTART 7\n"), 0);
  EXPECT_EQ(engine.game.boardSize, 15);
  EXPECT_EQ(runLines("START 9"), 0);  // last line without a newline still counts
  EXPECT_EQ(engine.game.boardSize, 9);
  EXPECT_EQ(runLines(""), 0);
}

TEST_F(CommandLoop, TakebackAndRestartKeepTheBoard) {
  runLines("START 15\n");
  engine.game.gameRecord[0] = 7 + 20 * 7;
  engine.game.recordLength = 1;
  // The second TAKEBACK meets an empty record and must leave the length at 0, not take it to -1.
  runLines("TAKEBACK\nTAKEBACK\n");
  EXPECT_EQ(engine.game.recordLength, 0);
  engine.game.recordLength = 1;
  ctx().board.exactFiveRule = 1;
  runLines("RESTART\n");
  EXPECT_EQ(engine.game.recordLength, 0);
  EXPECT_EQ(engine.game.boardSize, 15);
  EXPECT_EQ(ctx().board.exactFiveRule, 1);
}

TEST_F(CommandLoop, RefusedBoardBlocksLeaveTheRecordEmpty) {
  runLines("START 15\n");
  engine.game.recordLength = 2;
  // Two stones of one colour and none of the other fit no order of play. The next block has one of
  // each, so its counts are fine and the repeated point 7,7 is what gets it refused.
  runLines("BOARD\n7,7,1\n8,8,1\nDONE\n");
  EXPECT_EQ(engine.game.recordLength, 0);
  engine.game.recordLength = 2;
  runLines("BOARD\n7,7,1\n7,7,2\ndone\n");
  EXPECT_EQ(engine.game.recordLength, 0);
  runLines("BOARD\n7,7,1\n");  // input ends inside the block: nothing is played
  EXPECT_FALSE(engine.stop.thinking.load());
}

TEST(NewGame, DrawsTheKeysInOrderAndZeroesTheWholeTable) {
  // Fill both slots of buckets at both ends and around the middle of the table.
  TTBucket* buckets = engine.table.buckets;
  const std::size_t last = TT_BUCKETS - 1;
  engine.game.recordLength = 0;
  for (std::size_t b : {std::size_t{0}, std::size_t{1}, TT_BUCKETS / 2 - 1, TT_BUCKETS / 2, last}) {
    ctx().search.positionHash = (uint64_t{0x1234} << 32) | b;
    storeTable(10, 5, BOUND_EXACT, 5.0, 0);
    storeTable(10, 77, BOUND_EXACT, 1.0, 0);  // lower priority: slot 1
    // Confirms that the store reached this bucket; otherwise the zeros checked after newGame()
    // would prove nothing.
    ASSERT_EQ(unpackEntry(0, buckets[b].slot[1].data).move, 77);
  }
  // Seeding must come right before newGame(), because the keys are compared with a generator
  // started by hand from the same seed.
  seedRandom(MAIN_THREAD_SEED);
  newGame();
  for (std::size_t b : {std::size_t{0}, std::size_t{1}, TT_BUCKETS / 2 - 1, TT_BUCKETS / 2, last}) {
    EXPECT_EQ(buckets[b].slot[0].check, 0u) << b;
    EXPECT_EQ(buckets[b].slot[0].data, 0u) << b;
    EXPECT_EQ(buckets[b].slot[1].data, 0u) << b;
  }
  // The same generator run by hand: five draws per key, colour 0 first, slots 0..400.
  uint32_t state = MAIN_THREAD_SEED;
  auto draw = [&state]() -> uint64_t {
    state = state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return (state >> 16) & 32767u;
  };
  for (int colour = 0; colour < 2; ++colour) {
    for (int slot = 0; slot < ZOBRIST_SLOTS; ++slot) {
      // Each draw gives 15 bits, so the first four fill bits 0 to 59 and the fifth supplies only
      // the top four, its other bits being shifted out. Separate statements fix the order of the
      // draws, which a single expression would leave open.
      uint64_t key = draw();
      key ^= draw() << 15;
      key ^= draw() << 30;
      key ^= draw() << 45;
      key ^= draw() << 60;
      ASSERT_EQ(engine.table.zobristKeys[colour][slot], key) << colour << " " << slot;
    }
  }
}

// Works on a local zeroed record, so these tests need no engine reset. The returned vector is as
// long as the record, hence empty when the stones are refused.
std::vector<int> ordered(const std::vector<BoardStone>& stones, bool* fits = nullptr) {
  GameRecord game{};
  const bool ok = orderBoardStones(stones.data(), static_cast<int>(stones.size()), game);
  if (fits != nullptr) *fits = ok;
  return std::vector<int>(game.gameRecord, game.gameRecord + game.recordLength);
}

constexpr int code(int x, int y) { return x + 20 * y; }

TEST(BoardOrder, FirstPlayerTakesTheEvenIndexesEachColourInLineOrder) {
  // Equal counts: the engine moved first.
  EXPECT_EQ(ordered({{code(7, 7), true}, {code(8, 8), false}}),
            (std::vector<int>{code(7, 7), code(8, 8)}));
  // The lines are swapped but the result is the same: the counts per colour decide who moved
  // first, not which line comes first.
  EXPECT_EQ(ordered({{code(8, 8), false}, {code(7, 7), true}}),
            (std::vector<int>{code(7, 7), code(8, 8)}));
  // One opponent stone more: the opponent moved first.
  EXPECT_EQ(ordered({{code(7, 7), false}, {code(8, 8), true}, {code(9, 9), false}}),
            (std::vector<int>{code(7, 7), code(8, 8), code(9, 9)}));
  // The opponent has three stones to the engine's two, so it takes indexes 0, 2 and 4 with x = 1,
  // 2, 5, and the engine takes 1 and 3 with x = 3, 4.
  EXPECT_EQ(ordered({{code(1, 0), false}, {code(2, 0), false}, {code(3, 0), true},
                     {code(4, 0), true}, {code(5, 0), false}}),
            (std::vector<int>{code(1, 0), code(3, 0), code(2, 0), code(4, 0), code(5, 0)}));
  EXPECT_TRUE(ordered({}).empty());
}

// It is the engine's turn, so the opponent may have as many stones as the engine or one more. The
// cases here are two ahead for the engine, one ahead for the engine, and two ahead for the
// opponent.
TEST(BoardOrder, OtherCountsFitNoOrder) {
  bool fits = true;
  EXPECT_TRUE(ordered({{code(7, 7), true}, {code(8, 8), true}}, &fits).empty());
  EXPECT_FALSE(fits);
  EXPECT_TRUE(ordered({{code(7, 7), true}}, &fits).empty());
  EXPECT_FALSE(fits);
  EXPECT_TRUE(ordered({{code(7, 7), false}, {code(8, 8), false}}, &fits).empty());
  EXPECT_FALSE(fits);
}

}  // namespace
