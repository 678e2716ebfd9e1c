#pragma once
#include <cstdint>

namespace console {

// A row of bar cells and the percentage after it, drawn afresh at (column, row) on every call.
void draw_progress(std::int32_t done, std::int32_t total, std::int16_t width, std::uint8_t column, std::uint8_t row);

}  // namespace console
