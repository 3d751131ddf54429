#pragma once
// Five points of a colour over the window and the completion points of a new four.
//
// Threat report (u32): 0 none | p + 65536 exactly one point p |
// 16777216 or more: two or more points, the low 16 bits hold the one reported.

#include <cstdint>

#include "board/board.h"

inline constexpr uint32_t REPORT_ONE = 65536;
inline constexpr uint32_t REPORT_SEVERAL = 16777216;

constexpr int reportPoint(uint32_t report) { return static_cast<int>(report % 65536u); }

// Five points of `colour` over the window, from its stones in row-major order. With `tryRows`,
// only the stones whose bit c of tryRows[r] is set are tried: the caller knows the others lie
// in no five-run with four stones of the colour and one empty point.
uint32_t scanFivePoints(const LineArrays& lines, int colour, const uint32_t* tryRows = nullptr);
uint32_t fourReplyPoint(const LineArrays& lines, int r, int c);
// The same, for a caller that knows the directions (bit d) of the only lines through (r, c)
// with a five-run holding four stones of its colour and one empty point.
uint32_t fourReplyPointIn(const LineArrays& lines, int r, int c, unsigned directions);
