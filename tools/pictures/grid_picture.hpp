#pragma once
// One screen grid as an RGB picture: every cell drawn from the 8x16 font in the sixteen colours
// of the PC's colour text mode, 640x400 pixels in all.
#include <array>
#include <cstdint>

#include "console/screen.hpp"
#include "tools/pictures/cp437_font.hpp"

namespace pictures {

inline constexpr int picture_width = screen::columns * glyph_width;   // 640
inline constexpr int picture_height = screen::rows * glyph_height;    // 400

using Rgb = std::array<std::uint8_t, 3>;
// Row-major, three bytes a pixel, no padding between rows.
using Picture = std::array<std::uint8_t, static_cast<std::size_t>(picture_width) * picture_height * 3>;

// The standard VGA text palette; colour 6 is brown, not dark yellow.
inline constexpr std::array<Rgb, 16> palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Draws every cell of `grid`. Blinking cells are drawn in their visible phase: bit 7 of the
// attribute only blinks, it never brightens the background. A visible underline cursor on the
// screen is drawn on the cell's two scan lines above the bottom, in the cell's foreground colour.
void draw_grid(const screen::ScreenImage& grid, const screen::Cursor& cursor, const Font& font,
               Picture& picture);

// The colour of one pixel, for callers that check a picture.
Rgb pixel_at(const Picture& picture, int x, int y);

}  // namespace pictures
