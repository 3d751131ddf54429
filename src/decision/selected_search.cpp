/*
 * Both functions read the same setting afresh, so the score matches the last move only while that
 * setting is unchanged.
 */
#include "decision/selected_search.h"

#include "decision/search_driver.h"
#include "engine_state.h"
#include "pvs/pvs_driver.h"

int decideSelectedMove() {
  return engine.settings.search == SEARCH_FULL ? decideMovePvs() : decideMove();
}

int lastSelectedDecisionScore() {
  return engine.settings.search == SEARCH_FULL ? lastPvsDecisionScore() : lastDecisionScore();
}
