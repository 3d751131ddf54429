// Micro-benchmarks of the line shape classifier, the line detectors and the Renju point test.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "board/line_class.h"
#include "board/renju.h"
#include "board/threats.h"
#include "engine_state.h"

namespace {

constexpr int SIDE = 15;

// Random 15-point lines with a mix of stones, and every stone position on them.
struct LineSet {
  std::vector<LineBuffer> lines;
  std::vector<int> line;  // index into lines
  std::vector<int> position;
};

LineSet randomLines(int count) {
  std::mt19937 random(12345);
  const int values[] = {0, 0, 0, 1, 1, -1};
  LineSet set;
  for (int i = 0; i < count; ++i) {
    LineBuffer b{};
    for (int& c : b.cells) c = OFF_BOARD;
    for (int q = 0; q < SIDE; ++q) b.at(q) = values[random() % 6];
    set.lines.push_back(b);
    for (int q = 0; q < SIDE; ++q)
      if (b.at(q) != 0) {
        set.line.push_back(i);
        set.position.push_back(q);
      }
  }
  return set;
}

void setRules(int exactFive, int renju) {
  ctx().board.windowSize = SIDE;
  ctx().board.exactFiveRule = exactFive;
  ctx().board.renjuRule = renju;
}

void BM_ClassifyLine(benchmark::State& state) {
  setRules(0, static_cast<int>(state.range(0)));
  const LineSet set = randomLines(256);
  const size_t calls = set.position.size();
  for (auto _ : state) {
    int sum = 0;
    for (size_t i = 0; i < calls; ++i) sum += classifyLine(set.lines[set.line[i]], set.position[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calls));
}
BENCHMARK(BM_ClassifyLine)->Arg(0)->Arg(1)->ArgName("renju");

void BM_LineDetectors(benchmark::State& state) {
  setRules(0, static_cast<int>(state.range(0)));
  const LineSet set = randomLines(256);
  const size_t calls = set.position.size();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = 0; i < calls; ++i) {
      const LineBuffer& b = set.lines[set.line[i]];
      const int q = set.position[i];
      sum += static_cast<uint32_t>(hasOpenFour(b, q)) + findFour(b, q) + findOpenThree(b, q);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calls));
}
BENCHMARK(BM_LineDetectors)->Arg(0)->Arg(1)->ArgName("renju");

// A 15 x 15 Renju position with several threes of the first player; the points asked about
// are a double three, a double three whose threes need nested tests, a three and a four.
const char* const RENJU_POSITION[SIDE] = {
    "...............",
    "...............",
    "...............",
    "...............",
    "........X......",
    "...O...XX......",
    "....XX.........",
    "...O.XX...X....",
    "....O..XX.X....",
    ".......X.X.....",
    "......X...X....",
    "...............",
    "......O........",
    "...............",
    "...............",
};

struct Point {
  int r, c;
};

void loadRenjuPosition(LineArrays& lines) {
  setRules(0, 1);
  for (int r = 0; r < SIDE; ++r)
    for (int c = 0; c < SIDE; ++c) {
      const char ch = RENJU_POSITION[r][c];
      ctx().board.board[boardIndex(r, c)] = ch == 'X' ? 1 : ch == 'O' ? -1 : 0;
    }
  buildLineArrays(lines);
}

// Open threes of +1 through (r, c) if a +1 stone stood there.
int threesThrough(LineArrays& lines, int r, int c) {
  setLinePoint(lines, r, c, 1);
  LineBuffer b;
  int threes = 0;
  for (int d = 0; d < DIRECTIONS; ++d) {
    const int q = extractLineThrough(lines, d, r, c, b);
    threes += lineOpenFourPoints(b, q) != 0 ? 1 : 0;
  }
  setLinePoint(lines, r, c, 0);
  return threes;
}

void BM_ForbiddenKind(benchmark::State& state) {
  LineArrays lines;
  loadRenjuPosition(lines);
  // Every empty point, as the pattern update would ask about candidate points.
  std::vector<Point> points;
  for (int r = 0; r < SIDE; ++r)
    for (int c = 0; c < SIDE; ++c)
      if (RENJU_POSITION[r][c] == '.') points.push_back({r, c});
  int forbidden = 0;
  for (const Point& p : points) forbidden += forbiddenKind(lines, p.r, p.c) != 0 ? 1 : 0;
  state.counters["forbidden_points"] = forbidden;
  for (auto _ : state) {
    int sum = 0;
    for (const Point& p : points) sum += forbiddenKind(lines, p.r, p.c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_ForbiddenKind);

// Only the points with two or more threes: the cases that need nested tests.
void BM_ForbiddenKindThreePoints(benchmark::State& state) {
  LineArrays lines;
  loadRenjuPosition(lines);
  std::vector<Point> points;
  for (int r = 0; r < SIDE; ++r)
    for (int c = 0; c < SIDE; ++c)
      if (RENJU_POSITION[r][c] == '.' && threesThrough(lines, r, c) >= 2) points.push_back({r, c});
  state.counters["points"] = static_cast<double>(points.size());
  for (auto _ : state) {
    int sum = 0;
    for (const Point& p : points) sum += forbiddenKind(lines, p.r, p.c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_ForbiddenKindThreePoints);

}  // namespace
