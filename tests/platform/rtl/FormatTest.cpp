/*
 * Checks the text conversion routines in four groups. Format uses %-conversions with indexes and *
 * arguments, next to the integer and hex writers. StrToInt and StrToFloat are strict readers with
 * Try and Def variants, while CAtoi, CAtol and CAtof are lenient C-style readers. CFormat is a
 * printf-like formatter. FormatArgs and CFormatArgs take vectors of typed FormatArg values. Bad
 * input to Format raises EConvertError with one fixed message, while CFormat copies what it cannot
 * use as text. Two randomized loops compare the digits with snprintf, skipping exact halves, which
 * these routines round away from zero.
 */
#include "platform/rtl/Format.h"
#include "tests/platform/rtl/NotFinite.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The 64-bit extremes; kInt64Min has no positive counterpart in int64, so it checks the sign
// handling of every writer.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// One row for FormatArgs or CFormatArgs. Arguments are listed in order, and expected is a
// std::string so it can hold an embedded NUL.
struct FormatCase {
    const char* name;
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

// A format and arguments that Format must reject. There is no expected text, since every rejection
// carries the same message built from the format.
struct BadFormatCase {
    const char* name;
    const char* format;
    std::vector<FormatArg> args;
};

// The message quotes the whole format string, not only the conversion that failed.
std::string InvalidFormatMessage(const std::string& format)
{
    return "Format '" + format + "' invalid or incompatible with argument";
}

// --- Format --------------------------------------------------------------------------

TEST(Format, WritesTheListedConversions)
{
    // 100 characters, more than the 64 that the %-.64s row keeps.
    const std::string longText(100, 'q');
    // These rows pin down where Format differs from printf. A 0 flag is just a width digit,
    // precision zero-pads integers after the sign, and both x and X give upper-case hex. %u and %x
    // of a negative value use its own width: 32 bits for int, 64 for int64. An index like %1: also
    // moves where later plain conversions continue, so "%1:s %s" takes arguments 1 then 2. A
    // negative * width left-justifies, and a negative * precision means none.
    const std::vector<FormatCase> cases = {
        {"plain text", "no conversions", {}, "no conversions"},
        {"percent", "Zoom: %d %%", {150}, "Zoom: 150 %"},
        {"field type", "Invalid internal field type $%X (%d)", {255, 255}, "Invalid internal field type $FF (255)"},
        {"range",
         "3D effect percent must be between %d and %d",
         {0, 100},
         "3D effect percent must be between 0 and 100"},
        {"decimal", "%d", {-42}, "-42"},
        {"upper-case type letter", "%D", {7}, "7"},
        {"width", "[%5d]", {42}, "[   42]"},
        {"left", "[%-5d]", {42}, "[42   ]"},
        {"width narrower than text", "[%1d]", {12345}, "[12345]"},
        {"zero width digits are width", "[%05d]", {42}, "[   42]"},
        {"precision pads digits", "%.5d", {42}, "00042"},
        {"precision after sign", "%.5d", {-12}, "-00012"},
        {"width and precision", "[%8.5d]", {-12}, "[  -00012]"},
        {"precision shorter than digits", "%.2d", {12345}, "12345"},
        {"unsigned", "%u", {42u}, "42"},
        {"unsigned of negative int", "%u", {-1}, "4294967295"},
        {"unsigned of negative int64", "%u", {std::int64_t{-1}}, "18446744073709551615"},
        {"hex upper from x", "%x", {255}, "FF"},
        {"hex upper from X", "%X", {0xABCDEF}, "ABCDEF"},
        {"hex precision", "%.4x", {255}, "00FF"},
        {"hex of negative int", "%x", {-1}, "FFFFFFFF"},
        {"hex of negative int64", "%x", {std::int64_t{-2}}, "FFFFFFFFFFFFFFFE"},
        {"hex of int64 min", "%x", {kInt64Min}, "8000000000000000"},
        {"int64 min", "%d", {kInt64Min}, "-9223372036854775808"},
        {"int64 max", "%d", {kInt64Max}, "9223372036854775807"},
        {"uint64 max", "%d", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"uint32 max under d", "%d", {4294967295u}, "4294967295"},
        {"int32 min", "%d", {std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
        {"string", "<%s>", {"abc"}, "<abc>"},
        {"string width", "[%5s]", {"ab"}, "[   ab]"},
        {"string left", "[%-5s]", {"ab"}, "[ab   ]"},
        {"string precision truncates", "%.2s", {"abc"}, "ab"},
        {"string precision longer than text", "%.10s", {"abc"}, "abc"},
        {"string zero precision", "[%.0s]", {"abc"}, "[]"},
        {"truncated name", "%-.64s", {std::string_view(longText)}, std::string(64, 'q')},
        {"char as string", "%s%s", {'o', 'k'}, "ok"},
        {"wide string to ANSI", "%s", {u"r\u00E9sum\u00E9"}, "r\xE9sum\xE9"},
        {"wide string not in code page", "%s", {u"\u4E2D"}, "?"},
        {"wide string truncated", "%.3s", {u"r\u00E9sum\u00E9"}, "r\xE9s"},
        {"null const char*", "[%s]", {static_cast<const char*>(nullptr)}, "[]"},
        {"embedded NUL kept", "%s|", {std::string_view("a\0b", 3)}, std::string("a\0b|", 4)},
        {"index", "%1:s %0:s", {"a", "b"}, "b a"},
        {"index continues", "%1:s %s", {"a", "b", "c"}, "b c"},
        {"index reuses", "%0:s%0:s%s", {"a", "b"}, "aab"},
        {"star width", "[%*d]", {5, 42}, "[   42]"},
        {"star left", "[%-*d]", {5, 42}, "[42   ]"},
        {"negative star width left-justifies", "[%*d]", {-5, 42}, "[42   ]"},
        {"star precision", "%.*s", {2, "abc"}, "ab"},
        {"negative star precision is none", "%.*s", {-1, "abc"}, "abc"},
        {"both stars", "[%*.*d]", {6, 3, 7}, "[   007]"},
        {"star index", "%*:s", {1, "b"}, "b"},
        {"surplus arguments ignored", "%d", {1, 2, 3}, "1"},
        {"fixed default decimals", "%f", {1.5}, "1.50"},
        {"fixed decimals", "%.3f", {2.0 / 3.0}, "0.667"},
        {"fixed half away", "%.0f", {2.5}, "3"},
        {"fixed exact tie", "%.2f", {0.125}, "0.13"},
        {"fixed negative tie", "%.2f", {-0.125}, "-0.13"},
        {"fixed below half", "%.2f", {2.675}, "2.67"},
        {"fixed shown as zero has no sign", "%.2f", {-0.001}, "0.00"},
        {"fixed negative zero", "%.1f", {-0.0}, "0.0"},
        {"fixed width", "[%8.2f]", {-3.14159}, "[   -3.14]"},
        {"fixed precision capped", "%.30f", {0.5}, "0.500000000000000000"},
        {"float integer", "%.0f", {1e15}, "1000000000000000"},
        {"number", "%n", {1234567.891}, "1,234,567.89"},
        {"number small", "%n", {-123.0}, "-123.00"},
        {"number exact thousand", "%.0n", {1000.0}, "1,000"},
        {"number carry into new group", "%.0n", {999999.5}, "1,000,000"},
        {"scientific default", "%e", {1234.5}, "1.23450000000000E+003"},
        {"scientific precision", "%.3e", {1234.5}, "1.23E+003"},
        {"scientific negative exponent", "%.2e", {-0.000125}, "-1.3E-004"},
        {"scientific one digit", "%.1e", {9.5}, "1E+001"},
        {"scientific tie left of the point", "%.1e", {25.0}, "3E+001"},
        {"scientific tie in thousands", "%.2e", {1250.0}, "1.3E+003"},
        {"scientific tie right of the point", "%.2e", {0.125}, "1.3E-001"},
        {"scientific zero", "%.3e", {0.0}, "0.00E+000"},
        {"scientific big exponent", "%.2e", {1e300}, "1.0E+300"},
        {"general", "%g", {0.5}, "0.5"},
        {"general integer", "%g", {123456.0}, "123456"},
        {"general rounds to precision", "%g", {0.1 + 0.2}, "0.3"},
        {"general large", "%g", {1e20}, "1E20"},
        {"general small", "%g", {1.5e-10}, "1.5E-10"},
        {"general just fixed", "%g", {0.00001}, "0.00001"},
        {"general precision", "%.3g", {1234.5}, "1.23E3"},
        {"general zero", "%g", {-0.0}, "0"},
        {"nan", "%f", {kNan}, "NAN"},
        {"infinity", "%e", {kInf}, "INF"},
        {"negative infinity", "[%6g]", {-kInf}, "[  -INF]"},
        {"pointer",
         "%p",
         {reinterpret_cast<const void*>(std::uintptr_t{0xABCDEF})},
         sizeof(void*) == 8 ? "0000000000ABCDEF" : "00ABCDEF"},
        {"null pointer", "%p", {nullptr}, sizeof(void*) == 8 ? "0000000000000000" : "00000000"},
    };
    // FormatArgs takes the argument vector as is, so each row's initializer list fixes the types
    // of its FormatArg values.
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatArgs(c.format, c.args), c.expected);
    }
}

TEST(Format, RaisesForBadFormatsAndArguments)
{
    // Each row must raise EConvertError; any other exception type escapes the catch and aborts the
    // test. Rejected cases include C length modifiers, a flag after the width, and an argument of
    // the wrong kind, such as a char for %d or a pointer for %s. So do an index past the end and
    // widths or zero padding in the thousands, whether written out or supplied by *.
    const std::vector<BadFormatCase> cases = {
        {"lone percent", "100%", {1}},
        {"percent and width only", "%5", {1}},
        {"unknown conversion", "%z", {1}},
        {"currency is not supported", "%m", {1.0}},
        {"C length modifier", "%ld", {1}},
        {"flag after width", "%5-d", {1}},
        {"missing argument", "%d and %d", {1}},
        {"no arguments at all", "%s", {}},
        {"string for d", "%d", {"12"}},
        {"float for d", "%d", {1.5}},
        {"char for d", "%d", {'x'}},
        {"pointer for x", "%x", {nullptr}},
        {"number for s", "%s", {12}},
        {"pointer for s", "%s", {nullptr}},
        {"integer for f", "%f", {12}},
        {"integer for p", "%p", {12}},
        {"index past the end", "%3:d", {1}},
        {"star without integer", "%*d", {"5", 1}},
        {"star without argument", "%*d", {}},
        {"width too large", "%5000d", {1}},
        {"star width too large", "%*d", {100000, 1}},
        {"star width most negative", "%*d", {kInt64Min, 1}},
        {"zero padding too long", "%.5000d", {1}},
    };
    for (const BadFormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)FormatArgs(c.format, c.args);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining rows.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), InvalidFormatMessage(c.format));
        }
    }
}

// Format takes its arguments directly; each keeps its own C++ type, which decides the width used
// for hex and unsigned output.
TEST(Format, TakesEachArgumentAsItsOwnType)
{
    const std::int16_t shortValue = -1;
    const std::uint8_t byteValue = 200;
    const std::int8_t signedByte = -3;
    const long longValue = -1;
    const std::size_t size = 12;
    const std::string ansi = "ansi";
    const WideString wide = u"wide";
    const float single = 0.25F;
    const char buffer[] = "buffer";
    char mutableBuffer[] = "mutable";
    int object = 0;
    // An int16_t of -1 is widened to 32 bits before %x, giving eight F digits.
    EXPECT_EQ(Format("%x", shortValue), "FFFFFFFF");
    EXPECT_EQ(Format("%d %d", byteValue, signedByte), "200 -3");
    // A long of -1 gives sixteen digits here, so it takes the 64-bit path.
    EXPECT_EQ(Format("%x", longValue), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%u", size), "12");
    // std::string, WideString, a const char array and a mutable char array are all accepted for
    // %s.
    EXPECT_EQ(Format("%s %s %s %s", ansi, wide, buffer, mutableBuffer), "ansi wide buffer mutable");
    EXPECT_EQ(Format("%s", std::string_view(ansi).substr(1, 2)), "ns");
    EXPECT_EQ(Format("%.2f", single), "0.25");
    EXPECT_EQ(Format("no arguments"), "no arguments");
    // A pointer to non-const prints the same under %p as its const void* form.
    EXPECT_EQ(Format("%p", &object), Format("%p", static_cast<const void*>(&object)));
}

TEST(Format, UsesTheSettingsSeparators)
{
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    // %f, %n, %e and %g all take the decimal separator from the global settings, and %n also takes
    // the thousand separator.
    EXPECT_EQ(Format("%f", 1.5), "1,50");
    EXPECT_EQ(Format("%n", 1234567.5), "1.234.567,50");
    EXPECT_EQ(Format("%.3e", 1.5), "1,50E+000");
    EXPECT_EQ(Format("%g", 0.25), "0,25");
    // With a NUL thousand separator, %n writes no grouping.
    FormatSettings().ThousandSeparator = '\0';
    EXPECT_EQ(Format("%.0n", 1234567.0), "1234567");
}

TEST(Format, DataIsNeverTakenAsAFormat)
{
    // Argument text is copied unchanged; percent signs inside data are never parsed as
    // conversions.
    EXPECT_EQ(Format("%s", "100% %d %s"), "100% %d %s");
}

// Format's %e digits equal the C library's exact rounding except on exact
// halves, which go away from zero instead of to even.
TEST(Format, ScientificDigitsMatchExactRounding)
{
    // A fixed seed makes the same 20000 values on every run.
    std::mt19937_64 random(12345);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int n = 0; n < 20000; ++n) {
        // Random 64-bit patterns reach every exponent, subnormals included. NaN and infinities are
        // skipped because Format prints them as words.
        double value = std::bit_cast<double>(bits(random));
        if (!std::isfinite(value))
            continue;
        // The count runs from 1 to 18 significant digits. The %.*E specifier counts digits after
        // the point, hence digits - 1.
        const int digits = 1 + n % 18;
        char reference[64];
        std::snprintf(reference, sizeof reference, "%.*E", digits - 1, value);
        // "1.2345E+05" -> "1.2345E+005"
        const std::string_view text(reference);
        // snprintf writes at least two exponent digits while Format writes three, so the digits
        // after E and its sign are padded with zeros on the left. For "1.2345E+05", e is 6 and
        // exponent is "05", giving "1.2345E+005"; a three-digit exponent such as "300" is left as
        // is.
        const std::size_t e = text.find('E');
        const std::string_view exponent = text.substr(e + 2);
        std::string expected(text.substr(0, e + 2));
        expected.append(exponent.size() < 3 ? 3 - exponent.size() : 0, '0');
        expected.append(exponent);
        // Only a zero value yields a reference made solely of these characters. Format prints that
        // value without a minus, so it is left out.
        if (text.find_first_not_of("-0.E+") == std::string_view::npos)
            continue;  // rounds to zero: no sign in Format
        // For Format, the * precision of %e is the total number of significant digits, not the
        // count after the point.
        ASSERT_EQ(Format("%.*e", digits, value), expected) << value;
    }
}

// --- Integers to text -------------------------------------------------------------------

TEST(IntToStr, WritesDecimalDigits)
{
    // Includes the one int64 value whose magnitude does not fit in int64.
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(kInt64Min), "-9223372036854775808");
    EXPECT_EQ(IntToStr(kInt64Max), "9223372036854775807");
    EXPECT_EQ(UIntToStr(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}

TEST(IntToHex, PadsToTheMinimumWidthInUpperCase)
{
    struct Case {
        const char* name;
        AnsiString actual;
        std::string expected;
    };
    // The digits argument is a minimum width, never a truncation. Negative digits act as none, and
    // larger ones are clamped to 32 characters. A negative value shows all bits of its type, with
    // int16_t widened to 32 bits.
    const Case cases[] = {
        {"lexer code", IntToHex(0x3B, 4), "003B"},
        {"zero", IntToHex(0, 4), "0000"},
        {"no minimum", IntToHex(0, 0), "0"},
        {"never truncates", IntToHex(0x12345, 4), "12345"},
        {"address", IntToHex(0xABCDEF, 8), "00ABCDEF"},
        {"full 32 bits", IntToHex(0xDEADBEEFu, 8), "DEADBEEF"},
        {"negative int is 32-bit", IntToHex(-1, 4), "FFFFFFFF"},
        {"negative int64 is 64-bit", IntToHex(std::int64_t{-1}, 4), "FFFFFFFFFFFFFFFF"},
        {"64-bit value", IntToHex(std::int64_t{0x123456789A}, 8), "123456789A"},
        {"negative short widens to 32 bits", IntToHex(std::int16_t{-2}, 4), "FFFFFFFE"},
        {"negative digits", IntToHex(10, -3), "A"},
        {"digits clamped", IntToHex(1, 100), std::string(31, '0') + "1"},
    };
    // The calls are made while the table is built, and only the comparisons happen in the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// --- Text to integers --------------------------------------------------------------------

TEST(HexDigitValue, KnowsBothCasesAndNothingElse)
{
    // The digit's position in this string gives its value.
    const std::string digits = "0123456789abcdefABCDEF";
    for (int c = 0; c < 256; ++c) {
        // Converting values 128 to 255 to char covers the high bytes, which are negative where
        // char is signed.
        const char ch = static_cast<char>(c);
        const auto at = digits.find(ch);
        // Positions 0 to 15 are the values themselves. Upper-case A to F sit at 16 to 21 and map
        // back to 10 to 15 by subtracting 6. Every other byte must give -1.
        const int expected = at == std::string::npos ? -1 : (at < 16 ? static_cast<int>(at) : static_cast<int>(at) - 6);
        EXPECT_EQ(HexDigitValue(ch), expected) << "character " << c;
    }
}

TEST(StrToInt, ReadsDecimalAndHexText)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Accepted forms are optional leading spaces, one sign, and either decimal digits or hex after
    // $, 0x, 0X, x or X. Hex text is read as 32 bits, so $FFFFFFFF is -1 and $80000000 is INT_MIN.
    // Leading zeros do not count toward the hex length.
    const Case cases[] = {
        {"0", 0},
        {"123", 123},
        {"-123", -123},
        {"+5", 5},
        {"   42", 42},
        {"007", 7},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1f", 31},
        {"0X1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", std::numeric_limits<int>::min()},
        {"$00000000000000001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.expected);
        // The -99 sentinel shows that TryStrToInt writes value on success, since no row expects
        // -99.
        int value = -99;
        EXPECT_TRUE(TryStrToInt(c.text, value));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(StrToIntDef(c.text, -99), c.expected);
    }
}

TEST(StrToInt, RejectsEverythingElseNamingTheText)
{
    // Trailing spaces, a tab, a doubled or split sign, decimal overflow either way, more than 32
    // bits of hex, a bare prefix, a fraction, an exponent, grouping and a high byte are all
    // rejected.
    const char* cases[] = {
        "",     " ",   "12 ", "12a",        "a12",        "1.5",         "1e3",
        "--1",  "+-1", "- 1", "\t1",        "2147483648", "-2147483649", "99999999999999999999",
        "$",    "0x",  "x",   "$1FFFFFFFF", "$G",         "0x-1",        "1,000",
        "\xB9",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            (void)StrToInt(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as it was given, even when it is empty.
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
        // The 77 sentinel checks that a failed TryStrToInt leaves value untouched.
        int value = 77;
        EXPECT_FALSE(TryStrToInt(text, value));
        EXPECT_EQ(value, 77);
        EXPECT_EQ(StrToIntDef(text, 0), 0);
    }
}

TEST(StrToInt64, CoversTheFullRange)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), kInt64Max);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), kInt64Min);
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    // In the 64-bit reader, hex fills 64 bits, so eight F digits read as 4294967295 rather than
    // -1.
    EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295);
    EXPECT_EQ(StrToInt64("  -12"), -12);
    EXPECT_THROW((void)StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_THROW((void)StrToInt64("-9223372036854775809"), EConvertError);
    EXPECT_THROW((void)StrToInt64("$1FFFFFFFFFFFFFFFF"), EConvertError);
    try {
        (void)StrToInt64("12x");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12x' is not a valid integer value");
    }
    std::int64_t value = 5;
    EXPECT_TRUE(TryStrToInt64("$10", value));
    EXPECT_EQ(value, 16);
    // A failed read keeps value at the 16 stored by the previous call.
    EXPECT_FALSE(TryStrToInt64("", value));
    EXPECT_EQ(value, 16);
    EXPECT_EQ(StrToInt64Def("nope", -7), -7);
    // 4294967296 is just past 32 bits, so it checks that the Def form does not narrow the result.
    EXPECT_EQ(StrToInt64Def("4294967296", -7), 4294967296);
}

// --- Text to floats ---------------------------------------------------------------------

TEST(StrToFloat, ReadsDecimalTextWithTheSettingsSeparator)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Spaces on either side are allowed, and so are a bare leading or trailing point and a long
    // run of leading zeros. Underflow to zero is accepted, while overflow is rejected further
    // down.
    const Case cases[] = {
        {"1.5", 1.5},
        {" 1.5 ", 1.5},
        {"-1.5e3", -1500.0},
        {"+2", 2.0},
        {"1e-2", 0.01},
        {"1E+2", 100.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0.1", 0.1},
        {"1.3345", 1.3345},
        {"1e-400", 0.0},
        {"000000000000000000000000000001.25", 1.25},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloat(c.text), c.expected);
        double value = -1.0;
        EXPECT_TRUE(TryStrToFloat(c.text, value));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(StrToFloatDef(c.text, -1.0), c.expected);
    }
    // Underflow keeps the sign, giving -0.0, which EXPECT_EQ alone cannot tell apart from 0.0.
    EXPECT_TRUE(std::signbit(StrToFloat("-1e-400")));
}

TEST(StrToFloat, RejectsEverythingElseNamingTheText)
{
    // Tab whitespace, commas under the default settings, hex, inf, NAN, incomplete exponents,
    // overflow and trailing text are all rejected.
    const char* cases[] = {"",        "  ",  ".",   "-",     "1,5",    "1.5.2", "abc", "1e",   "1e+",  "e5",
                           "1,000.5", "inf", "NAN", "1e400", "-1e400", "0x10",  "1 5", "1.5x", "\t1.5"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            (void)StrToFloat(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
        }
        // The 3.0 sentinel checks that a failed TryStrToFloat leaves value untouched.
        double value = 3.0;
        EXPECT_FALSE(TryStrToFloat(text, value));
        EXPECT_EQ(value, 3.0);
        EXPECT_EQ(StrToFloatDef(text, 0.0), 0.0);
    }
}

TEST(StrToFloat, FollowsAChangedDecimalSeparator)
{
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(StrToFloat("1,5"), 1.5);
    // Once the separator is a comma, a point is no longer accepted.
    EXPECT_THROW((void)StrToFloat("1.5"), EConvertError);
    EXPECT_EQ(StrToFloatDef("2,25e1", 0.0), 22.5);
}

// --- C library parsing --------------------------------------------------------------------

TEST(CAtoi, ReadsLeadingDigitsOrGivesZero)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Leading C whitespace is skipped, and reading stops at the first character that is not a
    // digit. There is no hex prefix, so "0x10" reads as 0. Out-of-range values saturate at INT_MAX
    // or INT_MIN instead of wrapping. CAtol must give the same result for every row.
    const Case cases[] = {
        {"42", 42},
        {"  -42abc", -42},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"\n\t\v\f\r 12", 12},
        {"- 5", 0},
        {"3.9", 3},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", std::numeric_limits<int>::min()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"123456789012345678901234567890", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CAtoi(c.text), c.expected);
        EXPECT_EQ(CAtol(c.text), c.expected);
    }
}

TEST(CAtof, ReadsTheLongestNumberPrefix)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Only decimal forms count. An incomplete exponent is left unread, so "1e+" gives 1. inf, nan
    // and hex floats give 0, a comma stops the number, and underflow gives 0.
    const Case cases[] = {
        {"1.5", 1.5},  {"  -2.5e2xyz", -250.0},
        {".5", 0.5},   {"5.", 5.0},
        {"1e", 1.0},   {"1e+", 1.0},
        {"2E-1", 0.2}, {"abc", 0.0},
        {"", 0.0},     {"-", 0.0},
        {".", 0.0},    {"inf", 0.0},
        {"nan", 0.0},  {"0x1p3", 0.0},
        {"1,5", 1.0},  {"1e-400", 0.0},
        {"\t3", 3.0},  {"+.25", 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CAtof(c.text), c.expected);
    }
    // Overflow gives infinity of the matching sign, where StrToFloat rejects it.
    EXPECT_EQ(CAtof("1e400"), kInf);
    EXPECT_EQ(CAtof("-1e400"), -kInf);
}

TEST(CAtof, IgnoresTheSettingsSeparator)
{
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    // CAtof always reads '.', whatever DecimalSeparator says, and a comma stops the number.
    EXPECT_EQ(CAtof("1.5"), 1.5);
    EXPECT_EQ(CAtof("1,5"), 1.0);
}

// --- CFormat -------------------------------------------------------------------------------

TEST(CFormat, WritesTheListedConversions)
{
    // CFormat follows printf where Format does not. The 0 flag pads after the sign and is ignored
    // once a precision is given, and x is lower case. %d of 4294967295u reinterprets it as -1, a
    // null string prints "(null)", and the sign of a value rounded to zero is kept. %f accepts
    // integers, and %d truncates floats, gives 0 for NaN and saturates at the int64 maximum. inf
    // and nan ignore the 0 flag.
    const std::vector<FormatCase> cases = {
        {"decimal", "%d", {42}, "42"},
        {"i", "%i", {-42}, "-42"},
        {"long", "%ld", {42L}, "42"},
        {"long long", "%lld", {kInt64Min}, "-9223372036854775808"},
        {"width", "[%5d]", {42}, "[   42]"},
        {"left", "[%-5d]", {42}, "[42   ]"},
        {"zero pad after sign", "%05d", {-42}, "-0042"},
        {"plus", "%+d", {5}, "+5"},
        {"space", "% d", {5}, " 5"},
        {"precision", "%.3d", {5}, "005"},
        {"zero precision zero value", "[%.0d]", {0}, "[]"},
        {"zero flag ignored with precision", "[%08.3d]", {5}, "[     005]"},
        {"unsigned of negative", "%u", {-1}, "4294967295"},
        {"unsigned of negative int64", "%u", {std::int64_t{-1}}, "18446744073709551615"},
        {"d reinterprets unsigned", "%d", {4294967295u}, "-1"},
        {"hex", "%x", {255}, "ff"},
        {"upper hex", "%X", {255}, "FF"},
        {"hex negative", "%x", {-1}, "ffffffff"},
        {"alternate hex", "%#x", {255}, "0xff"},
        {"alternate zero hex", "%#x", {0}, "0"},
        {"alternate zero pad", "%#06X", {255}, "0X00FF"},
        {"char", "%c", {'A'}, "A"},
        {"char from int", "%c", {65}, "A"},
        {"char width", "[%3c]", {'A'}, "[  A]"},
        {"char as number", "%d", {'\xE9'}, "-23"},
        {"string", "%s", {"abc"}, "abc"},
        {"string precision", "%.2s", {"abc"}, "ab"},
        {"string left", "[%-5s]", {"ab"}, "[ab   ]"},
        {"wide string", "%ls", {u"\u00E9t\u00E9"}, "\xE9t\xE9"},
        {"null string", "%s", {static_cast<const char*>(nullptr)}, "(null)"},
        {"fixed", "%f", {1.5}, "1.500000"},
        {"fixed two", "%.2f", {3.14159}, "3.14"},
        {"fixed zero flag precision", "%0.2f", {3.14159}, "3.14"},
        {"fixed width", "[%8.2f]", {3.14159}, "[    3.14]"},
        {"fixed left", "[%-8.2f]", {3.14159}, "[3.14    ]"},
        {"fixed zero pad", "%08.2f", {-3.14159}, "-0003.14"},
        {"fixed plus", "%+.1f", {1.0}, "+1.0"},
        {"fixed alternate", "%#.0f", {3.0}, "3."},
        {"fixed large", "%f", {1e20}, "100000000000000000000.000000"},
        {"fixed tiny", "%.3f", {1e-10}, "0.000"},
        {"fixed keeps sign of tiny negative", "%.2f", {-0.001}, "-0.00"},
        {"fixed negative zero", "%.1f", {-0.0}, "-0.0"},
        {"fixed exact expansion", "%.20f", {0.1}, "0.10000000000000000555"},
        {"fixed of integer", "%.1f", {3}, "3.0"},
        {"fixed of int64", "%.0f", {kInt64Max}, "9223372036854775808"},
        {"nan", "%f", {kNan}, "nan"},
        {"infinity", "%f", {kInf}, "inf"},
        {"negative infinity", "%f", {-kInf}, "-inf"},
        {"upper infinity", "%F", {kInf}, "INF"},
        {"infinity width, no zeros", "[%05f]", {kInf}, "[  inf]"},
        {"integer of float truncates", "%d", {3.9}, "3"},
        {"integer of negative float", "%d", {-3.9}, "-3"},
        {"integer of nan", "%d", {kNan}, "0"},
        {"integer of huge float saturates", "%d", {1e300}, "9223372036854775807"},
        {"star width", "[%*d]", {4, 7}, "[   7]"},
        {"negative star width", "[%*d]", {-4, 7}, "[7   ]"},
        {"star precision", "%.*f", {1, 2.25}, "2.3"},
        {"long star precision for a string", "%.*s", {100000, "abc"}, "abc"},
        {"negative star precision", "%.*f", {-1, 2.0}, "2.000000"},
        {"pointer",
         "%p",
         {reinterpret_cast<const void*>(std::uintptr_t{0xABC})},
         sizeof(void*) == 8 ? "0000000000000ABC" : "00000ABC"},
        {"percent", "100%%", {}, "100%"},
        {"price", "Price: %.2f %s", {1.2345, "EUR"}, "Price: 1.23 EUR"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFormatArgs(c.format, c.args), c.expected);
    }
}

TEST(CFormat, LeavesEveryOtherPercentLiteral)
{
    // Anything CFormat cannot use is copied as text. That covers unknown letters, the h length,
    // %e, missing arguments, and widths or precisions in the thousands. An argument of the wrong
    // kind is still consumed, so the next conversion takes the one after it. An unusable star
    // value consumes the star and the value that follows. When a conversion's own value is
    // missing, its star argument goes to the next conversion, as the "%*d|%d" row shows.
    const std::vector<FormatCase> cases = {
        {"chat table", "<table width=100% border=0>", {}, "<table width=100% border=0>"},
        {"chat table with a conversion after",
         "<td width=100% border=0>%s</td>",
         {"hi"},
         "<td width=100% border=0>hi</td>"},
        {"trailing percent", "50%", {1}, "50%"},
        {"lone percent", "%", {}, "%"},
        {"unknown conversion", "%q %d", {1}, "%q 1"},
        {"unsupported length", "%hd", {1}, "%hd"},
        {"scientific is not listed", "%e", {1.0}, "%e"},
        {"percent after flags", "%-%", {}, "%-%"},
        {"missing argument", "%d", {}, "%d"},
        {"second argument missing", "%d %d", {1}, "1 %d"},
        {"missing value after star", "%*d|%d", {5}, "%*d|5"},
        {"missing star", "%*d", {}, "%*d"},
        {"string for d consumes it", "%d %d", {"x", 2}, "%d 2"},
        {"number for s consumes it", "%s %s", {5, "b"}, "%s b"},
        {"string for f", "%.2f", {"1.5"}, "%.2f"},
        {"pointer for d", "%d", {nullptr}, "%d"},
        {"string star", "%*d %d", {"x", 1, 2}, "%*d 2"},
        {"most negative star", "%*d %d", {kInt64Min, 1, 2}, "%*d 2"},
        {"star width too large consumes", "%*d %d", {5000, 1, 2}, "%*d 2"},
        {"star precision too large consumes", "%.*f %d", {5000, 1.0, 2}, "%.*f 2"},
        {"width too large", "%5000d", {1}, "%5000d"},
        {"precision too large", "%.5000f", {1.0}, "%.5000f"},
        {"double percent then text", "%%d", {1}, "%d"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFormatArgs(c.format, c.args), c.expected);
    }
}

TEST(CFormat, RoundsExactHalvesAwayFromZero)
{
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    // Exact halves such as 0.125, 2.5, -2.5 and 9.25 round away from zero, where printf rounds to
    // even. The doubles for 9.95 and 2.675 lie below the half, so they round down.
    // 4503599627370494.5 is stored exactly and rounds up to ...495. The expansion of 2^-53 ends in
    // a 5 just past the 52nd decimal, so its last shown digit goes from 2 to 3. 1e23 shows its
    // exact stored integer.
    const Case cases[] = {
        {"%.2f", 0.125, "0.13"},
        {"%.2f", 0.375, "0.38"},
        {"%.2f", -0.125, "-0.13"},
        {"%.0f", 2.5, "3"},
        {"%.0f", 3.5, "4"},
        {"%.0f", 0.5, "1"},
        {"%.0f", -0.5, "-1"},
        {"%.0f", -2.5, "-3"},
        {"%.1f", 0.25, "0.3"},
        {"%.1f", 9.95, "9.9"},
        {"%.1f", 9.75, "9.8"},
        {"%.0f", 9.5, "10"},
        {"%.3f", 0.0625, "0.063"},
        {"%.2f", 99.995, "100.00"},
        {"%.1f", 99.95, "100.0"},
        {"%.2f", 2.675, "2.67"},
        {"%.1f", 9.25, "9.3"},
        {"%.1f", -9.25, "-9.3"},
        {"%.0f", 4503599627370494.5, "4503599627370495"},
        {"%.52f", std::ldexp(1.0, -53), "0.0000000000000001110223024625156540423631668090820313"},
        {"%.0f", 1e22, "10000000000000000000000"},
        {"%.0f", 1e23, "99999999999999991611392"},
        {"%.3f", 1e23, "99999999999999991611392.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.expected);
        EXPECT_EQ(CFormat(c.format, c.value), c.expected);
    }
}

// Away from exact halves %f must equal the exact, correctly rounded
// expansion that the C library also produces.
TEST(CFormat, FixedMatchesExactRoundingAwayFromHalves)
{
    // A fixed seed keeps the values the same on every run.
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    int compared = 0;
    for (int n = 0; n < 20000; ++n) {
        // Mantissas in (-1, 1) scaled by 2^-30 to 2^30 give both tiny and large values.
        const double value = std::ldexp(mantissa(random), exponent(random));
        // From 0 to 20 decimals.
        const int decimals = n % 21;
        char reference[512];
        std::snprintf(reference, sizeof reference, "%.*f", decimals, value);
        // Skip exact halves, where the C library rounds to even: their
        // expansion ends in a 5 at the first hidden place.
        char longer[512];
        // Asks for 40 more decimals than will be shown; the last 40 characters are the digits just
        // past the shown ones.
        const int shown = std::snprintf(longer, sizeof longer, "%.*f", decimals + 40, value);
        const std::string hidden(longer + shown - 40, longer + shown);
        // A 5 followed only by zeros there marks an exact half, where snprintf rounds to even and
        // CFormat rounds away from zero.
        if (hidden == "5" + std::string(39, '0'))
            continue;
        // Everywhere else CFormat must match snprintf character for character, sign of a rounded
        // zero included.
        ASSERT_EQ(CFormat("%.*f", decimals, value), reference) << longer;
        ++compared;
    }
    // Exact halves are rare among random values, so at least 19000 of the 20000 rows must be
    // compared. A lower count would mean the half filter skips too much.
    EXPECT_GT(compared, 19000);
}

TEST(CFormat, IgnoresTheSettingsSeparator)
{
    ScopedFormatSettings saved;
    FormatSettings().DecimalSeparator = ',';
    // CFormat always writes '.', whatever DecimalSeparator says.
    EXPECT_EQ(CFormat("%.2f", 1.5), "1.50");
}

}  // namespace
