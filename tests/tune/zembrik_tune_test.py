"""The tuning driver's own logic: parameter files as the engine reads them, the bounds and class
order of the evaluation weights, the built-in table it writes into the source, and the matches
it has the referee play, whose failures must never pass for a result."""

import importlib.machinery
import json
import os
import subprocess
import sys
import tempfile
import types
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DRIVER = os.path.join(ROOT, "tools", "tune", "zembrik-tune")
zt = types.ModuleType("zt")
zt.__file__ = DRIVER
importlib.machinery.SourceFileLoader("zt", DRIVER).exec_module(zt)
zt.TEXEL = os.environ.get("ZEMBRIK_TEXEL", zt.TEXEL)
# Three stones near the centre of a 15x15 board; "7,7" is off a 7x7 board.
OPENINGS_15 = "7,7 8,8 6,8\n7,6 8,7 9,9\n"


def tune(*arguments):
    """Runs the driver as a user does; returns the finished process."""
    return subprocess.run([sys.executable, DRIVER] + list(arguments), capture_output=True,
                          text=True, timeout=600)


class Args:
    def __init__(self, **kw):
        self.__dict__.update(kw)


class ParameterFiles(unittest.TestCase):
    def test_round_trip_keeps_every_entry_and_the_threat_unit(self):
        values = zt.builtin_params()
        values[20] = 1.25
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "p.txt")
            zt.write_params(path, values, "a comment\non two lines")
            self.assertEqual(zt.read_params(path), values)
            with open(path) as f:
                numbers = [float(x) for line in f if not line.startswith("#") for x in line.split()]
            self.assertEqual(numbers[156], values[156] - zt.THREAT_UNIT)

    def test_projection_keeps_bounds_ties_and_class_order(self):
        values = zt.builtin_params()
        for k, p in enumerate(zt.fitted_eval_pairs()):
            values[p] = 200.0 if k % 3 == 0 else -5.0
        zt.project_eval(values)
        builtin = zt.builtin_params()
        for p in zt.fitted_eval_pairs():
            self.assertTrue(zt.MIN_FITTED_WEIGHT <= values[p] <= zt.MAX_FITTED_WEIGHT, p)
            if zt.tied_pair(p):
                self.assertEqual(values[92 + p], values[p])
        for low, high in zt.class_order():
            self.assertLessEqual(values[low], values[high], (low, high))
        untouched = set(range(zt.PARAM_COUNT)) - set(zt.fitted_eval_pairs()) - {
            92 + p for p in zt.fitted_eval_pairs() if zt.tied_pair(p)}
        for e in untouched:
            self.assertEqual(values[e], builtin[e], e)


class Emit(unittest.TestCase):
    def test_the_built_in_table_is_what_emit_writes_for_it(self):
        with tempfile.TemporaryDirectory() as d:
            params, header = os.path.join(d, "p.txt"), os.path.join(d, "t.h")
            zt.write_params(params, zt.builtin_params(), "built-in")
            self.assertEqual(zt.cmd_emit(Args(params=params, out=header)), 0)
            with open(header) as f:
                written = [l for l in f if l.startswith("    {")]
            with open(os.path.join(ROOT, "src", "protocol", "tuned_weights.h")) as f:
                shipped = [l for l in f if l.startswith("    {")]
            self.assertEqual(written, shipped)

    def test_a_fixed_entry_is_refused(self):
        values = zt.builtin_params()
        values[370] = 5.0  # threeCost is fixed
        with tempfile.TemporaryDirectory() as d:
            params = os.path.join(d, "p.txt")
            zt.write_params(params, values, "bad")
            self.assertEqual(zt.cmd_emit(Args(params=params, out=os.path.join(d, "t.h"))), 1)


class LearnedTables(unittest.TestCase):
    def test_shard_takes_k_of_n_and_refuses_the_rest(self):
        self.assertEqual(zt.parse_shard("2/4"), (2, 4))
        for bad in ("0/3", "5/4", "x", "1/", "1/2/3"):
            with self.assertRaises(Exception, msg=bad):
                zt.parse_shard(bad)

    def test_export_writes_every_table_quantised_and_clipped(self):
        with tempfile.TemporaryDirectory() as d:
            fit = os.path.join(d, "fit.txt")
            with open(fit, "w") as f:
                f.write("# a header line\n")
                for rs in range(zt.LEARNED_RULE_SETS):
                    f.write(f"eval_bias {rs} {0.5 * (rs + 1)}\n")
                    for name in zt.LEARNED_TABLES:
                        values = [0.0] * zt.LEARNED_COMBOS
                        values[1] = 1.25 if name.startswith("eval") else 0.002
                        values[2] = 1e9  # clipped to the int16 range
                        f.write(f"{name} {rs} " + " ".join(str(v) for v in values) + "\n")
            out = os.path.join(d, "tables.cpp")
            self.assertEqual(zt.cmd_learn_export(Args(fit=fit, out=out)), 0)
            text = open(out).read()
            self.assertIn("// a header line", text)
            self.assertIn("{8, 16},", text)  # the biases in sixteenths
            self.assertIn("0, 20, 32767,", text)  # 1.25 in sixteenths, then the clip
            self.assertIn("0, 2, 32767,", text)  # 0.002 in thousandths
            # A table of the wrong length is refused.
            with open(fit, "a") as f:
                f.write("order_own 0 1 2 3\n")
            with self.assertRaises(zt.TuneError):
                zt.cmd_learn_export(Args(fit=fit, out=out))


class StaleResults(unittest.TestCase):
    """A series the referee refuses or cannot finish ends the command with an error; no result
    of an earlier run stands in for it."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.openings = os.path.join(self.dir.name, "openings.txt")
        with open(self.openings, "w") as f:
            f.write(OPENINGS_15)
        self.params = os.path.join(self.dir.name, "p.txt")
        zt.write_params(self.params, zt.builtin_params(), "built-in")

    def test_a_refused_match_fails_after_a_good_one(self):
        out = os.path.join(self.dir.name, "m")
        common = ["match", self.params, "--rule", "0", "--nodes", "300", "--games", "4",
                  "--openings", self.openings, "--out", out]
        good = tune(*common)
        self.assertEqual(good.returncode, 0, good.stderr)
        self.assertIn("Ptnml(0-2)", good.stdout)
        bad = tune(*common, "--size", "7")
        self.assertNotEqual(bad.returncode, 0, bad.stdout)
        self.assertIn("the referee refused the series", bad.stderr)
        self.assertIn("off the board", bad.stderr)
        self.assertNotIn("W-L-D", bad.stdout)
        # Each run played in a directory of its own.
        self.assertEqual(sorted(os.listdir(out)), ["match-1", "match-2"])

    def test_a_failed_spsa_step_does_not_reuse_the_last_score(self):
        good, off_board = (os.path.join(self.dir.name, n) for n in ("good.txt", "off.txt"))
        with open(good, "w") as f:
            f.write("4,4 5,5 3,5\n")
        with open(off_board, "w") as f:
            f.write("9,9 10,10 8,10\n")
        out = os.path.join(self.dir.name, "spsa")
        # The steps take the two sets in turn: the second step's opening is off a 10x10 board.
        run = tune("spsa", "--size", "10", "--nodes", "200", "--pairs", "1", "--iterations", "3",
                   "--openings", "0:" + good, "--openings", "0:" + off_board, "--out", out)
        self.assertNotEqual(run.returncode, 0, run.stdout)
        self.assertIn("step 2: the referee refused the series", run.stderr)
        self.assertNotIn("step 2/3", run.stdout)
        with open(os.path.join(out, "spsa-checkpoint.json")) as f:
            self.assertEqual(json.load(f)["step"], 1)


class SpsaResume(unittest.TestCase):
    def test_a_run_in_two_parts_ends_where_an_unbroken_one_does(self):
        with tempfile.TemporaryDirectory() as d:
            openings = os.path.join(d, "o.txt")
            with open(openings, "w") as f:
                f.write("4,4 5,5 3,5\n4,4 4,5 5,3\n3,3 4,5 5,4\n")
            common = ["spsa", "--size", "9", "--nodes", "200", "--pairs", "1", "--groups", "order",
                      "--iterations", "3", "--openings", "0:" + openings]
            whole = tune(*common, "--out", os.path.join(d, "whole"))
            self.assertEqual(whole.returncode, 0, whole.stderr)
            part = os.path.join(d, "part")
            first = tune(*common, "--steps", "1", "--out", part)
            self.assertEqual(first.returncode, 0, first.stderr)
            again = tune(*common, "--out", part)
            self.assertNotEqual(again.returncode, 0)
            self.assertIn("--resume it", again.stderr)
            rest = tune(*common, "--resume", "--out", part)
            self.assertEqual(rest.returncode, 0, rest.stderr)
            self.assertIn("step 3/3", rest.stdout)
            self.assertNotIn("step 1/3", rest.stdout)
            for name in ("spsa-params.txt", "spsa.log"):
                with open(os.path.join(d, "whole", name)) as a, open(os.path.join(part, name)) as b:
                    self.assertEqual(a.read(), b.read(), name)


if __name__ == "__main__":
    unittest.main()
