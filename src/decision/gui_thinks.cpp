#include "decision/gui_thinks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AI/pv_walk.h"
#include "control/output.h"
#include "control/stop.h"
#include "decision/selected_search.h"
#include "decision/think_driver.h"
#include "decision/think_thread.h"
#include "engine_state.h"

GuiRequest guiRequest;

namespace {

// A Swap2 choice looks at each position for at least this long, whatever the clock says.
constexpr int64_t MIN_LOOK_MS = 30;
// Within this margin of an even score the searches cannot tell which colour is better: the
// second player then places two more stones and leaves the choice to the opponent.
constexpr int SWAP_BALANCE_MARGIN = 20;
// Room for one "x,y" item.
constexpr int ITEM_CHARS = 24;

// Candidate Swap2 openings around the centre, as offsets of the black, white and black stones:
// compact shapes of the kind players open with, the first small enough for any board.
struct Offset {
  int dx, dy;
};
constexpr Offset OPENINGS[][3] = {
    {{0, 0}, {1, 0}, {0, 1}},  {{0, 0}, {1, 1}, {2, 0}},  {{0, 0}, {1, -1}, {2, 2}},
    {{0, 0}, {1, 0}, {3, 1}},  {{0, 0}, {2, 0}, {1, 3}},  {{0, 0}, {1, 1}, {-1, 3}},
};

// One search of a position: its best move (board code, -1 for none) and its value for the side
// to move.
struct Look {
  int code;
  int score;
};

std::string pointText(int code) {
  char text[ITEM_CHARS];
  std::snprintf(text, sizeof text, "%d,%d", pointCodeX(code), pointCodeY(code));
  return text;
}

// The swap lines write a point with a blank between x and y.
std::string swapPoint(int code) {
  char text[ITEM_CHARS];
  std::snprintf(text, sizeof text, "%d %d", pointCodeX(code), pointCodeY(code));
  return text;
}

// "MESSAGE SWAP2 MOVEk x y". Built with snprintf: "text" + std::string draws a false
// -Wrestrict from gcc 12 at -O3.
std::string swapLine(int k, int code) {
  constexpr int LINE_CHARS = 48;
  char text[LINE_CHARS];
  std::snprintf(text, sizeof text, "MESSAGE SWAP2 MOVE%d %s", k, swapPoint(code).c_str());
  return text;
}

// The board code of window point j, or -1 for none.
int boardCode(const Window& window, int j) {
  if (j < 0 || j >= window.size * window.size) return -1;
  return pointCode(window.x0 + j % window.size, window.y0 + j / window.size);
}

bool occupied(const GameRecord& game, int code) {
  for (int i = 0; i < game.recordLength; ++i)
    if (game.gameRecord[i] == code) return true;
  return false;
}

// Searches the position of `stones` (codes in playing order) for `budget` ms without a word of
// output; the record is as before on return. A YXSTOP already read cuts every later look short.
Look look(const std::vector<int>& stones, int64_t budget, bool firstLook) {
  GameRecord& game = engine.game;
  StopControl& stop = engine.stop;
  // 1. The record becomes the position looked at.
  const std::vector<int> saved(game.gameRecord, game.gameRecord + game.recordLength);
  game.recordLength = static_cast<int>(stones.size());
  std::copy(stones.begin(), stones.end(), game.gameRecord);
  // 2. A fresh stop state for every look but the first, whose the command loop reset.
  if (!firstLook) resetStopState();
  const Window window = loadWindow();
  // 3. The timed search, silent.
  setThinkOutputMuted(true);
  stop.fixedBudget.store(stop.stopCommanded.load() ? 1 : std::max(budget, MIN_LOOK_MS));
  const int j = runWithTimer();
  const Look result{boardCode(window, j), lastSelectedDecisionScore()};
  stop.fixedBudget.store(0);
  setThinkOutputMuted(false);
  // 4. The record as it was.
  game.recordLength = static_cast<int>(saved.size());
  std::copy(saved.begin(), saved.end(), game.gameRecord);
  return result;
}

// The time of one move request, shared by `looks` searches.
int64_t lookBudget(int looks) {
  const Settings& s = engine.settings;
  const int64_t budget =
      timeBudgetWithIncrement(s.timeLeft, s.timeoutTurn, s.timeIncrement, BUDGET_DIVISOR);
  return budget / std::max(looks, 1);
}

std::vector<int> recordStones() {
  const GameRecord& game = engine.game;
  return std::vector<int>(game.gameRecord, game.gameRecord + game.recordLength);
}

// Step 1: of the candidate openings that fit on the board, the one whose position after three
// stones the search finds closest to even.
std::vector<std::string> swapOpening() {
  const int size = engine.game.boardSize;
  const int centre = size / 2;
  std::vector<std::vector<int>> candidates;
  for (const auto& opening : OPENINGS) {
    std::vector<int> stones;
    for (const Offset& o : opening) {
      const int x = centre + o.dx, y = centre + o.dy;
      if (x >= 0 && x < size && y >= 0 && y < size) stones.push_back(pointCode(x, y));
    }
    if (stones.size() == 3) candidates.push_back(stones);
  }
  const int64_t budget = lookBudget(static_cast<int>(candidates.size()));
  size_t best = 0;
  int bestBalance = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const int balance = std::abs(look(candidates[i], budget, i == 0).score);
    if (i == 0 || balance < bestBalance) {
      best = i;
      bestBalance = balance;
    }
  }
  std::vector<std::string> lines;
  for (size_t k = 0; k < 3 && !candidates.empty(); ++k)
    lines.push_back(swapLine(static_cast<int>(k) + 1, candidates[best][k]));
  return lines;
}

// Step 2: the opening's value for White, who moves next, decides: the better colour when one is
// clearly better, else White's best fourth stone and Black's best answer to it.
std::vector<std::string> swapSecondPlayer() {
  std::vector<int> stones = recordStones();
  const int64_t budget = lookBudget(2);
  const Look white = look(stones, budget, true);
  if (white.score > SWAP_BALANCE_MARGIN || white.code < 0) return {"MESSAGE SWAP2 SWAP1 NO"};
  if (white.score < -SWAP_BALANCE_MARGIN) return {"MESSAGE SWAP2 SWAP1 YES"};
  stones.push_back(white.code);
  const Look black = look(stones, budget, false);
  if (black.code < 0) return {"MESSAGE SWAP2 SWAP1 NO"};
  return {swapLine(4, white.code), swapLine(5, black.code)};
}

// Step 3: White moves next; the engine takes the colour the search finds better.
std::vector<std::string> swapFirstPlayer() {
  const Look white = look(recordStones(), lookBudget(1), true);
  return {white.score > 0 ? "MESSAGE SWAP2 SWAP2 NO" : "MESSAGE SWAP2 SWAP2 YES"};
}

}  // namespace

void analysisMain() {
  GameRecord& game = engine.game;
  const int count = std::clamp(guiRequest.bestCount, 1, MAX_ANALYSIS_MOVES);
  // The moves found so far are excluded like the user's own blocks, which are put back after.
  bool savedBlocks[POINT_CODE_COUNT];
  std::copy(std::begin(game.blocked), std::end(game.blocked), savedBlocks);
  int first = -1;
  for (int i = 0; i < count; ++i) {
    // 1. A fresh stop state for every search but the first; YXSTOP ends the list.
    if (i > 0) {
      if (engine.stop.stopCommanded.load()) break;
      resetStopState();
    }
    // 2. The search, with its own lines as for a move.
    const Window window = loadWindow();
    const int j = runWithTimer();
    const int code = boardCode(window, j);
    if (code < 0 || occupied(game, code) || game.blocked[code]) break;  // nothing left to play
    // 3. The move as the GUI draws a best move, with its variation and value.
    const PrincipalVariation pv = walkPrincipalVariation(j, MAX_PV_LENGTH);
    std::string line = "MESSAGE REALTIME PV";
    for (int k = 0; k < pv.length; ++k) {
      line += ' ';
      line += pointText(boardCode(window, pv.move[k]));
    }
    reply("MESSAGE REALTIME BEST %s", pointText(code).c_str());
    reply("%s", line.c_str());
    reply("MESSAGE REALTIME VAL %d", lastSelectedDecisionScore());
    if (first < 0) first = code;
    game.blocked[code] = true;
  }
  std::copy(std::begin(savedBlocks), std::end(savedBlocks), game.blocked);
  if (first < 0) {
    reportLines({"MESSAGE No move to list: every point is taken or excluded."});
    return;
  }
  reportMove(pointCodeX(first), pointCodeY(first));
}

void swap2Main() {
  switch (guiRequest.swapStep) {
    case 1: reportLines(swapOpening()); break;
    case 2: reportLines(swapSecondPlayer()); break;
    default: reportLines(swapFirstPlayer()); break;
  }
}
