// pbrain-zembrik: a Gomoku and Renju engine speaking the Gomocup brain protocol on
// standard input and output.

#include <cstdio>

#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "AI/trans_table.h"
#include "threat/vcf.h"

int main(int argc, char** argv) {
  // Parameters from the command line, or else from the file beside the executable.
  if (argc > 1) {
    loadParameterArguments(argc - 1, argv + 1);
  } else {
    loadParameterFile();
  }
  seedRandom(MAIN_THREAD_SEED);
  // The VCF search's line arrays start from the empty board.
  initVcfLines();
  // The table's memory is committed on another thread while the manager sets up the game, so
  // that the first search does not pay for the first touch of every page.
  commitTransTableAhead();
  reply("MESSAGE %s %s is ready.", ENGINE_NAME, ENGINE_VERSION);
  return commandLoop(stdin);
}
