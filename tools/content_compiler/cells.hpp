#pragma once
// A cell of a compiled screen or row, by its 1-based column and row.
#include <cstdint>

#include "tools/content_compiler/content_text.hpp"

namespace content_compiler {

inline std::uint8_t char_at(const Bytes& image, int column, int row) {
    return image[static_cast<std::size_t>(((row - 1) * row_cells + column - 1) * 2)];
}

inline std::uint8_t attribute_at(const Bytes& image, int column, int row) {
    return image[static_cast<std::size_t>(((row - 1) * row_cells + column - 1) * 2 + 1)];
}

// A blank glyph (0, 32, 255) on black.
inline bool blank_at(const Bytes& image, int column, int row) {
    const std::uint8_t c = char_at(image, column, row);
    return (c == 0 || c == ' ' || c == 255) && (attribute_at(image, column, row) & 0x70) == 0;
}

}  // namespace content_compiler
