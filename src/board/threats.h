#pragma once
// Line threat detectors: open fours, fours with their completion points and open threes with
// their defence points, for the stone at position q of a line buffer.
//
// Point list: up to three line positions, one per byte from the lowest up, then a byte holding 1:
//   one position p          p + 256
//   two positions p1, p2    p1 + 256 p2 + 65536
//   three positions         p1 + 256 p2 + 65536 p3 + 16777216
// 0 means nothing was found. The order of the positions is part of the interface.

#include <cstdint>

#include "board/board.h"

inline constexpr uint32_t POINT_LIST_TWO = 65536;
inline constexpr uint32_t POINT_LIST_THREE = 16777216;

constexpr uint32_t pointList1(int p) { return static_cast<uint32_t>(p) + 256u; }
constexpr uint32_t pointList2(int p1, int p2) {
  return static_cast<uint32_t>(p1) + 256u * static_cast<uint32_t>(p2) + 65536u;
}
constexpr uint32_t pointList3(int p1, int p2, int p3) {
  return static_cast<uint32_t>(p1) + 256u * static_cast<uint32_t>(p2) +
         65536u * static_cast<uint32_t>(p3) + 16777216u;
}
constexpr int pointListSize(uint32_t list) {
  return list == 0 ? 0 : list < POINT_LIST_TWO ? 1 : list < POINT_LIST_THREE ? 2 : 3;
}
constexpr int pointListAt(uint32_t list, int i) { return static_cast<int>((list >> (8 * i)) & 255u); }

// Sum of `length` cells from position `first`: 4a means four stones of colour a in a window of
// four, or four stones and one empty cell in a window of five (OFF_BOARD never fits a sum).
inline int windowSum(const LineBuffer& b, int first, int length) {
  int sum = 0;
  for (int i = 0; i < length; ++i) sum += b.at(first + i);
  return sum;
}

// Offset of the one empty cell of a window already known to hold length - 1 stones.
inline int emptyOffset(const LineBuffer& b, int first, int length) {
  int k = 0;
  while (k < length && b.at(first + k) != 0) ++k;
  return k;
}

// The five-cell window at w holds four stones of a with its gap at offset k (1..3): whether
// w + 5 completes a second four, the k stones beyond it matching the k before the gap
// (X.XXX.X, XX.XX.XX, XXX.X.XXX) with no own stone after them in exact mode, and q in the part
// both fours share. Reads stop at the first cell that rules it out, so they never pass the
// sentinels.
inline bool secondCompletionBeyond(const LineBuffer& b, int w, int k, int q, int a, bool exact) {
  if (b.at(w + 5) != 0) return false;
  for (int i = 1; i <= k; ++i)
    if (b.at(w + 5 + i) != a) return false;
  return (!exact || b.at(w + 6 + k) != a) && q >= w + k + 1;
}

int hasOpenFour(const LineBuffer& b, int q);
int hasOpenFourAt(const LineArrays& lines, int r, int c);
uint32_t findFour(const LineBuffer& b, int q);
uint32_t findOpenThree(const LineBuffer& b, int q);
