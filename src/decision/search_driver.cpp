#include "decision/search_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "AI/AIx.h"
#include "AI/pv_walk.h"
#include "AI/root_hooks.h"
#include "AI/trans_table.h"
#include "board/patterns.h"
#include "board/renju.h"
#include "control/output.h"
#include "control/stop.h"
#include "decision/helper_search.h"
#include "decision/quick_move.h"
#include "decision/root_rules.h"
#include "decision/realtime.h"
#include "engine_state.h"
#include "internal_check.h"
#include "threat/vcf.h"

namespace {

inline constexpr int ROOT_MAX_MOVES = 60;
inline constexpr int ROOT_BRANCH_BASE = 60;
inline constexpr int MAX_ITERATION = 24;      // iteration k searches depth k + 1
inline constexpr int STABLE_SCORE_DROP = 5;
inline constexpr int NBEST_LINE_ROOM = 8000;
// An N-best place no allowed move filled; printed as "-1,0,-20000,0;".
inline constexpr NBestEntry UNFILLED_NBEST_ENTRY = {-1, -WIN_SCORE, -1};

int64_t elapsedSince(int64_t start) { return clockMs() - start; }

// The N-best reply has exactly `nbestCount` entries, best first. Its filled entries are moves the
// root may play (any other the search rated is left out, and the later entries move up); the
// remaining places are written as unfilled slots, "-1,0,-20000,0;", so that a peer that asked
// for N entries always reads N.
void printNBest(int n) {
  const SearchState& s = ctx().search;
  const int count = std::min(engine.game.nbestCount, MAX_NBEST);
  std::string line = "ZBNBESTRESULT ";
  char entry[64];
  int written = 0;
  const auto append = [&](const NBestEntry& e) {
    std::snprintf(entry, sizeof entry, "%d,%d,%d,%d;", e.move % n, e.move / n, e.score,
                  e.depth + 1);
    if (line.size() + std::char_traits<char>::length(entry) >= NBEST_LINE_ROOM) return;
    line += entry;
    ++written;
  };
  for (int i = 0; i < count; ++i)
    if (rootMoveAllowed(s.nbestList[i].move)) append(s.nbestList[i]);
  for (int i = written; i < count; ++i) append(UNFILLED_NBEST_ENTRY);
  thinkPrintf("%s\n", line.c_str());
}

// Room for the head of a PV line or one of its moves.
constexpr int PV_ITEM_CHARS = 48;

// "MESSAGE PV <depth> <score> x,y ...": the variation of a finished iteration in board
// coordinates, from its best move on.
void printPrincipalVariation(int depth, const SearchResult& result,
                             const PrincipalVariation& pv) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  // Built with snprintf: "text" + std::string draws a false -Wrestrict from gcc 12 at -O3.
  char item[PV_ITEM_CHARS];
  std::snprintf(item, sizeof item, "MESSAGE PV %d %d", depth, result.score);
  std::string line = item;
  for (int i = 0; i < pv.length; ++i) {
    std::snprintf(item, sizeof item, " %d,%d", b.xOffset + pv.move[i] % n,
                  b.yOffset + pv.move[i] / n);
    line += item;
  }
  thinkPrintf("%s\n", line.c_str());
}

// What a finished iteration shows besides its progress line: its variation with show_detail,
// and the board GUI's best move, value and variation when it draws them.
void reportIteration(int depth, const SearchResult& result) {
  const bool detail = engine.settings.showDetail != 0;
  if (!detail && !realtimeOn()) return;
  const PrincipalVariation pv = walkPrincipalVariation(result.move, MAX_PV_LENGTH);
  if (detail) printPrincipalVariation(depth, result, pv);
  thinkFlush();
  realtimeBest(result.move, result.score);
  realtimeVariation(pv.move, pv.length);
}

// The root's reports, drawn by a board GUI: the move being searched, the moves done, proven
// losses and a new best (once the marks are due; every iteration's best is shown at its end).
void onRootMoveStarted(int move) { realtimeRootMove(move); }
void onRootMoveDone(int move, int score, bool best) {
  realtimeRootDone(move);
  if (score <= -DECIDED_SCORE)
    realtimeLose(move);
  else if (best && realtimeMarksDue())
    realtimeBest(move, score);
}

// Marks on for a board GUI that asked for details, and only for a think somebody watches.
void beginRealtime() {
  const Settings& settings = engine.settings;
  const bool on = settings.guiMode != 0 && settings.showDetail != 0 && !thinkOutputMuted();
  realtimeBegin(on);
  rootHooks = on ? RootHooks{onRootMoveStarted, onRootMoveDone} : RootHooks{};
}

void endRealtime() {
  realtimeEnd();
  rootHooks = RootHooks{};
}

int searchMove();

// The value of the last decision for the side that moved, on the win-distance scale.
int decisionScore = 0;

}  // namespace

int lastDecisionScore() { return decisionScore; }

int decideMove() {
  beginRealtime();
  const int move = checkedMove(searchMove());
  // The GUI's best mark ends on the move played.
  realtimeBest(move, decisionScore);
  endRealtime();
  return move;
}

namespace {

int searchMove() {
  BoardState& b = ctx().board;
  SearchState& s = ctx().search;
  StopControl& stop = engine.stop;
  const int n = b.windowSize;
  const int nbest = std::min(engine.game.nbestCount, MAX_NBEST);

  // 1. Per-move search state; no point is forbidden or filtered until the root's are known.
  decisionScore = 0;
  stop.searchAborted = false;
  s.nodeLimitHit = 0;
  std::fill(std::begin(s.rootForbidden), std::end(s.rootForbidden), 0);
  s.candidateCount = 0;
  // 2. Budget and the expected-time line.
  setMoveDeadline(BUDGET_DIVISOR);
  thinkPrintf("MESSAGE Expected time=%lldms\n", static_cast<long long>(stop.moveDeadline.load()));
  thinkFlush();
  // 3. Counters and branch settings.
  s.nodeCount = 0;
  s.helper = false;
  stop.helperNodes.store(0);
  s.searchStart = clockMs();
  s.branchNumerator = 1;
  s.branchDenominator = 1;
  s.branchBase = ROOT_BRANCH_BASE;
  // 4. Hash from scratch; the part of the table this search may use.
  ctx().search.positionHash = computePositionHash();
  const bool nodeLimited = engine.settings.maxNode != 0;
  useCommittedTable(nodeLimited);
  // 5. Nothing on the window: the one-ply choice, unless the user excluded it.
  if (b.stoneCount <= 0) {
    const int quick = quickMove();
    return rootMoveAllowed(quick) ? quick : allowedPointNearestCentre();
  }
  // 6. Own win by fours (never opened on a forbidden point). The forbidden points of the side
  //    to move are found first: every path below that chooses a move avoids them.
  const int side = sideToMove();
  markForbiddenPoints(side, s.rootForbidden);
  // A point the user excluded counts as forbidden everywhere below: filter, lists and fallbacks.
  for (int j = 0; j < n * n; ++j) s.rootForbidden[j] |= s.rootBlocked[j];
  const int own = vcfSearch(1, side, OWN_VCF_DEPTH);
  if (own < vcfNoWin(n) && !s.rootForbidden[own]) {
    thinkPrintf("MESSAGE Here it is!\n");
    thinkFlush();
    decisionScore = WIN_SCORE;
    realtimeBest(own, WIN_SCORE);
    return own;
  }
  // 7. The opponent's win by fours.
  const bool opponentThreat = vcfSearch(1, -side, OPPONENT_VCF_DEPTH) < vcfNoWin(n);
  // 8. Search state, current patterns, empty root filter.
  s.searchPly = 0;
  s.maxReachedDepth = 0;
  updatePatterns();
  std::fill(std::begin(s.candidateMask), std::end(s.candidateMask), 0);
  s.candidateCount = 0;
  // 9. Root filter.
  filterRootMoves(side, opponentThreat);
  // 10. Root result and the stability history.
  s.rootBest = {0, -1};
  SearchResult prev{0, 0};
  SearchResult prev2{0, 0};
  SearchResult allowedBest{NO_MOVE_SCORE, -1};
  // 11. N-best list.
  for (int i = 0; i < nbest; ++i) s.nbestList[i] = UNFILLED_NBEST_ENTRY;
  // 12. Counters for the summary.
  s.iterationCount = 0;
  int lastDepth = 0;
  int deepest = 0;
  // 13. Helper threads on the same root, then the deepening.
  const int helpers = std::min(engine.settings.threadNum, MAX_SEARCH_THREADS) - 1;
  const bool helped = helpers > 0 && startHelpers(helpers) > 0;
  const int64_t cutDivisor = helped ? HELPED_ITERATION_CUT_DIVISOR : ITERATION_CUT_DIVISOR;
  stop.iterationCutDivisor.store(cutDivisor);
  for (;;) {
    const int k = s.iterationCount;
    realtimeRefresh();
    prev2 = prev;
    prev = s.rootBest;
    SearchResult result{0, -1};
    alphaBeta(result, ROOT_MAX_MOVES, static_cast<double>(k + 1), -WIN_SCORE, WIN_SCORE, 1, 0);
    s.rootBest = result;
    // The best move the root may play, from the deepest iteration that rated one.
    if (s.rootAllowedBest.move != -1 && (!stop.searchAborted || allowedBest.move == -1))
      allowedBest = s.rootAllowedBest;
    const bool stable = result.score > prev.score - STABLE_SCORE_DROP &&
                        result.move == prev.move && prev.move == prev2.move;
    setMoveDeadline(stable ? BUDGET_DIVISOR : UNSETTLED_BUDGET_DIVISOR);
    stop.thirdUsed =
        elapsedSince(stop.thinkStart) >= stop.moveDeadline.load() / cutDivisor && nbest <= 0;
    if (k <= 0 || s.nodeCount >= 2 * k + 2)
      thinkPrintf("MESSAGE %2d;(%02d,%02d) %7d ---------- %8d\n", k + 1, result.move % n,
                  result.move / n, result.score, static_cast<int>(elapsedSince(s.searchStart)));
    thinkFlush();
    if (!stop.searchAborted) reportIteration(k + 1, result);
    if (stop.searchAborted) break;
    deepest = std::max(deepest, s.maxReachedDepth);
    lastDepth = std::max(lastDepth, k);
    if (nbest <= 0 && result.score >= DECIDED_SCORE) {
      s.iterationCount += 1;
      break;
    }
    // A third of the budget (half with helpers) ends the deepening only outside N-best mode
    // (the timer may raise the flag after it was computed above).
    if (result.score <= -DECIDED_SCORE || (nbest <= 0 && stop.thirdUsed == 1)) {
      s.iterationCount += 1;
      break;
    }
    s.iterationCount += 1;
    if (s.iterationCount > MAX_ITERATION) break;
    // A board GUI may bound the depth: iteration k has searched depth k + 1.
    const int maxDepth = engine.settings.maxDepth;
    if (maxDepth > 0 && s.iterationCount >= maxDepth) break;
    useCommittedTable(nodeLimited);
  }
  // 14. The helpers end; lower the abort flag. The move is the main search's: playing a helper's
  //     deeper completed iteration measured weaker in matches.
  stopHelpers();
  stop.searchAborted = false;
  decisionScore = s.rootBest.score;
  // 15. N-best reply.
  if (nbest > 0) printNBest(n);
  // 16. Summary line.
  const long long time = elapsedSince(s.searchStart);
  const long long nodes = s.nodeCount + stop.helperNodes.load();
  thinkPrintf("MESSAGE Nodes=%lld, ", nodes);
  thinkPrintf("Time=%dms, ", static_cast<int>(time));
  if (time <= 0)
    thinkPrintf("speed=0, ");
  else
    thinkPrintf("speed=%lld, ", nodes * 1000 / time);
  thinkPrintf("depth=%d-%d, Evaluation=%d\n", lastDepth + 1, deepest, s.rootBest.score);
  thinkFlush();
  // 17. The move, or the one-ply fallback; either keeps to the root filter. A lost root may rate
  //     a move outside the filter best (all of them lose), and a search cut short in its first
  //     iteration may hold one: the best move inside the filter is played then.
  if (s.rootBest.move != -1) {
    if (rootMoveAllowed(s.rootBest.move)) return s.rootBest.move;
    return allowedBest.move != -1 ? allowedBest.move : bestAllowedMove();
  }
  thinkPrintf("MESSAGE Er...\n");
  thinkFlush();
  const int quick = quickMove();
  return rootMoveAllowed(quick) ? quick : bestAllowedMove();
}

}  // namespace
