// Incremental pattern update after one stone, and the one-ply chooser, on a 15 x 15 middle game.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/patterns.h"
#include "decision/quick_move.h"
#include "engine_state.h"

namespace {

// 32 stones, X to move.
const char* const POSITION[15] = {
    "...............", "...............", "...............", "....O..........",
    ".....X.X.O.....", "......XO.X.....", ".....OXXO.O....", "....X.OXOX.....",
    "......XO.X.O...", ".....O..XO.....", "....X...O.X....", ".....XO........",
    "...............", "...............", "..............."};

// Rule set by benchmark argument: 0 free-style, 1 exactly five, 2 Renju.
void loadPosition(int rule) {
  BoardState& b = ctx().board;
  for (int& cell : b.board) cell = 0;
  b.windowSize = 15;
  b.exactFiveRule = rule == 1 ? 1 : 0;
  b.renjuRule = rule == 2 ? 1 : 0;
  clearWindow();
  int stones = 0;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) {
      const char ch = POSITION[r][c];
      b.board[boardIndex(r, c)] = ch == 'X' ? 1 : ch == 'O' ? -1 : 0;
      stones += ch != '.';
    }
  b.stoneCount = stones;
  updatePatterns();
}

// Empty points within two steps of a stone: where the search places its stones.
std::vector<int> candidateCells() {
  std::vector<int> cells;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) {
      if (ctx().board.board[boardIndex(r, c)] != 0) continue;
      bool near = false;
      for (int dr = -2; dr <= 2 && !near; ++dr)
        for (int dc = -2; dc <= 2 && !near; ++dc) {
          const int rr = r + dr, cc = c + dc;
          near = rr >= 0 && rr < 15 && cc >= 0 && cc < 15 && ctx().board.board[boardIndex(rr, cc)] != 0;
        }
      if (near) cells.push_back(boardIndex(r, c));
    }
  return cells;
}

// One iteration: place a stone, update, take it back, update. "per_update" is the time of one
// update.
void BM_UpdateAfterOneStone(benchmark::State& state) {
  loadPosition(static_cast<int>(state.range(0)));
  const std::vector<int> cells = candidateCells();
  size_t next = 0;
  int colour = 1;
  for (auto _ : state) {
    const int cell = cells[next];
    next = next + 1 == cells.size() ? 0 : next + 1;
    ctx().board.board[cell] = colour;
    updatePatterns();
    ctx().board.board[cell] = 0;
    updatePatterns();
    colour = -colour;
  }
  benchmark::DoNotOptimize(ctx().patterns.pointPair[0][7][7]);
  state.counters["rechecked"] = static_cast<double>(ctx().recheck.points.size());
  state.counters["per_update"] = benchmark::Counter(
      2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateAfterOneStone)->Arg(0)->Arg(1)->Arg(2);

// The search's own round: place a stone, update with the undo log open (range 1: the leaf's
// update, without threat levels), and undo.
void BM_UpdateAndUndo(benchmark::State& state) {
  loadPosition(static_cast<int>(state.range(0)));
  const bool leaf = state.range(1) != 0;
  const std::vector<int> cells = candidateCells();
  openPatternUndo();
  size_t next = 0;
  int colour = 1;
  for (auto _ : state) {
    const int cell = cells[next];
    next = next + 1 == cells.size() ? 0 : next + 1;
    PatternMark mark;
    markPatternUndo(mark);
    ctx().board.board[cell] = colour;
    if (leaf)
      updatePatternsForEvaluation();
    else
      updatePatterns();
    ctx().board.board[cell] = 0;
    undoPatternsTo(mark);
    colour = -colour;
  }
  closePatternUndo();
  benchmark::DoNotOptimize(ctx().patterns.pointPair[0][7][7]);
}
BENCHMARK(BM_UpdateAndUndo)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_QuickMove(benchmark::State& state) {
  loadPosition(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quickMove());
}
BENCHMARK(BM_QuickMove)->Arg(0)->Arg(2);

}  // namespace
