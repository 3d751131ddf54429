#pragma once
// Move generation and lazy ordering for one node of the alpha-beta search.

#include "AI/search_state.h"
#include "board/board.h"

inline constexpr int NEIGHBOUR_OFFSET_COUNT = 32;

// The per-node arrays, kept in the node's stack frame. Indexed by point index.
struct MoveGenFrame {
  int near[MAX_POINTS];
  int moveScore[MAX_POINTS];
  int moverLevel[MAX_POINTS];
  int freedom[MAX_POINTS];
  int listMove[MAX_POINTS];
  int listKey[MAX_POINTS];
  int count;
};

enum class MoveListOutcome {
  List,        // the node searches `count` moves
  NodeResult,  // the node ends at once with `result`, pattern tables left as they are
  WinResult,   // the node ends with `result` after restoring its pattern snapshot
};

// Scores the node's moves; either ends the node with a result or fills the list.
MoveListOutcome buildMoveList(MoveGenFrame& frame, int hashMove, int isRoot, SearchResult& result);

// Selection step for list position i: the best of positions i..count-1 is swapped into i.
int selectMove(MoveGenFrame& frame, int i);
