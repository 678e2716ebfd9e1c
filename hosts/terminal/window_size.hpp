#pragma once
// The terminal window's size, kept apart from what the terminal can do (terminfo_caps): the
// capabilities are read once at start, the size changes whenever the user resizes the window.
// The terminal host owns the size it last read; the rest only asks these questions of it.
#include "console/screen.hpp"

namespace window_size {

struct Window {
    int columns = screen::columns;  // 0x0: the terminal reports no size
    int rows = screen::rows;
};

// At least 80x25; a terminal that reports no size is trusted to be big enough.
constexpr bool fits(Window window) {
    return (window.columns == 0 && window.rows == 0) ||
           (window.columns >= screen::columns && window.rows >= screen::rows);
}

// The window has columns right of the grid: erasing to the end of a row would colour them too,
// and lines a scroll brings in would take the pen's background across them.
constexpr bool wider_than_grid(Window window) { return window.columns > screen::columns; }

}  // namespace window_size
