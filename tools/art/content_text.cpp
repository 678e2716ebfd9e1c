#include "tools/art/content_text.hpp"

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace art {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_glyph(std::string& text, std::uint8_t glyph) {
    if (glyph == '{') {
        text += "{{";
    } else if (glyph != 0 && cp437::byte_for(cp437::unicode[glyph]) == glyph) {
        text += utf8::encode(cp437::unicode[glyph]).view();
    } else {
        text += "{#";
        text += hex_digits[glyph >> 4];
        text += hex_digits[glyph & 0x0F];
        text += '}';
    }
}

// Markup that takes the row's colour from `from` to `to`: the foreground alone where the
// background stays.
void append_colour(std::string& text, std::uint8_t from, std::uint8_t to) {
    if (from == to) return;
    text += '{';
    if ((from & 0xF0) != (to & 0xF0)) text += hex_digits[to >> 4];
    text += hex_digits[to & 0x0F];
    text += '}';
}

}  // namespace

std::string row_line(const std::uint8_t* cells, std::uint8_t fill_glyph) {
    // The compiler fills a short row with the fill glyph in the colour current at its end, so a
    // run of such cells at the end need not be written, only its colour.
    int end = columns;
    const std::uint8_t last_attribute = cells[(columns - 1) * 2 + 1];
    while (end > 0 && cells[(end - 1) * 2] == fill_glyph && cells[(end - 1) * 2 + 1] == last_attribute) --end;
    std::string text = "|";
    std::uint8_t attribute = plain_attribute;
    for (int column = 0; column < end; ++column) {
        append_colour(text, attribute, cells[column * 2 + 1]);
        attribute = cells[column * 2 + 1];
        append_glyph(text, cells[column * 2]);
    }
    if (end < columns) append_colour(text, attribute, last_attribute);
    return text;
}

std::string row_lines(const Canvas& canvas, std::uint8_t fill_glyph) {
    std::string text;
    for (int row = 0; row < canvas.rows; ++row) {
        text += row_line(canvas.cells.data() + static_cast<std::size_t>(row) * row_bytes, fill_glyph);
        text += '\n';
    }
    return text;
}

}  // namespace art
