#!/usr/bin/env python3
"""The first search of a fresh process against a later search of the same position.

Each run starts the engine (or --parallel engines at once), plays one timed think on a
middle-game position, waits --settle ms (the opponent's think), then START again (a new game:
empty table, memory already in use) and the same think in the same process, and after another
wait a third one. From the progress lines it reads when each iteration of the searches
completed, and judges the first search of every run against the second:

  late   it completed the deepest iteration of the later search more than 25% later than the
         later search did, or not at all;
  stall  it ended below the depth that the later search had completed at half the budget.

The criterion of the engine: at most 1 late first search in 20 and no stall, at every budget
and board size, also with two engines starting at once and with other work loading the machine
(--load N runs N busy processes meanwhile). The ready line and the reply to START are timed too.
The control judges the second search against the third the same way, in the same runs: how
often the criterion fails on this machine, at that moment, without any first search.

    tools/bench/first_move.py [--engine build/pbrain-zembrik] [--runs 20] [--budgets 200,500,1000]
                              [--sizes 15,20] [--parallel 1] [--load 0] [--settle 1000]
"""
import argparse
import multiprocessing
import re
import subprocess
import sys
import threading
import time

# A quiet 20x20 middle game (x,y; the first player first), far from a forced result; on 15x15
# the same stones sit three points nearer the corner.
POSITION_20 = [(10, 10), (9, 10), (11, 9), (9, 11), (9, 9), (8, 9), (10, 11), (10, 9), (11, 8),
               (11, 10), (8, 8), (11, 11)]
POSITIONS = {20: POSITION_20, 15: [(x - 3, y - 3) for x, y in POSITION_20]}
PROGRESS = re.compile(r"MESSAGE +(\d+);\(\d+,\d+\) +-?\d+ -+ +(\d+)$")
SUMMARY = re.compile(r"MESSAGE Nodes=(\d+), Time=(\d+)ms, speed=\d+, depth=(\d+)-\d+")
LATE_FACTOR = 1.25
REPLY_TIMEOUT_S = 30


class Engine:
    def __init__(self, command):
        t0 = time.perf_counter()
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.read()
        self.ready_ms = (time.perf_counter() - t0) * 1000

    def read(self):
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("engine closed its output")
        return line.rstrip("\r\n")

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def start(self, size):
        t0 = time.perf_counter()
        self.send(f"START {size}")
        if self.read() != "OK":
            raise RuntimeError("START was not answered OK")
        return (time.perf_counter() - t0) * 1000

    def think(self, position):
        """One think on the position; returns ({depth: completion ms}, completed depth, nodes)."""
        own = len(position) % 2  # parity of the engine's stones: it moves next
        lines = ["BOARD"] + [f"{x},{y},{1 if i % 2 == own else 2}"
                             for i, (x, y) in enumerate(position)] + ["DONE"]
        self.send("\n".join(lines))
        times = {}
        completed = nodes = 0
        while True:
            line = self.read()
            m = PROGRESS.match(line)
            if m:
                times[int(m.group(1))] = int(m.group(2))
                continue
            m = SUMMARY.match(line)
            if m:
                nodes, completed = int(m.group(1)), int(m.group(3))
                self.think_ms = int(m.group(2))
            elif not line.startswith("MESSAGE"):
                # The last progress line may be of an iteration the clock cut short.
                return {d: t for d, t in times.items() if d <= completed}, completed, nodes

    def end(self):
        self.send("END")
        self.proc.wait(timeout=10)


def judge(first, later, budget):
    """(late, stall) of a first search against the later one; each a dict (times, depth, nodes)."""
    ftimes, fdepth, _ = first
    ltimes, ldepth, _ = later
    late = fdepth < ldepth or ftimes.get(ldepth, 0) > LATE_FACTOR * max(ltimes.get(ldepth, 0), 1)
    half = max([d for d, t in ltimes.items() if t <= budget / 2] or [0])
    return late, fdepth < half


def add_ratio(ratios, first, later):
    """Time to the later search's deepest iteration, first over later, when both reached it."""
    d = later[1]
    if d in first[0] and later[0].get(d, 0) > 0:
        ratios.append(first[0][d] / later[0][d])


def spread(ratios):
    ratios = sorted(ratios)
    if not ratios:
        return "n/a"
    return f"median {ratios[len(ratios) // 2]:.2f}, worst {ratios[-1]:.2f}"


def one_run(command, size, budget, info, settle_ms, out, index):
    try:
        e = Engine(command)
        start_ms = e.start(size)
        for line in info + [f"timeout_turn {budget}"]:
            e.send(f"INFO {line}")
        first = e.think(POSITIONS[size])
        # A game's later moves come after the opponent's think: by then the engine has had time
        # to finish what it does in the background (the table's commit).
        time.sleep(settle_ms / 1000)
        e.start(size)
        later = e.think(POSITIONS[size])
        # The noise floor: a warm search judged against the next one, as the first search is.
        time.sleep(settle_ms / 1000)
        e.start(size)
        control = e.think(POSITIONS[size])
        e.end()
        out[index] = (e.ready_ms, start_ms, first, later, control)
    except Exception as error:  # reported by the caller
        out[index] = error


def busy():
    while True:
        pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--engine", default="build/pbrain-zembrik",
                    help="engine command (split at blanks, e.g. 'wine x.exe')")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--budgets", default="200,500,1000", help="timeout_turn values in ms")
    ap.add_argument("--sizes", default="15,20")
    ap.add_argument("--parallel", type=int, default=1, help="engines started at once per run")
    ap.add_argument("--load", type=int, default=0, help="busy processes loading the machine")
    ap.add_argument("--info", action="append", default=[],
                    help="extra INFO line for the engine, e.g. 'max_memory 40000000' (repeatable)")
    ap.add_argument("--settle", type=int, default=1000,
                    help="ms between the first think and the later one, as the opponent's think")
    ap.add_argument("-v", "--verbose", action="store_true", help="a line per first search")
    args = ap.parse_args()
    command = args.engine.split()
    loaders = [multiprocessing.Process(target=busy, daemon=True) for _ in range(args.load)]
    for p in loaders:
        p.start()
    failed = False
    try:
        for size in [int(s) for s in args.sizes.split(",")]:
            for budget in [int(b) for b in args.budgets.split(",")]:
                late = stall = count = control_late = control_stall = 0
                ready = starts = 0.0
                ratios, control_ratios = [], []
                for _ in range(args.runs):
                    out = [None] * args.parallel
                    run_args = (command, size, budget, args.info, args.settle, out)
                    threads = [threading.Thread(target=one_run, args=run_args + (i,))
                               for i in range(args.parallel)]
                    for t in threads:
                        t.start()
                    for t in threads:
                        t.join()
                    for result in out:
                        if isinstance(result, Exception) or result is None:
                            print(f"engine failed: {result}")
                            return 1
                        ready_ms, start_ms, first, later, control = result
                        is_late, is_stall = judge(first, later, budget)
                        late += is_late
                        stall += is_stall
                        warm_late, warm_stall = judge(later, control, budget)
                        control_late += warm_late
                        control_stall += warm_stall
                        count += 1
                        ready = max(ready, ready_ms)
                        starts = max(starts, start_ms)
                        add_ratio(ratios, first, later)
                        add_ratio(control_ratios, later, control)
                        if args.verbose:
                            d = later[1]
                            print(f"  first depth {first[1]} nodes {first[2]} "
                                  f"t(d{d})={first[0].get(d)}  later depth {d} nodes {later[2]} "
                                  f"t(d{d})={later[0].get(d)}{'  LATE' if is_late else ''}"
                                  f"{'  STALL' if is_stall else ''}   control: "
                                  f"t(d{control[1]})={later[0].get(control[1])} against "
                                  f"{control[0].get(control[1])}{'  LATE' if warm_late else ''}"
                                  f"{'  STALL' if warm_stall else ''}")
                ok = late * 20 <= count and stall == 0
                failed |= not ok
                print(f"{size}x{size} {budget:5d} ms: {count} first searches, late {late}, "
                      f"stalled {stall}; first/later time to depth: {spread(ratios)}; "
                      f"ready <= {ready:.0f} ms, START <= {starts:.0f} ms  {'ok' if ok else 'FAILS'}"
                      f"\n{'':13}control (second against third): late {control_late}, stalled "
                      f"{control_stall}; {spread(control_ratios)}")
                sys.stdout.flush()
    finally:
        for p in loaders:
            p.terminate()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
