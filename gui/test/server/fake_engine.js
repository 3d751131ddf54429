#!/usr/bin/env node
// A stand-in engine for the server tests. It echoes every line it reads as "MESSAGE got <line>"
// so that a test sees exactly what reached the engine, answers like the real one, and
// misbehaves on request: TURN 13,13 makes it ignore everything (a hang), TURN 14,14 crashes it.

import readline from 'node:readline';

console.log('MESSAGE fake engine is ready.');
let thinking = null;
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  console.log(`MESSAGE got ${line}`);
  const [word, arg] = line.split(' ');
  if (word === 'TURN' && arg === '13,13') {
    process.stdin.pause(); // never answers, never reads again
    return;
  }
  if (word === 'TURN' && arg === '14,14') process.exit(3);
  if (thinking) {
    if (word === 'YXSTOP') {
      clearTimeout(thinking);
      thinking = null;
      console.log('0,0');
    }
    return;
  }
  if (word === 'START' || word === 'TAKEBACK') console.log('OK');
  else if (word === 'YXSHOWFORBID') console.log('FORBID .');
  else if (word === 'TURN' || word === 'BEGIN' || word === 'DONE') {
    // TURN 12,12 thinks until it is stopped; other thinks answer after a moment.
    const held = arg === '12,12';
    console.log('MESSAGE  1;(07,07)      10 ----------        1');
    thinking = setTimeout(() => {
      thinking = null;
      console.log('7,7');
    }, held ? 1e9 : 50);
  } else if (word === 'END') process.exit(0);
});
