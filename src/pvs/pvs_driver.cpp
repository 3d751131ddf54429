#include "pvs/pvs_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "AI/AIx.h"
#include "AI/root_hooks.h"
#include "AI/trans_table.h"
#include "board/patterns.h"
#include "board/renju.h"
#include "control/output.h"
#include "control/stop.h"
#include "decision/helper_search.h"
#include "decision/quick_move.h"
#include "decision/realtime.h"
#include "decision/root_rules.h"
#include "decision/search_driver.h"
#include "engine_state.h"
#include "pvs/node_moves.h"
#include "pvs/pvs_search.h"
#include "pvs/time_manager.h"
#include "threat/vcf.h"
#include "threat/vct.h"

namespace {

inline constexpr int MAX_DEPTH = 90;
inline constexpr int SCORE_WINDOW_LIMIT = 30000;
// Aspiration windows from this depth on, this wide at first, doubled on each failure.
inline constexpr int ASPIRATION_DEPTH = 4;
inline constexpr int ASPIRATION_DELTA = 12;
// The root's wins by fours are looked for only when the move has this much time (a deep VCF
// search does not look at the clock).
inline constexpr int64_t ROOT_VCF_MIN_MS = 40;
// The root's wins by threats: up to this many open threes on a line, within a node budget of
// this many nodes per millisecond of the optimum time, this share of it, within these bounds
// (a node-limited search takes a share of its limit instead). The opponent's checks share one
// budget of the same size.
inline constexpr int ROOT_VCT_THREES = 8;
inline constexpr int64_t VCT_NODES_PER_MS = 300;
inline constexpr int64_t ROOT_VCT_PERCENT = 8;
inline constexpr int64_t ROOT_VCT_MIN_NODES = 2000;
inline constexpr int64_t ROOT_VCT_MAX_NODES = 400000;
// Helpers start only when the move may take this long.
inline constexpr int64_t HELPER_MIN_MS = 40;
// A change of the best move counts this much in the trend, and the count decays by half each
// iteration (in hundredths).
inline constexpr int CHANGE_WEIGHT = 100;
// Room for a line of the N-best reply.
inline constexpr int NBEST_LINE_ROOM = 8000;
constexpr int ITEM_CHARS = 48;
// The full-strength search's table entries live under other keys than the classic search's, so
// that neither reads the other's scores when a game switches searches.
inline constexpr uint64_t PVS_HASH_SALT = 0x9E3779B97F4A7C15ull;

// One ranked line of the last completed iteration.
struct RankedLine {
  int move;
  int score;
  int depth;
  int pvLength;
  int pv[PVS_MAX_PLY];
};

int64_t elapsedMs() { return clockMs() - engine.stop.thinkStart.load(std::memory_order_relaxed); }

std::string boardPoint(int j) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  char item[ITEM_CHARS];
  std::snprintf(item, sizeof item, "%d,%d", b.xOffset + j % n, b.yOffset + j / n);
  return item;
}

std::string variationText(const int* pv, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += ' ';
    text += boardPoint(pv[i]);
  }
  return text;
}

// The root's moves: the node's list at the root, kept to the moves the root may play; against
// the opponent's four, its block alone.
void buildRootMoves(const NodeMoves& moves) {
  PvsState& st = ctx().pvs;
  st.rootCount = 0;
  st.rootSkip = 0;
  NodeMoves sorted = moves;
  for (int i = 0; i < sorted.count; ++i) pickNext(sorted, i);
  const NodeThreats& t = moves.threats;
  const bool mustBlock = t.oppFiveCount == 1 && t.ownFive < 0 && rootMoveAllowed(t.oppFive);
  for (int i = 0; i < sorted.count; ++i) {
    const int x = sorted.list[i].move;
    if (!rootMoveAllowed(x) || (mustBlock && x != t.oppFive)) continue;
    RootMove& rm = st.rootMoves[st.rootCount++];
    rm = {};
    rm.move = x;
    rm.score = -SCORE_WINDOW_LIMIT;
  }
}

// The node budget of one root question about wins by threats.
int64_t rootVctBudget(const MoveTimes& times) {
  const int64_t maxNode = engine.settings.maxNode;
  const int64_t budget = maxNode > 0 ? maxNode * ROOT_VCT_PERCENT / 100
                                     : times.optimum * VCT_NODES_PER_MS * ROOT_VCT_PERCENT / 100;
  return std::clamp(budget, ROOT_VCT_MIN_NODES, ROOT_VCT_MAX_NODES);
}

// A root question about wins by threats; its nodes count as the search's.
int rootVct(int attacker, int64_t budget, uint64_t positionHash) {
  const int win = vctSearch(attacker, {ROOT_VCT_THREES, budget}, positionHash);
  ctx().search.nodeCount += ctx().vct.nodes;
  return win;
}

// Against the opponent's win by threats: keeps the root moves that make a four or after which
// the opponent's win is gone, in their order, when there are any. A move whose check the budget
// does not reach stays.
void keepDefences(int side, int64_t budget) {
  PvsState& st = ctx().pvs;
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const int perMove = static_cast<int>(std::max<int64_t>(budget / std::max(st.rootCount, 1), ROOT_VCT_MIN_NODES / 4));
  int kept = 0;
  int64_t spent = 0;
  for (int i = 0; i < st.rootCount; ++i) {
    const int x = st.rootMoves[i].move;
    const auto [r, c] = windowPoint(x, n);
    bool keep = ctx().patterns.threatLevel[colourIndex(side)][r][c] >= THREAT_FOUR || spent >= budget;
    if (!keep) {
      PatternMark mark;
      placeStone(side, x, mark);
      keep = rootVct(-side, perMove, ctx().search.positionHash ^ zobristKey(side, x)) < 0;
      spent += ctx().vct.nodes;
      takeStone(x, mark);
    }
    if (keep) st.rootMoves[kept++] = st.rootMoves[i];
  }
  if (kept > 0) st.rootCount = kept;
}

// A helper: deepening over its own copy of the root's moves, one or two plies ahead of where
// the main search starts, sharing what it finds through the table.
void pvsHelperSearch(int i) {
  PvsState& st = ctx().pvs;
  st.helper = true;
  clearPvsOrdering();
  for (int depth = 1 + (i % 2); depth <= MAX_DEPTH; ++depth) {
    if ((depth + i) % 4 == 3) continue;  // each helper skips its own depths now and then
    st.rootSkip = 0;
    const int v = searchRoot(-SCORE_WINDOW_LIMIT, SCORE_WINDOW_LIMIT, depth);
    if (engine.stop.searchAborted.load(std::memory_order_relaxed)) break;
    if (isProvenScore(v)) break;
    std::stable_sort(st.rootMoves + 1, st.rootMoves + st.rootCount,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
  }
}

// One line of the multi-variation search at `depth`: the best of the moves from rootSkip on,
// within an aspiration window around its last score.
int searchLine(int depth) {
  const PvsState& st = ctx().pvs;
  const RootMove& head = st.rootMoves[st.rootSkip];
  int delta = ASPIRATION_DELTA;
  int alpha = -SCORE_WINDOW_LIMIT, beta = SCORE_WINDOW_LIMIT;
  if (depth >= ASPIRATION_DEPTH && head.depth > 0 && !isProvenScore(head.score)) {
    alpha = std::max(head.score - delta, -SCORE_WINDOW_LIMIT);
    beta = std::min(head.score + delta, SCORE_WINDOW_LIMIT);
  }
  for (;;) {
    const int v = searchRoot(alpha, beta, depth);
    if (engine.stop.searchAborted.load(std::memory_order_relaxed)) return v;
    if (v <= alpha && alpha > -SCORE_WINDOW_LIMIT) {
      beta = (alpha + beta) / 2;
      alpha = isProvenScore(v) ? -SCORE_WINDOW_LIMIT : std::max(v - delta, -SCORE_WINDOW_LIMIT);
    } else if (v >= beta && beta < SCORE_WINDOW_LIMIT) {
      beta = isProvenScore(v) ? SCORE_WINDOW_LIMIT : std::min(v + delta, SCORE_WINDOW_LIMIT);
    } else {
      return v;
    }
    delta *= 2;
  }
}

void printNBestReply(const RankedLine* lines, int lineCount) {
  const int count = std::min(engine.game.nbestCount, MAX_NBEST);
  std::string line = "ZBNBESTRESULT ";
  char entry[ITEM_CHARS];
  for (int i = 0; i < count; ++i) {
    if (i < lineCount) {
      const RankedLine& l = lines[i];
      std::snprintf(entry, sizeof entry, "%s,%d,%d;", boardPoint(l.move).c_str(), l.score, l.depth);
    } else {
      std::snprintf(entry, sizeof entry, "-1,0,%d,0;", -WIN_SCORE);  // a slot left unfilled
    }
    if (line.size() + std::char_traits<char>::length(entry) >= NBEST_LINE_ROOM) break;
    line += entry;
  }
  thinkPrintf("%s\n", line.c_str());
}

void printSummary(int depth, int selDepth, int score) {
  const StopControl& stop = engine.stop;
  const long long time = clockMs() - ctx().search.searchStart;
  const long long nodes = ctx().search.nodeCount + stop.helperNodes.load();
  thinkPrintf("MESSAGE Nodes=%lld, Time=%dms, speed=%lld, depth=%d-%d, Evaluation=%d\n", nodes,
              static_cast<int>(time), time <= 0 ? 0 : nodes * 1000 / time, depth, selDepth, score);
  thinkFlush();
}

// The value of the last decision for the side that moved.
int decisionScore = 0;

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

// A move decided before any search: said on a progress line and played.
int playAtOnce(int move, const char* why) {
  thinkPrintf("MESSAGE pvs %s: %s\n", why, boardPoint(move).c_str());
  thinkFlush();
  return move;
}

int searchMovePvs() {
  BoardState& b = ctx().board;
  SearchState& s = ctx().search;
  PvsState& st = ctx().pvs;
  StopControl& stop = engine.stop;
  const Settings& settings = engine.settings;
  const int n = b.windowSize;
  const int nbest = std::min(engine.game.nbestCount, MAX_NBEST);

  // 1. Per-move state: no point is forbidden or filtered until the root's are known.
  stop.searchAborted = false;
  s.nodeLimitHit = 0;
  std::fill(std::begin(s.rootForbidden), std::end(s.rootForbidden), 0);
  s.candidateCount = 0;
  s.nodeCount = 0;
  s.helper = false;
  st.helper = false;
  stop.helperNodes.store(0);
  s.searchStart = clockMs();
  // 2. The clock: the timer ends the search at the hard limit.
  const MoveTimes times =
      moveTimes(settings.timeoutTurn, settings.timeLeft, settings.timeIncrement, n * n - b.stoneCount);
  stop.moveDeadline.store(times.hard, std::memory_order_relaxed);
  thinkPrintf("MESSAGE pvs time optimum=%lldms soft=%lldms hard=%lldms\n",
              static_cast<long long>(times.optimum), static_cast<long long>(times.soft),
              static_cast<long long>(times.hard));
  thinkFlush();
  // 3. Hash and the part of the table in use.
  s.positionHash = computePositionHash() ^ PVS_HASH_SALT;
  // A node- or depth-limited search must not depend on the pace of the table's commit.
  const bool nodeLimited = settings.maxNode > 0;
  useCommittedTable(nodeLimited || settings.maxDepth > 0);
  decisionScore = 0;
  clearVctMemo();
  if (b.stoneCount <= 0) {
    const int quick = quickMove();
    return rootMoveAllowed(quick) ? quick : allowedPointNearestCentre();
  }

  // 4. Forbidden points, then the wins by fours of either side, as the classic decision finds
  //    them; an N-best list is searched in full instead.
  const int side = sideToMove();
  markForbiddenPoints(side, s.rootForbidden);
  // A point the user excluded counts as forbidden everywhere below.
  for (int j = 0; j < n * n; ++j) s.rootForbidden[j] |= s.rootBlocked[j];
  const bool vcfTime = times.hard >= ROOT_VCF_MIN_MS || nodeLimited;
  if (nbest <= 0 && vcfTime) {
    const int own = vcfSearch(1, side, OWN_VCF_DEPTH);
    if (own < vcfNoWin(n) && !s.rootForbidden[own]) {
      decisionScore = WIN_SCORE;
      return playAtOnce(own, "win by fours");
    }
  }
  const bool opponentThreat = vcfTime && vcfSearch(1, -side, OPPONENT_VCF_DEPTH) < vcfNoWin(n);
  updatePatterns();
  filterRootMoves(side, opponentThreat);
  // The undo log stays open for the whole decision: its opening takes the ordering weights.
  const PatternUndoScope undoScope;

  // 5. The root's moves; a five, or a single move, is played at once.
  NodeMoves moves;
  scanNodeMoves(side, moves);
  if (moves.threats.ownFive >= 0 && rootMoveAllowed(moves.threats.ownFive) && nbest <= 0) {
    decisionScore = WIN_SCORE - 1;
    return playAtOnce(moves.threats.ownFive, "five");
  }
  buildRootMoves(moves);
  if (st.rootCount == 0) {
    printSummary(0, 0, NO_MOVE_SCORE);
    return bestAllowedMove();
  }
  // 5.1 Wins by threats: the own is played; against the opponent's, the moves that stop it.
  if (nbest <= 0 && vcfTime && moves.threats.oppFiveCount == 0) {
    const int64_t budget = rootVctBudget(times);
    const int own = rootVct(side, budget, s.positionHash);
    if (own >= 0 && rootMoveAllowed(own)) {
      decisionScore = WIN_SCORE;
      return playAtOnce(own, "win by threats");
    }
    // (A win by fours of the opponent's has filtered the moves already.)
    if (!opponentThreat && rootVct(-side, budget, s.positionHash) >= 0) {
      const int before = st.rootCount;
      keepDefences(side, budget);
      thinkPrintf("MESSAGE pvs opponent wins by threats: %d of %d moves stop it\n", st.rootCount, before);
    }
  }
  if (st.rootCount == 1 && nbest <= 0) return playAtOnce(st.rootMoves[0].move, "only move");

  // 6. Helpers on the same root, then the deepening.
  clearPvsOrdering();
  // A move with next to no time left on the clock starts no helper: their threads' start and
  // end cost more than they search then, and on a short match clock such costs add up to a loss.
  const int helpers = times.hard >= HELPER_MIN_MS || nodeLimited
                          ? std::min(settings.threadNum, MAX_SEARCH_THREADS) - 1
                          : 0;
  if (helpers > 0) startHelpers(helpers, pvsHelperSearch);
  const int lineCount = std::max(1, std::min(nbest, st.rootCount));
  // The ranked lines of the last completed iteration (one think at a time uses them).
  static RankedLine ranked[MAX_POINTS];
  int rankedCount = 0;
  int bestMove = st.rootMoves[0].move;
  int bestScore = 0;
  int completedDepth = 0;
  int selDepth = 0;
  IterationTrend trend{0, 0, 0};
  int changeWeight = 0;
  const int depthLimit = settings.maxDepth > 0 ? std::min(settings.maxDepth, MAX_DEPTH) : MAX_DEPTH;
  for (int depth = 1; depth <= depthLimit; ++depth) {
    realtimeRefresh();
    // 6.1 One line, or one per N-best entry, each the best of the moves the lines before it
    //     left.
    for (int k = 0; k < lineCount; ++k) {
      st.rootSkip = k;
      searchLine(depth);
      if (stop.searchAborted.load(std::memory_order_relaxed)) break;
    }
    st.rootSkip = 0;
    const bool aborted = stop.searchAborted.load(std::memory_order_relaxed);
    // 6.2 A stopped iteration still moves the best move when one of its finished searches beat
    //     the last best (the first move searched is always the last best).
    if (aborted) {
      if (lineCount == 1 && st.rootMoves[0].depth == depth && st.rootMoves[0].move != bestMove &&
          st.rootMoves[0].exact) {
        bestMove = st.rootMoves[0].move;
        bestScore = st.rootMoves[0].score;
      }
      break;
    }
    // 6.3 The iteration's results: its lines ranked by their scores (a later line may find a
    //     move an earlier one rated lower, and then it comes first and is the move played).
    std::stable_sort(st.rootMoves, st.rootMoves + lineCount,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    const RootMove& head = st.rootMoves[0];
    changeWeight = changeWeight / 2 + (head.move != bestMove && depth > 1 ? CHANGE_WEIGHT : 0);
    trend.bestChanges = changeWeight / CHANGE_WEIGHT;
    trend.stableFor = head.move == bestMove ? trend.stableFor + 1 : 0;
    trend.scoreDrop = depth > 1 ? bestScore - head.score : 0;
    bestMove = head.move;
    bestScore = head.score;
    completedDepth = depth;
    selDepth = std::max(selDepth, st.selDepth);
    rankedCount = lineCount;
    for (int k = 0; k < lineCount; ++k) {
      const RootMove& rm = st.rootMoves[k];
      RankedLine& l = ranked[k];
      l.move = rm.move;
      l.score = rm.score;
      l.depth = depth;
      l.pvLength = rm.pvLength;
      std::copy(rm.pv, rm.pv + rm.pvLength, l.pv);
    }
    // 6.4 Progress lines.
    thinkPrintf("MESSAGE pvs depth %d-%d move %s score %d nodes %lld time %lldms\n", depth, st.selDepth,
                boardPoint(bestMove).c_str(), bestScore,
                static_cast<long long>(s.nodeCount + stop.helperNodes.load()),
                static_cast<long long>(clockMs() - s.searchStart));
    if (settings.showDetail != 0) {
      thinkPrintf("MESSAGE PV %d %d%s\n", depth, bestScore, variationText(head.pv, head.pvLength).c_str());
      if (nbest > 0)
        for (int k = 0; k < lineCount; ++k)
          thinkPrintf("MESSAGE MULTIPV %d %d %d%s\n", k + 1, depth, ranked[k].score,
                      variationText(ranked[k].pv, ranked[k].pvLength).c_str());
    }
    thinkFlush();
    realtimeBest(bestMove, bestScore);
    realtimeVariation(head.pv, head.pvLength);
    // 6.5 The order of the next iteration: the ranked lines first, the rest by their scores.
    std::stable_sort(st.rootMoves + lineCount, st.rootMoves + st.rootCount,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    // 6.6 Enough: a proven result, or the time the trend allows.
    if (nbest <= 0 && isProvenScore(bestScore)) break;
    if (!nodeLimited && elapsedMs() >= stretchedSoftLimit(times, trend)) break;
  }
  // 7. The helpers end; lower the abort flag.
  stopHelpers();
  stop.searchAborted = false;
  // 8. The root's result, the N-best reply and the summary.
  s.rootBest = {bestScore, bestMove};
  decisionScore = bestScore;
  if (nbest > 0) printNBestReply(ranked, rankedCount);
  printSummary(completedDepth, selDepth, bestScore);
  return bestMove;
}

}  // namespace

int decideMovePvs() {
  beginRealtime();
  const int move = checkedMove(searchMovePvs());
  // The GUI's best mark ends on the move played.
  realtimeBest(move, decisionScore);
  endRealtime();
  return move;
}

int lastPvsDecisionScore() { return decisionScore; }
