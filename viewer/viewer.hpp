#pragma once
// The article viewer: a 16-line window over one article, with its position and percentage.
#include <cstdint>

#include "base/short_string.hpp"

namespace viewer {

void view_article(std::uint8_t line_count, ShortString<255> section_key, ShortString<255> title,
                  ShortString<255> author, std::uint16_t entry);

void reset_state();

}  // namespace viewer
