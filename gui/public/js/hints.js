// The engine's best moves as the board ranks them: only moves searched to the same depth are
// ranked together, the engine's own choice comes first, and a value the search gave only as a
// bound is kept as one.

import { STRONG_SEARCH, UNMEASURED_WIN, fromEngine } from './evaluation.js';
import { sameMove } from './rules.js';

// The score a think settled on (board scale, from the view of its side to move), or null: a win
// by fours, else the summary's, else the last completed iteration's.
export function finalScore(report, search) {
  if (report.won) return UNMEASURED_WIN;
  if (report.summary) return fromEngine(report.summary.score, search);
  const last = report.pvs[report.pvs.length - 1];
  return last ? fromEngine(last.score, search) : null;
}

// The newest variation a think gave for a move: its line among the several best, else a
// principal variation that starts with it, else the move alone.
function variationOf(report, move) {
  let found = null;
  for (const line of [...(report.multipvs ?? [])].reverse()) {
    if (sameMove(line.moves[0], move)) { found = line; break; }
  }
  if (!found) {
    for (const line of [...report.pvs].reverse()) {
      if (line.moves.length && sameMove(line.moves[0], move)) { found = line; break; }
    }
  }
  return found ? found.moves : [{ x: move.x, y: move.y }];
}

// Hints from a think's report: [{ x, y, score, bound (null, or 'upper': the move is worth at
// most this), depth, pv }], the best first.
//
// The list the engine gives beside its move holds, for each move, the score and depth of the
// last iteration that changed it; moves the search dropped early keep an old, shallow score.
// Only the moves of the deepest iteration in the list are ranked. The stronger search searches
// each of its best moves exactly; the classic one searches the moves after its best against a
// raised bound, so their scores are upper bounds, and its own choice (the move it plays, at the
// summary's score) leads the list.
export function rankHints(report, search) {
  const { move } = report;
  const searched = report.summary?.depth ?? report.pvs[report.pvs.length - 1]?.depth ?? 0;
  const chosen = { x: move.x, y: move.y, score: finalScore(report, search), bound: null, depth: searched, pv: variationOf(report, move) };
  if (report.won || !report.nbest.length) return [chosen];
  const deepest = Math.max(...report.nbest.map((e) => e.depth));
  const ranked = report.nbest.filter((e) => e.depth === deepest);
  const entry = (e, bound) => ({
    x: e.x, y: e.y, score: fromEngine(e.score, search), bound, depth: e.depth, pv: variationOf(report, e),
  });
  if (search === STRONG_SEARCH) return ranked.map((e) => entry(e, null));
  const own = ranked.find((e) => sameMove(e, move));
  if (own) chosen.depth = own.depth;
  return [chosen, ...ranked.filter((e) => !sameMove(e, move)).map((e) => entry(e, 'upper'))];
}

// Hints while a search for several best moves goes on: its MULTIPV lines, one batch per
// completed depth. add() takes a line and returns the hints of a batch once it is complete (all
// `count` ranks, or the next depth begun: fewer moves than asked for); finish() completes the
// batch under way.
export class MultiPVBatches {
  constructor(count, search) {
    this.count = count;
    this.search = search;
    this.batch = [];
  }

  add(line) {
    let ready = null;
    const last = this.batch[this.batch.length - 1];
    if (last && (line.depth !== last.depth || line.rank <= last.rank)) ready = this.finish();
    this.batch.push(line);
    if (line.rank >= this.count) ready = this.finish();
    return ready;
  }

  finish() {
    const batch = this.batch;
    this.batch = [];
    if (!batch.length) return null;
    return batch.sort((a, b) => a.rank - b.rank).map((l) => ({
      x: l.moves[0].x, y: l.moves[0].y, score: fromEngine(l.score, this.search), bound: null, depth: l.depth, pv: l.moves,
    }));
  }
}
