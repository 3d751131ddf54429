#pragma once
// Per-point pattern tables of both colours, kept current incrementally by `updatePatterns`.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/line_class.h"
#include "board/pattern_codes.h"

// Colour index: 0 for +1, 1 for -1.
constexpr int colourIndex(int colour) { return colour == 1 ? 0 : 1; }

// The four pattern codes of a point for one colour, one byte each (direction d in bits
// 8d..8d+7), every byte as the classifier's table holds it: class * 16 + count.
using CodeBytes = uint32_t;
constexpr int codeByte(CodeBytes codes, int direction) { return (codes >> (8 * direction)) & 0xFF; }
constexpr int codeByteClass(int byte) { return byte >> 4; }
constexpr int codeOfByte(int byte) { return makePatternCode(byte >> 4, byte & 15); }

// One plain block of 32-bit words, restored through the undo log.
// Values are meaningful for empty points only.
struct PatternState {
  int lastBoard[MAX_SIDE][MAX_SIDE];                      // the board as the last update saw it
  CodeBytes directionCodes[2][MAX_SIDE][MAX_SIDE];        // colour index, r, c
  int pointPair[2][MAX_SIDE][MAX_SIDE];                   // 0..91; 0 when forbidden to +1
  int threatLevel[2][MAX_SIDE][MAX_SIDE];                 // 0, 3, 4, 5, 6; 0 when forbidden
  int lineCells[DIRECTIONS][LINE_COUNT][2];               // lastBoard packed by line, see above
  int stoneRows[MAX_SIDE];     // bit c of row r: lastBoard holds a stone at (r, c)
  int stoneColumns[MAX_SIDE];  // bit r of column c: the same
  LineArrays lines;            // lastBoard as a line-array set, for the Renju test
  // The shape penalty (board/shape.h) of the stone at (r, c), 0 at empty points, and the sum of
  // the penalties of each colour's stones (colour index): the evaluation's shape term.
  int shapePenalty[MAX_SIDE][MAX_SIDE];
  int shapePenaltySum[2];
};
static_assert(sizeof(PatternState) == (2800 + DIRECTIONS * LINE_COUNT * 2 + 2 * MAX_SIDE +
                                       LINE_ARRAY_SIZE + MAX_POINTS + 2) * sizeof(int));

// The packed cells of one line as one word.
inline uint64_t packedLine(const PatternState& ps, int direction, int line) {
  const int* half = ps.lineCells[direction][line];
  return static_cast<uint32_t>(half[0]) | static_cast<uint64_t>(static_cast<uint32_t>(half[1])) << 32;
}

// The pattern code of direction d of (r, c) for colour index ci.
inline int patternCodeAt(const PatternState& ps, int ci, int r, int c, int direction) {
  return codeOfByte(codeByte(ps.directionCodes[ci][r][c], direction));
}

// The undo log of the pattern tables: while a search runs, every entry an update changes is
// logged with its old value, so that a node puts the tables back as it found them by undoing
// its own changes instead of copying the tables. Outside a search the log keeps nothing.
struct PatternUndo {
  struct Entry {
    int32_t offset;  // element of PatternState, read as a plain array of ints
    int32_t old;
  };
  std::vector<Entry> room;  // storage: the first `size` entries are the log
  size_t size;
  int openSearches;  // nesting of the searches under way; the log records while it is positive
};

// +1 points with two or more threes at the last update (encoded c * 20 + r); under Renju they
// are tested again at every update. Kept outside PatternState on purpose.
struct RenjuRecheck {
  std::vector<int> points;
  std::vector<int> pending;  // working copy of the previous list during an update
};

// Running totals of the evaluation's weights over the empty points of the window, kept by the
// pattern update as point pairs and stones change. The weights are counted in whole units of
// WEIGHT_TOTAL_SCALE, so that the totals are exact whatever order the changes come in; the
// evaluation reads them with a bound on how far they can lie from its own row-by-row sum.
inline constexpr double WEIGHT_TOTAL_SCALE = 16777216.0;  // 2^24 units per weight unit
// Lanes of a weight in units: the side that has moved's weight and its size, the same for the
// side to move.
inline constexpr int TOTAL_IDLE = 0;
inline constexpr int TOTAL_IDLE_SIZE = 1;
inline constexpr int TOTAL_TO_MOVE = 2;
inline constexpr int TOTAL_TO_MOVE_SIZE = 3;
inline constexpr int TOTAL_LANES = 4;

struct WeightTotals {
  // Off when some evaluation weight is not a number or too large for the units; the totals
  // are then neither kept nor read.
  bool kept;
  int64_t units[PAIR_COUNT][TOTAL_LANES];  // each pair's weights in units
  int64_t sum[2][TOTAL_LANES];             // colour index: totals over its point pairs
};

// moveScoreAt by the pair indexes of the mover and of the other side at a point, taken from the
// settings as a search starts, for the search's move generation.
struct MoveScoreTable {
  int at[PAIR_COUNT][PAIR_COUNT];
};

// A search opens the log as it starts (the outermost one empties it and takes the weights of the
// totals and the move score table from the settings) and closes it as it ends.
void openPatternUndo();
void closePatternUndo();
// Takes the log's room now, on the calling thread, so that the first search of a process does not
// spend its first milliseconds faulting in half a megabyte of fresh memory.
void reservePatternUndo();

// Keeps the undo log open for as long as a search call runs, whichever way it returns.
struct PatternUndoScope {
  PatternUndoScope() { openPatternUndo(); }
  ~PatternUndoScope() { closePatternUndo(); }
  PatternUndoScope(const PatternUndoScope&) = delete;
  PatternUndoScope& operator=(const PatternUndoScope&) = delete;
};

// A place in the undo log, with the weight totals as they stood there.
struct PatternMark {
  int logSize;
  int64_t sum[2][TOTAL_LANES];
};

// The current end of the log, and undoing every change logged since such a mark.
void markPatternUndo(PatternMark& mark);
void undoPatternsTo(const PatternMark& mark);

// A stone of colour m on the empty window point x with the tables brought up to date (inside an
// open undo log), and taking it back to the mark placeStone left.
void placeStone(int m, int x, PatternMark& mark);
void takeStone(int x, const PatternMark& mark);

void updatePatterns();
// updatePatterns for a position that is only evaluated and then undone: the threat levels
// (read by move generation alone) are left as they were, stale for the changed points, which the
// undo makes right again.
void updatePatternsForEvaluation();
// The same two updates when the caller knows that the board differs from what the tables last
// saw at point (r, c) at most: the rows are not compared to find the change.
void updatePatternsAt(int r, int c);
void updatePatternsForEvaluationAt(int r, int c);
void invalidatePatterns();

// Sets the N x N window of `board` to empty, zeroes `stoneCount`, and refreshes the pattern
// tables so that they describe the empty window.
void clearWindow();

// Move score of the empty point (r, c) for the side to move `mover`: own and opposing
// ordering weights of the two pair indexes, truncated.
int moveScoreAt(int mover, int r, int c);
