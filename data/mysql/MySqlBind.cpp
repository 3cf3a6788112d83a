// Binds: typed reads of values inside a row, and the text parsers under them.
#include "data/mysql/MySqlBind.h"

#include "data/mysql/MyCall.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numeric.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// pow10[i] = 10^i, pow1032[k] = 10^(32k), each the double nearest the exact
// power (written as literals, so no rounding accumulates).
struct PowerTables {
    std::array<double, 32> pow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                    1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
    // Ten entries cover exponents below 320; Power10 gives infinity for anything larger.
    std::array<double, 10> pow1032 = {1e0, 1e32, 1e64, 1e96, 1e128, 1e160, 1e192, 1e224, 1e256, 1e288};
};

// Built once on first use; the local static's initialisation is thread-safe.
const PowerTables& Tables()
{
    static const PowerTables tables;
    return tables;
}

// Text of the value for error messages; a length of zero or less gives an empty string.
std::string TextOf(const std::uint8_t* bytes, int offset, int length)
{
    return length > 0 ? std::string(reinterpret_cast<const char*>(bytes) + offset, static_cast<std::size_t>(length))
                      : std::string();
}

// The message quotes the whole text that failed, as the runtime's integer conversion does.
[[noreturn]] void InvalidInteger(const std::uint8_t* bytes, int offset, int length)
{
    throw EConvertError("'" + TextOf(bytes, offset, length) + "' is not a valid integer value");
}

[[noreturn]] void InvalidFloat(const std::uint8_t* bytes, int offset, int length)
{
    throw EConvertError("'" + TextOf(bytes, offset, length) + "' is not a valid floating point value");
}

[[noreturn]] void InvalidDateTime(const std::uint8_t* bytes, int offset, int length)
{
    throw EConvertError("'" + TextOf(bytes, offset, length) + "' is not a valid date and time");
}

// Raised when the column's type cannot give the asked-for kind of value, such as an integer from a
// DATE.
[[noreturn]] void CannotConvert()
{
    throw ArgumentException("Cannot Convert");
}

// Sign and digits; the magnitude accumulates in 64 bits without wrapping.
bool ParseSigned(const std::uint8_t* bytes, int offset, int length, bool& negative, std::uint64_t& magnitude)
{
    int i = 0;
    negative = false;
    // A single leading sign is allowed; "+" and no sign both give a positive value.
    if (length > 0 && (bytes[offset] == '-' || bytes[offset] == '+')) {
        negative = bytes[offset] == '-';
        i = 1;
    }
    // Empty text or a lone sign fails.
    if (i >= length)
        return false;
    magnitude = 0;
    for (; i < length; ++i) {
        const std::uint8_t c = bytes[offset + i];
        if (c < '0' || c > '9')
            return false;
        // A digit is taken only while magnitude * 10 + 9 still fits in 64 bits, so an overlong
        // number fails instead of wrapping.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            return false;
        magnitude = magnitude * 10 + (c - '0');
    }
    return true;
}

// Does no checking of its own; callers validate the digits first.
int Digits(const std::uint8_t* bytes, int offset, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (bytes[offset + i] - '0');
    return value;
}

}  // namespace

// Negative n uses the reciprocal, so a huge negative n gives 1 / infinity = 0. Otherwise n = 70 is
// pow10[6] * pow1032[2] = 1e6 * 1e64, and n of 320 or more gives infinity.
double Power10(int n)
{
    const PowerTables& tables = Tables();
    if (n < 0)
        return 1 / Power10(-n);
    if (n < 32)
        return tables.pow10[static_cast<std::size_t>(n)];
    const std::size_t high = static_cast<std::size_t>(n / 32);
    if (high >= tables.pow1032.size())
        return std::numeric_limits<double>::infinity();
    return tables.pow10[static_cast<std::size_t>(n % 32)] * tables.pow1032[high];
}

// --- TMySqlBinds ---------------------------------------------------------------

TMySqlBinds::TMySqlBinds(int count)
{
    // A count of zero or less gives no binds. Each bind gets this owner, through which Data()
    // reaches Buffer.
    Binds.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        Binds.emplace_back(this);
}

// --- TMySqlBind ---------------------------------------------------------------

TMySqlBind::TMySqlBind(TMySqlBinds* owner, bool isNull, int offset, int length, std::int32_t extra,
                       std::uint8_t fieldType, TMySqlType mySqlType, bool unicode)
    : Owner(owner), IsNull(isNull), Offset(offset), Length(length), Extra(extra), FieldType(fieldType),
      MySqlType(mySqlType), Unicode(unicode)
{}

const std::uint8_t* TMySqlBind::Data() const
{
    // The value must lie inside the owner's buffer: offset 10 with length 5 needs at least 15
    // bytes. It returns the buffer's start, so callers add Offset themselves.
    Assert(Owner && Offset >= 0 && Length >= 0 &&
               static_cast<std::size_t>(Offset) + static_cast<std::size_t>(Length) <= Owner->Buffer.size(),
           "bind read outside its row; decode the row into the binds first", "MySqlBind");
    return Owner->Buffer.data();
}

bool TMySqlBind::IsBinaryNumber() const
{
    // Types whose value is held as raw bytes and read by width; every other type is parsed from
    // text.
    switch (FieldType) {
    case FIELD_TYPE_TINY:
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_YEAR:
    case FIELD_TYPE_LONG:
    case FIELD_TYPE_INT24:
    case FIELD_TYPE_FLOAT:
    case FIELD_TYPE_DOUBLE:
    case FIELD_TYPE_LONGLONG: return true;
    default: return false;
    }
}

bool TMySqlBind::IsTemporal() const
{
    // Types parsed with the date-time text parser. Numeric and string reads refuse them, except
    // GetInt32 and GetFloat, which forward to readers that do.
    return FieldType == FIELD_TYPE_TIMESTAMP || FieldType == FIELD_TYPE_DATE || FieldType == FIELD_TYPE_TIME ||
           FieldType == FIELD_TYPE_DATETIME;
}

std::uint8_t TMySqlBind::GetByte(int i) const
{
    // Each raw reader checks that i plus its width stays within the value; a 2-byte read at i = 3
    // needs Length of at least 5.
    Assert(i >= 0 && i + 1 <= Length, "raw read past the value", "MySqlBind");
    return Data()[Offset + i];
}

std::int16_t TMySqlBind::GetInt16(int i) const
{
    Assert(i >= 0 && i + 2 <= Length, "raw read past the value", "MySqlBind");
    const std::uint8_t* p = Data() + Offset + i;
    // Read as little-endian, then reinterpreted as signed 16 bits.
    return static_cast<std::int16_t>(ReadLE16(p));
}

std::int32_t TMySqlBind::GetInt24(int i) const
{
    Assert(i >= 0 && i + 3 <= Length, "raw read past the value", "MySqlBind");
    return static_cast<std::int32_t>(ReadLE24(Data() + Offset + i));
}

std::int32_t TMySqlBind::GetInt32(int i) const
{
    Assert(i >= 0 && i + 4 <= Length, "raw read past the value", "MySqlBind");
    std::uint32_t value;
    // Copied with memcpy, which needs no alignment in the row buffer.
    std::memcpy(&value, Data() + Offset + i, 4);
    return static_cast<std::int32_t>(value);
}

void TMySqlBind::GetBytes(std::uint8_t* dest, int offset, int count) const
{
    // Copies the value's first count bytes to dest + offset; a count of 0 copies nothing.
    Assert(count >= 0 && count <= Length, "copy past the value", "MySqlBind");
    if (count > 0)
        std::memcpy(dest + offset, Data() + Offset, static_cast<std::size_t>(count));
}

std::int32_t TMySqlBind::GetInt32() const
{
    if (IsNull)
        return 0;
    // Text is parsed within the 32-bit range. Binary values go through GetInt64 and are narrowed
    // by the cast; temporal types raise there.
    if (!IsBinaryNumber() && !IsTemporal())
        return GetInt32(Data(), Offset, Length);
    return static_cast<std::int32_t>(GetInt64());
}

std::int64_t TMySqlBind::GetInt64() const
{
    if (IsNull)
        return 0;
    if (IsTemporal())
        CannotConvert();
    // Text columns, such as DECIMAL, are parsed; non-digits raise EConvertError.
    if (!IsBinaryNumber())
        return GetInt64(Data(), Offset, Length);
    const std::uint8_t* p = Data() + Offset;
    switch (FieldType) {
    // A TINY byte is taken as unsigned: 0xFF gives 255.
    case FIELD_TYPE_TINY: return GetByte(0);
    case FIELD_TYPE_SHORT:
    // Zero-extended: the 16-bit value 0xFFFF gives 65535 here.
    case FIELD_TYPE_YEAR: return static_cast<std::uint16_t>(GetInt16(0));
    case FIELD_TYPE_LONG:
    case FIELD_TYPE_INT24: return static_cast<std::uint32_t>(GetInt32(0));
    case FIELD_TYPE_FLOAT: {
        Assert(Length >= 4, "float value shorter than 4 bytes", "MySqlBind");
        float value;
        std::memcpy(&value, p, 4);
        return Trunc(value);  // saturating; NaN gives 0
    }
    case FIELD_TYPE_DOUBLE: {
        Assert(Length >= 8, "double value shorter than 8 bytes", "MySqlBind");
        double value;
        std::memcpy(&value, p, 8);
        return Trunc(value);
    }
    // The only case left in this switch, since IsBinaryNumber admits no other type.
    default: {  // FIELD_TYPE_LONGLONG
        Assert(Length >= 8, "8-byte value shorter than 8 bytes", "MySqlBind");
        std::int64_t value;
        std::memcpy(&value, p, 8);
        return value;
    }
    }
}

double TMySqlBind::GetDouble() const
{
    if (IsNull)
        return 0;
    if (IsTemporal())
        CannotConvert();
    if (!IsBinaryNumber())
        return GetDouble(Data(), Offset, Length);
    switch (FieldType) {
    // Unlike GetInt64, the 16- and 32-bit values convert as signed here: 0xFFFF gives -1.0.
    case FIELD_TYPE_TINY: return GetByte(0);
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_YEAR: return GetInt16(0);
    case FIELD_TYPE_LONG:
    case FIELD_TYPE_INT24: return GetInt32(0);
    case FIELD_TYPE_FLOAT: {
        Assert(Length >= 4, "float value shorter than 4 bytes", "MySqlBind");
        float value;
        std::memcpy(&value, Data() + Offset, 4);
        return value;
    }
    case FIELD_TYPE_DOUBLE: {
        Assert(Length >= 8, "double value shorter than 8 bytes", "MySqlBind");
        double value;
        std::memcpy(&value, Data() + Offset, 8);
        return value;
    }
    default: return static_cast<double>(GetInt64());
    }
}

float TMySqlBind::GetFloat() const
{
    if (IsNull)
        return 0;
    // Text is parsed directly. Binary types go through GetDouble, where temporal types raise
    // CannotConvert.
    if (!IsBinaryNumber() && !IsTemporal())
        return GetFloat(Data(), Offset, Length);
    return static_cast<float>(GetDouble());
}

TDateTime TMySqlBind::GetDateTime() const
{
    if (IsNull)
        return 0;
    // Only the four temporal types convert; any other type raises CannotConvert.
    if (!IsTemporal())
        CannotConvert();
    return GetDateTime(Data(), Offset, Length);
}

char TMySqlBind::GetChar() const
{
    if (IsNull)
        return 0;
    if (IsBinaryNumber() || IsTemporal())
        CannotConvert();
    // First byte of the text; an empty value gives '\0'.
    return Length > 0 ? static_cast<char>(Data()[Offset]) : '\0';
}

AnsiString TMySqlBind::GetString() const
{
    if (IsNull)
        return AnsiString();
    // Binary floats are formatted with FloatToStr and binary integers with IntToStr, using the
    // conversions above.
    if (IsBinaryNumber()) {
        if (FieldType == FIELD_TYPE_FLOAT || FieldType == FIELD_TYPE_DOUBLE)
            return FloatToStr(GetDouble());
        return IntToStr(GetInt64());
    }
    if (FieldType == FIELD_TYPE_TIMESTAMP || FieldType == FIELD_TYPE_DATETIME)
        return DateTimeToStr(GetTimeStamp(Data(), Offset, Length));
    if (FieldType == FIELD_TYPE_DATE)
        return DateToStr(GetDate(Data(), Offset, Length));
    // TIME and all text types return their bytes, converted from UTF-8 only when the column is
    // Unicode.
    const std::string text = TextOf(Data(), Offset, Length);
    return Unicode ? Utf8ToAnsi(text) : text;
}

bool TMySqlBind::GetBoolean() const
{
    if (IsNull)
        return false;
    if (IsBinaryNumber())
        return GetDouble() != 0;
    // Text is true unless it is empty or exactly "0": "00" is true and "" is false.
    return Length > 0 && !(Length == 1 && Data()[Offset] == '0');
}

// --- Text parsers -----------------------------------------------------------------

namespace {

// The text as an integer within [-negativeLimit, positiveLimit], or the
// runtime's invalid-integer error.
std::int64_t ParseInteger(const std::uint8_t* bytes, int offset, int length, std::uint64_t negativeLimit,
                          std::uint64_t positiveLimit)
{
    bool negative;
    std::uint64_t magnitude;
    // The limit depends on the sign, so the negative side can hold one more unit.
    if (!ParseSigned(bytes, offset, length, negative, magnitude) ||
        magnitude > (negative ? negativeLimit : positiveLimit))
        InvalidInteger(bytes, offset, length);
    // Negation happens in unsigned arithmetic; the cast turns a magnitude of 2^63 into the lowest
    // 64-bit value.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::int32_t TMySqlBind::GetInt32(const std::uint8_t* bytes, int offset, int length)
{
    // "-2147483648" is accepted and "2147483648" is rejected.
    return static_cast<std::int32_t>(ParseInteger(bytes, offset, length, 2147483648ull, 2147483647ull));
}

std::int64_t TMySqlBind::GetInt64(const std::uint8_t* bytes, int offset, int length)
{
    return ParseInteger(bytes, offset, length, 9223372036854775808ull, 9223372036854775807ull);
}

std::uint32_t TMySqlBind::GetUInt32(const std::uint8_t* bytes, int offset, int length)
{
    // "-0" is the only negative text that fits.
    return static_cast<std::uint32_t>(ParseInteger(bytes, offset, length, 0, 4294967295ull));
}

// Digits only, with no sign; empty text gives 0. A digit is rejected once the value before it
// exceeds 100000000, so the result stays within 32 bits.
std::int32_t TMySqlBind::GetIntAt(const std::uint8_t* bytes, int offset, int length)
{
    std::int64_t value = 0;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t c = bytes[offset + i];
        if (c < '0' || c > '9' || value > 100000000)
            InvalidInteger(bytes, offset, length);
        value = value * 10 + (c - '0');
    }
    return static_cast<std::int32_t>(value);
}

double TMySqlBind::GetDouble(const std::uint8_t* bytes, int offset, int length)
{
    int start = 0;
    bool negative = false;
    if (length > 0 && (bytes[offset] == '-' || bytes[offset] == '+')) {
        negative = bytes[offset] == '-';
        start = 1;
    }
    int mantissaEnd = start;
    // The mantissa ends at the first 'e' or 'E'; anything after it is the exponent.
    while (mantissaEnd < length && bytes[offset + mantissaEnd] != 'e' && bytes[offset + mantissaEnd] != 'E')
        ++mantissaEnd;
    // The mantissa's digits, the dot skipped: the last ten (the last digit
    // and the nine before it) form the low part, the rest the high part, so
    // that each part is exact before they are combined.
    int digits = 0;
    int afterDot = -1;
    double high = 0;
    std::uint64_t low = 0;
    // A dot is not a digit. A second dot fails in the loop below.
    const int digitCount =
        mantissaEnd - start -
        (std::memchr(bytes + offset + start, '.', static_cast<std::size_t>(mantissaEnd - start)) ? 1 : 0);
    for (int i = start; i < mantissaEnd; ++i) {
        const std::uint8_t c = bytes[offset + i];
        if (c == '.') {
            if (afterDot >= 0)
                InvalidFloat(bytes, offset, length);
            afterDot = 0;
            continue;
        }
        if (c < '0' || c > '9')
            InvalidFloat(bytes, offset, length);
        if (afterDot >= 0)
            ++afterDot;
        // "123456789012.5" has 13 digits, so high = 123 and low = 4567890125. Combined that is
        // 1234567890125, and one digit after the dot divides it by 10, giving 123456789012.5.
        if (digitCount - digits > 10)
            high = high * 10 + (c - '0');
        else
            low = low * 10 + (c - '0');
        ++digits;
    }
    // Text with no digits, such as "", "-" or ".", is invalid.
    if (digits == 0)
        InvalidFloat(bytes, offset, length);
    double value = high * 1e10 + static_cast<double>(low);
    if (afterDot > 0)
        value /= Power10(afterDot);
    // "2.5E-3" gives 2.5, divided by Power10(3), which is 0.0025. A missing exponent ("1e") or a
    // bad one raises the error for the whole text.
    if (mantissaEnd < length) {
        int expStart = mantissaEnd + 1;
        bool expNegative = false;
        if (expStart < length && (bytes[offset + expStart] == '-' || bytes[offset + expStart] == '+')) {
            expNegative = bytes[offset + expStart] == '-';
            ++expStart;
        }
        if (expStart >= length)
            InvalidFloat(bytes, offset, length);
        int exponent;
        try {
            exponent = GetIntAt(bytes, offset + expStart, length - expStart);
        } catch (const EConvertError&) {
            InvalidFloat(bytes, offset, length);
        }
        value = expNegative ? value / Power10(exponent) : value * Power10(exponent);
    }
    return negative ? -value : value;
}

float TMySqlBind::GetFloat(const std::uint8_t* bytes, int offset, int length)
{
    return static_cast<float>(GetDouble(bytes, offset, length));
}

TDateTime TMySqlBind::GetDateTime(const std::uint8_t* bytes, int offset, int length)
{
    // A first pass allows only digits, '-', ':' and ' '. Which characters sit between the fields
    // is not checked beyond that.
    for (int i = 0; i < length; ++i) {
        const std::uint8_t c = bytes[offset + i];
        if (!(c >= '0' && c <= '9') && c != '-' && c != ':' && c != ' ')
            InvalidDateTime(bytes, offset, length);
    }
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Two-digit years above 70 fall in the 1900s; 70 and below, including 70 itself, fall in the
    // 2000s.
    auto twoDigitYear = [](int yy) { return yy > 70 ? 1900 + yy : 2000 + yy; };
    const std::uint8_t* p = bytes + offset;
    auto digitsAt = [&](int at, int count) {
        for (int i = at; i < at + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                InvalidDateTime(bytes, offset, length);
        }
        return Digits(p, at, count);
    };
    // The dashed form is detected by p[4]. Length 10 is the date only; length 19 adds hours,
    // minutes and seconds at positions 11, 14 and 17.
    if (length >= 5 && p[4] == '-') {
        if (length != 10 && length != 19)
            InvalidDateTime(bytes, offset, length);
        year = digitsAt(0, 4);
        month = digitsAt(5, 2);
        day = digitsAt(8, 2);
        if (length == 19) {
            hour = digitsAt(11, 2);
            minute = digitsAt(14, 2);
            second = digitsAt(17, 2);
        }
    } else {
        // Compact forms: lengths 2 to 12 start with a two-digit year, lengths 8 and 14 with a
        // four-digit year. Missing parts default to month 1, day 1 and midnight.
        switch (length) {
        case 2:
        case 4:
        case 6:
        case 10:
        case 12:
            year = twoDigitYear(digitsAt(0, 2));
            if (length >= 4)
                month = digitsAt(2, 2);
            if (length >= 6)
                day = digitsAt(4, 2);
            if (length >= 10) {
                hour = digitsAt(6, 2);
                minute = digitsAt(8, 2);
            }
            if (length >= 12)
                second = digitsAt(10, 2);
            break;
        case 8:
        case 14:
            year = digitsAt(0, 4);
            month = digitsAt(4, 2);
            day = digitsAt(6, 2);
            if (length == 14) {
                hour = digitsAt(8, 2);
                minute = digitsAt(10, 2);
                second = digitsAt(12, 2);
            }
            break;
        default: InvalidDateTime(bytes, offset, length);
        }
    }
    TDateTime result;
    // Impossible values fail here; an all-zero date, with month 0, raises InvalidDateTime.
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, 0, result))
        InvalidDateTime(bytes, offset, length);
    return result;
}

TDateTime TMySqlBind::GetTimeStamp(const std::uint8_t* bytes, int offset, int length)
{
    // Timestamps use the same text forms as date-times.
    return GetDateTime(bytes, offset, length);
}

TDateTime TMySqlBind::GetDate(const std::uint8_t* bytes, int offset, int length)
{
    // trunc drops the fraction, the time of day, and keeps the whole day.
    return std::trunc(GetDateTime(bytes, offset, length));
}
