/*
 * Converts between the text form of a screen row and its 160 bytes of glyph and attribute pairs.
 * read_row parses a '|' line's markup into cells and pads the rest with a fill glyph. row_line and
 * row_lines write cells back, dropping a trailing fill run and choosing markup so that read_row
 * rebuilds the same bytes.
 */
#include "tools/content_compiler/content_text.hpp"

#include <cstdio>

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace content_compiler {
namespace {

// Upper-case digits for written markup; hex_value reads either case, so written markup reads back.
constexpr char hex_digits[] = "0123456789ABCDEF";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The Unicode character is written only when it maps back to the same byte. Glyph 0, and any glyph
// whose character maps to another byte, is written as {#HH}, so byte 0 becomes {#00}; '{' is
// doubled so it is not read as markup.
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
    // With equal backgrounds only the foreground digit is written: from 0x07 to 0x0E gives {E},
    // while to 0x1E gives {1E}. read_row's one-digit form keeps the background, so both read back
    // to the target.
    if (from == to) return;
    text += '{';
    if ((from & 0xF0) != (to & 0xF0)) text += hex_digits[to >> 4];
    text += hex_digits[to & 0x0F];
    text += '}';
}

}  // namespace

std::string entry_line(std::string_view key, int entry) {
    return std::string(entry_mark) + std::string(key) + " " + std::to_string(entry);
}

// Only '\n' splits, so a CR before it stays in the line; "a\n\nb" gives a, an empty line and b.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Requires at < s.size(). Bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9. A bad lead byte is stepped
// over; a bad continuation byte is left unconsumed at `at`.
long decode_utf8(std::string_view s, std::size_t& at) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    int extra = 0;
    long cp = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        ++at;
        return -1;
    }
    ++at;
    for (int i = 0; i < extra; ++i, ++at) {
        if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
    }
    return cp;
}

// Each glyph takes the attribute current when it is read, and markup only changes that attribute:
// "{1E}Hi" gives 'H',0x1E,'i',0x1E, then 78 fill cells in 0x1E.
Bytes read_row(std::string_view text, std::uint8_t fill, const std::string& where, Diagnostics& diagnostics) {
    Bytes cells;
    std::uint8_t attribute = default_attribute;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\t') {
            fault(diagnostics, where, "a tab is not allowed");
            // On a fault the row is 160 zero bytes, so the caller's row count and offsets stay
            // right.
            return Bytes(row_bytes, 0);
        }
        if (text[at] == '{') {
            if (at + 1 < text.size() && text[at + 1] == '{') {
                cells.push_back('{');
                cells.push_back(attribute);
                at += 2;
                continue;
            }
            const std::size_t close = text.find('}', at);
            // Without a closing brace the inside is empty, which no form accepts.
            const std::string_view inside = close == std::string_view::npos ? "" : text.substr(at + 1, close - at - 1);
            bool ok = true;
            if (inside.size() == 3 && inside[0] == '#' && hex_value(inside[1]) >= 0 && hex_value(inside[2]) >= 0) {
                cells.push_back(static_cast<std::uint8_t>(hex_value(inside[1]) * 16 + hex_value(inside[2])));
                cells.push_back(attribute);
            } else if (inside.size() == 1 && hex_value(inside[0]) >= 0) {
                attribute = static_cast<std::uint8_t>((attribute & 0xF0) | hex_value(inside[0]));
            } else if (inside.size() == 2 && hex_value(inside[0]) >= 0 && hex_value(inside[1]) >= 0) {
                if (hex_value(inside[0]) >= 8) {
                    // The fault is told but the attribute still applies, so later faults in the
                    // row are found too.
                    fault(diagnostics, where, "background " + std::string(1, inside[0]) + " would blink");
                }
                attribute = static_cast<std::uint8_t>(hex_value(inside[0]) * 16 + hex_value(inside[1]));
            } else {
                ok = false;
            }
            if (!ok) {
                // at is 0-based in the text after '|'; adding 2 gives the 1-based position in the
                // whole line.
                fault(diagnostics, where, "unknown colour markup at byte " + std::to_string(at + 2));
                return Bytes(row_bytes, 0);
            }
            at = close + 1;
            continue;
        }
        const std::size_t start = at;
        const long cp = decode_utf8(text, at);
        const int byte = cp < 0 ? -1 : cp437::byte_for(static_cast<char32_t>(cp));
        if (byte < 0) {
            char code[24];
            std::snprintf(code, sizeof code, "U+%04lX", cp < 0 ? 0L : cp);
            fault(
                diagnostics, where,
                "character " + std::string(text.substr(start, at - start)) + " (" + code + ") is not in code page 437");
            return Bytes(row_bytes, 0);
        }
        cells.push_back(static_cast<std::uint8_t>(byte));
        cells.push_back(attribute);
    }
    if (cells.size() > row_bytes) {
        fault(diagnostics, where, "row is " + std::to_string(cells.size() / 2) + " cells wide, more than 80");
        cells.resize(row_bytes);
    }
    while (cells.size() < row_bytes) {
        cells.push_back(fill);
        cells.push_back(attribute);
    }
    return cells;
}

std::string row_line(const std::uint8_t* cells, std::uint8_t fill) {
    // A short row is filled with the fill glyph in the colour current at its end, so a run of
    // such cells at the end need not be written, only its colour.
    int end = row_cells;
    // Only trailing fill cells in cell 80's attribute are dropped.
    const std::uint8_t last_attribute = cells[(row_cells - 1) * 2 + 1];
    while (end > 0 && cells[(end - 1) * 2] == fill && cells[(end - 1) * 2 + 1] == last_attribute) --end;
    std::string text = "|";
    std::uint8_t attribute = default_attribute;
    for (int column = 0; column < end; ++column) {
        append_colour(text, attribute, cells[column * 2 + 1]);
        attribute = cells[column * 2 + 1];
        append_glyph(text, cells[column * 2]);
    }
    // When cells were dropped, the markup moves to that attribute so read_row pads in it; 80 fill
    // cells in 0x07 are written as just "|".
    if (end < row_cells) append_colour(text, attribute, last_attribute);
    return text;
}

std::string row_lines(const std::uint8_t* cells, int rows, std::uint8_t fill) {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += row_line(cells + static_cast<std::size_t>(row) * row_bytes, fill);
        text += '\n';
    }
    return text;
}

}  // namespace content_compiler
