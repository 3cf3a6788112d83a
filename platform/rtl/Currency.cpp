// Currency arithmetic and text.
//
// Text is produced and read with integer arithmetic on the raw count, never
// through a double, so every one of the nineteen digits an amount can have
// survives a round trip.
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numeric.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Entry k is 10 to the power k, for k from 0 to 19, and 10^19 is the largest power of ten a
// uint64_t holds. ParseCurrency indexes it by a positive shift, and CurrToStrF by 4 - digits and
// by the count of shown decimals.
constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// This is the magnitude of INT64_MIN, one more than INT64_MAX, so a negative amount may reach 2^63
// ten-thousandths while a positive one stops one short.
constexpr uint64_t kNegativeLimit = uint64_t{1} << 63;

// The caller picks the end from the operands' signs, because on overflow the wrapped result from
// the checked builtin has the wrong sign and is discarded.
int64_t Saturate(bool overflow, int64_t result, bool towardsPositive)
{
    if (!overflow)
        return result;
    return towardsPositive ? INT64_MAX : INT64_MIN;
}

// Negating in unsigned arithmetic keeps INT64_MIN defined: it yields 2^63, which no int64_t can
// hold.
uint64_t Magnitude(int64_t raw)
{
    return raw < 0 ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
}

// 24 bytes hold the 20 digits of the largest uint64_t, so to_chars cannot run out of room.
void AppendUnsigned(std::string& out, uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Zeros are added only when the number is shorter than width: 5 at width 4 gives "0005", while
// 12345 at width 4 stays "12345".
void AppendPadded(std::string& out, uint64_t value, int width)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const int length = static_cast<int>(result.ptr - buffer);
    out.append(static_cast<size_t>(std::max(width - length, 0)), '0');
    out.append(buffer, result.ptr);
}

// position is the number of digits still to come after the one just written. A separator follows
// each digit that leaves a nonzero multiple of three, so 1234567 gives "1,234,567". A NUL
// separator writes the digits ungrouped.
void AppendGrouped(std::string& out, uint64_t value, char separator)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const size_t count = static_cast<size_t>(result.ptr - buffer);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(buffer[i]);
        const size_t position = count - 1 - i;
        if (position > 0 && position % 3 == 0 && separator != '\0')
            out.push_back(separator);
    }
}

// Parses `text` into a raw count; false when it is not a number or does not fit.
bool ParseCurrency(std::string_view text, char decimalSeparator, int64_t& raw)
{
    while (!text.empty() && IsBlankByte(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankByte(text.back()))
        text.remove_suffix(1);

    size_t i = 0;
    const size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // The value is digits * 10^(exponent - decimals); leading zeros are dropped.
    std::string digits;
    // decimals counts every digit after the separator, zeros included, while digits drops only
    // leading zeros: "0.05" gives digits "5" and decimals 2.
    int64_t decimals = 0;
    bool anyDigit = false;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (seenSeparator)
                ++decimals;
            if (!digits.empty() || c != '0')
                digits.push_back(c);
        } else if (c == decimalSeparator && !seenSeparator) {
            // A second separator ends the scan and then fails the trailing check, like any other
            // stray character.
            seenSeparator = true;
        } else {
            break;
        }
    }
    // Text with no digit at all, such as "", "-" or ".", is rejected; ".5" and "5." both pass.
    if (!anyDigit)
        return false;

    int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        // An exponent marker needs at least one digit after its optional sign, so "1E" and "1E+"
        // fail.
        if (i == n || text[i] < '0' || text[i] > '9')
            return false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1000000);
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left after the number, a currency sign for instance, fails the whole parse.
    if (i != n)
        return false;

    // All the digits were zeros, so the value is zero whatever the exponent or sign: "-0.000E99"
    // gives 0.
    if (digits.empty()) {
        raw = 0;
        return true;
    }

    // Worked case: "12.345678" gives digits "12345678", decimals 6 and shift -2, so the first six
    // digits, 123456, are kept and rounding on '7' makes 123457, that is 12.3457. For "1.5E3" the
    // shift is 6, and 15 becomes 15000000, that is 1500.0000.
    const int64_t shift = exponent - decimals + 4;  // raw = digits * 10^shift
    const int64_t count = static_cast<int64_t>(digits.size());
    const uint64_t limit = negative ? kNegativeLimit : static_cast<uint64_t>(INT64_MAX);
    // keep is the number of leading digits that stay in the raw count. count + shift is the raw
    // count's digit count before rounding, which may not exceed the 19 digits of 2^63.
    const int64_t keep = std::min(count, count + shift);
    if (keep > 19 || count + shift > 19)
        return false;

    uint64_t magnitude = 0;
    for (int64_t k = 0; k < keep; ++k)
        magnitude = magnitude * 10 + static_cast<uint64_t>(digits[static_cast<size_t>(k)] - '0');
    // Here count is at least 1 and count + shift at most 19, so shift is at most 18 and the table
    // index is in range. The division test catches a product past the limit before it can wrap.
    if (shift > 0) {
        const uint64_t factor = kPowersOfTen[shift];
        if (magnitude > limit / factor)
            return false;
        magnitude *= factor;
    } else if (keep >= 0 && keep < count) {
        // Halves to even at the fourth decimal.
        const char first = digits[static_cast<size_t>(keep)];
        // restNonZero tells an exact half from more than a half. "0.00015" keeps 1, sees '5' with
        // nothing after it and an odd count, and rounds to 2 (0.0002); "0.00005" stays 0.
        const bool restNonZero = std::any_of(digits.begin() + keep + 1, digits.end(), [](char c) { return c != '0'; });
        if (first > '5' || (first == '5' && (restNonZero || (magnitude & 1) != 0)))
            ++magnitude;
    }
    // keep < 0: the value is below half a ten-thousandth, so it is 0.
    if (magnitude > limit)
        return false;
    // Negating the unsigned magnitude turns 2^63 into INT64_MIN, the only negative value whose
    // magnitude exceeds INT64_MAX.
    raw = negative ? static_cast<int64_t>(uint64_t{0} - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// The message quotes the text exactly as passed, blanks included.
[[noreturn]] void RaiseNotFloat(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

// A product of units and 10000 that overflows saturates toward the sign of units: 10^15 units
// would be 10^19 ten-thousandths and becomes MaxValue. Zero never overflows, so testing units > 0
// is enough to pick the direction.
Currency Currency::FromInt(int64_t units) noexcept
{
    int64_t raw = 0;
    const bool overflow = __builtin_mul_overflow(units, Scale, &raw);
    return FromRaw(Saturate(overflow, raw, units > 0));
}

// Nothing here checks the product, so the rounding, saturation and NaN behaviour the header
// promises all rest on Round.
Currency Currency::FromDouble(double value) noexcept
{
    return FromRaw(Round(value * static_cast<double>(Scale)));
}

double Currency::ToDouble() const noexcept
{
    // Dividing (not multiplying by 0.0001) gives the double nearest the
    // decimal amount whenever the raw count is exact in a double.
    return static_cast<double>(raw_) / static_cast<double>(Scale);
}

// Addition can overflow only when both operands share a sign, so the sign of b alone picks the
// end: MaxValue plus any positive amount stays MaxValue.
Currency operator+(Currency a, Currency b) noexcept
{
    int64_t raw = 0;
    const bool overflow = __builtin_add_overflow(a.raw_, b.raw_, &raw);
    return Currency::FromRaw(Saturate(overflow, raw, b.raw_ > 0));
}

// Subtracting a negative amount moves upward, so overflow with b negative saturates to INT64_MAX
// and with b positive to INT64_MIN.
Currency operator-(Currency a, Currency b) noexcept
{
    int64_t raw = 0;
    const bool overflow = __builtin_sub_overflow(a.raw_, b.raw_, &raw);
    return Currency::FromRaw(Saturate(overflow, raw, b.raw_ < 0));
}

// Going through the saturating subtraction makes -MinValue come out as MaxValue instead of
// overflowing.
Currency operator-(Currency a) noexcept
{
    return Currency() - a;
}

// The true product is positive exactly when the signs agree. A zero operand never overflows, so
// the direction test matters only for nonzero ones.
Currency operator*(Currency a, int64_t factor) noexcept
{
    int64_t raw = 0;
    const bool overflow = __builtin_mul_overflow(a.raw_, factor, &raw);
    return Currency::FromRaw(Saturate(overflow, raw, (a.raw_ < 0) == (factor < 0)));
}

Currency operator/(Currency a, int64_t divisor)
{
    if (divisor == 0)
        throw EInvalidOperation("Division by zero");
    // The quotient is formed on magnitudes and the sign is applied at the end, so INT64_MIN and
    // negative divisors need no special case.
    const bool negative = (a.raw_ < 0) != (divisor < 0);
    const uint64_t dividend = Magnitude(a.raw_);
    const uint64_t by = Magnitude(divisor);
    uint64_t quotient = dividend / by;
    const uint64_t remainder = dividend % by;
    // Compare the remainder with half the divisor without overflowing.
    const uint64_t other = by - remainder;
    // Comparing remainder with by - remainder rounds halves to even. Raw 5 divided by 2 gives
    // quotient 2, remainder 1 and other 1, and the even 2 stays; raw 7 divided by 2 gives 3, which
    // rounds up to 4.
    if (remainder > other || (remainder == other && (quotient & 1) != 0))
        ++quotient;
    // A positive quotient can exceed INT64_MAX only for MinValue divided by -1, which gives 2^63
    // and saturates to MaxValue.
    if (!negative)
        return Currency::FromRaw(quotient > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                                                             : static_cast<int64_t>(quotient));
    // A negative quotient is at most 2^63, so the unsigned negation always lands on a valid
    // int64_t.
    return Currency::FromRaw(static_cast<int64_t>(uint64_t{0} - quotient));
}

// Whole units come first, then the fraction with its trailing zeros removed and its width shrunk
// to match. Raw -125000 has fraction 5000, trimmed to 5 at width 1, so it prints "-12.5". Raw
// 10005 keeps width 4 and prints "1.0005". A zero fraction prints no separator.
std::string CurrToStr(Currency value, const TFormatSettings& settings)
{
    std::string out;
    const int64_t raw = value.Raw();
    const uint64_t magnitude = Magnitude(raw);
    if (raw < 0)
        out.push_back('-');
    AppendUnsigned(out, magnitude / Currency::Scale);
    uint64_t fraction = magnitude % Currency::Scale;
    if (fraction != 0) {
        int width = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --width;
        }
        out.push_back(settings.DecimalSeparator);
        AppendPadded(out, fraction, width);
    }
    return out;
}

// Locale-free callers pass TFormatSettings{} to the other overload instead.
std::string CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings());
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    // Digit counts outside 0..18 are clamped, not rejected; ffGeneral ignores them and ffExponent
    // passes them on.
    digits = std::clamp(digits, 0, 18);
    if (format == ffGeneral)
        return CurrToStr(value, settings);
    if (format == ffExponent)
        return FloatToStrF(value.ToDouble(), ffExponent, 15, digits, settings);

    uint64_t magnitude = Magnitude(value.Raw());
    // The rounding works on the magnitude, so halves move away from zero for both signs. Raw 12345
    // with two digits leaves remainder 45 of 100 and shows "1.23"; raw 12350 leaves 50, which
    // reaches half, and shows "1.24".
    if (digits < 4) {
        // Halves away from zero, as every shown-digit rounding of the program.
        const uint64_t divisor = kPowersOfTen[4 - digits];
        const uint64_t remainder = magnitude % divisor;
        magnitude /= divisor;
        if (remainder >= divisor - remainder)
            ++magnitude;
    }
    // Decimals past the fourth add no precision, so they are zeros appended after the four real
    // ones: raw 12345 with six digits prints "1.234500".
    const int shownDecimals = std::min(digits, 4);
    const uint64_t unit = kPowersOfTen[shownDecimals];
    std::string out;
    // Testing the rounded magnitude keeps a tiny negative amount from printing as "-0.00".
    if (value.Raw() < 0 && magnitude != 0)
        out.push_back('-');
    // Grouping applies only to the whole part, and a NUL ThousandSeparator leaves it ungrouped.
    if (format == ffNumber)
        AppendGrouped(out, magnitude / unit, settings.ThousandSeparator);
    else
        AppendUnsigned(out, magnitude / unit);
    if (digits > 0) {
        out.push_back(settings.DecimalSeparator);
        AppendPadded(out, magnitude % unit, shownDecimals);
        out.append(static_cast<size_t>(digits - shownDecimals), '0');
    }
    return out;
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, FormatSettings());
}

// value is left untouched when parsing fails.
bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings)
{
    int64_t raw = 0;
    if (!ParseCurrency(text, settings.DecimalSeparator, raw))
        return false;
    value = Currency::FromRaw(raw);
    return true;
}

bool TryStrToCurr(std::string_view text, Currency& value)
{
    return TryStrToCurr(text, value, FormatSettings());
}

Currency StrToCurr(std::string_view text, const TFormatSettings& settings)
{
    Currency value;
    if (!TryStrToCurr(text, value, settings))
        RaiseNotFloat(text);
    return value;
}

Currency StrToCurr(std::string_view text)
{
    return StrToCurr(text, FormatSettings());
}

// This always uses the decimal separator of FormatSettings(), because no overload takes settings.
Currency StrToCurrDef(std::string_view text, Currency fallback)
{
    Currency value;
    return TryStrToCurr(text, value) ? value : fallback;
}
