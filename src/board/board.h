#pragma once
// The board of the working window, its colours and coordinates, and the two line views
// (the line-array set and the line buffer) that the pattern code scans.
//
// Colours: +1 first player, -1 second player, 0 empty; OFF_BOARD marks a position outside the
// window and appears only in line arrays and line buffers, never in `board`.
// A point of the window is (r, c), 0 <= r, c < N, where r is the protocol x minus the window's
// x offset and c the protocol y minus the y offset. Moves travel as the point index j = c*N + r.

#include <cstdint>

inline constexpr int MAX_SIDE = 20;
inline constexpr int MAX_POINTS = MAX_SIDE * MAX_SIDE;
inline constexpr int OFF_BOARD = 1024;
inline constexpr int BOARD_CELLS = 421;  // (r, c) lives at 20r + c + 21
inline constexpr int BOARD_STRIDE = 20;  // rows are 20 elements apart whatever N is
inline constexpr int DIRECTIONS = 4;     // 0 row, 1 column, 2 sum line, 3 difference line
inline constexpr int LINE_COUNT = 2 * MAX_SIDE - 1;  // lines per direction, diagonals included

// Line-array set layout: 20 slots per line, four parts.
inline constexpr int LINE_SLOTS = 20;
inline constexpr int ROW_BASE = 0;
inline constexpr int COLUMN_BASE = 400;
inline constexpr int SUM_BASE = 800;
inline constexpr int DIFF_BASE = 1580;
inline constexpr int LINE_ARRAY_SIZE = 2360;

// Line buffer: two OFF_BOARD sentinels at each end; position q is element q + 2.
inline constexpr int LINE_SENTINELS = 2;
inline constexpr int LINE_BUFFER_SIZE = MAX_SIDE + 2 * LINE_SENTINELS;

struct LineArrays {
  int cells[LINE_ARRAY_SIZE];
};

struct LineBuffer {
  int cells[LINE_BUFFER_SIZE];
  // B(p): the value at line position p (p may be -2 .. N+1).
  int at(int p) const { return cells[p + LINE_SENTINELS]; }
  int& at(int p) { return cells[p + LINE_SENTINELS]; }
};

// The position of the think: written by the think driver, read by every search.
// The rule flags are set by the command loop between moves.
struct BoardState {
  int board[BOARD_CELLS];
  int windowSize;  // N
  int xOffset;     // protocol x of window row 0
  int yOffset;     // protocol y of window column 0
  int stoneCount;  // parity gives the side to move: even means +1
  int exactFiveRule;
  int renjuRule;
};

constexpr int boardIndex(int r, int c) { return BOARD_STRIDE * r + c + BOARD_STRIDE + 1; }
constexpr int pointIndex(int r, int c, int n) { return c * n + r; }

// A window point (r, c); windowPoint inverts pointIndex.
struct WindowPoint {
  int r;
  int c;
};
constexpr WindowPoint windowPoint(int j, int n) { return {j % n, j / n}; }

// 0 <= r, c < n (n > 0), as two unsigned comparisons.
constexpr bool inWindow(int r, int c, int n) {
  return static_cast<unsigned>(r) < static_cast<unsigned>(n) &&
         static_cast<unsigned>(c) < static_cast<unsigned>(n);
}

// Line index and position of (r, c) in one direction of an N-window.
struct LinePosition {
  int line;
  int position;
};

constexpr LinePosition linePosition(int direction, int r, int c, int n) {
  switch (direction) {
    case 0: return {r, c};
    case 1: return {c, r};
    case 2: return {r + c, c};
    default: return {n - 1 + r - c, n - 1 - c};
  }
}

// Element of the line-array set that holds (r, c) in one direction.
constexpr int lineSlot(int direction, int r, int c, int n) {
  switch (direction) {
    case 0: return ROW_BASE + LINE_SLOTS * r + c;
    case 1: return COLUMN_BASE + LINE_SLOTS * c + r;
    case 2: return SUM_BASE + LINE_SLOTS * (r + c) + c;
    default: return DIFF_BASE + LINE_SLOTS * (n - 1 + r - c) + (n - 1 - c);
  }
}

// The value at (r, c) in a line-array set, read from its row part.
constexpr int valueAt(const LineArrays& lines, int r, int c, int n) {
  return lines.cells[lineSlot(0, r, c, n)];
}

// First element of line `line` of one direction.
constexpr int lineStart(int direction, int line) {
  constexpr int bases[DIRECTIONS] = {ROW_BASE, COLUMN_BASE, SUM_BASE, DIFF_BASE};
  return bases[direction] + LINE_SLOTS * line;
}

// Window point (r, c) at position q of the line of direction `direction` through (r0, c0).
constexpr WindowPoint pointOnLine(int direction, int r0, int c0, int q, int n) {
  switch (direction) {
    case 0: return {r0, q};
    case 1: return {q, c0};
    case 2: return {r0 + c0 - q, q};
    default: return {n - 1 + r0 - c0 - q, n - 1 - q};
  }
}

// Point index of position q of the line of direction `direction` through (r0, c0).
constexpr int pointIndexOnLine(int direction, int r0, int c0, int q, int n) {
  const WindowPoint p = pointOnLine(direction, r0, c0, q, n);
  return pointIndex(p.r, p.c, n);
}

// The side to move: +1 when the stone count is even.
int sideToMove();

// A colour needs exactly five (exact mode) under the exactly-five rule, or under Renju for +1.
bool exactMode(int colour);

// Fills `out` with every line of the window from `board`, OFF_BOARD off the window.
void buildLineArrays(LineArrays& out);

// Copies positions 0..N-1 of the line starting at `lineFirst` into `out` with sentinels.
void extractLine(const int* lineFirst, LineBuffer& out);

// Extracts the line of one direction through (r, c) and returns the position of (r, c) on it.
int extractLineThrough(const LineArrays& lines, int direction, int r, int c, LineBuffer& out);

// Writes colour (or 0 to take a stone back) into the four elements of (r, c).
void setLinePoint(LineArrays& lines, int r, int c, int colour);

// Line buffer of one direction through (r, c), read straight from `board` (OFF_BOARD off the
// window); returns the position of (r, c) on the line.
int boardLineThrough(int direction, int r, int c, LineBuffer& out);
