#include "decision/ponder.h"

#include <chrono>
#include <thread>

#include "control/output.h"
#include "control/stop.h"
#include "decision/window.h"
#include "decision/think_thread.h"
#include "engine_state.h"

namespace {

// Budget of a ponder: far beyond any game, so that only the next command ends it.
constexpr int64_t PONDER_BUDGET_MS = int64_t{24} * 60 * 60 * 1000;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

}  // namespace

bool ponderWanted() {
  const Settings& settings = engine.settings;
  const GameRecord& game = engine.game;
  // After the move the record holds one stone more.
  const int stones = game.recordLength + 1;
  return settings.pondering != 0 && settings.maxNode == 0 && stones < MAX_RECORD &&
         stones < game.boardSize * game.boardSize;
}

void beginPonder() {
  resetStopState();
  engine.stop.pondering.store(true);
}

void ponderMain() {
  StopControl& stop = engine.stop;
  // 1. The position after the move, the opponent to move.
  loadWindow();
  // 2. A silent think with no budget of its own: the next command stops it.
  setThinkOutputMuted(true);
  stop.fixedBudget.store(PONDER_BUDGET_MS);
  runWithTimer();
  // 3. Back to ordinary thinks before the command loop may start one.
  stop.fixedBudget.store(0);
  setThinkOutputMuted(false);
  stop.pondering.store(false);
}

void endPonder() {
  StopControl& stop = engine.stop;
  if (!stop.pondering.load()) return;
  requestStop();
  while (stop.pondering.load()) std::this_thread::sleep_for(POLL_INTERVAL);
}
