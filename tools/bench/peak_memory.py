#!/usr/bin/env python3
"""Peak resident memory of the engine after a long game.

Two engine processes play one game against each other on a 20x20 board (each sees the other's
moves as TURN), then both report their peak resident set (VmHWM) before END. With --max-memory
the managers' INFO max_memory is sent to both.

    tools/bench/peak_memory.py [--engine build/pbrain-zembrik] [--moves 200] [--budget 300]
                               [--max-memory BYTES]
"""
import argparse
import subprocess


def start(engine, size, budget, max_memory):
    p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                         bufsize=1)
    p.stdout.readline()
    send(p, f"START {size}")
    assert p.stdout.readline().strip() == "OK"
    send(p, f"INFO timeout_turn {budget}")
    if max_memory is not None:
        send(p, f"INFO max_memory {max_memory}")
    return p


def send(p, line):
    p.stdin.write(line + "\n")
    p.stdin.flush()


def move(p):
    while True:
        line = p.stdout.readline()
        if not line:
            raise RuntimeError("engine ended")
        if not line.startswith("MESSAGE"):
            if line.startswith("ERROR"):
                raise RuntimeError(line.strip())
            x, y = line.strip().split(",")
            return int(x), int(y)


def peak_kib(p):
    with open(f"/proc/{p.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--engine", default="build/pbrain-zembrik")
    ap.add_argument("--moves", type=int, default=200)
    ap.add_argument("--budget", type=int, default=300, help="timeout_turn in ms")
    ap.add_argument("--size", type=int, default=20)
    ap.add_argument("--max-memory", type=int)
    args = ap.parse_args()
    a = start(args.engine, args.size, args.budget, args.max_memory)
    b = start(args.engine, args.size, args.budget, args.max_memory)
    send(a, "BEGIN")
    last = move(a)
    taken = {last}
    players = [a, b]
    played = 1
    while played < min(args.moves, args.size * args.size):
        p = players[played % 2]
        send(p, f"TURN {last[0]},{last[1]}")
        last = move(p)
        if last in taken:
            raise RuntimeError(f"occupied point {last}")
        taken.add(last)
        played += 1
    peaks = [peak_kib(a), peak_kib(b)]
    for p in (a, b):
        send(p, "END")
        p.wait(timeout=10)
    print(f"{played} moves on {args.size}x{args.size}, {args.budget} ms per move, "
          f"max_memory {args.max_memory}: peak resident "
          f"{peaks[0] / 1024:.1f} MiB and {peaks[1] / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
