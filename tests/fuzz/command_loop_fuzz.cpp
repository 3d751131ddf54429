// Fuzz target: the command loop over arbitrary input, read as the engine reads standard input.
//
// Every input starts from a fresh engine (settings, record, rule flags, random seed, keys and
// table), so a crash reproduces from its input file alone. Lines are handed over one at a time
// and, unless the line is a YXSTOP, only once the think started by an earlier line has printed
// its move; this keeps the run independent of thread timing. Before each line the harness caps
// the think limits that the input may have raised (a hundred nodes, ten milliseconds), so
// that an INFO line cannot make one input run for minutes; smaller and negative values are kept.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "engine_state.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

namespace {

constexpr int64_t NODE_CAP = 100;
// A budget of timeout_turn - 100 ms: at most 10 ms, whatever the rest of the settings say.
constexpr int64_t TIMEOUT_TURN_CAP = 110;

struct Feed {
  const uint8_t* data;
  size_t size;
  size_t position;
};

void capThinkLimits() {
  Settings& s = engine.settings;
  if (s.timeoutTurn > TIMEOUT_TURN_CAP) s.timeoutTurn = TIMEOUT_TURN_CAP;
  if (s.maxNode == 0 || s.maxNode > NODE_CAP) s.maxNode = NODE_CAP;
}

bool isBlankWithinLine(uint8_t ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

// A line that the engine would take for YXSTOP: its first word, case-folded.
bool isStopLine(const uint8_t* text, size_t size) {
  static constexpr char STOP[] = "YXSTOP";
  size_t i = 0;
  while (i < size && isBlankWithinLine(text[i])) ++i;
  for (const char* ch = STOP; *ch != '\0'; ++ch, ++i) {
    if (i == size || (text[i] & ~0x20) != *ch) return false;
  }
  return i == size || isBlankWithinLine(text[i]) || text[i] == '\n' || text[i] == '\0';
}

// The stream is unbuffered, so this is called for every byte the command loop reads.
ssize_t readFeed(void* cookie, char* buffer, size_t size) {
  Feed& feed = *static_cast<Feed*>(cookie);
  if (feed.position == feed.size || size == 0) return 0;
  const bool lineStart = feed.position == 0 || feed.data[feed.position - 1] == '\n';
  if (lineStart &&
      !isStopLine(feed.data + feed.position, feed.size - feed.position)) {
    while (engine.stop.thinking.load()) std::this_thread::yield();
    capThinkLimits();
  }
  buffer[0] = static_cast<char>(feed.data[feed.position++]);
  return 1;
}

void freshEngine() {
  resetSettings(engine.settings);
  engine.game.recordLength = 0;
  engine.game.boardSize = 0;
  engine.game.nbestCount = 0;
  std::fill(std::begin(engine.game.blocked), std::end(engine.game.blocked), false);
  ctx().board.exactFiveRule = 0;
  ctx().board.renjuRule = 0;
  seedRandom(MAIN_THREAD_SEED);
  newGame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The replies are not judged here; writing them to a terminal would only slow the run.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  initVcfLines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  freshEngine();
  Feed feed{data, size, 0};
  std::FILE* input = fopencookie(&feed, "r", {readFeed, nullptr, nullptr, nullptr});
  if (input == nullptr) return 0;
  std::setvbuf(input, nullptr, _IONBF, 0);
  commandLoop(input);
  std::fclose(input);
  return 0;
}
