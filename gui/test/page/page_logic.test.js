// The page's own game logic: judging moves, reading engine lines, game records.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  CLASSIC_SEARCH, STRONG_SEARCH, UNMEASURED_WIN, afterBestMove, boundFor, evaluationText, fromEngine, markText,
  readScore, scoreFor, summaryText,
} from '../../public/js/evaluation.js';
import { MultiPVBatches, rankHints } from '../../public/js/hints.js';
import { judgeLast, resultText, sgfResult } from '../../public/js/outcome.js';
import {
  newReport, parseForbid, parseMove, parseMultiPV, parseNBest, parsePV, parseProgress, parseSummary, readThinkLine,
} from '../../public/js/protocol.js';
import { parseMoveList, parseSGF, toMoveList, toSGF } from '../../public/js/record.js';
import { worstMoves } from '../../public/js/review.js';
import { BLACK, EXACT, FREE, RENJU, WHITE, gridOf, judgeMove } from '../../public/js/rules.js';

// A 15-board with the given Black (1) and White (2) stones.
function grid(black, white = []) {
  const cells = new Uint8Array(15 * 15);
  for (const [x, y] of black) cells[y * 15 + x] = 1;
  for (const [x, y] of white) cells[y * 15 + x] = 2;
  return cells;
}

const row = (y, ...xs) => xs.map((x) => [x, y]);

test('judging the stone just played under each rule', () => {
  // [name, rule, Black's stones, the stone judged, expected kind]
  const cases = [
    ['five, free', FREE, row(7, 3, 4, 5, 7), [6, 7], 'five'],
    ['six, free', FREE, row(7, 3, 4, 5, 7, 8), [6, 7], 'five'],
    ['six, exactly five', EXACT, row(7, 3, 4, 5, 7, 8), [6, 7], null],
    ['six for Black, Renju', RENJU, row(7, 3, 4, 5, 7, 8), [6, 7], 'overline'],
    ['five beside a six for Black, Renju', RENJU,
      [...row(7, 3, 4, 5, 7, 8), [6, 3], [6, 4], [6, 5], [6, 6]], [6, 7], 'five'],
    ['four', FREE, row(7, 3, 4, 5), [6, 7], null],
    ['diagonal five', FREE, [[2, 2], [3, 3], [4, 4], [5, 5]], [6, 6], 'five'],
    ['anti-diagonal five at the edge', FREE, [[0, 4], [1, 3], [2, 2], [3, 1]], [4, 0], 'five'],
  ];
  for (const [name, rule, black, [x, y], expected] of cases) {
    assert.equal(judgeMove(grid([...black, [x, y]]), 15, rule, x, y)?.kind ?? null, expected, name);
  }
  // White may make six under Renju; the winning line holds every stone of the run.
  const verdict = judgeMove(grid([], row(7, 3, 4, 5, 6, 7, 8)), 15, RENJU, 6, 7);
  assert.equal(verdict.kind, 'five');
  assert.equal(verdict.line.length, 6);
  // A stone of the other colour breaks the run.
  assert.equal(judgeMove(grid(row(7, 3, 4, 6, 7, 8), [[5, 7]]), 15, FREE, 6, 7), null);
});

test('the game record gives the colours by move order', () => {
  const cells = gridOf([{ x: 1, y: 2 }, { x: 3, y: 4 }, { x: 0, y: 0 }], 15);
  assert.deepEqual([cells[2 * 15 + 1], cells[4 * 15 + 3], cells[0]], [1, 2, 1]);
});

test('reading the engine lines', () => {
  assert.deepEqual(parseMove('7,12'), { x: 7, y: 12 });
  assert.equal(parseMove('MESSAGE 7,12'), null);
  assert.deepEqual(parseProgress('MESSAGE  7;(07,12)    -123 ----------      456'),
    { depth: 7, x: 7, y: 12, score: -123, ms: 456 });
  assert.deepEqual(parseProgress('MESSAGE 12;(-1,00)       0 ----------        3'),
    { depth: 12, x: -1, y: 0, score: 0, ms: 3 });
  assert.equal(parseProgress('MESSAGE Expected time=900ms'), null);
  assert.deepEqual(parseSummary('MESSAGE Nodes=12345, Time=250ms, speed=49380, depth=1-9, Evaluation=-40'),
    { nodes: 12345, ms: 250, speed: 49380, depth: 1, deepest: 9, score: -40 });
  // Unfilled places of the list carry no move and are left out.
  assert.deepEqual(parseNBest('ZBNBESTRESULT 7,7,30,5;8,6,-2,5;-1,0,-20000,0;'),
    [{ x: 7, y: 7, score: 30, depth: 5 }, { x: 8, y: 6, score: -2, depth: 5 }]);
  assert.deepEqual(parsePV('MESSAGE PV 9 -35 7,7 8,8 10,12'),
    { depth: 9, score: -35, moves: [{ x: 7, y: 7 }, { x: 8, y: 8 }, { x: 10, y: 12 }] });
  assert.deepEqual(parsePV('MESSAGE PV 1 19999 3,4'), { depth: 1, score: 19999, moves: [{ x: 3, y: 4 }] });
  assert.equal(parsePV('MESSAGE PV 9 -35 7,7 8,'), null);
  assert.equal(parsePV('MESSAGE  7;(07,12)    -123 ----------      456'), null);
  assert.deepEqual(parseMultiPV('MESSAGE MULTIPV 2 9 -14 8,6 7,7'),
    { rank: 2, depth: 9, score: -14, moves: [{ x: 8, y: 6 }, { x: 7, y: 7 }] });
  assert.equal(parseMultiPV('MESSAGE MULTIPV 2 9 -14'), null);
  assert.deepEqual(parseForbid('FORBID 07051914.'), [{ x: 7, y: 5 }, { x: 19, y: 14 }]);
  assert.deepEqual(parseForbid('FORBID .'), []);
  assert.equal(parseForbid('FORBID 0705'), null);
});

test('move lists and SGF records read back what they write', () => {
  const moves = [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 0, y: 14 }, { x: 19, y: 0 }];
  const text = toMoveList(moves.slice(0, 3), 15);
  assert.equal(text, 'h8 i9 a1');
  assert.deepEqual(parseMoveList(text, 15), moves.slice(0, 3));
  assert.deepEqual(parseMoveList('h8i9a1', 15), moves.slice(0, 3));
  assert.deepEqual(parseMoveList('7,7 8,6\n0,14', 15), moves.slice(0, 3));
  const sgf = toSGF(moves, { size: 20, rule: RENJU, black: 'Zembrik', white: 'Player', result: 'B+' });
  assert.deepEqual(parseSGF(sgf), { size: 20, rule: RENJU, moves, setup: 0 });
  // Another program's record: properties in any order, a variation after the main line.
  assert.deepEqual(parseSGF('(;FF[4]GM[4]SZ[15];B[hh];W[ig](;B[ii])(;B[jj]))').moves,
    [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 8, y: 8 }]);
});

test('records that cannot be loaded say why', () => {
  const bad = [
    [() => parseMoveList('h8 h8', 15), /twice/],
    [() => parseMoveList('h8 p1', 15), /off the 15x15 board/],
    [() => parseMoveList('h8 hello', 15), /not a list/],
    [() => parseMoveList('7,7 15,0', 15), /off the/],
    [() => parseSGF('(;SZ[15];W[hh])'), /alternate/],
    [() => parseSGF('(;GM[1]SZ[19];B[dd])'), /not a Gomoku record \(GM\[1\]\)/],
    [() => parseSGF('(;SZ[15]AB[hh]AW[ii][jj])'), /setup stones \(1 black, 2 white\)/],
    [() => parseSGF('(;SZ[15]AB[hh][ii]AW[jj];B[kk])'), /alternate/],
    [() => parseSGF('(;SZ[25];B[hh])'), /size/],
    [() => parseSGF('h8'), /not an SGF/],
  ];
  for (const [load, reason] of bad) assert.throws(load, reason);
});

test('setup stones of an SGF record become the first moves, Black\'s and White\'s in turn', () => {
  const game = parseSGF('(;GM[4]FF[4]SZ[15]AB[hh][ii]\nAW[hi];W[jj];B[kk])');
  assert.deepEqual(game.moves, [{ x: 7, y: 7 }, { x: 7, y: 8 }, { x: 8, y: 8 }, { x: 9, y: 9 }, { x: 10, y: 10 }]);
  assert.equal(game.setup, 3);
});

test('scores read from one side: a count to the five only where the search proved one, no result for sentinels', () => {
  // [engine score from the view of the side it is read for, search, text, mark]
  const cases = [
    [0, STRONG_SEARCH, '50%', '50%'],
    [19999, STRONG_SEARCH, 'win in 1', 'W1'], // the side to move's next stone makes five
    [-19998, STRONG_SEARCH, 'loss in 1', 'L1'], // the opponent's next stone does
    [19995, STRONG_SEARCH, 'win in 3', 'W3'],
    [-19996, STRONG_SEARCH, 'loss in 2', 'L2'],
    // The classic search's decided scores count plies to a won shape, not to the five.
    [-19998, CLASSIC_SEARCH, 'losing', 'L'],
    [19983, CLASSIC_SEARCH, 'winning', 'W'],
    [14999, CLASSIC_SEARCH, '100%', '100%'],
    // No move left to search, a search cut short, a child's "no move" seen from above.
    [-20001, CLASSIC_SEARCH, '–', '?'],
    [-20001, STRONG_SEARCH, '–', '?'],
    [-20000, STRONG_SEARCH, '–', '?'],
    [20001, CLASSIC_SEARCH, '–', '?'],
  ];
  for (const [score, search, text, mark] of cases) {
    const read = fromEngine(score, search);
    assert.equal(evaluationText(read), text, `${score} search ${search}`);
    assert.equal(markText(read), mark, `${score} search ${search}`);
  }
  // A bound reads as one, turned round with the view; a loss at most is a loss.
  assert.equal(evaluationText(9, 'upper'), '≤ 65%');
  assert.equal(evaluationText(scoreFor(9, BLACK, WHITE), boundFor('upper', BLACK, WHITE)), '≥ 35%');
  assert.equal(markText(9, 'upper'), '≤65%');
  assert.equal(evaluationText(-UNMEASURED_WIN, 'upper'), 'losing');
  assert.equal(evaluationText(UNMEASURED_WIN, 'upper'), '≤ win');
  // The chance rises with the score, evenly on both sides, and stays short of certain.
  const chances = [-400, -40, -4, 0, 4, 40, 400].map((s) => readScore(s).chance);
  for (let i = 1; i < chances.length; ++i) assert.ok(chances[i] > chances[i - 1]);
  assert.ok(Math.abs(readScore(40).chance + readScore(-40).chance - 1) < 1e-12);
  assert.ok(readScore(14999).chance <= 1 && readScore(14999).decided === null);
  // White to move at +30 is Black's -30; the opponent's view one ply on is the same game.
  assert.equal(scoreFor(30, WHITE, BLACK), -30);
  assert.equal(scoreFor(30, BLACK, BLACK), 30);
  assert.equal(evaluationText(scoreFor(fromEngine(-20001, STRONG_SEARCH), WHITE, BLACK)), '–');
  assert.equal(evaluationText(afterBestMove(20000 - 5)), 'loss in 2');
  assert.equal(evaluationText(afterBestMove(-(20000 - 4))), 'win in 2');
  assert.equal(evaluationText(afterBestMove(UNMEASURED_WIN)), 'losing');
  assert.equal(afterBestMove(25), -25);
});

test('the search summary: an answer given at once has no speed', () => {
  const summary = (line) => summaryText(parseSummary(line));
  assert.equal(summary('MESSAGE Nodes=1, Time=0ms, speed=0, depth=1-0, Evaluation=19938'),
    'Last search: depth 1, 1 node, answered at once');
  assert.equal(summary('MESSAGE Nodes=123456, Time=2500ms, speed=49382, depth=9-14, Evaluation=-40'),
    'Last search: depth 9-14, 123,456 nodes, 49k nodes/s, 2.5 s');
});

// A think's report from the engine's lines, its move last.
function think(lines) {
  const report = newReport();
  for (const line of lines.slice(0, -1)) readThinkLine(report, line);
  return { move: parseMove(lines[lines.length - 1]), ...report };
}

const shown = (hints) => hints.map((h) => [`${h.x},${h.y}`, evaluationText(h.score, h.bound), h.depth]);

test('hints of the classic search: only its deepest iteration ranked, its move first, the rest as bounds', () => {
  // Renju, "h8 a1 i8 o1 j9 a15 j10 o15": four moves kept their depth-1 scores from an early
  // iteration; the move the engine chose was searched to depth 25.
  const renju = think([
    'MESSAGE  25;(06,07)   19938 ----------      412',
    'MESSAGE PV 25 19938 6,7 5,6 8,9',
    'ZBNBESTRESULT 7,8,19983,1;8,6,19982,1;9,4,19979,1;10,5,19978,1;6,7,19938,25;',
    'MESSAGE Nodes=80000, Time=412ms, speed=194174, depth=25-31, Evaluation=19938',
    '6,7',
  ]);
  assert.deepEqual(shown(rankHints(renju, CLASSIC_SEARCH)), [['6,7', 'winning', 25]]);
  assert.deepEqual(rankHints(renju, CLASSIC_SEARCH)[0].pv, [{ x: 6, y: 7 }, { x: 5, y: 6 }, { x: 8, y: 9 }]);
  // "h8 f8 g9 f10 f9 h9": the moves after the best are searched against a raised bound; a move
  // of an older iteration (depth 8) is not ranked with them; an unfilled place is skipped.
  const bounds = think([
    'MESSAGE Er... something this board does not read',
    'ZBNBESTRESULT 9,6,4,8;6,7,12,9;4,6,10,9;4,5,10,9;-1,0,-20000,0;',
    'MESSAGE Nodes=5000, Time=900ms, speed=5555, depth=9-12, Evaluation=12',
    '6,7',
  ]);
  assert.deepEqual(shown(rankHints(bounds, CLASSIC_SEARCH)),
    [['6,7', '69%', 9], ['4,6', '≤ 66%', 9], ['4,5', '≤ 66%', 9]]);
  // A win by fours comes without a list; a think without a result has no value.
  assert.deepEqual(shown(rankHints(think(['MESSAGE Here it is!', '3,4']), CLASSIC_SEARCH)), [['3,4', 'winning', 0]]);
  const none = think(['MESSAGE Nodes=3, Time=0ms, speed=0, depth=1-0, Evaluation=-20001', 'MESSAGE Er...', '2,2']);
  assert.deepEqual(shown(rankHints(none, CLASSIC_SEARCH)), [['2,2', '–', 1]]);
});

test('hints of the stronger search: exact values at one depth, true distances, each with its variation', () => {
  const lines = [
    'MESSAGE MULTIPV 1 2 30 7,7 8,8',
    'MESSAGE MULTIPV 2 2 20 8,8 7,7',
    'MESSAGE MULTIPV 3 2 -5 6,6 7,7',
    'MESSAGE PV 2 30 7,7 8,8',
    'MESSAGE MULTIPV 1 3 19995 7,7 8,8 7,8 9,9 7,9',
    'MESSAGE MULTIPV 2 3 12 8,8 7,7',
    'MESSAGE PV 3 19995 7,7 8,8 7,8 9,9 7,9',
    'MESSAGE MULTIPV 1 4 19995 7,7 8,8 7,8 9,9 7,9',
    'ZBNBESTRESULT 7,7,19995,3;8,8,12,3;-1,0,-20000,0;',
    'MESSAGE Nodes=900, Time=30ms, speed=30000, depth=3-7, Evaluation=19995',
    '7,7',
  ];
  const report = think(lines);
  const hints = rankHints(report, STRONG_SEARCH);
  assert.deepEqual(shown(hints), [['7,7', 'win in 3', 3], ['8,8', '69%', 3]]);
  assert.equal(hints[0].pv.length, 5);
  assert.deepEqual(hints[1].pv, [{ x: 8, y: 8 }, { x: 7, y: 7 }]);
  // While it thinks: a depth's hints once all its ranks are in, or once the next depth begins
  // (fewer moves than asked for); the last batch when the think ends.
  const batches = new MultiPVBatches(3, STRONG_SEARCH);
  const seen = report.multipvs.map((line) => batches.add(line)).map((h) => h && shown(h));
  assert.deepEqual(seen, [null, null, [['7,7', '89%', 2], ['8,8', '80%', 2], ['6,6', '42%', 2]],
    null, null, [['7,7', 'win in 3', 3], ['8,8', '69%', 3]]]);
  assert.deepEqual(shown(batches.finish()), [['7,7', 'win in 3', 4]]);
});

test('a review marks the moves that cost their player the most', () => {
  // Black's view after each move: White's move 2 throws the game away, Black's move 5 gives
  // some of it back; the small swings are not marked.
  const scores = [0, 2, 60, 58, 61, 5, 8, 20000 - 1];
  assert.deepEqual(worstMoves(scores).map((w) => w.ply), [2, 5]);
  assert.deepEqual(worstMoves([0, null, 60]), []);
});

test('results are worded for the player against the engine, by colour on an analysis board', () => {
  const five = { winner: BLACK, reason: 'five' };
  assert.equal(resultText(five, WHITE, 15), 'You win with five.');
  assert.equal(resultText(five, BLACK, 15), 'Zembrik wins with five.');
  assert.equal(resultText(five, 0, 15), 'Black wins with five.');
  const forbidden = { winner: WHITE, reason: 'forbidden', point: { x: 7, y: 7 } };
  assert.equal(resultText(forbidden, WHITE, 15), 'Black played on a forbidden point (h8): Zembrik wins.');
  assert.equal(sgfResult(forbidden), 'W+');
  assert.equal(sgfResult({ winner: 0, reason: 'full' }), '0');
  const overline = judgeLast([[3, 7], [0, 0], [4, 7], [0, 1], [5, 7], [0, 2], [7, 7], [0, 3], [8, 7], [1, 5], [6, 7]]
    .map(([x, y]) => ({ x, y })), { size: 15, rule: RENJU });
  assert.deepEqual([overline.reason, overline.winner], ['overline', WHITE]);
});
