#include "board/patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/line_class.h"
#include "board/renju.h"
#include "board/shape.h"
#include "engine_state.h"
#include "support/position.h"

namespace {

// (row, column) change of one step along each direction, towards increasing line position.
constexpr int STEP_R[DIRECTIONS] = {0, 1, -1, -1};
constexpr int STEP_C[DIRECTIONS] = {1, 0, 1, -1};

int& cell(int r, int c) { return ctx().board.board[boardIndex(r, c)]; }

bool empty(int r, int c) { return cell(r, c) == 0; }

void startEmptyWindow(int n, Rule rule) {
  setRule(rule);
  ctx().board.windowSize = n;
  ctx().board.xOffset = 0;
  ctx().board.yOffset = 0;
  clearWindow();
}

std::vector<std::string> emptyRows(int n) { return std::vector<std::string>(n, std::string(n, '.')); }

// Writes a picture of one line ('X' +1, 'O' -1, '.' empty, 'P' the point, left empty) into rows
// along `direction`, with the point at (r, c).
void drawLine(std::vector<std::string>& rows, int direction, int r, int c, const std::string& shape) {
  const int p = static_cast<int>(shape.find('P'));
  for (int i = 0; i < static_cast<int>(shape.size()); ++i) {
    const char ch = shape[i] == 'P' ? '.' : shape[i];
    rows[r + (i - p) * STEP_R[direction]][c + (i - p) * STEP_C[direction]] = ch;
  }
}

bool inRecheck(int r, int c) {
  const std::vector<int>& list = ctx().recheck.points;
  return std::find(list.begin(), list.end(), c * 20 + r) != list.end();
}

// The first difference between two pattern states over the window: every value of the empty
// points and the whole snapshot. Empty when they agree.
std::string firstDifference(const PatternState& a, const PatternState& b) {
  const int n = ctx().board.windowSize;
  for (int r = 0; r < MAX_SIDE; ++r)
    for (int c = 0; c < MAX_SIDE; ++c)
      if (a.lastBoard[r][c] != b.lastBoard[r][c])
        return "lastBoard at " + std::to_string(r) + "," + std::to_string(c);
  for (int ci = 0; ci < 2; ++ci)
    if (a.shapePenaltySum[ci] != b.shapePenaltySum[ci]) return "shape penalty sum " + std::to_string(ci);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (a.shapePenalty[r][c] != b.shapePenalty[r][c])
        return "shape penalty at " + std::to_string(r) + "," + std::to_string(c);
      if (!empty(r, c)) continue;
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      for (int ci = 0; ci < 2; ++ci) {
        for (int d = 0; d < DIRECTIONS; ++d)
          if (patternCodeAt(a, ci, r, c, d) != patternCodeAt(b, ci, r, c, d))
            return "patternCode colour " + std::to_string(ci) + " direction " + std::to_string(d) + at;
        if (a.pointPair[ci][r][c] != b.pointPair[ci][r][c])
          return "pointPair colour " + std::to_string(ci) + at;
        if (a.threatLevel[ci][r][c] != b.threatLevel[ci][r][c])
          return "threatLevel colour " + std::to_string(ci) + at;
      }
    }
  return "";
}

// The stone masks against the board (nothing outside the window), and every empty point against
// a plain computation: each code from the classifier on a freshly built line, the pair index from the two largest ranks, the threat level, and under Renju the
// forbidden test for +1.
std::string differsFromReference() {
  const int n = ctx().board.windowSize;
  const PatternState& ps = ctx().patterns;
  for (int k = 0; k < MAX_SIDE; ++k) {
    int row = 0, column = 0;
    for (int i = 0; i < n && k < n; ++i) {
      row |= (empty(k, i) ? 0 : 1) << i;
      column |= (empty(i, k) ? 0 : 1) << i;
    }
    if (ps.stoneRows[k] != row) return "stone row " + std::to_string(k);
    if (ps.stoneColumns[k] != column) return "stone column " + std::to_string(k);
  }
  // Each stone's shape penalty from the codes around it, and their sums by colour.
  int shapeSum[2] = {0, 0};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int ci = empty(r, c) ? -1 : colourIndex(cell(r, c));
      const int penalty = ci < 0 ? 0 : stonePenalty(ctx().board.board, ps.directionCodes[ci], n, r, c);
      if (ps.shapePenalty[r][c] != penalty)
        return "shape penalty at " + std::to_string(r) + "," + std::to_string(c);
      if (ci >= 0) shapeSum[ci] += penalty;
    }
  for (int ci = 0; ci < 2; ++ci)
    if (ps.shapePenaltySum[ci] != shapeSum[ci]) return "shape penalty sum " + std::to_string(ci);
  LineArrays lines;
  buildLineArrays(lines);
  LineBuffer buffer;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (!empty(r, c)) continue;
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      for (int ci = 0; ci < 2; ++ci) {
        int ranks[DIRECTIONS];
        int threat = 0, fours = 0, threes = 0, overlines = 0, fives = 0;
        setLinePoint(lines, r, c, ci == 0 ? 1 : -1);
        for (int d = 0; d < DIRECTIONS; ++d) {
          const int q = extractLineThrough(lines, d, r, c, buffer);
          const int code = classifyLine(buffer, q);
          if (code != patternCodeAt(ps, ci, r, c, d))
            return "code colour " + std::to_string(ci) + " direction " + std::to_string(d) + at;
          const int cls = patternClass(code);
          const int count = patternCount(code);
          ranks[d] = cls == CLASS_OVERLINE ? 0 : cls == CLASS_FOUR && count == 2 ? 8 : cls;
          const int levels[CLASS_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 4, 5, 6, 0};
          threat = std::max(threat, levels[cls]);
          threes += cls == 8 || cls == 9;
          fours += cls == CLASS_FOUR ? count : cls == CLASS_OPEN_FOUR;
          fives += cls == CLASS_FIVE;
          overlines += cls == CLASS_OVERLINE;
        }
        setLinePoint(lines, r, c, 0);
        std::sort(ranks, ranks + DIRECTIONS, std::greater<int>());
        int pair = PAIR_INDEX.at[ranks[0]][ranks[1]];
        if (ci == 0 && ctx().board.renjuRule != 0 && fives == 0 &&
            (fours > 1 || overlines > 0 || (threes > 1 && forbiddenKind(lines, r, c) != 0)))
          pair = threat = 0;
        if (pair != ps.pointPair[ci][r][c]) return "pointPair colour " + std::to_string(ci) + at;
        if (threat != ps.threatLevel[ci][r][c]) return "threatLevel colour " + std::to_string(ci) + at;
      }
    }
  return "";
}

// A full recomputation must reproduce the incremental tables exactly (and, under Renju, the
// recheck list, which then holds every empty point with two threes for +1; its order is free).
std::string differsFromFullRecomputation() {
  static PatternState incremental;
  incremental = ctx().patterns;
  std::vector<int> incrementalRecheck = ctx().recheck.points;
  invalidatePatterns();
  std::string diff = firstDifference(incremental, ctx().patterns);
  std::vector<int> fullRecheck = ctx().recheck.points;
  std::sort(incrementalRecheck.begin(), incrementalRecheck.end());
  std::sort(fullRecheck.begin(), fullRecheck.end());
  if (diff.empty() && ctx().board.renjuRule != 0 && incrementalRecheck != fullRecheck)
    diff = "recheck list";
  ctx().patterns = incremental;  // keep the incremental history going
  return diff;
}

}  // namespace

// The main guard: after random placements and removals (one or a few between updates), one
// update (told where a single change is, or not) gives exactly what a full recomputation and a
// plain reference give, for every rule set and window size, with stale stones and snapshot
// values left outside the window.
TEST(PatternUpdate, IncrementalMatchesFullRecomputation) {
  std::mt19937 rng(20240611);
  constexpr int TRIALS = 60;
  constexpr int STEPS = 80;
  const int* recheckBuffers[2] = {nullptr, nullptr};
  for (int trial = 0; trial < TRIALS; ++trial) {
    const Rule rule = static_cast<Rule>(trial % 3);
    const int n = 5 + static_cast<int>(rng() % 16);
    for (int& v : ctx().board.board) v = static_cast<int>(rng() % 3) - 1;
    for (auto& row : ctx().patterns.lastBoard)
      for (int& v : row) v = static_cast<int>(rng() % 3) - 1;
    startEmptyWindow(n, rule);
    const int target = static_cast<int>(n * n * (10 + rng() % 45) / 100);
    std::vector<std::pair<int, int>> stones;
    for (int step = 0; step < STEPS; ++step) {
      const int changes = rng() % 4 == 0 ? 2 + static_cast<int>(rng() % 3) : 1;
      int changedR = 0, changedC = 0;
      for (int k = 0; k < changes; ++k) {
        const bool full = static_cast<int>(stones.size()) == n * n;
        const bool grow = static_cast<int>(stones.size()) < target ? rng() % 10 < 7 : rng() % 10 < 3;
        if (!full && (stones.empty() || grow)) {
          int r, c;
          do {
            r = static_cast<int>(rng() % n);
            c = static_cast<int>(rng() % n);
          } while (!empty(r, c));
          cell(r, c) = rng() % 2 ? 1 : -1;
          ++ctx().board.stoneCount;
          stones.push_back({r, c});
          changedR = r;
          changedC = c;
        } else {
          const size_t i = rng() % stones.size();
          cell(stones[i].first, stones[i].second) = 0;
          changedR = stones[i].first;
          changedC = stones[i].second;
          --ctx().board.stoneCount;
          stones[i] = stones.back();
          stones.pop_back();
        }
      }
      // Half the single changes go through the update told where the change is.
      if (changes == 1 && step % 2 == 1)
        updatePatternsAt(changedR, changedC);
      else
        updatePatterns();
      SCOPED_TRACE("trial " + std::to_string(trial) + " step " + std::to_string(step) + " N " +
                   std::to_string(n) + " rule " + std::to_string(trial % 3));
      if (rule == Rule::Renju) {
        // The recheck list keeps swapping between the same two buffers: nothing is allocated.
        if (recheckBuffers[0] == nullptr) {
          recheckBuffers[0] = ctx().recheck.points.data();
          recheckBuffers[1] = ctx().recheck.pending.data();
        }
        const int* now = ctx().recheck.points.data();
        ASSERT_TRUE(now == recheckBuffers[0] || now == recheckBuffers[1]);
      }
      ASSERT_EQ(differsFromReference(), "");
      ASSERT_EQ(differsFromFullRecomputation(), "");
    }
  }
}

// Empty window: a class follows from the number of five-windows of the line that hold the
// point (none: 0, one: 1, more: 2), the same for both colours and every rule set.
TEST(PatternTables, EmptyWindowClassesCountFiveWindows) {
  for (const Rule rule : {Rule::Free, Rule::ExactFive, Rule::Renju})
    for (const int n : {5, 6, 15, 20}) {
      startEmptyWindow(n, rule);
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
          for (int d = 0; d < DIRECTIONS; ++d) {
            int before = 0;
            while (before < n) {
              const int rr = r - (before + 1) * STEP_R[d], cc = c - (before + 1) * STEP_C[d];
              if (rr < 0 || rr >= n || cc < 0 || cc >= n) break;
              ++before;
            }
            int after = 0;
            while (after < n) {
              const int rr = r + (after + 1) * STEP_R[d], cc = c + (after + 1) * STEP_C[d];
              if (rr < 0 || rr >= n || cc < 0 || cc >= n) break;
              ++after;
            }
            const int length = before + after + 1;
            const int windows = std::max(0, std::min(before, length - 5) - std::max(0, before - 4) + 1);
            const int expected = windows == 0 ? makePatternCode(0, 0)
                                 : windows == 1 ? makePatternCode(1, 1)
                                                : makePatternCode(2, 1);
            for (int ci = 0; ci < 2; ++ci)
              ASSERT_EQ(patternCodeAt(ctx().patterns, ci, r, c, d), expected)
                  << "N " << n << " point " << r << "," << c << " direction " << d;
          }
    }
  startEmptyWindow(15, Rule::Free);
  const int corner[DIRECTIONS] = {1, 1, 0, 1};
  for (int d = 0; d < DIRECTIONS; ++d) EXPECT_EQ(patternClass(patternCodeAt(ctx().patterns, 0, 0, 0, d)), corner[d]);
  EXPECT_EQ(ctx().patterns.pointPair[0][0][0], PAIR_INDEX.at[1][1]);
  for (int ci = 0; ci < 2; ++ci) {
    EXPECT_EQ(ctx().patterns.pointPair[ci][7][7], 6);
    EXPECT_EQ(ctx().patterns.threatLevel[ci][7][7], 0);
  }
}

// One shape through the centre of an otherwise empty 15 x 15 window, in each direction: the
// class and count in that direction, and the point's pair index and threat level for +1 (the
// other three directions hold class 2).
TEST(PatternTables, ShapeValuesInEveryDirection) {
  struct Case {
    Rule rule;
    const char* shape;
    int cls;
    int count;
    int pair;
    int threat;
  };
  const Case cases[] = {
      {Rule::Free, "..PXX..", 9, 1, PAIR_INDEX.at[9][2], THREAT_THREE},
      {Rule::Free, "OPXX...", 7, 1, PAIR_INDEX.at[7][2], 0},
      {Rule::Free, ".PXXX.", 11, 1, PAIR_INDEX.at[11][2], THREAT_OPEN_FOUR},
      // Two completion points on one line rank as a three in the pair lookup.
      {Rule::Free, "X.XPX.X", 10, 2, PAIR_INDEX.at[8][2], THREAT_FOUR},
      {Rule::Free, "OXXPX..", 10, 1, PAIR_INDEX.at[10][2], THREAT_FOUR},
      {Rule::Free, ".XXPXXX.", 12, 1, PAIR_INDEX.at[12][2], THREAT_FIVE},
      // An overline is worth nothing where exactly five is needed.
      {Rule::ExactFive, ".XXPXXX.", 13, 1, PAIR_INDEX.at[2][2], 0},
      {Rule::ExactFive, "X.PXXX.", 10, 1, PAIR_INDEX.at[10][2], THREAT_FOUR},
      {Rule::Free, "X.PXXX.", 11, 1, PAIR_INDEX.at[11][2], THREAT_OPEN_FOUR},
  };
  for (const Case& k : cases)
    for (int d = 0; d < DIRECTIONS; ++d) {
      std::vector<std::string> rows = emptyRows(15);
      drawLine(rows, d, 7, 7, k.shape);
      loadPosition(rows, k.rule);
      SCOPED_TRACE(std::string(k.shape) + " direction " + std::to_string(d));
      EXPECT_EQ(patternCodeAt(ctx().patterns, 0, 7, 7, d), makePatternCode(k.cls, k.count));
      EXPECT_EQ(ctx().patterns.pointPair[0][7][7], k.pair);
      EXPECT_EQ(ctx().patterns.threatLevel[0][7][7], k.threat);
    }
}

// Under Renju a double four or an overline for +1 is settled from the codes; a double three
// goes through the full test and the point stays on the recheck list. -1 is never affected.
TEST(PatternTables, RenjuZeroesPointsForbiddenToFirstPlayer) {
  struct Case {
    const char* row;
    const char* column;
    bool forbidden;
  };
  const Case cases[] = {
      {"X.XPX.X", "", true},           // two fours on one line
      {"OXXXP.", "OXXXP.", true},      // two fours in two directions
      {".XXPXX.", ".XXPXXX.", false},  // a five is never forbidden, even with an overline
      {".XXPXXX.", "", true},          // overline
      {"..XXP..", "..XXP..", true},    // double three
      {"..XXP..", "OXXP...", false},   // one of the threes is closed
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.row) + " / " + k.column);
    std::vector<std::string> rows = emptyRows(15);
    drawLine(rows, 0, 7, 7, k.row);
    if (*k.column) drawLine(rows, 1, 7, 7, k.column);
    loadPosition(rows, Rule::Renju);
    const int pair = ctx().patterns.pointPair[0][7][7];
    const int threat = ctx().patterns.threatLevel[0][7][7];
    if (k.forbidden) {
      EXPECT_EQ(pair, 0);
      EXPECT_EQ(threat, 0);
    } else {
      EXPECT_NE(pair, 0);
    }
    // The same board without Renju: +1 keeps its values there, and -1 is unaffected by Renju.
    const int otherPair = ctx().patterns.pointPair[1][7][7];
    const int otherThreat = ctx().patterns.threatLevel[1][7][7];
    loadPosition(rows, Rule::ExactFive);
    EXPECT_NE(ctx().patterns.pointPair[0][7][7], 0);
    loadPosition(rows, Rule::Free);
    EXPECT_EQ(ctx().patterns.pointPair[1][7][7], otherPair);
    EXPECT_EQ(ctx().patterns.threatLevel[1][7][7], otherThreat);
  }
}

// A double three whose status changes through stones off every line of the point: only the
// recheck list brings the point up to date. The row three X X P can become an open four at
// (7,4) and (7,8); stones far down the board make both of them double fours for +1.
TEST(PatternTables, RenjuRecheckFollowsDistantChanges) {
  std::vector<std::string> rows = emptyRows(15);
  drawLine(rows, 0, 7, 7, "..XXP..");
  drawLine(rows, 1, 7, 7, "..XXP..");
  for (const auto& [r, c] : {std::pair{9, 8}, {10, 8}, {11, 8}, {8, 4}, {9, 4}}) rows[r][c] = 'X';
  loadPosition(rows, Rule::Renju);
  EXPECT_EQ(ctx().patterns.pointPair[0][7][7], 0);
  EXPECT_TRUE(inRecheck(7, 7));

  // (11,4) lies on no line through (7,7): now (7,4) is a double four too and the row three is
  // not real any more.
  cell(11, 4) = 1;
  ++ctx().board.stoneCount;
  updatePatterns();
  EXPECT_NE(ctx().patterns.pointPair[0][7][7], 0);
  EXPECT_EQ(ctx().patterns.threatLevel[0][7][7], THREAT_THREE);
  EXPECT_TRUE(inRecheck(7, 7));
  EXPECT_EQ(differsFromFullRecomputation(), "");

  cell(11, 4) = 0;
  --ctx().board.stoneCount;
  updatePatterns();
  EXPECT_EQ(ctx().patterns.pointPair[0][7][7], 0);
  EXPECT_EQ(differsFromFullRecomputation(), "");

  // Entries outside the window are ignored, and the list is rebuilt at the next update.
  ctx().recheck.points.push_back(19 * 20 + 19);
  updatePatterns();
  EXPECT_FALSE(inRecheck(19, 19));
  EXPECT_TRUE(inRecheck(7, 7));
}

// A middle game with stones of both colours near each other.
const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "....O..........", ".....X.X.......",
    "......XO.......", ".....OXXO......", "....X.OXO......", "......XO.X.....",
    ".....O..X......", "...............", "........O......", "...............",
    "...............", "...............", "...............",
};

// Placing a stone and taking it back, with an update after each, restores every value of the
// empty points.
TEST(PatternUpdate, PlaceAndTakeBackRestoresValues) {
  for (const Rule rule : {Rule::Free, Rule::ExactFive, Rule::Renju}) {
    loadPosition(MIDDLE_GAME, rule);
    static PatternState before;
    before = ctx().patterns;
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 15; ++c) {
        if (!empty(r, c)) continue;
        for (const int colour : {1, -1}) {
          cell(r, c) = colour;
          updatePatterns();
          cell(r, c) = 0;
          updatePatterns();
          ASSERT_EQ(firstDifference(before, ctx().patterns), "") << r << "," << c << " colour " << colour;
        }
      }
  }
}

// The update of a position that is only evaluated leaves the threat levels alone and otherwise
// does what the full update does; undone, it leaves the tables as it found them.
TEST(PatternUpdate, EvaluationUpdateSkipsOnlyThreatLevels) {
  for (const Rule rule : {Rule::Free, Rule::ExactFive, Rule::Renju}) {
    loadPosition(MIDDLE_GAME, rule);
    openPatternUndo();
    static PatternState before, quick;
    before = ctx().patterns;
    const std::vector<int> recheck = ctx().recheck.points;
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 15; ++c) {
        if (!empty(r, c)) continue;
        PatternMark mark;
        markPatternUndo(mark);
        cell(r, c) = 1;
        updatePatternsForEvaluation();
        quick = ctx().patterns;
        ASSERT_EQ(std::memcmp(quick.threatLevel, before.threatLevel, sizeof before.threatLevel), 0);
        undoPatternsTo(mark);
        ctx().recheck.points = recheck;
        updatePatterns();
        std::memcpy(quick.threatLevel, ctx().patterns.threatLevel, sizeof quick.threatLevel);
        ASSERT_EQ(firstDifference(quick, ctx().patterns), "") << r << "," << c;
        undoPatternsTo(mark);
        ctx().recheck.points = recheck;
        cell(r, c) = 0;
        ASSERT_EQ(firstDifference(before, ctx().patterns), "") << r << "," << c;
      }
    closePatternUndo();
  }
}
