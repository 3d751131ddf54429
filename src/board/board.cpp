/*
 * Offers two routes from the board to a padded line buffer. A line-array set is built once, kept
 * current point by point and copied out line by line; boardLineThrough instead reads the board
 * directly, so it sees stones that were never written to a set.
 */
#include "board/board.h"

#include "engine_state.h"

int sideToMove() { return ctx().board.stoneCount % 2 == 0 ? 1 : -1; }

bool exactMode(int colour) {
  return ctx().board.exactFiveRule != 0 || (ctx().board.renjuRule != 0 && colour == 1);
}

void buildLineArrays(LineArrays& out) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  // Diagonal lines have positions off the window; mark all of them first.
  for (int line = 0; line < 2 * n - 1; ++line)
    for (int q = 0; q < n; ++q) {
      out.cells[lineStart(2, line) + q] = OFF_BOARD;
      out.cells[lineStart(3, line) + q] = OFF_BOARD;
    }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int v = b.board[boardIndex(r, c)];
      for (int d = 0; d < DIRECTIONS; ++d) out.cells[lineSlot(d, r, c, n)] = v;
    }
}

void extractLine(const int* lineFirst, LineBuffer& out) {
  const int n = ctx().board.windowSize;
  out.cells[0] = OFF_BOARD;
  out.cells[1] = OFF_BOARD;
  for (int q = 0; q < n; ++q) out.cells[q + LINE_SENTINELS] = lineFirst[q];
  // The end sentinels follow N, not MAX_SIDE; later elements stay unwritten.
  out.cells[n + 2] = OFF_BOARD;
  out.cells[n + 3] = OFF_BOARD;
}

int extractLineThrough(const LineArrays& lines, int direction, int r, int c, LineBuffer& out) {
  const LinePosition lp = linePosition(direction, r, c, ctx().board.windowSize);
  extractLine(lines.cells + lineStart(direction, lp.line), out);
  return lp.position;
}

void setLinePoint(LineArrays& lines, int r, int c, int colour) {
  const int n = ctx().board.windowSize;
  // The board itself and line buffers already extracted do not change.
  for (int d = 0; d < DIRECTIONS; ++d) lines.cells[lineSlot(d, r, c, n)] = colour;
}

int boardLineThrough(int direction, int r, int c, LineBuffer& out) {
  const int n = ctx().board.windowSize;
  const int* board = ctx().board.board;
  out.at(-2) = out.at(-1) = OFF_BOARD;
  for (int q = 0; q < n; ++q) {
    const WindowPoint p = pointOnLine(direction, r, c, q, n);
    out.at(q) = inWindow(p.r, p.c, n) ? board[boardIndex(p.r, p.c)] : OFF_BOARD;
  }
  out.at(n) = out.at(n + 1) = OFF_BOARD;
  return linePosition(direction, r, c, n).position;
}
