// The generated GLSL ES 1.00 programs compiled and linked by the browser's
// WebGL: loads the shader-check page and reads its report from the console.
// Usage: node ShaderCompileTest.mjs PAGE_DIR
import assert from 'node:assert/strict';
import { withPageAndBrowser } from './Browser.mjs';

const pageDir = process.argv[2];
assert.ok(pageDir, 'usage: node ShaderCompileTest.mjs PAGE_DIR');
// Untextured and textured, each with 0, 1, 2 and 4 lights.
const EXPECTED_PROGRAMS = 8;

await withPageAndBrowser(pageDir, async ({ page, url, consoleErrors, consoleLines }) => {
  await page.goto(`${url}shader-check/`);
  const summary = await page.waitForEvent('console', {
    predicate: (message) => /^\d+ passed, \d+ failed$/.test(message.text()),
    timeout: 60000,
  });
  for (const line of consoleLines) {
    console.log(line);
  }
  const [, passed, failed] = summary.text().match(/^(\d+) passed, (\d+) failed$/).map(Number);
  assert.equal(failed, 0, 'every GLSL ES program compiles and links in WebGL');
  assert.equal(passed, EXPECTED_PROGRAMS, 'every configuration was checked');
  assert.deepEqual(consoleErrors, [], 'the console has no errors');
});
