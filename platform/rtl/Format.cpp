// Number and text conversions: the `Format` family, integer and float
// parsing, and the small printf-style formatter for C-style callers.
//
// Float text is produced from std::to_chars, which gives the exact decimal
// expansion of a double rounded to nearest with ties to even. The platform
// rounds exact ties away from zero instead, so every rounding first asks
// whether the value sits exactly on a half (a cheap test on the binary
// representation) and, if it does, takes one more exact digit and rounds that
// half up by hand. Nothing here reads the C locale.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// Widths and zero-padding precisions beyond this are refused: no caller needs
// them and they would let a stray format allocate without bound.
constexpr int kMaxPadding = 4096;
// Float precision (decimals or significant digits) is capped like the platform's.
constexpr int kMaxFloatPrecision = 18;
constexpr int kDefaultFixedDecimals = 2;
constexpr int kDefaultSignificantDigits = 15;
constexpr int kCDefaultDecimals = 6;

// --- Integer digits -------------------------------------------------------------

void AppendDecimal(std::string& out, std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendHexDigits(std::string& out, std::uint64_t value, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[16];
    char* p = buffer + sizeof buffer;
    do {
        *--p = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out.append(p, buffer + sizeof buffer);
}

// Appends `digits`, zero-extended on the left to at least `minDigits`.
void AppendZeroExtended(std::string& out, std::string_view digits, int minDigits)
{
    if (minDigits > static_cast<int>(digits.size()))
        out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out.append(digits);
}

// --- Float digits -----------------------------------------------------------------

// Is `magnitude` (finite, >= 0) times 10^decimals exactly an integer plus one
// half? Writing the value as m * 2^e with m odd, the product doubled is
// m * 5^k * 2^(e+1+k) for k >= 0, an odd integer exactly when e = -(k+1); for
// k = -j < 0 it is m * 2^(e+1-j) / 5^j, an odd integer exactly when e = j-1
// and 5^j divides m (so j <= 22, as m < 2^53).
bool IsExactHalf(double magnitude, int decimals)
{
    if (magnitude == 0.0)
        return false;
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;
    if (decimals >= 0)
        return exponent == -(decimals + 1);
    const int j = -decimals;
    if (j > 22 || exponent != j - 1)
        return false;
    std::uint64_t power = 1;
    for (int i = 0; i < j; ++i)
        power *= 5;
    return mantissa % power == 0;
}

// Adds one unit in the last digit of the ASCII digits in [first, last),
// skipping a '.'; answers whether a carry fell off the front.
bool IncrementDigits(char* first, char* last)
{
    for (char* p = last; p != first;) {
        --p;
        if (*p == '.')
            continue;
        if (*p != '9') {
            ++*p;
            return false;
        }
        *p = '0';
    }
    return true;
}

// Appends `magnitude` (finite, >= 0) with `decimals` digits after a '.' (no
// point when decimals is 0), rounded with exact halves away from zero.
void AppendFixed(std::string& out, double magnitude, int decimals)
{
    const bool half = IsExactHalf(magnitude, decimals);
    // An exact half has exactly one more decimal, so asking for it is exact.
    const int precision = half ? decimals + 1 : decimals;
    // 309 integer digits at most, the point, the decimals; ordinary
    // precisions fit on the stack.
    constexpr std::size_t kStackSize = 400;
    const std::size_t size = 312 + static_cast<std::size_t>(precision);
    char stack[kStackSize];
    std::string heap;
    char* first = stack;
    if (size > kStackSize) {
        heap.resize(size);
        first = heap.data();
    }
    const auto result = std::to_chars(first, first + size, magnitude, std::chars_format::fixed, precision);
    char* last = result.ptr;
    if (half) {
        --last;  // the '5'
        if (decimals == 0)
            --last;  // and the point before it
        if (IncrementDigits(first, last))
            out += '1';
    }
    out.append(first, last);
}

// The first `count` (1..18) significant digits of `magnitude` (finite, >= 0),
// rounded with exact halves away from zero, and the decimal exponent of the
// first one. Zero gives zeros and exponent 0.
struct SignificantDigits {
    std::array<char, kMaxFloatPrecision + 1> digits{};
    int count = 0;
    int exponent = 0;
};

// Splits to_chars scientific text "d.ddde+XX" into digits and exponent.
void ReadScientific(const char* first, const char* last, SignificantDigits& out)
{
    out.count = 0;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p)
        if (*p != '.')
            out.digits[static_cast<std::size_t>(out.count++)] = *p;
    ++p;  // 'e'
    const bool negative = *p == '-';
    ++p;
    int exponent = 0;
    std::from_chars(p, last, exponent);
    out.exponent = negative ? -exponent : exponent;
}

SignificantDigits RoundSignificant(double magnitude, int count)
{
    SignificantDigits result;
    char buffer[48];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, count - 1);
    ReadScientific(buffer, written.ptr, result);
    if (magnitude == 0.0) {
        result.exponent = 0;
        return result;
    }
    if (!IsExactHalf(magnitude, count - 1 - result.exponent))
        return result;
    // The half is exact, so one more digit is exact too: round it up by hand.
    written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, count);
    SignificantDigits longer;
    ReadScientific(buffer, written.ptr, longer);
    result.exponent = longer.exponent;
    std::copy_n(longer.digits.begin(), count, result.digits.begin());
    if (IncrementDigits(result.digits.data(), result.digits.data() + count)) {
        result.digits[0] = '1';
        ++result.exponent;
    }
    return result;
}

// --- Saturating float to integer --------------------------------------------------

std::int64_t SaturatingTrunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// --- Shared pieces of both formatters ------------------------------------------------

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads decimal digits at `i`, saturating well above any accepted value.
int ReadDigits(std::string_view text, std::size_t& i)
{
    int value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        value = std::min(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max() / 10 - 9);
        ++i;
    }
    return value;
}

bool IsIntegerKind(FormatArg::Kind kind)
{
    using Kind = FormatArg::Kind;
    return kind == Kind::Int32 || kind == Kind::UInt32 || kind == Kind::Int64 || kind == Kind::UInt64;
}

// Text, wide text or a single character.
bool IsTextKind(FormatArg::Kind kind)
{
    using Kind = FormatArg::Kind;
    return kind == Kind::Text || kind == Kind::WideText || kind == Kind::Char;
}

// The value of an integer argument, saturated to int64 (a huge unsigned counts
// as huge).
std::int64_t IntegerValue(const FormatArg& arg)
{
    if (arg.GetKind() == FormatArg::Kind::UInt64)
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(arg.Unsigned(), std::numeric_limits<std::int64_t>::max()));
    if (arg.GetKind() == FormatArg::Kind::UInt32)
        return static_cast<std::int64_t>(arg.Unsigned());
    return arg.Signed();
}

// The argument's bits as an unsigned number of its own width.
std::uint64_t OwnWidthBits(const FormatArg& arg)
{
    switch (arg.GetKind()) {
    case FormatArg::Kind::Int32: return static_cast<std::uint32_t>(arg.Signed());
    case FormatArg::Kind::Int64: return static_cast<std::uint64_t>(arg.Signed());
    default: return arg.Unsigned();
    }
}

void AppendText(std::string& out, const FormatArg& arg, int precision)
{
    std::size_t limit = precision >= 0 ? static_cast<std::size_t>(precision) : std::string::npos;
    switch (arg.GetKind()) {
    case FormatArg::Kind::Char:
        if (limit > 0)
            out += arg.Char();
        break;
    case FormatArg::Kind::Text: out.append(arg.Text().substr(0, limit)); break;
    default:
        // Truncating before converting could split a surrogate pair; convert
        // first (each UTF-16 unit gives at most one byte) and then cut.
        out.append(std::string_view(WideToAnsi(arg.WideText())).substr(0, limit));
        break;
    }
}

void AppendPointer(std::string& out, const void* pointer)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(pointer);
    std::string digits;
    AppendHexDigits(digits, bits, true);
    AppendZeroExtended(out, digits, static_cast<int>(sizeof(void*) * 2));
}

// Pads the text written since `start` to `width` with blanks.
void Pad(std::string& out, std::size_t start, int width, bool left)
{
    const std::size_t length = out.size() - start;
    if (width <= 0 || static_cast<std::size_t>(width) <= length)
        return;
    const std::size_t fill = static_cast<std::size_t>(width) - length;
    if (left)
        out.append(fill, ' ');
    else
        out.insert(start, fill, ' ');
}

// --- The platform's float texts ----------------------------------------------------------
// `value` is finite in all three.

// Fixed notation, optionally with thousands grouped.
void AppendPlatformFixed(std::string& out, double value, int decimals, bool grouped)
{
    const TFormatSettings& settings = FormatSettings();
    std::string fixed;
    AppendFixed(fixed, std::fabs(value), decimals);
    if (std::signbit(value) && fixed.find_first_not_of("0.") != std::string::npos)
        out += '-';
    const std::size_t point = decimals > 0 ? fixed.size() - static_cast<std::size_t>(decimals) - 1 : fixed.size();
    if (grouped && settings.ThousandSeparator != '\0') {
        for (std::size_t k = 0; k < point; ++k) {
            if (k > 0 && (point - k) % 3 == 0)
                out += settings.ThousandSeparator;
            out += fixed[k];
        }
    } else {
        out.append(fixed, 0, point);
    }
    if (decimals > 0) {
        out += settings.DecimalSeparator;
        out.append(fixed, point + 1);
    }
}

// "d.dddE+ddd" with `significant` digits.
void AppendPlatformScientific(std::string& out, double value, int significant)
{
    const SignificantDigits rounded = RoundSignificant(std::fabs(value), significant);
    if (value < 0)
        out += '-';
    out += rounded.digits[0];
    if (rounded.count > 1) {
        out += FormatSettings().DecimalSeparator;
        out.append(rounded.digits.data() + 1, static_cast<std::size_t>(rounded.count - 1));
    }
    out += rounded.exponent < 0 ? "E-" : "E+";
    std::string exponent;
    AppendDecimal(exponent, static_cast<std::uint64_t>(std::abs(rounded.exponent)));
    AppendZeroExtended(out, exponent, 3);
}

// Up to `significant` digits without trailing zeros: fixed notation when the
// value is at least 0.00001 and its integer part fits in `significant`
// digits, else "d.dddE-d" with the shortest exponent.
void AppendPlatformGeneral(std::string& out, double value, int significant)
{
    if (value == 0.0) {
        out += '0';
        return;
    }
    const char separator = FormatSettings().DecimalSeparator;
    const SignificantDigits rounded = RoundSignificant(std::fabs(value), significant);
    std::string_view digits(rounded.digits.data(), static_cast<std::size_t>(rounded.count));
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    if (value < 0)
        out += '-';
    const int exponent = rounded.exponent;
    if (exponent < -5 || exponent >= significant) {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out.append(digits.substr(1));
        }
        out += 'E';
        if (exponent < 0)
            out += '-';
        AppendDecimal(out, static_cast<std::uint64_t>(std::abs(exponent)));
    } else if (exponent < 0) {
        out += '0';
        out += separator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        out.append(digits.substr(0, integerDigits));
        if (digits.size() <= integerDigits) {
            out.append(integerDigits - digits.size(), '0');
        } else {
            out += separator;
            out.append(digits.substr(integerDigits));
        }
    }
}

// --- Scanning for conversions -------------------------------------------------------------

// The loop both formatters share: text outside conversions is copied, "%%"
// gives a percent sign, and every other '%' hands over to `conversion`
// (out, i, percent) with `i` just past the '%'; it moves `i` past what it
// consumed.
template <typename Conversion>
AnsiString ScanConversions(std::string_view format, std::size_t argCount, Conversion conversion)
{
    std::string out;
    out.reserve(format.size() + 8 * argCount);
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, percent - i));
        i = percent + 1;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        conversion(out, i, percent);
    }
    return out;
}

// --- The platform formatter ------------------------------------------------------------

class PlatformFormatter {
public:
    PlatformFormatter(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}

    AnsiString Run()
    {
        return ScanConversions(format_, args_.size(),
                               [this](std::string& out, std::size_t& i, std::size_t) { Conversion(out, i); });
    }

private:
    [[noreturn]] void Fail() const
    {
        throw EConvertError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
    }

    const FormatArg& NextArg()
    {
        if (next_ >= args_.size())
            Fail();
        return args_[next_++];
    }

    // Digits or '*' at `i`, if either is there.
    std::optional<std::int64_t> ReadCount(std::size_t& i)
    {
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const FormatArg& arg = NextArg();
            if (!IsIntegerKind(arg.GetKind()))
                Fail();
            // Clamped so that negating is safe; the limits refuse it anyway.
            constexpr std::int64_t kLimit = std::int64_t{1} << 40;
            return std::clamp(IntegerValue(arg), -kLimit, kLimit);
        }
        if (i < format_.size() && IsDigit(format_[i]))
            return ReadDigits(format_, i);
        return std::nullopt;
    }

    // One conversion; `i` is just after its '%'.
    void Conversion(std::string& out, std::size_t& i)
    {
        bool left = false;
        std::optional<std::int64_t> count = ReadCount(i);
        if (count && i < format_.size() && format_[i] == ':') {
            ++i;
            if (*count < 0 || static_cast<std::uint64_t>(*count) >= args_.size())
                Fail();
            next_ = static_cast<std::size_t>(*count);
            count = std::nullopt;
        }
        if (!count) {
            if (i < format_.size() && format_[i] == '-') {
                left = true;
                ++i;
            }
            count = ReadCount(i);
        }
        std::int64_t width = count.value_or(0);
        if (width < 0) {
            left = true;
            width = -width;
        }
        std::int64_t precision = -1;
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            precision = std::max<std::int64_t>(ReadCount(i).value_or(0), -1);
        }
        if (i >= format_.size() || width > kMaxPadding)
            Fail();
        const char type = static_cast<char>(format_[i] | 0x20);
        ++i;

        const FormatArg& arg = NextArg();
        const std::size_t start = out.size();
        switch (type) {
        case 'd':
        case 'u':
        case 'x': AppendInteger(out, arg, type, precision); break;
        case 's':
            if (!IsTextKind(arg.GetKind()))
                Fail();
            AppendText(out, arg, static_cast<int>(std::min<std::int64_t>(precision, INT32_MAX)));
            break;
        case 'e':
        case 'f':
        case 'g':
        case 'n':
            if (arg.GetKind() != FormatArg::Kind::Float)
                Fail();
            AppendFloat(out, arg.Float(), type, precision);
            break;
        case 'p':
            if (arg.GetKind() != FormatArg::Kind::Pointer)
                Fail();
            AppendPointer(out, arg.Pointer());
            break;
        default: Fail();
        }
        Pad(out, start, static_cast<int>(width), left);
    }

    void AppendInteger(std::string& out, const FormatArg& arg, char type, std::int64_t precision)
    {
        if (!IsIntegerKind(arg.GetKind()) || precision > kMaxPadding)
            Fail();
        const int minDigits = static_cast<int>(precision);
        std::string digits;
        if (type == 'x') {
            AppendHexDigits(digits, OwnWidthBits(arg), true);
        } else if (type == 'u') {
            AppendDecimal(digits, OwnWidthBits(arg));
        } else if (arg.GetKind() == FormatArg::Kind::Int32 || arg.GetKind() == FormatArg::Kind::Int64) {
            const std::int64_t value = arg.Signed();
            if (value < 0)
                out += '-';
            // Negating in unsigned arithmetic keeps INT64_MIN right.
            AppendDecimal(digits,
                          value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
        } else {
            AppendDecimal(digits, arg.Unsigned());
        }
        AppendZeroExtended(out, digits, minDigits);
    }

    static void AppendFloat(std::string& out, double value, char type, std::int64_t precision)
    {
        if (std::isnan(value)) {
            out += "NAN";
        } else if (std::isinf(value)) {
            out += value < 0 ? "-INF" : "INF";
        } else if (type == 'f' || type == 'n') {
            const int decimals = precision < 0
                                     ? kDefaultFixedDecimals
                                     : static_cast<int>(std::min<std::int64_t>(precision, kMaxFloatPrecision));
            AppendPlatformFixed(out, value, decimals, type == 'n');
        } else {
            const int significant = precision < 0
                                        ? kDefaultSignificantDigits
                                        : static_cast<int>(std::clamp<std::int64_t>(precision, 1, kMaxFloatPrecision));
            if (type == 'e')
                AppendPlatformScientific(out, value, significant);
            else
                AppendPlatformGeneral(out, value, significant);
        }
    }

    std::string_view format_;
    std::span<const FormatArg> args_;
    std::size_t next_ = 0;
};

// --- The C printf-style formatter --------------------------------------------------------

struct CSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char type = 0;
};

class CFormatter {
public:
    CFormatter(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}

    AnsiString Run()
    {
        return ScanConversions(format_, args_.size(), [this](std::string& out, std::size_t& i, std::size_t percent) {
            // Anything that is not a complete conversion with its arguments
            // leaves the '%' as text and scanning resumes right after it; the
            // characters of the would-be conversion then follow as text.
            const std::size_t saved = next_;
            const Outcome outcome = Conversion(out, i);
            if (outcome != Outcome::Written) {
                if (outcome == Outcome::Literal)
                    next_ = saved;
                out += '%';
                i = percent + 1;
            }
        });
    }

private:
    // The result of taking an argument: present or missing, and of a kind the
    // conversion accepts or not.
    enum class Taken { Ok, Missing, WrongKind };
    // A conversion is written, or stays literal giving back its arguments (not
    // a conversion, or arguments missing), or stays literal keeping them (an
    // argument of the wrong kind).
    enum class Outcome { Written, Literal, LiteralConsumed };

    static bool IsNumeric(FormatArg::Kind kind)
    {
        return IsIntegerKind(kind) || kind == FormatArg::Kind::Float || kind == FormatArg::Kind::Char;
    }

    // A '*' count: the argument must be present and an integer. A width
    // beyond the padding limit is unusable too; a precision is checked once
    // the conversion is known, as only %s may have a long one.
    Taken StarCount(int& count, bool isWidth)
    {
        if (next_ >= args_.size())
            return Taken::Missing;
        const FormatArg& arg = args_[next_++];
        if (!IsIntegerKind(arg.GetKind()) && arg.GetKind() != FormatArg::Kind::Char)
            return Taken::WrongKind;
        const std::int64_t value =
            arg.GetKind() == FormatArg::Kind::Char ? static_cast<signed char>(arg.Char()) : IntegerValue(arg);
        if (isWidth && (value < -kMaxPadding || value > kMaxPadding))
            return Taken::WrongKind;
        // A negative precision counts as none.
        constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
        count = static_cast<int>(isWidth ? value : std::clamp<std::int64_t>(value, -1, kIntMax));
        return Taken::Ok;
    }

    // Parses and writes one conversion; `i` is just after its '%'.
    Outcome Conversion(std::string& out, std::size_t& i)
    {
        CSpec spec;
        for (; i < format_.size(); ++i) {
            const char c = format_[i];
            if (c == '-')
                spec.left = true;
            else if (c == '+')
                spec.plus = true;
            else if (c == ' ')
                spec.space = true;
            else if (c == '#')
                spec.alternate = true;
            else if (c == '0')
                spec.zero = true;
            else
                break;
        }
        bool wrongKind = false;
        bool precisionFromStar = false;
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const Taken taken = StarCount(spec.width, true);
            if (taken == Taken::Missing)
                return Outcome::Literal;
            wrongKind = taken == Taken::WrongKind;
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
        } else {
            spec.width = ReadDigits(format_, i);
        }
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            if (i < format_.size() && format_[i] == '*') {
                ++i;
                const Taken taken = StarCount(spec.precision, false);
                if (taken == Taken::Missing)
                    return Outcome::Literal;
                wrongKind = wrongKind || taken == Taken::WrongKind;
                precisionFromStar = true;
            } else {
                spec.precision = ReadDigits(format_, i);
            }
        }
        if (i < format_.size() && format_[i] == 'l') {
            ++i;
            if (i < format_.size() && format_[i] == 'l')
                ++i;
        }
        if (i >= format_.size() || !IsCConversion(format_[i]))
            return Outcome::Literal;
        spec.type = format_[i];
        ++i;
        const bool longPrecision = spec.type != 's' && spec.type != 'c' && spec.precision > kMaxPadding;
        if (spec.width > kMaxPadding || (longPrecision && !precisionFromStar))
            return Outcome::Literal;
        if (next_ >= args_.size())
            return Outcome::Literal;
        const FormatArg& arg = args_[next_++];
        if (wrongKind || longPrecision)
            return Outcome::LiteralConsumed;

        const std::size_t start = out.size();
        bool written = false;
        switch (spec.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': written = AppendInteger(out, arg, spec); break;
        case 'f':
        case 'F': written = AppendFloat(out, arg, spec); break;
        case 'c':
            written = AppendCharacter(out, arg);
            Pad(out, start, spec.width, spec.left);
            break;
        case 's':
            written = AppendString(out, arg, spec);
            Pad(out, start, spec.width, spec.left);
            break;
        default:
            written = arg.GetKind() == FormatArg::Kind::Pointer;
            if (written) {
                AppendPointer(out, arg.Pointer());
                Pad(out, start, spec.width, spec.left);
            }
            break;
        }
        if (!written) {
            out.resize(start);
            return Outcome::LiteralConsumed;
        }
        return Outcome::Written;
    }

    static bool IsCConversion(char c)
    {
        switch (c) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
        case 's':
        case 'f':
        case 'F':
        case 'p': return true;
        default: return false;
        }
    }

    // Lays out sign, prefix and digits with C's padding rules.
    static void Lay(std::string& out, std::string_view sign, std::string_view prefix, std::string_view body,
                    const CSpec& spec, bool zeroPad)
    {
        const std::size_t length = sign.size() + prefix.size() + body.size();
        const std::size_t fill =
            static_cast<std::size_t>(spec.width) > length ? static_cast<std::size_t>(spec.width) - length : 0;
        if (!spec.left && !zeroPad)
            out.append(fill, ' ');
        out.append(sign);
        out.append(prefix);
        if (!spec.left && zeroPad)
            out.append(fill, '0');
        out.append(body);
        if (spec.left)
            out.append(fill, ' ');
    }

    static std::string_view SignText(bool negative, const CSpec& spec)
    {
        if (negative)
            return "-";
        if (spec.plus)
            return "+";
        if (spec.space)
            return " ";
        return {};
    }

    static bool AppendInteger(std::string& out, const FormatArg& arg, const CSpec& spec)
    {
        using Kind = FormatArg::Kind;
        const Kind kind = arg.GetKind();
        if (!IsNumeric(kind) && kind != Kind::Pointer)
            return false;
        if (kind == Kind::Pointer && spec.type != 'x' && spec.type != 'X')
            return false;
        // The bits and width the C runtime would have seen.
        std::uint64_t bits = 0;
        bool wide = false;
        switch (kind) {
        case Kind::Int32:
        case Kind::UInt32: bits = OwnWidthBits(arg); break;
        case Kind::Int64:
        case Kind::UInt64:
            bits = OwnWidthBits(arg);
            wide = true;
            break;
        case Kind::Char: bits = static_cast<std::uint32_t>(std::int32_t{static_cast<signed char>(arg.Char())}); break;
        case Kind::Pointer:
            bits = reinterpret_cast<std::uintptr_t>(arg.Pointer());
            wide = sizeof(void*) > 4;
            break;
        default:
            bits = static_cast<std::uint64_t>(SaturatingTrunc(arg.Float()));
            wide = true;
            break;
        }

        bool negative = false;
        std::uint64_t magnitude = bits;
        if (spec.type == 'd' || spec.type == 'i') {
            const std::int64_t value =
                wide ? static_cast<std::int64_t>(bits) : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
            negative = value < 0;
            magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        }

        std::string digits;
        if (!(spec.precision == 0 && magnitude == 0)) {
            if (spec.type == 'x' || spec.type == 'X')
                AppendHexDigits(digits, magnitude, spec.type == 'X');
            else
                AppendDecimal(digits, magnitude);
        }
        if (spec.precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
        std::string_view prefix;
        if (spec.alternate && magnitude != 0 && spec.type == 'x')
            prefix = "0x";
        else if (spec.alternate && magnitude != 0 && spec.type == 'X')
            prefix = "0X";
        const bool isSigned = spec.type == 'd' || spec.type == 'i';
        Lay(out, isSigned ? SignText(negative, spec) : std::string_view(), prefix, digits, spec,
            spec.zero && spec.precision < 0);
        return true;
    }

    static bool AppendCharacter(std::string& out, const FormatArg& arg)
    {
        const FormatArg::Kind kind = arg.GetKind();
        if (kind == FormatArg::Kind::Char)
            out += arg.Char();
        else if (IsIntegerKind(kind))
            out += static_cast<char>(OwnWidthBits(arg) & 0xFF);
        else if (kind == FormatArg::Kind::Float)
            out += static_cast<char>(static_cast<std::uint64_t>(SaturatingTrunc(arg.Float())) & 0xFF);
        else
            return false;
        return true;
    }

    static bool AppendString(std::string& out, const FormatArg& arg, const CSpec& spec)
    {
        const FormatArg::Kind kind = arg.GetKind();
        if (!IsTextKind(kind))
            return false;
        if (arg.IsNullText())
            AppendText(out, FormatArg("(null)"), spec.precision);
        else
            AppendText(out, arg, spec.precision);
        return true;
    }

    static bool AppendFloat(std::string& out, const FormatArg& arg, const CSpec& spec)
    {
        using Kind = FormatArg::Kind;
        double value = 0.0;
        switch (arg.GetKind()) {
        case Kind::Float: value = arg.Float(); break;
        case Kind::Int32:
        case Kind::Int64: value = static_cast<double>(arg.Signed()); break;
        case Kind::UInt32:
        case Kind::UInt64: value = static_cast<double>(arg.Unsigned()); break;
        case Kind::Char: value = static_cast<signed char>(arg.Char()); break;
        default: return false;
        }
        const bool upper = spec.type == 'F';
        const bool negative = std::signbit(value);
        if (!std::isfinite(value)) {
            const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
            Lay(out, SignText(negative && !std::isnan(value), spec), {}, text, spec, false);
            return true;
        }
        const int decimals = spec.precision < 0 ? kCDefaultDecimals : spec.precision;
        std::string body;
        AppendFixed(body, std::fabs(value), decimals);
        if (spec.alternate && decimals == 0)
            body += '.';
        Lay(out, SignText(negative, spec), {}, body, spec, spec.zero);
        return true;
    }

    std::string_view format_;
    std::span<const FormatArg> args_;
    std::size_t next_ = 0;
};

}  // namespace

AnsiString FormatArgs(std::string_view format, std::span<const FormatArg> args)
{
    return PlatformFormatter(format, args).Run();
}

AnsiString CFormatArgs(std::string_view format, std::span<const FormatArg> args)
{
    return CFormatter(format, args).Run();
}

// --- Integers to text ------------------------------------------------------------------

AnsiString IntToStr(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AnsiString(buffer, result.ptr);
}

AnsiString UIntToStr(std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AnsiString(buffer, result.ptr);
}

namespace {

constexpr int kMaxHexDigits = 32;

AnsiString HexText(std::uint64_t bits, int digits)
{
    std::string text;
    AppendHexDigits(text, bits, true);
    const int width = std::clamp(digits, 0, kMaxHexDigits);
    if (width > static_cast<int>(text.size()))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

}  // namespace

AnsiString IntToHex32(std::uint32_t bits, int digits)
{
    return HexText(bits, digits);
}
AnsiString IntToHex64(std::uint64_t bits, int digits)
{
    return HexText(bits, digits);
}

// --- Text to numbers ------------------------------------------------------------------------

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

// The platform's integer syntax (see the header) for a signed type T.
template <typename T>
bool ParseInteger(std::string_view text, T& value)
{
    using U = std::make_unsigned_t<T>;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return false;
    U magnitude = 0;
    if (hex) {
        for (; i < text.size(); ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0 || magnitude > (std::numeric_limits<U>::max() >> 4))
                return false;
            magnitude = static_cast<U>(magnitude << 4 | static_cast<U>(digit));
        }
    } else {
        // A negative number may reach one past the positive maximum.
        const U limit = static_cast<U>(static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0));
        for (; i < text.size(); ++i) {
            if (!IsDigit(text[i]))
                return false;
            const auto digit = static_cast<U>(text[i] - '0');
            if (magnitude > (limit - digit) / 10)
                return false;
            magnitude = static_cast<U>(magnitude * 10 + digit);
        }
    }
    // Hex text is a bit pattern; both cases negate in unsigned arithmetic.
    value = static_cast<T>(negative ? static_cast<U>(0 - magnitude) : magnitude);
    return true;
}

// Decimal float text as the pieces of a number: sign, integer digits,
// fraction digits and an exponent. Both parsers fill it and share the
// conversion.
struct DecimalText {
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;
    std::string_view exponentDigits;
    bool negativeExponent = false;
};

enum class FloatOutcome { Ok, Overflow };

// Converts the pieces exactly (correctly rounded); underflow gives a signed 0.
FloatOutcome ConvertDecimal(const DecimalText& d, double& value)
{
    // Rebuilt in the one syntax std::from_chars reads, whatever the source's
    // decimal separator.
    std::string text;
    text.reserve(d.integer.size() + d.fraction.size() + d.exponentDigits.size() + 4);
    text.append(d.integer.empty() ? std::string_view("0") : d.integer);
    if (!d.fraction.empty()) {
        text += '.';
        text.append(d.fraction);
    }
    if (!d.exponentDigits.empty()) {
        text += 'e';
        if (d.negativeExponent)
            text += '-';
        text.append(d.exponentDigits);
    }
    double magnitude = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: the decimal exponent of the first
        // significant digit tells which.
        std::int64_t exponent = 0;
        for (const char c : d.exponentDigits)
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (d.negativeExponent)
            exponent = -exponent;
        const std::size_t firstNonZero = d.integer.find_first_not_of('0');
        if (firstNonZero != std::string_view::npos)
            exponent += static_cast<std::int64_t>(d.integer.size() - firstNonZero);
        else
            exponent -= static_cast<std::int64_t>(d.fraction.find_first_not_of('0'));
        if (exponent > 0)
            return FloatOutcome::Overflow;
        magnitude = 0.0;
    } else if (std::isinf(magnitude)) {
        return FloatOutcome::Overflow;
    }
    value = d.negative ? -magnitude : magnitude;
    return FloatOutcome::Ok;
}

bool ParseFloat(std::string_view text, char separator, double& value)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    DecimalText d;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        d.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    d.integer = text.substr(start, i - start);
    if (i < text.size() && text[i] == separator) {
        start = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        d.fraction = text.substr(start, i - start);
    }
    if (d.integer.empty() && d.fraction.empty())
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            d.negativeExponent = text[i] == '-';
            ++i;
        }
        start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        d.exponentDigits = text.substr(start, i - start);
        if (d.exponentDigits.empty())
            return false;
    }
    if (i != text.size())
        return false;
    double result = 0.0;
    if (ConvertDecimal(d, result) != FloatOutcome::Ok)
        return false;
    value = result;
    return true;
}

[[noreturn]] void RaiseInvalidInteger(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

int StrToInt(std::string_view text)
{
    int value = 0;
    if (!ParseInteger(text, value))
        RaiseInvalidInteger(text);
    return value;
}

std::int64_t StrToInt64(std::string_view text)
{
    std::int64_t value = 0;
    if (!ParseInteger(text, value))
        RaiseInvalidInteger(text);
    return value;
}

double StrToFloat(std::string_view text)
{
    double value = 0.0;
    if (!ParseFloat(text, FormatSettings().DecimalSeparator, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

bool TryStrToInt(std::string_view text, int& value)
{
    return ParseInteger(text, value);
}
bool TryStrToInt64(std::string_view text, std::int64_t& value)
{
    return ParseInteger(text, value);
}

bool TryStrToFloat(std::string_view text, double& value)
{
    return ParseFloat(text, FormatSettings().DecimalSeparator, value);
}

int StrToIntDef(std::string_view text, int defaultValue)
{
    int value = defaultValue;
    return ParseInteger(text, value) ? value : defaultValue;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue)
{
    std::int64_t value = defaultValue;
    return ParseInteger(text, value) ? value : defaultValue;
}

double StrToFloatDef(std::string_view text, double defaultValue)
{
    double value = defaultValue;
    return ParseFloat(text, FormatSettings().DecimalSeparator, value) ? value : defaultValue;
}

int CAtoi(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range is the larger one.
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t CAtol(std::string_view text)
{
    return CAtoi(text);
}

double CAtof(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    DecimalText d;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    d.integer = text.substr(start, i - start);
    if (i < text.size() && text[i] == '.') {
        start = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        d.fraction = text.substr(start, i - start);
    }
    if (d.integer.empty() && d.fraction.empty())
        return 0.0;
    // An exponent counts only when at least one digit follows its sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        start = j;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
        if (j > start) {
            d.exponentDigits = text.substr(start, j - start);
            d.negativeExponent = negativeExponent;
        }
    }
    double value = 0.0;
    if (ConvertDecimal(d, value) == FloatOutcome::Overflow)
        return d.negative ? -HUGE_VAL : HUGE_VAL;
    return value;
}
