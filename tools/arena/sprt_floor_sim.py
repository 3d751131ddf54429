#!/usr/bin/env python3
"""How often the arena's SPRT on pairs errs when nearly every pair splits 1-1, with and without
its floor of decisive pairs. Pairs are drawn from a pentanomial with mass only on 0-2, 1-1 and
2-0 (no draws), the 1-1 share given, and the 2-0 share set so that the mean is the true Elo's.

  sprt_floor_sim.py [--runs 1500] [--seed 1]
Prints, for each true Elo and split share, the share of runs that accepted H1 and H0 and their
mean length in pairs, with floors of 0, 10 and 20 decisive pairs. elo0 0, elo1 25, alpha = beta
= 0.05, as the thread matches use.
"""
import argparse
import random

from pairs_sum import fraction_of_elo, sprt_bounds, sprt_llr

ELO0, ELO1, ALPHA, BETA = 0.0, 25.0, 0.05, 0.05
MAX_PAIRS = 5000


def run(p, floor, rng):
    lower, upper = sprt_bounds(ALPHA, BETA)
    cumulative = [sum(p[: i + 1]) for i in range(5)]
    counts = [0] * 5
    for n in range(1, MAX_PAIRS + 1):
        r = rng.random()
        counts[next(i for i in range(5) if r < cumulative[i])] += 1
        if n - counts[2] < floor:
            continue
        llr = sprt_llr(counts, ELO0, ELO1)
        if llr is None:
            continue
        if llr >= upper:
            return "H1", n
        if llr <= lower:
            return "H0", n
    return None, MAX_PAIRS


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=1500)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    for elo in (ELO1, ELO0, 2 * ELO1):
        for split in (0.8, 0.9, 0.95):
            won = fraction_of_elo(elo) - split / 2
            p = [1 - split - won, 0, split, 0, won]
            cells = []
            for floor in (0, 10, 20):
                results = [run(p, floor, rng) for _ in range(a.runs)]
                h1 = sum(v == "H1" for v, _ in results) / a.runs
                h0 = sum(v == "H0" for v, _ in results) / a.runs
                pairs = sum(n for _, n in results) / a.runs
                cells.append(f"floor {floor}: H1 {h1:.3f} H0 {h0:.3f} {pairs:.0f} pairs")
            print(f"true Elo {elo:+.0f}, {split:.0%} split: " + " | ".join(cells), flush=True)


if __name__ == "__main__":
    main()
