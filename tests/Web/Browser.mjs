// Shared by the browser tests: the page server, Debian's Chromium through
// playwright-core (never a browser of its own download), the decoding of its
// PNG screenshots into pixels, the wire frames' colours, and the numbered
// checks every test prints.
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import { servePage } from '../../scripts/serve-page.mjs';

export const VIEWPORT = { width: 1280, height: 720 };

// A colour counts when its own channels are bright and the others dark: the
// wire frames are drawn in pure colours without antialiasing.
export const COLOURS = {
  green: ([r, g, b]) => g >= 200 && r < 60 && b < 60,
  red: ([r, g, b]) => r >= 200 && g < 60 && b < 60,
  yellow: ([r, g, b]) => r >= 200 && g >= 200 && b < 60,
  blue: ([r, g, b]) => b >= 200 && r < 60 && g < 60,
};

/** How many pixels of each of COLOURS the decoded picture has. */
export function colourCounts(picture) {
  const counts = Object.fromEntries(Object.keys(COLOURS).map((name) => [name, 0]));
  for (let i = 0; i < picture.rgba.length; i += 4) {
    const pixel = [picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]];
    for (const [name, matches] of Object.entries(COLOURS)) {
      if (matches(pixel)) {
        counts[name] += 1;
      }
    }
  }
  return counts;
}

let checks = 0;

/** Fails the test with `detail` unless `condition` holds; otherwise prints the numbered check. */
export function check(description, condition, detail) {
  assert.ok(condition, `${description} (${detail})`);
  checks += 1;
  console.log(`ok ${checks} - ${description} (${detail})`);
}

/** The number of checks passed so far. */
export function checksPassed() {
  return checks;
}

/** Loads the demo page and waits until its program has started. */
export async function openDemo(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => typeof Module === 'object' && Module.calledRun === true, null, { timeout: 60000 });
}

/** Serves `pageDir` on loopback and starts headless Chromium with a fresh profile; `run(context)` gets both. */
export async function withPageAndBrowser(pageDir, run) {
  const { server, url } = await servePage(pageDir);
  const profile = mkdtempSync(path.join(tmpdir(), 'quarn-chromium-'));
  // A fresh, empty profile for every run.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: VIEWPORT,
    deviceScaleFactor: 1,
    // The machine's network is closed: no background requests, no updates.
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      // WebGL through SwiftShader, the software renderer, as there is no GPU.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
  try {
    const page = await context.newPage();
    const consoleErrors = [];
    const consoleLines = [];
    page.on('console', (message) => {
      consoleLines.push(message.text());
      if (message.type() === 'error') {
        consoleErrors.push(message.text());
      }
    });
    page.on('pageerror', (error) => consoleErrors.push(`page error: ${error.message}`));
    return await run({ page, url, consoleErrors, consoleLines });
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

/** The RGBA pixels of an 8-bit, non-interlaced RGB or RGBA PNG, as Chromium writes its screenshots. */
export function decodePng(buffer) {
  const signature = '89504e470d0a1a0a';
  if (buffer.subarray(0, 8).toString('hex') !== signature) {
    throw new Error('not a PNG');
  }
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [bitDepth, colorType, , , interlace] = body.subarray(8, 13);
      if (bitDepth !== 8 || (colorType !== 2 && colorType !== 6) || interlace !== 0) {
        throw new Error(`unsupported PNG: depth ${bitDepth}, colour type ${colorType}, interlace ${interlace}`);
      }
      channels = colorType === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  // Undo the per-row filters: each row names how it was predicted from its
  // left neighbour, the row above, or both.
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? row[x - channels] : 0;
      const up = above[x];
      const upLeft = x >= channels ? above[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - upLeft;
        const toLeft = Math.abs(estimate - left);
        const toUp = Math.abs(estimate - up);
        const toUpLeft = Math.abs(estimate - upLeft);
        predictor = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      }
      row[x] = (source[x] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let pixel = 0; pixel < width * height; ++pixel) {
    rgba[pixel * 4] = rows[pixel * channels];
    rgba[pixel * 4 + 1] = rows[pixel * channels + 1];
    rgba[pixel * 4 + 2] = rows[pixel * channels + 2];
    rgba[pixel * 4 + 3] = channels === 4 ? rows[pixel * channels + 3] : 255;
  }
  return { width, height, rgba };
}
