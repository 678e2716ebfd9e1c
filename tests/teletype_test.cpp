// The console output rule in its second colouring: the runtime error message, written over the
// last picture in the cells' own colours (the console's own writing is held in console_test).
#include <gtest/gtest.h>

#include <string>

#include "console/teletype.hpp"

namespace {

using teletype::Colours;
using teletype::Pen;

constexpr Pen cells_own{Colours::cells_own, 0};

// A picture whose every cell has its own attribute, so a borrowed colour shows.
screen::ScreenImage picture() {
    screen::ScreenImage grid{};
    for (std::size_t cell = 0; cell < grid.size() / 2; ++cell) {
        grid[2 * cell] = '.';
        grid[2 * cell + 1] = static_cast<std::uint8_t>(cell % 251);
    }
    return grid;
}

TEST(Teletype, TheMessageTakesTheCellsOwnColoursAndEndsAtTheNextLine) {
    screen::ScreenImage grid = picture();
    const screen::ScreenImage before = grid;
    screen::Cursor cursor{5, 10, screen::CursorShape::underline};
    teletype::write(grid, cursor, "Err\r\n", cells_own);
    for (int column = 1; column <= screen::columns; ++column) {
        const std::size_t at = screen::cell_offset(column, 10);
        EXPECT_EQ(grid[at], column >= 5 && column <= 7 ? "Err"[column - 5] : '.') << column;
        EXPECT_EQ(grid[at + 1], before[at + 1]) << column;
    }
    EXPECT_EQ(cursor.column, 1);
    EXPECT_EQ(cursor.row, 11);
}

TEST(Teletype, AtTheBottomRowTheScreenScrollsWithTheColoursUnderTheCursor) {
    screen::ScreenImage grid = picture();
    const screen::ScreenImage before = grid;
    screen::Cursor cursor{78, screen::rows, screen::CursorShape::underline};
    teletype::write(grid, cursor, "abc", cells_own);  // c wraps past column 80 and scrolls
    // Row 24 is now the old bottom row with "ab" written at 78-79 and "c" at 80.
    EXPECT_EQ(grid[screen::cell_offset(78, 24)], 'a');
    EXPECT_EQ(grid[screen::cell_offset(80, 24)], 'c');
    EXPECT_EQ(grid[screen::cell_offset(1, 1) + 1], before[screen::cell_offset(1, 2) + 1]);
    // The new bottom row: blanks in the attribute that stood under the cursor's column (1).
    const std::uint8_t fill = before[screen::cell_offset(1, screen::rows) + 1];
    for (int column = 1; column <= screen::columns; ++column) {
        EXPECT_EQ(grid[screen::cell_offset(column, screen::rows)], ' ');
        EXPECT_EQ(grid[screen::cell_offset(column, screen::rows) + 1], fill);
    }
    EXPECT_EQ(cursor.column, 1);
    EXPECT_EQ(cursor.row, screen::rows);
}

TEST(Teletype, TheBellIsTheCallersAndMovesNothing) {
    screen::ScreenImage grid = picture();
    const screen::ScreenImage before = grid;
    screen::Cursor cursor{3, 4, screen::CursorShape::underline};
    EXPECT_EQ(teletype::put(grid, cursor, 7, cells_own), teletype::Effect::bell);
    EXPECT_EQ(grid, before);
    EXPECT_EQ(cursor.column, 3);
    EXPECT_EQ(cursor.row, 4);
}

}  // namespace
