#pragma once
// Fixed-point text of a real, as write_real puts it on the screen.
#include <cstdint>

#include "base/real.hpp"
#include "base/short_string.hpp"

namespace real {

// Scales the value by a power of ten in real arithmetic, takes its first 12 decimal digits by
// truncation, rounds at `decimals` places and pads with blanks in front to `width`.
ShortString<255> format(Real value, std::int16_t width, std::int16_t decimals);

}  // namespace real
