// Measures the web edition in each browser engine (Chromium, Firefox, WebKitGTK), in real time, and writes its own section of
// bench/results.md (between its two marker lines, replaced on every run; the rest of the file is
// left as it is): the page's size, the time from opening it to its first picture, the intro's
// pause and a main-menu Down's pace, each measured in the page by its own clock, and the cost of a
// wait for a key.
//
//   node bench.mjs RESULTS_MD
import { readFileSync, existsSync, openSync, writeSync, fsyncSync, closeSync, renameSync, statSync, unlinkSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { gzipSync } from 'node:zlib';
import { ENGINES, PAGE, openBrowser, openPage, sleep } from './browser.mjs';

const BEGIN = '<!-- web edition: written by make bench-web -->';
const END = '<!-- end of the web edition -->';
const DOWNS = 8;
const LOADS = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
const within = (value, goal, share) => Math.abs(value - goal) <= goal * share;

async function firstPictures(browser) {
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const page = await openPage(browser);
    await page.waitFor('zud.firstPictureAt() !== null');
    times.push(await page.evaluate('zud.firstPictureAt()'));
    await page.close();
  }
  return times;
}

async function paces(browser) {
  const page = await openPage(browser);
  // The pause begins with the picture of the full bar; it ends with the main menu's first picture.
  await page.waitFor('zud.firstPictureAt() !== null && performance.now() - zud.firstPictureAt() > 500');
  const pauseFrom = await page.evaluate('zud.lastPresentAt()');
  const introDrawn = pauseFrom - await page.evaluate('zud.firstPictureAt()');
  await page.evaluate('zud.startTrace()');
  await page.waitFor('zud.waitingForKey()', 20000);
  const pauseTo = (await page.evaluate('zud.trace()')).find(([what]) => what === 'present')[1];

  // A Down: from the picture of its first step to the one the menu then waits on.
  const downs = [];
  const steps = [];
  for (let i = 0; i < DOWNS; i++) {
    await page.evaluate('zud.startTrace()');
    await page.press('down');
    await page.waitFor('zud.waitingForKey()', 20000);
    const presents = (await page.evaluate('zud.trace()')).filter(([what]) => what === 'present').map(([, at]) => at);
    downs.push(presents[presents.length - 1] - presents[0]);
    for (let k = 1; k < presents.length; k++) steps.push(presents[k] - presents[k - 1]);
  }

  // A wait for a key: the script the page ran, and all its main-thread work, over five seconds of
  // it (the latter includes answering the measurement itself). Only Chromium reports these.
  let idleScriptMs = null;
  let idleTaskMs = null;
  if (browser.engine === 'chromium') {
    const cdp = browser.transport.cdp;
    const metrics = async () => Object.fromEntries((await cdp('Performance.getMetrics', {})).metrics.map((m) => [m.name, m.value]));
    await cdp('Performance.enable', {});
    await sleep(1000);
    const before = await metrics();
    await sleep(5000);
    const after = await metrics();
    idleScriptMs = (after.ScriptDuration - before.ScriptDuration) * 1000;
    idleTaskMs = (after.TaskDuration - before.TaskDuration) * 1000;
  }
  await page.close();
  return { pause: pauseTo - pauseFrom, introDrawn, downs, steps, idleScriptMs, idleTaskMs };
}

// One engine's figures, as cells of the table's rows (in the order of ROWS).
async function engineColumn(engine) {
  const browser = await openBrowser(engine);
  let first;
  let pace;
  let version;
  try {
    version = await browser.transport.execute('return navigator.userAgent');
    first = await firstPictures(browser);
    pace = await paces(browser);
  } finally {
    await browser.close();
  }
  const down = mean(pace.downs);
  const worstDown = pace.downs.reduce((w, d) => (Math.abs(d - 1925) > Math.abs(w - 1925) ? d : w));
  const quickSteps = pace.steps.filter((ms) => ms < 10);
  return {
    version,
    cells: [
      [`${down.toFixed(1)} ms; worst ${worstDown.toFixed(1)}; median ${median(pace.downs).toFixed(1)}, ` +
        `${Math.min(...pace.downs).toFixed(1)}-${Math.max(...pace.downs).toFixed(1)}`,
        within(down, 1925, 0.005) && within(worstDown, 1925, 0.005)],
      [`${median(quickSteps).toFixed(3)} ms, ${mean(quickSteps).toFixed(3)} ms (${quickSteps.length} steps); ` +
        `${pace.steps.length - quickSteps.length} held up over 10 ms`, within(median(quickSteps), 5, 0.01)],
      [`${pace.pause.toFixed(1)} ms`, within(pace.pause, 7000, 0.01)],
      [`${pace.introDrawn.toFixed(1)} ms`, pace.introDrawn <= 100],
      [`${median(first).toFixed(1)} ms; ${Math.min(...first).toFixed(1)}-${Math.max(...first).toFixed(1)}`, median(first) <= 300],
      pace.idleScriptMs === null ? ['not reported by this engine', null]
        : [`${pace.idleScriptMs.toFixed(1)} ms; ${pace.idleTaskMs.toFixed(1)} ms`, pace.idleScriptMs === 0],
    ],
  };
}

const ROWS = [
  ['main menu Down: from its first step\'s picture to the one it then waits on (mean and worst of 8, in the page)', '1925 ms, within 0.5 %'],
  ['main menu Down: one 5 ms step, median and mean of those not held up over 10 ms', '5 ms, within 1 %'],
  ['intro pause: from the picture with the full bar to the main menu\'s first', '7000 ms, within 1 %'],
  ['intro: picture, caption and 2167 bar redraws, from the first picture to the full bar', '<= 100 ms'],
  [`opening the page to its first picture (median of ${LOADS} loads)`, 'within 300 ms'],
  ['waiting 5 s for a key: script run, and all main-thread work', '0'],
];

async function main() {
  const results = process.argv[2];
  if (!results) throw new Error('usage: node bench.mjs RESULTS_MD');
  const html = readFileSync(PAGE);
  const loadBefore = loadavg()[0];
  const gzip = gzipSync(html, { level: 9 }).length;
  // One engine after another: each one's pace is measured with the machine to itself.
  const columns = [];
  for (const engine of ENGINES) columns.push(await engineColumn(engine));
  const loadAfter = loadavg()[0];
  const cell = ([text, met]) => (met === null ? text : `${text} (${met ? 'met' : '**not met**'})`);
  const rows = [
    ...ROWS.map(([figure, goal], i) => [figure, goal, ...columns.map((c) => cell(c.cells[i]))]),
    ['page size, raw', 'under 1 MB', ...ENGINES.map(() => cell([`${(html.length / 1024).toFixed(0)} KiB (${html.length} B)`, html.length < 1e6]))],
    ['page size, gzip -9', '', ...ENGINES.map(() => `${(gzip / 1024).toFixed(0)} KiB (${gzip} B)`)],
  ];
  const section = [
    BEGIN,
    '## In a browser',
    '',
    'Written by `make bench-web`: `build-web/index.html` opened from disk in each engine at 640x400',
    '(headless Chromium and Firefox; WebKitGTK\'s MiniBrowser under Xvfb), one engine at a time, keys',
    'sent as real key events through WebDriver, every time taken in the page by its own clock',
    '(`performance.now()`), in real time.',
    '',
    ...ENGINES.map((engine, i) => `- ${engine}: ${columns[i].version}`),
    '',
    `Machine: ${cpus()[0].model}, ${cpus().length} cores, ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC`,
    '',
    `Conditions: load average ${loadBefore.toFixed(2)} before, ${loadAfter.toFixed(2)} after. A step's time runs`,
    'between two pictures; a late wake-up of the browser\'s thread (other work on the machine) stretches',
    'the step it falls in, and the next step is shorter by as much (unless it came over 50 ms late).',
    '',
    `| figure | goal | ${ENGINES.join(' | ')} |`,
    `|---|---|${ENGINES.map(() => '---').join('|')}|`,
    ...rows.map((r) => `| ${r.join(' | ')} |`),
    END,
  ].join('\n');
  const text = existsSync(results) ? readFileSync(results, 'utf8') : '';
  const from = text.indexOf(BEGIN);
  const to = text.indexOf(END);
  const updated = from >= 0 && to > from
    ? text.slice(0, from) + section + text.slice(to + END.length)
    : `${text.replace(/\n*$/, '')}\n\n${section}\n`;
  replaceWhole(results, updated);
  console.log(section);
}

// Written into a new file beside the results, synced and renamed over them: a disk that fills
// meanwhile leaves the figures of earlier runs as they were.
function replaceWhole(path, text) {
  const created = `${path}.new-${process.pid}`;
  const bytes = Buffer.from(text, 'utf8');
  const fd = openSync(created, 'wx', existsSync(path) ? statSync(path).mode & 0o7777 : 0o644);
  try {
    for (let done = 0; done < bytes.length;) done += writeSync(fd, bytes, done);
    fsyncSync(fd);
    closeSync(fd);
  } catch (error) {
    try { closeSync(fd); } catch { /* already closed */ }
    unlinkSync(created);
    throw error;
  }
  renameSync(created, path);
}

main().catch((error) => { console.error(error); process.exit(1); });
