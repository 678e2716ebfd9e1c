// The screen's words for a screen reader, found in the grid itself: each row's text in Unicode,
// without the glyphs that draw pictures (shades, blocks, box lines, the PC's little symbols), in
// the order a sighted reader reads them (rows that a line divides into columns, column by column),
// and what a reader should hear when the program next waits for a key: the lines that changed, or
// the whole screen when most of it did, and in a list the entry the selection marks.
'use strict';
const screenWords = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  // A screen that keeps fewer worded lines where they were is a new one.
  const KEPT_ROWS = 3;
  // Rows in a list: a column of at least this many worded rows starting in one column.
  const LIST_ROWS = 3;
  // Columns: rows that share a dividing glyph, in at least this many of them with words either side.
  const DIVIDED_ROWS = 2;

  // Bytes drawn as pictures rather than read: the symbols under 20h, the shades, box lines and
  // blocks (B0h-DFh), the dots and the small square (F9h, FAh, FEh). 0, 20h and FFh are blanks.
  const isPicture = (byte) => (byte >= 0x01 && byte <= 0x1f) || byte === 0x7f || (byte >= 0xb0 && byte <= 0xdf) ||
    byte === 0xf9 || byte === 0xfa || byte === 0xfe;
  const isBlank = (byte) => byte === 0 || byte === 0x20 || byte === 0xff;
  const wordy = /[\p{L}\p{N}]/u;

  // One row's words from column `from` up to `to` (empty for pictures or blanks), the column of
  // their first word character and that character's attribute; `row` and `from` say where the
  // line stands.
  function line(grid, cp437, r, from = 0, to = COLUMNS) {
    let text = '';
    let letters = 0;
    let first = -1;
    let attribute = 0;
    for (let c = from; c < to; c++) {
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
    if (words.length === 0 || letters < 2) return { text: '', first: -1, attribute: 0, row: r, from };
    return { text: words.join(' '), first, attribute, row: r, from };
  }

  const byteAt = (grid, r, c) => grid[(r * COLUMNS + c) * 2];

  // Whether row r has a word character (of two letters or digits at least, as a line needs) in
  // columns from..to.
  const worded = (grid, cp437, r, from, to) => line(grid, cp437, r, from, to).text !== '';

  // A column divider: one glyph of a line, shade or block (B0h-DFh; dots and symbols mark
  // entries instead) standing alone, blank either side (a run of them draws, it does not divide),
  // in the same column of consecutive rows, with words on both sides of it in at least two
  // of them, but not in all: rows that all pair up across the line are a table's records, read
  // across. Each is { column, top, bottom }.
  function dividers(grid, cp437) {
    const found = [];
    const standing = (r, c, glyph) => byteAt(grid, r, c) === glyph && isBlank(byteAt(grid, r, c - 1)) && isBlank(byteAt(grid, r, c + 1));
    for (let c = 1; c < COLUMNS - 1; c++) {
      for (let top = 0; top < ROWS;) {
        const glyph = byteAt(grid, top, c);
        if (glyph < 0xb0 || glyph > 0xdf || !standing(top, c, glyph)) { top++; continue; }
        let bottom = top;
        while (bottom + 1 < ROWS && standing(bottom + 1, c, glyph)) bottom++;
        let divided = 0;
        for (let r = top; r <= bottom; r++) if (worded(grid, cp437, r, 0, c) && worded(grid, cp437, r, c + 1, COLUMNS)) divided++;
        if (divided >= DIVIDED_ROWS && divided < bottom - top + 1) found.push({ column: c, top, bottom });
        top = bottom + 1;
      }
    }
    return found;
  }

  // The screen's lines in reading order: each row on its own, except where dividers make blocks of
  // columns, read each column top to bottom, left to right; dividers whose rows overlap make one
  // block. A block gives a line, worded or not, for each of its rows in each column.
  function lines(grid, cp437) {
    const blocks = [];
    for (const divider of dividers(grid, cp437).sort((a, b) => a.top - b.top)) {
      const last = blocks[blocks.length - 1];
      if (last !== undefined && divider.top <= last.bottom) {
        last.bottom = Math.max(last.bottom, divider.bottom);
        last.columns.push(divider.column);
      } else {
        blocks.push({ top: divider.top, bottom: divider.bottom, columns: [divider.column] });
      }
    }
    const all = [];
    for (let r = 0; r < ROWS;) {
      const block = blocks.find((b) => b.top === r);
      if (block === undefined) { all.push(line(grid, cp437, r)); r++; continue; }
      const edges = [-1, ...block.columns.sort((a, b) => a - b), COLUMNS];
      for (let k = 0; k + 1 < edges.length; k++) {
        for (let row = block.top; row <= block.bottom; row++) all.push(line(grid, cp437, row, edges[k] + 1, edges[k + 1]));
      }
      r = block.bottom + 1;
    }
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

  // What to say about `now` after `before` (null: nothing was said yet), both lines as `lines`
  // gives them. A new screen (fewer than three worded lines kept where they were) is read whole;
  // otherwise the lines whose words are new to the screen (a line scrolled along is not), the
  // marked entry of a list first.
  // A line is compared with the line that stood at the same place (its row and first column).
  function changes(before, now) {
    const worded = (r) => now[r].text !== '';
    const place = (l) => `${l.row}:${l.from}`;
    const earlier = new Map((before ?? []).map((l) => [place(l), l]));
    let kept = 0;
    for (let r = 0; before !== null && r < now.length; r++) if (worded(r) && earlier.get(place(now[r]))?.text === now[r].text) kept++;
    if (before === null || kept < KEPT_ROWS) return now.filter((r) => r.text !== '').map((r) => r.text).join('\n');
    const seen = new Set(before.map((r) => r.text));
    const fresh = [];
    let moved = false;
    for (let r = 0; r < now.length; r++) {
      const was = earlier.get(place(now[r]));
      if (was !== undefined && now[r].text === was.text && now[r].attribute === was.attribute) continue;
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

  return { lines, changes, selected };
})();
if (typeof module === 'object') module.exports = screenWords;
