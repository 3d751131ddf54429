// One engine process for one page: starts it, splits its output into lines, knows whether it is
// thinking or owes an answer, and notices when it dies or stops answering.

import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';

// How long past its own time a think may run before it is asked to stop, how long a stopped
// think may then take to answer, how long an idle command may take, and how long a closing
// engine gets to end. The engine keeps its time to a few milliseconds and answers a stop at
// once, so a think late by seconds is a frozen engine, and the player should hear so soon. An
// idle command gets longer: a START clears the engine's whole transposition table, which takes
// seconds on a loaded machine, and a slow answer must not pass for a hang.
export const DEFAULT_TIMING = {
  thinkGraceMs: 3000,
  stoppedMs: 4000,
  answerMs: 20000,
  quitMs: 1000,
  // The engine's own default when the page never set timeout_turn.
  defaultTurnMs: 30000,
};

// Events: 'line' (text), 'exit' ({ code, signal, hung }).
export class EngineProcess extends EventEmitter {
  constructor(path, timing = {}) {
    super();
    this.timing = { ...DEFAULT_TIMING, ...timing };
    this.turnMs = this.timing.defaultTurnMs;
    this.thinking = false;
    this.owed = 0; // answers owed for idle commands
    this.stopSent = false;
    this.alive = true;
    this.hung = false;
    this.timer = null;
    this.child = spawn(path, [], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.pid = this.child.pid;
    this.child.stdin.on('error', () => {}); // a dead engine is reported through 'exit'
    this.child.on('error', () => this.finish(null, null));
    this.child.on('exit', (code, signal) => this.finish(code, signal));
    let pending = '';
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (chunk) => {
      pending += chunk;
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, end).replace(/\r$/, '');
        pending = pending.slice(end + 1);
        this.received(line);
      }
    });
  }

  // Writes protocol lines. `owes` says what the engine owes for them: a move ('think'), one
  // answer line ('answer') or nothing.
  send(lines, owes = null) {
    if (!this.alive) return false;
    this.child.stdin.write(lines.map((l) => `${l}\n`).join(''));
    if (owes === 'think') {
      this.thinking = true;
      this.stopSent = false;
    } else if (owes === 'answer') {
      this.owed += 1;
    }
    this.arm();
    return true;
  }

  // Asks a running think to end now.
  stop() {
    if (!this.alive) return;
    this.child.stdin.write('YXSTOP\n');
    if (this.thinking) {
      this.stopSent = true;
      this.arm();
    }
  }

  received(line) {
    if (line.startsWith('MESSAGE')) {
      // progress: the engine is alive, but a think is still timed from its start
    } else if (this.thinking && (/^\d+,\d+$/.test(line) || line.startsWith('ERROR'))) {
      this.thinking = false;
    } else if (!this.thinking && this.owed > 0) {
      this.owed -= 1;
    }
    if (!line.startsWith('MESSAGE')) this.arm();
    this.emit('line', line);
  }

  // One timer covers whatever the engine owes: the think's own time plus a grace (then a stop
  // and a shorter grace), or a short wait for an answer.
  arm() {
    clearTimeout(this.timer);
    this.timer = null;
    if (!this.alive) return;
    let wait;
    if (this.thinking) {
      wait = this.stopSent ? this.timing.stoppedMs : this.turnMs + this.timing.thinkGraceMs;
    } else if (this.owed > 0) {
      wait = this.timing.answerMs;
    } else {
      return;
    }
    this.timer = setTimeout(() => this.overdue(), wait);
    this.timer.unref?.();
  }

  overdue() {
    if (this.thinking && !this.stopSent) {
      this.stop();
      return;
    }
    this.hung = true;
    this.child.kill('SIGKILL');
  }

  finish(code, signal) {
    if (!this.alive) return;
    this.alive = false;
    clearTimeout(this.timer);
    this.emit('exit', { code, signal, hung: this.hung });
  }

  // Ends the process: END when it is idle, a kill when it does not go in time.
  quit() {
    if (!this.alive) return;
    this.removeAllListeners('line');
    if (!this.thinking) this.child.stdin.write('END\n');
    this.child.stdin.end();
    const killer = setTimeout(() => this.child.kill('SIGKILL'), this.thinking ? 0 : this.timing.quitMs);
    killer.unref?.();
  }
}
