#pragma once
// What a terminal emulator shows, read back from it once: every cell, the cursor, and the input
// modes it is in. Each emulator the end-to-end tests run the reader in is read into this one
// form, so that one comparison with the system's grid serves them all.
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"
#include "tests/vterm/emulator.hpp"

namespace e2e {

struct Picture {
    int columns = 0;
    int rows = 0;
    std::vector<vterm::Look> cells;  // row by row
    int cursor_column = 1;
    int cursor_row = 1;
    bool cursor_visible = true;
    // What the emulator's cursor and keypad keys send, or its flags for them: compared only with
    // the same emulator's at its start.
    std::string input_modes;

    [[nodiscard]] const vterm::Look& at(int column, int row) const;  // 1-based
    [[nodiscard]] std::string row_text(int row) const;
    [[nodiscard]] std::string text() const;
    // The first cell of the grid's rows from..to that the picture does not show, as
    // "column C row R: what differs"; empty if none.
    [[nodiscard]] std::string first_mismatch(const screen::ScreenImage& image, vterm::Palette palette, int from_row = 1,
                                             int to_row = screen::rows) const;
    // How many cells of the grid the picture does not show.
    [[nodiscard]] int mismatched_cells(const screen::ScreenImage& image, vterm::Palette palette) const;
    // The first cell outside columns 1-80 and rows 1-25 that is not blank on the terminal's own
    // background; empty when there is none.
    [[nodiscard]] std::string first_stale_cell_outside_the_grid() const;
};

// Every cell, the cursor and the modes alike.
bool same_picture(const Picture& a, const Picture& b);

// libvterm's screen as it is now.
Picture picture_of(vterm::Emulator& emulator);

// tmux's `capture-pane -p -e -N` text (SGR sequences between the glyphs). Cells past a row's
// last written one are left out by tmux: they are blank, and their colours count as unknown.
Picture picture_from_tmux(std::string_view captured, int columns, int rows);

// The xterm.js helper's answer to "show" (tests/e2e/xterm_js_screen.js).
Picture picture_from_xterm_js(std::string_view answer);

// Whether GNU screen's `hardcopy` of its window shows the grid: its text alone, and of each glyph
// only the low byte of its code point (screen keeps the rest apart and leaves it out of the
// copy). The first row and column that differ; empty when none.
std::string hardcopy_mismatch(const screen::ScreenImage& image, std::string_view hardcopy);

}  // namespace e2e
