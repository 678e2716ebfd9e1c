#pragma once
// The codes read_key hands back that the system acts on: Enter and Esc as characters, the rest
// as the second code of a key without a character (the PC keyboard's scan codes). Keys are
// matched by code alone, so a plain key with the same character code acts the same.
#include <cstdint>

namespace key_codes {

inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t esc = 27;
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;

}  // namespace key_codes
