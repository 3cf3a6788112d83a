/*
 * Table-driven checks of the pattern formatter FormatFloat, the fifteen-digit general form of
 * FloatToStr and the four styles of FloatToStrF. Each PatternCase pairs a pattern and a value with
 * the exact text expected. CheckPatterns runs a range of cases and tags each failure with the case
 * name. The rows pin down several behaviours: rounding of the exact binary value half away from
 * zero, placeholder and literal rules, scientific exponents, and positive, negative and zero
 * sections. They also cover non-finite values and separators taken from either the global or an
 * explicit TFormatSettings.
 */
#include "platform/rtl/FloatText.h"
#include "tests/platform/rtl/NotFinite.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of a pattern table. The name only labels the trace, and the expected text is compared
// byte for byte.
struct PatternCase {
    const char* name;
    const char* pattern;
    double value;
    const char* expected;
};

// Walks the half-open range [begin, end). EXPECT_EQ does not stop the test, so every row is
// checked even after a mismatch, and the pattern and value are printed next to it.
void CheckPatterns(const PatternCase* begin, const PatternCase* end)
{
    for (const PatternCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(FormatFloat(c->pattern, c->value), c->expected)
            << "pattern [" << c->pattern << "] value " << c->value;
    }
}

TEST(FormatFloat, PatternsTheProgramUses)
{
    // These are the patterns the program itself passes. 12.345 is not a true tie: its double lies
    // a hair above the half, so it rounds up. 2.25 is stored exactly and is a real tie, which goes
    // away from zero to 2.3. With "#" as the only integer placeholder, zero prints no integer
    // digit at all, hence ".0 x10 E+0".
    const PatternCase cases[] = {
        {"legend default", "#,##0.###", 1234.5678, "1,234.568"},
        {"legend default, zero", "#,##0.###", 0, "0"},
        {"legend default, negative", "#,##0.###", -1234.5, "-1,234.5"},
        {"legend default, millions", "#,##0.###", 1234567, "1,234,567"},
        {"legend default, below one", "#,##0.###", 0.25, "0.25"},
        {"percent, not a tie", "##0.## %", 12.3456, "12.35 %"},
        {"percent, 12.345 is held a hair above the half", "##0.## %", 12.345, "12.35 %"},
        {"percent is not scaled", "##0.## %", 0.5, "0.5 %"},
        {"percent, whole", "##0.## %", 100, "100 %"},
        {"percent, more digits than placeholders", "##0.## %", 12345.6, "12345.6 %"},
        {"scientific with literal", "#.0 \"x10\" E+0", 1234.5, "1.2 x10 E+3"},
        {"scientific with literal, small", "#.0 \"x10\" E+0", 0.00015, "1.5 x10 E-4"},
        {"scientific with literal, zero", "#.0 \"x10\" E+0", 0, ".0 x10 E+0"},
        {"edit mask 0", "0", 3.7, "4"},
        {"edit mask 0.00, new edit", "0.00", 0, "0.00"},
        {"edit mask 0.0000", "0.0000", 1.2550, "1.2550"},
        {"edit mask 0.000000", "0.000000", 3.14159265, "3.141593"},
        {"edit mask 0.0, exact tie", "0.0", 2.25, "2.3"},
    };
    CheckPatterns(std::begin(cases), std::end(cases));
}

TEST(FormatFloat, RoundsTheExactValueHalfAwayFromZero)
{
    // Every expected digit follows the double's exact binary value, not the decimal literal. The
    // doubles for 1.005 and 0.15 lie below the half and round down, while the one for 0.05 lies
    // above and rounds up. 2.5, 0.125 and their negatives are exact ties and go away from zero.
    // 0.1 shown with 19 decimals exposes its stored tail, and 1e23 prints its exact stored
    // integer.
    const PatternCase cases[] = {
        {"exact tie 2.5", "0", 2.5, "3"},
        {"exact tie -2.5", "0", -2.5, "-3"},
        {"exact tie 0.5", "0", 0.5, "1"},
        {"exact tie 0.125", "0.00", 0.125, "0.13"},
        {"exact tie -0.125", "0.00", -0.125, "-0.13"},
        {"1.005 is held below the half", "0.00", 1.005, "1.00"},
        {"1.015 is held below the half", "0.00", 1.015, "1.01"},
        {"0.05 is held above the half", "0.0", 0.05, "0.1"},
        {"0.15 is held below the half", "0.0", 0.15, "0.1"},
        {"carry through nines", "#,##0", 999.5, "1,000"},
        {"carry into a new digit", "0.00", 9.999, "10.00"},
        {"below half of the last digit", "0", 0.49, "0"},
        {"many decimals", "0.0000000000000000000", 0.1, "0.1000000000000000056"},
        {"tiny value", "0.00", 5e-324, "0.00"},
        {"big value keeps exact digits", "0", 1e23, "99999999999999991611392"},
        {"big power of two", "#,##0", 1152921504606846976.0, "1,152,921,504,606,846,976"},
    };
    CheckPatterns(std::begin(cases), std::end(cases));
}

TEST(FormatFloat, PlaceholdersAndLiterals)
{
    // A 0 forces a digit while # shows one only when it is significant. A comma anywhere turns on
    // grouping for the whole integer part. Literals may sit between digit placeholders and still
    // take digits in order, so 12345 with "0-00" gives "123-45". The minus always goes before any
    // leading literal, and a pattern without placeholders prints its literals alone, dropping the
    // minus too.
    const PatternCase cases[] = {
        {"leading zeros", "000", 7, "007"},
        {"hash shows nothing for zero", "#", 0, ""},
        {"hash integer part of a fraction", "#.##", 0.5, ".5"},
        {"optional decimals dropped with the point", "0.##", 1, "1"},
        {"required then optional decimal", "0.0#", 1.5, "1.5"},
        {"required then optional decimal, both", "0.0#", 1.25, "1.25"},
        {"required decimal kept", "0.0#", 1, "1.0"},
        {"fraction only pattern", ".00", 12.5, "12.50"},
        {"fraction only pattern below one", ".00", 0.5, ".50"},
        {"thousands comma anywhere", "0.00,", 1234.5, "1,234.50"},
        {"literal between integer digits", "0-00", 12345, "123-45"},
        {"literal between integer digits, short", "0-00", 5, "0-05"},
        {"single-quoted literal", "'a;b' 0", 5, "a;b 5"},
        {"double-quoted literal", "\"$\"#,##0.00", 1234.5, "$1,234.50"},
        {"unterminated quote runs to the end", "0 'abc", 5, "5 abc"},
        {"minus goes in front of literals", "$0", -3, "-$3"},
        {"plain literal percent", "0%", 50, "50%"},
        {"E without sign is literal", "0 Euro", 5, "5 Euro"},
        {"E+ before any digit is literal", "E+0", 5, "E+5"},
        {"extra points are ignored", "0.0.0", 1.25, "1.25"},
        {"no placeholders prints literals only", "n/a", 5, "n/a"},
        {"no placeholders, negative", "n/a", -5, "n/a"},
    };
    CheckPatterns(std::begin(cases), std::end(cases));
}

TEST(FormatFloat, ScientificNotation)
{
    // E+ always shows the exponent sign, while E- shows only a minus. The zeros after E give the
    // minimum exponent width, and placeholders after the exponent are literal. Rounding 9.96 to
    // two significant digits gives 10, which shifts the exponent from 0 to 1, hence "1.0E+1".
    const PatternCase cases[] = {
        {"two-digit exponent", "0.00E+00", 12345, "1.23E+04"},
        {"negative exponent", "0.00E+00", 0.000123456, "1.23E-04"},
        {"E- hides the plus", "0.00E-00", 12345, "1.23E04"},
        {"E- shows the minus", "0.00E-00", 0.0123, "1.23E-02"},
        {"lower case", "0.00e+0", 12345, "1.23e+4"},
        {"two integer digits", "00.0E+0", 1234, "12.3E+2"},
        {"zero", "0.0E+0", 0, "0.0E+0"},
        {"negative", "0.0E+0", -12345, "-1.2E+4"},
        {"rounding moves the exponent", "0.0E+0", 9.96, "1.0E+1"},
        {"no decimals", "0E+0", 1.5, "2E+0"},
        {"optional decimals", "0.##E+0", 1.5, "1.5E+0"},
        {"three-digit exponent", "0.0E+0", 1e-300, "1.0E-300"},
        {"placeholders after the exponent are literal", "0E+0#", 5, "5E+0#"},
    };
    CheckPatterns(std::begin(cases), std::end(cases));
}

TEST(FormatFloat, Sections)
{
    // Sections split only on unquoted semicolons: the second is for negatives, the third for zero,
    // and any fourth is ignored. A value that rounds to zero in the first section's pattern takes
    // the zero section when there is one. Otherwise it stays in its own section, with the minus
    // dropped only when there is a single section. An empty negative section falls back to the
    // first section with a minus. An empty first section or pattern uses the general form, and
    // literal-only sections choose by sign without rounding.
    const PatternCase cases[] = {
        {"negative section", "0.00;(0.00)", -5, "(5.00)"},
        {"negative section not used for positive", "0.00;(0.00)", 5, "5.00"},
        {"zero section", "0.00;(0.00);zero", 0, "zero"},
        {"negative zero uses the zero section", "#;-#;'nil'", -0.0, "nil"},
        {"rounds to zero: zero section", "0.00;(0.00);zero", 0.001, "zero"},
        {"negative rounds to zero: zero section", "0.00;(0.00);zero", -0.001, "zero"},
        {"rounds to zero without zero section", "0.00;(0.00)", -0.001, "(0.00)"},
        {"rounds to zero in the only section drops the minus", "0.00", -0.001, "0.00"},
        {"empty negative section falls back with minus", "0.00;;zero", -5, "-5.00"},
        {"empty negative section, zero", "0.00;;zero", 0, "zero"},
        {"zero without zero section", "0;(0)", 0, "0"},
        {"quoted semicolon does not split", "0' ;x';(0)", -1, "(1)"},
        {"fourth section ignored", "0;(0);z;w", 0, "z"},
        {"literal-only sections are never rounded", "'up';'down';'flat'", 0.2, "up"},
        {"literal-only negative section", "'up';'down';'flat'", -0.2, "down"},
        {"empty first section uses the general form", ";(0)", 1.5, "1.5"},
        {"empty pattern uses the general form", "", 1.0 / 3, "0.333333333333333"},
    };
    CheckPatterns(std::begin(cases), std::end(cases));
}

TEST(FormatFloat, NonFiniteValues)
{
    // Non-finite values skip the pattern and any sections; even with a negative section, -Inf
    // prints as "-INF".
    EXPECT_EQ(FormatFloat("0.00", kNan), "NAN");
    EXPECT_EQ(FormatFloat("0.00", kInf), "INF");
    EXPECT_EQ(FormatFloat("0.00;(0.00)", -kInf), "-INF");
}

TEST(FormatFloat, SeparatorsComeFromTheSettings)
{
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    // The comma and point in the pattern are placeholders for the separators, not literal
    // characters, so with swapped settings 1234567.891 prints as "1.234.567,89".
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891), "1.234.567,89");
    EXPECT_EQ(FormatFloat("0.0E+0", 1234), "1,2E+3");
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    // The explicit settings overload does not look at the global ones.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, TFormatSettings{}), "1,234.50");
    EXPECT_EQ(FloatToStr(1.5, TFormatSettings{}), "1.5");
    // A NUL thousand separator turns grouping off, so the comma in the pattern adds nothing.
    FormatSettings().ThousandSeparator = '\0';
    EXPECT_EQ(FormatFloat("#,##0", 1234567), "1234567");
}

// One FloatToStr row: a value and its exact expected text.
struct TextCase {
    const char* name;
    double value;
    const char* expected;
};

TEST(FloatToStr, GeneralFormWithFifteenDigits)
{
    // FloatToStr keeps fifteen significant digits, which is why 0.1 + 0.2 shows as 0.3 and 2/3
    // ends in 7. It switches to scientific form, without a plus sign or zero padding in the
    // exponent, once the decimal exponent reaches 15 or drops below -5. 999999999999999.9 rounds
    // to 1E15 and leaves fixed form, while 0.000015 stays fixed and 0.0000015 becomes 1.5E-6.
    // Negative zero prints without a minus.
    const TextCase cases[] = {
        {"short decimal", 1.3345, "1.3345"},
        {"integer", 50, "50"},
        {"tenth", 0.1, "0.1"},
        {"third", 1.0 / 3, "0.333333333333333"},
        {"two thirds rounds up", 2.0 / 3, "0.666666666666667"},
        {"sum with binary noise", 0.1 + 0.2, "0.3"},
        {"negative", -1.5, "-1.5"},
        {"negative zero", -0.0, "0"},
        {"zero", 0.0, "0"},
        {"fifteen integer digits", 999999999999999.0, "999999999999999"},
        {"rounded to fifteen digits", 123456789012345.6, "123456789012346"},
        {"rounding reaches 1E15", 999999999999999.9, "1E15"},
        {"1E15", 1e15, "1E15"},
        {"1E20", 1e20, "1E20"},
        {"scientific with decimals", 1.2345e17, "1.2345E17"},
        {"smallest fixed", 0.00001, "0.00001"},
        {"fixed small", 0.000015, "0.000015"},
        {"first scientific small", 0.0000015, "1.5E-6"},
        {"1E-6", 1e-6, "1E-6"},
        {"huge", 1e300, "1E300"},
        {"largest double", 1.7976931348623157e308, "1.79769313486232E308"},
        {"smallest subnormal", 5e-324, "4.94065645841247E-324"},
        {"exact binary fraction", 1234567.125, "1234567.125"},
        {"NaN", kNan, "NAN"},
        {"+Inf", kInf, "INF"},
        {"-Inf", -kInf, "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStr(c.value), c.expected);
    }
}

TEST(FloatToStrF, AllFormats)
{
    struct Case {
        const char* name;
        double value;
        TFloatFormat format;
        int precision;
        int digits;
        const char* expected;
    };
    // Each row gives value, style, precision and digits. Precision is the number of significant
    // digits, clamped to 1..18. Digits means decimals for ffFixed and ffNumber, but exponent width
    // for ffExponent and ffGeneral, capped at 4. Under ffFixed, precision 3 keeps 1.23 of
    // 1.23456789 and pads to five decimals with zeros. When the integer part needs more digits
    // than precision allows, 1234567 with precision 4 falls back to "1.235E+6".
    const Case cases[] = {
        {"fixed", 1234.5678, ffFixed, 15, 2, "1234.57"},
        {"fixed pads", 2.5, ffFixed, 15, 3, "2.500"},
        {"fixed no decimals", 2.5, ffFixed, 15, 0, "3"},
        {"fixed, precision runs out first", 1.23456789, ffFixed, 3, 5, "1.23000"},
        {"fixed carries", 999.96, ffFixed, 15, 1, "1000.0"},
        {"fixed, negative rounding to zero has no minus", -0.001, ffFixed, 15, 2, "0.00"},
        {"fixed, too many integer digits", 1234567, ffFixed, 4, 2, "1.235E+6"},
        {"number", 1234.5678, ffNumber, 15, 2, "1,234.57"},
        {"number, millions", 1e6, ffNumber, 15, 0, "1,000,000"},
        {"number, negative", -1234567.5, ffNumber, 15, 1, "-1,234,567.5"},
        {"exponent", 1234.5678, ffExponent, 4, 2, "1.235E+03"},
        {"exponent, small", 0.000123, ffExponent, 3, 0, "1.23E-4"},
        {"exponent, zero", 0, ffExponent, 3, 2, "0.00E+00"},
        {"exponent, one digit", 7, ffExponent, 1, 1, "7E+0"},
        {"exponent width is capped at 4", 7, ffExponent, 2, 9, "7.0E+0000"},
        {"general", 1234.5678, ffGeneral, 6, 0, "1234.57"},
        {"general, exponent from precision", 1234567, ffGeneral, 4, 0, "1.235E6"},
        {"general, exponent width", 1234567, ffGeneral, 4, 2, "1.235E06"},
        {"general, precision clamped to 18", 1.0 / 3, ffGeneral, 100, 0, "0.333333333333333315"},
        {"general, precision clamped to 1", 0.36, ffGeneral, -4, 0, "0.4"},
        {"NaN", kNan, ffFixed, 15, 2, "NAN"},
        {"-Inf", -kInf, ffNumber, 15, 2, "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected);
    }
}

}  // namespace
