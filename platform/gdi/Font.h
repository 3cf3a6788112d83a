// Font objects of the drawing layer: creation from a LOGFONT description,
// destruction, the stock fonts, and reading a font's description back.
//
// An HFONT is an opaque handle. It keeps the LOGFONT it was made from; the
// glyphs and metrics come from a realised font that is built on first use and
// shared by every handle with the same description (chart code creates and
// deletes a font for every rotated label, so realising again each time would
// waste the glyph cache). Face names are mapped to installed families through
// fontconfig (FontMapping.h).
//
// The reserved face name "MG Test Fixed" selects a built-in face whose metrics
// depend only on the requested height, so layout tests give the same numbers on
// every machine. With cell height c (the absolute value of lfHeight, 13 when it
// is 0; a negative and a positive height mean the same for this face since it
// has no internal leading):
//   - tmHeight = c, tmDescent = c / 4, tmAscent = c - c / 4, no leadings;
//   - every character advances by w = lfWidth, or max(1, c / 2) when lfWidth is
//     0, plus 1 when the weight is bold (600 or more);
//   - the ink of every character except the blank (U+0020) and the no-break
//     space (U+00A0) is one solid box: columns 0 .. w - 2 of its cell (so the
//     bold box is one column wider) and rows 1 .. ascent - 1 from the cell top,
//     so the box ends on the row just above the baseline;
//   - the underline is max(1, c / 16) rows starting one row below the baseline
//     (row ascent + 1), the strike-out line the same thickness starting at row
//     ascent - ascent / 3;
//   - italic changes nothing; escapement rotates the boxes like any font.
// So the default test font is a 6 x 13 cell with a 5 x 9 box on rows 1..9.
//
// Glyphs are always drawn aliased, whatever lfQuality asks, so that pixels are
// the same everywhere and XOR drawing can undo them. lfOrientation follows
// lfEscapement (the platform's compatible mode); lfCharSet is reported back in
// the metrics but chooses no face; lfOutPrecision and lfClipPrecision are kept
// for GetObject only.
//
// All functions run on the GUI thread.
#pragma once

#include "platform/gdi/FontTypes.h"
#include "platform/rtl/Strings.h"

struct TGdiFont;
using HFONT = TGdiFont*;

// The reserved face name of the fixed-metric test face.
inline constexpr const char* TestFontFaceName = "MG Test Fixed";

// --- Creation and destruction --------------------------------------------------
// A new font handle owned by the caller until DestroyFont; nullptr when the
// description is null.
[[nodiscard]] HFONT CreateFontIndirectA(const LOGFONTA* description);
[[nodiscard]] HFONT CreateFontIndirectW(const LOGFONTW* description);
[[nodiscard]] inline HFONT CreateFontIndirect(const LOGFONTA* description)
{
    return CreateFontIndirectA(description);
}
[[nodiscard]] inline HFONT CreateFontIndirect(const LOGFONTW* description)
{
    return CreateFontIndirectW(description);
}
[[nodiscard]] HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                                unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                                unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily,
                                const char* faceName);
[[nodiscard]] HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                                unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                                unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily,
                                const char16_t* faceName);

// DeleteObject for fonts. Stock fonts, null and unknown handles are left alone
// (false). A font that a device context still holds (see PinFont) is only
// marked: it goes when the last holder lets it go, so deleting a selected font
// is harmless.
bool DestroyFont(HFONT font);

// A device context pins the font it selects and unpins it when it selects
// another or goes away; this keeps a deleted-while-selected font alive.
void PinFont(HFONT font);
void UnpinFont(HFONT font);

// True for a live font handle (stock or created).
[[nodiscard]] bool IsFontHandle(HFONT font);

// --- Stock fonts -----------------------------------------------------------------
// SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT,
// ANSI_FIXED_FONT, OEM_FIXED_FONT, SYSTEM_FIXED_FONT; nullptr for other numbers.
// Stock fonts live for the whole run and are never destroyed. DEFAULT_GUI_FONT
// takes the settings' default font name and height when first asked for.
[[nodiscard]] HFONT GetStockFont(int stockObject);

// The descriptions of the window system's fonts (menus, captions, message
// boxes, status lines, small captions); the same face and size as the default
// GUI font, bold for the captions.
enum class TNonClientFont { Menu, Caption, SmallCaption, Status, Message };
[[nodiscard]] LOGFONTA NonClientFontDescription(TNonClientFont which);

// --- Reading back ----------------------------------------------------------------
// GetObject for fonts: copies up to `size` bytes of the description into
// `buffer` and returns the number copied; with a null buffer returns the size
// of the record. 0 for an invalid handle.
int GetFontObjectA(HFONT font, int size, void* buffer);
int GetFontObjectW(HFONT font, int size, void* buffer);

// The description as given, with the face name in Windows-1252.
[[nodiscard]] LOGFONTA FontDescription(HFONT font);
