// The page's end of the WebSocket: sends checked requests to the server and hands each engine
// reply to the request waiting for it, in order. Progress lines go to listeners as they come.

import { parseMove, parseNBest, parseProgress, parseSummary } from './protocol.js';

const WIN_FOUND = 'MESSAGE Here it is!';

export class EngineLink {
  constructor(url, handlers) {
    this.url = url;
    this.handlers = handlers; // { line, progress, summary, engine, closed }
    this.waiting = []; // { id, resolve, reject, think, nbest }
    this.nextId = 1;
    this.socket = null;
  }

  connect() {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(this.url);
      this.socket = socket;
      socket.onopen = () => resolve();
      socket.onerror = () => reject(new Error('no connection to the board server'));
      socket.onclose = () => {
        this.failAll(new Error('the connection to the board server closed'));
        this.handlers.closed?.();
      };
      socket.onmessage = (event) => this.onMessage(JSON.parse(event.data));
    });
  }

  // Sends a message that gets no reply.
  post(message) {
    if (this.socket?.readyState !== WebSocket.OPEN) throw new Error('not connected');
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ ...message, id }));
    return id;
  }

  // Sends a message and resolves with the engine's reply line: for a think { move, nbest, won }
  // (the N-best list that came before the move, if any, and whether the move wins by fours),
  // else the next line that is no progress report.
  request(message, { think = false } = {}) {
    return new Promise((resolve, reject) => {
      const id = this.post(message);
      this.waiting.push({ id, resolve, reject, think, nbest: null });
    });
  }

  failAll(error) {
    const waiting = this.waiting;
    this.waiting = [];
    for (const w of waiting) w.reject(error);
  }

  onMessage(message) {
    if (message.type === 'error') {
      const i = this.waiting.findIndex((w) => w.id === message.id);
      if (i >= 0) this.waiting.splice(i, 1)[0].reject(new Error(message.error));
      this.handlers.line?.(`(board server) ${message.error}`);
      return;
    }
    if (message.type === 'engine') {
      if (message.state !== 'started') this.failAll(new Error(`the engine ${message.state}`));
      this.handlers.engine?.(message);
      return;
    }
    if (message.type !== 'line') return;
    const line = message.text;
    this.handlers.line?.(line);
    if (line.startsWith('MESSAGE')) {
      // A win by continuous fours is played at once, without a list of best moves.
      if (line === WIN_FOUND && this.waiting[0]?.think) this.waiting[0].won = true;
      const progress = parseProgress(line);
      if (progress) this.handlers.progress?.(progress);
      const summary = parseSummary(line);
      if (summary) this.handlers.summary?.(summary);
      return;
    }
    const waiter = this.waiting[0];
    const nbest = parseNBest(line);
    if (nbest) {
      if (waiter?.think) waiter.nbest = nbest;
      return;
    }
    if (!waiter) return;
    this.waiting.shift();
    if (waiter.think) {
      const move = parseMove(line);
      if (move) waiter.resolve({ move, nbest: waiter.nbest ?? [], won: Boolean(waiter.won) });
      else waiter.reject(new Error(line));
    } else {
      waiter.resolve(line);
    }
  }
}
