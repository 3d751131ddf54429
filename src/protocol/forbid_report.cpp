#include "protocol/forbid_report.h"

#include <cstdio>
#include <string>

#include "board/renju.h"
#include "control/output.h"
#include "engine_state.h"

int forbiddenRecordPoints(const GameRecord& game, int* codes) {
  BoardState& b = ctx().board;
  const int n = game.boardSize;
  if (b.renjuRule == 0 || n < MIN_BOARD_SIZE) return 0;
  // 1. The whole board as the window, so that window points are board points.
  const BoardState saved = b;
  b.windowSize = n;
  b.xOffset = 0;
  b.yOffset = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) b.board[boardIndex(r, c)] = 0;
  // 2. The record's stones by move parity.
  for (int i = 0; i < game.recordLength; ++i) {
    const int code = game.gameRecord[i];
    b.board[boardIndex(pointCodeX(code), pointCodeY(code))] = i % 2 == 0 ? 1 : -1;
  }
  b.stoneCount = game.recordLength;
  // 3. Every empty point through the full forbidden test; point index order is y, then x.
  uint8_t forbidden[MAX_POINTS];
  markForbiddenPoints(1, forbidden);
  int count = 0;
  for (int j = 0; j < n * n; ++j)
    if (forbidden[j]) codes[count++] = pointCode(windowPoint(j, n).r, windowPoint(j, n).c);
  // 4. The next think finds its position record as it left it.
  b = saved;
  return count;
}

void reportForbiddenPoints(const GameRecord& game) {
  int codes[MAX_POINTS];
  const int count = forbiddenRecordPoints(game, codes);
  std::string line = "FORBID ";
  char point[24];  // room for any two ints, though points have two digits each
  for (int i = 0; i < count; ++i) {
    std::snprintf(point, sizeof point, "%02d%02d", pointCodeX(codes[i]), pointCodeY(codes[i]));
    line += point;
  }
  line += '.';
  reply("%s", line.c_str());
}
