#pragma once
// Reading cells back from a grid in tests.
#include <string>

#include "console/screen.hpp"
#include "content/positions.hpp"

namespace screen_text {

inline std::uint8_t char_at(const screen::ScreenImage& grid, int column, int row) {
    return grid[screen::cell_offset(column, row)];
}
inline std::uint8_t attribute_at(const screen::ScreenImage& grid, int column, int row) {
    return grid[screen::cell_offset(column, row) + 1];
}
// Columns from..to of a row as bytes.
inline std::string row(const screen::ScreenImage& grid, int row_number, int from = 1, int to = 80) {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(char_at(grid, c, row_number));
    return text;
}

// An entry row of the section list (columns 27-53) as bytes.
inline std::string list_row(const screen::ScreenImage& grid, int row_number) {
    constexpr int first = positions::list::row_first_column;
    return row(grid, row_number, first, first + positions::list::row_width - 1);
}

}  // namespace screen_text
