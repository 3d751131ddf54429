#!/usr/bin/env python3
"""The share of the turn each engine of a referee run used, from the SGF records.

Reads every game-*.sgf in the directory: the turn limit (the "timeout_turn N ms" of the record's
comment) and each move's reply time (the "NN ms" comment the referee writes; opening moves have
none). Prints per engine: replies, the mean share of the turn over all replies and over those
that searched (a reply under a tenth of the turn is a move played at once: a five, a forced
answer, a proven result), and the 50th, 90th and 99th percentile and the maximum in ms.

    tools/arena/budget_share.py DIR
"""
import pathlib
import re
import sys

NAME = re.compile(r"P([BW])\[([^\]]*)\]")
TURN = re.compile(r"timeout_turn (\d+) ms")
MOVE = re.compile(r";([BW])\[[a-z]*\]C\[(\d+(?:\.\d+)?) ms")
AT_ONCE_SHARE = 0.1


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def shares(directory):
    """{engine: [(ms, turn ms), ...]} over the records of a run."""
    replies = {}
    for path in sorted(pathlib.Path(directory).glob("game-*.sgf")):
        text = path.read_text()
        turn = TURN.search(text)
        if not turn:
            continue
        names = dict(NAME.findall(text))
        for colour, ms in MOVE.findall(text):
            replies.setdefault(names.get(colour, colour), []).append((float(ms), int(turn.group(1))))
    return replies


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, values in sorted(shares(sys.argv[1]).items()):
        all_shares = [ms / turn for ms, turn in values]
        searched = [s for s in all_shares if s >= AT_ONCE_SHARE]
        times = [ms for ms, _ in values]
        mean = sum(all_shares) / len(all_shares)
        mean_searched = sum(searched) / len(searched) if searched else 0.0
        print(f"{name}: {len(values)} replies, share of the turn {100 * mean:.0f}% "
              f"({100 * mean_searched:.0f}% over the {len(searched)} that searched), ms: "
              f"p50 {percentile(times, 50):.0f}, p90 {percentile(times, 90):.0f}, "
              f"p99 {percentile(times, 99):.0f}, max {max(times):.0f}")


if __name__ == "__main__":
    main()
