#include "hosts/web/teletype.hpp"

#include <algorithm>

namespace teletype {
namespace {

// The rows scroll up by one; the new bottom row is blank in the colours of the cell the cursor
// was on, as the BIOS fills it.
void scroll_up(screen::ScreenImage& grid, const screen::Cursor& cursor) {
    const std::uint8_t attribute = grid[screen::cell_offset(cursor.column, screen::rows) + 1];
    const std::size_t row_bytes = screen::columns * 2;
    std::copy(grid.begin() + row_bytes, grid.end(), grid.begin());
    for (std::size_t at = grid.size() - row_bytes; at < grid.size(); at += 2) {
        grid[at] = ' ';
        grid[at + 1] = attribute;
    }
}

void line_feed(screen::ScreenImage& grid, screen::Cursor& cursor) {
    if (cursor.row == screen::rows) {
        scroll_up(grid, cursor);
    } else if (cursor.row < 28) {
        ++cursor.row;
    }
}

}  // namespace

void write(screen::ScreenImage& grid, screen::Cursor& cursor, std::string_view text) {
    for (const char byte : text) {
        switch (byte) {
            case '\a':
                continue;
            case '\b':
                if (cursor.column > 1) --cursor.column;
                continue;
            case '\r':
                cursor.column = 1;
                continue;
            case '\n':
                line_feed(grid, cursor);
                continue;
            default:
                break;
        }
        // Rows below the screen take the text unseen.
        if (cursor.row >= 1 && cursor.row <= screen::rows) grid[screen::cell_offset(cursor.column, cursor.row)] = static_cast<std::uint8_t>(byte);
        if (cursor.column < screen::columns) {
            ++cursor.column;
        } else {
            cursor.column = 1;
            line_feed(grid, cursor);
        }
    }
}

}  // namespace teletype
