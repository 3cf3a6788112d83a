// The rasteriser's building blocks (internal to the drawing core).
//
// Everything here works in surface pixels: the DC layer has already mapped
// logical coordinates to the device and moved them by the DC's origin. Shapes
// are turned into spans (a row and a half-open x range); a span sink clips
// each span against the visible rectangles and hands it to a painter, whose
// inner loop runs over one row pointer with no further checks.
//
// Contents
//   1. Target surfaces and pixel values
//   2. Painters: solid colours and patterns under a binary raster operation
//   3. Clipping and span sinks
//   4. Cosmetic lines
//   5. Polygon filling on 28.4 fixed-point coordinates
//   6. Ellipse and round-rectangle rows
//   7. Wide strokes
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <pixman.h>

#include "platform/gdi/WinTypes.h"

namespace gdi {

// ===== 1. Target surfaces and pixel values =================================

// Rows top to bottom: row y starts at row0 + y * pitch. 32-bit pixels are
// B, G, R, X (the value 0xXXRRGGBB); 24-bit pixels B, G, R; 1-, 4- and 8-bit
// pixels are colour-table indexes, most significant bits first.
struct TTarget {
    std::uint8_t* row0 = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bpp = 32;
    const RGBQUAD* colors = nullptr;
    int colorCount = 0;

    [[nodiscard]] std::uint8_t* Row(int y) const noexcept { return row0 + y * pitch; }
};

// The stored value of a colour on a target: 0x00RRGGBB for 24 and 32 bits,
// the nearest colour-table index otherwise.
[[nodiscard]] std::uint32_t ColorToPixel(const TTarget& target, COLORREF color);
[[nodiscard]] COLORREF PixelToColor(const TTarget& target, std::uint32_t pixel);
[[nodiscard]] std::uint32_t ReadPixel(const TTarget& target, int x, int y);
void WritePixel(const TTarget& target, int x, int y, std::uint32_t pixel);
// The colour-table index nearest to a colour (smallest squared distance,
// lowest index on ties).
[[nodiscard]] int NearestColorIndex(const RGBQUAD* colors, int count, COLORREF color);

// ===== 2. Painters =========================================================

// Row y, pixels [x0, x1).
struct TSpan {
    int y;
    int x0;
    int x1;
};

// A brush pattern realised for one target: pixel values, and which of them
// are transparent (the background of a hatch in TRANSPARENT mode).
struct TPattern {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> transparent;  // empty: none is
};

// Applies a binary raster operation (R2_*) to destination and pen values.
[[nodiscard]] std::uint32_t ApplyRop2(int rop2, std::uint32_t dst, std::uint32_t pen) noexcept;

class TPainter {
public:
    TPainter() = default;
    // A solid value under a raster operation.
    TPainter(const TTarget& target, std::uint32_t pixel, int rop2);
    // A pattern, tiled so that its (0, 0) lies at (phaseX, phaseY) of the
    // surface, under a raster operation.
    TPainter(const TTarget& target, const TPattern* pattern, int phaseX, int phaseY, int rop2);

    // Paints [x0, x1) of row y; the span must lie inside the target.
    void Fill(int y, int x0, int x1) const { fill_(*this, y, x0, x1); }
    // Paints the rectangle [x0, x1) x [y0, y1), which must lie inside the target.
    void FillBlock(int x0, int y0, int x1, int y1) const { block_(*this, x0, y0, x1, y1); }
    // Paints spans in order, each as Fill would.
    void FillSpans(const TSpan* spans, std::size_t n) const { spans_(*this, spans, n); }
    [[nodiscard]] bool Paints() const noexcept { return fill_ != &NoFill; }

    const TTarget* target = nullptr;
    std::uint32_t pixel = 0;
    const TPattern* pattern = nullptr;
    int phaseX = 0;
    int phaseY = 0;
    int rop2 = R2_COPYPEN;

private:
    using TFillFn = void (*)(const TPainter&, int, int, int);
    using TBlockFn = void (*)(const TPainter&, int, int, int, int);
    using TSpansFn = void (*)(const TPainter&, const TSpan*, std::size_t);
    static void NoFill(const TPainter&, int, int, int) {}
    static void NoBlock(const TPainter&, int, int, int, int) {}
    static void NoSpans(const TPainter&, const TSpan*, std::size_t) {}
    void Choose();
    TFillFn fill_ = &NoFill;
    TBlockFn block_ = &NoBlock;
    TSpansFn spans_ = &NoSpans;
};

// ===== 3. Clipping and span sinks ==========================================

// The visible rectangles of a surface (y-x banded, as pixman keeps them).
class TClip {
public:
    explicit TClip(const pixman_region32_t* region);
    [[nodiscard]] bool Empty() const noexcept { return count_ == 0; }
    [[nodiscard]] const pixman_box32_t& Extents() const noexcept { return extents_; }
    // Calls emit(y, x0, x1) for the visible parts of [x0, x1) on row y.
    template <class F>
    void Span(int y, int x0, int x1, F&& emit) const
    {
        if (y < extents_.y1 || y >= extents_.y2 || x0 >= x1)
            return;
        if (count_ == 1) {
            if (x0 < extents_.x1)
                x0 = extents_.x1;
            if (x1 > extents_.x2)
                x1 = extents_.x2;
            if (x0 < x1)
                emit(y, x0, x1);
            return;
        }
        for (int i = FirstBoxOfRow(y); i < count_ && boxes_[i].y1 <= y; ++i) {
            const pixman_box32_t& b = boxes_[i];
            if (b.x1 >= x1)
                break;
            const int a = x0 > b.x1 ? x0 : b.x1;
            const int e = x1 < b.x2 ? x1 : b.x2;
            if (a < e)
                emit(y, a, e);
        }
    }
    [[nodiscard]] bool Contains(int x, int y) const;
    // Calls emit(x0, y0, x1, y1) for the visible parts of a rectangle.
    template <class F>
    void Rect(int x0, int y0, int x1, int y1, F&& emit) const
    {
        if (x0 < extents_.x1)
            x0 = extents_.x1;
        if (y0 < extents_.y1)
            y0 = extents_.y1;
        if (x1 > extents_.x2)
            x1 = extents_.x2;
        if (y1 > extents_.y2)
            y1 = extents_.y2;
        if (x0 >= x1 || y0 >= y1)
            return;
        if (count_ == 1) {
            emit(x0, y0, x1, y1);
            return;
        }
        for (int i = FirstBoxOfRow(y0); i < count_ && boxes_[i].y1 < y1; ++i) {
            const pixman_box32_t& b = boxes_[i];
            const int a = x0 > b.x1 ? x0 : b.x1;
            const int e = x1 < b.x2 ? x1 : b.x2;
            const int t = y0 > b.y1 ? y0 : b.y1;
            const int u = y1 < b.y2 ? y1 : b.y2;
            if (a < e && t < u)
                emit(a, t, e, u);
        }
    }

private:
    [[nodiscard]] int FirstBoxOfRow(int y) const;
    const pixman_box32_t* boxes_ = nullptr;
    int count_ = 0;
    pixman_box32_t extents_{0, 0, 0, 0};
    mutable int lastBand_ = 0;
};

// Receives spans; row y, pixels [x0, x1).
class ISpanOut {
public:
    virtual void Span(int y, int x0, int x1) = 0;
    // Several spans, exactly as calling Span for each in order.
    virtual void Spans(const TSpan* spans, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            Span(spans[i].y, spans[i].x0, spans[i].x1);
    }
    // The same ranges `xs` ([first, second), left to right) on each row of
    // [y0, y1), exactly as their spans row by row. Painting may take them in
    // any order: they are all different pixels.
    virtual void Rows(int y0, int y1, const std::pair<int, int>* xs, std::size_t n)
    {
        for (int y = y0; y < y1; ++y)
            for (std::size_t i = 0; i < n; ++i)
                Span(y, xs[i].first, xs[i].second);
    }
    // The pixels of column x from row `from` to row `to`, both included,
    // exactly as one-pixel spans in that order. Painting may take them in
    // any order: they are all different pixels.
    virtual void Column(int x, int from, int to)
    {
        const int step = from <= to ? 1 : -1;
        for (int y = from;; y += step) {
            Span(y, x, x + 1);
            if (y == to)
                break;
        }
    }

protected:
    ~ISpanOut() = default;
};

// Clips spans and paints what remains.
class TSpanSink final : public ISpanOut {
public:
    TSpanSink(const TClip& clip, const TPainter& painter) : clip_(clip), painter_(painter) {}
    // The sink keeps a reference: a temporary painter would be gone before
    // the first span.
    TSpanSink(const TClip& clip, TPainter&& painter) = delete;
    void Span(int y, int x0, int x1) override
    {
        clip_.Span(y, x0, x1, [this](int yy, int a, int b) { painter_.Fill(yy, a, b); });
    }
    // Clips the spans in order and paints the visible parts in one call per
    // batch.
    void Spans(const TSpan* spans, std::size_t n) override;
    void Column(int x, int from, int to) override;
    void Rows(int y0, int y1, const std::pair<int, int>* xs, std::size_t n) override;
    [[nodiscard]] const TClip& Clip() const noexcept { return clip_; }

private:
    const TClip& clip_;
    const TPainter& painter_;
};

// Collects spans (for regions and set operations), in arrival order.
class TSpanList final : public ISpanOut {
public:
    void Span(int y, int x0, int x1) override
    {
        if (x0 < x1)
            spans.push_back(TSpan{y, x0, x1});
    }
    std::vector<TSpan> spans;
};

// ===== 4. Cosmetic lines ===================================================

// An on/off pattern per pixel and the position reached in it. An empty
// pattern is solid.
struct TLineStyle {
    std::vector<std::uint8_t> pattern;
    std::int64_t position = 0;
    [[nodiscard]] bool Solid() const noexcept { return pattern.empty(); }
    [[nodiscard]] bool On(std::int64_t step) const noexcept
    {
        const auto n = static_cast<std::int64_t>(pattern.size());
        return pattern[static_cast<std::size_t>(((position + step) % n + n) % n)] != 0;
    }
};

// Draws the line's pixels from (x0, y0) towards (x1, y1) following the rule
// in Gdi.h; the end pixel only when includeLast. "On" pixels go to `on`, the
// gaps of a styled line to `off` (when not null). `bounds` limits the work to
// the clip's extents; the style advances by the pixels stepped over, drawn or
// not.
void RasterLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool includeLast,
                const pixman_box32_t& bounds, TLineStyle* style, ISpanOut& on, ISpanOut* off);

// ===== 5. Polygon filling ==================================================

// A point in 28.4 fixed point (1/16 pixel).
struct TFixPoint {
    std::int32_t x;
    std::int32_t y;
};
constexpr int kFixOne = 16;
[[nodiscard]] TFixPoint ToFix(double x, double y) noexcept;
// Whole pixels convert exactly: the same clamp to +-2^26 sixteenths.
[[nodiscard]] inline TFixPoint ToFix(std::int64_t x, std::int64_t y) noexcept
{
    constexpr std::int64_t lim = std::int64_t{1} << 22;
    auto conv = [](std::int64_t v) {
        return static_cast<std::int32_t>((v < -lim ? -lim : v > lim ? lim : v) * kFixOne);
    };
    return TFixPoint{conv(x), conv(y)};
}
// A vertex of an integer polygon (Polygon, PolyPolygon, polygon regions).
// These sample the pixel (x, y) at the point (x, y) itself, where the fill
// samples (x + 1/2, y + 1/2): the vertex moves half a pixel down and right,
// so that a pixel is inside exactly when its own coordinates are.
[[nodiscard]] inline TFixPoint ToFixVertex(std::int64_t x, std::int64_t y) noexcept
{
    const TFixPoint p = ToFix(x, y);
    return TFixPoint{p.x + kFixOne / 2, p.y + kFixOne / 2};
}

// Fills closed contours (each implicitly closed) by pixel-centre sampling
// under ALTERNATE or WINDING, rows [rowTop, rowBottom) only.
void FillContours(const std::vector<std::vector<TFixPoint>>& contours, int fillMode, int rowTop, int rowBottom,
                  ISpanOut& out);
// The same for contours laid end to end: `counts[i]` points each.
void FillContours(const TFixPoint* points, const int* counts, std::size_t contours, int fillMode, int rowTop,
                  int rowBottom, ISpanOut& out);

// ===== 6. Ellipse and round-rectangle rows =================================

// Rows of a convex shape: row y covers [left, right) (left >= right: empty).
// Only the rows of a window are kept (plus one neighbour on each side, which
// the outline needs); shapeTop/shapeBottom are the whole shape's rows.
struct TRows {
    int first = 0;  // row of left[0]
    std::vector<int> left;
    std::vector<int> right;
    int shapeTop = 0;
    int shapeBottom = 0;
    int emitTop = 0;  // the window: rows [emitTop, emitBottom)
    int emitBottom = 0;
};

// The pixels of Ellipse(l, t, r, b) with a pen (see Gdi.h), of a round
// rectangle with w x h corner ellipses and of a rectangle, for the rows
// [rowTop, rowBottom) of the shape.
[[nodiscard]] TRows EllipseRows(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, int rowTop,
                                int rowBottom);
[[nodiscard]] TRows RoundRectRows(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, std::int64_t w,
                                  std::int64_t h, int rowTop, int rowBottom);
[[nodiscard]] TRows RectRows(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, int rowTop, int rowBottom);
// Emits every row, or only the outline ring (pixels with a 4-neighbour
// outside), or only the interior (the rest).
enum class TRowPart { All, Ring, Interior };
void EmitRows(const TRows& rows, TRowPart part, ISpanOut& out);

// ===== 7. Wide strokes =====================================================

struct TPointD {
    double x;
    double y;
};

struct TStrokeStyle {
    double width = 1;
    DWORD endCap = PS_ENDCAP_ROUND;
    DWORD join = PS_JOIN_ROUND;
    double miterLimit = 10;
};

// The outline of a wide stroke along a polyline (closed: back to the first
// point) as contours oriented alike, to be filled with WINDING. A polyline
// of one point, or of equal points, gives a dot of the pen's width.
void StrokeOutline(const std::vector<TPointD>& points, bool closed, const TStrokeStyle& style,
                   std::vector<std::vector<TFixPoint>>& contours);

// A rectangle in continuous coordinates.
struct TWindowD {
    double x0;
    double y0;
    double x1;
    double y1;
};

// Splits a polyline into its dashes. `dashes` alternates on and off lengths in
// pixels, starting at `offset` into the pattern; the offset reached is
// returned. Empty dashes mean solid (one piece). With a window, only the
// dashes inside it are produced, cut at its edges (the pattern still runs
// along the length outside), so a long line far beyond the surface costs no
// more than the part that can show.
double DashPolyline(const std::vector<TPointD>& points, bool closed, const std::vector<double>& dashes, double offset,
                    std::vector<std::vector<TPointD>>& pieces, const TWindowD* window = nullptr);

// The points of an ellipse's outline (counter-clockwise on screen from angle
// 0), enough for pixel accuracy.
void FlattenEllipse(double cx, double cy, double rx, double ry, std::vector<TPointD>& points);
// Flattens a cubic Bézier from p0 (not emitted) to p3 (emitted).
void FlattenBezier(TPointD p0, TPointD p1, TPointD p2, TPointD p3, std::vector<TPointD>& points);

}  // namespace gdi
