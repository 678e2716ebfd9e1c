/*
 * Parses the integer text a text file may hold into a signed 32-bit value. An optional sign is
 * stripped first. A "$" then chooses the hexadecimal parser, which reads the digits as raw bits;
 * otherwise the decimal parser checks the magnitude against the signed range. A negative result is
 * formed by 32-bit negation of the bits.
 */
#include "files/integer_text.hpp"

namespace files {
namespace {

// 99 is above every base, so a character that is not a digit at all gives -1, the same as a digit
// too large for the base, such as '9' in base 8.
int digit_value(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

bool parse_hex(std::string_view digits, std::uint32_t& bits) {
    // At most eight digits means the four-bit shifts never push bits out: "$FFFFFFFF" gives all 32
    // bits set, which reads as -1.
    if (digits.empty() || digits.size() > 8) return false;
    bits = 0;
    for (const char c : digits) {
        const int d = digit_value(c, 16);
        if (d < 0) return false;
        bits = bits << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

// The magnitude may reach 2^31 only when a minus sign lets it.
bool parse_decimal(std::string_view digits, bool negative, std::uint32_t& magnitude) {
    if (digits.empty()) return false;
    // The limit depends on the sign: "2147483648" fails, but "-2147483648" passes and is negated
    // below.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = digit_value(c, 10);
        if (d < 0) return false;
        value = value * 10 + static_cast<std::uint64_t>(d);
        // The check runs after every digit, so the 64-bit value never exceeds limit*10+9 and
        // cannot overflow, however long the digit string.
        if (value > limit) return false;
    }
    magnitude = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

bool parse_integer(std::string_view text, std::int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t bits = 0;
    // A sign may come before the "$": "-$10" strips the "-", parses "10" as 16 and negates it to
    // -16. A lone "$" fails because parse_hex refuses empty digits.
    const bool well_formed =
        !text.empty() && text.front() == '$' ? parse_hex(text.substr(1), bits) : parse_decimal(text, negative, bits);
    if (!well_formed) return false;
    // Negation in 32 bits: "-$80000000" and "-2147483648" both give the lowest value.
    if (negative) bits = 0U - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

}  // namespace files
