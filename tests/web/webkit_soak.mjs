// Loads the page again and again in WebKitGTK's MiniBrowser (through WebKitWebDriver, under Xvfb)
// over HTTP, with a slide and two openings each time (Down at the main menu, Enter, Enter, pressed
// through WebDriver), and counts
// the loads whose web content process died. Not part of make test: it takes about ten seconds a
// load.
//
//   node webkit_soak.mjs [LOADS] [PAGE] [leave]
//
// With `leave`, each load is left in the middle of its slide (0 to 1.5 s after Down), as a test
// run leaves one page for the next.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { PAGE, openBrowser } from './browser.mjs';

const loads = Number(process.argv[2] ?? 50);
// Down (the label slides), Enter (a list opens), Enter (an article opens).
const KEYS = ['\uE015', '\uE007', '\uE007'];
const html = readFileSync(process.argv[3] || PAGE);
const leave = process.argv[4] === 'leave';
const server = createServer((request, response) => {
  if (request.url === '/') { response.writeHead(200, { 'content-type': 'text/html' }); response.end(html); }
  else { response.writeHead(404); response.end(); }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// A command the dead content process never answers, or answers with an error.
const withLimit = (promise, ms) => Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('no answer')), ms))]);

let browser = await openBrowser('webkit');
const crashes = [];
const startedAt = Date.now();
for (let load = 1; load <= loads; load++) {
  const { transport } = browser;
  try {
    await withLimit(transport.navigate(url), 30000);
    await withLimit(transport.executeAsync(`const done = arguments[0];
      const look = () => (window.zud && zud.waitingForKey() ? done() : setTimeout(look, 25)); look();`), 30000);
    // A slide, then a list and an article opened, each key at the next wait for one; the crash
    // came up to 2.5 s after such a key, so the last is watched as long again.
    if (leave) {
      await withLimit(transport.executeAsync(`const done = arguments[0];
        const look = () => (zud.waitingForKey() ? done() : setTimeout(look, 25)); look();`), 30000);
      await withLimit(transport.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: KEYS[0] }, { type: 'keyUp', value: KEYS[0] }] }]), 10000);
      await new Promise((resolve) => setTimeout(resolve, (load * 137) % 1500));
      continue;
    }
    for (const key of KEYS) {
      await withLimit(transport.executeAsync(`const done = arguments[0];
        const look = () => (zud.waitingForKey() ? done() : setTimeout(look, 25)); look();`), 30000);
      await withLimit(transport.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }]), 10000);
    }
    await withLimit(transport.executeAsync(`const done = arguments[0]; const from = performance.now();
      const look = () => (performance.now() - from > 2500 && zud.waitingForKey() ? done() : setTimeout(look, 25)); look();`), 30000);
    const alive = await withLimit(transport.execute('return typeof zud === "object" && zud.waitingForKey() && !zud.ended()'), 10000);
    if (!alive) throw new Error('the page is not at the main menu after the slide');
  } catch (error) {
    // A dead content process leaves the window without the page: the magazine's object is gone.
    const left = await withLimit(transport.execute('return typeof zud'), 10000).catch((e) => `no answer (${e.message})`);
    crashes.push(load);
    console.log(`load ${load}: ${error.message}; the page's object afterwards: ${left}`);
    await browser.close().catch(() => {});
    browser = await openBrowser('webkit');
  }
  if (load % 10 === 0) console.log(`${load} loads, ${crashes.length} failed`);
}
await browser.close();
server.close();
console.log(`${loads} loads with a slide each over HTTP in ${((Date.now() - startedAt) / 1000).toFixed(0)} s: ` +
  `${crashes.length} crashed${crashes.length ? ` (loads ${crashes.join(', ')})` : ''}`);
process.exit(crashes.length === 0 ? 0 : 1);
