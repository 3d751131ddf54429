// Stub: replaced by the classifier.
#include "board/line_class.h"

const uint8_t LINE_CLASS_TABLE[LINE_CLASS_ENTRIES] = {};
int classifyLine(const LineBuffer&, int) { return 0; }
