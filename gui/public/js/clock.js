// A game clock: each side's time left, one side's running at a time.

import { BLACK, WHITE } from './rules.js';

const TENTHS_BELOW_MS = 10000; // tenths of a second are shown below this

export class GameClock {
  // left: the time each side has, { [BLACK]: ms, [WHITE]: ms }.
  constructor(left) {
    this.left = { [BLACK]: left[BLACK], [WHITE]: left[WHITE] };
    this.running = 0;
    this.since = 0;
  }

  static fresh(totalMs) {
    return new GameClock({ [BLACK]: totalMs, [WHITE]: totalMs });
  }

  // Runs `colour`'s time from `now` (0 stops the clock).
  run(colour, now) {
    if (this.running === colour) return;
    if (this.running) this.left[this.running] -= now - this.since;
    this.running = colour;
    this.since = now;
  }

  remaining(colour, now) {
    return this.left[colour] - (this.running === colour ? now - this.since : 0);
  }

  // The times left, as kept with the game.
  snapshot(now) {
    return { [BLACK]: this.remaining(BLACK, now), [WHITE]: this.remaining(WHITE, now) };
  }
}

// "4:05", or "0:07.3" in the last seconds; never below zero.
export function clockText(ms) {
  const left = Math.max(0, ms);
  const minutes = Math.floor(left / 60000);
  const seconds = (left % 60000) / 1000;
  const shown = left < TENTHS_BELOW_MS ? seconds.toFixed(1).padStart(4, '0') : String(Math.floor(seconds)).padStart(2, '0');
  return `${minutes}:${shown}`;
}
