// Several search threads as a board GUI asks for them (INFO thread_num): every count plays legal
// moves, a count may change between games and between moves of one game, and YXSTOP stops every
// thread at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "support/engine_process.h"

namespace {

using Point = std::pair<int, int>;

constexpr int BOARD = 15;
// Generous bound for a think that has been told to stop.
constexpr int STOPPED_THINK_MS = 3000;

std::string text(const Point& p) { return std::to_string(p.first) + "," + std::to_string(p.second); }

// Reads up to the move; the summary line's node count goes to `nodes`.
std::optional<Point> readMove(EngineProcess& brain, long long& nodes, int timeoutMs = REPLY_TIMEOUT_MS) {
  for (;;) {
    const std::optional<std::string> line = brain.readLine(timeoutMs);
    if (!line) return {};
    long long n = 0;
    if (std::sscanf(line->c_str(), "MESSAGE Nodes=%lld,", &n) == 1) nodes = n;
    if (line->rfind("MESSAGE", 0) == 0) continue;
    return parseMove(line);
  }
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain.started());
    ASSERT_TRUE(brain.readLine().has_value());
  }

  // Plays `moves` moves of a game against a fixed sequence of replies, checking each move.
  void playMoves(std::set<Point>& taken, int moves) {
    for (int i = 0; i < moves; ++i) {
      long long nodes = 0;
      Point opponent{-1, -1};
      for (int k = 0; k < BOARD * BOARD; ++k) {
        const Point p{(3 + 5 * k) % BOARD, (2 + 7 * k) % BOARD};
        if (!taken.count(p)) {
          opponent = p;
          break;
        }
      }
      taken.insert(opponent);
      brain.send("TURN " + text(opponent));
      const std::optional<Point> move = readMove(brain, nodes);
      ASSERT_TRUE(move.has_value()) << "no move " << i;
      ASSERT_TRUE(move->first >= 0 && move->first < BOARD && move->second >= 0 && move->second < BOARD);
      ASSERT_TRUE(taken.insert(*move).second) << text(*move) << " is taken";
    }
  }

  EngineProcess brain;
};

}  // namespace

TEST_F(Threads, CountsChangeBetweenGamesAndBetweenMoves) {
  brain.send("INFO timeout_turn 120");
  for (const char* counts : {"2", "4", "1"}) {
    SCOPED_TRACE(std::string("thread_num ") + counts);
    ASSERT_EQ(brain.ask("START " + std::to_string(BOARD)), "OK");
    brain.send(std::string("INFO thread_num ") + counts);
    std::set<Point> taken;
    playMoves(taken, 3);
    brain.send("INFO thread_num 3");  // mid-game: the next think takes it
    playMoves(taken, 2);
    brain.send("INFO thread_num 0");  // 0 means one thread
    playMoves(taken, 1);
  }
}

TEST_F(Threads, NodeLimitCountsEveryThread) {
  ASSERT_EQ(brain.ask("START " + std::to_string(BOARD)), "OK");
  brain.send("INFO thread_num 2");
  brain.send("INFO max_node 30000");
  brain.send("INFO timeout_turn 60000");
  std::set<Point> taken{{7, 7}};
  brain.sendRaw("BOARD\n7,7,2\nDONE\n");
  long long nodes = 0;
  const std::optional<Point> move = readMove(brain, nodes, 60000);
  ASSERT_TRUE(move.has_value());
  // All threads together stop near the limit: the helpers add their nodes in small batches.
  EXPECT_GE(nodes, 30000);
  EXPECT_LT(nodes, 30000 + 4 * 1024 + 1000);
}

TEST_F(Threads, YxstopEndsAFourThreadThinkAtOnce) {
  ASSERT_EQ(brain.ask("START " + std::to_string(BOARD)), "OK");
  brain.send("INFO thread_num 4");
  brain.send("INFO timeout_turn 100000");
  brain.sendRaw("BOARD\n7,7,1\n8,8,2\n7,8,1\n8,7,2\nDONE\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const auto start = std::chrono::steady_clock::now();
  brain.send("YXSTOP");
  long long nodes = 0;
  const std::optional<Point> move = readMove(brain, nodes, STOPPED_THINK_MS);
  ASSERT_TRUE(move.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(STOPPED_THINK_MS));
  EXPECT_GT(nodes, 0);
  // The engine is idle again and answers at once.
  EXPECT_TRUE(isAboutLine(brain.ask("ABOUT")));
}
