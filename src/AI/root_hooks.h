#pragma once
// What the root of the alpha-beta search reports as it goes, for a board GUI to draw. Set by the
// move decision before a search; called on the main search thread only, never by a helper. A
// null member reports nothing (the default), so a search without a watcher pays one test per
// root move.

struct RootHooks {
  // The root starts searching window point `move`.
  void (*moveStarted)(int move) = nullptr;
  // The root finished `move` with `score` (a bound unless `best`); `best`: it is the new best.
  void (*moveDone)(int move, int score, bool best) = nullptr;
};

extern RootHooks rootHooks;
