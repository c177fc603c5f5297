// The demo page follows its window. After each resize of the browser's
// viewport the canvas's drawing buffer and its laid-out size are the
// viewport's, the GL viewport covers the canvas, and the picture keeps its
// proportions: seen from the camera limit, the box's near face is a square,
// centred, as tall as the 60 degree view makes it. A stretched picture (the
// drawing buffer left at the old size) or a projection left at the old
// aspect draws it as an oblong. Usage: node DemoPageResizeTest.mjs PAGE_DIR
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  check, checksPassed, COLOURS, decodePng, openDemo, withPageAndBrowser, VIEWPORT,
} from './Browser.mjs';

const pageDir = process.argv[2];
assert.ok(pageDir, 'usage: node DemoPageResizeTest.mjs PAGE_DIR');

// Backed out to the camera limit (z = 390) the camera looks down -z at the
// near face (z = 130, half size 130) from 260 away: the face's half height is
// tan(angle) = 130 / 260 against tan 30 degrees for half the view's height.
const NEAR_FACE_SHARE_OF_HEIGHT = 0.5 / Math.tan(Math.PI / 6);
// Seconds of S at 80 units per second that take the camera from the centre
// past the limit of 390, where it stops.
const BACK_OFF_MILLISECONDS = 5500;
// The sizes the window takes in turn: the one the page loads at, narrower,
// wider, and back. Every aspect is above 0.87, so the whole near face stays in
// view.
const SIZES = [
  VIEWPORT,
  { width: 900, height: 700 },
  { width: 1200, height: 500 },
  VIEWPORT,
];
// Relative tolerance of the measured square: a one-pixel line and the camera
// stopping up to one step short of the limit give well under 1%; an oblong
// from the old aspect is off by 30% or more at these sizes.
const TOLERANCE = 0.03;
const MIN_GREEN_PIXELS = 300;

/** The bounding box of the green pixels: the box's near face from outside. */
function greenBounds(picture) {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  let count = 0;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const i = (y * picture.width + x) * 4;
      if (COLOURS.green([picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]])) {
        minX = Math.min(minX, x);
        maxX = Math.max(maxX, x);
        minY = Math.min(minY, y);
        maxY = Math.max(maxY, y);
        count += 1;
      }
    }
  }
  return {
    count,
    width: maxX - minX + 1,
    height: maxY - minY + 1,
    centreX: (minX + maxX) / 2,
    centreY: (minY + maxY) / 2,
  };
}

function near(value, expected, tolerance = TOLERANCE) {
  return Math.abs(value - expected) <= tolerance * Math.abs(expected);
}

await withPageAndBrowser(pageDir, async ({ page, url, consoleErrors }) => {
  await openDemo(page, url);
  // The hint at the bottom of the page would dim the near face's lower edge.
  await page.addStyleTag({ content: '#overlay { display: none !important; }' });
  await page.keyboard.down('s');
  await sleep(BACK_OFF_MILLISECONDS);
  await page.keyboard.up('s');

  for (const size of SIZES) {
    const name = `${size.width} x ${size.height}`;
    await page.setViewportSize(size);
    // Waits for the canvas to follow; if it never does, the checks below
    // report the sizes it has.
    await page.waitForFunction(({ width, height }) => {
      const canvas = document.getElementById('canvas');
      return canvas.width === width && canvas.height === height;
    }, size, { timeout: 5000 }).catch(() => {});
    // A few frames drawn at the new size.
    await sleep(300);

    const canvas = await page.evaluate(() => {
      const element = document.getElementById('canvas');
      const box = element.getBoundingClientRect();
      return {
        buffer: [element.width, element.height],
        laidOut: [box.width, box.height],
        viewport: Array.from(Module.ctx.getParameter(Module.ctx.VIEWPORT)),
      };
    });
    check(`${name}: the drawing buffer has the window's size`,
      canvas.buffer[0] === size.width && canvas.buffer[1] === size.height, canvas.buffer.join(' x '));
    check(`${name}: the canvas is laid out at the window's size`,
      canvas.laidOut[0] === size.width && canvas.laidOut[1] === size.height, canvas.laidOut.join(' x '));
    check(`${name}: the GL viewport covers the canvas`,
      canvas.viewport.join() === [0, 0, size.width, size.height].join(), canvas.viewport.join(', '));

    const picture = decodePng(await page.screenshot({ type: 'png' }));
    const face = greenBounds(picture);
    const detail = `${face.count} green pixels, ${face.width} x ${face.height} around ` +
      `(${face.centreX}, ${face.centreY})`;
    check(`${name}: the box is drawn`, face.count >= MIN_GREEN_PIXELS, detail);
    check(`${name}: its near face is a square`, near(face.width, face.height), detail);
    check(`${name}: as tall as the view makes it`,
      near(face.height, NEAR_FACE_SHARE_OF_HEIGHT * size.height), `${detail}; expected height ` +
      `${(NEAR_FACE_SHARE_OF_HEIGHT * size.height).toFixed(1)}`);
    check(`${name}: and in the middle of the window`,
      Math.abs(face.centreX - (size.width - 1) / 2) <= 2 && Math.abs(face.centreY - (size.height - 1) / 2) <= 2,
      detail);
  }

  check('the console has no errors', consoleErrors.length === 0, consoleErrors.join(' | ') || 'none');
});
console.log(`${checksPassed()} passed, 0 failed`);
