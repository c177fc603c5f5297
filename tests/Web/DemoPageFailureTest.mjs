// A frame that fails on the demo page. For each way a frame can fail, with
// the pointer locked to the canvas: the page shows "Fatal Error: " and the
// error's message as visible text, the pointer is released, and the frames
// stop for good: no frame is drawn afterwards, not after a click or Escape
// either, and the message stays. The console shows the error once and nothing
// else. Each case breaks the page's WebGL context from the test, so the page
// carries nothing for it. Usage: node DemoPageFailureTest.mjs PAGE_DIR
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { check, checksPassed, openDemo, withPageAndBrowser, VIEWPORT } from './Browser.mjs';

const pageDir = process.argv[2];
assert.ok(pageDir, 'usage: node DemoPageFailureTest.mjs PAGE_DIR');

const CASES = [
  {
    name: 'a C++ exception out of a frame',
    // A change of the window's size renews the scene's rendering state,
    // shaders and all, inside the next frame; a shader that does not compile
    // makes the library throw.
    breakFrames: async (page) => {
      await page.evaluate(() => { Module.ctx.getShaderParameter = () => false; });
      await page.setViewportSize({ width: 1000, height: 600 });
    },
    error: /^Shader compilation failed\./,
  },
  {
    name: 'a JavaScript error inside a frame',
    // Every frame starts by clearing the drawing buffer.
    breakFrames: (page) => page.evaluate(() => {
      Module.ctx.clear = () => { throw new Error('the test refuses to clear'); };
    }),
    error: /^the test refuses to clear$/,
  },
];

/** Counts the frames drawn from now on by the clears they start with; a page breaking the clear is undone. */
function countFrames(page) {
  return page.evaluate(() => {
    window.framesDrawn = 0;
    const clear = Object.getPrototypeOf(Module.ctx).clear;
    Module.ctx.clear = function (mask) {
      window.framesDrawn += 1;
      return clear.call(this, mask);
    };
  });
}

async function framesDrawnIn(page, milliseconds) {
  await page.evaluate(() => { window.framesDrawn = 0; });
  await sleep(milliseconds);
  return page.evaluate(() => window.framesDrawn);
}

const overlay = (page) => page.evaluate(() => ({
  state: document.getElementById('overlay').className,
  text: document.getElementById('message').textContent,
  locked: document.pointerLockElement !== null,
}));

await withPageAndBrowser(pageDir, async ({ page, url, consoleErrors }) => {
  for (const { name, breakFrames, error } of CASES) {
    consoleErrors.length = 0;
    await page.setViewportSize(VIEWPORT);
    await openDemo(page, url);
    await countFrames(page);
    await page.mouse.click(VIEWPORT.width / 2, VIEWPORT.height / 2);
    await page.waitForFunction(() => document.pointerLockElement !== null, null, { timeout: 5000 });
    const before = await framesDrawnIn(page, 500);
    check(`${name}: before it the frames run with the pointer locked`, before > 0, `${before} frames in 0.5 s`);

    await breakFrames(page);
    await page.waitForFunction(() => document.getElementById('overlay').className === 'failed', null,
      { timeout: 10000 }).catch(() => {});
    const shown = await overlay(page);
    check(`${name}: the page shows the error`,
      shown.state === 'failed' && shown.text.startsWith('Fatal Error: ') &&
      error.test(shown.text.slice('Fatal Error: '.length)), JSON.stringify(shown));
    check(`${name}: as visible text`, await page.isVisible('#message'), 'the message is laid out and visible');
    check(`${name}: the pointer is released`, !shown.locked, JSON.stringify(shown));

    await countFrames(page);
    let after = await framesDrawnIn(page, 1000);
    check(`${name}: no frame is drawn afterwards`, after === 0, `${after} frames in 1 s`);

    await page.mouse.click(VIEWPORT.width / 2, VIEWPORT.height / 2);
    await page.keyboard.press('Escape');
    after = await framesDrawnIn(page, 1000);
    const stays = await overlay(page);
    check(`${name}: a click and Escape resume nothing and the message stays`,
      after === 0 && !stays.locked && JSON.stringify(stays) === JSON.stringify(shown),
      `${after} frames in 1 s, ${JSON.stringify(stays)}`);

    check(`${name}: the console has the error and nothing else`,
      consoleErrors.length === 1 && consoleErrors[0] === `page error: ${shown.text.slice('Fatal Error: '.length)}`,
      consoleErrors.join(' | ') || 'none');
  }
});
console.log(`${checksPassed()} passed, 0 failed`);
