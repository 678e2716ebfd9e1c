// Arithmetic on the 40-bit real. Every result is built exactly as an integer times a power of two
// and then rounded once, so the rounding is exactly "nearest, halfway away from zero".
#include "base/real.hpp"

#include <bit>

namespace real {
namespace {

constexpr std::uint64_t top_bit = std::uint64_t{1} << (significand_bits - 1);

int highest_bit(u128 n) {
    int p = -1;
    while (n != 0) {
        n >>= 1;
        ++p;
    }
    return p;
}

// The real nearest to n * 2^x. A quotient also stands for its dropped remainder: that changes no
// rounding, since with at least one bit shifted out "rest >= half" already decides it.
Real round_to_real(bool negative, u128 n, int x) {
    if (n == 0) return Real{};
    const int p = highest_bit(n);
    std::uint64_t kept = 0;
    if (p > significand_bits - 1) {
        const int shift = p - (significand_bits - 1);
        kept = static_cast<std::uint64_t>(n >> shift);
        const u128 rest = n & ((u128{1} << shift) - 1);
        const u128 half = u128{1} << (shift - 1);
        // Exactly halfway goes away from zero, which for the magnitude is up.
        if (rest >= half) ++kept;
        x += shift;
        if (kept == (top_bit << 1)) {
            kept >>= 1;
            ++x;
        }
    } else {
        kept = static_cast<std::uint64_t>(n) << ((significand_bits - 1) - p);
        x -= (significand_bits - 1) - p;
    }
    const int e = x + exponent_bias;
    if (e <= 0) return Real{};
    if (e > 255) return Real{negative, 255, (top_bit << 1) - 1};
    return Real{negative, static_cast<std::uint8_t>(e), kept};
}

}  // namespace

Real from_int(std::int32_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint64_t>(value);
    return round_to_real(negative, magnitude, 0);
}

// The two conversions take the double apart and put it together by its bits, rather than with
// the maths library, which the program would otherwise load for these alone.
Real from_double(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) return Real{};  // infinite or not a number
    // A double is (2^52 + fraction) * 2^(biased - 1075), or fraction * 2^-1074 below the normal range.
    if (biased == 0) return round_to_real(negative, fraction, -1074);
    return round_to_real(negative, fraction | (std::uint64_t{1} << 52), biased - 1075);
}

double to_double(Real value) {
    if (value.exponent == 0) return 0.0;
    // 2^(e - 168) lies well inside the doubles' normal range, and scaling by it is exact.
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(value.exponent - exponent_bias + 1023) << 52);
    const double magnitude = static_cast<double>(value.significand) * scale;
    return value.negative ? -magnitude : magnitude;
}

Real multiply(Real a, Real b) {
    if (a.exponent == 0 || b.exponent == 0) return Real{};
    const u128 n = static_cast<u128>(a.significand) * b.significand;
    return round_to_real(a.negative != b.negative, n, (a.exponent - exponent_bias) + (b.exponent - exponent_bias));
}

Real divide(Real a, Real b) {
    // The divisor is never zero where the program divides; should it be, the quotient is the
    // largest magnitude, as an overflow is.
    if (b.exponent == 0) return Real{a.negative != b.negative, 255, (top_bit << 1) - 1};
    if (a.exponent == 0) return Real{};
    constexpr int extra = 64;  // quotient bits beyond the significand's, ample for one rounding
    const u128 numerator = static_cast<u128>(a.significand) << extra;
    const u128 quotient = numerator / b.significand;
    return round_to_real(a.negative != b.negative, quotient, a.exponent - b.exponent - extra);
}

int compare(Real a, Real b) {
    const bool a_zero = a.exponent == 0;
    const bool b_zero = b.exponent == 0;
    if (a_zero && b_zero) return 0;
    const bool a_negative = !a_zero && a.negative;
    const bool b_negative = !b_zero && b.negative;
    if (a_negative != b_negative) return a_negative ? -1 : 1;
    int magnitude = 0;
    if (a_zero) {
        magnitude = -1;
    } else if (b_zero) {
        magnitude = 1;
    } else if (a.exponent != b.exponent) {
        magnitude = a.exponent < b.exponent ? -1 : 1;
    } else if (a.significand != b.significand) {
        magnitude = a.significand < b.significand ? -1 : 1;
    }
    return a_negative ? -magnitude : magnitude;
}

Real power_of_ten(int n) {
    u128 p = 1;
    for (int i = 0; i < n && i < 38; ++i) p *= 10;
    return round_to_real(false, p, 0);
}

int decimal_exponent_estimate(Real value) {
    const int numerator = (value.exponent - 128) * 77 + 5;
    // floor division, also for negative numerators
    return numerator >= 0 ? numerator / 256 : -((-numerator + 255) / 256);
}

}  // namespace real
