// Game rules the board judges itself: fives, Black's overline under Renju, a full board.

export const FREE = 0;
export const EXACT = 1;
export const RENJU = 4;
export const BLACK = 1;
export const WHITE = 2;

export const RULE_NAMES = { [FREE]: 'Free-style', [EXACT]: 'Exactly five', [RENJU]: 'Renju' };

const DIRECTIONS = [[1, 0], [0, 1], [1, 1], [1, -1]];

// The stones in one colour's unbroken run through (x, y) along (dx, dy).
function runThrough(grid, size, x, y, dx, dy, colour) {
  const run = [{ x, y }];
  for (const sign of [1, -1]) {
    let cx = x + sign * dx;
    let cy = y + sign * dy;
    while (cx >= 0 && cy >= 0 && cx < size && cy < size && grid[cy * size + cx] === colour) {
      run.push({ x: cx, y: cy });
      cx += sign * dx;
      cy += sign * dy;
    }
  }
  return run;
}

// Does the stone just played at (x, y) end the game?
// Returns { kind: 'five', line } or { kind: 'overline', line } (Black under Renju), else null.
export function judgeMove(grid, size, rule, x, y) {
  const colour = grid[y * size + x];
  const exact = rule === EXACT || (rule === RENJU && colour === BLACK);
  let overline = null;
  for (const [dx, dy] of DIRECTIONS) {
    const run = runThrough(grid, size, x, y, dx, dy, colour);
    if (run.length === 5 || (run.length > 5 && !exact)) return { kind: 'five', line: run };
    if (run.length > 5) overline = run;
  }
  // Under exactly five a long run simply does not win; under Renju it loses for Black.
  if (overline && rule === RENJU) return { kind: 'overline', line: overline };
  return null;
}

export function gridOf(moves, size) {
  const grid = new Uint8Array(size * size);
  moves.forEach((m, i) => {
    grid[m.y * size + m.x] = i % 2 === 0 ? BLACK : WHITE;
  });
  return grid;
}

export function colourToMove(moves) {
  return moves.length % 2 === 0 ? BLACK : WHITE;
}

export function sameMove(a, b) {
  return a.x === b.x && a.y === b.y;
}
