// Leaf evaluation and move generation on a 15 x 15 middle-game position.
#include <benchmark/benchmark.h>

#include <cstring>

#include "AI/move_gen.h"
#include "Value/ValueW.h"
#include "board/patterns.h"
#include "engine_state.h"
#include "protocol/settings.h"

namespace {

// 18 stones, X to move, no four-making point for either side.
const char* const MIDGAME[15] = {
    "...............", "...............", "...............", "...............",
    "......X.O......", ".....O.X.......", "....X..O.X.....", ".....OX.O......",
    "....O..X..O....", "......X.O.X....", ".....O...O.....", "...............",
    "...............", "...............", "..............."};

void loadMidgame() {
  resetSettings(engine.settings);
  BoardState& b = ctx().board;
  for (int& cell : b.board) cell = 0;
  b.windowSize = 15;
  b.exactFiveRule = 0;
  b.renjuRule = 0;
  clearWindow();
  int stones = 0;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) {
      const char ch = MIDGAME[r][c];
      b.board[boardIndex(r, c)] = ch == 'X' ? 1 : ch == 'O' ? -1 : 0;
      stones += ch != '.';
    }
  b.stoneCount = stones;
  updatePatterns();
}

void BM_EvaluatePosition(benchmark::State& state) {
  loadMidgame();
  const int side = ctx().board.stoneCount % 2 == 0 ? -1 : 1;
  for (auto _ : state) benchmark::DoNotOptimize(evaluatePosition(side));
}
BENCHMARK(BM_EvaluatePosition);

// The full-strength search's leaf: the classic leaf score (Arg 0) or the learned evaluation
// (Arg 1), each undoing what it changed in the pattern tables, as a node does.
void BM_SearchLeaf(benchmark::State& state) {
  loadMidgame();
  const int side = ctx().board.stoneCount % 2 == 0 ? -1 : 1;
  const bool learned = state.range(0) != 0;
  openPatternUndo();
  PatternMark mark;
  markPatternUndo(mark);
  for (auto _ : state) {
    int v = 0;
    if (!learned || !learnedEvaluation(v)) v = leafScore(side);
    benchmark::DoNotOptimize(v);
    undoPatternsTo(mark);
  }
  closePatternUndo();
}
BENCHMARK(BM_SearchLeaf)->Arg(0)->Arg(1)->ArgName("learned");

void BM_BuildMoveList(benchmark::State& state) {
  loadMidgame();
  ctx().search.searchPly = 0;
  static MoveGenFrame frame;
  SearchResult result{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildMoveList(frame, -1, 0, 1.0, result));
    benchmark::DoNotOptimize(frame.count);
  }
  state.counters["moves"] = frame.count;
}
BENCHMARK(BM_BuildMoveList);

// The list and its first `range(0)` selections: ten for a node that cuts off early, the whole
// list (MAX_POINTS) for one that fails low.
void BM_BuildAndSelect(benchmark::State& state) {
  loadMidgame();
  static MoveGenFrame frame;
  SearchResult result{};
  const int selections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    buildMoveList(frame, -1, 0, 1.0, result);
    for (int i = 0; i < selections && i < frame.count; ++i) benchmark::DoNotOptimize(selectMove(frame, i));
  }
  state.counters["moves"] = frame.count;
}
BENCHMARK(BM_BuildAndSelect)->Arg(10)->Arg(MAX_POINTS);

}  // namespace
