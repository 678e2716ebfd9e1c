// The page's canvas against the pictures render_pictures draws for the same moments: the same
// font and palette, so a single differing pixel is a fault.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { BUILD, ENGINES, openBrowser, openPage } from './browser.mjs';

let pictures;

before(() => {
  pictures = mkdtempSync(join(tmpdir(), 'zud-web-pictures-'));
  execFileSync(join(BUILD, 'render_pictures'),
    [join(BUILD, 'generated/tail.bin'), '/usr/share/fonts/pc/Px_IBM_VGA8.ttf', pictures], { stdio: 'ignore' });
});

after(() => { rmSync(pictures, { recursive: true, force: true }); });

// The first pixel that differs, or an empty text.
async function differenceOf(page, name) {
  const png = PNG.sync.read(readFileSync(join(pictures, `${name}.png`)));
  const shown = await page.canvasPixels();
  assert.equal(png.width * png.height * 4, shown.length, 'the canvas is not 640x400');
  let differing = 0;
  let first = '';
  for (let i = 0; i < shown.length; i += 4) {
    if (shown[i] !== png.data[i] || shown[i + 1] !== png.data[i + 1] || shown[i + 2] !== png.data[i + 2]) {
      if (differing++ === 0) {
        const pixel = i / 4;
        first = `at x ${pixel % png.width}, y ${Math.floor(pixel / png.width)}: expected ` +
          `${[...png.data.subarray(i, i + 3)]}, shows ${[...shown.subarray(i, i + 3)]}`;
      }
    }
  }
  return differing === 0 ? '' : `${differing} pixels differ from ${name}.png, first ${first}`;
}

// Each engine in a browser of its own, the three side by side.
describe('the page in each engine', { concurrency: true }, () => {
  for (const engine of ENGINES) describe(engine, { concurrency: 1 }, () => pictureTests(engine));
});

function pictureTests(engine) {
let browser;
let page;
before(async () => {
  browser = await openBrowser(engine);
  page = await openPage(browser);
  // Blinking cells and the cursor in their visible phase, as the pictures draw them.
  await page.evaluate('zud.holdVisiblePhases()');
});
after(async () => { await browser?.close(); });

async function atRest() { await page.waitFor('zud.waitingForKey()'); }
async function press(...keys) {
  for (const key of keys) {
    await atRest();
    await page.press(key);
  }
  await page.waitFor('zud.waitingForKey() || zud.ended()');
}
const differenceFrom = (name) => differenceOf(page, name);

test('the page draws every picture pixel for pixel as the pictures do', async (t) => {
  await t.test('the intro, with the full bar, during its pause', async () => {
    await page.waitFor('zud.firstPictureAt() !== null && performance.now() - zud.firstPictureAt() > 1000');
    assert.equal(await differenceFrom('intro'), '');
  });
  await t.test('the main menu at rest', async () => {
    await atRest();
    assert.equal(await differenceFrom('main_menu'), '');
  });
  await t.test('the help picture', async () => {
    await press('f1');
    assert.equal(await differenceFrom('help'), '');
    await press(' ');
  });
  await t.test('a section list', async () => {
    await press('down', 'enter', 'down', 'down');
    assert.equal(await differenceFrom('section_list'), '');
  });
  await t.test('an article in the viewer', async () => {
    await press('enter');
    assert.equal(await differenceFrom('article'), '');
  });
  await t.test('the closing picture, with the cursor on row 23', async () => {
    await press('esc', 'esc', 'esc');
    await page.waitFor('zud.ended()');
    assert.equal(await page.evaluate('zud.exitCode()'), 0);
    assert.equal(await differenceFrom('closing'), '');
    assert.deepEqual(await page.evaluate('zud.files()'), [], 'the catalog file and the image stay behind');
  });
  await t.test('read again: the intro and the main menu drawn afresh over the closing picture', async () => {
    await page.evaluate(`document.getElementById('read-again').click()`);
    await page.waitFor('!zud.ended() && zud.lastPresentAt() - zud.firstPictureAt() > 0');
    await atRest();
    assert.equal(await differenceFrom('main_menu'), '');
  });
});

test('the screen fills a 640x400 window at 1x, and a larger one at the largest whole scale, centred', async () => {
  const box = () => page.evaluate(`(() => { const r = document.getElementById('screen').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height]; })()`);
  assert.deepEqual(await box(), [0, 0, 640, 400]);
  await browser.setViewport(1500, 900);
  // WebKit hears of the new size a little after its window took it.
  await page.waitFor(`document.getElementById('screen').getBoundingClientRect().top === 50`, 5000).catch(() => {});
  assert.deepEqual(await box(), [110, 50, 1280, 800]);
  assert.equal(await page.evaluate(`getComputedStyle(document.getElementById('screen')).imageRendering`), 'pixelated');
});
}
