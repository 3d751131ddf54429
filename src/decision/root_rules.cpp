#include "decision/root_rules.h"

#include "AI/AIx.h"
#include "board/patterns.h"
#include "decision/quick_move.h"
#include "engine_state.h"
#include "internal_check.h"
#include "threat/vcf.h"

namespace {

// Whether the opponent still wins by fours after a `side` stone on (r, c).
bool opponentStillWins(int side, int r, int c) {
  BoardState& b = ctx().board;
  int& cell = b.board[boardIndex(r, c)];
  cell = side;
  b.stoneCount += 1;
  const int t = vcfSearch(1, -side, OPPONENT_VCF_DEPTH);
  cell = 0;
  b.stoneCount -= 1;
  return t < vcfNoWin(b.windowSize);
}

void markCandidate(int r, int c) {
  SearchState& s = ctx().search;
  s.candidateMask[candidateSlot(r, c)] = 1;
  s.candidateCount += 1;
}

}  // namespace

// Marks the root moves the alpha-beta search may play: every legal point, or, when the
// opponent wins by fours, the legal points after which it no longer does. A forbidden point
// is never marked: under Renju it loses at once, while a lost position still wins whenever the
// opponent errs. So when only forbidden points refute the threat, every legal point is marked
// and searched; when nothing refutes it, nothing is marked and the one-ply chooser plays.
void filterRootMoves(int side, bool opponentThreat) {
  const BoardState& b = ctx().board;
  const SearchState& s = ctx().search;
  const int n = b.windowSize;
  bool forbiddenRefutes = false;
  for (int j = 0; j < n * n; ++j) {
    const auto [r, c] = windowPoint(j, n);
    if (b.board[boardIndex(r, c)] != 0) continue;
    if (s.rootForbidden[j]) {
      // Only asked for while no legal refutation is known: it decides the fallback below.
      if (opponentThreat && s.candidateCount == 0 && !forbiddenRefutes)
        forbiddenRefutes = !opponentStillWins(side, r, c);
      continue;
    }
    if (opponentThreat && opponentStillWins(side, r, c)) continue;
    markCandidate(r, c);
  }
  if (s.candidateCount > 0 || !forbiddenRefutes) return;
  for (int j = 0; j < n * n; ++j) {
    const auto [r, c] = windowPoint(j, n);
    if (b.board[boardIndex(r, c)] == 0 && !s.rootForbidden[j]) markCandidate(r, c);
  }
}

int bestAllowedMove() {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const int side = sideToMove();
  updatePatterns();
  int best = -1;
  int bestScore = 0;
  for (int j = 0; j < n * n; ++j) {
    if (!rootMoveAllowed(j)) continue;
    const auto [r, c] = windowPoint(j, n);
    const int e = quickScore(r, c, side);
    if (best < 0 || e > bestScore) {
      best = j;
      bestScore = e;
    }
  }
  return best >= 0 ? best : quickMove();
}

int allowedPointNearestCentre() {
  const int n = ctx().board.windowSize;
  int best = -1;
  int bestDistance = 0;
  for (int j = 0; j < n * n; ++j) {
    if (!rootMoveAllowed(j)) continue;
    const auto [r, c] = windowPoint(j, n);
    const int dr = 2 * r - (n - 1), dc = 2 * c - (n - 1);
    const int distance = dr * dr + dc * dc;
    if (best < 0 || distance < bestDistance) {
      best = j;
      bestDistance = distance;
    }
  }
  return best >= 0 ? best : quickMove();
}

int checkedMove(int move) {
  if (rootMoveAllowed(move)) return move;
  reportInternalCheck("rootMoveAllowed(move)", "decision/search_driver", __LINE__);
  return bestAllowedMove();
}
