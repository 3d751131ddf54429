// The board server against a stand-in engine: what reaches the engine, what the page is told.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import WebSocket from 'ws';
import { createBoardServer } from '../../server/app.js';
import { SESSION_LIMIT_CLOSE } from '../../public/js/protocol.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const FAKE_ENGINE = path.join(here, 'fake_engine.js');
const PUBLIC_DIR = path.join(here, '../../public');
const MAIN = path.join(here, '../../server/main.js');
const WAIT_MS = 5000;

// A page's connection: messages from the server are queued and taken in order.
class Page {
  constructor(url, headers = {}) {
    this.queue = [];
    this.waiters = [];
    this.socket = new WebSocket(url, { headers });
    this.socket.on('message', (data) => this.push(JSON.parse(data.toString())));
    this.opened = new Promise((resolve, reject) => {
      this.socket.once('open', resolve);
      this.socket.once('error', reject);
      this.socket.once('unexpected-response', (_, response) => reject(new Error(`HTTP ${response.statusCode}`)));
    });
  }

  push(message) {
    const waiter = this.waiters.shift();
    if (waiter) waiter(message);
    else this.queue.push(message);
  }

  send(message) {
    this.socket.send(typeof message === 'string' ? message : JSON.stringify(message));
  }

  next() {
    if (this.queue.length) return Promise.resolve(this.queue.shift());
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('nothing from the server in time')), WAIT_MS);
      this.waiters.push((m) => {
        clearTimeout(timer);
        resolve(m);
      });
    });
  }

  // The next engine line, skipping everything else.
  async line() {
    for (;;) {
      const m = await this.next();
      if (m.type === 'line') return m.text;
    }
  }

  // Messages up to and including the first that `accept` takes.
  async until(accept) {
    for (;;) {
      const m = await this.next();
      if (accept(m)) return m;
    }
  }

  async expectLines(...expected) {
    for (const text of expected) assert.equal(await this.line(), text);
  }
}

async function serve(t, timing = {}, options = {}) {
  const engines = [];
  const board = createBoardServer({
    enginePath: FAKE_ENGINE, publicDir: PUBLIC_DIR, timing, onEngine: (e) => engines.push(e), ...options,
  });
  const { port } = await board.listen();
  t.after(() => board.close());
  const connect = async (headers) => {
    const page = new Page(`ws://127.0.0.1:${port}/engine`, headers);
    await page.opened;
    t.after(() => page.socket.terminate());
    assert.equal((await page.next()).state, 'started');
    await page.expectLines('MESSAGE fake engine is ready.');
    return page;
  };
  return { port, engines, connect };
}

test('page messages become protocol lines and the engine lines come back', async (t) => {
  const page = await (await serve(t)).connect();
  page.send({ type: 'start', size: 15 });
  await page.expectLines('MESSAGE got START 15', 'OK');
  page.send({ type: 'info', key: 'rule', value: 4 });
  await page.expectLines('MESSAGE got INFO rule 4');
  page.send({ type: 'info', key: 'thread_num', value: 2 });
  page.send({ type: 'info', key: 'show_detail', value: 1 });
  page.send({ type: 'info', key: 'search', value: 0 });
  await page.expectLines('MESSAGE got INFO thread_num 2', 'MESSAGE got INFO show_detail 1', 'MESSAGE got INFO search 0');
  page.send({ type: 'turn', x: 3, y: 14 });
  await page.expectLines('MESSAGE got TURN 3,14', 'MESSAGE  1;(07,07)      10 ----------        1', '7,7');
  page.send({ type: 'board', stones: [[3, 14, 2], [7, 7, 1], [0, 0, 2]] });
  await page.expectLines('MESSAGE got BOARD', 'MESSAGE got 3,14,2', 'MESSAGE got 7,7,1', 'MESSAGE got 0,0,2',
    'MESSAGE got DONE');
  await page.until((m) => m.text === '7,7');
  page.send({ type: 'takeback', x: 7, y: 7 });
  await page.expectLines('MESSAGE got TAKEBACK 7,7', 'OK');
  page.send({ type: 'nbest', count: 5 });
  page.send({ type: 'forbid' });
  await page.expectLines('MESSAGE got ZBNBEST 5', 'MESSAGE got YXSHOWFORBID', 'FORBID .');
});

test('malformed messages are refused and nothing of them reaches the engine', async (t) => {
  const page = await (await serve(t)).connect();
  page.send({ type: 'turn', x: 7, y: 7 });
  assert.match((await page.next()).error, /start comes first/);
  page.send({ type: 'start', size: 9 });
  await page.expectLines('MESSAGE got START 9', 'OK');
  const bad = [
    'TURN 7,7',
    'not json',
    '[1, 2]',
    { type: 'line', text: 'END' },
    { type: 'START', size: 15 },
    { type: 'start', size: 4 },
    { type: 'start', size: 21 },
    { type: 'start', size: '15\nBEGIN' },
    { type: 'start', size: 15.5 },
    { type: 'turn', x: 9, y: 0 },
    { type: 'turn', x: -1, y: 0 },
    { type: 'turn', x: '7', y: 7 },
    { type: 'turn', x: 7 },
    { type: 'info', key: 'folder', value: 0 },
    { type: 'info', key: 'rule', value: 2 },
    { type: 'info', key: 'timeout_turn', value: '100\nEND' },
    { type: 'info', key: 'timeout_turn', value: -5 },
    { type: 'info', key: 'toString', value: 1 },
    { type: 'info', key: 'search', value: 2 },
    { type: 'board', stones: [[1, 1, 1], [1, 1, 2]] },
    { type: 'board', stones: [[1, 1, 3]] },
    { type: 'board', stones: [[9, 1, 1]] },
    { type: 'board', stones: [[1, 1]] },
    { type: 'board', stones: 'x' },
    { type: 'takeback', x: 0, y: 9 },
    { type: 'nbest', count: 21 },
  ];
  for (const message of bad) {
    page.send(message);
    const reply = await page.next();
    assert.equal(reply.type, 'error', JSON.stringify(message).slice(0, 80));
  }
  page.send({ type: 'forbid', id: 42 });
  await page.expectLines('MESSAGE got YXSHOWFORBID', 'FORBID .');
});

test('a refusal names the message it refuses', async (t) => {
  const page = await (await serve(t)).connect();
  page.send({ type: 'nbest', count: -1, id: 7 });
  assert.deepEqual(await page.next(), { type: 'error', error: 'count must be 0..20', id: 7 });
});

test('while the engine thinks only a stop goes through', async (t) => {
  const page = await (await serve(t)).connect();
  page.send({ type: 'start', size: 15 });
  await page.until((m) => m.text === 'OK');
  page.send({ type: 'turn', x: 12, y: 12 });
  await page.until((m) => m.text?.startsWith('MESSAGE  1;'));
  page.send({ type: 'forbid' });
  assert.match((await page.next()).error, /thinking/);
  page.send({ type: 'stop' });
  await page.expectLines('MESSAGE got YXSTOP', '0,0');
  page.send({ type: 'forbid' });
  await page.expectLines('MESSAGE got YXSHOWFORBID', 'FORBID .');
});

test('a crashed engine is reported and a new one can be started', async (t) => {
  const page = await (await serve(t)).connect();
  page.send({ type: 'start', size: 15 });
  await page.until((m) => m.text === 'OK');
  page.send({ type: 'turn', x: 14, y: 14 });
  const down = await page.until((m) => m.type === 'engine');
  assert.deepEqual([down.state, down.code], ['exited', 3]);
  page.send({ type: 'forbid' });
  assert.match((await page.next()).error, /not running/);
  page.send({ type: 'restart-engine' });
  assert.equal((await page.next()).state, 'started');
  await page.expectLines('MESSAGE fake engine is ready.');
  page.send({ type: 'turn', x: 1, y: 1 });
  assert.match((await page.next()).error, /start comes first/);  // a new engine has no board
  page.send({ type: 'start', size: 15 });
  await page.expectLines('MESSAGE got START 15', 'OK');
});

test('an engine that stops answering is asked to stop, then ended and reported', async (t) => {
  const { connect, engines } = await serve(t, { thinkGraceMs: 100, stoppedMs: 300 });
  const page = await connect();
  page.send({ type: 'info', key: 'timeout_turn', value: 100 });
  page.send({ type: 'start', size: 15 });
  await page.until((m) => m.text === 'OK');
  const started = Date.now();
  page.send({ type: 'turn', x: 13, y: 13 });
  const down = await page.until((m) => m.type === 'engine');
  assert.equal(down.state, 'hung');
  assert.equal(down.signal, 'SIGKILL');
  // Its time (100), the grace (100), then the wait after the stop (300).
  assert.ok(Date.now() - started >= 450, `ended after ${Date.now() - started} ms`);
  assert.equal(engines[0].alive, false);
});

test('the engine ends when its page goes away or sends an oversized message', async (t) => {
  const { connect, engines } = await serve(t);
  const page = await connect();
  const exited = new Promise((resolve) => engines[0].once('exit', resolve));
  page.socket.close();
  assert.equal((await exited).code, 0);  // it was sent END
  const flooding = await connect();
  const closed = new Promise((resolve) => flooding.socket.once('close', resolve));
  flooding.send('x'.repeat(100000));
  assert.equal(await closed, 1009);
  await connect();  // the server is still there
});

test('only the page files are served, and only pages of this server reach the engine', async (t) => {
  const { port, connect } = await serve(t);
  const base = `http://127.0.0.1:${port}`;
  const index = await fetch(`${base}/`);
  assert.equal(index.status, 200);
  assert.match(await index.text(), /<svg id="board"/);
  assert.equal((await fetch(`${base}/js/app.js`)).headers.get('content-type'), 'text/javascript; charset=utf-8');
  for (const p of ['/../package.json', '/%2e%2e/server/app.js', '/js/../../server/app.js', '/nothing.html']) {
    assert.equal((await fetch(`${base}${p}`)).status, 404, p);
  }
  await assert.rejects(connect({ Origin: 'http://attacker.example' }), /403/);
  await connect({ Origin: base });
  const other = new Page(`ws://127.0.0.1:${port}/elsewhere`);
  await assert.rejects(other.opened, /403/);
});

test('a page past the session limit is told so, and the server goes on', async (t) => {
  const { port, connect } = await serve(t, {}, { maxSessions: 1 });
  const first = await connect();
  const extra = new Page(`ws://127.0.0.1:${port}/engine`);
  await extra.opened;
  const [code, reason] = await new Promise((resolve) => extra.socket.once('close', (c, r) => resolve([c, String(r)])));
  assert.equal(code, SESSION_LIMIT_CLOSE);
  assert.match(reason, /already serves 1 page/);
  first.send({ type: 'start', size: 15 });
  await first.expectLines('MESSAGE got START 15', 'OK');
});

test('a taken port is reported in one line, without a stack trace', async (t) => {
  const { port } = await serve(t);
  const run = spawnSync(process.execPath, [MAIN, '--port', String(port), '--engine', FAKE_ENGINE], {
    encoding: 'utf8', timeout: WAIT_MS,
  });
  assert.equal(run.status, 1);
  assert.match(run.stderr, /^Cannot start the board: port \d+ on 127.0.0.1 is taken.*--port N.*\n$/);
});
