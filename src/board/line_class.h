#pragma once
// The line shape classifier: the pattern code of a stone on one line, from one lookup in a
// constant table indexed by the free cells (up to five) on either side of the point.
//
// Pattern code layout: class 0..13 in bits 16..19, count in bits 0..3, all other bits 0.
//   0 no five possible   1 lone stone, one five-window   2 lone stone, two or more
//   3..6 two stones sharing 1..4 five-windows            7..9 three stones sharing 1..3
//   10 four (count = completion points, 1 or 2)          11 open four   12 five   13 overline

#include <cstdint>

#include "board/board.h"

inline constexpr int CLASS_NONE = 0;
inline constexpr int CLASS_THREE_ONE_WAY = 8;
inline constexpr int CLASS_OPEN_THREE = 9;
inline constexpr int CLASS_FOUR = 10;
inline constexpr int CLASS_OPEN_FOUR = 11;
inline constexpr int CLASS_FIVE = 12;
inline constexpr int CLASS_OVERLINE = 13;
inline constexpr int CLASS_COUNT = 14;

inline constexpr int LINE_CLASS_HALF = 3969;  // entries per mode: free first, then exact
inline constexpr int LINE_CLASS_ENTRIES = 2 * LINE_CLASS_HALF;

constexpr int patternClass(int code) { return (code >> 16) & 15; }
constexpr int patternCount(int code) { return code & 15; }
constexpr int makePatternCode(int cls, int count) { return cls * 65536 + count; }

// Each byte: class in the high four bits, count in the low four.
extern const uint8_t LINE_CLASS_TABLE[LINE_CLASS_ENTRIES];

// Table index of a stone with f free cells to the left, d to the right, and the stone bits v
// (far left to far right, the point itself left out); exact selects the exact-mode half.
constexpr int lineClassIndex(bool exact, int f, int d, int v) {
  return LINE_CLASS_HALF * (exact ? 1 : 0) + (1 << f) * ((1 << d) + 62) - 63 + v;
}

inline constexpr int CLASSIFIER_REACH = 5;  // cells read on either side of the point

// Pattern code of a table entry.
inline int lineClassCode(bool exact, int f, int d, int v) {
  const int entry = LINE_CLASS_TABLE[lineClassIndex(exact, f, d, v)];
  return makePatternCode(entry >> 4, entry & 15);
}

// Pattern code of the stone at position q of the line; 0 when q holds no stone.
int classifyLine(const LineBuffer& b, int q);
