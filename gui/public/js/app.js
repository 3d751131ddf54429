// The board page: the game and its moves, the controls, and the engine driven through the board
// server.

import { BoardView } from './board_view.js';
import { GameClock, clockText } from './clock.js';
import { EngineLink } from './engine_link.js';
import { EngineSession } from './engine_session.js';
import {
  STRONG_SEARCH, UNMEASURED_WIN, afterBestMove, boundFor, evaluationText, fromEngine, markText, readScore, scoreFor,
  summaryText,
} from './evaluation.js';
import { MultiPVBatches, finalScore, rankHints } from './hints.js';
import { judgeLast, resultMood, resultText, sgfResult, whoIs } from './outcome.js';
import { SESSION_LIMIT_CLOSE } from './protocol.js';
import { parseMoveList, parseSGF, pointName, toMoveList, toSGF } from './record.js';
import { MoveList } from './move_list.js';
import { ReviewGraph, worstMoves } from './review.js';
import { BLACK, RENJU, RULE_NAMES, WHITE, colourToMove, sameMove } from './rules.js';
import * as store from './store.js';

const HINT_COUNT = 5;
const LOG_LINES = 300;
// The engine's time for each position of a review, and for the reply that makes up a hint's
// variation when the hint's search gave it none.
const REVIEW_MS = 300;
const VARIATION_MS = 200;
const THREAD_CHOICES = [1, 2, 4, 8, 16];
const KEPT_VARIATIONS = 50;
// The time choice that means a game clock: "clock:<ms per side>".
const CLOCK_CHOICE = /^clock:(\d+)$/;
const CLOCK_TICK_MS = 200;
const MAX_TURN_MS = 3_600_000; // the longest timeout_turn the server passes on
// Analysis goes on until it is stopped: the longest think the server allows, with no match
// clock to shorten it.
const ENDLESS = { turnMs: MAX_TURN_MS, timeLeft: 2_000_000_000 };
const $ = (id) => document.getElementById(id);

// timeMs: the engine's time per move (and for hints in a game on the clock); clockMs: each
// side's time for the game, 0 for none; search: the engine's search (INFO search), the stronger
// one unless the player chooses the classic one.
const DEFAULT_SETTINGS = {
  size: 15, rule: 0, engine: 'white', timeMs: 1000, clockMs: 0, threads: 1, search: STRONG_SEARCH,
};
const DEFAULT_PREFS = { theme: 'system', sounds: false, confirmForbidden: true, numbers: false, showPV: false };

const state = {
  gameId: store.newGameId(), // the game's place among the recent games
  settings: { ...DEFAULT_SETTINGS },
  prefs: { ...DEFAULT_PREFS, ...store.loadPrefs() },
  line: [], // every move of the game, those stepped back over included (they can be redone)
  ply: 0, // how many of them are on the board
  moves: [], // the position shown: the first `ply` moves of the line
  ending: null, // a result the stones cannot show (a forbidden point, time), at the line's end
  result: null, // { winner, reason, winLine, point }
  forbidden: [],
  hints: [], // { x, y, score, bound, depth, pv }: score on the board's scale, null if none
  hovered: null, // the rank of the hint under the pointer
  best: null, // the engine's current best move while it thinks
  live: null, // { score, pv } of the think under way, from the view of its side to move
  batches: null, // the several best moves of an analysis under way, as its depths complete
  evals: new Map(), // position key -> score (board scale) from the view of that position's side to move
  pvs: [], // the engine's variations: { key, length, moves } from a position, the newest last
  // 'move' or 'analysis' while the engine thinks where the player sees it, 'background' for a
  // review or the variations of hints.
  busy: null,
  review: null, // { line, scores: Black's view per position, null until analysed }
  clock: null, // a GameClock when the game is played on the clock
  engineUp: false,
};

const view = new BoardView($('board'), (x, y) => onPoint(x, y), (rank) => {
  state.hovered = rank;
  render();
});
const graph = new ReviewGraph($('review-graph'), (ply) => goTo(ply));
const moveList = new MoveList($('move-list'), (ply) => goTo(ply));
const link = new EngineLink(`ws://${location.host}/engine`, {
  line: log,
  progress: onProgress,
  pv: (pv) => {
    if (shownThink()) {
      state.live = { ...state.live, score: fromEngine(pv.score, engine.search), pv: pv.moves };
      render();
    }
  },
  // The stronger search's several best moves, each depth as it completes: the hints of an
  // analysis under way.
  multipv: (line) => {
    if (state.busy !== 'analysis' || !state.batches) return;
    const hints = state.batches.add(line);
    if (hints) showLiveHints(hints);
  },
  won: () => {
    if (shownThink()) {
      state.live = { score: UNMEASURED_WIN };
      render();
    }
  },
  summary: onSummary,
  engine: onEngineState,
  closed: (code, reason) => {
    state.engineUp = false;
    showEngineDown(code === SESSION_LIMIT_CLOSE
      ? `${reason}: close another board page, then reload this one.`
      : 'The board server went away: start it again and reload this page.', false);
    render();
  },
});

const engine = new EngineSession(link);

// Engine work runs one piece at a time, in the order asked. The body says whether any is
// pending ("working") or not ("idle").
let chain = Promise.resolve();
let pending = 0;
function serial(work) {
  pending += 1;
  document.body.dataset.engine = 'working';
  const done = chain.then(work);
  chain = done.catch(() => {}).finally(() => {
    pending -= 1;
    if (pending === 0) document.body.dataset.engine = 'idle';
  });
  return done;
}

// ---- Positions and viewpoints ----

function positionKey(moves) {
  return moves.map((m) => `${m.x},${m.y}`).join(' ');
}

function engineColour() {
  return { black: BLACK, white: WHITE }[state.settings.engine] ?? 0;
}

function humanColour() {
  return engineColour() ? (engineColour() === BLACK ? WHITE : BLACK) : 0;
}

// Every evaluation is shown from one side: the player's, or Black's on an analysis board.
function viewer() {
  return humanColour() || BLACK;
}

function viewerName() {
  return engineColour() ? 'You' : 'Black';
}

function viewScore(score, toMove = colourToMove(state.moves)) {
  return scoreFor(score, toMove, viewer());
}

// A think the player follows: its progress is shown, Stop ends it.
function shownThink() {
  return state.busy === 'move' || state.busy === 'analysis';
}

function enginesTurn() {
  return !state.result && engineColour() === colourToMove(state.moves);
}

function atLineEnd() {
  return state.ply === state.line.length;
}

function resultAt() {
  if (atLineEnd() && state.ending) return state.ending;
  return judgeLast(state.moves, state.settings);
}

// The newest variation that runs through the position shown, from that position on.
function variationHere() {
  const here = state.moves;
  for (let i = state.pvs.length - 1; i >= 0; --i) {
    const { key, length, moves } = state.pvs[i];
    if (length > here.length || positionKey(here.slice(0, length)) !== key) continue;
    const played = here.slice(length);
    if (played.length < moves.length && played.every((m, k) => sameMove(m, moves[k]))) {
      return moves.slice(played.length);
    }
  }
  return [];
}

function keepVariation(position, moves) {
  if (!moves?.length) return;
  state.pvs.push({ key: positionKey(position), length: position.length, moves });
  if (state.pvs.length > KEPT_VARIATIONS) state.pvs.shift();
}

// The engine's variation from the position shown: a hovered hint's, else the live one, the
// best hint's (which a stopped search need not have played), or the last one through the
// position.
function currentVariation() {
  if (state.hovered) return state.hints[state.hovered - 1]?.pv ?? [];
  if (state.result) return [];
  if (shownThink() && state.live?.pv) return state.live.pv;
  if (state.hints.length) return state.hints[0].pv;
  return variationHere();
}

// The variation on the board: a hovered hint's always, the others with the toggle on.
function shownVariation() {
  if (state.hovered) return currentVariation();
  return state.prefs.showPV ? currentVariation() : [];
}

// "10. h7 11. g8 12. i9": a variation as the moves of the game they would be.
function variationText(moves) {
  const first = state.moves.length + 1;
  return moves.map((m, i) => `${first + i}. ${pointName(m, state.settings.size)}`).join(' ');
}

// The evaluation to show: the think under way, else the last one of this position; a finished
// game shows its result instead.
function shownScore() {
  if (shownThink() && state.live?.score !== undefined) return state.live.score;
  return state.evals.get(positionKey(state.moves)) ?? null;
}

// ---- Drawing ----

function sideName(colour) {
  return colour === BLACK ? 'Black' : 'White';
}

function statusText(toMove) {
  if (state.result) return resultText(state.result, engineColour(), state.settings.size);
  if (state.busy === 'move') return `${sideName(toMove)} to move: Zembrik is thinking…`;
  if (state.busy === 'analysis') return `${sideName(toMove)} to move: analysing…`;
  const who = engineColour() ? ` (${whoIs(toMove, engineColour())})` : '';
  const waiting = enginesTurn() && !atLineEnd() ? ': Engine move plays on from here' : '';
  return `${sideName(toMove)} to move${who}${waiting}`;
}

function render() {
  const toMove = colourToMove(state.moves);
  const busyPlaying = shownThink();
  view.render({
    size: state.settings.size,
    moves: state.moves,
    toMove,
    showNumbers: state.prefs.numbers,
    forbidden: state.result ? [] : state.forbidden,
    hints: state.hints,
    hintText: (h) => markText(viewScore(h.score, toMove), boundFor(h.bound, toMove, viewer())),
    pv: shownVariation(),
    best: busyPlaying ? state.best : null,
    winLine: state.result?.winLine ?? [],
    accepting: !state.result && !enginesTurn() && state.busy !== 'move',
  });
  const rule = RULE_NAMES[state.settings.rule];
  const count = atLineEnd() ? `${state.ply} moves` : `move ${state.ply} of ${state.line.length}`;
  let status = statusText(toMove);
  if (!state.result && state.forbidden.length) status += ' · ✕ forbidden to Black';
  if (state.review && state.review.scores.includes(null)) {
    status += ` · reviewing ${state.review.scores.filter((s) => s !== null).length}/${state.review.scores.length}`;
  }
  $('status').textContent = `${rule} ${state.settings.size}×${state.settings.size} · ${count} · ${status}`;
  $('status').dataset.mood = state.result ? resultMood(state.result, engineColour()) : '';
  $('status').classList.toggle('over', Boolean(state.result));
  const idle = !busyPlaying && state.engineUp;
  $('stop').disabled = !state.busy;
  $('takeback').disabled = state.ply === 0 || state.busy === 'move';
  $('redo').disabled = atLineEnd() || state.busy === 'move';
  $('hint').disabled = Boolean(state.result) || !idle;
  $('play-now').disabled = Boolean(state.result) || !idle;
  $('review').disabled = state.line.length === 0 || !state.engineUp;
  renderClocks();
  renderEvaluation();
  renderHintList(toMove);
  renderVariation();
  renderMoveList();
}

// ---- The game clock ----

// Whose time runs: the side to move at the end of the line in a game against the engine that
// is not over, whatever position is shown.
function clockSide() {
  if (!state.clock || !engineColour() || !state.engineUp) return 0;
  if (state.ending || judgeLast(state.line, state.settings)) return 0;
  return colourToMove(state.line);
}

function renderClocks() {
  $('clocks').hidden = !state.clock;
  if (!state.clock) return;
  const now = Date.now();
  state.clock.run(clockSide(), now);
  for (const colour of [BLACK, WHITE]) {
    const shown = $(colour === BLACK ? 'clock-black' : 'clock-white');
    shown.querySelector('.who').textContent = whoIs(colour, engineColour());
    shown.querySelector('.time').textContent = clockText(state.clock.remaining(colour, now));
    shown.classList.toggle('running', state.clock.running === colour);
  }
}

// A side whose time is up loses; an engine still thinking is stopped and its move dropped.
function tickClock() {
  if (!state.clock) return;
  renderClocks();
  const side = state.clock.running;
  if (!side || state.clock.remaining(side, Date.now()) > 0) return;
  state.ending = { winner: side === BLACK ? WHITE : BLACK, reason: 'time', winLine: [] };
  if (state.busy === 'move') link.post({ type: 'stop' });
  if (!atLineEnd()) setPosition(state.line.length);
  settle();
}

// The bar (Black's share, with its figure beside it) and the evaluation in words.
function renderEvaluation() {
  const bar = $('eval-bar');
  const setBar = (black, figure) => {
    bar.style.setProperty('--black', black === null ? '50%' : `${(black * 100).toFixed(1)}%`);
    bar.dataset.known = black === null ? 'no' : 'yes';
    $('eval-number').textContent = figure;
  };
  if (state.result) {
    const { winner } = state.result;
    setBar(winner ? (winner === BLACK ? 1 : 0) : 0.5, winner ? `${sideName(winner)} won` : 'Draw');
    $('p-eval').textContent = '–';
    $('eval-text').textContent = !winner ? 'Draw.' : `${viewerName()}: ${winner === viewer() ? 'won' : 'lost'}.`;
    return;
  }
  const score = shownScore();
  if (score === null) {
    setBar(null, '–');
    $('p-eval').textContent = '–';
    $('eval-text').textContent = '';
    return;
  }
  const toMove = colourToMove(state.moves);
  const mine = viewScore(score, toMove);
  const black = scoreFor(score, toMove, BLACK);
  setBar(readScore(black).chance, `Black ${evaluationText(black)}`);
  $('p-eval').textContent = evaluationText(mine);
  // The engine's own figure, where it is one: a decided score without a distance has none.
  const raw = Math.abs(mine) === UNMEASURED_WIN ? '' : ` (engine score ${mine > 0 ? '+' : ''}${mine})`;
  const { decided } = readScore(mine);
  $('eval-text').textContent = decided
    ? `${viewerName()}: ${evaluationText(mine)}${raw}`
    : `${viewerName()}: ${evaluationText(mine)} to win${raw}`;
}

let hintListShown = null;
function renderHintList(toMove) {
  // Rebuilt only when it changes, so that the item under the pointer stays.
  const signature = JSON.stringify([state.hints, toMove, state.settings, state.moves.length]);
  if (signature === hintListShown) return;
  hintListShown = signature;
  const list = $('hint-list');
  list.replaceChildren();
  state.hints.forEach((h, i) => {
    const item = document.createElement('li');
    const depth = h.depth > 0 ? `  (depth ${h.depth})` : '';
    const value = evaluationText(viewScore(h.score, toMove), boundFor(h.bound, toMove, viewer()));
    item.textContent = `${pointName(h, state.settings.size)}  ${value}${depth}`;
    if (h.bound) item.title = 'Searched only far enough to show it is no better than this';
    if (h.pv.length > 1) {
      const line = document.createElement('span');
      line.className = 'hint-line';
      line.textContent = variationText(h.pv);
      item.append(line);
    }
    item.addEventListener('pointerenter', () => { state.hovered = i + 1; render(); });
    item.addEventListener('pointerleave', () => { state.hovered = null; render(); });
    list.append(item);
  });
}

// The engine's line from the position shown, written out beside the board.
function renderVariation() {
  const moves = state.result ? [] : currentVariation();
  $('variation').textContent = moves.length ? variationText(moves) : '';
}

function renderMoveList() {
  const review = state.review?.line === state.line ? state.review : null;
  const worst = review ? worstMoves(review.scores) : [];
  moveList.render(state.line, state.ply, state.settings.size, worst.map((w) => w.ply));
  $('review-box').hidden = !review;
  if (review) graph.render(review.scores, state.ply, worst);
}

function log(line) {
  const pre = $('log');
  const lines = pre.textContent ? pre.textContent.split('\n') : [];
  lines.push(line);
  pre.textContent = lines.slice(-LOG_LINES).join('\n');
}

// Only the thinks the player asked for are shown, not the ones that bring the engine along.
function onProgress(p) {
  if (!shownThink()) return;
  state.best = { x: p.x, y: p.y };
  state.live = { ...state.live, score: fromEngine(p.score, engine.search) };
  $('p-depth').textContent = String(p.depth);
  const inside = p.x >= 0 && p.y >= 0 && p.x < state.settings.size && p.y < state.settings.size;
  $('p-best').textContent = inside ? pointName(p, state.settings.size) : '–';
  $('p-time').textContent = `${(p.ms / 1000).toFixed(1)} s`;
  render();
}

function onSummary(s) {
  if (!shownThink()) return;
  $('p-summary').textContent = summaryText(s);
}

function clearProgress() {
  for (const id of ['p-depth', 'p-best', 'p-time']) $(id).textContent = '–';
  $('p-summary').textContent = '';
  state.live = null;
}

function showEngineDown(text, canRestart = true) {
  $('engine-down-text').textContent = text;
  $('restart-engine').hidden = !canRestart;
  $('engine-down').hidden = false;
}

function onEngineState(message) {
  if (message.state === 'started') {
    state.engineUp = true;
    $('engine-down').hidden = true;
    return;
  }
  state.engineUp = false;
  engine.reset(state.settings);
  state.busy = null;
  state.best = null;
  state.review = null;
  showEngineDown(message.state === 'hung'
    ? 'The engine stopped answering and was ended.'
    : `The engine stopped (${message.signal ?? `exit ${message.code}`}).`);
  render();
}

// ---- The engine's thinks ----

// A think with the game's time settings unless `options` says otherwise.
function withTime(options) {
  return { turnMs: state.settings.timeMs, timeLeft: state.settings.clockMs, ...options };
}

function think(moves, options = {}) {
  return engine.think(moves, withTime(options));
}

function thinkAndTakeBack(moves, options = {}) {
  return engine.thinkAndTakeBack(moves, withTime(options));
}

// Keeps what a think found out about `position`.
function learn(position, report) {
  const score = finalScore(report, report.search);
  // A think without a result (no move left to search, or cut short at once) tells nothing.
  if (score !== null) state.evals.set(positionKey(position), score);
  else state.evals.delete(positionKey(position));
  const last = report.pvs[report.pvs.length - 1];
  keepVariation(position, last?.moves);
  return score;
}

async function refreshForbidden() {
  state.forbidden = [];
  if (state.settings.rule !== RENJU || state.result) return;
  const position = state.moves;
  const points = await engine.forbiddenPoints(position, state.settings.timeMs);
  if (state.moves === position) state.forbidden = points;
}

// ---- The game ----

function fail(error) {
  if (state.engineUp) log(`(board) ${error.message}`);
  state.busy = null;
  state.best = null;
  render();
}

// The game as kept in the browser, with what the engine said of each position of its line (a
// reload shows it at once).
function gameAsKept() {
  const evals = [];
  for (let i = 0; i <= state.line.length; ++i) evals.push(state.evals.get(positionKey(state.line.slice(0, i))) ?? null);
  return {
    id: state.gameId, settings: state.settings, line: state.line, ply: state.ply, ending: state.ending,
    clock: state.clock?.snapshot(Date.now()) ?? null, evals,
  };
}

function save() {
  store.saveCurrent(gameAsKept());
  refreshRecent();
}

// Shows the first `ply` moves of the line.
function setPosition(ply) {
  state.ply = ply;
  state.moves = state.line.slice(0, ply);
  state.hints = [];
  state.hovered = null;
  state.forbidden = [];
}

// Plays a move at the position shown: the line goes on with it, or keeps its own continuation
// when that is the same move.
function addMove(move) {
  const next = state.line[state.ply];
  if (!next || !sameMove(next, move)) {
    // The line it replaces stays among the recent games, as a game of its own.
    if (next) store.keepRecent({ ...gameAsKept(), id: store.newGameId() });
    state.line = [...state.moves, move];
    state.ending = null;
  }
  setPosition(state.ply + 1);
  playSound();
}

// Once the position has settled: the result, else the engine's move (when the position is the
// live end of the game), else the forbidden points and the analysis of the position.
function settle({ engineMayMove = true } = {}) {
  state.result = resultAt();
  save();
  render();
  if (state.result || !state.engineUp) return;
  if (enginesTurn() && engineMayMove && atLineEnd()) {
    engineMove();
    return;
  }
  serial(async () => {
    await refreshForbidden();
    render();
  }).catch(fail);
  if ($('analyse').checked) analyse();
}

function engineMove() {
  state.busy = 'move';
  state.hints = [];
  clearProgress();
  render();
  const position = state.moves;
  serial(async () => {
    // On the clock the engine gets the time its side has left.
    const left = state.clock?.remaining(colourToMove(position), Date.now());
    const report = await think(position, left === undefined ? {} : { turnMs: Math.min(MAX_TURN_MS, Math.max(1, Math.round(left))), timeLeft: left });
    state.busy = null;
    state.best = null;
    const { move } = report;
    const { size } = state.settings;
    if (move.x >= size || move.y >= size || position.some((m) => sameMove(m, move))) {
      throw new Error(`the engine's move ${move.x},${move.y} cannot be played`);
    }
    const score = learn(position, report);
    if (state.moves !== position || state.result) return;
    if (score !== null) state.evals.set(positionKey([...position, move]), afterBestMove(score));
    addMove(move);
    settle();
  }).catch(fail);
}

// Hints while an analysis goes on, from its latest completed depth: the position's evaluation
// is its best move's.
function showLiveHints(hints) {
  if (state.moves !== state.batches?.position) return;
  state.hints = hints;
  if (hints[0].score !== null) state.live = { ...state.live, score: hints[0].score };
  render();
}

// The engine's best moves for the position shown: a think of the game's time per move, or with
// Analyse on, one that goes on until it is stopped (Stop, or a move) and shows its hints as its
// depths complete.
function analyse() {
  if (state.result || !state.engineUp) return;
  state.hints = [];
  const position = state.moves;
  const endless = $('analyse').checked;
  serial(async () => {
    if (state.moves !== position) return;
    state.busy = 'analysis';
    clearProgress();
    state.batches = Object.assign(new MultiPVBatches(HINT_COUNT, engine.search), { position });
    render();
    try {
      const report = await thinkAndTakeBack(position, { nbest: HINT_COUNT, ...(endless ? ENDLESS : {}) });
      learn(position, report);
      // The position's evaluation is its best hint's: a stopped search may have settled on
      // another move, at a score the list does not show.
      const hints = rankHints(report, report.search).slice(0, HINT_COUNT);
      if (hints[0].score !== null) state.evals.set(positionKey(position), hints[0].score);
      if (state.moves === position) state.hints = hints;
    } finally {
      state.busy = null;
      state.best = null;
      state.batches = null;
    }
    save();
    render();
    completeVariations(position, state.hints);
  }).catch(fail);
}

// Hints whose variation is only their own move (the search's variations follow its best move)
// get one in the background: the hint, then the engine's reply to it after a short think.
function completeVariations(position, hints) {
  const run = backgroundRun;
  for (const h of hints) {
    if (h.pv.length > 1) continue;
    serial(async () => {
      const after = [...position, { x: h.x, y: h.y }];
      if (run !== backgroundRun || state.moves !== position || !state.hints.includes(h) || judgeLast(after, state.settings)) return;
      state.busy = 'background';
      try {
        const report = await thinkAndTakeBack(after, { turnMs: VARIATION_MS });
        learn(after, report);
        h.pv = [after[after.length - 1], ...(report.pvs[report.pvs.length - 1]?.moves ?? [report.move])];
      } finally {
        state.busy = null;
      }
      render();
    }).catch(fail);
  }
}

// Stops what the engine is doing for the page, drops the work in the background, and waits
// until the engine is free.
async function interrupt() {
  stopBackground();
  if (shownThink()) link.post({ type: 'stop' });
  await serial(() => {});
}

// ---- Review ----

// Work in the background (a review, the variations of hints) belongs to a run; a new run
// drops what is left of the old one.
let backgroundRun = 0;

// Black's view of a position of the reviewed line: the game's result where it is over, else
// the engine's evaluation after a short think.
async function reviewPosition(line, ply, run) {
  if (run !== backgroundRun) return;
  const position = line.slice(0, ply);
  const over = ply === line.length && state.ending && state.line === line
    ? state.ending : judgeLast(position, state.settings);
  let score;
  if (over) {
    score = over.winner ? (over.winner === BLACK ? UNMEASURED_WIN : -UNMEASURED_WIN) : 0;
  } else {
    state.busy = 'background';
    try {
      const report = await thinkAndTakeBack(position, { turnMs: REVIEW_MS });
      const found = learn(position, report) ?? 0;
      score = scoreFor(found, colourToMove(position), BLACK);
    } finally {
      state.busy = null;
    }
  }
  if (run === backgroundRun && state.review?.line === line) state.review.scores[ply] = score;
  render();
}

async function reviewGame() {
  const line = state.line;
  const run = ++backgroundRun;
  state.review = { line, scores: new Array(line.length + 1).fill(null) };
  render();
  for (let ply = 0; ply <= line.length && run === backgroundRun; ++ply) {
    try {
      await serial(() => reviewPosition(line, ply, run));
    } catch (error) {
      fail(error);
      return;
    }
  }
}

function stopBackground() {
  backgroundRun += 1;
  if (state.review?.scores.includes(null)) state.review = null;
}

// ---- Moving through the game ----

// Shows the position after `ply` moves of the line. The engine moves by itself only at the end
// of the line (a game it had not answered yet); before it, Engine move or a move of the
// player's goes on from the position shown.
function goTo(ply) {
  const target = Math.max(0, Math.min(state.line.length, ply));
  if (target === state.ply || state.busy === 'move') return;
  if (state.busy === 'analysis') link.post({ type: 'stop' });
  setPosition(target);
  clearProgress();
  settle({ engineMayMove: atLineEnd() });
}

// Back to the player's previous turn against the engine (one move on an analysis board).
function takeBack() {
  const human = humanColour();
  let ply = state.ply - 1;
  while (human && ply > 0 && colourToMove(state.line.slice(0, ply)) !== human) --ply;
  if (human && colourToMove(state.line.slice(0, Math.max(ply, 0))) !== human) return;
  goTo(ply);
}

function redo() {
  const human = humanColour();
  let ply = state.ply + 1;
  while (human && ply < state.line.length && colourToMove(state.line.slice(0, ply)) !== human) ++ply;
  goTo(ply);
}

// Keys that type or choose belong to the field that has them; a checkbox or a button leaves
// the arrows to the move list.
function onKey(event) {
  const field = event.target.closest?.('textarea, select, dialog, input:not([type="checkbox"]):not([type="radio"])');
  if (field || event.altKey || event.ctrlKey || event.metaKey) return;
  const steps = { ArrowLeft: state.ply - 1, ArrowRight: state.ply + 1, Home: 0, End: state.line.length };
  if (!(event.key in steps)) return;
  event.preventDefault();
  goTo(steps[event.key]);
}

// ---- Playing ----

// A stone's sound: a short tone that fades out.
const STONE_SOUND = { pitchHz: 660, volume: 0.15, fadedTo: 0.001, seconds: 0.12 };

let audio = null;
function playSound() {
  if (!state.prefs.sounds) return;
  try {
    audio ??= new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    const end = audio.currentTime + STONE_SOUND.seconds;
    tone.frequency.value = STONE_SOUND.pitchHz;
    gain.gain.setValueAtTime(STONE_SOUND.volume, audio.currentTime);
    gain.gain.exponentialRampToValueAtTime(STONE_SOUND.fadedTo, end);
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(end);
  } catch {
    // No sound where the browser has none.
  }
}

// Asks before Black plays on a forbidden point; resolves with the player's answer.
function confirmForbidden(point) {
  const dialog = $('forbidden-dialog');
  $('forbidden-point').textContent = pointName(point, state.settings.size);
  dialog.returnValue = ''; // Escape leaves it as it is
  dialog.showModal();
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'play'), { once: true });
  });
}

async function onPoint(x, y) {
  if (state.result || state.busy === 'move' || enginesTurn()) return;
  if (state.moves.some((m) => m.x === x && m.y === y)) return;
  const forbidden = state.settings.rule === RENJU && colourToMove(state.moves) === BLACK &&
    state.forbidden.some((p) => p.x === x && p.y === y);
  if (forbidden && state.prefs.confirmForbidden && !(await confirmForbidden({ x, y }))) return;
  const position = state.moves;
  await interrupt();
  if (state.moves !== position || state.result) return;
  addMove({ x, y });
  state.forbidden = [];
  if (forbidden) {
    state.ending = { winner: WHITE, reason: 'forbidden', point: { x, y }, winLine: [] };
  }
  settle();
}

function readSettings() {
  const clock = CLOCK_CHOICE.exec($('time').value);
  return {
    size: Number($('size').value),
    rule: Number($('rule').value),
    engine: $('engine-side').value,
    timeMs: clock ? DEFAULT_SETTINGS.timeMs : Number($('time').value),
    clockMs: clock ? Number(clock[1]) : 0,
    threads: Number($('threads').value),
    search: Number($('search').value),
  };
}

function showSettings(settings) {
  $('size').value = String(settings.size);
  $('rule').value = String(settings.rule);
  $('engine-side').value = settings.engine;
  $('time').value = settings.clockMs ? `clock:${settings.clockMs}` : String(settings.timeMs);
  $('threads').value = String(settings.threads);
  $('search').value = String(settings.search);
}

// Starts a game with `game.settings` (the form's when none) on the moves of `game.line`, shown
// up to `game.ply`. A record with a game already over stops at its last move, with that result;
// under Renju a move of Black's on a forbidden point ends it too.
async function startGame(game = {}) {
  await interrupt();
  store.keepRecent(gameAsKept());
  // A game reopened from the recent ones goes on as a copy of its own: another tab may have it
  // open too, and neither may overwrite the other's moves.
  state.gameId = game.id && game.id === store.loadCurrent()?.id ? game.id : store.newGameId();
  state.settings = { ...DEFAULT_SETTINGS, ...(game.settings ?? readSettings()) };
  showSettings(state.settings);
  engine.reset(state.settings);
  state.line = [];
  for (const m of game.line ?? []) {
    state.line.push(m);
    if (judgeLast(state.line, state.settings)) break;
  }
  state.ending = game.ending ?? null;
  const { clockMs } = state.settings;
  state.clock = clockMs ? (game.clock ? new GameClock(game.clock) : GameClock.fresh(clockMs)) : null;
  state.evals.clear();
  (game.evals ?? []).forEach((score, i) => {
    if (typeof score === 'number' && i <= state.line.length) state.evals.set(positionKey(state.line.slice(0, i)), score);
  });
  state.pvs = [];
  state.review = null;
  setPosition(Math.min(game.ply ?? state.line.length, state.line.length));
  clearProgress();
  if (game.checkForbidden && state.settings.rule === RENJU && state.engineUp) {
    render();
    await serial(() => cutAtForbidden(game.setup ?? 0)).catch(fail);
  }
  settle();
  // On a phone the page goes back to its top: the status line, the bar and the board.
  if (window.matchMedia('(max-width: 820px)').matches) window.scrollTo(0, 0);
}

// A loaded record under Renju: the first move of Black's on a forbidden point ends the game.
// The first `setup` moves are a given position, in no real order, and are not judged.
async function cutAtForbidden(setup) {
  const line = state.line;
  for (let i = setup + (setup % 2); i < line.length; i += 2) {
    const points = await engine.forbiddenPoints(line.slice(0, i), state.settings.timeMs);
    if (points.some((p) => sameMove(p, line[i]))) {
      state.line = line.slice(0, i + 1);
      state.ending = { winner: WHITE, reason: 'forbidden', point: line[i], winLine: [] };
      setPosition(state.line.length);
      recordMessage(`Black's move ${i + 1} (${pointName(line[i], state.settings.size)}) is on a forbidden point: the game ends there.`, true);
      return;
    }
  }
}

function recordMessage(text, error = false) {
  $('record-message').textContent = text;
  $('record-message').classList.toggle('error', error);
}

async function loadRecord(text) {
  let game;
  try {
    if (/^\s*\(/.test(text)) {
      const record = parseSGF(text);
      const rule = record.rule ?? Number($('rule').value);
      game = { settings: { ...readSettings(), size: record.size, rule }, line: record.moves, setup: record.setup };
    } else {
      game = { settings: readSettings(), line: parseMoveList(text, Number($('size').value)) };
    }
  } catch (error) {
    recordMessage(`Could not load: ${error.message}.`, true);
    return;
  }
  recordMessage(`Loaded ${game.line.length} moves.`);
  await startGame({ ...game, checkForbidden: true });
}

function exportSGF() {
  const names = { black: 'Player', white: 'Player' };
  if (state.settings.engine !== 'none') names[state.settings.engine] = 'Zembrik';
  const result = sgfResult(atLineEnd() ? state.result : null);
  const text = toSGF(state.line, { ...state.settings, ...names, result });
  $('record-text').value = text;
  const url = URL.createObjectURL(new Blob([text], { type: 'application/x-go-sgf' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = `zembrik-${new Date().toISOString().slice(0, 19).replace(/[T:]/g, '-')}.sgf`;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  recordMessage('Saved as SGF (also shown above).');
}

async function copyMoves() {
  const text = toMoveList(state.line, state.settings.size);
  $('record-text').value = text;
  try {
    await navigator.clipboard.writeText(text);
    recordMessage('Moves copied.');
  } catch {
    recordMessage('Moves shown above: copy them from there.');
  }
}

function recentLabel(game) {
  const when = new Date(game.saved).toLocaleString('en', { dateStyle: 'short', timeStyle: 'short' });
  const rule = RULE_NAMES[game.settings.rule] ?? '';
  const here = game.id === state.gameId ? ' (this tab)' : '';
  return `${when} · ${rule} ${game.settings.size}×${game.settings.size} · ${game.line.length} moves${here}`;
}

let recentGames = [];
function refreshRecent() {
  recentGames = store.loadRecent();
  const select = $('recent');
  select.replaceChildren(...recentGames.map((g, i) => new Option(recentLabel(g), String(i))));
  $('recent-box').hidden = recentGames.length === 0;
}

function restartEngine() {
  $('engine-down').hidden = true;
  engine.reset(state.settings);
  link.post({ type: 'restart-engine' });
  state.engineUp = true;
  settle();
}

// ---- Preferences ----

const systemDark = window.matchMedia('(prefers-color-scheme: dark)');

function applyPrefs() {
  const dark = state.prefs.theme === 'dark' || (state.prefs.theme === 'system' && systemDark.matches);
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  $('theme').value = state.prefs.theme;
  $('sounds').checked = state.prefs.sounds;
  $('confirm-forbidden').checked = state.prefs.confirmForbidden;
  $('numbers').checked = state.prefs.numbers;
  $('show-pv').checked = state.prefs.showPV;
}

function setPref(key, value) {
  state.prefs[key] = value;
  store.savePrefs(state.prefs);
  applyPrefs();
  render();
}

function wire() {
  for (let n = 5; n <= 20; ++n) $('size').append(new Option(`${n} × ${n}`, String(n), n === 15, n === 15));
  const cores = navigator.hardwareConcurrency || 1;
  for (const n of THREAD_CHOICES.filter((t) => t === 1 || t <= cores)) $('threads').append(new Option(String(n), String(n)));
  $('new-game').addEventListener('submit', (event) => {
    event.preventDefault();
    startGame();
  });
  $('takeback').addEventListener('click', takeBack);
  $('redo').addEventListener('click', redo);
  for (const [id, step] of [['first', () => 0], ['back', () => state.ply - 1], ['forward', () => state.ply + 1], ['last', () => state.line.length]]) {
    $(id).addEventListener('click', () => goTo(step()));
  }
  document.addEventListener('keydown', onKey);
  $('hint').addEventListener('click', analyse);
  $('play-now').addEventListener('click', () => {
    // Against the engine it takes over the side to move; the player gets the other side.
    if (state.settings.engine !== 'none') {
      state.settings.engine = colourToMove(state.moves) === BLACK ? 'black' : 'white';
      $('engine-side').value = state.settings.engine;
    }
    stopBackground();
    engineMove();
  });
  $('stop').addEventListener('click', () => {
    stopBackground();
    link.post({ type: 'stop' });
    render();
  });
  $('review').addEventListener('click', () => reviewGame());
  // The time per move and the threads apply from the next think on; the rest, a game clock
  // included, needs a new game.
  $('time').addEventListener('change', () => {
    if (CLOCK_CHOICE.test($('time').value)) return;
    state.settings.timeMs = Number($('time').value);
    save();
  });
  $('threads').addEventListener('change', () => {
    state.settings.threads = Number($('threads').value);
    save();
    serial(() => engine.setThreads(state.settings.threads)).catch(fail);
  });
  $('search').addEventListener('change', () => {
    state.settings.search = Number($('search').value);
    save();
    serial(() => engine.setSearch(state.settings.search)).catch(fail);
    render();
  });
  // Analyse: the engine thinks about every position until it is stopped or the position
  // changes; off, the analysis under way ends.
  $('analyse').addEventListener('change', () => {
    if ($('analyse').checked) {
      if (!state.busy) analyse();
    } else if (state.busy === 'analysis') {
      link.post({ type: 'stop' });
    }
  });
  $('numbers').addEventListener('change', () => setPref('numbers', $('numbers').checked));
  $('show-pv').addEventListener('change', () => setPref('showPV', $('show-pv').checked));
  $('sounds').addEventListener('change', () => setPref('sounds', $('sounds').checked));
  $('confirm-forbidden').addEventListener('change', () => setPref('confirmForbidden', $('confirm-forbidden').checked));
  $('theme').addEventListener('change', () => setPref('theme', $('theme').value));
  systemDark.addEventListener('change', applyPrefs);
  $('restart-engine').addEventListener('click', restartEngine);
  $('copy-moves').addEventListener('click', copyMoves);
  $('load-record').addEventListener('click', () => loadRecord($('record-text').value));
  $('export-sgf').addEventListener('click', exportSGF);
  $('open-sgf').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (file) await loadRecord(await file.text());
    event.target.value = '';
  });
  $('open-recent').addEventListener('click', () => {
    const game = recentGames[Number($('recent').value)];
    if (game) startGame(game);
  });
  // Another tab kept a game: the list shows it.
  window.addEventListener('storage', (event) => {
    if (event.key === store.RECENT_KEY) refreshRecent();
  });
}

wire();
setInterval(tickClock, CLOCK_TICK_MS);
applyPrefs();
refreshRecent();
render();
link.connect().then(() => {
  state.engineUp = true;
  store.adoptOldCurrent();
  // The tab's game carries on after a reload; a new tab starts a game of its own, with the
  // settings of the last game kept.
  const saved = store.loadCurrent();
  const last = store.loadRecent()[0];
  startGame(saved ?? (last ? { settings: last.settings } : {}));
}).catch((error) => showEngineDown(`${error.message}.`, false));
