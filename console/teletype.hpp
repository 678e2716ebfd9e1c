#pragma once
// Console output as the PC writes it, one byte at a time: the character goes into the cell at the
// cursor, which moves on and wraps at the last column; CR, LF (scrolling the screen at the bottom
// row), BS and BEL act as control codes. The console writes the program's output so, and a host
// writes the runtime error message so over the last picture: one rule for both, pure, on a grid
// and a cursor the caller owns. Rows below the screen (26-28) take the text unseen.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "console/screen.hpp"

namespace teletype {

// The colours a written character takes: the console's text attribute, or those the cell already
// has (the runtime's message, written by the BIOS, keeps them).
enum class Colours : std::uint8_t { pen, cells_own };

struct Pen {
    Colours colours = Colours::pen;
    std::uint8_t attribute = 0;  // for Colours::pen
};

// What the byte asks of the caller beyond the grid.
enum class Effect : std::uint8_t { none, bell };

namespace detail {

// The rows scroll up by one; the new bottom row is blank, in the pen's attribute or in that of
// the cell under the cursor's column, as the BIOS fills it.
inline void scroll_up(screen::ScreenImage& grid, const screen::Cursor& cursor, Pen pen) {
    const std::uint8_t attribute =
        pen.colours == Colours::pen ? pen.attribute : grid[screen::cell_offset(cursor.column, screen::rows) + 1];
    constexpr std::size_t row_bytes = screen::columns * 2;
    std::copy(grid.begin() + row_bytes, grid.end(), grid.begin());
    for (std::size_t at = grid.size() - row_bytes; at < grid.size(); at += 2) {
        grid[at] = ' ';
        grid[at + 1] = attribute;
    }
}

inline void line_feed(screen::ScreenImage& grid, screen::Cursor& cursor, Pen pen) {
    if (cursor.row == screen::rows) {
        scroll_up(grid, cursor, pen);
    } else {
        ++cursor.row;
    }
}

}  // namespace detail

inline Effect put(screen::ScreenImage& grid, screen::Cursor& cursor, std::uint8_t byte, Pen pen) {
    switch (byte) {
        case 7: return Effect::bell;
        case 8:
            if (cursor.column > 1) --cursor.column;
            return Effect::none;
        case 10: detail::line_feed(grid, cursor, pen); return Effect::none;
        case 13: cursor.column = 1; return Effect::none;
        default: break;
    }
    if (cursor.row <= screen::rows) {
        const std::size_t at = screen::cell_offset(cursor.column, cursor.row);
        grid[at] = byte;
        if (pen.colours == Colours::pen) grid[at + 1] = pen.attribute;
    }
    if (cursor.column < screen::columns) {
        ++cursor.column;
    } else {
        cursor.column = 1;
        detail::line_feed(grid, cursor, pen);
    }
    return Effect::none;
}

// Text with no bell to ring: the runtime's message.
inline void write(screen::ScreenImage& grid, screen::Cursor& cursor, std::string_view text, Pen pen) {
    for (const char c : text) put(grid, cursor, static_cast<std::uint8_t>(c), pen);
}

}  // namespace teletype
