#pragma once
// Bit masks of the VCF line arrays, kept beside them as trial stones come and go: per line,
// the positions of each colour's stones and of the empty points, and per colour the cells of
// its runs of five (five cells of its stones and empty points only) that hold four or three of
// its stones. With them the stones next to a five point and the points that make a four are a
// walk over a few set bits instead of a scan of the window.

#include <cstdint>

#include "board/board.h"

// Kinds of cell in the line masks; the first two double as the colour index of the run masks.
inline constexpr int VCF_FIRST_STONES = 0;   // +1 stones
inline constexpr int VCF_SECOND_STONES = 1;  // -1 stones
inline constexpr int VCF_EMPTY = 2;
inline constexpr int VCF_CELL_KINDS = 3;
inline constexpr int VCF_COLOURS = 2;

// Mask kind of a stone colour, and of any cell value.
constexpr int stoneKind(int colour) { return colour == 1 ? VCF_FIRST_STONES : VCF_SECOND_STONES; }
constexpr int cellKind(int value) { return value == 0 ? VCF_EMPTY : stoneKind(value); }

struct VcfLineMasks {
  // Bit p of cells[kind][direction][line] is set when position p of the line holds that kind
  // of cell; positions off the window are in no mask.
  uint32_t cells[VCF_CELL_KINDS][DIRECTIONS][LINE_COUNT];
  // The colour's stones that lie in a run with four of its stones and one empty point: the
  // only stones whose fours can have a five point.
  uint32_t fourRunStones[VCF_COLOURS][DIRECTIONS][LINE_COUNT];
  // The empty points that lie in a run with three of the colour's stones and two empty points:
  // the only points where a stone of the colour makes a four or an open four.
  uint32_t threeRunEmpties[VCF_COLOURS][DIRECTIONS][LINE_COUNT];
  // Bit `line` set when the line's entry above is not 0, so a walk skips the quiet lines.
  uint64_t fourRunLines[VCF_COLOURS][DIRECTIONS];
  uint64_t threeRunLines[VCF_COLOURS][DIRECTIONS];
};

// The run masks of the lines a search node recomputed, as they were before, so that its parent
// can put them back when it takes the node's stones back.
inline constexpr int RUN_SAVE_LINES = 2 * DIRECTIONS;  // the lines through two points
struct RunMaskSave {
  int count;  // lines saved
  uint8_t direction[RUN_SAVE_LINES];
  uint8_t line[RUN_SAVE_LINES];
  uint32_t fourRunStones[RUN_SAVE_LINES][VCF_COLOURS];
  uint32_t threeRunEmpties[RUN_SAVE_LINES][VCF_COLOURS];
  uint64_t fourRunLines[VCF_COLOURS][DIRECTIONS];
  uint64_t threeRunLines[VCF_COLOURS][DIRECTIONS];
};

// Builds every mask of ctx().vcf from the board.
void buildLineMasks();

// Moves the cell (r, c) of every line mask from one kind to another. The run masks are left
// as they were: refreshRuns brings them up to date where a stone stays.
void moveMaskCell(int r, int c, int from, int to);

// Adds the four lines through (r, c) to a line set (bit `line` of lines[direction]).
void addLinesThrough(int r, int c, uint64_t* lines);

// Recomputes the run masks of the lines of a line set from the cell masks.
void refreshRuns(const uint64_t* lines);

// The same for the lines through (r1, c1) and through (r2, c2), saving what they held first.
void refreshRunsThrough(int r1, int c1, int r2, int c2, RunMaskSave& save);

// Puts back the run masks that refreshRunsThrough saved.
void restoreRuns(const RunMaskSave& save);

// Sets bit c of rows[r] (rows zeroed by the caller) for every stone of `colour` in a run with
// four of its stones and one empty point; false when there is none.
bool fourRunStoneRows(int colour, uint32_t* rows);

// Sets bit c of rows[r] (rows zeroed by the caller) for every empty point where a stone of
// `colour` completes four of its stones in some run of five with the fifth point empty; false
// when there is none.
bool fourPointRows(int colour, uint32_t* rows);

// Sets bit c of rows[r] (rows zeroed by the caller) for every empty point where a stone of
// `colour` would stand in an open four, as makesOpenFour answers; false when there is none.
bool openFourPointRows(int colour, uint32_t* rows);

// The directions (bit d) in which a stone of `colour` at the empty point (r, c) would complete
// four of its stones in a run of five with the fifth point empty: the only lines where it can
// make a four. Read from the run masks, so they must describe the current position.
unsigned fourDirections(int r, int c, int colour);

// Whether a first-player stone at (r, c) could be forbidden at all, as a cheap necessary
// condition for forbiddenKind: two threes or two fours need two lines through the point with
// two more of its stones within four cells, and two fours in one line or six in a row need
// four more on one line.
bool mayBeForbidden(int r, int c);

// Whether a stone of `colour` at (r, c) (placed or not) stands in an open four in some direction,
// as hasOpenFourAt would answer with the stone placed.
bool makesOpenFour(int r, int c, int colour);
