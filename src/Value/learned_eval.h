#pragma once
// The learned evaluation and move order of the full-strength search (INFO learned_eval and
// learned_order), read from constant tables fitted to self-play games by `zembrik-learn`.
//
// Both read one feature per empty point and colour: the four line classes of the point (one
// per direction, board/line_class.h) as a multiset, so that the order of the directions does
// not matter. A point forbidden to +1 under Renju has no features for +1 (the combination of
// four empty classes).
//
//   evaluation (side to move's view) = (bias + sum over the empty points near the stones of
//                                        toMove[combination of the side to move]
//                                        - idle[combination of the other side]) / EVAL_UNIT
//   order score of a point            = own[combination of the mover] + opp[combination of the
//                                        other side], in units of ORDER_UNIT per nat
//
// Every table exists once for free-style and exactly five, once for Renju.

#include <cstdint>

#include "board/board.h"
#include "board/line_class.h"
#include "board/patterns.h"

// Sorted four-class multisets of classes 0..13: C(17, 4).
inline constexpr int LEARNED_COMBOS = 2380;
inline constexpr int LEARNED_RULE_SETS = 2;  // 0: free-style and exactly five, 1: Renju
// Table entries are in 1/EVAL_UNIT of a score unit; order entries in 1/ORDER_UNIT of a nat
// (the natural log of the odds that a search chooses the point).
inline constexpr int LEARNED_EVAL_SHIFT = 4;
inline constexpr int LEARNED_EVAL_UNIT = 1 << LEARNED_EVAL_SHIFT;
inline constexpr int LEARNED_ORDER_UNIT = 1000;

struct LearnedTables {
  int32_t evalBias[LEARNED_RULE_SETS];
  int16_t evalToMove[LEARNED_RULE_SETS][LEARNED_COMBOS];
  int16_t evalIdle[LEARNED_RULE_SETS][LEARNED_COMBOS];
  int16_t orderOwn[LEARNED_RULE_SETS][LEARNED_COMBOS];
  int16_t orderOpp[LEARNED_RULE_SETS][LEARNED_COMBOS];
};

// The compiled-in tables (Value/learned_tables.cpp, written by `zembrik-tune learn-export`).
extern const LearnedTables LEARNED_TABLES;

namespace learned_detail {

// Multisets of k classes below m: C(m + k - 1, k), as the rank of a sorted combination is built.
struct ComboRanks {
  int16_t first[CLASS_COUNT];   // C(a + 3, 4)
  int16_t second[CLASS_COUNT];  // C(b + 2, 3)
  int16_t third[CLASS_COUNT];   // C(c + 1, 2)
};

constexpr ComboRanks makeComboRanks() {
  ComboRanks t{};
  for (int a = 0; a < CLASS_COUNT; ++a) {
    t.first[a] = static_cast<int16_t>((a + 3) * (a + 2) * (a + 1) * a / 24);
    t.second[a] = static_cast<int16_t>((a + 2) * (a + 1) * a / 6);
    t.third[a] = static_cast<int16_t>((a + 1) * a / 2);
  }
  return t;
}

inline constexpr ComboRanks COMBO_RANKS = makeComboRanks();

constexpr void sortDown(int& x, int& y) {
  if (x < y) {
    const int t = x;
    x = y;
    y = t;
  }
}

// Unordered pairs of classes: 105.
inline constexpr int CLASS_PAIRS = CLASS_COUNT * (CLASS_COUNT + 1) / 2;

}  // namespace learned_detail

// The rank 0..LEARNED_COMBOS-1 of the multiset of four classes (each 0..13): with the classes
// sorted a >= b >= c >= d, C(a+3, 4) + C(b+2, 3) + C(c+1, 2) + d.
constexpr int learnedComboOfClasses(int a, int b, int c, int d) {
  using learned_detail::sortDown;
  sortDown(a, b);
  sortDown(c, d);
  sortDown(a, c);
  sortDown(b, d);
  sortDown(b, c);
  const learned_detail::ComboRanks& k = learned_detail::COMBO_RANKS;
  return k.first[a] + k.second[b] + k.third[c] + d;
}

namespace learned_detail {

// The combination read in two lookups: the classes of directions 0 and 1 (and of 2 and 3) as an
// unordered pair, indexed by class + 16 * class; then the combination of two such pairs.
struct ComboLookup {
  uint8_t pairOf[256];
  int16_t comboOf[CLASS_PAIRS][CLASS_PAIRS];
};

constexpr ComboLookup makeComboLookup() {
  ComboLookup t{};
  int first[CLASS_PAIRS] = {}, second[CLASS_PAIRS] = {};
  for (int a = 0; a < CLASS_COUNT; ++a)
    for (int b = 0; b <= a; ++b) {
      const int p = a * (a + 1) / 2 + b;
      first[p] = a;
      second[p] = b;
      t.pairOf[a + 16 * b] = static_cast<uint8_t>(p);
      t.pairOf[b + 16 * a] = static_cast<uint8_t>(p);
    }
  for (int p = 0; p < CLASS_PAIRS; ++p)
    for (int q = 0; q < CLASS_PAIRS; ++q)
      t.comboOf[p][q] = static_cast<int16_t>(learnedComboOfClasses(first[p], second[p], first[q], second[q]));
  return t;
}

inline constexpr ComboLookup COMBO_LOOKUP = makeComboLookup();

}  // namespace learned_detail

// The combination of a point's four direction codes (patterns.h CodeBytes).
constexpr int learnedCombo(CodeBytes codes) {
  const learned_detail::ComboLookup& k = learned_detail::COMBO_LOOKUP;
  return k.comboOf[k.pairOf[(codes >> 4 & 0x0F) | (codes >> 8 & 0xF0)]]
                  [k.pairOf[(codes >> 20 & 0x0F) | (codes >> 24 & 0xF0)]];
}

// The combination of colour index ci at the empty point (r, c) of the current pattern tables;
// 0 (no line at all) where the point is forbidden to +1.
inline int learnedPointCombo(const PatternState& pt, int ci, int r, int c) {
  if (ci == 0 && pt.pointPair[0][r][c] == 0) return 0;
  return learnedCombo(pt.directionCodes[ci][r][c]);
}

// The rule set of the tables for the current board.
inline int learnedRuleSet(const BoardState& b) { return b.renjuRule != 0 ? 1 : 0; }

// The points the evaluation reads: the empty points of the n x n window within two rows and two
// columns of a stone, as column masks (bit r of empty[c]); MAX_SIDE columns.
void learnedEvalPoints(const PatternState& pt, int n, uint32_t* empty);

// Calls f(r, c, combination of colour index 0, combination of colour index 1) for every point
// the evaluation reads, in column order.
template <typename F>
inline void forEachLearnedPoint(const PatternState& pt, int n, F&& f) {
  uint32_t empty[MAX_SIDE];
  learnedEvalPoints(pt, n, empty);
  for (int c = 0; c < n; ++c)
    for (uint32_t bits = empty[c]; bits != 0; bits &= bits - 1) {
      const int r = __builtin_ctz(bits);
      f(r, c, learnedPointCombo(pt, 0, r, c), learnedPointCombo(pt, 1, r, c));
    }
}

// The learned evaluation of the current position (pattern tables current) from the side to
// move's view, in score units, into `value`. Returns false, leaving `value` alone, when a threat
// on the board decides the position (the side to move has a four-three point or better, or the
// other side a five point): the learned tables know nothing of those.
bool learnedEvaluation(int& value);

// The learned order score of a point by the combinations of the mover and of the other side.
inline int learnedOrderScore(int ruleSet, int moverCombo, int otherCombo) {
  return LEARNED_TABLES.orderOwn[ruleSet][moverCombo] + LEARNED_TABLES.orderOpp[ruleSet][otherCombo];
}
