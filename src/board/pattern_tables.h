#pragma once
// Constant tables of the pattern update, computed at compile time: what a direction code brings
// to a point's values, the classifier's side scans read from packed lines, and the ranks of the
// pair indexes.

#include <cstdint>

#include "board/line_class.h"
#include "board/pattern_codes.h"

// What one direction code contributes to the point values, packed so that the tallies of the
// four directions add up in one sum:
//   bits 0..3 rank (the class used in the pair lookup)   bits 4..7 threat level
//   bits 8..11 four completions (Renju count)             bits 12..15 threes
//   bits 16..19 overlines                                  bits 20..23 fives
constexpr int TRAIT_TALLY_SHIFT = 8;
constexpr uint32_t traitRank(uint32_t t) { return t & 15; }
constexpr uint32_t traitThreat(uint32_t t) { return (t >> 4) & 15; }
constexpr uint32_t tallyFours(uint32_t sum) { return sum & 15; }
constexpr uint32_t tallyThrees(uint32_t sum) { return (sum >> 4) & 15; }
constexpr uint32_t tallyOverlines(uint32_t sum) { return (sum >> 8) & 15; }
constexpr uint32_t tallyFives(uint32_t sum) { return (sum >> 12) & 15; }

// Indexed by a code byte, class * 16 + count; sized for every value of the four-bit class
// field, and classes past 13 contribute nothing.
struct CodeTraitsTable {
  uint32_t at[16 * 16];
};

constexpr CodeTraitsTable makeCodeTraits() {
  CodeTraitsTable t{};
  for (int cls = 0; cls < CLASS_COUNT; ++cls)
    for (int count = 0; count < 16; ++count) {
      // An overline is worth nothing; a line with two four completions ranks as a three.
      int rank = cls;
      if (cls == CLASS_OVERLINE)
        rank = CLASS_NONE;
      else if (cls == CLASS_FOUR && count == 2)
        rank = CLASS_THREE_ONE_WAY;
      int threat = 0;
      if (cls == CLASS_THREE_ONE_WAY || cls == CLASS_OPEN_THREE) threat = THREAT_THREE;
      if (cls == CLASS_FOUR) threat = THREAT_FOUR;
      if (cls == CLASS_OPEN_FOUR) threat = THREAT_OPEN_FOUR;
      if (cls == CLASS_FIVE) threat = THREAT_FIVE;
      const int fours = cls == CLASS_FOUR ? count : cls == CLASS_OPEN_FOUR ? 1 : 0;
      const int threes = cls == CLASS_THREE_ONE_WAY || cls == CLASS_OPEN_THREE ? 1 : 0;
      const int overlines = cls == CLASS_OVERLINE ? 1 : 0;
      const int fives = cls == CLASS_FIVE ? 1 : 0;
      t.at[cls * 16 + count] = static_cast<uint32_t>(rank | threat << 4 | fours << 8 |
                                                     threes << 12 | overlines << 16 | fives << 20);
    }
  return t;
}
inline constexpr CodeTraitsTable CODE_TRAITS = makeCodeTraits();

// The smaller rank of each pair index (PAIR_INDEX inverted).
struct SecondRankTable {
  uint8_t at[PAIR_COUNT];
};
constexpr SecondRankTable makeSecondRanks() {
  SecondRankTable t{};
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j <= i; ++j) t.at[PAIR_INDEX.at[i][j]] = static_cast<uint8_t>(j);
  return t;
}
inline constexpr SecondRankTable SECOND_RANK = makeSecondRanks();

// The classifier's table index of f free cells with stone bits `left` on the left and d free
// cells with stone bits `right` on the right is
//   2^d (2^f + left) + (62 * 2^f - 63) + right
// (lineClassIndex), so each side's scan is kept as the terms it adds, for +1 (index 0) and -1
// (index 1): the right side as its free cells d and its bits, read with the nearest cell as the
// most significant bit; the left side as its lead 2^f + left and its base 62 * 2^f - 63, its
// bits read with the nearest cell as the least significant bit.
struct RightScan {
  uint8_t free[2];
  uint8_t bits[2];
};
struct LeftScan {
  uint8_t lead[2];
  int16_t base[2];
};

// The five cells of one side as they lie in a packed line (two bits each, the lower line
// position lower): 0 empty, 1 a +1 stone, 3 a -1 stone, 2 outside the window.
constexpr int SIDE_CELL_BITS = PACKED_CELL_BITS;
constexpr int SIDE_KEY_BITS = SIDE_CELL_BITS * CLASSIFIER_REACH;
constexpr int SIDE_KEYS = 1 << SIDE_KEY_BITS;
constexpr uint64_t SIDE_KEY_MASK = SIDE_KEYS - 1;
constexpr int CELL_MASK = 3;
static_assert(PACKED_OUTSIDE_HALF == static_cast<int>(0xAAAAAAAAu) && (0xAAAAAAAAu & CELL_MASK) == 2);

// The classifier's scan of one side for one colour: a cell is free for a colour when it is
// empty or holds that colour; the first cell that is not ends that colour's scan. The right
// side's key holds the nearest cell lowest, the left side's the nearest cell highest.
struct SideScan {
  int free;
  int bits;
};
constexpr SideScan scanSide(int key, int ci, bool right) {
  const int own = ci == 0 ? 1 : 3;
  SideScan scan{0, 0};
  for (int k = 0; k < CLASSIFIER_REACH; ++k) {
    const int slot = right ? k : CLASSIFIER_REACH - 1 - k;  // k-th nearest cell
    const int cell = (key >> (SIDE_CELL_BITS * slot)) & CELL_MASK;
    if (cell != 0 && cell != own) break;
    const int stone = cell == own ? 1 : 0;
    scan.bits = right ? scan.bits * 2 + stone : scan.bits | stone << k;
    ++scan.free;
  }
  return scan;
}

struct RightScanTable {
  RightScan at[SIDE_KEYS];
};
struct LeftScanTable {
  LeftScan at[SIDE_KEYS];
};
constexpr RightScanTable makeRightScans() {
  RightScanTable t{};
  for (int key = 0; key < SIDE_KEYS; ++key)
    for (int ci = 0; ci < 2; ++ci) {
      const SideScan scan = scanSide(key, ci, true);
      t.at[key].free[ci] = static_cast<uint8_t>(scan.free);
      t.at[key].bits[ci] = static_cast<uint8_t>(scan.bits);
    }
  return t;
}
constexpr LeftScanTable makeLeftScans() {
  LeftScanTable t{};
  for (int key = 0; key < SIDE_KEYS; ++key)
    for (int ci = 0; ci < 2; ++ci) {
      const SideScan scan = scanSide(key, ci, false);
      t.at[key].lead[ci] = static_cast<uint8_t>((1 << scan.free) + scan.bits);
      t.at[key].base[ci] = static_cast<int16_t>(62 * (1 << scan.free) - 63);
    }
  return t;
}
inline constexpr RightScanTable RIGHT_SCANS = makeRightScans();
inline constexpr LeftScanTable LEFT_SCANS = makeLeftScans();

// The split index is the classifier's index for every pair of scans.
constexpr bool splitIndexHolds() {
  for (int f = 0; f <= CLASSIFIER_REACH; ++f)
    for (int d = 0; d <= CLASSIFIER_REACH; ++d)
      for (int left = 0; left < (1 << f); ++left)
        for (int right = 0; right < (1 << d); ++right)
          if ((((1 << f) + left) << d) + (62 * (1 << f) - 63) + right !=
              lineClassIndex(false, f, d, (left << d) | right))
            return false;
  return true;
}
static_assert(splitIndexHolds());
