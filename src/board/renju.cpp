// Stub: replaced by the forbidden-point test.
#include "board/renju.h"

int forbiddenKind(LineArrays&, int, int) { return 0; }
