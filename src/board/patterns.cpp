// Stub: replaced by the pattern update.
#include "board/patterns.h"

void updatePointDirection(int, int, int) {}
void updatePatterns() {}
void invalidatePatterns() {}
