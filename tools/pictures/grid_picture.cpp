/*
 * Turns one screen grid into an RGB picture: draw_grid walks every cell row by row and draw_cell
 * paints each glyph's pixels in the attribute's foreground or background colour. draw_cursor then
 * paints the underline over its cell. Each of them writes through put_pixel into the shared
 * Picture, which holds three bytes a pixel, row by row.
 */
#include "tools/pictures/grid_picture.hpp"

namespace pictures {
namespace {

// The VGA BIOS underline cursor of a 16-line cell: scan lines 13 and 14.
constexpr int cursor_first_line = 13;
constexpr int cursor_last_line = 14;

void put_pixel(Picture& picture, int x, int y, const Rgb& colour) {
    // The offset counts whole rows, then pixels, then three bytes each: x=10, y=2 gives
    // (2*640+10)*3 = 3870.
    const auto at = (static_cast<std::size_t>(y) * picture_width + static_cast<std::size_t>(x)) * 3;
    picture[at] = colour[0];
    picture[at + 1] = colour[1];
    picture[at + 2] = colour[2];
}

void draw_cell(const Glyph& glyph, std::uint8_t attribute, int left, int top, Picture& picture) {
    // The low four bits pick the foreground; bits 4-6 pick the background, with bit 7 masked off
    // so blinking never brightens it. For example, 0x9E gives foreground 14 and background 1.
    const Rgb& foreground = palette[attribute & 0x0FU];
    const Rgb& background = palette[(attribute >> 4) & 0x07U];
    for (int line = 0; line < glyph_height; ++line) {
        const unsigned bits = glyph[static_cast<std::size_t>(line)];
        for (int x = 0; x < glyph_width; ++x) {
            // The row's high bit is the leftmost pixel: x=0 shifts by glyph_width-1.
            const bool lit = ((bits >> (glyph_width - 1 - x)) & 1U) != 0;
            put_pixel(picture, left + x, top + line, lit ? foreground : background);
        }
    }
}

void draw_cursor(const screen::ScreenImage& grid, const screen::Cursor& cursor, Picture& picture) {
    // Only an underline cursor inside the 1-based grid is drawn; any other shape or position draws
    // nothing.
    if (cursor.shape != screen::CursorShape::underline || cursor.row < 1 || cursor.row > screen::rows ||
        cursor.column < 1 || cursor.column > screen::columns) {
        return;
    }
    // The attribute is the byte after the cell's character.
    const std::uint8_t attribute = grid[screen::cell_offset(cursor.column, cursor.row) + 1];
    const Rgb& colour = palette[attribute & 0x0FU];
    const int left = (cursor.column - 1) * glyph_width;
    const int top = (cursor.row - 1) * glyph_height;
    for (int line = cursor_first_line; line <= cursor_last_line; ++line) {
        for (int x = 0; x < glyph_width; ++x) put_pixel(picture, left + x, top + line, colour);
    }
}

}  // namespace

void draw_grid(const screen::ScreenImage& grid, const screen::Cursor& cursor, const Font& font, Picture& picture) {
    for (int row = 1; row <= screen::rows; ++row) {
        for (int column = 1; column <= screen::columns; ++column) {
            const auto at = screen::cell_offset(column, row);
            draw_cell(font[grid[at]], grid[at + 1], (column - 1) * glyph_width, (row - 1) * glyph_height, picture);
        }
    }
    // The cursor comes last so its lines overwrite the glyph already drawn there.
    draw_cursor(grid, cursor, picture);
}

Rgb pixel_at(const Picture& picture, int x, int y) {
    const auto at = (static_cast<std::size_t>(y) * picture_width + static_cast<std::size_t>(x)) * 3;
    return Rgb{picture[at], picture[at + 1], picture[at + 2]};
}

}  // namespace pictures
