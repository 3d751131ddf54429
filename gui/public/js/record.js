// Game records: the move list (h8 i9 j10: column letter, row number counted from the bottom) and
// SGF (GM[4]). Both read back what they write.

import { RENJU, RULE_NAMES } from './rules.js';

const LETTERS = 'abcdefghijklmnopqrst';

export function pointName({ x, y }, size) {
  return `${LETTERS[x]}${size - y}`;
}

export function toMoveList(moves, size) {
  return moves.map((m) => pointName(m, size)).join(' ');
}

// Moves one after another, Black first. Reads letter-number moves ("h8i9", "h8 i9") or number
// pairs x,y as the engine writes them ("7,7 8,8"). Throws with a reason when it cannot.
export function parseMoveList(text, size) {
  const trimmed = text.trim();
  const moves = [];
  if (/[a-z]/i.test(trimmed)) {
    const rest = trimmed.replace(/([a-t])(\d{1,2})/gi, (_, letter, number) => {
      moves.push({ x: LETTERS.indexOf(letter.toLowerCase()), y: size - Number(number) });
      return ' ';
    });
    if (rest.replace(/[\s,;.]/g, '') !== '') throw new Error('not a list of moves such as h8 i9');
  } else {
    const rest = trimmed.replace(/(\d+)\s*,\s*(\d+)/g, (_, x, y) => {
      moves.push({ x: Number(x), y: Number(y) });
      return ' ';
    });
    if (rest.replace(/[\s;.]/g, '') !== '') throw new Error('not a list of moves such as 7,7 8,8');
  }
  checkMoves(moves, size);
  return moves;
}

function checkMoves(moves, size) {
  const seen = new Set();
  for (const m of moves) {
    if (m.x < 0 || m.y < 0 || m.x >= size || m.y >= size) {
      throw new Error(`a move is off the ${size}x${size} board`);
    }
    const key = m.y * size + m.x;
    if (seen.has(key)) throw new Error(`${pointName(m, size)} is played twice`);
    seen.add(key);
  }
}

function sgfEscape(text) {
  return String(text).replace(/[\]\\]/g, (c) => `\\${c}`);
}

// SGF points: column letter then row letter, rows counted from the top.
export function toSGF(moves, { size, rule, black, white, result }) {
  const head = [`GM[4]FF[4]CA[UTF-8]AP[Zembrik board:1]SZ[${size}]`];
  head.push(`RU[${sgfEscape(RULE_NAMES[rule] ?? '')}]`);
  if (black) head.push(`PB[${sgfEscape(black)}]`);
  if (white) head.push(`PW[${sgfEscape(white)}]`);
  if (result) head.push(`RE[${sgfEscape(result)}]`);
  const body = moves.map((m, i) => `;${i % 2 === 0 ? 'B' : 'W'}[${LETTERS[m.x]}${LETTERS[m.y]}]`);
  return `(;${head.join('')}\n${body.join('')})\n`;
}

// Reads SZ, RU when it names a rule, and the B and W moves of the main line in order.
export function parseSGF(text) {
  if (!/^\s*\(\s*;/.test(text)) throw new Error('not an SGF record');
  const size = Number(/SZ\[(\d+)(?::\d+)?\]/.exec(text)?.[1] ?? 15);
  if (!(size >= 5 && size <= 20)) throw new Error('the board size must be 5 to 20');
  const ruleText = /RU\[([^\]]*)\]/.exec(text)?.[1]?.toLowerCase() ?? '';
  let rule = null;
  if (ruleText.includes('renju')) rule = RENJU;
  else if (ruleText.includes('exact')) rule = 1;
  else if (ruleText.includes('free') || ruleText.includes('gomoku')) rule = 0;
  // Only the main line: the text up to the first variation that opens after a move.
  const mainLine = text.replace(/\)\s*\(.*$/s, '');
  const moves = [];
  for (const m of mainLine.matchAll(/;\s*([BW])\[([a-t]{2})\]/g)) {
    if ((m[1] === 'B') !== (moves.length % 2 === 0)) throw new Error('the moves do not alternate from Black');
    moves.push({ x: LETTERS.indexOf(m[2][0]), y: LETTERS.indexOf(m[2][1]) });
  }
  checkMoves(moves, size);
  return { size, rule, moves };
}
