// The board's local web server: the page's files, and one engine per WebSocket connection with
// every message from the page checked before it becomes protocol lines.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { WebSocketServer } from 'ws';
import { EngineProcess } from './engine.js';
import { ANSWERED, MAX_MESSAGE_BYTES, THINKS, translate } from './messages.js';
import { SESSION_LIMIT_CLOSE } from '../public/js/protocol.js';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

const ENGINE_PATH = '/engine';
const DEFAULT_MAX_SESSIONS = 8;
const TURN_TIME_FOR_ZERO = 200; // the engine reads timeout_turn 0 as this

// Every file of the page, read once: a request can name only one of these, never a path.
function loadFiles(dir) {
  const files = new Map();
  const walk = (sub) => {
    for (const name of readdirSync(path.join(dir, sub))) {
      const rel = path.posix.join(sub, name);
      const full = path.join(dir, rel);
      if (statSync(full).isDirectory()) {
        walk(rel);
      } else if (CONTENT_TYPES[path.extname(name)]) {
        files.set(`/${rel}`, { body: readFileSync(full), type: CONTENT_TYPES[path.extname(name)] });
      }
    }
  };
  walk('');
  files.set('/', files.get('/index.html'));
  return files;
}

// A page may connect only from this server's own address (a page of another site could
// otherwise reach a local WebSocket); tools without an Origin header are let in.
function originAllowed(origin, host) {
  if (origin === undefined) return true;
  try {
    return new URL(origin).host === host;
  } catch {
    return false;
  }
}

class Session {
  constructor(socket, options) {
    this.socket = socket;
    this.options = options;
    this.size = 0;
    this.engine = null;
    this.startEngine();
    socket.on('message', (data, isBinary) => this.onMessage(isBinary ? null : data.toString()));
    // A frame over the size limit or a broken connection ends the session through 'close'.
    socket.on('error', () => {});
    socket.on('close', () => this.close());
  }

  post(object) {
    if (this.socket.readyState === this.socket.OPEN) this.socket.send(JSON.stringify(object));
  }

  startEngine() {
    const engine = new EngineProcess(this.options.enginePath, this.options.timing);
    this.engine = engine;
    this.size = 0;
    engine.on('line', (text) => this.post({ type: 'line', text }));
    engine.on('exit', ({ code, signal, hung }) => {
      if (this.engine !== engine || this.closed) return;
      this.post({ type: 'engine', state: hung ? 'hung' : 'exited', code, signal });
    });
    this.options.onEngine?.(engine);
    this.post({ type: 'engine', state: 'started', pid: engine.pid });
  }

  onMessage(text) {
    const result = translate(text, this.size);
    if (result.error) {
      this.post({ type: 'error', error: result.error, id: result.id });
      return;
    }
    const engine = this.engine;
    if (result.kind === 'restart-engine') {
      engine.quit();
      this.startEngine();
      return;
    }
    if (!engine.alive) {
      this.post({ type: 'error', error: 'the engine is not running', id: result.id });
      return;
    }
    if (result.kind === 'stop') {
      engine.stop();
      return;
    }
    // The engine drops every other command while it thinks; say so instead of losing it.
    if (engine.thinking) {
      this.post({ type: 'error', error: 'the engine is thinking', id: result.id });
      return;
    }
    if (result.kind === 'start') this.size = result.size;
    if (result.kind === 'info' && result.lines[0].startsWith('INFO timeout_turn ')) {
      const ms = Number(result.lines[0].split(' ')[2]);
      engine.turnMs = ms === 0 ? TURN_TIME_FOR_ZERO : ms;
    }
    const owes = THINKS.has(result.kind) ? 'think' : ANSWERED.has(result.kind) ? 'answer' : null;
    engine.send(result.lines, owes);
  }

  close() {
    this.closed = true;
    this.engine.quit();
    this.options.onClose?.(this);
  }
}

// Options: enginePath, host, port, publicDir, timing (see engine.js), maxSessions, onEngine(engine).
export function createBoardServer(options) {
  const files = loadFiles(options.publicDir);
  const sessions = new Set();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const file = request.method === 'GET' ? files.get(url.pathname) : undefined;
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': file.type, 'Cache-Control': 'no-cache' }).end(file.body);
  });
  const wss = new WebSocketServer({ noServer: true, maxPayload: MAX_MESSAGE_BYTES });
  server.on('upgrade', (request, socket, head) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname !== ENGINE_PATH || !originAllowed(request.headers.origin, request.headers.host)) {
      socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
      return;
    }
    const limit = options.maxSessions ?? DEFAULT_MAX_SESSIONS;
    wss.handleUpgrade(request, socket, head, (ws) => {
      // A page over the limit is told why, which a refused handshake could not do.
      if (sessions.size >= limit) {
        ws.close(SESSION_LIMIT_CLOSE, `This board server already serves ${limit} pages`);
        return;
      }
      const session = new Session(ws, { ...options, onClose: (s) => sessions.delete(s) });
      sessions.add(session);
    });
  });
  return {
    server,
    sessions,
    listen() {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(options.port ?? 0, options.host ?? '127.0.0.1', () => resolve(server.address()));
      });
    },
    async close() {
      for (const session of sessions) session.socket.terminate();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
