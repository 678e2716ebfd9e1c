#pragma once
// A piece of art as a file: the format told by the file's extension (.BIN, .XB, .ANS), its SAUCE
// record taken off, the cells read in the frame of what it becomes in the magazine; and the
// other way, cells written in a format with a SAUCE record that credits them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/canvas.hpp"
#include "tools/art/sauce.hpp"

namespace art {

enum class Format { bin, xbin, ansi };

// By the name's extension, in any case; none for another.
std::optional<Format> format_of(const std::string& file_name);
const char* extension_of(Format format);  // ".bin", ".xb", ".ans"

struct Imported {
    Canvas canvas;
    std::optional<sauce::Record> record;
    std::vector<std::string> notes;  // what was ignored, for the user to know
};

// The most bytes a file of `format` can take for a piece that fits `frame`, SAUCE record and its
// largest comment block included: the importer reads no further, so that a file of any size (or
// none, a device) costs a few tens of kilobytes at most. For ANSI, which has no largest form, it
// allows every cell its own colour change of every attribute, with room to spare.
std::size_t largest_file(Format format, const Frame& frame);

// `standard_font` is the standard 8x16 font as 256 glyphs of 16 one-byte rows (4096 bytes), to
// tell an XBin's own font from it; empty when not at hand.
std::optional<Refusal> import_bytes(const std::vector<std::uint8_t>& file, Format format, const Frame& frame,
                                    const std::vector<std::uint8_t>& standard_font, Imported& imported);

struct Credits {
    std::string title;
    std::string author;
    std::string group;
    std::string date;  // CCYYMMDD
};

struct Exported {
    std::vector<std::uint8_t> bytes;
    int stand_in_cells = 0;  // ANSI only: glyphs its control bytes keep out (art::ansi::stand_ins)
};

// The SAUCE record names the standard 8x16 font with eight-pixel letter spacing. `blank_glyph`
// is the glyph the frame leaves in untouched cells, which ANSI need not write.
Exported export_canvas(const Canvas& canvas, Format format, const Credits& credits, std::uint8_t blank_glyph);

}  // namespace art
