// What the page keeps in the browser: each tab's own game, the recent games all tabs share, and
// the player's preferences. A store that cannot be read (private windows, a full or damaged
// store) is treated as empty: keeping games is a convenience, never a reason to fail.
//
// The game under way belongs to its tab (sessionStorage: a reload carries on with it, another
// tab has its own). Every save also keeps it among the recent games (localStorage), under the
// game's id, so that a tab closed or a line replaced loses nothing.

const CURRENT_KEY = 'zembrik.current';
export const RECENT_KEY = 'zembrik.recent';
const PREFS_KEY = 'zembrik.prefs';
export const MAX_RECENT = 20;

function storage(kind) {
  try {
    return kind === 'tab' ? window.sessionStorage : window.localStorage;
  } catch {
    return null;
  }
}

function read(kind, key, fallback) {
  try {
    const value = JSON.parse(storage(kind).getItem(key));
    return value ?? fallback;
  } catch {
    return fallback;
  }
}

function write(kind, key, value) {
  try {
    storage(kind).setItem(key, JSON.stringify(value));
  } catch {
    // A full or blocked store keeps nothing.
  }
}

// A game as kept: { id, settings, line: [{x, y}], ply, ending, clock, evals, saved }.
function isGame(game) {
  return game !== null && typeof game === 'object' && Array.isArray(game.line) &&
    game.line.every((m) => Number.isInteger(m?.x) && Number.isInteger(m?.y)) &&
    typeof game.settings === 'object' && game.settings !== null && Number.isInteger(game.ply);
}

export function newGameId() {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

export function loadCurrent() {
  const game = read('tab', CURRENT_KEY, null);
  return isGame(game) ? game : null;
}

export function saveCurrent(game) {
  write('tab', CURRENT_KEY, { ...game, saved: Date.now() });
  keepRecent(game);
}

export function loadRecent() {
  const list = read('shared', RECENT_KEY, []);
  return Array.isArray(list) ? list.filter(isGame) : [];
}

// `a`'s moves begin `b`'s, under the same rule on the same board: `b` holds all of `a`.
function holds(b, a) {
  return a.settings.size === b.settings.size && a.settings.rule === b.settings.rule &&
    a.line.length <= b.line.length && a.line.every((m, i) => m.x === b.line[i].x && m.y === b.line[i].y);
}

// Keeps a game among the recent ones, newest first, in the place of its own earlier copy (the
// same id) and of any game whose moves it continues; a game without moves is not kept.
export function keepRecent(game) {
  if (!isGame(game) || game.line.length === 0) return;
  const list = loadRecent().filter((g) => g.id !== game.id && !holds(game, g));
  write('shared', RECENT_KEY, [{ ...game, saved: Date.now() }, ...list].slice(0, MAX_RECENT));
}

// A game the page kept before games were kept per tab: it goes to the recent ones.
export function adoptOldCurrent() {
  const old = read('shared', CURRENT_KEY, null);
  if (isGame(old)) keepRecent({ ...old, id: old.id ?? newGameId() });
  try {
    storage('shared')?.removeItem(CURRENT_KEY);
  } catch {
    // nothing to adopt
  }
}

export function loadPrefs() {
  const prefs = read('shared', PREFS_KEY, {});
  return typeof prefs === 'object' && !Array.isArray(prefs) ? prefs : {};
}

export function savePrefs(prefs) {
  write('shared', PREFS_KEY, prefs);
}
