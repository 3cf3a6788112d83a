// The point marker of a series (see SeriesPointer.h).
#include "chart/engine/SeriesPointer.h"

#include <algorithm>
#include <array>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "chart/engine/Teeconst.h"

// The streamed names of the pointer styles, built once on the first call as a function-local
// static and returned by reference to every later caller.
const TTypeInfo& EnumTypeInfo(TSeriesPointerStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TSeriesPointerStyle",
                         {"psRectangle", "psCircle", "psTriangle", "psDownTriangle", "psCross", "psDiagCross", "psStar",
                          "psDiamond", "psSmallDot", "psNothing", "psLeftTriangle", "psRightTriangle", "psHexagon"});
    return info;
}

// With a series, the pointer takes the series' chart as its parent. The gradient and the shadow
// are bound to CanvasChanged, so any change to them reaches the pointer.
TSeriesPointer::TSeriesPointer(TChartSeries* series) : series_(series)
{
    if (series != nullptr) {
        SetParent(series->ParentChart());
    }
    const TNotifyEvent changed = TNotifyEvent::Bind<&TSeriesPointer::CanvasChanged>(this);
    gradient_ = std::make_unique<TTeeGradient>(changed);
    shadow_ = std::make_unique<TTeeShadow>(changed);
    // The shadow keeps its current colour and gets size 3. It starts hidden, so no shadow is drawn
    // until it is made visible.
    shadow_->InitValues(shadow_->Color(), 3);
    shadow_->SetVisible(false);
}

TSeriesPointer::~TSeriesPointer() = default;

// A property equal to its Default here is left out of the stream. For example, HorizSize 4 is not
// written. Brush, Pen, Gradient, Shadow and Visible have no default given.
void TSeriesPointer::Publish(TPublisher<TSeriesPointer>& p)
{
    p.Property("Brush", &TSeriesPointer::Brush, &TSeriesPointer::SetBrush);
    p.Property("Dark3D", &TSeriesPointer::Dark3D, &TSeriesPointer::SetDark3D).Default(true);
    p.Property("Draw3D", &TSeriesPointer::Draw3D, &TSeriesPointer::SetDraw3D).Default(true);
    p.Property("Gradient", &TSeriesPointer::Gradient, &TSeriesPointer::SetGradient);
    p.Property("HorizSize", &TSeriesPointer::HorizSize, &TSeriesPointer::SetHorizSize).Default(4);
    p.Property("InflateMargins", &TSeriesPointer::InflateMargins, &TSeriesPointer::SetInflateMargins).Default(true);
    p.Property("Pen", &TSeriesPointer::Pen, &TSeriesPointer::SetPen);
    p.Property("Shadow", &TSeriesPointer::Shadow, &TSeriesPointer::SetShadow);
    p.Property("Style", &TSeriesPointer::Style, &TSeriesPointer::SetStyle).Default(psRectangle);
    p.Property("Transparency", &TSeriesPointer::Transparency, &TSeriesPointer::SetTransparency).Default(0);
    p.Property("VertSize", &TSeriesPointer::VertSize, &TSeriesPointer::SetVertSize).Default(4);
    p.Property("Visible", &TSeriesPointer::Visible, &TSeriesPointer::SetVisible);
}

// The pointer's own fields are copied only when the source is a TSeriesPointer. They are written
// straight into the fields, so the size check in the setters is not applied. Gradient and shadow
// are copied into this pointer's own objects, which keep their change events. The inherited Assign
// runs for any source.
void TSeriesPointer::Assign(TPersistent* source)
{
    if (auto* pointer = dynamic_cast<TSeriesPointer*>(source)) {
        dark3D_ = pointer->dark3D_;
        draw3D_ = pointer->draw3D_;
        gradient_->Assign(pointer->gradient_.get());
        horizSize_ = pointer->horizSize_;
        inflateMargins_ = pointer->inflateMargins_;
        shadow_->Assign(pointer->shadow_.get());
        style_ = pointer->style_;
        transparency_ = pointer->transparency_;
        vertSize_ = pointer->vertSize_;
    }
    inherited::Assign(source);
}

// Sizes are half-extents: DrawPointer spans x - h .. x + h. With size 4 at x = 10, the flat
// rectangle covers 6 .. 14 and is drawn to 15. Values below 1 throw before anything is stored.
void TSeriesPointer::SetHorizSize(int value)
{
    if (value < 1) {
        throw ChartException(TeeMsg_CheckPointerSize);
    }
    Store(horizSize_, value);
}

void TSeriesPointer::SetVertSize(int value)
{
    if (value < 1) {
        throw ChartException(TeeMsg_CheckPointerSize);
    }
    Store(vertSize_, value);
}

// The horizontal size is set first, so a value below 1 throws there and neither size changes.
void TSeriesPointer::SetSize(int value)
{
    SetHorizSize(value);
    SetVertSize(value);
}

// The pointer's colour is its brush colour.
TColor TSeriesPointer::Color() const
{
    return Brush()->Color();
}

void TSeriesPointer::SetColor(TColor value)
{
    Brush()->SetColor(value);
}

// Without a series, all three depths are 0.
int TSeriesPointer::GetStartZ() const
{
    return series_ != nullptr ? series_->StartZ() : 0;
}

int TSeriesPointer::GetMiddleZ() const
{
    return series_ != nullptr ? series_->MiddleZ() : 0;
}

int TSeriesPointer::GetEndZ() const
{
    return series_ != nullptr ? series_->EndZ() : 0;
}

// Margins only grow, and only while the pointer is visible with InflateMargins on. For example,
// left 2 with horizSize 4 becomes 5, while left 8 stays 8.
void TSeriesPointer::CalcHorizMargins(int& left, int& right) const
{
    if (Visible() && inflateMargins_) {
        left = std::max(left, horizSize_ + 1);
        right = std::max(right, horizSize_ + 1);
    }
}

void TSeriesPointer::CalcVerticalMargins(int& top, int& bottom) const
{
    if (Visible() && inflateMargins_) {
        top = std::max(top, vertSize_ + 1);
        bottom = std::max(bottom, vertSize_ + 1);
    }
}

// A hidden pen clears the canvas pen. A pen of clTeeColor takes the point's colour. A brush of
// clTeeColor takes the point's colour when solid and the brush's back colour otherwise.
void TSeriesPointer::PrepareCanvas(TCanvas3D* canvas, TColor color)
{
    if (!Pen()->Visible()) {
        canvas->Pen()->SetStyle(psClear);
    } else if (Pen()->Color() == clTeeColor) {
        canvas->AssignVisiblePenColor(Pen(), color);
    } else {
        canvas->AssignVisiblePen(Pen());
    }
    TColor brushColor = Brush()->Color();
    if (brushColor == clTeeColor) {
        brushColor = Brush()->Style() != bsSolid ? Brush()->BackColor() : color;
    }
    canvas->AssignBrush(Brush(), brushColor, color);
}

// Prepares the chart canvas with the pointer's own brush colour. Without a chart, nothing happens.
void TSeriesPointer::Prepare()
{
    if (ParentChart() != nullptr) {
        PrepareCanvas(ParentChart()->Canvas(), Color());
    }
}

void TSeriesPointer::Draw(int x, int y)
{
    Draw(x, y, Brush()->Color(), style_);
}

// Nothing is drawn without a parent chart. The chart's View3D decides between the 3D and the flat
// canvas calls.
void TSeriesPointer::Draw(int x, int y, TColor color, TSeriesPointerStyle style)
{
    if (ParentChart() != nullptr) {
        DrawPointer(ParentChart()->Canvas(), ParentChart()->View3D(), x, y, horizSize_, vertSize_, color, style);
    }
}

namespace {

// Whether the panel shows an orthogonal 3D view.
bool Orthogonal(TCustomTeePanel* panel)
{
    return panel != nullptr && panel->View3DOptions()->Orthogonal();
}

// A hexagon with points at top and bottom, half-width h and half-height v. The slanted sides meet
// at v / 2, rounded down. For x = 10, y = 10, h = 4, v = 4 it gives (10,6) (14,8) (14,12) (10,14)
// (6,12) (6,8).
std::array<TPoint, 6> Hexagon(int x, int y, int h, int v)
{
    const int half = v / 2;
    return {TPoint{x, y - v}, TPoint{x + h, y - half}, TPoint{x + h, y + half},
            TPoint{x, y + v}, TPoint{x - h, y + half}, TPoint{x - h, y - half}};
}

}  // namespace

// Only rectangles, circles and hexagons cast a shadow. The shadow calls change the canvas brush
// and pen, so brush colour, brush style and pen style are saved and restored afterwards. The
// pointer itself is then drawn with the look PrepareCanvas gave.
void TSeriesPointer::DrawShadow(TCanvas3D* canvas, const TRect& r, int x, int y, int v, TSeriesPointerStyle style)
{
    if (style != psRectangle && style != psCircle && style != psHexagon) {
        return;
    }
    const TColor brushColor = canvas->Brush()->Color();
    const TBrushStyle brushStyle = canvas->Brush()->Style();
    const TPenStyle penStyle = canvas->Pen()->Style();
    if (style == psRectangle) {
        shadow_->Draw(canvas, r, GetStartZ(), 0);
    } else if (style == psCircle) {
        shadow_->DrawEllipse(canvas, r, GetStartZ());
    } else {
        // (r.right - r.left) / 2 gives back the half-width h of DrawPointer's rectangle.
        const auto points = Hexagon(x, y, (r.right - r.left) / 2, v);
        shadow_->Draw(canvas, points);
    }
    canvas->Brush()->SetColor(brushColor);
    canvas->Brush()->SetStyle(brushStyle);
    canvas->Pen()->SetStyle(penStyle);
}

void TSeriesPointer::DrawPointer(TCanvas3D* canvas, bool is3D, int x, int y, int h, int v, TColor color,
                                 TSeriesPointerStyle style)
{
    // The place and the sizes are limited to the largest pixel (streamed
    // sizes and stored places may hold anything), so no sum below overflows.
    x = TeeClampPixel(x);
    y = TeeClampPixel(y);
    h = TeeClampPixel(h);
    v = TeeClampPixel(v);
    const TRect r{x - h, y - v, x + h, y + v};
    // The shadow is drawn before the shape, so it lies beneath it.
    if (shadow_->Visible() && shadow_->Size() != 0) {
        DrawShadow(canvas, r, x, y, v, style);
    }
    const int z0 = GetStartZ();
    const int z1 = GetEndZ();
    TTeeBlend* blend = nullptr;
    // The blend area is the rectangle plus one pixel on the right and bottom. In 3D it is
    // projected at the front depth. For a solid shape in an orthogonal view, it also reaches right
    // and up by the depth so the side faces are blended too. For example, z0 = 0 and z1 = 10 add
    // 10 to the right and take 10 off the top.
    if (transparency_ > 0) {
        TRect area{r.left, r.top, r.right + 1, r.bottom + 1};
        if (is3D) {
            area = canvas->CalcRect3D(area, z0);
            if (draw3D_ && Orthogonal(ParentChart())) {
                area.right += z1 - z0;
                area.top -= z1 - z0;
            }
        }
        blend = canvas->BeginBlending(area, transparency_);
    }
    // Cube, sphere and pyramid are drawn only in a 3D view with Draw3D on. Every other case draws
    // flat at the front depth z0.
    const bool solid = is3D && draw3D_;
    auto polygon = [&](std::span<const TPoint> points) {
        if (is3D) {
            canvas->PolygonWithZ(points, z0);
        } else {
            canvas->Polygon(points);
        }
    };
    auto line = [&](int ax, int ay, int bx, int by) {
        if (is3D) {
            canvas->LineWithZ(ax, ay, bx, by, z0);
        } else {
            canvas->Line(ax, ay, bx, by);
        }
    };
    // The horizontal and vertical lines run one pixel past the rectangle's right and bottom edges.
    auto cross = [&] {
        line(x, r.top, x, r.bottom + 1);
        line(r.left, y, r.right + 1, y);
    };
    auto diagonals = [&] {
        line(r.left, r.top, r.right + 1, r.bottom + 1);
        line(r.left, r.bottom, r.right + 1, r.top - 1);
    };
    switch (style) {
    case psRectangle:
        if (solid) {
            canvas->Cube(r.left, r.right, r.top, r.bottom, z0, z1, dark3D_);
        } else if (is3D) {
            canvas->RectangleWithZ(r, z0);
        } else {
            canvas->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
        }
        break;
    case psCircle:
        if (solid) {
            canvas->Sphere(x, y, GetMiddleZ(), h);
        } else if (is3D) {
            canvas->EllipseWithZ(r, z0);
        } else {
            canvas->Ellipse(r);
        }
        break;
    case psTriangle:
    case psDownTriangle: {
        // psTriangle has its base at y + v and its apex at y - v, so it points up. psDownTriangle
        // negates dv, and the solid pyramid gets the rectangle with top and bottom swapped.
        const int dv = style == psTriangle ? v : -v;
        if (solid) {
            const TRect pr = style == psTriangle ? r : TRect{r.left, r.bottom, r.right, r.top};
            canvas->Pyramid(true, pr.left, pr.top, pr.right, pr.bottom, z0, z1, dark3D_);
        } else {
            const TPoint points[3] = {{r.left, y + dv}, {r.right, y + dv}, {x, y - dv}};
            polygon(points);
        }
        break;
    }
    case psCross: cross(); break;
    case psDiagCross: diagonals(); break;
    case psStar:
        cross();
        diagonals();
        break;
    case psDiamond: {
        const TPoint points[4] = {{r.left, y}, {x, r.top}, {r.right, y}, {x, r.bottom}};
        polygon(points);
        break;
    }
    // The small dot is one pixel in the canvas brush colour, whatever the sizes.
    case psSmallDot:
        if (is3D) {
            canvas->SetPixel3D(x, y, GetMiddleZ(), canvas->Brush()->Color());
        } else {
            canvas->SetPixel(x, y, canvas->Brush()->Color());
        }
        break;
    case psNothing: break;
    case psLeftTriangle: {
        const TPoint points[3] = {{r.left, y}, {r.right, r.bottom}, {r.right, r.top}};
        polygon(points);
        break;
    }
    case psRightTriangle: {
        const TPoint points[3] = {{r.right, y}, {r.left, r.bottom}, {r.left, r.top}};
        polygon(points);
        break;
    }
    case psHexagon: {
        const auto points = Hexagon(x, y, h, v);
        polygon(points);
        break;
    }
    }
    // The gradient is painted over the shape and before EndBlending, so it shares the pointer's
    // transparency.
    if (gradient_->Visible()) {
        DrawGradient(canvas, is3D, r, x, y, v, color, style);
    }
    if (blend != nullptr) {
        canvas->EndBlending(blend);
    }
}

void TSeriesPointer::DrawGradient(TCanvas3D* canvas, bool is3D, TRect r, int x, int y, int v, TColor color,
                                  TSeriesPointerStyle style)
{
    // The left and top edges move in by the pen width, so the gradient does not paint over the
    // outline there.
    const int penWidth = Pen()->Visible() ? Pen()->Width() : 0;
    r.left += penWidth;
    r.top += penWidth;
    // Unless KeepGradientEndColor is set, the gradient's end colour becomes the point's colour.
    // Repainting is switched off around that change and then restored to its earlier state, so
    // setting the colour does not cause a repaint.
    if (!KeepGradientEndColor) {
        TCustomTeePanel* panel = ParentChart();
        const bool saved = panel != nullptr ? panel->RepaintEnabled : false;
        if (panel != nullptr) {
            panel->RepaintEnabled = false;
        }
        gradient_->SetEndColor(color);
        if (panel != nullptr) {
            panel->RepaintEnabled = saved;
        }
    }
    const int z0 = GetStartZ();
    // In a non-orthogonal 3D view a rectangle projects to a general quadrilateral. Each corner is
    // therefore projected on its own, after the right and bottom also move in by the pen width.
    if (is3D && !Orthogonal(ParentChart()) && style == psRectangle) {
        r.right -= penWidth;
        r.bottom -= penWidth;
        const TPoint corners[4] = {
            canvas->Calculate3DPosition(r.left, r.top, z0), canvas->Calculate3DPosition(r.right, r.top, z0),
            canvas->Calculate3DPosition(r.right, r.bottom, z0), canvas->Calculate3DPosition(r.left, r.bottom, z0)};
        gradient_->Draw(static_cast<TTeeCanvas*>(canvas), corners);
        return;
    }
    if (is3D) {
        r = canvas->CalcRect3D(r, z0);
    }
    // Clips to the polygon, fills the given rectangle with the gradient, then removes the clip.
    auto clipped = [&](std::span<const TPoint> points, const TRect& into) {
        canvas->ClipPolygon(points);
        gradient_->Draw(canvas, into);
        canvas->UnClipRectangle();
    };
    switch (style) {
    case psRectangle:
        canvas->ClipRectangle(r);
        gradient_->Draw(canvas, r);
        canvas->UnClipRectangle();
        break;
    case psCircle:
        canvas->ClipEllipse(r);
        gradient_->Draw(canvas, r);
        canvas->UnClipRectangle();
        break;
    // Triangles get a gradient only when Draw3D is off, whatever the view.
    case psTriangle:
    case psDownTriangle:
        if (!draw3D_) {
            const int dv = style == psTriangle ? v : -v;
            const TPoint points[3] = {{r.left, y + dv}, {r.right, y + dv}, {x, y - dv}};
            clipped(points, PolygonBounds(points));
        }
        break;
    case psLeftTriangle: {
        const TPoint points[3] = {{r.left, y}, {r.right, r.bottom}, {r.right, r.top}};
        clipped(points, PolygonBounds(points));
        break;
    }
    case psRightTriangle: {
        const TPoint points[3] = {{r.right, y}, {r.left, r.bottom}, {r.left, r.top}};
        clipped(points, PolygonBounds(points));
        break;
    }
    // The diamond goes straight to the gradient's polygon drawing, without a clip.
    case psDiamond: {
        TPointArray points = {{r.left, y}, {x, r.top}, {r.right, y}, {x, r.bottom}};
        gradient_->Draw(canvas, points, 0, false);
        break;
    }
    // The hexagon is clipped and filled within the whole rectangle r.
    case psHexagon: {
        const auto points = Hexagon(x, y, (r.right - r.left) / 2, v);
        clipped(points, r);
        break;
    }
    // Crosses, stars, dots and psNothing get no gradient.
    default: break;
    }
}
