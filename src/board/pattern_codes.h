#pragma once
// The numbering that the pattern state and its constant tables share: a point's threat levels,
// the pair index of its two best direction classes, and the layout of a packed line.

// Threat levels of a point for a colour.
inline constexpr int THREAT_THREE = 3;
inline constexpr int THREAT_FOUR = 4;
inline constexpr int THREAT_OPEN_FOUR = 5;
inline constexpr int THREAT_FIVE = 6;

inline constexpr int PAIR_COUNT = 92;  // pair indexes 0..91, 0 for a point forbidden to +1

// PAIR_INDEX[i][j] numbers the unordered class pairs i >= j of classes 0..12 from 1 to 91.
struct PairIndexTable {
  int at[13][13];
};
constexpr PairIndexTable makePairIndex() {
  PairIndexTable t{};
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j <= i; ++j) t.at[i][j] = i * (i + 1) / 2 + j + 1;
  return t;
}
inline constexpr PairIndexTable PAIR_INDEX = makePairIndex();

// The cells of every line of the window, as the last update saw them, packed two bits each:
// 0 empty, 1 a +1 stone, 3 a -1 stone (the low bits of the colour), 2 outside the window.
// Line position p sits at bits 2 (p + LINE_CELL_MARGIN) of a 64-bit word kept as two ints
// (low half first); the margins on both sides read as outside.
inline constexpr int LINE_CELL_MARGIN = 5;
inline constexpr int PACKED_CELL_BITS = 2;
inline constexpr int PACKED_OUTSIDE_HALF = static_cast<int>(0xAAAAAAAAu);  // every cell outside

// Bit of line position p in a packed line.
constexpr int packedShift(int p) { return PACKED_CELL_BITS * (p + LINE_CELL_MARGIN); }
