#pragma once
// The shape penalty of a stone: what its eight neighbours say of how well it stands. A neighbour
// blocks when it is off the window, holds a stone, or its line through the stone leaves the
// owner no five; a stone with no blocked neighbour is isolated, one with many is crowded.

#include <cstdint>

#include "board/board.h"

inline constexpr int ISOLATED_PENALTY = 5;
inline constexpr int CROWDED_FROM = 5;  // from 5 blocked neighbours on the penalty is b - 3
inline constexpr int CROWDED_OFFSET = 3;

// Neighbours of a stone with the direction of the line that joins them.
struct ShapeNeighbour {
  int dr;
  int dc;
  int direction;
};
inline constexpr ShapeNeighbour SHAPE_NEIGHBOURS[8] = {
    {0, -1, 0}, {0, 1, 0}, {-1, 0, 1}, {1, 0, 1}, {-1, 1, 2}, {1, -1, 2}, {-1, -1, 3}, {1, 1, 3},
};

// The same neighbours as steps in a board and in a colour's block of code words, with the
// class bits of the joining direction in the neighbour's word.
struct ShapeStep {
  int cell;
  int point;
  uint32_t classBits;
};
struct ShapeSteps {
  ShapeStep at[8];
};
constexpr ShapeSteps makeShapeSteps() {
  ShapeSteps t{};
  for (int k = 0; k < 8; ++k) {
    const ShapeNeighbour nb = SHAPE_NEIGHBOURS[k];
    t.at[k] = {boardIndex(nb.dr, nb.dc) - boardIndex(0, 0), nb.dr * MAX_SIDE + nb.dc,
               0xF0u << (8 * nb.direction)};
  }
  return t;
}
inline constexpr ShapeSteps SHAPE_STEPS = makeShapeSteps();

// A colour's code words (see patterns.h): [r][c], byte d the code of direction d, class in its
// high four bits.
using ColourCodes = uint32_t[MAX_SIDE][MAX_SIDE];

// Penalty of the stone at (r, c) of an n-window, whose owner's code words are `codes`.
inline int stonePenalty(const int* board, const ColourCodes& codes, int n, int r, int c) {
  int blocked = 0;
  if (r > 0 && c > 0 && r < n - 1 && c < n - 1) {
    // Every neighbour is in the window: fixed steps, no bounds.
    const int* cell = &board[boardIndex(r, c)];
    const uint32_t* words = &codes[r][c];
    for (const ShapeStep step : SHAPE_STEPS.at)
      blocked += (cell[step.cell] != 0) | ((words[step.point] & step.classBits) == 0);
  } else {
    for (const ShapeNeighbour nb : SHAPE_NEIGHBOURS) {
      const int rr = r + nb.dr, cc = c + nb.dc;
      if (!inWindow(rr, cc, n) || board[boardIndex(rr, cc)] != 0 ||
          (codes[rr][cc] & (0xF0u << (8 * nb.direction))) == 0)
        ++blocked;
    }
  }
  return blocked == 0 ? ISOLATED_PENALTY : blocked >= CROWDED_FROM ? blocked - CROWDED_OFFSET : 0;
}
