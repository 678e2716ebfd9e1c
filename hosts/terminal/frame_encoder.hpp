#pragma once
// Turns the grid into the bytes a terminal needs to show it, sending only what changed since the
// last frame. Pure: it keeps its own picture of what the terminal shows and writes into a buffer;
// the host sends that buffer in one write.
//
// Each cell is the UTF-8 of its code page 437 glyph (0, 32 and 255 blank) with the colours as
// standard SGR sequences; on terminals with only eight colours a bright foreground is bold.
// When a block of rows moved by whole lines (the viewer scrolling), the terminal moves them
// itself inside a scroll region and only the new lines are sent; of the ways to get there the one
// with the fewest bytes is taken. The region is set, scrolled and set back to the whole screen
// within the frame, so that no region outlives it: a program killed beyond catching leaves the
// terminal scrolling its whole screen. Otherwise only forms that every terminal people run the
// reader in shows alike: every changed cell drawn as itself (no repeats, no erases that rely on the
// terminal filling with the pen's background), cursor moves as CUP, CR, LF, backspaces and the
// four relative moves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen.hpp"
#include "hosts/terminal/window_size.hpp"
#include "base/short_string.hpp"

namespace frame_encoder {

enum class Colours : std::uint8_t { eight, sixteen };

// What differs between terminals, as far as drawing goes.
struct Terminal {
    Colours colours = Colours::sixteen;
    ShortString<32> hide_cursor{"\x1b[?25l"};
    ShortString<32> show_cursor{"\x1b[?25h"};
    ShortString<32> underline_shape{};  // sent after show_cursor for the underline; empty: not possible
    ShortString<32> normal_shape{};     // undoes underline_shape
    bool scroll_region = true;          // has a settable scroll region (DECSTBM)
    bool scroll_lines = true;           // scrolls that region wherever the cursor is (SU, SD)
};

enum class ShownCursor : std::uint8_t { unknown, hidden, normal, underline };

// What the terminal shows, as far as the encoder knows.
struct Shown {
    screen::ScreenImage grid{};
    std::array<bool, screen::rows> row_known{};  // false: the row's contents are unknown
    int pen = -1;                                // the attribute the terminal draws with; -1 unknown
    int column = 0;                              // the terminal's cursor, 0 when unknown; 81: just past column 80
    int row = 0;
    ShownCursor cursor = ShownCursor::unknown;
    // The terminal's scroll region, rows top..bottom; 0 when unknown. After every frame it is the
    // whole screen.
    int region_top = 0;
    int region_bottom = 0;
};

// True when the terminal may be confined to a scroll region narrower than the screen (unknown,
// after forget()): what gives the terminal back sends `full_region` first.
bool region_set(const Shown& shown);

// Sets the scroll region back to the whole screen; it also homes the cursor.
inline constexpr std::string_view full_region = "\x1b[r";

// Enough for the worst frame: every cell with a colour change of its own.
inline constexpr std::size_t output_capacity = 64 * 1024;

struct Output {
    std::array<char, output_capacity> bytes{};
    std::size_t size = 0;
    [[nodiscard]] std::string_view view() const { return {bytes.data(), size}; }
};

void append(Output& out, std::string_view text);

// Everything unknown: the next frame is sent whole (after the screen was cleared or resized).
void forget(Shown& shown);

// Appends to `out` what turns the terminal from `shown` into `grid` with `cursor`, and updates
// `shown`; `window` is the window's size as the host last read it. A cursor on rows 26-28 is
// below the screen and is hidden. True when the bytes confine the terminal to a narrower scroll
// region on the way (they always end with the whole screen): a way out that cuts them short must
// set the whole screen again.
bool encode(const Terminal& terminal, const window_size::Window& window, Shown& shown, const screen::ScreenImage& grid,
            const screen::Cursor& cursor, Output& out);

// The cursor-position sequence for a 1-based column and row.
ShortString<16> move_to(int column, int row);

// A non-negative number in decimal, as the terminal's sequences take it.
ShortString<12> decimal(int n);

}  // namespace frame_encoder
