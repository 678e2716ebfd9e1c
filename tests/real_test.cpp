// The 40-bit real and its fixed-point text: the viewer's percentages depend on both to the last
// state, so the sweep below covers every state the viewer can reach.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "base/real.hpp"
#include "base/real_format.hpp"

namespace {

using real::Real;

std::string text(Real value, int width = 3, int decimals = 0) {
    return std::string(
        real::format(value, static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals)).view());
}

TEST(Real, IntegersConvertExactly) {
    for (const int value : {0, 1, -1, 7, 100, 255, 32767, -32768, 2147483647}) {
        EXPECT_EQ(real::to_double(real::from_int(value)), static_cast<double>(value)) << value;
    }
    EXPECT_EQ(real::from_int(1).exponent, 129);
    EXPECT_EQ(real::from_int(1).significand, std::uint64_t{1} << 39);
}

TEST(Real, QuotientsRoundToFortyBitsHalfwayAwayFromZero) {
    // 1/7 = 1.001001...b * 2^-3: the bit after the 40th is 0, so it rounds down.
    EXPECT_EQ(real::divide(real::from_int(1), real::from_int(7)).significand, 0x9249249249ULL);
    // 1/3 = 1.0101...b * 2^-2: the bit after the 40th is 1, so it rounds up.
    EXPECT_EQ(real::divide(real::from_int(1), real::from_int(3)).significand, 0xAAAAAAAAABULL);
    // (2^40 + 1) / 2 is exactly halfway between two reals of 40 bits: away from zero.
    const Real big = real::divide(real::from_double(1099511627777.0), real::from_int(1));
    EXPECT_EQ(real::to_double(big), 1099511627778.0);
    const Real negative = real::divide(real::from_double(-1099511627777.0), real::from_int(1));
    EXPECT_EQ(real::to_double(negative), -1099511627778.0);
}

TEST(Real, ProductsAndComparisons) {
    EXPECT_EQ(real::to_double(real::multiply(real::from_int(-12), real::from_int(11))), -132.0);
    EXPECT_EQ(real::compare(real::from_int(3), real::from_int(4)), -1);
    EXPECT_EQ(real::compare(real::from_int(-3), real::from_int(-4)), 1);
    EXPECT_EQ(real::compare(real::from_int(0), real::from_int(-1)), 1);
    EXPECT_EQ(real::compare(real::from_int(100), real::from_int(100)), 0);
}

TEST(WriteReal, FixedPointTextOfTheWritersExamples) {
    const std::pair<double, const char*> cases[] = {
        // clang-format off
        {12.5, " 13"}, {10.5, " 10"}, {12.49, " 12"}, {0.5, "  1"}, {0.49, "  0"},
        {7.0, "  7"},  {100.0, "100"}, {0.0, "  0"},  {-5.0, " -5"},
        {99.5, " 99"},  // 99.5 / 100 rounds to a real just below 0.995, as 10.5 / 10 does
        // clang-format on
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(text(real::from_double(value)), expected) << value;
    }
}

TEST(WriteReal, DecimalsWidthAndCarries) {
    EXPECT_EQ(text(real::from_double(3.14159), 0, 2), "3.14");
    EXPECT_EQ(text(real::from_double(9.996), 0, 2), "10.00");
    EXPECT_EQ(text(real::from_double(0.05), 6, 1), "   0.1");
    EXPECT_EQ(text(real::from_double(-0.25), 0, 1), "-0.3");
    EXPECT_EQ(text(real::from_int(123456), 2, 0), "123456");  // a longer result is written whole
    EXPECT_EQ(text(real::from_int(1000000), 0, 0), "1000000");
}

// The viewer's percentage: (top + 16) / count * 100 in reals, at most 100, written as width 3.
std::string shown_percentage(int top, int count) {
    Real p = real::multiply(real::divide(real::from_int(top + 16), real::from_int(count)), real::from_int(100));
    if (real::compare(p, real::from_int(100)) > 0) p = real::from_int(100);
    return text(p);
}

TEST(WriteReal, EveryViewerStateShowsTheExactPercentageRoundedWithTheKnownExceptions) {
    std::set<std::pair<int, int>> shown_lower;  // (count, top) that round a half down
    for (const int top : {5,  7,  15,  17,  25,  31,  35,  41,  45,  51,  55,  61,  71,  73,  81,  83,  89,  91,
                          93, 97, 101, 103, 105, 111, 115, 123, 131, 133, 141, 147, 153, 157, 167, 173, 181, 183}) {
        shown_lower.insert({200, top});
    }
    for (const auto& state : {std::pair{40, 5}, {80, 26}, {120, 47}, {160, 68}, {240, 110}}) {
        shown_lower.insert(state);
    }
    ASSERT_EQ(shown_lower.size(), 41U);

    int halfway_states = 0;
    int lower_seen = 0;
    for (int count = 16; count <= 255; ++count) {
        for (int top = 0; top <= count - 16; ++top) {
            const int numerator = (top + 16) * 100;  // exact percentage = numerator / count
            int expected = numerator / count;
            const int twice_remainder = 2 * (numerator % count);
            const bool halfway = twice_remainder == count;
            if (twice_remainder > count || (halfway && !shown_lower.contains({count, top}))) ++expected;
            halfway_states += halfway ? 1 : 0;
            lower_seen += halfway && shown_lower.contains({count, top}) ? 1 : 0;
            char want[8];
            std::snprintf(want, sizeof want, "%3d", expected);
            ASSERT_EQ(shown_percentage(top, count), want) << top + 16 << " of " << count << " lines";
        }
    }
    EXPECT_EQ(halfway_states, 253);
    EXPECT_EQ(lower_seen, 41);
}

}  // namespace
