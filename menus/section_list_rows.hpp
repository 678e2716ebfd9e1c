#pragma once
// One entry row of the section list: ".,(" NN " " title "),." over columns 27-53.
#include <cstdint>
#include <string_view>

#include "base/short_string.hpp"

namespace menus {

inline constexpr std::size_t title_width = 18;
inline constexpr char title_fill = static_cast<char>(250);  // the small centred dot

// Exactly `width` characters: fill characters, then s; or the first `width` characters of s.
ShortString<255> right_justify(std::string_view s, std::size_t width, char fill);

// Entry n with its title on the given row, framed in colour `frame`, its number and title in
// colour `text`.
void draw_entry_row(int n, std::string_view title, int row, std::uint8_t frame, std::uint8_t text);

}  // namespace menus
