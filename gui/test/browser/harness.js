// The board in headless Chromium (the browser installed from the Debian registry) against the
// real engine, with helpers that act on the page the way a player does.

import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createBoardServer } from '../../server/app.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const ENGINE = path.resolve(process.env.ZEMBRIK_ENGINE ?? path.join(here, '../../../build/pbrain-zembrik'));
export const SCREENSHOTS = path.join(here, '../../screenshots');
export const WIDE = { width: 1280, height: 800 };
export const NARROW = { width: 400, height: 860 };
export const PHONE = { width: 360, height: 740 };
// A closed network refuses the browser's background connections: none are started.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
export const WAIT_MS = 20000;
// The engine's search the games of these tests use: the classic one, which every build of the
// engine runs (a build without the stronger search ignores the setting); ZEMBRIK_SEARCH=1 runs
// them on the stronger one.
export const SEARCH = process.env.ZEMBRIK_SEARCH ?? '0';

// A board server of its own and a browser with a fresh profile. options: maxSessions (the
// server's), colorScheme ('light' or 'dark', the system setting the page sees), enginePath (an
// engine other than the real one).
export async function openBoard(t, viewport = WIDE, { maxSessions, colorScheme = 'light', enginePath = ENGINE } = {}) {
  const engines = [];
  const board = createBoardServer({
    enginePath, publicDir: path.join(here, '../../public'), onEngine: (e) => engines.push(e), maxSessions,
  });
  const { port } = await board.listen();
  const profile = await mkdtemp(path.join(os.tmpdir(), 'zembrik-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, viewport, colorScheme,
  });
  t.after(async () => {
    await context.close();
    await board.close();
    await rm(profile, { recursive: true, force: true });
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  page.setDefaultTimeout(WAIT_MS);
  await page.goto(`http://127.0.0.1:${port}/`);
  await settled(page);
  return { page, context, engines, pageErrors, url: `http://127.0.0.1:${port}/` };
}

// Waits until the engine does nothing for the page.
export async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.engine === 'idle');
}

export async function newGame(page, { size = 15, rule = 0, engine = 'white', time = 200, search = SEARCH } = {}) {
  await page.selectOption('#search', String(search));
  await page.selectOption('#size', String(size));
  await page.selectOption('#rule', String(rule));
  await page.selectOption('#engine-side', engine);
  await page.selectOption('#time', String(time));
  await page.click('#new-game-button');
  await settled(page);
}

export async function play(page, x, y) {
  await page.click(`[data-spot][data-x="${x}"][data-y="${y}"] .target`);
  await settled(page);
}

export function stoneCount(page) {
  return page.locator('.stone').count();
}

export async function loadMoves(page, text) {
  await page.evaluate(() => { document.getElementById('record-box').open = true; });
  await page.fill('#record-text', text);
  await page.click('#load-record');
  await settled(page);
}

// Asks for a hint and waits for it.
export async function hint(page) {
  await page.click('#hint');
  await page.waitForSelector('.hint');
  await settled(page);
}

// The engine's lines the page logged.
export async function engineLog(page) {
  return (await page.evaluate(() => document.getElementById('log').textContent)).split('\n');
}

// A screenshot of the top of the page, or of the window scrolled so that `bottom` (a selector)
// ends at its foot.
export async function screenshot(page, name, { fullPage = false, bottom = null } = {}) {
  await mkdir(SCREENSHOTS, { recursive: true });
  await page.evaluate((selector) => {
    if (selector) document.querySelector(selector).scrollIntoView({ block: 'end' });
    else window.scrollTo(0, 0);
  }, bottom);
  await page.screenshot({ path: path.join(SCREENSHOTS, name), fullPage });
}
