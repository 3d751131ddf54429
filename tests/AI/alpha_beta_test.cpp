#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AI/AIx.h"
#include "AI/move_gen.h"
#include "AI/trans_table.h"
#include "Value/ValueW.h"
#include "Value/edge_cost.h"
#include "engine_state.h"
#include "protocol/random.h"
#include "support/position.h"

// Most tests plant table entries for the positions one or two stones below the searched node:
// an entry deep enough answers the child's probe at once, so the child's score (and, through
// its bound, the window the child was given) is fixed by the test. Node counts and the entries
// the search stores then show what the node did.

namespace {

constexpr int WIN = 20000;
constexpr double PLANT_DEPTH = 50;  // planted entries answer every probe

using Rows = std::vector<std::string>;

Rows emptyRows(int n) { return Rows(n, std::string(n, '.')); }

// 9 x 9, X to move; nobody has more than a lone stone on a line.
Rows quietRows() {
  Rows rows = emptyRows(9);
  rows[4][4] = 'X';
  rows[3][5] = 'O';
  return rows;
}

// 9 x 9, X to move with two in a row: its best moves make threes.
Rows twoRows() {
  Rows rows = emptyRows(9);
  rows[4][3] = 'X';
  rows[4][4] = 'X';
  rows[2][6] = 'O';
  rows[6][2] = 'O';
  return rows;
}

// 9 x 9, X to move with a closed three: its best moves make fours.
Rows threeRows() {
  Rows rows = emptyRows(9);
  rows[4].replace(1, 4, "OXXX");
  rows[1][7] = 'O';
  rows[7][7] = 'O';
  return rows;
}

// 15 x 15, a few stones of both colours, X to move: a position worth searching for real.
Rows middleGameRows() {
  Rows rows = emptyRows(15);
  rows[7][7] = 'X';
  rows[7][8] = 'O';
  rows[8][8] = 'X';
  rows[6][6] = 'O';
  rows[8][6] = 'X';
  rows[9][9] = 'O';
  return rows;
}

struct Stone {
  int colour;
  int point;
};

class AlphaBetaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings(engine.settings);
    seedRandom(MAIN_THREAD_SEED);
    drawZobristKeys();
    engine.game.recordLength = 0;
    engine.game.nbestCount = 0;
    clearTransTable();
  }
  void TearDown() override {
    engine.settings.maxNode = 0;
    engine.stop.stopState = 0;
    engine.stop.searchAborted = false;
    engine.stop.helperNodes.store(0);  // a helper's search adds its nodes there
    engine.game.nbestCount = 0;
    ctx().search.searchPly = 0;
    clearTransTable();
  }

  // The position and the per-move search state, as the driver sets them before iterating.
  static void prepare(const Rows& rows) {
    loadPosition(rows);
    SearchState& s = ctx().search;
    StopControl& stop = engine.stop;
    ctx().search.positionHash = computePositionHash();
    s.searchPly = 0;
    s.maxReachedDepth = 0;
    s.nodeCount = 0;
    stop.stopState = 0;
    stop.searchAborted = false;
    s.nodeLimitHit = 0;
    s.branchNumerator = 1;
    s.branchDenominator = 1;
    s.branchBase = 60;
    std::fill(std::begin(s.candidateMask), std::end(s.candidateMask), 0);
    s.candidateCount = 0;
    const int n = static_cast<int>(rows.size());
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        if (ctx().board.board[boardIndex(r, c)] == 0) {
          s.candidateMask[BOARD_STRIDE * r + c] = 1;
          s.candidateCount += 1;
        }
    s.rootBest = {0, -1};
    for (NBestEntry& e : s.nbestList) e = {-1, -WIN, -1};
    s.iterationCount = 0;
  }

  // Leaves the board as it is but makes the pattern tables describe the empty window, as they
  // may on entry; a search must bring them up to date and put them back as found.
  static void stalePatterns() {
    int saved[BOARD_CELLS];
    std::memcpy(saved, ctx().board.board, sizeof saved);
    const int count = ctx().board.stoneCount;
    clearWindow();
    std::memcpy(ctx().board.board, saved, sizeof saved);
    ctx().board.stoneCount = count;
  }

  static SearchResult search(double depth, int isRoot = 1, int alpha = -WIN, int beta = WIN,
                             int maxMoves = 60, int rankSum = 0) {
    SearchResult out{12345, 12345};
    alphaBeta(out, maxMoves, depth, alpha, beta, isRoot, rankSum);
    return out;
  }

  static int at(int r, int c) { return pointIndex(r, c, ctx().board.windowSize); }
  static int mover() { return ctx().board.stoneCount % 2 == 0 ? 1 : -1; }
  static int threeCost() { return static_cast<int>(engine.settings.params[THREE_COST]); }
  static int fourCost() { return static_cast<int>(engine.settings.params[FOUR_COST]); }

  static std::vector<int> emptyPoints() {
    std::vector<int> points;
    const int n = ctx().board.windowSize;
    for (int j = 0; j < n * n; ++j)
      if (ctx().board.board[boardIndex(j % n, j / n)] == 0) points.push_back(j);
    return points;
  }

  // The node's first `count` moves in search order (its own move generation, run ahead on
  // current pattern tables); `frame` keeps the threat levels the node will read.
  std::vector<int> searchOrder(int isRoot, int count) {
    SearchResult unused{};
    EXPECT_EQ(buildMoveList(frame, -1, isRoot, 1.0, unused), MoveListOutcome::List);
    EXPECT_GE(frame.count, count);
    std::vector<int> moves;
    for (int i = 0; i < std::min(count, frame.count); ++i) moves.push_back(selectMove(frame, i));
    return moves;
  }

  // What the node charges for move x (threats, and the edge cost at the root).
  int moveCost(int x, int isRoot) const {
    int cost = frame.moverLevel[x] == THREAT_FOUR    ? fourCost()
               : frame.moverLevel[x] == THREAT_THREE ? threeCost()
                                                     : 0;
    if (isRoot) {
      const int n = ctx().board.windowSize;
      int& cell = ctx().board.board[boardIndex(x % n, x / n)];
      cell = mover();
      cost += rootEdgeCost(x % n, x / n);
      cell = 0;
    }
    return cost;
  }

  static uint64_t hashAfter(const std::vector<Stone>& stones) {
    uint64_t hash = ctx().search.positionHash;
    for (const Stone& s : stones) hash ^= zobristKey(s.colour, s.point);
    return hash;
  }
  static void plant(const std::vector<Stone>& stones, int score, int bound,
                    double depth = PLANT_DEPTH, int move = -1) {
    const uint64_t saved = ctx().search.positionHash;
    ctx().search.positionHash = hashAfter(stones);
    storeTable(score, move, bound, depth, 0);
    ctx().search.positionHash = saved;
  }
  static const TTEntry* entryAfter(const std::vector<Stone>& stones) {
    const uint64_t saved = ctx().search.positionHash;
    ctx().search.positionHash = hashAfter(stones);
    const TTEntry* e = probeTable();
    ctx().search.positionHash = saved;
    return e;
  }
  // Exact entries for every child, so that move x is worth value(x) to the node.
  void plantChildren(int isRoot, const std::function<int(int)>& value) {
    for (int x : emptyPoints()) plant({{mover(), x}}, -moveCost(x, isRoot) - value(x), BOUND_EXACT);
  }
  // Exact entries for every grandchild: the child after x scores -g(x) (free moves).
  static void plantGrandchildren(const std::function<int(int)>& g) {
    const int m = mover();
    const std::vector<int> points = emptyPoints();
    for (int x : points)
      for (int y : points)
        if (y != x) plant({{m, x}, {-m, y}}, g(x), BOUND_EXACT);
  }
  static void freeMoves() {
    engine.settings.params[THREE_COST] = 0;
    engine.settings.params[FOUR_COST] = 0;
  }

  MoveGenFrame frame;
};

// ---- Immediate wins and leaves ---------------------------------------------------------------

TEST_F(AlphaBetaTest, RootFivePointWinsAtOnceWithAStore) {
  Rows rows = emptyRows(15);
  rows[7].replace(2, 5, "OXXXX");  // X's five point (7, 7)
  rows[2][12] = rows[12][2] = rows[12][12] = 'O';
  prepare(rows);
  engine.game.recordLength = 4;
  const SearchResult out = search(3.0);
  EXPECT_EQ(out.score, WIN);
  EXPECT_EQ(out.move, at(7, 7));
  EXPECT_EQ(ctx().search.nodeCount, 1);
  const TTEntry* e = probeTable();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, WIN);
  EXPECT_EQ(e->move, at(7, 7));
  EXPECT_EQ(e->bound, BOUND_EXACT);
  EXPECT_EQ(e->depth, 3);  // no decided-score bonus on this store
  EXPECT_EQ(e->priority, 43);

  // As the hash move (from a shallower entry) the five point passes the win test instead: no
  // store, and the pattern tables are put back as they were.
  rows[7][6] = '.';
  prepare(rows);
  clearTransTable();
  ctx().board.board[boardIndex(7, 6)] = 1;
  ctx().board.stoneCount += 1;
  ctx().search.positionHash = computePositionHash();
  stalePatterns();
  const PatternState before = ctx().patterns;
  plant({}, 0, BOUND_LOWER, 2.0, at(7, 7));
  const SearchResult win = search(3.0);
  EXPECT_EQ(win.score, WIN);
  EXPECT_EQ(win.move, at(7, 7));
  e = probeTable();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->bound, BOUND_LOWER);
  EXPECT_EQ(e->depth, 2);
  EXPECT_EQ(std::memcmp(&before, &ctx().patterns, sizeof before), 0);
}

TEST_F(AlphaBetaTest, LeafScoresByPlyAndStoresExactAtDepthZero) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> x, o;
    int score;  // 0: the negated evaluation of the side that moved
  };
  const Case cases[] = {
      // O to move completes (7, 7): the evaluation for X is -15000.
      {"opponent five point",
       {{7, 2}, {2, 2}, {2, 12}, {12, 2}, {12, 12}},
       {{7, 3}, {7, 4}, {7, 5}, {7, 6}},
       19997},
      // X, which has just moved, holds an open four: +15000.
      {"own open four", {{7, 4}, {7, 5}, {7, 6}, {7, 7}}, {{2, 2}, {2, 12}, {12, 12}}, -19997},
      {"undecided", {{7, 7}, {8, 8}}, {{7, 8}}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rows rows = emptyRows(15);
    for (auto [r, c] : k.x) rows[r][c] = 'X';
    for (auto [r, c] : k.o) rows[r][c] = 'O';
    prepare(rows);
    int expected = k.score;
    if (expected == 0) {
      expected = static_cast<int>(-evaluatePosition(-mover()));
      updatePatterns();
    }
    stalePatterns();
    const PatternState before = ctx().patterns;
    ctx().search.searchPly = 3;
    const SearchResult out = search(0.0, 0);
    EXPECT_EQ(out.score, expected);
    EXPECT_EQ(out.move, -1);
    EXPECT_EQ(ctx().search.searchPly, 3);
    EXPECT_EQ(std::memcmp(&before, &ctx().patterns, sizeof before), 0);
    const TTEntry* e = probeTable();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, expected);
    EXPECT_EQ(e->bound, BOUND_EXACT);
    EXPECT_EQ(e->depth, 0);
    EXPECT_EQ(e->move, -1);
  }
}

// ---- Table probe, windows and the exit store ------------------------------------------------

TEST_F(AlphaBetaTest, UpperBoundEntryLowersBetaBelowTheRootOnly) {
  // Every move is worth `value`; the entry is as deep as the node, so the exit store
  // replaces it. Once beta is down to 121 a move worth 121 cuts off at once
  // (lower bound, one child) and one worth 120 does not; with beta 500 every move is searched
  // and the node is exact.
  struct Case {
    const char* name;
    int isRoot;
    bool planted;
    int storedScore;
    int value;
    int bound;
    bool oneChild;
  };
  const Case cases[] = {
      {"upper 120 below the root", 0, true, 120, 121, BOUND_LOWER, true},
      {"upper 120, move worth 120", 0, true, 120, 120, BOUND_EXACT, false},
      {"no entry", 0, false, 0, 121, BOUND_EXACT, false},
      {"score -32768 is no entry", 0, true, -32768, 121, BOUND_EXACT, false},
      {"upper 120 at the root", 1, true, 120, 121, BOUND_EXACT, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    prepare(quietRows());
    clearTransTable();
    const std::vector<int> order = searchOrder(k.isRoot, 2);
    plantChildren(k.isRoot, [&](int) { return k.value; });
    // The entry's move (the second in plain order) is searched first when the entry counts.
    if (k.planted) plant({}, k.storedScore, BOUND_UPPER, 2.0, order[1]);
    const SearchResult out = search(2.0, k.isRoot, 100, 500);
    EXPECT_EQ(out.score, k.value);
    EXPECT_EQ(out.move, k.planted && k.storedScore != -32768 ? order[1] : order[0]);
    if (k.oneChild)
      EXPECT_EQ(ctx().search.nodeCount, 2);
    else
      EXPECT_GT(ctx().search.nodeCount, 2);
    const TTEntry* e = probeTable();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, k.value);
    EXPECT_EQ(e->bound, k.bound);
  }
}

TEST_F(AlphaBetaTest, TableEntryAnswersOrSuppliesTheHashMove) {
  // Node window (100, 500), depth 2.4. An answering entry makes the node its only node; an
  // entry that does not answer lends its move, which is then searched first (every move is
  // worth 300, so the first move searched is the best move).
  struct Case {
    const char* name;
    int bound, score, depth;
    bool answers;
    int move;  // the result's move when the entry answers: the stored one or -1
  };
  const Case cases[] = {
      {"exact", BOUND_EXACT, 250, 2, true, 1},
      {"exact but shallower", BOUND_EXACT, 250, 1, false, 0},
      {"upper at alpha", BOUND_UPPER, 100, 2, true, -1},
      {"lower at beta", BOUND_LOWER, 500, 2, true, -1},
      {"lower below beta", BOUND_LOWER, 499, 2, false, 0},
      {"empty bound", BOUND_EMPTY, 250, 2, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    prepare(quietRows());
    clearTransTable();
    const std::vector<int> order = searchOrder(0, 2);
    plantChildren(0, [](int) { return 300; });
    plant({}, k.score, k.bound, k.depth, order[1]);
    const SearchResult out = search(2.4, 0, 100, 500);
    if (k.answers) {
      EXPECT_EQ(ctx().search.nodeCount, 1);
      EXPECT_EQ(out.score, k.score);
      EXPECT_EQ(out.move, k.move == 1 ? order[1] : -1);
    } else {
      EXPECT_GT(ctx().search.nodeCount, 1);
      EXPECT_EQ(out.score, 300);
      EXPECT_EQ(out.move, order[1]);
    }
  }
}

TEST_F(AlphaBetaTest, ChildWindowsCarryTheMoveCost) {
  // Node window (100, 500). A bound entry at the child answers only when it lies outside the
  // child's window, which pins both edges; planted scores are -cost - offset, so the move is
  // worth offset. "Expands" means the child had to search.
  engine.settings.params[THREE_COST] = 7;
  engine.settings.params[FOUR_COST] = 11;
  enum { EXPANDS = 0 };
  struct Case {
    int maxMoves;
    int bound1, offset1, bound2, offset2;
    int nodes;
    int score, moveIndex;  // expected result (not checked when the child expands)
  };
  const Case cases[] = {
      // First move: window (-c - 500, -c - 100).
      {1, BOUND_LOWER, 100, 0, 0, 2, 100, -1},
      {1, BOUND_LOWER, 101, 0, 0, EXPANDS, 0, 0},
      {1, BOUND_UPPER, 500, 0, 0, 2, 500, 0},
      {1, BOUND_UPPER, 499, 0, 0, EXPANDS, 0, 0},
      // Second move after the first raised alpha to 200: null window (-c - 201, -c - 200).
      {2, BOUND_EXACT, 200, BOUND_LOWER, 200, 3, 200, 0},
      {2, BOUND_EXACT, 200, BOUND_LOWER, 201, EXPANDS, 0, 0},
      {2, BOUND_EXACT, 200, BOUND_EXACT, 150, 3, 200, 0},
      // Inside the window: searched again with the full window.
      {2, BOUND_EXACT, 200, BOUND_EXACT, 300, 4, 300, 1},
      // At or above beta, undecided: no full-window search.
      {2, BOUND_EXACT, 200, BOUND_EXACT, 600, 3, 600, 1},
  };
  const std::pair<Rows, int> positions[] = {{twoRows(), THREAT_THREE}, {threeRows(), THREAT_FOUR}};
  for (const auto& [position, level] : positions) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message()
                   << "level " << level << " maxMoves " << k.maxMoves << " offsets " << k.offset1
                   << ", " << k.offset2 << " bound1 " << k.bound1);
      prepare(position);
      clearTransTable();
      const std::vector<int> moves = searchOrder(0, 2);
      ASSERT_EQ(frame.moverLevel[moves[0]], level);  // the costs must show in the windows
      const int c1 = moveCost(moves[0], 0), c2 = moveCost(moves[1], 0);
      plant({{1, moves[0]}}, -c1 - k.offset1, k.bound1);
      if (k.maxMoves == 2) plant({{1, moves[1]}}, -c2 - k.offset2, k.bound2);
      const SearchResult out = search(1.0, 0, 100, 500, k.maxMoves);
      if (k.nodes == EXPANDS) {
        EXPECT_GT(ctx().search.nodeCount, k.maxMoves + 1);
        continue;
      }
      EXPECT_EQ(ctx().search.nodeCount, k.nodes);
      EXPECT_EQ(out.score, k.score);
      EXPECT_EQ(out.move, k.moveIndex < 0 ? -1 : moves[k.moveIndex]);
    }
  }
}

TEST_F(AlphaBetaTest, DecidedResultsAreStoredExactTenPliesDeeper) {
  // Every move is worth v; the node's own entry after the search. A move worth 15000 or more
  // ends the move loop (nodes 2); "all" means every move was searched.
  freeMoves();
  constexpr int ALL = 0;
  constexpr int NONE = 0;
  struct Case {
    int alpha, beta, v;
    int bound, depth, nodes;
    int upper = NONE;  // score of an upper-bound entry at the node
  };
  const Case cases[] = {
      {-WIN, WIN, 19990, BOUND_EXACT, 12, 2},
      {19995, WIN, 19990, BOUND_UPPER, 2, 2},
      {-WIN, WIN, -19990, BOUND_EXACT, 12, ALL},
      {-WIN, -19995, -19990, BOUND_LOWER, 2, 2},
      {-WIN, WIN, 300, BOUND_EXACT, 2, ALL},
      {400, 500, 300, BOUND_UPPER, 2, ALL},
      // Beta comes down to -19994 and the first move cuts off, but the loss is below the
      // beta the node was called with.
      {-WIN, WIN, -19990, BOUND_EXACT, 12, 2, -19995},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "window " << k.alpha << ".." << k.beta << " v " << k.v);
    prepare(quietRows());
    clearTransTable();
    engine.game.recordLength = 3;
    searchOrder(0, 1);
    plantChildren(0, [&](int) { return k.v; });
    if (k.upper != NONE) plant({}, k.upper, BOUND_UPPER, 2.0);
    const SearchResult out = search(2.0, 0, k.alpha, k.beta);
    EXPECT_EQ(out.score, k.v);
    if (k.nodes == ALL)
      EXPECT_EQ(ctx().search.nodeCount, 1 + frame.count);
    else
      EXPECT_EQ(ctx().search.nodeCount, k.nodes);
    const TTEntry* e = probeTable();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, k.v);
    EXPECT_EQ(e->bound, k.bound);
    EXPECT_EQ(e->depth, k.depth);
    EXPECT_EQ(e->priority, 32);  // the bonus stays out of the priority
  }
}

// ---- Depth: base reduction, rank carry, child move limit ------------------------------------

TEST_F(AlphaBetaTest, BaseReductionFollowsTheNumberOfSearchedMoves) {
  // With k moves searched a child gets depth - R0(k): just above R0 the first child is an
  // interior node (its stored best move is a real move), just below it is a leaf (move -1).
  freeMoves();
  const std::pair<int, double> cases[] = {{1, 0.1}, {2, 0.2524}, {5, 0.4538}, {10, 0.6061}};
  for (const auto& [k, r0] : cases) {
    for (const double delta : {0.0002, -0.0002}) {
      SCOPED_TRACE(testing::Message() << "k " << k << " depth R0 " << delta);
      prepare(quietRows());
      clearTransTable();
      const int first = searchOrder(0, k)[0];
      plantGrandchildren([](int) { return 0; });
      search(r0 + delta, 0, -WIN, WIN, k);
      const TTEntry* e = entryAfter({{1, first}});
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->depth, 0);
      if (delta > 0)
        EXPECT_GE(e->move, 0);
      else
        EXPECT_EQ(e->move, -1);
    }
  }

  // A weight above 1 makes R0(1) negative: it counts as 0, so the child keeps depth 1.6.
  engine.settings.params[REDUCTION_WEIGHT] = 1.5;
  prepare(quietRows());
  clearTransTable();
  const int first = searchOrder(0, 1)[0];
  plantGrandchildren([](int) { return 0; });
  search(1.6, 0, -WIN, WIN, 1);
  const TTEntry* e = entryAfter({{1, first}});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->depth, 1);
}

TEST_F(AlphaBetaTest, RankCarryCostsLateMovesAPly) {
  // Depth 3 with 6 moves: R0 = 0.4939, so a child searched without the extra ply stores
  // depth 2 and with it depth 1. Every move is worth the same, so nothing is searched again.
  freeMoves();
  struct Case {
    int rankSum;
    int depths[6];
  };
  const Case cases[] = {{0, {2, 2, 2, 2, 2, 1}}, {14, {2, 1, 2, 2, 2, 2}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "rankSum " << k.rankSum);
    prepare(quietRows());
    clearTransTable();
    const std::vector<int> moves = searchOrder(0, 6);
    plantGrandchildren([](int) { return 40; });
    const SearchResult out = search(3.0, 0, -WIN, WIN, 6, k.rankSum);
    EXPECT_EQ(out.score, 40);
    EXPECT_EQ(out.move, moves[0]);
    for (int i = 0; i < 6; ++i) {
      const TTEntry* e = entryAfter({{1, moves[i]}});
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->depth, k.depths[i]) << "position " << i;
    }
  }

  // A reduced late move that beats the best so far is searched again without the extra ply.
  struct Research {
    int rankSum, secondValue, depth;
  };
  const Research researches[] = {{14, 300, 2}, {14, 100, 1}, {0, 100, 2}};
  for (const Research& k : researches) {
    SCOPED_TRACE(testing::Message() << "rankSum " << k.rankSum << " value " << k.secondValue);
    prepare(quietRows());
    clearTransTable();
    const std::vector<int> moves = searchOrder(0, 2);
    plantGrandchildren([&](int x) { return x == moves[1] ? k.secondValue : 200; });
    const SearchResult out = search(3.0, 0, -WIN, WIN, 2, k.rankSum);
    EXPECT_EQ(out.score, std::max(200, k.secondValue));
    const TTEntry* e = entryAfter({{1, moves[1]}});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, k.depth);
  }
}

TEST_F(AlphaBetaTest, ChildrenInheritTheRankCarry) {
  // A node with two moves, depth 3, alpha -20000: each child inherits the carry, and a child's
  // second move loses a ply when that carry reaches 15 there. The grandchildren are searched (their
  // own children are planted) and store their depth: 3 - 2 R0(2) = 2.495 without the extra ply,
  // 1.495 with it.
  // rankSum 13: the children inherit 13 and 14; only the second child's second move loses a
  // ply. rankSum 14: the first child inherits 14 (its second move loses a ply); the node's
  // second move loses one itself and, worth more than the first, is searched again without
  // it, passing carry 0.
  // The second child searches both of its moves because the first fails low for it. With
  // beta 3 its null-window search fails high for the node (worth 5 >= 3) and is its last
  // search; with beta 20000 the full-window search that follows stores last.
  freeMoves();
  struct Case {
    int rankSum, beta;
    int depths[2][2];
  };
  const Case cases[] = {
      {13, 3, {{2, 2}, {2, 1}}}, {13, WIN, {{2, 2}, {2, 1}}}, {14, 3, {{2, 1}, {2, 2}}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "rankSum " << k.rankSum << " beta " << k.beta);
    prepare(quietRows());
    clearTransTable();
    const int m = mover();
    const int n = ctx().board.windowSize;
    const std::vector<int> x = searchOrder(0, 2);
    std::vector<int> y[2];
    const int worth[2] = {0, -5};  // to the child, of each of its moves
    for (int i = 0; i < 2; ++i) {
      int& cell = ctx().board.board[boardIndex(x[i] % n, x[i] / n)];
      cell = m;
      ctx().board.stoneCount += 1;
      updatePatterns();
      y[i] = searchOrder(0, 2);
      for (int yy : y[i])
        for (int z : emptyPoints())
          if (z != yy) plant({{m, x[i]}, {-m, yy}, {m, z}}, worth[i], BOUND_EXACT);
      cell = 0;
      ctx().board.stoneCount -= 1;
      updatePatterns();
    }
    const SearchResult out = search(3.0, 0, -WIN, k.beta, 2, k.rankSum);
    EXPECT_EQ(out.score, 5);
    EXPECT_EQ(out.move, x[1]);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const TTEntry* e = entryAfter({{m, x[i]}, {-m, y[i][j]}});
        ASSERT_NE(e, nullptr) << i << j;
        EXPECT_EQ(e->depth, k.depths[i][j]) << "child " << i << " move " << j;
      }
  }
}

TEST_F(AlphaBetaTest, ChildMoveLimitFollowsTheBranchRatio) {
  // The first child (full window) searches L grandchildren, the later ones cut off after one:
  // nodes = 1 + (1 + L) + 2 (maxMoves - 1).
  freeMoves();
  struct Case {
    int numerator, denominator, maxMoves, limit;
  };
  const Case cases[] = {{1, 1, 6, 6}, {2, 3, 6, 5}, {1, 2, 3, 2}, {3, 1, 4, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.numerator << "/" << k.denominator << " of " << k.maxMoves);
    prepare(quietRows());
    clearTransTable();
    ctx().search.branchNumerator = k.numerator;
    ctx().search.branchDenominator = k.denominator;
    searchOrder(0, k.maxMoves);
    plantGrandchildren([](int) { return 0; });
    search(2.0, 0, -WIN, WIN, k.maxMoves);
    EXPECT_EQ(ctx().search.nodeCount, 1 + (1 + k.limit) + 2 * (k.maxMoves - 1));
  }
}

// ---- N-best mode ------------------------------------------------------------------------------

TEST_F(AlphaBetaTest, NBestListKeepsTheBestMovesInOrder) {
  prepare(quietRows());
  engine.game.nbestCount = 3;
  ctx().search.iterationCount = 7;
  const std::vector<int> x = searchOrder(1, 5);
  // Moves worth 50, 80, 20, 90; the fifth answers from a lower bound worth 40 only if the
  // root's alpha has reached 50 (the third best) by then.
  const int values[4] = {50, 80, 20, 90};
  for (int i = 0; i < 4; ++i) plant({{1, x[i]}}, -moveCost(x[i], 1) - values[i], BOUND_EXACT);
  plant({{1, x[4]}}, -moveCost(x[4], 1) - 40, BOUND_LOWER);
  SearchResult out = search(2.0, 1, -WIN, WIN, 5);
  EXPECT_EQ(out.score, 90);
  EXPECT_EQ(out.move, x[3]);
  // 1 root + 1 + 3 x (null window and full re-search) + 1.
  EXPECT_EQ(ctx().search.nodeCount, 9);
  const NBestEntry* list = ctx().search.nbestList;
  const NBestEntry first[3] = {{x[3], 90, 7}, {x[1], 80, 7}, {x[0], 50, 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].move, first[i].move) << i;
    EXPECT_EQ(list[i].score, first[i].score) << i;
    EXPECT_EQ(list[i].depth, 7) << i;
  }

  // Next iteration: entries of moves already listed are rewritten in place and move forward
  // or back; a move below the last entry leaves the list alone.
  clearTransTable();
  ctx().search.nodeCount = 0;
  ctx().search.iterationCount = 8;
  const int next[5] = {60, 30, 20, 10, 5};
  for (int i = 0; i < 5; ++i) plant({{1, x[i]}}, -moveCost(x[i], 1) - next[i], BOUND_EXACT);
  out = search(3.0, 1, -WIN, WIN, 5);
  EXPECT_EQ(out.score, 60);
  EXPECT_EQ(out.move, x[0]);
  const NBestEntry second[3] = {{x[0], 60, 8}, {x[1], 30, 8}, {x[3], 10, 8}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].move, second[i].move) << i;
    EXPECT_EQ(list[i].score, second[i].score) << i;
    EXPECT_EQ(list[i].depth, 8) << i;
  }
}

TEST_F(AlphaBetaTest, NBestSearchEndsWhenEveryListedMoveWins) {
  prepare(quietRows());
  engine.game.nbestCount = 2;
  const std::vector<int> x = searchOrder(1, 5);
  const int values[5] = {19990, 19980, 50, 40, 30};
  for (int i = 0; i < 5; ++i) plant({{1, x[i]}}, -moveCost(x[i], 1) - values[i], BOUND_EXACT);
  const SearchResult out = search(2.0, 1, -WIN, WIN, 5);
  EXPECT_EQ(out.score, 19990);
  EXPECT_EQ(out.move, x[0]);
  EXPECT_EQ(ctx().search.nodeCount, 4);  // a winning first move does not end the loop alone
  EXPECT_EQ(ctx().search.nbestList[1].move, x[1]);
  EXPECT_EQ(ctx().search.nbestList[1].score, 19980);
}

// ---- Stops and aborts ------------------------------------------------------------------------

TEST_F(AlphaBetaTest, StopIsSeenBeforeTheNodeIsCounted) {
  for (const int state : {STOP_REQUESTED, STOP_TIMER_ENDED}) {
    prepare(middleGameRows());
    engine.stop.stopState = state;
    const SearchResult out = search(2.0);
    EXPECT_EQ(out.score, 0);
    EXPECT_EQ(out.move, -1);
    EXPECT_EQ(ctx().search.nodeCount, 0);
    EXPECT_TRUE(engine.stop.searchAborted);
    EXPECT_EQ(probeTable(), nullptr);
  }
  prepare(middleGameRows());
  engine.stop.searchAborted = true;  // a search that has already unwound elsewhere
  const SearchResult out = search(2.0);
  EXPECT_EQ(out.score, 0);
  EXPECT_EQ(out.move, -1);
  EXPECT_EQ(ctx().search.nodeCount, 0);
  EXPECT_EQ(engine.stop.stopState, STOP_RUNNING);
}

TEST_F(AlphaBetaTest, NodeLimitStopsOnceAndTheSearchUnwinds) {
  prepare(middleGameRows());
  const SearchResult full = search(3.0);
  const int64_t total = ctx().search.nodeCount;
  ASSERT_GT(total, 20);

  for (const int64_t limit : {int64_t{1}, total / 3, total - 1}) {
    SCOPED_TRACE(testing::Message() << "maxNode " << limit);
    clearTransTable();
    prepare(middleGameRows());
    stalePatterns();
    int board[BOARD_CELLS];
    std::memcpy(board, ctx().board.board, sizeof board);
    const uint64_t hash = ctx().search.positionHash;
    ctx().search.rootBest = {77, 5};
    engine.settings.maxNode = limit;
    const SearchResult out = search(3.0);
    // Nodes entered after the stop request return before they are counted.
    EXPECT_EQ(ctx().search.nodeCount, limit);
    EXPECT_EQ(engine.stop.stopState, STOP_REQUESTED);
    EXPECT_EQ(ctx().search.nodeLimitHit, 1);
    EXPECT_TRUE(engine.stop.searchAborted);
    if (limit == 1) {  // the root is the only node: the abort came in its first move
      EXPECT_EQ(out.score, 77);
      EXPECT_EQ(out.move, 5);
    }
    EXPECT_EQ(probeTable(), nullptr);  // nothing stored on the way out
    EXPECT_EQ(std::memcmp(board, ctx().board.board, sizeof board), 0);
    EXPECT_EQ(ctx().board.stoneCount, 6);
    EXPECT_EQ(ctx().search.positionHash, hash);
    EXPECT_EQ(ctx().search.searchPly, 0);
  }

  // Once the limit has made its request it makes no other in the same move.
  clearTransTable();
  prepare(middleGameRows());
  engine.settings.maxNode = 1;
  ctx().search.nodeLimitHit = 1;
  const SearchResult again = search(3.0);
  EXPECT_EQ(engine.stop.stopState, STOP_RUNNING);
  EXPECT_FALSE(engine.stop.searchAborted);
  EXPECT_EQ(ctx().search.nodeCount, total);
  EXPECT_EQ(again.score, full.score);
  EXPECT_EQ(again.move, full.move);
}

// A helper thread leaves the root's entry to the main search; everything below the root it
// stores as the main search does.
TEST_F(AlphaBetaTest, AHelperLeavesTheRootEntryToTheMainSearch) {
  prepare(middleGameRows());
  SearchState& s = ctx().search;
  s.helper = true;
  const SearchResult helper = search(3.0);
  s.helper = false;
  EXPECT_NE(helper.move, -1);
  EXPECT_EQ(probeTable(), nullptr);
  EXPECT_NE(entryAfter({{mover(), helper.move}}), nullptr);

  const SearchResult main = search(3.0);
  const TTEntry* e = probeTable();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->move, main.move);
}

TEST_F(AlphaBetaTest, AbortKeepsWhatTheRootHasFound) {
  // The node limit stops the search inside the first unplanted child.
  struct Case {
    const char* name;
    int isRoot;
    int firstValue;  // 0: the first child is searched (and aborted)
    int64_t maxNode;
    int score, moveIndex;  // moveIndex -1: no move; -2: the previous iteration's result
  };
  const Case cases[] = {
      {"first root move", 1, 0, 2, 321, -2},
      {"second root move", 1, 30, 3, 30, 0},
      {"second root move after a loss", 1, -19990, 3, -WIN, 1},
      {"below the root", 0, 0, 2, -WIN, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    prepare(quietRows());
    clearTransTable();
    const std::vector<int> x = searchOrder(k.isRoot, 2);
    if (k.firstValue != 0)
      plant({{1, x[0]}}, -moveCost(x[0], k.isRoot) - k.firstValue, BOUND_EXACT);
    ctx().search.rootBest = {321, 17};
    engine.settings.maxNode = k.maxNode;
    const SearchResult out = search(2.0, k.isRoot);
    EXPECT_EQ(ctx().search.nodeCount, k.maxNode);
    EXPECT_EQ(out.score, k.score);
    EXPECT_EQ(out.move, k.moveIndex == -2 ? 17 : k.moveIndex == -1 ? -1 : x[k.moveIndex]);
    EXPECT_EQ(probeTable(), nullptr);
  }
}

// ---- What a search leaves behind -------------------------------------------------------------

TEST_F(AlphaBetaTest, NormalReturnLeavesTheStateAsFound) {
  for (const int ply : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "ply " << ply);
    clearTransTable();
    prepare(middleGameRows());
    stalePatterns();
    ctx().search.searchPly = ply;
    int board[BOARD_CELLS];
    std::memcpy(board, ctx().board.board, sizeof board);
    const uint64_t hash = ctx().search.positionHash;
    const PatternState before = ctx().patterns;
    const SearchResult out = search(3.0, ply == 0 ? 1 : 0);
    EXPECT_GE(out.move, 0);
    EXPECT_GT(ctx().search.nodeCount, 1);
    EXPECT_GT(ctx().search.maxReachedDepth, ply);
    EXPECT_EQ(std::memcmp(board, ctx().board.board, sizeof board), 0);
    EXPECT_EQ(ctx().board.stoneCount, 6);
    EXPECT_EQ(ctx().search.positionHash, hash);
    EXPECT_EQ(ctx().search.searchPly, ply);
    EXPECT_EQ(std::memcmp(&before, &ctx().patterns, sizeof before), 0);
    EXPECT_FALSE(engine.stop.searchAborted);
  }
}

}  // namespace
