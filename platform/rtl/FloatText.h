// Floating-point numbers as text: FormatFloat patterns, FloatToStr, FloatToStrF.
//
// All three work from the exact decimal value of the double, not from a
// shortened form, and round at the last digit shown with halves away from
// zero. So 1.2550 with "0.0000" gives "1.2550", 1234.5678 with "#,##0.###"
// gives "1,234.568", and 1.005, which a double holds as 1.00499999...,
// gives "1.00" with "0.00" (while 12.345, held as 12.34500000000000064,
// gives "12.35"). Only a value whose exact expansion ends in a 5
// at the rounding position (2.5, 0.125, ...) is a true tie, and it goes away
// from zero: "0" formats 2.5 as "3".
//
// The decimal and thousands separators come from the settings object
// (FormatSettings()). Text that must not depend on it, such as SQL literals,
// uses the overloads that take the settings and passes TFormatSettings{},
// whose separators are always "." and ",".
//
// NaN prints as "NAN", infinities as "INF" and "-INF", in every function.
#pragma once

#include <string>
#include <string_view>

struct TFormatSettings;

// FormatFloat pattern language, per section:
//   0      a digit, shown even when it is a leading or trailing zero
//   #      a digit, left out when it would be a leading or trailing zero
//   .      the decimal point (the first one; later ones are ignored); the
//          separator appears only when fraction digits follow it
//   ,      anywhere in a section: group the integer digits in thousands
//   E+0 E-0 e+0 e-0
//          after at least one digit placeholder: scientific notation. The
//          zeros give the minimum exponent digits; "+" always shows the
//          exponent's sign, "-" only a minus. In scientific notation the
//          integer digit placeholders say how many integer digits to show.
//   'x' "x"
//          literal text; any other character is literal too ("%" does not
//          scale the value)
//   ;      separates up to three sections: positive;negative;zero
// With one section, negative values get a leading "-". With two, the second
// is used for negative values as written (no "-" is added); an empty second
// section falls back to the first with "-". The zero section (or, without
// one, the first) formats 0 and -0. A value that rounds to zero in its
// section is printed by the zero section when there is one; otherwise by its
// own section as a zero, without a "-". Integer digits beyond the
// placeholders all go to the first placeholder. A section without any digit
// placeholder prints its literals only. An empty pattern, or an empty first
// section when it is the one chosen, gives the FloatToStr form.
[[nodiscard]] std::string FormatFloat(std::string_view pattern, double value);
[[nodiscard]] std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings);

// General form with 15 significant digits and no trailing zeros: fixed
// notation when the decimal exponent is at least -5 and below 15, otherwise
// scientific as "1E20" or "1.5E-6" ("E", a sign only when negative, no
// leading zeros). 1.0/3 -> "0.333333333333333", 0.1 -> "0.1", -0 -> "0".
[[nodiscard]] std::string FloatToStr(double value);
[[nodiscard]] std::string FloatToStr(double value, const TFormatSettings& settings);

enum TFloatFormat {
    // `precision` significant digits, trailing zeros removed, fixed or
    // scientific as FloatToStr chooses (with `precision` as the upper
    // exponent limit); `digits` is the minimum number of exponent digits.
    ffGeneral,
    // d.ddd...E+xx: `precision` significant digits (zeros kept), the
    // exponent always signed and at least `digits` (0..4) digits long.
    ffExponent,
    // Rounded to `digits` decimals (0..18), or coarser when `precision`
    // significant digits run out first, then padded with zeros to `digits`
    // decimals. A value with more integer digits than `precision` is shown
    // as ffExponent with no minimum exponent width instead.
    ffFixed,
    // ffFixed with thousands separators.
    ffNumber,
};

// `precision` is clamped to 1..18 and `digits` to 0..18. A result whose shown
// digits are all zero carries no "-".
[[nodiscard]] std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
[[nodiscard]] std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                                      const TFormatSettings& settings);
