#include "pvs/pvs_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "AI/root_hooks.h"
#include "AI/trans_table.h"
#include "Value/ValueW.h"
#include "board/patterns.h"
#include "control/stop.h"
#include "engine_state.h"
#include "pvs/node_moves.h"

namespace {

inline constexpr int SCORE_INFINITE = 30000;
// A helper thread adds its nodes to the shared count in batches of this many.
inline constexpr int64_t HELPER_NODE_BATCH = 1024;
// The main search reads the clock every this many nodes (plus one).
inline constexpr int64_t CLOCK_CHECK_MASK = 255;

// Pruning near the leaves, in evaluation units (+20 is about an 80% win chance).
inline constexpr int REVERSE_FUTILITY_DEPTH = 3;
inline constexpr int REVERSE_FUTILITY_MARGIN = 30;
inline constexpr int RAZOR_DEPTH = 2;
inline constexpr int RAZOR_MARGIN = 60;
inline constexpr int LATE_MOVE_DEPTH = 4;
inline constexpr int LATE_MOVE_LIMIT[LATE_MOVE_DEPTH + 1] = {0, 8, 12, 18, 26};
inline constexpr int PRUNING_DEPTH = 4;  // the deepest of the above
// Late-move reductions from a table of depth and move number.
inline constexpr int LMR_MIN_DEPTH = 3;
inline constexpr int LMR_TABLE_SIZE = 64;
inline constexpr double LMR_BASE = 0.5;
inline constexpr double LMR_DIVISOR = 2.2;
// History counts stay within +-HISTORY_LIMIT; a cutoff at depth d moves them by d * d, at most
// HISTORY_BONUS_LIMIT.
inline constexpr int HISTORY_LIMIT = 16384;
inline constexpr int HISTORY_BONUS_LIMIT = 1200;
inline constexpr int HISTORY_REDUCTION_DIVISOR = 6000;
// The quiescence search plays fours for the side to move and their replies, this many plies.
inline constexpr int QUIESCENCE_PLIES = 14;
// Past its first four, it plays only fours on a line with the last four or its answer, this
// near to them: the fours that carry an attack on.
inline constexpr int RELATED_REACH = 4;
// Moves whose history count cut no ply of a search this deep are kept apart for the malus.
inline constexpr int MAX_TRIED = 64;

struct ReductionTable {
  std::array<std::array<int8_t, LMR_TABLE_SIZE>, LMR_TABLE_SIZE> at;
};

const ReductionTable& reductions() {
  static const ReductionTable table = [] {
    ReductionTable t{};
    for (int d = 1; d < LMR_TABLE_SIZE; ++d)
      for (int m = 1; m < LMR_TABLE_SIZE; ++m)
        t.at[d][m] = static_cast<int8_t>(LMR_BASE + std::log(d) * std::log(m) / LMR_DIVISOR);
    return t;
  }();
  return table;
}

constexpr int winAt(int ply) { return WIN_SCORE - ply; }
constexpr int lossAt(int ply) { return -(WIN_SCORE - ply); }

// Proven scores are stored as distances from the node, read back as distances from the root.
int toTable(int score, int ply) {
  if (score >= DECIDED_SCORE) return score + ply;
  if (score <= -DECIDED_SCORE) return score - ply;
  return score;
}
int fromTable(int score, int ply) {
  if (score >= DECIDED_SCORE) return score - ply;
  if (score <= -DECIDED_SCORE) return score + ply;
  return score;
}

// The evaluation from the side to move's view; its own decided band is winning or losing but
// not proven.
int evaluate() {
  // With INFO learned_eval 1 the learned tables, except where a threat on the board decides.
  int v = 0;
  if (engine.settings.learnedEval == 0 || !learnedEvaluation(v)) v = leafScore(-sideToMove());
  return std::clamp(v, -PVS_EVAL_LIMIT, PVS_EVAL_LIMIT);
}

// A stone of colour m on point x with the pattern tables and the hash brought up to date, and
// taking it back.
void makeMove(int m, int x, PatternMark& mark) {
  placeStone(m, x, mark);
  ctx().search.positionHash ^= zobristKey(m, x);
}
void unmakeMove(int m, int x, const PatternMark& mark) {
  takeStone(x, mark);
  ctx().search.positionHash ^= zobristKey(m, x);
}

bool aborted() { return engine.stop.searchAborted.load(std::memory_order_relaxed); }

// Counts a node; true when the search must unwind (a stop, or the node limit reached).
bool countNode() {
  SearchState& s = ctx().search;
  StopControl& stop = engine.stop;
  const int64_t limit = engine.settings.maxNode;
  if (limit > 0 && !s.nodeLimitHit &&
      s.nodeCount + stop.helperNodes.load(std::memory_order_relaxed) >= limit) {
    requestStop();
    s.nodeLimitHit = 1;
  }
  // The main search also reads the clock now and then: the timer thread may wake late on a
  // busy machine.
  if (!s.helper && (s.nodeCount & CLOCK_CHECK_MASK) == 0 &&
      clockMs() - stop.thinkStart.load(std::memory_order_relaxed) >=
          stop.moveDeadline.load(std::memory_order_relaxed))
    requestStop();
  if (searchMustStop()) return true;
  s.nodeCount += 1;
  if (s.helper && s.nodeCount >= HELPER_NODE_BATCH) {
    stop.helperNodes.fetch_add(s.nodeCount, std::memory_order_relaxed);
    s.nodeCount = 0;
  }
  return false;
}

// The variation of ply: move x, then the child's.
void updatePv(int ply, int x) {
  PvsState& st = ctx().pvs;
  st.pv[ply][0] = x;
  const int childLength = ply + 1 <= PVS_MAX_PLY ? st.pvLength[ply + 1] : 0;
  std::memcpy(&st.pv[ply][1], &st.pv[ply + 1][0], sizeof(int) * static_cast<size_t>(childLength));
  st.pvLength[ply] = childLength + 1;
}

void updateHistory(int colour, int x, int bonus) {
  int32_t& h = ctx().pvs.history[colourIndex(colour)][x];
  h += bonus - h * std::abs(bonus) / HISTORY_LIMIT;
}

// Forced facts of a node that end it at once; SCORE_INFINITE when there is none.
int forcedResult(const NodeThreats& t, int ply) {
  if (t.ownFive >= 0) return winAt(ply + 1);
  if (t.oppFiveCount >= 2) return lossAt(ply + 2);
  // An open four the opponent can neither block twice nor answer with a four of its own.
  if (t.oppFiveCount == 0 && t.ownOpenFour >= 0 && !t.oppFour) return winAt(ply + 3);
  return SCORE_INFINITE;
}

// The one move that stops the opponent's five, or -1 when it is not playable (forbidden).
int blockMove(const NodeMoves& moves) {
  for (int i = 0; i < moves.count; ++i)
    if (moves.list[i].move == moves.threats.oppFive) return moves.threats.oppFive;
  return -1;
}

// Whether a stone of colour m is forbidden on the empty point x (the first player's, under Renju).
bool forbiddenTo(int m, int x) {
  const BoardState& b = ctx().board;
  if (m != 1 || b.renjuRule == 0) return false;
  const auto [r, c] = windowPoint(x, b.windowSize);
  return ctx().patterns.pointPair[colourIndex(1)][r][c] == 0;
}

// The five points of colour `side` on the four lines through point `last`, within a five's
// reach of it; the first two found go to `out`. Returns how many there are (2 meaning two or
// more).
int fivePointsNear(int side, int last, int* out) {
  if (last < 0) return 0;
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  const int ci = colourIndex(side);
  const int r0 = last % n, c0 = last / n;
  constexpr int STEPS[DIRECTIONS][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
  int count = 0;
  for (const auto& step : STEPS)
    for (int k = -4; k <= 4; ++k) {
      const int r = r0 + k * step[0], c = c0 + k * step[1];
      if (k == 0 || !inWindow(r, c, n) || b.board[boardIndex(r, c)] != 0) continue;
      if (pt.threatLevel[ci][r][c] != THREAT_FIVE) continue;
      const int j = pointIndex(r, c, n);
      if (count == 1 && out[0] == j) continue;
      out[count++] = j;
      if (count == 2) return 2;
    }
  return count;
}

// The five points of colour `side` anywhere on the window, as fivePointsNear counts them.
int allFivePoints(int side, int* out) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int n = b.windowSize;
  const int ci = colourIndex(side);
  int count = 0;
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) {
      if (b.board[boardIndex(r, c)] != 0 || pt.threatLevel[ci][r][c] != THREAT_FIVE) continue;
      out[count++] = pointIndex(r, c, n);
      if (count == 2) return 2;
    }
  return count;
}

// Whether points a and b of the window lie on one line, at most RELATED_REACH apart.
bool related(int a, int b) {
  if (a < 0 || b < 0) return false;
  const int n = ctx().board.windowSize;
  const int dr = std::abs(a % n - b % n), dc = std::abs(a / n - b / n);
  return (dr == 0 || dc == 0 || dr == dc) && std::max(dr, dc) <= RELATED_REACH;
}

int quiescence(int alpha, int beta, int ply, int qply) {
  PvsState& st = ctx().pvs;
  st.pvLength[ply] = 0;
  if (countNode()) return 0;
  if (ply > st.selDepth) st.selDepth = ply;
  if (ply >= PVS_MAX_PLY) return evaluate();
  const int m = sideToMove();

  // 0. The table: the fours of a position are the same whatever order they came in.
  if (const TTEntry* e = probeTable(); e != nullptr && e->bound != BOUND_EMPTY) {
    const int score = fromTable(e->score, ply);
    if (e->bound == BOUND_EXACT || (e->bound == BOUND_LOWER && score >= beta) ||
        (e->bound == BOUND_UPPER && score <= alpha))
      return score;
  }
  const int alphaIn = alpha;

  // 1. The opponent's four is answered; two fives of its are a loss. Its five points lie on
  //    the lines of its last stone: an older one would have been blocked or won before.
  //    (Below the root's children: at the root the opponent's fives may be older than the
  //    last stone, and a root move need not answer them.)
  int fives[2];
  const int fiveCount = ply >= 2 ? fivePointsNear(-m, st.stack[ply - 1].move, fives)
                                 : allFivePoints(-m, fives);
  if (fiveCount >= 2) return lossAt(ply + 2);
  if (fiveCount == 1) {
    const int x = fives[0];
    if (forbiddenTo(m, x)) return lossAt(ply + 2);
    PatternMark mark;
    st.stack[ply].move = x;
    makeMove(m, x, mark);
    const int v = -quiescence(-beta, -alpha, ply + 1, qply + 1);
    unmakeMove(m, x, mark);
    if (v > alpha) updatePv(ply, x);
    return v;
  }

  // 2. Standing pat.
  int best = evaluate();
  if (best >= beta || qply >= QUIESCENCE_PLIES) return best;
  alpha = std::max(alpha, best);

  NodeMoves moves;
  scanNodeMoves(m, moves);
  if (const int forced = forcedResult(moves.threats, ply); forced != SCORE_INFINITE) return forced;

  // 3. The side to move's fours.
  keepFours(moves);
  const int lastFour = qply >= 2 ? st.stack[ply - 2].move : -1;
  const int lastAnswer = qply >= 2 ? st.stack[ply - 1].move : -1;
  for (int i = 0; i < moves.count; ++i) {
    const NodeMove nm = moves.list[i];
    if (qply >= 2 && !related(nm.move, lastFour) && !related(nm.move, lastAnswer)) continue;
    PatternMark mark;
    st.stack[ply].move = nm.move;
    makeMove(m, nm.move, mark);
    const int v = -quiescence(-beta, -alpha, ply + 1, qply + 1);
    unmakeMove(m, nm.move, mark);
    if (aborted()) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        updatePv(ply, nm.move);
        if (alpha >= beta) break;
      }
    }
  }
  if (stopStateRunning(engine.stop)) {
    const int bound = best >= beta ? BOUND_LOWER : best > alphaIn ? BOUND_EXACT : BOUND_UPPER;
    storeTable(toTable(best, ply), -1, bound, 0, 0);
  }
  return best;
}

int search(int alpha, int beta, int depth, int ply, bool pvNode) {
  PvsState& st = ctx().pvs;
  // 1. Leaves go to the quiescence search.
  if (depth <= 0) return quiescence(alpha, beta, ply, 0);
  st.pvLength[ply] = 0;
  if (countNode()) return 0;
  if (ply > st.selDepth) st.selDepth = ply;
  if (ply >= PVS_MAX_PLY) return evaluate();
  const int m = sideToMove();

  // 2. Mate-distance pruning: no result here beats a five next move or a loss the move after.
  alpha = std::max(alpha, lossAt(ply + 2));
  beta = std::min(beta, winAt(ply + 1));
  if (alpha >= beta) return alpha;
  const int alphaIn = alpha;

  // 3. The table.
  int tableMove = -1;
  if (const TTEntry* e = probeTable(); e != nullptr && e->bound != BOUND_EMPTY) {
    tableMove = e->move;
    const int score = fromTable(e->score, ply);
    if (!pvNode && e->depth >= depth &&
        (e->bound == BOUND_EXACT || (e->bound == BOUND_LOWER && score >= beta) ||
         (e->bound == BOUND_UPPER && score <= alpha)))
      return score;
  }

  // 4. The moves, and the forced facts of the node.
  NodeMoves moves;
  scanNodeMoves(m, moves);
  const NodeThreats& t = moves.threats;
  if (const int forced = forcedResult(t, ply); forced != SCORE_INFINITE) return forced;
  if (t.oppFiveCount == 1) {
    // The only reply to a four: searched to the same depth, so that a four and its answer
    // cost the line one ply (while the line is no longer than one and a half times the
    // iteration's depth).
    const int x = blockMove(moves);
    if (x < 0) return lossAt(ply + 2);
    PatternMark mark;
    st.stack[ply].move = x;
    makeMove(m, x, mark);
    const int childDepth = 2 * ply < 3 * st.rootDepth ? depth : depth - 1;
    const int v = -search(-beta, -alpha, childDepth, ply + 1, pvNode);
    unmakeMove(m, x, mark);
    if (!aborted() && v > alpha) updatePv(ply, x);
    return v;
  }
  if (moves.count == 0) return 0;

  // 5. Pruning by the evaluation, where the opponent threatens nothing and no proven score is
  //    in question; only such nodes near the leaves evaluate.
  const bool quiet = !t.oppThree && t.ownOpenFour < 0;
  const bool prunable = !pvNode && quiet && !isProvenScore(beta) && !isProvenScore(alpha) &&
                        depth <= PRUNING_DEPTH;
  const int eval = prunable ? evaluate() : 0;
  if (prunable) {
    if (depth <= REVERSE_FUTILITY_DEPTH && eval - REVERSE_FUTILITY_MARGIN * depth >= beta) return eval;
    if (depth <= RAZOR_DEPTH && eval + RAZOR_MARGIN * depth < alpha) {
      const int v = quiescence(alpha - 1, alpha, ply, 0);
      if (aborted()) return 0;
      if (v < alpha) return v;
    }
  }

  // 6. Order: the table move, the killers, then threats, patterns and history.
  const PvsPly& here = st.stack[ply];
  for (int i = 0; i < moves.count; ++i) {
    NodeMove& nm = moves.list[i];
    if (nm.move == tableMove)
      nm.score += ORDER_TABLE_MOVE;
    else if (nm.move == here.killer[0] || nm.move == here.killer[1])
      nm.score += ORDER_KILLER;
  }

  // 7. The move loop.
  int best = -SCORE_INFINITE;
  int bestMove = -1;
  int tried[MAX_TRIED];
  int triedCount = 0;
  int moveCount = 0;
  const ReductionTable& lmr = reductions();
  for (int i = 0; i < moves.count; ++i) {
    pickNext(moves, i);
    const NodeMove nm = moves.list[i];
    const int x = nm.move;
    // Moves that make a four or stop the opponent's are never pruned, and reduced least.
    const bool tactical = nm.own >= THREAT_FOUR || nm.opp >= THREAT_FOUR;
    const bool threat = nm.own >= THREAT_THREE || nm.opp >= THREAT_THREE;

    // 7.1 Pruning of late quiet moves once some move holds off a loss.
    if (prunable && !tactical && best > -DECIDED_SCORE && moveCount > 0) {
      if (depth <= LATE_MOVE_DEPTH && moveCount >= LATE_MOVE_LIMIT[depth]) continue;
    }

    PatternMark mark;
    st.stack[ply].move = x;
    makeMove(m, x, mark);
    ++moveCount;
    // Answers to a three cost the line no ply either, within the same bound as a four's.
    const int newDepth = moves.answersThree && 2 * ply < 3 * st.rootDepth ? depth : depth - 1;
    int v;
    // 7.2 The first move with the full window; the others with a null window, reduced when
    //     late and quiet, searched again when they beat alpha.
    if (moveCount == 1) {
      v = -search(-beta, -alpha, newDepth, ply + 1, pvNode);
    } else {
      int r = 0;
      if (depth >= LMR_MIN_DEPTH && !tactical) {
        r = lmr.at[std::min(depth, LMR_TABLE_SIZE - 1)][std::min(moveCount, LMR_TABLE_SIZE - 1)];
        if (pvNode) r -= 1;
        if (threat) r -= 1;
        r -= ctx().pvs.history[colourIndex(m)][x] / HISTORY_REDUCTION_DIVISOR;
        r = std::clamp(r, 0, newDepth - 1);
      }
      v = -search(-alpha - 1, -alpha, newDepth - r, ply + 1, false);
      if (v > alpha && r > 0 && !aborted()) v = -search(-alpha - 1, -alpha, newDepth, ply + 1, false);
      if (v > alpha && v < beta && pvNode && !aborted()) v = -search(-beta, -alpha, newDepth, ply + 1, true);
    }
    unmakeMove(m, x, mark);
    if (aborted()) return 0;

    // 7.3 Bookkeeping.
    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = x;
        alpha = v;
        if (pvNode) updatePv(ply, x);
        if (alpha >= beta) break;
      }
    }
    if (triedCount < MAX_TRIED) tried[triedCount++] = x;
  }
  if (moveCount == 0) return evaluate();

  // 8. A cutoff teaches the order: the killer, and history up for it, down for those before.
  if (best >= beta) {
    PvsPly& p = st.stack[ply];
    if (p.killer[0] != bestMove) {
      p.killer[1] = p.killer[0];
      p.killer[0] = bestMove;
    }
    const int bonus = std::min(depth * depth, HISTORY_BONUS_LIMIT);
    updateHistory(m, bestMove, bonus);
    for (int k = 0; k < triedCount; ++k) updateHistory(m, tried[k], -bonus);
  }

  // 9. The table.
  if (stopStateRunning(engine.stop)) {
    const int bound = best >= beta ? BOUND_LOWER : best > alphaIn ? BOUND_EXACT : BOUND_UPPER;
    storeTable(toTable(best, ply), bestMove, bound, depth, 0);
  }
  return best;
}

}  // namespace

void clearPvsOrdering() {
  PvsState& st = ctx().pvs;
  std::memset(st.history, 0, sizeof st.history);
  for (PvsPly& p : st.stack) p = {{-1, -1}, -1};
}

int searchRoot(int alpha, int beta, int depth) {
  PvsState& st = ctx().pvs;
  const PatternUndoScope undoScope;
  const int m = sideToMove();
  st.pvLength[0] = 0;
  st.selDepth = 0;
  st.rootDepth = depth;
  int best = -SCORE_INFINITE;
  for (int i = st.rootSkip; i < st.rootCount; ++i) {
    RootMove& rm = st.rootMoves[i];
    const int x = rm.move;
    const bool first = i == st.rootSkip;
    // 1. A five ends the game; the first move with the window, the others with a null window
    //    first.
    const auto [r, c] = windowPoint(x, ctx().board.windowSize);
    int v;
    st.pvLength[1] = 0;
    if (!st.helper && rootHooks.moveStarted != nullptr) rootHooks.moveStarted(x);
    if (ctx().patterns.threatLevel[colourIndex(m)][r][c] == THREAT_FIVE) {
      v = winAt(1);
    } else {
      PatternMark mark;
      st.stack[0].move = x;
      makeMove(m, x, mark);
      if (first) {
        v = -search(-beta, -alpha, depth - 1, 1, true);
      } else {
        v = -search(-alpha - 1, -alpha, depth - 1, 1, false);
        if (v > alpha && v < beta && !aborted()) v = -search(-beta, -alpha, depth - 1, 1, true);
      }
      unmakeMove(m, x, mark);
    }
    if (aborted()) break;
    if (!st.helper && rootHooks.moveDone != nullptr) rootHooks.moveDone(x, v, v > alpha);
    // 2. The move's result at this depth: exact when it lies inside the window.
    rm.score = v;
    rm.depth = depth;
    rm.exact = v > alpha && v < beta;
    if (v > best) best = v;
    if (v > alpha || first) {
      rm.pvLength = std::min(st.pvLength[1] + 1, PVS_MAX_PLY);
      rm.pv[0] = x;
      std::memcpy(&rm.pv[1], &st.pv[1][0], sizeof(int) * static_cast<size_t>(rm.pvLength - 1));
    }
    if (v > alpha) {
      alpha = v;
      // 3. The new best goes first; the others keep their order behind it.
      std::rotate(st.rootMoves + st.rootSkip, st.rootMoves + i, st.rootMoves + i + 1);
      if (alpha >= beta) break;
    }
  }
  return best == -SCORE_INFINITE ? alpha : best;
}
