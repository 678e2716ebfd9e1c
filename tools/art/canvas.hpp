#pragma once
// What the art formats read into and write from: a block of text-screen cells 80 columns wide,
// each a code page 437 glyph byte and an attribute byte, row-major, as the magazine stores them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

inline constexpr int columns = 80;
inline constexpr std::size_t row_bytes = columns * 2;
inline constexpr std::uint8_t plain_attribute = 0x07;  // light grey on black

struct Canvas {
    int rows = 0;
    std::vector<std::uint8_t> cells;  // rows * 160 bytes
};

// The shape a file must fit: exactly `rows` rows (25 for a picture, an entry's run for an entry),
// and the glyph of the cells the file leaves untouched, in attribute 07. It is the glyph the
// magazine's sources fill a short row with: a blank (32) in pictures, 0 in articles.
struct Frame {
    int rows = 25;
    std::uint8_t blank_glyph = ' ';
};

inline Canvas blank_canvas(const Frame& frame) {
    Canvas canvas{frame.rows, {}};
    for (int i = 0; i < frame.rows * columns; ++i) {
        canvas.cells.push_back(frame.blank_glyph);
        canvas.cells.push_back(plain_attribute);
    }
    return canvas;
}

// Why a file was refused, and the byte of the file where the fault lies.
struct Refusal {
    std::size_t offset = 0;
    std::string message;
};

// A background of 8-15: with bit 7 read as blink, or as the bright backgrounds of iCE colours.
inline bool blinks(std::uint8_t attribute) { return (attribute & 0x80U) != 0; }

}  // namespace art
