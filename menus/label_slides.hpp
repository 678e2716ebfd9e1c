#pragma once
// The main menu's moving label: a seven-character label split into letters that slide one at a
// time along the track on row 18, between the "[" in column 12 and the "]" in column 69.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.hpp"
#include "content/positions.hpp"

namespace menus {

enum class SlideMode : std::uint8_t { slide_in = 1, slide_out = 2 };

inline constexpr int label_length = 7;
inline constexpr int track_row = positions::menu::track_row;
inline constexpr std::uint16_t step_ms = 5;

// The first (left_part) or last (right_part) n characters of s; empty when s is empty or n is 0.
ShortString<255> left_part(std::string_view s, std::size_t n);
ShortString<255> right_part(std::string_view s, std::size_t n);

// Stores the label and takes it apart into label_letters[1..7], drawing nothing.
void split_label(std::string_view label);
const std::array<ShortString<1>, label_length + 1>& label_letters();  // index 0 unused

// Slide the letters of the last split label: rightward letters 7 to 1, leftward letters 1 to 7.
void slide_right(SlideMode mode);
void slide_left(SlideMode mode);

void reset_slides();

}  // namespace menus
