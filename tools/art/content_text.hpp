#pragma once
// Cells written back as the magazine's source text (content/README.md): one "|" line per row,
// glyphs as their Unicode characters, colours as {X} or {BX} markup, and the row's end left to
// the compiler's fill wherever the fill gives the same cells. The content compiler turns the
// lines into exactly the cells they were written from.
#include <cstdint>
#include <string>

#include "tools/art/canvas.hpp"

namespace art {

// One row of 80 cells, starting at `cells`, as a "|" line without its line end. `fill_glyph` is
// the compiler's fill for the rest of a short row: a blank (32) in pictures, 0 in articles.
std::string row_line(const std::uint8_t* cells, std::uint8_t fill_glyph);

// Every row of the canvas, each with its line end.
std::string row_lines(const Canvas& canvas, std::uint8_t fill_glyph);

}  // namespace art
