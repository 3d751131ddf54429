"""The tuning driver's own logic: parameter files as the engine reads them, the bounds and class
order of the evaluation weights, and the built-in table it writes into the source."""

import importlib.machinery
import os
import tempfile
import types
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DRIVER = os.path.join(ROOT, "tools", "tune", "zembrik-tune")
zt = types.ModuleType("zt")
zt.__file__ = DRIVER
importlib.machinery.SourceFileLoader("zt", DRIVER).exec_module(zt)
zt.TEXEL = os.environ.get("ZEMBRIK_TEXEL", zt.TEXEL)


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


if __name__ == "__main__":
    unittest.main()
