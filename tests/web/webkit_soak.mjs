// Loads the page again and again in WebKitGTK's MiniBrowser (through WebKitWebDriver, under Xvfb)
// over HTTP, with a slide each time (Down at the main menu, pressed through WebDriver), and counts
// the loads whose web content process died. Not part of make test: it takes about ten seconds a
// load.
//
//   node webkit_soak.mjs [LOADS] [PAGE]
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { PAGE, openBrowser } from './browser.mjs';

const loads = Number(process.argv[2] ?? 50);
const html = readFileSync(process.argv[3] ?? PAGE);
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
    await withLimit(transport.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE015' }, { type: 'keyUp', value: '\uE015' }] }]), 10000);
    // The slide, then as long again for the crash, which comes up to 2.5 s after the key.
    await withLimit(transport.executeAsync(`const done = arguments[0]; const from = performance.now();
      const look = () => (performance.now() - from > 4500 && zud.waitingForKey() ? done() : setTimeout(look, 25)); look();`), 30000);
    const alive = await withLimit(transport.execute('return typeof zud === "object" && zud.waitingForKey() && !zud.ended()'), 10000);
    if (!alive) throw new Error('the page is not at the main menu after the slide');
  } catch (error) {
    crashes.push(load);
    console.log(`load ${load}: ${error.message}`);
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
