#pragma once
// The codes read_key hands back that the system acts on: Enter and Esc as characters, the rest
// as the second code of a key without a character (the PC keyboard's scan codes). Keys are
// matched by code alone, so a plain key with the same character code acts the same.
#include <cstdint>

namespace key_codes {

// One keystroke as the keyboard queue holds it.
struct KeyStroke {
    std::uint8_t code = 0;       // character code, 0 for a key without a character
    std::uint8_t scan_code = 0;  // the PC keyboard's scan code
};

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
