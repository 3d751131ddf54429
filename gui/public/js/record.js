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

// Points listed after a property of the root node, as in AB[hh][ii].
function setupPoints(root, property) {
  const points = [];
  for (const m of root.matchAll(new RegExp(`(?:^|[;\\]\\s])${property}((?:\\s*\\[[a-t]{2}\\])+)`, 'g'))) {
    for (const p of m[1].matchAll(/\[([a-t]{2})\]/g)) points.push({ x: LETTERS.indexOf(p[1][0]), y: LETTERS.indexOf(p[1][1]) });
  }
  return points;
}

// Reads SZ, RU when it names a rule, the setup stones AB and AW of the first node and the B and
// W moves of the main line in order. Setup stones become the first moves, Black's and White's
// taken in turn, which needs as many of each or one more of Black's; `setup` says how many
// moves came from them (their order means nothing). A record of another game (GM other than 4)
// is refused.
export function parseSGF(text) {
  if (!/^\s*\(\s*;/.test(text)) throw new Error('not an SGF record');
  const game = /GM\[(\d+)\]/.exec(text)?.[1];
  if (game !== undefined && game !== '4') throw new Error(`not a Gomoku record (GM[${game}])`);
  const size = Number(/SZ\[(\d+)(?::\d+)?\]/.exec(text)?.[1] ?? 15);
  if (!(size >= 5 && size <= 20)) throw new Error('the board size must be 5 to 20');
  const ruleText = /RU\[([^\]]*)\]/.exec(text)?.[1]?.toLowerCase() ?? '';
  let rule = null;
  if (ruleText.includes('renju')) rule = RENJU;
  else if (ruleText.includes('exact')) rule = 1;
  else if (ruleText.includes('free') || ruleText.includes('gomoku')) rule = 0;
  // Only the main line: the text up to the first variation that opens after a move.
  const mainLine = text.replace(/\)\s*\(.*$/s, '');
  const root = /^\s*\(\s*;([^;]*)/.exec(mainLine)[1];
  const black = setupPoints(root, 'AB');
  const white = setupPoints(root, 'AW');
  if (black.length !== white.length && black.length !== white.length + 1) {
    throw new Error(`the setup stones (${black.length} black, ${white.length} white) cannot be played in turn from Black`);
  }
  const moves = [];
  black.forEach((b, i) => moves.push(b, ...(white[i] ? [white[i]] : [])));
  const setup = moves.length;
  for (const m of mainLine.matchAll(/;\s*([BW])\[([a-t]{2})\]/g)) {
    if ((m[1] === 'B') !== (moves.length % 2 === 0)) throw new Error('the moves do not alternate from Black');
    moves.push({ x: LETTERS.indexOf(m[2][0]), y: LETTERS.indexOf(m[2][1]) });
  }
  checkMoves(moves, size);
  return { size, rule, moves, setup };
}
