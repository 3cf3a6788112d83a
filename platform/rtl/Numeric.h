// Float-to-integer conversions and the integer helpers built on them.
//
// Every conversion from double to an integer here is total: NaN gives 0 and
// values outside the target range clamp to its nearest end, so no caller can
// reach undefined behaviour through a stray coordinate or an uninitialised
// value. "Round" always means to nearest with halves to even (2.5 -> 2,
// 3.5 -> 4), the rule the whole program uses for pixels, weights and colour
// steps. Integer `div` and `mod` need no helpers: C++ `/` truncates toward
// zero and `%` keeps the dividend's sign (-30 % 360 == -30), as callers expect.
#pragma once

#include <cstdint>

// Nearest integer, halves to even; saturating, NaN -> 0. Defined below.
[[nodiscard]] int64_t Round(double value) noexcept;
// Round() clamped to the 32-bit range.
[[nodiscard]] int32_t RoundToInt(double value) noexcept;
// Toward zero; saturating, NaN -> 0.
[[nodiscard]] int64_t Trunc(double value) noexcept;
// Integer part as a double, toward zero (Int(-2.7) == -2.0). NaN and
// infinities pass through unchanged.
[[nodiscard]] double Int(double value) noexcept;
// Fractional part, with the sign of `value` (Frac(-2.75) == -0.75).
// Infinities give NaN, since they have no fractional part to speak of.
[[nodiscard]] double Frac(double value) noexcept;
// Smallest integer >= value and largest integer <= value. They are computed in
// double and only then converted, saturating, to 64 bits: a 32-bit result
// would overflow for the tiny axis increments some callers divide by. A caller
// that needs 32 bits writes SaturateToInt32(Ceil(x)).
[[nodiscard]] int64_t Ceil(double value) noexcept;
[[nodiscard]] int64_t Floor(double value) noexcept;

// a * b / c with a 64-bit intermediate product, rounded to nearest with halves
// away from zero (MulDiv(3, 1, 2) == 2, MulDiv(-3, 1, 2) == -2). Gives -1 when
// c is 0 or the result does not fit 32 bits.
[[nodiscard]] int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept;

// Clamps to the 32-bit range.
[[nodiscard]] constexpr int32_t SaturateToInt32(int64_t value) noexcept
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Round is inline: pixels are rounded millions of times a frame. It never
// consults the rounding mode, so its meaning does not depend on who ran
// before it: below 2^52 the fraction x - trunc(x) is exact in every mode,
// and at or beyond it every double is already whole.
inline int64_t Round(double value) noexcept
{
    if (!(value < 0x1p52 && value > -0x1p52))
        return Trunc(value);  // whole, infinite or NaN
    const int64_t whole = static_cast<int64_t>(value);
    const double rest = value - static_cast<double>(whole);
    // Without branches: the fraction of a pixel position is anything.
    const int64_t odd = whole & 1;
    const int64_t up = static_cast<int64_t>(rest > 0.5) | (static_cast<int64_t>(rest == 0.5) & odd);
    const int64_t down = static_cast<int64_t>(rest < -0.5) | (static_cast<int64_t>(rest == -0.5) & odd);
    return whole + up - down;
}

inline int32_t RoundToInt(double value) noexcept
{
    return SaturateToInt32(Round(value));
}

[[nodiscard]] bool IsNan(double value) noexcept;
// True for +Inf and -Inf.
[[nodiscard]] bool IsInfinite(double value) noexcept;
