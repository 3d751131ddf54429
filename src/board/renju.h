#pragma once
// Renju forbidden points of the first player: double three (with real threes, decided
// recursively), double four and overline; a five is never forbidden.

#include <cstdint>

#include "board/board.h"

inline constexpr int NOT_FORBIDDEN = 0;
inline constexpr int FORBIDDEN_DOUBLE_THREE = 1;
inline constexpr int FORBIDDEN_DOUBLE_FOUR = 2;
inline constexpr int FORBIDDEN_OVERLINE = 3;

// Line predicates on the +1 stone at position q.
int lineHasOverline(const LineBuffer& b, int q);
int lineHasFive(const LineBuffer& b, int q);
int lineFourCount(const LineBuffer& b, int q);
uint32_t lineOpenFourPoints(const LineBuffer& b, int q);

// Point tests on a line-array set.
int fiveAt(const LineArrays& lines, int r, int c);
int overlineAt(const LineArrays& lines, int r, int c);
int fourCountAt(const LineArrays& lines, int r, int c);
int makesFive(LineArrays& lines, int r, int c);
int realThreeCountAt(LineArrays& lines, int r, int c);

// Why a +1 stone at (r, c) is forbidden (0 when it is not). `lines` is changed only
// temporarily and is exactly as found on return.
int forbiddenKind(LineArrays& lines, int r, int c);

// Marks forbidden[j] (point index j of the window) for every empty point where a stone of
// `colour` is forbidden, 0 elsewhere; only the first player has forbidden points, under Renju.
// Returns the number of empty points that are not forbidden.
int markForbiddenPoints(int colour, uint8_t* forbidden);
