// TCursor: the screen-cursor identifiers, numbered as the platform numbers
// them, with the name table used when cursor properties are streamed.
// Positive numbers are the program's own cursors (the chart's hand is 2020).
#pragma once

#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string_view>

using TCursor = std::int16_t;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = -22;

// Names and values, case-insensitively ("crSize" reads as crSizeAll).
[[nodiscard]] bool IdentToCursor(std::string_view ident, std::int32_t& cursor);
[[nodiscard]] bool CursorToIdent(std::int32_t cursor, AnsiString& ident);
// A name or a number; anything else raises EConvertError.
[[nodiscard]] TCursor StringToCursor(std::string_view text);
// The name, or the number in decimal.
[[nodiscard]] AnsiString CursorToString(TCursor cursor);
