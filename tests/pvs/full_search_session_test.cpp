// The full-strength search as a manager or a board meets it: chosen by INFO search or by the
// settings file beside the executable, its progress lines, its proven scores as distances to
// five, and its N-best reply.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

const char* const READY_LINE = "MESSAGE Zembrik 5.1.3 is ready.";
constexpr int THINK_MS = 10000;

bool startsWith(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

struct Think {
  std::vector<std::string> messages;
  std::optional<std::string> reply;  // the move, or the N-best line's following move
  std::string nbest;                 // the ZBNBESTRESULT line, if any

  bool said(const std::string& prefix) const {
    for (const std::string& m : messages)
      if (startsWith(m, prefix)) return true;
    return false;
  }
};

// Sends a position as BOARD lines (own stones 1) and collects everything up to the move.
Think think(EngineProcess& brain, const std::vector<std::string>& stones) {
  brain.send("BOARD");
  for (const std::string& s : stones) brain.send(s);
  brain.send("DONE");
  Think t;
  for (;;) {
    const std::optional<std::string> line = brain.readLine(THINK_MS);
    if (!line) return t;
    if (startsWith(*line, "MESSAGE")) {
      t.messages.push_back(*line);
    } else if (startsWith(*line, "ZBNBESTRESULT")) {
      t.nbest = *line;
    } else {
      t.reply = line;
      return t;
    }
  }
}

// The entries of a ZBNBESTRESULT line: x, y, score, depth each.
std::vector<std::vector<int>> nbestEntries(const std::string& line) {
  std::vector<std::vector<int>> entries;
  std::istringstream in(line.substr(std::string("ZBNBESTRESULT ").size()));
  std::string item;
  while (std::getline(in, item, ';')) {
    std::vector<int> e(4);
    if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &e[0], &e[1], &e[2], &e[3]) == 4)
      entries.push_back(e);
  }
  return entries;
}

class FullSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain.started());
    ASSERT_EQ(brain.readLine(), READY_LINE);
    ASSERT_EQ(brain.ask("START 15"), "OK");
    brain.send("INFO timeout_turn 300");
    brain.send("INFO search 1");
  }
  EngineProcess brain;
};

// White's three on row 7 and Black's stones far away; the side to move's open four is a five
// three plies away, a four on the board a five one ply away.
TEST_F(FullSearch, ProvenScoresAreDistancesToFive) {
  ASSERT_TRUE(brain.send("ZBNBEST 2"));
  struct Case {
    std::vector<std::string> stones;
    std::string best;  // a move that reaches the five soonest
    int score;
  };
  const Case cases[] = {
      // Open four next: the five on the third ply.
      {{"6,7,1", "7,7,1", "8,7,1", "2,2,2", "2,12,2", "12,2,2"}, "", 20000 - 3},
      // A four on the board: the five on the first ply.
      {{"6,7,1", "7,7,1", "8,7,1", "9,7,1", "5,7,2", "2,2,2", "2,12,2", "12,2,2"}, "10,7", 20000 - 1},
  };
  for (const Case& c : cases) {
    const Think t = think(brain, c.stones);
    ASSERT_TRUE(t.reply.has_value());
    const auto entries = nbestEntries(t.nbest);
    ASSERT_EQ(entries.size(), 2u) << t.nbest;
    EXPECT_EQ(entries[0][2], c.score) << t.nbest;
    if (!c.best.empty()) {
      EXPECT_EQ(*t.reply, c.best);
    }
    EXPECT_TRUE(t.said("MESSAGE pvs depth")) << "progress lines name the search";
  }
}

// Every entry of the list comes from one depth, best first; slots the root cannot fill are
// written in the reply's form for an empty slot, so the reply always has N entries.
TEST_F(FullSearch, NBestListsComeFromOneDepthAndHaveExactlyNEntries) {
  ASSERT_TRUE(brain.send("ZBNBEST 4"));
  const std::vector<std::string> opening = {"7,7,2", "8,8,1", "7,8,2"};
  Think t = think(brain, opening);
  ASSERT_TRUE(t.reply.has_value());
  auto entries = nbestEntries(t.nbest);
  ASSERT_EQ(entries.size(), 4u) << t.nbest;
  for (size_t i = 1; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i][3], entries[0][3]) << t.nbest;
    EXPECT_LE(entries[i][2], entries[i - 1][2]) << t.nbest;
  }
  EXPECT_EQ(std::to_string(entries[0][0]) + "," + std::to_string(entries[0][1]), *t.reply);

  // A 5x5 board with one stone has at most 24 moves: the rest of 30 slots stay empty.
  ASSERT_EQ(brain.ask("START 5"), "OK");
  brain.send("ZBNBEST 30");
  t = think(brain, {"2,2,2"});
  entries = nbestEntries(t.nbest);
  ASSERT_EQ(entries.size(), 30u) << t.nbest;
  EXPECT_NE(t.nbest.find("-1,0,-20000,0;"), std::string::npos) << t.nbest;
}

// Helpers search beside the main search; YXSTOP ends them all and the main search answers at
// once with a legal move, game after game.
TEST_F(FullSearch, HelperThreadsStopAtYxstop) {
  brain.send("INFO thread_num 4");
  brain.send("INFO timeout_turn 60000");
  for (int game = 0; game < 3; ++game) {
    ASSERT_EQ(brain.ask("START 15"), "OK");
    brain.send("BOARD");
    for (const char* stone : {"7,7,2", "8,8,1", "7,8,2", "9,9,1"}) brain.send(stone);
    brain.send("DONE");
    std::optional<std::string> line;
    // The search runs once its first depth is reported.
    do line = brain.readLine(THINK_MS);
    while (line && !startsWith(*line, "MESSAGE pvs depth"));
    ASSERT_TRUE(line.has_value());
    brain.send("YXSTOP");
    const auto move = parseMove(brain.readReply(THINK_MS));
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE(move->first >= 0 && move->first < 15 && move->second >= 0 && move->second < 15);
  }
}

TEST(FullSearchSettingsFile, TheFileBesideTheExecutableChoosesTheSearch) {
  if (!engineIsNative()) GTEST_SKIP() << "the engine is copied as a Linux file";
  TempDir dir;
  dir.write("zembrik.ini", "# settings for managers that pass none\nsearch = 1\n\nnot a setting\n");
  EngineProcess brain({}, dir.copyEngine());
  ASSERT_TRUE(brain.started());
  EXPECT_EQ(brain.readLine(), "MESSAGE zembrik.ini line 4 skipped: not \"key value\".");
  ASSERT_EQ(brain.readLine(), READY_LINE);
  ASSERT_EQ(brain.ask("START 15"), "OK");
  brain.send("INFO timeout_turn 200");
  Think t = think(brain, {"7,7,2"});
  EXPECT_TRUE(t.said("MESSAGE pvs")) << "the settings file selects the full-strength search";
  ASSERT_TRUE(t.reply.has_value());
  // INFO search 0 goes back to the classic search.
  brain.send("INFO search 0");
  t = think(brain, {"7,7,2", "8,8,1"});
  EXPECT_FALSE(t.said("MESSAGE pvs"));
  EXPECT_TRUE(t.said("MESSAGE Expected time="));
}

}  // namespace
