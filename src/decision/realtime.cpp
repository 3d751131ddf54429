#include "decision/realtime.h"

#include <bitset>
#include <string>

#include "board/board.h"
#include "control/output.h"
#include "control/stop.h"
#include "engine_state.h"

namespace {

// The per-move marks wait this long: the first iterations pass in a few milliseconds, too fast
// for anybody to see and many lines for a GUI to draw.
constexpr int64_t MARK_DELAY_MS = 200;
// Room for one "x,y " item of a variation.
constexpr int ITEM_CHARS = 24;

struct RealtimeState {
  bool enabled = false;
  int64_t start = 0;
  int bestMove = -1;
  int bestScore = 0;
  bool valueShown = false;
  bool refreshed = false;  // the GUI's marks of an earlier search were cleared
  std::bitset<MAX_POINTS> lost;
};

RealtimeState state;


// Board coordinates "x,y" of window point `move`.
std::string pointText(int move) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  char text[ITEM_CHARS];
  std::snprintf(text, sizeof text, "%d,%d", b.xOffset + move % n, b.yOffset + move / n);
  return text;
}

bool validMove(int move) {
  const int n = ctx().board.windowSize;
  return move >= 0 && move < n * n;
}

}  // namespace

void realtimeBegin(bool enabled) {
  state = RealtimeState{};
  state.enabled = enabled;
  state.start = clockMs();
}

void realtimeEnd() { state.enabled = false; }

bool realtimeOn() { return state.enabled; }

bool realtimeMarksDue() { return state.enabled && clockMs() - state.start >= MARK_DELAY_MS; }

void realtimeRefresh() {
  if (!realtimeMarksDue()) return;
  reply("MESSAGE REALTIME REFRESH");
  state.refreshed = true;
}

void realtimeRootMove(int move) {
  if (!realtimeMarksDue() || !validMove(move)) return;
  // The first mark of a search that began its iteration before the marks were due clears
  // what an earlier search left on the board.
  if (!state.refreshed) realtimeRefresh();
  reply("MESSAGE REALTIME POS %s", pointText(move).c_str());
}

void realtimeRootDone(int move) {
  if (realtimeMarksDue() && validMove(move)) reply("MESSAGE REALTIME DONE %s", pointText(move).c_str());
}

void realtimeBest(int move, int score) {
  if (!state.enabled || !validMove(move)) return;
  if (move != state.bestMove) reply("MESSAGE REALTIME BEST %s", pointText(move).c_str());
  if (!state.valueShown || score != state.bestScore) reply("MESSAGE REALTIME VAL %d", score);
  state.bestMove = move;
  state.bestScore = score;
  state.valueShown = true;
}

void realtimeLose(int move) {
  if (!state.enabled || !validMove(move) || state.lost[static_cast<size_t>(move)]) return;
  state.lost[static_cast<size_t>(move)] = true;
  reply("MESSAGE REALTIME LOSE %s", pointText(move).c_str());
}

void realtimeVariation(const int* moves, int length) {
  if (!state.enabled || length <= 0) return;
  std::string line = "MESSAGE REALTIME PV";
  for (int i = 0; i < length && validMove(moves[i]); ++i) {
    line += ' ';
    line += pointText(moves[i]);
  }
  reply("%s", line.c_str());
}
