// Text output and measurement of the drawing layer, in terms of a pixel target
// and a device context's text state, so that the device-context functions
// (TextOut, ExtTextOut, DrawText, GetTextExtentPoint32, GetTextMetrics ...) are
// each one call away: they pass the DC's surface, clip and text state here.
//
// Text is drawn aliased in the text colour; raster operations never apply to
// it. In OPAQUE background mode the text cell (advance width x cell height) is
// filled with the background colour first. 8-bit text is Windows-1252, each
// byte mapped to its Unicode character for glyph lookup; wide text is UTF-16.
// Coordinates given here are logical; device = logical + `origin`.
//
// Contents: targets and state; TextOut and ExtTextOut; DrawText; measuring;
// font metrics; text as outlines (for paths).
#pragma once

#include "platform/gdi/Font.h"
#include "platform/gdi/FontTypes.h"

#include <cstdint>
#include <string_view>

// --- Targets and state -------------------------------------------------------------
// A pixel surface: 24-bit (B, G, R) or 32-bit (B, G, R, X) pixels, rows top-down
// `stride` bytes apart. 32-bit pixels written by text get X = 0.
struct TTextTarget {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitsPerPixel = 32;
    // The device clip as a list of rectangles in device pixels; nullptr means
    // the whole surface, a non-null list with no rectangles clips everything.
    const TTextRect* clipRects = nullptr;
    int clipCount = 0;
};

// The text part of a device context's state.
struct TTextState {
    HFONT font = nullptr;           // nullptr draws with the system font
    COLORREF textColor = 0x000000;  // resolved RGB; the high byte is ignored
    COLORREF backgroundColor = 0xFFFFFF;
    int backgroundMode = OPAQUE;  // OPAQUE or TRANSPARENT
    unsigned textAlign = TA_LEFT | TA_TOP;
    TTextPoint currentPosition;  // logical; used and moved with TA_UPDATECP
    int characterExtra = 0;      // added to every character's advance
    TTextPoint origin;           // logical -> device offset
};

// --- TextOut and ExtTextOut ----------------------------------------------------------
// The reference point (x, y), or the current position with TA_UPDATECP, is
// placed by the alignment flags: left/right/centre of the advance width, and
// the top, baseline or bottom of the cell. With an escapement the whole string
// turns about the reference point and the alignment applies in the turned
// frame. With TA_UPDATECP the current position moves to the end of the text
// (to its start for TA_RIGHT; TA_CENTER leaves it). False for a target that
// is not 24- or 32-bit.
bool TextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, std::string_view text);
bool TextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, std::u16string_view text);

// ETO_OPAQUE fills `rect` with the background colour (whatever the background
// mode); ETO_CLIPPED clips the text to `rect`. `dx`, when given, holds one
// advance per byte (8-bit text) or per UTF-16 unit (wide text) and replaces the
// font's advances and the character extra.
bool ExtTextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, unsigned options,
                        const TTextRect* rect, std::string_view text, const int* dx = nullptr);
bool ExtTextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, unsigned options,
                        const TTextRect* rect, std::u16string_view text, const int* dx = nullptr);

// --- DrawText --------------------------------------------------------------------------
// Formats text in a rectangle. Flags (FontTypes.h):
//  - DT_LEFT, DT_CENTER, DT_RIGHT place each line; DT_TOP, DT_VCENTER, DT_BOTTOM
//    place the line of DT_SINGLELINE text (they do nothing for several lines).
//  - Without DT_SINGLELINE, CR, LF and CR LF end lines. DT_WORDBREAK breaks
//    lines at blanks where the next word would pass the right edge; the blanks
//    at a break are dropped. A word wider than the rectangle stays whole on its
//    own line, unless DT_EDITCONTROL, which breaks it between characters.
//  - DT_EXPANDTABS: tab stops every 8 average character widths, or every n
//    with DT_TABSTOP, n being bits 8..15 of the format (which then carry no
//    other flags).
//  - "&" underlines the next character and "&&" shows one "&", unless
//    DT_NOPREFIX; DT_HIDEPREFIX drops the "&" without underlining;
//    DT_PREFIXONLY draws only the underlines.
//  - DT_END_ELLIPSIS and DT_WORD_ELLIPSIS: a line wider than the rectangle
//    loses characters at its end until it fits with "..." appended.
//    DT_PATH_ELLIPSIS: characters before the last backslash are replaced by
//    "..." so that the rest fits.
//  - DT_EXTERNALLEADING adds the font's external leading to the line height.
//  - DT_EDITCONTROL also leaves out a partially visible last line.
//  - Output is clipped to the rectangle unless DT_NOCLIP.
//  - DT_CALCRECT draws nothing: `rect` keeps its left and top and gets the
//    width of the widest line and the height of all lines. `target` may be
//    null then.
// Alignment flags of the state are not used; TA_UPDATECP is ignored. Returns
// the height of the text, or for DT_VCENTER/DT_BOTTOM the offset from the
// rectangle's top to the bottom of the text; empty text gives 0.
// DT_RTLREADING, DT_INTERNAL, DT_NOFULLWIDTHCHARBREAK and DT_MODIFYSTRING are
// accepted and have no effect.
int DrawTextOnTarget(const TTextTarget* target, TTextState& state, std::string_view text, TTextRect& rect,
                     unsigned format);
int DrawTextOnTarget(const TTextTarget* target, TTextState& state, std::u16string_view text, TTextRect& rect,
                     unsigned format);

// --- Measuring ---------------------------------------------------------------------------
// GetTextExtentPoint32: the advance width including the character extra, and
// the cell height; empty text gives 0 x 0.
[[nodiscard]] TTextSize MeasureText(const TTextState& state, std::string_view text);
[[nodiscard]] TTextSize MeasureText(const TTextState& state, std::u16string_view text);

// GetTextExtentExPoint: also the number of characters (bytes or UTF-16 units)
// that fit within `maxExtent` (when `fit` is given) and the extent after each
// of them (when `partialExtents` is given; one entry per byte or unit).
bool MeasureTextEx(const TTextState& state, std::string_view text, int maxExtent, int* fit, int* partialExtents,
                   TTextSize* size);
bool MeasureTextEx(const TTextState& state, std::u16string_view text, int maxExtent, int* fit, int* partialExtents,
                   TTextSize* size);

// --- Font metrics ------------------------------------------------------------------------
// A null font means the system font, as for the state. False for an invalid
// handle.
bool GetFontTextMetrics(HFONT font, TEXTMETRICA* metrics);
bool GetFontTextMetrics(HFONT font, TEXTMETRICW* metrics);
// GetCharWidth32: advances of the characters first..last (Windows-1252 codes
// for the 8-bit form, UTF-16 units for the wide one).
bool GetFontCharWidthsA(HFONT font, unsigned first, unsigned last, int* widths);
bool GetFontCharWidthsW(HFONT font, unsigned first, unsigned last, int* widths);
bool GetFontCharABCWidthsA(HFONT font, unsigned first, unsigned last, ABC* widths);
bool GetFontCharABCWidthsW(HFONT font, unsigned first, unsigned last, ABC* widths);
// GetTextFace: the face name the font was created with (for the mapped faces
// the program's own name, such as "Arial", not the family that draws it).
// Copies at most count - 1 characters and a terminating zero; returns the
// number copied including the zero, or with a null buffer the length needed.
int GetFontTextFace(HFONT font, int count, char* faceName);
[[nodiscard]] AnsiString FontTextFace(HFONT font);

// --- Text as outlines ---------------------------------------------------------------------
// Receives glyph outlines in device coordinates (y down), for text drawn into
// a path.
class TTextOutlineSink {
public:
    virtual ~TTextOutlineSink() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void QuadTo(double cx, double cy, double x, double y) = 0;
    virtual void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
    virtual void Close() = 0;
};

// The glyph outlines TextOut would fill, placed by the same alignment rules
// (and moving the current position the same way); `dx`, when given, replaces
// the advances as for ExtTextOut.
void TextOutlineOnState(TTextState& state, int x, int y, std::string_view text, TTextOutlineSink& sink,
                        const int* dx = nullptr);
void TextOutlineOnState(TTextState& state, int x, int y, std::u16string_view text, TTextOutlineSink& sink,
                        const int* dx = nullptr);
