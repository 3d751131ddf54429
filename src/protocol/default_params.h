#pragma once
// Built-in values of `params`.
//
// The four 92-entry tables are indexed by pair index p = i(i+1)/2 + j + 1 of the two best
// direction classes i >= j of a point (0 = forbidden to the first player under Renju).
// The decisive entries (64 and above) are structural: the evaluation decodes them from the
// weighted sum, so they keep their powers of two. The other small weights start from a table
// derived from one value per class (the stronger class i gives a base, the weaker class j adds
// a smaller bonus, so every table rises with the strength of either class; the base values
// follow the classes' distance to a five and fall into line with the few measured entries).
// The tuner then replaced every entry it may change by the numbers in tuned_weights.h,
// accepted by self-play matches; the derived table stays as the start of that process.

#include <array>

#include "board/pattern_codes.h"
#include "protocol/param_layout.h"
#include "protocol/tuned_weights.h"

namespace default_params {

inline constexpr int pairOf(int i, int j) { return PAIR_INDEX.at[i][j]; }

// Below the four-three pairs, an evaluation weight is one weight for both tables, except at the
// two-three pairs, whose side-to-move entries are fixed apart.
constexpr bool evalWeightTied(int pair) {
  return pair < pairOf(10, 8) && pair != pairOf(8, 8) && pair != pairOf(9, 8) && pair != pairOf(9, 9);
}

// Evaluation: base per stronger class 4..10 and bonus per weaker class 0..9.
inline constexpr double EVAL_BASE[11] = {0, 0, 0, 0, 0.35, 0.7, 1.2, 1.6, 3.0, 5.0, 14.548889251};
inline constexpr double EVAL_BONUS[10] = {0, 0.05, 0.1, 0.2, 0.35, 0.5, 0.7, 0.9, 2.0, 3.0};

// Measured entries of the evaluation table (pair index -> weight of the side that has moved).
inline constexpr double EVAL_FIRST[8] = {-0.200199873065, -0.170322649129, -0.221213772278,
                                         -0.145485105835, -0.129801153017, -0.0941755741609,
                                         0.0,             -0.131349267488};
inline constexpr double EVAL_DEAD_THREE_PAIRS[3] = {-0.08, 0.0, 0.0};  // pairs 8, 9, 10
inline constexpr double EVAL_TWO_THREES_IDLE[3] = {13.7716552587, 14.0358529407, 18.0361368954};
inline constexpr double EVAL_TWO_THREES_TO_MOVE[3] = {39.4294714723, 21.603021827, 37.867512837};
inline constexpr double EVAL_FOUR_THREE_IDLE[2] = {20.9492603746, 28.1239918101};
inline constexpr double EVAL_DOUBLE_FOUR_IDLE = 30.3911258288;   // pair 66
inline constexpr double EVAL_OPEN_FOUR_IDLE_FIRST = 40.0;        // pair 67, rising to 78
inline constexpr double EVAL_OPEN_FOUR_IDLE_STEP = 3.5;
inline constexpr double EVAL_DOUBLE_OPEN_FOUR_IDLE = 80.7976397982;  // pair 78
inline constexpr double FIVE_IDLE = 33554432.0;                   // 2^25
inline constexpr double FOUR_THREE_TO_MOVE = 39.5 + THREAT_UNIT;  // 65575.5
inline constexpr double OPEN_FOUR_TO_MOVE = 1048576.0;            // 2^20
inline constexpr double FIVE_TO_MOVE = 268435456.0;               // 2^28

// Move ordering, mover: forbidden points never become moves; fives dominate everything.
inline constexpr double ORDER_FORBIDDEN = -100000.0;
inline constexpr double ORDER_OWN_LONE[3] = {1, 1, 2};  // pairs 4..6: lone stones
inline constexpr double ORDER_OWN_DEAD_THREE_BASE = 3;  // pairs 7..10: 3 + j
inline constexpr double ORDER_OWN_TWO_BASE = 8;         // classes 4..7: 8 (i - 3) + 2 j
inline constexpr double ORDER_OWN_THREE = 150, ORDER_OWN_THREE_STEP = 10;
inline constexpr double ORDER_OWN_OPEN_THREE = 300, ORDER_OWN_OPEN_THREE_STEP = 15;
inline constexpr double ORDER_OWN_FOUR = 900, ORDER_OWN_FOUR_STEP = 20;
inline constexpr double ORDER_OWN_TWO_THREES[3] = {1000, 1200, 1500};  // pairs 45, 54, 55
inline constexpr double ORDER_OWN_FOUR_THREE[3] = {3000, 3000, 4000};  // pairs 64, 65, 66
inline constexpr double ORDER_OWN_OPEN_FOUR = 6000;                    // pairs 67..78
inline constexpr double ORDER_OWN_FIVE = 1000000;                      // pairs 79..91

// Move ordering, the other side's value at the same point (blocking it).
inline constexpr double ORDER_OPP_FORBIDDEN = 85.1272600349;
inline constexpr double ORDER_OPP_TWO_BASE = 4;  // classes 4..7: 4 (i - 3) + j
inline constexpr double ORDER_OPP_THREE = 100, ORDER_OPP_THREE_STEP = 5;
inline constexpr double ORDER_OPP_OPEN_THREE = 200, ORDER_OPP_OPEN_THREE_STEP = 8;
inline constexpr double ORDER_OPP_FOUR = 400, ORDER_OPP_FOUR_STEP = 10;
inline constexpr double ORDER_OPP_TWO_THREES[3] = {700, 800, 1000};  // pairs 45, 54, 55
inline constexpr double ORDER_OPP_STRONG[15] = {1200, 1201, 1400, 1500, 1500, 1500, 1500, 1501,
                                                1501, 1501, 1501, 1506, 1507, 1511, 2000};  // 64..78
inline constexpr double ORDER_OPP_FIVE = 50000;

inline constexpr double TEMPO = 18.8803824614;
inline constexpr double SHAPE = 0.547279584421;
inline constexpr double THREE_COST_VALUE = 2.35412188522;
inline constexpr double FOUR_COST_VALUE = 3.67237307702;
inline constexpr double REDUCTION = 0.9;

constexpr std::array<double, PARAM_COUNT> build() {
  std::array<double, PARAM_COUNT> p{};
  double* idle = p.data() + EVAL_WEIGHT_IDLE;
  double* toMove = p.data() + EVAL_WEIGHT_TO_MOVE;
  double* own = p.data() + ORDER_WEIGHT_OWN;
  double* opp = p.data() + ORDER_WEIGHT_OPP;

  for (int k = 0; k < 8; ++k) idle[k] = EVAL_FIRST[k];
  for (int j = 1; j <= 3; ++j) idle[pairOf(3, j)] = EVAL_DEAD_THREE_PAIRS[j - 1];
  for (int i = 4; i <= 10; ++i)
    for (int j = 0; j <= i && j <= 9; ++j) idle[pairOf(i, j)] = EVAL_BASE[i] + EVAL_BONUS[j];
  idle[pairOf(8, 8)] = EVAL_TWO_THREES_IDLE[0];
  idle[pairOf(9, 8)] = EVAL_TWO_THREES_IDLE[1];
  idle[pairOf(9, 9)] = EVAL_TWO_THREES_IDLE[2];
  idle[pairOf(10, 8)] = EVAL_FOUR_THREE_IDLE[0];
  idle[pairOf(10, 9)] = EVAL_FOUR_THREE_IDLE[1];
  idle[pairOf(10, 10)] = EVAL_DOUBLE_FOUR_IDLE;
  for (int j = 0; j <= 10; ++j)
    idle[pairOf(11, j)] = EVAL_OPEN_FOUR_IDLE_FIRST + EVAL_OPEN_FOUR_IDLE_STEP * j;
  idle[pairOf(11, 11)] = EVAL_DOUBLE_OPEN_FOUR_IDLE;
  for (int k = pairOf(12, 0); k < PAIR_COUNT; ++k) idle[k] = FIVE_IDLE;

  for (int k = 0; k < 64; ++k) toMove[k] = idle[k];
  toMove[pairOf(8, 8)] = EVAL_TWO_THREES_TO_MOVE[0];
  toMove[pairOf(9, 8)] = EVAL_TWO_THREES_TO_MOVE[1];
  toMove[pairOf(9, 9)] = EVAL_TWO_THREES_TO_MOVE[2];
  toMove[pairOf(10, 8)] = FOUR_THREE_TO_MOVE;
  toMove[pairOf(10, 9)] = FOUR_THREE_TO_MOVE;
  for (int k = pairOf(10, 10); k < pairOf(12, 0); ++k) toMove[k] = OPEN_FOUR_TO_MOVE;
  for (int k = pairOf(12, 0); k < PAIR_COUNT; ++k) toMove[k] = FIVE_TO_MOVE;

  own[0] = ORDER_FORBIDDEN;
  for (int j = 0; j <= 2; ++j) own[pairOf(2, j)] = ORDER_OWN_LONE[j];
  for (int j = 0; j <= 3; ++j) own[pairOf(3, j)] = ORDER_OWN_DEAD_THREE_BASE + j;
  for (int i = 4; i <= 7; ++i)
    for (int j = 0; j <= i; ++j) own[pairOf(i, j)] = ORDER_OWN_TWO_BASE * (i - 3) + 2 * j;
  for (int j = 0; j <= 7; ++j) {
    own[pairOf(8, j)] = ORDER_OWN_THREE + ORDER_OWN_THREE_STEP * j;
    own[pairOf(9, j)] = ORDER_OWN_OPEN_THREE + ORDER_OWN_OPEN_THREE_STEP * j;
    own[pairOf(10, j)] = ORDER_OWN_FOUR + ORDER_OWN_FOUR_STEP * j;
  }
  own[pairOf(8, 8)] = ORDER_OWN_TWO_THREES[0];
  own[pairOf(9, 8)] = ORDER_OWN_TWO_THREES[1];
  own[pairOf(9, 9)] = ORDER_OWN_TWO_THREES[2];
  for (int k = 0; k < 3; ++k) own[pairOf(10, 8) + k] = ORDER_OWN_FOUR_THREE[k];
  for (int k = pairOf(11, 0); k < pairOf(12, 0); ++k) own[k] = ORDER_OWN_OPEN_FOUR;
  for (int k = pairOf(12, 0); k < PAIR_COUNT; ++k) own[k] = ORDER_OWN_FIVE;

  opp[0] = ORDER_OPP_FORBIDDEN;
  for (int i = 4; i <= 7; ++i)
    for (int j = 0; j <= i; ++j) opp[pairOf(i, j)] = ORDER_OPP_TWO_BASE * (i - 3) + j;
  for (int j = 0; j <= 7; ++j) {
    opp[pairOf(8, j)] = ORDER_OPP_THREE + ORDER_OPP_THREE_STEP * j;
    opp[pairOf(9, j)] = ORDER_OPP_OPEN_THREE + ORDER_OPP_OPEN_THREE_STEP * j;
    opp[pairOf(10, j)] = ORDER_OPP_FOUR + ORDER_OPP_FOUR_STEP * j;
  }
  opp[pairOf(8, 8)] = ORDER_OPP_TWO_THREES[0];
  opp[pairOf(9, 8)] = ORDER_OPP_TWO_THREES[1];
  opp[pairOf(9, 9)] = ORDER_OPP_TWO_THREES[2];
  for (int k = 0; k < 15; ++k) opp[pairOf(10, 8) + k] = ORDER_OPP_STRONG[k];
  for (int k = pairOf(12, 0); k < PAIR_COUNT; ++k) opp[k] = ORDER_OPP_FIVE;

  // Tuned entries replace the derived ones, a tied evaluation weight in both tables.
  for (const TunedEntry& tuned : TUNED_WEIGHTS) {
    p[tuned.entry] = tuned.value;
    const int pair = tuned.entry - EVAL_WEIGHT_IDLE;
    if (tuned.entry < EVAL_WEIGHT_TO_MOVE && evalWeightTied(pair)) toMove[pair] = tuned.value;
  }

  p[TEMPO_OFFSET] = TEMPO;
  p[SHAPE_WEIGHT] = SHAPE;
  p[THREE_COST] = THREE_COST_VALUE;
  p[FOUR_COST] = FOUR_COST_VALUE;
  p[REDUCTION_WEIGHT] = REDUCTION;
  return p;
}

}  // namespace default_params

inline constexpr std::array<double, PARAM_COUNT> DEFAULT_PARAMS = default_params::build();
