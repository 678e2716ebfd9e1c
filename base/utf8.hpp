#pragma once
// UTF-8 for the characters the system shows. Code page 437 lies wholly in the Basic Multilingual
// Plane, so a character takes one to three bytes and fits a record of fixed size.
#include <array>
#include <cstdint>
#include <string_view>

namespace utf8 {

struct Encoded {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
    [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), length}; }
};

constexpr Encoded encode(char32_t code_point) {
    Encoded e;
    if (code_point < 0x80) {
        e.bytes[0] = static_cast<char>(code_point);
        e.length = 1;
    } else if (code_point < 0x800) {
        e.bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
        e.bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        e.length = 2;
    } else {
        e.bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
        e.bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        e.bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        e.length = 3;
    }
    return e;
}

}  // namespace utf8
