// Fuzz target: the parameter file reader, then one short think with the weights it read.
//
// The reader takes any bytes; what it stores (huge, infinite or negative weights included) then
// drives the evaluation and the search, so each input is followed by a think on a fixed opening
// position under a node limit. The rule of that think follows from the input's length.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "decision/think_driver.h"
#include "engine_state.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

namespace {

constexpr int64_t THINK_NODES = 150;
constexpr int64_t THINK_TIMEOUT_TURN = 120;  // a 20 ms budget should the node limit not end it
constexpr int THINK_BOARD_SIZE = 15;
// Black to move on 15x15 in an opening that no threat sequence decides, so that the alpha-beta
// search and the evaluation run.
constexpr int THINK_POSITION[][2] = {{7, 7}, {8, 8}, {7, 8}, {8, 7}, {6, 6}, {9, 9}};

std::string parameterPath;

void thinkOnFixedPosition(size_t size) {
  GameRecord& game = engine.game;
  game.boardSize = THINK_BOARD_SIZE;
  game.recordLength = 0;
  game.nbestCount = 0;
  for (const auto& [x, y] : THINK_POSITION) game.gameRecord[game.recordLength++] = pointCode(x, y);
  // Free-style, exactly five or Renju.
  ctx().board.exactFiveRule = size % 3 == 1 ? 1 : 0;
  ctx().board.renjuRule = size % 3 == 2 ? 1 : 0;
  engine.settings.maxNode = THINK_NODES;
  engine.settings.timeoutTurn = THINK_TIMEOUT_TURN;
  seedRandom(MAIN_THREAD_SEED);
  newGame();
  resetStopState();
  engine.stop.thinking.store(true);
  thinkMain();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  initVcfLines();
  char pattern[] = "/tmp/zembrik-fuzz-params-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) return 1;
  close(fd);
  parameterPath = pattern;
  std::atexit([] { std::remove(parameterPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetSettings(engine.settings);
  std::FILE* file = std::fopen(parameterPath.c_str(), "wb");
  if (file == nullptr) return 0;
  const size_t written = std::fwrite(data, 1, size, file);
  std::fclose(file);
  if (written != size) return 0;
  if (!loadParameterFile(parameterPath.c_str())) std::abort();  // the file was just written
  thinkOnFixedPosition(size);
  return 0;
}
