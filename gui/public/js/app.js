// The board page: the game, the controls, and the engine driven through the board server.

import { BoardView } from './board_view.js';
import { EngineLink } from './engine_link.js';
import { DECIDED_SCORE, parseForbid, scoreText } from './protocol.js';
import { parseMoveList, parseSGF, pointName, toMoveList, toSGF } from './record.js';
import { BLACK, RENJU, RULE_NAMES, WHITE, colourToMove, gridOf, judgeMove } from './rules.js';

const HINT_COUNT = 5;
const LOG_LINES = 300;
const $ = (id) => document.getElementById(id);

const state = {
  settings: { size: 15, rule: 0, engine: 'white', timeMs: 1000 },
  moves: [],
  result: null, // { text, winLine }
  forbidden: [],
  hints: [],
  best: null, // the engine's current best move while it thinks
  busy: null, // 'move' or 'analysis' while the engine thinks for the page
  engineMoves: [], // the game record as the engine has it
  configured: false, // the engine has this game's settings and board
  engineUp: false,
};

const view = new BoardView($('board'), (x, y) => onPoint(x, y));
const link = new EngineLink(`ws://${location.host}/engine`, {
  line: log,
  progress: onProgress,
  summary: onSummary,
  engine: onEngineState,
  closed: () => {
    state.engineUp = false;
    showEngineDown('The board server went away: start it again and reload this page.', false);
  },
});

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

// ---- Drawing ----

function sideName(colour) {
  return colour === BLACK ? 'Black' : 'White';
}

function engineColour() {
  return { black: BLACK, white: WHITE }[state.settings.engine] ?? 0;
}

function enginesTurn() {
  return !state.result && engineColour() === colourToMove(state.moves);
}

function render() {
  const toMove = colourToMove(state.moves);
  view.render({
    size: state.settings.size,
    moves: state.moves,
    toMove,
    showNumbers: $('numbers').checked,
    forbidden: state.result ? [] : state.forbidden,
    hints: state.hints,
    best: state.busy ? state.best : null,
    winLine: state.result?.winLine ?? [],
    accepting: !state.result && !enginesTurn() && state.busy !== 'move',
  });
  let status;
  if (state.result) status = state.result.text;
  else if (state.busy === 'move') status = `${sideName(toMove)} to move: Zembrik is thinking…`;
  else if (state.busy === 'analysis') status = `${sideName(toMove)} to move: analysing…`;
  else status = `${sideName(toMove)} to move${engineColour() && !enginesTurn() ? ' (you)' : ''}`;
  if (!state.result && state.forbidden.length) status += ' · ✕ forbidden to Black';
  const rule = RULE_NAMES[state.settings.rule];
  $('status').textContent = `${rule} ${state.settings.size}×${state.settings.size} · ${state.moves.length} moves · ${status}`;
  $('status').classList.toggle('over', Boolean(state.result));
  $('stop').disabled = !state.busy;
  $('takeback').disabled = state.moves.length === 0 || !state.engineUp;
  $('hint').disabled = Boolean(state.result) || Boolean(state.busy) || !state.engineUp;
  $('play-now').disabled = Boolean(state.result) || Boolean(state.busy) || !state.engineUp;
  const list = $('hint-list');
  list.replaceChildren();
  for (const h of state.hints) {
    const item = document.createElement('li');
    const depth = h.depth > 0 ? `  (depth ${h.depth})` : '';
    item.textContent = `${pointName(h, state.settings.size)}  ${scoreText(h.score)}${depth}`;
    list.append(item);
  }
}

function log(line) {
  const pre = $('log');
  const lines = pre.textContent ? pre.textContent.split('\n') : [];
  lines.push(line);
  pre.textContent = lines.slice(-LOG_LINES).join('\n');
}

// Only the thinks the player asked for are shown, not the ones that bring the engine along.
function onProgress(p) {
  if (!state.busy) return;
  state.best = { x: p.x, y: p.y };
  $('p-depth').textContent = String(p.depth);
  $('p-eval').textContent = scoreText(p.score);
  const inside = p.x >= 0 && p.y >= 0 && p.x < state.settings.size && p.y < state.settings.size;
  $('p-best').textContent = inside ? pointName(p, state.settings.size) : '–';
  $('p-time').textContent = `${(p.ms / 1000).toFixed(1)} s`;
  render();
}

function onSummary(s) {
  if (!state.busy) return;
  $('p-eval').textContent = scoreText(s.score);
  const speed = s.speed >= 1000 ? `${Math.round(s.speed / 1000)}k` : String(s.speed);
  $('p-summary').textContent = `Last search: depth ${s.depth}-${s.deepest}, ${s.nodes.toLocaleString('en')} nodes, ${speed} nodes/s, ${(s.ms / 1000).toFixed(1)} s`;
}

function clearProgress() {
  for (const id of ['p-depth', 'p-eval', 'p-best', 'p-time']) $(id).textContent = '–';
  $('p-summary').textContent = '';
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
  state.configured = false;
  state.busy = null;
  state.best = null;
  showEngineDown(message.state === 'hung'
    ? 'The engine stopped answering and was ended.'
    : `The engine stopped (${message.signal ?? `exit ${message.code}`}).`);
  render();
}

// ---- The engine's copy of the game ----

function sameMove(a, b) {
  return a.x === b.x && a.y === b.y;
}

function commonPrefix(a, b) {
  let k = 0;
  while (k < a.length && k < b.length && sameMove(a[k], b[k])) ++k;
  return k;
}

async function ensureConfigured() {
  if (state.configured) return;
  const s = state.settings;
  // START first: it resets the exactly-five rule.
  const answer = await link.request({ type: 'start', size: s.size });
  if (answer !== 'OK') throw new Error(answer);
  link.post({ type: 'info', key: 'rule', value: s.rule });
  link.post({ type: 'info', key: 'timeout_turn', value: s.timeMs });
  link.post({ type: 'info', key: 'timeout_match', value: 0 });
  link.post({ type: 'info', key: 'static', value: 1 }); // whole board: progress is in board points
  link.post({ type: 'nbest', count: 0 });
  state.engineMoves = [];
  state.configured = true;
}

// The whole position for BOARD: colour 1 marks the stones of the side to move, which the
// engine then plays.
function boardStones(moves) {
  const toMove = colourToMove(moves);
  return moves.map((m, i) => [m.x, m.y, (i % 2 === 0 ? BLACK : WHITE) === toMove ? 1 : 2]);
}

async function takeBackTo(length) {
  while (state.engineMoves.length > length) {
    const m = state.engineMoves[state.engineMoves.length - 1];
    const answer = await link.request({ type: 'takeback', x: m.x, y: m.y });
    if (answer !== 'OK') throw new Error(answer);
    state.engineMoves.pop();
  }
}

// Has the engine think as the side to move of the current position; returns its move and
// N-best list. TURN when the engine's record lacks only the last move, BEGIN on an empty board,
// otherwise the whole position with BOARD. `stopAtOnce` asks for the move at once.
async function think(stopAtOnce = false) {
  await ensureConfigured();
  const moves = state.moves;
  await takeBackTo(commonPrefix(state.engineMoves, moves));
  const known = state.engineMoves.length;
  let message;
  if (moves.length === 0) message = { type: 'begin' };
  else if (known === moves.length - 1) message = { type: 'turn', ...moves[known] };
  else message = { type: 'board', stones: boardStones(moves) };
  const pending = link.request(message, { think: true });
  if (stopAtOnce) link.post({ type: 'stop' });
  const reply = await pending;
  state.engineMoves = [...moves, reply.move];
  return reply;
}

// Brings the engine's record to the current position without a real think: a think on the
// position that is stopped at once, and its move taken back.
async function syncEngine() {
  await ensureConfigured();
  await takeBackTo(commonPrefix(state.engineMoves, state.moves));
  if (state.engineMoves.length === state.moves.length) return;
  await think(true);
  await takeBackTo(state.moves.length);
}

async function refreshForbidden() {
  state.forbidden = [];
  if (state.settings.rule !== RENJU || state.result) return;
  await syncEngine();
  const line = await link.request({ type: 'forbid' });
  state.forbidden = parseForbid(line) ?? [];
}

// ---- The game ----

function judgeLast() {
  const { size, rule } = state.settings;
  const last = state.moves[state.moves.length - 1];
  if (!last) return null;
  const grid = gridOf(state.moves, size);
  const verdict = judgeMove(grid, size, rule, last.x, last.y);
  const mover = state.moves.length % 2 === 1 ? BLACK : WHITE;
  if (verdict?.kind === 'five') {
    return { text: `${sideName(mover)} wins with five.`, winLine: verdict.line, winner: mover };
  }
  if (verdict?.kind === 'overline') {
    return { text: 'Black made an overline, a forbidden move: White wins.', winLine: verdict.line, winner: WHITE };
  }
  if (state.moves.length === size * size) return { text: 'The board is full: a draw.', winLine: [], winner: 0 };
  return null;
}

function fail(error) {
  if (state.engineUp) log(`(board) ${error.message}`);
  state.busy = null;
  state.best = null;
  render();
}

// Once the position has settled: the result, else the engine's move, else the forbidden
// points and the analysis of the position.
function settle() {
  state.result = judgeLast();
  render();
  if (state.result || !state.engineUp) return;
  if (enginesTurn()) {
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
  serial(async () => {
    const { move } = await think();
    state.busy = null;
    state.best = null;
    const { size } = state.settings;
    if (move.x >= size || move.y >= size || state.moves.some((m) => sameMove(m, move))) {
      throw new Error(`the engine's move ${move.x},${move.y} cannot be played`);
    }
    state.moves = [...state.moves, move];
    settle();
  }).catch(fail);
}

function analyse() {
  if (state.result || !state.engineUp) return;
  state.hints = [];
  serial(async () => {
    state.busy = 'analysis';
    clearProgress();
    render();
    link.post({ type: 'nbest', count: HINT_COUNT });
    const position = state.moves;
    try {
      const { move, nbest, won } = await think();
      await takeBackTo(position.length);
      // A winning move or the opening move comes without a list: it is the one hint.
      if (state.moves === position) state.hints = nbest.length ? nbest : [{ ...move, score: won ? DECIDED_SCORE : 0, depth: 0 }];
    } finally {
      link.post({ type: 'nbest', count: 0 });
      state.busy = null;
      state.best = null;
    }
    render();
  }).catch(fail);
}

// Stops what the engine is doing for the page and waits until it is done.
async function interrupt() {
  if (state.busy) link.post({ type: 'stop' });
  await serial(() => {});
}

async function onPoint(x, y) {
  if (state.result || state.busy === 'move' || enginesTurn()) return;
  if (state.moves.some((m) => m.x === x && m.y === y)) return;
  await interrupt();
  if (state.moves.some((m) => m.x === x && m.y === y)) return;
  const forbidden = state.settings.rule === RENJU && colourToMove(state.moves) === BLACK &&
    state.forbidden.some((p) => p.x === x && p.y === y);
  state.moves = [...state.moves, { x, y }];
  state.hints = [];
  state.forbidden = [];
  if (forbidden) {
    state.result = { text: `Black played on a forbidden point (${pointName({ x, y }, state.settings.size)}): White wins.`, winLine: [] };
    render();
    return;
  }
  settle();
}

async function takeBack() {
  await interrupt();
  const human = engineColour() ? (engineColour() === BLACK ? WHITE : BLACK) : 0;
  const moves = [...state.moves];
  // Against the engine, back to the player's own turn with one of the player's moves removed.
  const playerMoves = moves.filter((_, i) => (i % 2 === 0 ? BLACK : WHITE) === human).length;
  if (human && playerMoves === 0) return;
  moves.pop();
  while (human && moves.length > 0 && colourToMove(moves) !== human) moves.pop();
  state.moves = moves;
  state.result = null;
  state.hints = [];
  state.forbidden = [];
  clearProgress();
  // The engine's own TAKEBACK brings its record along.
  serial(() => takeBackTo(commonPrefix(state.engineMoves, state.moves))).catch(fail);
  settle();
}

function readSettings() {
  return {
    size: Number($('size').value),
    rule: Number($('rule').value),
    engine: $('engine-side').value,
    timeMs: Number($('time').value),
  };
}

async function newGame(moves = []) {
  await interrupt();
  state.settings = readSettings();
  state.configured = false;
  state.moves = moves;
  state.result = null;
  state.hints = [];
  state.forbidden = [];
  clearProgress();
  // A record with a game already over stops at its last move, with that result.
  const played = [];
  for (const m of moves) {
    played.push(m);
    state.moves = [...played];
    if (judgeLast()) break;
  }
  settle();
}

function recordMessage(text, error = false) {
  $('record-message').textContent = text;
  $('record-message').classList.toggle('error', error);
}

function loadRecord(text) {
  try {
    if (/^\s*\(/.test(text)) {
      const game = parseSGF(text);
      $('size').value = String(game.size);
      if (game.rule !== null) $('rule').value = String(game.rule);
      newGame(game.moves);
      recordMessage(`Loaded an SGF record of ${game.moves.length} moves.`);
    } else {
      const moves = parseMoveList(text, Number($('size').value));
      newGame(moves);
      recordMessage(`Loaded ${moves.length} moves.`);
    }
  } catch (error) {
    recordMessage(`Could not load: ${error.message}.`, true);
  }
}

function exportSGF() {
  const names = { black: 'Player', white: 'Player' };
  if (state.settings.engine !== 'none') names[state.settings.engine] = 'Zembrik';
  const result = state.result?.winner === BLACK ? 'B+' : state.result?.winner === WHITE ? 'W+' : state.result ? '0' : '';
  const text = toSGF(state.moves, { ...state.settings, ...names, result });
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
  const text = toMoveList(state.moves, state.settings.size);
  $('record-text').value = text;
  try {
    await navigator.clipboard.writeText(text);
    recordMessage('Moves copied.');
  } catch {
    recordMessage('Moves shown above: copy them from there.');
  }
}

function restartEngine() {
  $('engine-down').hidden = true;
  state.configured = false;
  state.engineMoves = [];
  link.post({ type: 'restart-engine' });
  state.engineUp = true;
  settle();
}

function wire() {
  for (let n = 5; n <= 20; ++n) $('size').append(new Option(`${n} × ${n}`, String(n), n === 15, n === 15));
  $('new-game').addEventListener('submit', (event) => {
    event.preventDefault();
    newGame();
  });
  $('takeback').addEventListener('click', takeBack);
  $('hint').addEventListener('click', analyse);
  $('play-now').addEventListener('click', () => {
    // Against the engine it takes over the side to move; the player gets the other side.
    if (state.settings.engine !== 'none') {
      state.settings.engine = colourToMove(state.moves) === BLACK ? 'black' : 'white';
      $('engine-side').value = state.settings.engine;
    }
    engineMove();
  });
  $('stop').addEventListener('click', () => link.post({ type: 'stop' }));
  $('numbers').addEventListener('change', render);
  // The time per move applies from the next think on; the other settings need a new game.
  $('time').addEventListener('change', () => {
    state.settings.timeMs = Number($('time').value);
    serial(() => {
      if (state.configured) link.post({ type: 'info', key: 'timeout_turn', value: state.settings.timeMs });
    }).catch(fail);
  });
  $('analyse').addEventListener('change', () => {
    if ($('analyse').checked && !state.busy) analyse();
  });
  $('restart-engine').addEventListener('click', restartEngine);
  $('copy-moves').addEventListener('click', copyMoves);
  $('load-record').addEventListener('click', () => loadRecord($('record-text').value));
  $('export-sgf').addEventListener('click', exportSGF);
  $('open-sgf').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (file) loadRecord(await file.text());
    event.target.value = '';
  });
}

wire();
render();
link.connect().then(() => {
  state.engineUp = true;
  newGame();
}).catch((error) => showEngineDown(`${error.message}.`, false));
