// TColor: colours as 0x00BBGGRR integers, the platform's colour constants and
// the colour-name table the form streams and property editors use.
//
// Three kinds of value carry markers: clNone (0x1FFFFFFF, "no colour"),
// clDefault (0x20000000, "the default colour") and the system colours
// 0x80000000 | index, which the drawing layer resolves to RGB.
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string_view>

using TColor = std::int32_t;

// A colour from its 32-bit pattern (the system colours do not fit a positive int).
constexpr TColor ColorOf(std::uint32_t bits)
{
    return static_cast<TColor>(bits);
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: 0x80000000 | the system's colour index.
inline constexpr TColor clSystemColor = ColorOf(0x80000000u);
inline constexpr TColor clScrollBar = ColorOf(0x80000000u);
inline constexpr TColor clBackground = ColorOf(0x80000001u);
inline constexpr TColor clActiveCaption = ColorOf(0x80000002u);
inline constexpr TColor clInactiveCaption = ColorOf(0x80000003u);
inline constexpr TColor clMenu = ColorOf(0x80000004u);
inline constexpr TColor clWindow = ColorOf(0x80000005u);
inline constexpr TColor clWindowFrame = ColorOf(0x80000006u);
inline constexpr TColor clMenuText = ColorOf(0x80000007u);
inline constexpr TColor clWindowText = ColorOf(0x80000008u);
inline constexpr TColor clCaptionText = ColorOf(0x80000009u);
inline constexpr TColor clActiveBorder = ColorOf(0x8000000Au);
inline constexpr TColor clInactiveBorder = ColorOf(0x8000000Bu);
inline constexpr TColor clAppWorkSpace = ColorOf(0x8000000Cu);
inline constexpr TColor clHighlight = ColorOf(0x8000000Du);
inline constexpr TColor clHighlightText = ColorOf(0x8000000Eu);
inline constexpr TColor clBtnFace = ColorOf(0x8000000Fu);
inline constexpr TColor clBtnShadow = ColorOf(0x80000010u);
inline constexpr TColor clGrayText = ColorOf(0x80000011u);
inline constexpr TColor clBtnText = ColorOf(0x80000012u);
inline constexpr TColor clInactiveCaptionText = ColorOf(0x80000013u);
inline constexpr TColor clBtnHighlight = ColorOf(0x80000014u);
inline constexpr TColor cl3DDkShadow = ColorOf(0x80000015u);
inline constexpr TColor cl3DLight = ColorOf(0x80000016u);
inline constexpr TColor clInfoText = ColorOf(0x80000017u);
inline constexpr TColor clInfoBk = ColorOf(0x80000018u);
inline constexpr TColor clHotLight = ColorOf(0x8000001Au);
inline constexpr TColor clGradientActiveCaption = ColorOf(0x8000001Bu);
inline constexpr TColor clGradientInactiveCaption = ColorOf(0x8000001Cu);
inline constexpr TColor clMenuHighlight = ColorOf(0x8000001Du);
inline constexpr TColor clMenuBar = ColorOf(0x8000001Eu);

// Names and values, case-insensitively. ColorToIdent answers the first name
// of the table for a value ("clSilver", not "clLtGray").
[[nodiscard]] bool IdentToColor(std::string_view ident, std::int32_t& color);
[[nodiscard]] bool ColorToIdent(std::int32_t color, AnsiString& ident);
// A name, a decimal number or a $hex number; anything else raises
// EConvertError "'<text>' is not a valid integer value".
[[nodiscard]] TColor StringToColor(std::string_view text);
// The name, or "$" and eight hexadecimal digits.
[[nodiscard]] AnsiString ColorToString(TColor color);
