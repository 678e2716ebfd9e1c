#pragma once
// Text written as the PC's BIOS teletype writes it: over the screen at the cursor, each character
// taking the place of the one there and keeping that cell's colours; CR, LF (scrolling the screen
// at the bottom row), BS and BEL as control codes. The page writes the runtime error message so.
#include <string_view>

#include "console/screen.hpp"

namespace teletype {

void write(screen::ScreenImage& grid, screen::Cursor& cursor, std::string_view text);

}  // namespace teletype
