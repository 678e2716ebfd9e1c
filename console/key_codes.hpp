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

// What else the terminal host decodes, for a program that does not act on it: keys are taken
// and dropped as on the PC. Character codes first, then second codes.
inline constexpr std::uint8_t ctrl_c = 3;  // the machine's Ctrl+Break, where it comes as a byte
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t ctrl_2 = 3;  // the second code of Ctrl+2, the key that types NUL
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;

// F1-F10 are 59-68; F11 and F12 came later, as 133 and 134.
constexpr std::uint8_t function_key(int n) { return static_cast<std::uint8_t>(n <= 10 ? 58 + n : 122 + n); }
static_assert(function_key(1) == f1 && function_key(10) == 68 && function_key(12) == 134);

}  // namespace key_codes
