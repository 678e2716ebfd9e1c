// Screenshots of the page on a phone, upright and sideways (Chromium's phone emulation, at the
// main menu), for the README: docs/web_phone_upright.png and docs/web_phone_sideways.png.
//
//   node phone_pictures.mjs DOCS_DIR
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, openPage } from './browser.mjs';

const docs = process.argv[2];
if (!docs) throw new Error('usage: node phone_pictures.mjs DOCS_DIR');
for (const [name, width, height] of [['upright', 390, 844], ['sideways', 844, 390]]) {
  const phone = await openBrowser('chromium', { mobile: { width, height, pixelRatio: 2 } });
  try {
    const page = await openPage(phone);
    await page.waitFor('zud.waitingForKey()');
    await page.evaluate('zud.holdVisiblePhases()');
    writeFileSync(join(docs, `web_phone_${name}.png`), Buffer.from(await phone.transport.screenshot(), 'base64'));
  } finally {
    await phone.close();
  }
}
