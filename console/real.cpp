// Arithmetic on the 40-bit real. Every result is built exactly as an integer times a power of two
// and then rounded once, so the rounding is exactly "nearest, halfway away from zero".
#include "console/real.hpp"

#include <cmath>

#include "console/console.hpp"

namespace real {
namespace {

__extension__ typedef unsigned __int128 u128;  // products of two 40-bit significands

constexpr int exponent_bias = 168;  // value = significand * 2^(e - 168), i.e. 1.f * 2^(e - 129)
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

Real from_double(double value) {
    if (value == 0.0 || !std::isfinite(value)) return Real{};
    int q = 0;
    const double m = std::frexp(std::fabs(value), &q);  // m in [0.5, 1)
    const auto n = static_cast<std::uint64_t>(std::ldexp(m, 53));
    return round_to_real(value < 0, n, q - 53);
}

double to_double(Real value) {
    if (value.exponent == 0) return 0.0;
    const double magnitude = std::ldexp(static_cast<double>(value.significand), value.exponent - exponent_bias);
    return value.negative ? -magnitude : magnitude;
}

Real multiply(Real a, Real b) {
    if (a.exponent == 0 || b.exponent == 0) return Real{};
    const u128 n = static_cast<u128>(a.significand) * b.significand;
    return round_to_real(a.negative != b.negative, n, (a.exponent - exponent_bias) + (b.exponent - exponent_bias));
}

Real divide(Real a, Real b) {
    if (b.exponent == 0) console::stop_with_error(200);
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
