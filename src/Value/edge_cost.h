#pragma once
// Positional cost of a root move near the window edge (the move's stone already placed).

int rootEdgeCost(int r, int c);
