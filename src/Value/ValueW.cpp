#include "Value/ValueW.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "board/board.h"
#include "board/line_class.h"
#include "board/patterns.h"
#include "board/shape.h"
#include "board/threats.h"
#include "engine_state.h"
#include "internal_check.h"
#include "weight_int.h"

namespace {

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

// The first four through the stone at (r, c), in direction order: its first completion point,
// as a point index, or -1 when the stone makes no four.
int firstFourAnswer(int r, int c) {
  const int n = ctx().board.windowSize;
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
  const int n = ctx().board.windowSize;
  int* board = ctx().board.board;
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
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const int t = -side;
  int shape = 0;
  for (int r = 0; r < n; ++r) {
    const int* row = &b.board[boardIndex(r, 0)];
    for (uint32_t stones = static_cast<uint32_t>(ctx().patterns.stoneRows[r]); stones != 0;
         stones &= stones - 1) {
      const int c = std::countr_zero(stones);
      const int owner = row[c];
      const int penalty = stonePenalty(b.board, ctx().patterns.directionCodes[colourIndex(owner)], n, r, c);
      shape += owner == t ? penalty : -penalty;
    }
  }
  return shape;
}

// The shape term as the pattern update keeps it.
int runningShapeTerm(int side) {
  const int* sums = ctx().patterns.shapePenaltySum;
  return sums[colourIndex(-side)] - sums[colourIndex(side)];
}

// The ordinary value from the weight difference v and the shape term.
double ordinaryValue(double v, int shape) {
  const double* params = engine.settings.params;
  return v - params[TEMPO_OFFSET] + params[SHAPE_WEIGHT] * shape;
}

// What the weight difference v says of a position: an ordinary one, or the decisive band k
// (the number of threat units) and what it asks for.
enum class BandKind { Ordinary, MoverWins, BlockFive, CheckFailed, FourThree };
struct Band {
  BandKind kind;
  int k;
  bool operator==(const Band&) const = default;
};

Band bandOf(double v) {
  if (v > -HALF_UNIT && v < HALF_UNIT) return {BandKind::Ordinary, 0};
  const int k = weightInt(std::floor((v + HALF_UNIT) / THREAT_UNIT_VALUE));
  if (k <= MOVER_FIVE_BAND) return {BandKind::MoverWins, k};
  if (k >= IDLE_FIVE_BAND) return {BandKind::BlockFive, k};
  if (k <= MOVER_STRONG_BAND) return {BandKind::MoverWins, k};
  if (k >= 0) return {BandKind::CheckFailed, k};
  return {BandKind::FourThree, k};
}

// The first point, row by row, where s (who has just moved) makes five: t must block there.
// Returns its point index, or -1.
int fivePointToBlock(int s) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const double* idle = engine.settings.params + EVAL_WEIGHT_IDLE;
  const auto& pairs = ctx().patterns.pointPair[colourIndex(s)];
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (b.board[boardIndex(r, c)] == 0 && idle[pairs[r][c]] >= FIVE_WEIGHT_THRESHOLD)
        return pointIndex(r, c, n);
  return -1;
}

// Whether some four-three point of t (to move) stands against s's forced answers.
bool someFourThreeStands(int s, int t) {
  const BoardState& b = ctx().board;
  const int n = b.windowSize;
  const double* toMove = engine.settings.params + EVAL_WEIGHT_TO_MOVE;
  const auto& pairs = ctx().patterns.pointPair[colourIndex(t)];
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (b.board[boardIndex(r, c)] == 0 && toMove[pairs[r][c]] >= FOUR_THREE_THRESHOLD &&
          fourThreeStands(pointIndex(r, c, n), s, t))
        return true;
  return false;
}

// The value of a four-three band position whose points all fall: the units taken off.
double fallenFourThreeValue(double v, int k, int shape) {
  return ordinaryValue(v - THREAT_UNIT_VALUE * k, shape);
}

// Plays t's forced block at point p, with the patterns updated, evaluates the position for t
// through `evaluate`, and takes the stone back (the patterns stay as the evaluation left them).
template <typename Evaluate>
auto afterForcedBlock(int p, int t, Evaluate evaluate) {
  int* board = ctx().board.board;
  const auto [r, c] = windowPoint(p, ctx().board.windowSize);
  board[boardIndex(r, c)] = t;
  ++ctx().board.stoneCount;
  updatePatterns();
  const auto result = evaluate(t);
  board[boardIndex(r, c)] = 0;
  --ctx().board.stoneCount;
  return result;
}

// A forced block that Renju forbids to t: s wins.
bool blockForbidden(int p, int t) {
  const auto [r, c] = windowPoint(p, ctx().board.windowSize);
  return ctx().board.renjuRule && moveScoreAt(t, r, c) < 0;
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

// weightInt(sign * evaluatePosition(side)) for sign 1 or -1. The running totals pin the
// weight difference to an interval; every step of the evaluation only rises with the
// difference, so where the band and the truncated value are the same at both ends of the
// interval they are those of the row-by-row sum. Otherwise the full evaluation decides.
int truncatedEvaluation(int side, int sign) {
  const WeightTotals& totals = ctx().totals;
  const auto full = [&] { return weightInt(sign * evaluatePosition(side)); };
  if (!totals.kept) return full();

  // 1. The weight difference from the totals, and its interval.
  const int64_t* idle = totals.sum[colourIndex(side)];
  const int64_t* toMove = totals.sum[colourIndex(-side)];
  const double v = static_cast<double>(idle[TOTAL_IDLE] - toMove[TOTAL_TO_MOVE]) * TOTAL_UNIT;
  const double sizes = static_cast<double>(idle[TOTAL_IDLE_SIZE] + toMove[TOTAL_TO_MOVE_SIZE]) * TOTAL_UNIT;
  const double error = totalsError(sizes, v);
  const double low = v - error, high = v + error;

  // 2. The band, settled when both ends agree.
  const Band band = bandOf(low);
  if (!(bandOf(high) == band)) return full();
  const int s = side, t = -side;
  const auto settledValue = [&](auto value) {
    const int shape = runningShapeTerm(side);
    const int atLow = weightInt(sign * value(low, shape));
    return atLow == weightInt(sign * value(high, shape)) ? atLow : full();
  };
  switch (band.kind) {
    case BandKind::Ordinary:
      return settledValue(ordinaryValue);
    case BandKind::MoverWins:
      return weightInt(sign * -DECIDED_VALUE);
    case BandKind::BlockFive: {
      const int p = fivePointToBlock(s);
      if (p < 0 || blockForbidden(p, t)) return weightInt(sign * DECIDED_VALUE);
      return afterForcedBlock(p, t, [&](int blocker) { return truncatedEvaluation(blocker, -sign); });
    }
    case BandKind::FourThree:
      if (someFourThreeStands(s, t)) return weightInt(sign * -DECIDED_VALUE);
      return settledValue([&](double w, int shape) { return fallenFourThreeValue(w, band.k, shape); });
    case BandKind::CheckFailed:
      break;
  }
  return full();
}

}  // namespace

double evaluatePosition(int side) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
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

  // 3. Ordinary positions, and the decisive band by its count of threat units.
  const Band band = bandOf(v);
  switch (band.kind) {
    case BandKind::Ordinary:
      return ordinaryValue(v, shape);
    case BandKind::MoverWins:
      return -DECIDED_VALUE;
    case BandKind::BlockFive: {
      // 4. Forced block of s's five point.
      const int p = fivePointToBlock(s);
      if (p < 0 || blockForbidden(p, t)) return DECIDED_VALUE;
      return -afterForcedBlock(p, t, evaluatePosition);
    }
    case BandKind::CheckFailed:
      reportInternalCheck("0", "Value/ValueW", BAND_CHECK_LINE);
      return -DECIDED_VALUE;
    case BandKind::FourThree:
      break;
  }

  // 5. Four-three verification of t's -k four-three points.
  if (someFourThreeStands(s, t)) return -DECIDED_VALUE;
  return fallenFourThreeValue(v, band.k, shape);
}

int leafScore(int side) { return truncatedEvaluation(side, -1); }
