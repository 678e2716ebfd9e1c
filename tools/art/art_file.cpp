/*
 * Picks a format from a file name's extension and moves canvases into and out of the BIN, XBin and
 * ANSI formats. import_bytes splits off the SAUCE record, gives the body to that format's reader,
 * and adds notes about fonts that will not be used. export_canvas runs the format's writer and
 * appends a SAUCE record that describes the result. largest_file gives each format's size bound
 * for a frame's height, counting the largest SAUCE tail.
 */
#include "tools/art/art_file.hpp"

#include <algorithm>
#include <cctype>

#include "tools/art/ansi_format.hpp"
#include "tools/art/bin_format.hpp"
#include "tools/art/xbin_format.hpp"

namespace art {
namespace {

// 256 glyphs of 16 bytes each; a standard font of any other size never counts as a match.
constexpr std::size_t standard_font_bytes = 256 * 16;

// XBin: glyphs are at most 32 rows high; a compressed cell costs at most 3 bytes, a run of one
// cell that repeats nothing.
constexpr std::size_t largest_xbin_font = 256 * 32;
constexpr std::size_t xbin_palette_bytes = 48;
constexpr std::size_t largest_compressed_cell = 3;
// ANSI: a glyph and ESC [ 0 ; 1 ; 3x ; 4x m (13 bytes), rounded up.
constexpr std::size_t largest_ansi_cell = 16;
// The end-of-file mark, a comment block of the most lines a record can announce, the record.
constexpr std::size_t largest_sauce = 1 + 5 + 255 * sauce::comment_line_size + sauce::record_size;

std::string lower(std::string text) {
    // The cast to unsigned char keeps bytes above 127 out of tolower's undefined range.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void note_font(const xbin::Font& font, const std::vector<std::uint8_t>& standard_font, Imported& imported) {
    // A file that carries no font gets no note, and neither does one equal byte for byte to the
    // standard font.
    if (font.bytes.empty()) return;
    if (standard_font.size() == standard_font_bytes && font.bytes == standard_font) return;
    imported.notes.push_back("the font it carries (at byte " + std::to_string(font.offset) + ", " +
                             std::to_string(font.height) +
                             " rows a glyph) is not the standard 8x16 one and is ignored: the magazine shows "
                             "its glyphs in the standard font");
}

}  // namespace

// The match ignores case and looks only at the end: "PIC.ANS" is ANSI, while "pic.ans.txt" has no
// format.
std::optional<Format> format_of(const std::string& file_name) {
    const std::string name = lower(file_name);
    auto ends_with = [&](const std::string& end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (ends_with(".bin")) return Format::bin;
    if (ends_with(".xb")) return Format::xbin;
    if (ends_with(".ans")) return Format::ansi;
    return std::nullopt;
}

const char* extension_of(Format format) {
    switch (format) {
        case Format::bin: return ".bin";
        case Format::xbin: return ".xb";
        case Format::ansi: return ".ans";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::size_t largest_file(Format format, const Frame& frame) {
    // Example: 25 rows hold 2000 cells, so a BIN body is at most 4000 bytes before the SAUCE tail.
    const auto cells = static_cast<std::size_t>(frame.rows) * columns;
    std::size_t body = 0;
    switch (format) {
        case Format::bin: body = cells * 2; break;
        case Format::xbin:
            body = xbin::header_size + xbin_palette_bytes + largest_xbin_font + cells * largest_compressed_cell;
            break;
        case Format::ansi: body = cells * largest_ansi_cell; break;
    }
    return body + largest_sauce;
}

std::optional<Refusal> import_bytes(const std::vector<std::uint8_t>& file, Format format, const Frame& frame,
                                    const std::vector<std::uint8_t>& standard_font, Imported& imported) {
    const sauce::Split split = sauce::split(file);
    if (split.refusal) return split.refusal;
    // The record is stored before the body is read, so it stays in `imported` even when the reader
    // refuses.
    imported.record = split.record;
    // The body stops where the SAUCE part begins, so no reader sees the record.
    const std::vector<std::uint8_t> body(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(split.body_size));
    std::optional<Refusal> refusal;
    switch (format) {
        case Format::bin: refusal = bin::read(body, split.record, frame, imported.canvas); break;
        case Format::ansi: refusal = ansi::read(body, split.record, frame, imported.canvas); break;
        case Format::xbin: {
            xbin::Font font;
            refusal = xbin::read(body, split.record, frame, imported.canvas, font);
            // The carried font is judged only after the XBin read succeeded.
            if (!refusal) note_font(font, standard_font, imported);
            break;
        }
    }
    if (refusal) return refusal;
    // A record that names no font is taken to mean the standard one.
    if (split.record && !split.record->font.empty() && split.record->font != sauce::standard_font) {
        imported.notes.push_back("it was drawn for the font \"" + split.record->font +
                                 "\"; the magazine shows the standard 8x16 one (" + sauce::standard_font + ")");
    }
    return std::nullopt;
}

Exported export_canvas(const Canvas& canvas, Format format, const Credits& credits, std::uint8_t blank_glyph) {
    Exported out;
    sauce::Record record;
    record.title = credits.title;
    record.author = credits.author;
    record.group = credits.group;
    record.date = credits.date;
    record.flags = sauce::eight_pixel_flag;
    record.font = sauce::standard_font;
    switch (format) {
        case Format::bin:
            out.bytes = bin::write(canvas);
            record.data_type = sauce::binary_text_data;
            // BIN keeps its width in the file type as half the column count, 40 for 80 columns.
            record.file_type = columns / 2;
            break;
        case Format::xbin:
            out.bytes = xbin::write(canvas);
            record.data_type = sauce::xbin_data;
            break;
        case Format::ansi: {
            ansi::Written written = ansi::write(canvas, blank_glyph);
            out.bytes = std::move(written.bytes);
            out.stand_in_cells = written.stand_in_cells;
            record.data_type = sauce::character_data;
            record.file_type = sauce::ansi_file_type;
            record.info1 = columns;
            record.info2 = static_cast<std::uint16_t>(canvas.rows);
            break;
        }
    }
    // The size counts the body alone and is taken before the record is appended.
    record.file_size = static_cast<std::uint32_t>(out.bytes.size());
    const std::vector<std::uint8_t> tail = sauce::encode(record);
    out.bytes.insert(out.bytes.end(), tail.begin(), tail.end());
    return out;
}

}  // namespace art
