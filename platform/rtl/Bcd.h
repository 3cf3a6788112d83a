// FMT-BCD: the 34-byte packed-decimal record of the database layer.
//
// Layout (fixed, shared with the database code that copies it as bytes):
//   Precision          number of digits held, 1..64
//   SignSpecialPlaces  bit 7: negative; bit 6: special (blank);
//                      bits 0..5: scale, the digits after the decimal point
//   Fraction           the digits left-aligned as nibble pairs, high nibble
//                      first: digit 0 is Fraction[0] >> 4, digit 1 is
//                      Fraction[0] & 15, and so on
// The value is the Precision digits read as an integer, divided by
// 10^scale; a scale above Precision stands for leading zeros after the point.
// A record with Precision 0 (such as TBcd{}) or with the special bit set reads
// as zero. Records made here never carry a negative zero, keep the scale
// below 64 and Precision at least 1.
//
// Every function that reads a record checks its digits: a nibble above 9
// raises EConvertError "Invalid BCD digit" (NormalizeBcd answers false).
//
// Text uses the settings object's decimal separator; SQL and other
// locale-free text passes TFormatSettings{} (always ".") to the overloads.
#pragma once

#include "platform/rtl/Currency.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

struct TFormatSettings;

struct TBcd {
    uint8_t Precision = 0;
    uint8_t SignSpecialPlaces = 0;
    uint8_t Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34);
static_assert(std::is_standard_layout_v<TBcd>);

inline constexpr int MaxBcdDigits = 64;
inline constexpr int MaxBcdScale = 63;

// Numeric order, independent of representation (1.50 == 1.5 == 01.5000):
// -1, 0 or 1.
[[nodiscard]] int BcdCompare(const TBcd& a, const TBcd& b);

// Plain decimal text: "-" for negative values, no leading zeros, no trailing
// fraction zeros, no exponent ("-12.5", "0.05", "0").
[[nodiscard]] std::string BcdToStr(const TBcd& value);
[[nodiscard]] std::string BcdToStr(const TBcd& value, const TFormatSettings& settings);

// Reads an optional sign and digits with at most one decimal separator
// (".5" and "5." are accepted); blanks around the number are allowed, an
// exponent is not. The scale is the number of decimals written, so "1.50"
// keeps scale 2; leading zeros are dropped. Text that is not a number, or
// needs more than 64 digits or 63 decimals after dropping trailing fraction
// zeros, raises EConvertError "'<text>' is not a valid BCD value".
[[nodiscard]] TBcd StrToBcd(std::string_view text);
[[nodiscard]] TBcd StrToBcd(std::string_view text, const TFormatSettings& settings);
[[nodiscard]] bool TryStrToBcd(std::string_view text, TBcd& value);
[[nodiscard]] bool TryStrToBcd(std::string_view text, TBcd& value, const TFormatSettings& settings);

// Rewrites `in` with exactly `precision` digits and `places` decimals,
// rounding dropped decimals half away from zero. False, leaving `out` as it
// was, when the integer part needs more than precision - places digits, when
// precision is outside 1..64 or places outside 0..min(precision, 63), or
// when `in` holds a bad digit. `in` and `out` may be the same record.
[[nodiscard]] bool NormalizeBcd(const TBcd& in, TBcd& out, int precision, int places);

// The double nearest the decimal value.
[[nodiscard]] double BcdToDouble(const TBcd& value);
// The shortest decimal that reads back as `value` (0.1 -> 0.1), with
// decimals beyond 63 rounded half away from zero. NaN, infinities and values
// needing more than 64 digits raise EConvertError "BCD overflow".
[[nodiscard]] TBcd DoubleToBcd(double value);

// Rounded to four decimals, halves to even; EConvertError "BCD overflow" when
// out of the Currency range.
[[nodiscard]] Currency BcdToCurr(const TBcd& value);
[[nodiscard]] bool TryBcdToCurr(const TBcd& value, Currency& out);
// The amount with `precision` digits and `places` decimals, as NormalizeBcd
// makes it; EConvertError "BCD overflow" when it does not fit.
[[nodiscard]] TBcd CurrToBcd(Currency value, int precision = 32, int places = 4);

[[nodiscard]] TBcd IntegerToBcd(int64_t value);

// Digits the value needs at its scale: integer digits without leading zeros
// plus the scale, at least 1 (12.50 -> 4, 0.05 -> 2, 0 -> 1).
[[nodiscard]] int BcdPrecision(const TBcd& value);
// Digits after the decimal point as recorded (1.50 -> 2).
[[nodiscard]] int BcdScale(const TBcd& value);
// True when the value is below zero; a negative zero is not negative.
[[nodiscard]] bool IsBcdNegative(const TBcd& value);
