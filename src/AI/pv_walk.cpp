#include "AI/pv_walk.h"

#include <algorithm>

#include "AI/trans_table.h"
#include "board/renju.h"
#include "engine_state.h"

namespace {

constexpr int FIRST_PLAYER_COLOUR = 1;  // the side with forbidden points under Renju

// Whether the side to move may play window point x on the current board.
bool playable(int x) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  if (x < 0 || x >= n * n) return false;
  const auto [r, c] = windowPoint(x, n);
  if (b.board[boardIndex(r, c)] != 0) return false;
  if (b.renjuRule == 0 || sideToMove() != FIRST_PLAYER_COLOUR) return true;
  LineArrays lines;
  buildLineArrays(lines);
  return forbiddenKind(lines, r, c) == NOT_FORBIDDEN;
}

// Whether the stone of colour m just placed on x ends the game: a five, or a longer line where
// the colour needs no exact five.
bool endsGame(int m, int x) {
  const BoardState& b = ctx().board;
  const auto [r, c] = windowPoint(x, b.windowSize);
  LineArrays lines;
  buildLineArrays(lines);
  const bool exact = b.exactFiveRule != 0 || (b.renjuRule != 0 && m == FIRST_PLAYER_COLOUR);
  return fiveAt(lines, r, c) != 0 || (!exact && overlineAt(lines, r, c) != 0);
}

}  // namespace

PrincipalVariation walkPrincipalVariation(int firstMove, int maxLength) {
  BoardState& b = ctx().board;
  const int n = b.windowSize;
  const uint64_t rootHash = ctx().search.positionHash;
  PrincipalVariation pv;
  maxLength = std::min(maxLength, MAX_PV_LENGTH);
  // 1. Play the line forward while each move is playable.
  for (int x = firstMove; pv.length < maxLength && playable(x);) {
    const int m = sideToMove();
    const auto [r, c] = windowPoint(x, n);
    b.board[boardIndex(r, c)] = m;
    b.stoneCount += 1;
    ctx().search.positionHash ^= zobristKey(m, x);
    pv.move[pv.length++] = x;
    if (endsGame(m, x)) break;
    // 2. The next move is the entry's of the position reached, if any.
    const TTEntry* e = probeTable();
    x = e != nullptr ? e->move : -1;
  }
  // 3. Back to the root.
  for (int i = pv.length - 1; i >= 0; --i) {
    const auto [r, c] = windowPoint(pv.move[i], n);
    b.board[boardIndex(r, c)] = 0;
    b.stoneCount -= 1;
  }
  ctx().search.positionHash = rootHash;
  return pv;
}
