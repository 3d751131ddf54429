// What a page may ask of its engine. Every message from the page is a small JSON object; each
// kind maps to fixed protocol lines built here from checked numbers, so that no text from the
// page ever reaches the engine as it was sent.

export const MIN_SIZE = 5;
export const MAX_SIZE = 20;
export const MAX_NBEST = 20;
export const MAX_MESSAGE_BYTES = 16 * 1024;

// INFO keys a page may set, with the values allowed.
const INFO_RANGES = {
  timeout_turn: [0, 3_600_000],
  timeout_match: [0, 2_000_000_000],
  time_left: [0, 2_000_000_000],
  max_node: [0, 2_000_000_000],
  rule: [0, 4],
  static: [0, 1],
  show_detail: [0, 1],
  thread_num: [1, 256],
  search: [0, 1], // 1 the stronger search, 0 the classic one
};
const RULES = new Set([0, 1, 4]);

// Messages that make the engine think: it answers them with a move (or an ERROR line).
export const THINKS = new Set(['turn', 'begin', 'board']);
// Messages the engine answers with exactly one line while idle.
export const ANSWERED = new Set(['start', 'takeback', 'forbid', 'about']);

function isInt(value, low, high) {
  return Number.isInteger(value) && value >= low && value <= high;
}

function point(message, size) {
  const { x, y } = message;
  if (!isInt(x, 0, size - 1) || !isInt(y, 0, size - 1)) return null;
  return [x, y];
}

// Checks one message against the board size of the session (0 before any start).
// Returns { kind, lines } with the protocol lines to send, or { error } saying what is wrong.
export function translate(text, size) {
  if (typeof text !== 'string' || text.length > MAX_MESSAGE_BYTES) return { error: 'message too long' };
  let message;
  try {
    message = JSON.parse(text);
  } catch {
    return { error: 'not JSON' };
  }
  if (message === null || typeof message !== 'object' || Array.isArray(message)) {
    return { error: 'not an object' };
  }
  const result = translateMessage(message, size);
  // The page may number its messages; a refusal carries the number back.
  if (Number.isSafeInteger(message.id)) result.id = message.id;
  return result;
}

function translateMessage(message, size) {
  const kind = message.type;
  const needBoard = () => (size >= MIN_SIZE ? null : { error: 'no board yet: start comes first' });
  // A command word with the message's point, "WORD x,y".
  const pointCommand = (word) => {
    const missing = needBoard();
    if (missing) return missing;
    const p = point(message, size);
    if (!p) return { error: 'move outside the board' };
    return { kind, lines: [`${word} ${p[0]},${p[1]}`] };
  };
  switch (kind) {
    case 'start':
      if (!isInt(message.size, MIN_SIZE, MAX_SIZE)) return { error: `size must be ${MIN_SIZE}..${MAX_SIZE}` };
      return { kind, lines: [`START ${message.size}`], size: message.size };
    case 'info': {
      const range = Object.hasOwn(INFO_RANGES, message.key) ? INFO_RANGES[message.key] : null;
      if (!range) return { error: 'unknown setting' };
      if (!isInt(message.value, range[0], range[1])) return { error: `bad value for ${message.key}` };
      if (message.key === 'rule' && !RULES.has(message.value)) return { error: 'rule must be 0, 1 or 4' };
      return { kind, lines: [`INFO ${message.key} ${message.value}`] };
    }
    case 'turn':
      return pointCommand('TURN');
    case 'begin':
      return needBoard() ?? { kind, lines: ['BEGIN'] };
    case 'board': {
      const missing = needBoard();
      if (missing) return missing;
      const stones = message.stones;
      if (!Array.isArray(stones) || stones.length > size * size) return { error: 'stones must be a list' };
      const seen = new Set();
      const lines = ['BOARD'];
      for (const stone of stones) {
        if (!Array.isArray(stone) || stone.length !== 3) return { error: 'a stone is [x, y, colour]' };
        const [x, y, c] = stone;
        if (!isInt(x, 0, size - 1) || !isInt(y, 0, size - 1)) return { error: 'stone outside the board' };
        if (c !== 1 && c !== 2) return { error: 'stone colour must be 1 or 2' };
        if (seen.has(x * MAX_SIZE + y)) return { error: 'two stones on one point' };
        seen.add(x * MAX_SIZE + y);
        lines.push(`${x},${y},${c}`);
      }
      lines.push('DONE');
      return { kind, lines };
    }
    case 'takeback':
      return pointCommand('TAKEBACK');
    case 'stop':
      return { kind, lines: ['YXSTOP'] };
    case 'nbest':
      if (!isInt(message.count, 0, MAX_NBEST)) return { error: `count must be 0..${MAX_NBEST}` };
      return { kind, lines: [`ZBNBEST ${message.count}`] };
    case 'forbid':
      return { kind, lines: ['YXSHOWFORBID'] };
    case 'about':
      return { kind, lines: ['ABOUT'] };
    case 'restart-engine':
      return { kind, lines: [] };
    default:
      return { error: 'unknown message type' };
  }
}

// A line that ends a think: the move "x,y", or an ERROR the engine gave instead of thinking.
export function endsThink(line) {
  return /^\d+,\d+$/.test(line) || line.startsWith('ERROR');
}
