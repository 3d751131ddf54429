#pragma once
// Static evaluation of the window for the colour that has just moved; the learned evaluation of
// the full-strength search beside it.

#include "Value/learned_eval.h"

// Positive when the position favours `side`; decisive results are exactly +-15000.
// The pattern tables must be current on entry and must be treated as invalid afterwards.
double evaluatePosition(int side);

// The leaf score of a search: weightInt(-evaluatePosition(side)), read from the running weight
// totals of the pattern update when they settle it, else from the full evaluation. Same
// conditions on the pattern tables.
int leafScore(int side);
