#pragma once
// The move decision: own VCF win, the opponent's VCF threat and the root filter, iterative
// deepening of the alpha-beta search, progress and summary lines, quick-move fallback.

#include "decision/root_rules.h"

// Returns a point index of the window. `board` and `stoneCount` are as on entry.
int decideMove();

// The value of the position for the side to move as the last decideMove judged it (the score of
// its move): on the win-distance scale, 15000 or more a proven win, -15000 or less a loss.
int lastDecisionScore();
