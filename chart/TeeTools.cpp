// The chart tools of the chart control: seventeen tool classes and the shapes
// and collections they own, each tool in its own numbered section below.
//
// Contents
//   1. Grid band tool (bands between an axis' ticks)
//   2. Series tools' shared rules (visible range, XOR back colour, depths)
//   3. Cursor
//   4. Drag marks
//   5. Nearest point
//   6. Marks tip
//   7. Axis arrows
//   8. Colour line
//   9. Colour band
//  10. Axis scroll
//  11. Clip series
//  12. Chart image
//  13. Rotate
//  14. Text shape (the annotation's box)
//  15. Annotation
//  16. Rectangle tool
//  17. Draw line
//  18. Series animation
//  19. Full screen
//  20. The unit's start-up (the tools registered in their order)
#include "chart/TeeTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "chart/Chart.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/Teeconst.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numeric.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"

// ===== 1. Grid band tool ========================================================

TGridBandBrush::TGridBandBrush(const TNotifyEvent& onChange) : TChartBrush(onChange)
{
    // The gradient is given the same change event as the brush, so editing either one reaches the
    // same handler that the owner passed in.
    gradient_ = std::make_unique<TTeeGradient>(onChange);
}

TGridBandBrush::~TGridBandBrush() = default;

void TGridBandBrush::Publish(TPublisher<TGridBandBrush>& p)
{
    p.Property("Gradient", &TGridBandBrush::Gradient, &TGridBandBrush::SetGradient);
    // A transparency of zero is what DrawBand treats as "no blending": it sets no blend rectangle
    // and calls no DoBlend for such a band.
    p.Property("Transparency", &TGridBandBrush::Transparency, &TGridBandBrush::SetTransparency).Default(0);
}

// Only a grid band brush source has its gradient and transparency copied here. Any source, band
// brush or not, is then passed on to the base brush for the common brush settings.
void TGridBandBrush::Assign(TPersistent* source)
{
    if (auto* band = dynamic_cast<TGridBandBrush*>(source)) {
        gradient_->Assign(band->gradient_.get());
        transparency_ = band->transparency_;
    }
    inherited::Assign(source);
}

void TGridBandBrush::SetTransparency(TTeeTransparency value)
{
    if (transparency_ != value) {
        transparency_ = value;
        Changed();
    }
}

TGridBandTool::TGridBandTool(TComponent* owner) : TTeeCustomToolAxis(owner)
{
    // Both band brushes report their changes to CanvasChanged, so an edit to either band, or to
    // its gradient, goes through the tool's own change handling.
    const auto changed = TNotifyEvent::Bind<&TGridBandTool::CanvasChanged>(this);
    band1_ = std::make_unique<TGridBandBrush>(changed);
    band2_ = std::make_unique<TGridBandBrush>(changed);
    // Only the second band's colour is set here. The first band keeps the colour that TChartBrush
    // starts with, and the two bands alternate between these colours in DrawGrids.
    band2_->SetColor(clWhite);
}

TGridBandTool::~TGridBandTool()
{
    // The axis' OnDrawGrids still points at this tool. Without clearing it, the next grid drawing
    // of that axis would call DrawGrids on a freed object.
    RemoveHook();
}

void TGridBandTool::Publish(TPublisher<TGridBandTool>& p)
{
    p.Property("Band1", &TGridBandTool::Band1, &TGridBandTool::SetBand1);
    p.Property("Band2", &TGridBandTool::Band2, &TGridBandTool::SetBand2);
}

std::string TGridBandTool::ClassDescription()
{
    return TeeMsg_GridBandTool;
}

std::string TGridBandTool::ClassLongDescription()
{
    return TeeMsg_GridBandDesc;
}

void TGridBandTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TGridBandTool*>(source)) {
        band1_->Assign(tool->band1_.get());
        band2_->Assign(tool->band2_.get());
    }
    inherited::Assign(source);
}

// The axis' OnDrawGrids is cleared whatever it holds at that moment, so a handler that another
// party placed there after SetAxis is cleared as well.
void TGridBandTool::RemoveHook()
{
    if (Axis() != nullptr) {
        Axis()->OnDrawGrids = {};
    }
}

void TGridBandTool::SetAxis(TChartAxis* axis)
{
    // RemoveHook must run before the base SetAxis, while Axis() still returns the old axis. In the
    // other order the old axis would keep its hook and the new one would be cleared.
    RemoveHook();
    inherited::SetAxis(axis);
    if (Axis() != nullptr) {
        // From here on the axis calls DrawGrids each time it draws its grid lines, which is the
        // only place the bands are painted.
        Axis()->OnDrawGrids = decltype(Axis()->OnDrawGrids)::Bind<&TGridBandTool::DrawGrids>(this);
    }
}

TColor TGridBandTool::BandBackColor(TGridBandBrush* band) const
{
    // A back colour of clNone means "take the chart's back wall colour", but only when the parent
    // is a full TCustomChart. On other panels clNone is returned unchanged.
    if (band->BackColor() == clNone) {
        if (auto* chart = dynamic_cast<TCustomChart*>(ParentChart())) {
            return chart->BackWall()->Color();
        }
    }
    return band->BackColor();
}

// a and b are pixel positions along the axis, and from and to are the positions across it.
// Example: a horizontal axis with a=300, b=200, from=21 and to=380 is swapped to 200..300, giving
// TRect{200,21,300,380}.
void TGridBandTool::DrawBand(TTeeBlend* blend, TGridBandBrush* band, int a, int b, int from, int to)
{
    // A clear band paints nothing and blends nothing. The caller still toggles to the other band
    // afterwards, so the alternation is kept.
    if (band->Style() == bsClear) {
        return;
    }
    if (a > b) {
        std::swap(a, b);
    }
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    const bool horizontal = Axis()->Horizontal();
    // For a vertical axis the bottom is b+1, so the row at the second tick belongs to the band as
    // well; a horizontal band ends at b.
    const TRect r = horizontal ? TRect{a, from, b, to} : TRect{from, a, to, b + 1};
    const bool is3D = chart->View3D();
    if (band->Transparency() != 0) {
        // The blend area has to be set before painting, because DoBlend below mixes exactly that
        // rectangle. In 3D the rectangle is first projected to its screen area at the chart's
        // depth.
        blend->SetRectangle(is3D ? canvas->CalcRect3D(r, chart->Width3D) : r);
    }
    if (!band->Gradient()->Visible()) {
        canvas->AssignBrushColor(band, band->Color(), BandBackColor(band));
        canvas->Pen()->SetStyle(psClear);
        if (is3D) {
            canvas->RectangleWithZ(r, chart->Width3D);
        } else {
            // Without a pen, the 2D rectangle is widened by one pixel on the right so that
            // adjacent vertical bands meet with no gap.
            canvas->Rectangle(TRect{r.left, r.top, r.right + 1, r.bottom});
        }
    } else if (is3D) {
        band->Gradient()->Draw(canvas, canvas->CalcRect3D(r, chart->Width3D));
    } else {
        // The 2D gradient stops one pixel above r.bottom, while the plain-colour rectangle above
        // uses the full height.
        band->Gradient()->Draw(canvas, TRect{r.left, r.top, r.right, r.bottom - 1});
    }
    if (band->Transparency() != 0) {
        blend->DoBlend(band->Transparency());
    }
}

// DrawGrids is called by the axis while it draws its grid. It paints one band from the axis end to
// the first tick and one band between each pair of ticks, then one from the last tick to the other
// end, alternating Band1 and Band2.
void TGridBandTool::DrawGrids(TChartAxis* sender)
{
    const std::vector<int>& ticks = sender->TickPositions();
    // At least two tick positions are needed to form a band. An inactive tool or one without a
    // chart paints nothing.
    if (!Active() || ticks.size() < 2 || ParentChart() == nullptr) {
        return;
    }
    if (band1_->Style() == bsClear && band2_->Style() == bsClear) {
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    // The blend object is created once with an empty rectangle and zero transparency; DrawBand
    // sets the real rectangle for each band. The unique_ptr frees it when DrawGrids returns.
    std::unique_ptr<TTeeBlend> blend(canvas->BeginBlending(TRect{}, 0));
    canvas->Pen()->SetStyle(psClear);
    TGridBandBrush* band = band1_.get();
    // toggle swaps the current band between band1 and band2, so consecutive intervals use the two
    // brushes in turn.
    const auto toggle = [&] { band = band == band1_.get() ? band2_.get() : band1_.get(); };
    const bool horizontal = sender->Horizontal();
    int from = BandStart;
    int to = BandEnd;
    // When BandStart and BandEnd are both zero, the bands span the chart area across the axis. A
    // horizontal axis gets top+1..bottom and a vertical one gets left+1..right.
    if (from == 0 && to == 0) {
        const TRect& area = chart->ChartArea;
        from = horizontal ? area.top + 1 : area.left + 1;
        to = horizontal ? area.bottom : area.right;
    }
    const int first = ticks.front();
    const int last = ticks.back();
    // For a horizontal axis the first tick is compared with the end pixel, for a vertical axis
    // with the start pixel. The leading band runs from one pixel inside that end up to the first
    // tick, and only if there is room.
    if (horizontal) {
        if (sender->EndPixel() > first) {
            DrawBand(blend.get(), band, sender->EndPixel() - 1, first, from, to);
        }
    } else if (sender->StartPixel() < first) {
        DrawBand(blend.get(), band, sender->StartPixel() + 1, first, from, to);
    }
    // The toggle happens even when the leading band was not drawn, so the first interval between
    // ticks always gets band2.
    toggle();
    // With exactly two ticks only the leading band is painted: both the loop over tick pairs and
    // the trailing band need a third tick.
    if (ticks.size() >= 3) {
        for (std::size_t t = 1; t < ticks.size(); ++t) {
            // Example with ticks {400,300,200}: the band from 400 to 300 uses band2 and the band
            // from 300 to 200 uses band1, each swapped to ascending order inside DrawBand.
            DrawBand(blend.get(), band, ticks[t - 1], ticks[t], from, to);
            toggle();
        }
        // The trailing band closes the gap between the last tick and the opposite axis end from
        // the leading band: StartPixel for a horizontal axis, EndPixel for a vertical one.
        if (horizontal) {
            if (last > sender->StartPixel()) {
                DrawBand(blend.get(), band, last, sender->StartPixel(), from, to);
            }
        } else if (last < sender->EndPixel()) {
            DrawBand(blend.get(), band, last, sender->EndPixel(), from, to);
        }
    }
}

// ===== 2. Series tools' shared rules =============================================

namespace {

// The first and last visible point of a series, kept within its points;
// false when there is nothing to search.
bool VisibleRange(TChartSeries* series, int& first, int& last)
{
    // The range is clamped to the series' points. The first index is never below 0, and a last
    // index that is negative or past the end becomes Count-1. Example: Count 10 and LastValueIndex
    // -1 give first 0 and last 9.
    const int count = series->Count();
    first = std::max(series->FirstValueIndex(), 0);
    last = series->LastValueIndex();
    if (last < 0 || last >= count) {
        last = count - 1;
    }
    // An empty series gives false, so callers loop over no points at all.
    return count >= 1 && first <= count && last <= count;
}

// The colour XOR drawing works against: the chart's, the button face for
// the default colour.
COLORREF ChartBackRGB(TCustomAxisPanel* chart)
{
    // The default colour clTeeColor has no fixed RGB value of its own, so the button face colour
    // is converted in its place before the XOR arithmetic uses it.
    const TColor color = chart->Color();
    return ColorToRGB(color == clTeeColor ? clBtnFace : color);
}

// The series' depth values, none when it has no list named "Z".
TChartValueList* ZValues(TChartSeries* series)
{
    // A name lookup that returns the Y list itself is read as "no depth list". Callers then use
    // the series' StartZ or the chart area check instead of a per-point depth.
    TChartValueList* list = series->GetYValueList("Z");
    return list == series->YValues() ? nullptr : list;
}

}  // namespace

// ===== 3. Cursor ==================================================================

const TTypeInfo& EnumTypeInfo(TCursorToolStyle)
{
    // The type info is built once, on the first call, as a function-local static. The names are
    // listed in the enum's order so that stream names map to the enum values.
    static const TTypeInfo info =
        MakeEnumTypeInfo("TCursorToolStyle", {"cssHorizontal", "cssVertical", "cssBoth", "cssScope", "cssScopeOnly"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TScopeCursorStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TScopeCursorStyle", {"scsRectangle", "scsCircle", "scsDiamond", "scsEmpty", "scsCamera"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TSnapStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TSnapStyle", {"ssDefault", "ssHorizontal", "ssVertical"});
    return info;
}

// The cursor's properties are registered with their defaults in name order. PublishSeries places
// Series between Pen and ScopeSize.
void TCursorTool::Publish(TPublisher<TCursorTool>& p)
{
    p.Property("ClickTolerance", &TCursorTool::ClickTolerance, &TCursorTool::SetClickTolerance).Default(3);
    p.Property("FollowMouse", &TCursorTool::FollowMouse, &TCursorTool::SetFollowMouse).Default(false);
    p.Property("HorizSize", &TCursorTool::HorizSize, &TCursorTool::SetHorizSize).Default(0);
    p.Property("Pen", &TCursorTool::Pen, &TCursorTool::SetPen);
    PublishSeries(p);
    p.Property("ScopeSize", &TCursorTool::ScopeSize, &TCursorTool::SetScopeSize).Default(4);
    p.Property("ScopeStyle", &TCursorTool::ScopeStyle, &TCursorTool::SetScopeStyle).Default(scsRectangle);
    p.Property("Snap", &TCursorTool::Snap, &TCursorTool::SetSnap).Default(false);
    p.Property("SnapStyle", &TCursorTool::SnapStyle, &TCursorTool::SetSnapStyle).Default(TSnapStyle::ssDefault);
    p.Property("Style", &TCursorTool::Style, &TCursorTool::SetStyle).Default(cssBoth);
    p.Property("UseSeriesZ", &TCursorTool::UseSeriesZ, &TCursorTool::SetUseSeriesZ).Default(false);
    p.Property("VertSize", &TCursorTool::VertSize, &TCursorTool::SetVertSize).Default(0);
}

// Only the settings and the two values are copied. The pixel positions x_ and y_, the drag state
// and the last snapped index stay those of this tool until they are next recomputed.
void TCursorTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TCursorTool*>(source)) {
        useChartRect_ = tool->useChartRect_;
        xValue_ = tool->xValue_;
        yValue_ = tool->yValue_;
        clickTolerance_ = tool->clickTolerance_;
        followMouse_ = tool->followMouse_;
        horizSize_ = tool->horizSize_;
        scopeSize_ = tool->scopeSize_;
        scopeStyle_ = tool->scopeStyle_;
        snap_ = tool->snap_;
        snapStyle_ = tool->snapStyle_;
        style_ = tool->style_;
        useSeriesZ_ = tool->useSeriesZ_;
        vertSize_ = tool->vertSize_;
    }
    inherited::Assign(source);
}

void TCursorTool::SetParentChart(TCustomAxisPanel* chart)
{
    inherited::SetParentChart(chart);
    // The repaint lets the new chart's next AfterDraw event draw the cursor through
    // CalcScreenPositions and RedrawCursor.
    Repaint();
}

void TCursorTool::SetSeries(TChartSeries* series)
{
    inherited::SetSeries(series);
    // Resetting the last snapped index makes the next mouse move report OnSnapChange for the new
    // series, even if it snaps to the same index as before.
    oldSnap_ = -1;
    // While the form is loading, other properties such as Snap or the values may not be read yet,
    // so snapping is left until later.
    if (Series() != nullptr && !ComponentState().Contains(csLoading)) {
        (void)SnapToPoint();
        Repaint();
    }
}

void TCursorTool::SetScopeStyle(TScopeCursorStyle value)
{
    if (scopeStyle_ != value) {
        scopeStyle_ = value;
        Repaint();
    }
}

void TCursorTool::SetStyle(TCursorToolStyle value)
{
    if (style_ != value) {
        style_ = value;
        (void)SnapToPoint();
        Repaint();
    }
}

void TCursorTool::SetXValue(double value)
{
    if (xValue_ != value) {
        xValue_ = value;
        // A value set from code clears the last snapped index, so the next mouse move that snaps
        // fires OnSnapChange again.
        oldSnap_ = -1;
        DoChange();
    }
}

void TCursorTool::SetYValue(double value)
{
    if (yValue_ != value) {
        yValue_ = value;
        oldSnap_ = -1;
        DoChange();
    }
}

void TCursorTool::DoChange()
{
    // A value set in code is the cursor's place from now on, also before the
    // first frame (the middle of the axes is only for a cursor never placed).
    TChartAxis* horizontal = GetHorizAxis();
    TChartAxis* vertical = GetVertAxis();
    if (horizontal != nullptr && vertical != nullptr) {
        x_ = horizontal->CalcPosValue(xValue_);
        y_ = vertical->CalcPosValue(yValue_);
    }
    // The index -1 tells OnChange handlers that the values were set directly and not snapped to a
    // point.
    Changed(-1);
    Repaint();
}

void TCursorTool::Changed(int valueIndex)
{
    if (OnChange.Assigned()) {
        // Handlers receive both the pixel position (x_, y_) and the axis values, together with the
        // series and the snapped point index, or -1.
        OnChange(this, x_, y_, xValue_, yValue_, Series(), valueIndex);
    }
}

int TCursorTool::Z() const
{
    // The depth is the series' StartZ only when UseSeriesZ is set and a series is attached. In
    // every other case the cursor is drawn and hit-tested at depth 0.
    return useSeriesZ_ && Series() != nullptr ? Series()->StartZ() : 0;
}

TRect TCursorTool::GetAxisRect()
{
    // The sides that no axis supplies stay 0. With only a horizontal axis, for example, the
    // rectangle's top and bottom are both 0.
    TRect r{0, 0, 0, 0};
    if (useChartRect_) {
        if (ParentChart() != nullptr) {
            r = ParentChart()->ChartArea;
        }
        // The chart-area rectangle is returned before OnGetAxisRect, so that handler can adjust
        // only the rectangle built from the axes.
        return r;
    }
    if (TChartAxis* horizontal = GetHorizAxis()) {
        // Example: a horizontal axis over pixels 40..600 and a vertical one over 20..380 give the
        // rectangle {40,20,600,380}.
        r.left = horizontal->StartPixel();
        r.right = horizontal->EndPixel();
    }
    if (TChartAxis* vertical = GetVertAxis()) {
        r.top = vertical->StartPixel();
        r.bottom = vertical->EndPixel();
    }
    if (OnGetAxisRect.Assigned()) {
        OnGetAxisRect(this, r);
    }
    return r;
}

TRect TCursorTool::MouseRectangle(int x, int y, bool inflate)
{
    // In 64 bits, saturated: the sizes may come from a form stream.
    TRect r = GetAxisRect();
    // With inflate set, a non-zero HorizSize replaces the left and right sides by a span around x.
    // Example: x=200 and HorizSize 30 give left 170 and right 230. A zero size keeps the full axis
    // extent.
    if (inflate) {
        if (horizSize_ != 0) {
            r.left = SaturateToInt32(std::int64_t{x} - horizSize_);
            r.right = SaturateToInt32(std::int64_t{x} + horizSize_);
        }
        if (vertSize_ != 0) {
            r.top = SaturateToInt32(std::int64_t{y} - vertSize_);
            r.bottom = SaturateToInt32(std::int64_t{y} + vertSize_);
        }
    }
    return r;
}

bool TCursorTool::InMouseRectangle(int x, int y, bool inflate)
{
    if (useSeriesZ_ && ParentChart() != nullptr) {
        // With UseSeriesZ the mouse point is first projected back from the series' depth onto the
        // 2D plane, so that the test compares it with the cursor as drawn.
        ParentChart()->Canvas()->Calculate2DPosition(x, y, Z());
    }
    return PointInRect(MouseRectangle(x, y, inflate), x, y);
}

// The nearest point is found by comparing axis values, not pixels, over the visible range.
// Example: cursor at (5,10) and point at (6,13): the default snap style with cssBoth gives
// sqrt(1+9)≈3.16, and with cssHorizontal gives 3.
int TCursorTool::NearestPoint(TCursorToolStyle style, double& difference)
{
    // A difference of -1 marks "no candidate yet", and it is also what a caller gets back when
    // there was nothing to search.
    difference = -1;
    int result = -1;
    TChartSeries* series = Series();
    int first = 0;
    int last = 0;
    if (series == nullptr || !VisibleRange(series, first, last)) {
        return result;
    }
    for (int i = first; i <= last; ++i) {
        const double dx = std::fabs(xValue_ - series->XValues()->Value(i));
        const double dy = std::fabs(yValue_ - series->YValues()->Value(i));
        double d = 0;
        // A horizontal line can only move up and down, so the default rule measures the Y distance
        // for it and the X distance for a vertical line. An explicit SnapStyle overrides this
        // whatever the cursor style.
        if (snapStyle_ == TSnapStyle::ssHorizontal || (snapStyle_ == TSnapStyle::ssDefault && style == cssHorizontal)) {
            d = dy;
        } else if (snapStyle_ == TSnapStyle::ssVertical ||
                   (snapStyle_ == TSnapStyle::ssDefault && style == cssVertical)) {
            d = dx;
        } else {
            d = std::sqrt(dx * dx + dy * dy);
        }
        // The comparison is strict, so among points at equal distance the one with the lower index
        // wins.
        if (difference == -1 || d < difference) {
            difference = d;
            result = i;
        }
    }
    return result;
}

int TCursorTool::SnapToPoint()
{
    double difference = 0;
    // Without Snap set or without a series, nothing is searched and -1 is returned, leaving both
    // values as they were.
    const int i = Series() != nullptr && snap_ ? NearestPoint(style_, difference) : -1;
    if (i != -1) {
        const double x = Series()->XValues()->Value(i);
        const double y = Series()->YValues()->Value(i);
        // Only the values along which the cursor's lines can move are changed: a horizontal cursor
        // takes the point's Y only and a vertical cursor its X only. The pixel positions are not
        // updated here; callers follow with CalcScreenPositions.
        if (style_ != cssVertical) {
            yValue_ = y;
        }
        if (style_ != cssHorizontal) {
            xValue_ = x;
        }
    }
    return i;
}

void TCursorTool::CalcValuePositions(int x, int y)
{
    if (useSeriesZ_) {
        // CalcValuePositions dereferences ParentChart and both axes without checks. The callers
        // check these before calling it.
        ParentChart()->Canvas()->Calculate2DPosition(x, y, Z());
    }
    // While a vertical line alone is dragged (ccVertical), only the X value follows the mouse;
    // while a horizontal line alone is dragged, only Y follows.
    if (dragged_ != ccVertical) {
        yValue_ = GetVertAxis()->CalcPosPoint(y);
    }
    if (dragged_ != ccHorizontal) {
        xValue_ = GetHorizAxis()->CalcPosPoint(x);
    }
}

// Axis values are turned into pixel positions. An x_ or y_ of -1 marks a cursor never placed; it
// is then put in the middle of the axes and snapped.
void TCursorTool::CalcScreenPositions()
{
    TChartAxis* horizontal = GetHorizAxis();
    TChartAxis* vertical = GetVertAxis();
    if (horizontal == nullptr || vertical == nullptr) {
        return;
    }
    if (x_ != -1 && y_ != -1) {
        x_ = horizontal->CalcPosValue(xValue_);
        y_ = vertical->CalcPosValue(yValue_);
        return;
    }
    // The first time: the middle of the axes, snapped.
    CalcValuePositions((horizontal->StartPixel() + horizontal->EndPixel()) / 2,
                       (vertical->StartPixel() + vertical->EndPixel()) / 2);
    const int i = SnapToPoint();
    x_ = horizontal->CalcPosValue(xValue_);
    y_ = vertical->CalcPosValue(yValue_);
    // Only this first placement reports a change from here; later recomputations in the AfterDraw
    // event stay silent.
    Changed(i);
}

// The mouse is first required to be inside the inflated rectangle. Then the cursor's crossing
// point, projected to 2D when UseSeriesZ is set, is compared with the mouse, each axis against
// ClickTolerance.
TCursorClicked TCursorTool::Clicked(int x, int y)
{
    if (!InMouseRectangle(x, y, true)) {
        return ccNone;
    }
    int px = x_;
    int py = y_;
    if (useSeriesZ_) {
        ParentChart()->Canvas()->Calculate2DPosition(px, py, Z());
    }
    // The differences are taken in 64 bits, so extreme positions cannot overflow before the
    // comparison with the tolerance.
    const bool nearY = std::abs(std::int64_t{y} - py) <= clickTolerance_;
    const bool nearX = std::abs(std::int64_t{x} - px) <= clickTolerance_;
    // The styles that draw both lines report ccBoth only near the crossing itself; away from it, a
    // single line can still be grabbed.
    if ((style_ == cssBoth || style_ == cssScope || style_ == cssScopeOnly) && nearY && nearX) {
        return ccBoth;
    }
    // Being near in Y means being near the horizontal line, which every style except cssVertical
    // draws.
    if (style_ != cssVertical && nearY) {
        return ccHorizontal;
    }
    if (style_ != cssHorizontal && nearX) {
        return ccVertical;
    }
    return ccNone;
}

void TCursorTool::DrawScope(TCanvas3D* canvas, bool is3D, int z)
{
    // Limited to the largest pixel (the sizes may come from a form stream),
    // so no sum below overflows.
    const int s = TeeClampPixel(scopeSize_);
    const int hs = TeeClampPixel(horizSize_);
    const int vs = TeeClampPixel(vertSize_);
    const int x = TeeClampPixel(x_);
    const int y = TeeClampPixel(y_);
    // Each helper draws at depth z in 3D or straight on the 2D canvas, so the shapes below are
    // written once for both views.
    const auto horizontalLine = [&](int left, int right) {
        is3D ? canvas->HorizLine3D(left, right, y, z) : canvas->DoHorizLine(left, right, y);
    };
    const auto verticalLine = [&](int top, int bottom) {
        is3D ? canvas->VertLine3D(x, top, bottom, z) : canvas->DoVertLine(x, top, bottom);
    };
    const auto rectangle = [&](const TRect& r) { is3D ? canvas->RectangleWithZ(r, z) : canvas->Rectangle(r); };
    if (scopeStyle_ == scsCamera) {
        // The camera style draws a box enclosing the arms plus the scope, with a small cross
        // through the centre. Example: s=4, hs=10, vs=6 at (100,100) give the box {86,90,114,110}
        // and a cross from 96 to 104.
        rectangle(TRect{x - hs - s, y - vs - s, x + hs + s, y + vs + s});
        horizontalLine(x - s, x + s);
        verticalLine(y - s, y + s);
        return;
    }
    // The four arms start at the frame's edge, s pixels from the centre. Example: x=100, s=4,
    // hs=10 give a left arm from 86 to 96 and a right arm from 104 to 114. With zero sizes the
    // arms have no length.
    horizontalLine(x - hs - s, x - s);
    horizontalLine(x + s, x + hs + s);
    verticalLine(y - vs - s, y - s);
    verticalLine(y + s, y + vs + s);
    const TRect frame{x - s, y - s, x + s, y + s};
    switch (scopeStyle_) {
    case scsRectangle: rectangle(frame); break;
    case scsCircle: is3D ? canvas->EllipseWithZ(frame, z) : canvas->Ellipse(frame); break;
    case scsDiamond: {
        const TPoint points[] = {{x - s, y}, {x, y - s}, {x + s, y}, {x, y + s}};
        is3D ? canvas->PolygonWithZ(points, z) : canvas->Polygon(points);
        break;
    }
    case scsEmpty:
    case scsCamera: break;
    }
}

// The cursor is drawn in XOR mode, so drawing it twice at the same place restores the pixels
// beneath. The mouse-move handler relies on this by drawing once to erase and once at the new
// place.
void TCursorTool::RedrawCursor()
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    // The pen colour is XORed with the chart background before drawing in XOR mode. On plain
    // background the result is background ^ (pen ^ background) = pen, so the cursor shows in its
    // own pen colour there.
    canvas->AssignVisiblePenColor(Pen(), static_cast<TColor>(ColorToRGB(Pen()->Color()) ^ ChartBackRGB(chart)));
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetMode(pmXor);
    const TRect r = MouseRectangle(x_, y_, true);
    const bool is3D = chart->View3D();
    const int z = Z();
    // cssScopeOnly turns both flags off, so only the scope shape is drawn. cssScope draws the
    // scope and both lines.
    const bool horizontal = style_ == cssHorizontal || style_ == cssBoth || style_ == cssScope;
    const bool vertical = style_ == cssVertical || style_ == cssBoth || style_ == cssScope;
    if (style_ == cssScope || style_ == cssScopeOnly) {
        DrawScope(canvas, is3D, z);
    }
    if (horizontal) {
        is3D ? canvas->HorizLine3D(r.left, r.right, y_, z) : canvas->DoHorizLine(r.left, r.right, y_);
    }
    if (vertical) {
        is3D ? canvas->VertLine3D(x_, r.top, r.bottom, z) : canvas->DoVertLine(x_, r.top, r.bottom);
    }
    // The pen is set back to copy mode so that later drawing on this canvas is not XORed.
    canvas->Pen()->SetMode(pmCopy);
    canvas->Invalidate();
}

void TCursorTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    // After each full draw the chart's frame has no cursor on it, so pixel positions are
    // recomputed from the values, which follow zoom and scroll, and the cursor is drawn afresh.
    if (event == cteAfterDraw && ParentChart() != nullptr && GetHorizAxis() != nullptr && GetVertAxis() != nullptr) {
        CalcScreenPositions();
        RedrawCursor();
    }
}

void TCursorTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr || GetHorizAxis() == nullptr || GetVertAxis() == nullptr) {
        return;
    }
    switch (event) {
    case cmeDown:
        // With FollowMouse the cursor moves with every mouse move inside the rectangle, so a press
        // never grabs it.
        if (!followMouse_) {
            dragged_ = Clicked(x, y);
            if (dragged_ != ccNone) {
                // Setting MouseCancelled when a line was grabbed tells the chart that this press
                // was taken by the cursor.
                chart->MouseCancelled = true;
            }
        }
        break;
    case cmeMove:
        // The order is erase (XOR over the old place), recompute values, snap, recompute pixels,
        // draw at the new place. If the erase came after the positions changed, the old cursor
        // would stay on screen.
        if ((dragged_ != ccNone || followMouse_) && InMouseRectangle(x, y, false)) {
            RedrawCursor();
            CalcValuePositions(x, y);
            const int i = SnapToPoint();
            CalcScreenPositions();
            RedrawCursor();
            Changed(i);
            // OnSnapChange fires only when the snapped index differs from the previous move's;
            // OnChange above fires on every move.
            if (OnSnapChange.Assigned() && i != oldSnap_) {
                OnSnapChange(this, x_, y_, xValue_, yValue_, Series(), i);
            }
            oldSnap_ = i;
        } else {
            const TCursorClicked clicked = Clicked(x, y);
            switch (clicked) {
            // Over the horizontal line the vertical-split cursor is shown, since that line moves
            // up and down.
            case ccHorizontal: chart->SetCursor(crVSplit); break;
            case ccVertical: chart->SetCursor(crHSplit); break;
            case ccBoth: chart->SetCursor(crSizeAll); break;
            case ccNone: break;
            }
            // The flag is set on every move outside a drag, so it is cleared again as soon as the
            // mouse leaves the lines.
            chart->MouseCancelled = clicked != ccNone;
        }
        break;
    case cmeUp: dragged_ = ccNone; break;
    }
}

// ===== 4. Drag marks ==============================================================

void TDragMarksTool::Publish(TPublisher<TDragMarksTool>& p)
{
    PublishSeries(p);
}

void TDragMarksTool::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // A held series that is freed is forgotten, and the index is cleared, which also ends any drag
    // in progress.
    if (operation == opRemove && component == held_) {
        held_ = nullptr;
        index_ = -1;
    }
}

// With a Series set, only that series is asked. Otherwise every series is asked from the last to
// the first, and inactive ones are skipped.
bool TDragMarksTool::FindMark(int x, int y, bool visibleOnly, TChartSeries*& series, int& index)
{
    const auto ask = [&](TChartSeries* candidate) {
        // A press passes visibleOnly false, so even marks that are not visible can be grabbed;
        // hovering passes true, so the hand cursor shows only over visible marks.
        if (!candidate->Active() || (visibleOnly && !candidate->Marks()->Visible())) {
            return false;
        }
        const int i = candidate->Marks()->Clicked(x, y);
        if (i == -1) {
            return false;
        }
        series = candidate;
        index = i;
        return true;
    };
    if (Series() != nullptr) {
        return ask(Series());
    }
    TCustomAxisPanel* chart = ParentChart();
    for (int t = chart->SeriesCount() - 1; t >= 0; --t) {
        if (ask(chart->Series(t))) {
            return true;
        }
    }
    return false;
}

void TDragMarksTool::Hold(TChartSeries* series, int index)
{
    // Told when the series goes, so that a drag never reaches a freed one.
    series->FreeNotification(this);
    held_ = series;
    index_ = index;
}

void TDragMarksTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TChartSeries* series = nullptr;
    int index = -1;
    switch (event) {
    case cmeDown:
        if (FindMark(x, y, false, series, index)) {
            Hold(series, index);
            // The press position is kept so that each move shifts the mark by the mouse's delta
            // instead of jumping to the mouse.
            lastX_ = x;
            lastY_ = y;
            chart->MouseCancelled = true;
        }
        break;
    case cmeMove:
        if (index_ == -1) {
            if (FindMark(x, y, true, series, index)) {
                chart->SetCursor(crHandPoint);
                chart->MouseCancelled = true;
            }
        } else if (TSeriesMarkPosition* position = held_->Marks()->Positions().Get(index_)) {
            const int dx = x - lastX_;
            const int dy = y - lastY_;
            // Custom tells the series to keep this position rather than recompute it. Example:
            // last mouse (100,50) and now (104,47) move both the mark's corner and its arrow end
            // by (+4,-3).
            position->Custom = true;
            position->LeftTop.x += dx;
            position->LeftTop.y += dy;
            position->ArrowEnd.x += dx;
            position->ArrowEnd.y += dy;
            lastX_ = x;
            lastY_ = y;
            chart->MouseCancelled = true;
            Repaint();
        }
        if (index_ != -1 && OnDraggingMark.Assigned()) {
            OnDraggingMark(this, index_, button, shift, x, y);
        }
        break;
    case cmeUp:
        // OnDraggedMark fires only for a press that grabbed a mark. The held series is then
        // dropped whatever happened.
        if (index_ != -1 && OnDraggedMark.Assigned()) {
            OnDraggedMark(this, index_, button, shift, x, y);
        }
        index_ = -1;
        held_ = nullptr;
        break;
    }
}

// ===== 5. Nearest point ===========================================================

const TTypeInfo& EnumTypeInfo(TNearestToolStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TNearestToolStyle", {"hsNone", "hsCircle", "hsRectangle", "hsDiamond", "hsSeries"});
    return info;
}

TNearestTool::TNearestTool(TComponent* owner) : TTeeCustomToolSeries(owner)
{
    // The line pen reports to CanvasChanged like the tool's own pen. The hint shape defaults to a
    // clear brush and a dotted white pen.
    linePen_ = std::make_unique<TChartPen>(TNotifyEvent::Bind<&TNearestTool::CanvasChanged>(this));
    Brush()->SetStyle(bsClear);
    Pen()->SetStyle(psDot);
    Pen()->SetColor(clWhite);
}

TNearestTool::~TNearestTool() = default;

void TNearestTool::Publish(TPublisher<TNearestTool>& p)
{
    p.Property("Brush", &TNearestTool::Brush, &TNearestTool::SetBrush);
    p.Property("DrawLine", &TNearestTool::DrawLine, &TNearestTool::SetDrawLine).Default(true);
    p.Property("FullRepaint", &TNearestTool::FullRepaint, &TNearestTool::SetFullRepaint).Default(true);
    p.Property("LinePen", &TNearestTool::LinePen, &TNearestTool::SetLinePen);
    p.Property("Pen", &TNearestTool::Pen, &TNearestTool::SetPen);
    PublishSeries(p);
    p.Property("Size", &TNearestTool::Size, &TNearestTool::SetSize).Default(20);
    p.Property("Style", &TNearestTool::Style, &TNearestTool::SetStyle).Default(hsCircle);
}

void TNearestTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TNearestTool*>(source)) {
        fullRepaint_ = tool->fullRepaint_;
        linePen_->Assign(tool->linePen_.get());
        size_ = tool->size_;
        style_ = tool->style_;
    }
    inherited::Assign(source);
}

void TNearestTool::SetStyle(TNearestToolStyle value)
{
    if (style_ != value) {
        style_ = value;
        Repaint();
    }
}

int TNearestTool::ZAxisCalc(TCustomAxisPanel* chart, double value)
{
    // A depth value is turned into a pixel depth through the chart's depth axis.
    return chart->DepthAxis()->CalcPosValue(value);
}

// An exact hit from the series' own Clicked is used first. Otherwise the projected points in the
// visible range are compared by rounded pixel distance to the mouse.
int TNearestTool::GetNearestPoint(TChartSeries* series, int x, int y, bool includeNulls)
{
    TCustomAxisPanel* chart = series->ParentChart();
    if (chart == nullptr) {
        return -1;
    }
    int result = series->Clicked(x, y);
    if (result != -1) {
        return result;
    }
    int first = 0;
    int last = 0;
    if (!VisibleRange(series, first, last)) {
        return -1;
    }
    TChartValueList* z = ZValues(series);
    // best starts at 10000, so a point 10000 pixels or more away is never picked and the result
    // can stay -1.
    int best = 10000;
    for (int i = first; i <= last; ++i) {
        // Null points are skipped unless includeNulls is set.
        if (!includeNulls && series->IsNull(i)) {
            continue;
        }
        TPoint p{};
        series->CalcSelectionPos(i, p.x, p.y);
        // With a Z list each point is projected to its own depth and then compared, with no
        // chart-area test. Without one, points outside the chart area are skipped.
        if (z != nullptr) {
            p = chart->Canvas()->Calculate3DPosition(p, ZAxisCalc(chart, z->Value(i)));
        } else if (!PointInRect(chart->ChartArea, p)) {
            continue;
        }
        const int d = RoundToInt(TeeDistance(x - p.x, y - p.y));
        // The comparison is strict, so among points at equal distance the one with the lower index
        // wins.
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

void TNearestTool::PaintHint()
{
    TChartSeries* series = Series();
    TCustomAxisPanel* chart = ParentChart();
    // Nothing is drawn without an active series, without a chart, or for an index outside the
    // series' points; point_ of -1 means no point.
    if (series == nullptr || !series->Active() || chart == nullptr || point_ < 0 || point_ >= series->Count()) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    // Without FullRepaint the hint is drawn in not-XOR mode, so drawing it twice at the same place
    // removes it without a new frame.
    const bool xorMode = !fullRepaint_;
    const auto usePen = [&](TChartPen* pen) {
        if (xorMode) {
            // With not-XOR the drawn pixel is NOT(background ^ c). Using c = pen ^ (0xFFFFFF -
            // background) gives NOT(pen ^ 0xFFFFFF) = pen, so on plain background the hint shows
            // in the pen's own colour.
            const COLORREF back = 0xFFFFFF - ChartBackRGB(chart);
            canvas->AssignVisiblePenColor(pen, static_cast<TColor>(ColorToRGB(pen->Color()) ^ back));
            canvas->Pen()->SetMode(pmNotXor);
        } else {
            canvas->AssignVisiblePen(pen);
        }
    };
    usePen(Pen());
    TPoint p{};
    series->CalcSelectionPos(point_, p.x, p.y);
    TChartValueList* zValues = ZValues(series);
    // A series with a Z list gives the point's own depth. Other series use StartZ, the depth where
    // the series begins.
    const int z = zValues != nullptr ? ZAxisCalc(chart, zValues->Value(point_)) : series->StartZ();
    const bool is3D = chart->View3D();
    if (style_ != hsNone) {
        canvas->AssignBrush(Brush(), clBlack);
        canvas->SetBackMode(cbmTransparent);
        const int s = size_;
        // Size is a half-width: the default 20 makes a 40-pixel square, circle or diamond centred
        // on the point.
        const TRect r{p.x - s, p.y - s, p.x + s, p.y + s};
        switch (style_) {
        case hsCircle: is3D ? canvas->EllipseWithZ(r, z) : canvas->Ellipse(r); break;
        case hsRectangle: is3D ? canvas->RectangleWithZ(r, z) : canvas->Rectangle(r); break;
        case hsDiamond: {
            const TPoint points[] = {{p.x, p.y - s}, {p.x + s, p.y}, {p.x, p.y + s}, {p.x - s, p.y}};
            // The diamond goes through PolygonWithZ in both the 2D and the 3D view.
            canvas->PolygonWithZ(points, z);
            break;
        }
        case hsSeries: {
            // The series draws its own point with this tool's pen, quietly:
            // the swap must not ask for a new frame.
            const bool repaint = chart->RepaintEnabled;
            chart->RepaintEnabled = false;
            // The series' pen is saved in a copy and put back after DrawValue, so the series' own
            // look is unchanged once the hint has been drawn.
            TChartPen saved;
            saved.Assign(series->Pen());
            series->Pen()->Assign(Pen());
            series->DrawValue(point_);
            series->Pen()->Assign(&saved);
            chart->RepaintEnabled = repaint;
            break;
        }
        case hsNone: break;
        }
    }
    // The line runs from the last mouse position to the point, with the line pen and in the same
    // drawing mode as the shape.
    if (DrawLine()) {
        usePen(linePen_.get());
        canvas->MoveTo(mouse_.x, mouse_.y);
        is3D ? canvas->LineTo3D(p.x, p.y, z) : canvas->LineTo(p.x, p.y);
    }
    // The pen mode is set back to copy so that later drawing on the canvas is not affected.
    if (xorMode) {
        canvas->Pen()->SetMode(pmCopy);
    }
}

void TNearestTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    if (event == cteAfterDraw) {
        PaintHint();
    } else if (event == cteMouseLeave) {
        // On leaving the chart, XOR mode erases the hint by drawing it once more. In full-repaint
        // mode point_ becomes -1 first, so the new frame draws no hint.
        if (!fullRepaint_) {
            PaintHint();
        }
        point_ = -1;
        if (fullRepaint_) {
            Repaint();
        }
    }
}

void TNearestTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    if (event != cmeMove || Series() == nullptr) {
        return;
    }
    // In XOR mode the order is erase at the old point, update point and mouse, draw at the new
    // place; the erase must use the old values.
    if (!fullRepaint_) {
        PaintHint();
    }
    point_ = GetNearestPoint(Series(), x, y);
    mouse_ = TPoint{x, y};
    if (!fullRepaint_) {
        PaintHint();
    }
    if (OnChange.Assigned()) {
        OnChange(this);
    }
    // In full-repaint mode every move asks for a new frame, and the AfterDraw event draws the hint
    // on it.
    if (fullRepaint_) {
        Repaint();
    }
}

// ===== 6. Marks tip ===============================================================

namespace {
// gApplicationHints forwards to the Application object and is used whenever no other service was
// set; gHints holds a service set through SetTeeHintService.
TTeeHintService gApplicationHints;
TTeeHintService* gHints = nullptr;
}  // namespace

void TTeeHintService::CancelHint()
{
    if (Application != nullptr) {
        Application->CancelHint();
    }
}

void TTeeHintService::ActivateHint(TPoint screenPoint)
{
    if (Application != nullptr) {
        Application->ActivateHint(screenPoint);
    }
}

int TTeeHintService::HintPause() const
{
    // Without an Application the delays fall back to fixed values, and setting them does nothing.
    return Application != nullptr ? Application->HintPause() : 500;
}

void TTeeHintService::SetHintPause(int value)
{
    if (Application != nullptr) {
        Application->SetHintPause(value);
    }
}

int TTeeHintService::HintHidePause() const
{
    return Application != nullptr ? Application->HintHidePause() : 2500;
}

void TTeeHintService::SetHintHidePause(int value)
{
    if (Application != nullptr) {
        Application->SetHintHidePause(value);
    }
}

TTeeHintService* TeeHintService()
{
    // A service set with SetTeeHintService takes over; without one, the calls go to the
    // Application object.
    return gHints != nullptr ? gHints : &gApplicationHints;
}

void SetTeeHintService(TTeeHintService* service)
{
    // Passing nullptr goes back to the Application-based service. The caller keeps ownership of
    // the service it passes in.
    gHints = service;
}

const TTypeInfo& EnumTypeInfo(TMarkToolMouseAction)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TMarkToolMouseAction", {"mtmMove", "mtmClick"});
    return info;
}

void TMarksTipTool::Publish(TPublisher<TMarksTipTool>& p)
{
    // The two delays are the application's: never written with the tool.
    p.Property("MouseAction", &TMarksTipTool::MouseAction, &TMarksTipTool::SetMouseAction).Default(mtmMove);
    PublishSeries(p);
    p.Property("Style", &TMarksTipTool::Style, &TMarksTipTool::SetStyle).Default(smsLabel);
}

void TMarksTipTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TMarksTipTool*>(source)) {
        mouseAction_ = tool->mouseAction_;
        style_ = tool->style_;
    }
    inherited::Assign(source);
}

TCustomAxisPanel* TMarksTipTool::Chart() const
{
    // The chart comes from the series when one is set, so a tool whose Series is on another chart
    // shows its tips there.
    return Series() != nullptr ? Series()->ParentChart() : ParentChart();
}

void TMarksTipTool::SetActive(bool value)
{
    inherited::SetActive(value);
    // Switching the tool off takes away a tip it may be showing.
    if (!value) {
        DoCancelHint();
    }
}

void TMarksTipTool::SetMouseAction(TMarkToolMouseAction value)
{
    // Any new action, even the same one, clears the current tip, since the trigger that showed it
    // may no longer apply.
    mouseAction_ = value;
    DoCancelHint();
}

void TMarksTipTool::DoCancelHint()
{
    TCustomAxisPanel* chart = Chart();
    if (chart == nullptr) {
        return;
    }
    // OnCancelHint fires even when there is no tip. The hint service is asked to cancel only when
    // the chart had a hint, which avoids closing another control's tip.
    if (OnCancelHint.Assigned()) {
        OnCancelHint(this);
    }
    const bool had = !chart->Hint().empty();
    chart->SetHint(AnsiString());
    if (had) {
        TeeHintService()->CancelHint();
    }
}

// With a Series set, only that series is asked. Otherwise the active series are asked from the
// last to the first, and the first hit wins. index stays -1 when nothing is hit.
TChartSeries* TMarksTipTool::FindPoint(int x, int y, int& index)
{
    index = -1;
    if (TChartSeries* series = Series()) {
        index = series->Clicked(x, y);
        return index != -1 ? series : nullptr;
    }
    TCustomAxisPanel* chart = Chart();
    for (int t = chart->SeriesCount() - 1; t >= 0; --t) {
        TChartSeries* series = chart->Series(t);
        if (series->Active()) {
            index = series->Clicked(x, y);
            if (index != -1) {
                return series;
            }
        }
    }
    return nullptr;
}

namespace {

// The series' marks in another style for a while, without a repaint; both
// put back at the end whatever happens.
class TTemporaryMarksStyle {
public:
    // The current style and repaint flag are saved before anything changes. The destructor puts
    // back the style first and then repaint, so setting the style back asks for no new frame.
    TTemporaryMarksStyle(TCustomAxisPanel* chart, TChartSeries* series, TSeriesMarksStyle style)
        : chart_(chart), series_(series), style_(series->Marks()->Style()), repaint_(chart->RepaintEnabled)
    {
        chart_->RepaintEnabled = false;
        series_->Marks()->SetStyle(style);
    }
    ~TTemporaryMarksStyle()
    {
        series_->Marks()->SetStyle(style_);
        chart_->RepaintEnabled = repaint_;
    }
    TTemporaryMarksStyle(const TTemporaryMarksStyle&) = delete;
    TTemporaryMarksStyle& operator=(const TTemporaryMarksStyle&) = delete;

private:
    TCustomAxisPanel* chart_;
    TChartSeries* series_;
    TSeriesMarksStyle style_;
    bool repaint_;
};

}  // namespace

AnsiString TMarksTipTool::TipText(TChartSeries* series, int index)
{
    // The text is read while the caller's temporary marks style is in force, then OnGetText may
    // change it before it is shown.
    AnsiString text = series->GetMarkText(index);
    if (OnGetText.Assigned()) {
        OnGetText(this, text);
    }
    return text;
}

void TMarksTipTool::ShowTip(TChartSeries* series, int index, int x, int y)
{
    TCustomAxisPanel* chart = Chart();
    // The style lasts only for this call; the series' marks get their own style back when ShowTip
    // returns.
    const TTemporaryMarksStyle style(chart, series, style_);
    const AnsiString text = TipText(series, index);
    // The tip is shown again only when its text differs from the chart's current hint, so moving
    // over the same point does not restart the tip.
    if (text != chart->Hint()) {
        TTeeHintService* hints = TeeHintService();
        hints->CancelHint();
        chart->SetShowHint(true);
        chart->SetHint(text);
        // The tip appears at the mouse position, converted from client to screen coordinates.
        hints->ActivateHint(chart->ClientToScreen(TPoint{x, y}));
    }
}

void TMarksTipTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    TCustomAxisPanel* chart = Chart();
    if (event != cteAfterDraw || chart == nullptr) {
        return;
    }
    // Only canvases that support tooltips are handled here. On screen, tips come from the mouse
    // handler instead.
    const TInterfacePtr<ICanvasToolTips> tips = Supports<ICanvasToolTips>(chart->Canvas());
    if (!tips) {
        return;
    }
    const auto collect = [&](TChartSeries* series) {
        const TTemporaryMarksStyle style(chart, series, style_);
        // Every point in the visible range gets a tip, clamped to the series' points. The key is
        // the series' name or index, an underscore and the point index, for example "Sales_3".
        const int last = std::min(series->LastValueIndex(), series->Count() - 1);
        for (int i = std::max(series->FirstValueIndex(), 0); i <= last; ++i) {
            const AnsiString text = TipText(series, i);
            tips->AddToolTip(SeriesNameOrIndex(series) + "_" + IntToStr(i), text);
        }
    };
    if (Series() != nullptr) {
        collect(Series());
    } else {
        for (int t = 0; t < chart->SeriesCount(); ++t) {
            collect(chart->Series(t));
        }
    }
}

void TMarksTipTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = Chart();
    // When the canvas supports tooltips, the tips were registered after drawing, so the mouse does
    // nothing here.
    if (chart == nullptr || Supports<ICanvasToolTips>(chart->Canvas())) {
        return;
    }
    // The MouseAction setting picks the trigger: mouse moves for mtmMove, presses for mtmClick.
    if ((mouseAction_ == mtmMove && event == cmeMove) || (mouseAction_ == mtmClick && event == cmeDown)) {
        int index = -1;
        if (TChartSeries* series = FindPoint(x, y, index)) {
            ShowTip(series, index, x, y);
            return;
        }
        // Another marks tip on the chart may be showing its own tip.
        for (int t = 0; t < chart->Tools().Count(); ++t) {
            TTeeCustomTool* tool = chart->Tools().Items(t);
            if (tool != this && dynamic_cast<TMarksTipTool*>(tool) != nullptr) {
                return;
            }
        }
        // The tip is cleared only when this is the chart's only marks tip tool.
        DoCancelHint();
    }
}

// ===== 7. Axis arrows =============================================================

const TTypeInfo& EnumTypeInfo(TAxisArrowToolPosition)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TAxisArrowToolPosition", {"aaStart", "aaEnd", "aaBoth"});
    return info;
}

void TAxisArrowTool::Publish(TPublisher<TAxisArrowTool>& p)
{
    p.Property("HeadWidth", &TAxisArrowTool::HeadWidth, &TAxisArrowTool::SetHeadWidth).Default(8);
    p.Property("Length", &TAxisArrowTool::Length, &TAxisArrowTool::SetLength).Default(16);
    p.Property("Position", &TAxisArrowTool::Position, &TAxisArrowTool::SetPosition).Default(aaBoth);
    p.Property("ScrollInverted", &TAxisArrowTool::ScrollInverted, &TAxisArrowTool::SetScrollInverted).Default(false);
    p.Property("ScrollPercent", &TAxisArrowTool::ScrollPercent, &TAxisArrowTool::SetScrollPercent).Default(10);
    p.Property("SizePercent", &TAxisArrowTool::SizePercent, &TAxisArrowTool::SetSizePercent).Default(50);
}

std::string TAxisArrowTool::ClassDescription()
{
    return "Axis Arrows";
}

std::string TAxisArrowTool::ClassLongDescription()
{
    return "Displays clickable arrows at axis start and ending points, to scroll axis.";
}

void TAxisArrowTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TAxisArrowTool*>(source)) {
        position_ = tool->position_;
        headWidth_ = tool->headWidth_;
        length_ = tool->length_;
        scrollInverted_ = tool->scrollInverted_;
        scrollPercent_ = tool->scrollPercent_;
        sizePercent_ = tool->sizePercent_;
    }
    inherited::Assign(source);
}

void TAxisArrowTool::SetPosition(TAxisArrowToolPosition value)
{
    if (position_ != value) {
        position_ = value;
        Repaint();
    }
}

void TAxisArrowTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    TChartAxis* axis = Axis();
    if (event != cteAfterDraw || axis == nullptr || ParentChart() == nullptr) {
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    canvas->AssignBrush(Brush(), Brush()->Color());
    canvas->AssignVisiblePen(Pen());
    // In 3D an axis on the other side is drawn at the back, so the arrows go at depth Width3D
    // there and at 0 otherwise.
    const int z = chart->View3D() && axis->OtherSide() ? chart->Width3D : 0;
    const int across = axis->AxisPos();
    // point turns a position along the axis into x,y on the axis line, so both arrows are written
    // once for both orientations.
    const auto point = [&](int along) { return axis->Horizontal() ? TPoint{along, across} : TPoint{across, along}; };
    const auto arrow = [&](int from, int to) {
        canvas->Arrow(true, point(from), point(to), headWidth_, headWidth_, z, sizePercent_);
    };
    if (position_ == aaStart || position_ == aaBoth) {
        // The start arrow points from Length pixels inside the axis towards its start. Example:
        // StartPixel 50 and Length 16 draw from 66 to 50.
        arrow(axis->StartPixel() + length_, axis->StartPixel());
    }
    if (position_ == aaEnd || position_ == aaBoth) {
        arrow(axis->EndPixel() - length_, axis->EndPixel());
    }
}

// The result is 0 for the start arrow, 1 for the end arrow and -1 for neither. The mouse has to be
// within 2 pixels of the axis line across it, and strictly inside the arrow's length along it.
int TAxisArrowTool::ClickedArrow(int x, int y) const
{
    TChartAxis* axis = Axis();
    if (axis == nullptr) {
        return -1;
    }
    const int across = axis->Horizontal() ? y : x;
    const int along = axis->Horizontal() ? x : y;
    if (std::abs(across - axis->AxisPos()) >= 3) {
        return -1;
    }
    const int start = axis->StartPixel();
    const int end = axis->EndPixel();
    // The start arrow is tested first, so on an axis shorter than two lengths a point in both
    // spans counts as the start arrow.
    if ((position_ == aaStart || position_ == aaBoth) && start < along && along < start + length_) {
        return 0;
    }
    if ((position_ == aaEnd || position_ == aaBoth) && end - length_ < along && along < end) {
        return 1;
    }
    return -1;
}

void TAxisArrowTool::DoScroll(double delta)
{
    TChartAxis* axis = Axis();
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    bool allow = true;
    if (chart != nullptr && chart->OnAllowScroll.Assigned()) {
        // The proposed new minimum and maximum are local copies: a handler may read them, but only
        // its allow answer has an effect.
        double minimum = axis->Minimum() + delta;
        double maximum = axis->Maximum() + delta;
        chart->OnAllowScroll(axis, minimum, maximum, allow);
    }
    if (!allow) {
        return;
    }
    // After the axis itself, only the first paired axis found is scrolled: bottom with top or left
    // with right. It is used only when some active series is drawn on both.
    axis->Scroll(delta, false);
    TCustomAxisPanel* panel = ParentChart();
    for (int t = 0; t < panel->SeriesCount(); ++t) {
        TChartSeries* series = panel->Series(t);
        if (!series->Active()) {
            continue;
        }
        TChartAxis* other = nullptr;
        if (axis->Horizontal() && series->HorizAxis() == aBothHorizAxis) {
            other = axis == panel->BottomAxis() ? panel->TopAxis()
                    : axis == panel->TopAxis()  ? panel->BottomAxis()
                                                : nullptr;
        } else if (!axis->Horizontal() && series->VertAxis() == aBothVertAxis) {
            other = axis == panel->LeftAxis()    ? panel->RightAxis()
                    : axis == panel->RightAxis() ? panel->LeftAxis()
                                                 : nullptr;
        }
        if (other != nullptr) {
            other->Scroll(delta, false);
            break;
        }
    }
    // OnScroll fires after a scroll that was allowed, and only when the parent is a full
    // TCustomChart.
    if (chart != nullptr && chart->OnScroll.Assigned()) {
        chart->OnScroll(chart);
    }
}

void TAxisArrowTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TChartAxis* axis = Axis();
    TCustomAxisPanel* chart = ParentChart();
    if (axis == nullptr || !axis->Visible() || chart == nullptr) {
        return;
    }
    if (event == cmeDown && scrollPercent_ != 0) {
        const int r = ClickedArrow(x, y);
        // The step is a percentage of the visible range. Example: a range from 0 to 200 with
        // ScrollPercent 10 gives 20. The start arrow scrolls by +20 and the end arrow by -20, or
        // the other way round with ScrollInverted.
        double delta = scrollPercent_ * (axis->Maximum() - axis->Minimum()) / 100.0;
        if (scrollInverted_) {
            delta = -delta;
        }
        if (r == 0) {
            DoScroll(delta);
        } else if (r == 1) {
            DoScroll(-delta);
        }
        // OnClick gets true for the start arrow and false for the end arrow; a press elsewhere
        // leaves the mouse to others.
        if (r != -1) {
            chart->MouseCancelled = true;
            if (OnClick.Assigned()) {
                OnClick(this, r == 0);
            }
        }
    } else if (event == cmeMove && ClickedArrow(x, y) != -1) {
        chart->SetCursor(crHandPoint);
        chart->MouseCancelled = true;
    }
}

// ===== 8. Colour line =============================================================

const TTypeInfo& EnumTypeInfo(TColorLineStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TColorLineStyle", {"clCustom", "clMaximum", "clCenter", "clMinimum"});
    return info;
}

void TColorLineTool::Publish(TPublisher<TColorLineTool>& p)
{
    p.Property("AllowDrag", &TColorLineTool::AllowDrag, &TColorLineTool::SetAllowDrag).Default(true);
    p.Property("DragRepaint", &TColorLineTool::DragRepaint, &TColorLineTool::SetDragRepaint).Default(false);
    p.Property("Draw3D", &TColorLineTool::Draw3D, &TColorLineTool::SetDraw3D).Default(true);
    p.Property("DrawBehind", &TColorLineTool::DrawBehind, &TColorLineTool::SetDrawBehind).Default(false);
    p.Property("NoLimitDrag", &TColorLineTool::NoLimitDrag, &TColorLineTool::SetNoLimitDrag).Default(false);
    p.Property("Style", &TColorLineTool::Style, &TColorLineTool::SetStyle).Default(clCustom);
    p.Property("Value", &TColorLineTool::Value, &TColorLineTool::SetValue);
}

std::string TColorLineTool::ClassDescription()
{
    return "Color Line";
}

std::string TColorLineTool::ClassLongDescription()
{
    return "Displays a draggable line across axes.";
}

void TColorLineTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TColorLineTool*>(source)) {
        allowDrag_ = tool->allowDrag_;
        dragRepaint_ = tool->dragRepaint_;
        draw3D_ = tool->draw3D_;
        drawBehind_ = tool->drawBehind_;
        noLimitDrag_ = tool->noLimitDrag_;
        style_ = tool->style_;
        value_ = tool->value_;
    }
    inherited::Assign(source);
}

void TColorLineTool::SetParentChart(TCustomAxisPanel* chart)
{
    // With ownerChart_ set, the direct base's SetParentChart is skipped and only
    // TCustomChartElement's runs.
    if (ownerChart_ != nullptr) {
        TCustomChartElement::SetParentChart(chart);
    } else {
        inherited::SetParentChart(chart);
    }
}

void TColorLineTool::SetStyle(TColorLineStyle value)
{
    if (style_ != value) {
        style_ = value;
        Repaint();
    }
}

void TColorLineTool::SetValue(double value)
{
    // Setting a value from code switches the style to clCustom, so that the value is what is
    // drawn. While a stream is being read, the streamed Style is kept.
    if (!ComponentState().Contains(csReading)) {
        style_ = clCustom;
    }
    // During a drag without DragRepaint the field is written directly, so there is no change
    // notice and no repaint in the middle of the XOR drawing.
    if (!dragging_ || dragRepaint_) {
        SetDoubleProperty(value_, value);
    } else {
        value_ = value;
    }
}

double TColorLineTool::CalcValue() const
{
    TChartAxis* axis = Axis();
    switch (style_) {
    case clMaximum: return axis->Maximum();
    // Example: an axis from 10 to 50 gives 50 for clMaximum, 30 for clCenter and 10 for clMinimum.
    // These styles follow the axis as it zooms, and the stored value is ignored.
    case clCenter: return (axis->Maximum() + axis->Minimum()) * 0.5;
    case clMinimum: return axis->Minimum();
    case clCustom: break;
    }
    return value_;
}

double TColorLineTool::LimitValue(double value) const
{
    // The values at the axis' two end pixels, the lower first whatever the
    // axis' direction.
    TChartAxis* axis = Axis();
    const double a = axis->CalcPosPoint(axis->StartPixel());
    const double b = axis->CalcPosPoint(axis->EndPixel());
    const double lower = std::min(a, b);
    const double upper = std::max(a, b);
    // Example: on an axis whose end pixels map to 100 and 0, a value of 120 becomes 100 and -5
    // becomes 0.
    return value < lower ? lower : std::min(value, upper);
}

bool TColorLineTool::Clicked(int x, int y) const
{
    TCustomAxisPanel* chart = Chart();
    TChartAxis* axis = Axis();
    if (chart == nullptr || axis == nullptr) {
        return false;
    }
    // The line counts as hit within 2 pixels along the axis, and only while the mouse is inside
    // the chart area across it.
    const int pos = axis->Horizontal() ? x : y;
    const int p = axis->CalcPosValue(CalcValue());
    if (std::abs(pos - p) >= 3) {
        return false;
    }
    const TRect& r = chart->ChartArea;
    return axis->Horizontal() ? r.top <= y && y <= r.bottom : r.left <= x && x <= r.right;
}

void TColorLineTool::DrawColorLine(bool back)
{
    TCustomAxisPanel* chart = Chart();
    TChartAxis* axis = Axis();
    // With dragging allowed and no NoLimitDrag, the stored value is clamped into the axis' visible
    // range on every draw, so zooming in can change Value itself.
    if (allowDrag_ && !noLimitDrag_) {
        value_ = LimitValue(value_);
    }
    TCanvas3D* canvas = chart->Canvas();
    const int p = axis->CalcPosValue(CalcValue());
    const TRect r = chart->ChartArea;
    const int w = chart->Width3D;
    const bool horizontal = axis->Horizontal();
    // The back part is drawn before the series at the chart's back depth, with a depth line along
    // the chart's floor or left side; the front part is drawn after the series at depth 0.
    if (back) {
        if (horizontal) {
            if (draw3D_) {
                canvas->ZLine3D(p, r.bottom, 0, w);
            }
            if (drawBehind_ || draw3D_) {
                canvas->VertLine3D(p, r.top, r.bottom, w);
            }
        } else {
            if (draw3D_) {
                canvas->ZLine3D(r.left, p, 0, w);
            }
            if (drawBehind_ || draw3D_) {
                canvas->HorizLine3D(r.left, r.right, p, w);
            }
        }
    } else if (chart->View3D() || !dragging_ || dragRepaint_) {
        if (horizontal) {
            if (draw3D_) {
                canvas->ZLine3D(p, r.top, 0, w);
            }
            if (!drawBehind_) {
                canvas->VertLine3D(p, r.top, r.bottom, 0);
            }
        } else {
            if (draw3D_) {
                canvas->ZLine3D(r.right, p, 0, w);
            }
            if (!drawBehind_) {
                canvas->HorizLine3D(r.left, r.right, p, 0);
            }
        }
    }
}

// This is also how the colour band draws its resize lines, which have no chart events of their
// own.
void TColorLineTool::InternalDrawLine(bool back)
{
    TCanvas3D* canvas = Chart()->Canvas();
    canvas->AssignVisiblePen(Pen());
    canvas->SetBackMode(cbmTransparent);
    DrawColorLine(back);
}

void TColorLineTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    if (Axis() == nullptr || Chart() == nullptr) {
        return;
    }
    // The back part is drawn before the series and the front part after the whole chart, which
    // lets the series appear between the two.
    if (event == cteBeforeDrawSeries) {
        InternalDrawLine(true);
    } else if (event == cteAfterDraw) {
        InternalDrawLine(false);
    }
}

void TColorLineTool::DoEndDragLine()
{
    // OnInternalEndDrag is the owning colour band's hook. It runs before the user's OnEndDragLine,
    // so the band already holds the new value when that handler runs.
    if (OnInternalEndDrag.Assigned()) {
        OnInternalEndDrag(this);
    }
    if (OnEndDragLine.Assigned()) {
        OnEndDragLine(this);
    }
}

void TColorLineTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = Chart();
    TChartAxis* axis = Axis();
    if (!allowDrag_ || axis == nullptr || chart == nullptr) {
        return;
    }
    switch (event) {
    case cmeDown:
        if (button == mbLeft) {
            // Only the left button can start a drag, and the press is taken only when it hits the
            // line.
            dragging_ = Clicked(x, y);
            chart->MouseCancelled = dragging_;
            if (dragging_ && OnBeginDragLine.Assigned()) {
                OnBeginDragLine(this);
            }
        }
        break;
    case cmeMove:
        if (!dragging_) {
            if (Clicked(x, y)) {
                chart->SetCursor(axis->Horizontal() ? crHSplit : crVSplit);
                chart->MouseCancelled = true;
            }
        } else {
            double v = axis->CalcPosPoint(axis->Horizontal() ? x : y);
            if (!noLimitDrag_) {
                v = LimitValue(v);
            }
            // The XOR path is used only when the value really changed and DragRepaint is off. Both
            // parts are drawn at the old value to erase them, then the value changes, then both
            // are drawn at the new one.
            const bool rubber = !dragRepaint_ && v != CalcValue();
            TCanvas3D* canvas = chart->Canvas();
            if (rubber) {
                canvas->AssignVisiblePen(Pen());
                canvas->Pen()->SetMode(pmNotXor);
                DrawColorLine(true);
                DrawColorLine(false);
                // The style and value are written directly, without SetValue, so no repaint
                // interrupts the XOR drawing.
                style_ = clCustom;
                value_ = v;
            } else if (dragRepaint_) {
                // With DragRepaint, SetValue sends the change notice, which leads to a repaint on
                // every move.
                SetValue(v);
            }
            chart->MouseCancelled = true;
            if (OnDragLine.Assigned()) {
                OnDragLine(this);
            }
            if (rubber) {
                DrawColorLine(true);
                DrawColorLine(false);
                canvas->Pen()->SetMode(pmCopy);
            }
        }
        break;
    case cmeUp:
        if (dragging_) {
            if (!dragRepaint_) {
                // After an XOR drag the chart is redrawn once, so the temporary lines give way to
                // a normal frame at the final value.
                chart->Invalidate();
            }
            DoEndDragLine();
            dragging_ = false;
        }
        break;
    }
}

// ===== 9. Colour band =============================================================

TColorBandTool::TColorBandTool(TComponent* owner) : TTeeCustomToolAxis(owner)
{
    // The gradient reports its changes to CanvasChanged, so editing it goes through the tool's own
    // change handling.
    gradient_ = std::make_unique<TTeeGradient>(TNotifyEvent::Bind<&TColorBandTool::CanvasChanged>(this));
    startLine_ = NewColorLine();
    endLine_ = NewColorLine();
}

TColorBandTool::~TColorBandTool() = default;

std::unique_ptr<TColorLineTool> TColorBandTool::NewColorLine()
{
    // The lines have no owner: the band owns them through unique_ptr and passes them its mouse
    // events itself. They start inactive until ResizeStart or ResizeEnd switches them on.
    auto line = std::make_unique<TColorLineTool>(nullptr);
    line->SetActive(false);
    // DragRepaint makes every move go through SetValue, and DragLine then copies the new value
    // into the band right away.
    line->SetDragRepaint(true);
    line->OnDragLine = TColorLineToolOnDrag::Bind<&TColorBandTool::DragLine>(this);
    line->OnInternalEndDrag = TColorLineToolOnDrag::Bind<&TColorBandTool::EndDragLine>(this);
    // A change to either line's pen goes through the band's CanvasChanged, so it is handled like a
    // change to the band itself.
    line->Pen()->OnChange = TNotifyEvent::Bind<&TColorBandTool::CanvasChanged>(this);
    return line;
}

void TColorBandTool::Publish(TPublisher<TColorBandTool>& p)
{
    p.Property("Color", &TColorBandTool::Color, &TColorBandTool::SetColor).Default(clWhite);
    p.Property("Cursor", &TColorBandTool::Cursor, &TColorBandTool::SetCursor).Default(crDefault);
    p.Property("DrawBehind", &TColorBandTool::DrawBehind, &TColorBandTool::SetDrawBehind).Default(true);
    p.Property("DrawBehindAxes", &TColorBandTool::DrawBehindAxes, &TColorBandTool::SetDrawBehindAxes).Default(false);
    p.Property("EndLinePen", &TColorBandTool::EndLinePen, &TColorBandTool::SetEndLinePen);
    p.Property("EndValue", &TColorBandTool::EndValue, &TColorBandTool::SetEndValue);
    p.Property("Gradient", &TColorBandTool::Gradient, &TColorBandTool::SetGradient);
    p.Property("ResizeEnd", &TColorBandTool::ResizeEnd, &TColorBandTool::SetResizeEnd).Default(false);
    p.Property("ResizeStart", &TColorBandTool::ResizeStart, &TColorBandTool::SetResizeStart).Default(false);
    p.Property("StartLinePen", &TColorBandTool::StartLinePen, &TColorBandTool::SetStartLinePen);
    p.Property("StartValue", &TColorBandTool::StartValue, &TColorBandTool::SetStartValue);
    p.Property("Transparency", &TColorBandTool::Transparency, &TColorBandTool::SetTransparency).Default(0);
}

std::string TColorBandTool::ClassDescription()
{
    return "Color Band";
}

std::string TColorBandTool::ClassLongDescription()
{
    return "Displays a coloured rectangle (band) at the specified axis and position.";
}

void TColorBandTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TColorBandTool*>(source)) {
        color_ = tool->color_;
        cursor_ = tool->cursor_;
        drawBehind_ = tool->drawBehind_;
        drawBehindAxes_ = tool->drawBehindAxes_;
        endValue_ = tool->endValue_;
        gradient_->Assign(tool->gradient_.get());
        startValue_ = tool->startValue_;
        transparency_ = tool->transparency_;
        endLine_->Assign(tool->endLine_.get());
        // A source without a picture makes SetPicture drop this band's picture as well.
        SetPicture(tool->picture_.get());
        startLine_->Assign(tool->startLine_.get());
    }
    inherited::Assign(source);
}

void TColorBandTool::Loaded()
{
    inherited::Loaded();
    // Once the stream has been read, the stored start and end values are pushed into the lines.
    SetLines();
}

void TColorBandTool::SetAxis(TChartAxis* axis)
{
    inherited::SetAxis(axis);
    // Both lines share the band's axis and parent, so their hit tests and drawing use the same
    // axis as the band.
    for (TColorLineTool* line : {startLine_.get(), endLine_.get()}) {
        line->SetParent(ParentChart());
        line->SetAxis(axis);
    }
}

void TColorBandTool::SetParentChart(TCustomAxisPanel* chart)
{
    inherited::SetParentChart(chart);
    for (TColorLineTool* line : {startLine_.get(), endLine_.get()}) {
        line->SetParent(chart);
        line->SetParentChart(chart);
    }
}

void TColorBandTool::SetLines()
{
    // SetValue on each line also switches that line's style to clCustom, so the lines sit at the
    // band's values and do not follow the axis' limits.
    endLine_->SetValue(endValue_);
    startLine_->SetValue(startValue_);
}

void TColorBandTool::SetStartValue(double value)
{
    SetDoubleProperty(startValue_, value);
    SetLines();
}

void TColorBandTool::SetEndValue(double value)
{
    SetDoubleProperty(endValue_, value);
    SetLines();
}

TTeePicture* TColorBandTool::Picture()
{
    // The picture is created on first use; SetPicture(nullptr) frees it again.
    if (picture_ == nullptr) {
        picture_ = std::make_unique<TTeePicture>();
    }
    return picture_.get();
}

void TColorBandTool::SetPicture(TTeePicture* value)
{
    if (value == nullptr) {
        picture_.reset();
    } else {
        Picture()->Assign(value);
    }
}

void TColorBandTool::SetResizeStart(bool value)
{
    // The line's Active flag is the only place where this setting is kept, so ResizeStart reads
    // and writes the start line's state.
    if (startLine_->Active() != value) {
        startLine_->SetActive(value);
        Repaint();
    }
}

void TColorBandTool::SetResizeEnd(bool value)
{
    if (endLine_->Active() != value) {
        endLine_->SetActive(value);
        Repaint();
    }
}

void TColorBandTool::SetTransparency(TTeeTransparency value)
{
    if (transparency_ != value) {
        transparency_ = value;
        Repaint();
    }
}

TRect TColorBandTool::BoundsRect() const
{
    TChartAxis* axis = Axis();
    TCustomAxisPanel* chart = ParentChart();
    if (axis == nullptr || chart == nullptr) {
        return TRect{0, 0, 0, 0};
    }
    TRect r = chart->ChartArea;
    const double lower = std::min(startValue_, endValue_);
    const double higher = std::max(startValue_, endValue_);
    // A band lying entirely outside the axis range gives an empty rectangle, which PaintBand and
    // Clicked then treat as nothing.
    if (lower > axis->Maximum() || higher < axis->Minimum()) {
        return TRect{0, 0, 0, 0};
    }
    // On an inverted axis the higher value lies at the lower pixel, so the two ends are swapped
    // before being mapped to pixels.
    const double a = axis->Inverted() ? higher : lower;
    const double b = axis->Inverted() ? lower : higher;
    if (axis->Horizontal()) {
        // The band is clipped to the axis' pixel span. Example: a linear axis from 0 to 100 over
        // pixels 50..450 with a band from 20 to 60 gives left 130 and right 290, which becomes 291
        // when the pen is visible.
        r.left = std::max(axis->StartPixel(), axis->CalcPosValue(a));
        r.right = std::min(axis->EndPixel(), axis->CalcPosValue(b));
        if (Pen()->Visible()) {
            ++r.right;
        }
    } else {
        // On a vertical axis pixels grow downwards, so the top comes from the higher value. Both
        // rows are then shifted so that the pen and the band cover the same pixels.
        r.top = std::max(axis->StartPixel(), axis->CalcPosValue(b));
        r.bottom = std::min(axis->EndPixel(), axis->CalcPosValue(a));
        ++r.left;
        ++r.bottom;
        if (!Pen()->Visible()) {
            ++r.bottom;
            ++r.right;
        }
    }
    return r;
}

int TColorBandTool::ZPosition() const
{
    // DrawBehind places the band at the chart's back depth; otherwise it sits at the front, at
    // depth 0.
    return drawBehind_ ? ParentChart()->Width3D : 0;
}

void TColorBandTool::PaintBand()
{
    TCustomAxisPanel* chart = ParentChart();
    if (Axis() == nullptr || chart == nullptr) {
        return;
    }
    const TRect r = BoundsRect();
    // An empty or inverted rectangle, including the band-off-axis case, paints nothing and draws
    // no lines.
    if (r.right <= r.left || r.bottom <= r.top) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    canvas->AssignBrush(Brush(), color_);
    canvas->AssignVisiblePen(Pen());
    const int z = ZPosition();
    TTeeBlend* blend = nullptr;
    if (transparency_ != 0) {
        // In 3D the blend area is the band's rectangle projected at its depth; EndBlending below
        // mixes that area with what was there before.
        blend = canvas->BeginBlending(chart->View3D() ? canvas->RectFromRectZ(r, z) : r, transparency_);
    }
    const bool orthogonal = chart->View3DOptions()->Orthogonal();
    // The gradient is drawn only in an orthogonal view. The brush is then cleared so that the
    // rectangle after it draws only the border over the gradient.
    if (gradient_->Visible() && orthogonal) {
        gradient_->Draw(canvas, canvas->CalcRect3D(TRect{r.left, r.top, r.right - 1, r.bottom - 1}, z));
        canvas->Brush()->SetStyle(bsClear);
    }
    TGraphic* graphic = picture_ != nullptr ? picture_->Graphic() : nullptr;
    if (graphic == nullptr) {
        if (chart->View3D()) {
            canvas->RectangleWithZ(r, z);
        } else {
            canvas->Rectangle(r);
        }
    } else if (!chart->View3D() || orthogonal) {
        // A picture is stretched over the projected rectangle in 2D or in an orthogonal view; a
        // rotated 3D view draws it on the depth plane instead.
        canvas->StretchDraw(canvas->CalcRect3D(r, z), picture_->Filtered());
    } else {
        canvas->StretchDraw(r, picture_->Filtered(), z, cpZ);
    }
    if (blend != nullptr) {
        canvas->EndBlending(blend);
    }
    if (endLine_->Active()) {
        // Each line is given the band's current value before it is drawn, so the lines stay on the
        // band's edges even after the values were set directly.
        endLine_->SetValue(endValue_);
        endLine_->InternalDrawLine(drawBehind_);
    }
    if (startLine_->Active()) {
        startLine_->SetValue(startValue_);
        startLine_->InternalDrawLine(drawBehind_);
    }
}

bool TColorBandTool::Clicked(int x, int y) const
{
    if (ParentChart() == nullptr) {
        return false;
    }
    TPoint points[4];
    // The band's rectangle is projected to its four corners at the band's depth, so the hit test
    // follows the band as drawn in 3D.
    ParentChart()->Canvas()->FourPointsFromRect(BoundsRect(), ZPosition(), points);
    return PointInPolygon(TPoint{x, y}, points, 3);
}

void TColorBandTool::TakeLineValue(TColorLineTool* line)
{
    // Any line that is not the start line is taken as the end line.
    if (line == startLine_.get()) {
        SetStartValue(line->Value());
    } else {
        SetEndValue(line->Value());
    }
}

void TColorBandTool::DragLine(TColorLineTool* line)
{
    // With DragRepaint the band takes the line's value on every move; otherwise only EndDragLine
    // takes it, once the drag is over.
    if (line->DragRepaint()) {
        TakeLineValue(line);
    }
}

void TColorBandTool::EndDragLine(TColorLineTool* line)
{
    if (!line->DragRepaint()) {
        TakeLineValue(line);
    }
    // OnResized fires once per finished drag of either line, after the band holds the new value.
    if (OnResized.Assigned()) {
        OnResized(this);
    }
}

void TColorBandTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    // Exactly one event paints the band: BeforeDrawAxes with DrawBehindAxes, BeforeDrawSeries with
    // DrawBehind, and otherwise AfterDraw, on top of everything.
    if ((event == cteAfterDraw && !drawBehind_ && !drawBehindAxes_) ||
        (event == cteBeforeDrawSeries && drawBehind_ && !drawBehindAxes_) ||
        (event == cteBeforeDrawAxes && drawBehindAxes_)) {
        PaintBand();
    }
}

void TColorBandTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    // The start line gets the mouse first. The end line is asked only if the start line did not
    // take the event, so where the two overlap the start line is dragged.
    if (startLine_->Active()) {
        startLine_->ChartMouseEvent(event, button, shift, x, y);
    }
    if (endLine_->Active() && !chart->MouseCancelled) {
        endLine_->ChartMouseEvent(event, button, shift, x, y);
    }
    if (event == cmeDown) {
        // OnClick fires for any press inside the band, even one that also started a line drag.
        if (OnClick.Assigned() && Clicked(x, y)) {
            OnClick(this, button, shift, x, y);
        }
    } else if (event == cmeMove) {
        // The cursor shows only when no line took the mouse. The event is taken only from charts
        // that can neither zoom nor pan, so on other charts a drag over the band still zooms or
        // pans.
        if (cursor_ != crDefault && !chart->MouseCancelled && Clicked(x, y)) {
            chart->SetCursor(cursor_);
            auto* panel = dynamic_cast<TCustomTeePanelExtended*>(chart);
            if (panel == nullptr || (!panel->AllowZoom() && panel->AllowPanning() == pmNone)) {
                chart->MouseCancelled = true;
            }
        }
    }
}

// ===== 10. Axis scroll ============================================================

void TAxisScrollTool::Publish(TPublisher<TAxisScrollTool>& p)
{
    p.Property("ScrollInverted", &TAxisScrollTool::ScrollInverted, &TAxisScrollTool::SetScrollInverted).Default(false);
}

void TAxisScrollTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TAxisScrollTool*>(source)) {
        scrollInverted_ = tool->scrollInverted_;
    }
    inherited::Assign(source);
}

TChartAxis* TAxisScrollTool::AxisAt(int x, int y) const
{
    if (Axis() != nullptr) {
        // With an Axis set, only that axis is tested. Otherwise the first visible axis hit in the
        // chart's axis list is used.
        return Axis()->Visible() && Axis()->Clicked(x, y) ? Axis() : nullptr;
    }
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return nullptr;
    }
    TChartAxes& axes = chart->AxesList();
    for (int t = 0; t < axes.Count(); ++t) {
        if (axes[t]->Visible() && axes[t]->Clicked(x, y)) {
            return axes[t];
        }
    }
    return nullptr;
}

void TAxisScrollTool::ScrollAxis(TChartAxis* axis, int pixels)
{
    const int size = axis->AxisSizePixels();
    if (size != 0) {
        // A pixel distance is turned into a value distance by the ratio of the range to the axis
        // length. Example: a range of 100 over 400 pixels makes 8 pixels 2 units. An axis of zero
        // pixels is not scrolled.
        axis->Scroll((axis->Maximum() - axis->Minimum()) * pixels / size, false);
    }
}

void TAxisScrollTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (!Active() || chart == nullptr) {
        return;
    }
    switch (event) {
    case cmeDown:
        // A press records the axis under the mouse, or nullptr, and the press point that later
        // moves are measured from.
        dragged_ = AxisAt(x, y);
        lastX_ = x;
        lastY_ = y;
        break;
    case cmeMove:
        if (dragged_ == nullptr) {
            if (AxisAt(x, y) != nullptr) {
                chart->SetCursor(crHandPoint);
                chart->MouseCancelled = true;
            }
        } else {
            const bool horizontal = dragged_->Horizontal();
            // d is the last position minus the current one, in pixels. An inverted axis flips it,
            // and so does the ScrollInverted rule below.
            int d = horizontal ? lastX_ - x : lastY_ - y;
            if (dragged_->Inverted()) {
                d = -d;
            }
            // With ScrollInverted off, vertical axes get this extra flip; with it on, horizontal
            // axes get it instead.
            if (horizontal == scrollInverted_) {
                d = -d;
            }
            ScrollAxis(dragged_, d);
            TChartAxes& axes = chart->AxesList();
            // Every other axis of the same orientation scrolls by the same pixel amount when at
            // least one series is drawn on both it and the dragged axis.
            for (int a = 0; a < axes.Count(); ++a) {
                TChartAxis* other = axes[a];
                if (other == dragged_ || other->Horizontal() != horizontal) {
                    continue;
                }
                for (int t = 0; t < chart->SeriesCount(); ++t) {
                    TChartSeries* series = chart->Series(t);
                    if (series->AssociatedToAxis(dragged_) && series->AssociatedToAxis(other)) {
                        ScrollAxis(other, d);
                        break;
                    }
                }
            }
            // The reference point moves with the mouse, so each move scrolls only by the distance
            // since the previous one.
            lastX_ = x;
            lastY_ = y;
            chart->MouseCancelled = true;
        }
        break;
    case cmeUp: dragged_ = nullptr; break;
    }
}

// ===== 11. Clip series ============================================================

void TClipSeriesTool::Publish(TPublisher<TClipSeriesTool>& p)
{
    PublishSeries(p);
}

void TClipSeriesTool::SeriesEvent(TChartToolEvent event)
{
    inherited::SeriesEvent(event);
    TCustomAxisPanel* chart = ParentChart();
    // A chart that cannot clip, for example while printing, is drawn unclipped.
    if (chart == nullptr || Series() == nullptr || !chart->CanClip()) {
        return;
    }
    if (event == cteBeforeDrawSeries) {
        TChartAxis* horizontal = GetHorizAxis();
        TChartAxis* vertical = GetVertAxis();
        if (horizontal == nullptr || vertical == nullptr) {
            return;
        }
        // Each drawing of the series is limited to the rectangle spanned by its own two axes, so
        // points scrolled or zoomed out of range are cut off.
        chart->Canvas()->ClipRectangle(
            TRect{horizontal->StartPixel(), vertical->StartPixel(), horizontal->EndPixel(), vertical->EndPixel()});
        clipped_ = true;
    } else if (event == cteAfterDrawSeries && clipped_) {
        // Only a clip this tool pushed is popped.
        chart->Canvas()->UnClipRectangle();
        clipped_ = false;
    }
}

// ===== 12. Chart image ============================================================

TChartImageTool::TChartImageTool(TComponent* owner) : TTeeCustomToolSeries(owner)
{
    picture_ = std::make_unique<TTeePicture>();
    // A change to the picture goes through CanvasChanged, and the border pen starts hidden.
    picture_->OnChange = TNotifyEvent::Bind<&TChartImageTool::CanvasChanged>(this);
    Pen()->SetVisible(false);
}

TChartImageTool::~TChartImageTool() = default;

void TChartImageTool::Publish(TPublisher<TChartImageTool>& p)
{
    p.Property("Picture", &TChartImageTool::Picture, &TChartImageTool::SetPicture);
    PublishSeries(p);
}

std::string TChartImageTool::ClassLongDescription()
{
    return "Displays a picture using the specified Series axes as boundaries. When the axis are zoomed or scrolled, "
           "the picture will follow the new boundaries.";
}

void TChartImageTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TChartImageTool*>(source)) {
        picture_->Assign(tool->picture_.get());
    }
    inherited::Assign(source);
}

void TChartImageTool::SetPicture(TTeePicture* value)
{
    picture_->Assign(value);
}

void TChartImageTool::SetSeries(TChartSeries* series)
{
    inherited::SetSeries(series);
    Repaint();
}

TRect TChartImageTool::ImageRect()
{
    // With a series the picture spans the series' X and Y extents. The top edge comes from the
    // maximum Y, since screen Y grows downwards.
    if (TChartSeries* series = Series()) {
        return TRect{series->CalcXPosValue(series->MinXValue()), series->CalcYPosValue(series->MaxYValue()),
                     series->CalcXPosValue(series->MaxXValue()), series->CalcYPosValue(series->MinYValue())};
    }
    TChartAxis* horizontal = GetHorizAxis();
    TChartAxis* vertical = GetVertAxis();
    if (horizontal == nullptr || vertical == nullptr) {
        return TRect{0, 0, 0, 0};
    }
    // Without a series the picture fills the axes' current range, so it follows zooming and
    // scrolling.
    return TRect{horizontal->CalcXPosValue(horizontal->Minimum()), vertical->CalcYPosValue(vertical->Maximum()),
                 horizontal->CalcXPosValue(horizontal->Maximum()), vertical->CalcYPosValue(vertical->Minimum())};
}

void TChartImageTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    TCustomAxisPanel* chart = ParentChart();
    // The image is drawn before the series, so the series appear on top of it. Without a graphic
    // nothing is drawn.
    if (event != cteBeforeDrawSeries || chart == nullptr || picture_->Graphic() == nullptr) {
        return;
    }
    const TRect r = ImageRect();
    TCanvas3D* canvas = chart->Canvas();
    const int w = chart->Width3D;
    const bool clip = chart->CanClip();
    if (clip) {
        // Drawing is clipped to the chart area across the whole depth, and the clip is removed
        // again at the end.
        canvas->ClipCube(chart->ChartArea, 0, w);
    }
    if (!chart->View3D() || chart->View3DOptions()->Orthogonal()) {
        canvas->StretchDraw(canvas->CalcRect3D(r, w), picture_->Filtered());
    } else {
        canvas->StretchDraw(r, picture_->Filtered(), w, cpZ);
    }
    if (Pen()->Visible()) {
        canvas->AssignVisiblePen(Pen());
        canvas->Brush()->SetStyle(bsClear);
        if (chart->View3D()) {
            canvas->RectangleWithZ(r, w);
        } else {
            canvas->Rectangle(r);
        }
    }
    if (clip) {
        canvas->UnClipRectangle();
    }
}

// ===== 13. Rotate =================================================================

const TTypeInfo& EnumTypeInfo(TRotateToolStyles)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TRotateToolStyles", {"rsAll", "rsRotation", "rsElevation"});
    return info;
}

TRotateTool::TRotateTool(TComponent* owner) : TTeeCustomTool(owner)
{
    // The wireframe pen is off by default and uses XOR mode, so drawing the cube a second time
    // removes it.
    Pen()->SetVisible(false);
    Pen()->SetColor(clWhite);
    Pen()->SetMode(pmXor);
}

TRotateTool::~TRotateTool() = default;

void TRotateTool::Publish(TPublisher<TRotateTool>& p)
{
    p.Property("Button", &TRotateTool::Button, &TRotateTool::SetButton).Default(mbLeft);
    p.Property("Cursor", &TRotateTool::Cursor, &TRotateTool::SetCursor).Default(crTeeHand);
    p.Property("Inertia", &TRotateTool::Inertia, &TRotateTool::SetInertia).Default(0);
    p.Property("Inverted", &TRotateTool::Inverted, &TRotateTool::SetInverted).Default(false);
    p.Property("Speed", &TRotateTool::Speed, &TRotateTool::SetSpeed).Default(50);
    p.Property("Style", &TRotateTool::Style, &TRotateTool::SetStyle).Default(rsAll);
}

void TRotateTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TRotateTool*>(source)) {
        button_ = tool->button_;
        inertia_ = tool->inertia_;
        inverted_ = tool->inverted_;
        speed_ = tool->speed_;
        style_ = tool->style_;
    }
    inherited::Assign(source);
}

// A positive change wraps past 360. A negative one wraps below 0, except in full-rotation mode
// where it stops at 0. Example: 350 plus 20 gives 10, and 5 minus 10 gives 355 in limited mode.
double TRotateTool::RotationChange(bool fullRotation, double delta, double current)
{
    if (delta > 0) {
        const double result = current + delta;
        return result > 360 ? result - 360 : result;
    }
    if (delta < 0) {
        if (fullRotation) {
            return std::max(current + delta, 0.0);
        }
        const double result = current + delta;
        return result < 0 ? result + 360 : result;
    }
    return current;
}

// The elevation never passes 360 going up. Going down it stops at 270 in limited mode or at 0 in
// full-rotation mode. Example: 275 minus 10 gives 270.
double TRotateTool::ElevationChange(bool fullRotation, double delta, double current)
{
    if (delta > 0) {
        return std::min(current + delta, 360.0);
    }
    if (delta < 0) {
        return std::max(current + delta, fullRotation ? 0.0 : 270.0);
    }
    return current;
}

void TRotateTool::Rotate(double x, double y)
{
    if (TCustomAxisPanel* chart = ParentChart()) {
        TView3DOptions* options = chart->View3DOptions();
        // y is added to the rotation and x to the elevation, with no wrapping or limits.
        options->SetRotation(options->RotationAngle() + y);
        options->SetElevation(options->ElevationAngle() + x);
    }
}

void TRotateTool::DoRotation(double x, double y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TView3DOptions* options = chart->View3DOptions();
    // Any rotation first turns off the orthogonal view, because angles have no effect on an
    // orthogonal projection.
    options->SetOrthogonal(false);
    // A canvas without full rotation gets the limited rules above and honours the Style setting. A
    // canvas with full rotation changes both angles and wraps them once into 0..360.
    if (!chart->Canvas()->GetSupportsFullRotation()) {
        if (style_ == rsAll || style_ == rsRotation) {
            options->SetRotation(RotationChange(false, x, options->RotationAngle()));
        }
        if (style_ == rsAll || style_ == rsElevation) {
            options->SetElevation(ElevationChange(false, y, options->ElevationAngle()));
        }
    } else {
        const auto wrap = [](double angle) { return angle > 360 ? angle - 360 : angle < 0 ? angle + 360 : angle; };
        options->SetRotation(wrap(options->RotationAngle() + x));
        options->SetElevation(wrap(options->ElevationAngle() + y));
    }
}

void TRotateTool::DrawCube()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D* canvas = chart->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->AssignVisiblePen(Pen());
    const TRect& r = chart->ChartArea;
    const int w = chart->Width3D;
    // The chart area is drawn as a box: its front and back faces plus the four edges that join
    // them through the depth.
    canvas->RectangleWithZ(r, 0);
    canvas->RectangleWithZ(r, w);
    for (const TPoint& corner :
         {TPoint{r.left, r.top}, TPoint{r.right, r.top}, TPoint{r.left, r.bottom}, TPoint{r.right, r.bottom}}) {
        canvas->MoveTo3D(corner.x, corner.y, 0);
        canvas->LineTo3D(corner.x, corner.y, w);
    }
}

void TRotateTool::DoTimer(TObject*)
{
    // The timer is off while a step runs and is switched back on only when no new drag has
    // started.
    timer_->SetEnabled(false);
    if (!dragging_) {
        DoRotation(deltaRotation_, deltaElevation_);
        timer_->SetEnabled(true);
    }
}

void TRotateTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    // Without inertia the deltas are left as they are and the timer is not touched.
    if (inertia_ <= 0) {
        return;
    }
    if (std::abs(deltaRotation_) > 0.01 || std::abs(deltaElevation_) > 0.01) {
        // At each chart event the deltas shrink by a fraction. Example: Inertia 50 gives f = 0.05,
        // so a delta of 2 becomes 1.9. Once both are within 0.01, the timer stops.
        const double f = 0.001 * (100 - inertia_);
        const auto slow = [f](double delta) { return std::abs(delta) <= 0.01 ? 0.0 : delta - delta * f; };
        deltaRotation_ = slow(deltaRotation_);
        deltaElevation_ = slow(deltaElevation_);
    } else if (timer_ != nullptr) {
        timer_->SetEnabled(false);
    }
}

void TRotateTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    switch (event) {
    case cmeDown:
        // Only the configured button starts a rotation. A press also stops any inertia that is
        // still turning the chart.
        if (button != button_) {
            break;
        }
        if (timer_ != nullptr) {
            timer_->SetEnabled(false);
        }
        dragging_ = true;
        lastX_ = x;
        lastY_ = y;
        firstMove_ = true;
        // The screen cursor is saved and replaced while rotating, and put back on release.
        if (cursor_ != crDefault && Screen != nullptr) {
            savedCursor_ = Screen->Cursor();
            Screen->SetCursor(cursor_);
        }
        chart->MouseCancelled = true;
        break;
    case cmeMove: {
        if (!dragging_) {
            break;
        }
        // Speed 50 gives a factor of 1, 100 gives 1.5 and 0 gives 0.5.
        const double factor = 0.01 * (speed_ - 50) + 1;
        const int width = chart->Width();
        const int height = chart->Height();
        // A chart without width or height turns nothing that way.
        deltaRotation_ = width != 0 ? (x - lastX_) * 90.0 / width * factor : 0.0;
        // Example: a chart 600 pixels wide and a 60-pixel move give 60×90/600 = 9 degrees of
        // rotation at speed 50. Moving the mouse up raises the elevation.
        deltaElevation_ = height != 0 ? (lastY_ - y) * 90.0 / height * factor : 0.0;
        if (inverted_) {
            deltaRotation_ = -deltaRotation_;
            deltaElevation_ = -deltaElevation_;
        }
        // With the wireframe, repainting is switched off on the first move, and each later move
        // erases the previous cube by drawing it again in XOR mode.
        const bool wire = Pen()->Visible();
        if (wire) {
            if (firstMove_) {
                savedRepaint_ = chart->RepaintEnabled;
                repaintSaved_ = true;
                chart->RepaintEnabled = false;
            } else {
                DrawCube();
            }
        }
        firstMove_ = false;
        // The rotation forces the 3D view on, since the angles only show in 3D.
        chart->SetView3D(true);
        DoRotation(deltaRotation_, deltaElevation_);
        lastX_ = x;
        lastY_ = y;
        chart->MouseCancelled = true;
        if (wire) {
            if (auto* canvas = dynamic_cast<TTeeCanvas3D*>(chart->Canvas())) {
                // The canvas is given the new angles at once, so the cube is drawn rotated without
                // repainting the chart.
                canvas->FollowViewOptions(chart->ChartArea);
            }
            DrawCube();
        }
        if (OnRotate.Assigned()) {
            OnRotate(this);
        }
        break;
    }
    case cmeUp:
        if (!dragging_) {
            break;
        }
        dragging_ = false;
        if (Pen()->Visible()) {
            // Only a drag that switched repainting off switches it back on.
            if (repaintSaved_) {
                chart->RepaintEnabled = savedRepaint_;
                repaintSaved_ = false;
            }
            chart->Invalidate();
        }
        // With inertia the rotation goes on after release, driven by the timer. The timer is
        // created once and reused, and its interval is 1.
        if (inertia_ > 0) {
            if (timer_ == nullptr) {
                timer_ = std::make_unique<TTimer>(nullptr);
                timer_->SetOnTimer(TNotifyEvent::Bind<&TRotateTool::DoTimer>(this));
            }
            timer_->SetInterval(1);
            timer_->SetEnabled(true);
        }
        if (cursor_ != crDefault && Screen != nullptr) {
            Screen->SetCursor(savedCursor_);
        }
        break;
    }
}

// ===== 14. Text shape =============================================================

TTextShape::TTextShape(TCustomTeePanel* owner) : TTeeCustomShapePosition(owner)
{
    // The margins are owned by the shape and added to the text size when bounds are computed.
    margins_ = std::make_unique<TMargins>(this);
}

TTextShape::~TTextShape() = default;

void TTextShape::Publish(TPublisher<TTextShape>& p)
{
    p.Property("AutoSize", &TTextShape::AutoSize, &TTextShape::SetAutoSize).Default(true);
    p.Property("ClipText", &TTextShape::ClipText, &TTextShape::SetClipText).Default(true);
    p.Property("Cursor", &TTextShape::Cursor, &TTextShape::SetCursor).Default(crDefault);
    p.Property("Margins", &TTextShape::Margins, &TTextShape::SetMargins);
    p.Property("Text", &TTextShape::Text, &TTextShape::SetText);
    p.Property("TextAlignment", &TTextShape::TextAlignment, &TTextShape::SetTextAlignment).Default(taLeftJustify);
}

void TTextShape::Assign(TPersistent* source)
{
    if (auto* shape = dynamic_cast<TTextShape*>(source)) {
        autoSize_ = shape->autoSize_;
        clipText_ = shape->clipText_;
        cursor_ = shape->cursor_;
        margins_->Assign(shape->margins_.get());
        text_ = shape->text_;
        textAlignment_ = shape->textAlignment_;
    }
    inherited::Assign(source);
}

void TTextShape::SetMargins(TMargins* value)
{
    margins_->Assign(value);
}

void TTextShape::CalcBounds(TCustomAxisPanel* chart)
{
    if (chart == nullptr) {
        return;
    }
    // An empty text is measured as one space, so the box keeps the height of one line.
    const AnsiString text = text_.empty() ? AnsiString(" ") : text_;
    chart->Canvas()->AssignFont(Font());
    const int h = chart->FontHeight();
    const int w = chart->MultiLineTextWidth(text, lines_);
    int height = lines_ * h;
    // Half the pen width, rounded up, is added. A round rectangle also adds RoundSize percent of
    // the line height. Example: a line height of 14 with RoundSize 20 adds 2.
    int p = Pen()->Visible() ? (Pen()->Width() + 1) / 2 : 0;
    if (ShapeStyle() == fosRoundRectangle) {
        p += h * RoundSize() / 100;
    }
    height += p;
    margins_->Calculate(w + p, height, h);
    // The bounds start at 0,0, and right and bottom are the last pixel column and row, hence the
    // -1.
    ShapeBounds = TRect{0, 0, w + p + margins_->HorizSize() - 1, height + margins_->VertSize() - 1};
}

void TTextShape::DrawText(TCustomAxisPanel* chart, const TRect& rect, int lines, int dx)
{
    const TRect& panel = chart->PanelBounds();
    TRect r = rect;
    // The rectangle is relative to the panel, so it is moved by the panel's origin before drawing.
    OffsetRect(&r, panel.left, panel.top);
    TCanvas3D* canvas = chart->Canvas();
    if (Visible()) {
        DrawRectRotated(r, 0, 0);
    }
    // With ClipText, text longer than the box is cut at the box's edges; the clip is removed after
    // the lines are written.
    if (clipText_) {
        canvas->ClipRectangle(r);
    }
    canvas->SetBackMode(cbmTransparent);
    int x = 0;
    switch (textAlignment_) {
    case taLeftJustify:
        canvas->SetTextAlign(TA_LEFT);
        // Left-aligned text starts after the left margin and one full pen width.
        x = r.left + margins_->PixelLeft() + (Pen()->Visible() ? Pen()->Width() : 0);
        break;
    case taCenter:
        canvas->SetTextAlign(TA_CENTER);
        // Centred text is placed halfway between the two margins, plus one pixel.
        x = (margins_->PixelLeft() + r.left + r.right - margins_->PixelRight()) / 2 + 1;
        break;
    case taRightJustify:
        canvas->SetTextAlign(TA_RIGHT);
        x = r.right - margins_->PixelRight();
        break;
    }
    canvas->AssignFont(Font());
    const int lineHeight = chart->FontHeight();
    AnsiString text = text_;
    // Line feeds are removed first; only the line separator character splits the text into lines.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    if (text.empty()) {
        text = " ";
    }
    const int y0 = r.top + margins_->PixelTop();
    const AnsiString separator(1, TeeLineSeparator);
    // Fields are numbered from 1, and each line is written one line height below the previous one,
    // starting below the top margin.
    for (int i = 1; i <= lines; ++i) {
        canvas->TextOut(x + dx, y0 + (i - 1) * lineHeight, TeeExtractField(text, i, separator),
                        TextFormat() == ttfHtml);
    }
    if (clipText_) {
        canvas->UnClipRectangle();
    }
}

// ===== 15. Annotation =============================================================

TAnnotationCallout::TAnnotationCallout(TChartSeries* series) : TCallout(series)
{
    // The callout and its arrow start hidden, so a new annotation shows only its box.
    SetVisible(false);
    Arrow()->SetVisible(false);
}

void TAnnotationCallout::Publish(TPublisher<TAnnotationCallout>& p)
{
    p.Property("XPosition", &TAnnotationCallout::XPosition, &TAnnotationCallout::SetXPosition).Default(0);
    p.Property("YPosition", &TAnnotationCallout::YPosition, &TAnnotationCallout::SetYPosition).Default(0);
    p.Property("ZPosition", &TAnnotationCallout::ZPosition, &TAnnotationCallout::SetZPosition).Default(0);
    p.Property("Visible", &TAnnotationCallout::Visible, &TAnnotationCallout::SetVisible).Default(false);
}

void TAnnotationCallout::Assign(TPersistent* source)
{
    if (auto* callout = dynamic_cast<TAnnotationCallout*>(source)) {
        xPosition_ = callout->xPosition_;
        yPosition_ = callout->yPosition_;
        zPosition_ = callout->zPosition_;
    }
    inherited::Assign(source);
}

const TTypeInfo& EnumTypeInfo(TAnnotationPosition)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TAnnotationPosition", {"ppLeftTop", "ppLeftBottom", "ppRightTop", "ppRightBottom", "ppCenter"});
    return info;
}

TAnnotationTool::TAnnotationTool(TComponent* owner) : TTeeCustomTool(owner)
{
    // The callout and the shape are created without a series or panel; SetParentChart gives them
    // the chart later.
    callout_ = std::make_unique<TAnnotationCallout>(nullptr);
    shape_ = std::make_unique<TTextShape>(nullptr);
}

TAnnotationTool::~TAnnotationTool() = default;

void TAnnotationTool::Publish(TPublisher<TAnnotationTool>& p)
{
    p.Property("AutoSize", &TAnnotationTool::AutoSize, &TAnnotationTool::SetAutoSize).Default(true);
    p.Property("Callout", &TAnnotationTool::Callout, &TAnnotationTool::SetCallout);
    p.Property("ClipText", &TAnnotationTool::ClipText, &TAnnotationTool::SetClipText).Default(true);
    p.Property("Cursor", &TAnnotationTool::Cursor, &TAnnotationTool::SetCursor).Default(crDefault);
    // Width and Height are stored only when IsSizeStored says so. Left and Top are never written
    // by the tool itself.
    p.Property("Height", &TAnnotationTool::Height, &TAnnotationTool::SetHeight).Stored(&TAnnotationTool::IsSizeStored);
    p.Property("Left", &TAnnotationTool::Left, &TAnnotationTool::SetLeft).Stored([](TAnnotationTool*) {
        return false;
    });
    p.Property("Position", &TAnnotationTool::Position, &TAnnotationTool::SetPosition).Default(ppLeftTop);
    p.Property("PositionUnits", &TAnnotationTool::PositionUnits, &TAnnotationTool::SetPositionUnits).Default(muPixels);
    p.Property("Shape", &TAnnotationTool::Shape, &TAnnotationTool::SetShape);
    p.Property("Text", &TAnnotationTool::Text, &TAnnotationTool::SetText);
    p.Property("TextAlignment", &TAnnotationTool::TextAlignment, &TAnnotationTool::SetTextAlignment)
        .Default(taLeftJustify);
    p.Property("Top", &TAnnotationTool::Top, &TAnnotationTool::SetTop).Stored([](TAnnotationTool*) { return false; });
    p.Property("Width", &TAnnotationTool::Width, &TAnnotationTool::SetWidth).Stored(&TAnnotationTool::IsSizeStored);
}

std::string TAnnotationTool::ClassDescription()
{
    return "Annotation";
}

std::string TAnnotationTool::ClassLongDescription()
{
    return "Displays custom text at any location inside Chart.";
}

void TAnnotationTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TAnnotationTool*>(source)) {
        callout_->Assign(tool->callout_.get());
        position_ = tool->position_;
        positionUnits_ = tool->positionUnits_;
        shape_->Assign(tool->shape_.get());
    }
    inherited::Assign(source);
}

void TAnnotationTool::SetParentChart(TCustomAxisPanel* chart)
{
    inherited::SetParentChart(chart);
    // While the tool is being destroyed, its parts are not given the chart.
    if (HasState(csDestroying)) {
        return;
    }
    shape_->SetParent(chart);
    callout_->SetParent(chart);
    if (chart != nullptr) {
        Repaint();
    }
}

void TAnnotationTool::Repaint()
{
    if (ParentChart() != nullptr) {
        // Without a chart, only the shape is asked to repaint.
        ParentChart()->Invalidate();
    } else {
        shape_->Repaint();
    }
}

void TAnnotationTool::SetPosition(TAnnotationPosition value)
{
    position_ = value;
    // Choosing a preset position drops any custom position, so the preset applies at once. The
    // repaint happens even when the value is unchanged.
    shape_->SetCustomPosition(false);
    Repaint();
}

void TAnnotationTool::SetPositionUnits(TTeeUnits value)
{
    if (positionUnits_ != value) {
        positionUnits_ = value;
        Repaint();
    }
}

void TAnnotationTool::SetWidth(int value)
{
    if (shape_->Width() != value) {
        // An explicit width or height turns AutoSize off; otherwise the next layout would
        // overwrite it from the text.
        shape_->SetAutoSize(false);
        shape_->SetWidth(value);
        Repaint();
    }
}

void TAnnotationTool::SetHeight(int value)
{
    if (shape_->Height() != value) {
        shape_->SetAutoSize(false);
        shape_->SetHeight(value);
        Repaint();
    }
}

void TAnnotationTool::SetLeft(int value)
{
    shape_->SetLeft(value);
}

void TAnnotationTool::SetTop(int value)
{
    shape_->SetTop(value);
}

TRect TAnnotationTool::Bounds()
{
    int lines = 0;
    int x = 0;
    int y = 0;
    return GetTextBounds(lines, x, y);
}

void TAnnotationTool::SetBounds(const TRect& value)
{
    shape_->ShapeBounds = value;
    Repaint();
}

// The box is laid out from the text size (or the shape's fixed size) plus the margins and the
// position rules. The result is an inclusive rectangle, and x and y return the text origin.
TRect TAnnotationTool::GetTextBounds(int& lines, int& x, int& y)
{
    lines = 0;
    x = 0;
    y = 0;
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return TRect{};
    }
    const TRect& b = chart->PanelBounds();
    TTextShape* s = shape_.get();
    chart->Canvas()->AssignFont(s->Font());
    const AnsiString text = GetText();
    const int fontHeight = chart->FontHeight();
    int w = 0;
    int h = 0;
    int p = 0;
    // The text is measured when the box sizes itself or uses a preset position. A custom position
    // with a fixed size only counts the lines.
    if (!s->CustomPosition() || s->AutoSize()) {
        w = chart->MultiLineTextWidth(text, lines);
        h = fontHeight * lines;
        p = s->Pen()->Visible() ? (s->Pen()->Width() + 1) / 2 : 0;
        w += p;
        h += p;
    } else {
        (void)chart->MultiLineTextWidth(text, lines);
    }
    const int textWidth = w;
    const int textHeight = h;
    if (!s->AutoSize()) {
        w = s->Width();
        h = s->Height();
    }
    // The margins are computed against the panel's size, so percentage margins scale with the
    // chart.
    s->Margins()->Calculate(b.right - b.left, b.bottom - b.top, fontHeight);
    const int hm = s->Margins()->HorizSize();
    const int vm = s->Margins()->VertSize();
    if (!s->CustomPosition()) {
        // The right and bottom presets align the box's far edge with the panel's. Example: panel
        // right 500, width 80 and margins 10 give x = 411.
        const int right = b.right + 1 - w - hm;
        const int bottom = b.bottom + 1 - h - vm;
        switch (position_) {
        case ppLeftTop:
            // The left and top presets keep the box 10 pixels inside the panel.
            x = b.left + 10;
            y = b.top + 10;
            break;
        case ppLeftBottom:
            x = b.left + 10;
            y = bottom;
            break;
        case ppRightTop:
            x = right;
            y = b.top + 10;
            break;
        case ppRightBottom:
            x = right;
            y = bottom;
            break;
        case ppCenter:
            // The centre preset uses the measured text size without the margins. With a fixed size
            // that was not measured, textWidth is 0.
            x = (b.left + b.right - textWidth) / 2;
            y = (b.top + b.bottom - textHeight) / 2;
            break;
        }
    } else if (positionUnits_ == muPixels) {
        x = s->Left();
        y = s->Top();
    } else {
        // In percent units Left and Top are percentages of the panel. Example: Left 25 on a
        // 400-pixel-wide panel gives x = 100.
        x = static_cast<int>(Round(s->Left() * (b.right - b.left) * 0.01));
        y = static_cast<int>(Round(s->Top() * (b.bottom - b.top) * 0.01));
    }
    const int width = s->AutoSize() ? hm + w : s->Width();
    const int height = s->AutoSize() ? vm + h : s->Height();
    const TRect result{x, y, x + width - 1, y + height - 1};
    // The text origin is moved in by half of the pen allowance p.
    x += p / 2;
    y += p / 2;
    // With AutoSize the shape's own bounds take the new width and height, and its left and top
    // stay as they were.
    if (s->AutoSize()) {
        s->ShapeBounds.right = s->ShapeBounds.left + width;
        s->ShapeBounds.bottom = s->ShapeBounds.top + height;
    }
    return result;
}

TPoint TAnnotationTool::CloserPoint(const TRect& r, const TPoint& p)
{
    // On each axis the point beyond an edge takes that edge, and a point within the span takes the
    // middle. Example: rect {10,10,110,60} with point (200,30) gives (110,35).
    const int x = r.right < p.x ? r.right : p.x < r.left ? r.left : (r.left + r.right) / 2;
    const int y = r.bottom < p.y ? r.bottom : p.y < r.top ? r.top : (r.top + r.bottom) / 2;
    return TPoint{x, y};
}

void TAnnotationTool::DrawText()
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    // The shape is given the tool's current text before every draw, so changes made in
    // OnBeforeDraw are shown.
    shape_->SetText(GetText());
    int lines = 0;
    int x = 0;
    int y = 0;
    const TRect r = GetTextBounds(lines, x, y);
    shape_->DrawText(chart, r, lines, GetXOffset());
    // The callout is drawn when either it or its arrow is visible. It runs from the callout's
    // position to the nearest point of the box.
    if (callout_->Visible() || callout_->Arrow()->Visible()) {
        TPoint from{callout_->XPosition(), callout_->YPosition()};
        const TPoint to = CloserPoint(r, from);
        // A non-zero Distance moves the start point with PointAtDistance, measured from the box
        // point.
        if (callout_->Distance() != 0) {
            from = PointAtDistance(to, from, callout_->Distance());
        }
        callout_->Draw(clNone, from, from, to, callout_->ZPosition(), false);
    }
}

bool TAnnotationTool::Clicked(int x, int y)
{
    const TRect r = Bounds();
    // Right and bottom are exclusive here, so the box's last column and row do not count as hits.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void TAnnotationTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    if (event == cteAfterDraw) {
        // OnBeforeDraw and OnAfterDraw bracket the drawing, so handlers can change the text or
        // draw on top.
        if (OnBeforeDraw.Assigned()) {
            OnBeforeDraw(this);
        }
        DrawText();
        if (OnAfterDraw.Assigned()) {
            OnAfterDraw(this);
        }
    }
}

void TAnnotationTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    if (event == cmeDown) {
        if (OnClick.Assigned() && Clicked(x, y)) {
            OnClick(this, button, shift, x, y);
        }
        // A double-click press can fire both OnClick and OnDblClick for the same event.
        if (shift.Contains(ssDouble) && OnDblClick.Assigned() && Clicked(x, y)) {
            OnDblClick(this, button, shift, x, y);
        }
    } else if (event == cmeMove) {
        // The cursor is shown and the move taken only when a cursor other than crDefault is set
        // and the mouse is over the box.
        if (Cursor() != crDefault && Clicked(x, y) && ParentChart() != nullptr) {
            ParentChart()->SetCursor(Cursor());
            ParentChart()->MouseCancelled = true;
        }
    }
}

// ===== 16. Rectangle ==============================================================

TRectangleTool::TRectangleTool(TComponent* owner) : TAnnotationTool(owner)
{
    TTextShape* shape = Shape();
    // A rectangle starts as a fixed 50×50 box at 10,10 with no shadow and 75 transparency, not
    // sized to its text.
    shape->SetAutoSize(false);
    shape->SetCursor(crHandPoint);
    shape->SetLeft(10);
    shape->SetTop(10);
    shape->SetWidth(50);
    shape->SetHeight(50);
    shape->SetShadowSize(0);
    shape->SetTransparency(75);
}

void TRectangleTool::Publish(TPublisher<TRectangleTool>& p)
{
    p.Property("AllowDrag", &TRectangleTool::AllowDrag, &TRectangleTool::SetAllowDrag).Default(true);
    p.Property("AllowResize", &TRectangleTool::AllowResize, &TRectangleTool::SetAllowResize).Default(true);
    p.Property("AutoSize", &TRectangleTool::AutoSize, &TRectangleTool::SetAutoSize).Default(false);
    p.Property("Cursor", &TRectangleTool::Cursor, &TRectangleTool::SetCursor).Default(crHandPoint);
}

std::string TRectangleTool::ClassDescription()
{
    return "Rectangle";
}

std::string TRectangleTool::ClassLongDescription()
{
    return "Displays custom text at any location inside Chart within a resizable box.";
}

void TRectangleTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TRectangleTool*>(source)) {
        allowDrag_ = tool->allowDrag_;
        allowResize_ = tool->allowResize_;
    }
    inherited::Assign(source);
}

// The edge codes are 0 left, 1 top, 2 right, 3 bottom, 4 top-left, 5 bottom-left, 6 top-right and
// 7 bottom-right, each within 3 pixels; -1 means inside but away from the edges.
int TRectangleTool::ClickedEdge(int x, int y)
{
    if (!Clicked(x, y)) {
        return -1;
    }
    const TRect r = Bounds();
    const auto near = [](int a, int b) { return std::abs(a - b) < 4; };
    // The left side is tested before the right, so in a box narrower than the tolerance the left
    // edge wins.
    if (near(x, r.left)) {
        return near(y, r.top) ? 4 : near(y, r.bottom) ? 5 : 0;
    }
    if (near(y, r.top)) {
        return near(x, r.right) ? 6 : 1;
    }
    if (near(x, r.right)) {
        return near(y, r.bottom) ? 7 : 2;
    }
    return near(y, r.bottom) ? 3 : -1;
}

void TRectangleTool::PlaceAt(int left, int top)
{
    TTextShape* shape = Shape();
    // A custom position replaces the preset. In pixel units the point is stored as given.
    shape->SetCustomPosition(true);
    if (PositionUnits() == muPixels) {
        shape->SetLeft(left);
        shape->SetTop(top);
        return;
    }
    // A chart without width or height keeps the position it had that way.
    const int width = ParentChart()->Width();
    const int height = ParentChart()->Height();
    if (width != 0) {
        // Percent units store the point as a share of the chart. Example: left 120 on a chart 600
        // pixels wide stores 20.
        shape->SetLeft(static_cast<int>(Round(100.0 * left / width)));
    }
    if (height != 0) {
        shape->SetTop(static_cast<int>(Round(100.0 * top / height)));
    }
}

void TRectangleTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (!Active() || chart == nullptr) {
        return;
    }
    const auto isOneOf = [](int edge, std::initializer_list<int> edges) {
        return std::find(edges.begin(), edges.end(), edge) != edges.end();
    };
    switch (event) {
    case cmeDown: {
        if (button != mbLeft) {
            break;
        }
        // Resizing needs AllowResize; an edge hit wins over a drag of the whole box.
        edge_ = allowResize_ ? ClickedEdge(x, y) : -1;
        const TRect r = Bounds();
        if (edge_ != -1) {
            // The offset is measured from the edge being grabbed, so that edge follows the mouse
            // without jumping. Right and bottom edges use the box's right and bottom.
            offsetX_ = x - (isOneOf(edge_, {2, 6, 7}) ? r.right : r.left);
            offsetY_ = y - (isOneOf(edge_, {3, 5, 7}) ? r.bottom : r.top);
            chart->MouseCancelled = true;
        } else if (allowDrag_ && Clicked(x, y)) {
            offsetX_ = x - r.left;
            offsetY_ = y - r.top;
            dragging_ = true;
            chart->MouseCancelled = true;
        }
        lastX_ = x;
        lastY_ = y;
        break;
    }
    case cmeMove:
        if (dragging_) {
            // A move to where the mouse already was changes nothing.
            if (x == lastX_ && y == lastY_) {
                break;
            }
            lastX_ = x;
            lastY_ = y;
            // The box's corner keeps its press offset from the mouse, so the box moves with the
            // mouse.
            PlaceAt(x - offsetX_, y - offsetY_);
            if (OnDragging.Assigned()) {
                OnDragging(this);
            }
        } else if (edge_ != -1) {
            // A resize turns AutoSize off, or the next layout would set the size from the text
            // again.
            SetAutoSize(false);
            TRect r = Bounds();
            if (isOneOf(edge_, {0, 4, 5})) {
                // Each moved edge stays at least 3 pixels from the opposite one, so the box cannot
                // be turned inside out.
                r.left = std::min(r.right - 3, x - offsetX_);
            }
            if (isOneOf(edge_, {1, 4, 6})) {
                r.top = std::min(r.bottom - 3, y - offsetY_);
            }
            if (isOneOf(edge_, {2, 6, 7})) {
                r.right = std::max(r.left + 3, x - offsetX_);
            }
            if (isOneOf(edge_, {3, 5, 7})) {
                r.bottom = std::max(r.top + 3, y - offsetY_);
            }
            TTextShape* shape = Shape();
            if (PositionUnits() == muPixels) {
                // In pixel units the new rectangle is stored directly as the shape's bounds.
                shape->SetCustomPosition(true);
                SetBounds(r);
            } else {
                // The new size applies in percent too, not only the position.
                PlaceAt(r.left, r.top);
                shape->SetWidth(r.right - r.left + 1);
                shape->SetHeight(r.bottom - r.top + 1);
                Repaint();
            }
            if (OnResizing.Assigned()) {
                OnResizing(this);
            }
        } else {
            const int edge = allowResize_ ? ClickedEdge(x, y) : -1;
            bool changed = false;
            if (edge != -1) {
                // The cursor table is indexed by edge code: horizontal arrows for the sides,
                // vertical ones for top and bottom, diagonal ones for the corners.
                static constexpr TCursor kEdgeCursors[] = {crSizeWE,   crSizeNS,   crSizeWE,   crSizeNS,
                                                           crSizeNWSE, crSizeNESW, crSizeNESW, crSizeNWSE};
                chart->SetCursor(kEdgeCursors[edge]);
                changed = true;
            } else if (Cursor() != crDefault && Clicked(x, y)) {
                chart->SetCursor(Cursor());
                changed = true;
            }
            // The event is taken only while the mouse is over an edge or over the box with a
            // cursor set.
            chart->MouseCancelled = changed;
        }
        break;
    case cmeUp:
        if (dragging_) {
            // Release ends whichever action was running and fires its final event: OnDragged after
            // a move or OnResized after a resize.
            if (OnDragged.Assigned()) {
                OnDragged(this);
            }
            dragging_ = false;
        } else if (edge_ != -1) {
            if (OnResized.Assigned()) {
                OnResized(this);
            }
            edge_ = -1;
        }
        break;
    }
}

std::unique_ptr<TBitmap> TRectangleTool::Bitmap(bool wholeChart)
{
    // Bounds holds the last column and row of the box.
    const TRect bounds = Bounds();
    // Example: bounds {10,10,59,59} give a 50×50 bitmap. Inverted bounds give zero size.
    const int width = std::max(0, static_cast<int>(bounds.right - bounds.left + 1));
    const int height = std::max(0, static_cast<int>(bounds.bottom - bounds.top + 1));
    const TRect box{bounds.left, bounds.top, bounds.left + width, bounds.top + height};
    auto result = std::make_unique<TBitmap>();
    result->SetPixelFormat(pf24bit);
    result->SetSize(width, height);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return result;
    }
    const TRect target{0, 0, width, height};
    if (wholeChart) {
        // The chart without this box over it.
        const bool wasActive = Active();
        // The box is hidden while the whole chart is drawn into a bitmap, and shown again
        // afterwards even when drawing throws.
        SetActive(false);
        try {
            const std::unique_ptr<TBitmap> whole =
                chart->TeeCreateBitmap(chart->Color(), chart->PanelBounds(), pfDevice);
            result->Canvas()->CopyRect(target, whole->Canvas(), box);
        } catch (...) {
            SetActive(wasActive);
            throw;
        }
        SetActive(wasActive);
    } else if (auto* canvas = dynamic_cast<TTeeCanvas3D*>(chart->Canvas())) {
        // A canvas that has no bitmap yet draws the chart once to create one. If there is still
        // none after that, the result stays blank.
        if (canvas->Bitmap() == nullptr) {
            chart->Draw();
        }
        if (canvas->Bitmap() != nullptr) {
            result->Canvas()->CopyRect(target, canvas->Bitmap()->Canvas(), box);
        }
    }
    return result;
}

// ===== 17. Draw line ==============================================================

const TTypeInfo& EnumTypeInfo(TDrawLineStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TDrawLineStyle", {"dlLine", "dlHorizParallel", "dlVertParallel", "dlRectangle", "dlEllipse"});
    return info;
}

// The collection creates items of this class, and so do lines drawn with the mouse.
TClass TeeDrawLineClass = TDrawLine::StaticClass();

TDrawLine::TDrawLine(TCollection* collection) : TCollectionItem(collection) {}

TDrawLine::TDrawLine(TCollection* collection, double x0, double y0, double x1, double y1)
    : TCollectionItem(collection), start_{x0, y0}, end_{x1, y1}
{
    // Only lines created with coordinates fire OnNewLine and repaint here; lines made by the
    // collection's Add do not.
    if (TDrawLineTool* tool = GetParent()) {
        if (tool->OnNewLine.Assigned()) {
            tool->OnNewLine(tool);
        }
        tool->Repaint();
    }
}

TDrawLine::~TDrawLine()
{
    TDrawLineTool* tool = GetParent();
    // Clearing the tool's selection here means selected_ never points at a freed line;
    // DeleteSelected relies on this.
    if (tool != nullptr && tool->selected_ == this) {
        tool->selected_ = nullptr;
    }
}

void TDrawLine::Publish(TPublisher<TDrawLine>& p)
{
    // The pen is stored only for lines that have their own.
    p.Property("Pen", &TDrawLine::Pen, &TDrawLine::SetPen).Stored(&TDrawLine::HasOwnPen);
    p.Property("Style", &TDrawLine::Style, &TDrawLine::SetStyle).Default(dlLine);
    p.Property("X0", &TDrawLine::X0, &TDrawLine::SetX0);
    p.Property("Y0", &TDrawLine::Y0, &TDrawLine::SetY0);
    p.Property("X1", &TDrawLine::X1, &TDrawLine::SetX1);
    p.Property("Y1", &TDrawLine::Y1, &TDrawLine::SetY1);
}

TDrawLineTool* TDrawLine::GetParent() const
{
    auto* lines = dynamic_cast<TDrawLines*>(Collection());
    return lines != nullptr ? lines->Tool() : nullptr;
}

TChartPen* TDrawLine::Pen()
{
    // Reading Pen creates the line's own pen, a copy of the tool's pen, and hooks it to the tool's
    // change handling. From then on, the line no longer follows the tool's pen.
    if (pen_ == nullptr) {
        TDrawLineTool* tool = GetParent();
        pen_ = tool != nullptr ? std::make_unique<TChartPen>(TNotifyEvent::Bind<&TDrawLineTool::CanvasChanged>(tool))
                               : std::make_unique<TChartPen>();
        if (tool != nullptr) {
            pen_->Assign(tool->TCustomChartElement::Pen());
        }
    }
    return pen_.get();
}

void TDrawLine::SetPen(TChartPen* value)
{
    // A null pen drops the line's own pen, so the line is drawn with the tool's pen again.
    if (value == nullptr) {
        pen_.reset();
        if (TDrawLineTool* tool = GetParent()) {
            tool->Repaint();
        }
    } else {
        Pen()->Assign(value);
    }
}

void TDrawLine::SetStyle(TDrawLineStyle value)
{
    if (style_ != value) {
        style_ = value;
        if (TDrawLineTool* tool = GetParent()) {
            tool->Repaint();
        }
    }
}

void TDrawLine::SetCoordinate(double& variable, double value)
{
    // Inside a tool, the coordinate goes through the tool's SetDoubleProperty, so the change is
    // handled as a change of the tool.
    if (TDrawLineTool* tool = GetParent()) {
        tool->SetDoubleProperty(variable, value);
    } else {
        variable = value;
    }
}

void TDrawLine::Assign(TPersistent* source)
{
    // Sources other than a line go to the base class only.
    auto* line = dynamic_cast<TDrawLine*>(source);
    if (line == nullptr) {
        inherited::Assign(source);
        return;
    }
    start_ = line->start_;
    end_ = line->end_;
    style_ = line->style_;
    // The line gets its own pen exactly when the source had one; otherwise it follows the tool's
    // pen.
    if (line->pen_ != nullptr) {
        Pen()->Assign(line->pen_.get());
    } else {
        pen_.reset();
    }
}

namespace {

TRect HandleAround(const TPoint& p)
{
    // A handle is a square reaching 3 pixels to each side of the point.
    return TRect{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
}

}  // namespace

TRect TDrawLine::StartHandle() const
{
    TDrawLineTool* tool = GetParent();
    // Without a tool the handle sits around 0,0.
    return HandleAround(tool != nullptr ? tool->AxisPoint(start_) : TPoint{});
}

TRect TDrawLine::EndHandle() const
{
    TDrawLineTool* tool = GetParent();
    return HandleAround(tool != nullptr ? tool->AxisPoint(end_) : TPoint{});
}

void TDrawLine::DrawHandles()
{
    TDrawLineTool* tool = GetParent();
    TCustomAxisPanel* chart = tool != nullptr ? tool->ParentChart() : nullptr;
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    // The handles are black, or silver on a black chart, with no outline so that they stay
    // visible.
    canvas->Brush()->SetColor(chart->Color() == clBlack ? clSilver : clBlack);
    canvas->Pen()->SetStyle(psClear);
    canvas->RectangleWithZ(StartHandle(), 0);
    canvas->RectangleWithZ(EndHandle(), 0);
}

// A handle is hit when the mouse lies in its square. For the line body, the two lines are tested
// for the parallel styles and the whole area for rectangles and ellipses.
bool TDrawLine::Clicked(int x, int y, TDrawLineHandle handle, int tolerance) const
{
    TDrawLineTool* tool = GetParent();
    if (tool == nullptr) {
        return false;
    }
    const TPoint p{x, y};
    if (handle == chStart) {
        const TRect r = StartHandle();
        return PtInRect(&r, p) != 0;
    }
    if (handle == chEnd) {
        const TRect r = EndHandle();
        return PtInRect(&r, p) != 0;
    }
    const TPoint p0 = tool->AxisPoint(start_);
    const TPoint p1 = tool->AxisPoint(end_);
    switch (style_) {
    // tolerance is the pixel distance from the line that still counts as a hit.
    case dlLine: return PointInLine(p, p0, p1, tolerance);
    case dlHorizParallel:
        return PointInLine(p, p0.x, p0.y, p1.x, p0.y, tolerance) || PointInLine(p, p0.x, p1.y, p1.x, p1.y, tolerance);
    case dlVertParallel:
        return PointInLine(p, p0.x, p0.y, p0.x, p1.y, tolerance) || PointInLine(p, p1.x, p0.y, p1.x, p1.y, tolerance);
    case dlRectangle:
    case dlEllipse: {
        const TRect r = OrientRectangle(TRect{p0.x, p0.y, p1.x, p1.y});
        return PtInRect(&r, p) != 0;
    }
    }
    return false;
}

TDrawLines::TDrawLines(TDrawLineTool* tool) : TOwnedCollection(tool, TeeDrawLineClass), tool_(tool) {}

TDrawLines::~TDrawLines()
{
    // The items are cleared while the collection still exists, since each line's destructor reads
    // its collection to find the tool.
    Clear();
}

TDrawLine* TDrawLines::AddLine(double x0, double y0, double x1, double y1)
{
    // Add builds the item with the one-argument constructor, so no OnNewLine fires for lines added
    // this way.
    auto* line = static_cast<TDrawLine*>(Add());
    line->SetX0(x0);
    line->SetY0(y0);
    line->SetX1(x1);
    line->SetY1(y1);
    return line;
}

TDrawLineTool::TDrawLineTool(TComponent* owner) : TTeeCustomToolSeries(owner)
{
    lines_ = std::make_unique<TDrawLines>(this);
}

TDrawLineTool::~TDrawLineTool()
{
    // The selection is cleared before the lines are freed.
    selected_ = nullptr;
    lines_.reset();
}

void TDrawLineTool::Publish(TPublisher<TDrawLineTool>& p)
{
    p.Property("Button", &TDrawLineTool::Button, &TDrawLineTool::SetButton).Default(mbLeft);
    p.Property("ClickTolerance", &TDrawLineTool::ClickTolerance, &TDrawLineTool::SetClickTolerance).Default(0);
    p.Property("EnableDraw", &TDrawLineTool::EnableDraw, &TDrawLineTool::SetEnableDraw).Default(true);
    p.Property("EnableSelect", &TDrawLineTool::EnableSelect, &TDrawLineTool::SetEnableSelect).Default(true);
    p.Property("Lines", &TDrawLineTool::Lines, &TDrawLineTool::SetLines);
    p.Property("SelectNewLines", &TDrawLineTool::SelectNewLines, &TDrawLineTool::SetSelectNewLines).Default(true);
    p.Property("Pen", &TDrawLineTool::Pen, &TDrawLineTool::SetPen);
    PublishSeries(p);
    p.Property("Style", &TDrawLineTool::Style, &TDrawLineTool::SetStyle).Default(dlLine);
}

void TDrawLineTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TDrawLineTool*>(source)) {
        button_ = tool->button_;
        clickTolerance_ = tool->clickTolerance_;
        enableDraw_ = tool->enableDraw_;
        enableSelect_ = tool->enableSelect_;
        // The selection is dropped before the lines are replaced, since the old items are freed by
        // the assignment.
        selected_ = nullptr;
        lines_->Assign(tool->lines_.get());
        selectNewLines_ = tool->selectNewLines_;
        style_ = tool->style_;
    }
    inherited::Assign(source);
}

void TDrawLineTool::SetEnableSelect(bool value)
{
    if (enableSelect_ != value) {
        enableSelect_ = value;
        if (!value) {
            selected_ = nullptr;
            Repaint();
        }
    }
}

void TDrawLineTool::SetSelected(TDrawLine* value)
{
    selected_ = value;
    Repaint();
}

void TDrawLineTool::DeleteSelected()
{
    if (selected_ == nullptr) {
        return;
    }
    // Any drawing or drag is ended first. Deleting the line runs its destructor, which clears
    // selected_.
    drawing_ = false;
    handle_ = chNone;
    delete selected_;
    Repaint();
}

TPoint TDrawLineTool::AxisPoint(const TFloatPoint& p) const
{
    TChartAxis* horizontal = GetHorizAxis();
    TChartAxis* vertical = GetVertAxis();
    if (horizontal == nullptr || vertical == nullptr) {
        return TPoint{};
    }
    // Axis values become pixels; ScreenPoint below does the reverse. Lines are stored in axis
    // values, so they follow zooming and scrolling. Without both axes, both functions give 0,0.
    return TPoint{horizontal->CalcPosValue(p.X), vertical->CalcPosValue(p.Y)};
}

TFloatPoint TDrawLineTool::ScreenPoint(const TPoint& p) const
{
    TChartAxis* horizontal = GetHorizAxis();
    TChartAxis* vertical = GetVertAxis();
    if (horizontal == nullptr || vertical == nullptr) {
        return TFloatPoint{};
    }
    return TFloatPoint{horizontal->CalcPosPoint(p.x), vertical->CalcPosPoint(p.y)};
}

TDrawLine* TDrawLineTool::InternalClicked(int x, int y, TDrawLineHandle handle, int tolerance) const
{
    // A negative tolerance means "use ClickTolerance".
    if (tolerance < 0) {
        tolerance = clickTolerance_;
    }
    if (ParentChart() != nullptr) {
        // The mouse point is projected to the 2D plane at depth 0, where the lines are drawn.
        ParentChart()->Canvas()->Calculate2DPosition(x, y, 0);
    }
    // The selected line is tested first, so it wins over any lines it overlaps.
    if (selected_ != nullptr && selected_->Clicked(x, y, handle, tolerance)) {
        return selected_;
    }
    for (int t = 0; t < lines_->Count(); ++t) {
        TDrawLine* line = lines_->Items(t);
        if (line->Clicked(x, y, handle, tolerance)) {
            return line;
        }
    }
    return nullptr;
}

TDrawLine* TDrawLineTool::Clicked(int x, int y, int tolerance) const
{
    // Line bodies are tested before the handles, and each test goes over all lines.
    for (TDrawLineHandle handle : {chNone, chStart, chEnd}) {
        if (TDrawLine* line = InternalClicked(x, y, handle, tolerance)) {
            return line;
        }
    }
    return nullptr;
}

void TDrawLineTool::DrawLine(const TPoint& from, const TPoint& to, TDrawLineStyle style)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    // In 3D each segment is drawn at depth 0; in 2D it is drawn directly.
    const auto line = [&](int x0, int y0, int x1, int y1) {
        if (is3D) {
            canvas->MoveTo3D(x0, y0, 0);
            canvas->LineTo3D(x1, y1, 0);
        } else {
            canvas->Line(x0, y0, x1, y1);
        }
    };
    switch (style) {
    case dlLine: line(from.x, from.y, to.x, to.y); break;
    case dlHorizParallel:
        line(from.x, from.y, to.x, from.y);
        line(from.x, to.y, to.x, to.y);
        break;
    case dlVertParallel:
        line(from.x, from.y, from.x, to.y);
        line(to.x, from.y, to.x, to.y);
        break;
    case dlRectangle:
        if (is3D) {
            // Rectangle and ellipse styles use the two points as opposite corners.
            canvas->RectangleWithZ(TRect{from.x, from.y, to.x, to.y}, 0);
        } else {
            canvas->Rectangle(from.x, from.y, to.x, to.y);
        }
        break;
    case dlEllipse:
        if (is3D) {
            canvas->EllipseWithZ(from.x, from.y, to.x, to.y, 0);
        } else {
            canvas->Ellipse(from.x, from.y, to.x, to.y);
        }
        break;
    }
}

// The rubber-band line is drawn in not-XOR mode with the pen colour adjusted against the
// background, as in the nearest-point tool. Drawing it twice erases it.
void TDrawLineTool::RedrawLine(TDrawLine* line)
{
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    const TColor background = ColorToRGB(chart->GetBackColor());
    // A selected line with its own pen and style is drawn in those; otherwise the tool's pen and
    // style are used.
    TChartPen* pen = line != nullptr && line->HasOwnPen() ? line->Pen() : Pen();
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetBackMode(cbmTransparent);
    canvas->AssignVisiblePenColor(pen, pen->Color() ^ (0xFFFFFF - background));
    canvas->Pen()->SetMode(pmNotXor);
    // The pen mode is put back to copy even when drawing throws.
    try {
        DrawLine(fromPoint_, toPoint_, line != nullptr ? line->Style() : style_);
    } catch (...) {
        canvas->Pen()->SetMode(pmCopy);
        throw;
    }
    canvas->Pen()->SetMode(pmCopy);
}

void TDrawLineTool::ClipDrawingRegion()
{
    TCustomAxisPanel* chart = ParentChart();
    TRect r = chart->ChartArea;
    if (Series() != nullptr) {
        TChartAxis* horizontal = GetHorizAxis();
        TChartAxis* vertical = GetVertAxis();
        // With a Series set, lines are clipped to the rectangle spanned by that series' axes;
        // otherwise to the chart area.
        r = TRect{horizontal->StartPixel(), vertical->StartPixel(), horizontal->EndPixel(), vertical->EndPixel()};
    }
    if (chart->CanClip()) {
        chart->Canvas()->ClipCube(r, 0, chart->Width3D);
        clipped_ = true;
    }
}

void TDrawLineTool::ChartEvent(TChartToolEvent event)
{
    inherited::ChartEvent(event);
    TCustomAxisPanel* chart = ParentChart();
    // The lines are drawn once the chart is complete, clipped to their region, with the selected
    // line's handles on top.
    if (event != cteAfterDraw || chart == nullptr || lines_->Count() == 0) {
        return;
    }
    TCanvas3D* canvas = chart->Canvas();
    canvas->SetBackMode(cbmTransparent);
    ClipDrawingRegion();
    for (int t = 0; t < lines_->Count(); ++t) {
        TDrawLine* line = lines_->Items(t);
        canvas->Brush()->SetStyle(bsClear);
        canvas->SetBackMode(cbmTransparent);
        canvas->AssignVisiblePen(line->HasOwnPen() ? line->Pen() : Pen());
        DrawLine(AxisPoint(line->StartPos()), AxisPoint(line->EndPos()), line->Style());
    }
    if (selected_ != nullptr) {
        selected_->DrawHandles();
    }
    // Only a clip of this paint is taken off (a printer's stays).
    if (clipped_) {
        canvas->UnClipRectangle();
        clipped_ = false;
    }
}

void TDrawLineTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::ChartMouseEvent(event, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    if (chart == nullptr) {
        return;
    }
    const TPoint mouse{x, y};
    switch (event) {
    case cmeDown: {
        if (button != button_) {
            break;
        }
        // A press clears the drag flag, then either selects a line or starts drawing a new one.
        dragged_ = false;
        TDrawLine* line = enableSelect_ ? Clicked(x, y) : nullptr;
        if (line == nullptr) {
            // A press away from every line clears the selection. With drawing enabled it also
            // starts a new line, drawn as a rubber band from the press point.
            selected_ = nullptr;
            if (enableDraw_) {
                drawing_ = true;
                fromPoint_ = mouse;
                toPoint_ = mouse;
                RedrawLine(nullptr);
                chart->MouseCancelled = true;
            }
            break;
        }
        // The line's current pixel ends become the rubber band that later moves will shift.
        fromPoint_ = AxisPoint(line->StartPos());
        toPoint_ = AxisPoint(line->EndPos());
        lastPoint_ = mouse;
        handle_ = chSeries;
        if (line == selected_) {
            // Handles can be grabbed only on a line that is already selected. The first press on
            // another line selects it and, if allowed, drags it whole.
            if (InternalClicked(x, y, chStart) == line) {
                handle_ = chStart;
            } else if (InternalClicked(x, y, chEnd) == line) {
                handle_ = chEnd;
            }
        } else {
            bool allow = true;
            if (OnSelecting.Assigned()) {
                OnSelecting(this, line, allow);
            }
            if (allow) {
                // The first selection draws its handles directly. Switching from another line
                // needs a new frame to take away the old handles.
                if (selected_ == nullptr) {
                    selected_ = line;
                    line->DrawHandles();
                } else {
                    selected_ = line;
                    chart->Invalidate();
                }
                if (OnSelect.Assigned()) {
                    OnSelect(this);
                }
            } else {
                // A refused line is not dragged; the selection stays.
                handle_ = chNone;
            }
        }
        chart->MouseCancelled = true;
        break;
    }
    case cmeMove:
        // Outside a drag, moves only change the cursor: a cross over a handle of the selected
        // line, a hand over any line.
        if (!drawing_ && handle_ == chNone) {
            if (enableSelect_) {
                bool over = false;
                if (selected_ != nullptr &&
                    (InternalClicked(x, y, chStart) == selected_ || InternalClicked(x, y, chEnd) == selected_)) {
                    chart->SetCursor(crCross);
                    over = true;
                } else if (Clicked(x, y) != nullptr) {
                    chart->SetCursor(crHandPoint);
                    over = true;
                }
                chart->MouseCancelled = over;
            }
            break;
        }
        // The rubber band is erased at the old place, moved, then drawn again, using the XOR pair.
        RedrawLine(selected_);
        if (drawing_) {
            toPoint_ = mouse;
        } else if (handle_ == chStart) {
            fromPoint_ = mouse;
        } else if (handle_ == chEnd) {
            toPoint_ = mouse;
        } else if (handle_ == chSeries) {
            // A whole-line drag shifts both ends by the mouse's movement since the previous event.
            const int dx = x - lastPoint_.x;
            const int dy = y - lastPoint_.y;
            fromPoint_ = TPoint{fromPoint_.x + dx, fromPoint_.y + dy};
            toPoint_ = TPoint{toPoint_.x + dx, toPoint_.y + dy};
            lastPoint_ = mouse;
        }
        RedrawLine(selected_);
        chart->MouseCancelled = true;
        dragged_ = true;
        if (OnDragLine.Assigned()) {
            OnDragLine(this);
        }
        break;
    case cmeUp:
        if (button != button_) {
            break;
        }
        if (handle_ == chNone || selected_ == nullptr) {
            // A press released at the same point adds no line.
            if (drawing_ && fromPoint_ != toPoint_) {
                // The new line stores axis values taken from the pixel ends, so it follows zooming
                // and scrolling from now on.
                auto* line = static_cast<TDrawLine*>(lines_->AddItemOfClass(TeeDrawLineClass));
                const TFloatPoint start = ScreenPoint(fromPoint_);
                const TFloatPoint end = ScreenPoint(toPoint_);
                line->SetX0(start.X);
                line->SetY0(start.Y);
                line->SetX1(end.X);
                line->SetY1(end.Y);
                line->SetStyle(style_);
                // With SelectNewLines the new line becomes the selection, and its pixel ends are
                // ready for a drag.
                if (selectNewLines_) {
                    selected_ = line;
                    fromPoint_ = AxisPoint(line->StartPos());
                    toPoint_ = AxisPoint(line->EndPos());
                    lastPoint_ = mouse;
                }
                chart->Invalidate();
                if (OnNewLine.Assigned()) {
                    OnNewLine(this);
                }
            }
            drawing_ = false;
            dragged_ = false;
            break;
        }
        // The ends move only when something was dragged: a click alone
        // keeps the values the line had.
        if (dragged_) {
            if (handle_ == chStart || handle_ == chSeries) {
                const TFloatPoint start = ScreenPoint(fromPoint_);
                selected_->SetX0(start.X);
                selected_->SetY0(start.Y);
            }
            if (handle_ == chEnd || handle_ == chSeries) {
                const TFloatPoint end = ScreenPoint(toPoint_);
                selected_->SetX1(end.X);
                selected_->SetY1(end.Y);
            }
        }
        handle_ = chNone;
        // The chart is redrawn once the drag is over, replacing the rubber band with the line
        // drawn normally.
        chart->Invalidate();
        if (dragged_) {
            dragged_ = false;
            if (OnDraggedLine.Assigned()) {
                OnDraggedLine(this);
            }
        }
        break;
    }
}

// ===== 18. Series animation =======================================================

const TTypeInfo& EnumTypeInfo(TSeriesAnimationLoop)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TSeriesAnimationLoop", {"salNo", "salOneWay", "salCircular"});
    return info;
}

namespace {

TTeeMessagePump& MessagePump()
{
    // The pump is a function-local static, so it exists on first use. An empty pump means that
    // Application->ProcessMessages is used instead.
    static TTeeMessagePump pump;
    return pump;
}

void PumpMessages()
{
    if (MessagePump()) {
        MessagePump()();
    } else if (Application != nullptr) {
        Application->ProcessMessages();
    }
}

}  // namespace

TTeeMessagePump SetTeeMessagePump(TTeeMessagePump pump)
{
    // The previous pump is returned so a caller can put it back later.
    return std::exchange(MessagePump(), std::move(pump));
}

TSeriesAnimationTool::~TSeriesAnimationTool()
{
    // Freed during its own run (from a handler or a pumped message): the
    // series gets its values back and leaves update mode here, and the run
    // ends without touching this tool again.
    *alive_ = false;
    if (running_ != nullptr) {
        RestoreValues();
        running_->EndUpdate();
    }
}

void TSeriesAnimationTool::Publish(TPublisher<TSeriesAnimationTool>& p)
{
    p.Property("Delay", &TSeriesAnimationTool::Delay, &TSeriesAnimationTool::SetDelay).Default(0);
    p.Property("DrawEvery", &TSeriesAnimationTool::DrawEvery, &TSeriesAnimationTool::SetDrawEvery).Default(0);
    p.Property("Loop", &TSeriesAnimationTool::Loop, &TSeriesAnimationTool::SetLoop).Default(salNo);
    PublishSeries(p);
    p.Property("StartAtMin", &TSeriesAnimationTool::StartAtMin, &TSeriesAnimationTool::SetStartAtMin).Default(true);
    p.Property("StartValue", &TSeriesAnimationTool::StartValue, &TSeriesAnimationTool::SetStartValue).Default(0.0);
    p.Property("Steps", &TSeriesAnimationTool::Steps, &TSeriesAnimationTool::SetSteps).Default(100);
}

void TSeriesAnimationTool::Assign(TPersistent* source)
{
    if (auto* tool = dynamic_cast<TSeriesAnimationTool*>(source)) {
        delay_ = tool->delay_;
        drawEvery_ = tool->drawEvery_;
        loop_ = tool->loop_;
        startAtMin_ = tool->startAtMin_;
        startValue_ = tool->startValue_;
        steps_ = tool->steps_;
    }
    inherited::Assign(source);
}

void TSeriesAnimationTool::Stop()
{
    // OnStop fires at most once per run; Execute clears the flag when a new run starts.
    if (stopped_) {
        return;
    }
    stopped_ = true;
    if (OnStop.Assigned()) {
        OnStop(this);
    }
}

void TSeriesAnimationTool::SetSeries(TChartSeries* series)
{
    // Attaching another series stops a run in progress. The run keeps its own pointer to the
    // series it started with.
    if (series != Series() && Running()) {
        Stop();
    }
    inherited::SetSeries(series);
}

void TSeriesAnimationTool::Notification(TComponent* component, TOperation operation)
{
    // The running series being freed clears the pointer, which RedrawAndWait and the passes check
    // to end the run.
    if (operation == opRemove && component != nullptr && component == running_) {
        running_ = nullptr;
    }
    inherited::Notification(component, operation);
}

void TSeriesAnimationTool::Execute(TObject*)
{
    Execute();
}

bool TSeriesAnimationTool::RedrawAndWait()
{
    // A handler may have freed the series: then the run is over.
    if (running_ == nullptr) {
        return false;
    }
    if (running_->ParentChart() != nullptr) {
        running_->ParentChart()->Invalidate();
    }
    // A handler run by the pump may free this tool: its state is read only
    // while the token says it lives.
    const std::shared_ptr<bool> alive = alive_;
    // Messages are pumped at least once. With Delay set, pumping continues until that many ticks
    // have passed; the unsigned subtraction keeps the count right across a tick counter
    // wraparound.
    const uint32_t start = GetTickCount();
    const auto goesOn = [&] { return *alive && running_ != nullptr && !stopped_; };
    PumpMessages();
    while (goesOn() && delay_ > 0 && GetTickCount() - start < static_cast<uint32_t>(delay_)) {
        PumpMessages();
    }
    return goesOn();
}

// A pass sets every value to the base, then raises each group from the base to its real value in
// Steps steps, redrawing after each step.
bool TSeriesAnimationTool::Pass(TChartSeries* series, bool forward)
{
    const std::shared_ptr<bool> alive = alive_;
    TChartValueList* values = series->MandatoryValueList();
    TChartValueList* real = copy_->MandatoryValueList();
    const int count = std::min(values->Count(), real->Count());
    // Ends the pass early: the real values back unless the series (or this
    // tool) went away.
    const auto end = [&] {
        if (*alive && running_ != nullptr) {
            RestoreValues();
        }
        return *alive;
    };
    // The base is the series' smallest value with StartAtMin, otherwise StartValue.
    const double base = startAtMin_ ? values->MinValue() : startValue_;
    for (int t = 0; t < count; ++t) {
        values->SetValue(t, base);
    }
    if (!RedrawAndWait()) {
        return end();
    }
    // Steps is at least 1, so the fraction below never divides by zero.
    const int steps = std::max(1, steps_);
    // DrawEvery splits the points into groups animated one after another. Example: DrawEvery 3 and
    // 10 points give 4 groups: 0–2, 3–5, 6–8 and 9. Zero animates all points together.
    const int groups = drawEvery_ == 0 ? 1 : (count + drawEvery_ - 1) / drawEvery_;
    for (int g = 0; g < groups; ++g) {
        const int first = drawEvery_ == 0 ? 0 : drawEvery_ * g;
        const int last = drawEvery_ == 0 ? count - 1 : std::min(count - 1, drawEvery_ * g + drawEvery_ - 1);
        for (int s = 0; s <= steps; ++s) {
            double fraction = static_cast<double>(s) / steps;
            // Each value moves linearly from the base to its real value. Example: base 5, real 10
            // and Steps 2 give 5, 7.5 and 10.
            double offset = base - base * fraction;
            // A backwards circular pass shrinks each value from its real value to zero instead.
            if (loop_ == salCircular && !forward) {
                offset = 0;
                fraction = static_cast<double>(steps - s) / steps;
            }
            for (int t = first; t <= last; ++t) {
                values->SetValue(t, fraction * real->Value(t) + offset);
            }
            if (OnStep.Assigned()) {
                OnStep(this, s);
                // A step handler that freed the tool ends the pass at once, without touching the
                // tool again.
                if (!*alive) {
                    return false;
                }
            }
            if (!RedrawAndWait()) {
                return end();
            }
        }
    }
    // After the last step the real values are put back and the chart is redrawn once more.
    RestoreValues();
    (void)RedrawAndWait();
    return *alive;
}

void TSeriesAnimationTool::RestoreValues()
{
    TChartValueList* values = running_->MandatoryValueList();
    TChartValueList* real = copy_->MandatoryValueList();
    // Only the points that both the series and its saved copy have are restored.
    const int count = std::min(values->Count(), real->Count());
    for (int t = 0; t < count; ++t) {
        values->SetValue(t, real->Value(t));
    }
}

void TSeriesAnimationTool::Execute()
{
    TChartSeries* series = Series();
    // Without a series, or while already running, nothing happens; a nested call from a pumped
    // message cannot start a second run.
    if (series == nullptr || Running()) {
        return;
    }
    // The real values are kept in a fresh series of the same class, so every value list can be put
    // back at the end.
    copy_.reset(dynamic_cast<TChartSeries*>(series->ClassType()->Create(nullptr)));
    if (copy_ == nullptr) {
        return;
    }
    copy_->AfterConstruction();
    copy_->AssignValues(series);
    running_ = series;
    // The series stays in update mode for the whole run; finish or the destructor ends it.
    series->BeginUpdate();
    stopped_ = false;
    const std::shared_ptr<bool> alive = alive_;
    const auto finish = [&] {
        // A freed tool has put the series back in its destructor.
        if (!*alive) {
            return;
        }
        Stop();
        if (!*alive) {
            return;
        }
        // A series freed meanwhile is left alone.
        if (running_ != nullptr) {
            running_->EndUpdate();
        }
        running_ = nullptr;
        copy_.reset();
    };
    try {
        if (OnStart.Assigned()) {
            OnStart(this);
        }
        // Without looping there is a single forward pass.
        if (*alive && loop_ == salNo) {
            if (running_ != nullptr) {
                (void)Pass(series, true);
            }
        } else {
            bool forward = true;
            // A looping run alternates the direction flag and continues until it is stopped, the
            // series goes, or a pass fails. Only the circular style uses the direction.
            while (*alive && !stopped_ && running_ != nullptr && Pass(series, forward)) {
                forward = !forward;
            }
        }
    } catch (...) {
        // The series leaves update mode even when a handler throws, and then the exception goes
        // on.
        finish();
        throw;
    }
    finish();
}

// ===== 19. Full screen ============================================================

TFullScreenTool::TFullScreenTool(TComponent* owner) : TTeeCustomTool(owner)
{
    // The base SetActive is called directly, so the constructor starts the tool inactive without
    // entering full screen.
    TCustomChartElement::SetActive(false);
}

TFullScreenTool::~TFullScreenTool()
{
    if (Active()) {
        RemoveFullScreen();
    }
}

void TFullScreenTool::Publish(TPublisher<TFullScreenTool>& p)
{
    p.Property("Active", &TFullScreenTool::Active, &TFullScreenTool::SetActive).Default(false);
    p.Property("ReleaseKey", &TFullScreenTool::ReleaseKey, &TFullScreenTool::SetReleaseKey).Default(27);
}

TCustomForm* TFullScreenTool::Form() const
{
    TCustomAxisPanel* chart = ParentChart();
    auto* form = chart != nullptr ? dynamic_cast<TCustomForm*>(chart->Parent()) : nullptr;
    // Only the form that this tool created counts. It is recognised by its Tag, which holds the
    // tool's address.
    return form != nullptr && form->Tag() == reinterpret_cast<std::intptr_t>(this) ? form : nullptr;
}

void TFullScreenTool::SetActive(bool value)
{
    const bool was = Active();
    inherited::SetActive(value);
    // Only a change enters or leaves.
    if (was == value || ComponentState().Contains(csDesigning) || ParentChart() == nullptr) {
        return;
    }
    if (value) {
        EnterFullScreen();
    } else {
        RemoveFullScreen();
    }
}

void TFullScreenTool::EnterFullScreen()
{
    TCustomAxisPanel* chart = ParentChart();
    // The old parent, alignment and bounds are saved, so RemoveFullScreen can put the chart back
    // as it was.
    oldParent_ = chart->Parent();
    TForm* form = TForm::CreateNew(nullptr);
    form->SetTag(reinterpret_cast<std::intptr_t>(this));
    form->SetKeyPreview(true);
    form->SetBorderStyle(bsNone);
    const RECT desktop = Screen->DesktopRect();
    // The form covers the whole desktop with no border; the chart is unaligned and stretched over
    // it.
    form->SetBoundsRect(desktop);
    oldAlign_ = chart->Align();
    chart->SetAlign(alNone);
    chart->SetParent(form);
    oldBounds_ = chart->BoundsRect();
    chart->SetBoundsRect(desktop);
    form->OnKeyUp = TKeyEvent::Bind<&TFullScreenTool::FormKeyUp>(this);
    // The form's key and close events lead back to this tool, so closing the form leaves full
    // screen too.
    form->OnCloseQuery = TCloseQueryEvent::Bind<&TFullScreenTool::FormCloseQuery>(this);
    form->Show();
}

void TFullScreenTool::RemoveFullScreen()
{
    TCustomForm* form = Form();
    if (form == nullptr) {
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    // The form's tag and handlers are cleared first, so nothing on the form still reaches this
    // tool.
    form->SetTag(0);
    form->OnKeyUp = {};
    form->OnCloseQuery = {};
    TWinControl* parent = oldParent_;
    // A former parent that is being destroyed is not used; the chart is then left without a
    // parent.
    if (parent != nullptr && parent->ComponentState().Contains(csDestroying)) {
        parent = nullptr;
    }
    chart->SetParent(parent);
    chart->SetBoundsRect(oldBounds_);
    chart->SetAlign(oldAlign_);
    oldParent_ = nullptr;
    // From inside one of the form's own handlers the form is released, not deleted, so it is not
    // freed while its handler is still running.
    if (inFormHandler_) {
        form->Release();
    } else {
        delete form;
    }
}

void TFullScreenTool::FormKeyUp(TObject*, WORD& key, TShiftState)
{
    // Only the release key leaves full screen. The key is then cleared so the form does not handle
    // it further.
    if (Active() && key == releaseKey_) {
        inFormHandler_ = true;
        try {
            SetActive(false);
        } catch (...) {
            inFormHandler_ = false;
            throw;
        }
        inFormHandler_ = false;
        key = 0;
    }
}

void TFullScreenTool::FormCloseQuery(TObject* sender, bool& canClose)
{
    auto* form = dynamic_cast<TCustomForm*>(sender);
    // The tool is found through the form's tag. A form whose tag was already cleared just closes.
    auto* tool = form != nullptr ? reinterpret_cast<TFullScreenTool*>(form->Tag()) : nullptr;
    if (tool != nullptr) {
        tool->inFormHandler_ = true;
        try {
            tool->SetActive(false);
        } catch (...) {
            tool->inFormHandler_ = false;
            throw;
        }
        tool->inFormHandler_ = false;
    }
    // Closing is always allowed; the chart has already been moved back by then.
    canClose = true;
}

// ===== 20. The unit's start-up =====================================================

namespace {
// This counts the nested TeeToolsInit calls that have not yet been matched by TeeToolsShutdown.
int gToolsUsers = 0;

// The tool classes in their registration order (the registry's lists keep it).
std::initializer_list<TClass> ToolClasses()
{
    // The list is built once; the same order is used to register and to unregister the tool
    // classes.
    static const std::initializer_list<TClass> classes = {
        TCursorTool::StaticClass(),     TDragMarksTool::StaticClass(),  TAxisArrowTool::StaticClass(),
        TDrawLineTool::StaticClass(),   TNearestTool::StaticClass(),    TColorBandTool::StaticClass(),
        TColorLineTool::StaticClass(),  TRotateTool::StaticClass(),     TChartImageTool::StaticClass(),
        TMarksTipTool::StaticClass(),   TAnnotationTool::StaticClass(), TSeriesAnimationTool::StaticClass(),
        TGridBandTool::StaticClass(),   TAxisScrollTool::StaticClass(), TRectangleTool::StaticClass(),
        TClipSeriesTool::StaticClass(), TFullScreenTool::StaticClass(),
    };
    return classes;
}
}  // namespace

void TeeToolsInit()
{
    // Only the first call initialises the chart unit and registers the tools; later calls only add
    // to the count.
    if (gToolsUsers++ > 0) {
        return;
    }
    ChartUnitInit();
    RegisterTeeTools(ToolClasses());
}

void TeeToolsShutdown()
{
    // A call with the count already at zero does nothing. Only the call that brings the count to
    // zero unregisters the tools and shuts down the chart unit.
    if (gToolsUsers == 0 || --gToolsUsers > 0) {
        return;
    }
    UnRegisterTeeTools(ToolClasses());
    ChartUnitShutdown();
}
