// Painting laid-out text onto a pixel target: clip lists, solid fills, glyph
// spans and one run of glyphs with its cell, underline and strike-out. Internal
// to the drawing layer; TextOut, ExtTextOut and DrawText all end here.
#pragma once

#include "platform/gdi/FontFace.h"
#include "platform/gdi/Text.h"

#include <array>
#include <string_view>
#include <vector>

// Non-empty device rectangles, all inside the surface.
struct TClipList {
    std::vector<TTextRect> rects;
};

// The target's clip cut to its surface; empty for an unusable target.
TClipList TargetClip(const TTextTarget& target);
// The clip narrowed to a device rectangle.
TClipList IntersectClip(const TClipList& clip, const TTextRect& rect);
// True when the target can be drawn on (24 or 32 bits, bits present).
bool IsUsableTarget(const TTextTarget& target);

// One glyph of a laid-out run: its code point and its pen offset along the
// baseline from the start of the run.
struct TPlacedGlyph {
    char32_t codePoint;
    int offset;
};

// A segment of the run to underline, along the baseline: [start, end).
struct TRunSegment {
    int start;
    int end;
};

struct TTextRun {
    std::vector<TPlacedGlyph> glyphs;
    int width = 0;  // advance width of the whole run
};

struct TRunStyle {
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0xFFFFFF;
    bool opaqueCell = false;  // fill the cell with the background colour first
    bool underline = false;   // the font's underline across the whole run
    bool strikeOut = false;
    bool drawGlyphs = true;
    const std::vector<TRunSegment>* prefixUnderlines = nullptr;
};

// Paints a run whose pen starts on the baseline at device point (x, y);
// fractional for turned text.
void PaintRun(const TTextTarget& target, const TClipList& clip, TFontFace& face, const TTextRun& run, double x,
              double y, const TRunStyle& style);

// A logical rectangle moved to the device, held within the coordinate limit.
inline TTextRect DeviceRect(const TTextRect& rect, const TTextPoint& origin)
{
    return {ClampCoordinate(static_cast<long long>(rect.left) + origin.x),
            ClampCoordinate(static_cast<long long>(rect.top) + origin.y),
            ClampCoordinate(static_cast<long long>(rect.right) + origin.x),
            ClampCoordinate(static_cast<long long>(rect.bottom) + origin.y)};
}

// Fills a device rectangle, clipped.
void FillTextRect(const TTextTarget& target, const TClipList& clip, const TTextRect& rect, COLORREF color);

// The realised font of a state (the system font for a null handle); nullptr
// for an invalid handle.
TFontFace* FaceOfState(const TTextState& state);

// Windows-1252 byte -> Unicode character.
const std::array<char16_t, 256>& AnsiToUnicodeTable();

// The next character of a text and the number of units it takes (a byte of
// 8-bit text; one or two UTF-16 units, an unpaired surrogate standing for
// itself).
inline char32_t NextCodePoint(std::string_view text, std::size_t& index)
{
    return AnsiToUnicodeTable()[static_cast<unsigned char>(text[index++])];
}

inline char32_t NextCodePoint(std::u16string_view text, std::size_t& index)
{
    const char16_t unit = text[index++];
    if (unit >= 0xD800 && unit < 0xDC00 && index < text.size() && text[index] >= 0xDC00 && text[index] < 0xE000) {
        const char16_t low = text[index++];
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}
