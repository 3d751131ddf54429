#pragma once
// Move generation and lazy ordering for one node of the alpha-beta search.

#include <cstdint>

#include "AI/search_state.h"
#include "board/board.h"

inline constexpr int NEIGHBOUR_OFFSET_COUNT = 32;

// The per-node arrays, kept in the node's stack frame. Indexed by point index; the values of
// moverLevel and freedom are meaningful at listed moves only.
struct MoveGenFrame {
  uint32_t nearColumns[MAX_SIDE];  // bit r of element c: (r, c) is within reach of a stone
  int moverLevel[MAX_POINTS];  // the mover's threat level where its move score is positive, else 0
  int freedom[MAX_POINTS];     // tie-break value, 0 until first needed
  int listMove[MAX_POINTS];
  int listKey[MAX_POINTS];
  // Late selections: the rest of the list sorted by key, and the list position of each of its
  // moves (indexed by point index).
  uint64_t keyOrder[MAX_POINTS];
  int16_t listPosition[MAX_POINTS];
  int count;
  int mover;  // side to move at the node
};

// Whether point (r, c) lies in the neighbourhood of some stone.
inline bool nearStone(const MoveGenFrame& frame, int r, int c) {
  return (frame.nearColumns[c] >> r) & 1u;
}

// The neighbourhood of the stones, from the stone masks of the pattern tables (which must be
// current): bit r of nearColumns[c] marks (r, c) within reach of a stone, bit r of empty[c] the
// same for empty points only. Both arrays hold MAX_SIDE columns.
void markNeighbourhood(uint32_t* nearColumns, uint32_t* empty);

enum class MoveListOutcome {
  List,        // the node searches `count` moves
  NodeResult,  // the node ends at once with `result`, pattern tables left as they are
  WinResult,   // the node ends with `result` after restoring its pattern snapshot
};

// Scores the node's moves from the pattern tables, which must be current; either ends the node
// with a result or fills the list. `depth` is the
// node's remaining depth, stored with an immediate win.
MoveListOutcome buildMoveList(MoveGenFrame& frame, int hashMove, int isRoot, double depth,
                              SearchResult& result);

// Selection step for list position i: the best of positions i..count-1 is swapped into i and
// returned. The best has the greatest key; equal keys go to the greater freedom (the point's
// room along its lines), then to the earlier position. A node calls it for i = 0, 1, 2, ... in
// turn: the later steps read what the earlier ones left in the frame.
int selectMove(MoveGenFrame& frame, int i);
