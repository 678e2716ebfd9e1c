/*
 * Reads an XBin body into a canvas. It accepts 80 columns, no more rows than the frame, a
 * 256-glyph font, and a palette only if it matches the standard VGA colours. An embedded font is
 * handed back in `font` with its offset. Cells are taken raw or decompressed, then go through the
 * shared cell checks before being copied over a blank canvas. write emits a plain header followed
 * by the raw cells.
 */
#include "tools/art/xbin_format.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tools/art/cell_checks.hpp"

namespace art::xbin {
namespace {

// The signature includes the 1Ah byte.
constexpr std::string_view signature = "XBIN\x1A";

// The VGA text colours as the palette registers hold them, 0-63 for each of red, green, blue.
constexpr std::array<std::uint8_t, 48> standard_palette = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};

// Little-endian: the low byte comes first.
std::uint16_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Unpacks the run-length compressed cells from `at`: each run starts with a byte whose top two
// bits say what repeats (nothing, the glyph, the attribute, both) and whose low six bits hold
// the run's length less one. Runs fill the header's rows exactly: one that goes past them is
// refused at its first byte, a blinking attribute where it stands in the file.
std::optional<Refusal> decompress(const std::vector<std::uint8_t>& body, std::size_t at, std::size_t cell_count,
                                  std::vector<std::uint8_t>& cells) {
    while (cells.size() < cell_count * 2) {
        if (at >= body.size()) return Refusal{at, "the compressed cells end early"};
        const int kind = body[at] >> 6;
        // For example, byte 45h gives kind 1 (the glyph repeats) and a count of 6.
        const std::size_t count = (body[at] & 0x3FU) + 1U;
        const std::size_t run_start = at++;
        const std::size_t cells_left = cell_count - cells.size() / 2;
        // The count is checked against the cells left before any byte is read, so a run can never
        // overfill the piece.
        if (count > cells_left) {
            return Refusal{run_start, "a compressed run of " + std::to_string(count) + " cells where the piece has " +
                                          std::to_string(cells_left) + " left: it goes past the last row"};
        }
        const std::size_t repeated = kind == 3 ? 2 : kind == 0 ? 0 : 1;
        // Kind 0 takes two bytes per cell, kinds 1 and 2 one shared byte plus one per cell, and
        // kind 3 just two. For example, 45h takes 1 + 6 = 7 bytes.
        const std::size_t run_bytes = repeated + count * (2 - repeated);
        if (at + run_bytes > body.size()) return Refusal{run_start, "a compressed run goes past the end of the file"};
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t glyph = 0;
            std::size_t attribute_at = 0;
            // One line for each kind of run.
            // clang-format off
            switch (kind) {
                // Kind 0 has its own glyph and attribute per cell. Kind 1 shares the glyph, kind 2
                // shares the attribute, and kind 3 shares both.
                case 0: glyph = body[at + 2 * i]; attribute_at = at + 2 * i + 1; break;
                case 1: glyph = body[at]; attribute_at = at + 1 + i; break;
                case 2: glyph = body[at + 1 + i]; attribute_at = at; break;
                default: glyph = body[at]; attribute_at = at + 1; break;
            }
            // clang-format on
            if (blinks(body[attribute_at])) {
                // The offset is the attribute's byte in the file, which the unpacked cells could
                // no longer give.
                return Refusal{attribute_at, "a blinking or iCE colour (background " +
                                                 std::to_string(body[attribute_at] >> 4) +
                                                 "): the magazine shows backgrounds 0-7 only"};
            }
            cells.push_back(glyph);
            cells.push_back(body[attribute_at]);
        }
        // Runs are exact, so the loop ends at exactly cell_count cells.
        at += run_bytes;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> read(const std::vector<std::uint8_t>& body, const std::optional<sauce::Record>& record,
                            const Frame& frame, Canvas& canvas, Font& font) {
    if (record && record->data_type != sauce::xbin_data) {
        return Refusal{record->offset + sauce::data_type_at,
                       "the SAUCE record describes data type " + std::to_string(record->data_type) + ", not XBin (6)"};
    }
    if (body.empty()) return Refusal{0, "the file is empty"};
    // Checking the size first keeps the signature comparison inside the body.
    if (body.size() < header_size || !std::equal(signature.begin(), signature.end(), body.begin())) {
        return Refusal{0, "not an XBin file: it does not start with XBIN and 1Ah"};
    }
    const int width = word_at(body, width_at);
    const int height = word_at(body, height_at);
    // Byte 9 holds the glyph height of any embedded font.
    const int font_height = body[9];
    const std::uint8_t flags = body[flags_at];
    if (width != columns) {
        return Refusal{width_at, "the piece is " + std::to_string(width) + " columns wide; the magazine shows 80"};
    }
    // A shorter piece is accepted; its missing rows stay blank. A height of 0 is refused further
    // down as a piece with no rows.
    if (height > frame.rows) {
        return Refusal{height_at,
                       "the piece has " + std::to_string(height) + " rows; this one has " + std::to_string(frame.rows)};
    }
    if ((flags & glyphs_512_flag) != 0) {
        return Refusal{flags_at, "a font of 512 glyphs: the magazine's glyphs are the 256 of code page 437"};
    }
    std::size_t at = header_size;
    if ((flags & palette_flag) != 0) {
        if (body.size() < at + standard_palette.size()) return Refusal{at, "the palette ends early"};
        for (std::size_t i = 0; i < standard_palette.size(); ++i) {
            // There are 3 bytes per colour, so byte 20 is colour 6.
            if (body[at + i] != standard_palette[i]) {
                return Refusal{at + i, "palette colour " + std::to_string(i / 3) +
                                           " is not the standard one: the magazine shows the sixteen VGA colours"};
            }
        }
        at += standard_palette.size();
    }
    if ((flags & font_flag) != 0) {
        // 256 glyphs of font_height rows each: a height of 16 takes 4096 bytes.
        const std::size_t font_bytes = static_cast<std::size_t>(font_height) * 256;
        if (font_height == 0 || body.size() < at + font_bytes) return Refusal{at, "the font ends early"};
        font.offset = at;
        font.height = font_height;
        font.bytes.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                          body.begin() + static_cast<std::ptrdiff_t>(at + font_bytes));
        at += font_bytes;
    }
    const std::size_t cell_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> cells;
    if ((flags & compressed_flag) != 0) {
        if (auto refusal = decompress(body, at, cell_count, cells)) return refusal;
        at = header_size;  // the cells' own offsets no longer count: they were checked as they were unpacked
    } else {
        // The refusal points at the file's end, where the cells run out.
        if (body.size() < at + cell_count * 2) return Refusal{body.size(), "the cells end early"};
        cells.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                     body.begin() + static_cast<std::ptrdiff_t>(at + cell_count * 2));
    }
    if (cells.empty()) return Refusal{height_at, "the piece has no rows"};
    // The cells are exactly height * 160 bytes and height is within the frame, so only the blink
    // check can refuse here. For raw cells `at` makes it point at the attribute's byte in the
    // file.
    if (auto refusal = check_cells(cells, at, frame)) return refusal;
    // Rows past the header's height keep the frame's glyph in attribute 07.
    canvas = blank_canvas(frame);
    std::copy(cells.begin(), cells.end(), canvas.cells.begin());
    return std::nullopt;
}

std::vector<std::uint8_t> write(const Canvas& canvas) {
    std::vector<std::uint8_t> bytes(signature.begin(), signature.end());
    // Width and rows are stored little-endian.
    bytes.push_back(columns & 0xFF);
    bytes.push_back(columns >> 8);
    bytes.push_back(static_cast<std::uint8_t>(canvas.rows & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(canvas.rows >> 8));
    bytes.push_back(16);  // the height of the standard font's glyphs, though no font follows
    // A zero byte ends the header, and the cells follow as they are, uncompressed.
    bytes.push_back(0);
    bytes.insert(bytes.end(), canvas.cells.begin(), canvas.cells.end());
    return bytes;
}

}  // namespace art::xbin
