// Pixel work for text: clip lists, solid fills and glyph spans, on 24- and
// 32-bit surfaces. Every fill goes through one prologue (cut the span to each
// clip rectangle, skip it if nothing is left), so the inner loops need no
// bounds checks.

#include "platform/gdi/TextPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Overlap of two rectangles: larger near edges, smaller far edges. {0,0,10,10} and {5,5,20,20}
// give {5,5,10,10}. Disjoint inputs give an inverted box: {0,0,5,5} and {8,0,12,5} give left 8,
// right 5, which IsEmpty reports as empty.
TTextRect Intersect(const TTextRect& a, const TTextRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Zero or negative width or height counts as empty, so inverted results of Intersect are caught
// too.
bool IsEmpty(const TTextRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Bounding box of every clip rectangle. It reads front(), so the list must not be empty; PaintRun
// returns on an empty clip before FillRunRect can reach this.
TTextRect Bounds(const TClipList& clip)
{
    TTextRect bounds = clip.rects.front();
    for (const TTextRect& r : clip.rects) {
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
    }
    return bounds;
}

// Writes pixels [x0, x1) of row y, which the caller has clipped.
class TPixelWriter {
public:
    // COLORREF is 0x00BBGGRR. For 32-bit rows pixel_ packs it as 0x00RRGGBB; for 24-bit rows
    // bytes_ holds blue, green, red. RGB(255,0,0) = 0x0000FF gives pixel_ 0x00FF0000 and bytes_
    // {0,0,255}.
    TPixelWriter(const TTextTarget& target, COLORREF color) : target_(target)
    {
        const std::uint32_t r = color & 0xFF;
        const std::uint32_t g = (color >> 8) & 0xFF;
        const std::uint32_t b = (color >> 16) & 0xFF;
        pixel_ = b | (g << 8) | (r << 16);
        bytes_[0] = static_cast<std::uint8_t>(b);
        bytes_[1] = static_cast<std::uint8_t>(g);
        bytes_[2] = static_cast<std::uint8_t>(r);
    }

    void Row(int y, int x0, int x1) const
    {
        // The row offset is computed in ptrdiff_t so y * stride is not done in int.
        std::uint8_t* row = target_.bits + static_cast<std::ptrdiff_t>(y) * target_.stride;
        // Only 32 takes the 4-byte path; every other depth is written as 3 bytes, and
        // IsUsableTarget admits only 24 or 32.
        if (target_.bitsPerPixel == 32) {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x0) * 4;
            for (int x = x0; x < x1; ++x, p += 4) {
                // memcpy stores the packed pixel without assuming the row address is 4-byte
                // aligned.
                std::memcpy(p, &pixel_, 4);
            }
        } else {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x0) * 3;
            for (int x = x0; x < x1; ++x, p += 3) {
                p[0] = bytes_[0];
                p[1] = bytes_[1];
                p[2] = bytes_[2];
            }
        }
    }

    // Row y, [x0, x1), cut to every clip rectangle.
    void ClippedRow(const TClipList& clip, int y, int x0, int x1) const
    {
        // Each clip rectangle that holds row y gets its own cut of the span. Where rectangles
        // overlap, pixels are written twice with the same colour.
        for (const TTextRect& c : clip.rects) {
            if (y < c.top || y >= c.bottom) {
                continue;
            }
            const int left = std::max(x0, c.left);
            const int right = std::min(x1, c.right);
            if (left < right) {
                Row(y, left, right);
            }
        }
    }

private:
    const TTextTarget& target_;
    std::uint32_t pixel_ = 0;
    std::uint8_t bytes_[3] = {};
};

// True when the box touches no clip rectangle; an empty clip list always misses.
bool Misses(const TClipList& clip, const TTextRect& bounds)
{
    return std::none_of(clip.rects.begin(), clip.rects.end(),
                        [&](const TTextRect& c) { return !IsEmpty(Intersect(c, bounds)); });
}

// A glyph that cannot show inside the clip is not rendered.
void DrawGlyph(const TPixelWriter& writer, const TClipList& clip, TFontFace& face, const TGlyph& measured, int ox,
               int oy)
{
    // A glyph already rendered with no spans has no pixels, so it is skipped before any clip test.
    if (measured.rendered && measured.spans.empty()) {
        return;
    }
    // The test uses the measured box, so face.Rendered is called only for glyphs that can show.
    if (Misses(clip, TTextRect{ox + measured.left, oy + measured.top, ox + measured.right, oy + measured.bottom})) {
        return;
    }
    const TGlyph& glyph = face.Rendered(measured);
    // The bounds come from the rendered glyph, not the measured one.
    const TTextRect bounds{ox + glyph.left, oy + glyph.top, ox + glyph.right, oy + glyph.bottom};
    for (const TTextRect& c : clip.rects) {
        // This clip rectangle does not touch the glyph.
        if (c.left >= bounds.right || c.right <= bounds.left || c.top >= bounds.bottom || c.bottom <= bounds.top) {
            continue;
        }
        // The clip rectangle holds the whole glyph box, so spans are written with no per-span cut.
        // This relies on every span lying inside the glyph's box.
        if (c.left <= bounds.left && c.right >= bounds.right && c.top <= bounds.top && c.bottom >= bounds.bottom) {
            for (const TGlyphSpan& span : glyph.spans) {
                writer.Row(oy + span.y, ox + span.x0, ox + span.x1);
            }
            continue;
        }
        // Partial overlap: each span is cut to this rectangle. A span at x 3..9 with ox 10 covers
        // 13..19; a clip right edge of 16 leaves 13..16.
        for (const TGlyphSpan& span : glyph.spans) {
            const int y = oy + span.y;
            if (y < c.top || y >= c.bottom) {
                continue;
            }
            const int left = std::max(ox + span.x0, c.left);
            const int right = std::min(ox + span.x1, c.right);
            if (left < right) {
                writer.Row(y, left, right);
            }
        }
    }
}

// A rectangle of the run's frame ([x0, x1) along the baseline, [y0, y1) down
// from it) with the run starting at device (x, y), turned by the face.
void FillRunRect(const TPixelWriter& writer, const TClipList& clip, const TFontFace& face, double x, double y, int x0,
                 int y0, int x1, int y1)
{
    // An empty or inverted frame rectangle draws nothing.
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // Unturned text: the origin is rounded to the nearest pixel (lround, halves away from zero, so
    // 10.5 gives 11) and the rectangle is filled row by row.
    if (face.Escapement() == 0) {
        const int ox = static_cast<int>(std::lround(x));
        const int oy = static_cast<int>(std::lround(y));
        for (int row = oy + y0; row < oy + y1; ++row) {
            writer.ClippedRow(clip, row, ox + x0, ox + x1);
        }
        return;
    }
    // Turned text: floor splits the origin into an integer base and a fraction in [0,1), so -2.3
    // gives base -3 and fraction 0.7. The window is the clip bounds relative to that base. Each
    // span the callback receives is moved back by the base and cut to the real clip rectangles.
    const double baseX = std::floor(x);
    const double baseY = std::floor(y);
    const int bx = static_cast<int>(baseX);
    const int by = static_cast<int>(baseY);
    const TTextRect bounds = Bounds(clip);
    const TTextRect window{bounds.left - bx, bounds.top - by, bounds.right - bx, bounds.bottom - by};
    ForEachRotatedRectSpan(
        x0, y0, x1, y1, face.Cos(), face.Sin(), x - baseX, y - baseY, window,
        [&](int row, int left, int right) { writer.ClippedRow(clip, by + row, bx + left, bx + right); });
}

}  // namespace

bool IsUsableTarget(const TTextTarget& target)
{
    // All four checks must hold; any other depth makes the target unusable.
    return target.bits && target.width > 0 && target.height > 0 &&
           (target.bitsPerPixel == 24 || target.bitsPerPixel == 32);
}

TClipList TargetClip(const TTextTarget& target)
{
    TClipList clip;
    // An unusable target yields an empty clip, and PaintRun then paints nothing.
    if (!IsUsableTarget(target)) {
        return clip;
    }
    const TTextRect surface{0, 0, target.width, target.height};
    // With no clip rectangles the whole surface is the clip. Otherwise each of the clipCount
    // rectangles is cut to the surface and empty ones are dropped; a clipCount of zero or less
    // gives an empty list.
    if (!target.clipRects) {
        clip.rects.push_back(surface);
        return clip;
    }
    for (int i = 0; i < target.clipCount; ++i) {
        const TTextRect r = Intersect(target.clipRects[i], surface);
        if (!IsEmpty(r)) {
            clip.rects.push_back(r);
        }
    }
    return clip;
}

TClipList IntersectClip(const TClipList& clip, const TTextRect& rect)
{
    TClipList result;
    for (const TTextRect& c : clip.rects) {
        const TTextRect r = Intersect(c, rect);
        // Dropping empty overlaps keeps the result free of empty rectangles; the result itself may
        // be empty.
        if (!IsEmpty(r)) {
            result.rects.push_back(r);
        }
    }
    return result;
}

void FillTextRect(const TTextTarget& target, const TClipList& clip, const TTextRect& rect, COLORREF color)
{
    const TPixelWriter writer(target, color);
    for (const TTextRect& c : clip.rects) {
        // No emptiness test here: for an empty overlap one of the two pixel loops runs no times.
        const TTextRect r = Intersect(c, rect);
        for (int y = r.top; y < r.bottom; ++y) {
            writer.Row(y, r.left, r.right);
        }
    }
}

void PaintRun(const TTextTarget& target, const TClipList& clip, TFontFace& face, const TTextRun& run, double x,
              double y, const TRunStyle& style)
{
    // An empty clip, or an origin beyond TextCoordinateLimit on either axis, paints nothing.
    if (clip.rects.empty() || std::abs(x) > TextCoordinateLimit || std::abs(y) > TextCoordinateLimit) {
        return;
    }
    const TFontMetrics& m = face.Metrics();
    // Paint order: the background cell first, then glyphs, then underline, strike-out and prefix
    // underlines on top. The cell spans from ascent above the baseline to descent below it, across
    // the run's width.
    if (style.opaqueCell) {
        const TPixelWriter background(target, style.backgroundColor);
        FillRunRect(background, clip, face, x, y, 0, -m.ascent, run.width, m.descent);
    }
    const TPixelWriter writer(target, style.textColor);
    if (style.drawGlyphs) {
        if (face.Escapement() == 0) {
            const int ox = static_cast<int>(std::lround(x));
            const int oy = static_cast<int>(std::lround(y));
            for (const TPlacedGlyph& placed : run.glyphs) {
                DrawGlyph(writer, clip, face, face.Glyph(placed.codePoint), ox + placed.offset, oy);
            }
        } else {
            for (const TPlacedGlyph& placed : run.glyphs) {
                // The pen offset is projected along the turned baseline. Device y grows downward,
                // so the sine is subtracted: with Cos 0 and Sin 1, offset 10 gives gx = x and gy =
                // y - 10.
                const int gx = static_cast<int>(std::lround(x + placed.offset * face.Cos()));
                const int gy = static_cast<int>(std::lround(y - placed.offset * face.Sin()));
                DrawGlyph(writer, clip, face, face.Glyph(placed.codePoint), gx, gy);
            }
        }
    }
    if (style.underline) {
        FillRunRect(writer, clip, face, x, y, 0, m.underlineTop, run.width, m.underlineTop + m.underlineThickness);
    }
    if (style.strikeOut) {
        FillRunRect(writer, clip, face, x, y, 0, m.strikeoutTop, run.width, m.strikeoutTop + m.strikeoutThickness);
    }
    if (style.prefixUnderlines) {
        // Each segment gets the font's underline band over [start, end) along the baseline. A null
        // pointer means no segments, and an empty segment is skipped inside FillRunRect.
        for (const TRunSegment& segment : *style.prefixUnderlines) {
            FillRunRect(writer, clip, face, x, y, segment.start, m.underlineTop, segment.end,
                        m.underlineTop + m.underlineThickness);
        }
    }
}

TFontFace* FaceOfState(const TTextState& state)
{
    // A null font handle falls back to the stock SYSTEM_FONT; whatever RealizedFace returns is
    // passed through.
    return RealizedFace(state.font ? state.font : GetStockFont(SYSTEM_FONT));
}

const std::array<char16_t, 256>& AnsiToUnicodeTable()
{
    // A function-local static builds the table once, on first use. All 256 bytes are converted in
    // one AnsiToWide call. If that yields one unit per byte, it is copied directly; otherwise each
    // byte is converted alone, and a byte that yields nothing maps to '?'.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> result{};
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i) {
            all[static_cast<std::size_t>(i)] = static_cast<char>(i);
        }
        const WideString wide = AnsiToWide(all);
        if (wide.size() == all.size()) {
            std::copy(wide.begin(), wide.end(), result.begin());
        } else {
            for (int i = 0; i < 256; ++i) {
                const WideString one = AnsiToWide(all.substr(static_cast<std::size_t>(i), 1));
                result[static_cast<std::size_t>(i)] = one.empty() ? u'?' : one[0];
            }
        }
        return result;
    }();
    return table;
}
