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
    case 0: cos = 1; sin = 0; return;
    case 900: cos = 0; sin = 1; return;
    case 1800: cos = -1; sin = 0; return;
    case 2700: cos = 0; sin = -1; return;
    default: break;
    }
    const double radians = escapement * (3.14159265358979323846 / 1800.0);
    cos = std::cos(radians);
    sin = std::sin(radians);
}

}  // namespace

TFontFace::TFontFace(int escapement) : escapement_(escapement)
{
    EscapementVector(escapement, cos_, sin_);
}

const TGlyph& TFontFace::LoadCached(char32_t codePoint)
{
    auto found = glyphs_.find(codePoint);
    if (found != glyphs_.end()) {
        return *found->second;
    }
    auto glyph = std::make_unique<TGlyph>();
    Render(codePoint, *glyph);
    ComputeGlyphBounds(*glyph);
    const TGlyph* stored = glyph.get();
    glyphs_.emplace(codePoint, std::move(glyph));
    if (codePoint < fast_.size()) {
        fast_[codePoint] = stored;
    }
    return *stored;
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

void AppendRotatedRectSpans(double x0, double y0, double x1, double y1, double cos, double sin,
                            double fx, double fy, std::vector<TGlyphSpan>& spans)
{
    ForEachRotatedRectSpan(x0, y0, x1, y1, cos, sin, fx, fy, [&](int y, int left, int right) {
        spans.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
                         static_cast<std::int16_t>(right)});
    });
}
