// The drawing primitives: lines and curves, shapes, rectangle fills, frame
// controls and single pixels, following the pixel rules written in Gdi.h.
//
// Contents
//   1. Shared helpers: sinks, outlines, sweeps
//   2. Lines and curves
//   3. Rectangles, ellipses, round rectangles
//   4. Arcs, pies and chords
//   5. Polygons
//   6. Rectangle fills and frame controls
//   7. Pixels
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gdi/RecordHook.h"

using namespace gdi;

namespace {

// ===== 1. Shared helpers ===================================================

constexpr double kPi = 3.14159265358979323846;

// The pen's painters for one call: strokes, and the gaps of styled cosmetic
// lines in OPAQUE mode.
struct TPenPaint {
    TPenUse pen;
    TPainter on;
    TPainter off;
    bool hasOff = false;
    std::unique_ptr<TBrushUse> fill;  // a pattern the strokes take (kept in place for `on`)
};

// Starts from the DC's selected pen and stops at once for a null pen, leaving both painters
// default. Otherwise it builds the stroke painter from the pen colour under the DC's ROP2, and
// swaps in a pattern painter when the pen carries a fill. It adds a gap painter only for styled
// cosmetic pens.
TPenPaint PreparePenPaint(TDrawScope& scope)
{
    TPenPaint p;
    p.pen = PreparePen(scope.dc);
    if (p.pen.null)
        return p;
    // The stroke painter uses the DC's current ROP2. So a pen drawn under R2_XORPEN, for example,
    // inverts the target where it paints rather than covering it.
    p.on = TPainter(scope.target, ColorToPixel(scope.target, p.pen.color), scope.dc.S.Rop2);
    // A pen with a fill paints its strokes with that pattern. If PrepareBrush declines, the plain
    // colour painter set just above stays in `on`.
    if (p.pen.fill != nullptr) {
        p.fill = std::make_unique<TBrushUse>();
        if (PrepareBrush(scope.dc, scope.target, p.pen.fill, scope.dc.S.Rop2, *p.fill))
            p.on = p.fill->painter;
    }
    // Gaps are painted only for a styled cosmetic pen in OPAQUE mode, with the background colour
    // under the same ROP2. In TRANSPARENT mode `hasOff` stays false, so callers leave the gap
    // pixels untouched.
    if (p.pen.cosmetic && !p.pen.style.Solid() && scope.dc.S.BkMode == OPAQUE) {
        p.off = TPainter(scope.target, ColorToPixel(scope.target, Resolve(scope.dc.S.BkColor)), scope.dc.S.Rop2);
        p.hasOff = true;
    }
    return p;
}

// Paints every box of a region (surface pixels) through the clip.
void PaintSet(const TRegionSet& set, const TClip& clip, const TPainter& painter)
{
    // The sink applies the clip, so the region may extend beyond the visible area.
    TSpanSink sink(clip, painter);
    int n = 0;
    // The boxes have exclusive right and bottom edges. An empty region gives n == 0 and paints
    // nothing.
    const pixman_box32_t* b = pixman_region32_rectangles(set.Raw(), &n);
    // Each box is sent row by row as one span per row.
    for (int i = 0; i < n; ++i)
        for (int y = b[i].y1; y < b[i].y2; ++y)
            sink.Span(y, b[i].x1, b[i].x2);
}

// Turns a shape's rows into a region, keeping only the selected part (all of it, interior or
// ring). A region form lets a stroke be subtracted from a fill before painting.
TRegionSet RowsToSet(const TRows& rows, TRowPart part)
{
    TSpanList list;
    EmitRows(rows, part, list);
    return TRegionSet::FromSpans(list.spans);
}

// Whether painting a pixel twice with the same pen value under a raster
// operation leaves what painting it once leaves.
constexpr bool RepeatsAlike(int rop2) noexcept
{
    // The listed operations give the same result when repeated: black, white, no-op, copy and the
    // AND/OR mixes with the pen or its inverse. XOR and NOT are not among them, because a second
    // paint undoes the first. For example, R2_XORPEN applied twice restores the original pixel.
    switch (rop2) {
    case R2_BLACK:
    case R2_MASKNOTPEN:
    case R2_NOTCOPYPEN:
    case R2_MASKPEN:
    case R2_NOP:
    case R2_MERGENOTPEN:
    case R2_COPYPEN:
    case R2_MERGEPEN:
    case R2_WHITE: return true;
    default: return false;
    }
}

// Draws a cosmetic polyline (surface pixels), each segment end-exclusive; a
// closed one returns to its first point.
void CosmeticPolyline(const TDrawScope& scope, TPenPaint& pp, const std::vector<POINT>& pts, bool closed,
                      TLineStyle& style)
{
    // Both sinks are built every time, but the gap sink is used only when `hasOff` is set.
    TSpanSink on(scope.clip, pp.on);
    TSpanSink off(scope.clip, pp.off);
    const std::size_t n = pts.size();
    // A closed polyline of n points has n segments, the last running back to the first; an open
    // one has n - 1. For example, four points give four closed segments or three open ones. The n
    // == 0 test keeps the unsigned subtraction from wrapping.
    const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
    // Under a solid pen whose operation gives the same pixel when repeated,
    // each pixel ends the same however often and in whatever order it is
    // painted: upright segments overlapping on one column (the outline of a
    // figure narrower than a pixel goes down and back up it) are painted
    // once, as their union.
    const bool once = style.Solid() && RepeatsAlike(pp.on.rop2);
    // One pending vertical run: its column and its inclusive row range. Consecutive upright
    // segments on the same column are gathered here.
    bool held = false;
    std::int64_t heldX = 0;
    std::int64_t heldTop = 0;
    std::int64_t heldBottom = 0;  // rows [heldTop, heldBottom]
    // Draws the pending run as a single vertical line ending at heldBottom + 1. Because lines are
    // end-exclusive, every row from heldTop to heldBottom is painted. A solid pen has no gaps, so
    // no gap sink is passed.
    auto release = [&] {
        if (held)
            RasterLine(heldX, heldTop, heldX, heldBottom + 1, false, scope.clip.Extents(), &style, on, nullptr);
        held = false;
    };
    for (std::size_t i = 0; i < segments; ++i) {
        const POINT a = pts[i];
        // The modulo wraps the closing segment of a closed polyline back to point 0.
        const POINT b = pts[(i + 1) % n];
        if (once && a.x == b.x) {
            if (a.y == b.y)
                continue;  // no pixel
            // The segment's pixels, its end excluded.
            const std::int64_t top = a.y < b.y ? a.y : std::int64_t{b.y} + 1;
            const std::int64_t bottom = a.y < b.y ? std::int64_t{b.y} - 1 : a.y;
            // Merges when the column matches and the row ranges overlap or touch: a range that
            // starts right after heldBottom also joins.
            if (held && a.x == heldX && top <= heldBottom + 1 && bottom + 1 >= heldTop) {
                heldTop = std::min(heldTop, top);
                heldBottom = std::max(heldBottom, bottom);
                continue;
            }
            // A vertical segment that cannot join the pending run flushes it and starts a new one.
            release();
            held = true;
            heldX = a.x;
            heldTop = top;
            heldBottom = bottom;
            continue;
        }
        // Non-vertical segments (and all segments when `once` is false) are drawn at once with the
        // running style. They may paint before a pending run is flushed. Under `once` the order
        // does not change the result, because the operation repeats alike and the pen is solid.
        RasterLine(a.x, a.y, b.x, b.y, false, scope.clip.Extents(), &style, on, pp.hasOff ? &off : nullptr);
    }
    // Flushes the last pending run, which the loop leaves unpainted.
    release();
}

// The contours of a wide stroke along surface points (as pixel centres).
// The window beyond which a wide stroke cannot reach the clip.
TWindowD StrokeWindow(const TClip& clip, double width)
{
    // Adds the stroke width plus two pixels to every side of the clip's extents. For example, a
    // width of 10 on a clip spanning 0..100 gives a window of -12..112. Dashes wholly outside it
    // cannot touch a visible pixel.
    const pixman_box32_t& e = clip.Extents();
    const double margin = width + 2;
    return TWindowD{e.x1 - margin, e.y1 - margin, e.x2 + margin, e.y2 + margin};
}

// The outline of a wide stroke; with a window, dashes outside it are left
// out.
void WideContours(const TPenUse& pen, const std::vector<TPointD>& centres, bool closed, double miterLimit,
                  std::vector<std::vector<TFixPoint>>& contours, const TWindowD* window = nullptr)
{
    // Copies the pen's width, caps and joins, and the DC's miter limit, into the stroker's
    // settings.
    TStrokeStyle style;
    style.width = pen.width;
    style.endCap = pen.endCap;
    style.join = pen.join;
    style.miterLimit = miterLimit;
    // An undashed pen is outlined as one polyline, so its joins and any closing join are made by
    // the stroker.
    if (pen.dashes.empty()) {
        StrokeOutline(centres, closed, style, contours);
        return;
    }
    // A dashed pen is first cut into dash pieces, starting at phase 0. Each piece is then outlined
    // as an open polyline, so every dash gets end caps and no join to its neighbours.
    std::vector<std::vector<TPointD>> pieces;
    (void)DashPolyline(centres, closed, pen.dashes, 0, pieces, window);
    for (const auto& piece : pieces)
        StrokeOutline(piece, false, style, contours);
}

// Pixel (x, y) becomes its centre (x + 0.5, y + 0.5). A one-pixel-wide stroke along integer points
// therefore covers that pixel row or column exactly.
std::vector<TPointD> Centres(const std::vector<POINT>& pts)
{
    std::vector<TPointD> c;
    c.reserve(pts.size());
    for (const POINT& p : pts)
        c.push_back(TPointD{p.x + 0.5, p.y + 0.5});
    return c;
}

// Fills all outline contours together with the WINDING rule, so overlapping pieces such as joins
// and self-crossings paint each pixel once. Only the clip's rows are scanned.
void FillWide(const TDrawScope& scope, const TPenPaint& pp, const std::vector<std::vector<TFixPoint>>& contours)
{
    TSpanSink sink(scope.clip, pp.on);
    FillContours(contours, WINDING, scope.clip.Extents().y1, scope.clip.Extents().y2, sink);
}

// The same fill as FillWide, collected as a region. DrawShape and DrawArcShape subtract it from
// the fill, so the brush never paints under the stroke.
TRegionSet WideSet(const TDrawScope& scope, const std::vector<std::vector<TFixPoint>>& contours)
{
    TSpanList list;
    FillContours(contours, WINDING, scope.clip.Extents().y1, scope.clip.Extents().y2, list);
    return TRegionSet::FromSpans(list.spans);
}

// Strokes a polyline of surface points with the pen: cosmetic rules or a
// wide stroke. `style` carries the dash phase of cosmetic pens.
void StrokePoints(const TDrawScope& scope, TPenPaint& pp, const std::vector<POINT>& pts, bool closed, TLineStyle& style)
{
    // A null pen or an empty point list draws nothing and leaves `style` unchanged.
    if (pp.pen.null || pts.empty())
        return;
    if (pp.pen.cosmetic) {
        CosmeticPolyline(scope, pp, pts, closed, style);
        return;
    }
    std::vector<std::vector<TFixPoint>> contours;
    // The window drops dashes that cannot reach the clip. This keeps a huge dashed figure from
    // being cut into millions of invisible pieces.
    const TWindowD window = StrokeWindow(scope.clip, pp.pen.width);
    WideContours(pp.pen, Centres(pts), closed, scope.dc.S.MiterLimit, contours, &window);
    FillWide(scope, pp, contours);
}

// Maps each logical point to surface pixels with ToSurface.
std::vector<POINT> SurfacePoints(const TGdiDC& dc, const POINT* pts, std::size_t n)
{
    std::vector<POINT> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(ToSurface(dc, pts[i]));
    return out;
}

// Maps logical points to unrounded device coordinates. The path calls use these, because paths are
// built in device space.
std::vector<TPointD> DevicePoints(const TGdiDC& dc, const POINT* pts, std::size_t n)
{
    std::vector<TPointD> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(ToDeviceD(dc.S, pts[i].x, pts[i].y));
    return out;
}

// A box in surface pixels, normalised so that left <= right and top <= bottom.
struct TBox {
    // Left, top, right and bottom, with right and bottom exclusive as in RECT.
    std::int64_t l, t, r, b;
};

// Held within +-2^29 so that the shape arithmetic cannot overflow.
TBox SurfaceBox(const TGdiDC& dc, int l, int t, int r, int b)
{
    // Both corners are mapped separately and then ordered with min and max. A mapping that flips
    // an axis would otherwise give right < left or bottom < top.
    const POINT a = ToSurface(dc, POINT{l, t});
    const POINT c = ToSurface(dc, POINT{r, b});
    // Clamps to ±2^29 (536870912). Doubled coordinates such as 2x + 1 and the products in TSweep
    // then stay well inside 64 bits.
    auto cl = [](LONG v) { return std::clamp<LONG>(v, -(1 << 29), 1 << 29); };
    return TBox{cl(std::min(a.x, c.x)), cl(std::min(a.y, c.y)), cl(std::max(a.x, c.x)), cl(std::max(a.y, c.y))};
}

// Pixels in an order along a closed or open curve, for dash patterns: sorted
// by angle around (cx2/2, cy2/2) (doubled coordinates), counter-clockwise on
// screen from `startAngle`, or clockwise when `clockwise`.
std::vector<POINT> OrderByAngle(const std::vector<TSpan>& spans, std::int64_t cx2, std::int64_t cy2, double startAngle,
                                bool clockwise)
{
    // One pixel with its angle from the start direction and its squared doubled distance from the
    // centre.
    struct TItem {
        double angle;
        double distance;
        POINT p;
    };
    std::vector<TItem> items;
    for (const TSpan& s : spans)
        for (int x = s.x0; x < s.x1; ++x) {
            // The offset from centre to pixel centre is in doubled units, with y flipped so angles
            // grow counter-clockwise on screen. For example, with doubled centre (10,10), pixel
            // (7,2) gives vx = 5 and vy = 5, an angle of 45 degrees up and to the right.
            const double vx = static_cast<double>(2 * static_cast<std::int64_t>(x) + 1 - cx2);
            const double vy = static_cast<double>(cy2 - (2 * static_cast<std::int64_t>(s.y) + 1));
            // The angle is made relative to the start and negated for clockwise order. It is then
            // wrapped into [0, 2π), so the start direction sorts first.
            double a = std::atan2(vy, vx) - startAngle;
            if (clockwise)
                a = -a;
            a = std::fmod(a, 2 * kPi);
            if (a < 0)
                a += 2 * kPi;
            items.push_back(TItem{a, vx * vx + vy * vy, POINT{x, s.y}});
        }
    // Pixels at equal angles are ordered nearer first, so a ring more than one pixel thick is
    // walked from inside to outside at each angle.
    std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return a.angle != b.angle ? a.angle < b.angle : a.distance < b.distance;
    });
    std::vector<POINT> out;
    out.reserve(items.size());
    for (const TItem& i : items)
        out.push_back(i.p);
    return out;
}

// Paints pixels in order with a cosmetic dash pattern.
void PaintStyledPixels(const TDrawScope& scope, TPenPaint& pp, const std::vector<POINT>& pixels, TLineStyle& style)
{
    // The index i of each pixel in the list is passed to the style to choose dash or gap. Gap
    // pixels are painted only when the pen paints gaps.
    TSpanSink on(scope.clip, pp.on);
    TSpanSink off(scope.clip, pp.off);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const POINT p = pixels[i];
        if (style.On(static_cast<std::int64_t>(i)))
            on.Span(p.y, p.x, p.x + 1);
        else if (pp.hasOff)
            off.Span(p.y, p.x, p.x + 1);
    }
    // The style's position advances by the number of pixels walked, so a caller that reuses
    // `style` continues the pattern where this list ended.
    style.position += static_cast<std::int64_t>(pixels.size());
}

// The rows a shape computation needs: the clip's rows, or the whole shape
// when a dash pattern must run around all of it (bounded for sanity).
void RowWindow(const TDrawScope& scope, const TBox& box, bool whole, int& top, int& bottom)
{
    // By default only the clip's rows are computed, which bounds the work for shapes far larger
    // than the surface.
    top = scope.clip.Extents().y1;
    bottom = scope.clip.Extents().y2;
    // For a dash pattern the whole shape is used when it spans at most 65536 rows. The pattern's
    // count of pixels then does not depend on where the clip cuts the shape. Taller shapes fall
    // back to the clip rows. The casts fit because SurfaceBox clamps to ±2^29.
    if (whole && box.b - box.t <= (1 << 16)) {
        top = static_cast<int>(box.t);
        bottom = static_cast<int>(box.b);
    }
}

// The column counterpart of RowWindow, with the same 65536 limit.
void ColumnWindow(const TDrawScope& scope, const TBox& box, bool whole, int& left, int& right)
{
    left = scope.clip.Extents().x1;
    right = scope.clip.Extents().x2;
    if (whole && box.r - box.l <= (1 << 16)) {
        left = static_cast<int>(box.l);
        right = static_cast<int>(box.r);
    }
}

// True only for positive width and height. For example, a box with r == l has no pixels.
bool HasArea(const TBox& b)
{
    return b.r > b.l && b.b > b.t;
}

// ===== Shapes with an outline and an interior ==============================

enum class TShape { Rect, Ellipse, RoundRect };

// Dispatches to the row generator for the shape, limited to rows [top, bottom). The corner sizes
// cw and ch are read only for round rectangles.
TRows ShapeRows(TShape shape, const TBox& b, std::int64_t cw, std::int64_t ch, int top, int bottom)
{
    switch (shape) {
    case TShape::Rect: return RectRows(b.l, b.t, b.r, b.b, top, bottom);
    case TShape::Ellipse: return EllipseRows(b.l, b.t, b.r, b.b, top, bottom);
    default: return RoundRectRows(b.l, b.t, b.r, b.b, cw, ch, top, bottom);
    }
}

// The centre line of a shape's outline through pixel centres, shrunk by
// `inset` pixels (for inside-frame pens).
std::vector<TPointD> ShapeCentreLine(TShape shape, const TBox& b, std::int64_t cw, std::int64_t ch, double inset)
{
    // These are the centres of the outermost pixels, moved in by `inset`. For example, a box
    // spanning 0..10 with no inset gives l = 0.5 and r = 9.5.
    const double l = static_cast<double>(b.l) + 0.5 + inset;
    const double t = static_cast<double>(b.t) + 0.5 + inset;
    const double r = static_cast<double>(b.r) - 0.5 - inset;
    const double bt = static_cast<double>(b.b) - 0.5 - inset;
    std::vector<TPointD> pts;
    // A round rectangle whose corner width or height is below 2 pixels has no visible rounding and
    // is outlined as a plain rectangle.
    if (shape == TShape::Rect || (shape == TShape::RoundRect && (cw < 2 || ch < 2))) {
        pts = {{l, t}, {r, t}, {r, bt}, {l, bt}};
        return pts;
    }
    if (shape == TShape::Ellipse) {
        // Radii are clamped to zero, so a box whose inset exceeds its half-size collapses to its
        // centre rather than turning inside out.
        FlattenEllipse((l + r) / 2, (t + bt) / 2, std::max(0.0, (r - l) / 2), std::max(0.0, (bt - t) / 2), pts);
        return pts;
    }
    // The corner radii are half the corner size less half a pixel, capped at half the centre-line
    // box. For example, cw = 20 gives rx = 9.5 when the box is wide enough.
    const double rx = std::max(0.0, std::min(static_cast<double>(cw) / 2 - 0.5, (r - l) / 2));
    const double ry = std::max(0.0, std::min(static_cast<double>(ch) / 2 - 0.5, (bt - t) / 2));
    std::vector<TPointD> quarter;
    // One full ellipse around the origin supplies all four corners, each taking a quarter of its
    // points.
    FlattenEllipse(0, 0, rx, ry, quarter);
    const std::size_t n = quarter.size();
    // Corners counter-clockwise on screen starting with the top-right one;
    // each takes its quarter of the flattened ellipse.
    const TPointD centres[4] = {{r - rx, t + ry}, {l + rx, t + ry}, {l + rx, bt - ry}, {r - rx, bt - ry}};
    for (int c = 0; c < 4; ++c) {
        // Corner c takes quarter points n*c/4 through n*(c+1)/4 inclusive, and the modulo wraps
        // the last index to point 0. The shared boundary point is offset from two corner centres,
        // so consecutive corners are joined by the straight edge between them.
        const std::size_t from = n * static_cast<std::size_t>(c) / 4;
        const std::size_t to = n * static_cast<std::size_t>(c + 1) / 4;
        for (std::size_t i = from; i <= to; ++i) {
            const TPointD q = quarter[i % n];
            pts.push_back(TPointD{centres[c].x + q.x, centres[c].y + q.y});
        }
    }
    return pts;
}

// The outline of a rectangle one pixel wide or high with a styled cosmetic
// pen: the pixels the solid pen paints, each once, with the dash pattern
// running from the top-left pixel along the top edge (or down the left edge).
void StyledLineOfPixels(const TDrawScope& scope, TPenPaint& pp, const TBox& box)
{
    // Paints pixels directly rather than through a polyline, which on a one-pixel line would
    // retrace its pixels on the way back.
    TSpanSink on(scope.clip, pp.on);
    TSpanSink off(scope.clip, pp.off);
    // The pattern starts at the pen's own phase; no position is carried in or out.
    TLineStyle style = pp.pen.style;
    const pixman_box32_t& e = scope.clip.Extents();
    // A height of 1 means a horizontal row of pixels. Otherwise the width is 1 and the pixels form
    // a column.
    const bool across = box.b - box.t == 1;
    // Only the part within the clip's extents is visited.
    const std::int64_t from = across ? std::max<std::int64_t>(box.l, e.x1) : std::max<std::int64_t>(box.t, e.y1);
    const std::int64_t to = across ? std::min<std::int64_t>(box.r, e.x2) : std::min<std::int64_t>(box.b, e.y2);
    // The pattern index counts from the box's first pixel, not from the first visible one. For
    // example, with box.l = 10 and clip x1 = 15, the first painted pixel takes pattern index 5.
    const std::int64_t start = across ? box.l : box.t;
    for (std::int64_t i = from; i < to; ++i) {
        const auto x = static_cast<int>(across ? i : box.l);
        const auto y = static_cast<int>(across ? box.t : i);
        if (style.On(i - start))
            on.Span(y, x, x + 1);
        else if (pp.hasOff)
            off.Span(y, x, x + 1);
    }
}

// A round rectangle's corner sizes in device pixels, as drawing scales them:
// absolute values, at most the box.
void RoundCorners(const TGdiDC& dc, const TBox& box, int& cw, int& ch)
{
    // The width is scaled directly. The height is found by mapping 0 and ch and taking the
    // difference, so a mapping with y upward gives a negative value that fabs corrects.
    const double w = std::fabs(ScaleX(dc.S, cw));
    const double h = std::fabs(static_cast<double>(ToDevice(dc.S, POINT{0, ch}).y) - ToDevice(dc.S, POINT{0, 0}).y);
    // Both sizes are rounded and capped at the box's size. For example, a mapped corner height of
    // 40 in a 30-pixel-tall box becomes 30.
    cw = static_cast<int>(std::min<double>(std::lround(w), static_cast<double>(box.r - box.l)));
    ch = static_cast<int>(std::min<double>(std::lround(h), static_cast<double>(box.b - box.t)));
}

// Draws a rectangle, ellipse or round rectangle in three ways. With no pen, the brush fills a box
// shrunk by one column and row. A cosmetic pen paints the interior and then the ring from the
// shape's rows. A wide pen strokes the outline's centre line, and the brush fills the shape minus
// that stroke.
void DrawShape(TGdiDC& dc, TShape shape, int l, int t, int r, int b, int cw, int ch)
{
    TDrawScope scope(dc);
    if (!scope.Ok())
        return;
    TBox box = SurfaceBox(dc, l, t, r, b);
    if (shape == TShape::RoundRect)
        RoundCorners(dc, box, cw, ch);
    TPenPaint pp = PreparePenPaint(scope);
    TBrushUse brush;
    // `filled` is false when PrepareBrush declines to paint, and then no interior is drawn.
    const bool filled = PrepareBrush(dc, scope.target, nullptr, dc.S.Rop2, brush);
    if (pp.pen.null) {
        // Without a pen the fill covers what the outline would have, less the
        // right column and bottom row.
        --box.r;
        --box.b;
        // Shrinking can remove all the area: a 1-pixel-wide box becomes empty.
        if (!filled || !HasArea(box))
            return;
        TSpanSink sink(scope.clip, brush.painter);
        EmitRows(ShapeRows(shape, box, cw, ch, scope.clip.Extents().y1, scope.clip.Extents().y2), TRowPart::All, sink);
        return;
    }
    // With a pen, a box of zero width or height draws nothing.
    if (!HasArea(box))
        return;
    if (pp.pen.cosmetic) {
        const bool styled = !pp.pen.style.Solid();
        int top = 0;
        int bottom = 0;
        // A styled outline needs the whole shape's rows so its pattern counts the same pixels
        // whatever the clip. A solid one needs only the clip's rows.
        RowWindow(scope, box, styled, top, bottom);
        const TRows rows = ShapeRows(shape, box, cw, ch, top, bottom);
        if (filled) {
            TSpanSink sink(scope.clip, brush.painter);
            // The interior is painted before the ring, so the outline ends up on top of the fill.
            EmitRows(rows, TRowPart::Interior, sink);
        }
        // For a solid cosmetic pen the outline is simply the ring part of the same rows.
        if (!styled) {
            TSpanSink sink(scope.clip, pp.on);
            EmitRows(rows, TRowPart::Ring, sink);
        } else if (shape == TShape::Rect && (box.r - box.l == 1 || box.b - box.t == 1)) {
            StyledLineOfPixels(scope, pp, box);
        } else if (shape == TShape::Rect) {
            // The corners are the last pixels inside the box (r - 1, b - 1), walked right along
            // the top, down, left and back up. The segments are end-exclusive, so each ring pixel
            // is painted once.
            const std::vector<POINT> corners{{static_cast<LONG>(box.l), static_cast<LONG>(box.t)},
                                             {static_cast<LONG>(box.r - 1), static_cast<LONG>(box.t)},
                                             {static_cast<LONG>(box.r - 1), static_cast<LONG>(box.b - 1)},
                                             {static_cast<LONG>(box.l), static_cast<LONG>(box.b - 1)}};
            TLineStyle style = pp.pen.style;
            CosmeticPolyline(scope, pp, corners, true, style);
        } else {
            // Ellipse and round-rectangle rings have no straight edges to walk, so their pixels
            // are ordered by angle around the box centre. The pattern starts at 3 o'clock and runs
            // counter-clockwise on screen.
            TSpanList ring;
            EmitRows(rows, TRowPart::Ring, ring);
            // Only the columns that can show are ordered: the ring of a shape
            // far larger than the surface has billions of pixels.
            int left = 0;
            int right = 0;
            // Passing true widens to the whole box's columns when it is at most 65536 pixels wide.
            ColumnWindow(scope, box, true, left, right);
            std::vector<TSpan> shown;
            for (const TSpan& span : ring.spans)
                if (std::max(span.x0, left) < std::min(span.x1, right))
                    shown.push_back(TSpan{span.y, std::max(span.x0, left), std::min(span.x1, right)});
            TLineStyle style = pp.pen.style;
            // box.l + box.r and box.t + box.b are the doubled centre that OrderByAngle expects.
            PaintStyledPixels(scope, pp, OrderByAngle(shown, box.l + box.r, box.t + box.b, 0, false), style);
        }
        return;
    }
    // Wide pen: the stroke along the centre line, the brush inside the shape
    // where the stroke does not reach.
    const double inset = pp.pen.insideFrame ? std::max(0.0, pp.pen.width / 2 - 0.5) : 0.0;
    std::vector<std::vector<TFixPoint>> contours;
    const TWindowD window = StrokeWindow(scope.clip, pp.pen.width);
    WideContours(pp.pen, ShapeCentreLine(shape, box, cw, ch, inset), true, dc.S.MiterLimit, contours, &window);
    // The stroke is kept as a region so it can be removed from the fill and painted once.
    const TRegionSet stroke = WideSet(scope, contours);
    if (filled) {
        // The fill covers the whole shape minus the stroke. Under a non-copy raster operation no
        // pixel is touched by both brush and pen.
        TRegionSet inside =
            RowsToSet(ShapeRows(shape, box, cw, ch, scope.clip.Extents().y1, scope.clip.Extents().y2), TRowPart::All);
        inside.Subtract(stroke);
        PaintSet(inside, scope.clip, brush.painter);
    }
    // The stroke is painted last, with the pen's painter.
    PaintSet(stroke, scope.clip, pp.on);
}

// ===== Sweeps for arcs, pies and chords =====================================

// A box and two radials in doubled surface coordinates (so that pixel centres
// and the box centre are integers); y points up.
struct TSweep {
    // This is l + r and t + b, twice the box centre.
    std::int64_t cx2, cy2;  // doubled centre
    // Twice the start point minus the doubled centre, with y pointing up.
    std::int64_t sx, sy;    // start direction
    std::int64_t ex, ey;    // end direction
    // Set when both radials point the same way, and then every pixel is inside.
    bool full = false;

    // Tests whether a doubled offset lies in the sweep running counter-clockwise (y up) from the
    // start radial to the end radial, both radials included. The centre itself is always inside.
    [[nodiscard]] bool Contains(std::int64_t vx, std::int64_t vy) const
    {
        if (full || (vx == 0 && vy == 0))
            return true;
        // The sign of c tells how far the sweep turns. When c > 0 it is under half a turn, and a
        // point must be left of the start and right of the end. When c < 0 it is over half a turn,
        // and either side test suffices. For example, start (1,0) and end (0,1) give c = 1: offset
        // (1,1) is inside and (-1,-1) is not.
        const std::int64_t c = sx * ey - sy * ex;
        const std::int64_t fromStart = sx * vy - sy * vx;
        const std::int64_t toEnd = vx * ey - vy * ex;
        if (c > 0)
            return fromStart >= 0 && toEnd >= 0;
        if (c < 0)
            return fromStart >= 0 || toEnd >= 0;
        return fromStart >= 0;  // a half turn
    }
    // Pixel (x, y) has the doubled centre (2x + 1, 2y + 1), measured from the doubled box centre
    // with y flipped to point up.
    [[nodiscard]] bool ContainsPixel(int x, int y) const
    {
        return Contains(2 * static_cast<std::int64_t>(x) + 1 - cx2, cy2 - (2 * static_cast<std::int64_t>(y) + 1));
    }
};

TSweep MakeSweep(const TBox& b, POINT s, POINT e, bool clockwise)
{
    TSweep w;
    // For example, a box spanning 0..10 gives cx2 = 10, a centre at 5.
    w.cx2 = b.l + b.r;
    w.cy2 = b.t + b.b;
    // The radials run from the box centre through the given points themselves, not through pixel
    // centres, so they are doubled as 2x rather than 2x + 1.
    w.sx = 2 * static_cast<std::int64_t>(s.x) - w.cx2;
    w.sy = w.cy2 - 2 * static_cast<std::int64_t>(s.y);
    w.ex = 2 * static_cast<std::int64_t>(e.x) - w.cx2;
    w.ey = w.cy2 - 2 * static_cast<std::int64_t>(e.y);
    // A radial point on the exact centre has no direction, so it is taken to point right.
    if (w.sx == 0 && w.sy == 0)
        w.sx = 1;
    if (w.ex == 0 && w.ey == 0)
        w.ex = 1;
    // For clockwise drawing the ends are swapped. The counter-clockwise sweep from end to start
    // covers the same pixels as the clockwise sweep from start to end.
    if (clockwise) {
        std::swap(w.sx, w.ex);
        std::swap(w.sy, w.ey);
    }
    // The same radial at both ends: the whole ellipse.
    w.full = w.sx * w.ey - w.sy * w.ex == 0 && w.sx * w.ex + w.sy * w.ey > 0;
    return w;
}

// Where a radial meets the outline's centre line (continuous surface
// coordinates), and the pixel there.
TPointD RadialPoint(const TBox& b, POINT through)
{
    // The centre line passes through the centres of the outermost pixels. A box spanning 0..10
    // gives cx = 5 and rx = 4.5, reaching pixel centres 0.5 and 9.5.
    const double cx = static_cast<double>(b.l + b.r) / 2;
    const double cy = static_cast<double>(b.t + b.b) / 2;
    const double rx = std::max(0.0, static_cast<double>(b.r - b.l - 1) / 2);
    const double ry = std::max(0.0, static_cast<double>(b.b - b.t - 1) / 2);
    // The direction from the centre to the given point, in screen orientation (y down).
    double ux = through.x - cx;
    double uy = through.y - cy;
    if (ux == 0 && uy == 0)
        ux = 1;
    // A box one pixel thick has a zero radius. The point moves only along the other axis, by the
    // unit direction times that radius.
    if (rx == 0 || ry == 0) {
        const double len = std::hypot(ux, uy);
        return TPointD{cx + (rx == 0 ? 0 : ux / len * rx), cy + (ry == 0 ? 0 : uy / len * ry)};
    }
    // k scales the direction until it meets the ellipse, where (x/rx)^2 + (y/ry)^2 = 1. For
    // example, rx = 4.5, ry = 2 and direction (1,0) give k = 4.5.
    const double k = 1 / std::sqrt((ux / rx) * (ux / rx) + (uy / ry) * (uy / ry));
    return TPointD{cx + k * ux, cy + k * uy};
}

// The pixel where a radial meets the outline: of the pixels touching that
// point, the nearest one inside the sweep (the point may lie on a pixel
// border).
POINT RadialPixel(const TBox& b, POINT through, const TSweep& sweep)
{
    const TPointD p = RadialPoint(b, through);
    const double fx = std::floor(p.x);
    const double fy = std::floor(p.y);
    // When the meeting point lies exactly on a pixel border, the pixel on each side of that border
    // is a candidate. Otherwise both candidates are the same pixel.
    const double xs[2] = {fx, p.x == fx ? fx - 1 : fx};
    const double ys[2] = {fy, p.y == fy ? fy - 1 : fy};
    POINT best{};
    bool found = false;
    for (double x : xs)
        for (double y : ys) {
            // Candidates are clamped into the box, so a point on the box's far edge still names a
            // box pixel.
            const auto cx = std::clamp<std::int64_t>(static_cast<std::int64_t>(x), b.l, b.r - 1);
            const auto cy = std::clamp<std::int64_t>(static_cast<std::int64_t>(y), b.t, b.b - 1);
            const POINT c{static_cast<LONG>(cx), static_cast<LONG>(cy)};
            // The first candidate is taken. A later one replaces it only when that one lies in the
            // sweep and the current choice does not, so an in-sweep pixel wins if any touches the
            // point.
            if (!found || (sweep.ContainsPixel(c.x, c.y) && !sweep.ContainsPixel(best.x, best.y))) {
                best = c;
                found = true;
            }
        }
    return best;
}

// Returns floor((l + r - 1) / 2) in each axis, rounding toward minus infinity for negative sums.
// For example, a box spanning 0..10 gives 4, and one spanning -10..0 gives floor(-5.5) = -6.
POINT CentrePixel(const TBox& b)
{
    const auto x = (b.l + b.r - 1) >= 0 ? (b.l + b.r - 1) / 2 : -((-(b.l + b.r - 1) + 1) / 2);
    const auto y = (b.t + b.b - 1) >= 0 ? (b.t + b.b - 1) / 2 : -((-(b.t + b.b - 1) + 1) / 2);
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// The columns whose pixels matter, like RowWindow for rows: the clip's, or
// the whole shape when a dash pattern must count every pixel of a shape of
// sane size.
// Keeps the pixels of spans, within columns [left, right), for which
// keep(x, y) holds. Testing pixel by pixel is only affordable over the
// columns that can show: a shape far larger than the surface has spans
// billions of pixels wide.
template <class Keep>
std::vector<TSpan> FilterSpans(const std::vector<TSpan>& spans, int left, int right, Keep&& keep)
{
    // Each span is first cut to the columns [left, right). Spans with nothing left are skipped
    // without calling `keep`.
    std::vector<TSpan> out;
    for (const TSpan& whole : spans) {
        const TSpan s{whole.y, std::max(whole.x0, left), std::min(whole.x1, right)};
        if (s.x0 >= s.x1)
            continue;
        // `run` marks where the current stretch of kept pixels began.
        int run = s.x0;
        // The loop runs one past x1 so that a run reaching the span's end is flushed by the final,
        // always-failing test.
        for (int x = s.x0; x <= s.x1; ++x) {
            const bool in = x < s.x1 && keep(x, s.y);
            // A rejected pixel closes the run before it and starts the next run after it. For
            // example, span 0..5 with only x = 2 rejected yields [0,2) and [3,5).
            if (!in) {
                if (run < x)
                    out.push_back(TSpan{s.y, run, x});
                run = x + 1;
            }
        }
    }
    return out;
}

// The pixels of a cosmetic line with both ends, as spans; only those within
// `bounds` (the clip's extents) matter.
void LineSpans(POINT a, POINT b, const pixman_box32_t& bounds, std::vector<TSpan>& out)
{
    // The line includes both end pixels, has no dash style and no gap sink, and is bounded to the
    // given rectangle.
    TSpanList list;
    RasterLine(a.x, a.y, b.x, b.y, true, bounds, nullptr, list, nullptr);
    out.insert(out.end(), list.spans.begin(), list.spans.end());
}

// Lists a line's pixels in the order of walking from a to b, for dash patterns.
std::vector<POINT> LinePixels(POINT a, POINT b, const pixman_box32_t& bounds)
{
    std::vector<TSpan> spans;
    LineSpans(a, b, bounds, spans);
    std::vector<POINT> out;
    // Spans come in drawing order; within a span the direction follows the line.
    const bool leftwards = b.x < a.x;
    for (const TSpan& s : spans) {
        if (leftwards)
            for (int x = s.x1 - 1; x >= s.x0; --x)
                out.push_back(POINT{x, s.y});
        else
            for (int x = s.x0; x < s.x1; ++x)
                out.push_back(POINT{x, s.y});
    }
    return out;
}

enum class TArcKind { Arc, Pie, Chord };

// Draws an arc, pie or chord. The ellipse's rows are split by the sweep, pie or chord test, and a
// cosmetic outline is assembled from the arc ring plus radii or the chord line. A wide pen strokes
// a flattened centre line. Fills skip the outline in the same way as in DrawShape.
void DrawArcShape(TGdiDC& dc, TArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    TDrawScope scope(dc);
    if (!scope.Ok())
        return;
    TBox box = SurfaceBox(dc, l, t, r, b);
    const POINT s = ToSurface(dc, POINT{xs, ys});
    const POINT e = ToSurface(dc, POINT{xe, ye});
    // The DC's arc direction decides whether the sweep runs from start to end clockwise or
    // counter-clockwise.
    const bool clockwise = dc.S.ArcDirection == AD_CLOCKWISE;
    TPenPaint pp = PreparePenPaint(scope);
    TBrushUse brush;
    // Only pies and chords have an interior to fill.
    const bool filled = kind != TArcKind::Arc && PrepareBrush(dc, scope.target, nullptr, dc.S.Rop2, brush);
    // With a null pen an arc draws nothing. Pies and chords fill a box shrunk by a column and a
    // row, as DrawShape does.
    if (pp.pen.null) {
        if (kind == TArcKind::Arc || !filled)
            return;
        --box.r;
        --box.b;
    }
    if (!HasArea(box))
        return;
    // The sweep and both radial points are computed on the possibly shrunk box, so the fill and
    // any outline share one geometry.
    const TSweep sweep = MakeSweep(box, s, e, clockwise);
    const TPointD ps = RadialPoint(box, s);
    const TPointD pe = RadialPoint(box, e);
    // Inside the figure: the sector for a pie, the arc's side of the chord
    // for a chord.
    auto inside = [&](int x, int y) {
        if (kind == TArcKind::Pie)
            return sweep.ContainsPixel(x, y);
        if (sweep.full)
            return true;
        // Swapping for clockwise drawing keeps from->to in the same counter-clockwise order as the
        // sweep.
        const TPointD from = clockwise ? pe : ps;
        const TPointD to = clockwise ? ps : pe;
        // With y growing downwards the arc lies where this cross product is
        // positive (the centre of a small chord gives a negative one).
        const double cross = (to.x - from.x) * (y + 0.5 - from.y) - (to.y - from.y) * (x + 0.5 - from.x);
        return cross >= 0;
    };
    // Only a styled cosmetic pen needs the whole shape's rows and columns for its pattern.
    const bool styled = !pp.pen.null && pp.pen.cosmetic && !pp.pen.style.Solid();
    int top = 0;
    int bottom = 0;
    RowWindow(scope, box, styled, top, bottom);
    const TRows rows = EllipseRows(box.l, box.t, box.r, box.b, top, bottom);
    int left = 0;
    int right = 0;
    ColumnWindow(scope, box, styled, left, right);

    // With no pen, every ellipse pixel that passes the inside test is filled with the brush.
    if (pp.pen.null) {
        TSpanList all;
        EmitRows(rows, TRowPart::All, all);
        PaintSet(TRegionSet::FromSpans(FilterSpans(all.spans, left, right, inside)), scope.clip, brush.painter);
        return;
    }

    // Pie radii meet at the pixel nearest the box centre.
    const POINT centre = CentrePixel(box);
    // sp and ep are the start and end of the counter-clockwise sweep, which is why the given
    // points swap for clockwise drawing.
    const POINT sp = RadialPixel(box, clockwise ? e : s, sweep);
    const POINT ep = RadialPixel(box, clockwise ? s : e, sweep);
    if (pp.pen.cosmetic) {
        TSpanList ring;
        EmitRows(rows, TRowPart::Ring, ring);
        // The arc is the part of the ellipse's ring that lies inside the sweep.
        const std::vector<TSpan> arc =
            FilterSpans(ring.spans, left, right, [&](int x, int y) { return sweep.ContainsPixel(x, y); });
        std::vector<TSpan> outline = arc;
        // A pie's outline adds the radius from the arc's end to the centre and back out to its
        // start. A chord adds the straight line from end to start. A full sweep adds nothing,
        // because the whole ring is drawn.
        if (!sweep.full && kind == TArcKind::Pie) {
            LineSpans(ep, centre, scope.clip.Extents(), outline);
            LineSpans(centre, sp, scope.clip.Extents(), outline);
        } else if (!sweep.full && kind == TArcKind::Chord) {
            LineSpans(ep, sp, scope.clip.Extents(), outline);
        }
        // A region merges overlapping spans where the radii or chord meet the arc, so solid pens
        // paint those pixels once.
        const TRegionSet pen = TRegionSet::FromSpans(outline);
        if (filled) {
            // The interior is tested only where the clip lets it show: a
            // styled outline walks the whole box for its pattern, but the
            // interior of a shape far larger than the surface has billions
            // of pixels.
            const pixman_box32_t& shown = scope.clip.Extents();
            TSpanList interior;
            EmitRows(rows, TRowPart::Interior, interior);
            // Rows outside the clip are dropped before the per-pixel inside test runs.
            std::erase_if(interior.spans, [&](const TSpan& span) { return span.y < shown.y1 || span.y >= shown.y2; });
            TRegionSet fill = TRegionSet::FromSpans(FilterSpans(interior.spans, shown.x1, shown.x2, inside));
            // The fill leaves out the outline's pixels, so brush and pen never paint the same
            // pixel.
            fill.Subtract(pen);
            PaintSet(fill, scope.clip, brush.painter);
        }
        if (!styled) {
            PaintSet(pen, scope.clip, pp.on);
            return;
        }
        // Styled: the arc counter-clockwise from the sweep's start, then the
        // straight lines back to it.
        std::vector<POINT> ordered = OrderByAngle(
            arc, sweep.cx2, sweep.cy2, std::atan2(static_cast<double>(sweep.sy), static_cast<double>(sweep.sx)), false);
        if (!sweep.full && kind == TArcKind::Pie) {
            for (POINT p : LinePixels(ep, centre, scope.clip.Extents()))
                ordered.push_back(p);
            for (POINT p : LinePixels(centre, sp, scope.clip.Extents()))
                ordered.push_back(p);
        } else if (!sweep.full && kind == TArcKind::Chord) {
            for (POINT p : LinePixels(ep, sp, scope.clip.Extents()))
                ordered.push_back(p);
        }
        TLineStyle style = pp.pen.style;
        PaintStyledPixels(scope, pp, ordered, style);
        return;
    }

    // Wide pen: stroke the arc's centre line (and the radii or chord).
    const double inset = pp.pen.insideFrame ? std::max(0.0, pp.pen.width / 2 - 0.5) : 0.0;
    const double cx = static_cast<double>(box.l + box.r) / 2;
    const double cy = static_cast<double>(box.t + box.b) / 2;
    // The radii reach the outermost pixel centres, less the inset.
    const double rx = std::max(0.0, static_cast<double>(box.r - box.l - 1) / 2 - inset);
    const double ry = std::max(0.0, static_cast<double>(box.b - box.t - 1) / 2 - inset);
    // Both angles come from the swapped sweep, so the walk always goes counter-clockwise. a1 is
    // raised by full turns until it exceeds a0.
    const double a0 = std::atan2(static_cast<double>(sweep.sy), static_cast<double>(sweep.sx));
    double a1 = std::atan2(static_cast<double>(sweep.ey), static_cast<double>(sweep.ex));
    while (a1 <= a0)
        a1 += 2 * kPi;
    // A full sweep is set to exactly one turn.
    if (sweep.full)
        a1 = a0 + 2 * kPi;
    std::vector<TPointD> full;
    // This flattening is used only to size the point count for the swept angle. Radii of at least
    // 1 keep the count positive.
    FlattenEllipse(0, 0, std::max(rx, 1.0), std::max(ry, 1.0), full);
    // The point count is the flattened ellipse's count scaled by the swept fraction, and never
    // below 2. For example, 64 points and a quarter turn give 16.
    const int n = std::max(2, static_cast<int>(std::ceil(static_cast<double>(full.size()) * (a1 - a0) / (2 * kPi))));
    std::vector<TPointD> line;
    for (int i = 0; i <= n; ++i) {
        // Parametric angles matching the geometric radial angles.
        const double a = a0 + (a1 - a0) * i / n;
        const double ux = std::cos(a);
        const double uy = -std::sin(a);
        // Each point lies where the ray at angle a (y down, hence -sin) meets the ellipse. A zero
        // radius puts every point on the centre.
        const double k = (rx == 0 || ry == 0) ? 0 : 1 / std::sqrt((ux / rx) * (ux / rx) + (uy / ry) * (uy / ry));
        line.push_back(TPointD{cx + k * ux, cy + k * uy});
    }
    bool closed = false;
    // A pie returns to the centre and closes. A chord, or a full-sweep pie, closes the arc's own
    // ends.
    if (kind == TArcKind::Pie && !sweep.full) {
        line.push_back(TPointD{cx, cy});
        closed = true;
    } else if (kind != TArcKind::Arc) {
        closed = true;
    }
    std::vector<std::vector<TFixPoint>> contours;
    const TWindowD window = StrokeWindow(scope.clip, pp.pen.width);
    WideContours(pp.pen, line, closed, dc.S.MiterLimit, contours, &window);
    const TRegionSet stroke = WideSet(scope, contours);
    if (filled) {
        TSpanList all;
        EmitRows(rows, TRowPart::All, all);
        // For a wide pen `styled` is false, so left and right are the clip's columns and the
        // inside test runs only where pixels can show.
        TRegionSet fill = TRegionSet::FromSpans(FilterSpans(all.spans, left, right, inside));
        fill.Subtract(stroke);
        PaintSet(fill, scope.clip, brush.painter);
    }
    PaintSet(stroke, scope.clip, pp.on);
}

// The arc's centre line in device coordinates, for paths.
std::vector<TPointD> ArcPathPoints(const TGdiDC& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    // Unlike the drawn arc, the path arc uses the box edges themselves, in unrounded device
    // coordinates.
    const TPointD a = ToDeviceD(dc.S, l, t);
    const TPointD c = ToDeviceD(dc.S, r, b);
    const double cx = (a.x + c.x) / 2;
    const double cy = (a.y + c.y) / 2;
    const double rx = std::fabs(c.x - a.x) / 2;
    const double ry = std::fabs(c.y - a.y) / 2;
    const TPointD s = ToDeviceD(dc.S, xs, ys);
    const TPointD e = ToDeviceD(dc.S, xe, ye);
    // y is flipped so the angles grow counter-clockwise on the device.
    double a0 = std::atan2(cy - s.y, s.x - cx);
    double a1 = std::atan2(cy - e.y, e.x - cx);
    const bool clockwise = dc.S.ArcDirection == AD_CLOCKWISE;
    // For clockwise drawing a1 is lowered below a0; otherwise it is raised above it. Equal angles
    // give a full turn either way.
    if (clockwise) {
        while (a1 >= a0)
            a1 -= 2 * kPi;
    } else {
        while (a1 <= a0)
            a1 += 2 * kPi;
    }
    std::vector<TPointD> unit;
    FlattenEllipse(0, 0, std::max(rx, 1.0), std::max(ry, 1.0), unit);
    // The segment count follows the swept fraction of the flattened ellipse, as in DrawArcShape.
    const int n =
        std::max(2, static_cast<int>(std::ceil(static_cast<double>(unit.size()) * std::fabs(a1 - a0) / (2 * kPi))));
    std::vector<TPointD> pts;
    for (int i = 0; i <= n; ++i) {
        const double ang = a0 + (a1 - a0) * i / n;
        const double ux = std::cos(ang);
        const double uy = -std::sin(ang);
        const double k = (rx == 0 || ry == 0) ? 0 : 1 / std::sqrt((ux / rx) * (ux / rx) + (uy / ry) * (uy / ry));
        pts.push_back(TPointD{cx + k * ux, cy + k * uy});
    }
    return pts;
}

// The logical end point of an arc (where ArcTo leaves the position).
POINT ArcEndLogical(const TGdiDC& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    // The position where ArcTo leaves off: the pixel where the end radial meets the outline,
    // mapped back to logical units.
    const TBox box = SurfaceBox(dc, l, t, r, b);
    if (!HasArea(box))
        return ToLogical(dc.S, ToDevice(dc.S, POINT{xe, ye}));
    const TSweep sweep =
        MakeSweep(box, ToSurface(dc, POINT{xs, ys}), ToSurface(dc, POINT{xe, ye}), dc.S.ArcDirection == AD_CLOCKWISE);
    const POINT p = RadialPixel(box, ToSurface(dc, POINT{xe, ye}), sweep);
    // The origin is removed to return from surface to device pixels before mapping to logical.
    return ToLogical(dc.S, POINT{p.x - dc.Origin.x, p.y - dc.Origin.y});
}

// Whether a closed shape added to a path runs clockwise on the device: the
// arc direction, turned over by a mapping that flips one axis.
bool PathClockwise(const TGdiDC& dc)
{
    // Maps a unit step and tests whether exactly one axis reverses. A mapping with y growing
    // upward, for example, turns a clockwise arc direction into counter-clockwise on the device.
    const TPointD o = ToDeviceD(dc.S, 0, 0);
    const TPointD d = ToDeviceD(dc.S, 1, 1);
    const bool flipped = (d.x < o.x) != (d.y < o.y);
    return (dc.S.ArcDirection == AD_CLOCKWISE) != flipped;
}

// The device outline of a closed shape for paths; empty for a box without
// area. A rectangle's corners are the pixels Rectangle paints at its corners:
// (right - 1, top), (left, top), (left, bottom - 1), (right - 1, bottom - 1),
// counter-clockwise, or all reversed for clockwise. An ellipse starts at its
// rightmost point either way.
std::vector<TPointD> ShapePath(const TGdiDC& dc, TShape shape, int l, int t, int r, int b, int cw, int ch)
{
    const POINT a = ToDevice(dc.S, POINT{l, t});
    const POINT c = ToDevice(dc.S, POINT{r, b});
    // A box with zero device width or height adds nothing to the path.
    if (a.x == c.x || a.y == c.y)
        return {};
    const bool clockwise = PathClockwise(dc);
    std::vector<TPointD> pts;
    if (shape == TShape::Rect) {
        // For example, Rectangle(0, 0, 10, 5) on an identity mapping gives corners (9,0), (0,0),
        // (0,4) and (9,4).
        const double x0 = std::min(a.x, c.x);
        const double x1 = std::max(a.x, c.x) - 1;
        const double y0 = std::min(a.y, c.y);
        const double y1 = std::max(a.y, c.y) - 1;
        pts = {{x1, y0}, {x0, y0}, {x0, y1}, {x1, y1}};
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        return pts;
    }
    const TPointD from = ToDeviceD(dc.S, l, t);
    const TPointD to = ToDeviceD(dc.S, r, b);
    const double x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
    const double y0 = std::min(from.y, to.y), y1 = std::max(from.y, to.y);
    if (shape == TShape::Ellipse) {
        FlattenEllipse((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, pts);
        // Reversing all points after the first keeps the rightmost point as the start when the
        // direction turns clockwise.
        if (clockwise && pts.size() > 2)
            std::reverse(pts.begin() + 1, pts.end());
        return pts;
    }
    // The round rectangle's box is rounded to whole device pixels so RoundCorners and
    // ShapeCentreLine can work on it.
    const TBox box{static_cast<std::int64_t>(std::lround(x0)), static_cast<std::int64_t>(std::lround(y0)),
                   static_cast<std::int64_t>(std::lround(x1)), static_cast<std::int64_t>(std::lround(y1))};
    RoundCorners(dc, box, cw, ch);
    // An inset of -0.5 cancels the half-pixel step of ShapeCentreLine, placing the outline on the
    // box's own edges.
    pts = ShapeCentreLine(shape, box, cw, ch, -0.5);
    if (clockwise)
        std::reverse(pts.begin(), pts.end());
    return pts;
}

}  // namespace

// ===== 2. Lines and curves =================================================

namespace {

// Records a call that takes a point list (and figure sizes).
void RecordPoints(TRecordScope& rec, TGdiOp op, const POINT* points, std::size_t count, const LONG* counts = nullptr,
                  std::size_t figures = 0)
{
    // When the DC is not recording, nothing is built.
    if (!rec)
        return;
    TGdiCall call = TRecordScope::Call(op);
    // The points and figure sizes are copied into the record.
    call.Points.assign(points, points + count);
    if (counts != nullptr)
        call.Counts.assign(counts, counts + figures);
    rec.Put(std::move(call));
}

}  // namespace

// Moves the current position to (x, y). Inside a path it adds a segment from the old position;
// otherwise it draws one with the pen. The position moves even when nothing can be drawn.
BOOL LineTo(HDC h, int x, int y)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::LineTo, {x, y});
    // The old position must be read before it is replaced, since the segment starts there.
    const POINT from = dc->S.Position;
    dc->S.Position = POINT{x, y};
    if (dc->Path.open) {
        (void)PathAddPolyline(*dc, {ToDeviceD(dc->S, from.x, from.y), ToDeviceD(dc->S, x, y)}, false, false);
        return TRUE;
    }
    TDrawScope scope(*dc);
    // The position has already moved, so a DC that cannot draw still returns TRUE.
    if (!scope.Ok())
        return TRUE;
    TPenPaint pp = PreparePenPaint(scope);
    if (pp.pen.null)
        return TRUE;
    TLineStyle style = pp.pen.style;
    // The dash phase continues from the DC's stored position. A run of LineTo calls then keeps one
    // unbroken pattern.
    style.position = dc->S.StylePosition;
    StrokePoints(scope, pp, {ToSurface(*dc, from), ToSurface(*dc, POINT{x, y})}, false, style);
    // The advanced phase is stored for the next LineTo or PolylineTo.
    dc->S.StylePosition = style.position;
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count)
{
    TGdiDC* dc = DcOf(h);
    // A polyline needs at least two points.
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    const auto n = static_cast<std::size_t>(count);
    TRecordScope rec(*dc);
    RecordPoints(rec, TGdiOp::Polyline, points, n);
    if (dc->Path.open) {
        (void)PathAddPolyline(*dc, DevicePoints(*dc, points, n), true, false);
        return TRUE;
    }
    TDrawScope scope(*dc);
    if (!scope.Ok())
        return TRUE;
    TPenPaint pp = PreparePenPaint(scope);
    // Polyline starts the pattern at the pen's own phase and does not touch the DC's stored phase.
    TLineStyle style = pp.pen.style;
    StrokePoints(scope, pp, SurfacePoints(*dc, points, n), false, style);
    return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* points, DWORD count)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || points == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    RecordPoints(rec, TGdiOp::PolylineTo, points, count);
    // Zero points are recorded but draw nothing and leave the position where it was.
    if (count == 0)
        return TRUE;
    std::vector<POINT> all;
    all.reserve(count + 1);
    // The current position is the first vertex, so the first segment runs from it to points[0].
    all.push_back(dc->S.Position);
    all.insert(all.end(), points, points + count);
    // The position moves to the last point before any drawing.
    dc->S.Position = points[count - 1];
    if (dc->Path.open) {
        (void)PathAddPolyline(*dc, DevicePoints(*dc, all.data(), all.size()), false, false);
        return TRUE;
    }
    TDrawScope scope(*dc);
    if (!scope.Ok())
        return TRUE;
    TPenPaint pp = PreparePenPaint(scope);
    TLineStyle style = pp.pen.style;
    style.position = dc->S.StylePosition;
    StrokePoints(scope, pp, SurfacePoints(*dc, all.data(), all.size()), false, style);
    dc->S.StylePosition = style.position;
    return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* points, const DWORD* counts, DWORD polylines)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || points == nullptr || counts == nullptr)
        return FALSE;
    std::size_t total = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        // Any figure with fewer than two points fails the whole call before anything is recorded
        // or drawn.
        if (counts[i] < 2)
            return FALSE;
        total += counts[i];
    }
    TRecordScope rec(*dc);
    if (rec) {
        const std::vector<LONG> sizes(counts, counts + polylines);
        // The whole call is recorded once, with every figure's size.
        RecordPoints(rec, TGdiOp::PolyPolyline, points, total, sizes.data(), sizes.size());
    }
    std::size_t offset = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        (void)Polyline(h, points + offset, static_cast<int>(counts[i]));
        offset += counts[i];
    }
    return TRUE;
}

namespace {

// Flattens cubic Bezier segments in device space and returns them as surface pixels. `device`
// keeps the unrounded points for paths.
std::vector<POINT> FlattenBeziers(const TGdiDC& dc, const POINT* points, std::size_t count,
                                  std::vector<TPointD>& device)
{
    device.push_back(ToDeviceD(dc.S, points[0].x, points[0].y));
    // After the shared start point, each segment takes three more points, and each segment's end
    // is the next one's start. For example, 7 points give segments 0..3 and 3..6.
    for (std::size_t i = 1; i + 2 < count; i += 3) {
        const TPointD p0 = ToDeviceD(dc.S, points[i - 1].x, points[i - 1].y);
        const TPointD p1 = ToDeviceD(dc.S, points[i].x, points[i].y);
        const TPointD p2 = ToDeviceD(dc.S, points[i + 1].x, points[i + 1].y);
        const TPointD p3 = ToDeviceD(dc.S, points[i + 2].x, points[i + 2].y);
        FlattenBezier(p0, p1, p2, p3, device);
    }
    std::vector<POINT> surface;
    surface.reserve(device.size());
    for (const TPointD& p : device)
        surface.push_back(POINT{static_cast<LONG>(std::lround(p.x)) + dc.Origin.x,
                                static_cast<LONG>(std::lround(p.y)) + dc.Origin.y});
    return surface;
}

BOOL DrawBeziers(TGdiDC& dc, const POINT* points, std::size_t count, bool fromPosition)
{
    std::vector<TPointD> device;
    const std::vector<POINT> pts = FlattenBeziers(dc, points, count, device);
    if (dc.Path.open) {
        (void)PathAddPolyline(dc, device, !fromPosition, false);
        return TRUE;
    }
    TDrawScope scope(dc);
    if (!scope.Ok())
        return TRUE;
    TPenPaint pp = PreparePenPaint(scope);
    TLineStyle style = pp.pen.style;
    StrokePoints(scope, pp, pts, false, style);
    return TRUE;
}

}  // namespace

// The count must be 3k + 1 with k at least 1, for example 4, 7 or 10.
BOOL PolyBezier(HDC h, const POINT* points, DWORD count)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || points == nullptr || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    TRecordScope rec(*dc);
    RecordPoints(rec, TGdiOp::PolyBezier, points, count);
    return DrawBeziers(*dc, points, count, false);
}

BOOL PolyBezierTo(HDC h, const POINT* points, DWORD count)
{
    TGdiDC* dc = DcOf(h);
    // The count must be a positive multiple of 3, because the current position supplies the first
    // start point.
    if (dc == nullptr || points == nullptr || count == 0 || count % 3 != 0)
        return FALSE;
    TRecordScope rec(*dc);
    RecordPoints(rec, TGdiOp::PolyBezierTo, points, count);
    std::vector<POINT> all;
    all.push_back(dc->S.Position);
    all.insert(all.end(), points, points + count);
    // The position moves to the last control point before drawing.
    dc->S.Position = points[count - 1];
    return DrawBeziers(*dc, all.data(), all.size(), true);
}

namespace {

// An arc, pie or chord call: recorded into an open path, or drawn.
BOOL ArcCall(HDC h, TArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(kind == TArcKind::Arc   ? TGdiOp::Arc
                : kind == TArcKind::Pie ? TGdiOp::Pie
                                        : TGdiOp::Chord,
                {l, t, r, b, xs, ys, xe, ye});
    // Outside a path the figure is drawn. Inside one, its flattened centre line is added instead.
    if (!dc->Path.open) {
        DrawArcShape(*dc, kind, l, t, r, b, xs, ys, xe, ye);
        return TRUE;
    }
    std::vector<TPointD> pts = ArcPathPoints(*dc, l, t, r, b, xs, ys, xe, ye);
    // A pie's path runs from the arc to the box centre and then closes back to the arc's start.
    if (kind == TArcKind::Pie) {
        const TPointD a = ToDeviceD(dc->S, l, t);
        const TPointD c = ToDeviceD(dc->S, r, b);
        pts.push_back(TPointD{(a.x + c.x) / 2, (a.y + c.y) / 2});
    }
    (void)PathAddPolyline(*dc, pts, true, kind != TArcKind::Arc);
    return TRUE;
}

}  // namespace

BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return ArcCall(h, TArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}

BOOL ArcTo(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::ArcTo, {l, t, r, b, xs, ys, xe, ye});
    if (dc->Path.open) {
        std::vector<TPointD> pts = ArcPathPoints(*dc, l, t, r, b, xs, ys, xe, ye);
        // The current position is prepended, so the path gets a line from it to the arc's start.
        pts.insert(pts.begin(), ToDeviceD(dc->S, dc->S.Position.x, dc->S.Position.y));
        (void)PathAddPolyline(*dc, pts, false, false);
        const TPointD end = pts.back();
        // The new position is the last flattened point, rounded and mapped back to logical units.
        dc->S.Position =
            ToLogical(dc->S, POINT{static_cast<LONG>(std::lround(end.x)), static_cast<LONG>(std::lround(end.y))});
        return TRUE;
    }
    // The line to the arc's start, then the arc.
    const TBox box = SurfaceBox(*dc, l, t, r, b);
    if (HasArea(box)) {
        const TSweep sweep = MakeSweep(box, ToSurface(*dc, POINT{xs, ys}), ToSurface(*dc, POINT{xe, ye}),
                                       dc->S.ArcDirection == AD_CLOCKWISE);
        const POINT start = RadialPixel(box, ToSurface(*dc, POINT{xs, ys}), sweep);
        const POINT startLogical = ToLogical(dc->S, POINT{start.x - dc->Origin.x, start.y - dc->Origin.y});
        (void)LineTo(h, startLogical.x, startLogical.y);
    }
    DrawArcShape(*dc, TArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
    // The position ends at the pixel where the end radial meets the arc.
    dc->S.Position = ArcEndLogical(*dc, l, t, r, b, xs, ys, xe, ye);
    return TRUE;
}

// ===== 3. Rectangles, ellipses, round rectangles ===========================

namespace {

// A shape call: recorded into an open path, or drawn.
BOOL ShapeCall(HDC h, TShape shape, int l, int t, int r, int b, int cw, int ch)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec) {
        if (shape == TShape::RoundRect)
            rec.Put(TGdiOp::RoundRect, {l, t, r, b, cw, ch});
        else
            rec.Put(shape == TShape::Rect ? TGdiOp::Rectangle : TGdiOp::Ellipse, {l, t, r, b});
    }
    if (dc->Path.open) {
        const std::vector<TPointD> outline = ShapePath(*dc, shape, l, t, r, b, cw, ch);
        // A box with no area yields an empty outline, and nothing is added to the path.
        if (!outline.empty())
            (void)PathAddPolyline(*dc, outline, true, true);
    } else
        DrawShape(*dc, shape, l, t, r, b, cw, ch);
    return TRUE;
}

}  // namespace

BOOL Rectangle(HDC h, int l, int t, int r, int b)
{
    return ShapeCall(h, TShape::Rect, l, t, r, b, 0, 0);
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int hh)
{
    return ShapeCall(h, TShape::RoundRect, l, t, r, b, w, hh);
}

BOOL Ellipse(HDC h, int l, int t, int r, int b)
{
    return ShapeCall(h, TShape::Ellipse, l, t, r, b, 0, 0);
}

// ===== 4. Arcs, pies and chords ============================================

BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return ArcCall(h, TArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}

BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return ArcCall(h, TArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}

// ===== 5. Polygons =========================================================

BOOL PolyPolygon(HDC h, const POINT* points, const int* counts, int polygons)
{
    // Rejects a missing DC, missing arrays or a non-positive polygon count before anything is
    // recorded.
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || points == nullptr || counts == nullptr || polygons <= 0)
        return FALSE;
    std::size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        // Any polygon with fewer than two points fails the whole call.
        if (counts[i] < 2)
            return FALSE;
        total += static_cast<std::size_t>(counts[i]);
    }
    TRecordScope rec(*dc);
    RecordPoints(rec, TGdiOp::PolyPolygon, points, total, counts, static_cast<std::size_t>(polygons));
    // Inside a path each polygon is added as its own closed figure, and nothing is drawn.
    if (dc->Path.open) {
        std::size_t offset = 0;
        for (int i = 0; i < polygons; ++i) {
            (void)PathAddPolyline(*dc, DevicePoints(*dc, points + offset, static_cast<std::size_t>(counts[i])), true,
                                  true);
            offset += static_cast<std::size_t>(counts[i]);
        }
        return TRUE;
    }
    TDrawScope scope(*dc);
    if (!scope.Ok())
        return TRUE;
    TBrushUse brush;
    // The interior is filled first, and the outline drawn after it lies on top.
    if (PrepareBrush(*dc, scope.target, nullptr, dc->S.Rop2, brush)) {
        // Small figures (a chart's bars and cube faces) stay on the stack.
        constexpr std::size_t kInline = 32;
        TFixPoint inlinePoints[kInline];
        std::vector<TFixPoint> heapPoints;
        TFixPoint* fixed = inlinePoints;
        if (total > kInline) {
            heapPoints.resize(total);
            fixed = heapPoints.data();
        }
        for (std::size_t i = 0; i < total; ++i) {
            const POINT p = ToSurface(*dc, points[i]);
            // Each vertex is mapped to surface pixels and then converted to the fill's fixed-point
            // form.
            fixed[i] = ToFixVertex(static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y));
        }
        TSpanSink sink(scope.clip, brush.painter);
        // All polygons are filled in one pass under the DC's fill mode, so nested figures can form
        // holes.
        FillContours(fixed, counts, static_cast<std::size_t>(polygons), dc->S.PolyFillMode, scope.clip.Extents().y1,
                     scope.clip.Extents().y2, sink);
    }
    TPenPaint pp = PreparePenPaint(scope);
    if (!pp.pen.null) {
        const std::vector<POINT> all = SurfacePoints(*dc, points, total);
        // A single polygon reuses the mapped points directly.
        if (polygons == 1) {
            TLineStyle style = pp.pen.style;
            StrokePoints(scope, pp, all, true, style);
            return TRUE;
        }
        std::size_t offset = 0;
        for (int i = 0; i < polygons; ++i) {
            const std::vector<POINT> poly(
                all.begin() + static_cast<std::ptrdiff_t>(offset),
                all.begin() + static_cast<std::ptrdiff_t>(offset + static_cast<std::size_t>(counts[i])));
            offset += static_cast<std::size_t>(counts[i]);
            // Each polygon starts the dash pattern at the pen's own phase.
            TLineStyle style = pp.pen.style;
            StrokePoints(scope, pp, poly, true, style);
        }
    }
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    TRecordScope rec(*dc);
    RecordPoints(rec, TGdiOp::Polygon, points, static_cast<std::size_t>(count));
    // Drawing goes through PolyPolygon with a single figure.
    return PolyPolygon(h, points, &count, 1);
}

// ===== 6. Rectangle fills and frame controls ===============================

namespace {

// A logical rectangle in surface pixels, not normalised (an inverted one is
// empty).
bool SurfaceRect(const TGdiDC& dc, const RECT& r, RECT& out)
{
    // The result is not normalised, so a rectangle whose mapped right or bottom edge lies before
    // its left or top edge counts as empty.
    const POINT a = ToSurface(dc, POINT{r.left, r.top});
    const POINT b = ToSurface(dc, POINT{r.right, r.bottom});
    out = RECT{a.x, a.y, b.x, b.y};
    return out.right > out.left && out.bottom > out.top;
}

void FillSurfaceRect(const TDrawScope& scope, const RECT& r, const TPainter& painter)
{
    // The clip hands back each visible block of the rectangle to be filled.
    scope.clip.Rect(r.left, r.top, r.right, r.bottom,
                    [&painter](int x0, int y0, int x1, int y1) { painter.FillBlock(x0, y0, x1, y1); });
}

void FrameSurfaceRect(const TDrawScope& scope, const RECT& r, const TPainter& painter)
{
    // The ring of a rectangle's rows is its one-pixel inside border.
    TSpanSink sink(scope.clip, painter);
    EmitRows(RectRows(r.left, r.top, r.right, r.bottom, scope.clip.Extents().y1, scope.clip.Extents().y2),
             TRowPart::Ring, sink);
}

void FillColor(const TDrawScope& scope, const RECT& r, COLORREF color)
{
    // Fills with a solid colour under R2_COPYPEN, whatever the DC's raster operation.
    FillSurfaceRect(scope, r, TPainter(scope.target, ColorToPixel(scope.target, color), R2_COPYPEN));
}

void PixelColor(const TDrawScope& scope, int x, int y, COLORREF color)
{
    FillColor(scope, RECT{x, y, x + 1, y + 1}, color);
}

// A 2-pixel sunken frame: shadow and dark shadow at the top and left,
// highlight and light at the bottom and right.
void SunkenFrame(const TDrawScope& scope, const RECT& r)
{
    auto line = [&](int x0, int y0, int x1, int y1, int color) {
        FillColor(scope, RECT{x0, y0, x1, y1}, GetSysColor(color));
    };
    // The top and left lines stop one pixel short. The bottom and right lines, drawn after them,
    // then own the bottom-left and top-right corners.
    line(r.left, r.top, r.right - 1, r.top + 1, COLOR_BTNSHADOW);
    line(r.left, r.top, r.left + 1, r.bottom - 1, COLOR_BTNSHADOW);
    line(r.left + 1, r.top + 1, r.right - 2, r.top + 2, COLOR_3DDKSHADOW);
    line(r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, COLOR_3DDKSHADOW);
    line(r.left, r.bottom - 1, r.right, r.bottom, COLOR_BTNHIGHLIGHT);
    line(r.right - 1, r.top, r.right, r.bottom, COLOR_BTNHIGHLIGHT);
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, COLOR_3DLIGHT);
    line(r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, COLOR_3DLIGHT);
}

void RaisedFrame(const TDrawScope& scope, const RECT& r, bool pushed)
{
    auto line = [&](int x0, int y0, int x1, int y1, int color) {
        FillColor(scope, RECT{x0, y0, x1, y1}, GetSysColor(color));
    };
    // A pushed button is drawn with the sunken frame.
    if (pushed) {
        SunkenFrame(scope, r);
        return;
    }
    // Lights go at the top and left and dark shadows at the bottom and right, the reverse of the
    // sunken frame.
    line(r.left, r.top, r.right - 1, r.top + 1, COLOR_3DLIGHT);
    line(r.left, r.top, r.left + 1, r.bottom - 1, COLOR_3DLIGHT);
    line(r.left + 1, r.top + 1, r.right - 2, r.top + 2, COLOR_BTNHIGHLIGHT);
    line(r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, COLOR_BTNHIGHLIGHT);
    line(r.left, r.bottom - 1, r.right, r.bottom, COLOR_3DDKSHADOW);
    line(r.right - 1, r.top, r.right, r.bottom, COLOR_3DDKSHADOW);
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
    line(r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
}

// The check mark, 7 x 7, drawn at offset (3, 3) of the 13 x 13 box.
constexpr const char* kCheckMark[7] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

void DrawCheckBox(const TDrawScope& scope, int x, int y, UINT state)
{
    // The 13 x 13 box has a two-pixel sunken frame, leaving a 9 x 9 face from +2 to +11.
    const RECT box{x, y, x + 13, y + 13};
    SunkenFrame(scope, box);
    // An inactive or pushed box shows the button face colour rather than the window colour.
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    FillColor(scope, RECT{x + 2, y + 2, x + 11, y + 11}, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    if ((state & DFCS_CHECKED) == 0)
        return;
    const COLORREF mark = GetSysColor((state & DFCS_INACTIVE) != 0 ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    // Each '#' of the bitmap is painted as one pixel, offset by (3, 3) into the box.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (kCheckMark[row][col] == '#')
                PixelColor(scope, x + 3 + col, y + 3 + row, mark);
}

void DrawRadio(const TDrawScope& scope, int x, int y, UINT state)
{
    // Outer ring: upper-left half in shadows, lower-right half in lights;
    // inside the window colour, and a dot when checked.
    auto ring = [&](int inset, int upper, int lower) {
        const TRows rows =
            EllipseRows(x + inset, y + inset, x + 12 - inset, y + 12 - inset, INT32_MIN / 2, INT32_MAX / 2);
        TSpanList list;
        EmitRows(rows, TRowPart::Ring, list);
        for (const TSpan& s : list.spans)
            for (int px = s.x0; px < s.x1; ++px) {
                // Doubled offsets from the circle's centre: dx + dy < 0 puts a pixel above the
                // diagonal through that centre. For example, the top-left pixel gives dx = dy =
                // -11.
                const int dx = 2 * px + 1 - (2 * x + 12);
                const int dy = 2 * s.y + 1 - (2 * y + 12);
                PixelColor(scope, px, s.y, GetSysColor(dx + dy < 0 ? upper : lower));
            }
    };
    const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    {
        // The face is an 8 x 8 ellipse inset by 2, filled before the rings.
        const TRows inner = EllipseRows(x + 2, y + 2, x + 10, y + 10, INT32_MIN / 2, INT32_MAX / 2);
        const TPainter face(scope.target, ColorToPixel(scope.target, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW)),
                            R2_COPYPEN);
        TSpanSink sink(scope.clip, face);
        EmitRows(inner, TRowPart::All, sink);
    }
    // The outer ring is drawn at inset 0 and the inner ring at inset 1.
    ring(0, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    ring(1, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    if ((state & DFCS_CHECKED) != 0) {
        const COLORREF dot = GetSysColor((state & DFCS_INACTIVE) != 0 ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
        const TPainter painter(scope.target, ColorToPixel(scope.target, dot), R2_COPYPEN);
        TSpanSink sink(scope.clip, painter);
        // The dot is a 4 x 4 ellipse at the centre, from +4 to +8.
        EmitRows(EllipseRows(x + 4, y + 4, x + 8, y + 8, INT32_MIN / 2, INT32_MAX / 2), TRowPart::All, sink);
    }
}

}  // namespace

namespace {

// FillRect and FrameRect: the brush copied (PATCOPY) over the rectangle or
// along its inside edge.
int BrushRect(HDC h, const RECT* rect, HBRUSH brushHandle, bool frame)
{
    TGdiDC* dc = DcOf(h);
    TGdiBrush* brush = ResolveBrush(brushHandle);
    // A missing DC, rectangle or brush returns FALSE (0) before anything is recorded.
    if (dc == nullptr || rect == nullptr || brush == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec) {
        TGdiCall call = TRecordScope::Call(frame ? TGdiOp::FrameRect : TGdiOp::FillRect,
                                           {rect->left, rect->top, rect->right, rect->bottom});
        // The record carries a description of the brush handle.
        call.Object = DescribeBrushHandle(brushHandle);
        rec.Put(std::move(call));
    }
    TDrawScope scope(*dc);
    RECT r;
    if (!scope.Ok() || !SurfaceRect(*dc, *rect, r))
        return TRUE;
    TBrushUse use;
    // Uses R2_COPYPEN regardless of the DC's raster operation.
    if (!PrepareBrush(*dc, scope.target, brush, R2_COPYPEN, use))
        return TRUE;
    if (frame)
        FrameSurfaceRect(scope, r, use.painter);
    else
        FillSurfaceRect(scope, r, use.painter);
    return TRUE;
}

}  // namespace

int FillRect(HDC h, const RECT* rect, HBRUSH brush)
{
    return BrushRect(h, rect, brush, false);
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush)
{
    return BrushRect(h, rect, brush, true);
}

BOOL InvertRect(HDC h, const RECT* rect)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::InvertRect, {rect->left, rect->top, rect->right, rect->bottom});
    TDrawScope scope(*dc);
    RECT r;
    if (!scope.Ok() || !SurfaceRect(*dc, *rect, r))
        return TRUE;
    // R2_NOT inverts each pixel, so the pen value of 0 is not used.
    FillSurfaceRect(scope, r, TPainter(scope.target, 0, R2_NOT));
    return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rect)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::DrawFocusRect, {rect->left, rect->top, rect->right, rect->bottom});
    TDrawScope scope(*dc);
    RECT r;
    if (!scope.Ok() || !SurfaceRect(*dc, *rect, r))
        return TRUE;
    // Every other pixel of the frame, on the device's checkerboard, inverted
    // by XOR with white.
    TPattern checker;
    // A 2 x 2 pattern, white on one diagonal, anchored at the DC origin. Because XOR is its own
    // inverse, drawing the same focus rectangle twice removes it.
    checker.width = checker.height = 2;
    const std::uint32_t white = ColorToPixel(scope.target, 0xFFFFFF);
    checker.pixels = {white, 0, 0, white};
    const TPainter painter(scope.target, &checker, dc->Origin.x, dc->Origin.y, R2_XORPEN);
    FrameSurfaceRect(scope, r, painter);
    return TRUE;
}

BOOL DrawFrameControl(HDC h, RECT* rect, UINT type, UINT state)
{
    TGdiDC* dc = DcOf(h);
    // Only button controls are handled; other types return FALSE.
    if (dc == nullptr || rect == nullptr || type != DFC_BUTTON)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::DrawFrameControl,
                {rect->left, rect->top, rect->right, rect->bottom, static_cast<LONG>(type), static_cast<LONG>(state)});
    TDrawScope scope(*dc);
    RECT r;
    if (!scope.Ok() || !SurfaceRect(*dc, *rect, r))
        return TRUE;
    if ((state & DFCS_BUTTONPUSH) != 0) {
        // Edges far outside the clip are brought in to just outside it: the
        // frame lines there never show, and the arithmetic stays in range.
        const pixman_box32_t& e = scope.clip.Extents();
        // Four pixels of margin keep the two-pixel frame wholly outside the clip whenever an edge
        // is moved.
        r = RECT{std::max(r.left, e.x1 - 4), std::max(r.top, e.y1 - 4), std::min(r.right, e.x2 + 4),
                 std::min(r.bottom, e.y2 + 4)};
        FillColor(scope, r, GetSysColor(COLOR_BTNFACE));
        RaisedFrame(scope, r, (state & DFCS_PUSHED) != 0);
        return TRUE;
    }
    // The 13 x 13 glyph is centred in the rectangle. For example, a rectangle spanning 0..20 puts
    // it at offset 3.
    const std::int64_t cx = r.left + (static_cast<std::int64_t>(r.right) - r.left - 13) / 2;
    const std::int64_t cy = r.top + (static_cast<std::int64_t>(r.bottom) - r.top - 13) / 2;
    constexpr std::int64_t far = std::int64_t{1} << 30;
    // Beyond ±2^30 the glyph cannot reach the surface. Skipping it keeps the int casts below in
    // range.
    if (cx < -far || cx > far || cy < -far || cy > far)
        return TRUE;  // nowhere near the surface
    const auto x = static_cast<int>(cx);
    const auto y = static_cast<int>(cy);
    if ((state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) != 0)
        DrawRadio(scope, x, y, state);
    else
        DrawCheckBox(scope, x, y, state);
    return TRUE;
}

// ===== 7. Pixels ===========================================================

COLORREF GetPixel(HDC h, int x, int y)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    TDrawScope scope(*dc);
    if (!scope.Ok())
        return CLR_INVALID;
    const POINT p = ToSurface(*dc, POINT{x, y});
    // A point outside the visible clip reads as CLR_INVALID.
    if (!scope.clip.Contains(p.x, p.y))
        return CLR_INVALID;
    return PixelToColor(scope.target, ReadPixel(scope.target, p.x, p.y));
}

namespace {

// Writes one pixel and returns the colour the pixel format actually stored. This may differ from
// the requested one when the format cannot hold it exactly.
COLORREF PutPixel(TGdiDC& dc, int x, int y, COLORREF color)
{
    TDrawScope scope(dc);
    if (!scope.Ok())
        return CLR_INVALID;
    const POINT p = ToSurface(dc, POINT{x, y});
    if (!scope.clip.Contains(p.x, p.y))
        return CLR_INVALID;
    const std::uint32_t value = ColorToPixel(scope.target, Resolve(color));
    WritePixel(scope.target, p.x, p.y, value);
    return PixelToColor(scope.target, value);
}

}  // namespace

COLORREF SetPixel(HDC h, int x, int y, COLORREF color)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return CLR_INVALID;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::SetPixel, {x, y, static_cast<LONG>(color)});
    return PutPixel(*dc, x, y, color);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::SetPixelV, {x, y, static_cast<LONG>(color)});
    // SetPixelV reports only success or failure, not the stored colour.
    return PutPixel(*dc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

// ===== 8. Paths ============================================================

namespace gdi {

namespace {

// Shifts each figure's points by (dx, dy) and converts them to the fill's fixed-point form, one
// contour per figure.
std::vector<std::vector<TFixPoint>> FigureContours(const std::vector<TFigure>& figures, double dx, double dy)
{
    std::vector<std::vector<TFixPoint>> contours;
    for (const TFigure& f : figures) {
        std::vector<TFixPoint> c;
        c.reserve(f.points.size());
        for (const TPointD& p : f.points)
            c.push_back(ToFix(p.x + dx, p.y + dy));
        contours.push_back(std::move(c));
    }
    return contours;
}

}  // namespace

void StrokeFigures(TGdiDC& dc, const std::vector<TFigure>& figures)
{
    TDrawScope scope(dc);
    if (!scope.Ok())
        return;
    TPenPaint pp = PreparePenPaint(scope);
    if (pp.pen.null)
        return;
    // One style serves all figures, so a cosmetic dash pattern continues from one figure into the
    // next.
    TLineStyle style = pp.pen.style;
    for (const TFigure& f : figures) {
        if (pp.pen.cosmetic) {
            std::vector<POINT> pts;
            for (const TPointD& p : f.points)
                pts.push_back(POINT{static_cast<LONG>(std::lround(p.x)) + dc.Origin.x,
                                    static_cast<LONG>(std::lround(p.y)) + dc.Origin.y});
            CosmeticPolyline(scope, pp, pts, f.closed, style);
            continue;
        }
        std::vector<TPointD> centres;
        for (const TPointD& p : f.points)
            centres.push_back(TPointD{p.x + dc.Origin.x + 0.5, p.y + dc.Origin.y + 0.5});
        std::vector<std::vector<TFixPoint>> contours;
        const TWindowD window = StrokeWindow(scope.clip, pp.pen.width);
        WideContours(pp.pen, centres, f.closed, dc.S.MiterLimit, contours, &window);
        FillWide(scope, pp, contours);
    }
}

void FillFigures(TGdiDC& dc, const std::vector<TFigure>& figures, int fillMode)
{
    TDrawScope scope(dc);
    if (!scope.Ok())
        return;
    TBrushUse brush;
    if (!PrepareBrush(dc, scope.target, nullptr, dc.S.Rop2, brush))
        return;
    TSpanSink sink(scope.clip, brush.painter);
    // The figures move to surface pixels by the DC origin and are filled under the given fill
    // mode.
    FillContours(FigureContours(figures, dc.Origin.x, dc.Origin.y), fillMode, scope.clip.Extents().y1,
                 scope.clip.Extents().y2, sink);
}

TRegionSet FiguresToSet(const std::vector<TFigure>& figures, int fillMode)
{
    double top = 0;
    double bottom = 0;
    bool any = false;
    for (const TFigure& f : figures)
        for (const TPointD& p : f.points) {
            // Tracks the lowest and highest y of all points; the first point seeds both.
            top = any ? std::min(top, p.y) : p.y;
            bottom = any ? std::max(bottom, p.y) : p.y;
            any = true;
        }
    // With no points the region is empty.
    if (!any)
        return TRegionSet();
    // Rows are clamped to ±2^20 (1048576), and one is added to the bottom so the last row is
    // included. No origin is applied, so the region stays in device pixels.
    constexpr double lim = 1 << 20;
    TSpanList list;
    FillContours(FigureContours(figures, 0, 0), fillMode, static_cast<int>(std::floor(std::max(top, -lim))),
                 static_cast<int>(std::ceil(std::min(bottom, lim))) + 1, list);
    return TRegionSet::FromSpans(list.spans);
}

void WidenFigures(const TGdiDC& dc, std::vector<TFigure>& figures)
{
    TPenUse pen = PreparePen(dc);
    if (pen.null)
        return;
    // A cosmetic pen is widened as an undashed one-pixel pen.
    if (pen.cosmetic) {
        pen.width = 1;
        pen.dashes.clear();
    }
    std::vector<std::vector<TFixPoint>> contours;
    for (const TFigure& f : figures) {
        std::vector<TPointD> centres;
        for (const TPointD& p : f.points)
            centres.push_back(TPointD{p.x + 0.5, p.y + 0.5});
        // Without a window every dash is kept, because a widened path is not limited to what
        // shows.
        WideContours(pen, centres, f.closed, dc.S.MiterLimit, contours);
    }
    std::vector<TFigure> widened;
    // Each outline contour becomes a closed figure, converted from fixed point by dividing by
    // kFixOne. The figures are replaced by these outlines.
    for (const auto& c : contours) {
        TFigure f;
        f.closed = true;
        for (const TFixPoint& p : c)
            f.points.push_back(TPointD{static_cast<double>(p.x) / kFixOne, static_cast<double>(p.y) / kFixOne});
        widened.push_back(std::move(f));
    }
    figures = std::move(widened);
}

}  // namespace gdi
