// FMT-BCD records: reading, writing, comparing and rescaling.
//
// Each operation unpacks the record into a digit string with the leading
// zeros removed and its scale, works on that, and packs the result. A digit
// string of at most 64 characters is cheap next to anything a caller does
// with the value, and it keeps the rules plain.
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Masks over SignSpecialPlaces as the header lays it out; the scale takes the low six bits, so it
// ranges 0..63.
constexpr uint8_t kNegativeBit = 0x80;
constexpr uint8_t kSpecialBit = 0x40;
constexpr uint8_t kScaleMask = 0x3F;

// The value (negative ? -1 : 1) * digits / 10^scale. `digits` has no leading
// zeros and is empty for zero; it may be shorter than the scale.
struct Digits {
    bool negative = false;
    std::string digits;
    int scale = 0;

    // Zero is the empty digit string, whatever the scale.
    bool IsZero() const { return digits.empty(); }
    int Size() const { return static_cast<int>(digits.size()); }
};

// Strips leading '0's; an all-zero string becomes empty, and a zero is never left negative, which
// every caller that packs afterwards relies on.
void DropLeadingZeros(Digits& d)
{
    const size_t first = d.digits.find_first_not_of('0');
    d.digits.erase(0, first == std::string::npos ? d.digits.size() : first);
    if (d.IsZero())
        d.negative = false;
}

// Fills `out` from the record and returns false on a nibble above 9. A special record yields zero
// with its recorded scale, and no digits are read. A Precision of 0 also yields zero, and one
// above 64 is read as 64, so the index stays inside Fraction's 32 bytes.
bool TryUnpack(const TBcd& bcd, Digits& out)
{
    out = Digits{};
    out.scale = bcd.SignSpecialPlaces & kScaleMask;
    if ((bcd.SignSpecialPlaces & kSpecialBit) != 0)
        return true;
    const int precision = std::min<int>(bcd.Precision, MaxBcdDigits);
    out.digits.reserve(static_cast<size_t>(precision));
    for (int i = 0; i < precision; ++i) {
        const uint8_t pair = bcd.Fraction[i / 2];
        // Even positions take the high nibble: digit 2 is Fraction[1] >> 4, digit 3 is Fraction[1]
        // & 0x0F.
        const int digit = (i % 2 == 0) ? pair >> 4 : pair & 0x0F;
        if (digit > 9)
            return false;
        out.digits.push_back(static_cast<char>('0' + digit));
    }
    // The sign is set only after every digit is valid; DropLeadingZeros then clears it for a zero,
    // so no negative zero leaves here.
    out.negative = (bcd.SignSpecialPlaces & kNegativeBit) != 0;
    DropLeadingZeros(out);
    return true;
}

// Throwing form of TryUnpack, for readers that report a bad digit as EConvertError.
Digits Unpack(const TBcd& bcd)
{
    Digits d;
    if (!TryUnpack(bcd, d))
        throw EConvertError("Invalid BCD digit");
    return d;
}

// Packs exactly the digits of `stored` (1..64 of them) with `scale`.
TBcd Pack(bool negative, std::string_view stored, int scale)
{
    // Fraction starts all zero from TBcd's initializer, which the OR below needs; bytes past the
    // last digit stay zero.
    TBcd bcd;
    bcd.Precision = static_cast<uint8_t>(stored.size());
    // The scale must fit the six scale bits; the callers here pass at most 63.
    bcd.SignSpecialPlaces = static_cast<uint8_t>(scale) | (negative ? kNegativeBit : 0);
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto digit = static_cast<uint8_t>(stored[i] - '0');
        // Odd i fills the low nibble of the byte its even neighbour began: "125" gives Fraction[0]
        // = 0x12 and Fraction[1] = 0x50.
        bcd.Fraction[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? digit << 4 : digit);
    }
    return bcd;
}

// Packs with as few digits as the value needs at its scale.
TBcd PackShortest(const Digits& d)
{
    std::string stored = d.digits;
    // Zeros between the point and the first digit are stored as digits: 0.05 (digits "5", scale 2)
    // stores "05".
    if (d.Size() < d.scale)
        stored.insert(0, static_cast<size_t>(d.scale - d.Size()), '0');
    // Zero still stores one digit, so Precision is at least 1.
    if (stored.empty())
        stored = "0";
    return Pack(d.negative && !d.IsZero(), stored, d.scale);
}

// Changes the scale to `places`, rounding dropped digits half away from zero.
void Rescale(Digits& d, int places)
{
    // Growing the scale appends zeros: 1.5 to three places becomes "1500" at scale 3; a zero stays
    // empty.
    if (places >= d.scale) {
        if (!d.IsZero())
            d.digits.append(static_cast<size_t>(places - d.scale), '0');
        d.scale = places;
        return;
    }
    // keep is the count of leading digits that survive: 1.2345 ("12345", scale 4) to two places
    // keeps 3, giving "123".
    const int keep = d.Size() - (d.scale - places);
    d.scale = places;
    // A negative keep means even the first digit lies below the first dropped position, so the
    // value is under half a unit and becomes zero: 0.0004 ("4", scale 4) to two places gives keep
    // -1.
    if (keep < 0) {
        d.digits.clear();
        d.negative = false;
        return;
    }
    // Only the first dropped digit decides, and since the sign is kept apart this rounds half away
    // from zero: 0.125 to two places gives 0.13 and -0.125 gives -0.13.
    const bool up = keep < d.Size() && d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carry through trailing 9s; a carry out of the top adds a digit: 0.995 ("995", scale 3)
        // to two places keeps "99", which becomes "100", that is 1.00.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            d.digits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            d.digits.insert(0, 1, '1');
        else
            ++d.digits[static_cast<size_t>(i)];
    }
    // The kept digits start with a non-zero digit, so this matters when the value rounded to zero:
    // -0.001 to two places leaves empty digits, and the sign is cleared here.
    DropLeadingZeros(d);
}

std::string Format(const Digits& d, char decimalSeparator)
{
    if (d.IsZero())
        return "0";
    std::string out;
    if (d.negative)
        out.push_back('-');
    // Zero or less means the value is below 1: 0.05 ("5", scale 2) gives -1, so the integer part
    // prints "0" and the fraction becomes "05".
    const int integerDigits = d.Size() - d.scale;
    if (integerDigits > 0)
        out.append(d.digits, 0, static_cast<size_t>(integerDigits));
    else
        out.push_back('0');
    std::string fraction;
    if (integerDigits >= 0)
        fraction = d.digits.substr(static_cast<size_t>(integerDigits));
    else
        fraction = std::string(static_cast<size_t>(-integerDigits), '0') + d.digits;
    // Trailing fraction zeros are not printed, so 1.50 prints "1.5" and 2.00 prints "2".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) {
        out.push_back(decimalSeparator);
        out += fraction;
    }
    return out;
}

bool Parse(std::string_view text, char decimalSeparator, TBcd& value)
{
    while (!text.empty() && IsBlankByte(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankByte(text.back()))
        text.remove_suffix(1);

    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string integer;  // without leading zeros
    std::string fraction;
    bool anyDigit = false;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (seenSeparator)
                fraction.push_back(c);
            else if (!integer.empty() || c != '0')
                integer.push_back(c);
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        } else {
            return false;
        }
    }
    if (!anyDigit)
        return false;
    // The written decimals are the scale, but trailing zeros give way when
    // the record could not hold them otherwise.
    auto tooLong = [&] { return integer.size() + fraction.size() > MaxBcdDigits || fraction.size() > MaxBcdScale; };
    // Trailing zeros are dropped only while the record could not hold them, so "1.50" keeps scale
    // 2 while a 64-decimal fraction ending in 0 drops to 63 decimals.
    while (tooLong() && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (tooLong())
        return false;
    std::string stored = integer + fraction;
    if (stored.empty())
        stored = "0";
    // An all-zero value such as "-0.00" is stored non-negative; `value` is written only on this
    // successful path.
    if (stored.find_first_not_of('0') == std::string::npos)
        negative = false;
    value = Pack(negative, stored, static_cast<int>(fraction.size()));
    return true;
}

[[noreturn]] void RaiseOverflow()
{
    throw EConvertError("BCD overflow");
}

const TFormatSettings& Invariant()
{
    // Default-constructed settings, built once on first call and shared afterwards.
    static const TFormatSettings settings;
    return settings;
}

// Rescales and pads to exactly `precision` digits; false when it does not fit.
bool Normalize(Digits d, int precision, int places, TBcd& out)
{
    // The ranges are checked before `out` is touched, so `out` is unchanged on every false return;
    // they also guarantee precision >= places.
    if (precision < 1 || precision > MaxBcdDigits || places < 0 || places > precision || places > MaxBcdScale)
        return false;
    Rescale(d, places);
    // The integer part must fit in precision - places digits: 12.345 at precision 5 and places 2
    // rescales to "1235", whose 2 integer digits fit in 3.
    const int integerDigits = std::max(d.Size() - places, 0);
    if (integerDigits > precision - places)
        return false;
    // After Rescale the digits number at most integerDigits + places, which is at most precision,
    // so the pad length is never negative; the example pads "1235" to "01235".
    std::string stored(static_cast<size_t>(precision - d.Size()), '0');
    stored += d.digits;
    // `d` was taken by value and `out` is written only here, so NormalizeBcd may pass the same
    // record as `in` and `out`.
    out = Pack(d.negative && !d.IsZero(), stored, places);
    return true;
}

}  // namespace

int BcdCompare(const TBcd& a, const TBcd& b)
{
    const Digits x = Unpack(a);
    const Digits y = Unpack(b);
    // Signs decide first; zeros compare equal whatever their scales.
    const int signX = x.IsZero() ? 0 : (x.negative ? -1 : 1);
    const int signY = y.IsZero() ? 0 : (y.negative ? -1 : 1);
    if (signX != signY)
        return signX < signY ? -1 : 1;
    if (signX == 0)
        return 0;
    // Without leading zeros, the count of integer digits orders the magnitudes
    // (it goes negative for values below 0.1); equal counts compare digitwise.
    int magnitude = 0;
    const int orderX = x.Size() - x.scale;
    const int orderY = y.Size() - y.scale;
    if (orderX != orderY) {
        magnitude = orderX < orderY ? -1 : 1;
    } else {
        // Both strings start at the same order, so the shorter one is padded with zeros: 1.5
        // ("15") against 1.50 ("150") compares equal.
        const int length = std::max(x.Size(), y.Size());
        for (int i = 0; i < length && magnitude == 0; ++i) {
            const char dx = i < x.Size() ? x.digits[static_cast<size_t>(i)] : '0';
            const char dy = i < y.Size() ? y.digits[static_cast<size_t>(i)] : '0';
            if (dx != dy)
                magnitude = dx < dy ? -1 : 1;
        }
    }
    // For negative values the larger magnitude is the smaller number.
    return signX < 0 ? -magnitude : magnitude;
}

std::string BcdToStr(const TBcd& value, const TFormatSettings& settings)
{
    return Format(Unpack(value), settings.DecimalSeparator);
}

std::string BcdToStr(const TBcd& value)
{
    return BcdToStr(value, FormatSettings());
}

bool TryStrToBcd(std::string_view text, TBcd& value, const TFormatSettings& settings)
{
    return Parse(text, settings.DecimalSeparator, value);
}

bool TryStrToBcd(std::string_view text, TBcd& value)
{
    return TryStrToBcd(text, value, FormatSettings());
}

TBcd StrToBcd(std::string_view text, const TFormatSettings& settings)
{
    TBcd value;
    if (!TryStrToBcd(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid BCD value");
    return value;
}

TBcd StrToBcd(std::string_view text)
{
    return StrToBcd(text, FormatSettings());
}

bool NormalizeBcd(const TBcd& in, TBcd& out, int precision, int places)
{
    Digits d;
    if (!TryUnpack(in, d))
        return false;
    return Normalize(std::move(d), precision, places, out);
}

double BcdToDouble(const TBcd& value)
{
    const Digits d = Unpack(value);
    if (d.IsZero())
        return 0.0;
    // The digits with an exponent give from_chars everything it needs to
    // round correctly once.
    std::string text = d.digits;
    text += "e-";
    // Eight bytes hold any scale, which is at most 63.
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d.scale);
    text.append(buffer, result.ptr);
    double magnitude = 0;
    // "125e-2" for 1.25.
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return d.negative ? -magnitude : magnitude;
}

TBcd DoubleToBcd(double value)
{
    // NaN and infinities raise overflow before any digits are made.
    if (!std::isfinite(value))
        RaiseOverflow();
    Digits d;
    if (value != 0) {
        char buffer[32];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value, std::chars_format::scientific);
        const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
        const size_t e = text.find('e');
        for (size_t i = 0; i < e; ++i)
            if (text[i] != '.')
                d.digits.push_back(text[i]);
        int exponent = 0;
        const char* first = text.data() + e + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, text.data() + text.size(), exponent);
        d.negative = value < 0;
        // The scale is the count of digits after the point: for "1.5e+03" it is 2 - 1 - 3 = -2, so
        // two zeros are appended and the scale becomes 0, giving 1500.
        d.scale = d.Size() - 1 - exponent;
        if (d.scale < 0) {
            d.digits.append(static_cast<size_t>(-d.scale), '0');
            d.scale = 0;
        }
        // Zeros at the end of the fraction carry no value and are dropped with the scale.
        while (d.scale > 0 && d.digits.back() == '0') {
            d.digits.pop_back();
            --d.scale;
        }
        // A tiny value such as 1e-70 has scale 70 and is rounded to 63 places, here to zero.
        if (d.scale > MaxBcdScale)
            Rescale(d, MaxBcdScale);
        // A large value such as 1e100 needs 101 digits at scale 0 and overflows.
        if (d.Size() > MaxBcdDigits)
            RaiseOverflow();
    }
    return PackShortest(d);
}

bool TryBcdToCurr(const TBcd& value, Currency& out)
{
    Digits d;
    if (!TryUnpack(value, d))
        return false;
    // The value goes through text with '.' and the invariant settings, so rounding and the range
    // check are TryStrToCurr's.
    return TryStrToCurr(Format(d, '.'), out, Invariant());
}

Currency BcdToCurr(const TBcd& value)
{
    Currency result;
    if (!TryBcdToCurr(value, result)) {
        // Unpack throws first for a bad digit, so only a well-formed record that failed the
        // conversion reaches the overflow.
        Unpack(value);  // a bad digit raises its own error
        RaiseOverflow();
    }
    return result;
}

TBcd CurrToBcd(Currency value, int precision, int places)
{
    const int64_t raw = value.Raw();
    // Negating in unsigned arithmetic handles the most negative raw value without overflow.
    const uint64_t magnitude = raw < 0 ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    Digits d;
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    d.digits.assign(buffer, result.ptr);
    d.negative = raw < 0;
    // The raw value is read as an integer with four decimals: raw 12345 becomes 1.2345.
    d.scale = 4;
    // A zero amount converts to "0"; this empties it and clears its sign.
    DropLeadingZeros(d);
    TBcd out;
    if (!Normalize(std::move(d), precision, places, out))
        RaiseOverflow();
    return out;
}

TBcd IntegerToBcd(int64_t value)
{
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    // Scale 0 and one digit per decimal place; zero packs as the single digit "0", and only a
    // value below zero is marked negative.
    return Pack(value < 0, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), 0);
}

int BcdPrecision(const TBcd& value)
{
    const Digits d = Unpack(value);
    // 12.50 ("1250", scale 2) gives 2 + 2 = 4; 0.05 ("5", scale 2) gives 0 + 2 = 2; a zero at
    // scale 0 gives 1.
    return std::max(std::max(d.Size() - d.scale, 0) + d.scale, 1);
}

int BcdScale(const TBcd& value)
{
    // Reads the bits without unpacking, so the digits are not checked and a special record reports
    // its recorded scale.
    return value.SignSpecialPlaces & kScaleMask;
}

bool IsBcdNegative(const TBcd& value)
{
    const Digits d = Unpack(value);
    // Unpack already clears the sign of a zero.
    return d.negative && !d.IsZero();
}
