#pragma once
// Search for a win by continuous fours, deepened one attacker move at a time, with a memo
// keyed by the order-independent set of trial stones.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "board/board.h"
#include "threat/vcf_masks.h"

// Hash of a canonical key: h = 5h + c over the characters (u32, wrapping), times the length.
struct VcfKeyHash {
  size_t operator()(const std::u16string& key) const;
};

// Results besides a winning point index: no win (and nothing was cut off by depth), and
// no win found with the question still open. Both are relative to N = windowSize.
constexpr int vcfNoWin(int n) { return n * n; }
constexpr int vcfUndecided(int n) { return n * n + 1; }

// Memo entry, one int: the result (a point index, N*N or N*N+1) in the low 16 bits and the
// depth (1..5) of the node that stored it above them, i.e. result + 65536 * depth.
inline constexpr int VCF_DEPTH_TAG = 65536;

struct VcfState {
  LineArrays vcfLines;     // the window with the trial stones of the line being searched
  VcfLineMasks masks;      // vcfLines as bit masks; the run masks hold for the node searched
  int linesSize = 0;       // the window size vcfLines were built for (0: not built)
  // Lowered by each outermost call before its shallower levels run and raised when one of
  // them builds vcfLines from the board: the levels after it start from the same lines.
  bool linesCurrent = false;
  // Where the node about to be searched saves the run masks it changes, for the parent that
  // placed its last four and reply to put back; null when no such parent waits.
  RunMaskSave* runSave = nullptr;
  std::u16string vcfKey;   // moveCodes (point index + N): attacker move, defender reply, ...
  std::unordered_map<std::u16string, int, VcfKeyHash> vcfMemo;  // result + 65536 * depth
  bool vcfComplete;        // the running level has cut nothing off so far
  std::u16string sortedKey;  // canonicalKey(vcfKey), kept with it as moves come and go
  // Measurement aids (tests and benchmarks): calls made so far, and a switch that bypasses
  // the memo.
  int64_t nodes = 0;
  bool memoDisabled = false;
};

// Attacker moves sorted to the even positions, defender replies to the odd ones.
std::u16string canonicalKey(const std::u16string& key);

// Point index of the attacker's winning first move, or N*N (no win) / N*N+1 (undecided).
int vcfSearch(int outermost, int side, int depth);

// Brings vcfLines and their masks to the board: from scratch for a new window size, else by
// rewriting the points that differ.
void buildVcfLines();

// Builds vcfLines from the empty board; run once at start-up.
void initVcfLines();
