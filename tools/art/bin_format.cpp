/*
 * Reads a .BIN body into a canvas and writes a canvas back out. Any SAUCE record must say binary
 * text of 80 columns, and the body goes through the checks shared by every cell format before it
 * is copied.
 */
#include "tools/art/bin_format.hpp"

#include <algorithm>
#include <string>

#include "tools/art/cell_checks.hpp"

namespace art::bin {

std::optional<Refusal> read(const std::vector<std::uint8_t>& body, const std::optional<sauce::Record>& record,
                            const Frame& frame, Canvas& canvas) {
    if (record) {
        if (record->data_type != sauce::binary_text_data) {
            return Refusal{
                record->offset + sauce::data_type_at,
                "the SAUCE record describes data type " + std::to_string(record->data_type) + ", not binary text (5)"};
        }
        // Binary text keeps half its width in the file type.
        const int width = record->file_type * 2;
        if (width != columns) {
            return Refusal{record->offset + sauce::file_type_at,
                           "the piece is " + std::to_string(width) + " columns wide; the magazine shows 80"};
        }
    }
    // Offset 0, because the body is the file's first byte onward, so a refusal points into the
    // file itself.
    if (auto refusal = check_cells(body, 0, frame)) return refusal;
    // The body is copied over a blank canvas, so rows the file leaves out keep the frame's glyph
    // in attribute 07. check_cells has already kept the body within the frame's rows.
    canvas = blank_canvas(frame);
    std::copy(body.begin(), body.end(), canvas.cells.begin());
    return std::nullopt;
}

// The format has no header, so the cells are returned exactly as they are.
std::vector<std::uint8_t> write(const Canvas& canvas) { return canvas.cells; }

}  // namespace art::bin
