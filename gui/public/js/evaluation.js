// The engine's scores as a player reads them: one viewpoint, a win chance, a bound where the
// engine gave one, and "win in N" only where the engine proved a five at that distance.
//
// The engine's scores are from the view of the side to move. Below DECIDED_SCORE they are
// evaluations; from it on the game is decided. What a decided score says depends on the search
// that gave it:
// - the stronger search (search 1) gives the distance to the five: 20000 - |score| plies from
//   the position, the first ply the side to move's own stone;
// - the classic search (search 0) gives 20000 minus the ply at which it recognised a won shape
//   (an open four, say), which is no distance to the five: such a score reads "winning" or
//   "losing", without a count.
// -20001 (no move left to search) and -20000 (a search cut short, a place of the list the
// search never filled) are no results at all.
//
// Inside the board every score is kept on one scale, that of the stronger search: an undecided
// score as it is, a proven five at its distance, and a decided score without a distance as
// +-UNMEASURED_WIN. fromEngine() turns an engine score into it (null for no result).
//
// Undecided scores become a win chance through the logistic curve 1 / (1 + exp(-score / SCALE)),
// fitted to the engine's own self-play games (gui/winchance/fit.py; the data and the fit are in
// gui/winchance/).

import { BLACK, WHITE } from './rules.js';

export const WIN_SCORE = 20000;
export const DECIDED_SCORE = 15000;
// The fitted scale of the win-chance curve (gui/winchance/fit.py writes it).
export const WIN_CHANCE_SCALE = 14.7;
// The searches the engine offers (INFO search).
export const CLASSIC_SEARCH = 0;
export const STRONG_SEARCH = 1;
// The board's own mark of a decided game whose distance to the five is not known: a win by
// continuous fours the engine plays at once, a classic search's decided score, a game over.
export const UNMEASURED_WIN = WIN_SCORE + 1;

// An engine score on the board's scale, or null when it is no result.
export function fromEngine(score, search) {
  if (!Number.isFinite(score) || Math.abs(score) >= WIN_SCORE) return null;
  if (Math.abs(score) >= DECIDED_SCORE && search !== STRONG_SEARCH) return Math.sign(score) * UNMEASURED_WIN;
  return score;
}

// The score turned round to `viewer`'s side (BLACK or WHITE), given whose move it was; no
// result stays none.
export function scoreFor(score, toMove, viewer) {
  if (score === null || score === undefined) return null;
  return toMove === viewer ? score : -score;
}

// A bound seen from the other side turns round as well: the mover's "at most" is the other's
// "at least".
export function boundFor(bound, toMove, viewer) {
  if (!bound || toMove === viewer) return bound ?? null;
  return bound === 'upper' ? 'lower' : 'upper';
}

export function otherColour(colour) {
  return colour === BLACK ? WHITE : BLACK;
}

// What a score (board scale) means to the side it is seen from: { chance (0..1), decided:
// 'win' | 'loss' | null, moves: the winner's own moves to the five, the five included (null
// when not known) }.
export function readScore(score) {
  if (Math.abs(score) >= DECIDED_SCORE) {
    const plies = WIN_SCORE - Math.abs(score);
    // The winner plays every other ply, the five included.
    const moves = plies >= 1 ? Math.ceil(plies / 2) : null;
    return { chance: score > 0 ? 1 : 0, decided: score > 0 ? 'win' : 'loss', moves };
  }
  return { chance: 1 / (1 + Math.exp(-score / WIN_CHANCE_SCALE)), decided: null, moves: null };
}

// A bound's sign: "≤" for an upper bound, "≥" for a lower one. A loss at most, or a win at
// least, is a loss or a win.
function boundSign(decided, bound) {
  if (!bound) return '';
  if ((decided === 'loss' && bound === 'upper') || (decided === 'win' && bound === 'lower')) return '';
  return bound === 'upper' ? '≤ ' : '≥ ';
}

// "62%", "≤ 66%", "win in 3", "loss in 2", "winning", "losing"; "–" for no result.
export function evaluationText(score, bound = null) {
  if (score === null || score === undefined) return '–';
  const { chance, decided, moves } = readScore(score);
  const sign = boundSign(decided, bound);
  if (decided) {
    const words = moves ? `${decided} in ${moves}` : decided === 'win' ? 'winning' : 'losing';
    return `${sign}${sign ? (moves ? words : decided) : words}`;
  }
  return `${sign}${Math.round(chance * 100)}%`;
}

// The shorter form for a tile on the board: "62%", "≤66%", "W3", "L2", "W", "L", "?".
export function markText(score, bound = null) {
  if (score === null || score === undefined) return '?';
  const { decided, moves } = readScore(score);
  const sign = boundSign(decided, bound).trim();
  if (decided) return `${sign}${decided === 'win' ? 'W' : 'L'}${moves ?? ''}`;
  return `${sign}${evaluationText(score)}`;
}

// The score of the position after the searching side played its best move, seen from the side
// then to move: the same game one ply further on.
export function afterBestMove(score) {
  if (score === null) return null;
  if (Math.abs(score) > WIN_SCORE || Math.abs(score) < DECIDED_SCORE) return -score;
  return -(score + Math.sign(score));
}

// The search summary in words. An answer given at once (from the engine's memory, or a single
// forced move) has no speed worth showing.
export function summaryText(s) {
  const depth = s.deepest > s.depth ? `${s.depth}-${s.deepest}` : String(s.depth);
  const nodes = `${s.nodes.toLocaleString('en')} node${s.nodes === 1 ? '' : 's'}`;
  if (s.ms <= 0 || s.speed <= 0) return `Last search: depth ${depth}, ${nodes}, answered at once`;
  const speed = s.speed >= 1000 ? `${Math.round(s.speed / 1000)}k` : String(s.speed);
  return `Last search: depth ${depth}, ${nodes}, ${speed} nodes/s, ${(s.ms / 1000).toFixed(1)} s`;
}
