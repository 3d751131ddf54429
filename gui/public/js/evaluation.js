// The engine's scores as a player reads them: one viewpoint, a win chance, and "win in N" for a
// decided game.
//
// A score is in the engine's own units, from the view of the side to move. WIN_SCORE is a five
// on the board now; every ply to the end takes one off, so 20000 - score is the number of plies
// to the win. Past DECIDED_SCORE the search has proved the result.
//
// Undecided scores become a win chance through the logistic curve 1 / (1 + exp(-score / SCALE)),
// fitted to the engine's own self-play games (tools/winchance/fit.py; the data and the fit are in
// tools/winchance/).

import { BLACK, WHITE } from './rules.js';

export const WIN_SCORE = 20000;
export const DECIDED_SCORE = 15000;
// The fitted scale of the win-chance curve (tools/winchance/fit.py writes it).
export const WIN_CHANCE_SCALE = 14.7;

// The score turned round to `viewer`'s side (BLACK or WHITE), given whose move it was.
export function scoreFor(score, toMove, viewer) {
  return toMove === viewer ? score : -score;
}

export function otherColour(colour) {
  return colour === BLACK ? WHITE : BLACK;
}

// What a score means to the side it is seen from: { chance (0..1), decided: 'win' | 'loss' |
// null, moves: the winner's moves to the five (null when unknown) }.
export function readScore(score) {
  if (Math.abs(score) >= DECIDED_SCORE) {
    const plies = WIN_SCORE - Math.abs(score);
    // The winner plays every other ply, the five included.
    const moves = plies >= 0 ? Math.max(1, Math.ceil(plies / 2)) : null;
    return { chance: score > 0 ? 1 : 0, decided: score > 0 ? 'win' : 'loss', moves };
  }
  return { chance: 1 / (1 + Math.exp(-score / WIN_CHANCE_SCALE)), decided: null, moves: null };
}

// "62%", "win in 3", "loss in 2", "win" (a proved win of unknown length).
export function evaluationText(score) {
  const { chance, decided, moves } = readScore(score);
  if (decided) return moves ? `${decided} in ${moves}` : decided;
  return `${Math.round(chance * 100)}%`;
}

// The shorter form for a mark on the board: "62%", "W3", "L2".
export function markText(score) {
  const { decided, moves } = readScore(score);
  if (decided) return `${decided === 'win' ? 'W' : 'L'}${moves ?? ''}`;
  return evaluationText(score);
}

// A score the engine gives for a proved win it has not measured (a win by continuous fours).
export const UNMEASURED_WIN = WIN_SCORE + 1;

// The score of the position after the searching side played its best move, seen from the side
// then to move: the same game one ply further on.
export function afterBestMove(score) {
  if (Math.abs(score) > WIN_SCORE || Math.abs(score) < DECIDED_SCORE) return -score;
  return -(score + Math.sign(score));
}
