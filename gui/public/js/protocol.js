// Reading the engine's lines: its move, progress, principal variations, search summary, N-best
// list and forbidden points.

export function parseMove(line) {
  const m = /^(\d+),(\d+)$/.exec(line);
  return m ? { x: Number(m[1]), y: Number(m[2]) } : null;
}

// "MESSAGE  7;(07,08)     123 ----------      456": depth; best move; score; milliseconds.
export function parseProgress(line) {
  const m = /^MESSAGE\s+(\d+);\((-?\d+),(-?\d+)\)\s+(-?\d+)\s+-+\s+(\d+)\s*$/.exec(line);
  if (!m) return null;
  return { depth: Number(m[1]), x: Number(m[2]), y: Number(m[3]), score: Number(m[4]), ms: Number(m[5]) };
}

// The board server closes a page's connection with this code when it already serves as many
// pages as it may; the reason says how many.
export const SESSION_LIMIT_CLOSE = 4000;

// "MESSAGE PV 7 123 7,7 8,8 6,6": a completed iteration's depth, score (from the view of the
// side to move) and principal variation in board points, its best move first.
export function parsePV(line) {
  const m = /^MESSAGE PV (\d+) (-?\d+)((?: \d+,\d+)*)\s*$/.exec(line);
  if (!m) return null;
  const moves = m[3].trim() ? m[3].trim().split(' ').map(parseMove) : [];
  return { depth: Number(m[1]), score: Number(m[2]), moves };
}

// The engine announces a win by continuous fours with this line, and plays it at once.
export const WIN_FOUND = 'MESSAGE Here it is!';

// "MESSAGE Nodes=..., Time=...ms, speed=..., depth=a-b, Evaluation=...".
export function parseSummary(line) {
  const m = /^MESSAGE Nodes=(\d+), Time=(\d+)ms, speed=(\d+), depth=(-?\d+)-(-?\d+), Evaluation=(-?\d+)/.exec(line);
  if (!m) return null;
  return {
    nodes: Number(m[1]), ms: Number(m[2]), speed: Number(m[3]),
    depth: Number(m[4]), deepest: Number(m[5]), score: Number(m[6]),
  };
}

// "ZBNBESTRESULT x,y,score,depth;..." as the engine lists them. A place of the list the search
// never filled (move -1, as in "-1,0,-20000,0;") is left out.
export function parseNBest(line) {
  if (!line.startsWith('ZBNBESTRESULT')) return null;
  const list = [];
  for (const entry of line.slice('ZBNBESTRESULT'.length).trim().split(';')) {
    const m = /^(-?\d+),(-?\d+),(-?\d+),(-?\d+)$/.exec(entry.trim());
    if (m && Number(m[1]) >= 0 && Number(m[2]) >= 0) {
      list.push({ x: Number(m[1]), y: Number(m[2]), score: Number(m[3]), depth: Number(m[4]) });
    }
  }
  return list;
}

// "MESSAGE MULTIPV 2 9 -14 8,6 7,7 9,5": after each completed depth of a search for several
// best moves, one line per ranked move: its rank (1 the best), the depth, its score from the
// view of the side to move and its variation in board points, the ranked move first.
export function parseMultiPV(line) {
  const m = /^MESSAGE MULTIPV (\d+) (\d+) (-?\d+)((?: \d+,\d+)+)\s*$/.exec(line);
  if (!m) return null;
  const moves = m[4].trim().split(' ').map(parseMove);
  return { rank: Number(m[1]), depth: Number(m[2]), score: Number(m[3]), moves };
}

// "FORBID 07050809." : points as two two-digit numbers x then y.
export function parseForbid(line) {
  const m = /^FORBID ((?:\d{4})*)\.$/.exec(line);
  if (!m) return null;
  const points = [];
  for (let i = 0; i < m[1].length; i += 4) {
    points.push({ x: Number(m[1].slice(i, i + 2)), y: Number(m[1].slice(i + 2, i + 4)) });
  }
  return points;
}

// A think's report as its lines come: { nbest, won, pvs, multipvs, summary } (see EngineLink).
export function newReport() {
  return { nbest: [], won: false, pvs: [], multipvs: [], summary: null };
}

// Reads one line of a think into its report and says what it was: { kind: 'won' | 'progress' |
// 'pv' | 'multipv' | 'summary' | 'nbest', value }, or null for a line the board does not read
// (other MESSAGE lines, "MESSAGE Er..." among them, and the move itself).
export function readThinkLine(report, line) {
  if (line.startsWith('MESSAGE')) {
    // A win by continuous fours is played at once, without a search or a list of best moves.
    if (line === WIN_FOUND) {
      report.won = true;
      return { kind: 'won' };
    }
    const progress = parseProgress(line);
    if (progress) return { kind: 'progress', value: progress };
    const pv = parsePV(line);
    if (pv) {
      report.pvs.push(pv);
      return { kind: 'pv', value: pv };
    }
    const multipv = parseMultiPV(line);
    if (multipv) {
      report.multipvs.push(multipv);
      return { kind: 'multipv', value: multipv };
    }
    const summary = parseSummary(line);
    if (summary) {
      report.summary = summary;
      return { kind: 'summary', value: summary };
    }
    return null;
  }
  const nbest = parseNBest(line);
  if (nbest) {
    report.nbest = nbest;
    return { kind: 'nbest', value: nbest };
  }
  return null;
}
