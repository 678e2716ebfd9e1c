// host.hpp in a web page: the grid drawn into the page's canvas, keys from the page's keyboard
// events, and every wait handed back to the browser (Asyncify), so the page stays alive while the
// program pauses or waits for a key. The page's script (page.js) owns the canvas, the key ring and
// the timers; this file only crosses over to it, through the run object it gives each instance.
#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/host.hpp"
#include "console/teletype.hpp"

namespace {

// clang-format off
// The cells (0-based) that changed since the last present, `count` of them: the page draws those.
EM_JS(void, page_present, (const std::uint8_t* grid, const std::uint16_t* changed, int count, int column, int row, int shape), {
    Module.zudRun.present(HEAPU8.subarray(grid, grid + 4000), HEAPU16.subarray(changed >> 1, (changed >> 1) + count),
                          column, row, shape);
});
EM_JS(int, page_take_key, (), { return Module.zudRun.takeKey(); });
EM_JS(int, page_take_break, (), { return Module.zudRun.takeBreak() ? 1 : 0; });
EM_JS(int, page_input_ready, (), { return Module.zudRun.inputReady() ? 1 : 0; });
// Resolves at the deadline (never before it), or on a key or Ctrl+Break when asked; a negative
// deadline is none. No timer runs for a wait without a deadline.
EM_ASYNC_JS(void, page_sleep, (double deadline_ms, int wake_on_input), {
    await Module.zudRun.sleep(deadline_ms, wake_on_input !== 0);
});
EM_JS(void, page_bell, (), { Module.zudRun.bell(); });
EM_JS(void, page_write_stdout, (const char* text, int length), {
    Module.zudRun.standardOutput(UTF8ToString(text, length));
});
// The run is over: the page keeps the last picture and offers to read again in a fresh instance;
// this one stays suspended for good and is dropped.
EM_ASYNC_JS(void, page_end, (int code), {
    Module.zudRun.end(code);
    await new Promise(() => {});
});
// clang-format on

constexpr int cells = screen::columns * screen::rows;

// What the page shows, kept for the runtime error message, which is written over it, and to find
// what changed: the one comparison between a present and the pixels.
screen::ScreenImage shown_grid{};
screen::Cursor shown_cursor{};
std::array<std::uint16_t, cells> changed_cells{};

// The page draws only the cells that changed: found here, they cost the intro's two thousand bar
// redraws next to nothing.
void show(const screen::ScreenImage& grid, const screen::Cursor& cursor) {
    int count = 0;
    for (int cell = 0; cell < cells; ++cell) {
        if (grid[2 * cell] != shown_grid[2 * cell] || grid[2 * cell + 1] != shown_grid[2 * cell + 1]) {
            changed_cells[count++] = static_cast<std::uint16_t>(cell);
        }
    }
    shown_grid = grid;
    shown_cursor = cursor;
    page_present(shown_grid.data(), changed_cells.data(), count, cursor.column, cursor.row,
                 static_cast<int>(cursor.shape));
}

}  // namespace

namespace host {

void start() {}

// Draws at once and never yields: the intro's bar redraws cost no browser tick each.
void present(const screen::ScreenImage& grid, const screen::Cursor& cursor) { show(grid, cursor); }

Input poll_input() {
    const int key = page_take_key();
    if (key < 0) return Input{};
    return Input{Input::keystroke,
                 key_codes::KeyStroke{static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint8_t>(key >> 8)}};
}

bool take_break() { return page_take_break() != 0; }

void wait_until(Micros deadline, Wake wake) {
    const bool on_input = wake == Wake::on_input;
    // The page's timers may end a sleep a little early by the clock the program reads: the loop
    // holds the rule that a wait never ends before its deadline without a reason.
    for (;;) {
        if (on_input && page_input_ready() != 0) return;
        if (now() >= deadline) return;
        page_sleep(deadline == forever ? -1.0 : static_cast<double>(deadline) / 1000.0, on_input ? 1 : 0);
    }
}

Micros now() { return static_cast<Micros>(std::floor(emscripten_get_now() * 1000.0)); }

void bell() { page_bell(); }

// The message goes where the PC's runtime writes it: console output at the cursor, over the
// last picture. The page also shows it in the line under the screen.
void write_stdout(std::string_view text) {
    screen::ScreenImage grid = shown_grid;
    screen::Cursor cursor = shown_cursor;
    teletype::write(grid, cursor, text, teletype::Pen{teletype::Colours::cells_own, 0});
    show(grid, cursor);
    page_write_stdout(text.data(), static_cast<int>(text.size()));
}

void exit_process(std::uint8_t code) {
    page_end(code);
    __builtin_unreachable();
}

}  // namespace host
