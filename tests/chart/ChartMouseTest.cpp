// Mouse on the chart: the clicked part, events and MouseCancelled, zoom by
// rectangle (minimum pixels, directions, undo after several zooms, percent),
// panning with OnAllowScroll, the wheel's 3 % and the tools' order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/Series.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "tests/chart/ChartTest.h"

namespace {

using TLog = std::vector<std::string>;

// Logs the mouse events it hears; may cancel them.
class TLogTool : public TTeeCustomTool {
public:
    // The log is held by reference, so it must outlive the tool; no owner is passed to the base.
    TLogTool(TLog& log, std::string name) : TTeeCustomTool(nullptr), log_(log), name_(std::move(name)) {}
    // The event value is used as an index into names, so down, move and up must be 0, 1 and 2.
    // When Cancel is set, each event this tool hears raises MouseCancelled on its parent chart.
    // ToolsHearInOrderUntilCancelled relies on that to keep the second tool and the zoom from
    // seeing the press.
    void ChartMouseEvent(TChartMouseEvent event, TMouseButton, TShiftState, int, int) override
    {
        static const char* const names[] = {"down", "move", "up"};
        log_.push_back(name_ + " " + names[event]);
        if (Cancel) {
            ParentChart()->MouseCancelled = true;
        }
    }
    // Logs the wheel event as its number plus the delta, for example "first wheel 1 120". Wheel
    // events never touch MouseCancelled.
    void WheelMouseEvent(TWheelMouseEvent event, int delta, int, int) override
    {
        log_.push_back(name_ + " wheel " + std::to_string(event) + " " + std::to_string(delta));
    }
    // Read only by ChartMouseEvent; setting it cancels every later mouse event this tool receives.
    bool Cancel = false;

private:
    TLog& log_;
    std::string name_;
};

// A series hit at its points (within 3 pixels).
class THitSeries : public TBoxSeries {
public:
    // Scans the points in index order and returns the first whose computed pixel position is
    // within 3 pixels of (x, y) on both axes, or -1 if none is. With points 10 units apart on a
    // wide area, at most one point is in reach.
    int Clicked(int x, int y) override
    {
        for (int t = 0; t < Count(); ++t) {
            if (std::abs(CalcXPos(t) - x) <= 3 && std::abs(CalcYPos(t) - y) <= 3) {
                return t;
            }
        }
        return -1;
    }
};

// The wheel asks the window system where the mouse is: a headless one.
class THeadlessWindows {
public:
    // The headless display must be set before WinInit, and the destructor shuts down again. Copies
    // are deleted so WinShutdown runs once for each WinInit.
    THeadlessWindows()
    {
        SetDisplay(std::make_unique<THeadlessDisplay>());
        WinInit();
    }
    ~THeadlessWindows() { WinShutdown(); }
    THeadlessWindows(const THeadlessWindows&) = delete;
    THeadlessWindows& operator=(const THeadlessWindows&) = delete;
};

class MouseTest : public ::testing::Test {
protected:
    // Declared before chart, so the window system is up before the chart is built and shut down
    // only after the chart is gone, because members are built in declaration order and destroyed
    // in reverse.
    THeadlessWindows windows;
    void SetUp() override
    {
        // A 2D chart without a legend, so the chart area holds only the plot. The setup adds
        // eleven points, (0,0) to (100,100) in steps of 10, on axes fixed at 0–100.
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        series.SetParentChart(&chart);
        for (int t = 0; t <= 10; ++t) {
            series.AddXY(t * 10, t * 10);
        }
        chart.LeftAxis()->SetMinMax(0, 100);
        chart.BottomAxis()->SetMinMax(0, 100);
        (void)DrawChart(chart);
        // The area is read after the first draw; the tests turn it into pixel coordinates for
        // presses and drags.
        area = chart.ChartArea;
    }
    // Presses, moves once to the midpoint and once to the end, then releases and redraws. For
    // (40,30) to (140,130) the middle move is at (90,80). The redraw makes positions read
    // afterwards follow the new scales.
    void Drag(TMouseButton button, int x0, int y0, int x1, int y1)
    {
        chart.MouseDown(button, {}, x0, y0);
        chart.MouseMove({}, (x0 + x1) / 2, (y0 + y1) / 2);
        chart.MouseMove({}, x1, y1);
        chart.MouseUp(button, {}, x1, y1);
        (void)DrawChart(chart);
    }
    TChartAxis* bottom() { return chart.BottomAxis(); }
    TChartAxis* left() { return chart.LeftAxis(); }

    TChart chart{nullptr};
    THitSeries series;
    // Pixel rectangle of the plot, taken from the last draw.
    TRect area{};
    TLog log;
};

TEST_F(MouseTest, ZoomIntoTheDraggedRectangle)
{
    // A 100 by 100 pixel rectangle, well above the minimum drag size. The expected limits come
    // from the pixels before the drag. Screen y grows downward, so the lower edge y1 gives the
    // left axis minimum and y0 its maximum.
    const int x0 = area.left + 40;
    const int y0 = area.top + 30;
    const int x1 = area.left + 140;
    const int y1 = area.top + 130;
    const double minX = bottom()->CalcPosPoint(x0);
    const double maxX = bottom()->CalcPosPoint(x1);
    const double minY = left()->CalcPosPoint(y1);
    const double maxY = left()->CalcPosPoint(y0);
    int zooms = 0;
    // Counts OnZoom calls; exactly one zoom is expected per qualifying drag.
    chart.OnZoom = TNotifyEvent::FromFunction([&](TObject*) { ++zooms; });
    Drag(mbLeft, x0, y0, x1, y1);
    EXPECT_EQ(zooms, 1);
    EXPECT_TRUE(chart.Zoomed);
    EXPECT_DOUBLE_EQ(bottom()->Minimum(), minX);
    EXPECT_DOUBLE_EQ(bottom()->Maximum(), maxX);
    EXPECT_DOUBLE_EQ(left()->Minimum(), minY);
    EXPECT_DOUBLE_EQ(left()->Maximum(), maxY);
    EXPECT_FALSE(chart.NoSavedScales());
}

TEST_F(MouseTest, SmallDragsNeitherZoomNorUndo)
{
    // Any zoom fails the test. Each drag is 16 pixels in one direction and 100 in the other, so
    // each falls short of the minimum in one dimension and the axes keep 0–100.
    chart.OnZoom = TNotifyEvent::FromFunction([](TObject*) { FAIL() << "zoomed"; });
    Drag(mbLeft, area.left + 40, area.top + 30, area.left + 56, area.top + 130);  // 16 wide
    Drag(mbLeft, area.left + 40, area.top + 30, area.left + 140, area.top + 46);  // 16 tall
    EXPECT_EQ(bottom()->Minimum(), 0);
    EXPECT_EQ(bottom()->Maximum(), 100);
    // With the direction set to horizontal, only the width counts. A 100 by 1 drag now zooms the
    // bottom axis, and the left axis still spans the area's full pixel height.
    chart.Zoom()->SetDirection(tzdHorizontal);
    // The failing handler is cleared so this wanted zoom does not fail the test.
    chart.OnZoom = TNotifyEvent();
    // Horizontal zooms care only for the width.
    Drag(mbLeft, area.left + 40, area.top + 30, area.left + 140, area.top + 31);
    EXPECT_GT(bottom()->Minimum(), 0);
    EXPECT_EQ(left()->Minimum(), left()->CalcPosPoint(area.bottom));
}

TEST_F(MouseTest, BackwardsDragUndoesEveryZoom)
{
    // Two forward zooms, the second taken inside the first, so the bottom minimum ends above the
    // 10 units the first alone gives.
    Drag(mbLeft, area.left + 40, area.top + 30, area.left + 140, area.top + 130);
    Drag(mbLeft, area.left + 20, area.top + 20, area.left + 120, area.top + 120);
    EXPECT_GT(bottom()->Minimum(), 10);
    int undos = 0;
    chart.OnUndoZoom = TNotifyEvent::FromFunction([&](TObject*) { ++undos; });
    // A drag from bottom-right to top-left undoes all saved zooms at once. It fires OnUndoZoom
    // once, empties the saved scales and restores 0–100 on both axes.
    Drag(mbLeft, area.left + 140, area.top + 130, area.left + 40, area.top + 30);
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_TRUE(chart.NoSavedScales());
    EXPECT_EQ(bottom()->Minimum(), 0);
    EXPECT_EQ(bottom()->Maximum(), 100);
    EXPECT_EQ(left()->Minimum(), 0);
    EXPECT_EQ(left()->Maximum(), 100);
}

TEST_F(MouseTest, AnimatedZoomEndsAtTheRectangle)
{
    // Even with animation on, ZoomRect called directly must leave the bottom minimum exactly at
    // the rectangle's left pixel value.
    chart.Zoom()->SetAnimated(true);
    const double minX = bottom()->CalcPosPoint(area.left + 40);
    chart.ZoomRect(TRect{area.left + 40, area.top + 30, area.left + 140, area.top + 130});
    EXPECT_DOUBLE_EQ(bottom()->Minimum(), minX);
}

TEST_F(MouseTest, ZoomPercent)
{
    // 120 percent is expected to narrow 0–100 to about 20–80, checked within 1.5 units after a
    // redraw.
    chart.ZoomPercent(120);
    (void)DrawChart(chart);
    EXPECT_NEAR(bottom()->Minimum(), 20, 1.5);
    EXPECT_NEAR(bottom()->Maximum(), 80, 1.5);
    // Undo between calls, so each ZoomPercent starts from the full 0–100 scales.
    chart.UndoZoom();
    // From 150 on the axes stay as they are.
    chart.ZoomPercent(200);
    EXPECT_EQ(bottom()->Minimum(), 0);
    EXPECT_EQ(bottom()->Maximum(), 100);
    // Only the covered direction.
    chart.UndoZoom();
    // Horizontal direction: ZoomPercent changes only the bottom axis, so the left axis keeps
    // 0–100.
    chart.Zoom()->SetDirection(tzdHorizontal);
    chart.ZoomPercent(120);
    EXPECT_EQ(left()->Minimum(), 0);
    EXPECT_EQ(left()->Maximum(), 100);
}

TEST_F(MouseTest, PanningMovesTheDataWithTheMouse)
{
    // Value span of ten pixels on the bottom axis, the amount a ten-pixel pan should shift the
    // range.
    const double perPixel = bottom()->CalcPosPoint(area.left + 10) - bottom()->CalcPosPoint(area.left);
    std::vector<TChartAxis*> asked;
    // Records every axis the chart asks about and refuses only the right axis. The drag keeps y at
    // 100, so the left axis must not move even though it is allowed.
    chart.OnAllowScroll = TChartAllowScrollEvent::FromFunction([&](TChartAxis* axis, double&, double&, bool& allow) {
        asked.push_back(axis);
        allow = axis != chart.RightAxis();
    });
    // The right button pans rather than zooms.
    Drag(mbRight, area.left + 100, area.top + 100, area.left + 110, area.top + 100);
    // Dragged right by ten pixels: the range moves left by their value.
    EXPECT_NEAR(bottom()->Minimum(), -perPixel, 1e-9);
    EXPECT_NEAR(bottom()->Maximum(), 100 - perPixel, 1e-9);
    EXPECT_EQ(left()->Minimum(), 0);
    EXPECT_FALSE(asked.empty());
    // Panning saved the scales: undo brings them back.
    chart.UndoZoom();
    EXPECT_EQ(bottom()->Minimum(), 0);

    // With panning limited to vertical, the same horizontal drag leaves the bottom axis at 0.
    chart.SetAllowPanning(pmVertical);
    Drag(mbRight, area.left + 100, area.top + 100, area.left + 110, area.top + 100);
    EXPECT_EQ(bottom()->Minimum(), 0);
}

// A bar chart filled as the program fills its charts: values with labels,
// so the x values are the points' indices, and both axes automatic. One
// point gives the bottom axis a range of one value.
struct TPanCase {
    // Number of bars added; 1 gives the bottom axis a single value.
    int points;
    // True drags along the bottom axis, false along the left axis.
    bool horizontal;
    int pixels;  // the drag: right or down when positive
    // Whether the chart is drawn in 3D during the case.
    bool view3D;
};

// Each case builds its chart in the test body, because the setup depends on the parameter.
class PanningTest : public ::testing::TestWithParam<TPanCase> {
protected:
    // Declared first so the window system outlives chart and series, as in MouseTest.
    THeadlessWindows windows;
    TChart chart{nullptr};
    TBarSeries series{nullptr};
};

TEST_P(PanningTest, TheDataFollowTheMouse)
{
    const TPanCase& c = GetParam();
    chart.SetView3D(c.view3D);
    chart.Legend()->SetVisible(false);
    series.SetParentChart(&chart);
    for (int t = 0; t < c.points; ++t) {
        // 100 + 25 × ((7t) mod 5) cycles through 100, 150, 200, 125 and 175, so neighbouring bars
        // differ in height.
        series.Add(100 + 25 * ((t * 7) % 5), "W" + std::to_string(t + 1));
    }
    (void)DrawChart(chart, 600, 400);
    // The axis along the drag; its pixel positions are compared before and after.
    TChartAxis* axis = c.horizontal ? chart.BottomAxis() : chart.LeftAxis();
    // Pixel position of point t on the dragged axis: its x value on the bottom axis, or its y
    // value on the left axis.
    auto shown = [&](int t) {
        return c.horizontal ? axis->CalcXPosValue(series.XValues()->Value(t))
                            : axis->CalcYPosValue(series.YValues()->Value(t));
    };
    std::vector<int> before;
    for (int t = 0; t < c.points; ++t) {
        before.push_back(shown(t));
    }
    const TRect area = chart.ChartArea;
    // The drag starts at the centre of the chart area.
    const int x0 = (area.left + area.right) / 2;
    const int y0 = (area.top + area.bottom) / 2;
    const int dx = c.horizontal ? c.pixels : 0;
    const int dy = c.horizontal ? 0 : c.pixels;
    chart.MouseDown(mbRight, {}, x0, y0);
    // A pixel at a time first: the first move must not jump.
    chart.MouseMove({}, x0 + dx / std::abs(c.pixels), y0 + dy / std::abs(c.pixels));
    chart.MouseMove({}, x0 + dx / 2, y0 + dy / 2);
    chart.MouseMove({}, x0 + dx, y0 + dy);
    chart.MouseUp(mbRight, {}, x0 + dx, y0 + dy);
    (void)DrawChart(chart, 600, 400);
    for (int t = 0; t < c.points; ++t) {
        // Every point must move with the mouse by the drag's pixels, within one pixel of rounding.
        // Dragging right by 40 moves each bar 40 pixels to the right.
        EXPECT_NEAR(shown(t), before[static_cast<size_t>(t)] + c.pixels, 1) << "point " << t;
    }
    // The axis across the drag stays as it was.
    TChartAxis* other = c.horizontal ? chart.LeftAxis() : chart.BottomAxis();
    // Expected to be still automatic: panning along one axis must not fix the other's range.
    EXPECT_TRUE(other->Automatic());
    // Undo gives the axis back its automatic range.
    chart.UndoZoom();
    (void)DrawChart(chart, 600, 400);
    // After undo the axis is automatic again, and the first point returns to its exact original
    // pixel.
    EXPECT_TRUE(axis->Automatic());
    EXPECT_EQ(shown(0), before[0]);
}

// Eight 2D cases, 1 and 12 points in all four directions, plus four 3D cases.
INSTANTIATE_TEST_SUITE_P(
    OneAndMany, PanningTest,
    ::testing::Values(TPanCase{1, true, 40, false}, TPanCase{1, true, -40, false}, TPanCase{1, false, 40, false},
                      TPanCase{1, false, -40, false}, TPanCase{12, true, 40, false}, TPanCase{12, true, -40, false},
                      TPanCase{12, false, 40, false}, TPanCase{12, false, -40, false}, TPanCase{1, true, 40, true},
                      TPanCase{1, true, -40, true}, TPanCase{1, false, -40, true}, TPanCase{12, true, -40, true}),
    [](const ::testing::TestParamInfo<TPanCase>& info) {
        // Builds names such as "12PointsUp3D" from {12, false, -40, true}: the count, the
        // direction from the axis and the sign, and "3D" when set.
        const TPanCase& c = info.param;
        const char* way = c.horizontal ? (c.pixels > 0 ? "Right" : "Left") : (c.pixels > 0 ? "Down" : "Up");
        return std::to_string(c.points) + "Points" + way + (c.view3D ? "3D" : "");
    });

TEST_F(MouseTest, WheelScrollsThreePercent)
{
    // A wheel-down notch is expected to move the left axis by 3 % of its 100-unit range, from
    // 0–100 to 3–103. Wheel up brings it back to 0 within rounding.
    chart.DoMouseWheelDown({}, POINT{0, 0});
    EXPECT_DOUBLE_EQ(left()->Minimum(), 3);
    EXPECT_DOUBLE_EQ(left()->Maximum(), 103);
    chart.DoMouseWheelUp({}, POINT{0, 0});
    EXPECT_NEAR(left()->Minimum(), 0, 1e-9);
    // With panning only horizontal, the wheel leaves the vertical axis alone.
    chart.SetAllowPanning(pmHorizontal);
    chart.DoMouseWheelDown({}, POINT{0, 0});
    EXPECT_NEAR(left()->Minimum(), 0, 1e-9);
}

TEST_F(MouseTest, ToolsHearInOrderUntilCancelled)
{
    // Both tools log into the same list, so their order in the log is the order the chart calls
    // them.
    TLogTool first(log, "first");
    TLogTool second(log, "second");
    first.SetParentChart(&chart);
    second.SetParentChart(&chart);
    chart.MouseDown(mbLeft, {}, 1, 1);
    chart.MouseUp(mbLeft, {}, 1, 1);
    // A press and release at (1,1) reach both tools, first then second, for each event.
    EXPECT_EQ(log, (TLog{"first down", "second down", "first up", "second up"}));
    log.clear();
    first.Cancel = true;
    // With first cancelling, a press inside the area stops after the first tool.
    chart.MouseDown(mbLeft, {}, area.left + 40, area.top + 40);
    EXPECT_EQ(log, (TLog{"first down"}));
    // The click went no further: no zoom started.
    EXPECT_FALSE(chart.Zoom()->Active);
    // The wheel: a notch forward is a notch up (wmeUp), then the turn itself
    // (wmeMove with its delta); a press cancelled before does not stop it.
    log.clear();
    // The log holds enum values, so the expectations depend on wmeUp being 2 and wmeMove being 1.
    chart.DoMouseWheel({}, 120, POINT{0, 0});
    EXPECT_EQ(log, (TLog{"first wheel 2 0", "second wheel 2 0", "first wheel 1 120", "second wheel 1 120"}));
}

TEST_F(MouseTest, ClickedPartPriority)
{
    // A title changes the layout, so the chart is redrawn and the area read again.
    chart.Title()->SetCaption("Title");
    (void)DrawChart(chart);
    area = chart.ChartArea;
    // Exact pixel position of point 5, the value (50,50).
    const TPoint point{series.CalcXPos(5), series.CalcYPos(5)};
    TChartClickedPart part;
    // A hit on point 5 reports cpSeries with its index and series.
    chart.CalcClickedPart(point, part);
    EXPECT_EQ(part.Part, cpSeries);
    EXPECT_EQ(part.PointIndex, 5);
    EXPECT_EQ(part.ASeries, &series);
    // With events only, a series without click events is passed over.
    EXPECT_EQ(chart.CalcNeedClickedPart(point, true).Part, cpChartRect);
    const TRect& title = chart.Title()->ShapeBounds;
    // A point just inside the top of the title's bounds gives cpTitle; (1,1), outside every part,
    // gives cpNone.
    EXPECT_EQ(chart.CalcNeedClickedPart(TPoint{(title.left + title.right) / 2, title.top + 2}, false).Part, cpTitle);
    EXPECT_EQ(chart.CalcNeedClickedPart(TPoint{1, 1}, false).Part, cpNone);
    // With the series inactive, a point near the area's top is expected to give cpNone.
    series.SetActive(false);
    EXPECT_EQ(chart.CalcNeedClickedPart(TPoint{area.left + 50, area.top + 10}, false).Part, cpNone);
}

TEST_F(MouseTest, ClickEventsAndBackgroundOnce)
{
    int background = 0;
    int clicks = 0;
    // Counts background clicks; press and release together must count once.
    chart.OnClickBackground =
        TChartClick::FromFunction([&](TCustomChart*, TMouseButton, TShiftState, int, int) { ++background; });
    chart.MouseDown(mbLeft, {}, area.left + 50, area.top + 10);
    chart.MouseUp(mbLeft, {}, area.left + 50, area.top + 10);
    EXPECT_EQ(background, 1);
    // Outside everything: once as well.
    chart.MouseDown(mbLeft, {}, 1, 1);
    EXPECT_EQ(background, 2);

    // A handler that clears MouseCancelled lets the click start a zoom.
    chart.OnClickSeries = TChartClickSeries::FromFunction(
        [&](TCustomChart* sender, TChartSeries*, int index, TMouseButton, TShiftState, int, int) {
            // Counts calls and checks that the clicked index is point 5.
            ++clicks;
            EXPECT_EQ(index, 5);
            sender->MouseCancelled = false;
        });
    const int x = series.CalcXPos(5);
    const int y = series.CalcYPos(5);
    chart.MouseDown(mbLeft, {}, x, y);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(chart.Zoom()->Active);
    // Releasing at the press point ends the zoom without a rectangle.
    chart.MouseUp(mbLeft, {}, x, y);
    EXPECT_FALSE(chart.Zoom()->Active);
}

TEST_F(MouseTest, LegendCheckBoxClick)
{
    // A legend with check boxes; adding a second series gives a second item row.
    chart.Legend()->SetVisible(true);
    chart.Legend()->SetCheckBoxes(true);
    TBoxSeries other;
    other.SetParentChart(&chart);
    other.AddXY(5, 5);
    (void)DrawChart(chart);
    int legendClicks = 0;
    int background = 0;
    chart.OnClickLegend =
        TChartClick::FromFunction([&](TCustomChart*, TMouseButton, TShiftState, int, int) { ++legendClicks; });
    chart.OnClickBackground =
        TChartClick::FromFunction([&](TCustomChart*, TMouseButton, TShiftState, int, int) { ++background; });
    const TRect r = chart.Legend()->ShapeBounds;
    // Aims 2 pixels below the top of the second item row. The click there is expected to
    // deactivate other, fire OnClickLegend once and leave the background handler unused.
    const int y = chart.Legend()->FirstItemTop() + 2 + chart.Legend()->ItemHeight();
    chart.MouseDown(mbLeft, {}, (r.left + r.right) / 2, y);
    chart.MouseUp(mbLeft, {}, (r.left + r.right) / 2, y);
    EXPECT_FALSE(other.Active());
    EXPECT_EQ(legendClicks, 1);
    EXPECT_EQ(background, 0);
}

TEST(TCustomChartAxisNames, AxisTitleOrName)
{
    TChart chart(nullptr);
    // Untitled axes give fixed names; the depth axes are "Depth Right" and "Depth Top". Once a
    // caption is set, it replaces the name.
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.LeftAxis()), "Left Axis");
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.RightAxis()), "Right Axis");
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.TopAxis()), "Top Axis");
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.BottomAxis()), "Bottom Axis");
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.DepthAxis()), "Depth Right");
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.DepthTopAxis()), "Depth Top");
    chart.LeftAxis()->Title()->SetCaption("Rate");
    EXPECT_EQ(TCustomChart::AxisTitleOrName(chart.LeftAxis()), "Rate");
}

}  // namespace
