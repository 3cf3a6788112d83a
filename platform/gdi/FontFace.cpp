// The glyph cache shared by both font back ends, and the geometry helpers that
// turn rotated rectangles into spans.

#include "platform/gdi/FontFace.h"

#include <algorithm>
#include <cmath>

namespace {

// Cosine and sine of an escapement in tenths of a degree; the right angles are
// exact so that text turned by 90 degrees lands on whole pixels.
void EscapementVector(int escapement, double& cos, double& sin)
{
    switch (escapement) {
    case 0:
        cos = 1;
        sin = 0;
        return;
    case 900:
        cos = 0;
        sin = 1;
        return;
    case 1800:
        cos = -1;
        sin = 0;
        return;
    case 2700:
        cos = 0;
        sin = -1;
        return;
    default: break;
    }
    const double radians = escapement * (3.14159265358979323846 / 1800.0);
    cos = std::cos(radians);
    sin = std::sin(radians);
}

constexpr std::size_t MaxRememberedCodePoints = 65536;

}  // namespace

TFontFace::TFontFace(int escapement) : escapement_(escapement)
{
    EscapementVector(escapement, cos_, sin_);
}

const TGlyph& TFontFace::LoadCached(char32_t codePoint)
{
    auto known = byCodePoint_.find(codePoint);
    if (known != byCodePoint_.end()) {
        return *known->second;
    }
    const std::uint32_t index = GlyphIndex(codePoint);
    auto found = byIndex_.find(index);
    if (found == byIndex_.end()) {
        auto glyph = std::make_unique<TGlyph>();
        glyph->index = index;
        Measure(index, *glyph);
        if (glyph->rendered) {
            ComputeGlyphBounds(*glyph);
        }
        found = byIndex_.emplace(index, std::move(glyph)).first;
    }
    const TGlyph* stored = found->second.get();
    if (codePoint < fast_.size()) {
        fast_[codePoint] = stored;
    } else if (byCodePoint_.size() < MaxRememberedCodePoints) {
        // Text in any script stays cheap to look up; a stream of distinct
        // characters (all of Unicode, say) cannot grow the table without end.
        byCodePoint_.emplace(codePoint, stored);
    }
    return *stored;
}

const TGlyph& TFontFace::Rendered(const TGlyph& glyph)
{
    if (glyph.rendered) {
        return glyph;
    }
    TGlyph& stored = *byIndex_.at(glyph.index);
    Render(stored.index, stored);
    ComputeGlyphBounds(stored);
    stored.rendered = true;
    return stored;
}

void ComputeGlyphBounds(TGlyph& glyph)
{
    if (glyph.spans.empty()) {
        glyph.left = glyph.top = glyph.right = glyph.bottom = 0;
        return;
    }
    int left = glyph.spans.front().x0;
    int right = glyph.spans.front().x1;
    for (const TGlyphSpan& span : glyph.spans) {
        left = std::min<int>(left, span.x0);
        right = std::max<int>(right, span.x1);
    }
    glyph.left = left;
    glyph.right = right;
    glyph.top = glyph.spans.front().y;
    glyph.bottom = glyph.spans.back().y + 1;
}

void AppendRotatedRectSpans(double x0, double y0, double x1, double y1, double cos, double sin, double fx, double fy,
                            std::vector<TGlyphSpan>& spans)
{
    const TTextRect everywhere{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX};
    ForEachRotatedRectSpan(x0, y0, x1, y1, cos, sin, fx, fy, everywhere, [&](int y, int left, int right) {
        spans.push_back(
            {static_cast<std::int16_t>(y), static_cast<std::int16_t>(left), static_cast<std::int16_t>(right)});
    });
}
