#pragma once
// The moves of one node of the full-strength search, from the pattern tables (which must be
// current): what each point does for the side to move and for the opponent, the forced cases
// (a five to make or to stop, an open four nobody can answer), and the list in order of
// promise.

#include <cstdint>

#include "board/board.h"

// What a node's scan found besides its list.
struct NodeThreats {
  int ownFive;         // a point where the mover makes five, or -1
  int oppFive;         // the opponent's first five point, or -1
  int oppFiveCount;    // the opponent's five points (two or more: lost)
  int ownOpenFour;     // a point where the mover makes an open four, or -1
  bool oppThree;       // the opponent has a point that makes an open four
  bool oppFour;        // the opponent has a point that makes a four or more
};

// A list position: the point, its order score and the threat levels there for the mover and
// the opponent (board/patterns.h THREAT_*).
struct NodeMove {
  int move;
  int score;
  uint8_t own;
  uint8_t opp;
};

struct NodeMoves {
  NodeMove list[MAX_POINTS];
  int count;
  bool answersThree;  // the list holds only answers to the opponent's three (and own fours)
  NodeThreats threats;
};

// Order score bands above the pattern and history terms.
inline constexpr int ORDER_TABLE_MOVE = 1 << 30;
inline constexpr int ORDER_KILLER = 1 << 22;

// Scans the empty points near the stones (inside an open pattern undo log, whose outermost
// opening takes the ordering weights from the settings) for the side to move `mover`: fills `out.threats`,
// and the list with every playable point (a point forbidden to the mover is left out) scored
// by threats, the pattern ordering weights and the history counts. When the opponent has an
// open four to make and the mover none, only the mover's fours and the points that stop the
// opponent's three stay listed (if there are any).
void scanNodeMoves(int mover, NodeMoves& out);

// Puts the best-scored move of positions i..count-1 at position i. Most nodes stop after their
// first moves, which are picked by a scan; a node that goes on past PICKS_BEFORE_SORT has the
// rest sorted once instead.
inline constexpr int PICKS_BEFORE_SORT = 3;
void pickNext(NodeMoves& moves, int i);

// Keeps only the mover's moves that make a four or more, best first.
void keepFours(NodeMoves& moves);
