// The engine's copy of the game: what the engine process has been told (its game's settings,
// its record of moves, its N-best count and time per move), and the thinks on any position,
// which bring that copy along with the fewest commands.

import { parseForbid } from './protocol.js';
import { BLACK, WHITE, colourToMove, sameMove } from './rules.js';

export function commonPrefix(a, b) {
  let k = 0;
  while (k < a.length && k < b.length && sameMove(a[k], b[k])) ++k;
  return k;
}

// The whole position for BOARD: colour 1 marks the stones of the side to move, which the
// engine then plays.
function boardStones(moves) {
  const toMove = colourToMove(moves);
  return moves.map((m, i) => [m.x, m.y, (i % 2 === 0 ? BLACK : WHITE) === toMove ? 1 : 2]);
}

export class EngineSession {
  constructor(link) {
    this.link = link;
    this.reset(null);
  }

  // A new game (or a new engine process): the next think starts with START and the game's
  // settings { size, rule, clockMs, threads, search }.
  reset(settings) {
    this.settings = settings;
    this.configured = false;
    this.moves = [];
    this.nbest = 0;
    this.turnMs = 0;
  }

  async configure() {
    if (this.configured) return;
    const { link } = this;
    const s = this.settings;
    // START first: it resets the exactly-five rule.
    const answer = await link.request({ type: 'start', size: s.size });
    if (answer !== 'OK') throw new Error(answer);
    link.post({ type: 'info', key: 'rule', value: s.rule });
    link.post({ type: 'info', key: 'timeout_match', value: s.clockMs });
    link.post({ type: 'info', key: 'static', value: 1 }); // whole board: progress is in board points
    link.post({ type: 'info', key: 'show_detail', value: 1 });
    link.post({ type: 'info', key: 'thread_num', value: s.threads });
    link.post({ type: 'info', key: 'search', value: s.search });
    link.post({ type: 'nbest', count: 0 });
    this.configured = true;
    this.moves = [];
    this.nbest = 0;
    this.turnMs = 0;
  }

  // Sets the engine's thread count now when it has its game, else with the next START.
  setThreads(threads) {
    if (this.settings) this.settings = { ...this.settings, threads };
    if (this.configured) this.link.post({ type: 'info', key: 'thread_num', value: threads });
  }

  // Chooses the engine's search now when it has its game, else with the next START.
  setSearch(search) {
    if (this.settings) this.settings = { ...this.settings, search };
    if (this.configured) this.link.post({ type: 'info', key: 'search', value: search });
  }

  // The search the engine runs now: the board chose it, so it knows how to read the scores.
  get search() {
    return this.settings?.search;
  }

  async takeBackTo(length) {
    while (this.moves.length > length) {
      const m = this.moves[this.moves.length - 1];
      const answer = await this.link.request({ type: 'takeback', x: m.x, y: m.y });
      if (answer !== 'OK') throw new Error(answer);
      this.moves.pop();
    }
  }

  // Has the engine think as the side to move of `moves`; returns its report (see EngineLink),
  // with the search that gave it (`search`).
  // TURN when the engine's record lacks only the last move, BEGIN on an empty board, otherwise
  // the whole position with BOARD. The N-best count and the time are set for each think, after
  // the engine has its game, so that no START can come between them and the think.
  // options: nbest, turnMs, timeLeft (sent when not 0), stopAtOnce.
  async think(moves, { nbest = 0, turnMs, timeLeft = 0, stopAtOnce = false }) {
    await this.configure();
    const { link } = this;
    if (timeLeft) link.post({ type: 'info', key: 'time_left', value: Math.max(0, Math.round(timeLeft)) });
    if (this.nbest !== nbest) link.post({ type: 'nbest', count: nbest });
    if (this.turnMs !== turnMs) link.post({ type: 'info', key: 'timeout_turn', value: turnMs });
    this.nbest = nbest;
    this.turnMs = turnMs;
    await this.takeBackTo(commonPrefix(this.moves, moves));
    const known = this.moves.length;
    let message;
    if (moves.length === 0) message = { type: 'begin' };
    else if (known === moves.length - 1) message = { type: 'turn', ...moves[known] };
    else message = { type: 'board', stones: boardStones(moves) };
    const reply = link.request(message, { think: true });
    if (stopAtOnce) link.post({ type: 'stop' });
    const report = await reply;
    this.moves = [...moves, report.move];
    return { ...report, search: this.settings.search };
  }

  // A think on `moves` whose move is taken back: the engine's record stays at `moves`.
  async thinkAndTakeBack(moves, options) {
    const report = await this.think(moves, options);
    await this.takeBackTo(moves.length);
    return report;
  }

  // Brings the engine's record to `moves` without a real think: a think on the position that
  // is stopped at once, and its move taken back.
  async sync(moves, turnMs) {
    await this.configure();
    await this.takeBackTo(commonPrefix(this.moves, moves));
    if (this.moves.length === moves.length) return;
    await this.thinkAndTakeBack(moves, { turnMs, stopAtOnce: true });
  }

  // Black's forbidden points in the position `moves`.
  async forbiddenPoints(moves, turnMs) {
    await this.sync(moves, turnMs);
    return parseForbid(await this.link.request({ type: 'forbid' })) ?? [];
  }
}
