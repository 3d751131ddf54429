// The bench: the whole move decision on a fixed set of positions at a fixed node limit.
// Prints per position the move, nodes and milliseconds, then the totals; the total node count
// is the bench signature, one for each search. Usage: zembrik-bench [node limit] [search]
// [learned] (search 0, the default, is the classic search at a node limit; 1 the full-strength
// one, to a fixed depth, with the node limit as a guard: `zembrik-bench 0 1` for its signature;
// learned: 1 the learned evaluation, 2 the learned move order, 3 both, for the full-strength
// search).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_positions.h"
#include "engine_state.h"
#include "AI/trans_table.h"
#include "protocol/command_loop.h"
#include "protocol/random.h"
#include "protocol/settings.h"

int main(int argc, char** argv) {
  int64_t nodeLimit = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : BENCH_NODE_LIMIT;
  if (argc > 2) applyInfo("search", std::strtoll(argv[2], nullptr, 10));
  if (argc > 3) {
    const int64_t learned = std::strtoll(argv[3], nullptr, 10);
    applyInfo("learned_eval", learned & 1);
    applyInfo("learned_order", learned & 2);
  }
  // The full-strength search's bench is to a fixed depth (a node limit of 0 takes the default).
  if (engine.settings.search == SEARCH_FULL) {
    engine.settings.maxDepth = FULL_SEARCH_BENCH_DEPTH;
    if (argc <= 1 || nodeLimit == 0) nodeLimit = FULL_SEARCH_BENCH_NODE_GUARD;
  }
  // The engine's own lines go to standard error; the bench's table to standard output.
  std::fflush(stdout);
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  dup2(STDERR_FILENO, STDOUT_FILENO);

  // Touch the whole table once, so that the timings show the search in a running game rather
  // than the system mapping fresh pages of the table.
  std::fill(std::begin(engine.table.dirtyChunk), std::end(engine.table.dirtyChunk), uint8_t{1});
  clearTransTable();

  int64_t totalNodes = 0;
  int64_t totalMs = 0;
  int64_t nodes15 = 0;  // the 15 x 15 positions on their own
  int64_t ms15 = 0;
  double cpu15 = 0;
  seedRandom(MAIN_THREAD_SEED);
  for (const BenchPosition& position : benchPositions()) {
    GameRecord record{};
    if (!parseBenchMoves(position, record)) {
      std::fprintf(report, "bad position: %s\n", position.name);
      return 1;
    }
    newGame();
    const BenchResult r = decideBenchMove(record, position.rule, nodeLimit);
    totalNodes += r.nodes;
    totalMs += r.milliseconds;
    if (position.boardSize == 15) {
      nodes15 += r.nodes;
      ms15 += r.milliseconds;
      cpu15 += r.cpuMilliseconds;
    }
    std::fprintf(report, "%-24s move %2d,%-2d  nodes %8lld  %6lld ms\n", position.name, r.x, r.y,
                 static_cast<long long>(r.nodes), static_cast<long long>(r.milliseconds));
  }
  std::fprintf(report, "15x15 nodes per second: %lld\n",
               static_cast<long long>(ms15 > 0 ? nodes15 * 1000 / ms15 : 0));
  std::fprintf(report, "15x15 nodes per processor second: %lld\n",
               static_cast<long long>(cpu15 > 0 ? nodes15 * 1000 / cpu15 : 0));
  std::fprintf(report, "Total nodes: %lld\n", static_cast<long long>(totalNodes));
  std::fprintf(report, "Total time: %lld ms\n", static_cast<long long>(totalMs));
  std::fprintf(report, "Nodes per second: %lld\n",
               static_cast<long long>(totalMs > 0 ? totalNodes * 1000 / totalMs : 0));
  return 0;
}
