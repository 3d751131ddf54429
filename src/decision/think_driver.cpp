#include "decision/think_driver.h"

#include <cstdio>

#include "control/output.h"
#include "decision/ponder.h"
#include "decision/window.h"
#include "decision/think_thread.h"
#include "engine_state.h"

void thinkMain() {
  const GameRecord& game = engine.game;
  // 1. First budget, before the window is prepared (that time is not counted).
  setMoveDeadline(BUDGET_DIVISOR);
  // 2. Already raised by the command loop; kept for a think started any other way.
  engine.stop.thinking.store(true);
  // 3. Tuning runs may change the parameter file between moves.
  if (engine.settings.params[RELOAD_SWITCH] != 0) loadParameterFile();
  // 4. An empty board is opened in the centre at once.
  if (game.recordLength == 0) {
    finishMove(game.boardSize / 2, game.boardSize / 2);
    return;
  }
  // 5.-8. Working window and stones.
  const Window window = loadWindow();
  // 9. Timed decision.
  int j = runWithTimer();
  if (j < 0 || j >= window.size * window.size) j = 0;
  // 10. Back to board coordinates.
  finishMove(window.x0 + j % window.size, window.y0 + j / window.size);
}

void finishMove(int x, int y) {
  // The think on the opponent's time is announced before the move is out, so that the first
  // command after the move finds it and ends it.
  const bool ponder = ponderWanted();
  if (ponder) beginPonder();
  playMove(x, y);
  if (ponder) ponderMain();
}

void reportMove(int x, int y) {
  std::lock_guard<std::mutex> lock(outputMutex);
  engine.stop.thinking.store(false);
  std::printf("%d,%d\n", x, y);
  std::fflush(stdout);
}

void reportLines(const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> lock(outputMutex);
  engine.stop.thinking.store(false);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void playMove(int x, int y) {
  GameRecord& game = engine.game;
  // The record is complete and `thinking` lowered before the move is out, so the manager's answer
  // always finds the command loop idle; the output lock keeps any reply behind the move.
  std::lock_guard<std::mutex> lock(outputMutex);
  const int code = pointCode(x, y);
  if (game.recordLength < MAX_RECORD) game.gameRecord[game.recordLength++] = code;
  engine.stop.thinking.store(false);
  std::printf("%d,%d\n", pointCodeX(code), pointCodeY(code));
  std::fflush(stdout);
}
