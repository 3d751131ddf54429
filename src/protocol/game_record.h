#pragma once
// The game as the manager sent it: moves in playing order, kept by index parity only.

inline constexpr int MAX_RECORD = 400;
inline constexpr int POINT_CODE_STRIDE = 20;  // a point is stored as x + 20 y whatever the board size
inline constexpr int MIN_BOARD_SIZE = 5;
inline constexpr int MAX_BOARD_SIZE = 20;
inline constexpr int MAX_NBEST = 400;
inline constexpr int POINT_CODE_COUNT = POINT_CODE_STRIDE * MAX_BOARD_SIZE;

// Board point (x, y) to its stored code and back.
constexpr int pointCode(int x, int y) { return x + POINT_CODE_STRIDE * y; }
constexpr int pointCodeX(int code) { return code % POINT_CODE_STRIDE; }
constexpr int pointCodeY(int code) { return code / POINT_CODE_STRIDE; }

struct GameRecord {
  int gameRecord[MAX_RECORD];  // even indexes are the first player's moves
  int recordLength;
  int boardSize;   // 0 until the first valid START or RECTSTART
  int nbestCount;  // moves listed in the N-best reply; 0 or less for none
  // Board points (by code) the engine must not play, set by YXBLOCK until YXBLOCKRESET: a board
  // GUI's way to ask for the best move besides those.
  bool blocked[POINT_CODE_COUNT];
};
