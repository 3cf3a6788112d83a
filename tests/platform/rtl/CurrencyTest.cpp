/*
 * Currency holds a signed 64-bit count of ten-thousandths, so FromInt(-3) has raw -30000 and
 * FromRaw(1) is 0.0001. Tests cover conversion from doubles with halves rounded to even,
 * arithmetic that saturates at MinValue and MaxValue, division with halves to even and a throw on
 * zero, text output in short, fixed, grouped and exponent forms, and parsing that rounds halves to
 * even and rejects bad or out-of-range text with EConvertError. Text follows the decimal separator
 * of the global settings unless a TFormatSettings is passed.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(Currency, FromDoubleRoundsHalvesToEvenAtTheFourthDecimal)
{
    struct Case {
        const char* name;
        double value;
        int64_t raw;
    };
    // Each value times 10000 is exactly a half in double arithmetic.
    const Case cases[] = {
        {"2.5 ten-thousandths go down", 0.00025, 2},
        {"3.5 ten-thousandths go up", 0.00035, 4},
        {"0.12345", 0.12345, 1234},
        {"3.00015", 3.00015, 30002},
        {"negative half", -0.00025, -2},
        {"plain", 1.5, 15000},
        {"negative zero", -0.0, 0},
        {"NaN", kNan, 0},
        {"huge", 1e30, INT64_MAX},
        {"huge negative", -1e30, INT64_MIN},
    };
    // Scaled by 10000, 0.00025 is 2.5 and goes to the even 2, 0.00035 is 3.5 and goes to 4, and
    // 0.12345 is 1234.5 and stays 1234; NaN gives 0 and values beyond the range saturate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw);
    }
}

TEST(Currency, FromIntAndToDouble)
{
    EXPECT_EQ(Currency::FromInt(-3).Raw(), -30000);
    // INT64_MAX / 1000 times 10000 exceeds the raw range, so FromInt clamps to MaxValue instead of
    // wrapping.
    EXPECT_EQ(Currency::FromInt(INT64_MAX / 1000), Currency::MaxValue());
    EXPECT_EQ(Currency::FromInt(INT64_MIN / 1000), Currency::MinValue());
    EXPECT_EQ(Currency::FromRaw(15000).ToDouble(), 1.5);
    EXPECT_EQ(Currency::FromRaw(1).ToDouble(), 0.0001);
    EXPECT_EQ(Currency::FromRaw(-123456789).ToDouble(), -12345.6789);
}

TEST(Currency, ArithmeticSaturates)
{
    const Currency max = Currency::MaxValue();
    const Currency min = Currency::MinValue();
    const Currency one = Currency::FromInt(1);
    EXPECT_EQ((one + one).Raw(), 20000);
    EXPECT_EQ((one - Currency::FromInt(3)).Raw(), -20000);
    EXPECT_EQ(-one, Currency::FromInt(-1));
    EXPECT_EQ(max + one, max);
    EXPECT_EQ(min - one, min);
    EXPECT_EQ(min + (-one), min);
    EXPECT_EQ(max - (-one), max);
    // Negating MinValue would need 2^63, one past the largest raw value, so it saturates to
    // MaxValue.
    EXPECT_EQ(-min, max);
    // Multiplying by an integer scales the raw count: 12345 × 3 = 37035.
    EXPECT_EQ((Currency::FromRaw(12345) * 3).Raw(), 37035);
    EXPECT_EQ((-2 * Currency::FromRaw(12345)).Raw(), -24690);
    EXPECT_EQ(max * 2, max);
    EXPECT_EQ(max * -2, min);
    EXPECT_EQ(min * -1, max);
    Currency sum = one;
    sum += one;
    sum -= Currency::FromRaw(1);
    // 1 + 1 - 0.0001 is raw 20000 - 1 = 19999, so the compound operators change the value in
    // place.
    EXPECT_EQ(sum.Raw(), 19999);
}

TEST(Currency, DivisionRoundsHalvesToEven)
{
    struct Case {
        const char* name;
        int64_t raw;
        int64_t divisor;
        int64_t expected;
    };
    const Case cases[] = {
        {"2.5 goes down", 5, 2, 2},
        {"3.5 goes up", 7, 2, 4},
        {"-3.5", -7, 2, -4},
        {"-3.5 by negative", 7, -2, -4},
        {"below half", 10, 3, 3},
        {"above half", 20, 3, 7},
        {"exact", 30000, 3, 10000},
        {"smallest by -1 saturates", INT64_MIN, -1, INT64_MAX},
        {"smallest by 1", INT64_MIN, 1, INT64_MIN},
        {"largest by largest", INT64_MAX, INT64_MAX, 1},
    };
    // The raw count is divided and rounded halves to even: 5 / 2 = 2.5 becomes 2, 7 / 2 = 3.5
    // becomes 4, -7 / 2 = -3.5 becomes -4, and 20 / 3 ≈ 6.67 becomes 7; INT64_MIN / -1 overflows
    // and saturates to INT64_MAX.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((Currency::FromRaw(c.raw) / c.divisor).Raw(), c.expected);
    }
    // Division by zero throws EInvalidOperation rather than saturating.
    EXPECT_THROW((void)(Currency::FromInt(1) / 0), EInvalidOperation);
}

TEST(Currency, Compares)
{
    EXPECT_LT(Currency::FromRaw(-1), Currency());
    EXPECT_GT(Currency::FromInt(2), Currency::FromRaw(19999));
    EXPECT_EQ(Currency::FromInt(2), Currency::FromRaw(20000));
    EXPECT_NE(Currency::FromInt(2), Currency::FromRaw(20001));
}

struct ToTextCase {
    const char* name;
    int64_t raw;
    const char* expected;
};

TEST(CurrToStr, ShortestTextWithoutTrailingZeros)
{
    const ToTextCase cases[] = {
        {"zero", 0, "0"},
        {"half", 125000, "12.5"},
        {"negative whole", -30000, "-3"},
        {"smallest step", 1, "0.0001"},
        {"negative below one", -500, "-0.05"},
        {"all decimals", 12345678901, "1234567.8901"},
        {"largest", INT64_MAX, "922337203685477.5807"},
        {"smallest", INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CurrToStr writes only the digits needed: raw 125000 is 12.5000 and prints "12.5", and a
        // whole value prints no decimal point.
        EXPECT_EQ(CurrToStr(Currency::FromRaw(c.raw)), c.expected);
    }
}

TEST(CurrToStr, UsesTheDecimalSeparatorOfTheSettings)
{
    // ScopedFormatSettings puts the global settings back when the test ends, so the comma set here
    // reaches no other test.
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(CurrToStr(Currency::FromRaw(125000)), "12,5");
    // An explicit TFormatSettings{} overrides the global comma and gives the default point.
    EXPECT_EQ(CurrToStr(Currency::FromRaw(125000), TFormatSettings{}), "12.5");
    EXPECT_EQ(StrToCurr("12,5").Raw(), 125000);
    EXPECT_EQ(StrToCurr("12.5", TFormatSettings{}).Raw(), 125000);
    Currency value;
    // While the global separator is a comma, a point no longer parses and TryStrToCurr returns
    // false.
    EXPECT_FALSE(TryStrToCurr("12.5", value));
}

TEST(CurrToStrF, FixedDecimalsAndGrouping)
{
    struct Case {
        const char* name;
        int64_t raw;
        TFloatFormat format;
        int digits;
        const char* expected;
    };
    const Case cases[] = {
        {"pads", 125000, ffFixed, 2, "12.50"},
        {"groups", 12345678910, ffNumber, 2, "1,234,567.89"},
        {"half away from zero", 1250, ffFixed, 2, "0.13"},
        {"negative half away from zero", -1250, ffFixed, 2, "-0.13"},
        {"just below half", 1249, ffFixed, 2, "0.12"},
        {"rounds to zero without a minus", -1, ffFixed, 2, "0.00"},
        {"more decimals than held", 15000, ffFixed, 6, "1.500000"},
        {"no decimals", 25000, ffFixed, 0, "3"},
        {"largest grouped", INT64_MAX, ffNumber, 4, "922,337,203,685,477.5807"},
        {"smallest without decimals", INT64_MIN, ffFixed, 0, "-922337203685478"},
        {"general is the short form", 125000, ffGeneral, 2, "12.5"},
        {"exponent goes through the double", 12345000, ffExponent, 2, "1.23450000000000E+03"},
        {"digits clamped", 10000, ffFixed, -3, "1"},
    };
    // CurrToStrF rounds halves away from zero, unlike parsing: raw 1250 is 0.125 and becomes
    // "0.13", and raw -1 rounds to zero and loses its sign; INT64_MIN with no decimals becomes
    // -922337203685478. ffExponent converts through a double and prints 1234.5 as
    // 1.23450000000000E+03, and a negative digit count is clamped to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurrToStrF(Currency::FromRaw(c.raw), c.format, c.digits), c.expected);
    }
}

TEST(StrToCurr, ParsesAndRoundsHalvesToEven)
{
    struct Case {
        const char* name;
        const char* text;
        int64_t raw;
    };
    const Case cases[] = {
        {"decimal", "12.5", 125000},
        {"blanks and minus", "  -3 ", -30000},
        {"plus", "+0.0001", 1},
        {"half goes to even, up", "1.23455", 12346},
        {"half goes to even, down", "1.23445", 12344},
        {"above half", "1.234451", 12345},
        {"tiny half goes to zero", "0.00005", 0},
        {"1.5 steps go to 2", "0.00015", 2},
        {"negative 1.5 steps", "-0.00015", -2},
        {"largest", "922337203685477.5807", INT64_MAX},
        {"smallest", "-922337203685477.5808", INT64_MIN},
        {"largest with rounded-away digits", "922337203685477.58070000000001", INT64_MAX},
        {"exponent", "1E3", 10000000},
        {"negative exponent", "1.5e-2", 150},
        {"exponent with plus", "2.5E+1", 250000},
        {"long leading zeros", "0000000000000000000000001", 10000},
        {"far below the last decimal", "0.0000000000000000000000000009", 0},
        {"enormous negative exponent", "1e-1000000000", 0},
        {"zero with enormous exponent", "0e999999999", 0},
        {"point first", ".5", 5000},
        {"point last", "5.", 50000},
        {"negative zero", "-0", 0},
    };
    // Parsing rounds halves to even at the fourth decimal: "1.23455" is 12345.5 steps and becomes
    // 12346, "1.23445" becomes 12344, and "0.00005" is half a step and becomes 0. Exponents move
    // the point first, so "1.5e-2" is 0.015, raw 150; digits far below one step, and zero with a
    // huge exponent, give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Currency value;
        ASSERT_TRUE(TryStrToCurr(c.text, value));
        EXPECT_EQ(value.Raw(), c.raw);
        EXPECT_EQ(StrToCurr(c.text).Raw(), c.raw);
    }
}

TEST(StrToCurr, RejectsBadTextWithTheSystemsMessage)
{
    const char* bad[] = {
        "",
        " ",
        "-",
        ".",
        "1.2.3",
        "1,5",
        "12a",
        "1 000",
        "1E",
        "1E+",
        "0x10",
        "--1",
        "+-1",
        "1e5.5",
        "NaN",
        "INF",
        "922337203685477.5808",
        "-922337203685477.5809",
        "12345678901234567890",
        "1e100",
        "922337203685477.58075",
    };
    // Every rejected text must leave value at 7 and make StrToCurr throw EConvertError quoting it.
    // The range cases include "922337203685477.5808", one step past the largest value, and
    // "922337203685477.58075", whose half step rounds to the even ...5808 and so overflows too;
    // "1,5" fails because the default separator is a point.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Currency value = Currency::FromInt(7);
        EXPECT_FALSE(TryStrToCurr(text, value));
        EXPECT_EQ(value, Currency::FromInt(7));
        try {
            (void)StrToCurr(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
    // StrToCurrDef returns its default for bad text and the parsed value otherwise.
    EXPECT_EQ(StrToCurrDef("x", Currency::FromInt(9)), Currency::FromInt(9));
    EXPECT_EQ(StrToCurrDef("2", Currency::FromInt(9)), Currency::FromInt(2));
}

TEST(StrToCurr, ReadsBackWhatCurrToStrWrites)
{
    const int64_t raws[] = {0, 1, -1, 9999, 10000, -123456789, 5000000000, INT64_MAX, INT64_MIN, 4200};
    for (const int64_t raw : raws) {
        SCOPED_TRACE(raw);
        const Currency value = Currency::FromRaw(raw);
        // Reading back either text form must give the exact raw value, since four decimals hold
        // every step.
        EXPECT_EQ(StrToCurr(CurrToStr(value)), value);
        EXPECT_EQ(StrToCurr(CurrToStrF(value, ffFixed, 4)), value);
    }
}

}  // namespace
