// 8-bit and wide strings, code-page conversion and the plain string helpers.
//
// An `AnsiString` is a byte string holding Windows-1252 text; nothing here
// alters its bytes except the functions whose job that is. Text is converted
// to UTF-8 only where it leaves the program: file names, window titles, glyph
// lookup, the clipboard, the HTML view. A `WideString` is UTF-16.
//
// Positions taken and returned by these helpers are 1-based, as callers count
// them; 0 means "not found".
#pragma once

#include <string>
#include <string_view>

using AnsiString = std::string;
using WideString = std::u16string;

// --- Code pages ------------------------------------------------------------
// "ANSI" is Windows-1252. Unicode is composed (NFC) on its way to ANSI; what ANSI cannot hold becomes '?'.
WideString AnsiToWide(std::string_view ansi);
AnsiString WideToAnsi(std::u16string_view wide);
std::string AnsiToUtf8(std::string_view ansi);
AnsiString Utf8ToAnsi(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
WideString Utf8ToWide(std::string_view utf8);

// --- 1-based access ----------------------------------------------------------
// Position of the first `needle` in `haystack`, or 0.
int Pos(std::string_view needle, std::string_view haystack);
// Up to `count` bytes starting at 1-based `index`; out-of-range parts are empty.
AnsiString SubString(std::string_view s, int index, int count);

// --- Trimming and case -------------------------------------------------------
// Trimming removes control characters and blanks (bytes <= ' ').
AnsiString Trim(std::string_view s);
AnsiString TrimLeft(std::string_view s);
AnsiString TrimRight(std::string_view s);
// Whether trimming removes the byte: a control character or a blank.
inline bool IsBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}
// ASCII letters only.
AnsiString UpperCase(std::string_view s);
AnsiString LowerCase(std::string_view s);
// Windows-1252 letters too (accented letters, Š, Œ, Ž, Ÿ).
AnsiString AnsiUpperCase(std::string_view s);
AnsiString AnsiLowerCase(std::string_view s);
WideString WideUpperCase(std::u16string_view s);
WideString WideLowerCase(std::u16string_view s);

// --- Ordinal comparison --------------------------------------------------------
// Byte order, case-sensitive: <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);
// ASCII case-insensitive.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// --- Replacing -----------------------------------------------------------------
enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
// `flags` combines TReplaceFlag values; ignoring case is ASCII-only.
AnsiString StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern, unsigned flags);
// Every line break (CR LF, LF CR, a lone CR or a lone LF) written the one
// way: CR LF, as the platform's text and clipboard have it, or LF, as the
// X desktop's.
enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
AnsiString AdjustLineBreaks(std::string_view s, TTextLineBreakStyle style = tlbsCRLF);
