#!/usr/bin/env python3
"""Pools the game pairs of several runs of the same two engines and prints what the arena prints
for pairs: the pentanomial, Elo with its 95% interval, LOS and the SPRT's log-likelihood ratio.

Each argument is a run's output directory (its games.txt is read, pairs complete only) or a
pentanomial written as five counts, "5,0,70,1,11" (a run whose records are gone but whose summary
kept the counts). The SPRT on pairs depends on these counts alone, so a series interrupted and
carried on over other openings in a second run is judged on the pooled counts.

  pairs_sum.py SOURCE... [--elo0 0] [--elo1 25] [--alpha 0.05] [--beta 0.05] [--watch --pid PID]
The SPRT's verdict is the first crossing of a bound in the order given (a summary's counts count
at once). With --watch, it re-reads every 20 s and sends PID a SIGINT once there is a verdict.
"""
import argparse
import math
import os
import signal
import sys
import time

ELO_SCALE = 400.0
# As the arena: no verdict before this many pairs have not split 1-1.
SPRT_MIN_DECISIVE_PAIRS = 10
Z95 = 1.959963984540054


def fraction_of_elo(elo):
    return 1 / (1 + 10 ** (-elo / ELO_SCALE))


def elo_of_fraction(f):
    return -ELO_SCALE * math.log10(1 / f - 1)


def pairs_of_run(directory):
    """The run's complete pairs in game order, each as the first engine's points times two
    (0..4), from games.txt: each line is game number, black engine, white engine, winner (B, W
    or D), ..."""
    points = {}
    games = {}
    with open(os.path.join(directory, "games.txt")) as f:
        for line in f:
            fields = line.split()
            if len(fields) < 4 or not fields[0].isdigit():
                continue
            game, black, white, winner = int(fields[0]), fields[1], fields[2], fields[3]
            if winner == "D":
                score = 0.5
            else:
                score = 1.0 if (winner == "B" and black == "0") or (winner == "W" and white == "0") else 0.0
            pair = (game - 1) // 2
            points[pair] = points.get(pair, 0) + score
            games[pair] = games.get(pair, 0) + 1
    return [int(round(points[pair] * 2)) for pair in sorted(games) if games[pair] == 2]


def parse(source):
    """A list of steps, each the counts added at once: a run's pairs one by one, or the five
    counts of a summary as one step."""
    if os.path.isdir(source):
        steps = []
        for k in pairs_of_run(source):
            step = [0] * 5
            step[k] = 1
            steps.append(step)
        return steps
    counts = [int(x) for x in source.split(",")]
    if len(counts) != 5:
        sys.exit(f"pairs_sum.py: '{source}' is neither a directory nor five counts")
    return [counts]


def mean_and_variance(counts):
    """The first engine's points per game and the variance of one pair's points per game."""
    n = sum(counts)
    mean = sum(c * k / 4 for k, c in enumerate(counts)) / n
    return mean, sum(c * (k / 4 - mean) ** 2 for k, c in enumerate(counts)) / n


def sprt_bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


def sprt_llr(counts, elo0, elo1):
    """The arena's LLR on pairs, N (s1 - s0)(2 mean - s0 - s1) / (2 var); None without spread."""
    mean, var = mean_and_variance(counts)
    if var <= 0:
        return None
    s0, s1 = fraction_of_elo(elo0), fraction_of_elo(elo1)
    return sum(counts) * (s1 - s0) * (2 * mean - s0 - s1) / (2 * var)


def judge(counts, a):
    n = sum(counts)
    lines = [f"Ptnml(0-2): {counts} ({n} pairs)"]
    if n == 0:
        return lines, None
    mean, var = mean_and_variance(counts)
    if 0 < mean < 1 and var > 0:
        margin = Z95 * math.sqrt(var / n)
        low = elo_of_fraction(mean - margin) if mean - margin > 0 else float("nan")
        high = elo_of_fraction(mean + margin) if mean + margin < 1 else float("nan")
        los = 0.5 * math.erfc(-((mean - 0.5) / math.sqrt(var / n)) / math.sqrt(2))
        lines.append(f"Elo {elo_of_fraction(mean):+.1f} [{low:+.1f}, {high:+.1f}], LOS {100 * los:.1f}%")
    lower, upper = sprt_bounds(a.alpha, a.beta)
    verdict = None
    llr = sprt_llr(counts, a.elo0, a.elo1)
    if llr is not None:
        if n - counts[2] >= SPRT_MIN_DECISIVE_PAIRS:
            verdict = "H1 accepted" if llr >= upper else "H0 accepted" if llr <= lower else None
        lines.append(f"SPRT elo0 {a.elo0} elo1 {a.elo1}: LLR {llr:.3f} [{lower:.3f}, {upper:.3f}] "
                     + (verdict or "continue"))
    return lines, verdict


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("sources", nargs="+")
    p.add_argument("--elo0", type=float, default=0)
    p.add_argument("--elo1", type=float, default=25)
    p.add_argument("--alpha", type=float, default=0.05)
    p.add_argument("--beta", type=float, default=0.05)
    p.add_argument("--watch", action="store_true", help="repeat until a verdict, then stop --pid")
    p.add_argument("--pid", type=int)
    a = p.parse_args()
    while True:
        # The SPRT decides at its first crossing: a series played past it (a fixed-length run, or
        # runs pooled afterwards) is judged there, and the pooled figures are printed as well.
        counts = [0] * 5
        first = None
        for s in a.sources:
            for step in parse(s):
                counts = [x + y for x, y in zip(counts, step)]
                if first is None:
                    lines, verdict = judge(counts, a)
                    if verdict:
                        first = lines
        lines, verdict = judge(counts, a)
        print("\n".join(lines), flush=True)
        if first:
            print("the SPRT's verdict came at: " + " | ".join(first), flush=True)
        verdict = first
        if not a.watch:
            return
        if verdict:
            if a.pid:
                os.kill(a.pid, signal.SIGINT)
            return
        time.sleep(20)


if __name__ == "__main__":
    main()
