// The page's end of the WebSocket: sends checked requests to the server and hands each engine
// reply to the request waiting for it, in order. Progress lines go to listeners as they come.

import { newReport, parseMove, readThinkLine } from './protocol.js';

export class EngineLink {
  constructor(url, handlers) {
    this.url = url;
    this.handlers = handlers; // { line, progress, pv, multipv, summary, won, engine, closed }
    this.waiting = []; // { id, resolve, reject, think, report }
    this.nextId = 1;
    this.socket = null;
  }

  connect() {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(this.url);
      this.socket = socket;
      socket.onopen = () => resolve();
      socket.onerror = () => reject(new Error('no connection to the board server'));
      socket.onclose = (event) => {
        this.failAll(new Error('the connection to the board server closed'));
        this.handlers.closed?.(event.code, event.reason);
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

  // Sends a message and resolves with the engine's reply line, or for a think with its report:
  // { move, nbest, won, pvs, multipvs, summary }: the N-best list that came before the move
  // (empty if none), whether the move wins by fours, the principal variation of each completed
  // iteration in order, the lines of the several best moves in order (the stronger search's),
  // and the search summary (null if none). Lines the board does not know are passed over.
  request(message, { think = false } = {}) {
    return new Promise((resolve, reject) => {
      const id = this.post(message);
      const report = newReport();
      this.waiting.push({ id, resolve, reject, think, report });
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
    const waiter = this.waiting[0];
    // Lines of a think go into its report; progress lines come before any think too.
    const read = readThinkLine(waiter?.think ? waiter.report : newReport(), line);
    if (read) {
      if (read.kind !== 'nbest') this.handlers[read.kind]?.(read.value);
      return;
    }
    if (line.startsWith('MESSAGE')) return;
    if (!waiter) return;
    this.waiting.shift();
    if (waiter.think) {
      const move = parseMove(line);
      if (move) waiter.resolve({ move, ...waiter.report });
      else waiter.reject(new Error(line));
    } else {
      waiter.resolve(line);
    }
  }
}
