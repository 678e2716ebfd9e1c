// Debian's Chromium, headless, driven through the DevTools protocol: the page opened at exactly
// 640x400 CSS pixels, real keyboard events sent into it, and its state read back through the
// window.zud object the page keeps for tests.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import CDP from 'chrome-remote-interface';

export const PAGE = process.env.ZUD_PAGE ?? new URL('../../build-web/index.html', import.meta.url).pathname;
export const BUILD = process.env.ZUD_BUILD ?? new URL('../../build', import.meta.url).pathname;

// Keys as a PC keyboard's keys reach the browser.
const KEYS = {
  up: { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 },
  down: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 },
  pgup: { key: 'PageUp', code: 'PageUp', windowsVirtualKeyCode: 33 },
  pgdn: { key: 'PageDown', code: 'PageDown', windowsVirtualKeyCode: 34 },
  home: { key: 'Home', code: 'Home', windowsVirtualKeyCode: 36 },
  end: { key: 'End', code: 'End', windowsVirtualKeyCode: 35 },
  f1: { key: 'F1', code: 'F1', windowsVirtualKeyCode: 112 },
  enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  esc: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
  break: { key: 'Pause', code: 'Pause', windowsVirtualKeyCode: 19, modifiers: 2 },
};

function keyEvent(name) {
  if (name in KEYS) return KEYS[name];
  if (name.length !== 1) throw new Error(`no key named ${name}`);
  const upper = name.toUpperCase();
  const code = /[A-Z]/.test(upper) ? `Key${upper}` : name === ' ' ? 'Space' : undefined;
  return { key: name, code, text: name, windowsVirtualKeyCode: upper.charCodeAt(0) };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'zud-chromium-'));
  const chromium = spawn('chromium', [
    '--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--window-size=640,400', '--no-first-run', '--no-default-browser-check', 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`Chromium did not start:\n${seen}`)), 30000);
    chromium.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(seen);
      if (found) { clearTimeout(timer); resolve(Number(found[1])); }
    });
    chromium.once('exit', (code) => reject(new Error(`Chromium ended with ${code}:\n${seen}`)));
  });
  const close = async () => {
    const ended = new Promise((resolve) => chromium.once('exit', resolve));
    chromium.kill('SIGTERM');
    await ended;
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  };
  return { port, close };
}

// One tab with the page, loaded afresh from disk (or from `url`), optionally as on a touch screen.
export async function openPage(browser, { url = pathToFileURL(PAGE).href, touch = false } = {}) {
  const target = await CDP.New({ port: browser.port, url: 'about:blank' });
  const client = await CDP({ port: browser.port, target });
  const { Page, Runtime, Emulation } = client;
  await Page.enable();
  await Runtime.enable();
  await Emulation.setDeviceMetricsOverride({ width: 640, height: 400, deviceScaleFactor: 1, mobile: touch });
  if (touch) await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
  const errors = [];
  Runtime.exceptionThrown(({ exceptionDetails }) => errors.push(exceptionDetails.exception?.description ?? exceptionDetails.text));
  const loaded = Page.loadEventFired();
  const openedAt = Date.now();
  await Page.navigate({ url });
  await loaded;

  const page = {
    client,
    openedAt,
    errors,  // exceptions the page's scripts threw
    async evaluate(expression) {
      const { result, exceptionDetails } = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
      return result.value;
    },
    // Looked for inside the page, on its own timer: a round trip per look would load the very
    // thread whose pace the benchmark measures.
    async waitFor(expression, timeoutMs = 20000) {
      const met = await page.evaluate(`new Promise((resolve) => {
        const until = performance.now() + ${timeoutMs};
        const look = () => {
          if (${expression}) resolve(true);
          else if (performance.now() > until) resolve(false);
          else setTimeout(look, 25);
        };
        look();
      })`);
      if (!met) throw new Error(`timed out waiting for ${expression}`);
    },
    async press(name) {
      const event = keyEvent(name);
      await client.Input.dispatchKeyEvent({ type: event.text ? 'keyDown' : 'rawKeyDown', ...event });
      await client.Input.dispatchKeyEvent({ type: 'keyUp', ...event, text: undefined });
    },
    // The canvas as RGBA bytes.
    async canvasPixels() {
      const base64 = await page.evaluate(`(() => {
        const c = document.getElementById('screen');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = ''; for (let i = 0; i < data.length; i += 8192) s += String.fromCharCode(...data.subarray(i, i + 8192));
        return btoa(s); })()`);
      return Buffer.from(base64, 'base64');
    },
    async grid() { return Uint8Array.from(await page.evaluate('zud.grid()')); },
    // A tap on the centre of the element `selector`.
    async tap(selector) {
      const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
      await client.Input.dispatchTouchEvent({ type: 'touchStart', touchPoints: [{ x, y }] });
      await client.Input.dispatchTouchEvent({ type: 'touchEnd', touchPoints: [] });
    },
    async close() {
      await client.close();
      await CDP.Close({ port: browser.port, id: target.id });
    },
  };
  return page;
}

// What the scripted host shows for the same steps (tests/web/expected_screens.cpp).
export function expectedRun(steps) {
  const output = execFileSync(join(BUILD, 'tests/web/web_expected'), steps, { maxBuffer: 64 << 20 });
  const run = JSON.parse(output);
  const frame = (f) => ({ grid: Uint8Array.from(Buffer.from(f.grid, 'hex')), column: f.column, row: f.row, shape: f.shape });
  return { ...run, intro: frame(run.intro), waiting: run.waiting.map(frame), last: frame(run.last) };
}

// The first cell where two grids differ, as text for a failure message; empty when none does.
export function firstMismatch(expected, actual) {
  for (let cell = 0; cell < 2000; cell++) {
    const [c, a] = [cell * 2, cell * 2 + 1];
    if (expected[c] !== actual[c] || expected[a] !== actual[a]) {
      return `row ${Math.floor(cell / 80) + 1} column ${(cell % 80) + 1}: expected byte ${expected[c]} attribute ` +
        `${expected[a].toString(16)}, shows byte ${actual[c]} attribute ${actual[a].toString(16)}`;
    }
  }
  return '';
}
