#pragma once
// The working window of a think: the whole board or a square cropped around the stones, and
// the stones loaded into it.

#include "protocol/game_record.h"

struct Window {
  int x0;
  int y0;
  int size;
};

// The working window: the whole board, or cropped around the record's stones.
Window chooseWindow(const GameRecord& game, int staticWindow);

// Loads the record's stones into the working window (whole or cropped), with fresh pattern
// tables and the stone count set; returns the window.
Window loadWindow();
