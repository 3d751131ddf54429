#pragma once
// Body of the think thread: window, stones, timed decision, and the move played.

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

// The move decision the settings choose (INFO search): the classic search or the full-strength
// one. The one place that chooses.
int decideSelectedMove();

void thinkMain();

// Appends the move to the record, lowers `thinking`, prints "x,y".
void playMove(int x, int y);
