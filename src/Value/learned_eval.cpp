#include "Value/learned_eval.h"

#include "board/pattern_codes.h"
#include "engine_state.h"

namespace {

// Pair indexes from which a point decides the position: for the side to move a four-three or
// better, for the other side a five.
inline constexpr int FIRST_DECISIVE_PAIR_TO_MOVE = 64;
inline constexpr int FIRST_DECISIVE_PAIR_IDLE = 79;
// Reach of the evaluation's points around the stones, in rows and columns.
inline constexpr int POINT_REACH = 2;

}  // namespace

void learnedEvalPoints(const PatternState& pt, int n, uint32_t* empty) {
  const uint32_t window = (uint32_t{1} << n) - 1;
  for (int c = 0; c < n; ++c) {
    uint32_t stones = 0;
    for (int k = c - POINT_REACH; k <= c + POINT_REACH; ++k)
      if (k >= 0 && k < n) stones |= static_cast<uint32_t>(pt.stoneColumns[k]);
    const uint32_t near = stones | stones << 1 | stones >> 1 | stones << 2 | stones >> 2;
    empty[c] = near & window & ~static_cast<uint32_t>(pt.stoneColumns[c]);
  }
}

bool learnedEvaluation(int& value) {
  const BoardState& b = ctx().board;
  const PatternState& pt = ctx().patterns;
  const int toMove = colourIndex(sideToMove());
  const int idle = 1 - toMove;
  const int rules = learnedRuleSet(b);
  const int16_t* tableToMove = LEARNED_TABLES.evalToMove[rules];
  const int16_t* tableIdle = LEARNED_TABLES.evalIdle[rules];
  int sum = LEARNED_TABLES.evalBias[rules];
  bool decided = false;
  forEachLearnedPoint(pt, b.windowSize, [&](int r, int c, int combo0, int combo1) {
    const int comboToMove = toMove == 0 ? combo0 : combo1;
    const int comboIdle = toMove == 0 ? combo1 : combo0;
    sum += tableToMove[comboToMove] - tableIdle[comboIdle];
    decided |= pt.pointPair[toMove][r][c] >= FIRST_DECISIVE_PAIR_TO_MOVE ||
               pt.pointPair[idle][r][c] >= FIRST_DECISIVE_PAIR_IDLE;
  });
  if (decided) return false;
  // Rounded to the nearest unit, halves away from zero.
  value = sum >= 0 ? (sum + LEARNED_EVAL_UNIT / 2) >> LEARNED_EVAL_SHIFT
                   : -((-sum + LEARNED_EVAL_UNIT / 2) >> LEARNED_EVAL_SHIFT);
  return true;
}
