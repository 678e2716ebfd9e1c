// The page driven by real keyboard events, its grid compared cell for cell with what the scripted
// host shows for the same keys, each time the program waits for the next one.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { ENGINES, PAGE, expectedRun, firstMismatch, openBrowser, openPage, sleep } from './browser.mjs';

// Each engine in a browser of its own, the three side by side.
describe('the walk in each engine', { concurrency: true }, () => {
  for (const engine of ENGINES) describe(engine, { concurrency: 1 }, () => walkTests(engine));
});

function walkTests(engine) {
let browser;
before(async () => { browser = await openBrowser(engine); });
after(async () => { await browser?.close(); });

const keyOf = (step) => step.replace(/^(ahead|rm):/, '');

// Plays `steps` into a freshly opened page; returns the page and what was expected, at the end.
async function play(steps, { whileTheIntroPauses, onOpen } = {}) {
  const expected = expectedRun(steps);
  const page = await openPage(browser);
  if (onOpen) await onOpen(page);
  await page.waitFor('zud.firstPictureAt() !== null');
  for (const step of steps.filter((s) => s.startsWith('ahead:'))) await page.press(keyOf(step));
  if (whileTheIntroPauses) await whileTheIntroPauses(page);
  for (const [i, step] of steps.entries()) {
    if (step.startsWith('ahead:')) continue;
    await page.waitFor('zud.waitingForKey()');
    const grid = await page.grid();
    assert.equal(firstMismatch(expected.waiting[i].grid, grid), '', `waiting for step ${i + 1} (${step})`);
    const cursor = await page.evaluate('zud.cursor()');
    const { column, row, shape } = expected.waiting[i];
    assert.deepEqual(cursor, { column, row, shape }, `the cursor, waiting for step ${i + 1} (${step})`);
    if (step.startsWith('rm:')) await page.evaluate(`zud.removeFile('Zud4.Dat')`);
    await page.press(keyOf(step));
  }
  await page.waitFor('zud.ended()');
  assert.equal(await page.evaluate('zud.exitCode()'), expected.exit_code);
  return { page, expected };
}

test('a walk through the magazine: menu, help, a list, the viewer with every scroll key, and out', async () => {
  const { page, expected } = await play([
    'down', 'up', 'f1', ' ', 'down', 'enter', 'down', 'enter', 'down', 'pgdn', 'up', 'end', 'pgup', 'home',
    'esc', 'esc', 'esc'], {
    // Heard after the page's own handler: whether the browser was left to act on each key.
    onOpen: (p) => p.evaluate(`window.keysLeftToTheBrowser = [];
      window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) keysLeftToTheBrowser.push(e.key); })`),
  });
  assert.equal(firstMismatch(expected.last.grid, await page.grid()), '');
  assert.deepEqual(await page.evaluate('zud.files()'), []);
  assert.match(await page.evaluate(`document.getElementById('ending-text').textContent`), /has ended/);
  assert.deepEqual(await page.evaluate('keysLeftToTheBrowser'), [], 'no help page, no scrolling');
  assert.equal(await page.evaluate('scrollY'), 0);

  // The closing picture's cursor blinks: its two scan lines show in one phase and not in the other.
  const { column, row } = expected.last;
  const seen = new Set();
  for (let i = 0; i < 12; i++) {
    seen.add(await page.evaluate(`document.getElementById('screen').getContext('2d')
      .getImageData(${(column - 1) * 8}, ${(row - 1) * 16 + 13}, 1, 1).data.join()`));
    await sleep(40);
  }
  assert.equal(seen.size, 2, 'the cursor does not blink');
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('keys typed during the intro wait for the main menu', async () => {
  const { page } = await play(['ahead:f1', ' ', 'esc'], {
    async whileTheIntroPauses(p) {
      assert.equal(await p.evaluate('zud.waitingForKey()'), false);
      assert.equal(await p.evaluate('zud.queuedKeys()'), 1, 'F1 is held while the intro pauses');
    },
  });
  await page.close();
});

test('a flood of keys during the intro: the keyboard buffer keeps the first 15', async () => {
  const steps = ['ahead:f1', ...Array(19).fill('ahead:x'), 'esc'];
  const { page } = await play(steps, {
    async whileTheIntroPauses(p) {
      assert.equal(await p.evaluate('zud.queuedKeys()'), 15);
    },
  });
  await page.close();
});

test('the on-screen keys of a touch screen feed the same buffer', { skip: engine !== 'chromium' && 'a phone is emulated in Chromium only' }, async () => {
  const expected = expectedRun(['down', 'esc']);
  const phone = await openBrowser(engine, { mobile: { width: 844, height: 390, pixelRatio: 2 } });
  try {
    const page = await openPage(phone);
    assert.equal(await page.evaluate(`getComputedStyle(document.getElementById('touch-keys')).display`), 'flex');
    await page.waitFor('zud.waitingForKey()');
    await page.tap('[data-key="Down"]');
    await page.waitFor('zud.waitingForKey()');
    assert.equal(firstMismatch(expected.waiting[1].grid, await page.grid()), '');
    await page.tap('[data-key="Esc"]');
    await page.waitFor('zud.ended()');
    assert.equal(firstMismatch(expected.last.grid, await page.grid()), '');
  } finally {
    await phone.close();
  }
});

test('the page from a web server as from disk: everything it needs is in it', async () => {
  const html = readFileSync(PAGE);
  const server = createServer((request, response) => {
    if (request.url === '/') { response.writeHead(200, { 'content-type': 'text/html' }); response.end(html); }
    else { response.writeHead(404); response.end(); }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const requests = [];
  server.on('request', (request) => requests.push(request.url));
  try {
    const page = await openPage(browser, { url: `http://127.0.0.1:${server.address().port}/` });
    await page.waitFor('zud.firstPictureAt() !== null && performance.now() - zud.firstPictureAt() > 500');
    assert.deepEqual(requests, ['/'], 'the page asked for more than itself (an icon?)');
    assert.deepEqual(await page.errors(), []);
    await page.close();
  } finally {
    server.close();
  }
});

test('the catalog gone before a list opens: the runtime error at the cursor, its number as the end', async () => {
  const { page, expected } = await play(['rm:enter']);
  assert.notEqual(expected.exit_code, 0);
  const message = expected.stdout.replace(/\r\n$/, '');
  assert.match(message, /^Runtime error \d{3} at [0-9A-F]{4}:[0-9A-F]{4}\.$/);
  // The message stands over the last picture from the cursor on, in the cells' own colours.
  assert.notEqual(firstMismatch(expected.ended.grid, expected.last.grid), '', 'the message is on the screen');
  assert.equal(firstMismatch(expected.ended.grid, await page.grid()), '');
  assert.equal(await page.evaluate(`document.getElementById('ending-text').textContent`),
    `The magazine ended with ${message}`);
  // And a screen reader hears it.
  await page.waitFor(`zud.said().endsWith(${JSON.stringify(`The magazine ended with ${message}`)})`, 5000);
  await page.close();
});

test('Ctrl+Break in the viewer ends the run with ^C and 255; Read again starts afresh', async () => {
  const { page, expected } = await play(['down', 'enter', 'enter', 'pgdn', 'break']);
  assert.equal(expected.exit_code, 255);
  assert.equal(firstMismatch(expected.last.grid, await page.grid()), '');
  assert.match(await page.evaluate(`document.getElementById('ending-text').textContent`), /Ctrl\+Break/);
  await page.evaluate(`document.getElementById('read-again').click()`);
  await page.waitFor('!zud.ended() && zud.files().includes("Zud-04.Exe")');
  await page.waitFor('zud.waitingForKey()', 20000);
  const menu = expectedRun(['esc']).waiting[0];
  assert.equal(firstMismatch(menu.grid, await page.grid()), '', 'the main menu of a fresh run');
  await page.close();
});
}
