// The page around the program: it draws the grid the program presents into the canvas with the
// PC's font and colours, turns keyboard events (and the on-screen keys and the mouse wheel) into
// the PC's key codes, keeps the program's timers, gives a screen reader the screen's words each
// time the program waits for a key, and starts a fresh instance of the program for every run. The
// program reaches it through the run object each instance is given (web_host.cpp).
'use strict';
(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const GLYPH_WIDTH = 8;
  const GLYPH_HEIGHT = 16;
  const WIDTH = COLUMNS * GLYPH_WIDTH;   // 640
  const HEIGHT = ROWS * GLYPH_HEIGHT;    // 400
  const CELLS = COLUMNS * ROWS;
  // The PC's keyboard buffer holds 15 keystrokes (key_ring::capacity); what does not fit is dropped.
  const KEY_RING = ZUD_KEY_RING;
  // The VGA's text mode shows 70.086 frames a second; blinking characters change phase every 16
  // frames, the cursor every 8.
  const FRAME_MS = 1000 / 70.086;
  const CHARACTER_PHASE_MS = 16 * FRAME_MS;
  const CURSOR_PHASE_MS = 8 * FRAME_MS;
  // Blinking stops, shown steady, this long after the screen last changed: nothing on a page
  // should blink on for longer unasked.
  const BLINK_LIMIT_MS = 5000;
  // The underline cursor of a 16-line cell: scan lines 13 and 14, in the cell's foreground colour.
  const CURSOR_FIRST_LINE = 13;
  const CURSOR_LAST_LINE = 14;
  // The program's cursor shapes (screen::CursorShape): the PC starts with the underline.
  const SHAPE_STARTUP = ZUD_CURSOR_SHAPES.startup;
  const SHAPE_UNDERLINE = ZUD_CURSOR_SHAPES.underline;

  // A plain loop: several times quicker than Uint8Array.from with a function, on the page's
  // critical path to its first picture.
  const decode = (base64) => {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  };
  const font = decode(ZUD_FONT);
  const palette = Uint32Array.from(ZUD_PALETTE, ([r, g, b]) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0);
  const programBytes = decode(ZUD_WASM);
  const tailBytes = decode(ZUD_TAIL);
  // A typed character by its code page 437 byte.
  const byteOfCharacter = new Map();
  ZUD_CP437.forEach((codePoint, byte) => { if (byte >= 32 && !byteOfCharacter.has(codePoint)) byteOfCharacter.set(codePoint, byte); });

  // ---- the screen: the grid as shown, drawn cell by cell into one image ----------------------
  const canvas = document.getElementById('screen');
  // The screen is only ever written whole from memory (putImageData), never drawn with paths, so a
  // canvas kept in main memory costs nothing here. It also keeps WebKitGTK from backing it with a
  // GPU texture whose Skia resource cache its compositor thread then releases into while the page's
  // thread uses it: a race that kills the web content process on Skia's own assertion.
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  context.imageSmoothingEnabled = false;
  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);

  const screen = {
    grid: new Uint8Array(CELLS * 2),
    cursor: { column: 1, row: 1, shape: 1 },
    characterShown: true,   // blinking characters in their visible phase
    cursorShown: true,      // the cursor in its visible phase
    phasesHeld: false,
    changedAt: 0,           // when the program last presented a change
    blinkingCells: 0,
    dirty: null,
    blinkTimer: 0,
  };

  function markDirty(cell) {
    const x = (cell % COLUMNS) * GLYPH_WIDTH;
    const y = Math.floor(cell / COLUMNS) * GLYPH_HEIGHT;
    const d = screen.dirty;
    if (d === null) {
      screen.dirty = { left: x, top: y, right: x + GLYPH_WIDTH, bottom: y + GLYPH_HEIGHT };
    } else {
      d.left = Math.min(d.left, x);
      d.top = Math.min(d.top, y);
      d.right = Math.max(d.right, x + GLYPH_WIDTH);
      d.bottom = Math.max(d.bottom, y + GLYPH_HEIGHT);
    }
  }

  function cursorCell() {
    const c = screen.cursor;
    const visibleShape = c.shape === SHAPE_UNDERLINE || c.shape === SHAPE_STARTUP;
    if (!visibleShape || c.row < 1 || c.row > ROWS || c.column < 1 || c.column > COLUMNS) return -1;
    return (c.row - 1) * COLUMNS + (c.column - 1);
  }

  // Bit 7 of the attribute only blinks: it never brightens the background.
  function drawCell(cell) {
    const character = screen.grid[cell * 2];
    const attribute = screen.grid[cell * 2 + 1];
    const foreground = palette[attribute & 0x0f];
    const background = palette[(attribute >> 4) & 0x07];
    const ink = (attribute & 0x80) !== 0 && !screen.characterShown ? background : foreground;
    const withCursor = screen.cursorShown && cell === cursorCell();
    const x0 = (cell % COLUMNS) * GLYPH_WIDTH;
    const y0 = Math.floor(cell / COLUMNS) * GLYPH_HEIGHT;
    for (let line = 0; line < GLYPH_HEIGHT; line++) {
      const bits = withCursor && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE ? 0xff : font[character * GLYPH_HEIGHT + line];
      const lineInk = withCursor && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE ? foreground : ink;
      let at = (y0 + line) * WIDTH + x0;
      for (let bit = 0x80; bit !== 0; bit >>= 1) pixels[at++] = (bits & bit) !== 0 ? lineInk : background;
    }
    markDirty(cell);
  }

  function flush() {
    const d = screen.dirty;
    if (d === null) return;
    context.putImageData(image, 0, 0, d.left, d.top, d.right - d.left, d.bottom - d.top);
    screen.dirty = null;
  }

  // Under prefers-reduced-motion blinking shows steady, in its visible phase.
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const steady = (now) => screen.phasesHeld || reducedMotion.matches || now - screen.changedAt >= BLINK_LIMIT_MS;

  function updatePhases(now) {
    const still = steady(now);
    const characterShown = still || Math.floor(now / CHARACTER_PHASE_MS) % 2 === 0;
    const cursorShown = still || Math.floor(now / CURSOR_PHASE_MS) % 2 === 0;
    const characterChanged = characterShown !== screen.characterShown;
    const cursorChanged = cursorShown !== screen.cursorShown;
    screen.characterShown = characterShown;
    screen.cursorShown = cursorShown;
    if (characterChanged && screen.blinkingCells > 0) {
      for (let cell = 0; cell < CELLS; cell++) if ((screen.grid[cell * 2 + 1] & 0x80) !== 0) drawCell(cell);
    }
    if (cursorChanged && cursorCell() >= 0) drawCell(cursorCell());
  }

  // A timer runs only while something blinks: a still screen costs nothing.
  function scheduleBlink() {
    if (screen.blinkTimer !== 0) return;
    if (screen.blinkingCells === 0 && cursorCell() < 0) return;
    const now = performance.now();
    if (steady(now)) return;
    const next = (Math.floor(now / CURSOR_PHASE_MS) + 1) * CURSOR_PHASE_MS;
    screen.blinkTimer = setTimeout(() => {
      screen.blinkTimer = 0;
      updatePhases(performance.now());
      flush();
      scheduleBlink();
    }, next - now + 0.5);
  }

  // A fresh run starts on a blank screen, as the program's own copy of what is shown does.
  function clearScreen() {
    screen.grid.fill(0);
    screen.blinkingCells = 0;
    pixels.fill(palette[0]);
    screen.dirty = { left: 0, top: 0, right: WIDTH, bottom: HEIGHT };
    flush();
  }

  // `changed` names every cell that differs from what is shown (the program's side finds them,
  // web_host.cpp): they are taken over and drawn, no other.
  function present(grid, changed, column, row, shape) {
    screen.changedAt = performance.now();
    updatePhases(screen.changedAt);
    const oldCursorCell = cursorCell();
    screen.cursor = { column, row, shape };
    const newCursorCell = cursorCell();
    const shown = screen.grid;
    for (let i = 0; i < changed.length; i++) {
      const cell = changed[i];
      const at = cell * 2;
      screen.blinkingCells += ((grid[at + 1] & 0x80) !== 0) - ((shown[at + 1] & 0x80) !== 0);
      shown[at] = grid[at];
      shown[at + 1] = grid[at + 1];
      drawCell(cell);
    }
    if (oldCursorCell !== newCursorCell) {
      if (oldCursorCell >= 0) drawCell(oldCursorCell);
      if (newCursorCell >= 0) drawCell(newCursorCell);
    }
    flush();
    scheduleBlink();
  }

  reducedMotion.addEventListener?.('change', () => { updatePhases(performance.now()); flush(); scheduleBlink(); });

  // ---- the size ------------------------------------------------------------------------------
  // The largest whole multiple of 640x400 device pixels that fits, where it gives every screen
  // pixel at least one CSS pixel (so browser zoom, which shrinks the CSS viewport, enlarges the
  // screen); otherwise (an upright phone, a window under 640x400, a zoomed-in page, full screen)
  // the largest size that fits, in whole device pixels. Centred, the keys' line under it, and the
  // Full screen button in the top right corner of the window, never over the screen: where the
  // screen leaves the corner no room, a strip beside it or above it is kept for the button,
  // whichever leaves the screen larger. A screen at a whole multiple of its pixels keeps it, for a
  // screen drawn pixel for pixel is worth more than a button always in view: where the strip would
  // cost that, the button is tucked away and shows only while it has the keyboard's focus.
  const below = document.getElementById('below');
  const touchKeys = document.getElementById('touch-keys');
  const fullScreen = document.getElementById('full-screen');
  const touchScreen = window.matchMedia('(pointer: coarse)').matches;
  if (touchScreen) touchKeys.classList.add('shown');
  const fullScreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement ?? null;

  // The room the page has, in CSS pixels: the document's own width (the canvas is fixed, so it
  // never widens it) and the visual viewport as at a pinch-zoom of one.
  function room() {
    const root = document.documentElement;
    const view = window.visualViewport;
    const width = view ? Math.min(root.clientWidth, view.width * view.scale) : root.clientWidth;
    const height = view ? Math.min(root.clientHeight, view.height * view.scale) : root.clientHeight;
    return [width, height];
  }

  function screenSize(across, down, ratio, filling) {
    const fitting = Math.min(across / WIDTH, down / HEIGHT);
    const whole = Math.floor(fitting * ratio + 1e-9);
    if (!filling && whole >= 1 && whole >= ratio - 1e-9) return [(WIDTH * whole) / ratio, (HEIGHT * whole) / ratio];
    const width = Math.max(1, Math.floor(WIDTH * fitting * ratio)) / ratio;
    return [width, Math.round((width * HEIGHT / WIDTH) * ratio) / ratio];
  }

  // The button's distance from the window's edges (as page.html places it) and from the screen.
  const CORNER_GAP = 4;

  // Whether a screen `width` CSS pixels wide shows each of its pixels as a whole block of device
  // pixels.
  const atWholeMultiple = (width, ratio) => {
    const multiple = (width * ratio) / WIDTH;
    return multiple >= 1 && Math.abs(multiple - Math.round(multiple)) < 1e-6;
  };

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const filling = fullScreenElement() !== null;
    const [roomWidth, roomHeight] = room();
    const down = Math.max(1, roomHeight - (touchScreen ? touchKeys.offsetHeight : 0));
    const centred = (spare) => Math.max(0, Math.round((spare / 2) * ratio) / ratio);
    let [width, height] = screenSize(roomWidth, down, ratio, filling);
    let left = centred(roomWidth - width);
    let top = centred(down - height);
    const cornerWidth = fullScreen.hidden ? 0 : fullScreen.offsetWidth + 2 * CORNER_GAP;
    const cornerHeight = fullScreen.hidden ? 0 : fullScreen.offsetHeight + 2 * CORNER_GAP;
    let tucked = false;
    if (cornerWidth > 0 && left + width > roomWidth - cornerWidth && top < cornerHeight) {
      const beside = screenSize(Math.max(1, roomWidth - cornerWidth), down, ratio, filling);
      const under = screenSize(roomWidth, Math.max(1, down - cornerHeight), ratio, filling);
      if (atWholeMultiple(width, ratio) && Math.max(beside[0], under[0]) < width) {
        tucked = true;
      } else if (beside[0] >= under[0]) {
        [width, height] = beside;
        left = centred(roomWidth - cornerWidth - width);
        top = centred(down - height);
      } else {
        [width, height] = under;
        left = centred(roomWidth - width);
        top = cornerHeight + centred(down - cornerHeight - height);
      }
    }
    fullScreen.classList.toggle('tucked', tucked);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.style.left = `${left}px`;
    canvas.style.top = `${top}px`;
    // Scaled up, each screen pixel stays a sharp block; scaled below one device pixel each, a
    // sharp copy would drop whole rows and columns of pixels, strokes of letters among them, so
    // the screen is smoothed instead and every stroke stays, if fainter.
    canvas.style.imageRendering = width * ratio < WIDTH - 1e-6 ? 'auto' : 'pixelated';
    // The line under the screen, or over its foot when the window has no room below it.
    below.style.top = `${Math.min(top + height, Math.max(0, roomHeight - below.offsetHeight))}px`;
  }
  window.addEventListener('resize', fit);
  window.visualViewport?.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);

  // Full screen fills the display at the largest size that fits. A button, never a key: the
  // magazine's keys stay the magazine's.
  const page = document.documentElement;
  if (page.requestFullscreen || page.webkitRequestFullscreen) fullScreen.hidden = false;
  fullScreen.addEventListener('click', () => {
    const asked = fullScreenElement() !== null ? (document.exitFullscreen ?? document.webkitExitFullscreen).call(document)
      : (page.requestFullscreen ?? page.webkitRequestFullscreen).call(page);
    asked?.catch?.(() => {});  // refused: the page stays as it is
  });
  // Its focus as focus events tell it: WebKitGTK leaves :focus unmatched while its window is not
  // the active one, though the button has the focus and takes Enter.
  fullScreen.addEventListener('focus', () => fullScreen.classList.add('focused'));
  fullScreen.addEventListener('blur', () => fullScreen.classList.remove('focused'));
  const fullScreenChanged = () => {
    const name = fullScreenElement() !== null ? 'Leave full screen' : 'Full screen';
    fullScreen.setAttribute('aria-label', name);
    fullScreen.title = name;
    fullScreen.classList.toggle('leave', fullScreenElement() !== null);
    fit();
  };
  document.addEventListener('fullscreenchange', fullScreenChanged);
  document.addEventListener('webkitfullscreenchange', fullScreenChanged);

  // ---- keys: the PC's codes --------------------------------------------------------------
  // The PC's codes (key_codes.hpp). Keys without a character: 0, then their second code. F2 to
  // F12 stay with the browser (reload, full screen, its tools): the magazine has no use for them.
  const K = ZUD_KEYS;
  const EXTENDED = {
    F1: K.f1, Home: K.home, ArrowUp: K.up, PageUp: K.page_up, ArrowLeft: K.left, ArrowRight: K.right, End: K.end,
    ArrowDown: K.down, PageDown: K.page_down, Insert: K.insert, Delete: K.del,
  };
  // Keys with a control character, which comes with no second code, as from the other hosts. Tab
  // stays with the browser: it moves the focus.
  const CONTROL = { Enter: [K.enter, 0], Escape: [K.esc, 0], Backspace: [K.backspace, 0] };
  const TOUCH = {
    Up: [0, K.up], Down: [0, K.down], PgUp: [0, K.page_up], PgDn: [0, K.page_down], Home: [0, K.home],
    End: [0, K.end], Enter: [K.enter, 0], Esc: [K.esc, 0], F1: [0, K.f1],
  };

  // With Ctrl, Alt or Meta a key is the browser's (back, forward, the address bar, its tabs).
  function keystrokeOf(event) {
    if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return null;
    if (event.key in EXTENDED) return [0, EXTENDED[event.key]];
    if (event.key in CONTROL) return CONTROL[event.key];
    const codePoints = [...event.key];
    if (codePoints.length !== 1) return null;
    const byte = byteOfCharacter.get(codePoints[0].codePointAt(0));
    return byte === undefined ? null : [byte, 0];
  }

  document.addEventListener('keydown', (event) => {
    // Ctrl with Pause/Break: the browser calls it Pause, or Cancel where the system turns it so.
    if (event.ctrlKey && (event.code === 'Pause' || event.key === 'Pause' || event.key === 'Cancel')) {
      event.preventDefault();
      run.breakKey();
      return;
    }
    // A button with the focus (Read again, Full screen) takes its own Enter and Space; once the
    // magazine has ended every key is the browser's.
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (run.ended) return;
    const keystroke = keystrokeOf(event);
    if (keystroke === null) return;
    event.preventDefault();  // no help page behind F1, no scrolling
    run.key(keystroke[0], keystroke[1]);
  });
  touchKeys.addEventListener('pointerdown', (event) => {
    const name = event.target instanceof HTMLElement ? event.target.dataset.key : undefined;
    if (name === undefined) return;
    event.preventDefault();
    run.key(TOUCH[name][0], TOUCH[name][1]);
  });
  // The mouse wheel over the screen: Up and Down, one a notch, or one for every 100 pixels of a
  // touchpad's glide, as the viewer and the lists would have them.
  const WHEEL_STEP = 100;
  let wheelTravel = 0;
  canvas.addEventListener('wheel', (event) => {
    if (event.ctrlKey || run.ended) return;  // Ctrl with the wheel is the browser's zoom
    event.preventDefault();
    if (Math.sign(event.deltaY) !== Math.sign(wheelTravel)) wheelTravel = 0;
    wheelTravel += event.deltaMode === 0 ? event.deltaY : Math.sign(event.deltaY) * WHEEL_STEP;
    if (Math.abs(wheelTravel) < WHEEL_STEP) return;
    wheelTravel = 0;
    run.key(0, event.deltaY > 0 ? EXTENDED.ArrowDown : EXTENDED.ArrowUp);
  }, { passive: false });

  // ---- time: a pause sleeps on a timer until shortly before its deadline, by as much as the
  // timers have lately been late, and yields through a message channel for the rest: never
  // early, and each 5 ms step on time. The deadline comes from the program, which paces a run of
  // pauses from the clock.
  const pacing = { meanLateness: 1, margin() { return Math.min(4, Math.max(0.25, 2 * this.meanLateness)); } };
  const channel = new MessageChannel();
  let yielded = null;
  channel.port1.onmessage = () => { const then = yielded; yielded = null; if (then !== null) then(); };
  const yieldThen = (then) => { yielded = then; channel.port2.postMessage(0); };

  // ---- the words: what a screen reader finds beside the canvas, and hears ---------------------
  // Brought up to date when the program waits for a key (never at each step of a slide): the
  // screen's worded lines as paragraphs, in reading order, and in the polite live region what
  // changed since.
  const wordsShown = document.getElementById('words');
  const said = document.getElementById('said');
  let heard = null;  // the lines as last said; null: a new run, nothing said yet

  function say(text) {
    // The same words again are still news (an entry chosen twice): the region is emptied first.
    said.textContent = '';
    if (text !== '') setTimeout(() => { said.textContent = text; }, 50);
  }

  function readScreen(ending) {
    const lines = screenWords.lines(screen.grid, ZUD_CP437);
    const changed = screenWords.changes(heard, lines);
    heard = lines;
    wordsShown.replaceChildren(...lines.filter((l) => l.text !== '').map((l) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = l.text;
      return paragraph;
    }));
    say([changed, ending].filter((part) => part !== '').join('\n'));
  }

  // ---- a run: one instance of the program, from start-up to its end -------------------------
  class Run {
    constructor() {
      this.keys = [];
      this.breakPending = false;
      this.wake = null;
      this.timer = 0;
      this.waitingForKey = false;
      this.ended = false;
      this.exitCode = -1;
      this.output = '';
      this.module = null;
      this.trace = null;  // times of presents and key waits, while a measurement asks for them
      this.retired = false;
    }

    // Another run took the page: this one's program stays suspended for good and is dropped.
    retire() {
      this.retired = true;
      this.ended = true;
      clearTimeout(this.timer);
      this.wake = null;
    }

    key(code, scan) {
      if (this.ended) return;
      if (this.keys.length < KEY_RING) this.keys.push(code | (scan << 8));
      if (this.wake !== null) this.wake();
    }
    breakKey() {
      if (this.ended) return;
      this.breakPending = true;
      if (this.wake !== null) this.wake();
    }
    takeKey() { return this.keys.length === 0 ? -1 : this.keys.shift(); }
    takeBreak() { const pending = this.breakPending; this.breakPending = false; return pending; }
    inputReady() { return this.keys.length > 0 || this.breakPending; }

    sleep(deadline, wakeOnInput) {
      return new Promise((resolve) => {
        const finish = () => {
          if (this.retired) return;
          clearTimeout(this.timer);
          this.timer = 0;
          this.wake = null;
          this.waitingForKey = false;
          yielded = null;
          resolve();
        };
        if (wakeOnInput) this.wake = finish;
        if (deadline < 0) {
          if (wakeOnInput) readScreen('');
          this.waitingForKey = wakeOnInput;
          if (this.trace !== null) this.trace.push(['key wait', performance.now()]);
          return;
        }
        const step = () => {
          if (this.retired) return;
          const left = deadline - performance.now();
          if (left <= 0) { finish(); return; }
          const margin = pacing.margin();
          if (left <= margin) { yieldThen(step); return; }
          const asked = deadline - margin;
          this.timer = setTimeout(() => {
            const late = performance.now() - asked;
            // A wake-up held up by other work says nothing about the timers.
            if (late < 8) pacing.meanLateness += (Math.max(0, late) - pacing.meanLateness) / 8;
            // Carried on from a message, not from the timer: a timer set from a timer's callback
            // counts as nested, and the browser holds the fifth nested one to at least 4 ms.
            yieldThen(step);
          }, left - margin);
        };
        step();
      });
    }

    present(grid, changed, column, row, shape) {
      if (this.retired) return;
      if (firstPictureAt === null) {
        firstPictureAt = performance.now();
        document.getElementById('loading').classList.add('done');
      }
      present(grid, changed, column, row, shape);
      lastPresentAt = performance.now();
      if (this.trace !== null) this.trace.push(['present', performance.now()]);
    }
    bell() {}
    standardOutput(text) { this.output += text; }

    end(code) {
      if (this.retired) return;
      this.ended = true;
      this.exitCode = code;
      this.keys = [];
      // The image laid down for the run goes with it; the catalog file is the program's own affair.
      this.module.FS.unlink(ZUD_EXECUTABLE_NAME);
      let text = 'The magazine has ended.';
      if (code === 255) text = 'The magazine was stopped with Ctrl+Break.';
      else if (code !== 0) text = `The magazine ended with ${this.output.trim() || `exit code ${code}.`}`;
      document.getElementById('ending-text').textContent = text;
      document.getElementById('ending').classList.add('shown');
      fit();
      readScreen(text);
      // The keyboard alone can read again: Enter or Space, and Tab finds it too.
      document.getElementById('read-again').focus();
    }
  }

  let run = new Run();
  let firstPictureAt = null;
  let lastPresentAt = null;
  let compiled = null;  // the program compiled once, instantiated afresh for each run

  function executableImage() {
    const bytes = new Uint8Array(programBytes.length + tailBytes.length);
    bytes.set(programBytes, 0);
    bytes.set(tailBytes, programBytes.length);
    return bytes;
  }

  function start() {
    run.retire();
    const thisRun = new Run();
    run = thisRun;
    document.getElementById('ending').classList.remove('shown');
    heard = null;
    clearScreen();
    fit();
    if (compiled === null) compiled = WebAssembly.compile(programBytes);
    createZud({
      zudRun: thisRun,
      // The program finds its catalog at the end of its own executable, as in the terminal.
      preRun: [(module) => { thisRun.module = module; module.FS.writeFile(ZUD_EXECUTABLE_NAME, executableImage()); }],
      instantiateWasm(imports, done) {
        compiled.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => done(instance));
        return {};
      },
      print: () => {},
      printErr: (text) => console.error(text),
    });
  }
  document.getElementById('read-again').addEventListener('click', (event) => { event.currentTarget.blur(); start(); });
  document.getElementById('progress').textContent = 'Starting the magazine\u2026';

  // What the tests and the benchmark look at; nothing the program needs.
  window.zud = {
    grid: () => Array.from(screen.grid),
    cursor: () => ({ ...screen.cursor }),
    waitingForKey: () => run.waitingForKey && !run.ended,
    ended: () => run.ended,
    exitCode: () => run.exitCode,
    output: () => run.output,
    queuedKeys: () => run.keys.length,
    firstPictureAt: () => firstPictureAt,
    lastPresentAt: () => lastPresentAt,
    files: () => run.module.FS.readdir('.').filter((name) => run.module.FS.isFile(run.module.FS.stat(name).mode)),
    removeFile: (name) => run.module.FS.unlink(name),
    holdVisiblePhases() {
      screen.phasesHeld = true;
      clearTimeout(screen.blinkTimer);
      screen.blinkTimer = 0;
      updatePhases(performance.now());
      flush();
    },
    startTrace() { run.trace = []; },
    trace: () => run.trace,
    readAgain: () => start(),
    words: () => Array.from(wordsShown.children, (line) => line.textContent),
    said: () => said.textContent,
  };

  fit();
  start();
})();
