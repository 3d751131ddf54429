// pbrain-zembrik: a Gomoku and Renju engine speaking the Gomocup brain protocol on
// standard input and output.

#include <cstdio>

#include "platform/system.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"
#include "protocol/settings_file.h"
#include "threat/vcf.h"

int main(int argc, char** argv) {
  prepareProcess();
  // Parameters from the command line, or else from the file beside the executable.
  if (argc > 1) {
    loadParameterArguments(argc - 1, argv + 1);
  } else {
    loadParameterFile();
  }
  // INFO settings from the file beside the executable, for managers that pass none.
  loadSettingsFile();
  seedRandom(MAIN_THREAD_SEED);
  // The VCF search's line arrays start from the empty board.
  initVcfLines();
  reply("MESSAGE %s %s is ready.", ENGINE_NAME, ENGINE_VERSION);
  return commandLoop(stdin);
}
