// The axis-bound tools: the axis arrows (hit limits, scrolling by percent,
// OnAllowScroll vetoes, OnClick), the colour line (styles, limits, dragging
// with and without repaint, the not-XOR rubber line restoring the pixels) and
// the colour band (rectangle, clipping, values in either order, painting,
// resizing through its lines).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/TeeTools.h"
#include "platform/vcl/Timer.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/ChartToolFixture.h"

namespace {

// The tool chart with a point at each corner of its ranges.
class AxisToolFixture : public ChartToolFixture {
protected:
    // The points (0, 0) and (200, 100) give the bottom axis the range 0 to 200 and the left axis 0
    // to 100. Later tests build their numbers on these ranges: a 10 percent scroll of 200 is 20,
    // and the middle of 0 to 200 is 100.
    void SetUp() override
    {
        ChartToolFixture::SetUp();
        series.AddXY(0, 0);
        series.AddXY(200, 100);
    }
    TChartAxis* Bottom() { return chart.BottomAxis(); }
    TChartAxis* Left() { return chart.LeftAxis(); }
};

// ===== Axis arrows ================================================================

class AxisArrowTest : public AxisToolFixture {
protected:
    // The tool is bound to the bottom axis and given no parent chart. Setting the axis is still
    // enough for chart presses to reach it, and ColorBandTest checks the same for the band's own
    // list entry. The chart is drawn once before any test reads StartPixel, EndPixel or AxisPos.
    void SetUp() override
    {
        AxisToolFixture::SetUp();
        tool = std::make_unique<TAxisArrowTool>(nullptr);
        tool->SetAxis(Bottom());
        tool->OnClick = TAxisArrowClickEvent::Bind<&AxisArrowTest::Clicked>(this);
        Draw();
    }

public:
    // Clicked and Scrolled write to the same vector, so the tests see the order of the chart's
    // OnScroll and the tool's OnClick as well as whether each fired.
    void Clicked(TAxisArrowTool*, bool atStart) { clicks.push_back(atStart ? "start" : "end"); }
    void Scrolled(TObject*) { clicks.push_back("scroll"); }
    // Refusing every scroll leaves the two values passed in untouched, so the axis range must stay
    // where it was.
    void Veto(TChartAxis*, double&, double&, bool& allow) { allow = false; }

protected:
    std::unique_ptr<TAxisArrowTool> tool;
    std::vector<std::string> clicks;
};

TEST_F(AxisArrowTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TAxisArrowTool::ClassDescription(), "Axis Arrows");
    EXPECT_EQ(TAxisArrowTool::ClassLongDescription(),
              "Displays clickable arrows at axis start and ending points, to scroll axis.");
    EXPECT_EQ(TAxisArrowTool::ClassEditorClass(), "TAxisArrowToolEditor");
    EXPECT_EQ(tool->Position(), aaBoth);
    EXPECT_EQ(tool->HeadWidth(), 8);
    EXPECT_EQ(tool->Length(), 16);
    EXPECT_EQ(tool->ScrollPercent(), 10);
    EXPECT_EQ(tool->SizePercent(), 50);
    EXPECT_FALSE(tool->ScrollInverted());
}

// ClickedArrow answers 0 for the start arrow, 1 for the end arrow and -1 for neither.
TEST_F(AxisArrowTest, HitsAreStrictAlongAndWithinThreePixelsAcross)
{
    const int s = Bottom()->StartPixel();
    const int e = Bottom()->EndPixel();
    const int p = Bottom()->AxisPos();
    struct Case {
        int x, y, expected;
    };
    // Along the axis the hit is strict at both ends. The pixel exactly on StartPixel or EndPixel
    // misses, and so does the one 16 pixels in (the default Length). Pixels 1 to 15 in are hits.
    // Across the axis, 2 pixels off still hits and 3 pixels off misses.
    const Case cases[] = {
        {s, p, -1},         {s + 1, p, 0},      {s + 15, p, 0}, {s + 16, p, -1}, {s + 8, p + 2, 0}, {s + 8, p - 2, 0},
        {s + 8, p + 3, -1}, {s + 8, p - 3, -1}, {e, p, -1},     {e - 1, p, 1},   {e - 15, p, 1},    {e - 16, p, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tool->ClickedArrow(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // With only the end arrow shown, a press just inside the start misses. With only the start
    // arrow shown, a press just inside the end misses.
    tool->SetPosition(aaEnd);
    EXPECT_EQ(tool->ClickedArrow(s + 1, p), -1);
    EXPECT_EQ(tool->ClickedArrow(e - 1, p), 1);
    tool->SetPosition(aaStart);
    EXPECT_EQ(tool->ClickedArrow(e - 1, p), -1);
}

// ScrollPercent 10 of a 200-wide range is 20. A press on the start arrow moves both ends up by 20,
// from 0..200 to 20..220. The end arrow then moves them back down by the same amount.
TEST_F(AxisArrowTest, AClickScrollsByPercentOfTheRange)
{
    const int s = Bottom()->StartPixel();
    const int e = Bottom()->EndPixel();
    const int p = Bottom()->AxisPos();
    chart.OnScroll = TNotifyEvent::Bind<&AxisArrowTest::Scrolled>(this);
    Down(s + 5, p);
    EXPECT_DOUBLE_EQ(Bottom()->Minimum(), 20);
    EXPECT_DOUBLE_EQ(Bottom()->Maximum(), 220);
    // The press is taken by the tool, so the chart's own zoom or pan does not start from it.
    EXPECT_TRUE(chart.MouseCancelled);
    // Each press is released before the next one, so the second press starts fresh.
    Up(s + 5, p);
    Down(e - 5, p);
    EXPECT_DOUBLE_EQ(Bottom()->Minimum(), 0);
    EXPECT_DOUBLE_EQ(Bottom()->Maximum(), 200);
    // For each press the chart's OnScroll comes before the tool's OnClick.
    EXPECT_EQ(clicks, (std::vector<std::string>{"scroll", "start", "scroll", "end"}));

    // Inverted, the start arrow moves the range down instead: 0..200 becomes -20..180.
    tool->SetScrollInverted(true);
    Down(s + 5, p);
    EXPECT_DOUBLE_EQ(Bottom()->Minimum(), -20);
    EXPECT_DOUBLE_EQ(Bottom()->Maximum(), 180);
}

// A veto from OnAllowScroll keeps the range and suppresses OnScroll. The press is still cancelled,
// and OnClick still reports the start arrow.
TEST_F(AxisArrowTest, AVetoedScrollStillCancelsAndClicks)
{
    chart.OnAllowScroll = TChartAllowScrollEvent::Bind<&AxisArrowTest::Veto>(this);
    chart.OnScroll = TNotifyEvent::Bind<&AxisArrowTest::Scrolled>(this);
    Down(Bottom()->StartPixel() + 5, Bottom()->AxisPos());
    EXPECT_DOUBLE_EQ(Bottom()->Minimum(), 0);
    EXPECT_DOUBLE_EQ(Bottom()->Maximum(), 200);
    EXPECT_TRUE(chart.MouseCancelled);
    EXPECT_EQ(clicks, std::vector<std::string>{"start"});
}

// With ScrollPercent at 0, a press neither scrolls nor raises OnClick. Hovering over the arrow
// still sets the hand cursor and cancels the mouse.
TEST_F(AxisArrowTest, ZeroPercentDoesNothingButHoverShowsTheHand)
{
    tool->SetScrollPercent(0);
    const int s = Bottom()->StartPixel();
    const int p = Bottom()->AxisPos();
    Down(s + 5, p);
    EXPECT_DOUBLE_EQ(Bottom()->Minimum(), 0);
    EXPECT_TRUE(clicks.empty());
    Up(s + 5, p);
    Move(s + 5, p);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    EXPECT_TRUE(chart.MouseCancelled);
}

// The series is on both horizontal axes, so the top axis is given the same 0..200 range. A
// start-arrow press on the bottom axis then moves the top axis by the same 20.
TEST_F(AxisArrowTest, AScrollMovesThePairedAxisOfASeriesOnBoth)
{
    series.SetHorizAxis(aBothHorizAxis);
    chart.TopAxis()->SetMinMax(0, 200);
    Draw();
    Down(Bottom()->StartPixel() + 5, Bottom()->AxisPos());
    EXPECT_DOUBLE_EQ(chart.TopAxis()->Minimum(), 20);
    EXPECT_DOUBLE_EQ(chart.TopAxis()->Maximum(), 220);
}

// Three pixels in from each end lies inside the arrow heads, which the brush fills red. A point
// midway along the axis, 3 pixels above it, is not red, so nothing is filled between the two
// arrows.
TEST_F(AxisArrowTest, ArrowsArePaintedAtBothEnds)
{
    tool->Brush()->SetColor(clRed);
    Draw();
    const int p = Bottom()->AxisPos();
    EXPECT_EQ(Pixel(*bitmap, Bottom()->StartPixel() + 3, p), static_cast<COLORREF>(clRed));
    EXPECT_EQ(Pixel(*bitmap, Bottom()->EndPixel() - 3, p), static_cast<COLORREF>(clRed));
    EXPECT_NE(Pixel(*bitmap, (Bottom()->StartPixel() + Bottom()->EndPixel()) / 2, p - 3), static_cast<COLORREF>(clRed));
}

// ===== Colour line ================================================================

class ColorLineTest : public AxisToolFixture {
protected:
    // All three drag events go to Log, which records whether the tool reports dragging at the
    // moment each one fires.
    void SetUp() override
    {
        AxisToolFixture::SetUp();
        tool = std::make_unique<TColorLineTool>(nullptr);
        tool->SetAxis(Bottom());
        tool->Pen()->SetColor(clRed);
        tool->OnBeginDragLine = TColorLineToolOnDrag::Bind<&ColorLineTest::Log>(this);
        tool->OnDragLine = TColorLineToolOnDrag::Bind<&ColorLineTest::Log>(this);
        tool->OnEndDragLine = TColorLineToolOnDrag::Bind<&ColorLineTest::Log>(this);
        Draw();
    }

public:
    void Log(TColorLineTool* line) { log.push_back(line->Dragging() ? "drag" : "idle"); }

protected:
    // X turns a bottom-axis value into its pixel column. MidY is the middle row of the chart area,
    // where the vertical line is surely drawn and hit.
    int X(double value) { return Bottom()->CalcPosValue(value); }
    int MidY() { return (chart.ChartArea.top + chart.ChartArea.bottom) / 2; }

    std::unique_ptr<TColorLineTool> tool;
    std::vector<std::string> log;
};

// On the 0..200 axis, clCenter gives 100, clMaximum 200 and clMinimum 0. Setting a value directly
// turns the style to clCustom, and CalcValue then returns that value.
TEST_F(ColorLineTest, StylesAndDescriptions)
{
    EXPECT_EQ(TColorLineTool::ClassDescription(), "Color Line");
    EXPECT_EQ(TColorLineTool::ClassLongDescription(), "Displays a draggable line across axes.");
    tool->SetStyle(clCenter);
    EXPECT_DOUBLE_EQ(tool->CalcValue(), 100);
    tool->SetStyle(clMaximum);
    EXPECT_DOUBLE_EQ(tool->CalcValue(), 200);
    tool->SetStyle(clMinimum);
    EXPECT_DOUBLE_EQ(tool->CalcValue(), 0);
    tool->SetValue(30);
    EXPECT_EQ(tool->Style(), clCustom);
    EXPECT_DOUBLE_EQ(tool->CalcValue(), 30);
}

// Across the line, a distance of 2 pixels hits and 3 misses. Along it, the top of the chart area
// still hits and one row above it does not, so the line is confined to the chart area.
TEST_F(ColorLineTest, ClickedWithinLessThanThreePixels)
{
    tool->SetValue(100);
    const int p = X(100);
    EXPECT_TRUE(tool->Clicked(p + 2, MidY()));
    EXPECT_TRUE(tool->Clicked(p - 2, MidY()));
    EXPECT_FALSE(tool->Clicked(p + 3, MidY()));
    EXPECT_FALSE(tool->Clicked(p - 3, MidY()));
    EXPECT_TRUE(tool->Clicked(p, chart.ChartArea.top));
    EXPECT_FALSE(tool->Clicked(p, chart.ChartArea.top - 1));
}

// A value of 500, beyond the axis, is cut back to its end (200) when the chart paints. A drag past
// EndPixel stops at 200 and leaves the style custom. With NoLimitDrag set, the same move carries
// the value past 200.
TEST_F(ColorLineTest, AValueOutsideIsPulledBackOnPaintAndDragsStopAtTheEnd)
{
    tool->SetValue(500);
    Draw();
    EXPECT_DOUBLE_EQ(tool->Value(), 200);
    tool->SetStyle(clCenter);
    Draw();
    Down(X(100), MidY());
    EXPECT_TRUE(tool->Dragging());
    Move(Bottom()->EndPixel() + 50, MidY());
    EXPECT_EQ(tool->Style(), clCustom);
    EXPECT_DOUBLE_EQ(tool->Value(), 200);
    tool->SetNoLimitDrag(true);
    Move(Bottom()->EndPixel() + 50, MidY());
    EXPECT_GT(tool->Value(), 200);
}

// The line starts at 50 and is painted red at x0, and the test samples the pixel at x1 before any
// drag. The whole bitmap is also saved so the rubber line's final state can be compared exactly.
TEST_F(ColorLineTest, DragEventsInOrderAndTheRubberLineRestoresThePixels)
{
    tool->SetValue(50);
    Draw();
    const int y = MidY();
    const int x0 = X(50);
    const int x1 = X(100);
    ASSERT_EQ(Pixel(*bitmap, x0, y), static_cast<COLORREF>(clRed));
    const COLORREF under = Pixel(*bitmap, x1, y);
    const std::vector<COLORREF> before = Pixels();
    Down(x0, y);
    // A press on the line starts a drag and takes the mouse from the chart.
    EXPECT_TRUE(chart.MouseCancelled);
    Move(x1, y);
    // While dragging, the value follows the pixel under the mouse through CalcPosPoint rather than
    // being an exact round number.
    EXPECT_DOUBLE_EQ(tool->Value(), Bottom()->CalcPosPoint(x1));
    // Not-XOR with red: the old line erased to what lay under it, the new one
    // drawn over the background.
    EXPECT_NE(Pixel(*bitmap, x0, y), static_cast<COLORREF>(clRed));
    EXPECT_NE(Pixel(*bitmap, x1, y), under);
    Move(x0, y);
    // Moving back to x0 draws the rubber line twice more in not-XOR. Each pixel returns to what it
    // was, red at x0 and the old colour at x1.
    EXPECT_EQ(Pixel(*bitmap, x0, y), static_cast<COLORREF>(clRed));
    EXPECT_EQ(Pixel(*bitmap, x1, y), under);
    EXPECT_TRUE(Pixels() == before);
    Up(x0, y);
    EXPECT_FALSE(tool->Dragging());
    // Four events arrive: begin, two moves and end. Each reports dragging, so OnEndDragLine fires
    // before Dragging is cleared, and Dragging is false only after the release.
    EXPECT_EQ(log, (std::vector<std::string>{"drag", "drag", "drag", "drag"}));
}

// During a drag without DragRepaint, a full paint leaves the front line's pixels to the rubber
// line, so they are not red. After the release, the next paint draws the line red again.
TEST_F(ColorLineTest, WhileARubberDragRunsA2DPaintLeavesTheFrontLineToTheRubberLine)
{
    // Without the depth parts (which in 2D fall on the front line's pixels).
    tool->SetDraw3D(false);
    tool->SetValue(50);
    Draw();
    const int y = MidY();
    Down(X(50), y);
    ASSERT_TRUE(tool->Dragging());
    Draw();
    EXPECT_NE(Pixel(*bitmap, X(50), y), static_cast<COLORREF>(clRed));
    Up(X(50), y);
    Draw();
    EXPECT_EQ(Pixel(*bitmap, X(50), y), static_cast<COLORREF>(clRed));
}

// With DragRepaint, the one move sets the value through the setter to the pixel's value. Only
// three events come: begin, one move and end.
TEST_F(ColorLineTest, DragRepaintSetsTheValueThroughTheSetter)
{
    tool->SetDragRepaint(true);
    tool->SetValue(50);
    Draw();
    Down(X(50), MidY());
    Move(X(150), MidY());
    EXPECT_DOUBLE_EQ(tool->Value(), Bottom()->CalcPosPoint(X(150)));
    Up(X(150), MidY());
    EXPECT_EQ(log.size(), 3u);
}

// A press 3 pixels off the line is a miss: no drag starts and no event fires. Hovering exactly on
// a line over the bottom axis shows crHSplit.
TEST_F(ColorLineTest, AMissedPressStartsNoDragAndHoverSetsTheSplitCursor)
{
    tool->SetValue(50);
    Down(X(50) + 3, MidY());
    EXPECT_FALSE(tool->Dragging());
    EXPECT_TRUE(log.empty());
    Up(X(50) + 3, MidY());
    Move(X(50), MidY());
    EXPECT_EQ(chart.Cursor(), crHSplit);
    // A line on the left axis runs across the chart at value 50. The first line is switched off so
    // only this one answers the hover at the chart's middle column, and there it shows crVSplit.
    auto vertical = std::make_unique<TColorLineTool>(nullptr);
    vertical->SetAxis(Left());
    vertical->SetValue(50);
    tool->SetActive(false);
    Move((chart.ChartArea.left + chart.ChartArea.right) / 2, Left()->CalcPosValue(50));
    EXPECT_EQ(chart.Cursor(), crVSplit);
}

// ===== Colour band ================================================================

class ColorBandTest : public AxisToolFixture {
protected:
    // With the band's pen hidden, only the blue fill is painted, so pixels up to the band's very
    // edge can be checked against blue.
    void SetUp() override
    {
        AxisToolFixture::SetUp();
        tool = std::make_unique<TColorBandTool>(nullptr);
        tool->SetAxis(Bottom());
        tool->SetColor(clBlue);
        tool->Pen()->SetVisible(false);
        Draw();
    }

public:
    // Counts OnResized, so the test can tell a report during the drag from one at release.
    void Resized(TObject*) { ++resized; }

protected:
    std::unique_ptr<TColorBandTool> tool;
    int resized = 0;
};

// The band paints behind the series by default and neither edge can be dragged. Its start line is
// not among the chart's tools, but the band itself is, at index 0, from SetAxis alone.
TEST_F(ColorBandTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TColorBandTool::ClassDescription(), "Color Band");
    EXPECT_EQ(TColorBandTool::ClassLongDescription(),
              "Displays a coloured rectangle (band) at the specified axis and position.");
    EXPECT_TRUE(tool->DrawBehind());
    EXPECT_FALSE(tool->ResizeStart());
    EXPECT_FALSE(tool->ResizeEnd());
    // The lines are the band's own, not tools of the chart.
    EXPECT_EQ(chart.Tools().IndexOf(tool->StartLine()), -1);
    EXPECT_EQ(chart.Tools().IndexOf(tool.get()), 0);
}

// Start 50 with end 100, and start 100 with end 50, give the same left and right pixels. The band
// is ordered by value, not by which end was set first.
TEST_F(ColorBandTest, ValuesInEitherOrderGiveTheSameBandAndOutsideNone)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    const TRect a = tool->BoundsRect();
    tool->SetStartValue(100);
    tool->SetEndValue(50);
    const TRect b = tool->BoundsRect();
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.left, Bottom()->CalcPosValue(50));
    EXPECT_EQ(a.right, Bottom()->CalcPosValue(100));
    // A band lying wholly past the axis end (300 to 400 on 0..200) has zero width and cannot be
    // clicked, even at the last pixel inside the axis.
    tool->SetStartValue(300);
    tool->SetEndValue(400);
    const TRect none = tool->BoundsRect();
    EXPECT_EQ(none.right - none.left, 0);
    EXPECT_FALSE(tool->Clicked(Bottom()->EndPixel() - 1, (chart.ChartArea.top + chart.ChartArea.bottom) / 2));
    // A band that starts before the axis is clipped, so its left edge sits at StartPixel and not
    // further left.
    tool->SetStartValue(-50);
    tool->SetEndValue(50);
    EXPECT_EQ(tool->BoundsRect().left, Bottom()->StartPixel());
}

// The left edge is inclusive: the pixel at 50 is blue and the one just left of it is not. At 120,
// beyond the end value, nothing is blue. An inactive band paints nothing at all.
TEST_F(ColorBandTest, PaintsTheBandBetweenItsValues)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    Draw();
    const int y = (chart.ChartArea.top + chart.ChartArea.bottom) / 2 + 7;
    EXPECT_EQ(Pixel(*bitmap, Bottom()->CalcPosValue(75), y), static_cast<COLORREF>(clBlue));
    EXPECT_EQ(Pixel(*bitmap, Bottom()->CalcPosValue(50), y), static_cast<COLORREF>(clBlue));
    EXPECT_NE(Pixel(*bitmap, Bottom()->CalcPosValue(50) - 1, y), static_cast<COLORREF>(clBlue));
    EXPECT_NE(Pixel(*bitmap, Bottom()->CalcPosValue(120), y), static_cast<COLORREF>(clBlue));
    tool->SetActive(false);
    Draw();
    EXPECT_NE(Pixel(*bitmap, Bottom()->CalcPosValue(75), y), static_cast<COLORREF>(clBlue));
}

// With ResizeStart set, a press on the start value grabs the start line. Each move sets StartValue
// to the value of the pixel under the mouse, which is why the test round-trips 30 and 20 through
// CalcPosValue and CalcPosPoint.
TEST_F(ColorBandTest, DraggingTheStartLineResizesAndReportsOnceAtRelease)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    tool->SetResizeStart(true);
    tool->OnResized = TNotifyEvent::Bind<&ColorBandTest::Resized>(this);
    Draw();
    const int y = (chart.ChartArea.top + chart.ChartArea.bottom) / 2;
    Down(Bottom()->CalcPosValue(50), y);
    EXPECT_TRUE(tool->StartLine()->Dragging());
    Move(Bottom()->CalcPosValue(30), y);
    EXPECT_DOUBLE_EQ(tool->StartValue(), Bottom()->CalcPosPoint(Bottom()->CalcPosValue(30)));
    Move(Bottom()->CalcPosValue(20), y);
    EXPECT_DOUBLE_EQ(tool->StartValue(), Bottom()->CalcPosPoint(Bottom()->CalcPosValue(20)));
    // The moves alone do not raise OnResized; it comes exactly once, at the release.
    EXPECT_EQ(resized, 0);
    Up(Bottom()->CalcPosValue(20), y);
    EXPECT_EQ(resized, 1);
}

// The band is switched off first so the pixel behind it, and one outside it, can be sampled from
// the same picture the band is later painted on.
TEST_F(ColorBandTest, TransparencyBlendsWithWhatLiesBehind)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    const int x = Bottom()->CalcPosValue(75);
    const int y = (chart.ChartArea.top + chart.ChartArea.bottom) / 2 + 7;
    tool->SetActive(false);
    Draw();
    const COLORREF behind = Pixel(*bitmap, x, y);
    const COLORREF outside = Pixel(*bitmap, Bottom()->CalcPosValue(120), y);
    tool->SetActive(true);
    tool->SetTransparency(50);
    Draw();
    const COLORREF blended = Pixel(*bitmap, x, y);
    // Half of each: every channel half-way between the back and blue.
    const COLORREF blue = static_cast<COLORREF>(clBlue);
    // Each channel must be within 2 of the average of behind and blue. For example, a red channel
    // of 255 behind and blue's 0 must come out between 125 and 129.
    const auto halfWay = [](int a, int b, int got) { return std::abs((a + b) / 2 - got) <= 2; };
    EXPECT_TRUE(halfWay(GetRValue(behind), GetRValue(blue), GetRValue(blended))) << std::hex << blended;
    EXPECT_TRUE(halfWay(GetGValue(behind), GetGValue(blue), GetGValue(blended))) << std::hex << blended;
    EXPECT_TRUE(halfWay(GetBValue(behind), GetBValue(blue), GetBValue(blended))) << std::hex << blended;
    // Outside the band nothing is blended.
    EXPECT_EQ(Pixel(*bitmap, Bottom()->CalcPosValue(120), y), outside);
}

// With the gradient visible, the band shows the gradient instead of its blue fill. The test
// accepts the red and lime ends in either order, sampled one row inside the top and two rows above
// the bottom of BoundsRect.
TEST_F(ColorBandTest, GradientRunsAcrossTheBandInsteadOfItsColour)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    tool->Gradient()->SetVisible(true);
    tool->Gradient()->SetDirection(gdTopBottom);
    tool->Gradient()->SetStartColor(clRed);
    tool->Gradient()->SetEndColor(clLime);
    Draw();
    const TRect r = tool->BoundsRect();
    const int x = Bottom()->CalcPosValue(75);
    const COLORREF top = Pixel(*bitmap, x, r.top + 1);
    const COLORREF bottom = Pixel(*bitmap, x, r.bottom - 2);
    const auto reddish = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 55 && GetBValue(c) == 0; };
    const auto greenish = [](COLORREF c) { return GetGValue(c) > 200 && GetRValue(c) < 55 && GetBValue(c) == 0; };
    // One end of the band in each of the gradient's colours, none in the brush's.
    EXPECT_TRUE((reddish(top) && greenish(bottom)) || (greenish(top) && reddish(bottom)))
        << std::hex << top << " " << bottom;
    EXPECT_NE(Pixel(*bitmap, x, (r.top + r.bottom) / 2), static_cast<COLORREF>(clBlue));
}

// A 2 x 2 lime bitmap is stretched to the band's whole rectangle. The band's left column is lime
// and the column just outside it is not.
TEST_F(ColorBandTest, PictureIsStretchedOverTheBand)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(2, 2);
    picture->Canvas()->Brush()->SetColor(clLime);
    picture->Canvas()->FillRect(TRect{0, 0, 2, 2});
    tool->Picture()->SetGraphic(picture.get());
    Draw();
    const TRect r = tool->BoundsRect();
    const int y = (r.top + r.bottom) / 2;
    EXPECT_EQ(Pixel(*bitmap, Bottom()->CalcPosValue(75), y), static_cast<COLORREF>(clLime));
    EXPECT_EQ(Pixel(*bitmap, r.left, y), static_cast<COLORREF>(clLime));
    EXPECT_NE(Pixel(*bitmap, r.left - 1, y), static_cast<COLORREF>(clLime));
    // Dropping the picture paints the colour again.
    tool->SetPicture(nullptr);
    Draw();
    EXPECT_EQ(Pixel(*bitmap, Bottom()->CalcPosValue(75), y), static_cast<COLORREF>(clBlue));
}

// Checks that the sender is the band itself and records where each click landed.
class ColorBandClickTest : public ColorBandTest {
public:
    void Clicked(TObject* sender, TMouseButton, TShiftState, int x, int y)
    {
        EXPECT_EQ(sender, tool.get());
        clicks.push_back(TPoint{x, y});
    }

protected:
    std::vector<TPoint> clicks;
};

// A press and release at 120, outside the 50..100 band, raises no click. Inside the band, exactly
// one OnClick fires, carrying the point of the press.
TEST_F(ColorBandClickTest, ClickInsideFiresOnClickAndHoverSetsItsCursor)
{
    tool->SetStartValue(50);
    tool->SetEndValue(100);
    tool->OnClick = TMouseEvent::Bind<&ColorBandClickTest::Clicked>(this);
    Draw();
    const int y = (chart.ChartArea.top + chart.ChartArea.bottom) / 2;
    const int inside = Bottom()->CalcPosValue(75);
    Down(Bottom()->CalcPosValue(120), y);
    Up(Bottom()->CalcPosValue(120), y);
    EXPECT_TRUE(clicks.empty());
    Down(inside, y);
    Up(inside, y);
    ASSERT_EQ(clicks.size(), 1U);
    EXPECT_EQ(clicks[0].x, inside);
    EXPECT_EQ(clicks[0].y, y);

    // The default cursor leaves the chart's alone; another one shows over the
    // band, and keeps the chart from taking the move when it neither zooms nor pans.
    chart.SetAllowZoom(false);
    chart.SetAllowPanning(pmNone);
    Move(inside, y);
    EXPECT_EQ(chart.Cursor(), crDefault);
    tool->SetCursor(crHandPoint);
    Move(inside, y);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    EXPECT_TRUE(chart.MouseCancelled);
    Move(Bottom()->CalcPosValue(120), y);
    EXPECT_EQ(chart.Cursor(), crDefault);
}

// ===== Axis scroll ================================================================

class AxisScrollTest : public AxisToolFixture {
protected:
    // The scroll tool gets a parent chart but no axis, so it can find any axis. The point x, y
    // lies 2 pixels left of the left axis line, halfway along it. The right axis is given the same
    // 0..100 range so Step applies to it as well.
    void SetUp() override
    {
        AxisToolFixture::SetUp();
        tool = std::make_unique<TAxisScrollTool>(nullptr);
        tool->SetParentChart(&chart);
        chart.RightAxis()->SetMinMax(0, 100);
        Draw();
        x = Left()->AxisPos() - 2;
        y = (Left()->StartPixel() + Left()->EndPixel()) / 2;
    }
    // The value change of dragging `pixels` along an axis of range 100.
    double Step(TChartAxis* axis, int pixels) { return 100.0 * pixels / axis->AxisSizePixels(); }

    std::unique_ptr<TAxisScrollTool> tool;
    int x = 0;
    int y = 0;
};

// Dragging 10 pixels up lowers both ends of the left axis by Step. On an axis 400 pixels long that
// step is 2.5, giving -2.5..97.5. The drag ends on release, when DraggedAxis is cleared.
TEST_F(AxisScrollTest, DraggingTheLeftAxisUpScrollsItDown)
{
    EXPECT_EQ(TAxisScrollTool::ClassDescription(), "Axis Scroll");
    EXPECT_EQ(TAxisScrollTool::ClassLongDescription(), "Allows the scrolling of Axes by mouse dragging");
    ASSERT_EQ(tool->AxisAt(x, y), Left());
    Down(x, y);
    EXPECT_EQ(tool->DraggedAxis(), Left());
    Move(x, y - 10);
    EXPECT_TRUE(chart.MouseCancelled);
    EXPECT_DOUBLE_EQ(Left()->Minimum(), -Step(Left(), 10));
    EXPECT_DOUBLE_EQ(Left()->Maximum(), 100 - Step(Left(), 10));
    // The right axis shares no series with the left one.
    EXPECT_DOUBLE_EQ(chart.RightAxis()->Minimum(), 0);
    Up(x, y - 10);
    EXPECT_EQ(tool->DraggedAxis(), nullptr);
}

// The scroll tool also starts on a right-button press. Inverted, the same upward drag raises the
// left axis instead. With the series on both vertical axes, the right axis moves too, by its own
// Step.
TEST_F(AxisScrollTest, InvertedScrollARightPressAndAxesSharingASeries)
{
    tool->SetScrollInverted(true);
    series.SetVertAxis(aBothVertAxis);
    chart.MouseDown(mbRight, TShiftState(), x, y);
    EXPECT_EQ(tool->DraggedAxis(), Left());
    Move(x, y - 10);
    EXPECT_DOUBLE_EQ(Left()->Minimum(), Step(Left(), 10));
    EXPECT_DOUBLE_EQ(chart.RightAxis()->Minimum(), Step(chart.RightAxis(), 10));
}

// Hovering over an axis shows the hand. Once the tool is tied to the bottom axis, the left axis is
// no longer found, while a point 2 pixels below the bottom axis is.
TEST_F(AxisScrollTest, HoveringAnAxisShowsTheHandAndAnOwnAxisLimitsTheTool)
{
    Move(x, y);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    tool->SetAxis(Bottom());
    EXPECT_EQ(tool->AxisAt(x, y), nullptr);
    EXPECT_EQ(tool->AxisAt((Bottom()->StartPixel() + Bottom()->EndPixel()) / 2, Bottom()->AxisPos() + 2), Bottom());
}

// ===== Clip series ================================================================

TEST_F(AxisToolFixture, ClipSeriesKeepsTheSeriesInsideItsAxes)
{
    // Clip points are turned off so that, without the tool, the corner point spills past both
    // axes, 2 pixels right of EndPixel and 2 above StartPixel. With the tool, those spilled pixels
    // go, while a pixel inside the axes stays red.
    EXPECT_EQ(TClipSeriesTool::ClassDescription(), "Clip Series");
    EXPECT_EQ(TClipSeriesTool::ClassLongDescription(),
              "Restricts Series painting outside Series associated axes boundaries.");
    chart.SetClipPoints(false);
    series.SetSeriesColor(clRed);
    // The point (200, 100) is the top-right corner: its 5 x 5 box reaches
    // two pixels beyond both axes.
    Draw();
    const int right = Bottom()->EndPixel();
    const int top = Left()->StartPixel();
    EXPECT_EQ(Pixel(*bitmap, right + 2, top), static_cast<COLORREF>(clRed));
    EXPECT_EQ(Pixel(*bitmap, right - 1, top - 2), static_cast<COLORREF>(clRed));
    TClipSeriesTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetSeries(&series);
    Draw();
    EXPECT_NE(Pixel(*bitmap, right + 2, top), static_cast<COLORREF>(clRed));
    EXPECT_NE(Pixel(*bitmap, right - 1, top - 2), static_cast<COLORREF>(clRed));
    EXPECT_EQ(Pixel(*bitmap, right - 1, top + 1), static_cast<COLORREF>(clRed));
}

// ===== Chart image ================================================================

TEST_F(AxisToolFixture, ChartImageStretchesOverTheSeriesValues)
{
    // The series is inactive so its own points are not painted, yet its values still bound the
    // image. The image spans x 50 to 150 and y 25 to 75. Its top is at 75 because pixel rows grow
    // downward as values rise.
    EXPECT_EQ(TChartImageTool::ClassDescription(), "Image");
    EXPECT_EQ(TChartImageTool::ClassLongDescription(),
              "Displays a picture using the specified Series axes as boundaries. When the axis are zoomed or "
              "scrolled, the picture will follow the new boundaries.");
    series.Clear();
    series.AddXY(50, 25);
    series.AddXY(150, 75);
    series.SetActive(false);
    TChartImageTool tool(nullptr);
    tool.SetParentChart(&chart);
    EXPECT_FALSE(tool.Pen()->Visible());
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(4, 4);
    picture->Canvas()->Brush()->SetColor(clLime);
    picture->Canvas()->FillRect(TRect{0, 0, 4, 4});
    tool.Picture()->SetGraphic(picture.get());
    tool.SetSeries(&series);
    Draw();
    const TRect r = tool.ImageRect();
    EXPECT_EQ(r.left, Bottom()->CalcPosValue(50));
    EXPECT_EQ(r.right, Bottom()->CalcPosValue(150));
    EXPECT_EQ(r.top, Left()->CalcPosValue(75));
    EXPECT_EQ(r.bottom, Left()->CalcPosValue(25));
    EXPECT_EQ(Pixel(*bitmap, (r.left + r.right) / 2, (r.top + r.bottom) / 2), static_cast<COLORREF>(clLime));
    EXPECT_NE(Pixel(*bitmap, r.left - 2, (r.top + r.bottom) / 2), static_cast<COLORREF>(clLime));
    EXPECT_NE(Pixel(*bitmap, (r.left + r.right) / 2, r.bottom + 2), static_cast<COLORREF>(clLime));
}

// ===== Rotate =====================================================================

TEST(RotateTool, ClassOperations)
{
    struct Case {
        bool full;
        double delta, current, rotation, elevation;
    };
    // With full false, rotation wraps around 360: 350 + 30 gives 20, and 10 - 30 gives 340.
    // Elevation pushed past 360 stops at 360, and pushed below 0 lands on 270, while 100 + 10
    // stays 110. With full true, -30 from 10 gives 0 for both.
    const Case cases[] = {
        {false, 0, 100, 100, 100},  {false, 30, 350, 20, 360}, {false, 10, 100, 110, 110},
        {false, -30, 10, 340, 270}, {true, -30, 10, 0, 0},     {false, -10, 300, 290, 290},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TRotateTool::RotationChange(c.full, c.delta, c.current), c.rotation) << c.delta;
        EXPECT_DOUBLE_EQ(TRotateTool::ElevationChange(c.full, c.delta, c.current), c.elevation) << c.delta;
    }
}

// Rotation 100 and elevation 300 are set after the first paint, and every rotate test measures its
// angles from them.
class RotateTest : public AxisToolFixture {
protected:
    void SetUp() override
    {
        AxisToolFixture::SetUp();
        tool = std::make_unique<TRotateTool>(nullptr);
        tool->SetParentChart(&chart);
        tool->SetCursor(crDefault);
        Draw();
        chart.View3DOptions()->SetRotation(100);
        chart.View3DOptions()->SetElevation(300);
    }
    TView3DOptions* Options() { return chart.View3DOptions(); }

    std::unique_ptr<TRotateTool> tool;
};

TEST_F(RotateTest, DefaultsAndRotate)
{
    EXPECT_EQ(TRotateTool::ClassDescription(), "Rotate");
    EXPECT_EQ(TRotateTool::ClassLongDescription(), "Allows rotating Chart dragging with mouse button.");
    TRotateTool fresh(nullptr);
    EXPECT_EQ(fresh.Cursor(), 2020);
    EXPECT_FALSE(fresh.Pen()->Visible());
    EXPECT_EQ(fresh.Pen()->Color(), clWhite);
    EXPECT_EQ(fresh.Pen()->Mode(), pmXor);
    // Rotate(X, Y) adds Y to the rotation and X to the elevation.
    tool->Rotate(5, 20);
    EXPECT_DOUBLE_EQ(Options()->RotationAngle(), 120);
    EXPECT_DOUBLE_EQ(Options()->ElevationAngle(), 305);
}

// A drag across the chart's full width turns the rotation by 90 degrees, from 100 to 190. The drag
// also switches the chart to a non-orthogonal 3D view.
TEST_F(RotateTest, DraggingTheFullWidthTurnsNinetyDegrees)
{
    const int width = chart.Width();
    Down(0, 100);
    EXPECT_TRUE(tool->Dragging());
    Move(width, 100);
    EXPECT_DOUBLE_EQ(Options()->RotationAngle(), 190);
    EXPECT_TRUE(chart.View3D());
    EXPECT_FALSE(Options()->Orthogonal());
    // Elevation stops at 270 going down and at 360 going up.
    Move(width, 100 + 10 * chart.Height());
    EXPECT_DOUBLE_EQ(Options()->ElevationAngle(), 270);
    Move(width, 100 - 10 * chart.Height());
    EXPECT_DOUBLE_EQ(Options()->ElevationAngle(), 360);
    // Without inertia, releasing the mouse ends the drag and leaves no timer behind.
    Up(width, 100);
    EXPECT_FALSE(tool->Dragging());
    EXPECT_EQ(tool->Timer(), nullptr);
}

// The default button is the left one, so a right press starts nothing.
TEST_F(RotateTest, AnotherButtonStartsNothingAndSpeedAndInversionScale)
{
    chart.MouseDown(mbRight, TShiftState(), 0, 100);
    EXPECT_FALSE(tool->Dragging());
    tool->SetSpeed(150);
    tool->SetInverted(true);
    Down(0, 100);
    // With speed 150 and inverted, a move of a ninth of the width is expected to turn the rotation
    // back by about 2 × 90 / 9 = 20 degrees, to about 80. The test allows for the integer width /
    // 9.
    Move(chart.Width() / 9, 100);
    EXPECT_NEAR(Options()->RotationAngle(), 100 - 2 * 90.0 * (chart.Width() / 9) / chart.Width(), 1e-9);
    // This right-button release still ends the drag begun with the left button.
    chart.MouseUp(mbRight, TShiftState(), 0, 100);
    EXPECT_FALSE(tool->Dragging());
}

// With inertia 50, the release leaves a 1 ms timer running. Each after-draw event takes 5 percent
// off the rotation step, so 10 becomes 9.5. Each timer tick adds the current step to the rotation.
// Repeated repaints shrink the step to 0.01 or less and stop the timer within 2000 rounds.
TEST_F(RotateTest, InertiaSlowsAtEachRepaintAndStops)
{
    tool->SetInertia(50);
    Down(0, 100);
    Move(chart.Width() / 10, 100);
    Up(chart.Width() / 10, 100);
    ASSERT_NE(tool->Timer(), nullptr);
    EXPECT_TRUE(tool->Timer()->Enabled());
    EXPECT_EQ(tool->Timer()->Interval(), 1u);
    const double delta = tool->RotationDelta();
    tool->ChartEvent(cteAfterDraw);
    EXPECT_DOUBLE_EQ(tool->RotationDelta(), delta - delta * 0.05);
    const double before = Options()->RotationAngle();
    tool->DoTimer(nullptr);
    EXPECT_DOUBLE_EQ(Options()->RotationAngle(), before + tool->RotationDelta());
    EXPECT_TRUE(tool->Timer()->Enabled());
    for (int t = 0; t < 2000 && tool->Timer()->Enabled(); ++t) {
        tool->ChartEvent(cteAfterDraw);
    }
    EXPECT_FALSE(tool->Timer()->Enabled());
    EXPECT_LE(std::abs(tool->RotationDelta()), 0.01);
}

// With the wire cube on, repainting is switched off only once the mouse moves during a drag, and
// the release switches it on again.
TEST_F(RotateTest, TheWireCubeKeepsRepaintingOffOnlyDuringItsDrag)
{
    tool->Pen()->SetVisible(true);
    Down(0, 100);
    Up(0, 100);
    // A click without a move leaves repainting as it was.
    EXPECT_TRUE(chart.RepaintEnabled);
    Down(0, 100);
    Move(20, 100);
    EXPECT_FALSE(chart.RepaintEnabled);
    Move(40, 100);
    Up(40, 100);
    EXPECT_TRUE(chart.RepaintEnabled);
}

// The chart width must be 400 and the 3D depth non-zero for the cube and the angle arithmetic
// below to hold.
TEST_F(RotateTest, TheWireCubeIsDrawnInXorAndRubbedOutExactly)
{
    chart.SetView3D(true);
    Draw();
    ASSERT_GT(chart.Width3D, 0);
    ASSERT_EQ(chart.Width(), 400);
    tool->Pen()->SetVisible(true);
    const std::vector<COLORREF> base = Pixels();
    Down(100, 100);
    Move(120, 100);
    const std::vector<COLORREF> first = Pixels();
    // Every pixel of the cube is the chart's own turned over by the white pen.
    int changed = 0;
    for (size_t i = 0; i < base.size(); ++i) {
        if (first[i] != base[i]) {
            ++changed;
            // Each pixel the cube touches is its old colour with all 24 colour bits flipped.
            EXPECT_EQ(first[i], base[i] ^ 0xFFFFFFU) << i;
        }
    }
    EXPECT_GT(changed, 400);
    // Each move rubs out the last cube before drawing the next: going back to
    // the first angle gives the first picture again, pixel for pixel.
    Move(140, 100);
    // At 90 degrees per 400 pixels, the 40 pixels from 100 to 140 turn 9 degrees (100 to 109).
    // Going back to 120, 20 pixels from the press, gives 104.5.
    EXPECT_DOUBLE_EQ(Options()->RotationAngle(), 109);
    EXPECT_FALSE(Pixels() == first);
    Move(120, 100);
    EXPECT_DOUBLE_EQ(Options()->RotationAngle(), 104.5);
    EXPECT_TRUE(Pixels() == first);
    Up(120, 100);
}

}  // namespace

namespace {

// Only the relative order of the ten classes is checked, so other tool types may lie between them
// in the list.
TEST(TeeToolsRegistration, ToolsAreRegisteredInTheirOrderWithTheirDescriptions)
{
    const TClass order[] = {TAxisArrowTool::StaticClass(),  TColorBandTool::StaticClass(),
                            TColorLineTool::StaticClass(),  TRotateTool::StaticClass(),
                            TChartImageTool::StaticClass(), TAnnotationTool::StaticClass(),
                            TGridBandTool::StaticClass(),   TAxisScrollTool::StaticClass(),
                            TRectangleTool::StaticClass(),  TClipSeriesTool::StaticClass()};
    int previous = -1;
    for (TClass toolClass : order) {
        const int index = TeeToolTypes().IndexOf(toolClass);
        EXPECT_GT(index, previous) << toolClass->ClassName();
        previous = index;
    }
    EXPECT_EQ(TGridBandTool::ClassDescription(), "Grid Band");
    EXPECT_EQ(TAnnotationTool::ClassDescription(), "Annotation");
    EXPECT_EQ(TRectangleTool::ClassDescription(), "Rectangle");
}

// Every tool with properties away from their defaults is written inside its
// chart, read into another chart, and written again to the same text.
TEST(TeeToolsStreaming, PropertiesSurviveARoundTrip)
{
    // Every tool is named and given its parent chart, so it is written as a child object of the
    // chart. Each has several properties changed from their defaults, so they appear in the text.
    TChart chart(nullptr);
    TAxisArrowTool arrows(nullptr);
    arrows.SetName("ChartTool1");
    arrows.SetParentChart(&chart);
    arrows.SetAxis(chart.LeftAxis());
    arrows.SetHeadWidth(11);
    arrows.SetLength(23);
    arrows.SetPosition(aaStart);
    arrows.SetScrollInverted(true);
    arrows.SetScrollPercent(25);
    arrows.SetSizePercent(40);
    TColorLineTool line(nullptr);
    line.SetName("ChartTool2");
    line.SetParentChart(&chart);
    line.SetAxis(chart.BottomAxis());
    line.SetAllowDrag(false);
    line.SetDragRepaint(true);
    line.SetDraw3D(false);
    line.SetDrawBehind(true);
    line.SetNoLimitDrag(true);
    // A value set in code makes the style custom again: the style comes last.
    line.SetValue(42.5);
    line.SetStyle(clCenter);
    TColorBandTool band(nullptr);
    band.SetName("ChartTool3");
    band.SetParentChart(&chart);
    band.SetAxis(chart.BottomAxis());
    band.SetColor(clYellow);
    band.SetCursor(crHandPoint);
    band.SetDrawBehind(false);
    band.SetDrawBehindAxes(true);
    band.SetStartValue(-1.25);
    band.SetEndValue(7.5);
    band.SetResizeStart(true);
    band.SetResizeEnd(true);
    band.SetTransparency(35);
    band.Gradient()->SetVisible(true);
    band.Gradient()->SetStartColor(clRed);
    band.StartLinePen()->SetColor(clGreen);
    band.EndLinePen()->SetWidth(3);
    TAxisScrollTool scroll(nullptr);
    scroll.SetName("ChartTool4");
    scroll.SetParentChart(&chart);
    scroll.SetAxis(chart.RightAxis());
    scroll.SetScrollInverted(true);
    TRotateTool rotate(nullptr);
    rotate.SetName("ChartTool5");
    rotate.SetParentChart(&chart);
    rotate.SetButton(mbRight);
    rotate.SetInertia(30);
    rotate.SetInverted(true);
    rotate.SetSpeed(20);
    rotate.SetStyle(rsElevation);

    // The text is searched for each tool's object line and for a few enumerated and numeric
    // values, to show they are written by name and not left out as defaults.
    const std::string text = WriteChartText(chart);
    for (const char* line :
         {"object ChartTool1: TAxisArrowTool", "object ChartTool2: TColorLineTool", "object ChartTool3: TColorBandTool",
          "object ChartTool4: TAxisScrollTool", "object ChartTool5: TRotateTool", "Position = aaStart",
          "Style = clCenter", "Value = 42.5", "Transparency = 35", "Style = rsElevation", "Button = mbRight"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    TChart copy(nullptr);
    // The body keeps everything between the chart's own first line and its final end, which is the
    // tools' text alone, and reads it into the copy.
    const std::string body = text.substr(text.find('\n') + 1, text.rfind("end") - text.find('\n') - 1);
    ReadChartText(copy, body);
    // All five tools must come back from the text.
    ASSERT_EQ(copy.Tools().Count(), 5);
    // The same text again, below the chart's own line (the copy's chart has a name).
    const std::string again = WriteChartText(copy);
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));

    // The tools come back in the order they were added, and their axes refer to the copy's own
    // axes, not the first chart's.
    auto* a = dynamic_cast<TAxisArrowTool*>(copy.Tools().Items(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Axis(), copy.LeftAxis());
    EXPECT_EQ(a->Length(), 23);
    EXPECT_EQ(a->Position(), aaStart);
    auto* l = dynamic_cast<TColorLineTool*>(copy.Tools().Items(1));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Axis(), copy.BottomAxis());
    EXPECT_DOUBLE_EQ(l->Value(), 42.5);
    EXPECT_EQ(l->Style(), clCenter);
    EXPECT_FALSE(l->AllowDrag());
    auto* b = dynamic_cast<TColorBandTool*>(copy.Tools().Items(2));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Cursor(), crHandPoint);
    EXPECT_DOUBLE_EQ(b->StartValue(), -1.25);
    EXPECT_DOUBLE_EQ(b->EndValue(), 7.5);
    EXPECT_TRUE(b->ResizeStart());
    EXPECT_TRUE(b->ResizeEnd());
    EXPECT_EQ(b->Transparency(), 35);
    EXPECT_TRUE(b->Gradient()->Visible());
    EXPECT_EQ(b->StartLinePen()->Color(), clGreen);
    EXPECT_EQ(b->EndLinePen()->Width(), 3);
    auto* s = dynamic_cast<TAxisScrollTool*>(copy.Tools().Items(3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Axis(), copy.RightAxis());
    EXPECT_TRUE(s->ScrollInverted());
    auto* r = dynamic_cast<TRotateTool*>(copy.Tools().Items(4));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Button(), mbRight);
    EXPECT_EQ(r->Inertia(), 30);
    EXPECT_EQ(r->Speed(), 20);
    EXPECT_EQ(r->Style(), rsElevation);
}

}  // namespace
