#include "pvs/node_moves.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "AI/move_gen.h"
#include "Value/learned_eval.h"
#include "board/patterns.h"
#include "engine_state.h"

namespace {

// Order score of what a move does, by the mover's threat level there (index: level) and by
// the opponent's (what the move takes away). An open four to make or stop outranks any four,
// a four any three.
inline constexpr int OWN_THREAT_ORDER[THREAT_FIVE + 1] = {0, 0, 0, 40000, 200000, 900000, 2000000};
inline constexpr int OPP_THREAT_ORDER[THREAT_FIVE + 1] = {0, 0, 0, 25000, 60000, 300000, 1500000};
// The pattern ordering weights and the history count are scaled into the room below a three.
inline constexpr int PATTERN_ORDER_SCALE = 16;
inline constexpr int HISTORY_ORDER_SHIFT = 2;

}  // namespace

void scanNodeMoves(int mover, NodeMoves& out) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int32_t* history = ctx().pvs.history[colourIndex(mover)];
  const MoveScoreTable& order = ctx().moveScores;
  const int n = b.windowSize;
  const int own = colourIndex(mover), opp = colourIndex(-mover);
  const bool moverForbids = b.renjuRule != 0 && mover == 1;
  // INFO learned_order 1: the learned order scores in place of the pattern ordering weights.
  const bool learned = engine.settings.learnedOrder != 0;
  const int rules = learnedRuleSet(b);
  NodeThreats& t = out.threats;
  t = {-1, -1, 0, -1, false, false};
  out.count = 0;
  out.answersThree = false;

  // 1. Every empty point near a stone: its threat levels and its order score.
  uint32_t near[MAX_SIDE];
  uint32_t empty[MAX_SIDE];
  markNeighbourhood(near, empty);
  for (int c = 0; c < n; ++c) {
    for (uint32_t bits = empty[c]; bits != 0; bits &= bits - 1) {
      const int r = std::countr_zero(bits);
      const int j = pointIndex(r, c, n);
      const int ownLevel = pt.threatLevel[own][r][c];
      const int oppLevel = pt.threatLevel[opp][r][c];
      // 2. The forced facts of the node.
      if (oppLevel == THREAT_FIVE) {
        if (t.oppFiveCount++ == 0) t.oppFive = j;
      }
      if (oppLevel >= THREAT_FOUR) t.oppFour = true;
      if (oppLevel == THREAT_OPEN_FOUR) t.oppThree = true;
      // A point forbidden to the first player under Renju has pair 0 and no threat level.
      if (moverForbids && pt.pointPair[own][r][c] == 0) continue;
      if (ownLevel == THREAT_FIVE && t.ownFive < 0) t.ownFive = j;
      if (ownLevel == THREAT_OPEN_FOUR && t.ownOpenFour < 0) t.ownOpenFour = j;
      // 3. The order score.
      const int pattern =
          learned ? learnedOrderScore(rules, learnedPointCombo(pt, own, r, c), learnedPointCombo(pt, opp, r, c))
                  : PATTERN_ORDER_SCALE * order.at[pt.pointPair[own][r][c]][pt.pointPair[opp][r][c]];
      const int score = OWN_THREAT_ORDER[ownLevel] + OPP_THREAT_ORDER[oppLevel] + pattern +
                        (history[j] >> HISTORY_ORDER_SHIFT);
      out.list[out.count++] = {j, score, static_cast<uint8_t>(ownLevel), static_cast<uint8_t>(oppLevel)};
    }
  }

  // 4. The opponent's three: only the mover's fours and the points on the three's lines that
  //    would give the opponent a four stay. Every point that stops an open four is one where
  //    the opponent's own stone would make a four or an open four.
  if (t.oppThree && t.ownOpenFour < 0 && t.ownFive < 0 && t.oppFiveCount == 0) {
    int kept = 0;
    for (int i = 0; i < out.count; ++i) {
      const NodeMove& m = out.list[i];
      if (m.own >= THREAT_FOUR || m.opp >= THREAT_FOUR) ++kept;
    }
    if (kept > 0) {
      int w = 0;
      for (int i = 0; i < out.count; ++i) {
        const NodeMove m = out.list[i];
        if (m.own >= THREAT_FOUR || m.opp >= THREAT_FOUR) out.list[w++] = m;
      }
      out.count = w;
      out.answersThree = true;
    }
  }
}

void pickNext(NodeMoves& moves, int i) {
  if (i == PICKS_BEFORE_SORT) {
    std::stable_sort(moves.list + i, moves.list + moves.count,
                     [](const NodeMove& a, const NodeMove& b) { return a.score > b.score; });
    return;
  }
  if (i > PICKS_BEFORE_SORT) return;
  int best = i;
  for (int k = i + 1; k < moves.count; ++k)
    if (moves.list[k].score > moves.list[best].score) best = k;
  if (best != i) std::swap(moves.list[i], moves.list[best]);
}

void keepFours(NodeMoves& moves) {
  int kept = 0;
  for (int i = 0; i < moves.count; ++i)
    if (moves.list[i].own >= THREAT_FOUR) moves.list[kept++] = moves.list[i];
  moves.count = kept;
  std::stable_sort(moves.list, moves.list + kept,
                   [](const NodeMove& a, const NodeMove& b) { return a.score > b.score; });
}
