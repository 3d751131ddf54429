// Whole games refereed against scripted engines (every way a game can end, the BOARD blocks an
// engine is sent) and one short real match of the engine against itself through the tool.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "game.h"
#include "openings.h"
#include "support/engine_process.h"

using namespace arena;

namespace {

std::string scripted(const std::string& mode, const std::string& points = "") {
  return std::string(ZEMBRIK_SCRIPTED_ENGINE) + " " + mode + " " + points;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A 5x5 board filled by these two lists has no five of either colour.
const char* const DRAW_BLACK = "0,0 0,3 1,2 1,3 2,0 2,2 2,3 2,4 3,0 3,1 3,4 4,0 4,1";
const char* const DRAW_WHITE = "0,1 0,2 0,4 1,0 1,1 1,4 2,1 3,2 3,3 4,2 4,3 4,4";
const char* const FAR_AWAY = "0,0 2,0 4,0 14,14 10,14 12,14";

TEST(ArenaGame, EveryEnding) {
  struct Case {
    const char* what;
    std::string black, white;
    int size;
    Rule rule;
    int winner;
    Ending ending;
  };
  const std::vector<Case> cases = {
      {"full board", scripted("play", DRAW_BLACK), scripted("play", DRAW_WHITE), 5, Rule::Free,
       EMPTY, Ending::FullBoard},
      {"five", scripted("play", "7,7 8,7 9,7 10,7 11,7"), scripted("play", FAR_AWAY), 15,
       Rule::Free, BLACK, Ending::Five},
      {"black's double three under Renju", scripted("raw", "5,7 6,7 7,5 7,6 7,7"),
       scripted("play", FAR_AWAY), 15, Rule::Renju, WHITE, Ending::Forbidden},
      {"black's overline under Renju", scripted("raw", "2,7 3,7 4,7 6,7 7,7 5,7"),
       scripted("play", FAR_AWAY), 15, Rule::Renju, WHITE, Ending::Forbidden},
      {"black's overline in free-style", scripted("raw", "2,7 3,7 4,7 6,7 7,7 5,7"),
       scripted("play", FAR_AWAY), 15, Rule::Free, BLACK, Ending::Five},
      {"white's overline under Renju", scripted("play", "0,0 2,0 4,0 14,14 10,14 12,14"),
       scripted("raw", "2,7 3,7 4,7 6,7 7,7 5,7"), 15, Rule::Renju, WHITE, Ending::Five},
      {"off the board", scripted("raw", "15,3"), scripted("play", FAR_AWAY), 15, Rule::Free,
       WHITE, Ending::OffBoard},
      {"on a stone", scripted("raw", "7,7 7,7"), scripted("play", FAR_AWAY), 15, Rule::Free,
       WHITE, Ending::Occupied},
      {"garbage", scripted("garbage"), scripted("play", FAR_AWAY), 15, Rule::Free, WHITE,
       Ending::Garbage},
      {"crash", scripted("play", "7,7 8,7"), scripted("crash"), 15, Rule::Free, BLACK,
       Ending::Crash},
      {"hung engine", scripted("hang"), scripted("play", FAR_AWAY), 15, Rule::Free, WHITE,
       Ending::NoReply},
  };
  for (const Case& c : cases) {
    GameSetup setup;
    setup.size = c.size;
    setup.rule = c.rule;
    setup.turnMs = 200;
    // Short for the hung engine, generous for the others on a loaded machine.
    setup.graceMs = c.ending == Ending::NoReply ? 300 : 5000;
    const EngineCommand black{"black", c.black}, white{"white", c.white};
    const GameResult r = playGame(setup, black, white, {});
    EXPECT_EQ(r.winner, c.winner) << c.what << ": " << r.detail;
    EXPECT_EQ(r.ending, c.ending) << c.what << ": " << r.detail;
    if (c.ending == Ending::FullBoard) {
      EXPECT_EQ(r.moves.size(), 25u);
    }
  }
}

// The position goes to an engine as a BOARD block with its own stones marked 1, the
// opponent's 2, in playing order: for the opening, and again at every restart.
TEST(ArenaGame, BoardBlocksForOpeningsAndRestarts) {
  TempDir dir;
  GameSetup setup;
  setup.opening = {{7, 7}, {8, 8}, {6, 8}};
  setup.restartChance = 1.0;
  setup.seed = 3;
  GameLogs logs;
  logs.whiteDialogue = dir.file("white.log");
  const GameResult r = playGame(setup, {"b", scripted("play", "5,5 5,6 5,7 5,8 5,9")},
                                {"w", scripted("play", "0,0 0,2 0,4 0,6 0,8")}, logs);
  EXPECT_EQ(r.winner, BLACK) << r.detail;
  const std::string dialogue = readText(logs.whiteDialogue);
  // White's first request: the opening, black's stones as the opponent's.
  EXPECT_NE(dialogue.find("> BOARD\n> 7,7,2\n> 8,8,1\n> 6,8,2\n> DONE\n"), std::string::npos)
      << dialogue;
  // Every later request is a restart: the whole game again, white's own stones marked 1.
  EXPECT_NE(dialogue.find("> 7,7,2\n> 8,8,1\n> 6,8,2\n> 0,0,1\n> 5,5,2\n"), std::string::npos)
      << dialogue;
  EXPECT_EQ(dialogue.find("TURN"), std::string::npos) << dialogue;
  const std::string sgf = gameSgf(setup, {"b", ""}, {"w", ""}, r, "restarts");
  EXPECT_NE(sgf.find(";B[hh]\n;W[ii]\n;B[gi]\n;W[aa]"), std::string::npos) << sgf;
  EXPECT_NE(sgf.find("RE[B+]"), std::string::npos) << sgf;
}

TEST(ArenaGame, OpeningsFileAndChecks) {
  TempDir dir;
  const std::string path =
      dir.write("openings.txt", "# two openings\n7,7 8,8 6,8\n\n-\n  7,7 7,8\r\n");
  std::vector<std::vector<Point>> openings;
  std::string error;
  ASSERT_TRUE(readOpenings(path, openings, error)) << error;
  ASSERT_EQ(openings.size(), 3u);
  EXPECT_EQ(openingText(openings[0]), "7,7 8,8 6,8");
  EXPECT_TRUE(openings[1].empty());
  EXPECT_FALSE(readOpenings(dir.write("bad.txt", "7,7 x\n"), openings, error));
  EXPECT_NE(error.find("bad.txt:1"), std::string::npos) << error;
  EXPECT_EQ(openingFault(15, Rule::Free, {{7, 7}, {7, 7}}), "7,7 is played twice");
  EXPECT_EQ(openingFault(9, Rule::Free, {{9, 0}}), "9,0 is off the board");
  EXPECT_EQ(openingFault(15, Rule::Renju, {{5, 7}, {0, 0}, {6, 7}, {0, 2}, {7, 5}, {0, 4},
                                           {7, 6}, {0, 6}, {7, 7}}),
            "7,7 is forbidden to black");
  int evaluation = 0;
  EXPECT_TRUE(evaluationOf("MESSAGE Nodes=19, Time=2ms, speed=9, depth=1-0, Evaluation=-54",
                           evaluation));
  EXPECT_EQ(evaluation, -54);
  EXPECT_FALSE(evaluationOf("MESSAGE Expected time=0ms", evaluation));
}

// One short real match through the tool: two games of one opening with colours swapped, no
// fault, records and summary written.
TEST(ArenaGame, ShortMatchAgainstTheEngine) {
  TempDir dir;
  const std::string openings = dir.write("openings.txt", "4,4 5,5 3,5\n");
  const std::string engine = std::string(ZEMBRIK_ENGINE_PATH);
  // A generous grace: a loaded machine may delay a reply, and timing is not what is tested here.
  const std::string command = std::string(ZEMBRIK_ARENA_PATH) + " --size 9 --rule 4 --turn 150" +
                              " --grace 10000" +
                              " --openings " + openings + " --out " + dir.file("out") +
                              " --quiet " + engine + " " + engine + " > " + dir.file("stdout");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readText(dir.file("stdout"));
  const std::string summary = readText(dir.file("out/summary.txt"));
  EXPECT_NE(summary.find(": 2 games"), std::string::npos) << summary;
  EXPECT_NE(summary.find("faults: 0 games"), std::string::npos) << summary;
  const std::string first = readText(dir.file("out/game-00001.sgf"));
  const std::string second = readText(dir.file("out/game-00002.sgf"));
  EXPECT_NE(first.find("PB[pbrain-zembrik-1]PW[pbrain-zembrik-2]"), std::string::npos) << first;
  EXPECT_NE(second.find("PB[pbrain-zembrik-2]PW[pbrain-zembrik-1]"), std::string::npos) << second;
  for (const std::string& sgf : {first, second})
    EXPECT_NE(sgf.find("SZ[9]RU[Renju]"), std::string::npos) << sgf;
  EXPECT_NE(first.find(";B[ee]\n;W[ff]\n;B[df]\n"), std::string::npos) << first;
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/game-00001-black-pbrain-zembrik-1.log")));
}

}  // namespace
