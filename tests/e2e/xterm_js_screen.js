// xterm.js, the emulator of editors' built-in terminals and of web terminals, for the end-to-end
// tests: fed the bytes the reader wrote to its pseudo-terminal, it answers what it shows.
//
// Commands on standard input, one a line:
//   data N      followed by N bytes of the program's output
//   resize C R  the window is now C columns by R rows
//   show        answers, once everything before it has been taken in:
//               "cursor COLUMN ROW VISIBLE SHAPE", "modes TEXT" (the input modes the serialize addon
//               writes out: application cursor keys, keypad ...), then one line a row, each cell as
//               "CODEPOINT,FG,BG,FLAGS" (hex code point, 0 when empty; colours as palette indexes,
//               -1 for the terminal's default; FLAGS 1 bold, 2 blink), cells separated by spaces.
'use strict';
const { Terminal } = require('@xterm/headless');
const { SerializeAddon } = require('@xterm/addon-serialize');

const columns = Number(process.argv[2] || 80);
const rows = Number(process.argv[3] || 25);
const terminal = new Terminal({ cols: columns, rows, scrollback: 0, allowProposedApi: true });
const serialize = new SerializeAddon();
terminal.loadAddon(serialize);

function colour(isDefault, isPalette, value) {
    if (isDefault) return -1;
    return isPalette ? value : 1000 + value;  // a direct colour: never one of the sixteen
}

function show() {
    const buffer = terminal.buffer.active;
    const core = terminal._core;  // cursor visibility and shape are not in the public interface
    const hidden = core.coreService.isCursorHidden ? 1 : 0;
    const shape = core.coreService.decPrivateModes.cursorStyle || terminal.options.cursorStyle;
    const lines = [`cursor ${buffer.cursorX + 1} ${buffer.cursorY + 1} ${hidden ? 0 : 1} ${shape}`];
    // The serialize addon writes out the modes a terminal must be put in to look the same: of
    // those, the cursor key and keypad modes a program must give back.
    const all = serialize.serialize({ excludeModes: false, excludeAltBuffer: true, scrollback: 0 });
    const modes = (all.match(/\x1b\[\?1h|\x1b\[\?66h/g) || []).join('').replace(/\x1b/g, 'ESC');
    lines.push(`modes ${modes || '-'}`);
    const cell = buffer.getNullCell();
    for (let y = 0; y < terminal.rows; ++y) {
        const line = buffer.getLine(buffer.viewportY + y);
        const cells = [];
        for (let x = 0; x < terminal.cols; ++x) {
            line.getCell(x, cell);
            const chars = cell.getChars();
            const code = chars.length > 0 ? chars.codePointAt(0) : 0;
            const fg = colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor());
            const bg = colour(cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor());
            const flags = (cell.isBold() ? 1 : 0) | (cell.isBlink() ? 2 : 0);
            cells.push(`${code.toString(16)},${fg},${bg},${flags}`);
        }
        lines.push(cells.join(' '));
    }
    process.stdout.write(lines.join('\n') + '\nend\n');
}

let pending = Buffer.alloc(0);
let busy = Promise.resolve();

function later(work) {
    busy = busy.then(work);
}

function parse() {
    for (;;) {
        const newline = pending.indexOf(10);
        if (newline < 0) return;
        const words = pending.subarray(0, newline).toString('latin1').split(' ');
        if (words[0] === 'data') {
            const length = Number(words[1]);
            if (pending.length < newline + 1 + length) return;
            const bytes = Buffer.from(pending.subarray(newline + 1, newline + 1 + length));
            pending = pending.subarray(newline + 1 + length);
            later(() => new Promise((done) => terminal.write(bytes, done)));
            continue;
        }
        pending = pending.subarray(newline + 1);
        if (words[0] === 'resize') {
            later(() => terminal.resize(Number(words[1]), Number(words[2])));
        } else if (words[0] === 'show') {
            later(show);
        }
    }
}

process.stdin.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    parse();
});
process.stdin.on('end', () => busy.then(() => process.exit(0)));
