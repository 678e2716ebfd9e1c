#pragma once
// The shapes shared by everything that draws: one cell is a code page 437 character byte and an
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink); a screen is 25 rows of 80 cells.
#include <array>
#include <cstddef>
#include <cstdint>

namespace screen {

inline constexpr int columns = 80;
inline constexpr int rows = 25;
inline constexpr std::size_t image_bytes = columns * rows * 2;  // 4000

using ScreenImage = std::array<std::uint8_t, image_bytes>;

// Byte offset of the cell at a 1-based column and row.
constexpr std::size_t cell_offset(int column, int row) {
    return static_cast<std::size_t>(((row - 1) * columns + (column - 1)) * 2);
}

enum class CursorShape : std::uint8_t { startup, hidden, underline };

struct Cursor {
    int column = 1;  // 1-80
    int row = 1;     // 1-28; rows 26-28 lie below the screen
    CursorShape shape = CursorShape::startup;
};

}  // namespace screen
