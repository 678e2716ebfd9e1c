// write_real's text: decimal exponent estimate, scaling in real arithmetic, 12 truncated digits,
// rounding at the asked place, blanks in front.
#include "base/real_format.hpp"

#include <algorithm>

namespace real {
namespace {

// leading_digits stops after this many, and digit_at answers 0 past them.
constexpr int significant_digits = 12;

// A stored power 10^(4j) and at most three further multiplications by 10, each rounded.
Real scale_factor(int n) {
    // For exponents 1 to 255 the estimate lies in -39..38, so the stored power is at most 10^36; n
    // = 7 is 10^4 times 10 three times.
    Real factor = power_of_ten(4 * (n / 4));
    const Real ten = from_int(10);
    for (int i = 0; i < n % 4; ++i) factor = multiply(factor, ten);
    return factor;
}

struct Digits {
    std::array<std::uint8_t, significant_digits> d{};
    int first_power = 0;  // the power of ten the first digit stands for
    bool zero = true;
};

// The first 12 decimal digits of a positive real, truncated.
Digits leading_digits(Real value) {
    Digits out;
    if (value.exponent == 0) return out;
    const int x = value.exponent - exponent_bias;  // value = significand * 2^x
    u128 integer = 0;
    u128 fraction = 0;
    int fraction_bits = 0;
    if (x >= 0) {
        integer = static_cast<u128>(value.significand) << std::min(x, 87);
    } else {
        // The 120-bit cap keeps fraction times 10 below 2^124, so the digit loop cannot overflow.
        fraction_bits = std::min(-x, 120);
        const int shift = -x;
        integer = shift >= 64 ? 0 : value.significand >> shift;
        fraction = shift >= 64 ? value.significand : value.significand & ((std::uint64_t{1} << shift) - 1);
    }
    std::array<std::uint8_t, 40> int_digits{};
    int int_count = 0;
    for (u128 i = integer; i != 0; i /= 10)
        int_digits[static_cast<std::size_t>(int_count++)] = static_cast<std::uint8_t>(i % 10);
    int n = 0;
    if (int_count > 0) {
        out.first_power = int_count - 1;
        for (int i = int_count - 1; i >= 0 && n < significant_digits; --i)
            out.d[static_cast<std::size_t>(n++)] = int_digits[static_cast<std::size_t>(i)];
    } else {
        out.first_power = 0;
    }
    const u128 one = u128{1} << fraction_bits;
    bool leading = int_count == 0;
    // Each pass multiplies the fraction by 10, and the bits above fraction_bits are the next
    // digit: 0.625 (5 over 3 bits) gives 50, so digit 6 and rest 2.
    while (n < significant_digits && fraction_bits > 0) {
        fraction *= 10;
        const auto digit = static_cast<std::uint8_t>(fraction >> fraction_bits);
        fraction &= one - 1;
        // Leading zeros of a value below 1 only lower first_power: 0.05 ends with digit 5 at power
        // -2.
        if (leading && digit == 0) {
            --out.first_power;
            if (fraction == 0) break;
            continue;
        }
        if (leading) {
            --out.first_power;
            leading = false;
        }
        out.d[static_cast<std::size_t>(n++)] = digit;
    }
    out.zero = false;
    return out;
}

}  // namespace

ShortString<255> format(Real value, std::int16_t width, std::int16_t decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 120) decimals = 120;  // the text has to fit a 255-character string
    Digits digits;
    if (value.exponent != 0) {
        // Scaling by 10^k brings the magnitude near 1..10: 37.6 has exponent 134, so k = 1 and
        // scaled is 3.76.
        int k = decimal_exponent_estimate(value);
        Real scaled = value;
        scaled.negative = false;
        if (k > 0) scaled = divide(scaled, scale_factor(k));
        if (k < 0) scaled = multiply(scaled, scale_factor(-k));
        // An estimate one too high leaves the value below 1: 8 gives k = 1 and 0.8, so it becomes
        // 8 with k = 0. A scaled value of 10 or more simply yields two integer digits.
        if (compare(scaled, from_int(1)) < 0) {
            scaled = multiply(scaled, from_int(10));
            --k;
        }
        digits = leading_digits(scaled);
        // Adding k back makes first_power the digit's place in the original value.
        digits.first_power += k;
    }
    // place[i] stands for 10^(top + 1 - i): place[0] is room for a carry, then the integer
    // places down to 10^0, then `decimals` places after the point.
    const int top = digits.zero ? 0 : std::max(0, digits.first_power);
    const int last = top + 1 + decimals;
    std::array<std::uint8_t, 256 + 2> place{};
    auto digit_at = [&digits](int power) -> std::uint8_t {
        const int index = digits.first_power - power;
        if (digits.zero || index < 0 || index >= significant_digits) return 0;
        return digits.d[static_cast<std::size_t>(index)];
    };
    for (int i = 1; i <= last; ++i) place[static_cast<std::size_t>(i)] = digit_at(top + 1 - i);
    // Rounding looks at the first dropped place and carries toward place[0]: 99.96 with one
    // decimal fills 9, 9, 9, sees 6 and becomes 1, 0, 0, 0, printed 100.0.
    if (digit_at(-decimals - 1) >= 5) {
        for (int i = last; i >= 0; --i) {
            auto& p = place[static_cast<std::size_t>(i)];
            if (++p < 10) break;
            p = 0;
        }
    }
    std::array<char, 300> text{};
    std::size_t n = 0;
    if (value.negative && value.exponent != 0) text[n++] = '-';
    int first = 0;
    while (first < top + 1 && place[static_cast<std::size_t>(first)] == 0) ++first;
    for (int i = first; i <= top + 1; ++i) text[n++] = static_cast<char>('0' + place[static_cast<std::size_t>(i)]);
    if (decimals > 0) {
        text[n++] = '.';
        for (int i = top + 2; i <= last; ++i) text[n++] = static_cast<char>('0' + place[static_cast<std::size_t>(i)]);
    }
    ShortString<255> out;
    std::size_t length = 0;
    // Blanks go in front only when the text is shorter than width; anything beyond 255 characters
    // is dropped.
    for (int pad = width - static_cast<int>(n); pad > 0 && length < out.chars.size(); --pad) out.chars[length++] = ' ';
    for (std::size_t i = 0; i < n && length < out.chars.size(); ++i) out.chars[length++] = text[i];
    out.length = static_cast<std::uint8_t>(length);
    return out;
}

}  // namespace real
