#pragma once
// The checks every cell format shares: whole rows of 80 cells, no more rows than the frame has,
// no background of 8-15.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/canvas.hpp"

namespace art {

// `cells` are glyph and attribute pairs that start at byte `offset` of the file.
inline std::optional<Refusal> check_cells(const std::vector<std::uint8_t>& cells, std::size_t offset,
                                          const Frame& frame) {
    if (cells.empty()) return Refusal{offset, "the file holds no cells"};
    if (cells.size() % row_bytes != 0) {
        return Refusal{offset + cells.size() - cells.size() % row_bytes,
                       "the last row is cut short: " + std::to_string(cells.size() % row_bytes) +
                           " of its 160 bytes (rows of 80 cells fill the file)"};
    }
    const int rows = static_cast<int>(cells.size() / row_bytes);
    if (rows > frame.rows) {
        return Refusal{offset + static_cast<std::size_t>(frame.rows) * row_bytes,
                       "row " + std::to_string(frame.rows + 1) + " starts here; this piece has " +
                           std::to_string(frame.rows) + " rows"};
    }
    for (std::size_t at = 1; at < cells.size(); at += 2) {
        if (blinks(cells[at])) {
            return Refusal{offset + at, "a blinking or iCE colour (background " + std::to_string(cells[at] >> 4) +
                                            "): the magazine shows backgrounds 0-7 only"};
        }
    }
    return std::nullopt;
}

}  // namespace art
