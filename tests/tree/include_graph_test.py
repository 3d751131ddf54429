#!/usr/bin/env python3
"""The source tree's dependencies point one way: no two units (a header and its .cpp) under src/
include each other, directly or around a longer cycle.

engine_state.h gathers every subsystem's state record into the one process-wide record; an
implementation file that reads that record is not a dependency of its unit's interface, so the
edges from .cpp files to engine_state are left out. No header may include engine_state.h.

Run it alone (python3 tests/tree/include_graph_test.py [SRC]) to print any cycle it finds."""
import os
import re
import sys
import tempfile
import unittest

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
STATE_RECORD = "engine_state"


def unit_of(path):
    return os.path.splitext(path)[0]


def read_tree(src):
    """Every .h and .cpp under src, relative to it, with the quoted includes that name a file of
    the tree (from src/ or from the including file's folder)."""
    files = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    files[path] = [m.group(1) for line in f if (m := INCLUDE.match(line))]
    resolved = {}
    for path, includes in files.items():
        here = os.path.dirname(path)
        targets = []
        for inc in includes:
            local = os.path.normpath(os.path.join(here, inc)).replace(os.sep, "/")
            if inc in files:
                targets.append(inc)
            elif local in files:
                targets.append(local)
        resolved[path] = targets
    return resolved


def problems(src):
    """Headers that include the state record, then every cycle of units (each as a list)."""
    files = read_tree(src)
    found = [f"{path} includes {STATE_RECORD}.h" for path, targets in sorted(files.items())
             if path.endswith(".h") and unit_of(path) != STATE_RECORD
             and f"{STATE_RECORD}.h" in targets]
    graph = {}
    for path, targets in files.items():
        for target in targets:
            a, b = unit_of(path), unit_of(target)
            if a == b or (b == STATE_RECORD and path.endswith(".cpp")):
                continue
            graph.setdefault(a, set()).add(b)
            graph.setdefault(b, set())
    # Strongly connected components (Tarjan); any component of two units or more is a cycle.
    index, low, stack, on_stack, order = {}, {}, [], set(), [0]

    def visit(v):
        index[v] = low[v] = order[0]
        order[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append("cycle: " + " <-> ".join(sorted(component)))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


class IncludeGraph(unittest.TestCase):
    def test_the_tree_has_no_cycle(self):
        self.assertEqual(problems(SRC), [])

    def test_cycles_and_state_record_includes_are_found(self):
        # A planted tree: a pair through a .cpp, a three-unit cycle, a header that includes the
        # state record, and a .cpp that reads it (allowed).
        tree = {
            "a/x.h": '#include "a/y.h"\n', "a/y.h": "", "a/y.cpp": '#include "a/x.h"\n',
            "p.h": '#include "q.h"\n', "q.h": '#include "r.h"\n', "r.h": '#include "p.h"\n',
            "engine_state.h": '#include "a/y.h"\n', "s.h": '#include "engine_state.h"\n',
            "t.h": "", "t.cpp": '#include "engine_state.h"\n#include "t.h"\n',
        }
        with tempfile.TemporaryDirectory() as src:
            for path, text in tree.items():
                os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(src, path), "w") as f:
                    f.write(text)
            self.assertEqual(sorted(problems(src)),
                             ["cycle: a/x <-> a/y", "cycle: p <-> q <-> r", "s.h includes engine_state.h"])


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        report = problems(sys.argv[1])
        print("\n".join(report) or "no cycle")
        sys.exit(1 if report else 0)
    unittest.main()
