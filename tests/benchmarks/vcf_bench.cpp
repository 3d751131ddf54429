// The continuous-four search: the deepest search over a set of puzzles, and the load of the
// root filter (one depth-4 search per empty point) on a 15 x 15 middle-game position.
// First argument: 0 runs without the memo, 1 with it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine_state.h"
#include "protocol/settings.h"
#include "threat/vcf.h"

namespace {

constexpr int N = 15;
using Picture = std::vector<std::string>;

// Free-style puzzles, X attacking: wins needing 2 to 5 moves, a forced reply, a double four,
// three lines of independent fours without a win.
const std::vector<Picture> PUZZLES = {
    {"", "....OXXX", ".........X", ".........X"},
    {".........O", "....OXXX", ".........X", "", ".........X", ".......XX"},
    {".........O", "....OXXX", ".........X", "", ".........X", ".......XX.O", ".....X",
     ".....X"},
    {".........O", "....OXXX", ".........X", ".........X", ".....O", ".......XX.O", ".....X", "",
     ".....X", "......XX"},
    {"", "....OXXX", "........OX", ".......O.X", "......O", ".....O", "....X"},
    {"", "", "", "...O", "...X", "...X", "...X", "OXX.X.X"},
    {"", "OXXX", "", "", "", "", "", "", "........XXXO", "", "", "", "", "", "OXXX"},
};

// 40 stones, X to move. O wins by fours within four moves, X has no such win; after an X stone
// on most points O still wins, so most of the 185 searches run to a win at some depth. The
// slowest filter of 3000 random middle games of this size.
const Picture MIDGAME = {
    "...............", "...............", "...............", "...............",
    "...X...........", "..X.O..O.O.....", "..O..XOX.X.....", "...XOOXXOO.X...",
    "....XXOOX.O....", "..XXOOXX.O.XO..", "..O..XXOO......", "....O....X.....",
    "...............", "...............", "..............."};

void prepare(benchmark::State& state) {
  resetSettings(engine.settings);
  engine.stop.stopState = STOP_RUNNING;
  engine.stop.searchAborted = false;
  ctx().vcf.memoDisabled = state.range(0) == 0;
}

void load(const Picture& picture) {
  BoardState& b = ctx().board;
  b.windowSize = N;
  b.exactFiveRule = 0;
  b.renjuRule = 0;
  int stones = 0;
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) {
      const bool drawn =
          r < static_cast<int>(picture.size()) && c < static_cast<int>(picture[r].size());
      const char ch = drawn ? picture[r][c] : '.';
      b.board[boardIndex(r, c)] = ch == 'X' ? 1 : ch == 'O' ? -1 : 0;
      stones += ch != '.';
    }
  b.stoneCount = stones;
}

void BM_VcfPuzzlesDepth5(benchmark::State& state) {
  prepare(state);
  const int64_t nodes = ctx().vcf.nodes;
  int64_t runs = 0;
  for (auto _ : state) {
    for (const Picture& p : PUZZLES) {
      load(p);
      benchmark::DoNotOptimize(vcfSearch(1, 1, 8));
    }
    ++runs;
  }
  state.counters["nodes"] =
      static_cast<double>(ctx().vcf.nodes - nodes) / static_cast<double>(runs);
  ctx().vcf.memoDisabled = false;
}
BENCHMARK(BM_VcfPuzzlesDepth5)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the move decision does when the opponent threatens: for each empty point, a stone of
// the side to move there, then a depth-4 search for the opponent.
void BM_VcfRootFilter(benchmark::State& state) {
  prepare(state);
  load(MIDGAME);
  ctx().board.renjuRule = static_cast<int>(state.range(1));
  const int side = ctx().board.stoneCount % 2 == 0 ? 1 : -1;
  const int64_t nodes = ctx().vcf.nodes;
  int64_t runs = 0;
  int kept = 0;
  for (auto _ : state) {
    kept = 0;
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c) {
        int& cell = ctx().board.board[boardIndex(r, c)];
        if (cell != 0) continue;
        cell = side;
        ++ctx().board.stoneCount;
        kept += vcfSearch(1, -side, 7) >= N * N;
        cell = 0;
        --ctx().board.stoneCount;
      }
    ++runs;
  }
  state.counters["nodes"] =
      static_cast<double>(ctx().vcf.nodes - nodes) / static_cast<double>(runs);
  state.counters["kept"] = kept;
  ctx().vcf.memoDisabled = false;
}
// Second argument: 1 plays the position under Renju (forbidden-point tests on every four of
// the first player and on every reply it makes).
BENCHMARK(BM_VcfRootFilter)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
