#include "engine_state.h"

EngineState engine;

namespace {
// Built-in settings before anything else runs; the record itself stays zero-filled in .bss.
const bool settingsReady = (resetSettings(engine.settings), true);
}  // namespace
