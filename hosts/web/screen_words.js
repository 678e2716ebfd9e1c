// The screen's words for a screen reader, found in the grid itself: each row's text in Unicode,
// without the glyphs that draw pictures (shades, blocks, box lines, the PC's little symbols), and
// what a reader should hear when the program next waits for a key: the lines that changed, or the
// whole screen when most of it did, and in a list the entry the selection marks.
'use strict';
const screenWords = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  // A screen that keeps fewer worded rows where they were is a new one.
  const KEPT_ROWS = 3;
  // Rows in a list: a column of at least this many worded rows starting in one column.
  const LIST_ROWS = 3;

  // Bytes drawn as pictures rather than read: the symbols under 20h, the shades, box lines and
  // blocks (B0h-DFh), the dots and the small square (F9h, FAh, FEh). 0, 20h and FFh are blanks.
  const isPicture = (byte) => (byte >= 0x01 && byte <= 0x1f) || byte === 0x7f || (byte >= 0xb0 && byte <= 0xdf) ||
    byte === 0xf9 || byte === 0xfa || byte === 0xfe;
  const isBlank = (byte) => byte === 0 || byte === 0x20 || byte === 0xff;
  const wordy = /[\p{L}\p{N}]/u;

  // One row: its words (empty for a row of pictures or blanks), the column of its first word
  // character and that character's attribute.
  function row(grid, cp437, r) {
    let text = '';
    let letters = 0;
    let first = -1;
    let attribute = 0;
    for (let c = 0; c < COLUMNS; c++) {
      const at = (r * COLUMNS + c) * 2;
      const byte = grid[at];
      if (isBlank(byte)) { text += ' '; continue; }
      if (isPicture(byte)) { text += ' '; continue; }
      const character = String.fromCodePoint(cp437[byte]);
      if (wordy.test(character)) {
        letters++;
        if (first < 0) { first = c; attribute = grid[at + 1]; }
      }
      text += character;
    }
    // Punctuation that only frames a word, and rows of dots that fill a field, are not read; a
    // token with no letter or digit is trim.
    const words = text.replace(/\.{2,}/g, ' ').split(/\s+/).filter((token) => wordy.test(token)).map((token) => {
      const word = token.replace(/^[^\p{L}\p{N}]+/u, '');
      const tail = /[^\p{L}\p{N}%]*$/u.exec(word)[0];
      return word.slice(0, word.length - tail.length) + (/^[.,!?:;]$/.test(tail) ? tail : '');
    });
    // A stray letter among picture glyphs is part of the picture.
    if (words.length === 0 || letters < 2) return { text: '', first: -1, attribute: 0 };
    return { text: words.join(' '), first, attribute };
  }

  function rows(grid, cp437) {
    const all = [];
    for (let r = 0; r < ROWS; r++) all.push(row(grid, cp437, r));
    return all;
  }

  // The row a selection marks: in a column of worded rows that start together, the one whose
  // words alone are in their colours. -1 when there is none.
  function selected(now) {
    for (let r = 0; r < now.length; r++) {
      if (now[r].text === '') continue;
      let top = r;
      while (top > 0 && now[top - 1].text !== '' && now[top - 1].first === now[r].first) top--;
      let bottom = r;
      while (bottom + 1 < now.length && now[bottom + 1].text !== '' && now[bottom + 1].first === now[r].first) bottom++;
      if (bottom - top + 1 < LIST_ROWS) continue;
      let alone = true;
      for (let k = top; k <= bottom; k++) if (k !== r && now[k].attribute === now[r].attribute) alone = false;
      if (alone) return { row: r, top, bottom };
    }
    return null;
  }

  // What to say about `now` after `before` (null: nothing was said yet). A new screen (fewer than
  // three worded rows kept where they were) is read whole; otherwise the rows whose words are new
  // to the screen (a line scrolled along is not), the marked entry of a list first.
  function changes(before, now) {
    const worded = (r) => now[r].text !== '';
    let kept = 0;
    for (let r = 0; before !== null && r < now.length; r++) if (worded(r) && before[r].text === now[r].text) kept++;
    if (before === null || kept < KEPT_ROWS) return now.filter((r) => r.text !== '').map((r) => r.text).join('\n');
    const seen = new Set(before.map((r) => r.text));
    const fresh = [];
    let moved = false;
    for (let r = 0; r < now.length; r++) {
      if (now[r].text === before[r].text && now[r].attribute === before[r].attribute) continue;
      moved = true;
      if (worded(r) && !seen.has(now[r].text)) fresh.push(r);
    }
    const list = moved ? selected(now) : null;
    if (list !== null) {
      // The list's other rows only make way for the selection.
      const rest = fresh.filter((r) => r < list.top || r > list.bottom);
      return [list.row, ...rest].map((r) => now[r].text).join('\n');
    }
    return fresh.map((r) => now[r].text).join('\n');
  }

  return { rows, changes, selected };
})();
if (typeof module === 'object') module.exports = screenWords;
