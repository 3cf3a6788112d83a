/*
 * Checks the conversions from double to integer, and the helpers around them, against exact
 * expected values. Round takes ties to even, and RoundToInt, Trunc, Ceil and Floor clamp to their
 * integer range and turn NaN into 0. Int and Frac, MulDiv, SaturateToInt32 and the NaN and
 * infinity checks are covered as well. Round is also compared with std::nearbyint over many
 * generated values under each floating-point rounding mode, to show that its result does not
 * depend on the mode in force. Tests that change the mode put the saved one back after each mode.
 */
#include "platform/rtl/Numeric.h"
#include "tests/platform/rtl/NotFinite.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// One row of a double-to-int64 table; the name goes to SCOPED_TRACE so that a failing row can be
// told apart.
struct DoubleToInt64Case {
    const char* name;
    double value;
    int64_t expected;
};

TEST(Numeric, RoundTakesHalvesToEven)
{
    // The row for the largest double below a half catches rounding by adding 0.5 and flooring,
    // since 0.49999999999999994 + 0.5 rounds to 1.0. The 2^52 + 1 row does the same, as adding 0.5
    // there rounds up to 2^52 + 2. 0x1.fffffffffffffp62 is 2^63 - 1024, which fits, while 2^63
    // itself is one above INT64_MAX and saturates; -2^63 is exactly INT64_MIN.
    const DoubleToInt64Case cases[] = {
        {"2.5 goes down to even", 2.5, 2},
        {"3.5 goes up to even", 3.5, 4},
        {"-2.5 goes to even", -2.5, -2},
        {"-3.5 goes to even", -3.5, -4},
        {"0.5 goes to zero", 0.5, 0},
        {"1.5 goes to two", 1.5, 2},
        {"just above a half", 2.5000000000000004, 3},
        {"just below a half", 2.4999999999999996, 2},
        {"70*0.01*35 is a hair above 24.5", 70 * 0.01 * 35, 25},
        {"negative zero", -0.0, 0},
        {"negative fraction", -0.4, 0},
        {"-0.6", -0.6, -1},
        {"largest double below a half", 0.49999999999999994, 0},
        {"2^52 + 0.5 is not representable, 2^52 + 1 is", 4503599627370497.0, 4503599627370497},
        {"NaN", kNan, 0},
        {"1e300 saturates", 1e300, INT64_MAX},
        {"-1e300 saturates", -1e300, INT64_MIN},
        {"+Inf saturates", kInf, INT64_MAX},
        {"-Inf saturates", -kInf, INT64_MIN},
        {"2^63 saturates", 0x1p63, INT64_MAX},
        {"-2^63 is exact", -0x1p63, INT64_MIN},
        {"largest double below 2^63", 0x1.fffffffffffffp62, 9223372036854774784},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Round(c.value), c.expected);
    }
}

TEST(Numeric, RoundIgnoresAForeignRoundingMode)
{
    const int saved = std::fegetround();
    const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (const int mode : modes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        // Volatile keeps the compiler from evaluating Round on these constants at build time under
        // the default mode, so the call really runs under the mode just set.
        volatile double half = 2.5;
        volatile double above = 2.6;
        volatile double negative = -3.5;
        volatile double below = -2.4;
        EXPECT_EQ(Round(half), 2);
        EXPECT_EQ(Round(above), 3);
        EXPECT_EQ(Round(negative), -4);
        EXPECT_EQ(Round(below), -2);
        std::fesetround(saved);
    }
}

TEST(Numeric, RoundAgreesWithTheHardwareRoundingToNearestEven)
{
    // Random values of every size, the halves around them and the doubles
    // next to them: Round gives what nearbyint gives in the default mode,
    // and the same in every other mode.
    std::vector<double> values;
    // A fixed state for a xorshift generator, so every run checks the same values; the state must
    // be nonzero, since a zero state would give only zeros.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // next() % 70 gives 0 to 69, so exponents run from -10 to 59.
        const int exponent = static_cast<int>(next() % 70) - 10;
        // next() >> 11 keeps 53 bits, and times 2^-53 that is a fraction in [0, 1) with a full
        // mantissa. Scaled by 2^exponent, the magnitudes stay below 2^59, well inside int64, so
        // nearbyint's result converts exactly.
        const double magnitude = std::ldexp(static_cast<double>(next() >> 11) * 0x1p-53, exponent);
        const double value = (next() & 1) ? -magnitude : magnitude;
        // The tie point next to value: 3.7 gives 3 + 0.5 = 3.5, and -3.7 gives -3.5. Once the
        // spacing of doubles exceeds 0.5, the sum rounds to a nearby double instead.
        const double half = std::trunc(value) + (value < 0 ? -0.5 : 0.5);
        // nextafter toward 0.0 gives the neighbour just inside the tie; toward 2 * half, which has
        // the same sign and a larger magnitude, it gives the neighbour just outside.
        for (const double v : {value, half, std::nextafter(half, 0.0), std::nextafter(half, 2 * half)})
            values.push_back(v);
    }
    // Hand-picked values at 2^52 and 2^53, where the spacing of doubles reaches 1 and then 2.
    for (const double v : {0.0, -0.0, 0x1p52, -0x1p52, 0x1p52 - 0.5, -0x1p52 + 0.5, 0x1p52 - 1.5, 0x1p53 + 2})
        values.push_back(v);
    std::vector<std::int64_t> expected;
    expected.reserve(values.size());
    // The expected values come from nearbyint before any mode is changed, so they are the
    // ties-to-even results of the default round-to-nearest mode.
    for (const double v : values)
        expected.push_back(static_cast<std::int64_t>(std::nearbyint(v)));
    const int saved = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            volatile double v = values[i];
            // Only the first five mismatches of each mode are reported, printed as hexadecimal
            // floats so that the exact value can be reproduced. The post-increment counts every
            // mismatch but reports only while the count was 0 to 4.
            if (Round(v) != expected[i] && wrong++ < 5)
                ADD_FAILURE() << std::hexfloat << values[i];
        }
        std::fesetround(saved);
    }
}

TEST(Numeric, RoundToIntSaturatesAt32Bits)
{
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(-7.5), -8);
    EXPECT_EQ(RoundToInt(3e9), INT32_MAX);
    EXPECT_EQ(RoundToInt(-3e9), INT32_MIN);
    // 2147483647.4 and -2147483648.4 round to exactly INT32_MAX and INT32_MIN, so these rows check
    // the edge values themselves rather than saturation.
    EXPECT_EQ(RoundToInt(2147483647.4), INT32_MAX);
    EXPECT_EQ(RoundToInt(-2147483648.4), INT32_MIN);
    EXPECT_EQ(RoundToInt(kNan), 0);
}

TEST(Numeric, TruncGoesTowardZeroAndSaturates)
{
    // The literal 9007199254740993.0 is 2^53 + 1, which a double cannot hold; it is stored as
    // 2^53, so Trunc sees 9007199254740992.
    const DoubleToInt64Case cases[] = {
        {"positive", 2.9, 2},
        {"negative", -2.9, -2},
        {"below one", 0.999, 0},
        {"above minus one", -0.999, 0},
        {"NaN", kNan, 0},
        {"+Inf", kInf, INT64_MAX},
        {"-Inf", -kInf, INT64_MIN},
        {"huge", 1e19, INT64_MAX},
        {"-huge", -1e19, INT64_MIN},
        {"exact large integer", 9007199254740993.0, 9007199254740992},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trunc(c.value), c.expected);
    }
}

TEST(Numeric, CeilAndFloorWorkInDoubleAndSaturate)
{
    EXPECT_EQ(Ceil(1.0000001), 2);
    EXPECT_EQ(Ceil(-1.9), -1);
    EXPECT_EQ(Ceil(3.0), 3);
    EXPECT_EQ(Floor(1.9), 1);
    EXPECT_EQ(Floor(-1.1), -2);
    EXPECT_EQ(Floor(-3.0), -3);
    // What a 32-bit result could not hold: an axis range over a tiny step.
    EXPECT_EQ(Ceil(100.0 / 1e-8), 10000000000);
    EXPECT_EQ(Floor(-100.0 / 1e-8), -10000000000);
    EXPECT_EQ(Ceil(1e300), INT64_MAX);
    EXPECT_EQ(Floor(-1e300), INT64_MIN);
    EXPECT_EQ(Ceil(kNan), 0);
    EXPECT_EQ(Floor(kNan), 0);
    // Ceil returns a 64-bit value, and SaturateToInt32 is how a caller clamps it to 32 bits, here
    // 10000000000 to INT32_MAX.
    EXPECT_EQ(SaturateToInt32(Ceil(100.0 / 1e-8)), INT32_MAX);
}

// Frac keeps the sign of its argument, so Int(x) + Frac(x) gives x back. Every double as large as
// 1e300 is an integer, hence Frac gives 0; for infinity, Int stays infinite while Frac is NaN.
TEST(Numeric, IntAndFracSplitTowardZero)
{
    EXPECT_EQ(Int(2.75), 2.0);
    EXPECT_EQ(Int(-2.75), -2.0);
    EXPECT_EQ(Frac(2.75), 0.75);
    EXPECT_EQ(Frac(-2.75), -0.75);
    EXPECT_EQ(Int(1e300), 1e300);
    EXPECT_EQ(Frac(1e300), 0.0);
    EXPECT_TRUE(std::isnan(Int(kNan)));
    EXPECT_TRUE(std::isnan(Frac(kNan)));
    EXPECT_TRUE(std::isnan(Frac(kInf)));
    EXPECT_EQ(Int(kInf), kInf);
}

// MulDiv gives -1 when the divisor is 0 or the rounded result leaves the 32-bit range. Worked: 8 *
// 96 / 72 = 768 / 72 = 10.67, which rounds to 11, and -3 / 2 = -1.5 rounds to -2. 100000 * 100000
// = 10^10 needs more than 32 bits before it is divided back down to 10000, and INT32_MIN *
// INT32_MIN = 2^62, which over INT32_MAX is far above INT32_MAX.
TEST(Numeric, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        const char* name;
        int32_t a, b, c;
        int32_t expected;
    };
    const Case cases[] = {
        {"font height 8pt at 96 ppi is 10.67", 8, 96, 72, 11},
        {"positive half", 3, 1, 2, 2},
        {"negative half", -3, 1, 2, -2},
        {"negative divisor half", 3, 1, -2, -2},
        {"two negatives half", -3, 1, -2, 2},
        {"below half", 4, 1, 3, 1},
        {"above half", 5, 1, 3, 2},
        {"negative above half", -5, 1, 3, -2},
        {"exact", 10, 10, 5, 20},
        {"zero product", 0, 5, -7, 0},
        {"division by zero", 1, 1, 0, -1},
        {"zero by zero", 0, 0, 0, -1},
        {"product exceeds 32 bits, result fits", 100000, 100000, 1000000, 10000},
        {"overflow", INT32_MAX, 2, 1, -1},
        {"negative overflow", INT32_MIN, 2, 1, -1},
        {"INT32_MIN fits", INT32_MIN, 1, 1, INT32_MIN},
        {"-INT32_MIN does not fit", INT32_MIN, -1, 1, -1},
        {"INT32_MIN divisor", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {"largest product", INT32_MIN, INT32_MIN, INT32_MAX, -1},
        {"rounds up to INT32_MAX", INT32_MAX, 2, 2, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST(Numeric, SaturateToInt32Clamps)
{
    EXPECT_EQ(SaturateToInt32(int64_t{1} << 40), INT32_MAX);
    EXPECT_EQ(SaturateToInt32(-(int64_t{1} << 40)), INT32_MIN);
    EXPECT_EQ(SaturateToInt32(-5), -5);
    EXPECT_EQ(SaturateToInt32(INT32_MIN), INT32_MIN);
    // The static_assert shows that SaturateToInt32 can be evaluated at compile time.
    static_assert(SaturateToInt32(INT64_MAX) == INT32_MAX);
}

TEST(Numeric, ClassifiesNanAndInfinity)
{
    EXPECT_TRUE(IsNan(kNan));
    EXPECT_FALSE(IsNan(kInf));
    EXPECT_TRUE(IsInfinite(-kInf));
    // 1e308 is finite, below the largest double, and a NaN counts as neither a number nor an
    // infinity here.
    EXPECT_FALSE(IsInfinite(1e308));
    EXPECT_FALSE(IsInfinite(kNan));
}

}  // namespace
