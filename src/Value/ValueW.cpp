#include "Value/ValueW.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "board/board.h"
#include "board/line_class.h"
#include "board/patterns.h"
#include "board/threats.h"
#include "engine_state.h"
#include "internal_check.h"
#include "weight_int.h"

namespace {

// Neighbours of a stone with the direction of the line that joins them.
struct Neighbour {
  int dr;
  int dc;
  int direction;
};
inline constexpr Neighbour NEIGHBOURS[8] = {
    {0, -1, 0}, {0, 1, 0}, {-1, 0, 1}, {1, 0, 1}, {-1, 1, 2}, {1, -1, 2}, {-1, -1, 3}, {1, 1, 3},
};

// Penalty of a stone with no blocked neighbour (isolated), and of a crowded one: b - 3 from 5 on.
inline constexpr int ISOLATED_PENALTY = 5;
inline constexpr int CROWDED_FROM = 5;
inline constexpr int CROWDED_OFFSET = 3;

// Decoding of the weighted sum. Ordinary sums stay inside (-HALF_UNIT, HALF_UNIT); each
// decisive mark moves the sum by whole threat units.
inline constexpr double HALF_UNIT = 32768.0;
inline constexpr double THREAT_UNIT_VALUE = 65536.0;
inline constexpr int MOVER_FIVE_BAND = -2048;      // k at or below: the side to move makes five
inline constexpr int MOVER_STRONG_BAND = -8;       // k at or below: open four, double four, ...
inline constexpr int IDLE_FIVE_BAND = 256;         // k at or above: the side that moved threatens five
inline constexpr double FIVE_WEIGHT_THRESHOLD = 16777216.0;  // 2^24: a five point of the idle side
inline constexpr double FOUR_THREE_THRESHOLD = 32768.0;      // a four-three point of the side to move
inline constexpr double DECIDED_VALUE = 15000.0;
inline constexpr int BAND_CHECK_LINE = 270;

// The same neighbours as steps in `board` and in a colour's block of pattern codes.
struct NeighbourStep {
  int cell;
  int code;
};
struct NeighbourSteps {
  NeighbourStep at[8];
};
constexpr NeighbourSteps makeNeighbourSteps() {
  NeighbourSteps t{};
  for (int k = 0; k < 8; ++k) {
    const Neighbour nb = NEIGHBOURS[k];
    t.at[k] = {boardIndex(nb.dr, nb.dc) - boardIndex(0, 0),
               (nb.dr * MAX_SIDE + nb.dc) * DIRECTIONS + nb.direction};
  }
  return t;
}
inline constexpr NeighbourSteps NEIGHBOUR_STEPS = makeNeighbourSteps();

// A neighbour blocks when it is off the window, holds a stone, or its line through the stone
// leaves the owner no five.
int stonePenalty(int r, int c, int owner) {
  const BoardState& b = engine.board;
  const int n = b.windowSize;
  const auto& codes = engine.patterns.patternCode[colourIndex(owner)];
  int blocked = 0;
  if (r > 0 && c > 0 && r < n - 1 && c < n - 1) {
    // Every neighbour is in the window: fixed steps, no bounds.
    const int* cell = &b.board[boardIndex(r, c)];
    const int* code = &codes[r][c][0];
    for (const NeighbourStep step : NEIGHBOUR_STEPS.at)
      blocked += (cell[step.cell] != 0) | (patternClass(code[step.code]) == CLASS_NONE);
  } else {
    for (const Neighbour nb : NEIGHBOURS) {
      const int rr = r + nb.dr, cc = c + nb.dc;
      if (!inWindow(rr, cc, n) || b.board[boardIndex(rr, cc)] != 0 ||
          patternClass(codes[rr][cc][nb.direction]) == CLASS_NONE)
        ++blocked;
    }
  }
  return blocked == 0 ? ISOLATED_PENALTY : blocked >= CROWDED_FROM ? blocked - CROWDED_OFFSET : 0;
}

// The first four through the stone at (r, c), in direction order: its first completion point,
// as a point index, or -1 when the stone makes no four.
int firstFourAnswer(int r, int c) {
  const int n = engine.board.windowSize;
  for (int d = 0; d < DIRECTIONS; ++d) {
    LineBuffer line;
    const int q = boardLineThrough(d, r, c, line);
    const uint32_t points = findFour(line, q);
    if (points > 0) return pointIndexOnLine(d, r, c, pointListAt(points, 0), n);
  }
  return -1;
}

// Whether s's forced answer to t's four at p leaves t's four-three standing: the answer makes
// no four of s's own.
bool fourThreeStands(int p, int s, int t) {
  const int n = engine.board.windowSize;
  int* board = engine.board.board;
  const auto [pr, pc] = windowPoint(p, n);
  // 1. t plays p.
  board[boardIndex(pr, pc)] = t;
  // 2. Where s must answer the four.
  const int d = firstFourAnswer(pr, pc);
  bool stands = false;
  if (d >= 0) {
    // 3-4. s answers there; the four-three stands unless that answer is a four.
    const auto [dr, dc] = windowPoint(d, n);
    board[boardIndex(dr, dc)] = s;
    stands = firstFourAnswer(dr, dc) < 0;
    // 5. Take both stones back.
    board[boardIndex(dr, dc)] = 0;
  }
  board[boardIndex(pr, pc)] = 0;
  return stands;
}

// The shape term over the stones: positive when the stones of the side to move, -side,
// suffer more.
int shapeTerm(int side) {
  const BoardState& b = engine.board;
  const int n = b.windowSize;
  const int t = -side;
  int shape = 0;
  for (int r = 0; r < n; ++r) {
    const int* row = &b.board[boardIndex(r, 0)];
    for (uint32_t stones = static_cast<uint32_t>(engine.patterns.stoneRows[r]); stones != 0;
         stones &= stones - 1) {
      const int c = std::countr_zero(stones);
      const int owner = row[c];
      shape += owner == t ? stonePenalty(r, c, owner) : -stonePenalty(r, c, owner);
    }
  }
  return shape;
}

// The ordinary value from the weight difference v and the shape term.
double ordinaryValue(double v, int shape) {
  const double* params = engine.settings.params;
  return v - params[TEMPO_OFFSET] + params[SHAPE_WEIGHT] * shape;
}

// Bound on how far the row-by-row sums of evaluatePosition can lie from the running totals:
// half a unit per weight rounded to units (both sums), the rounding of each addition (the
// points' weight sizes times MAX_POINTS steps of 2^-53) and of the final difference; doubled,
// so that the rounding of this sum itself cannot matter.
constexpr double TOTAL_UNIT = 1.0 / WEIGHT_TOTAL_SCALE;
constexpr double ADDITION_ROUNDING = MAX_POINTS * 0x1p-53;
constexpr double DIFFERENCE_ROUNDING = 0x1p-52;
double totalsError(double sizes, double difference) {
  return 2 * (MAX_POINTS * TOTAL_UNIT + (sizes + MAX_POINTS * TOTAL_UNIT) * ADDITION_ROUNDING +
              std::fabs(difference) * DIFFERENCE_ROUNDING);
}

}  // namespace

double evaluatePosition(int side) {
  const BoardState& b = engine.board;
  const PatternState& pt = engine.patterns;
  const double* params = engine.settings.params;
  const double* idle = params + EVAL_WEIGHT_IDLE;
  const double* toMove = params + EVAL_WEIGHT_TO_MOVE;
  const int n = b.windowSize;
  const int s = side, t = -side;
  const int si = colourIndex(s), ti = colourIndex(t);

  // 1. The shape term over the stones.
  const int shape = shapeTerm(side);

  // 2. The weight sums over the empty points, row by row.
  double idleSum = 0, toMoveSum = 0;
  for (int r = 0; r < n; ++r) {
    const int* row = &b.board[boardIndex(r, 0)];
    const int* idlePairs = pt.pointPair[si][r];
    const int* toMovePairs = pt.pointPair[ti][r];
    for (int c = 0; c < n; ++c)
      if (row[c] == 0) {
        idleSum += idle[idlePairs[c]];
        toMoveSum += toMove[toMovePairs[c]];
      }
  }
  const double v = idleSum - toMoveSum;
  const double tempo = params[TEMPO_OFFSET];
  const double shapeWeight = params[SHAPE_WEIGHT];

  // 3. Ordinary positions.
  if (v > -HALF_UNIT && v < HALF_UNIT) return ordinaryValue(v, shape);

  // 4. Decisive band: count the threat units.
  const int k = weightInt(std::floor((v + HALF_UNIT) / THREAT_UNIT_VALUE));
  if (k <= MOVER_FIVE_BAND) return -DECIDED_VALUE;
  if (k >= IDLE_FIVE_BAND) {
    // 5. Forced block of s's five point.
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        if (b.board[boardIndex(r, c)] != 0 || idle[pt.pointPair[si][r][c]] < FIVE_WEIGHT_THRESHOLD)
          continue;
        if (b.renjuRule && moveScoreAt(t, r, c) < 0) return DECIDED_VALUE;
        int* board = engine.board.board;
        board[boardIndex(r, c)] = t;
        ++engine.board.stoneCount;
        updatePatterns();
        const double u = evaluatePosition(t);
        board[boardIndex(r, c)] = 0;
        --engine.board.stoneCount;
        return -u;
      }
    return DECIDED_VALUE;
  }
  if (k <= MOVER_STRONG_BAND) return -DECIDED_VALUE;
  if (k >= 0) {
    reportInternalCheck("0", "Value/ValueW", BAND_CHECK_LINE);
    return -DECIDED_VALUE;
  }

  // 6. Four-three verification of t's -k four-three points.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (b.board[boardIndex(r, c)] != 0 || toMove[pt.pointPair[ti][r][c]] < FOUR_THREE_THRESHOLD)
        continue;
      if (fourThreeStands(pointIndex(r, c, n), s, t)) return -DECIDED_VALUE;
    }
  return (v - THREAT_UNIT_VALUE * k) - tempo + shapeWeight * shape;
}

int leafScore(int side) {
  const WeightTotals& totals = engine.totals;
  if (totals.kept) {
    // 1. The weight difference from the totals, and the interval it pins the row-by-row
    //    difference to.
    const int64_t* idle = totals.sum[colourIndex(side)];
    const int64_t* toMove = totals.sum[colourIndex(-side)];
    const double v = static_cast<double>(idle[TOTAL_IDLE] - toMove[TOTAL_TO_MOVE]) * TOTAL_UNIT;
    const double sizes = static_cast<double>(idle[TOTAL_IDLE_SIZE] + toMove[TOTAL_TO_MOVE_SIZE]) * TOTAL_UNIT;
    const double error = totalsError(sizes, v);
    const double low = v - error, high = v + error;
    // 2. An ordinary position throughout the interval: the value only rises with the
    //    difference, so the score is settled when both ends give the same one.
    if (low > -HALF_UNIT && high < HALF_UNIT) {
      const int shape = shapeTerm(side);
      const int score = weightInt(-ordinaryValue(low, shape));
      if (score == weightInt(-ordinaryValue(high, shape))) return score;
    }
  }
  // 3. Otherwise the row-by-row evaluation decides.
  return weightInt(-evaluatePosition(side));
}
