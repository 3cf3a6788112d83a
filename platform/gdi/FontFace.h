// Realised fonts: the glyphs and metrics behind a font handle. Internal to the
// drawing layer; nothing outside platform/gdi includes this header.
//
// A realised font is one face at one pixel size, weight, slant and escapement.
// Glyphs are measured once and rendered once, aliased, into lists of
// horizontal spans relative to the pen origin on the baseline, already rotated
// by the escapement, and kept for the life of the realised font. Measuring
// text renders nothing, and a glyph is rendered only when some of it may show:
// at a size larger than the surface most of a run lies off it.
// Two back ends implement it: FreeType over an installed file
// (FontFreeType.cpp) and the built-in test face (FontTestFace.cpp).
#pragma once

#include "platform/gdi/FontTypes.h"
#include "platform/gdi/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One run of set pixels on row `y`, columns [x0, x1), relative to the pen
// origin; y grows downwards and row 0 is the first row below the baseline.
struct TGlyphSpan {
    std::int16_t y;
    std::int16_t x0;
    std::int16_t x1;
};

struct TGlyph {
    int advance = 0;  // along the baseline, whole pixels
    int abcA = 0;     // unrotated ink start from the pen position
    int abcB = 0;     // unrotated ink width
    // Bounds of the spans (rotated): x in [left, right), y in [top, bottom).
    // Until the glyph is rendered, bounds its spans will lie within.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::uint32_t index = 0;  // in the face
    bool rendered = false;
    std::vector<TGlyphSpan> spans;  // sorted by row; once rendered
};

// Unrotated metrics of a realised font, in pixels.
struct TFontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool fixedPitch = false;
    bool trueType = false;
    // Lines, as the first row (0 = first row below the baseline, negative above)
    // and the number of rows.
    int underlineTop = 1;
    int underlineThickness = 1;
    int strikeoutTop = -3;
    int strikeoutThickness = 1;
    char16_t firstChar = 0x20;
    char16_t lastChar = 0xFFFC;
    char16_t defaultChar = 0x1F;
    char16_t breakChar = 0x20;
};

// What a realised font is made from: the parts of a LOGFONT that change glyphs.
struct TFontRequest {
    int height = 0;
    int width = 0;
    int escapement = 0;  // tenths of a degree, normalised to 0 .. 3599
    int weight = FW_NORMAL;
    bool italic = false;
    int pitchAndFamily = 0;
    std::string face;  // Windows-1252
};

class TFontFace {
public:
    virtual ~TFontFace() = default;
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    const TFontMetrics& Metrics() const { return metrics_; }
    // Family name of the face that draws (the installed family, or the test face).
    const std::string& Family() const { return family_; }
    int Escapement() const { return escapement_; }
    // Cosine and sine of the escapement: the baseline runs along
    // (cos, -sin) in device space and "down" from it is (sin, cos).
    double Cos() const { return cos_; }
    double Sin() const { return sin_; }

    // The glyph of a code point, measured on first use; the reference stays
    // valid for the life of the face.
    const TGlyph& Glyph(char32_t codePoint)
    {
        if (codePoint < fast_.size() && fast_[codePoint]) {
            return *fast_[codePoint];
        }
        return LoadCached(codePoint);
    }
    // A glyph of this face with its spans, rendered on first use.
    const TGlyph& Rendered(const TGlyph& glyph);

    // The outline of a glyph with its pen origin at (x, y), rotated and styled
    // as drawn.
    virtual void Outline(char32_t codePoint, double x, double y, TTextOutlineSink& sink) = 0;

protected:
    explicit TFontFace(int escapement);
    // Glyphs are rendered and kept per glyph of the face, so the many
    // characters a face lacks share its one missing-character glyph.
    virtual std::uint32_t GlyphIndex(char32_t codePoint) = 0;
    // Sets a glyph's advance and ABC widths, and bounds its spans will lie
    // within; or renders it whole, and says so (`rendered`), where that
    // costs no more.
    virtual void Measure(std::uint32_t glyphIndex, TGlyph& glyph) = 0;
    // Sets the spans of a glyph Measure did not render.
    virtual void Render(std::uint32_t glyphIndex, TGlyph& glyph) = 0;

    TFontMetrics metrics_;
    std::string family_;

private:
    const TGlyph& LoadCached(char32_t codePoint);

    int escapement_;
    double cos_;
    double sin_;
    std::array<const TGlyph*, 256> fast_{};
    std::unordered_map<char32_t, const TGlyph*> byCodePoint_;
    std::unordered_map<std::uint32_t, std::unique_ptr<TGlyph>> byIndex_;
};

// Builds the back end for a request; never fails (falls back to the test face
// when no font file can be opened).
std::shared_ptr<TFontFace> CreateFreeTypeFace(const TFontRequest& request);
std::shared_ptr<TFontFace> CreateTestFace(const TFontRequest& request);

// The realised font of a handle (stock or created), built on first use;
// nullptr for an invalid handle.
TFontFace* RealizedFace(HFONT font);

// Calls `span(y, x0, x1)` for every row of the rectangle [x0, x1) x [y0, y1),
// given in the baseline frame (x along the text, y down from the baseline),
// rotated by (cos, sin) about its origin, which lies at (fx, fy) on the device
// grid the spans are counted in. A pixel belongs to the rectangle when its
// centre, mapped back into the baseline frame, lies inside it (left and top
// edges in, right and bottom out), so a rectangle turned by a right angle
// covers exactly the pixels it covers unturned. Only pixels inside `window`
// (on the same grid) are visited, which keeps a long turned run cheap.
template <typename SpanFunction>
void ForEachRotatedRectSpan(double x0, double y0, double x1, double y1, double cos, double sin, double fx, double fy,
                            const TTextRect& window, SpanFunction&& span)
{
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    auto deviceX = [&](double tx, double ty) { return tx * cos + ty * sin; };
    auto deviceY = [&](double tx, double ty) { return -tx * sin + ty * cos; };
    const double xs[4] = {deviceX(x0, y0), deviceX(x1, y0), deviceX(x1, y1), deviceX(x0, y1)};
    const double ys[4] = {deviceY(x0, y0), deviceY(x1, y0), deviceY(x1, y1), deviceY(x0, y1)};
    auto lowest = [](const double* v) { return std::min(std::min(v[0], v[1]), std::min(v[2], v[3])); };
    auto highest = [](const double* v) { return std::max(std::max(v[0], v[1]), std::max(v[2], v[3])); };
    const int minX = std::max(window.left, static_cast<int>(std::floor(lowest(xs) + fx)) - 1);
    const int maxX = std::min(window.right, static_cast<int>(std::ceil(highest(xs) + fx)) + 1);
    const int minY = std::max(window.top, static_cast<int>(std::floor(lowest(ys) + fy)) - 1);
    const int maxY = std::min(window.bottom, static_cast<int>(std::ceil(highest(ys) + fy)) + 1);
    const double eps = 1e-9;
    for (int py = minY; py < maxY; ++py) {
        int runStart = 0;
        bool inRun = false;
        for (int px = minX; px <= maxX; ++px) {
            bool inside = false;
            if (px < maxX) {
                const double dx = px + 0.5 - fx;
                const double dy = py + 0.5 - fy;
                const double tx = dx * cos - dy * sin;
                const double ty = dx * sin + dy * cos;
                inside = tx >= x0 - eps && tx < x1 - eps && ty >= y0 - eps && ty < y1 - eps;
            }
            if (inside && !inRun) {
                runStart = px;
                inRun = true;
            } else if (!inside && inRun) {
                span(py, runStart, px);
                inRun = false;
            }
        }
    }
}

// The same, appended to a glyph's span list.
void AppendRotatedRectSpans(double x0, double y0, double x1, double y1, double cos, double sin, double fx, double fy,
                            std::vector<TGlyphSpan>& spans);

// Text positions and widths are held within +-2^29 pixels, so that adding two
// of them never overflows; nothing that far out can be on a surface.
constexpr long long TextCoordinateLimit = 1 << 29;
inline int ClampCoordinate(long long value)
{
    return static_cast<int>(std::clamp(value, -TextCoordinateLimit, TextCoordinateLimit));
}

// Sets left/top/right/bottom of a glyph from its spans.
void ComputeGlyphBounds(TGlyph& glyph);
