// Currency: a fixed-point amount with four decimals, held as an int64 count
// of ten-thousandths.
//
// Amounts convert from double with halves to even at the fourth decimal and
// saturate at the ends of the range, like every float-to-integer conversion
// of the program. Sums, differences and integer multiples saturate as well,
// so an amount never wraps around to the other sign.
//
// Text uses the settings object's decimal separator; SQL and other
// locale-free text passes TFormatSettings{} (always ".") to the overloads.
#pragma once

#include "platform/rtl/FloatText.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

struct TFormatSettings;

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() noexcept = default;

    // The amount whose raw count of ten-thousandths is `raw`.
    [[nodiscard]] static constexpr Currency FromRaw(int64_t raw) noexcept
    {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    // Whole units, saturating.
    [[nodiscard]] static Currency FromInt(int64_t units) noexcept;
    // Rounded to four decimals, halves to even; saturating, NaN -> 0.
    [[nodiscard]] static Currency FromDouble(double value) noexcept;
    [[nodiscard]] static constexpr Currency MaxValue() noexcept { return FromRaw(INT64_MAX); }
    [[nodiscard]] static constexpr Currency MinValue() noexcept { return FromRaw(INT64_MIN); }

    [[nodiscard]] constexpr int64_t Raw() const noexcept { return raw_; }
    [[nodiscard]] double ToDouble() const noexcept;

    friend constexpr bool operator==(Currency, Currency) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(Currency, Currency) noexcept = default;

    // Saturating arithmetic.
    friend Currency operator+(Currency a, Currency b) noexcept;
    friend Currency operator-(Currency a, Currency b) noexcept;
    friend Currency operator-(Currency a) noexcept;
    friend Currency operator*(Currency a, int64_t factor) noexcept;
    friend Currency operator*(int64_t factor, Currency a) noexcept { return a * factor; }
    // Rounded to the nearest ten-thousandth, halves to even. Raises
    // EInvalidOperation "Division by zero" when `divisor` is 0.
    friend Currency operator/(Currency a, int64_t divisor);
    Currency& operator+=(Currency other) noexcept { return *this = *this + other; }
    Currency& operator-=(Currency other) noexcept { return *this = *this - other; }

private:
    int64_t raw_ = 0;
};

// Shortest text: no exponent, trailing zeros dropped ("12.5", "-3", "0").
[[nodiscard]] std::string CurrToStr(Currency value);
[[nodiscard]] std::string CurrToStr(Currency value, const TFormatSettings& settings);

// ffFixed and ffNumber: exactly `digits` decimals (0..18), rounded half away
// from zero when fewer than four; ffNumber adds thousands separators.
// ffGeneral is CurrToStr; ffExponent is FloatToStrF(value.ToDouble(), ffExponent,
// 15, digits).
[[nodiscard]] std::string CurrToStrF(Currency value, TFloatFormat format, int digits);
[[nodiscard]] std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Reads an optional sign, digits with at most one decimal separator, and an
// optional exponent ("1.5E3"); blanks around the number are allowed. Extra
// decimals are rounded halves to even. Text that does not parse or does not
// fit raises EConvertError "'<text>' is not a valid floating point value".
[[nodiscard]] Currency StrToCurr(std::string_view text);
[[nodiscard]] Currency StrToCurr(std::string_view text, const TFormatSettings& settings);
[[nodiscard]] bool TryStrToCurr(std::string_view text, Currency& value);
[[nodiscard]] bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings);
[[nodiscard]] Currency StrToCurrDef(std::string_view text, Currency fallback);
