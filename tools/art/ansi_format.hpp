#pragma once
// ANSI art (.ANS): code page 437 text with escape sequences for colour (SGR) and cursor
// movement, read onto an 80-column canvas as the art editors and the archives' renderer do:
// a glyph in column 80 wraps the cursor to the start of the next row at once, LF starts the next
// row, CR goes back to column 1, 1Ah ends the text, and bytes 0-31 other than these (and TAB and
// ESC) are glyphs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/art/canvas.hpp"
#include "tools/art/sauce.hpp"

namespace art::ansi {

// The glyphs an ANSI file cannot hold, because their bytes are the format's own controls (TAB,
// LF, CR, end of file, ESC), and the glyph written in their place: the nearest in shape.
struct StandIn {
    std::uint8_t glyph;
    std::uint8_t written_as;
};
inline constexpr StandIn stand_ins[] = {{0x09, 'o'}, {0x0A, 0x08}, {0x0D, 0x0E}, {0x1A, 0x10}, {0x1B, 0x11}};

std::optional<Refusal> read(const std::vector<std::uint8_t>& body, const std::optional<sauce::Record>& record,
                            const Frame& frame, Canvas& canvas);

struct Written {
    std::vector<std::uint8_t> bytes;
    int stand_in_cells = 0;  // cells whose glyph went out as its stand-in
};

// Each row as far as its last cell that is not the frame's blank in attribute 07, colours as
// SGR sequences, a CR LF after a row that does not reach column 80 (a full row has wrapped).
Written write(const Canvas& canvas, std::uint8_t blank_glyph);

}  // namespace art::ansi
