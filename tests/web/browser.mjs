// The page in three browser engines through WebDriver: Chromium through chromedriver, Firefox
// through its own Marionette port (Debian has no geckodriver; Marionette speaks WebDriver's
// commands), WebKitGTK's MiniBrowser through WebKitWebDriver in a private Xvfb. Each test opens
// the page at an exact CSS size, presses real keys through WebDriver's actions and reads the page's
// state back through the window.zud object the page keeps for tests.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, Socket } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const PAGE = process.env.ZUD_PAGE ?? new URL('../../build-web/index.html', import.meta.url).pathname;
export const BUILD = process.env.ZUD_BUILD ?? new URL('../../build', import.meta.url).pathname;
// The engines a run covers: all three unless ZUD_ENGINES names some.
export const ENGINES = (process.env.ZUD_ENGINES ?? 'chromium,firefox,webkit').split(',').filter(Boolean);

const WEBKIT_BROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// WebDriver's key values for the PC's keys.
const KEYS = {
  up: '\uE013', down: '\uE015', left: '\uE012', right: '\uE014', pgup: '\uE00E', pgdn: '\uE00F',
  home: '\uE011', end: '\uE010', f1: '\uE031', enter: '\uE007', esc: '\uE00C', tab: '\uE004',
  shift: '\uE008', ctrl: '\uE009', alt: '\uE00A', meta: '\uE03D', pause: '\uE00B', space: ' ',
};
// A key, or modifiers and a key joined by '+': 'down', 'x', 'ctrl+pause', 'alt+left'.
function keyActions(name) {
  if (name === 'break') return keyActions('ctrl+pause');
  const parts = name.length === 1 ? [name] : name.split('+');
  const values = parts.map((part) => {
    if (part.length === 1) return part;
    if (!(part in KEYS)) throw new Error(`no key named ${part}`);
    return KEYS[part];
  });
  return [...values.map((value) => ({ type: 'keyDown', value })), ...values.reverse().map((value) => ({ type: 'keyUp', value }))];
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Resolves once `child` writes a line matching `pattern` to `stream`, or fails with what it wrote.
function outputMatching(child, stream, pattern, what, timeoutMs = 30000) {
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start:\n${seen}`)), timeoutMs);
    (typeof stream === "number" ? child.stdio[stream] : child[stream]).on('data', (chunk) => {
      seen += chunk;
      const found = pattern.exec(seen);
      if (found) { clearTimeout(timer); resolve(found); }
    });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`${what} ended with ${code}:\n${seen}`)); });
  });
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await ended;
  clearTimeout(timer);
}

// ---- the two transports: WebDriver over HTTP, and Marionette's framed JSON over TCP ----------
function httpTransport(port) {
  const base = `http://127.0.0.1:${port}`;
  let session = null;
  const call = async (method, path, body) => {
    const response = await fetch(`${base}${path.replace('{session}', session)}`, {
      method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok || (value && value.error)) throw new Error(`${value?.error}: ${value?.message}`);
    return value;
  };
  return {
    async newSession(capabilities) {
      const value = await call('POST', '/session', { capabilities: { alwaysMatch: capabilities } });
      session = value.sessionId;
    },
    deleteSession: () => call('DELETE', '/session/{session}'),
    navigate: (url) => call('POST', '/session/{session}/url', { url }),
    execute: (script, args = []) => call('POST', '/session/{session}/execute/sync', { script, args }),
    executeAsync: (script, args = []) => call('POST', '/session/{session}/execute/async', { script, args }),
    actions: (actions) => call('POST', '/session/{session}/actions', { actions }),
    releaseActions: () => call('DELETE', '/session/{session}/actions'),
    setWindowRect: (rect) => call('POST', '/session/{session}/window/rect', rect),
    setTimeouts: (timeouts) => call('POST', '/session/{session}/timeouts', timeouts),
    screenshot: () => call('GET', '/session/{session}/screenshot'),
    activeElement: () => call('GET', '/session/{session}/element/active'),
    // Chromium only: a DevTools command through chromedriver.
    cdp: (cmd, params) => call('POST', '/session/{session}/goog/cdp/execute', { cmd, params }),
  };
}

async function marionetteTransport(port) {
  let socket;
  for (let attempt = 0; ; attempt++) {
    try {
      socket = new Socket();
      await new Promise((resolve, reject) => { socket.once('error', reject); socket.connect(port, '127.0.0.1', resolve); });
      socket.removeAllListeners('error');
      break;
    } catch (error) {
      socket.destroy();
      if (attempt > 150) throw new Error(`Firefox's Marionette port did not open: ${error.message}`);
      await sleep(200);
    }
  }
  let buffer = Buffer.alloc(0);
  let nextId = 1;
  const waiting = new Map();
  let greeted;
  const greeting = new Promise((resolve) => { greeted = resolve; });
  socket.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const colon = buffer.indexOf(':');
      if (colon < 0) return;
      const length = Number(buffer.subarray(0, colon).toString());
      if (buffer.length < colon + 1 + length) return;
      const message = JSON.parse(buffer.subarray(colon + 1, colon + 1 + length).toString());
      buffer = buffer.subarray(colon + 1 + length);
      if (!Array.isArray(message)) { greeted(message); continue; }
      const [, id, error, result] = message;
      const pending = waiting.get(id);
      waiting.delete(id);
      if (error) pending.reject(new Error(`${error.error}: ${error.message}`));
      else pending.resolve(result);
    }
  });
  await greeting;
  const call = (name, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    const text = JSON.stringify([0, id, name, params]);
    socket.write(`${Buffer.byteLength(text)}:${text}`);
  });
  const value = async (name, params) => (await call(name, params))?.value;
  return {
    newSession: (capabilities) => call('WebDriver:NewSession', { capabilities: { alwaysMatch: capabilities } }),
    deleteSession: async () => { await call('WebDriver:DeleteSession'); socket.destroy(); },
    navigate: (url) => call('WebDriver:Navigate', { url }),
    execute: (script, args = []) => value('WebDriver:ExecuteScript', { script, args }),
    executeAsync: (script, args = []) => value('WebDriver:ExecuteAsyncScript', { script, args }),
    actions: (actions) => call('WebDriver:PerformActions', { actions }),
    releaseActions: () => call('WebDriver:ReleaseActions'),
    setWindowRect: (rect) => call('WebDriver:SetWindowRect', rect),
    setTimeouts: (timeouts) => call('WebDriver:SetTimeouts', timeouts),
    screenshot: () => value('WebDriver:TakeScreenshot', { full: false }),
    activeElement: () => value('WebDriver:GetActiveElement'),
    cdp: () => { throw new Error('no DevTools in Firefox'); },
  };
}

// ---- the engines ------------------------------------------------------------------------------
async function startChromium({ mobile } = {}) {
  const port = await freePort();
  const driver = spawn('chromedriver', [`--port=${port}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  await outputMatching(driver, 'stdout', /started successfully/, 'chromedriver');
  const transport = httpTransport(port);
  const chromeOptions = {
    binary: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--no-default-browser-check', '--window-size=800,600'],
  };
  if (mobile) chromeOptions.mobileEmulation = { deviceMetrics: { ...mobile, touch: true, mobile: true } };
  await transport.newSession({ browserName: 'chrome', 'goog:chromeOptions': chromeOptions });
  return { transport, stop: () => stopProcess(driver), scratch: null };
}

async function startFirefox() {
  const port = await freePort();
  const profile = mkdtempSync(join(tmpdir(), 'zud-firefox-'));
  writeFileSync(join(profile, 'user.js'), [
    `user_pref("marionette.port", ${port});`,
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("browser.startup.homepage_override.mstone", "ignore");',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
    'user_pref("app.update.disabledForTesting", true);',
    'user_pref("browser.tabs.warnOnClose", false);',
    'user_pref("network.captive-portal-service.enabled", false);',
    'user_pref("network.connectivity-service.enabled", false);',
    'user_pref("extensions.update.enabled", false);',
    'user_pref("browser.safebrowsing.update.enabled", false);',
    'user_pref("remote.prefs.recommended", true);',
  ].join('\n'));
  const firefox = spawn('firefox-esr', ['--headless', '--marionette', '--no-remote', '-profile', profile, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'ignore'], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' } });
  const transport = await marionetteTransport(port);
  await transport.newSession({ browserName: 'firefox' });
  return { transport, stop: () => stopProcess(firefox), scratch: profile };
}

async function startWebKit() {
  // A display of its own: Xvfb picks a free number and says which.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const [, display] = await outputMatching(xvfb, 3, /(\d+)\n/, 'Xvfb');
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`],
    { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, DISPLAY: `:${display}` } });
  const transport = httpTransport(port);
  for (let attempt = 0; ; attempt++) {
    try { await fetch(`http://127.0.0.1:${port}/status`); break; } catch (error) {
      if (attempt > 100) throw new Error(`WebKitWebDriver did not start: ${error.message}`);
      await sleep(100);
    }
  }
  await transport.newSession({
    browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: WEBKIT_BROWSER, args: ['--automation'] },
  });
  return { transport, stop: async () => { await stopProcess(driver); await stopProcess(xvfb); }, scratch: null };
}

// One browser of `engine`; every page opened in it replaces the last in its one window. `mobile`
// (Chromium only) emulates a phone: { width, height, pixelRatio }.
export async function openBrowser(engine, { mobile } = {}) {
  const start = { chromium: startChromium, firefox: startFirefox, webkit: startWebKit }[engine];
  if (!start) throw new Error(`no engine named ${engine}`);
  const started = await start({ mobile });
  const { transport } = started;
  await transport.setTimeouts({ script: 120000, pageLoad: 60000 });
  const browser = {
    engine,
    transport,
    mobile: Boolean(mobile),
    // The window's outer size such that the page's viewport is exactly width x height CSS pixels.
    async setViewport(width, height) {
      let outer = [width, height];
      for (let attempt = 0; attempt < 4; attempt++) {
        await transport.setWindowRect({ width: outer[0], height: outer[1] });
        const inner = await transport.execute('return [innerWidth, innerHeight]');
        if (inner[0] === width && inner[1] === height) return;
        outer = [outer[0] + width - inner[0], outer[1] + height - inner[1]];
      }
      throw new Error(`${engine}: the viewport will not be ${width}x${height}`);
    },
    async close() {
      try { await transport.deleteSession(); } catch { /* the browser may be gone already */ }
      await started.stop();
      if (started.scratch) rmSync(started.scratch, { recursive: true, force: true, maxRetries: 5 });
    },
  };
  return browser;
}

// The page, loaded afresh from disk (or from `url`), in a 640x400 CSS-pixel viewport unless the
// browser emulates a phone or `size` says otherwise.
export async function openPage(browser, { url = pathToFileURL(PAGE).href, size = [640, 400] } = {}) {
  const { transport } = browser;
  if (!browser.mobile && size) await browser.setViewport(...size);
  const openedAt = Date.now();
  await transport.navigate(url);
  await waitIn(transport, 'typeof zud === "object"', 60000);
  // Keys go to the page, not to the browser's own controls: a click on the screen gives it focus.
  if (!browser.mobile) {
    const [x, y] = await transport.execute(`const r = document.getElementById('screen').getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
    await transport.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
  }
  const page = {
    browser,
    engine: browser.engine,
    openedAt,
    async evaluate(expression) {
      // Evaluated in the page's global scope, statements and all; a promise is awaited.
      return transport.executeAsync(`const done = arguments[arguments.length - 1];
        const code = arguments[0];
        Promise.resolve().then(() => (0, eval)(code))
          .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`, [expression])
        .then((result) => {
          if (result.error) throw new Error(`${browser.engine}: ${expression}: ${result.error}`);
          return result.value;
        });
    },
    // Looked for inside the page, on its own timer: a round trip per look would load the very
    // thread whose pace the benchmark measures.
    waitFor: (expression, timeoutMs = 60000) => waitIn(transport, expression, timeoutMs, browser.engine),
    async press(name) {
      await transport.actions([{ type: 'key', id: 'keyboard', actions: keyActions(name) }]);
    },
    async canvasPixels() {
      const base64 = await page.evaluate(`(() => {
        const c = document.getElementById('screen');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = ''; for (let i = 0; i < data.length; i += 8192) s += String.fromCharCode(...data.subarray(i, i + 8192));
        return btoa(s); })()`);
      return Buffer.from(base64, 'base64');
    },
    async grid() { return Uint8Array.from(await page.evaluate('zud.grid()')); },
    errors: () => page.evaluate('window.zudErrors'),
    // A touch on the centre of the element `selector`.
    async tap(selector) {
      const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()`);
      await transport.actions([{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' }, actions: [
        { type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
    },
    async wheel(selector, deltaY) {
      const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()`);
      await transport.actions([{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x, y, deltaX: 0, deltaY, origin: 'viewport' }] }]);
    },
    async close() { await transport.navigate('about:blank'); },
  };
  return page;
}

async function waitIn(transport, expression, timeoutMs, engine = '') {
  const met = await transport.executeAsync(`const done = arguments[arguments.length - 1];
    const until = performance.now() + ${timeoutMs};
    const look = () => {
      let now = false;
      try { now = (${expression}); } catch (error) { now = false; }
      if (now) done(true);
      else if (performance.now() > until) done(false);
      else setTimeout(look, 25);
    };
    look();`);
  if (!met) throw new Error(`${engine}: timed out waiting for ${expression}`);
}

// What the scripted host shows for the same steps (tests/web/expected_screens.cpp).
export function expectedRun(steps) {
  const output = execFileSync(join(BUILD, 'tests/web/web_expected'), steps, { maxBuffer: 64 << 20 });
  const run = JSON.parse(output);
  const frame = (f) => ({ grid: Uint8Array.from(Buffer.from(f.grid, 'hex')), column: f.column, row: f.row, shape: f.shape });
  return { ...run, intro: frame(run.intro), waiting: run.waiting.map(frame), last: frame(run.last), ended: frame(run.ended) };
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
