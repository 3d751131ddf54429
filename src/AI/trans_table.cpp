// Stub: replaced by the table.
#include "AI/trans_table.h"

uint64_t zobristKey(int, int) { return 0; }
void drawZobristKeys() {}
void clearTransTable() {}
uint64_t computePositionHash() { return 0; }
const TTEntry* probeTable() { return nullptr; }
void storeTable(int, int, int, double, int) {}
