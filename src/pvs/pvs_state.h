#pragma once
// What the full-strength search writes as it runs, one record per search thread: the move
// ordering it learns (history counts, killer moves), the principal variations, the per-ply
// stack, and the root's move list with the scores of the last iteration.

#include <cstdint>

#include "board/board.h"

// Deepest ply of a search line; a node there is evaluated.
inline constexpr int PVS_MAX_PLY = 100;
inline constexpr int PVS_KILLERS = 2;

struct PvsPly {
  int killer[PVS_KILLERS];  // point indexes that cut off at this ply (-1: none)
  int move;                 // the move being searched from this ply
};

// A root move: its point, and its score, depth and variation in the last iteration that
// searched it.
struct RootMove {
  int move;
  int score;
  int depth;       // iteration depth of `score`; 0 before its first search
  bool exact;      // `score` is exact, not a bound
  int pvLength;
  int pv[PVS_MAX_PLY];
};

struct PvsState {
  // History counts by colour index and window point index: raised for the moves that cut
  // off, lowered for those tried before them.
  int32_t history[2][MAX_POINTS];
  PvsPly stack[PVS_MAX_PLY + 2];
  // Triangular principal variations: pv[p] holds the line from ply p, pvLength[p] long.
  int pv[PVS_MAX_PLY + 1][PVS_MAX_PLY + 1];
  int pvLength[PVS_MAX_PLY + 1];
  int selDepth;   // deepest ply reached in this iteration
  int rootDepth;  // depth of the iteration
  // The root's moves, in search order; the first `rootSkip` are taken by earlier lines of a
  // multi-variation search and not searched again in this one.
  RootMove rootMoves[MAX_POINTS];
  int rootCount;
  int rootSkip;
  bool helper;   // a helper thread: never prints, never writes the root's entry
};
