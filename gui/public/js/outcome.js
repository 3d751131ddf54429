// How a game ends and how the page words it: for the player against the engine ("You win",
// "Zembrik wins"), by colour on an analysis board.

import { pointName } from './record.js';
import { BLACK, WHITE, colourToMove, gridOf, judgeMove } from './rules.js';

export const ENGINE_NAME = 'Zembrik';

function colourName(colour) {
  return colour === BLACK ? 'Black' : 'White';
}

// Who a colour is to the player: "You", "Zembrik", or the colour on an analysis board.
// `engine` is the engine's colour, 0 when it plays neither side.
export function whoIs(colour, engine) {
  if (!engine) return colourName(colour);
  return colour === engine ? ENGINE_NAME : 'You';
}

function wins(colour, engine) {
  const who = whoIs(colour, engine);
  return `${who} ${who === 'You' ? 'win' : 'wins'}`;
}

// The result's words. result: { winner (0 for a draw), reason: 'five' | 'overline' |
// 'forbidden' | 'time' | 'full', point (the forbidden point) }.
export function resultText(result, engine, size) {
  switch (result.reason) {
    case 'five':
      return `${wins(result.winner, engine)} with five.`;
    case 'overline':
      return `Black made an overline, a forbidden move: ${wins(WHITE, engine)}.`;
    case 'forbidden':
      return `Black played on a forbidden point (${pointName(result.point, size)}): ${wins(WHITE, engine)}.`;
    case 'time':
      return `${whoIs(result.winner === BLACK ? WHITE : BLACK, engine)} ran out of time: ${wins(result.winner, engine)}.`;
    default:
      return 'The board is full: a draw.';
  }
}

// 'won' or 'lost' for the player against the engine, else 'over'.
export function resultMood(result, engine) {
  if (!engine || !result.winner) return 'over';
  return result.winner === engine ? 'lost' : 'won';
}

// The result the last of `moves` brings, or null: { winner, reason, winLine }.
export function judgeLast(moves, { size, rule }) {
  const last = moves[moves.length - 1];
  if (!last) return null;
  const verdict = judgeMove(gridOf(moves, size), size, rule, last.x, last.y);
  const mover = colourToMove(moves) === BLACK ? WHITE : BLACK;
  if (verdict?.kind === 'five') return { winner: mover, reason: 'five', winLine: verdict.line };
  if (verdict?.kind === 'overline') return { winner: WHITE, reason: 'overline', winLine: verdict.line };
  if (moves.length === size * size) return { winner: 0, reason: 'full', winLine: [] };
  return null;
}

// The SGF result: "B+", "W+", "0" for a draw.
export function sgfResult(result) {
  if (!result) return '';
  if (!result.winner) return '0';
  return result.winner === BLACK ? 'B+' : 'W+';
}
