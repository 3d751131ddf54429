#pragma once
// Search for a win by continuous fours, deepened one attacker move at a time, with a memo
// keyed by the order-independent set of trial stones.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "board/board.h"

// Hash of a canonical key: h = 5h + c over the characters (u32, wrapping), times the length.
struct VcfKeyHash {
  size_t operator()(const std::u16string& key) const;
};

struct VcfState {
  LineArrays vcfLines;  // the window with the trial stones of the line being searched
  std::u16string vcfKey;  // moveCodes (point index + N): attacker move, defender reply, ...
  std::unordered_map<std::u16string, int, VcfKeyHash> vcfMemo;  // result + 65536 * depth
  bool vcfComplete;       // the running level has cut nothing off so far
  std::u16string scratch;  // canonical key under construction
};

// Attacker moves sorted to the even positions, defender replies to the odd ones.
std::u16string canonicalKey(const std::u16string& key);

// Point index of the attacker's winning first move, or N*N (no win) / N*N+1 (undecided).
int vcfSearch(int outermost, int side, int depth);

// Builds vcfLines from the empty board; run once at start-up.
void initVcfLines();
