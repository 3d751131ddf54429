// Stub: replaced by the quick move chooser.
#include "decision/quick_move.h"

int quickScore(int, int, int) { return 0; }
int quickMove() { return 0; }
