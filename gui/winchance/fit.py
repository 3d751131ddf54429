#!/usr/bin/env python3
"""Fits the board's win-chance curve to the engine's own games.

Reads the referee's output directories written by selfplay.sh: each game's SGF record (its
result) and each engine's dialogue log (the summary line of every move it made, with the
Evaluation the search settled on, from the view of the side that moved). Every undecided
evaluation is paired with the game's result for that side: 1 for a win, 0 for a loss, 1/2 for a
draw. The scale s of P(win) = 1 / (1 + exp(-score / s)) is then chosen by maximum likelihood.
The engine against itself at a node limit plays an opening the same way with either colour
swap, so a game whose moves were already seen is counted once.

Prints the fit, with a table of observed against predicted results by score band, which
fit.txt keeps. Usage: gui/winchance/fit.py DIR [DIR ...]
"""

import math
import pathlib
import re
import sys

DECIDED_SCORE = 15000
SUMMARY = re.compile(r"^< MESSAGE Nodes=\d+, .*Evaluation=(-?\d+)")
RESULT = re.compile(r"RE\[([BW]\+|0)")
MOVE = re.compile(r";\s*[BW]\[([a-t]{2})\]")
LOG_NAME = re.compile(r"^(game-\d+)-(black|white)-.*\.log$")
BANDS = [-1000, -400, -200, -100, -50, -20, 20, 50, 100, 200, 400, 1000]
# The search interval of the scale and the golden-section steps that narrow it.
SCALE_RANGE = (5.0, 5000.0)
STEPS = 80


def samples(directory, seen):
    """(score, outcome) pairs of the games of one output directory not in `seen` (the move
    sequences met so far, which it extends), and their number."""
    pairs = []
    games = 0
    for sgf in sorted(directory.glob("game-*.sgf")):
        record = sgf.read_text()
        found = RESULT.search(record)
        moves = tuple(MOVE.findall(record))
        if not found or moves in seen:
            continue
        seen.add(moves)
        games += 1
        winner = {"B+": "black", "W+": "white", "0": None}[found.group(1)]
        for log in directory.glob(f"{sgf.stem}-*.log"):
            colour = LOG_NAME.match(log.name).group(2)
            outcome = 0.5 if winner is None else float(winner == colour)
            for line in log.read_text().splitlines():
                m = SUMMARY.match(line)
                if m and abs(int(m.group(1))) < DECIDED_SCORE:
                    pairs.append((int(m.group(1)), outcome))
    return pairs, games


def log_likelihood(pairs, scale):
    total = 0.0
    for score, outcome in pairs:
        p = 1.0 / (1.0 + math.exp(-score / scale))
        p = min(max(p, 1e-12), 1.0 - 1e-12)
        total += outcome * math.log(p) + (1.0 - outcome) * math.log(1.0 - p)
    return total


def best_scale(pairs):
    """Golden-section search for the scale of highest likelihood (the likelihood has one peak)."""
    low, high = SCALE_RANGE
    ratio = (math.sqrt(5) - 1) / 2
    for _ in range(STEPS):
        a = high - ratio * (high - low)
        b = low + ratio * (high - low)
        if log_likelihood(pairs, a) < log_likelihood(pairs, b):
            low = a
        else:
            high = b
    return (low + high) / 2


def main(directories):
    pairs = []
    games = 0
    seen = set()
    for name in directories:
        found, count = samples(pathlib.Path(name), seen)
        pairs += found
        games += count
    if not pairs:
        sys.exit("no evaluations found")
    scale = best_scale(pairs)
    print(f"distinct games {games}, evaluations {len(pairs)} (decided scores left out)")
    print(f"fit: P(win) = 1 / (1 + exp(-score / {scale:.1f}))")
    print("score band        positions  observed  predicted")
    edges = [-math.inf] + BANDS + [math.inf]
    for low, high in zip(edges, edges[1:]):
        band = [(s, o) for s, o in pairs if low <= s < high]
        if not band:
            continue
        observed = sum(o for _, o in band) / len(band)
        predicted = sum(1 / (1 + math.exp(-s / scale)) for s, _ in band) / len(band)
        print(f"[{low:>6}, {high:>6})  {len(band):>9}  {observed:8.3f}  {predicted:9.3f}")


if __name__ == "__main__":
    main(sys.argv[1:] or ["build/winchance/free", "build/winchance/renju"])
