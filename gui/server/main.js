#!/usr/bin/env node
// Starts the board: node server/main.js [--port N] [--host ADDRESS] [--engine PATH]

import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { createBoardServer } from './app.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const DEFAULT_PORT = 8315;

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: String(DEFAULT_PORT) },
    host: { type: 'string', default: '127.0.0.1' },
    engine: { type: 'string', default: path.resolve(here, '../../build/pbrain-zembrik') },
  },
});

if (!existsSync(values.engine)) {
  console.error(`No engine at ${values.engine}: build it first or pass --engine PATH.`);
  process.exit(1);
}

const board = createBoardServer({
  enginePath: values.engine,
  host: values.host,
  port: Number(values.port),
  publicDir: path.resolve(here, '../public'),
});
let address;
try {
  address = await board.listen();
} catch (error) {
  const reason = error.code === 'EADDRINUSE'
    ? `port ${values.port} on ${values.host} is taken (is the board already running?): pass --port N for another`
    : error.message;
  console.error(`Cannot start the board: ${reason}.`);
  process.exit(1);
}
const shown = address.family === 'IPv6' ? `[${address.address}]` : address.address;
console.log(`Zembrik board: http://${shown}:${address.port}/  (engine ${values.engine})`);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => board.close().then(() => process.exit(0)));
}
