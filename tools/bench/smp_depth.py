#!/usr/bin/env python3
"""Time to depth of the main search with N threads against one thread, over positions of real games.

Takes the positions of arena games (their SGF records) at a few move numbers, and thinks on each
with every engine and thread count in turn (one engine process each, a new game before every
think, so that each search starts from an empty table). From the progress lines it reads when
each iteration completed. Per pair it reports, over the positions where both completed at least
depth --min-depth: the geometric mean of the one-thread time to the deepest depth both
completed over the other's, and the mean completed depth of each.

    tools/bench/smp_depth.py DIR [--engine A [--engine B]] [--threads 2] [--rule 4] [--ms 1000]
                             [--plies 12,20,28] [--positions 60]
"""
import argparse
import glob
import math
import re
import statistics

from first_move import Engine

MOVE = re.compile(r";[BW]\[([a-z])([a-z])\]")


def positions_of(directory, plies, limit):
    found = []
    for path in sorted(glob.glob(f"{directory}/*.sgf")):
        moves = [(ord(a) - 97, ord(b) - 97) for a, b in MOVE.findall(open(path).read())]
        for p in plies:
            if p < len(moves) - 4:  # not the last moves of a decided game
                found.append(moves[:p])
        if len(found) >= limit:
            break
    return found[:limit]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("dir", help="arena output directory with game-*.sgf")
    ap.add_argument("--engine", action="append", help="engine command (default build/pbrain-zembrik)")
    ap.add_argument("--threads", default="2", help="thread counts of every engine")
    ap.add_argument("--rule", type=int, default=4)
    ap.add_argument("--ms", type=int, default=1000, help="timeout_turn of each think")
    ap.add_argument("--plies", default="12,20,28")
    ap.add_argument("--positions", type=int, default=60)
    ap.add_argument("--min-depth", type=int, default=4)
    args = ap.parse_args()
    engines = args.engine or ["build/pbrain-zembrik"]
    # The first engine with one thread is the base every setup is judged against.
    setups = [(engines[0], 1)] + [(e, int(t)) for e in engines for t in args.threads.split(",")
                                  if (e, int(t)) != (engines[0], 1)]
    procs = []
    for command, threads in setups:
        e = Engine(command.split())
        e.start(15)
        for line in (f"rule {args.rule}", f"thread_num {threads}", f"timeout_turn {args.ms}"):
            e.send(f"INFO {line}")
        procs.append(e)
    results = [[] for _ in setups]
    for pos in positions_of(args.dir, [int(p) for p in args.plies.split(",")], args.positions):
        for i, e in enumerate(procs):
            e.start(15)
            results[i].append(e.think(pos))
    for e in procs:
        e.end()
    base = results[0]
    for i, (command, threads) in enumerate(setups):
        logs, depths = [], []
        for a, b in zip(base, results[i]):
            d = min(a[1], b[1])
            if d < args.min_depth or d not in a[0] or d not in b[0]:
                continue
            logs.append(math.log(max(a[0][d], 1) / max(b[0][d], 1)))
            depths.append(b[1])
        gm = math.exp(statistics.mean(logs)) if logs else float("nan")
        print(f"{command} threads {threads}: {len(logs)} positions, time to depth x{gm:.2f} of "
              f"the first setup, completed depth mean {statistics.mean(depths):.2f}")


if __name__ == "__main__":
    main()
