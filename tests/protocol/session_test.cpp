// The engine as a manager sees it: the real binary driven line by line over its pipes.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/engine_process.h"

namespace {

const char* const READY_LINE = "MESSAGE Zembrik 5.1.3 is ready.";
// Generous bound for a think that has been told to stop.
constexpr int STOPPED_THINK_MS = 3000;

using Point = std::pair<int, int>;

std::string text(const Point& p) {
  return std::to_string(p.first) + "," + std::to_string(p.second);
}

bool startsWith(const std::optional<std::string>& line, const std::string& prefix) {
  return line && line->rfind(prefix, 0) == 0;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain.started());
    ASSERT_EQ(brain.readLine(), READY_LINE);
    // 50 ms per move: these tests are about the protocol, not about the moves.
    ASSERT_TRUE(brain.send("INFO timeout_turn 150"));
  }

  // ABOUT is answered next: nothing else was printed before it.
  void expectAboutNext() {
    const std::optional<std::string> line = brain.ask("ABOUT");
    EXPECT_TRUE(isAboutLine(line)) << line.value_or("(nothing)");
  }

  // A command that must get no reply at all.
  void expectSilent(const std::string& line) {
    SCOPED_TRACE("silent: " + line);
    ASSERT_TRUE(brain.send(line));
    expectAboutNext();
  }

  void startBoard(int size) { ASSERT_EQ(brain.ask("START " + std::to_string(size)), "OK"); }

  // Sends a move request and returns the engine's move.
  std::optional<Point> move(const std::string& line, int timeoutMs = REPLY_TIMEOUT_MS) {
    return parseMove(brain.ask(line, timeoutMs));
  }

  // A BOARD block: the command, the stone lines, the DONE line.
  std::optional<std::string> board(const std::vector<std::string>& stones,
                                   const std::string& done = "DONE") {
    brain.send("BOARD");
    for (const std::string& s : stones) brain.send(s);
    return brain.ask(done);
  }

  EngineProcess brain;
};

TEST_F(Session, AboutNamesTheEngine) { expectAboutNext(); }

TEST_F(Session, SizeCommandsAnswerOkOrSizeError) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"START 15", "OK"},
      {"START 4", "ERROR Size error."},
      {"START 21", "ERROR Size error."},
      {"START", "ERROR Size error."},
      {"START -15", "ERROR Size error."},
      {"START 4294967311", "ERROR Size error."},
      {"START 5", "OK"},
      {"START 20", "OK"},
      {"start 15", "OK"},
      {"RECTSTART 15,20", "ERROR Size error."},
      {"RECTSTART 4,4", "ERROR Size error."},
      {"RECTSTART 20", "ERROR Size error."},
      {"RECTSTART 20,20", "OK"},
      {"rectstart 5,5", "OK"},
      {"RESTART", "OK"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(brain.ask(command), expected) << command;
}

TEST_F(Session, AnEmptyBoardIsOpenedInTheCentre) {
  const std::vector<std::pair<std::string, Point>> cases = {
      {"START 15", {7, 7}}, {"START 20", {10, 10}}, {"START 5", {2, 2}},
      {"RECTSTART 20,20", {10, 10}}, {"START 16", {8, 8}}};
  for (const auto& [start, centre] : cases) {
    ASSERT_EQ(brain.ask(start), "OK");
    EXPECT_EQ(move("BEGIN"), centre) << start;
  }
}

TEST_F(Session, FailedStartEmptiesTheRecordButKeepsTheBoard) {
  startBoard(15);
  ASSERT_TRUE(move("TURN 7,7"));
  EXPECT_EQ(brain.ask("START 21"), "ERROR Size error.");
  EXPECT_TRUE(move("TURN 7,7"));  // no longer occupied
  EXPECT_TRUE(move("TURN 14,14"));
  EXPECT_TRUE(startsWith(brain.ask("TURN 15,15"), "ERROR"));
}

TEST_F(Session, FailedRectstartChangesNothing) {
  startBoard(15);
  ASSERT_TRUE(move("TURN 7,7"));
  EXPECT_EQ(brain.ask("RECTSTART 10,12"), "ERROR Size error.");
  EXPECT_TRUE(startsWith(brain.ask("TURN 7,7"), "ERROR"));   // still in the record
  EXPECT_TRUE(startsWith(brain.ask("TURN 15,0"), "ERROR"));  // still a 15-board
}

TEST_F(Session, BadTurnIsRefusedWithOneErrorLineAndNoThink) {
  startBoard(15);
  const std::optional<Point> reply = move("TURN 7,7");
  ASSERT_TRUE(reply);
  for (const std::string& bad :
       {std::string("TURN 15,0"), std::string("TURN 0,15"), std::string("TURN -1,3"),
        std::string("TURN 99999999999,1"), std::string("TURN 7,7"), "TURN " + text(*reply),
        std::string("TURN 7"), std::string("TURN a,b"), std::string("TURN 7 ,7"),
        std::string("TURN")}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(startsWith(brain.ask(bad), "ERROR"));
    expectAboutNext();
  }
  // Blanks after the comma and a lower-case word are fine.
  const std::optional<Point> next = move("turn 0, 14");
  ASSERT_TRUE(next);
  EXPECT_NE(next, Point(0, 14));
}

TEST_F(Session, MoveRequestsBeforeAnyBoardSizeAreErrors) {
  EXPECT_TRUE(startsWith(brain.ask("BEGIN"), "ERROR"));
  EXPECT_TRUE(startsWith(brain.ask("TURN 7,7"), "ERROR"));
  EXPECT_TRUE(startsWith(board({"7,7,1", "8,8,2"}), "ERROR"));
  EXPECT_TRUE(startsWith(brain.ask("RESTART"), "OK"));
  EXPECT_TRUE(startsWith(brain.ask("BEGIN"), "ERROR"));
  expectAboutNext();
  startBoard(15);
  EXPECT_EQ(move("BEGIN"), Point(7, 7));  // nothing was kept from the refused BOARD
}

TEST_F(Session, TakebackRemovesTheLastMoveAndAlwaysAnswersOk) {
  startBoard(15);
  const std::optional<Point> reply = move("TURN 7,7");
  ASSERT_TRUE(reply);
  EXPECT_EQ(brain.ask("TAKEBACK " + text(*reply)), "OK");
  EXPECT_TRUE(startsWith(brain.ask("TURN 7,7"), "ERROR"));
  ASSERT_TRUE(move("TURN " + text(*reply)));  // the taken-back point is free again
  for (int i = 0; i < 5; ++i) EXPECT_EQ(brain.ask("TAKEBACK"), "OK");
  EXPECT_TRUE(move("TURN 7,7"));
}

TEST_F(Session, SettingsAndStrayCommandsGetNoReply) {
  startBoard(15);
  for (const char* line :
       {"INFO timeout_turn 1000", "INFO timeout_match 0", "INFO time_left 100000",
        "INFO rule 1", "INFO Rule 4", "INFO rule abc", "INFO folder C:\\tmp",
        "INFO max_memory 83886080", "INFO game_type 1", "INFO evaluate 0,0", "INFO bogus 5",
        "INFO", "info static 1",
        "ZBNBEST 3", "ZBNBEST", "ZBNBEST 99999", "ZBNBEST -2", "ZBNBEST 0", "YXSTOP", "yxstop",
        "", "   ", "\r", "\t\r"}) {
    expectSilent(line);
  }
}

TEST_F(Session, UnknownWordsAreNamedInTheReply) {
  for (const std::string word : {"FOO", "PLAY", "swap2board"}) {
    const std::optional<std::string> reply = brain.ask(word + " 1,2");
    ASSERT_TRUE(startsWith(reply, "UNKNOWN")) << word;
    EXPECT_NE(reply->find(word), std::string::npos) << *reply;
  }
}

TEST_F(Session, OverlongLinesAreRefusedWhole) {
  // 999 characters: too long, even though its first 998 would be a valid START.
  const std::string start = "START 15";
  EXPECT_TRUE(startsWith(brain.ask(start + std::string(991, ' ')), "ERROR"));
  EXPECT_TRUE(startsWith(brain.ask("BEGIN"), "ERROR"));  // the START was not run
  EXPECT_TRUE(startsWith(brain.ask(std::string(100000, 'x')), "ERROR"));
  expectAboutNext();
  EXPECT_EQ(brain.ask(start + std::string(990, ' ')), "OK");  // exactly 998
  EXPECT_EQ(move("BEGIN"), Point(7, 7));
}

TEST_F(Session, CarriageReturnsAreBlanks) {
  EXPECT_EQ(brain.ask("START 15\r"), "OK");
  EXPECT_EQ(move("BEGIN\r"), Point(7, 7));
  EXPECT_TRUE(move("TURN 8,8\r"));
  brain.sendRaw("BOARD\r\n7,7,1\r\n8,8,2\r\n\r\n");
  EXPECT_TRUE(move("DONE\r"));
  brain.send("END\r");
  EXPECT_EQ(brain.waitExit(), 0);
}

// The record's order is observed through TAKEBACK: after the engine's move and `takebacks`
// removals, `occupied` must still be in the record and `free` must not.
struct BoardOrderCase {
  const char* name;
  std::vector<std::string> stones;
  int takebacks;
  Point occupied;
  Point free;
};

TEST_F(Session, BoardStonesAreOrderedByColourParity) {
  const std::vector<BoardOrderCase> cases = {
      // Opponent first: record 7,7 | 9,9 | 8,8.
      {"opponent first", {"7,7,2", "8,8,2", "9,9,1"}, 2, {9, 9}, {8, 8}},
      // Engine first: record 7,7 | 9,9 | 8,8 | 10,10.
      {"engine first", {"7,7,1", "8,8,1", "9,9,2", "10,10,2"}, 3, {9, 9}, {8, 8}},
      // Any colour but 1 is the opponent's: record 8,8 | 7,7.
      {"colour 3", {"7,7,3", "8,8,1"}, 2, {8, 8}, {7, 7}},
  };
  for (const BoardOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    startBoard(15);
    ASSERT_TRUE(parseMove(board(c.stones)));
    for (int i = 0; i < c.takebacks; ++i) ASSERT_EQ(brain.ask("TAKEBACK"), "OK");
    EXPECT_TRUE(startsWith(brain.ask("TURN " + text(c.occupied)), "ERROR"));
    EXPECT_TRUE(move("TURN " + text(c.free)));
  }
}

TEST_F(Session, BoardWithCountsThatFitNoOrderIsABoardError) {
  for (const std::vector<std::string>& stones :
       {std::vector<std::string>{"7,7,1", "8,8,1"}, {"7,7,2", "8,8,2"},
        {"7,7,2", "8,8,2", "9,9,2", "10,10,1"}}) {
    startBoard(15);
    ASSERT_TRUE(move("TURN 3,3"));
    EXPECT_EQ(board(stones), "ERROR Board error.");
    expectAboutNext();                 // no move follows the error
    EXPECT_TRUE(move("TURN 3,3"));     // and the record was left empty
  }
}

TEST_F(Session, BoardWithABadStoneIsRefusedWhole) {
  for (const std::vector<std::string>& stones :
       {std::vector<std::string>{"7,7,1", "15,3,2"}, {"-1,2,2"}, {"7,7,1", "7,7,2"},
        {"7,7", "8,8,2"}, {"7;7;1"}, {"hello"}, {std::string(2000, '7')}}) {
    SCOPED_TRACE(stones.front());
    startBoard(15);
    ASSERT_TRUE(move("TURN 3,3"));
    EXPECT_TRUE(startsWith(board(stones), "ERROR"));
    expectAboutNext();
    EXPECT_TRUE(move("TURN 3,3"));
  }
}

TEST_F(Session, BoardBlockEndsAtAnyLineStartingWithD) {
  startBoard(15);
  EXPECT_EQ(parseMove(board({}, "done")), Point(7, 7));  // empty block: the engine opens
  startBoard(15);
  const std::optional<Point> reply = parseMove(board({"7,7,2"}, "Dxyz"));
  ASSERT_TRUE(reply);
  EXPECT_NE(reply, Point(7, 7));
}

TEST_F(Session, EndExitsAtOnceWithStatusZero) {
  startBoard(15);
  brain.send("END");
  EXPECT_EQ(brain.waitExit(), 0);
  EXPECT_EQ(brain.readLine(), std::nullopt);
}

TEST_F(Session, EndOfInputWhileIdleExits) {
  startBoard(15);
  brain.closeInput();
  EXPECT_EQ(brain.waitExit(), 0);
}

TEST_F(Session, EndOfInputDuringAThinkStillPrintsTheMove) {
  startBoard(15);
  brain.send("TURN 7,7");
  brain.closeInput();
  EXPECT_TRUE(parseMove(brain.readReply()));
  EXPECT_EQ(brain.waitExit(), 0);
}

TEST_F(Session, StopDuringAThinkStillPrintsTheMove) {
  brain.send("INFO timeout_turn 30000000");  // without the stop this think could run for minutes
  startBoard(15);
  brain.sendRaw("TURN 7,7\nYXSTOP\nYXSTOP\n");
  EXPECT_TRUE(parseMove(brain.readReply(STOPPED_THINK_MS)));
  expectAboutNext();
  brain.send("INFO timeout_turn 150");
  EXPECT_TRUE(move("TURN 0,0"));  // the next think is not stopped in advance
}

TEST_F(Session, StopAfterTheBudgetRanOutStillPrintsTheMove) {
  brain.send("INFO timeout_turn 1");  // budget 1 - 100 ms: the timer ends at its first check
  startBoard(15);
  brain.send("TURN 7,7");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  brain.send("YXSTOP");
  EXPECT_TRUE(parseMove(brain.readReply(STOPPED_THINK_MS)));
  brain.send("INFO time_left 0");
  EXPECT_TRUE(move("TURN 0,0", STOPPED_THINK_MS));
  expectAboutNext();
}

// Small generator for the manager's moves, so that every run plays the same games.
struct ManagerRandom {
  uint32_t state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

TEST_F(Session, WholeGamesOnEveryBoardSizeGetLegalReplies) {
  brain.send("INFO timeout_turn 100");  // no time for searching: the games stay quick
  ManagerRandom random{12345};
  for (int size = 5; size <= 20; ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    brain.send(std::string("INFO static ") + (size % 3 == 0 ? "0" : "1"));
    startBoard(size);
    std::set<Point> taken;
    auto check = [&](const std::optional<Point>& reply) {
      ASSERT_TRUE(reply);
      EXPECT_TRUE(reply->first >= 0 && reply->first < size && reply->second >= 0 &&
                  reply->second < size);
      EXPECT_TRUE(taken.insert(*reply).second) << "occupied " << text(*reply);
    };
    // Small boards are played until they are full; on larger ones a long game will do.
    const int stones = size <= 10 ? size * size - 1 : 120;
    if (size % 2 == 0) check(move("BEGIN"));
    while (static_cast<int>(taken.size()) + 1 < stones) {
      Point p;
      do {
        p = {random.below(size), random.below(size)};
      } while (taken.count(p) != 0);
      taken.insert(p);
      check(move("TURN " + text(p)));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(Session, CroppedWindowMovesStayInsideTheWindow) {
  struct Case {
    std::vector<std::string> stones;
    int x0, y0, n;
  };
  const std::vector<Case> cases = {
      {{"0,0,2"}, 0, 0, 5},
      {{"14,14,2"}, 10, 10, 5},
      {{"7,7,1", "9,8,2"}, 3, 2, 11},
      {{"7,7,2"}, 3, 3, 9},
  };
  brain.send("INFO static 0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stones.front());
    startBoard(15);
    const std::optional<Point> reply = parseMove(board(c.stones));
    ASSERT_TRUE(reply);
    EXPECT_GE(reply->first, c.x0);
    EXPECT_LT(reply->first, c.x0 + c.n);
    EXPECT_GE(reply->second, c.y0);
    EXPECT_LT(reply->second, c.y0 + c.n);
    for (const std::string& s : c.stones) EXPECT_NE(s.rfind(text(*reply) + ",", 0), 0u);
  }
}

TEST_F(Session, GarbageNeverBreaksTheEngine) {
  std::vector<std::string> lines = {
      "START -2147483648", "START 2147483648", "START 99999999999999999999999999",
      "RECTSTART -5,-5", "RECTSTART 2147483647,2147483647", "TURN 2147483647,2147483647",
      "INFO time_left -9223372036854775808", "INFO timeout_turn -99999999999999999999999",
      "INFO rule -1", "INFO static -7", "INFO max_node 99999999999999999999",
      "ZBNBEST -99999999999", "ZBNBEST 999999999999", "\t\v\f", ",,,", "%s%s%n%d",
      std::string("TURN 1\0,2", 9), std::string(5000, ','),
  };
  ManagerRandom random{99};
  for (int i = 0; i < 200; ++i) {
    std::string line(static_cast<size_t>(random.below(60)), ' ');
    for (char& ch : line) {
      do {
        ch = static_cast<char>(random.below(256));
      } while (ch == '\n');
    }
    lines.push_back(line);
  }
  for (const std::string& line : lines) brain.send(line);
  brain.send("ABOUT");
  for (;;) {
    const std::optional<std::string> reply = brain.readReply();
    ASSERT_TRUE(reply);
    if (isAboutLine(reply)) break;
    EXPECT_TRUE(startsWith(reply, "UNKNOWN") || startsWith(reply, "ERROR") || *reply == "OK")
        << *reply;
  }
  // Extreme time settings still give a move (the N-best reply is switched off again first).
  brain.send("ZBNBEST 0");
  startBoard(15);
  EXPECT_TRUE(move("TURN 7,7", STOPPED_THINK_MS));
  brain.send("END");
  EXPECT_EQ(brain.waitExit(), 0);
}

// Every think on a non-empty board starts with its expected time.
TEST_F(Session, ThinkReportsItsExpectedTime) {
  brain.send("INFO timeout_turn 5000");
  brain.send("INFO time_left 60000");
  startBoard(15);
  brain.send("TURN 7,7");
  EXPECT_EQ(brain.readLine(), "MESSAGE Expected time=3900ms");
  brain.send("YXSTOP");
  EXPECT_TRUE(parseMove(brain.readReply(10000)));
}

}  // namespace
