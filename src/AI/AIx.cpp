#include "AI/AIx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AI/move_gen.h"
#include "AI/root_hooks.h"
#include "AI/trans_table.h"
#include "Value/ValueW.h"
#include "Value/edge_cost.h"
#include "board/patterns.h"
#include "control/stop.h"
#include "engine_state.h"
#include "weight_int.h"

namespace {

inline constexpr int NO_TABLE_SCORE = -32768;  // a stored score that counts as no entry
inline constexpr int RANK_CARRY_STEP = 15;     // every 15 list positions cost one more ply
inline constexpr int ROOT_ALPHA_ABORT = -20000;
// A helper thread adds its nodes to the shared count in batches of this many.
inline constexpr int64_t HELPER_NODE_BATCH = 1024;

// Pattern snapshots: a node notes where the undo log ends as it starts, and puts the tables back
// as they were then by undoing what was logged since.
void saveSnapshot(int ply) { markPatternUndo(ctx().search.snapshotMarks[ply]); }
void restoreSnapshot(int ply) { undoPatternsTo(ctx().search.snapshotMarks[ply]); }

// A node's pattern update: a leaf's leaves the threat levels alone; both are told where the
// board changed when the parent knows it (knownChange, point index + 1, or 0).
template <bool LEAF>
void updateNodePatterns(int knownChange) {
  if (knownChange > 0) {
    const auto [r, c] = windowPoint(knownChange - 1, ctx().board.windowSize);
    LEAF ? updatePatternsForEvaluationAt(r, c) : updatePatternsAt(r, c);
  } else {
    LEAF ? updatePatternsForEvaluation() : updatePatterns();
  }
}

int truncatedParam(int index) { return weightInt(engine.settings.params[index]); }

// Keeps the N-best list sorted, highest score first, after move x scored v.
void updateNBest(int x, int v) {
  SearchState& s = ctx().search;
  const int n = std::min(engine.game.nbestCount, MAX_NBEST);
  NBestEntry* list = s.nbestList;
  int j = -1;
  for (int i = 0; i < n; ++i)
    if (list[i].move == x || list[i].move == -1) {
      j = i;
      break;
    }
  if (j < 0 && v > list[n - 1].score) j = n - 1;
  if (j < 0) return;
  const int d = v - list[j].score;
  list[j] = {x, v, s.iterationCount};
  if (d > 0)
    for (; j > 0 && list[j].score > list[j - 1].score; --j) std::swap(list[j], list[j - 1]);
  else if (d < 0)
    for (; j < n - 1 && list[j].score < list[j + 1].score; ++j) std::swap(list[j], list[j + 1]);
}

// Whether the root may end on a table entry with move x: only when x is a move the root may
// play (on an empty point, marked by the root filter, not forbidden), and never in N-best mode,
// whose list only a search of the root's moves fills. Any other entry's move is at most tried
// first: the entry may come from an earlier move's search, another root filter, or another
// position with the same key.
bool rootMayEndOn(int x) {
  return engine.game.nbestCount <= 0 && rootMoveAllowed(x);
}

// Starts loading the table bucket of the position after a stone of colour m on point x, which
// the child probes first thing.
void prefetchChildBucket(int m, int x) {
  __builtin_prefetch(&tableBucket(engine.table, ctx().search.positionHash ^ zobristKey(m, x)));
}

// Moves are selected ahead of their turn in bursts, and the table buckets of their children are
// prefetched together after each burst: prefetches issued back to back overlap their waits for
// the table's memory (and its page walks), where one at a time each would hold the search up.
// Most nodes stop after their first move, so the first burst is two moves; a node that goes on
// takes LATER_BURST moves at a time.
inline constexpr int FIRST_BURST = 2;
inline constexpr int LATER_BURST = 6;

// Selects list positions `selected` .. end - 1, then prefetches their children's buckets.
void selectAhead(MoveGenFrame& frame, int m, int& selected, int end) {
  const int first = selected;
  for (; selected < end; ++selected) selectMove(frame, selected);
  for (int p = first; p < end; ++p) prefetchChildBucket(m, frame.listMove[p]);
}

// A stone of colour m on point x, and taking it back; keeps the hash and the ply.
void makeMove(int m, int x) {
  SearchState& s = ctx().search;
  BoardState& b = ctx().board;
  const int n = b.windowSize;
  s.searchPly += 1;
  s.maxReachedDepth = std::max(s.maxReachedDepth, s.searchPly);
  s.positionHash ^= zobristKey(m, x);
  b.board[boardIndex(x % n, x / n)] = m;
  b.stoneCount += 1;
}
void unmakeMove(int m, int x) {
  SearchState& s = ctx().search;
  BoardState& b = ctx().board;
  const int n = b.windowSize;
  b.stoneCount -= 1;
  b.board[boardIndex(x % n, x / n)] = 0;
  s.searchPly -= 1;
  s.positionHash ^= zobristKey(m, x);
}

}  // namespace

RootHooks rootHooks;

bool rootMoveAllowed(int x) {
  const BoardState& b = ctx().board;
  const SearchState& s = ctx().search;
  const int n = b.windowSize;
  if (x < 0 || x >= n * n) return false;
  const auto [r, c] = windowPoint(x, n);
  if (b.board[boardIndex(r, c)] != 0 || s.rootForbidden[x] || s.rootBlocked[x]) return false;
  return s.candidateCount <= 0 || s.candidateMask[candidateSlot(r, c)] != 0;
}

void alphaBeta(SearchResult& out, int maxMoves, double depth, int alpha, int beta, int isRoot,
               int rankSum) {
  SearchState& s = ctx().search;
  StopControl& stop = engine.stop;
  const int knownChange = s.knownChange;
  s.knownChange = 0;
  s.tablesAhead = false;
  const int m = sideToMove();
  const int alphaIn = alpha;
  const int betaIn = beta;
  const PatternUndoScope undoScope;
  if (isRoot) s.rootAllowedBest = {NO_MOVE_SCORE, -1};

  // 1. Node limit: one stop request per move.
  if (engine.settings.maxNode != 0 &&
      s.nodeCount + stop.helperNodes.load(std::memory_order_relaxed) >= engine.settings.maxNode &&
      !s.nodeLimitHit) {
    requestStop();
    s.nodeLimitHit = 1;
  }
  // 2. Stop.
  if (searchMustStop()) {
    out = {0, -1};
    return;
  }
  // 3. Count the node.
  s.nodeCount += 1;
  if (s.helper && s.nodeCount >= HELPER_NODE_BATCH) {
    stop.helperNodes.fetch_add(s.nodeCount, std::memory_order_relaxed);
    s.nodeCount = 0;
  }

  // 4. Table probe.
  int hashMove = -1;
  if (const TTEntry* e = probeTable(); e != nullptr && e->score != NO_TABLE_SCORE) {
    // Compared as the truncated depth, in floating point: a depth that absurd weights have made
    // infinite (a leaf below) has no integer.
    if (e->depth < std::trunc(depth)) {
      hashMove = e->move;
    } else if (e->bound == BOUND_EXACT && (!isRoot || rootMayEndOn(e->move))) {
      out = {e->score, e->move};
      return;
    } else if (e->bound == BOUND_UPPER) {
      if (e->score <= alpha) {
        out = {e->score, -1};
        return;
      }
      if (!isRoot) beta = std::min(e->score + 1, beta);
      hashMove = e->move;
    } else if (e->bound == BOUND_LOWER) {
      if (e->score >= beta) {
        out = {e->score, -1};
        return;
      }
      hashMove = e->move;
    } else {
      hashMove = e->move;
    }
  }

  // 5. Initial best.
  int best = NO_MOVE_SCORE;
  int bestMove = -1;
  int bound = BOUND_UPPER;
  const int ply = s.searchPly;

  // 6. Leaf; a ply beyond the snapshot room is searched as a leaf too.
  if (depth <= 0 || ply >= SNAPSHOT_PLIES) {
    saveSnapshot(ply);
    updateNodePatterns<true>(knownChange);
    int score = leafScore(-m);
    if (score >= DECIDED_SCORE) score = WIN_SCORE - ply;
    if (score <= -DECIDED_SCORE) score = ply - WIN_SCORE;
    restoreSnapshot(ply);
    if (stopStateRunning(stop))
      storeTable(score, -1, BOUND_EXACT, 0.0, 0);
    out = {score, -1};
    return;
  }

  // 7. Interior node: current patterns and the move list.
  saveSnapshot(ply);
  updateNodePatterns<false>(knownChange);
  MoveGenFrame frame;
  SearchResult listResult{0, -1};
  const MoveListOutcome outcome = buildMoveList(frame, hashMove, isRoot, depth, listResult);
  if (outcome == MoveListOutcome::NodeResult) {
    s.tablesAhead = true;
    out = listResult;
    return;
  }
  if (outcome == MoveListOutcome::WinResult) {
    restoreSnapshot(ply);
    out = listResult;
    return;
  }
  const int k = std::min(frame.count, maxMoves);
  // The first burst goes now, so that its buckets load while the settings below are worked out.
  int selected = 0;
  selectAhead(frame, m, selected, std::min(k, FIRST_BURST));

  // 8. Child settings.
  const int childLimit =
      std::min(maxMoves * s.branchNumerator / s.branchDenominator + 1, maxMoves);
  const double weight = engine.settings.params[REDUCTION_WEIGHT];
  double baseReduction =
      k > 0 ? (1.0 - weight) + weight * std::log(static_cast<double>(k)) /
                                   std::log(static_cast<double>(s.branchBase))
            : 0.0;
  if (!(baseReduction >= 0)) baseReduction = 0;  // not a number too

  const int threeCost = truncatedParam(THREE_COST);
  const int fourCost = truncatedParam(FOUR_COST);
  const int n = ctx().board.windowSize;
  const bool nbestRoot = isRoot && engine.game.nbestCount > 0;
  const int nbestLast = std::min(engine.game.nbestCount, MAX_NBEST) - 1;
  const bool watchedRoot = isRoot && !s.helper;
  bool principal = false;
  int carry = rankSum;
  bool childLeftTables = false;  // some child left its update in the tables

  // 9. Move loop. Moves are selected at least one turn ahead, as they would be at their own turn
  //    (the freedom count is blind to what a child leaves in the pattern tables), so that a
  //    child's table bucket loads while the moves before it are searched.
  for (int i = 0; i < k; ++i) {
    if (selected <= i + 1) selectAhead(frame, m, selected, std::min(k, i + 1 + LATER_BURST));
    const int x = frame.listMove[i];
    if (watchedRoot && rootHooks.moveStarted != nullptr) rootHooks.moveStarted(x);
    makeMove(m, x);

    // 9.3 Rank carry: a further whole ply for late moves.
    carry += i;
    int extra = 0;
    if (carry >= RANK_CARRY_STEP) {
      extra = carry / RANK_CARRY_STEP;
      carry %= RANK_CARRY_STEP;
    }
    double reduction = baseReduction + extra;

    // 9.4 Move cost: threats made, and the edge cost at the root.
    int cost = frame.moverLevel[x] == THREAT_FOUR    ? fourCost
               : frame.moverLevel[x] == THREAT_THREE ? threeCost
                                                     : 0;
    if (isRoot) cost += rootEdgeCost(x % n, x / n);

    // 9.5 Child search: PVS null window, full-window re-search, reduction re-search. While no
    //     child has left its update in the tables, a child's board differs from them at its move
    //     alone, and its update is told so.
    int v = 0;
    SearchResult child{0, -1};
    const auto searchChild = [&](double childDepth, int childAlpha, int childBeta) {
      s.knownChange = childLeftTables ? 0 : x + 1;
      alphaBeta(child, childLimit, childDepth, childAlpha, childBeta, 0, carry);
      if (s.tablesAhead) {
        s.tablesAhead = false;
        childLeftTables = true;
      }
      return -cost - child.score;
    };
    for (;;) {
      const double childDepth = depth - reduction;
      bool fullWindow = true;
      if (!principal) {
        v = searchChild(childDepth, -cost - beta, -cost - alpha);
      } else {
        v = searchChild(childDepth, -cost - alpha - 1, -cost - alpha);
        fullWindow = false;
        if (v <= alpha) break;
        if (v >= beta) {
          if (v >= DECIDED_SCORE) break;
        } else {
          v = searchChild(childDepth, -cost - beta, -cost - alpha);
          fullWindow = true;
        }
      }
      if (fullWindow && (v >= DECIDED_SCORE || v <= alpha)) break;
      if (v > best && extra > 0 && !stop.searchAborted.load(std::memory_order_relaxed)) {
        reduction -= extra;
        extra = 0;
        continue;
      }
      break;
    }

    // 9.6 Unmake.
    unmakeMove(m, x);

    // 9.7 Abort: unwind without storing or restoring.
    if (stop.searchAborted.load(std::memory_order_relaxed)) {
      if (!isRoot) {
        out = {ROOT_ALPHA_ABORT, -1};
      } else if (i == 0) {
        out = s.rootBest;
      } else if (best > -DECIDED_SCORE) {
        out = {best, bestMove};
      } else {
        out = {ROOT_ALPHA_ABORT, x};
      }
      return;
    }

    if (isRoot && v > s.rootAllowedBest.score && rootMoveAllowed(x)) s.rootAllowedBest = {v, x};
    if (watchedRoot && rootHooks.moveDone != nullptr)
      rootHooks.moveDone(x, v, nbestRoot ? v > best : v > alpha);
    if (!nbestRoot) {
      // 9.8 Bookkeeping.
      if (v > best) best = v;
      if (v > alpha) {
        bestMove = x;
        bound = BOUND_EXACT;
        alpha = v;
        principal = true;
      }
      if (v >= DECIDED_SCORE) break;
      if (alpha >= beta) {
        bound = BOUND_LOWER;
        break;
      }
    } else {
      // 9.9 Root in N-best mode.
      if (stopStateRunning(stop)) updateNBest(x, v);
      if (v > best) {
        best = v;
        bestMove = x;
        bound = BOUND_EXACT;
      }
      if (v > alpha) {
        principal = true;
        alpha = std::max(alpha, s.nbestList[nbestLast].score);
      }
      if (s.nbestList[nbestLast].score >= DECIDED_SCORE) break;
    }
  }

  // 10. Exit: decided scores hold at any later depth. A helper leaves the root's entry to the
  //     main search: the main search would end an iteration on it, and the move it plays is its
  //     own.
  if (stopStateRunning(stop) && !(isRoot && s.helper)) {
    const bool decided = (best >= DECIDED_SCORE && best > alphaIn) ||
                         (best <= -DECIDED_SCORE && best < betaIn);
    if (decided)
      storeTable(best, bestMove, BOUND_EXACT, depth, DECIDED_DEPTH_BONUS);
    else
      storeTable(best, bestMove, bound, depth, 0);
  }
  restoreSnapshot(ply);
  out = {best, bestMove};
}
