#pragma once
// The system's floating-point type: base 2, a 40-bit significand (39 stored bits and an implicit
// leading 1), an 8-bit biased exponent and a sign. Integers convert exactly; every product and
// quotient is rounded to the nearest real, a result exactly halfway going away from zero.
#include <cstdint>

namespace real {

struct Real {
    bool negative = false;
    std::uint8_t exponent = 0;      // e: the value is (significand / 2^39) * 2^(e - 129); 0 is zero
    std::uint64_t significand = 0;  // 40 bits with bit 39 set, or 0 for zero
};

inline constexpr int significand_bits = 40;
// value = significand * 2^(e - 168), i.e. 1.f * 2^(e - 129)
inline constexpr int exponent_bias = 168;

// Wide enough for the product of two significands and for every shifted one the writer forms.
__extension__ typedef unsigned __int128 u128;

Real from_int(std::int32_t value);
// Nearest real to a double (halfway away from zero); for tests and tools.
Real from_double(double value);
double to_double(Real value);

Real multiply(Real a, Real b);
// The divisor must not be zero: a caller that may meet one raises the runtime error itself
// (run_end/error_numbers.hpp); a zero divisor gives the largest magnitude.
Real divide(Real a, Real b);

// -1, 0 or 1, exactly.
int compare(Real a, Real b);

// 10^n (0 <= n <= 38) rounded once to the nearest real: the writer's stored powers.
Real power_of_ten(int n);

// The value's decimal exponent estimate from its binary exponent, as the writer uses it.
int decimal_exponent_estimate(Real value);

}  // namespace real
