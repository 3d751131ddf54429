#include "engine_state.h"

EngineState engine;
thread_local constinit SearchContext* currentContext = &engine.main;

namespace {
// Built-in settings before anything else runs; the record itself stays zero-filled in .bss.
const bool settingsReady = (resetSettings(engine.settings), true);
// The full table, mapped but not yet committed: its memory is taken as it is used.
const bool tableReady = (resizeTransTable(TT_MAX_BYTES), true);
}  // namespace
