// Region objects: creation from shapes (by the rasteriser's pixel rules),
// combination, queries, and the region drawing calls.
#include <algorithm>

#include "platform/gdi/RecordHook.h"

using namespace gdi;

namespace {

// Region shapes are computed in full; keep them to a sane extent.
constexpr int kRegionLimit = 1 << 20;

// Clamps a coordinate to ±2^20 (1048576) so that shapes built from it stay bounded. For example,
// an ellipse right edge of 5000000 becomes 1048576.
int Lim(int v)
{
    return std::clamp(v, -kRegionLimit, kRegionLimit);
}

// Turns rasterised rows into a new heap region: every row part is emitted as spans, and FromSpans
// then merges them into banded boxes. The caller owns the returned handle.
HRGN FromRows(const TRows& rows)
{
    TSpanList spans;
    EmitRows(rows, TRowPart::All, spans);
    auto* r = new TGdiRegion();
    r->Set = TRegionSet::FromSpans(spans.spans);
    return r;
}

}  // namespace

// Reports no object data for regions, whatever buffer is passed.
int TGdiRegion::GetObjectData(int, void*) const
{
    return 0;
}

// Swapped corners are put in order, so (10, 20, 0, 5) gives [0, 10) x [5, 20). A zero width or
// height yields an empty region rather than a failure.
HRGN CreateRectRgn(int l, int t, int r, int b)
{
    auto* region = new TGdiRegion();
    region->Set = TRegionSet(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
    return region;
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    // A null rectangle yields a null handle instead of a region.
    return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    // Corners are put in order, then clamped with Lim, so reversed or huge coordinates still give
    // a bounded shape. w and h are passed on unclamped.
    const int x0 = Lim(std::min(l, r)), x1 = Lim(std::max(l, r));
    const int y0 = Lim(std::min(t, b)), y1 = Lim(std::max(t, b));
    return FromRows(RoundRectRows(x0, y0, x1, y1, w, h, y0, y1));
}

HRGN CreateEllipticRgn(int l, int t, int r, int b)
{
    // Corners are put in order and clamped exactly as in CreateRoundRectRgn before the ellipse
    // rows are built.
    const int x0 = Lim(std::min(l, r)), x1 = Lim(std::max(l, r));
    const int y0 = Lim(std::min(t, b)), y1 = Lim(std::max(t, b));
    return FromRows(EllipseRows(x0, y0, x1, y1, y0, y1));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect != nullptr ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode)
{
    // Bad arguments fail outright and create nothing. The points array must hold the sum of all
    // counts, since it is read one polygon after another.
    if (points == nullptr || counts == nullptr || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING))
        return nullptr;
    std::vector<std::vector<TFixPoint>> contours;
    std::size_t offset = 0;
    // top and bottom start inverted so that the first vertex sets both. They then track the
    // clamped vertical extent that FillContours scans.
    int top = kRegionLimit;
    int bottom = -kRegionLimit;
    for (int i = 0; i < polygons; ++i) {
        // A polygon with fewer than two points fails the whole call, even when earlier polygons
        // were valid.
        if (counts[i] < 2)
            return nullptr;
        std::vector<TFixPoint> c;
        for (int k = 0; k < counts[i]; ++k) {
            // offset is the sum of the earlier counts: with counts {3, 4}, the second polygon
            // reads points[3] to points[6].
            const POINT p = points[offset + static_cast<std::size_t>(k)];
            c.push_back(ToFixVertex(static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y)));
            top = std::min(top, Lim(p.y));
            bottom = std::max(bottom, Lim(p.y));
        }
        offset += static_cast<std::size_t>(counts[i]);
        contours.push_back(std::move(c));
    }
    TSpanList spans;
    // bottom + 1 makes the scan range end exclusive, so the row holding the lowest vertex is still
    // filled.
    FillContours(contours, fillMode, top, bottom + 1, spans);
    auto* r = new TGdiRegion();
    r->Set = TRegionSet::FromSpans(spans.spans);
    return r;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // A single polygon is passed as a one-element counts array pointing at count.
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b)
{
    TGdiRegion* rgn = RegionOf(region);
    if (rgn == nullptr)
        return FALSE;
    // Uses the same corner ordering as CreateRectRgn. The region's old contents are replaced, not
    // combined.
    rgn->Set = TRegionSet(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    TGdiRegion* d = RegionOf(destination);
    const TGdiRegion* a = RegionOf(source1);
    // RGN_COPY never looks at source2, so a null or invalid second handle is accepted for it.
    const TGdiRegion* b = mode == RGN_COPY ? nullptr : RegionOf(source2);
    if (d == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr))
        return RGN_ERROR;
    // The result is built in a copy and moved into the destination only at the end, so the
    // destination may be the same handle as either source. An unknown mode returns before the
    // destination changes.
    TRegionSet result = a->Set;
    switch (mode) {
    case RGN_AND: result.Intersect(b->Set); break;
    case RGN_OR: result.Unite(b->Set); break;
    case RGN_XOR: result.Xor(b->Set); break;
    case RGN_DIFF: result.Subtract(b->Set); break;
    case RGN_COPY: break;
    default: return RGN_ERROR;
    }
    d->Set = std::move(result);
    // Returns NULLREGION, SIMPLEREGION or COMPLEXREGION for the new contents.
    return d->Set.Complexity();
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    TGdiRegion* r = RegionOf(region);
    if (r == nullptr)
        return RGN_ERROR;
    r->Set.Translate(dx, dy);
    return r->Set.Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const TGdiRegion* r = RegionOf(region);
    return r != nullptr && r->Set.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    const TGdiRegion* r = RegionOf(region);
    if (r == nullptr || rect == nullptr)
        return FALSE;
    // The rectangle is put in order first, so one given with swapped corners is tested like its
    // ordered form.
    const RECT n{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                 std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    return r->Set.Overlaps(n) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box)
{
    const TGdiRegion* r = RegionOf(region);
    if (r == nullptr || box == nullptr)
        return RGN_ERROR;
    *box = r->Set.Box();
    // An empty region yields a (0, 0, 0, 0) box and NULLREGION.
    return r->Set.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    const TGdiRegion* ra = RegionOf(a);
    const TGdiRegion* rb = RegionOf(b);
    if (ra == nullptr || rb == nullptr)
        return FALSE;
    return ra->Set.Equals(rb->Set) ? TRUE : FALSE;
}

// ===== Drawing regions =====================================================

namespace {

// A logical region moved (and scaled) into surface pixels.
TRegionSet ToSurfaceSet(const TGdiDC& dc, const TRegionSet& logical)
{
    // With an identity scale, the set is only shifted by where logical (0, 0) lands. Otherwise
    // each box's corners go through ToDevice, which already includes that shift. Either way, the
    // DC origin then moves device pixels onto the surface.
    TRegionSet set = IsIdentityScale(dc.S) ? logical : logical.Mapped([&dc](int& x, int& y) {
        const POINT p = ToDevice(dc.S, POINT{x, y});
        x = p.x;
        y = p.y;
    });
    if (IsIdentityScale(dc.S)) {
        const POINT o = ToDevice(dc.S, POINT{0, 0});
        set.Translate(o.x, o.y);
    }
    set.Translate(dc.Origin.x, dc.Origin.y);
    return set;
}

void PaintRegion(TDrawScope& scope, const TRegionSet& set, const TPainter& painter)
{
    // Each region box is cut to the clip's vertical extent and sent row by row. Horizontal limits
    // are left to the span sink, which is given the clip.
    TSpanSink sink(scope.clip, painter);
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(set.Raw(), &n);
    for (int i = 0; i < n; ++i) {
        const int y0 = std::max(b[i].y1, scope.clip.Extents().y1);
        const int y1 = std::min(b[i].y2, scope.clip.Extents().y2);
        for (int y = y0; y < y1; ++y)
            sink.Span(y, b[i].x1, b[i].x2);
    }
}

BOOL FillWith(TGdiOp op, HDC h, HRGN region, TGdiBrush* brush, int rop2, bool frame, int fw, int fh)
{
    TGdiDC* dc = DcOf(h);
    const TGdiRegion* r = RegionOf(region);
    if (dc == nullptr || r == nullptr)
        return FALSE;
    // A recorder receives the call, with the region's logical rectangles and the brush
    // description, before any painting happens. The call is therefore recorded even when nothing
    // can be drawn. FrameRgn also records its width and height.
    if (dc->Recorder != nullptr) {
        TRecordScope rec(*dc);
        TGdiCall call = op == TGdiOp::FrameRgn ? TRecordScope::Call(op, {fw, fh}) : TRecordScope::Call(op);
        call.Region = r->Set.Rects();
        if (brush != nullptr)
            call.Object = DescribeObject(brush);
        rec.Put(std::move(call));
    }
    TDrawScope scope(*dc);
    // Having no drawable target is not an error: the call still reports success.
    if (!scope.Ok())
        return TRUE;
    TRegionSet set = ToSurfaceSet(*dc, r->Set);
    if (frame) {
        // The region less its interior: pixels whose neighbours fw to the
        // left and right and fh above and below are all in the region.
        TRegionSet inner = set;
        for (const POINT d : {POINT{fw, 0}, POINT{-fw, 0}, POINT{0, fh}, POINT{0, -fh}}) {
            TRegionSet moved = set;
            moved.Translate(d.x, d.y);
            inner.Intersect(moved);
        }
        set.Subtract(inner);
    }
    TBrushUse use;
    // R2_NOT inverts the target without a brush. Other modes go through PrepareBrush; if that
    // fails, nothing is painted but TRUE is still returned.
    if (rop2 == R2_NOT)
        use.painter = TPainter(scope.target, 0, R2_NOT);
    else if (!PrepareBrush(*dc, scope.target, brush, rop2, use))
        return TRUE;
    PaintRegion(scope, set, use.painter);
    return TRUE;
}

}  // namespace

BOOL FillRgn(HDC h, HRGN region, HBRUSH brush)
{
    // A brush that cannot be resolved fails before the DC or region is checked.
    TGdiBrush* b = ResolveBrush(brush);
    if (b == nullptr)
        return FALSE;
    return FillWith(TGdiOp::FillRgn, h, region, b, R2_COPYPEN, false, 0, 0);
}

BOOL FrameRgn(HDC h, HRGN region, HBRUSH brush, int width, int height)
{
    TGdiBrush* b = ResolveBrush(brush);
    // Zero or negative frame sizes fail.
    if (b == nullptr || width <= 0 || height <= 0)
        return FALSE;
    return FillWith(TGdiOp::FrameRgn, h, region, b, R2_COPYPEN, true, width, height);
}

BOOL PaintRgn(HDC h, HRGN region)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    // Passes no brush and uses the DC's current ROP2 mode.
    return FillWith(TGdiOp::PaintRgn, h, region, nullptr, dc->S.Rop2, false, 0, 0);
}

BOOL InvertRgn(HDC h, HRGN region)
{
    // Needs no brush, because FillWith paints R2_NOT without one.
    return FillWith(TGdiOp::InvertRgn, h, region, nullptr, R2_NOT, false, 0, 0);
}
