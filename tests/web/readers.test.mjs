// The page for every reader: its words for a screen reader, the keyboard alone, the mouse wheel,
// blinking that stops, a word while it loads, and the whole screen on phones and small windows.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { ENGINES, PAGE, expectedRun, firstMismatch, openBrowser, openPage, sleep } from './browser.mjs';

// Each engine in a browser of its own, the three side by side.
describe('the page for every reader, in each engine', { concurrency: true }, () => {
  for (const engine of ENGINES) describe(engine, { concurrency: 1 }, () => readerTests(engine));
});

// Glyphs that draw pictures (box lines, blocks, shades) are never read out.
const PICTURE_GLYPHS = /[\u2500-\u259f]/;

// The screen's and the Full screen button's boxes, [left, top, right, bottom], and whether two
// boxes keep apart (touching edges do not cover).
const SCREEN_AND_BUTTON = `[document.getElementById('screen'), document.getElementById('full-screen')]
  .map((element) => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })`;
const apart = (a, b) => a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];

function readerTests(engine) {
  let browser;
  before(async () => { browser = await openBrowser(engine); });
  after(async () => { await browser?.close(); });

  // Presses `key` at the next wait for a key and returns what the live region then says.
  async function saidAfter(page, key) {
    await page.waitFor('zud.waitingForKey()');
    await page.press(key);
    await page.waitFor('zud.waitingForKey() || zud.ended()');
    await page.waitFor(`zud.said() !== ''`, 5000);
    return page.evaluate('zud.said()');
  }

  test('a screen reader finds the words of the menu, a list and an article, and hears each change', async () => {
    const page = await openPage(browser);
    await page.waitFor('zud.waitingForKey()');
    await page.waitFor(`zud.said() !== ''`, 5000);
    const menu = await page.evaluate('zud.words()');
    assert.ok(menu.includes('choose a section') && menu.includes('intr0'), `the main menu's words: ${menu}`);
    assert.match(await page.evaluate('zud.said()'), /choose a section\nintr0/, 'the new screen is read whole');
    assert.equal(await saidAfter(page, 'down'), 'art1cls', 'the section that slid in');
    assert.match(await saidAfter(page, 'f1'), /^zud 4 help\nthe keys, as they really work\n/, 'the help text');
    // The help's two columns, each read top to bottom, the left one first.
    const help = await page.evaluate('zud.words()');
    const at = (line) => { const index = help.indexOf(line); assert.ok(index >= 0, `no "${line}" in the help's words: ${help}`); return index; };
    assert.equal(at('Up Down step through the seven'), at('at the main menu') + 1, `the help read across: ${help}`);
    assert.ok(at('Esc back to the menu') < at('in the article viewer'), `the right column before the left one's end: ${help}`);
    await saidAfter(page, ' ');
    assert.match(await saidAfter(page, 'enter'), /choose an entry\n01 shading 101\n02 logo anatomy\n/, 'a list opened');
    assert.equal(await saidAfter(page, 'down'), '02 logo anatomy\na text logo, letter by letter',
      'the selected entry and its description, not the rows that made way');
    const list = await page.evaluate('zud.words()');
    assert.ok(list.includes('03 sixteen colours'), `the list's words: ${list}`);
    const article = await saidAfter(page, 'enter');
    assert.match(article, /author ferrule read 17%\ntitle logo anatomy rows 016\/092\n/);
    assert.ok((await page.evaluate('zud.words()')).includes('A logo is the first thing a reader sees. One job: say a name, loud'));
    assert.equal(await saidAfter(page, 'down'),
      'author ferrule read 18%\ntitle logo anatomy rows 017/092\nhides bad shapes. Get the shapes right in grey.',
      'the position and the line that came into view');
    for (const words of [menu, list, await page.evaluate('zud.words()')]) {
      assert.ok(!words.some((line) => PICTURE_GLYPHS.test(line)), `picture glyphs read out: ${words}`);
    }
    // A heading and a main region to find the screen by; the live region speaks politely.
    assert.deepEqual(await page.evaluate(`[document.querySelector('main h1')?.textContent,
      document.getElementById('said').getAttribute('aria-live'), document.querySelector('main #words') !== null]`),
    ["zud 4, the magazine's screen", 'polite', true]);
    if (engine === 'chromium') {
      const { nodes } = await browser.transport.cdp('Accessibility.getFullAXTree', {});
      const named = nodes.filter((n) => !n.ignored).map((n) => `${n.role?.value}: ${n.name?.value ?? ''}`);
      assert.ok(named.includes('heading: zud 4, the magazine\'s screen'), 'a heading in the accessibility tree');
      assert.ok(named.includes('main: '), 'a main region in the accessibility tree');
      assert.ok(named.some((n) => n === 'StaticText: A logo is the first thing a reader sees. One job: say a name, loud'),
        'the article\'s words in the accessibility tree');
    }
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });

  test('the keyboard alone: the browser keeps its shortcuts; at the end Read again has the focus', async () => {
    const page = await openPage(browser);
    await page.waitFor('zud.waitingForKey()');
    // Dispatched in the page: pressed for real they would leave it (back, forward, the address bar).
    const taken = await page.evaluate(`[
      ['ArrowLeft', { altKey: true }], ['ArrowRight', { altKey: true }], ['l', { ctrlKey: true }],
      ['r', { metaKey: true }], ['Tab', {}], ['Tab', { shiftKey: true }], ['F5', {}], ['ArrowDown', { ctrlKey: true }],
    ].map(([key, modifiers]) => {
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    })`);
    assert.deepEqual(taken, Array(8).fill(false), 'a browser shortcut was cancelled');
    assert.equal(await page.evaluate('zud.queuedKeys()'), 0, 'a browser shortcut reached the magazine');
    await page.press('tab');
    assert.equal(await page.evaluate('document.activeElement.id'), 'full-screen', 'Tab moves the focus');
    await page.press('esc');  // a focused button leaves the magazine's keys to the magazine
    await page.waitFor('zud.ended()');
    assert.equal(await page.evaluate('document.activeElement.id'), 'read-again');
    for (const key of ['enter', ' ']) {
      await page.press(key);
      await page.waitFor('!zud.ended()', 5000);
      await page.waitFor('zud.waitingForKey()');
      await page.press('esc');
      await page.waitFor('zud.ended()');
      assert.equal(await page.evaluate('document.activeElement.id'), 'read-again', `after ${key === ' ' ? 'Space' : 'Enter'}`);
    }
    await page.press('tab');
    assert.equal(await page.evaluate('document.activeElement.id'), 'full-screen', 'Tab moves on');
    await page.press('shift+tab');
    assert.equal(await page.evaluate('document.activeElement.id'), 'read-again', 'Shift+Tab comes back to Read again');
    await page.close();
  });

  test('the mouse wheel over the screen gives Down and Up', async () => {
    const expected = expectedRun(['down', 'up', 'esc']);
    const page = await openPage(browser);
    await page.waitFor('zud.waitingForKey()');
    await page.wheel('#screen', 100);
    await page.waitFor('zud.waitingForKey() && zud.grid()[17 * 160 + 80] !== ' + expected.waiting[0].grid[17 * 160 + 80]);
    assert.equal(firstMismatch(expected.waiting[1].grid, await page.grid()), '', 'after the wheel turned down');
    await page.wheel('#screen', -100);
    await page.waitFor('zud.waitingForKey() && zud.grid()[17 * 160 + 80] !== ' + expected.waiting[1].grid[17 * 160 + 80]);
    assert.equal(firstMismatch(expected.waiting[2].grid, await page.grid()), '', 'after the wheel turned up');
    await page.close();
  });

  test('the closing picture\'s cursor blinks, then stands still after five seconds, and at once for less motion', async () => {
    const page = await openPage(browser);
    await page.waitFor('zud.waitingForKey()');
    await page.press('esc');
    await page.waitFor('zud.ended()');
    const { column, row } = expectedRun(['esc']).last;
    const cursorPixels = async (shown = page) => {
      const seen = new Set();
      for (let i = 0; i < 12; i++) {
        seen.add(await shown.evaluate(`document.getElementById('screen').getContext('2d')
          .getImageData(${(column - 1) * 8}, ${(row - 1) * 16 + 13}, 1, 1).data.join()`));
        await sleep(40);
      }
      return seen;
    };
    assert.equal((await cursorPixels()).size, 2, 'the cursor does not blink');
    await page.waitFor('performance.now() - zud.lastPresentAt() > 5200', 10000);
    const still = await cursorPixels();
    assert.equal(still.size, 1, 'the cursor still blinks after five seconds');
    assert.notEqual([...still][0], '0,0,0,255', 'the cursor stands still unseen');
    await page.close();

    if (engine !== 'chromium') return;  // the reader's wish for less motion is emulated in Chromium only
    const motion = (value) => browser.transport.cdp('Emulation.setEmulatedMedia',
      { features: [{ name: 'prefers-reduced-motion', value }] });
    await motion('reduce');
    try {
      const calm = await openPage(browser);
      await calm.waitFor('zud.waitingForKey()');
      await calm.press('esc');
      await calm.waitFor('zud.ended()');
      assert.equal((await cursorPixels(calm)).size, 1, 'the cursor blinks under prefers-reduced-motion');
      await calm.close();
    } finally {
      await motion('');
    }
  });

  test('the page says its name and that it is loading before the program has arrived; its icon is inline', async () => {
    const html = readFileSync(PAGE);
    const split = html.indexOf('<script>\nconst ZUD_FONT');
    assert.ok(split > 0, 'the page has no data script to hold back');
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const requests = [];
    const server = createServer(async (request, response) => {
      requests.push(request.url);
      if (request.url === '/frame') {
        response.writeHead(200, { 'content-type': 'text/html' });
        // The frame comes after the load: the navigation does not wait for what is held back.
        response.end(`<!DOCTYPE html><link rel="icon" href="data:,"><body><script>addEventListener('load', () => setTimeout(() => {
          const frame = document.createElement('iframe');
          Object.assign(frame, { id: 'slow', src: '/', width: 640, height: 400 });
          document.body.append(frame); }));</script></body>`);
      } else if (request.url === '/') {
        response.writeHead(200, { 'content-type': 'text/html' });
        response.write(html.subarray(0, split));
        await held;
        response.end(html.subarray(split));
      } else {
        response.writeHead(404);
        response.end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const origin = `http://127.0.0.1:${server.address().port}`;
      await browser.setViewport(660, 420);
      await browser.transport.navigate(`${origin}/frame`);
      const shown = `(() => { const d = document.getElementById('slow').contentDocument;
        const p = d && d.getElementById('progress'); return p ? [d.title, p.textContent, p.getClientRects().length > 0] : null; })()`;
      await browser.transport.executeAsync(`const done = arguments[0];
        const look = () => { const d = document.getElementById('slow')?.contentDocument;
          if (d && d.getElementById('progress')) done(); else setTimeout(look, 25); }; look();`);
      const [title, progress, visible] = await browser.transport.execute(`return ${shown}`);
      assert.equal(title, 'zud 4');
      assert.match(progress, /^Loading the magazine/);
      assert.ok(visible, 'the word of progress is not shown');
      release();
      await browser.transport.executeAsync(`const done = arguments[0];
        const look = () => { const w = document.getElementById('slow').contentWindow;
          if (w.zud && w.zud.firstPictureAt() !== null) done(); else setTimeout(look, 25); }; look();`);
      assert.equal(await browser.transport.execute(`return document.getElementById('slow').contentDocument
        .getElementById('loading').getClientRects().length`), 0, 'the loading words stay over the screen');
      assert.deepEqual(requests, ['/frame', '/'], 'the page asked for more than itself (an icon?)');
    } finally {
      release();
      server.close();
    }
  });

  test('the Full screen button never covers the screen: beside a 600x380 one, tucked away over a 640x400 one until focused', async () => {
    const page = await openPage(browser, { size: [600, 380] });
    await page.waitFor('zud.firstPictureAt() !== null');
    let [[screen, button], scrollWidth] = await page.evaluate(`[${SCREEN_AND_BUTTON}, document.documentElement.scrollWidth]`);
    assert.deepEqual([screen, scrollWidth], [[0, 14, 564, 367], 600], 'the screen scaled down to fit beside the button');
    assert.ok(button[2] > button[0] && button[0] >= 0 && button[2] <= 600 && button[1] >= 0, `the button at ${button}`);
    assert.ok(apart(screen, button), `the button at ${button} covers the screen at ${screen}`);
    // Under one device pixel to a screen pixel, a sharp copy would drop strokes of the letters.
    assert.equal(await page.evaluate(`getComputedStyle(document.getElementById('screen')).imageRendering`), 'auto');
    await page.close();

    // A strip for the button would cost the screen its 1x: it keeps it, and the button is out of
    // sight and out of the pointer's way until the keyboard reaches it.
    const whole = await openPage(browser, { size: [640, 400] });
    await whole.waitFor('zud.firstPictureAt() !== null');
    [screen, button] = await whole.evaluate(SCREEN_AND_BUTTON);
    assert.deepEqual(screen, [0, 0, 640, 400]);
    const shown = `(() => { const b = document.getElementById('full-screen'); const r = b.getBoundingClientRect();
      return getComputedStyle(b).clipPath === 'none' && b.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)); })()`;
    assert.equal(await whole.evaluate(shown), false, 'the button shows over the screen');
    await whole.evaluate(`document.getElementById('full-screen').focus()`);
    assert.equal(await whole.evaluate(shown), true, 'the focused button stays out of sight');
    await whole.close();
  });

  test('browser zoom enlarges the screen where no whole multiple gives each pixel a CSS pixel',
    { skip: engine !== 'chromium' && 'zoom is emulated in Chromium only' }, async () => {
      const page = await openPage(browser, { size: [1280, 720] });
      const width = () => page.evaluate(`document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio`);
      assert.equal(await width(), 640, 'at 100 %');
      // 200 %: a 640x360 CSS viewport of device pixels twice as dense.
      await browser.transport.cdp('Emulation.setDeviceMetricsOverride', { width: 640, height: 360, deviceScaleFactor: 2, mobile: false });
      await page.waitFor(`document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio !== 640`, 5000);
      assert.equal(await width(), 1152, 'at 200 %');
      await browser.transport.cdp('Emulation.clearDeviceMetricsOverride', {});
      await page.close();
    });
}

// Phones, emulated in Chromium: upright, sideways, a smaller one, and a turn from one to the other.
describe('the whole screen and the keys on a phone', { concurrency: 1,  skip: !ENGINES.includes('chromium') && 'Chromium is not among the engines' }, () => {
  // The screen inside the visual viewport, above the keys, at a pinch-zoom of one, and the page
  // no wider than the phone.
  async function assertWhole(page, what) {
    const [view, screen, keys, scrollWidth, button] = await page.evaluate(`(() => {
      const box = (r) => [r.left, r.top, r.right, r.bottom];
      const v = visualViewport;
      return [[v.width, v.height, v.scale], box(document.getElementById('screen').getBoundingClientRect()),
        box(document.getElementById('touch-keys').getBoundingClientRect()), document.documentElement.scrollWidth,
        ${SCREEN_AND_BUTTON}[1]]; })()`);
    const [width, height, scale] = view;
    assert.equal(scale, 1, `${what}: zoomed ${scale}x`);
    assert.ok(scrollWidth <= width, `${what}: the page is ${scrollWidth} wide in a ${width} view`);
    assert.ok(screen[0] >= 0 && screen[1] >= 0 && screen[2] <= width + 0.01 && screen[3] <= keys[1] + 0.01,
      `${what}: the screen at ${screen} in ${width}x${height}, the keys from ${keys[1]}`);
    assert.ok(keys[0] >= 0 && keys[3] <= height + 0.01, `${what}: the keys at ${keys} in ${width}x${height}`);
    assert.ok(button[2] > button[0] && button[0] >= 0 && button[2] <= width && button[1] >= 0 && button[3] <= keys[1],
      `${what}: the Full screen button at ${button} in ${width}x${height}`);
    assert.ok(apart(screen, button), `${what}: the Full screen button at ${button} covers the screen at ${screen}`);
    // Either side of the screen touches the view's edges or the keys: nothing to spare.
    assert.ok(screen[2] - screen[0] >= width - 1 || keys[1] - screen[3] <= 1 || screen[1] <= 1, `${what}: the screen at ${screen} could be larger`);
  }

  for (const [width, height, pixelRatio] of [[390, 844, 3], [844, 390, 3], [360, 740, 2]]) {
    test(`${width}x${height} at ${pixelRatio}x`, async () => {
      const phone = await openBrowser('chromium', { mobile: { width, height, pixelRatio } });
      try {
        const page = await openPage(phone);
        await page.waitFor('zud.firstPictureAt() !== null');
        await assertWhole(page, `${width}x${height}`);
        await page.close();
      } finally {
        await phone.close();
      }
    });
  }

  test('turned from upright to sideways and back, no zoom is left over', async () => {
    const phone = await openBrowser('chromium', { mobile: { width: 390, height: 844, pixelRatio: 3 } });
    try {
      const page = await openPage(phone);
      await page.waitFor('zud.firstPictureAt() !== null');
      const turn = (w, h, type, angle) => phone.transport.cdp('Emulation.setDeviceMetricsOverride',
        { width: w, height: h, deviceScaleFactor: 3, mobile: true, screenOrientation: { type, angle } });
      await turn(844, 390, 'landscapePrimary', 90);
      await page.waitFor('visualViewport.width === 844 && document.getElementById("screen").getBoundingClientRect().height < 390', 5000);
      await assertWhole(page, 'turned sideways');
      await turn(390, 844, 'portraitPrimary', 0);
      await page.waitFor('visualViewport.width === 390 && document.getElementById("screen").getBoundingClientRect().width <= 390', 5000);
      await assertWhole(page, 'turned upright again');
      await page.close();
    } finally {
      await phone.close();
    }
  });
});
