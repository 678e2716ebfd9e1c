#pragma once
// Raw binary text (.BIN): the cells as the text screen holds them, a glyph byte and an attribute
// byte each, row after row; the width is not in the file, so the magazine's 80 columns are
// assumed unless a SAUCE record says otherwise.
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/art/canvas.hpp"
#include "tools/art/sauce.hpp"

namespace art::bin {

// `body` is the file's art (art::sauce::split gives it), `record` its SAUCE record if it has one.
// Fills `canvas` in `frame`'s shape, or says why the file cannot be shown as that.
std::optional<Refusal> read(const std::vector<std::uint8_t>& body, const std::optional<sauce::Record>& record,
                            const Frame& frame, Canvas& canvas);

std::vector<std::uint8_t> write(const Canvas& canvas);

}  // namespace art::bin
