// The engine under a board GUI that introduces itself with YXSHOWINFO: its command sequences
// replayed through the real binary, as the GUI sends them (in lower case), with every reply
// checked; and the tournament manager's behaviour next to it where the two differ.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/engine_process.h"

namespace {

const char* const READY_LINE = "MESSAGE Zembrik 5.1.3 is ready.";
constexpr int BOARD = 15;
// A think of the GUI's tests: min(time_left / 15, 300) - 100 ms.
constexpr int TURN_MS = 300;

using Point = std::pair<int, int>;
// A stone line of the GUI: x, y and the colour (1 the engine's, 2 the opponent's).
struct Stone {
  int x, y, colour;
};
using Position = std::vector<Stone>;

std::string text(const Point& p) {
  return std::to_string(p.first) + "," + std::to_string(p.second);
}

bool startsWith(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

// The engine (colour 1, Black, to move) has the four 5,7-8,7 and a stone on 10,7; the
// opponent's stone on 4,7 closes the four, so that 9,7 makes six in a row: a win in free-style,
// none under exactly five, and a forbidden overline under Renju.
const Position OVERLINE = {{5, 7, 1},  {6, 7, 1}, {7, 7, 1},  {8, 7, 1},  {10, 7, 1},
                           {4, 7, 2},  {0, 0, 2}, {2, 0, 2},  {0, 14, 2}, {14, 14, 2}};
// The engine (Black, to move) has the open four 5,7-8,7: 4,7 and 9,7 both win.
const Position OPEN_FOUR = {{5, 7, 1}, {6, 7, 1}, {7, 7, 1},  {8, 7, 1},
                            {0, 0, 2}, {2, 0, 2}, {0, 14, 2}, {14, 14, 2}};
// A quiet middle game, the engine to move.
const Position QUIET = {{8, 8, 1}, {7, 7, 2}, {7, 8, 2}, {9, 6, 1}, {6, 9, 2}};

// What one request printed: the lines before its move, and the move.
struct Reply {
  std::vector<std::string> lines;
  std::optional<Point> move;

  bool has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  int countStarting(const std::string& prefix) const {
    int count = 0;
    for (const std::string& l : lines) count += startsWith(l, prefix) ? 1 : 0;
    return count;
  }
  // "depth=a-b" of the summary line: a; 0 without a summary.
  int depth() const {
    for (const std::string& l : lines) {
      const size_t at = l.find("depth=");
      if (startsWith(l, "MESSAGE Nodes=") && at != std::string::npos) return std::stoi(l.substr(at + 6));
    }
    return 0;
  }
  // The summary line without its time and speed, which vary from run to run.
  std::string summaryFigures() const {
    for (const std::string& l : lines)
      if (startsWith(l, "MESSAGE Nodes=")) return l.substr(0, l.find(", Time=")) + l.substr(l.find(", depth="));
    return "";
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "  " + l + "\n";
  return all;
}

class GuiSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain.started());
    ASSERT_EQ(brain.readLine(), READY_LINE);
  }

  void send(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(brain.send(line));
  }

  // Sends ABOUT and returns every line printed before its answer.
  std::vector<std::string> linesBeforeAbout() {
    brain.send("ABOUT");
    std::vector<std::string> lines;
    for (;;) {
      const std::optional<std::string> line = brain.readLine();
      if (!line) {
        ADD_FAILURE() << "no answer to ABOUT after:\n" << joined(lines);
        return lines;
      }
      if (isAboutLine(line)) return lines;
      lines.push_back(*line);
    }
  }

  // The GUI's start-up: detail switch, YXSHOWINFO (answered with the bounds of its settings
  // dialogs), START and the settings; none of the settings is answered.
  void startUp(int rule, bool detail = false, const std::vector<std::string>& extra = {}) {
    send({std::string("info show_detail ") + (detail ? "1" : "0"), "yxshowinfo"});
    const std::optional<std::string> threads = brain.readLine();
    int maxThreads = 0;
    ASSERT_TRUE(threads && std::sscanf(threads->c_str(), "MESSAGE INFO MAX_THREAD_NUM %d", &maxThreads) == 1)
        << threads.value_or("(nothing)");
    EXPECT_GE(maxThreads, 1);
    // The table's 256 MiB are 2^18 KiB.
    EXPECT_EQ(brain.readLine(), "MESSAGE INFO MAX_HASH_SIZE 18");
    ASSERT_EQ(brain.ask("start 15 15"), "OK");
    send({"INFO timeout_turn " + std::to_string(TURN_MS), "INFO timeout_match 10000000",
          "INFO time_left 10000000", "INFO max_node -1", "INFO max_depth 100",
          "INFO time_increment 0", "INFO caution_factor 1", "INFO thread_num 1",
          "INFO hash_size 65536", "INFO pondering 0", "INFO vcthread 0",
          "INFO thread_split_depth 5", "INFO rule " + std::to_string(rule),
          "info usedatabase 1"});
    send(extra);
    EXPECT_EQ(joined(linesBeforeAbout()), "");
  }

  // The next `count` lines (fewer when the engine falls silent).
  std::vector<std::string> readLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      const std::optional<std::string> line = brain.readLine();
      if (!line) break;
      lines.push_back(*line);
    }
    return lines;
  }

  // Reads up to the next move line.
  Reply readMove() {
    Reply r;
    for (;;) {
      const std::optional<std::string> line = brain.readLine();
      if (!line) {
        ADD_FAILURE() << "no move after:\n" << joined(r.lines);
        return r;
      }
      if (const auto move = parseMove(line)) {
        r.move = move;
        return r;
      }
      r.lines.push_back(*line);
    }
  }

  static std::vector<std::string> stoneLines(const Position& position) {
    std::vector<std::string> lines;
    for (const Stone& s : position)
      lines.push_back(std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.colour));
    return lines;
  }

  // A move request as the GUI makes it: a fresh game with the whole position.
  Reply moveRequest(const Position& position) {
    send({"INFO time_left 10000000", "start 15 15", "board"});
    send(stoneLines(position));
    send({"done"});
    return readMove();
  }

  // The position alone, no move wanted.
  void setPosition(const Position& position) {
    send({"yxboard"});
    send(stoneLines(position));
    send({"done"});
  }

  EngineProcess brain;
};

// ---- Rules and the table.

struct RuleCase {
  bool gui;
  int rule;
  bool winsAtOnce;  // plays the six at 9,7 with "Here it is!"
};

class GuiRules : public GuiSession, public ::testing::WithParamInterface<RuleCase> {};

// Under the GUI rule 2 is Renju and a START keeps the rule; under a tournament manager rule 2 is
// free-style and START clears exactly five. The overline at 9,7 tells the three rules apart.
TEST_P(GuiRules, FollowTheGuiNumberingAndSurviveItsStarts) {
  const RuleCase c = GetParam();
  if (c.gui) {
    startUp(c.rule);
  } else {
    send({"INFO timeout_turn " + std::to_string(TURN_MS), "INFO rule " + std::to_string(c.rule)});
  }
  const Reply r = moveRequest(OVERLINE);
  ASSERT_TRUE(r.move) << joined(r.lines);
  EXPECT_EQ(r.has("MESSAGE Here it is!"), c.winsAtOnce) << joined(r.lines);
  EXPECT_EQ(*r.move == Point(9, 7), c.winsAtOnce) << text(*r.move);
  // Before the GUI's Black moves it asks for the forbidden points of the position alone.
  setPosition(OVERLINE);
  EXPECT_EQ(brain.ask("yxshowforbid"), c.gui && c.rule == 2 ? "FORBID 0907." : "FORBID .");
}

INSTANTIATE_TEST_SUITE_P(GuiAndManager, GuiRules,
                         ::testing::Values(RuleCase{true, 0, true}, RuleCase{true, 1, false},
                                           RuleCase{true, 2, false}, RuleCase{false, 2, true},
                                           RuleCase{false, 1, true}));

// A short Renju game as the GUI plays it, the engine Black: before each of its moves the GUI
// sets the position with YXBOARD and asks for the forbidden points, then requests the move with
// the whole position; the engine's move is never a point it was told is forbidden.
TEST_F(GuiSession, RenjuGameWithForbiddenPointsShown) {
  startUp(2, false, {"INFO timeout_turn 200"});
  // White's replies, taken in order where free; Black starts from a shape with a 3x3 point at
  // 7,7 (the two open twos 5,7-6,7 and 7,5-7,6 with room both ways).
  Position game = {{5, 7, 1}, {10, 10, 2}, {6, 7, 1}, {11, 10, 2}, {7, 5, 1}, {12, 12, 2},
                   {7, 6, 1}, {3, 11, 2}};
  const std::vector<Point> whiteMoves = {{8, 8}, {9, 9}, {6, 6}, {8, 6}, {6, 8}, {5, 5}, {9, 7}};
  size_t nextWhite = 0;
  std::set<Point> taken;
  for (const Stone& s : game) taken.insert({s.x, s.y});
  for (int turn = 0; turn < 5; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    setPosition(game);
    const std::optional<std::string> forbid = brain.ask("yxshowforbid");
    ASSERT_TRUE(forbid && startsWith(*forbid, "FORBID ") && forbid->back() == '.') << *forbid;
    if (turn == 0) {
      EXPECT_NE(forbid->find("0707"), std::string::npos) << *forbid;
    }
    const Reply r = moveRequest(game);
    ASSERT_TRUE(r.move) << joined(r.lines);
    char point[8];
    std::snprintf(point, sizeof point, "%02d%02d", r.move->first, r.move->second);
    EXPECT_EQ(forbid->find(point), std::string::npos) << *forbid << " " << text(*r.move);
    EXPECT_EQ(taken.count(*r.move), 0u);
    game.push_back({r.move->first, r.move->second, 1});
    taken.insert(*r.move);
    while (nextWhite < whiteMoves.size() && taken.count(whiteMoves[nextWhite])) ++nextWhite;
    if (nextWhite == whiteMoves.size()) break;
    game.push_back({whiteMoves[nextWhite].first, whiteMoves[nextWhite].second, 2});
    taken.insert(whiteMoves[nextWhite]);
  }
}

// A START of the size in play keeps what the table learned (YXHASHCLEAR forgets it): the same
// node-limited request goes deeper the second time, and after the clear it repeats the first.
TEST_F(GuiSession, StartKeepsTheTableAndHashClearEmptiesIt) {
  // Only the node limit ends these searches.
  startUp(0, false, {"INFO max_node 20000", "INFO timeout_turn 100000"});
  const Reply first = moveRequest(QUIET);
  const Reply warm = moveRequest(QUIET);
  send({"yxhashclear"});
  const Reply cleared = moveRequest(QUIET);
  ASSERT_NE(first.summaryFigures(), "") << joined(first.lines);
  EXPECT_GT(warm.depth(), first.depth()) << joined(warm.lines);
  EXPECT_EQ(cleared.summaryFigures(), first.summaryFigures());
  EXPECT_EQ(cleared.move, first.move);
}

// The GUI's "no limit" is max_node -1: a real search, where a manager's -1 stops at once.
TEST_F(GuiSession, NegativeNodeLimitMeansNoLimit) {
  startUp(0, false, {"INFO timeout_turn 1000"});
  const Reply r = moveRequest(QUIET);
  ASSERT_TRUE(r.move);
  // A manager's -1 ends the first iteration at its first node and falls back.
  EXPECT_GE(r.depth(), 2) << joined(r.lines);
  EXPECT_FALSE(r.has("MESSAGE Er...")) << joined(r.lines);
  // With time to spare, max_depth alone ends the deepening.
  send({"INFO max_depth 2", "INFO timeout_turn 100000", "yxhashclear"});
  const Reply bounded = moveRequest(QUIET);
  EXPECT_EQ(bounded.depth(), 2) << joined(bounded.lines);
}

// ---- What the GUI draws.

// With show_detail the GUI gets its realtime marks, in board coordinates on empty points, and
// the variation lines of the browser board stay; a manager's show_detail prints no marks.
TEST_F(GuiSession, DetailPrintsRealtimeMarksBesideTheVariationLines) {
  startUp(0, true, {"INFO timeout_turn 900"});
  const Reply r = moveRequest(QUIET);
  ASSERT_TRUE(r.move) << joined(r.lines);
  std::set<Point> stones;
  for (const Stone& s : QUIET) stones.insert({s.x, s.y});
  for (const std::string& line : r.lines) {
    if (!startsWith(line, "MESSAGE REALTIME ")) continue;
    SCOPED_TRACE(line);
    char kind[16] = "";
    int x = -1, y = -1, value = 0;
    if (std::sscanf(line.c_str(), "MESSAGE REALTIME %15s %d,%d", kind, &x, &y) == 3) {
      EXPECT_TRUE(std::set<std::string>({"POS", "DONE", "BEST", "LOSE", "PV"}).count(kind));
      EXPECT_TRUE(x >= 0 && x < BOARD && y >= 0 && y < BOARD);
      EXPECT_EQ(stones.count({x, y}), 0u);
    } else if (std::sscanf(line.c_str(), "MESSAGE REALTIME VAL %d", &value) != 1) {
      EXPECT_TRUE(line == "MESSAGE REALTIME REFRESH");
    }
  }
  for (const char* kind : {"BEST", "VAL", "PV", "POS", "DONE", "REFRESH"})
    EXPECT_GE(r.countStarting(std::string("MESSAGE REALTIME ") + kind), 1) << kind << joined(r.lines);
  EXPECT_GE(r.countStarting("MESSAGE PV "), 1);
  // The last best mark is the move played.
  std::string lastBest;
  for (const std::string& line : r.lines)
    if (startsWith(line, "MESSAGE REALTIME BEST ")) lastBest = line.substr(22);
  EXPECT_EQ(lastBest, text(*r.move));

  EngineProcess manager;
  ASSERT_EQ(manager.readLine(), READY_LINE);
  for (const char* line : {"INFO show_detail 1", "INFO timeout_turn 300", "START 15", "BOARD",
                           "8,8,1", "7,7,2", "7,8,2", "DONE"})
    manager.send(line);
  for (;;) {
    const std::optional<std::string> line = manager.readLine();
    ASSERT_TRUE(line);
    if (parseMove(line)) break;
    EXPECT_FALSE(startsWith(*line, "MESSAGE REALTIME")) << *line;
  }
}

// The opponent's 9,7 makes two open threes at once (7,7-9,7 and 9,7-9,10): the root moves that
// do not stop it are proven lost, and each is marked once, on an empty point.
TEST_F(GuiSession, ProvenLossesAreMarkedOncePerMove) {
  startUp(0, true, {"INFO timeout_turn 900"});
  const Position position = {{7, 7, 2}, {3, 3, 1},  {8, 7, 2},  {3, 12, 1},
                             {9, 9, 2}, {12, 3, 1}, {9, 10, 2}};
  const Reply r = moveRequest(position);
  ASSERT_TRUE(r.move) << joined(r.lines);
  std::set<Point> stones, lost;
  for (const Stone& s : position) stones.insert({s.x, s.y});
  for (const std::string& line : r.lines) {
    Point p;
    if (std::sscanf(line.c_str(), "MESSAGE REALTIME LOSE %d,%d", &p.first, &p.second) != 2) continue;
    EXPECT_TRUE(lost.insert(p).second) << line;
    EXPECT_EQ(stones.count(p), 0u) << line;
  }
  EXPECT_GE(lost.size(), 1u) << joined(r.lines);
}

// ---- Excluded moves and best-move lists.

TEST_F(GuiSession, BlockedPointsAreNeverPlayedUntilReset) {
  startUp(0);
  send({"yxblock", "4,7", "9,7", "done", "ZBNBEST 5"});
  const Reply blocked = moveRequest(OPEN_FOUR);
  ASSERT_TRUE(blocked.move);
  EXPECT_NE(*blocked.move, Point(4, 7));
  EXPECT_NE(*blocked.move, Point(9, 7));
  // The N-best reply keeps to the moves the engine may play too.
  int replies = 0;
  for (const std::string& line : blocked.lines) {
    if (!startsWith(line, "ZBNBESTRESULT ")) continue;
    ++replies;
    EXPECT_EQ(line.find(";4,7,"), std::string::npos) << line;
    EXPECT_EQ(line.find(";9,7,"), std::string::npos) << line;
    EXPECT_FALSE(startsWith(line, "ZBNBESTRESULT 4,7,") || startsWith(line, "ZBNBESTRESULT 9,7,"));
  }
  EXPECT_EQ(replies, 1) << joined(blocked.lines);
  send({"ZBNBEST 0", "yxblockreset"});
  const Reply free = moveRequest(OPEN_FOUR);
  ASSERT_TRUE(free.move);
  EXPECT_TRUE(*free.move == Point(4, 7) || *free.move == Point(9, 7)) << text(*free.move);
}

// YXNBEST on a position set by YXBOARD: one best mark per move, each with its variation and
// value, none on a blocked point, then the first of them as a move line; the record keeps no move.
TEST_F(GuiSession, NBestListsDistinctMovesAroundTheBlocks) {
  startUp(0);
  setPosition(OPEN_FOUR);
  send({"yxblock", "4,7", "done", "yxnbest 3"});
  const Reply r = readMove();
  ASSERT_TRUE(r.move) << joined(r.lines);
  std::vector<std::string> bests;
  for (const std::string& line : r.lines)
    if (startsWith(line, "MESSAGE REALTIME BEST ")) bests.push_back(line.substr(22));
  // Each search marks its best as it goes; the list's own mark follows the search's lines.
  std::vector<std::string> listed;
  for (size_t i = 0; i + 2 < r.lines.size(); ++i)
    if (startsWith(r.lines[i], "MESSAGE REALTIME BEST ") &&
        startsWith(r.lines[i + 1], "MESSAGE REALTIME PV") &&
        startsWith(r.lines[i + 2], "MESSAGE REALTIME VAL "))
      listed.push_back(r.lines[i].substr(22));
  ASSERT_EQ(listed.size(), 3u) << joined(r.lines);
  EXPECT_EQ(listed[0], "9,7");
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 3u);
  for (const std::string& p : bests) EXPECT_NE(p, "4,7");
  EXPECT_EQ(text(*r.move), "9,7");
  EXPECT_EQ(joined(linesBeforeAbout()), "");
  // The position is still the one set: Black to move with its four.
  send({"yxblockreset"});
  EXPECT_EQ(brain.ask("yxshowforbid"), "FORBID .");
}

// The database and excluded-line commands the GUI sends after every move are taken silently,
// point lines and DONE included; a block cut short leaves the next command its answer.
TEST_F(GuiSession, DatabaseCommandsAreTakenSilently) {
  startUp(0);
  send({"yxquerydatabaseall", "7,7,1", "8,8,2", "done", "yxquerydatabaseone", "7,7,1", "done",
        "yxsetdatabase", "yxdeletedatabaseone", "7,7,1", "done", "yxblockpath", "7,7", "done",
        "yxblockpathreset", "yxblockundo", "yxdraw", "yxresign", "yxhashclear"});
  EXPECT_EQ(joined(linesBeforeAbout()), "");
  send({"yxquerydatabaseall", "7,7,1"});
  EXPECT_EQ(joined(linesBeforeAbout()), "");
}

// ---- Thinking on the opponent's time.

// Processor time of a think on the opponent's time that no background work of an idle engine
// comes near, and what an idle engine may use in half a second.
constexpr long long PONDER_CPU_MS = 300;
constexpr long long IDLE_CPU_MS = 100;

// Processor time the engine has used so far, in ms (Linux only; -1 elsewhere).
long long cpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  // After the command name in parentheses: state is field 3, utime and stime fields 14 and 15.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stoll(field);
  return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// After its move the engine thinks on silently, through the GUI's database queries; the next
// command ends that think without a word and is answered as usual, and END ends the process.
TEST_F(GuiSession, PonderingThinksSilentlyUntilTheNextCommand) {
  startUp(0, false, {"INFO pondering 1"});
  const Reply first = moveRequest(QUIET);
  ASSERT_TRUE(first.move);
  send({"yxquerydatabaseall", "8,8,1", "7,7,2", "done"});
  if (engineIsNative()) {
    // Thinking: processor time goes on while the engine waits, far beyond what committing the
    // table's memory in the background takes (however busy the machine, given a few seconds).
    const long long before = cpuMs(brain.pid());
    long long used = 0;
    for (int wait = 0; wait < 50 && used < PONDER_CPU_MS; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      used = cpuMs(brain.pid()) - before;
    }
    EXPECT_GE(used, PONDER_CPU_MS);
  }
  EXPECT_EQ(joined(linesBeforeAbout()), "");
  if (engineIsNative()) {
    // ABOUT ended it: the engine idles.
    const long long before = cpuMs(brain.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(cpuMs(brain.pid()) - before, IDLE_CPU_MS);
  }
  const Reply second = moveRequest(QUIET);
  ASSERT_TRUE(second.move);
  ASSERT_GE(second.lines.size(), 2u);
  EXPECT_EQ(second.lines[0], "OK");  // start
  EXPECT_TRUE(startsWith(second.lines[1], "MESSAGE Expected time=")) << joined(second.lines);
  send({"yxstop"});
  EXPECT_EQ(joined(linesBeforeAbout()), "");
  moveRequest(QUIET);
  send({"end"});
  EXPECT_EQ(brain.waitExit(), 0);
}

// ---- Swap2.

TEST_F(GuiSession, Swap2StepsAnswerAsThePlayerExpects) {
  startUp(0);
  // Step 1: three distinct stones on the board, Black, White, Black.
  send({"yxswap2step1"});
  const std::vector<std::string> opening = readLines(3);
  ASSERT_EQ(opening.size(), 3u) << joined(opening);
  std::vector<Point> stones;
  for (int k = 0; k < 3; ++k) {
    Point p;
    const std::string head = "MESSAGE SWAP2 MOVE" + std::to_string(k + 1) + " %d %d";
    ASSERT_EQ(std::sscanf(opening[k].c_str(), head.c_str(), &p.first, &p.second), 2) << opening[k];
    EXPECT_TRUE(p.first >= 0 && p.first < BOARD && p.second >= 0 && p.second < BOARD);
    for (const Point& q : stones) EXPECT_NE(p, q);
    stones.push_back(p);
  }
  EXPECT_EQ(joined(linesBeforeAbout()), "");
  // Step 2 on that opening (colour 1 is the side to move, White): a colour or two more stones.
  setPosition({{stones[0].first, stones[0].second, 2}, {stones[1].first, stones[1].second, 1},
               {stones[2].first, stones[2].second, 2}});
  send({"yxswap2step2"});
  std::vector<std::string> second = readLines(1);
  ASSERT_EQ(second.size(), 1u);
  if (startsWith(second[0], "MESSAGE SWAP2 MOVE4")) second.push_back(readLines(1).at(0));
  if (second.size() == 1) {
    EXPECT_TRUE(second[0] == "MESSAGE SWAP2 SWAP1 YES" || second[0] == "MESSAGE SWAP2 SWAP1 NO")
        << second[0];
  } else {
    ASSERT_EQ(second.size(), 2u) << joined(second);
    for (int k = 0; k < 2; ++k) {
      Point p;
      const std::string head = "MESSAGE SWAP2 MOVE" + std::to_string(k + 4) + " %d %d";
      ASSERT_EQ(std::sscanf(second[k].c_str(), head.c_str(), &p.first, &p.second), 2) << second[k];
      for (const Point& q : stones) EXPECT_NE(p, q);
      stones.push_back(p);
    }
  }
  EXPECT_EQ(joined(linesBeforeAbout()), "");
  // Step 3 on five stones: the engine, which placed the first three, takes a colour.
  setPosition({{7, 7, 2}, {8, 8, 1}, {6, 10, 2}, {8, 7, 1}, {9, 6, 2}});
  send({"yxswap2step3"});
  std::vector<std::string> third = readLines(1);
  for (const std::string& line : linesBeforeAbout()) third.push_back(line);
  ASSERT_EQ(third.size(), 1u) << joined(third);
  EXPECT_TRUE(third[0] == "MESSAGE SWAP2 SWAP2 YES" || third[0] == "MESSAGE SWAP2 SWAP2 NO")
      << third[0];
}

}  // namespace
