#pragma once
// The process-wide state: what the command loop writes between thinks, what the threads of a
// think share (the stop machinery and the table), and the main search context.

#include "AI/trans_table.h"
#include "control/stop.h"
#include "protocol/game_record.h"
#include "protocol/settings.h"
#include "search_context.h"

struct EngineState {
  GameRecord game;         // command loop
  Settings settings;       // command loop (INFO, parameters)
  StopControl stop;        // shared by the threads of a think
  TransTable table;        // shared by the threads of a think; cleared by the command loop
  SearchContext main;      // the think thread's search (and the command loop's between thinks)
};

extern EngineState engine;
