// What the page keeps in the browser between visits: the game under way, the recent games and
// the player's preferences. A store that cannot be read (private windows, a full or damaged
// store) is treated as empty: keeping games is a convenience, never a reason to fail.

const CURRENT_KEY = 'zembrik.current';
const RECENT_KEY = 'zembrik.recent';
const PREFS_KEY = 'zembrik.prefs';
export const MAX_RECENT = 12;

function read(key, fallback) {
  try {
    const value = JSON.parse(localStorage.getItem(key));
    return value ?? fallback;
  } catch {
    return fallback;
  }
}

function write(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // A full or blocked store keeps nothing.
  }
}

// A game as kept: { settings, line: [{x, y}], ply, ending, clocks, saved }.
function isGame(game) {
  return game !== null && typeof game === 'object' && Array.isArray(game.line) &&
    game.line.every((m) => Number.isInteger(m?.x) && Number.isInteger(m?.y)) &&
    typeof game.settings === 'object' && Number.isInteger(game.ply);
}

export function loadCurrent() {
  const game = read(CURRENT_KEY, null);
  return isGame(game) ? game : null;
}

export function saveCurrent(game) {
  write(CURRENT_KEY, { ...game, saved: Date.now() });
}

export function loadRecent() {
  const list = read(RECENT_KEY, []);
  return Array.isArray(list) ? list.filter(isGame) : [];
}

// Keeps a finished or left game among the recent ones, newest first; the same game kept twice
// (the same moves) keeps only its newer copy.
export function keepRecent(game) {
  if (!isGame(game) || game.line.length === 0) return;
  const key = JSON.stringify(game.line);
  const list = loadRecent().filter((g) => JSON.stringify(g.line) !== key);
  write(RECENT_KEY, [{ ...game, saved: Date.now() }, ...list].slice(0, MAX_RECENT));
}

export function loadPrefs() {
  const prefs = read(PREFS_KEY, {});
  return typeof prefs === 'object' && !Array.isArray(prefs) ? prefs : {};
}

export function savePrefs(prefs) {
  write(PREFS_KEY, prefs);
}
