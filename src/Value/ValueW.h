#pragma once
// Static evaluation of the window for the colour that has just moved.

// Positive when the position favours `side`; decisive results are exactly +-15000.
// The pattern tables must be current on entry and must be treated as invalid afterwards.
double evaluatePosition(int side);
