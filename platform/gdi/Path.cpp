// Paths: recording figures between BeginPath and EndPath, and using them to
// fill, stroke, clip or build a region. Figures keep device coordinates to
// 1/16 pixel; curves arrive flattened. The drawing itself is in Draw.cpp.
#include <algorithm>
#include <cmath>

#include "platform/gdi/RecordHook.h"

using namespace gdi;

namespace {

// Rounds each coordinate to the nearest multiple of 1/kFixOne, so points that should meet compare
// equal exactly. With 1/16-pixel steps, 10.03 becomes round(160.48) / 16 = 10.0.
TPointD Quantise(TPointD p)
{
    return TPointD{std::round(p.x * kFixOne) / kFixOne, std::round(p.y * kFixOne) / kFixOne};
}

// The DC with a finished path, or nullptr.
TGdiDC* ReadyPath(HDC h)
{
    // Only DCs whose path has passed EndPath get through, so the fill, stroke, clip and query
    // calls below all fail while a path is still being recorded.
    TGdiDC* dc = DcOf(h);
    return dc != nullptr && dc->Path.ready ? dc : nullptr;
}

// Records a path call on a valid DC.
void RecordPathCall(TGdiDC* dc, TGdiOp op, std::initializer_list<LONG> args = {})
{
    // A DC without a recorder skips recording entirely; a null DC is accepted so that callers such
    // as FlattenPath can record before checking.
    if (dc == nullptr || dc->Recorder == nullptr)
        return;
    TRecordScope rec(*dc);
    rec.Put(op, args);
}

}  // namespace

namespace gdi {

// Appends device-space points to the last figure, or starts a new figure. It returns false outside
// BeginPath/EndPath or for an empty point list, and then leaves the path unchanged.
bool PathAddPolyline(TGdiDC& dc, const std::vector<TPointD>& points, bool startFigure, bool close)
{
    TPath& path = dc.Path;
    if (!path.open || points.empty())
        return false;
    // A new figure is started when asked, when the previous figure was closed (figureOpen is
    // false), or when there is none yet.
    if (startFigure || !path.figureOpen || path.figures.empty()) {
        path.figures.emplace_back();
        for (const TPointD& p : points)
            path.figures.back().points.push_back(Quantise(p));
    } else {
        std::vector<TPointD>& fig = path.figures.back().points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPointD q = Quantise(points[i]);
            // Only the first point is checked for repeating the figure's end. For a figure ending
            // at (5,5), adding {(5,5),(9,5)} appends just (9,5).
            if (i == 0 && !fig.empty() && fig.back().x == q.x && fig.back().y == q.y)
                continue;
            fig.push_back(q);
        }
    }
    // After a close, the next call starts a fresh figure even when startFigure is false, because
    // figureOpen is false.
    path.figureOpen = !close;
    if (close)
        path.figures.back().closed = true;
    return true;
}

}  // namespace gdi

BOOL BeginPath(HDC h)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    RecordPathCall(dc, TGdiOp::BeginPath);
    // Any earlier path is discarded here, whether it was unfinished or finished and unused.
    dc->Path.Clear();
    dc->Path.open = true;
    // A figure starts at the current position.
    const TPointD p = ToDeviceD(dc->S, dc->S.Position.x, dc->S.Position.y);
    dc->Path.figures.emplace_back();
    // The seed point is removed by EndPath, or replaced by PathMoveTo, if nothing is drawn from
    // it.
    dc->Path.figures.back().points.push_back(Quantise(p));
    dc->Path.figureOpen = true;
    return TRUE;
}

BOOL EndPath(HDC h)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || !dc->Path.open)
        return FALSE;
    RecordPathCall(dc, TGdiOp::EndPath);
    dc->Path.open = false;
    dc->Path.ready = true;
    dc->Path.figureOpen = false;
    // Lone points (a MoveToEx with nothing after it) are not figures.
    auto& figs = dc->Path.figures;
    // Figures with fewer than two points are removed, including one that was closed.
    figs.erase(std::remove_if(figs.begin(), figs.end(), [](const TFigure& f) { return f.points.size() < 2; }),
               figs.end());
    return TRUE;
}

BOOL AbortPath(HDC h)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    RecordPathCall(dc, TGdiOp::AbortPath);
    // Succeeds even when no path exists, as long as the handle is a DC.
    dc->Path.Clear();
    return TRUE;
}

BOOL CloseFigure(HDC h)
{
    TGdiDC* dc = DcOf(h);
    // Fails when the last figure is already closed, so two CloseFigure calls in a row return TRUE
    // and then FALSE.
    if (dc == nullptr || !dc->Path.open || dc->Path.figures.empty() || !dc->Path.figureOpen)
        return FALSE;
    RecordPathCall(dc, TGdiOp::CloseFigure);
    dc->Path.figures.back().closed = true;
    dc->Path.figureOpen = false;
    return TRUE;
}

BOOL FillPath(HDC h)
{
    TGdiDC* dc = ReadyPath(h);
    if (dc == nullptr)
        return FALSE;
    RecordPathCall(dc, TGdiOp::FillPath);
    // After WidenPath the fill rule is WINDING whatever the DC's PolyFillMode.
    FillFigures(*dc, dc->Path.figures, dc->Path.widened ? WINDING : dc->S.PolyFillMode);
    dc->Path.Clear();
    return TRUE;
}

BOOL StrokePath(HDC h)
{
    TGdiDC* dc = ReadyPath(h);
    if (dc == nullptr)
        return FALSE;
    RecordPathCall(dc, TGdiOp::StrokePath);
    StrokeFigures(*dc, dc->Path.figures);
    dc->Path.Clear();
    return TRUE;
}

BOOL StrokeAndFillPath(HDC h)
{
    TGdiDC* dc = ReadyPath(h);
    if (dc == nullptr)
        return FALSE;
    RecordPathCall(dc, TGdiOp::StrokeAndFillPath);
    // Filling closes every figure; the stroke follows the figures as drawn.
    FillFigures(*dc, dc->Path.figures, dc->Path.widened ? WINDING : dc->S.PolyFillMode);
    // The stroke uses a copy in which every figure is marked closed, so open figures also get the
    // closing edge that the fill implied.
    std::vector<TFigure> closed = dc->Path.figures;
    for (TFigure& f : closed)
        f.closed = true;
    StrokeFigures(*dc, closed);
    dc->Path.Clear();
    return TRUE;
}

HRGN PathToRegion(HDC h)
{
    TGdiDC* dc = ReadyPath(h);
    if (dc == nullptr)
        return nullptr;
    // The call is recorded as AbortPath, because the path is discarded here instead of being
    // drawn.
    RecordPathCall(dc, TGdiOp::AbortPath);
    // The path is used up either way; one without figures makes no region.
    if (dc->Path.figures.empty()) {
        dc->Path.Clear();
        return nullptr;
    }
    // The caller owns the returned region; SelectClipPath deletes its region after use.
    auto* region = new TGdiRegion();
    region->Set = FiguresToSet(dc->Path.figures, dc->Path.widened ? WINDING : dc->S.PolyFillMode);
    dc->Path.Clear();
    return region;
}

BOOL SelectClipPath(HDC h, int mode)
{
    TGdiDC* dc = ReadyPath(h);
    // The mode is checked before anything is recorded or consumed, so a bad mode leaves the path
    // ready.
    if (dc == nullptr || mode < RGN_AND || mode > RGN_COPY)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::SelectClipPath, {mode});
    // The SelectClipPath call is already recorded when this consumes the path, so a path without
    // figures is recorded and still fails.
    HRGN region = PathToRegion(h);
    if (region == nullptr)
        return FALSE;
    const int result = ExtSelectClipRgn(h, region, mode);
    // The temporary region is deleted whether or not selecting it succeeded.
    DeleteObject(region);
    return result != RGN_ERROR ? TRUE : FALSE;
}

BOOL WidenPath(HDC h)
{
    TGdiDC* dc = ReadyPath(h);
    if (dc == nullptr)
        return FALSE;
    RecordPathCall(dc, TGdiOp::WidenPath);
    WidenFigures(*dc, dc->Path.figures);
    // The path stays ready after widening, so it can still be filled, stroked or queried; the flag
    // switches those fills to WINDING.
    dc->Path.widened = true;
    return TRUE;
}

BOOL FlattenPath(HDC h)
{
    // Curves are flattened as they are added.
    TGdiDC* dc = ReadyPath(h);
    // Recorded even when the DC is invalid or has no finished path; the result is TRUE only for a
    // ready path, which is left unchanged.
    RecordPathCall(dc, TGdiOp::FlattenPath);
    return dc != nullptr ? TRUE : FALSE;
}

// Returns the number of points, or -1 for no finished path, a negative count, null buffers or
// buffers shorter than the total. Points go from device back to logical coordinates. A closed
// triangle gives the types MOVETO, LINETO, LINETO|CLOSEFIGURE.
int GetPath(HDC h, POINT* points, BYTE* types, int count)
{
    const TGdiDC* dc = ReadyPath(h);
    if (dc == nullptr || count < 0)
        return -1;
    std::size_t total = 0;
    for (const TFigure& f : dc->Path.figures)
        total += f.points.size();
    if (count == 0)
        return static_cast<int>(std::min<std::size_t>(total, INT32_MAX));
    // A short buffer fails before any point is written.
    if (points == nullptr || types == nullptr || static_cast<std::size_t>(count) < total)
        return -1;
    std::size_t k = 0;
    for (const TFigure& f : dc->Path.figures)
        for (std::size_t i = 0; i < f.points.size(); ++i, ++k) {
            const POINT device{static_cast<LONG>(std::lround(f.points[i].x)),
                               static_cast<LONG>(std::lround(f.points[i].y))};
            points[k] = ToLogical(dc->S, device);
            types[k] = i == 0 ? PT_MOVETO : PT_LINETO;
            if (f.closed && i + 1 == f.points.size())
                types[k] |= PT_CLOSEFIGURE;
        }
    return static_cast<int>(total);
}

// ===== Hooks for the text engine ===========================================

bool IsPathOpen(HDC h)
{
    const TGdiDC* dc = DcOf(h);
    return dc != nullptr && dc->Path.open;
}

// The hooks take device coordinates, the same as the points stored in figures.
bool PathMoveTo(HDC h, double x, double y)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || !dc->Path.open)
        return false;
    // A MoveTo right after another replaces the lone point.
    if (dc->Path.figureOpen && !dc->Path.figures.empty() && dc->Path.figures.back().points.size() == 1)
        dc->Path.figures.pop_back();
    return PathAddPolyline(*dc, {TPointD{x, y}}, true, false);
}

bool PathLineTo(HDC h, double x, double y)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || !dc->Path.open)
        return false;
    return PathAddPolyline(*dc, {TPointD{x, y}}, false, false);
}

bool PathBezierTo(HDC h, double x1, double y1, double x2, double y2, double x3, double y3)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || !dc->Path.open)
        return false;
    TPointD from{x3, y3};
    // The curve starts at the end of the open figure. With no open figure it starts at its own end
    // point (x3, y3), and the flattened points open a new figure.
    if (dc->Path.figureOpen && !dc->Path.figures.empty() && !dc->Path.figures.back().points.empty())
        from = dc->Path.figures.back().points.back();
    std::vector<TPointD> pts;
    FlattenBezier(from, TPointD{x1, y1}, TPointD{x2, y2}, TPointD{x3, y3}, pts);
    return PathAddPolyline(*dc, pts, false, false);
}

bool PathCloseFigure(HDC h)
{
    // Shares CloseFigure's checks and recording.
    return CloseFigure(h) != FALSE;
}
