// Text on device contexts: TextOut, ExtTextOut, DrawText, the extent and
// metric queries, with the platform's names. Each call hands the DC's
// target, visible clip and text state (font, colours, background mode,
// alignment, character extra, current position) to the text engine (Text.h).
// Inside BeginPath/EndPath, TextOut and ExtTextOut add the glyph outlines to
// the path. On a DC without pixels (a recording, metafile or idle printer DC)
// they are recorded and only move the current position.
//
// Text follows the DC's mapping like every other drawing: reference points
// and rectangles are mapped, and under MM_ANISOTROPIC with unequal extents
// the font's height and width, the character extra and ExtTextOut's advances
// are logical units, scaled to the device (a chart printed on a 600 dpi page
// keeps its proportions). The measuring calls answer in logical units with
// the font as selected.
#pragma once

#include "platform/gdi/FontTypes.h"
#include "platform/gdi/WinTypes.h"

// `count` characters of `text` (bytes of Windows-1252 text, or UTF-16 units).
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
// ETO_OPAQUE and ETO_CLIPPED with `rect`; `dx` replaces the advances.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const INT* dx);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count, const INT* dx);
// A count of -1 means a zero-terminated text. Returns the text height (see
// DrawTextOnTarget); DT_CALCRECT only measures into `rect`.
int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format);
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
// The characters that fit within `maxExtent` (into `fit`, when given) and
// the extent after each character (into `extents`, one per byte or UTF-16
// unit, when given).
BOOL GetTextExtentExPointA(HDC dc, const char* text, int count, int maxExtent, int* fit, int* extents, SIZE* size);
BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* extents, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
int GetTextFaceA(HDC dc, int count, char* faceName);
