#pragma once
// One screen grid as an RGB picture: every cell drawn from the 8x16 font in the sixteen colours
// of the PC's colour text mode, 640x400 pixels in all.
#include <array>
#include <cstdint>

#include "console/screen.hpp"
#include "tools/vga/font.hpp"
#include "tools/vga/palette.hpp"

namespace pictures {

// The VGA raster it draws with.
using vga::Font;
using vga::Glyph;
using vga::glyph_height;
using vga::glyph_width;
using vga::palette;
using vga::Rgb;

inline constexpr int picture_width = screen::columns * glyph_width;  // 640
inline constexpr int picture_height = screen::rows * glyph_height;   // 400

// Row-major, three bytes a pixel, no padding between rows.
using Picture = std::array<std::uint8_t, static_cast<std::size_t>(picture_width) * picture_height * 3>;

// Draws every cell of `grid`. Blinking cells are drawn in their visible phase: bit 7 of the
// attribute only blinks, it never brightens the background. A visible underline cursor on the
// screen is drawn on the cell's two scan lines above the bottom, in the cell's foreground colour.
void draw_grid(const screen::ScreenImage& grid, const screen::Cursor& cursor, const Font& font, Picture& picture);

// The colour of one pixel, for callers that check a picture.
Rgb pixel_at(const Picture& picture, int x, int y);

}  // namespace pictures
