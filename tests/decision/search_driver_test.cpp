// What one think prints, line by line, as a manager reads it from the real binary: the
// expected time, the progress lines of the deepening, the N-best reply, the summary and the
// move, in the cases that end the decision differently (a win by fours, a single safe move, a
// proven win, the node limit, a spent budget, no move found).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_state.h"
#include "protocol/settings.h"
#include "support/engine_process.h"
#include "support/game_play.h"

namespace {

using Point = std::pair<int, int>;
using Stones = std::vector<Point>;

constexpr int BOARD = 15;
const char* const READY_LINE = "MESSAGE Zembrik 5.1.3 is ready.";
// The budget with the built-in time settings: min(30000000 / 15, 30000000) - 100.
constexpr long long DEFAULT_EXPECTED_MS = 1999900;

// ---- Line shapes: each parser reads the numbers and prints them back with the engine's
// format; a line is accepted only when the two texts agree character for character.

std::optional<long long> parseExpectedTime(const std::string& line) {
  long long ms = 0;
  int used = -1;
  if (std::sscanf(line.c_str(), "MESSAGE Expected time=%lldms%n", &ms, &used) != 1) return {};
  char text[128];
  std::snprintf(text, sizeof text, "MESSAGE Expected time=%lldms", ms);
  if (used != static_cast<int>(line.size()) || line != text) return {};
  return ms;
}

struct Progress {
  int depth, x, y, score, ms;
};

std::optional<Progress> parseProgress(const std::string& line) {
  Progress p{};
  if (std::sscanf(line.c_str(), "MESSAGE %d;(%d,%d) %d ---------- %d", &p.depth, &p.x, &p.y,
                  &p.score, &p.ms) != 5)
    return {};
  char text[128];
  std::snprintf(text, sizeof text, "MESSAGE %2d;(%02d,%02d) %7d ---------- %8d", p.depth, p.x, p.y,
                p.score, p.ms);
  if (line != text) return {};
  return p;
}

struct Summary {
  long long nodes, speed;
  int ms, depth, deepest, evaluation;
};

std::optional<Summary> parseSummary(const std::string& line) {
  Summary s{};
  if (std::sscanf(line.c_str(), "MESSAGE Nodes=%lld, Time=%dms, speed=%lld, depth=%d-%d, Evaluation=%d",
                  &s.nodes, &s.ms, &s.speed, &s.depth, &s.deepest, &s.evaluation) != 6)
    return {};
  char text[256];
  std::snprintf(text, sizeof text,
                "MESSAGE Nodes=%lld, Time=%dms, speed=%lld, depth=%d-%d, Evaluation=%d", s.nodes,
                s.ms, s.speed, s.depth, s.deepest, s.evaluation);
  if (line != text) return {};
  return s;
}

struct NBestItem {
  int x, y, score, depth;
};

std::optional<std::vector<NBestItem>> parseNBest(const std::string& line) {
  const std::string head = "ZBNBESTRESULT ";
  if (line.rfind(head, 0) != 0) return {};
  std::vector<NBestItem> entries;
  std::string printed = head;
  for (size_t at = head.size(); at < line.size();) {
    NBestItem e{};
    int used = -1;
    if (std::sscanf(line.c_str() + at, "%d,%d,%d,%d;%n", &e.x, &e.y, &e.score, &e.depth, &used) != 4 ||
        used <= 0)
      return {};
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d;", e.x, e.y, e.score, e.depth);
    printed += text;
    entries.push_back(e);
    at += static_cast<size_t>(used);
  }
  if (printed != line) return {};
  return entries;
}

// "MESSAGE PV <depth> <score> x,y x,y ...".
struct PvLine {
  int depth, score;
  std::vector<Point> moves;
};

std::optional<PvLine> parsePv(const std::string& line) {
  PvLine pv{};
  int used = -1;
  if (std::sscanf(line.c_str(), "MESSAGE PV %d %d%n", &pv.depth, &pv.score, &used) != 2) return {};
  std::string printed = "MESSAGE PV " + std::to_string(pv.depth) + " " + std::to_string(pv.score);
  for (size_t at = static_cast<size_t>(used); at < line.size();) {
    Point p;
    int step = -1;
    if (std::sscanf(line.c_str() + at, " %d,%d%n", &p.first, &p.second, &step) != 2 || step <= 0)
      return {};
    printed += ' ';
    printed += std::to_string(p.first);
    printed += ',';
    printed += std::to_string(p.second);
    pv.moves.push_back(p);
    at += static_cast<size_t>(step);
  }
  if (printed != line) return {};
  return pv;
}

// ---- One think's output, taken apart by the order the driver prints in.

struct Think {
  std::vector<std::string> lines;  // everything printed before the move
  std::optional<Point> move;
  long long expectedMs = 0;
  bool hereItIs = false;
  std::vector<Progress> progress;
  std::vector<PvLine> pv;  // with show_detail: one after the progress line of each finished iteration
  std::optional<std::vector<NBestItem>> nbest;
  std::optional<Summary> summary;
  bool fallback = false;  // "MESSAGE Er..." before the move
  long long wallMs = 0;   // from the request to the move
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "  " + l + "\n";
  return text;
}

// Expected time; then either "Here it is!", or progress lines, the optional N-best reply, the
// summary and the optional fallback line; then the move.
void takeApart(Think& t) {
  const std::vector<std::string>& l = t.lines;
  size_t i = 0;
  const auto fail = [&](const char* what) { ADD_FAILURE() << what << " in:\n" << joined(l); };
  if (l.empty() || !parseExpectedTime(l[0])) return fail("no expected-time line first");
  t.expectedMs = *parseExpectedTime(l[i++]);
  if (i < l.size() && l[i] == "MESSAGE Here it is!") {
    t.hereItIs = true;
    if (l.size() != 2) fail("lines after \"Here it is!\"");
    return;
  }
  while (i < l.size() && (parseProgress(l[i]) || parsePv(l[i]))) {
    if (parsePv(l[i])) {
      if (t.progress.empty() || t.progress.back().depth != parsePv(l[i])->depth)
        return fail("a variation line not after the progress line of its iteration");
      t.pv.push_back(*parsePv(l[i++]));
    } else {
      t.progress.push_back(*parseProgress(l[i++]));
    }
  }
  if (t.progress.empty()) return fail("no progress line");
  if (i < l.size() && parseNBest(l[i])) t.nbest = parseNBest(l[i++]);
  if (i >= l.size() || !parseSummary(l[i])) return fail("no summary line after the progress");
  t.summary = parseSummary(l[i++]);
  if (i < l.size() && l[i] == "MESSAGE Er...") {
    t.fallback = true;
    ++i;
  }
  if (i != l.size()) fail("unexpected lines before the move");
}

std::string text(const Point& p) { return std::to_string(p.first) + "," + std::to_string(p.second); }

class DriverOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain.started());
    ASSERT_EQ(brain.readLine(), READY_LINE);
    ASSERT_EQ(brain.ask("START " + std::to_string(BOARD)), "OK");
  }

  void send(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(brain.send(line));
  }

  // Sends the request (the last line starts the think) and reads up to the move.
  Think think(const std::vector<std::string>& request) {
    Think t;
    const auto start = std::chrono::steady_clock::now();
    send(request);
    for (;;) {
      const std::optional<std::string> line = brain.readLine();
      if (!line) {
        ADD_FAILURE() << "no move within " << REPLY_TIMEOUT_MS << " ms after:\n" << joined(t.lines);
        return t;
      }
      if (const auto move = parseMove(line)) {
        t.move = move;
        break;
      }
      t.lines.push_back(*line);
    }
    t.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
    takeApart(t);
    return t;
  }

  // A BOARD request with the engine's stones and the opponent's, in line order.
  static std::vector<std::string> board(const Stones& own, const Stones& opponent) {
    std::vector<std::string> lines = {"BOARD"};
    for (const Point& p : own) lines.push_back(text(p) + ",1");
    for (const Point& p : opponent) lines.push_back(text(p) + ",2");
    lines.push_back("DONE");
    return lines;
  }

  // Nothing more was printed after the move: the next line answers ABOUT.
  void expectNothingAfterTheMove() {
    const std::optional<std::string> line = brain.ask("ABOUT");
    EXPECT_TRUE(isAboutLine(line)) << line.value_or("(nothing)");
  }

  EngineProcess brain;
};

// Checks every deepening think obeys: iterations numbered 1, 2, ...; times that never run
// backwards; the speed computed from the summary's own figures.
void expectConsistentDeepening(const Think& t) {
  ASSERT_TRUE(t.summary);
  for (size_t i = 0; i < t.progress.size(); ++i) {
    EXPECT_EQ(t.progress[i].depth, static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_GE(t.progress[i].ms, t.progress[i - 1].ms);
    }
  }
  const Summary& s = *t.summary;
  EXPECT_GE(s.ms, t.progress.back().ms);
  EXPECT_EQ(s.speed, s.ms <= 0 ? 0 : s.nodes * 1000 / s.ms);
}

// The move and the evaluation are those of the last iteration reported.
void expectMoveOfLastIteration(const Think& t) {
  ASSERT_TRUE(t.summary && t.move);
  const Progress& last = t.progress.back();
  EXPECT_EQ(text(*t.move), text({last.x, last.y}));
  EXPECT_EQ(t.summary->evaluation, last.score);
}

// A quiet middle game: the opponent opened at 7,7 and has 7,8 too; the engine has 8,8.
const Stones QUIET_OWN = {{8, 8}};
const Stones QUIET_OPPONENT = {{7, 7}, {7, 8}};

TEST_F(DriverOutput, WinByFoursPrintsOnlyTheExpectedTimeAndHereItIs) {
  // The engine (first player, to move) has the open three 6,7-8,7: 5,7 or 9,7 make an open four.
  // With 60 s left and 5 s per turn the budget is min(4000, 5000) - 100.
  send({"INFO timeout_turn 5000", "INFO timeout_match 60000", "ZBNBEST 2", "INFO max_node 3000"});
  const Think t = think(board({{6, 7}, {7, 7}, {8, 7}}, {{1, 1}, {13, 1}, {1, 13}}));
  EXPECT_EQ(t.expectedMs, 3900);
  EXPECT_TRUE(t.hereItIs) << joined(t.lines);
  ASSERT_TRUE(t.move);
  EXPECT_TRUE(*t.move == Point(5, 7) || *t.move == Point(9, 7)) << text(*t.move);
  expectNothingAfterTheMove();
}

TEST_F(DriverOutput, NodeLimitedThinkPrintsProgressSummaryAndMove) {
  send({"INFO max_node 3000"});
  const Think t = think(board(QUIET_OWN, QUIET_OPPONENT));
  EXPECT_EQ(t.expectedMs, DEFAULT_EXPECTED_MS);
  ASSERT_TRUE(t.summary) << joined(t.lines);
  EXPECT_FALSE(t.nbest);
  EXPECT_FALSE(t.fallback);
  expectConsistentDeepening(t);
  expectMoveOfLastIteration(t);
  // The node limit cut the last iteration: it is reported but not counted in the depth, and the
  // count stops exactly at the limit.
  EXPECT_EQ(t.summary->nodes, 3000);
  EXPECT_GE(t.progress.size(), 2u);
  EXPECT_EQ(t.summary->depth, static_cast<int>(t.progress.size()) - 1);
  EXPECT_GT(t.summary->deepest, 0);
  expectNothingAfterTheMove();
}

TEST_F(DriverOutput, NBestReplyComesBetweenTheProgressAndTheSummarySortedByScore) {
  send({"ZBNBEST 2", "INFO max_node 3000"});
  const Think t = think(board(QUIET_OWN, QUIET_OPPONENT));
  ASSERT_TRUE(t.nbest) << joined(t.lines);
  ASSERT_TRUE(t.summary);
  expectConsistentDeepening(t);
  const std::vector<NBestItem>& list = *t.nbest;
  ASSERT_EQ(list.size(), 2u) << joined(t.lines);
  EXPECT_GE(list[0].score, list[1].score);
  for (const NBestItem& e : list) {
    SCOPED_TRACE(text({e.x, e.y}));
    EXPECT_TRUE(e.x >= 0 && e.x < BOARD && e.y >= 0 && e.y < BOARD);
    for (const Stones* stones : {&QUIET_OWN, &QUIET_OPPONENT})
      for (const Point& p : *stones) EXPECT_NE(p, Point(e.x, e.y));
    EXPECT_GE(e.depth, 1);
    EXPECT_LE(e.depth, static_cast<int>(t.progress.size()));
  }
  EXPECT_NE(Point(list[0].x, list[0].y), Point(list[1].x, list[1].y));

  // A count of 0 ends the reply.
  const Think next = think({"ZBNBEST 0", "TURN 10,10"});
  EXPECT_TRUE(next.summary) << joined(next.lines);
  EXPECT_FALSE(next.nbest);
  expectNothingAfterTheMove();
}

// The reply has exactly the count asked for, up to the 400-entry list: the filled entries are
// distinct empty points, and the places no move filled are written "-1,0,-20000,0;" after them.
TEST_F(DriverOutput, NBestReplyHasTheCountAskedForWithUnfilledSlotsLast) {
  for (const int count : {3, 400}) {
    SCOPED_TRACE("ZBNBEST " + std::to_string(count));
    ASSERT_EQ(brain.ask("START 15"), "OK");
    send({"ZBNBEST " + std::to_string(count), "INFO max_node 3000"});
    const Think t = think(board(QUIET_OWN, QUIET_OPPONENT));
    ASSERT_TRUE(t.nbest) << joined(t.lines);
    const std::vector<NBestItem>& list = *t.nbest;
    ASSERT_EQ(list.size(), static_cast<size_t>(count));
    size_t filled = 0;
    while (filled < list.size() && !(list[filled].x == -1 && list[filled].y == 0)) ++filled;
    EXPECT_GE(filled, 2u);
    std::vector<Point> seen;
    for (size_t i = 0; i < filled; ++i) {
      const Point p(list[i].x, list[i].y);
      EXPECT_TRUE(p.first >= 0 && p.first < BOARD && p.second >= 0 && p.second < BOARD);
      for (const Stones* stones : {&QUIET_OWN, &QUIET_OPPONENT})
        for (const Point& q : *stones) EXPECT_NE(p, q);
      for (const Point& q : seen) EXPECT_NE(p, q);
      seen.push_back(p);
    }
    for (size_t i = filled; i < list.size(); ++i) {
      EXPECT_EQ(list[i].score, -20000);
      EXPECT_EQ(list[i].depth, 0);
    }
    EXPECT_LT(filled, 400u);  // a few dozen root moves are searched, never 400
  }
  send({"ZBNBEST 0"});
}

// The opponent's 7,7 would make three fours at once (row, column and diagonal, each closed at
// its far end): taking 7,7 kills all three lines, while any other move leaves at least two of
// them and so the double four. The second three through the opponent's stones (5,7 6,6 7,5) is
// closed at both ends. One safe root move: the first iteration plays it without a search.
TEST_F(DriverOutput, SingleSafeMoveIsPlayedAfterTheFirstIteration) {
  const Stones opponent = {{4, 7}, {5, 7}, {6, 7}, {7, 4}, {7, 5}, {7, 6}, {4, 4}, {5, 5}, {6, 6}};
  const Stones own = {{3, 7}, {7, 3}, {3, 3}, {4, 8}, {8, 4}, {13, 1}, {1, 13}, {13, 13}};
  const Think t = think(board(own, opponent));
  ASSERT_TRUE(t.summary) << joined(t.lines);
  ASSERT_EQ(t.progress.size(), 1u) << joined(t.lines);
  EXPECT_EQ(text({t.progress[0].x, t.progress[0].y}), "7,7");
  EXPECT_EQ(t.progress[0].score, 0);
  EXPECT_EQ(t.summary->nodes, 1);
  EXPECT_EQ(t.summary->depth, 1);
  EXPECT_EQ(t.summary->deepest, 0);
  EXPECT_EQ(t.summary->evaluation, 0);
  EXPECT_FALSE(t.fallback);
  ASSERT_TRUE(t.move);
  EXPECT_EQ(text(*t.move), "7,7");
}

// With a node limit of 1 the root is the only node: the first child stops the search before any
// move is scored, so the driver reports no move and the one-ply chooser plays.
TEST_F(DriverOutput, NoMoveFromTheSearchFallsBackToTheQuickMove) {
  send({"INFO max_node 1"});
  const Think t = think({"TURN 7,7"});
  ASSERT_TRUE(t.summary) << joined(t.lines);
  ASSERT_EQ(t.progress.size(), 1u);
  // No move shows as -1 and 0: "MESSAGE  1;(-1,00)       0 ---------- ...".
  EXPECT_EQ(t.progress[0].x, -1);
  EXPECT_EQ(t.progress[0].y, 0);
  EXPECT_EQ(t.progress[0].score, 0);
  EXPECT_EQ(t.summary->nodes, 1);
  EXPECT_EQ(t.summary->depth, 1);
  EXPECT_EQ(t.summary->deepest, 0);
  EXPECT_EQ(t.summary->evaluation, 0);
  EXPECT_TRUE(t.fallback);
  ASSERT_TRUE(t.move);
  // The same choice as the chooser makes on a fresh thread in this process.
  resetSettings(engine.settings);
  const Point quick = quickMoveOnFreshThread(recordOf(BOARD, {{7, 7}}), RULE_FREE);
  EXPECT_EQ(text(*t.move), text(quick));
}

// time_left 0 gives a budget of -100 ms: the timer ends at its first check and the deepening
// stops after its first iteration, whatever that iteration found.
TEST_F(DriverOutput, SpentBudgetEndsTheThinkAtOnceWithALegalMove) {
  send({"INFO time_left 0"});
  const Think t = think({"TURN 7,7"});
  EXPECT_EQ(t.expectedMs, -100);
  ASSERT_TRUE(t.summary) << joined(t.lines);
  ASSERT_TRUE(t.move);
  EXPECT_EQ(t.progress.size(), 1u);
  EXPECT_EQ(t.summary->depth, 1);
  EXPECT_LT(t.summary->ms, 1000);
  EXPECT_LT(t.wallMs, 2000);
  const Progress& first = t.progress.front();
  if (first.x == -1) {
    EXPECT_TRUE(t.fallback) << joined(t.lines);
  } else {
    EXPECT_FALSE(t.fallback);
    expectMoveOfLastIteration(t);
  }
  EXPECT_TRUE(t.move->first >= 0 && t.move->first < BOARD && t.move->second >= 0 &&
              t.move->second < BOARD);
  EXPECT_NE(*t.move, Point(7, 7));
  expectNothingAfterTheMove();
}

// The engine (first player, to move) has 5,7 6,7 and 7,5 7,6: 7,7 makes two open threes, a win
// the search proves but no win by fours. Normal mode stops at the iteration that proves it;
// N-best mode deepens to the last iteration.
TEST_F(DriverOutput, ProvenWinStopsTheDeepeningOnlyOutsideNBestMode) {
  const std::vector<std::string> request =
      board({{5, 7}, {6, 7}, {7, 5}, {7, 6}}, {{1, 1}, {13, 1}, {1, 13}, {13, 13}});
  send({"INFO max_node 20000"});
  const Think normal = think(request);
  ASSERT_TRUE(normal.summary) << joined(normal.lines);
  expectConsistentDeepening(normal);
  expectMoveOfLastIteration(normal);
  EXPECT_GE(normal.summary->evaluation, 15000);
  // The first iteration that proves the win is the last one.
  for (size_t i = 0; i + 1 < normal.progress.size(); ++i) EXPECT_LT(normal.progress[i].score, 15000);
  EXPECT_EQ(normal.summary->depth, static_cast<int>(normal.progress.size()));
  EXPECT_LT(normal.summary->nodes, 20000);
  EXPECT_EQ(text(*normal.move), "7,7");

  ASSERT_EQ(brain.ask("START 15"), "OK");
  send({"ZBNBEST 2"});
  const Think nbest = think(request);
  ASSERT_TRUE(nbest.summary) << joined(nbest.lines);
  ASSERT_TRUE(nbest.nbest);
  expectConsistentDeepening(nbest);
  EXPECT_GE(nbest.summary->evaluation, 15000);
  EXPECT_EQ(nbest.summary->depth, 25);
  EXPECT_EQ(nbest.progress.size(), 25u);
  EXPECT_LT(nbest.summary->nodes, 20000);
  EXPECT_GE((*nbest.nbest)[0].score, 15000);
  EXPECT_EQ(text(*nbest.move), "7,7");
}

// Without the VCF search (compute_vcf 0) an open four of the side to move is settled at the root
// in one node per iteration. After the first iteration a progress line needs 2k + 2 nodes, so
// the N-best run, which never stops on a win, prints only the first of its 25 iterations.
TEST_F(DriverOutput, LaterProgressLinesNeedTwoNodesPerIteration) {
  const std::vector<std::string> request =
      board({{5, 7}, {6, 7}, {7, 7}, {8, 7}}, {{1, 1}, {13, 1}, {1, 13}, {2, 2}});
  send({"INFO compute_vcf 0", "INFO max_node 20000"});
  struct Case {
    int nbest;
    long long nodes;
    int depth;
  };
  for (const Case c : {Case{0, 1, 1}, Case{1, 25, 25}}) {
    SCOPED_TRACE("ZBNBEST " + std::to_string(c.nbest));
    ASSERT_EQ(brain.ask("START 15"), "OK");
    send({"ZBNBEST " + std::to_string(c.nbest)});
    const Think t = think(request);
    ASSERT_TRUE(t.summary) << joined(t.lines);
    EXPECT_EQ(t.progress.size(), 1u) << joined(t.lines);
    EXPECT_EQ(t.nbest.has_value(), c.nbest > 0);
    EXPECT_EQ(t.summary->nodes, c.nodes);
    EXPECT_EQ(t.summary->depth, c.depth);
    EXPECT_EQ(t.summary->deepest, 0);
    EXPECT_EQ(t.summary->evaluation, 20000);
    expectMoveOfLastIteration(t);
    EXPECT_TRUE(*t.move == Point(4, 7) || *t.move == Point(9, 7)) << text(*t.move);
  }
}

}  // namespace

// With show_detail every finished iteration prints its variation after its progress line: the
// iteration's depth, score and best move first, then moves that are each an empty point the
// side to move may play (no forbidden point for Black under Renju). Off again, nothing more.
TEST_F(DriverOutput, ShowDetailPrintsAPlayableVariationPerFinishedIteration) {
  // Black (the engine) to move in a Renju middle game.
  const Stones game = {{7, 7}, {6, 7}, {8, 6}, {6, 8}, {6, 6}, {5, 6},
                       {7, 8}, {7, 6}, {8, 5}, {8, 7}, {5, 5}, {8, 8}};
  Stones own, opponent;
  for (size_t i = 0; i < game.size(); ++i) (i % 2 == 0 ? own : opponent).push_back(game[i]);
  send({"INFO rule 4", "INFO max_node 20000", "INFO show_detail 1"});
  const Think t = think(board(own, opponent));
  ASSERT_TRUE(t.summary) << joined(t.lines);
  ASSERT_EQ(static_cast<int>(t.pv.size()), t.summary->depth) << joined(t.lines);
  for (const PvLine& pv : t.pv) {
    SCOPED_TRACE("variation of depth " + std::to_string(pv.depth));
    const Progress& p = t.progress[static_cast<size_t>(pv.depth - 1)];
    EXPECT_EQ(pv.score, p.score);
    ASSERT_FALSE(pv.moves.empty());
    EXPECT_EQ(pv.moves[0], Point(p.x, p.y));
    std::vector<std::pair<int, int>> line(game.begin(), game.end());
    for (const Point& m : pv.moves) {
      ASSERT_TRUE(m.first >= 0 && m.first < BOARD && m.second >= 0 && m.second < BOARD) << text(m);
      for (const auto& stone : line) {
        ASSERT_NE(stone, m) << text(m) << " is taken";
      }
      if (line.size() % 2 == 0) {
        EXPECT_EQ(renjuForbiddenKind(recordOf(BOARD, line), m.first, m.second), 0) << text(m);
      }
      line.push_back(m);
    }
  }
  EXPECT_GT(t.pv.back().moves.size(), 1u) << joined(t.lines);
  send({"INFO show_detail 0", "RESTART"});
  ASSERT_EQ(brain.readReply(), "OK");
  EXPECT_TRUE(think(board(own, opponent)).pv.empty());
}
