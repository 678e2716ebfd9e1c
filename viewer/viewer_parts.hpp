#pragma once
// The viewer's inner steps, open to the tests.
#include <cstdint>

namespace viewer {

inline constexpr int window_lines = 16;

// Calls read_key until it gives a code other than 0: an extended key gives its second code.
std::uint8_t read_nonzero_key();
// Moves the window's first line by the key; other keys leave it.
void apply_scroll_key(std::int16_t& top_line, std::uint8_t key);
// The last visible line, the line count and the percentage read.
void draw_position(std::uint16_t line_count, std::int16_t top);
// The article's lines from `top` on, copied to rows 9 onward, and the frame's marks of row 9.
void draw_window(std::int16_t top, std::uint16_t lines);

}  // namespace viewer
