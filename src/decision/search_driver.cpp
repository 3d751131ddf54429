#include "decision/search_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "AI/AIx.h"
#include "AI/pv_walk.h"
#include "AI/trans_table.h"
#include "board/patterns.h"
#include "board/renju.h"
#include "control/stop.h"
#include "decision/helper_search.h"
#include "decision/quick_move.h"
#include "decision/root_rules.h"
#include "engine_state.h"
#include "internal_check.h"
#include "threat/vcf.h"

namespace {

inline constexpr int ROOT_MAX_MOVES = 60;
inline constexpr int ROOT_BRANCH_BASE = 60;
inline constexpr int MAX_ITERATION = 24;      // iteration k searches depth k + 1
inline constexpr int STABLE_SCORE_DROP = 5;
inline constexpr int NBEST_LINE_ROOM = 8000;

int64_t elapsedSince(int64_t start) { return clockMs() - start; }

// The N-best reply lists only entries whose move the root may play: a slot the search never
// filled (move -1) or any other move is left out.
void printNBest(int n) {
  const SearchState& s = ctx().search;
  const int count = std::min(engine.game.nbestCount, MAX_NBEST);
  std::string line = "ZBNBESTRESULT ";
  char entry[64];
  for (int i = 0; i < count; ++i) {
    const NBestEntry& e = s.nbestList[i];
    if (!rootMoveAllowed(e.move)) continue;
    std::snprintf(entry, sizeof entry, "%d,%d,%d,%d;", e.move % n, e.move / n, e.score,
                  e.depth + 1);
    if (line.size() + std::char_traits<char>::length(entry) >= NBEST_LINE_ROOM) break;
    line += entry;
  }
  std::printf("%s\n", line.c_str());
}

// Room for the head of a PV line or one of its moves.
constexpr int PV_ITEM_CHARS = 48;

// "MESSAGE PV <depth> <score> x,y ...": the variation of a finished iteration in board
// coordinates, from its best move on.
void printPrincipalVariation(int depth, const SearchResult& result) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const PrincipalVariation pv = walkPrincipalVariation(result.move, MAX_PV_LENGTH);
  // Built with snprintf: "text" + std::string draws a false -Wrestrict from gcc 12 at -O3.
  char item[PV_ITEM_CHARS];
  std::snprintf(item, sizeof item, "MESSAGE PV %d %d", depth, result.score);
  std::string line = item;
  for (int i = 0; i < pv.length; ++i) {
    std::snprintf(item, sizeof item, " %d,%d", b.xOffset + pv.move[i] % n,
                  b.yOffset + pv.move[i] / n);
    line += item;
  }
  std::printf("%s\n", line.c_str());
}

int searchMove();

}  // namespace

int decideMove() { return checkedMove(searchMove()); }

namespace {

int searchMove() {
  BoardState& b = ctx().board;
  SearchState& s = ctx().search;
  StopControl& stop = engine.stop;
  const int n = b.windowSize;
  const int nbest = std::min(engine.game.nbestCount, MAX_NBEST);

  // 1. Per-move search state; no point is forbidden or filtered until the root's are known.
  stop.searchAborted = false;
  s.nodeLimitHit = 0;
  std::fill(std::begin(s.rootForbidden), std::end(s.rootForbidden), 0);
  s.candidateCount = 0;
  // 2. Budget and the expected-time line.
  setMoveDeadline(BUDGET_DIVISOR);
  std::printf("MESSAGE Expected time=%lldms\n", static_cast<long long>(stop.moveDeadline.load()));
  std::fflush(stdout);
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
  // 5. Nothing on the window.
  if (b.stoneCount <= 0) return quickMove();
  // 6. Own win by fours (never opened on a forbidden point). The forbidden points of the side
  //    to move are found first: every path below that chooses a move avoids them.
  const int side = sideToMove();
  markForbiddenPoints(side, s.rootForbidden);
  const int own = vcfSearch(1, side, OWN_VCF_DEPTH);
  if (own < vcfNoWin(n) && !s.rootForbidden[own]) {
    std::printf("MESSAGE Here it is!\n");
    std::fflush(stdout);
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
  for (int i = 0; i < nbest; ++i) s.nbestList[i] = {-1, -WIN_SCORE, -1};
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
      std::printf("MESSAGE %2d;(%02d,%02d) %7d ---------- %8d\n", k + 1, result.move % n,
                  result.move / n, result.score, static_cast<int>(elapsedSince(s.searchStart)));
    if (engine.settings.showDetail != 0 && !stop.searchAborted) printPrincipalVariation(k + 1, result);
    std::fflush(stdout);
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
    useCommittedTable(nodeLimited);
  }
  // 14. The helpers end; lower the abort flag. The move is the main search's: playing a helper's
  //     deeper completed iteration measured weaker in matches.
  stopHelpers();
  stop.searchAborted = false;
  // 15. N-best reply.
  if (nbest > 0) printNBest(n);
  // 16. Summary line.
  const long long time = elapsedSince(s.searchStart);
  const long long nodes = s.nodeCount + stop.helperNodes.load();
  std::printf("MESSAGE Nodes=%lld, ", nodes);
  std::printf("Time=%dms, ", static_cast<int>(time));
  if (time <= 0)
    std::printf("speed=0, ");
  else
    std::printf("speed=%lld, ", nodes * 1000 / time);
  std::printf("depth=%d-%d, Evaluation=%d\n", lastDepth + 1, deepest, s.rootBest.score);
  std::fflush(stdout);
  // 17. The move, or the one-ply fallback; either keeps to the root filter. A lost root may rate
  //     a move outside the filter best (all of them lose), and a search cut short in its first
  //     iteration may hold one: the best move inside the filter is played then.
  if (s.rootBest.move != -1) {
    if (rootMoveAllowed(s.rootBest.move)) return s.rootBest.move;
    return allowedBest.move != -1 ? allowedBest.move : bestAllowedMove();
  }
  std::printf("MESSAGE Er...\n");
  std::fflush(stdout);
  const int quick = quickMove();
  return rootMoveAllowed(quick) ? quick : bestAllowedMove();
}

}  // namespace
