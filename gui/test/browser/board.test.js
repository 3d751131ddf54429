// Playing and analysing in a real browser against the real engine.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  NARROW, loadMoves, newGame, openBoard, play, screenshot, settled, stoneCount,
} from './harness.js';

// Points to try in turn on a small board, the centre first.
function* pointsByDistance(size) {
  const c = (size - 1) / 2;
  const all = [];
  for (let y = 0; y < size; ++y) for (let x = 0; x < size; ++x) all.push({ x, y });
  all.sort((a, b) => Math.hypot(a.x - c, a.y - c) - Math.hypot(b.x - c, b.y - c));
  yield* all;
}

test('whole games against the engine by clicking, to their announced end, in each rule', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await screenshot(page, 'start.png');
  for (const rule of [0, 1, 4]) {
    await newGame(page, { size: 7, rule, engine: 'white', time: 200 });
    for (const p of pointsByDistance(7)) {
      if (await page.locator('#status.over').count()) break;
      if (await page.locator(`.stone[data-x="${p.x}"][data-y="${p.y}"]`).count()) continue;
      await play(page, p.x, p.y);
    }
    const status = await page.textContent('#status');
    assert.match(status, /wins with five|board is full|forbidden|overline/, `rule ${rule}`);
    const stones = await stoneCount(page);
    assert.ok(stones >= 9, `${stones} stones`);
    if (/wins with five/.test(status)) assert.equal(await page.locator('.win-line').count(), 1);
    // The game is over: clicks change nothing.
    const free = page.locator('.spot:not(.occupied)').first();
    if (await free.count()) {
      await free.locator('.target').click();
      assert.equal(await stoneCount(page), stones);
    }
  }
  await page.check('#numbers');
  await screenshot(page, 'game-over.png');
  assert.deepEqual(pageErrors, []);
});

test('take back, progress and hints in the middle of a game', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 500 });
  await play(page, 7, 7);
  assert.equal(await stoneCount(page), 2);
  const reply = page.locator('.stone.white');
  const first = { x: await reply.getAttribute('data-x'), y: await reply.getAttribute('data-y') };
  assert.notDeepEqual(first, { x: '7', y: '7' });
  await page.click('#takeback');
  await settled(page);
  assert.equal(await stoneCount(page), 0);
  for (const [x, y] of [[7, 7], [6, 8], [8, 6]]) {
    if (await page.locator(`.stone[data-x="${x}"][data-y="${y}"]`).count()) continue;
    await play(page, x, y);
  }
  assert.ok((await stoneCount(page)) >= 4);
  // The engine's progress while it searched.
  assert.notEqual(await page.textContent('#p-depth'), '–');
  assert.match(await page.textContent('#p-summary'), /nodes/);
  const before = await stoneCount(page);
  // A long think, cut short with Stop once it has shown its progress: the best move so far is
  // marked while it searches.
  await page.selectOption('#time', '30000');
  await page.click('#hint');
  await page.waitForSelector('.best');
  await screenshot(page, 'thinking.png');
  assert.equal(await page.locator('.hint').count(), 0);
  const stopped = Date.now();
  await page.click('#stop');
  await page.waitForSelector('.hint');
  assert.ok(Date.now() - stopped < 10000, 'the stop was not heard');
  await settled(page);
  await page.selectOption('#time', '200');
  const hints = page.locator('.hint');
  assert.ok((await hints.count()) >= 2);
  assert.equal(await hints.first().getAttribute('data-rank'), '1');
  assert.ok((await page.locator('#hint-list li').count()) >= 2);
  assert.equal(await stoneCount(page), before);  // a hint plays nothing
  await page.check('#numbers');
  await screenshot(page, 'midgame.png');
  // The engine still has the game as the page shows it: its next move lands on a free point.
  const free = await page.locator('.spot:not(.occupied)').first();
  await free.locator('.target').click();
  await settled(page);
  assert.equal(await stoneCount(page), before + 2);
  assert.equal(await page.locator('.hint').count(), 0);
  // Black wins by fours here: the engine plays such a move without a list, and it is the hint.
  await newGame(page, { size: 20, rule: 1, engine: 'none', time: 500 });
  await loadMoves(page, 'k10 l11 j11 k11 l9 m12 j10 j12');
  await page.click('#hint');
  await page.waitForSelector('.hint');
  assert.equal(await page.locator('.hint').count(), 1);
  assert.equal(await page.textContent('.hint .score'), 'win');
  assert.deepEqual(pageErrors, []);
});

// Black to move, with a double three at h8 (7,7): h10 h9 down the column, f8 g8 along the row.
const RENJU_POSITION = 'h10 i7 h9 g9 f8 j10 g8 e5';

test('Black\'s forbidden points are marked under Renju, and playing one loses', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 4, engine: 'none', time: 200 });
  await loadMoves(page, RENJU_POSITION);
  await page.waitForSelector('.forbidden');
  const marks = await page.locator('.forbidden').evaluateAll((nodes) =>
    nodes.map((n) => `${n.dataset.x},${n.dataset.y}`));
  assert.deepEqual(marks, ['7,7']);
  await screenshot(page, 'renju.png');
  // The record goes out as SGF and comes back in with its rule.
  await page.click('#export-sgf');
  const sgf = await page.inputValue('#record-text');
  assert.match(sgf, /^\(;GM\[4\].*SZ\[15\]RU\[Renju\]/);
  await page.selectOption('#rule', '0');
  await loadMoves(page, sgf);
  assert.equal(await page.inputValue('#rule'), '4');
  assert.equal(await stoneCount(page), 8);
  await page.waitForSelector('.forbidden[data-x="7"][data-y="7"]');
  await page.click('[data-spot][data-x="7"][data-y="7"] .target');
  await page.waitForSelector('#status.over');
  assert.match(await page.textContent('#status'), /forbidden point .*White wins/);
  assert.equal(await page.locator('.forbidden').count(), 0);
  // The same position under free-style has no forbidden points.
  await page.selectOption('#rule', '0');
  await loadMoves(page, RENJU_POSITION);
  assert.equal(await page.locator('.forbidden').count(), 0);
  assert.deepEqual(pageErrors, []);
});

test('a killed engine is reported and a new one takes over the game', async (t) => {
  const { page, engines, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 200 });
  await play(page, 7, 7);
  process.kill(engines[0].pid, 'SIGKILL');
  await page.waitForSelector('#engine-down:not([hidden])');
  assert.match(await page.textContent('#engine-down'), /stopped/);
  await page.click('#restart-engine');
  await page.waitForSelector('#engine-down', { state: 'hidden' });
  assert.equal(engines.length, 2);
  // The new engine gets the whole position and answers on a free point.
  const free = await page.locator('.spot:not(.occupied)').first();
  await free.locator('.target').click();
  await settled(page);
  assert.equal(await stoneCount(page), 4);
  const occupied = await page.locator('.stone').evaluateAll((nodes) => new Set(nodes.map((n) => `${n.dataset.x},${n.dataset.y}`)).size);
  assert.equal(occupied, 4);
  assert.deepEqual(pageErrors, []);
});

test('the page fits a narrow window', async (t) => {
  const { page, pageErrors } = await openBoard(t, NARROW);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 200 });
  await play(page, 7, 7);
  const board = await page.locator('#board').boundingBox();
  assert.ok(board.width <= NARROW.width && board.width > NARROW.width * 0.8, `board ${board.width} wide`);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.equal(overflow, 0);
  await screenshot(page, 'narrow.png', { fullPage: true });
  assert.deepEqual(pageErrors, []);
});
