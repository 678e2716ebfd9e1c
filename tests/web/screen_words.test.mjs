// The screen's words as a screen reader gets them (hosts/web/screen_words.js), on small grids:
// which rows are read, how, and what is said when the screen changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { PAGE } from './browser.mjs';

const screenWords = createRequire(import.meta.url)('../../hosts/web/screen_words.js');
// The page's own code page 437 table.
const cp437 = JSON.parse(/const ZUD_CP437 = (\[[^\]]*\]);/.exec(readFileSync(PAGE, 'latin1'))[1]);

// A grid from rows of text (bytes given as \xNN), each with one attribute; the rest blank.
function grid(rows, attributes = {}) {
  const cells = new Uint8Array(80 * 25 * 2);
  for (let r = 0; r < 25; r++) {
    const text = rows[r] ?? '';
    for (let c = 0; c < 80; c++) {
      cells[(r * 80 + c) * 2] = c < text.length ? text.charCodeAt(c) : 0x20;
      cells[(r * 80 + c) * 2 + 1] = attributes[r] ?? 0x07;
    }
  }
  return cells;
}
const rowsOf = (rows, attributes) => screenWords.lines(grid(rows, attributes), cp437);
const wordsOf = (rows) => rowsOf(rows).filter((l) => l.text !== '').map((l) => l.text);

test('a row is read as words: picture glyphs, filler dots and framing punctuation are not', () => {
  const cases = [
    ['\xdb\xdb\xb2\xb1\xb0 \xdc\xdf\xc9\xcd\xbb', '', 'blocks, shades and box lines'],
    ['\xba  the sections  \xba', 'the sections', 'words inside box lines'],
    ['.,(01 \xfa\xfa\xfa\xfashading 101),.', '01 shading 101', 'a list entry with its dotted frame'],
    ['author [.ferrule.........]   read [  17%  ]', 'author ferrule read 17%', 'fields filled with dots'],
    ['One job: say a name, loud.', 'One job: say a name, loud.', 'a sentence keeps its punctuation'],
    ['\xdb\xdbx\xdb\xdb #  ## ###', '', 'a stray letter in a picture'],
    ['caf\x82 \x84 la carte', 'café ä la carte', 'code page 437 letters in Unicode'],
  ];
  for (const [row, words, what] of cases) assert.equal(rowsOf([row])[0].text, words, what);
});

test('what is said: a new screen whole, then only what changed', () => {
  const menu = ['zud 4  F1 help', '', 'choose a section', '', 'intr0', '', 'up/down choose'];
  assert.equal(screenWords.changes(null, rowsOf(menu)), 'zud 4 F1 help\nchoose a section\nintr0\nup/down choose');
  const slid = [...menu];
  slid[4] = 'art1cls';
  assert.equal(screenWords.changes(rowsOf(menu), rowsOf(slid)), 'art1cls', 'the label that slid in');
  assert.equal(screenWords.changes(rowsOf(menu), rowsOf(menu)), '', 'nothing changed, nothing said');
  const other = ['zud 4 help', 'the keys', 'Up Down step', '', 'press any key'];
  assert.equal(screenWords.changes(rowsOf(menu), rowsOf(other)), 'zud 4 help\nthe keys\nUp Down step\npress any key',
    'a screen that keeps fewer than three rows is new');
});

test('a scrolled text says the lines that came into view and the changed position, not the lines that moved', () => {
  const before = ['zud 4 the viewer', 'read 0%', 'title logo', 'line one', 'line two', 'line three', 'keys'];
  const after = ['zud 4 the viewer', 'read 25%', 'title logo', 'line two', 'line three', 'line four', 'keys'];
  assert.equal(screenWords.changes(rowsOf(before), rowsOf(after)), 'read 25%\nline four');
});

test('in a list the entry the selection marks is said first, with what changed outside the list', () => {
  const list = (entries, description) => ['zud 4 the sections', 'choose an entry', '', ...entries, '', 'up/down move', description];
  const before = rowsOf(list(['01 shading', '02 logo', '03 colours'], 'blocks and shades'), { 4: 0x0f });
  const after = rowsOf(list(['02 logo', '03 colours', '04 type-ahead'], 'a text logo'), { 4: 0x0f });
  assert.deepEqual(screenWords.selected(after), { row: 4, top: 3, bottom: 5 });
  assert.equal(screenWords.changes(before, after), '03 colours\na text logo');
  // No row alone in its colours: no selection, the new rows are said.
  const plain = rowsOf(list(['02 logo', '03 colours', '04 type-ahead'], 'a text logo'));
  assert.equal(screenWords.selected(plain), null);
});

// A row of two panes in a frame, divided by a single box line (B3h) in column 22.
const panes = (left, right) => `\xba ${left.padEnd(19)} \xb3 ${right.padEnd(19)} \xba`;

test('rows a line divides into columns are read column by column; other rows, a table\'s and dotted ones across', () => {
  const help = ['the keys', panes('at the menu', 'in the viewer'), panes('Up  step', 'Up   one line'),
    panes('Esc leave', 'End  last page'), panes('', ''), panes('', 'Home first page'), 'press any key'];
  assert.deepEqual(wordsOf(help), ['the keys', 'at the menu', 'Up step', 'Esc leave',
    'in the viewer', 'Up one line', 'End last page', 'Home first page', 'press any key']);
  const across = [
    [[panes('harbour at dusk', 'mossgrave'), panes('the night owl', 'kelpie')],
      ['harbour at dusk mossgrave', 'the night owl kelpie'], 'a table whose rows all pair up'],
    [[panes('at the menu', 'in the viewer'), panes('', 'one line'), panes('', 'last page')],
      ['at the menu in the viewer', 'one line', 'last page'], 'words on both sides in one row only'],
    [['01 \xfa shading', '02 \xfa logo', '   \xfa more'], ['01 shading', '02 logo', 'more'], 'dots that mark entries'],
    [['ab \xb3\xb3 cd', 'ef \xb3\xb3 gh', 'ij \xb3\xb3'], ['ab cd', 'ef gh', 'ij'], 'a line two glyphs wide'],
  ];
  for (const [rows, words, what] of across) assert.deepEqual(wordsOf(rows), words, what);
  // In the columns, as elsewhere, only what changed is said.
  const changed = [...help];
  changed[3] = panes('Esc leave', 'End  the end');
  assert.equal(screenWords.changes(rowsOf(help), rowsOf(changed)), 'End the end');
});
