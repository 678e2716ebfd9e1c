#pragma once
// XBin (.XB): a header ("XBIN", 1Ah, width, height, font height, flags), then optionally a
// palette of sixteen 6-bit colours and a font, then the cells, plain or run-length compressed.
// The magazine shows the sixteen standard colours and the standard 8x16 font, so a palette must
// be the standard one; a font is handed back for the caller to compare and otherwise ignore.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/art/canvas.hpp"
#include "tools/art/sauce.hpp"

namespace art::xbin {

inline constexpr std::size_t header_size = 11;
inline constexpr std::size_t width_at = 5;
inline constexpr std::size_t height_at = 7;
inline constexpr std::size_t flags_at = 10;

inline constexpr std::uint8_t palette_flag = 0x01;
inline constexpr std::uint8_t font_flag = 0x02;
inline constexpr std::uint8_t compressed_flag = 0x04;
inline constexpr std::uint8_t ice_colours_flag = 0x08;
inline constexpr std::uint8_t glyphs_512_flag = 0x10;

// The font a file carries, if any: 256 glyphs of `height` bytes, one byte a row.
struct Font {
    std::size_t offset = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

std::optional<Refusal> read(const std::vector<std::uint8_t>& body, const std::optional<sauce::Record>& record,
                            const Frame& frame, Canvas& canvas, Font& font);

// Header and plain cells: no palette, no font, no compression.
std::vector<std::uint8_t> write(const Canvas& canvas);

}  // namespace art::xbin
