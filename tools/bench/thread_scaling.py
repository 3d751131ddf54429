#!/usr/bin/env python3
"""Nodes per second and time to depth of the engine's search with 1, 2, 4 ... threads.

Each run starts the engine, sets INFO thread_num, warms it with one think (so that no figure is a
first search's), then thinks on the middle-game positions of first_move.py for --ms each and
reads the progress lines (when each iteration of the main search completed) and the summary
line (nodes of all threads). Prints per thread count the median speed and the median time to
each depth that every run completed, and the ratios to one thread. For each count N > 1 it also
runs N one-thread engines at once and prints their summed speed against one alone just before
(the median over the runs): the ceiling this machine gives N threads at that moment (a virtual
machine's processors may share a core with other machines').

    tools/bench/thread_scaling.py [--engine build/pbrain-zembrik] [--threads 1,2,4] [--runs 4]
                                  [--ms 3000] [--sizes 15,20] [--rule 0]
"""
import argparse
import statistics
import sys
import threading

from first_move import POSITIONS, Engine


def measure(command, threads, size, ms, rule):
    e = Engine(command)
    e.start(size)
    e.send(f"INFO rule {rule}")
    e.send(f"INFO thread_num {threads}")
    e.send(f"INFO timeout_turn {ms}")
    e.think(POSITIONS[size])  # the warm-up
    e.start(size)
    times, _, nodes = e.think(POSITIONS[size])
    e.end()
    return times, nodes * 1000 // max(e.think_ms, 1)


def ceiling(command, count, size, ms, rule):
    """`count` one-thread engines thinking at once: their summed speed over that of one engine
    alone, measured just before, so that both see the machine in the same minute."""
    alone = measure(command, 1, size, ms, rule)[1]
    speeds = [0] * count

    def one(i):
        speeds[i] = measure(command, 1, size, ms, rule)[1]

    threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return sum(speeds) / max(alone, 1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--engine", default="build/pbrain-zembrik")
    ap.add_argument("--threads", default="1,2,4")
    ap.add_argument("--runs", type=int, default=4)
    ap.add_argument("--ms", type=int, default=3000, help="timeout_turn of each think")
    ap.add_argument("--sizes", default="15,20")
    ap.add_argument("--rule", type=int, default=0, help="INFO rule: 0 free-style, 1 exactly five, 4 Renju")
    args = ap.parse_args()
    command = args.engine.split()
    for size in [int(s) for s in args.sizes.split(",")]:
        base = None
        for threads in [int(t) for t in args.threads.split(",")]:
            runs = [measure(command, threads, size, args.ms, args.rule) for _ in range(args.runs)]
            speed = statistics.median(s for _, s in runs)
            depths = sorted(set.intersection(*(set(t) for t, _ in runs)))
            to_depth = {d: statistics.median(t[d] for t, _ in runs) for d in depths}
            if base is None:
                base = (speed, to_depth)
            shown = [d for d in depths if d >= 5]
            ratios = " ".join(f"d{d} {to_depth[d]:.0f}ms" +
                              (f" (x{base[1][d] / max(to_depth[d], 1):.2f})" if d in base[1] else "")
                              for d in shown)
            machine = ""
            if threads > 1:
                together = statistics.median(ceiling(command, threads, size, args.ms, args.rule)
                                             for _ in range(args.runs))
                machine = f"; {threads} one-thread engines at once: x{together:.2f} of one alone"
            print(f"{size}x{size} threads {threads}: {speed:,.0f} n/s (x{speed / base[0]:.2f}); "
                  f"time to depth: {ratios}{machine}")
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
