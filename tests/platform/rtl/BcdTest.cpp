/*
 * Checks the packed decimal record TBcd and its conversions: text in both directions, comparison,
 * rescaling with NormalizeBcd, double and Currency conversion, integers, and the precision, scale
 * and sign queries. Record builds records by hand, so tests can compare StrToBcd's bytes with a
 * known layout. It can also feed forms the parser would not produce, such as leading zeros, a
 * scale above the precision or bad nibbles. SameBytes compares whole records, which also checks
 * that failing calls leave their output untouched. Text conversion follows the global format
 * settings unless settings are passed in.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace {

// 64 digits, the most a record holds according to these tests. Prefixes and suffixes of it build
// the length edge cases.
const std::string k64Digits = "1234567890123456789012345678901234567890123456789012345678901234";

// A record written digit by digit, as another component might hand it over.
TBcd Record(std::string_view digits, int scale, bool negative = false)
{
    // Digits are ORed in below, so each Fraction byte has to start at zero.
    TBcd bcd;
    bcd.Precision = static_cast<uint8_t>(digits.size());
    // Precision is the digit count. The sign is bit 0x80 of SignSpecialPlaces and the scale sits
    // in its low bits, so ("12345", 3, true) gives 0x83.
    bcd.SignSpecialPlaces = static_cast<uint8_t>(scale | (negative ? 0x80 : 0));
    for (size_t i = 0; i < digits.size(); ++i) {
        const auto digit = static_cast<uint8_t>(digits[i] - '0');
        // Digit i goes to byte i/2, with even positions in the high nibble: "12345" becomes 0x12
        // 0x34 0x50.
        bcd.Fraction[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? digit << 4 : digit);
    }
    return bcd;
}

bool SameBytes(const TBcd& a, const TBcd& b)
{
    // Compares the raw record, including any bytes past Precision.
    return std::memcmp(&a, &b, sizeof(TBcd)) == 0;
}

TEST(Bcd, RecordLayoutIsPackedNibblesHighFirst)
{
    const TBcd bcd = StrToBcd("-12.345");
    EXPECT_EQ(bcd.Precision, 5);
    EXPECT_EQ(bcd.SignSpecialPlaces, 0x83);
    EXPECT_EQ(bcd.Fraction[0], 0x12);
    EXPECT_EQ(bcd.Fraction[1], 0x34);
    EXPECT_EQ(bcd.Fraction[2], 0x50);
    for (int i = 3; i < 32; ++i)
        EXPECT_EQ(bcd.Fraction[i], 0) << i;
    EXPECT_TRUE(SameBytes(bcd, Record("12345", 3, true)));
    // Fraction starts right after the two one-byte header fields.
    EXPECT_EQ(offsetof(TBcd, Fraction), 2u);
}

TEST(Bcd, TextRoundTrips)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
        int precision;
        int scale;
    };
    // Precision counts from the first significant digit to the last decimal, and trailing zeros
    // keep the scale: "007.50" gives precision 3, scale 2 and shows as "7.5". Trailing zeros are
    // dropped only when there would be more than 64 digits, so "1." plus 70 zeros keeps 63
    // decimals, 64 digits in all.
    const Case cases[] = {
        {"zero", "0", "0", 1, 0},
        {"negative zero", "-0", "0", 1, 0},
        {"negative zero with decimals", "-0.00", "0", 2, 2},
        {"leading and trailing zeros", "007.50", "7.5", 3, 2},
        {"trailing zero keeps the scale", "1.50", "1.5", 3, 2},
        {"negative", "-12.345", "-12.345", 5, 3},
        {"point first", ".5", "0.5", 1, 1},
        {"point last", "5.", "5", 1, 0},
        {"zeros after the point", "0.05", "0.05", 2, 2},
        {"blanks around", "  42  ", "42", 2, 0},
        {"plus sign", "+3", "3", 1, 0},
        {"64 digits", k64Digits, k64Digits, 64, 0},
        {"64 negative digits with decimals", "-" + k64Digits.substr(0, 4) + "." + k64Digits.substr(4),
         "-" + k64Digits.substr(0, 4) + "." + k64Digits.substr(4), 64, 60},
        {"63 decimals", "0." + k64Digits.substr(1), "0." + k64Digits.substr(1), 63, 63},
        {"leading zeros do not count", std::string(100, '0') + "1", "1", 1, 0},
        {"trailing zeros give way to fit", "1." + std::string(70, '0'), "1", 64, 63},
        {"trailing zeros give way past 64 digits", k64Digits + ".000", k64Digits, 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBcd bcd;
        ASSERT_TRUE(TryStrToBcd(c.text, bcd));
        EXPECT_EQ(BcdToStr(bcd), c.expected);
        EXPECT_EQ(bcd.Precision, c.precision);
        EXPECT_EQ(BcdScale(bcd), c.scale);
        // Only negative text gives a negative record, so every form of negative zero counts as
        // non-negative.
        EXPECT_FALSE(IsBcdNegative(bcd) && c.expected[0] != '-');
        // The canonical text reads back to an equal value.
        EXPECT_EQ(BcdCompare(StrToBcd(BcdToStr(bcd)), bcd), 0);
    }
}

TEST(Bcd, RejectsBadTextWithTheSystemsMessage)
{
    // The last four have 65 integer digits, 64 decimals, 65 significant digits, and a nonzero
    // digit at the 64th decimal. None of these can shed zeros to fit, so all are refused.
    const std::string bad[] = {
        "",
        " ",
        "-",
        ".",
        "1.2.3",
        "1e5",
        "abc",
        "1,5",
        "--1",
        "- 1",
        "1 000",
        "0x1F",
        k64Digits + "5",
        "0." + k64Digits,
        "1" + k64Digits.substr(1) + ".5",
        "0." + std::string(63, '0') + "1",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        TBcd bcd = IntegerToBcd(7);
        // Kept so the check below proves that a refused text leaves bcd exactly as it was.
        const TBcd before = bcd;
        EXPECT_FALSE(TryStrToBcd(text, bcd));
        EXPECT_TRUE(SameBytes(bcd, before));
        try {
            (void)StrToBcd(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid BCD value");
        }
    }
}

TEST(Bcd, TextUsesTheDecimalSeparatorOfTheSettings)
{
    // ScopedFormatSettings puts the global settings back when the test ends, so the ',' separator
    // does not reach other tests.
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(BcdToStr(StrToBcd("1,5")), "1,5");
    TBcd bcd;
    // With ',' as the separator, '.' is no longer accepted.
    EXPECT_FALSE(TryStrToBcd("1.5", bcd));
    // Locale-free text, as for SQL.
    const TFormatSettings invariant;
    ASSERT_TRUE(TryStrToBcd("-2.25", bcd, invariant));
    EXPECT_EQ(BcdToStr(bcd, invariant), "-2.25");
    // Read with the invariant settings but written with the global ones, so it shows a comma.
    EXPECT_EQ(BcdToStr(StrToBcd("3.5", invariant)), "3,5");
}

TEST(Bcd, CompareIsNumericAcrossRepresentations)
{
    struct Case {
        const char* name;
        TBcd a;
        TBcd b;
        int expected;
    };
    TBcd special = Record("123", 0);
    // Setting bit 0x40 makes the record compare equal to zero whatever its digits say.
    special.SignSpecialPlaces |= 0x40;
    // Every pair is also compared in reverse below, and the reverse must give the negated result.
    const Case cases[] = {
        {"trailing zeros", StrToBcd("1.5"), StrToBcd("1.50"), 0},
        {"leading zeros in the record", StrToBcd("1.5"), Record("0015000", 4), 0},
        {"zero and negative zero", StrToBcd("0"), Record("000", 2, true), 0},
        {"sign first", StrToBcd("-1"), StrToBcd("1"), -1},
        {"sign first, reversed", StrToBcd("1"), StrToBcd("-100"), 1},
        {"order of magnitude", StrToBcd("0.05"), StrToBcd("0.5"), -1},
        {"more integer digits", StrToBcd("10"), StrToBcd("9.99"), 1},
        {"negative magnitudes reverse", StrToBcd("-10"), StrToBcd("-9.99"), -1},
        {"zero below positive", StrToBcd("0"), StrToBcd("0.0001"), -1},
        {"negative below zero", StrToBcd("-0.0001"), StrToBcd("0"), -1},
        {"longer fraction", StrToBcd("123.456"), StrToBcd("123.4561"), -1},
        {"longer fraction, negative", StrToBcd("-123.456"), StrToBcd("-123.4561"), 1},
        {"scale above precision", Record("5", 3), StrToBcd("0.005"), 0},
        {"scale above precision, smaller", Record("5", 4), StrToBcd("0.005"), -1},
        {"empty record is zero", TBcd{}, StrToBcd("-0.000"), 0},
        {"special record is zero", special, StrToBcd("0"), 0},
        {"64 digits", StrToBcd(k64Digits), StrToBcd("1" + k64Digits.substr(1, 62) + "5"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BcdCompare(c.a, c.b), c.expected);
        EXPECT_EQ(BcdCompare(c.b, c.a), -c.expected);
    }
}

TEST(Bcd, BadDigitsRaise)
{
    TBcd bad = Record("12", 0);
    // The nibble 0xA is not a decimal digit. Every reader must raise EConvertError, and
    // NormalizeBcd must fail without touching out.
    bad.Fraction[0] = 0x1A;
    EXPECT_THROW((void)BcdCompare(bad, TBcd{}), EConvertError);
    EXPECT_THROW((void)BcdToStr(bad), EConvertError);
    EXPECT_THROW((void)BcdToDouble(bad), EConvertError);
    EXPECT_THROW((void)BcdToCurr(bad), EConvertError);
    TBcd out = IntegerToBcd(5);
    EXPECT_FALSE(NormalizeBcd(bad, out, 10, 2));
    EXPECT_EQ(BcdToStr(out), "5");
    // Digits past Precision are not read.
    TBcd tail = Record("12", 0);
    // Byte 5 lies past the two digits that Precision covers, so its nibbles never take part.
    tail.Fraction[5] = 0xFF;
    EXPECT_EQ(BcdToStr(tail), "12");
}

TEST(Bcd, NormalizeRescalesAndRoundsHalfAwayFromZero)
{
    struct Case {
        const char* name;
        const char* in;
        int precision;
        int places;
        const char* expected;  // nullptr: does not fit
    };
    // Rounding works on the magnitude and goes up when the first dropped digit is 5 or more, so
    // negatives move away from zero. For example, 999.95 at 1 place becomes 1000.0: 4 integer
    // digits plus 1 decimal fit in 5 digits but not in 4. Precision must be 1 to 64, and places
    // from 0 to below 64, no more than the precision.
    const Case cases[] = {
        {"rounds up at the half", "12.345", 10, 2, "12.35"},
        {"negative rounds away", "-12.345", 10, 2, "-12.35"},
        {"rounds down", "12.344", 10, 2, "12.34"},
        {"adds decimals", "1.5", 5, 4, "1.5"},
        {"carry adds an integer digit that still fits", "999.95", 5, 1, "1000"},
        {"carry adds an integer digit that does not fit", "999.95", 4, 1, nullptr},
        {"rounds to zero", "0.004", 3, 2, "0"},
        {"negative rounds to zero", "-0.004", 3, 2, "0"},
        {"integer fits exactly", "123", 3, 0, "123"},
        {"integer too long", "123", 3, 1, nullptr},
        {"64 digits", k64Digits.c_str(), 64, 0, k64Digits.c_str()},
        {"drops all decimals", "2.5", 1, 0, "3"},
        {"precision 0", "1", 0, 0, nullptr},
        {"precision 65", "1", 65, 0, nullptr},
        {"negative places", "1", 5, -1, nullptr},
        {"places above precision", "1", 2, 3, nullptr},
        {"places 64", "1", 64, 64, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBcd in = StrToBcd(c.in);
        TBcd out = IntegerToBcd(77);
        const bool fits = NormalizeBcd(in, out, c.precision, c.places);
        if (c.expected == nullptr) {
            EXPECT_FALSE(fits);
            // A result that does not fit leaves out at its earlier 77.
            EXPECT_EQ(BcdToStr(out), "77");
            continue;
        }
        ASSERT_TRUE(fits);
        EXPECT_EQ(BcdToStr(out), c.expected);
        EXPECT_EQ(out.Precision, c.precision);
        // The scale is the requested places even when BcdToStr drops trailing zeros, so "1.5" at 4
        // places shows "1.5" with scale 4.
        EXPECT_EQ(BcdScale(out), c.places);
        EXPECT_FALSE(IsBcdNegative(out) && c.expected[0] != '-');
        // The sign bit is cleared when rounding reaches zero, so -0.004 at 2 places has no sign.
        EXPECT_EQ((out.SignSpecialPlaces & 0x80) != 0, c.expected[0] == '-');
    }
}

TEST(Bcd, NormalizeWritesRightAlignedDigitsAndMayWorkInPlace)
{
    TBcd bcd = StrToBcd("-12.345");
    // Input and output are the same record. -12.345 at 6 digits and 2 places rounds to 12.35 and
    // pads the four integer places with zeros, giving the digits 001235, scale 2 and the sign set.
    ASSERT_TRUE(NormalizeBcd(bcd, bcd, 6, 2));
    EXPECT_TRUE(SameBytes(bcd, Record("001235", 2, true)));
}

TEST(Bcd, ToAndFromDouble)
{
    EXPECT_EQ(BcdToDouble(StrToBcd("0.1")), 0.1);
    EXPECT_EQ(BcdToDouble(StrToBcd("-12.5")), -12.5);
    EXPECT_EQ(BcdToDouble(StrToBcd("0")), 0.0);
    // A scale of 3 above the single digit's precision means 0.005.
    EXPECT_EQ(BcdToDouble(Record("5", 3)), 0.005);
    // 64 digits are more than a double holds, so the nearest double is expected.
    EXPECT_EQ(BcdToDouble(StrToBcd(k64Digits)), 1.2345678901234568e63);
    EXPECT_EQ(BcdToDouble(StrToBcd("0.3333333333333333")), 0.3333333333333333);

    struct Case {
        const char* name;
        double value;
        std::string text;
        int scale;
    };
    // The digits expected are those that read back to the same double. Below 63 decimals values
    // are rounded there: 1.5e-63 becomes 2 at the 63rd decimal, and 5e-324 becomes 0 while keeping
    // scale 63.
    const Case cases[] = {
        {"tenth", 0.1, "0.1", 1},
        {"third", 1.0 / 3, "0.3333333333333333", 16},
        {"large", 1e20, "100000000000000000000", 0},
        {"negative", -2.5, "-2.5", 1},
        {"zero", 0.0, "0", 0},
        {"negative zero", -0.0, "0", 0},
        {"63 decimals", 1e-63, "0.000000000000000000000000000000000000000000000000000000000000001", 63},
        {"rounded at 63 decimals", 1.5e-63, "0.000000000000000000000000000000000000000000000000000000000000002", 63},
        {"below 63 decimals", 5e-324, "0", 63},
        {"64 integer digits", 9e63, "9" + std::string(63, '0'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBcd bcd = DoubleToBcd(c.value);
        EXPECT_EQ(BcdToStr(bcd), c.text);
        EXPECT_EQ(BcdScale(bcd), c.scale);
        EXPECT_FALSE(IsBcdNegative(bcd) && c.value >= 0);
    }
    // 1e64 needs 65 integer digits. NaN and infinity have no digits, and all of them raise "BCD
    // overflow".
    for (const double bad :
         {1e64, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        try {
            (void)DoubleToBcd(bad);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "BCD overflow");
        }
    }
}

TEST(Bcd, ToAndFromCurrency)
{
    // Currency keeps ten-thousandths in Raw. 12.34565 is 123456.5, a tie rounded to the even
    // 123456, and 12.34575 is 123457.5, rounded to 123458.
    EXPECT_EQ(BcdToCurr(StrToBcd("12.34565")).Raw(), 123456);  // half to even, down
    EXPECT_EQ(BcdToCurr(StrToBcd("12.34575")).Raw(), 123458);  // half to even, up
    EXPECT_EQ(BcdToCurr(StrToBcd("-1.5")).Raw(), -15000);
    // The lowest Currency value is exact. The same magnitude positive is one step above MaxValue,
    // so it raises.
    EXPECT_EQ(BcdToCurr(StrToBcd("-922337203685477.5808")), Currency::MinValue());
    EXPECT_THROW((void)BcdToCurr(StrToBcd("922337203685477.5808")), EConvertError);
    Currency value = Currency::FromInt(3);
    // The Try form answers false for a value out of range and leaves value as it was.
    EXPECT_FALSE(TryBcdToCurr(StrToBcd(k64Digits), value));
    EXPECT_EQ(value, Currency::FromInt(3));

    TBcd bcd = CurrToBcd(Currency::FromRaw(125000));
    EXPECT_EQ(BcdToStr(bcd), "12.5");
    // Without arguments the record has precision 32 and scale 4.
    EXPECT_EQ(bcd.Precision, 32);
    EXPECT_EQ(BcdScale(bcd), 4);
    bcd = CurrToBcd(Currency::FromRaw(-125000), 5, 2);
    // Precision 5 and 2 places turn -12.5 into the digits 01250 with the sign set.
    EXPECT_TRUE(SameBytes(bcd, Record("01250", 2, true)));
    EXPECT_EQ(BcdToStr(CurrToBcd(Currency::FromRaw(125), 32, 2)), "0.01");
    EXPECT_EQ(BcdToStr(CurrToBcd(Currency::MaxValue())), "922337203685477.5807");
    EXPECT_EQ(BcdToStr(CurrToBcd(Currency::MinValue())), "-922337203685477.5808");
    // 1000 at 2 places needs 6 digits, more than the 4 allowed.
    EXPECT_THROW((void)CurrToBcd(Currency::FromInt(1000), 4, 2), EConvertError);
    EXPECT_EQ(BcdToCurr(CurrToBcd(Currency::MinValue())), Currency::MinValue());
}

TEST(Bcd, IntegersAndQueries)
{
    EXPECT_TRUE(SameBytes(IntegerToBcd(0), Record("0", 0)));
    EXPECT_TRUE(SameBytes(IntegerToBcd(-42), Record("42", 0, true)));
    // The magnitude of INT64_MIN has no int64 negation, yet all 19 of its digits come out.
    EXPECT_EQ(BcdToStr(IntegerToBcd(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(IntegerToBcd(INT64_MIN).Precision, 19);

    struct Case {
        const char* text;
        int precision;
        int scale;
        bool negative;
    };
    const Case cases[] = {
        {"12.50", 4, 2, false}, {"0.05", 2, 2, false}, {"0", 1, 0, false},
        {"-0.00", 2, 2, false}, {"007", 1, 0, false},  {"-1", 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TBcd bcd = StrToBcd(c.text);
        // BcdPrecision skips leading zeros in the record but keeps at least the scale and at least
        // one digit: "-0.00" gives 2, "0" gives 1, and Record("0012", 0) gives 2.
        EXPECT_EQ(BcdPrecision(bcd), c.precision);
        EXPECT_EQ(BcdScale(bcd), c.scale);
        EXPECT_EQ(IsBcdNegative(bcd), c.negative);
    }
    EXPECT_EQ(BcdPrecision(Record("0012", 0)), 2);
    // A sign bit on digits that are all zero does not make the value negative.
    EXPECT_FALSE(IsBcdNegative(Record("000", 1, true)));
}

TEST(Bcd, RandomDigitStringsRoundTrip)
{
    // A small deterministic generator keeps this independent of Random().
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        // A linear congruential step. Dropping the low 8 bits avoids its short-period low bits.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 2000; ++round) {
        // At most 29 integer digits and 33 decimals, so every text fits in 64 digits and 63
        // decimals and StrToBcd must accept it.
        const int integerDigits = static_cast<int>(next(30));
        const int fractionDigits = static_cast<int>(next(34));
        std::string text = next(2) == 0 ? "-" : "";
        for (int i = 0; i < integerDigits; ++i)
            text.push_back(static_cast<char>('0' + next(10)));
        // With no integer digits a decimal part is forced, so the text is never empty or only a
        // sign.
        if (fractionDigits > 0 || integerDigits == 0) {
            text.push_back('.');
            for (int i = 0; i < std::max(fractionDigits, 1); ++i)
                text.push_back(static_cast<char>('0' + next(10)));
        }
        SCOPED_TRACE(text);
        const TBcd bcd = StrToBcd(text);
        const std::string canonical = BcdToStr(bcd);
        const TBcd again = StrToBcd(canonical);
        EXPECT_EQ(BcdCompare(bcd, again), 0);
        EXPECT_EQ(BcdToStr(again), canonical);
        EXPECT_EQ(canonical.find_first_of("eE"), std::string::npos);
        TBcd normalized;
        // Normalizing at 64 digits and the record's own scale must keep the value whenever it
        // reports a fit.
        if (NormalizeBcd(bcd, normalized, 64, BcdScale(bcd))) {
            EXPECT_EQ(BcdCompare(normalized, bcd), 0);
        }
    }
}

}  // namespace
