#pragma once
// The threads of a think: the detached think and timer threads and the timed move decision.
// The timer ends a think through the stop state of `control/stop`.

// Body of the timer thread: polls every millisecond until the stop state leaves 0 or the budget
// is spent, raising `thirdUsed` after a third of it (half while helpers search); then sets the stop state to 2.
void timerMain();

#include "decision/selected_search.h"

// A move decision: returns a point index of the window.
using MoveDecision = int (*)();

// Starts the timer, runs the move decision (the one the settings choose unless another is
// given), makes sure the timer has ended; returns the point.
int runWithTimer(MoveDecision decide = decideSelectedMove);
