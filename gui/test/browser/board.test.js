// Playing and analysing in a real browser against the real engine.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  PHONE, engineLog, hint, loadMoves, newGame, openBoard, play, screenshot, settled, stoneCount,
} from './harness.js';

// Points to try in turn on a small board, the centre first.
function* pointsByDistance(size) {
  const c = (size - 1) / 2;
  const all = [];
  for (let y = 0; y < size; ++y) for (let x = 0; x < size; ++x) all.push({ x, y });
  all.sort((a, b) => Math.hypot(a.x - c, a.y - c) - Math.hypot(b.x - c, b.y - c));
  yield* all;
}

const text = (page, selector) => page.textContent(selector);

test('whole games against the engine by clicking, to their end worded for the player, in each rule', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await screenshot(page, 'start.png');
  for (const rule of [0, 1, 4]) {
    await newGame(page, { size: 7, rule, engine: 'white', time: 200 });
    for (const p of pointsByDistance(7)) {
      if (await page.locator('#status.over').count()) break;
      if (await page.locator(`.stone[data-x="${p.x}"][data-y="${p.y}"]`).count()) continue;
      await play(page, p.x, p.y);
    }
    const status = await text(page, '#status');
    assert.match(status, /(You win|Zembrik wins) with five|board is full|forbidden|overline/, `rule ${rule}`);
    assert.doesNotMatch(status, /Black wins|White wins/);
    const mood = await page.getAttribute('#status', 'data-mood');
    if (/You win/.test(status)) assert.equal(mood, 'won');
    if (/Zembrik wins/.test(status)) assert.equal(mood, 'lost');
    const stones = await stoneCount(page);
    assert.ok(stones >= 9, `${stones} stones`);
    if (/with five/.test(status)) assert.equal(await page.locator('.win-line').count(), 1);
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

test('take back and redo, progress, a stopped hint and the variation on the board mid-game', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 500 });
  await play(page, 7, 7);
  assert.equal(await stoneCount(page), 2);
  const reply = page.locator('.stone.white');
  const first = { x: await reply.getAttribute('data-x'), y: await reply.getAttribute('data-y') };
  assert.notDeepEqual(first, { x: '7', y: '7' });
  // The evaluation is the player's, with its unit.
  assert.match(await text(page, '#eval-text'), /^You: (\d+% to win|win in \d+|loss in \d+|winning|losing)/);
  await page.click('#takeback');
  await settled(page);
  assert.equal(await stoneCount(page), 0);
  await page.click('#redo');
  await settled(page);
  assert.equal(await stoneCount(page), 2);
  for (const [x, y] of [[6, 8], [8, 6]]) {
    if (await page.locator(`.stone[data-x="${x}"][data-y="${y}"]`).count()) continue;
    await play(page, x, y);
  }
  assert.ok((await stoneCount(page)) >= 4);
  // The engine's progress while it searched, and its variation on demand.
  assert.notEqual(await text(page, '#p-depth'), '–');
  assert.match(await text(page, '#p-summary'), /nodes/);
  // The engine was asked for its variations and gave them.
  assert.ok((await engineLog(page)).some((l) => /^MESSAGE PV \d+ -?\d+( \d+,\d+)+$/.test(l)), 'no variation lines');
  await page.check('#show-pv');
  assert.ok((await page.locator('.pv-stone').count()) >= 1);
  await page.uncheck('#show-pv');
  assert.equal(await page.locator('.pv-stone').count(), 0);
  const before = await stoneCount(page);
  // A long think, cut short with Stop once it has shown its progress: the best move so far is
  // marked while it searches, and the hint keeps the score the search had reached.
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
  assert.ok((await hints.count()) >= 1);
  assert.equal(await hints.first().getAttribute('data-rank'), '1');
  // The best hint carries the search's depth and score, not a stand-in.
  assert.match(await page.evaluate(() => document.querySelector('#hint-list li').firstChild.textContent), /\(depth \d+\)$/);
  assert.doesNotMatch(await text(page, '#p-summary'), /depth \d+-0\b/);
  assert.equal(await stoneCount(page), before); // a hint plays nothing
  // Pointing at a hint shows its variation, from the hint on, numbered as the game goes on.
  const top = [await hints.first().getAttribute('data-x'), await hints.first().getAttribute('data-y')];
  await page.hover(`[data-spot][data-x="${top[0]}"][data-y="${top[1]}"] .target`);
  const pv = page.locator('.pv-stone[data-n="1"]');
  await pv.waitFor();
  assert.deepEqual([await pv.getAttribute('data-x'), await pv.getAttribute('data-y')], top);
  assert.equal(await pv.textContent(), String(before + 1));
  // With the toggle on, the best hint's variation stays on the board.
  await page.mouse.move(0, 0);
  await page.check('#numbers');
  await page.check('#show-pv');
  assert.ok((await page.locator('.pv-stone').count()) >= 2);
  await screenshot(page, 'midgame.png');
  await page.uncheck('#show-pv');
  // The engine still has the game as the page shows it: its next move lands on a free point.
  const free = await page.locator('.spot:not(.occupied)').first();
  await free.locator('.target').click();
  await settled(page);
  assert.equal(await stoneCount(page), before + 2);
  assert.equal(await page.locator('.hint').count(), 0);
  assert.deepEqual(pageErrors, []);
});

test('hints on an analysis board: the first after a load shows the engine\'s list, a repeated one keeps its scores, a win by fours reads as a win', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 500 });
  await loadMoves(page, 'h8 i9 j10 i7 i8 g8');
  await hint(page);
  // The engine gave its list, and every move of its deepest iteration is a hint.
  const list = (await engineLog(page)).filter((l) => l.startsWith('ZBNBESTRESULT')).pop() ?? '';
  const entries = [...list.matchAll(/(?:^ZBNBESTRESULT |;)(\d+),(\d+),-?\d+,(\d+)(?=;)/g)].map((m) => Number(m[3]));
  assert.ok(entries.length >= 2, `no list after a load: ${list}`);
  const deepest = entries.filter((depth) => depth === Math.max(...entries)).length;
  assert.ok((await page.locator('.hint').count()) >= deepest, list);
  // Hint marks are tiles with an evaluation, not disks with a number like the stones'.
  assert.equal(await page.locator('.hint circle').count(), 0);
  for (const mark of await page.locator('.hint .score').allTextContents()) assert.match(mark, /^[≤≥]?(\d+%|[WL]\d*)$/);
  // The bar gives Black's share; the words, Black's view.
  assert.match(await page.getAttribute('#eval-bar', 'style'), /--black: \d+(\.\d)?%/);
  assert.equal(await page.getAttribute('#eval-bar', 'data-known'), 'yes');
  assert.match(await text(page, '#eval-text'), /^Black: /);
  // Renju, a position the engine answers from its memory the second time.
  await newGame(page, { size: 15, rule: 4, engine: 'none', time: 500 });
  await loadMoves(page, 'h8 a1 i8 o1 j9 a15 j10 o15 l12 b2');
  await hint(page);
  await hint(page);
  assert.match(await text(page, '#hint-list li'), /win in \d+|winning/);
  assert.match(await text(page, '#p-eval'), /win in \d+|winning/);
  assert.doesNotMatch(await text(page, '#p-summary'), /depth \d+-0\b/);
  // Black wins by fours here: the engine plays such a move without a list, and it is the hint.
  await newGame(page, { size: 20, rule: 1, engine: 'none', time: 500 });
  await loadMoves(page, 'k10 l11 j11 k11 l9 m12 j10 j12');
  await hint(page);
  assert.equal(await page.locator('.hint').count(), 1);
  assert.match(await text(page, '.hint .score'), /^W/);
  assert.equal(await text(page, '#p-eval'), 'winning');
  assert.deepEqual(pageErrors, []);
});

// Black to move, with a double three at h8 (7,7): h10 h9 down the column, f8 g8 along the row.
const RENJU_POSITION = 'h10 i7 h9 g9 f8 j10 g8 e5';

test('Renju: forbidden points are marked, asked about before they are played, and end a loaded record', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 4, engine: 'none', time: 200 });
  await loadMoves(page, RENJU_POSITION);
  await page.waitForSelector('.forbidden');
  const marks = await page.locator('.forbidden').evaluateAll((nodes) =>
    nodes.map((n) => `${n.dataset.x},${n.dataset.y}`));
  assert.deepEqual(marks, ['7,7']);
  assert.equal(await page.locator('.spot.forbidden-spot').count(), 1);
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
  // A click on it asks first; "Don't play it" leaves the game as it was.
  const forbidden = '[data-spot][data-x="7"][data-y="7"] .target';
  await page.click(forbidden);
  await page.click('#forbidden-cancel');
  assert.equal(await stoneCount(page), 8);
  await page.click(forbidden);
  await page.click('#forbidden-play');
  await page.waitForSelector('#status.over');
  assert.match(await text(page, '#status'), /forbidden point .*White wins/);
  assert.equal(await page.locator('.forbidden').count(), 0);
  await page.click('#export-sgf');
  assert.match(await page.inputValue('#record-text'), /RE\[W\+\]/);
  // A record that plays a forbidden point ends there, against the engine too.
  await newGame(page, { size: 15, rule: 4, engine: 'white', time: 200 });
  await loadMoves(page, 'h8 a1 i8 o1 j9 a15 j10 o15 j8');
  assert.match(await text(page, '#status'), /forbidden point \(j8\): You win|forbidden point \(j8\): Zembrik wins/);
  assert.equal(await stoneCount(page), 9);
  assert.match(await text(page, '#record-message'), /forbidden/);
  // The same position under free-style has no forbidden points.
  await page.selectOption('#rule', '0');
  await loadMoves(page, RENJU_POSITION);
  assert.equal(await page.locator('.forbidden').count(), 0);
  assert.deepEqual(pageErrors, []);
});

test('the move list steps through the game, and a review graphs it and jumps to a move', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200 });
  await loadMoves(page, 'h8 i9 j10 i7 i8 g8 k11 h9 l12');
  assert.equal(await page.locator('#move-list button').count(), 9);
  await page.click('#move-list button[data-ply="3"]');
  assert.equal(await stoneCount(page), 3);
  // Keys step through the game; moves ahead stay listed.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await stoneCount(page), 5);
  await page.keyboard.press('Home');
  assert.equal(await stoneCount(page), 0);
  await page.keyboard.press('End');
  assert.equal(await stoneCount(page), 9);
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.getAttribute('#move-list .current', 'data-ply'), '8');
  assert.equal(await page.locator('#move-list button').count(), 9);
  await settled(page);
  // Review: every position analysed, the graph drawn; a click on its left end goes to the start.
  await page.click('#review');
  await page.waitForFunction(() => !/reviewing/.test(document.getElementById('status').textContent));
  await settled(page);
  assert.equal(await page.isVisible('#review-graph'), true);
  assert.ok((await page.locator('#move-list button.mistake').count()) >= 1, 'no move marked');
  assert.ok((await page.locator('.graph-mistake').count()) >= 1);
  // The marks are round and whole, the last move's too.
  const dots = await page.$$eval('.graph-mistake', (circles) => circles.map((c) => {
    const dot = c.getBoundingClientRect();
    const graph = c.ownerSVGElement.getBoundingClientRect();
    return { round: Math.abs(dot.width - dot.height) < 0.5, inside: dot.left >= graph.left && dot.right <= graph.right && dot.top >= graph.top && dot.bottom <= graph.bottom };
  }));
  for (const dot of dots) assert.deepEqual(dot, { round: true, inside: true });
  await screenshot(page, 'review.png', { bottom: '#review-box' });
  await page.locator('#review-graph').scrollIntoViewIfNeeded();
  const box = await page.locator('#review-graph').boundingBox();
  await page.mouse.click(box.x + 2, box.y + box.height / 2);
  assert.equal(await stoneCount(page), 0);
  await page.mouse.click(box.x + box.width - 2, box.y + box.height / 2);
  assert.equal(await stoneCount(page), 9);
  // Playing a different move at an earlier position starts a new line from there.
  await page.keyboard.press('Home');
  await play(page, 0, 0);
  assert.equal(await page.locator('#move-list button').count(), 1);
  assert.equal(await page.isVisible('#review-graph'), false);
  assert.deepEqual(pageErrors, []);
});

test('games are kept: a reload carries on, recent games reopen, setup stones load', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 200 });
  await play(page, 7, 7);
  await play(page, 0, 0);
  await page.reload();
  await settled(page);
  assert.equal(await stoneCount(page), 4);
  assert.equal(await page.inputValue('#engine-side'), 'white');
  // An SGF record with setup stones; another game's record is refused.
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200 });
  await loadMoves(page, '(;GM[4]FF[4]SZ[15]AB[hh][ii]AW[hi];W[jj];B[kk])');
  assert.equal(await stoneCount(page), 5);
  await loadMoves(page, '(;GM[1]FF[4]SZ[19];B[dd];W[pp])');
  assert.match(await text(page, '#record-message'), /not a Gomoku record/);
  assert.equal(await stoneCount(page), 5);
  // The game left and the game under way, which is kept as it goes.
  const recent = await page.locator('#recent option').allTextContents();
  assert.equal(recent.length, 2);
  assert.match(recent[0], /5 moves \(this tab\)$/);
  assert.match(recent[1], /4 moves$/);
  await page.selectOption('#recent', '1');
  await page.click('#open-recent');
  await settled(page);
  assert.equal(await stoneCount(page), 4);
  assert.deepEqual(pageErrors, []);
});

test('engine faults: a killed engine is replaced, a frozen one is reported in seconds', async (t) => {
  const { page, engines, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 200 });
  await play(page, 7, 7);
  process.kill(engines[0].pid, 'SIGKILL');
  await page.waitForSelector('#engine-down:not([hidden])');
  assert.match(await text(page, '#engine-down'), /stopped/);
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
  // A frozen engine: its think of 0.2 s never ends.
  process.kill(engines[1].pid, 'SIGSTOP');
  const frozen = Date.now();
  await page.locator('.spot:not(.occupied)').first().locator('.target').click();
  await page.waitForSelector('#engine-down:not([hidden])', { timeout: 15000 });
  assert.match(await text(page, '#engine-down'), /stopped answering/);
  assert.ok(Date.now() - frozen < 12000, `reported after ${Date.now() - frozen} ms`);
  assert.doesNotMatch(await text(page, '#status'), /thinking/);
  assert.deepEqual(pageErrors, []);
});

test('a page past the server\'s limit says so, and the first page plays on', async (t) => {
  const { page, context, url, pageErrors } = await openBoard(t, undefined, { maxSessions: 1 });
  const second = await context.newPage();
  await second.goto(url);
  await second.waitForSelector('#engine-down:not([hidden])');
  const said = await text(second, '#engine-down');
  assert.match(said, /already serves 1 page/);
  assert.doesNotMatch(said, /went away/);
  await play(page, 7, 7);
  assert.equal(await stoneCount(page), 2);
  assert.deepEqual(pageErrors, []);
});

test('a phone-sized window: the board fills the width and stays in view, marks are readable', async (t) => {
  const { page, pageErrors } = await openBoard(t, PHONE);
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200 });
  const board = await page.locator('#board').boundingBox();
  assert.ok(board.width <= PHONE.width && board.width > PHONE.width * 0.85, `board ${board.width} wide`);
  // After New game, pressed far down the page, the board is back in view.
  assert.ok(board.y >= -1 && board.y < PHONE.height / 2, `board at ${board.y}`);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.equal(overflow, 0);
  // Stones in the corners leave the coordinates readable.
  await loadMoves(page, 'a1 o15 a15 o1 h8');
  await hint(page);
  const overlaps = await page.evaluate(() => {
    const boxes = (selector) => [...document.querySelectorAll(selector)].map((n) => n.getBoundingClientRect());
    const stones = boxes('.stone');
    const hit = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    return boxes('.labels text').filter((label) => stones.some((stone) => hit(label, stone))).length;
  });
  assert.equal(overlaps, 0);
  // Nothing sticks out sideways, the open game record and the hints' lines included.
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth), 0);
  const tall = await page.locator('.hint .score').first().boundingBox();
  assert.ok(tall.height >= 8, `hint figures ${tall.height} px tall`);
  await screenshot(page, 'phone.png', { fullPage: true });
  assert.deepEqual(pageErrors, []);
});

test('dark colours follow the system, and the preference overrides them', async (t) => {
  const { page, pageErrors } = await openBoard(t, undefined, { colorScheme: 'dark' });
  const background = () => page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  const dark = await background();
  await loadMoves(page, 'h8 i9 j10 i7 i8 g8');
  await page.check('#show-pv');
  await hint(page);
  await screenshot(page, 'dark.png');
  await page.evaluate(() => { document.getElementById('prefs-box').open = true; });
  await page.selectOption('#theme', 'light');
  assert.notEqual(await background(), dark);
  await page.reload();
  await settled(page);
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  assert.deepEqual(pageErrors, []);
});

test('a game on the clock: both clocks shown, the engine paced by its time left, a fallen flag loses', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await page.clock.install();
  await page.reload();
  await settled(page);
  await newGame(page, { size: 15, rule: 0, engine: 'white', time: 'clock:60000' });
  assert.equal(await page.isVisible('#clocks'), true);
  await play(page, 7, 7);
  assert.equal(await text(page, '#clock-white .who'), 'Zembrik');
  const engineLeft = await text(page, '#clock-white .time');
  assert.match(engineLeft, /^0:[45]\d/);
  assert.match(await page.getAttribute('#clock-black', 'class'), /running/);
  await page.clock.fastForward(61000);
  await page.waitForSelector('#status.over');
  assert.match(await text(page, '#status'), /You ran out of time: Zembrik wins/);
  assert.equal(await text(page, '#clock-black .time'), '0:00.0');
  assert.equal(await text(page, '#clock-white .time'), engineLeft);
  assert.deepEqual(pageErrors, []);
});
