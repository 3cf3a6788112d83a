// The built-in fixed-metric test face (described in Font.h): every character a
// solid box in a fixed cell, so layout and pixel tests compute their expected
// numbers by hand and get the same result on every machine.

#include "platform/gdi/FontFace.h"

#include <algorithm>
#include <cstdlib>

namespace {

class TTestFace final : public TFontFace {
public:
    explicit TTestFace(const TFontRequest& request) : TFontFace(request.escapement)
    {
        int cell = request.height == 0 ? 13 : std::abs(request.height);
        cell = std::clamp(cell, 1, 4096);
        bold_ = request.weight >= FW_SEMIBOLD;
        advance_ = request.width > 0 ? std::min(request.width, 4096) : std::max(1, cell / 2);
        if (bold_) {
            ++advance_;
        }
        TFontMetrics& m = metrics_;
        m.height = cell;
        m.descent = cell / 4;
        m.ascent = cell - m.descent;
        m.internalLeading = 0;
        m.externalLeading = 0;
        m.aveCharWidth = advance_;
        m.maxCharWidth = advance_;
        m.weight = request.weight;
        m.italic = request.italic;
        m.fixedPitch = true;
        m.trueType = false;
        const int thickness = std::max(1, cell / 16);
        m.underlineTop = 1;
        m.underlineThickness = thickness;
        m.strikeoutTop = -(m.ascent / 3);
        m.strikeoutThickness = thickness;
        family_ = "MG Test Fixed";
    }

    void Outline(char32_t codePoint, double x, double y, TTextOutlineSink& sink) override
    {
        if (IsBlank(codePoint)) {
            return;
        }
        const double x0 = 0;
        const double x1 = BoxWidth();
        const double y0 = -(metrics_.ascent - 1);
        const double y1 = 0;
        auto point = [&](double tx, double ty, bool move) {
            const double dx = x + tx * Cos() + ty * Sin();
            const double dy = y - tx * Sin() + ty * Cos();
            if (move) {
                sink.MoveTo(dx, dy);
            } else {
                sink.LineTo(dx, dy);
            }
        };
        point(x0, y0, true);
        point(x1, y0, false);
        point(x1, y1, false);
        point(x0, y1, false);
        sink.Close();
    }

protected:
    // Two glyphs: the blank (0) and the box (1).
    std::uint32_t GlyphIndex(char32_t codePoint) override { return IsBlank(codePoint) ? 0 : 1; }

    // A box is rendered as cheaply as it is measured.
    void Measure(std::uint32_t glyphIndex, TGlyph& glyph) override
    {
        Render(glyphIndex, glyph);
        glyph.rendered = true;
    }

    void Render(std::uint32_t glyphIndex, TGlyph& glyph) override
    {
        glyph.advance = advance_;
        if (glyphIndex == 0) {
            glyph.abcA = 0;
            glyph.abcB = 0;
            return;
        }
        glyph.abcA = 0;
        glyph.abcB = BoxWidth();
        const int top = -(metrics_.ascent - 1);
        if (Escapement() == 0) {
            for (int y = top; y < 0; ++y) {
                glyph.spans.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(0),
                                       static_cast<std::int16_t>(BoxWidth())});
            }
            return;
        }
        AppendRotatedRectSpans(0, top, BoxWidth(), 0, Cos(), Sin(), 0, 0, glyph.spans);
    }

private:
    static bool IsBlank(char32_t codePoint) { return codePoint == 0x20 || codePoint == 0xA0; }

    // The box spans columns [0, advance - 1). The bold face advances one more,
    // so its box is the regular box widened to the right by one column, as
    // synthesised bold is.
    int BoxWidth() const { return advance_ - 1; }

    bool bold_ = false;
    int advance_ = 1;
};

}  // namespace

std::shared_ptr<TFontFace> CreateTestFace(const TFontRequest& request)
{
    return std::make_shared<TTestFace>(request);
}
