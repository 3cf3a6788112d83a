// Number and text conversions: the `Format` family, integer and float
// parsing, and the small printf-style formatter for C-style callers.
//
// Two formatters live here and they differ on purpose:
//
// `Format` is the platform's formatter. Its conversions are
//     %[index:][-][width][.precision]type
// with type one of d u x X s e f g n p (letters in either case) and "%%" for
// a percent sign. Width and precision may be `*`, taken from the next
// argument, which must be an integer; a negative `*` width left-justifies and
// a negative `*` precision counts as none. The index is 0-based and later
// conversions continue from the argument after it. Precision means:
//   d u x  minimum number of digits, zero-padded after the sign;
//   s      the most characters to copy (it truncates);
//   f n    decimals (default 2); n also groups thousands;
//   e g    significant digits (default 15).
// Float precision is capped at 18. `x` and `X` both give upper-case digits, as
// the platform always did. A negative number under `u` or `x` prints the
// two's complement of its own width: 32 bits for arguments of up to 32 bits,
// 64 bits for 64-bit ones. `e f g n` use the settings object's separators.
// `%e` writes "1.23450000000000E+003" (three exponent digits at least) and
// `%g` writes the shorter of fixed and scientific ("1E20", "1.5E-10"). `%p`
// writes the pointer as upper-case hex of the pointer's width. Floats are
// rounded at the last shown digit with exact halves going away from zero, and
// a minus sign is written only when the shown digits are not all zero.
// NaN and the infinities are written "NAN", "INF" and "-INF".
// Anything else raises EConvertError "Format '<fmt>' invalid or incompatible
// with argument": an unknown conversion (including the currency conversion
// %m, which this program does not use), a missing argument, an argument of
// the wrong kind (a number for %s, a string or a float for %d, an integer for
// %f, ...), or a width or zero-padding precision above 4096. Surplus
// arguments are ignored.
//
// `CFormat` stands in for the C `printf` family and always uses the C locale
// ('.' as the decimal point). It knows %d %i %u %x %X %c %s %f %F %p and
// "%%", with the flags `- + space # 0`, width and precision (digits or `*`;
// a negative `*` width left-justifies, a negative `*` precision counts as
// none), and the length modifiers `l` and `ll`, which change nothing because
// every argument carries its own type. Any other '%' stays literal text and
// consumes no argument, so HTML such as "<table width=100% border=0>" passes
// through unchanged; so does a valid conversion whose argument is missing,
// and one whose width or numeric precision, written as digits, exceeds 4096.
// A conversion whose argument is unusable stays literal too but consumes its
// arguments, so later conversions keep their places: a string under %d, a
// number under %s, anything but a pointer under %p, a pointer under anything
// but %p %x %X, a `*` that is not an integer, a `*` width or a numeric `*`
// precision above 4096.
// Numbers convert between the integer and float conversions: a float under
// %d is truncated toward zero, saturating (NaN gives 0), an integer under %f
// is converted. %d of an unsigned argument reinterprets its bits and %u/%x
// of a negative one print the two's complement of its own width, as the C
// runtime did; a `char` is a signed small integer under %d and %u. %p writes
// the pointer as upper-case hex of the pointer's width, without "0x".
// %f is the exact decimal expansion of the double rounded at the last shown
// digit, exact halves away from zero, as the Windows runtime did: "%.2f" of
// 0.125 is "0.13" and "%.0f" of 2.5 is "3". A negative value keeps its sign
// even when it rounds to zero ("-0.00"), as in C. NaN and infinities are
// written "nan", "inf", "-inf" ("NAN", "INF" under %F), padded with blanks
// only. A null `const char*` under %s is written "(null)".
//
// Arguments are passed as themselves: every integer type, float and double,
// `const char*`, std::string and std::string_view (Windows-1252 text),
// WideString and std::u16string_view (converted to ANSI when written), `char`
// (a one-character string; under CFormat also a small integer), and pointers.
// `bool`, enums and other character types are rejected at compile time:
// convert them first.
#pragma once

#include "platform/rtl/Strings.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The character types: `char` is text, the others are neither text nor numbers here.
template <typename T>
concept FormatCharacterType = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, char32_t>;

// One argument of Format or CFormat: a tag and a view of the value. It refers
// to the caller's text without copying, so it must not outlive the call.
class FormatArg {
public:
    enum class Kind : std::uint8_t { Int32, UInt32, Int64, UInt64, Float, Char, Text, WideText, Pointer };

    template <typename T>
    requires std::integral<T> &&(!std::same_as<T, bool>)&&(!FormatCharacterType<T>)constexpr FormatArg(T value) noexcept
    {
        if constexpr (std::is_signed_v<T>) {
            signed_ = value;
            kind_ = sizeof(T) <= 4 ? Kind::Int32 : Kind::Int64;
        } else {
            unsigned_ = value;
            kind_ = sizeof(T) <= 4 ? Kind::UInt32 : Kind::UInt64;
        }
    }
    template <std::floating_point T>
    constexpr FormatArg(T value) noexcept : float_(static_cast<double>(value)), kind_(Kind::Float)
    {}
    constexpr FormatArg(char value) noexcept : char_(value), kind_(Kind::Char) {}
    // A null `const char*` is an empty string (CFormat writes it "(null)").
    FormatArg(const char* text) noexcept
        : text_(text), size_(text ? std::char_traits<char>::length(text) : 0), kind_(Kind::Text), null_(text == nullptr)
    {}
    constexpr FormatArg(std::string_view text) noexcept : text_(text.data()), size_(text.size()), kind_(Kind::Text) {}
    FormatArg(const std::string& text) noexcept : text_(text.data()), size_(text.size()), kind_(Kind::Text) {}
    FormatArg(const char16_t* text) noexcept
        : wide_(text), size_(text ? std::char_traits<char16_t>::length(text) : 0), kind_(Kind::WideText)
    {}
    constexpr FormatArg(std::u16string_view text) noexcept
        : wide_(text.data()), size_(text.size()), kind_(Kind::WideText)
    {}
    FormatArg(const std::u16string& text) noexcept : wide_(text.data()), size_(text.size()), kind_(Kind::WideText) {}
    template <typename T>
    requires(std::is_object_v<T> || std::is_void_v<T>) &&
        (!FormatCharacterType<std::remove_cv_t<T>>)FormatArg(T* pointer) noexcept
        : pointer_(pointer),
    kind_(Kind::Pointer)
    {}
    constexpr FormatArg(std::nullptr_t) noexcept : pointer_(nullptr), kind_(Kind::Pointer) {}
    FormatArg(bool) = delete;

    [[nodiscard]] Kind GetKind() const noexcept { return kind_; }
    [[nodiscard]] std::int64_t Signed() const noexcept { return signed_; }
    [[nodiscard]] std::uint64_t Unsigned() const noexcept { return unsigned_; }
    [[nodiscard]] double Float() const noexcept { return float_; }
    [[nodiscard]] char Char() const noexcept { return char_; }
    [[nodiscard]] std::string_view Text() const noexcept { return {text_, size_}; }
    [[nodiscard]] std::u16string_view WideText() const noexcept { return {wide_, size_}; }
    [[nodiscard]] const void* Pointer() const noexcept { return pointer_; }
    // A `const char*` argument that was null.
    [[nodiscard]] bool IsNullText() const noexcept { return null_; }

private:
    union {
        std::int64_t signed_;
        std::uint64_t unsigned_;
        double float_;
        char char_;
        const char* text_;
        const char16_t* wide_;
        const void* pointer_;
    };
    std::size_t size_ = 0;
    Kind kind_;
    bool null_ = false;
};

// --- The platform formatter ---------------------------------------------------
AnsiString FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
AnsiString Format(std::string_view format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(format, list);
    }
}

// --- The C printf-style formatter -------------------------------------------------
AnsiString CFormatArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
AnsiString CFormat(std::string_view format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return CFormatArgs(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return CFormatArgs(format, list);
    }
}

// --- Integers to text ----------------------------------------------------------------
AnsiString IntToStr(std::int64_t value);
AnsiString UIntToStr(std::uint64_t value);

// Upper-case hex with at least `digits` digits (clamped to 0..32), never
// truncated. A negative value prints the two's complement of its own width,
// like Format's %x: IntToHex(-1, 4) is "FFFFFFFF" for an int and sixteen F's
// for an int64_t.
AnsiString IntToHex32(std::uint32_t bits, int digits);
AnsiString IntToHex64(std::uint64_t bits, int digits);

template <typename T>
requires std::integral<T> &&(!std::same_as<T, bool>)AnsiString IntToHex(T value, int digits)
{
    if constexpr (sizeof(T) <= 4)
        return IntToHex32(static_cast<std::uint32_t>(value), digits);
    else
        return IntToHex64(static_cast<std::uint64_t>(value), digits);
}

// --- Text to numbers, raising --------------------------------------------------------
// The value of one hex digit ('0'-'9', 'A'-'F', 'a'-'f'), or -1 for any other
// character.
int HexDigitValue(char c);

// Integers: leading spaces, an optional sign, then decimal digits or hex digits
// after '$', 'x', 'X', "0x" or "0X". Nothing may follow. Decimal text must fit
// the result; hex text may use every bit of it and gives that bit pattern
// ("$FFFFFFFF" is -1 for StrToInt). Failures raise EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
// Floats: optional spaces around an optional sign, digits with at most one
// DecimalSeparator from the settings object (at least one digit in all), and
// an optional exponent "e"/"E" with optional sign and digits. No thousands
// separators, no "INF"/"NAN". Too large a value fails; too small a one gives 0.
// Failures raise EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);

// --- Text to numbers, not raising ---------------------------------------------------
// Same rules; failure answers false (the out value is then left unchanged) or
// the default.
[[nodiscard]] bool TryStrToInt(std::string_view text, int& value);
[[nodiscard]] bool TryStrToInt64(std::string_view text, std::int64_t& value);
[[nodiscard]] bool TryStrToFloat(std::string_view text, double& value);
int StrToIntDef(std::string_view text, int defaultValue);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue);
double StrToFloatDef(std::string_view text, double defaultValue);

// --- C library parsing, locale-free -------------------------------------------------
// atoi/atol: leading white space (space, \t \n \v \f \r), an optional sign and
// the decimal digits that follow; anything else ends the number and no digits
// give 0. Results beyond the 32-bit range saturate at INT32_MIN/INT32_MAX (the
// C library leaves that case undefined; `long` was 32 bits on the original
// platform, so CAtol behaves exactly like CAtoi).
int CAtoi(std::string_view text);
std::int32_t CAtol(std::string_view text);
// atof: leading white space, optional sign, digits with an optional '.'
// fraction (always '.') and an optional exponent; the longest such prefix is
// converted and no digits give 0.0. Hex floats, "inf" and "nan" are not
// recognised. Overflow gives +-infinity and underflow 0.
double CAtof(std::string_view text);
