#!/usr/bin/env python3
"""pairs_sum.py must judge pairs exactly as the arena does (the figures pinned in stats_test.cpp),
read a run's games.txt by colour and winner, and give its verdict at the first crossing."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "arena", "pairs_sum.py")


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, check=True).stdout


def write_run(directory, lines):
    os.makedirs(directory)
    with open(os.path.join(directory, "games.txt"), "w") as f:
        f.write("".join(f"{n}\t{black}\t{white}\t{winner}\tfive\t0\t30\tx\n"
                        for n, (black, white, winner) in enumerate(lines, 1)))


class PairsSum(unittest.TestCase):
    def test_figures_are_the_arenas(self):
        out = run("3,10,20,12,5", "--elo1", "10")
        self.assertIn("Elo +20.9 [-28.9, +71.5], LOS 79.4%", out)
        self.assertIn("LLR 0.246 [-2.944, 2.944] continue", out)
        # One lost pair among 22 crosses H0's bound but is no verdict: fewer than 10 decisive pairs.
        self.assertIn("LLR -2.964 [-2.944, 2.944] continue", run("1,0,21,0,0"))

    def test_runs_read_by_colour_and_pooled_in_order(self):
        with tempfile.TemporaryDirectory() as tmp:
            # Engine 0 wins both games of a pair (as black, then as white), splits one, draws one
            # game of a third, and the last pair is incomplete.
            won = [("0", "1", "B"), ("1", "0", "W")]
            write_run(os.path.join(tmp, "a"), won + [("0", "1", "B"), ("1", "0", "B")]
                      + [("0", "1", "D"), ("1", "0", "W")] + [("0", "1", "B")])
            self.assertIn("Ptnml(0-2): [0, 0, 1, 1, 1] (3 pairs)", run(os.path.join(tmp, "a")))
            # Twelve won pairs cross H1 at the tenth decisive pair, where the verdict is given even
            # though lost pairs pooled after it bring the whole back under the bound.
            write_run(os.path.join(tmp, "b"), won * 12)
            out = run("0,0,40,0,0", os.path.join(tmp, "b"), "30,0,0,0,0")
            self.assertIn("Ptnml(0-2): [30, 0, 40, 0, 12] (82 pairs)", out)
            self.assertIn("H0 accepted", out.splitlines()[2])
            self.assertIn("verdict came at: Ptnml(0-2): [0, 0, 40, 0, 10] (50 pairs)", out)
            self.assertIn("H1 accepted", out.splitlines()[3])


if __name__ == "__main__":
    unittest.main()
