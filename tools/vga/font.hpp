#pragma once
// The 8x16 code page 437 font of the VGA text mode, as the pictures and the web page draw it: read
// from an outline font whose outlines sit on a pixel grid, so that FreeType's monochrome
// rasteriser gives the PC's bitmaps.
#include <array>
#include <cstdint>
#include <string>

namespace vga {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

// One row of a glyph is one byte; bit 7 is the leftmost pixel, as in the PC's character ROM.
using Glyph = std::array<std::uint8_t, glyph_height>;
using Font = std::array<Glyph, 256>;

// Fills `font` with the glyph of every byte (0 stays blank). Returns an empty text on success,
// otherwise why the file does not give an 8x16 cell font for code page 437.
std::string load_cp437_font(const std::string& path, Font& font);

}  // namespace vga
