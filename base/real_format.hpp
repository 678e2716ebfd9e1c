#pragma once
// Fixed-point text of a real, as write_real puts it on the screen.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/real.hpp"

namespace real {

struct FormattedReal {
    std::array<char, 255> chars{};
    std::uint8_t length = 0;
    [[nodiscard]] std::string_view view() const { return {chars.data(), length}; }
};

// Scales the value by a power of ten in real arithmetic, takes its first 12 decimal digits by
// truncation, rounds at `decimals` places and pads with blanks in front to `width`.
FormattedReal format(Real value, std::int16_t width, std::int16_t decimals);

}  // namespace real
