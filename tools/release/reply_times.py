#!/usr/bin/env python3
"""Reply-time percentiles per engine from the SGF records of a referee run.

Reads every game-*.sgf in the directory, takes each move's reply time (the "NN ms" comment the
referee writes) and the player's name (PB/PW), and prints per engine the count and the 50th, 90th,
99th percentile and maximum of the reply times in ms.

    tools/release/reply_times.py build-windows/soak
"""
import pathlib
import re
import sys

NAME = re.compile(r"P([BW])\[([^\]]*)\]")
MOVE = re.compile(r";([BW])\[[a-z]*\]C\[(\d+(?:\.\d+)?) ms")
PERCENTILES = (50, 90, 99)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    times = {}
    for path in sorted(pathlib.Path(sys.argv[1]).glob("game-*.sgf")):
        text = path.read_text()
        names = dict(NAME.findall(text))
        for colour, ms in MOVE.findall(text):
            times.setdefault(names.get(colour, colour), []).append(float(ms))
    for name, values in sorted(times.items()):
        shown = ", ".join(f"p{p} {percentile(values, p):.0f}" for p in PERCENTILES)
        print(f"{name}: {len(values)} replies, ms: {shown}, max {max(values):.0f}")


if __name__ == "__main__":
    main()
