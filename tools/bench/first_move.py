#!/usr/bin/env python3
"""First move of a fresh process against a later move on the same position.

Starts the engine, plays one timed think on a 20x20 middle-game position, then START again and
the same think in the same process, and prints the nodes per second of both (from the summary
MESSAGE line) and their ratio. Repeats with a fresh process each time; also reports how long the
ready line and the reply to START took.

    tools/bench/first_move.py [--engine build/pbrain-zembrik] [--runs 5] [--budget 2000]
"""
import argparse
import re
import statistics
import subprocess
import time

# A quiet 20x20 middle game (x,y; the first player first), far from a forced result.
POSITION = [(10, 10), (9, 10), (11, 9), (9, 11), (9, 9), (8, 9), (10, 11), (10, 9), (11, 8),
            (11, 10), (8, 8), (11, 11)]
SUMMARY = re.compile(r"MESSAGE Nodes=(\d+), Time=(\d+)ms")


def read_line(proc):
    line = proc.stdout.readline()
    if not line:
        raise RuntimeError("engine closed its output")
    return line.rstrip("\n")


def think(proc):
    """Sends the position as a BOARD block; returns (nodes, ms) from the summary line."""
    own = len(POSITION) % 2  # parity of the engine's stones: it moves next
    lines = ["BOARD"]
    for i, (x, y) in enumerate(POSITION):
        lines.append(f"{x},{y},{1 if i % 2 == own else 2}")
    lines.append("DONE")
    proc.stdin.write("\n".join(lines) + "\n")
    proc.stdin.flush()
    nodes = ms = None
    while True:
        line = read_line(proc)
        m = SUMMARY.match(line)
        if m:
            nodes, ms = int(m.group(1)), int(m.group(2))
        elif not line.startswith("MESSAGE"):
            return nodes, ms


def run_once(engine, budget):
    t0 = time.perf_counter()
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            bufsize=1)
    read_line(proc)
    ready_ms = (time.perf_counter() - t0) * 1000
    t1 = time.perf_counter()
    proc.stdin.write("START 20\n")
    proc.stdin.flush()
    assert read_line(proc) == "OK"
    start_ms = (time.perf_counter() - t1) * 1000
    proc.stdin.write(f"INFO timeout_turn {budget}\n")
    first = think(proc)
    proc.stdin.write("START 20\n")
    proc.stdin.flush()
    assert read_line(proc) == "OK"
    later = think(proc)
    proc.stdin.write("END\n")
    proc.stdin.flush()
    proc.wait(timeout=10)
    return ready_ms, start_ms, first, later


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--engine", default="build/pbrain-zembrik")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--budget", type=int, default=2000, help="timeout_turn in ms")
    args = ap.parse_args()
    ratios = []
    for _ in range(args.runs):
        ready_ms, start_ms, (n1, t1), (n2, t2) = run_once(args.engine, args.budget)
        s1, s2 = n1 * 1000 / max(t1, 1), n2 * 1000 / max(t2, 1)
        ratios.append(s1 / s2)
        print(f"ready {ready_ms:6.1f} ms  START {start_ms:5.1f} ms  first {s1:9.0f} n/s  "
              f"later {s2:9.0f} n/s  first/later {s1 / s2:.2f}")
    print(f"median first/later {statistics.median(ratios):.2f} over {args.runs} runs")


if __name__ == "__main__":
    main()
