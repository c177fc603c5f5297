// The demo page in headless Chromium: it loads from a loopback server without
// console errors, shows the green box and the red, yellow and blue solids,
// moves, answers S and P, takes the pointer on a click and gives it back on
// Escape with a dimmed, paused frame. Prints the frames per second at 1280 x
// 720 (SwiftShader). Usage: node DemoPageTest.mjs PAGE_DIR; with
// QUARN_WEB_SCREENSHOT set, the screenshot of the whole box is saved there.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  check, checksPassed, colourCounts, COLOURS, decodePng, openDemo, withPageAndBrowser, VIEWPORT,
} from './Browser.mjs';

const pageDir = process.argv[2];
assert.ok(pageDir, 'usage: node DemoPageTest.mjs PAGE_DIR');

// At least this many pixels of each colour: a few short edges of one solid
// already give more, a missing colour gives none.
const MIN_COLOUR_PIXELS = 300;
// Two pictures differ when this many pixels do; one moving solid changes more.
const MIN_CHANGED_PIXELS = 50;

function changedPixels(first, second) {
  assert.equal(first.rgba.length, second.rgba.length);
  let changed = 0;
  for (let i = 0; i < first.rgba.length; i += 4) {
    if (first.rgba[i] !== second.rgba[i] || first.rgba[i + 1] !== second.rgba[i + 1] ||
        first.rgba[i + 2] !== second.rgba[i + 2]) {
      changed += 1;
    }
  }
  return changed;
}

await withPageAndBrowser(pageDir, async ({ page, url, consoleErrors }) => {
  const shot = async () => decodePng(await page.screenshot({ type: 'png' }));
  const overlay = () => page.evaluate(() => ({
    state: document.getElementById('overlay').className,
    text: document.getElementById('message').textContent,
  }));

  await openDemo(page, url);
  await sleep(1500);

  const first = await shot();
  check('the screenshot has the viewport size', first.width === VIEWPORT.width && first.height === VIEWPORT.height,
    `${first.width} x ${first.height}`);
  await sleep(1000);
  const second = await shot();
  let changed = changedPixels(first, second);
  check('the solids move: two screenshots a second apart differ', changed >= MIN_CHANGED_PIXELS, `${changed} pixels`);

  await page.keyboard.press('p');
  await sleep(300);
  const pausedFirst = await shot();
  await sleep(1000);
  const pausedSecond = await shot();
  changed = changedPixels(pausedFirst, pausedSecond);
  check('after P two screenshots a second apart are identical', changed === 0, `${changed} pixels`);

  await page.keyboard.down('s');
  await sleep(1000);
  await page.keyboard.up('s');
  await sleep(300);
  const backedOff = await shot();
  changed = changedPixels(pausedSecond, backedOff);
  check('holding S for a second moves the camera', changed >= MIN_CHANGED_PIXELS, `${changed} pixels`);

  // Backed out to the camera limit, the whole box is in view: the solids
  // are drawn in colours chosen at random, so only the whole set shows all
  // three for certain.
  await page.keyboard.down('s');
  await sleep(4500);
  await page.keyboard.up('s');
  await sleep(300);
  const wholeBox = await page.screenshot({ type: 'png' });
  if (process.env.QUARN_WEB_SCREENSHOT) {
    writeFileSync(process.env.QUARN_WEB_SCREENSHOT, wholeBox);
  }
  const counts = colourCounts(decodePng(wholeBox));
  for (const name of Object.keys(COLOURS)) {
    check(`${name} wire frames are on the screen`, counts[name] >= MIN_COLOUR_PIXELS, `${counts[name]} pixels`);
  }

  await page.keyboard.press('p');
  await sleep(300);
  const resumedFirst = await shot();
  await sleep(1000);
  const resumedSecond = await shot();
  changed = changedPixels(resumedFirst, resumedSecond);
  check('after P again two screenshots a second apart differ', changed >= MIN_CHANGED_PIXELS, `${changed} pixels`);

  // The pointer: a click locks it, the mouse turns the camera, Escape
  // releases it and the page stands still, dimmed, until the next click.
  const lockedToCanvas = () => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'));
  await page.mouse.click(VIEWPORT.width / 2, VIEWPORT.height / 2);
  await page.waitForFunction(() => document.pointerLockElement !== null, null, { timeout: 5000 });
  check('a click locks the pointer to the canvas', await lockedToCanvas(), 'pointerLockElement');
  check('with the pointer locked the overlay is hidden', (await overlay()).state === 'hidden', JSON.stringify(await overlay()));

  await page.keyboard.press('p');
  await sleep(300);
  const beforeTurn = await shot();
  await page.mouse.move(VIEWPORT.width / 2 + 200, VIEWPORT.height / 2 + 50, { steps: 5 });
  await sleep(300);
  const afterTurn = await shot();
  changed = changedPixels(beforeTurn, afterTurn);
  check('moving the locked mouse turns the camera', changed >= MIN_CHANGED_PIXELS, `${changed} pixels`);
  await page.keyboard.press('p');

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.pointerLockElement === null, null, { timeout: 5000 });
  await sleep(300);
  const state = await overlay();
  check('Escape releases the pointer and asks for a click to resume',
    state.state === 'paused' && /click to resume/i.test(state.text), JSON.stringify(state));
  const dimmedFirst = await shot();
  await sleep(1000);
  const dimmedSecond = await shot();
  changed = changedPixels(dimmedFirst, dimmedSecond);
  check('without the pointer two screenshots a second apart are identical', changed === 0, `${changed} pixels`);
  const dimmed = colourCounts(dimmedFirst);
  check('the paused frame is dimmed: no wire frame keeps its full brightness',
    Object.values(dimmed).every((count) => count === 0), JSON.stringify(dimmed));

  // Chromium refuses a new lock right after one was given up with Escape.
  await sleep(1500);
  await page.mouse.click(VIEWPORT.width / 2, VIEWPORT.height / 2);
  await page.waitForFunction(() => document.pointerLockElement !== null, null, { timeout: 5000 });
  await sleep(300);
  const relockedFirst = await shot();
  await sleep(1000);
  const relockedSecond = await shot();
  changed = changedPixels(relockedFirst, relockedSecond);
  check('a click resumes: two screenshots a second apart differ again', changed >= MIN_CHANGED_PIXELS,
    `${changed} pixels`);

  const framesPerSecond = await page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const count = () => {
      frames += 1;
      const elapsed = performance.now() - start;
      if (elapsed < 3000) {
        requestAnimationFrame(count);
      } else {
        resolve(frames / (elapsed / 1000));
      }
    };
    requestAnimationFrame(count);
  }));
  console.log(`frames per second at ${VIEWPORT.width} x ${VIEWPORT.height}: ${framesPerSecond.toFixed(1)}`);

  check('the console has no errors', consoleErrors.length === 0, consoleErrors.join(' | ') || 'none');
});
console.log(`${checksPassed()} passed, 0 failed`);
