// Stub: replaced by the detectors.
#include "board/threats.h"

int hasOpenFour(const LineBuffer&, int) { return 0; }
int hasOpenFourAt(const LineArrays&, int, int) { return 0; }
uint32_t findFour(const LineBuffer&, int) { return 0; }
uint32_t findOpenThree(const LineBuffer&, int) { return 0; }
