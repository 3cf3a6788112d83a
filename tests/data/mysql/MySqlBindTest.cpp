/*
 * Tests TMySqlBind, one column value inside a byte buffer shared through its TMySqlBinds, together
 * with the bind's static text parsers for integers, floats and dates. A bind reads Length bytes at
 * Offset and converts them according to FieldType. Text columns are parsed, binary numeric columns
 * are read little-endian, and temporal columns only as dates or strings. IsNull makes each getter
 * give zero, empty or false. OneValue sets up one such bind over given bytes, while the static
 * parsers take a pointer, an offset and a length.
 */
#include "data/mysql/MySqlBind.h"

#include "data/mysql/MyCall.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/data/mysql/ScriptedVio.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One bind over `bytes`, of the given column type.
struct OneValue {
    Bytes bytes;
    TMySqlBinds binds{1};

    OneValue(Bytes value, std::uint8_t fieldType) : bytes(std::move(value))
    {
        binds.Buffer = bytes;
        binds[0].Offset = 0;
        binds[0].Length = static_cast<int>(bytes.size());
        binds[0].FieldType = fieldType;
    }
    TMySqlBind& Bind() { return binds[0]; }
};

double ParseDouble(const std::string& text)
{
    return TMySqlBind::GetDouble(reinterpret_cast<const std::uint8_t*>(text.data()), 0, static_cast<int>(text.size()));
}

TDateTime ParseDateTime(const std::string& text)
{
    return TMySqlBind::GetDateTime(reinterpret_cast<const std::uint8_t*>(text.data()), 0,
                                   static_cast<int>(text.size()));
}

}  // namespace

TEST(TMySqlBind, ANullValueReadsAsZeroEmptyOrFalse)
{
    OneValue value(Text("123"), FIELD_TYPE_VAR_STRING);
    // Setting IsNull is enough for every getter here to ignore the bytes "123".
    value.Bind().IsNull = true;
    EXPECT_EQ(value.Bind().GetInt64(), 0);
    EXPECT_EQ(value.Bind().GetInt32(), 0);
    EXPECT_EQ(value.Bind().GetDouble(), 0.0);
    EXPECT_EQ(value.Bind().GetString(), "");
    EXPECT_FALSE(value.Bind().GetBoolean());
    EXPECT_EQ(value.Bind().GetDateTime(), 0.0);
}

TEST(TMySqlBind, TextValuesAreParsed)
{
    OneValue number(Text("-42"), FIELD_TYPE_VAR_STRING);
    EXPECT_EQ(number.Bind().GetInt64(), -42);
    EXPECT_EQ(number.Bind().GetInt32(), -42);
    // GetByte keeps the low eight bits, so -42 becomes 256 - 42 = 214.
    EXPECT_EQ(number.Bind().GetByte(), 214);
    EXPECT_EQ(number.Bind().GetDouble(), -42.0);
    EXPECT_EQ(number.Bind().GetString(), "-42");
    // GetChar gives the first character of the text.
    EXPECT_EQ(number.Bind().GetChar(), '-');
    // A nonzero number reads as true.
    EXPECT_TRUE(number.Bind().GetBoolean());

    OneValue bad(Text("12a"), FIELD_TYPE_VAR_STRING);
    try {
        (void)bad.Bind().GetInt64();
        FAIL() << "parsed";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
    }
}

TEST(TMySqlBind, TheUnicodeFlagDecodesUtf8)
{
    OneValue value(Text("\xC3\x9C"
                        "ber"),
                   FIELD_TYPE_VAR_STRING);
    EXPECT_EQ(value.Bind().GetString(), "\xC3\x9C"
                                        "ber");
    // With Unicode set, the two UTF-8 bytes C3 9C become the single byte DC. Without it, the bytes
    // pass through unchanged.
    value.Bind().Unicode = true;
    EXPECT_EQ(value.Bind().GetString(), "\xDC"
                                        "ber");
}

TEST(TMySqlBind, BinaryValuesAreReadByColumnType)
{
    OneValue tiny(Hex("fe"), FIELD_TYPE_TINY);
    EXPECT_EQ(tiny.Bind().GetInt64(), 254);
    EXPECT_EQ(tiny.Bind().GetString(), "254");
    OneValue small(Hex("ff ff"), FIELD_TYPE_SHORT);
    EXPECT_EQ(small.Bind().GetInt64(), 65535);  // unsigned as an integer
    EXPECT_EQ(small.Bind().GetDouble(), -1.0);  // signed as a float
    OneValue year(Hex("e9 07"), FIELD_TYPE_YEAR);
    // Read little-endian, e9 07 is 0x07E9, which is 2025.
    EXPECT_EQ(year.Bind().GetInt32(), 2025);
    OneValue longValue(Hex("ff ff ff ff"), FIELD_TYPE_LONG);
    // Four 0xFF bytes read as 4294967295 as an integer but as -1 as a double.
    EXPECT_EQ(longValue.Bind().GetInt64(), 4294967295);
    EXPECT_EQ(longValue.Bind().GetDouble(), -1.0);
    OneValue big(Hex("fe ff ff ff ff ff ff ff"), FIELD_TYPE_LONGLONG);
    // LONGLONG is read signed, so FE followed by seven FF bytes gives -2.
    EXPECT_EQ(big.Bind().GetInt64(), -2);
    EXPECT_EQ(big.Bind().GetString(), "-2");
    Bytes doubleBytes(8);
    const double pi = 3.25;
    std::memcpy(doubleBytes.data(), &pi, 8);
    OneValue real(doubleBytes, FIELD_TYPE_DOUBLE);
    EXPECT_EQ(real.Bind().GetDouble(), 3.25);
    // 3.25 reads as 3 as an integer, while the string form keeps the fraction.
    EXPECT_EQ(real.Bind().GetInt64(), 3);
    EXPECT_EQ(real.Bind().GetString(), "3.25");
    // GetChar is refused for a double column.
    EXPECT_THROW((void)real.Bind().GetChar(), ArgumentException);
}

TEST(TMySqlBind, TemporalValuesCannotBeReadAsNumbers)
{
    OneValue date(Text("2024-02-29"), FIELD_TYPE_DATE);
    try {
        (void)date.Bind().GetInt64();
        FAIL() << "converted";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.Message(), "Cannot Convert");
    }
    EXPECT_THROW((void)date.Bind().GetDouble(), ArgumentException);
    EXPECT_EQ(date.Bind().GetDateTime(), EncodeDate(2024, 2, 29));
    // Fixes the format settings for this scope so that DateToStr gives a known form.
    ScopedFormatSettings settings;
    EXPECT_EQ(date.Bind().GetString(), DateToStr(EncodeDate(2024, 2, 29)));
    // The 14-digit compact form is read as year, month, day, hours, minutes and seconds.
    OneValue stamp(Text("20240229123456"), FIELD_TYPE_TIMESTAMP);
    EXPECT_EQ(stamp.Bind().GetString(), DateTimeToStr(EncodeDateTime(2024, 2, 29, 12, 34, 56, 0)));
}

TEST(TMySqlBind, RawReadsStayInsideTheValue)
{
    OneValue value(Hex("01 02 03 04 05"), FIELD_TYPE_BLOB);
    EXPECT_EQ(value.Bind().GetByte(4), 5);
    // Raw reads take an offset inside the value and are little-endian: GetInt16(0) reads 01 02 as
    // 0x0201.
    EXPECT_EQ(value.Bind().GetInt16(0), 0x0201);
    EXPECT_EQ(value.Bind().GetInt24(1), 0x040302);
    EXPECT_EQ(value.Bind().GetInt32(1), 0x05040302);
    // Four bytes from offset 2 would need a sixth byte of a five-byte value, so the read asserts.
    EXPECT_THROW((void)value.Bind().GetInt32(2), EAssertionFailed);
    Bytes out(7, 0);
    // The 2 is the position in out, so the five bytes land from index 2 onward.
    value.Bind().GetBytes(out.data(), 2, 5);
    EXPECT_EQ(out, Hex("00 00 01 02 03 04 05"));
}

TEST(TMySqlBind, IntegerTextParsers)
{
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {{"+12", 12},
                 {"-0", 0},
                 {"9223372036854775807", 9223372036854775807},
                 {"-9223372036854775808", -9223372036854775807 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        EXPECT_EQ(
            TMySqlBind::GetInt64(reinterpret_cast<const std::uint8_t*>(text.data()), 0, static_cast<int>(text.size())),
            c.value);
    }
    // Rejected forms are empty text, a lone sign, a fraction, one past the maximum, and a leading
    // blank.
    for (const char* bad : {"", "-", "1.5", "9223372036854775808", " 1"}) {
        SCOPED_TRACE(bad);
        const std::string text = bad;
        EXPECT_THROW((void)TMySqlBind::GetInt64(reinterpret_cast<const std::uint8_t*>(text.data()), 0,
                                                static_cast<int>(text.size())),
                     EConvertError);
    }
    const std::string big = "4294967295";
    EXPECT_EQ(TMySqlBind::GetUInt32(reinterpret_cast<const std::uint8_t*>(big.data()), 0, 10), 4294967295u);
    // 4294967295 fits GetUInt32 but overflows GetInt32.
    EXPECT_THROW((void)TMySqlBind::GetInt32(reinterpret_cast<const std::uint8_t*>(big.data()), 0, 10), EConvertError);
}

TEST(TMySqlBind, FloatTextParser)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1e3", 1000.0},
        {"-1.5", -1.5},
        {"+0.25", 0.25},
        {".5", 0.5},
        {"12345678901234567890.5", 12345678901234567890.5},
        {"1.5E-2", 0.015},
        {"99999999.99", 99999999.99},
        {"2.5e40", 2.5e40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.value);
    }
    // A second dot, a missing exponent, a sign without digits or letters is rejected, and the
    // message quotes the text.
    for (const char* bad : {"", "-", "1.2.3", "1e", "abc", "1e+x"}) {
        SCOPED_TRACE(bad);
        try {
            (void)ParseDouble(bad);
            ADD_FAILURE() << "parsed";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid floating point value");
        }
    }
    EXPECT_EQ(Power10(0), 1.0);
    // Power10(31) must equal 1e31 exactly, while at 70 only closeness is required.
    EXPECT_EQ(Power10(31), 1e31);
    EXPECT_DOUBLE_EQ(Power10(70), 1e70);
}

TEST(TMySqlBind, DateTextForms)
{
    const struct {
        const char* text;
        TDateTime value;
    } cases[] = {
        {"2024-02-29", EncodeDate(2024, 2, 29)},
        {"2024-02-29 23:59:58", EncodeDateTime(2024, 2, 29, 23, 59, 58, 0)},
        {"99", EncodeDate(1999, 1, 1)},
        {"0512", EncodeDate(2005, 12, 1)},
        {"700101", EncodeDate(2070, 1, 1)},
        {"710101", EncodeDate(1971, 1, 1)},
        {"20240229", EncodeDate(2024, 2, 29)},
        {"2402291230", EncodeDateTime(2024, 2, 29, 12, 30, 0, 0)},
        {"240229123045", EncodeDateTime(2024, 2, 29, 12, 30, 45, 0)},
        {"20240229123045", EncodeDateTime(2024, 2, 29, 12, 30, 45, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDateTime(c.text), c.value);
    }
    const std::string stamp = "20240229123045";
    // GetDate keeps only the date part of a full timestamp.
    EXPECT_EQ(TMySqlBind::GetDate(reinterpret_cast<const std::uint8_t*>(stamp.data()), 0, 14), EncodeDate(2024, 2, 29));
    // Rejected forms are a one-digit month, an odd length, an impossible day, all zeros, a cut-off
    // time and letters.
    for (const char* bad : {"2024-2-29", "123", "20240230", "0000-00-00", "2024-02-29 1", "abcdefgh"}) {
        SCOPED_TRACE(bad);
        try {
            (void)ParseDateTime(bad);
            ADD_FAILURE() << "parsed";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid date and time");
        }
    }
}

TEST(TMySqlBinds, OneBindPerColumnOwnedByTheBinds)
{
    TMySqlBinds binds(3);
    EXPECT_EQ(binds.Count(), 3);
    // Each of the three binds points back to the TMySqlBinds that made it.
    for (const TMySqlBind& bind : binds.Binds)
        EXPECT_EQ(bind.Owner, &binds);
    // Among its arguments, this constructor sets the owner, the null flag, Extra and MySqlType,
    // which the checks below read back.
    const TMySqlBind full(&binds, true, 4, 2, 7, FIELD_TYPE_LONG, mtInt, true);
    EXPECT_TRUE(full.IsNull);
    EXPECT_EQ(full.Extra, 7);
    EXPECT_EQ(full.MySqlType, mtInt);
}
