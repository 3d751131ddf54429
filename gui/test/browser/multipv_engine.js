#!/usr/bin/env node
// A stand-in for the engine's stronger search, for the board's tests until every build has it:
// a think goes on until YXSTOP, and after each depth (one every 150 ms) prints its two best
// moves as that search does, the first a proven win in 3 (five plies) from depth 3 on; stopped,
// it gives its list, its summary and its move. It answers START, TAKEBACK and YXSHOWFORBID, and
// passes over every other command.

import readline from 'node:readline';

const say = (line) => process.stdout.write(`${line}\n`);
let timer = null;
let depth = 0;

function lines(d) {
  const best = d >= 3 ? 19995 : 30;
  return [
    `MESSAGE MULTIPV 1 ${d} ${best} 7,7 8,8 7,8 9,9 7,9`,
    `MESSAGE MULTIPV 2 ${d} 12 8,8 7,7 6,6`,
    `MESSAGE PV ${d} ${best} 7,7 8,8 7,8 9,9 7,9`,
  ];
}

function think() {
  depth = 0;
  timer = setInterval(() => {
    depth += 1;
    say(`MESSAGE ${String(depth).padStart(2)};(07,07) ${String(depth >= 3 ? 19995 : 30).padStart(7)} ---------- ${String(depth * 150).padStart(8)}`);
    for (const line of lines(depth)) say(line);
  }, 150);
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const word = line.split(' ')[0];
  if (timer) {
    if (word !== 'YXSTOP') return;
    clearInterval(timer);
    timer = null;
    const d = Math.max(depth, 1);
    say(`ZBNBESTRESULT 7,7,${d >= 3 ? 19995 : 30},${d};8,8,12,${d};-1,0,-20000,0;`);
    say(`MESSAGE Nodes=5000, Time=${d * 150}ms, speed=33333, depth=${d}-${d + 4}, Evaluation=${d >= 3 ? 19995 : 30}`);
    say('7,7');
    return;
  }
  if (word === 'START' || word === 'TAKEBACK') say('OK');
  else if (word === 'YXSHOWFORBID') say('FORBID .');
  else if (word === 'BEGIN' || word === 'TURN' || word === 'DONE') think();
  else if (word === 'END') process.exit(0);
});
