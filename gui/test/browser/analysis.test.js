// What the analysis board tells a player, in a real browser against the real engine: numbers
// the engine has proved, hints of one depth, analysis until stopped, a game per tab, and the
// details a player's review turned up.

import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  PHONE, engineLog, hint, loadMoves, newGame, openBoard, play, screenshot, settled, stoneCount,
} from './harness.js';

const text = (page, selector) => page.textContent(selector);

// The first line of each hint row (its variation follows on a line of its own).
const hintRows = (page) => page.$$eval('#hint-list li', (items) => items.map((li) => li.firstChild.textContent));

// Every place the board words an evaluation.
async function evaluationsShown(page) {
  return [
    ...(await page.$$eval('#eval-text, #p-eval, #eval-number, .hint .score', (nodes) => nodes.map((n) => n.textContent))),
    ...(await hintRows(page)),
  ];
}

test('the classic search: no count to a five it has not proved, hints of its deepest iteration led by its move, bounds as bounds', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  // White has four stones and no three: no five is in sight, whatever the decided score says.
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 500, search: 0 });
  await loadMoves(page, 'h8 i9 j10 i7 i8 g8 k11 h9 l12');
  await hint(page);
  for (const shown of await evaluationsShown(page)) assert.doesNotMatch(shown, /\bin \d+|^[≤≥]?[WL]\d/, shown);
  // Renju: the list mixed moves of a depth-1 iteration with the engine's move of depth 25.
  await newGame(page, { size: 15, rule: 4, engine: 'white', time: 500, search: 0 });
  await loadMoves(page, 'h8 a1 i8 o1 j9 a15 j10 o15');
  for (let round = 0; round < 2; ++round) {
    await hint(page);
    const rows = await hintRows(page);
    const best = await text(page, "#p-best");
    assert.ok(rows[0].startsWith(`${best} `), `round ${round}: ${rows.join(" | ")} led by another move than ${best}`);
    const depths = new Set(rows.map((row) => /\(depth (\d+)\)/.exec(row)?.[1]));
    assert.equal(depths.size, 1, rows.join(' | '));
    assert.equal(await page.getAttribute('.hint.top', 'data-rank'), '1');
  }
  // The moves after the best were searched against a raised bound: at most so much.
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 500, search: 0 });
  await loadMoves(page, 'h8 f8 g9 f10 f9 h9');
  await hint(page);
  // (How many moves the deepest iteration reached before the time ran out varies.)
  const rows = await hintRows(page);
  assert.doesNotMatch(rows[0], /[≤≥]/);
  for (const row of rows.slice(1)) assert.match(row, /^\w+\d+ {2}≤ /, row);
  // Every tile's mark stays on its tile.
  const spills = await page.$$eval('.hint', (tiles) => tiles.filter((tile) => {
    const box = tile.querySelector('rect').getBoundingClientRect();
    const mark = tile.querySelector('.score').getBoundingClientRect();
    return mark.left < box.left - 0.5 || mark.right > box.right + 0.5;
  }).length);
  assert.equal(spills, 0);
  assert.deepEqual(pageErrors, []);
});

// 7x7 free-style, filled in stripes two stones wide: no five anywhere, a full board at the end.
function stripes() {
  const letters = 'abcdefg';
  const black = [];
  const white = [];
  for (let y = 0; y < 7; ++y) for (let x = 0; x < 7; ++x) ((x + 2 * y) % 4 < 2 ? black : white).push({ x, y });
  const near = (p) => (p.x - 3) ** 2 + (p.y - 3) ** 2;
  black.sort((a, b) => near(a) - near(b));
  white.sort((a, b) => near(a) - near(b));
  const moves = [];
  black.forEach((b, i) => moves.push(b, ...(white[i] ? [white[i]] : [])));
  return moves.map((m) => `${letters[m.x]}${7 - m.y}`);
}

test('7x7: a search with no move left reads as no result, and a full board as a draw', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  const moves = stripes();
  // From here on no five can be made: the engine, Black, finds no move worth searching.
  await newGame(page, { size: 7, rule: 0, engine: 'black', time: 200, search: 0 });
  await loadMoves(page, moves.slice(0, 30).join(' '));
  assert.equal(await stoneCount(page), 31);
  // The think may start after the page first reads idle on a busy machine: wait for its summary.
  await page.waitForFunction(() => /Evaluation=-20001/.test(document.getElementById('log').textContent));
  await settled(page);
  assert.ok((await engineLog(page)).some((l) => /Evaluation=-20001/.test(l)), 'the engine searched');
  for (const shown of await evaluationsShown(page)) assert.doesNotMatch(shown, /win|loss|los/, shown);
  await newGame(page, { size: 7, rule: 0, engine: 'white', time: 200, search: 0 });
  await loadMoves(page, moves.join(' '));
  assert.match(await text(page, '#status'), /board is full/);
  assert.equal(await text(page, '#eval-text'), 'Draw.');
  assert.equal(await text(page, '#eval-number'), 'Draw');
  assert.deepEqual(pageErrors, []);
});

test('Analyse thinks until stopped, showing the bar, the line and the hints, and starts again on each new position', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200 });
  await loadMoves(page, 'h8 i9 j10 i7 i8 g8');
  await page.check('#analyse');
  await page.waitForFunction(() => document.getElementById('variation').textContent !== '');
  // Well past the time per move, it still thinks, and says so.
  await page.waitForTimeout(1500);
  assert.match(await text(page, '#status'), /analysing/);
  assert.equal(await page.isEnabled('#stop'), true);
  assert.match(await text(page, '#variation'), /^7\. [a-o]\d+( \d+\. [a-o]\d+)*$/);
  assert.match(await text(page, '#eval-number'), /^Black (\d+%|winning|losing|win in \d+|loss in \d+)$/);
  // The bar's 50% mark sits in its middle.
  const mark = await page.$eval('#eval-bar', (bar) => {
    const box = bar.getBoundingClientRect();
    const after = getComputedStyle(bar, '::after');
    return { left: parseFloat(after.left), width: box.width - 2, shown: after.content !== 'none' };
  });
  assert.ok(mark.shown && Math.abs(mark.left - mark.width / 2) <= 1, JSON.stringify(mark));
  await page.check('#show-pv');
  await page.waitForSelector('.pv-stone');
  await screenshot(page, 'analyse.png');
  await page.click('#stop');
  await page.waitForSelector('.hint');
  await settled(page);
  assert.doesNotMatch(await text(page, '#status'), /analysing/);
  // A new position: the analysis starts again by itself; unticked, it ends.
  await page.click('[data-spot][data-x="0"][data-y="0"] .target');
  await page.waitForFunction(() => /analysing/.test(document.getElementById('status').textContent));
  await page.waitForTimeout(800);
  assert.match(await text(page, '#status'), /analysing/);
  await page.uncheck('#analyse');
  await settled(page);
  assert.doesNotMatch(await text(page, '#status'), /analysing/);
  assert.equal(await stoneCount(page), 7);
  assert.deepEqual(pageErrors, []);
});

// The stronger search's lines come from a stand-in until every build of the engine has it.
const MULTIPV_ENGINE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'multipv_engine.js');

test('the stronger search: Analyse ranks its best moves as each depth completes, exact, with true distances and their lines', async (t) => {
  const { page, pageErrors } = await openBoard(t, undefined, { enginePath: MULTIPV_ENGINE });
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200, search: 1 });
  await page.check('#analyse');
  // Depth 3 proves a five in five plies: Black's third move makes it.
  await page.waitForFunction(() => /win in 3/.test(document.getElementById('hint-list').textContent));
  assert.match(await text(page, '#status'), /analysing/);
  const rows = await hintRows(page);
  assert.equal(rows.length, 2);
  assert.match(rows[0], /^h8 {2}win in 3 {2}\(depth (\d+)\)$/);
  assert.equal(/\(depth (\d+)\)/.exec(rows[1])[1], /\(depth (\d+)\)/.exec(rows[0])[1]);
  assert.match(rows[1], /^i7 {2}69%/);
  assert.deepEqual(await page.locator('.hint .score').allTextContents(), ['W3', '69%']);
  assert.equal(await text(page, '#hint-list li:nth-child(2) .hint-line'), '1. i7 2. h8 3. g9');
  assert.match(await text(page, '#eval-text'), /^Black: win in 3/);
  await page.click('#stop');
  await settled(page);
  assert.match((await hintRows(page))[0], /^h8 {2}win in 3/);
  assert.deepEqual(pageErrors, []);
});

test('each tab plays its own game, and Recent games keeps every line, a replaced one too', async (t) => {
  const { page, context, url, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200 });
  // Nothing kept yet: no empty list of recent games.
  await page.evaluate(() => { document.getElementById('record-box').open = true; });
  assert.equal(await page.isVisible('#recent-box'), false);
  await loadMoves(page, 'h8 i9 j10');
  const other = await context.newPage();
  await other.goto(url);
  await settled(other);
  assert.equal(await stoneCount(other), 0);
  await loadMoves(other, 'a1 b2');
  await page.reload();
  await settled(page);
  await other.reload();
  await settled(other);
  assert.equal(await stoneCount(page), 3);
  assert.equal(await stoneCount(other), 2);
  // A different move at move 3 replaces the line in the tab; the old line stays in the list.
  await page.click('#move-list button[data-ply="2"]');
  await settled(page);
  await play(page, 0, 14);
  const recent = await page.locator('#recent option').allTextContents();
  assert.equal(recent.length, 3, recent.join(' | '));
  assert.match(recent[0], /3 moves \(this tab\)$/);
  assert.equal(recent.filter((r) => /2 moves$/.test(r)).length, 1);
  assert.equal(recent.filter((r) => /3 moves$/.test(r)).length, 1);
  assert.deepEqual(pageErrors, []);
});

test('a player\'s details: arrows after a checkbox, the evaluation after a reload, a phone\'s status and bar in view', async (t) => {
  const { page, pageErrors } = await openBoard(t);
  await newGame(page, { size: 15, rule: 0, engine: 'none', time: 200 });
  await loadMoves(page, 'h8 i9 j10 i7');
  await page.click('#numbers');
  await page.keyboard.press('ArrowLeft');
  await settled(page);
  assert.equal(await stoneCount(page), 3);
  await page.keyboard.press('End');
  await settled(page);
  await hint(page);
  const said = await text(page, '#eval-text');
  assert.match(said, /^Black: /);
  await page.reload();
  await settled(page);
  assert.equal(await text(page, '#eval-text'), said);
  assert.equal(await page.getAttribute('#eval-bar', 'data-known'), 'yes');
  // On a phone, New game pressed far down the page brings back the status line and the bar.
  const phone = await openBoard(t, { width: 390, height: 844 });
  await phone.page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  await newGame(phone.page, { size: 15, rule: 0, engine: 'white', time: 200 });
  for (const selector of ['#status', '#eval-bar', '#board']) {
    const box = await phone.page.locator(selector).boundingBox();
    assert.ok(box.y >= 0 && box.y < 844, `${selector} at ${box.y}`);
  }
  assert.deepEqual([...pageErrors, ...phone.pageErrors], []);
});

// The contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('dark colours: Black\'s share of the bar and Black\'s clock stand out from the page', async (t) => {
  const { page, pageErrors } = await openBoard(t, PHONE, { colorScheme: 'dark' });
  const colours = await page.evaluate(() => {
    const bar = getComputedStyle(document.getElementById('eval-bar'));
    const dot = getComputedStyle(document.getElementById('clock-black'), '::before');
    return {
      page: getComputedStyle(document.documentElement).backgroundColor,
      panel: getComputedStyle(document.querySelector('.clock')).backgroundColor,
      edge: bar.borderTopColor,
      dotEdge: dot.webkitTextStrokeColor,
      dotWidth: dot.webkitTextStrokeWidth,
    };
  });
  assert.ok(contrast(colours.edge, colours.page) >= 3, `bar edge ${colours.edge} on ${colours.page}`);
  assert.ok(contrast(colours.dotEdge, colours.panel) >= 3 && parseFloat(colours.dotWidth) > 0, JSON.stringify(colours));
  assert.deepEqual(pageErrors, []);
});
