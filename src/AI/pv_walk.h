#pragma once
// The principal variation of a finished iteration, read back from the table: its first move,
// then the move of each following position's entry, as long as that move is a point the side
// to move may play there.

#include "board/board.h"

inline constexpr int MAX_PV_LENGTH = 64;

struct PrincipalVariation {
  int length = 0;
  int move[MAX_PV_LENGTH];  // window point indexes, in playing order
};

// Walks from the root (the board and hash as the search found them, both as found on return)
// along table entries, starting with `firstMove`: every move is on an empty point of the window
// and, for the first player under Renju, not forbidden; the walk ends at a five, a missing or
// unplayable entry move, or `maxLength` moves.
PrincipalVariation walkPrincipalVariation(int firstMove, int maxLength);
