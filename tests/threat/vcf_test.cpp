// The continuous-four search: hand-built puzzles in the three rule sets, the depth rules of
// an outermost call, the memo and its key, stops, and the state left behind by every call.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_state.h"
#include "support/position.h"
#include "threat/vcf.h"

namespace {

constexpr int N = 15;
constexpr int NO_WIN = N * N;
constexpr int UNDECIDED = N * N + 1;

int pt(int r, int c) { return c * N + r; }

// Pads a picture of the first rows to the full 15 x 15 window.
std::vector<std::string> window(std::vector<std::string> rows) {
  for (std::string& row : rows) row.resize(N, '.');
  rows.resize(N, std::string(N, '.'));
  return rows;
}

std::vector<std::string> swapColours(std::vector<std::string> rows) {
  for (std::string& row : rows)
    for (char& ch : row) ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
  return rows;
}

void resetSearchControls() {
  engine.stop.stopState = STOP_RUNNING;
  engine.stop.searchAborted = false;
  engine.settings.computeVcf = 1;
  ctx().vcf.memoDisabled = false;
}

class VcfTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSearchControls(); }
  void TearDown() override { resetSearchControls(); }
};

// An outermost call, checked to leave board, stone count, key and line arrays as the
// search promises: the key empty and the line arrays and their masks equal to the board they
// were built from.
int searchChecked(int side, int depth) {
  const BoardState before = ctx().board;
  const int result = vcfSearch(1, side, depth);
  EXPECT_EQ(ctx().board.stoneCount, before.stoneCount);
  EXPECT_EQ(std::memcmp(ctx().board.board, before.board, sizeof before.board), 0);
  EXPECT_TRUE(ctx().vcf.vcfKey.empty());
  LineArrays rebuilt = ctx().vcf.vcfLines;  // keeps the slots that are never written
  buildLineArrays(rebuilt);
  EXPECT_EQ(std::memcmp(rebuilt.cells, ctx().vcf.vcfLines.cells, sizeof rebuilt.cells), 0);
  const VcfLineMasks masks = ctx().vcf.masks;
  buildLineMasks();
  EXPECT_EQ(std::memcmp(&masks, &ctx().vcf.masks, sizeof masks), 0);
  return result;
}

// ---------------------------------------------------------------------------------------
// Puzzles. Each answer is derived in the comment above the position; a table entry runs
// the position as drawn and, where the colours play symmetric roles, with colours swapped.

// Closed fours in a staircase: every attacker move is a four whose single reply is forced,
// and the last one leaves an open three that becomes an open four. Only the first line
// has three stones to begin with, so the chain has exactly one entry: (1,9), the XXX.X
// four (its alternative (1,8) gives the defender (1,9) and kills the column).
// D2: (1,9) [reply (1,8)], then column 9 rows 1-3 is an open three: (4,9) open four.
const std::vector<std::string> CHAIN_2 = window({
    "",
    "....OXXX",
    ".........X",
    ".........X",
});
// D3: (1,9) [reply (1,8)], (5,9) XX.XX in column 9 [reply (3,9)], row 5 open three 7-9:
// (5,6) open four.
const std::vector<std::string> CHAIN_3 = window({
    ".........O",
    "....OXXX",
    ".........X",
    "",
    ".........X",
    ".......XX",
});
// D4: as D3 but (5,10) blocks row 5: (5,5) X.XXX [reply (5,6)], column 5 rows 5-7 open
// three: (4,5) open four.
const std::vector<std::string> CHAIN_4 = window({
    ".........O",
    "....OXXX",
    ".........X",
    "",
    ".........X",
    ".......XX.O",
    ".....X",
    ".....X",
});
// D5: (1,9) [(1,8)], (5,9) [(4,9)], (5,5) [(5,6)], (9,5) XX.XX in column 5 [(7,5)], row 9
// open three 5-7: (9,4) open four.
const std::vector<std::string> CHAIN_5 = window({
    ".........O",
    "....OXXX",
    ".........X",
    ".........X",
    ".....O",
    ".......XX.O",
    ".....X",
    "",
    ".....X",
    "......XX",
});

// Two open threes: the open-four points are (3,5), (3,9), (10,1), (10,5); the first in
// row-major order is (3,5).
const std::vector<std::string> TWO_OPEN_THREES = window({
    "", "", "",
    "......XXX",
    "", "", "", "", "", "",
    "..XXX",
});

// The defender has one four (column 7, five point (6,7)); the attacker must take (6,7),
// which makes the open four 7-10 in row 6 and wins at once. The open three of row 12
// would also give an open four but is never considered.
const std::vector<std::string> FORCED_OPEN_FOUR = window({
    "",
    ".......X",
    ".......O",
    ".......O",
    ".......O",
    ".......O",
    "........XXX",
    "", "", "", "", "",
    "...XXX",
});
// As above with only two stones in row 6: (6,7) is then no four, so there is no win
// although the attacker has an open three elsewhere. Level 1 cuts nothing off: NO_WIN.
const std::vector<std::string> FORCED_NO_FOUR = window({
    "",
    ".......X",
    ".......O",
    ".......O",
    ".......O",
    ".......O",
    "........XX",
    "", "", "", "", "",
    "...XXX",
});
// The defender's diagonal four (5,5)-(2,8) has its five point at (1,9), the first move of
// CHAIN_2: the forced move is a four [reply (1,8)], then (4,9) open four. Depth 2.
const std::vector<std::string> FORCED_FOUR_CHAIN = window({
    "",
    "....OXXX",
    "........OX",
    ".......O.X",
    "......O",
    ".....O",
    "....X",
});

// (7,3) makes two fours: column 3 (reply (8,3)) and row 7, whose completion (7,5) gives the
// six 1-6. Free-style: a double four, found at depth 2 (four, then the other five). Exactly
// five: the row is no four, every attacker four is answered and nothing follows: NO_WIN.
const std::vector<std::string> SIX_DOUBLE_FOUR = window({
    "", "", "",
    "...O",
    "...X",
    "...X",
    "...X",
    "OXX.X.X",
});

// Renju, the second player attacks: (6,4) makes a four whose only completion (7,4) would
// give the first player six in row 7, an overline: forbidden, so (6,4) wins at depth 1.
// Free-style the first player's (7,4) is a five point the attacker must take, and exactly
// five lets the first player answer there: NO_WIN in both.
const std::vector<std::string> OVERLINE_REPLY = window({
    "", "",
    "....X",
    "....O",
    "....O",
    "....O",
    "",
    ".XXX.XX",
});
// The same with an O open three in row 12: the open-four pass runs first, so (12,4) is
// returned ahead of the four (6,4) that comes earlier in the scan (Renju; exactly five has
// no forbidden reply but the same open four).
const std::vector<std::string> OVERLINE_REPLY_AND_OPEN_THREE = window({
    "", "",
    "....X",
    "....O",
    "....O",
    "....O",
    "",
    ".XXX.XX",
    "", "", "", "",
    ".....OOO",
});

// The first player's row-6 four forces the attacker onto (6,4), where its four again has the
// overline point (7,4) as its only reply: under Renju (6,4) wins at depth 1. Free-style the
// first player also has the six (7,4) as a five point: two of them, NO_WIN; exactly five the
// reply (7,4) is legal and the line is cut off at depth 1.
const std::vector<std::string> FORCED_FORBIDDEN_REPLY = window({
    "", "",
    "....X",
    "....O",
    "....O",
    "....O",
    "XXXX",
    ".XXX.XX",
});

// (7,7) is the only open-four point of row 7 and also completes the column four 4-7: under
// Renju a double four, forbidden to the first player. Its other fours (7,3), (7,8), (8,7)
// are all answered at (7,7) and nothing follows: NO_WIN. Free-style and exactly five:
// (7,7) wins at depth 1.
const std::vector<std::string> FORBIDDEN_OPEN_FOUR = window({
    "", "", "",
    ".......O",
    ".......X",
    ".......X",
    ".......X",
    "..O.XXX",
});

// The defender holds an open four (row 10) or two fours with different five points; the
// attacker has fours and an open three but no five point: no win, and no cut-off at level 1.
const std::vector<std::string> DEFENDER_OPEN_FOUR = window({
    "", "",
    "OXXX",
    "", "",
    "....XXX",
    "", "", "", "",
    "...OOOO",
});
const std::vector<std::string> DEFENDER_TWO_FOURS = window({
    "", "",
    "OXXX",
    "", "",
    "....XXX",
    "", "", "", "",
    "XOOOO",
    "",
    "....OOOOX",
});
// ... but an attacker four on the board wins first: its five point (2,5).
const std::vector<std::string> BOTH_HAVE_FOURS = window({
    "", "",
    "OXXXX",
    "", "", "", "", "", "", "",
    "...OOOO",
});
// Two attacker fours: the five point reported is the one met second in the scan, (6,3).
const std::vector<std::string> TWO_ATTACKER_FOURS = window({
    "",
    "OXXXX",
    "", "", "", "",
    "....XXXXO",
});

struct Puzzle {
  const char* name;
  const std::vector<std::string>* rows;
  Rule rule;
  int side;
  int request;
  int expected;
  bool swapped;  // also run with colours and attacker swapped
};

std::vector<Puzzle> puzzles() {
  std::vector<Puzzle> list;
  for (Rule rule : {Rule::Free, Rule::ExactFive, Rule::Renju}) {
    const bool symmetric = rule != Rule::Renju;
    // Renju: the chains hold no forbidden point for the first player, and the second
    // player's replies never give the first player a shape; both colours win alike.
    list.push_back({"chain 2 at depth 2", &CHAIN_2, rule, 1, 8, pt(1, 9), true});
    list.push_back({"chain 2 at depth 1", &CHAIN_2, rule, 1, 1, UNDECIDED, true});
    list.push_back({"chain 3 at depth 3", &CHAIN_3, rule, 1, 3, pt(1, 9), true});
    list.push_back({"chain 3 at depth 2", &CHAIN_3, rule, 1, 2, UNDECIDED, true});
    list.push_back({"chain 4 at depth 4", &CHAIN_4, rule, 1, 7, pt(1, 9), true});
    list.push_back({"chain 4 at depth 5", &CHAIN_4, rule, 1, 8, pt(1, 9), true});
    list.push_back({"chain 4 at depth 3", &CHAIN_4, rule, 1, 3, UNDECIDED, true});
    list.push_back({"chain 5 at depth 5", &CHAIN_5, rule, 1, 8, pt(1, 9), true});
    list.push_back({"chain 5 at depth 4", &CHAIN_5, rule, 1, 7, UNDECIDED, true});
    list.push_back({"first open four", &TWO_OPEN_THREES, rule, 1, 1, pt(3, 5), true});
    list.push_back({"forced open four", &FORCED_OPEN_FOUR, rule, 1, 1, pt(6, 7), true});
    list.push_back({"forced non-four", &FORCED_NO_FOUR, rule, 1, 8, NO_WIN, true});
    list.push_back({"forced four chain", &FORCED_FOUR_CHAIN, rule, 1, 8, pt(1, 9), true});
    list.push_back({"forced four chain, depth 1", &FORCED_FOUR_CHAIN, rule, 1, 1, UNDECIDED,
                    true});
    list.push_back({"defender open four", &DEFENDER_OPEN_FOUR, rule, 1, 8, NO_WIN, true});
    list.push_back({"defender two fours", &DEFENDER_TWO_FOURS, rule, 1, 8, NO_WIN, true});
    list.push_back({"attacker five first", &BOTH_HAVE_FOURS, rule, 1, 1, pt(2, 5), true});
    list.push_back({"two attacker fours", &TWO_ATTACKER_FOURS, rule, 1, 1, pt(6, 3), true});
    // Exactly-five shapes: the first player under Renju plays exact, the second free.
    list.push_back({"six double four", &SIX_DOUBLE_FOUR, rule, 1, 8,
                    rule == Rule::Free ? pt(7, 3) : NO_WIN, symmetric});
    list.push_back({"six double four at depth 1", &SIX_DOUBLE_FOUR, rule, 1, 1, UNDECIDED,
                    symmetric});
    list.push_back({"forbidden open four", &FORBIDDEN_OPEN_FOUR, rule, 1, 8,
                    rule == Rule::Renju ? NO_WIN : pt(7, 7), symmetric});
    list.push_back({"overline reply", &OVERLINE_REPLY, rule, -1, 1,
                    rule == Rule::Renju ? pt(6, 4) : UNDECIDED, false});
    list.push_back({"overline reply, deeper", &OVERLINE_REPLY, rule, -1, 8,
                    rule == Rule::Renju ? pt(6, 4) : NO_WIN, false});
    list.push_back({"forced move with forbidden reply", &FORCED_FORBIDDEN_REPLY, rule, -1, 1,
                    rule == Rule::Renju  ? pt(6, 4)
                    : rule == Rule::Free ? NO_WIN
                                         : UNDECIDED,
                    false});
    // Free-style the first player's six is a five point, which the attacker must take.
    list.push_back({"open four before forbidden reply", &OVERLINE_REPLY_AND_OPEN_THREE, rule,
                    -1, 1, rule == Rule::Free ? UNDECIDED : pt(12, 4), false});
  }
  return list;
}

TEST_F(VcfTest, PuzzleTable) {
  for (const Puzzle& p : puzzles()) {
    for (int swap = 0; swap < (p.swapped ? 2 : 1); ++swap) {
      loadPosition(swap ? swapColours(*p.rows) : *p.rows, p.rule);
      const int side = swap ? -p.side : p.side;
      EXPECT_EQ(searchChecked(side, p.request), p.expected)
          << p.name << ", rule " << static_cast<int>(p.rule) << ", attacker " << side;
    }
  }
}

// Colours swapped under Renju: the second player attacks free-style and the first player's
// replies are never forbidden here, so the free-style answers hold.
TEST_F(VcfTest, RenjuSecondPlayerPlaysFreeStyle) {
  loadPosition(swapColours(SIX_DOUBLE_FOUR), Rule::Renju);
  EXPECT_EQ(searchChecked(-1, 8), pt(7, 3));
  loadPosition(swapColours(FORBIDDEN_OPEN_FOUR), Rule::Renju);
  EXPECT_EQ(searchChecked(-1, 1), pt(7, 7));
}

// ---------------------------------------------------------------------------------------
// Depth rules of an outermost call.

TEST_F(VcfTest, OutermostDepthRules) {
  loadPosition(CHAIN_5, Rule::Free);
  EXPECT_EQ(searchChecked(1, 8), pt(1, 9));  // 8 is the only way to depth 5
  for (int request : {5, 6, 7, 9, 100})
    EXPECT_EQ(searchChecked(1, request), UNDECIDED) << request;
  loadPosition(CHAIN_4, Rule::Free);
  for (int request : {4, 5, 6, 7, 9, 100})
    EXPECT_EQ(searchChecked(1, request), pt(1, 9)) << request;
  EXPECT_EQ(searchChecked(1, 3), UNDECIDED);
  loadPosition(CHAIN_3, Rule::Free);
  EXPECT_EQ(searchChecked(1, 3), pt(1, 9));
  ctx().vcf.vcfComplete = true;
  EXPECT_EQ(searchChecked(1, 0), UNDECIDED);
  EXPECT_FALSE(ctx().vcf.vcfComplete);
}

TEST_F(VcfTest, RecursiveCallAtDepthZeroIsACutOff) {
  loadPosition(CHAIN_2, Rule::Free);
  ctx().vcf.vcfComplete = true;
  EXPECT_EQ(vcfSearch(0, 1, 0), UNDECIDED);
  EXPECT_FALSE(ctx().vcf.vcfComplete);
}

// Without any four the first level searches its whole tree: NO_WIN, and no deeper level
// runs (the calls are the outermost ones for 8, 4, 3, 2, 1 and 0, then the root of level 1).
TEST_F(VcfTest, NoFoursSettlesAtTheFirstLevel) {
  loadPosition(window({"", "", "", "", "", ".....XX", "......O", "", "...X..O"}), Rule::Free);
  const int64_t nodesBefore = ctx().vcf.nodes;
  EXPECT_EQ(searchChecked(1, 8), NO_WIN);
  EXPECT_EQ(ctx().vcf.nodes - nodesBefore, 6);
  ASSERT_EQ(ctx().vcf.vcfMemo.size(), 1u);
  EXPECT_EQ(ctx().vcf.vcfMemo.at(u""), NO_WIN + VCF_DEPTH_TAG * 1);
}

// ---------------------------------------------------------------------------------------
// Memo and key.

TEST(VcfKey, CanonicalKeySortsEachSideApart) {
  EXPECT_EQ(canonicalKey(u""), u"");
  EXPECT_EQ(canonicalKey(std::u16string{5, 9, 3, 7, 4, 1}), (std::u16string{3, 1, 4, 7, 5, 9}));
  EXPECT_EQ(canonicalKey(std::u16string{0xFFFF, 1, 2, 3}), (std::u16string{2, 1, 0xFFFF, 3}));
  EXPECT_EQ(canonicalKey(std::u16string{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}),
            (std::u16string{1, 0, 3, 2, 5, 4, 7, 6, 9, 8}));
}

TEST(VcfKey, HashIsLengthTimesBaseFivePolynomial) {
  const VcfKeyHash hash;
  EXPECT_EQ(hash(u""), 0u);
  EXPECT_EQ(hash(std::u16string{151, 136}), 2u * (5u * 151u + 136u));
  // Fourteen 0xFFFF: the polynomial wraps in 32 bits, the product with the length does not.
  EXPECT_EQ(hash(std::u16string(14, char16_t{0xFFFF})), 42637269332u);
}

// Stored entries after a depth-2 search of CHAIN_2: the root (a point at depth 2), the winning
// line (1,9)/(1,8) whose child found the open four (4,9), and the line (1,8)/(1,9) tried first,
// which ended without any four: a final NO_WIN. Level 1 stored nothing below the root.
TEST_F(VcfTest, MemoHoldsCanonicalKeysOfMoveCodes) {
  loadPosition(CHAIN_2, Rule::Free);
  ASSERT_EQ(searchChecked(1, 2), pt(1, 9));
  const char16_t at19 = static_cast<char16_t>(pt(1, 9) + N);
  const char16_t at18 = static_cast<char16_t>(pt(1, 8) + N);
  const auto& memo = ctx().vcf.vcfMemo;
  ASSERT_EQ(memo.size(), 3u);
  EXPECT_EQ(memo.at(u""), pt(1, 9) + VCF_DEPTH_TAG * 2);
  EXPECT_EQ(memo.at(std::u16string{at19, at18}), pt(4, 9) + VCF_DEPTH_TAG * 1);
  EXPECT_EQ(memo.at(std::u16string{at18, at19}), NO_WIN + VCF_DEPTH_TAG * 1);
}

// Lookup rules, driven through a recursive call at the root key of a position where the
// attacker has a five point at (2,5).
TEST_F(VcfTest, MemoLookupRules) {
  loadPosition(window({"", "", "OXXXX"}), Rule::Free);
  VcfState& v = ctx().vcf;
  buildVcfLines();
  v.vcfKey.clear();
  v.vcfComplete = true;
  const int five = pt(2, 5);

  v.vcfMemo.clear();
  v.vcfMemo[u""] = 7 + VCF_DEPTH_TAG * 3;  // a point: reused at any depth
  EXPECT_EQ(vcfSearch(0, 1, 2), 7);
  v.vcfMemo[u""] = NO_WIN + VCF_DEPTH_TAG * 1;  // final: reused at any depth
  EXPECT_EQ(vcfSearch(0, 1, 3), NO_WIN);
  v.vcfMemo[u""] = UNDECIDED + VCF_DEPTH_TAG * 2;  // open at this very depth
  EXPECT_EQ(vcfSearch(0, 1, 2), UNDECIDED);
  v.vcfMemo[u""] = UNDECIDED + VCF_DEPTH_TAG * 1;  // open at another depth: searched anew
  EXPECT_EQ(vcfSearch(0, 1, 2), five);
  EXPECT_EQ(v.vcfMemo.at(u""), five + VCF_DEPTH_TAG * 2);
}

// Three separate closed threes, two four moves each, and no win. Calls counted per level
// (a call is counted once past the entry checks; the 6 outermost calls for 8, 4, 3, 2, 1, 0):
// level 1: 6 fours cut off. Level 2: 6 fours, each with 4 cut-off fours below: 30.
// Level 3: 6 + 24 calls at ply 2, where the 24 orders reach 12 stone sets: the first visit
// of each searches its 2 cut-off fours, the second finds the open entry of the same depth:
// 6 + 24 + 24 = 54. Level 4: the same 54 calls; nothing is cut off, so the 12 ply-2 sets
// and 8 ply-3 sets are stored as final NO_WIN, and no fifth level runs. 150 in all.
// Without the memo every order is searched: 6 + 6 + 30 + 78 + 78 = 198.
TEST_F(VcfTest, TranspositionsAreSearchedOncePerDepth) {
  const std::vector<std::string> rows = window({
      "", "OXXX", "", "", "", "", "", "", "........XXXO", "", "", "", "", "", "OXXX"});
  loadPosition(rows, Rule::Free);
  int64_t start = ctx().vcf.nodes;
  EXPECT_EQ(searchChecked(1, 8), NO_WIN);
  EXPECT_EQ(ctx().vcf.nodes - start, 150);
  ctx().vcf.memoDisabled = true;
  start = ctx().vcf.nodes;
  EXPECT_EQ(searchChecked(1, 8), NO_WIN);
  EXPECT_EQ(ctx().vcf.nodes - start, 198);
}

// ---------------------------------------------------------------------------------------
// Switch and stop.

TEST_F(VcfTest, SwitchedOffAnswersUndecidedAndTouchesNothing) {
  loadPosition(CHAIN_2, Rule::Free);
  engine.settings.computeVcf = 0;
  engine.stop.stopState = STOP_REQUESTED;  // the switch is checked before the stop
  VcfState& v = ctx().vcf;
  v.vcfKey = u"ab";
  v.vcfMemo.clear();
  v.vcfMemo[u"x"] = 3;
  const int64_t nodes = v.nodes;
  for (int outermost : {0, 1})
    for (int side : {1, -1})
      for (int depth : {0, 1, 7, 8}) EXPECT_EQ(vcfSearch(outermost, side, depth), UNDECIDED);
  EXPECT_EQ(v.vcfKey, u"ab");
  EXPECT_EQ(v.vcfMemo.size(), 1u);
  EXPECT_EQ(v.nodes, nodes);
  EXPECT_FALSE(engine.stop.searchAborted);
}

TEST_F(VcfTest, StopBeforeTheCall) {
  loadPosition(CHAIN_5, Rule::Free);
  const int64_t nodes = ctx().vcf.nodes;
  engine.stop.stopState = STOP_REQUESTED;
  EXPECT_EQ(vcfSearch(1, 1, 8), UNDECIDED);
  EXPECT_TRUE(engine.stop.searchAborted);
  // The raised flag alone keeps every later call from searching.
  engine.stop.stopState = STOP_RUNNING;
  EXPECT_EQ(vcfSearch(1, 1, 8), UNDECIDED);
  EXPECT_EQ(vcfSearch(0, 1, 3), UNDECIDED);
  EXPECT_EQ(ctx().vcf.nodes, nodes);
}

// A stop raised by another thread lands in the middle of some search: that search unwinds
// with its stones and key characters taken back.
TEST_F(VcfTest, StopDuringASearchUnwinds) {
  // A crowded middle game: O wins in four moves, X has no win; the memo is off to make
  // the searches long.
  const std::vector<std::string> rows = {
      "...............", "...............", "...............", "...............",
      "...X...........", "..X.O..O.O.....", "..O..XOX.X.....", "...XOOXXOO.X...",
      "....XXOOX.O....", "..XXOOXX.O.XO..", "..O..XXOO......", "....O....X.....",
      "...............", "...............", "..............."};
  loadPosition(rows, Rule::Free);
  ctx().vcf.memoDisabled = true;
  std::atomic<bool> started{false};
  std::thread stopper([&started] {
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> lock(engine.stop.stopMutex);
    engine.stop.stopState = STOP_REQUESTED;
  });
  int result = 0;
  int searches = 0;
  started = true;
  while (!engine.stop.searchAborted) {
    result = searchChecked(searches % 2 == 0 ? 1 : -1, 8);
    ++searches;
  }
  stopper.join();
  EXPECT_GE(result, NO_WIN);
  EXPECT_EQ(searchChecked(1, 8), UNDECIDED);
}

}  // namespace
