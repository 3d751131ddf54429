#pragma once
// Body of the think thread: window, stones, timed decision, and the move played.

#include <string>
#include <vector>

#include "decision/window.h"

void thinkMain();

// Appends the move to the record, lowers `thinking`, prints "x,y".
void playMove(int x, int y);

// playMove, and then, when asked for, thinking on the opponent's time until the next command.
void finishMove(int x, int y);

// The end of a think that makes no move: lowers `thinking` and prints a move the record does not
// take ("x,y", an analysis's best) or the given lines.
void reportMove(int x, int y);
void reportLines(const std::vector<std::string>& lines);
