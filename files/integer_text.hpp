#pragma once
#include <cstdint>
#include <string_view>

namespace files {

// The integer forms a text file may hold: an optional "+" or "-", then either decimal digits
// whose value fits the signed 32-bit range, or "$" and one to eight hexadecimal digits of either
// case (taken as the 32 bits they spell). False for any other text.
bool parse_integer(std::string_view text, std::int32_t& value);

}  // namespace files
