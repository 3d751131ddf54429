#include "decision/window.h"

#include "board/patterns.h"
#include "engine_state.h"

namespace {

// Free points kept around the stones' bounding box when the window is cropped.
constexpr int CROP_MARGIN = 4;

}  // namespace

Window chooseWindow(const GameRecord& game, int staticWindow) {
  const int size = game.boardSize;
  if (staticWindow != 0 || game.recordLength <= 0) return {0, 0, size};

  // 1. Bounding box of the stones.
  int minX = MAX_BOARD_SIZE, maxX = -1, minY = MAX_BOARD_SIZE, maxY = -1;
  for (int i = 0; i < game.recordLength; ++i) {
    const int x = pointCodeX(game.gameRecord[i]);
    const int y = pointCodeY(game.gameRecord[i]);
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  // 2. Margin, cut at the board's edges.
  int x0 = minX <= CROP_MARGIN ? 0 : minX - CROP_MARGIN;
  int y0 = minY <= CROP_MARGIN ? 0 : minY - CROP_MARGIN;
  int x1 = maxX > size - 1 - CROP_MARGIN ? size - 1 : maxX + CROP_MARGIN;
  int y1 = maxY > size - 1 - CROP_MARGIN ? size - 1 : maxY + CROP_MARGIN;
  // 3. Square it one point at a time: odd steps grow the low side, even steps the high side,
  //    each falling back to the other side at the edge of the board.
  int w = x1 - x0, h = y1 - y0;
  int k = 0;
  while (w != h) {
    ++k;
    const bool lowSide = k % 2 == 1;
    if (w > h) {
      if (lowSide ? y0 > 0 : y1 >= size - 1) {
        --y0;
      } else {
        ++y1;
      }
      h = y1 - y0;
    } else {
      if (lowSide ? x0 > 0 : x1 >= size - 1) {
        --x0;
      } else {
        ++x1;
      }
      w = x1 - x0;
    }
  }
  // 4. Side of the window.
  return {x0, y0, w + 1};
}

Window loadWindow() {
  const GameRecord& game = engine.game;
  BoardState& b = ctx().board;
  // 5. Working window.
  const Window window = chooseWindow(game, engine.settings.staticWindow);
  b.windowSize = window.size;
  b.xOffset = window.x0;
  b.yOffset = window.y0;
  // 6. Empty window with fresh pattern tables.
  clearWindow();
  // 7. Stones by move parity: even indexes are the first player's (+1).
  for (int i = 0; i < game.recordLength; ++i) {
    const int r = pointCodeX(game.gameRecord[i]) - window.x0;
    const int c = pointCodeY(game.gameRecord[i]) - window.y0;
    if (!inWindow(r, c, window.size)) continue;
    b.board[boardIndex(r, c)] = i % 2 == 0 ? 1 : -1;
  }
  // 8. The stone count gives the side to move.
  b.stoneCount = game.recordLength;
  // 9. The points the user excluded, as window points.
  SearchState& s = ctx().search;
  for (int j = 0; j < window.size * window.size; ++j) {
    const auto [r, c] = windowPoint(j, window.size);
    s.rootBlocked[j] = game.blocked[pointCode(window.x0 + r, window.y0 + c)] ? 1 : 0;
  }
  return window;
}
