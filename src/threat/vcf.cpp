// Stub: replaced by the VCF search.
#include "threat/vcf.h"

#include "engine_state.h"

size_t VcfKeyHash::operator()(const std::u16string&) const { return 0; }
std::u16string canonicalKey(const std::u16string& key) { return key; }
int vcfSearch(int, int, int) { return engine.board.windowSize * engine.board.windowSize + 1; }
void initVcfLines() {}
