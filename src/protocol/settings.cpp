#include "protocol/settings.h"

#include "protocol/default_params.h"

void resetSettings(Settings& settings) {
  settings.timeoutTurn = DEFAULT_TIMEOUT_TURN;
  settings.timeLeft = DEFAULT_TIME_LEFT;
  settings.staticWindow = 1;
  settings.maxNode = 0;
  settings.computeVcf = 1;
  for (int i = 0; i < PARAM_COUNT; ++i) settings.params[i] = DEFAULT_PARAMS[i];
}
