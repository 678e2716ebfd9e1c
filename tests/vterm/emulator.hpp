#pragma once
// A real terminal emulator (libvterm) for the tests: fed the bytes the reader sends, it shows what
// a user's terminal would, cell by cell.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"

struct VTerm;
struct VTermScreen;

namespace vterm {

// One cell as the emulator shows it. Colours are palette indexes, -1 for the terminal's default.
struct Look {
    char32_t glyph = 0;  // 0 for a cell never written or erased
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool colours_known = true;  // false where an emulator reports the glyph alone
};

// How a cell of the PC's screen must look on a terminal with sixteen colours, or with eight
// (bright foregrounds as bold).
enum class Palette { sixteen, eight };

// A terminal's colour number (red first, 0-15) as the PC's (blue first).
int pc_colour(int terminal_colour);

// Empty when a cell that looks like `seen` shows the PC cell `c` with attribute `a`; otherwise
// what differs. Where the colours are not known only the glyph counts.
std::string mismatch(const Look& seen, std::uint8_t c, std::uint8_t a, Palette palette);

class Emulator {
public:
    Emulator(int columns, int rows);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(std::string_view bytes);
    // What the emulator answered (device reports), to be sent back to the program.
    std::string take_replies();
    void resize(int columns, int rows);
    [[nodiscard]] int columns() const;
    [[nodiscard]] int rows() const;

    [[nodiscard]] Look look(int column, int row) const;  // 1-based
    // The row's glyphs as UTF-8, and the whole screen as lines of them, for messages.
    [[nodiscard]] std::string row_text(int row) const;
    [[nodiscard]] std::string text() const;
    [[nodiscard]] int cursor_column() const;
    [[nodiscard]] int cursor_row() const;
    [[nodiscard]] bool cursor_visible() const { return cursor_shown; }
    // The cursor's shape: 1 block, 2 underline, 3 bar (libvterm's numbering).
    [[nodiscard]] int cursor_shape() const { return cursor_form; }
    // What the Up key and the keypad's Enter send in the emulator's present modes: tells cursor
    // key and keypad modes (normal or application) apart.
    [[nodiscard]] std::string input_modes();
    // The first cell outside columns 1-80 and rows 1-25 that is not blank on the terminal's own
    // background; empty when there is none.
    [[nodiscard]] std::string first_stale_cell_outside_the_grid() const;

    // Empty when the cell shows the PC cell `c` with attribute `a`; otherwise what differs.
    [[nodiscard]] std::string mismatch(int column, int row, std::uint8_t c, std::uint8_t a, Palette palette) const;
    // The first cell of `image` (rows from..to) that the emulator does not show; empty if none.
    [[nodiscard]] std::string first_mismatch(const screen::ScreenImage& image, Palette palette, int from_row = 1,
                                             int to_row = screen::rows) const;
    // The same, for following a run of frames cheaply: only the rows the emulator redrew since
    // the last call, or that differ between `image` and `before`. Exact while every call is made.
    [[nodiscard]] std::string first_mismatch_since(const screen::ScreenImage& image, const screen::ScreenImage& before,
                                                   Palette palette);

    bool cursor_shown = true;
    int cursor_form = 1;
    std::vector<bool> redrawn_rows;

private:
    VTerm* vt;
    VTermScreen* vt_screen;
};

}  // namespace vterm
