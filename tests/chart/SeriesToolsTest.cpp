// The series-bound tools: the cursor (first place, snapping in axis values,
// hit tolerances at their limits, dragging with its events in order, hover
// cursors, following the mouse, the XOR pairs of lines and scopes putting a
// real bitmap back), drag marks (press, hover, drag, events, which series
// wins), the nearest point (search rules, full-repaint and XOR marking,
// leaving the chart) and the marks tip (through a test double of the
// application's hint service, and through a canvas that collects tips);
// and all four written with their chart and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/Chart.h"
#include "chart/Series.h"
#include "chart/TeeTools.h"
#include "chart/engine/SeriesMarks.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Form.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/ChartToolFixture.h"

namespace {

// Where a bar of the last frame lies.
TRect BarRect(TBarSeries& bars, int index)
{
    // CalcBarBounds stores the bar's rectangle in the series and BarBounds reads that stored
    // value, so the two calls must come in this order and after a frame has been drawn.
    bars.CalcBarBounds(index);
    return bars.BarBounds();
}

// The tool chart without grids and five points, 0,0 to 200,100.
class SeriesToolFixture : public ChartToolFixture {
protected:
    void SetUp() override
    {
        ChartToolFixture::SetUp();
        HideGrids();
        series.SetName("Points");
        for (int t = 0; t <= 4; ++t) {
            // Five points (0, 0), (50, 25), (100, 50), (150, 75) and (200, 100), so the axes run
            // 0..200 and 0..100.
            series.AddXY(t * 50, t * 25);
        }
    }
    // What XOR with `pen` over the chart's colour turns `under` into.
    [[nodiscard]] COLORREF Xored(COLORREF under, TColor pen)
    {
        // A chart colour of clTeeColor is painted as the button face colour, so the real
        // background is resolved first.
        const TColor back = chart.Color() == clTeeColor ? clBtnFace : chart.Color();
        // Worked case: over a pixel of the background colour, under ^ pen ^ back leaves exactly
        // the pen's RGB, the colour an XOR-drawn line shows on the background.
        return under ^ ColorToRGB(pen) ^ ColorToRGB(back);
    }
};

// ===== Cursor =====================================================================

class CursorTest : public SeriesToolFixture {
protected:
    void SetUp() override
    {
        SeriesToolFixture::SetUp();
        tool = std::make_unique<TCursorTool>(nullptr);
        tool->Pen()->SetColor(clRed);
        // The change event is bound before the tool joins the chart so that the report from the
        // first frame is caught.
        tool->OnChange = TCursorToolChangeEvent::Bind<&CursorTest::Changed>(this);
        tool->SetParentChart(&chart);
    }

public:
    // Records each change as "change x,y index" in the log, in the order the tool raises them.
    void Changed(TCursorTool*, int x, int y, double, double, TChartSeries*, int index)
    {
        log.push_back("change " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(index));
    }
    void SnapChanged(TCursorTool*, int, int, double, double, TChartSeries*, int index)
    {
        log.push_back("snap " + std::to_string(index));
    }
    // Moves the left edge of the tool's axis rectangle in by 10 pixels and logs each time the tool
    // asks for it.
    void Narrow(TCursorTool*, TRect& rect)
    {
        rect.left += 10;
        log.push_back("axis rect");
    }

protected:
    [[nodiscard]] int X() const { return tool->ScreenPosition().x; }
    [[nodiscard]] int Y() const { return tool->ScreenPosition().y; }
    // Builds the same text as Changed, so expected logs compare whole strings.
    [[nodiscard]] std::string Change(int x, int y, int index) const
    {
        return "change " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(index);
    }

    // Draws the chart once for every style and scope of the cursor, in 2D
    // and in 3D at the series' depth, and runs `check` on each.
    template <class Check>
    void ForEveryLook(Check check)
    {
        // Two views times five styles times five scopes: 50 drawn frames, each checked by `check`.
        for (bool is3D : {false, true}) {
            chart.SetView3D(is3D);
            // In 3D the tool draws at the series' depth; in 2D at depth 0.
            tool->SetUseSeriesZ(is3D);
            for (TCursorToolStyle style : {cssHorizontal, cssVertical, cssBoth, cssScope, cssScopeOnly}) {
                for (TScopeCursorStyle scope : {scsRectangle, scsCircle, scsDiamond, scsEmpty, scsCamera}) {
                    tool->SetStyle(style);
                    tool->SetScopeStyle(scope);
                    Draw();
                    check(is3D, style, scope);
                }
            }
        }
    }

    std::unique_ptr<TCursorTool> tool;
    std::vector<std::string> log;
};

TEST_F(CursorTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TCursorTool::ClassDescription(), "Cursor");
    EXPECT_EQ(TCursorTool::ClassLongDescription(), "Displays draggable Cursor lines on top of Series.");
    EXPECT_EQ(TCursorTool::ClassEditorClass(), "TCursorToolEditor");
    // Before any frame the screen position is (-1, -1), which marks the cursor as not yet placed.
    EXPECT_EQ(tool->ClickTolerance(), 3);
    EXPECT_EQ(tool->Style(), cssBoth);
    EXPECT_EQ(tool->ScopeSize(), 4);
    EXPECT_EQ(tool->ScopeStyle(), scsRectangle);
    EXPECT_EQ(tool->SnapStyle(), TSnapStyle::ssDefault);
    EXPECT_FALSE(tool->FollowMouse());
    EXPECT_FALSE(tool->Snap());
    EXPECT_FALSE(tool->UseChartRect());
    EXPECT_EQ(tool->HorizSize(), 0);
    EXPECT_EQ(tool->VertSize(), 0);
    EXPECT_EQ(tool->ScreenPosition().x, -1);
    EXPECT_EQ(tool->ScreenPosition().y, -1);
    EXPECT_EQ(tool->Dragged(), ccNone);
}

TEST_F(CursorTest, TheFirstFrameCentresItAndReportsOnce)
{
    Draw();
    TChartAxis* bottom = chart.BottomAxis();
    TChartAxis* left = chart.LeftAxis();
    // The first frame puts the cursor at the integer middle of each axis's pixel span and derives
    // the values from those pixels.
    const int x = (bottom->StartPixel() + bottom->EndPixel()) / 2;
    const int y = (left->StartPixel() + left->EndPixel()) / 2;
    EXPECT_EQ(X(), x);
    EXPECT_EQ(Y(), y);
    EXPECT_DOUBLE_EQ(tool->XValue(), bottom->CalcPosPoint(x));
    EXPECT_DOUBLE_EQ(tool->YValue(), left->CalcPosPoint(y));
    // A second frame neither moves the cursor nor reports, so the log holds a single change with
    // index -1, the tool having no series.
    Draw();
    EXPECT_EQ(log, (std::vector<std::string>{Change(x, y, -1)}));
}

TEST_F(CursorTest, WithSnapTheFirstFrameSnapsAndReportsTheIndex)
{
    tool->SetSnap(true);
    tool->SetSeries(&series);
    // With snap on and a series bound, the first frame moves the centred cursor to the nearest
    // point and reports its index.
    Draw();
    // The middle of 0..200 x 0..100 is nearest point 2 (100, 50).
    EXPECT_DOUBLE_EQ(tool->XValue(), 100);
    EXPECT_DOUBLE_EQ(tool->YValue(), 50);
    EXPECT_EQ(X(), chart.BottomAxis()->CalcPosValue(100));
    EXPECT_EQ(Y(), chart.LeftAxis()->CalcPosValue(50));
    EXPECT_EQ(log, (std::vector<std::string>{Change(X(), Y(), 2)}));
}

TEST_F(CursorTest, AValueSetBeforeTheFirstFrameIsKept)
{
    tool->SetXValue(40);
    tool->SetYValue(10);
    // Values set before the first frame are kept; the frame only turns them into pixels instead of
    // centring the cursor.
    Draw();
    EXPECT_DOUBLE_EQ(tool->XValue(), 40);
    EXPECT_DOUBLE_EQ(tool->YValue(), 10);
    EXPECT_EQ(X(), chart.BottomAxis()->CalcPosValue(40));
    EXPECT_EQ(Y(), chart.LeftAxis()->CalcPosValue(10));
}

TEST_F(CursorTest, SettingTheCurrentValueDoesNothing)
{
    Draw();
    log.clear();
    // Setting a value equal to the current one raises no change; the real change below raises
    // exactly one.
    tool->SetXValue(tool->XValue());
    tool->SetYValue(tool->YValue());
    EXPECT_TRUE(log.empty());
    tool->SetXValue(150);
    EXPECT_EQ(X(), chart.BottomAxis()->CalcPosValue(150));
    EXPECT_EQ(log, (std::vector<std::string>{Change(X(), Y(), -1)}));
}

// Snapping measures in axis values: the rule by snap style and cursor
// style, ties to the lower index.
TEST(CursorNearestPoint, MeasuresInAxisValuesByStyle)
{
    // Two points around a cursor at (10, 10): point 0 (0, 50) lies 10 away in X and 40 in Y, point
    // 1 (100, 0) lies 90 in X and 10 in Y.
    TChart chart(nullptr);
    TBoxSeries series;
    series.SetParentChart(&chart);
    series.AddXY(0, 50);
    series.AddXY(100, 0);
    TCursorTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetSeries(&series);
    tool.SetXValue(10);
    tool.SetYValue(10);
    struct Case {
        TSnapStyle snap;
        TCursorToolStyle style;
        int expected;
        double difference;
    };
    // Both and scope measure both axes, so point 0 wins with sqrt(100 + 1600); a horizontal cursor
    // measures only Y (10 for point 1), a vertical one only X (10 for point 0); a snap style other
    // than default overrides the cursor style.
    const Case cases[] = {
        {TSnapStyle::ssDefault, cssBoth, 0, std::sqrt(100.0 + 1600.0)},
        {TSnapStyle::ssDefault, cssScope, 0, std::sqrt(100.0 + 1600.0)},
        {TSnapStyle::ssDefault, cssHorizontal, 1, 10},
        {TSnapStyle::ssDefault, cssVertical, 0, 10},
        {TSnapStyle::ssHorizontal, cssVertical, 1, 10},
        {TSnapStyle::ssVertical, cssHorizontal, 0, 10},
    };
    for (const Case& c : cases) {
        tool.SetSnapStyle(c.snap);
        double difference = 0;
        EXPECT_EQ(tool.NearestPoint(c.style, difference), c.expected) << static_cast<int>(c.snap) << " " << c.style;
        EXPECT_DOUBLE_EQ(difference, c.difference);
    }

    // Two points 10 away on either side: the first wins.
    tool.SetSnapStyle(TSnapStyle::ssDefault);
    series.Clear();
    series.AddXY(0, 10);
    // Point 0 (0, 10) and point 1 (20, 10) are both 10 from the cursor at X 10, and the lower
    // index wins the tie.
    series.AddXY(20, 10);
    double difference = 0;
    EXPECT_EQ(tool.NearestPoint(cssBoth, difference), 0);
    EXPECT_DOUBLE_EQ(difference, 10);

    // The larger axis dominates: 1 along X (0..1000) counts more than 0.5
    // along Y (0..1), however the pixels lie.
    series.Clear();
    series.AddXY(100, 0);
    series.AddXY(101, 0.5);
    tool.SetXValue(100);
    // Distances are in axis values: point 0 differs by 0.5 in Y and point 1 by 1 in X, so point 0
    // wins with 0.5.
    tool.SetYValue(0.5);
    EXPECT_EQ(tool.NearestPoint(cssBoth, difference), 0);
    EXPECT_DOUBLE_EQ(difference, 0.5);

    // No points: nothing, difference -1.
    series.Clear();
    // With no points the search returns -1 and sets the difference to -1.
    EXPECT_EQ(tool.NearestPoint(cssBoth, difference), -1);
    EXPECT_DOUBLE_EQ(difference, -1);
}

TEST(CursorNearestPoint, SnapMovesOnlyTheLinesOfTheStyle)
{
    TChart chart(nullptr);
    TBoxSeries series;
    series.SetParentChart(&chart);
    series.AddXY(30, 70);
    TCursorTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetSeries(&series);
    tool.SetSnap(true);
    tool.SetXValue(1);
    tool.SetYValue(2);
    // A horizontal cursor snaps only its Y value: Y goes to 70 while X stays at 1.
    tool.SetStyle(cssHorizontal);
    EXPECT_DOUBLE_EQ(tool.XValue(), 1);
    EXPECT_DOUBLE_EQ(tool.YValue(), 70);
    tool.SetXValue(1);
    // Switching to vertical snaps X to the point's 30.
    tool.SetStyle(cssVertical);
    EXPECT_DOUBLE_EQ(tool.XValue(), 30);
    tool.SetSnap(false);
    tool.SetXValue(5);
    // With snap off SnapToPoint returns -1 and leaves the value set.
    EXPECT_EQ(tool.SnapToPoint(), -1);
    EXPECT_DOUBLE_EQ(tool.XValue(), 5);
}

TEST_F(CursorTest, HitTolerancesAtTheirExactLimits)
{
    Draw();
    const int x = X();
    const int y = Y();
    struct Case {
        TCursorToolStyle style;
        int dx, dy;
        TCursorClicked expected;
    };
    // With tolerance 3, a press within 3 pixels of both lines hits both; at 4 pixels in X only the
    // horizontal line is within reach, at 4 in Y only the vertical one, and 20 away in both
    // directions hits nothing.
    const Case cases[] = {
        {cssBoth, 3, 3, ccBoth},         {cssBoth, -3, -3, ccBoth},           {cssBoth, 4, 3, ccHorizontal},
        {cssBoth, 3, 4, ccVertical},     {cssBoth, 20, 3, ccHorizontal},      {cssBoth, 20, 4, ccNone},
        {cssBoth, 3, 20, ccVertical},    {cssBoth, -4, 20, ccNone},           {cssScope, 1, 1, ccBoth},
        {cssScopeOnly, 2, -2, ccBoth},   {cssHorizontal, 2, 2, ccHorizontal}, {cssHorizontal, 2, 20, ccNone},
        {cssVertical, 2, 2, ccVertical}, {cssVertical, 20, 2, ccNone},
    };
    for (const Case& c : cases) {
        tool->SetStyle(c.style);
        EXPECT_EQ(tool->Clicked(x + c.dx, y + c.dy), c.expected) << c.style << " " << c.dx << "," << c.dy;
    }
    tool->SetStyle(cssBoth);
    // Outside the axes' rectangle nothing is hit, even on a line.
    const TRect r = tool->GetAxisRect();
    // The axis rectangle's edges count as inside: its left column and bottom row still hit, one
    // pixel beyond does not.
    EXPECT_EQ(tool->Clicked(r.left - 1, y), ccNone);
    EXPECT_EQ(tool->Clicked(r.left, y), ccHorizontal);
    EXPECT_EQ(tool->Clicked(x, r.bottom), ccVertical);
    EXPECT_EQ(tool->Clicked(x, r.bottom + 1), ccNone);
    // Tolerance 10: 10 pixels in X still reaches the vertical line while 30 in Y misses the
    // horizontal one.
    tool->SetClickTolerance(10);
    EXPECT_EQ(tool->Clicked(x + 10, y + 30), ccVertical);
}

TEST_F(CursorTest, MouseRectangleFromTheAxesTheChartOrTheEvent)
{
    Draw();
    TChartAxis* bottom = chart.BottomAxis();
    TChartAxis* left = chart.LeftAxis();
    EXPECT_EQ(tool->GetAxisRect(),
              (TRect{bottom->StartPixel(), left->StartPixel(), bottom->EndPixel(), left->EndPixel()}));
    tool->SetHorizSize(5);
    tool->SetVertSize(7);
    // Worked case: HorizSize 5 and VertSize 7 about (50, 60) give (45, 53, 55, 67); passing false
    // returns the axis rectangle.
    EXPECT_EQ(tool->MouseRectangle(50, 60, true), (TRect{45, 53, 55, 67}));
    EXPECT_EQ(tool->MouseRectangle(50, 60, false), tool->GetAxisRect());
    // The event may change the rectangle; it is not asked with UseChartRect.
    tool->SetHorizSize(0);
    tool->SetVertSize(0);
    // From here Narrow moves the rectangle's left edge 10 pixels in on each request.
    tool->OnGetAxisRect = TCursorToolGetAxisRect::Bind<&CursorTest::Narrow>(this);
    const TRect axes = TRect{bottom->StartPixel(), left->StartPixel(), bottom->EndPixel(), left->EndPixel()};
    EXPECT_EQ(tool->GetAxisRect(), (TRect{axes.left + 10, axes.top, axes.right, axes.bottom}));
    // A press 9 pixels right of the axes' left edge now lies outside the narrowed rectangle and
    // hits nothing.
    EXPECT_EQ(tool->Clicked(axes.left + 9, tool->ScreenPosition().y), ccNone);
    tool->SetUseChartRect(true);
    EXPECT_EQ(tool->GetAxisRect(), chart.ChartArea);
    // The first frame's change, then one "axis rect" from each of the two requests above; with
    // UseChartRect the event is not asked.
    EXPECT_EQ(log, (std::vector<std::string>{Change(X(), Y(), -1), "axis rect", "axis rect"}));
}

// Sizes of the mouse rectangle at the ends of the integers (a form stream
// may hold any): the rectangle saturates, and hit tests and drawing hold.
TEST_F(CursorTest, MouseRectangleSizesAtTheirLimitsSaturate)
{
    // The largest and smallest 32-bit int values.
    constexpr int Max = 2147483647;
    constexpr int Min = -2147483647 - 1;
    struct TCase {
        int size;
        TRect at50x60;  // the rectangle about (50, 60), both sizes equal
    };
    // Worked cases about (50, 60): size Max gives 50 - Max on the left and 50 + Max saturated to
    // Max on the right; -Max swaps the sides; Min gives 50 - Min saturated to Max and 50 + Min.
    const TCase cases[] = {
        {Max, {50 - Max, 60 - Max, Max, Max}},
        {-Max, {Max, Max, 50 - Max, 60 - Max}},
        {Min, {Max, Max, Min + 50, Min + 60}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.size);
        tool->SetHorizSize(c.size);
        tool->SetVertSize(c.size);
        tool->SetScopeSize(c.size);
        EXPECT_EQ(tool->MouseRectangle(50, 60, true), c.at50x60);
        // The results are not checked: the test only requires these calls at extreme points to
        // return normally.
        for (const TPoint& p : {TPoint{50, 60}, TPoint{Max, Max}, TPoint{Min, Min}, TPoint{Min, Max}}) {
            (void)tool->MouseRectangle(p.x, p.y, true);
            (void)tool->Clicked(p.x, p.y);
        }
        tool->SetSeries(&series);
        // Every look is drawn and hit-tested with the extreme sizes, including one XOR redraw of
        // the cursor.
        ForEveryLook([&](bool, TCursorToolStyle, TScopeCursorStyle) {
            (void)tool->Clicked(X(), Y());
            (void)tool->Clicked(Max, Min);
            tool->RedrawCursor();
        });
    }
}

TEST_F(CursorTest, DraggingTheVerticalLineReportsInOrderAndXorPutsThePixelsBack)
{
    Draw();
    const int x = X();
    const int y = Y();
    // The probe row lies 20 pixels below the horizontal line, so it touches only the vertical
    // line.
    const int probeY = y + 20;
    // The pixel 30 to the right, where the line will be dragged, is read before anything changes.
    const COLORREF under = Pixel(*bitmap, x + 30, probeY);
    EXPECT_NE(Pixel(*bitmap, x, probeY), under) << "the vertical line is drawn";
    const std::vector<COLORREF> before = Pixels();
    log.clear();

    // A press on the vertical line holds it and cancels the chart's own mouse handling.
    Down(x, probeY);
    EXPECT_EQ(tool->Dragged(), ccVertical);
    EXPECT_TRUE(chart.MouseCancelled);
    const double yValue = tool->YValue();
    Move(x + 30, probeY);
    EXPECT_DOUBLE_EQ(tool->XValue(), chart.BottomAxis()->CalcPosPoint(x + 30));
    EXPECT_DOUBLE_EQ(tool->YValue(), yValue) << "the horizontal line stays";
    EXPECT_EQ(X(), x + 30);
    // The moved line is drawn in XOR, so the probe pixel is the red pen XOR the background over
    // what was there.
    EXPECT_EQ(Pixel(*bitmap, x + 30, probeY), Xored(under, clRed));
    Move(x, probeY);
    // Moving back draws the line again in XOR at its old place and erases it at the other,
    // restoring every pixel.
    EXPECT_TRUE(Pixels() == before);
    Up(x, probeY);
    EXPECT_EQ(tool->Dragged(), ccNone);
    // One change for each move, none for the press or the release.
    EXPECT_EQ(log, (std::vector<std::string>{Change(x + 30, y, -1), Change(x, y, -1)}));

    // After the release a move only hovers.
    Move(x + 60, probeY);
    // After the release the cursor is no longer held, and without FollowMouse a move does not
    // shift it.
    EXPECT_EQ(X(), x);
}

TEST_F(CursorTest, DraggingTheCrossingMovesBothValues)
{
    Draw();
    const int x = X();
    const int y = Y();
    // One pixel from both lines is within the tolerance of each, so the crossing is held.
    Down(x + 1, y - 1);
    EXPECT_EQ(tool->Dragged(), ccBoth);
    Move(x + 40, y + 25);
    EXPECT_EQ(X(), x + 40);
    EXPECT_EQ(Y(), y + 25);
    Up(x + 40, y + 25);
    // A press away from the lines is left to the chart.
    chart.MouseCancelled = false;
    Down(x + 10, y + 10);
    EXPECT_EQ(tool->Dragged(), ccNone);
    Up(x + 10, y + 10);
}

TEST_F(CursorTest, HoveringShowsTheSplitCursorsAndCancelsTheChartsMouse)
{
    Draw();
    const int x = X();
    const int y = Y();
    struct Case {
        int dx, dy;
        TCursor cursor;
        bool cancelled;
    };
    // Near the horizontal line only, the chart shows the vertical split cursor; near the vertical
    // line only, the horizontal one; near both, the four-way cursor; off both, nothing is
    // cancelled and the cursor is not checked.
    const Case cases[] = {
        {20, 2, crVSplit, true}, {2, 20, crHSplit, true}, {1, 1, crSizeAll, true}, {20, 20, crDefault, false}};
    for (const Case& c : cases) {
        Move(x + c.dx, y + c.dy);
        EXPECT_EQ(chart.MouseCancelled, c.cancelled) << c.dx << "," << c.dy;
        if (c.cancelled) {
            EXPECT_EQ(chart.Cursor(), c.cursor) << c.dx << "," << c.dy;
        }
    }
}

TEST_F(CursorTest, FollowingTheMouseInsideTheAxesOnly)
{
    tool->SetFollowMouse(true);
    Draw();
    const std::vector<COLORREF> before = Pixels();
    const int x = X();
    const int y = Y();
    // A following cursor ignores presses: nothing is held.
    Down(x + 50, y + 50);
    EXPECT_EQ(tool->Dragged(), ccNone) << "a following cursor is never held";
    Move(x + 50, y + 40);
    EXPECT_EQ(X(), x + 50);
    EXPECT_EQ(Y(), y + 40);
    const TRect r = tool->GetAxisRect();
    // Outside the axis rectangle the mouse is ignored and the cursor stays at its last place.
    Move(r.left - 5, y);
    EXPECT_EQ(X(), x + 50) << "outside the axes it stays";
    Move(x, y);
    // Back at the first place, the XOR redraws leave the bitmap as drawn.
    EXPECT_TRUE(Pixels() == before);
}

TEST_F(CursorTest, SnapChangeOnlyWhenTheSnappedPointChanges)
{
    tool->SetSeries(&series);
    tool->SetSnap(true);
    tool->SetFollowMouse(true);
    tool->OnSnapChange = TCursorToolChangeEvent::Bind<&CursorTest::SnapChanged>(this);
    Draw();
    log.clear();
    TChartAxis* bottom = chart.BottomAxis();
    TChartAxis* left = chart.LeftAxis();
    // Near point 1 (50, 25) twice, then near point 3 (150, 75).
    Move(bottom->CalcPosValue(52), left->CalcPosValue(27));
    Move(bottom->CalcPosValue(48), left->CalcPosValue(24));
    Move(bottom->CalcPosValue(149), left->CalcPosValue(76));
    EXPECT_DOUBLE_EQ(tool->XValue(), 150);
    EXPECT_DOUBLE_EQ(tool->YValue(), 75);
    const std::string at1 = Change(bottom->CalcPosValue(50), left->CalcPosValue(25), 1);
    const std::string at3 = Change(bottom->CalcPosValue(150), left->CalcPosValue(75), 3);
    // Each move reports a change, but a snap change only when the snapped index differs from the
    // last one, and after the change.
    EXPECT_EQ(log, (std::vector<std::string>{at1, "snap 1", at1, at3, "snap 3"}));
}

// Each style and scope drawn twice in XOR gives the bitmap back exactly, in
// 2D and in 3D at the series' depth.
TEST_F(CursorTest, EveryStyleAndScopeIsAnXorPair)
{
    tool->SetHorizSize(12);
    tool->SetVertSize(9);
    tool->SetSeries(&series);
    ForEveryLook([&](bool is3D, TCursorToolStyle style, TScopeCursorStyle scope) {
        const std::vector<COLORREF> before = Pixels();
        // The first redraw must alter the bitmap and the second must restore it exactly, which
        // holds only if both are drawn in XOR with the same shapes.
        tool->RedrawCursor();
        const bool changed = Pixels() != before;
        tool->RedrawCursor();
        EXPECT_TRUE(changed) << is3D << " " << style << " " << scope;
        EXPECT_TRUE(Pixels() == before) << is3D << " " << style << " " << scope;
    });
    // The last look in ForEveryLook leaves UseSeriesZ on, so the depth is the series' start;
    // without it the depth is 0.
    EXPECT_EQ(tool->Z(), series.StartZ());
    tool->SetUseSeriesZ(false);
    EXPECT_EQ(tool->Z(), 0);
}

TEST_F(CursorTest, ScopePixels)
{
    tool->SetStyle(cssScopeOnly);
    Draw();
    // The bitmap is kept in row-major order, so the pixel (x, y) sits at index y * width + x.
    const std::vector<COLORREF> plain = Pixels();
    const int x = X();
    const int y = Y();
    const int s = tool->ScopeSize();
    // Without sizes the ticks have no length and no line spans the axes:
    // only the frame (x - s, y - s, x + s, y + s) is drawn.
    tool->RedrawCursor();
    EXPECT_EQ(Pixel(*bitmap, x - s, y), Xored(plain[static_cast<std::size_t>(y * bitmap->Width() + x - s)], clRed));
    tool->RedrawCursor();
    tool->SetStyle(cssScope);
    Draw();
    // Now with the lines over the whole axes.
    const TRect r = tool->GetAxisRect();
    EXPECT_EQ(Pixel(*bitmap, r.left + 1, y),
              Xored(plain[static_cast<std::size_t>(y * bitmap->Width() + r.left + 1)], clRed));
    tool->SetHorizSize(10);
    tool->SetStyle(cssScopeOnly);
    Draw();
    // A tick from x - 10 - s to x - s on the cursor's row.
    EXPECT_EQ(Pixel(*bitmap, x - 10 - s, y),
              Xored(plain[static_cast<std::size_t>(y * bitmap->Width() + x - 10 - s)], clRed));
    // The tick from x - 10 - s reaches exactly that far: one pixel further left is unchanged.
    EXPECT_EQ(Pixel(*bitmap, x - 11 - s, y), plain[static_cast<std::size_t>(y * bitmap->Width() + x - 11 - s)]);
}

TEST_F(CursorTest, AssignCopiesTheSettingsAndTheSeries)
{
    tool->SetSeries(&series);
    tool->SetClickTolerance(7);
    tool->SetFollowMouse(true);
    tool->SetHorizSize(3);
    tool->SetVertSize(4);
    tool->SetScopeSize(9);
    tool->SetScopeStyle(scsDiamond);
    tool->SetSnapStyle(TSnapStyle::ssVertical);
    tool->SetStyle(cssScope);
    tool->SetUseChartRect(true);
    tool->SetXValue(12.5);
    TCursorTool copy(nullptr);
    // Assign copies every setting and the series link onto a tool not placed on any chart.
    copy.Assign(tool.get());
    EXPECT_EQ(copy.Series(), &series);
    EXPECT_EQ(copy.ClickTolerance(), 7);
    EXPECT_TRUE(copy.FollowMouse());
    EXPECT_EQ(copy.HorizSize(), 3);
    EXPECT_EQ(copy.VertSize(), 4);
    EXPECT_EQ(copy.ScopeSize(), 9);
    EXPECT_EQ(copy.ScopeStyle(), scsDiamond);
    EXPECT_EQ(copy.SnapStyle(), TSnapStyle::ssVertical);
    EXPECT_EQ(copy.Style(), cssScope);
    EXPECT_TRUE(copy.UseChartRect());
    EXPECT_DOUBLE_EQ(copy.XValue(), 12.5);
}

// ===== Drag marks =================================================================

class DragMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both series share the same two points with marks shown, so each point's two marks sit at
        // the same place.
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        for (TBarSeries* bars : {&first, &second}) {
            bars->SetParentChart(&chart);
            bars->Marks()->SetVisible(true);
            bars->Add(40, "a");
            bars->Add(60, "b");
        }
        // Stacked, so that both series' marks of a point overlap.
        first.SetMultiBar(mbNone);
        second.SetMultiBar(mbNone);
        tool = std::make_unique<TDragMarksTool>(nullptr);
        tool->SetParentChart(&chart);
        tool->OnDraggingMark = TDragMarkEvent::Bind<&DragMarksTest::Dragging>(this);
        tool->OnDraggedMark = TDragMarkEvent::Bind<&DragMarksTest::Dragged>(this);
        // A frame is drawn during set-up so that every mark has a stored position before any test
        // presses on it.
        Draw();
    }
    void Draw()
    {
        bitmap = DrawChart(chart);
        // The chart's canvas is pointed at the drawn bitmap so that the tool's later drawing goes
        // to the same bitmap.
        chart.Canvas()->SetCanvas(bitmap->Canvas());
    }

public:
    void Dragging(TDragMarksTool*, int index, TMouseButton, TShiftState, int x, int y)
    {
        log.push_back("dragging " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void Dragged(TDragMarksTool*, int index, TMouseButton, TShiftState, int x, int y)
    {
        log.push_back("dragged " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    }

protected:
    // The middle of a drawn mark.
    [[nodiscard]] static TPoint MarkCentre(TChartSeries& series, int index)
    {
        // A mark never placed has no position; a point far off the chart is then returned so the
        // test fails on an expectation instead of dereferencing null.
        TSeriesMarkPosition* position = series.Marks()->Positions().Get(index);
        EXPECT_NE(position, nullptr);
        if (position == nullptr) {
            return TPoint{-100, -100};
        }
        return TPoint{position->LeftTop.x + position->Width / 2, position->LeftTop.y + position->Height / 2};
    }
    void Down(TPoint p) { chart.MouseDown(mbLeft, TShiftState(), p.x, p.y); }
    void Move(TPoint p) { chart.MouseMove(TShiftState(), p.x, p.y); }
    void Up(TPoint p) { chart.MouseUp(mbLeft, TShiftState(), p.x, p.y); }

    TChart chart{nullptr};
    TBarSeries first{nullptr};
    TBarSeries second{nullptr};
    std::unique_ptr<TDragMarksTool> tool;
    std::unique_ptr<TBitmap> bitmap;
    std::vector<std::string> log;
};

TEST_F(DragMarksTest, Descriptions)
{
    EXPECT_EQ(TDragMarksTool::ClassDescription(), "Drag Marks");
    EXPECT_EQ(TDragMarksTool::ClassLongDescription(), "Moves Series marks when dragging them with mouse.");
    EXPECT_EQ(TDragMarksTool::ClassEditorClass(), "TDragMarksToolEditor");
    EXPECT_EQ(tool->HeldIndex(), -1);
}

TEST_F(DragMarksTest, ADragMovesTheBoxAndTheArrowEndWithEventsInOrder)
{
    tool->SetSeries(&first);
    const TPoint p = MarkCentre(first, 1);
    // A copy of the position before the drag, kept for comparing offsets.
    TSeriesMarkPosition start = *first.Marks()->Positions().Get(1);
    Down(p);
    EXPECT_EQ(tool->HeldSeries(), &first);
    EXPECT_EQ(tool->HeldIndex(), 1);
    EXPECT_TRUE(chart.MouseCancelled);
    // Offsets are taken from the press point, not summed over moves: after moves of (+10, -5) and
    // then (+12, -2) the mark is shifted by (+12, -2).
    Move(TPoint{p.x + 10, p.y - 5});
    Move(TPoint{p.x + 12, p.y - 2});
    TSeriesMarkPosition* moved = first.Marks()->Positions().Get(1);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->Custom);
    EXPECT_EQ(moved->LeftTop.x, start.LeftTop.x + 12);
    EXPECT_EQ(moved->LeftTop.y, start.LeftTop.y - 2);
    EXPECT_EQ(moved->ArrowEnd.x, start.ArrowEnd.x + 12);
    EXPECT_EQ(moved->ArrowEnd.y, start.ArrowEnd.y - 2);
    // The arrow's start stays on its point while the box and the arrow's end move.
    EXPECT_EQ(moved->ArrowStart.x, start.ArrowStart.x) << "the arrow stays at its point";
    EXPECT_EQ(moved->ArrowStart.y, start.ArrowStart.y);
    Up(TPoint{p.x + 12, p.y - 2});
    EXPECT_EQ(tool->HeldIndex(), -1);
    const std::string dx = std::to_string(p.x + 10) + "," + std::to_string(p.y - 5);
    const std::string dx2 = std::to_string(p.x + 12) + "," + std::to_string(p.y - 2);
    // Each move raises a dragging event and the release a dragged event, all with the mouse
    // position.
    EXPECT_EQ(log, (std::vector<std::string>{"dragging 1 " + dx, "dragging 1 " + dx2, "dragged 1 " + dx2}));

    // The next frame draws the mark where it was left.
    Draw();
    moved = first.Marks()->Positions().Get(1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->LeftTop.x, start.LeftTop.x + 12);
    EXPECT_TRUE(moved->Custom);

    // A release without a held mark tells nothing.
    log.clear();
    Up(TPoint{1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(DragMarksTest, TheLaterSeriesWinsAndInactiveSeriesAreSkipped)
{
    const TPoint p = MarkCentre(second, 0);
    ASSERT_EQ(first.Marks()->Clicked(p.x, p.y), 0) << "the two marks overlap";
    // With no series set on the tool every series is searched, and the later series' mark wins
    // where both overlap.
    Down(p);
    EXPECT_EQ(tool->HeldSeries(), &second);
    Up(p);
    // An inactive series is skipped, leaving the earlier one to be held.
    second.SetActive(false);
    Down(p);
    EXPECT_EQ(tool->HeldSeries(), &first);
    Up(p);
    first.SetActive(false);
    // With no active series the press is left to the chart and nothing is held.
    chart.MouseCancelled = false;
    Down(p);
    EXPECT_EQ(tool->HeldIndex(), -1);
    EXPECT_FALSE(chart.MouseCancelled);
    Up(p);
}

TEST_F(DragMarksTest, PressFindsHiddenMarksHoverDoesNot)
{
    tool->SetSeries(&first);
    const TPoint p = MarkCentre(first, 0);
    first.Marks()->SetVisible(false);
    chart.SetCursor(crDefault);
    chart.MouseCancelled = false;
    // Hovering ignores hidden marks: the cursor and the chart's mouse stay untouched.
    Move(p);
    EXPECT_EQ(chart.Cursor(), crDefault);
    EXPECT_FALSE(chart.MouseCancelled);
    first.Marks()->SetVisible(true);
    Move(p);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    EXPECT_TRUE(chart.MouseCancelled);
    first.Marks()->SetVisible(false);
    // A press still finds the hidden mark.
    Down(p);
    EXPECT_EQ(tool->HeldIndex(), 0);
    Up(p);
}

TEST_F(DragMarksTest, AFreedSeriesIsLetGo)
{
    auto* third = new TBarSeries(nullptr);
    third->SetParentChart(&chart);
    third->Marks()->SetVisible(true);
    third->Add(20, "c");
    Draw();
    const TPoint p = MarkCentre(*third, 0);
    Down(p);
    ASSERT_EQ(tool->HeldSeries(), third);
    // Deleting the held series clears the tool's hold, so the following move and release raise no
    // event.
    delete third;
    EXPECT_EQ(tool->HeldSeries(), nullptr);
    EXPECT_EQ(tool->HeldIndex(), -1);
    Move(TPoint{p.x + 5, p.y});
    Up(TPoint{p.x + 5, p.y});
    EXPECT_TRUE(log.empty());
}

// ===== Nearest point ==============================================================

class NearestTest : public SeriesToolFixture {
protected:
    void SetUp() override
    {
        SeriesToolFixture::SetUp();
        tool = std::make_unique<TNearestTool>(nullptr);
        tool->SetParentChart(&chart);
        tool->SetSeries(&series);
        tool->OnChange = TNotifyEvent::Bind<&NearestTest::Changed>(this);
    }

public:
    // Logs the tool's point each time it changes.
    void Changed(TObject*) { changes.push_back(tool->Point()); }

protected:
    // The pixel position of a point in the last frame.
    [[nodiscard]] TPoint At(int index) { return TPoint{series.CalcXPos(index), series.CalcYPos(index)}; }

    std::unique_ptr<TNearestTool> tool;
    std::vector<int> changes;
};

TEST_F(NearestTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TNearestTool::ClassDescription(), "Nearest Point");
    EXPECT_EQ(TNearestTool::ClassLongDescription(),
              "Displays a graphical signal when the mouse is moving near a series point.");
    EXPECT_EQ(TNearestTool::ClassEditorClass(), "TNearestToolEdit");
    EXPECT_EQ(tool->Brush()->Style(), bsClear);
    EXPECT_EQ(tool->Pen()->Style(), psDot);
    EXPECT_EQ(tool->Pen()->Color(), clWhite);
    EXPECT_TRUE(tool->DrawLine());
    EXPECT_TRUE(tool->FullRepaint());
    EXPECT_EQ(tool->Size(), 20);
    EXPECT_EQ(tool->Style(), hsCircle);
    EXPECT_EQ(tool->Point(), -1);
    tool->SetDrawLine(false);
    // Turning off DrawLine hides the line pen.
    EXPECT_FALSE(tool->LinePen()->Visible());
}

TEST_F(NearestTest, SearchRules)
{
    Draw();
    // Between points 1 and 2 at equal distance (rounded): the lower wins.
    const TPoint a = At(1);
    const TPoint b = At(2);
    // The midpoint of points 1 and 2 lies at an equal distance from both, and the lower index
    // wins.
    EXPECT_EQ(TNearestTool::GetNearestPoint(&series, (a.x + b.x) / 2, (a.y + b.y) / 2), 1);
    EXPECT_EQ(TNearestTool::GetNearestPoint(&series, b.x + 2, b.y - 1), 2);
    // Null points are skipped unless asked for.
    series.SetNull(2);
    EXPECT_NE(TNearestTool::GetNearestPoint(&series, b.x, b.y), 2);
    EXPECT_EQ(TNearestTool::GetNearestPoint(&series, b.x, b.y, true), 2);
    series.SetNull(2, false);
    // Points outside the chart rectangle never count, even right under the
    // mouse.
    chart.BottomAxis()->SetMinMax(40, 200);
    Draw();
    ASSERT_LT(At(0).x, chart.ChartArea.left);
    EXPECT_EQ(TNearestTool::GetNearestPoint(&series, At(0).x, At(0).y), 1);
    // 10000 pixels or more away: none.
    EXPECT_EQ(TNearestTool::GetNearestPoint(&series, 20000, 20000), -1);
}

TEST(NearestPointSearch, ABarUnderTheMouseWinsOverANearerCentre)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    TBarSeries bars(nullptr);
    bars.SetParentChart(&chart);
    bars.Marks()->SetVisible(false);
    bars.Add(100);
    bars.Add(5);
    auto bitmap = DrawChart(chart);
    // Low in the tall bar 0, just over the top of the short bar 1 beside it.
    const TRect tall = BarRect(bars, 0);
    const TRect shortBar = BarRect(bars, 1);
    const int x = tall.right - 1;
    const int y = shortBar.top - 1;
    ASSERT_EQ(bars.Clicked(x, y), 0);
    int x1 = 0;
    int y1 = 0;
    bars.CalcSelectionPos(1, x1, y1);
    int x0 = 0;
    int y0 = 0;
    bars.CalcSelectionPos(0, x0, y0);
    // Point 1's selection position is the nearer one, yet the bar under the mouse is returned.
    ASSERT_LT(std::hypot(x - x1, y - y1), std::hypot(x - x0, y - y0));
    EXPECT_EQ(TNearestTool::GetNearestPoint(&bars, x, y), 0);
}

TEST_F(NearestTest, FullRepaintMarksThePointAfterEachFrame)
{
    tool->Pen()->SetStyle(psSolid);
    tool->Pen()->SetColor(clRed);
    tool->LinePen()->SetColor(clBlue);
    tool->SetStyle(hsRectangle);
    tool->SetSize(8);
    Draw();
    const TPoint p = At(2);
    // 30 pixels right of point 2 is nearest to it; the change event is raised once and the mouse
    // position is kept for drawing the line.
    Move(p.x + 30, p.y);
    EXPECT_EQ(tool->Point(), 2);
    EXPECT_EQ(tool->MousePosition().x, p.x + 30);
    EXPECT_EQ(changes, (std::vector<int>{2}));
    Draw();
    // The rectangle of size 8 has its left edge 8 pixels left of the point.
    EXPECT_EQ(Pixel(*bitmap, p.x - 8, p.y + 3), static_cast<COLORREF>(clRed)) << "the frame's left edge";
    EXPECT_EQ(Pixel(*bitmap, p.x + 20, p.y), static_cast<COLORREF>(clBlue)) << "the line to the mouse";
    // Leaving the chart removes the marker.
    chart.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(tool->Point(), -1);
    Draw();
    EXPECT_NE(Pixel(*bitmap, p.x - 8, p.y + 3), static_cast<COLORREF>(clRed));
}

TEST_F(NearestTest, XorMarkingPutsThePixelsBackOnLeaving)
{
    tool->SetFullRepaint(false);
    tool->Pen()->SetStyle(psSolid);
    for (TNearestToolStyle style : {hsNone, hsCircle, hsRectangle, hsDiamond}) {
        tool->SetStyle(style);
        Draw();
        const std::vector<COLORREF> before = Pixels();
        // Without full repaint the marker is drawn in XOR straight onto the bitmap.
        Move(At(1).x + 15, At(1).y + 15);
        EXPECT_EQ(tool->Point(), 1) << style;
        EXPECT_TRUE(Pixels() != before) << style;
        // Moving to point 3 erases the marker at point 1 and draws it at point 3.
        Move(At(3).x - 15, At(3).y - 12);
        EXPECT_EQ(tool->Point(), 3) << style;
        chart.Perform(CM_MOUSELEAVE);
        EXPECT_EQ(tool->Point(), -1);
        // On leaving, the last marker is erased, giving every pixel back.
        EXPECT_TRUE(Pixels() == before) << style;
    }
}

// A series that notes the pen each point is drawn with.
class TPenNotingSeries : public TBoxSeries {
public:
    // Notes the pen colour before drawing each point.
    void DrawValue(int index) override
    {
        pens.push_back(Pen()->Color());
        TBoxSeries::DrawValue(index);
    }
    std::vector<TColor> pens;
};

TEST(NearestPointMarker, TheSeriesDrawsItsOwnPointWithTheToolsPen)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    TPenNotingSeries series;
    series.SetParentChart(&chart);
    series.Pen()->SetColor(clGreen);
    series.AddXY(0, 0);
    series.AddXY(10, 10);
    TNearestTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetSeries(&series);
    tool.SetStyle(hsSeries);
    tool.Pen()->SetColor(clFuchsia);
    auto bitmap = DrawChart(chart);
    chart.Canvas()->SetCanvas(bitmap->Canvas());
    chart.MouseMove(TShiftState(), series.CalcXPos(1) + 2, series.CalcYPos(1));
    ASSERT_EQ(tool.Point(), 1);
    series.pens.clear();
    bitmap = DrawChart(chart);
    // Both points in the series' pen, then point 1 again in the tool's.
    EXPECT_EQ(series.pens, (std::vector<TColor>{clGreen, clGreen, clFuchsia}));
    // The series' own pen and repainting are put back after the extra point is drawn.
    EXPECT_EQ(series.Pen()->Color(), clGreen);
    EXPECT_TRUE(chart.RepaintEnabled);
}

TEST_F(NearestTest, NothingWithoutASeries)
{
    tool->SetSeries(nullptr);
    Draw();
    Move(At(1).x, At(1).y);
    // Without a series the tool finds no point and raises no change.
    EXPECT_EQ(tool->Point(), -1);
    EXPECT_TRUE(changes.empty());
}

// ===== Marks tip ==================================================================

// Records what the marks tip asks of the application's hint.
class TRecordingHints : public TTeeHintService {
public:
    // Records each call from the tool in order, and keeps the two delays as plain values starting
    // at 500 and 2500.
    void CancelHint() override { calls.push_back("cancel"); }
    void ActivateHint(TPoint p) override { calls.push_back("show " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    [[nodiscard]] int HintPause() const override { return pause; }
    void SetHintPause(int value) override { pause = value; }
    [[nodiscard]] int HintHidePause() const override { return hidePause; }
    void SetHintHidePause(int value) override { hidePause = value; }

    std::vector<std::string> calls;
    int pause = 500;
    int hidePause = 2500;
};

class MarksTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The double is installed before the tool is made, and TearDown removes it so later tests
        // use the application's hint again.
        SetTeeHintService(&hints);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        bars.SetName("Bars");
        bars.SetParentChart(&chart);
        bars.Marks()->SetVisible(false);
        bars.Add(40, "Apples");
        bars.Add(60, "Apples");
        bars.Add(80, "Pears");
        tool = std::make_unique<TMarksTipTool>(nullptr);
        tool->SetParentChart(&chart);
        tool->OnCancelHint = TNotifyEvent::Bind<&MarksTipTest::Cancelled>(this);
        bitmap = DrawChart(chart);
    }
    void TearDown() override { SetTeeHintService(nullptr); }

public:
    void Cancelled(TObject*) { hints.calls.push_back("OnCancelHint"); }
    // Upper-cases the tip text the tool passes in.
    void Upper(TMarksTipTool*, AnsiString& text) { text = UpperCase(text); }

protected:
    [[nodiscard]] TPoint InBar(int index)
    {
        const TRect r = BarRect(bars, index);
        // A point 3 pixels above the bar's bottom, inside even the shortest bar.
        return TPoint{(r.left + r.right) / 2, r.bottom - 3};
    }
    [[nodiscard]] std::string Show(TPoint p)
    {
        // The hint is shown at screen coordinates, so the expected text converts from the chart's
        // client position.
        const POINT screen = chart.ClientToScreen(p);
        return "show " + std::to_string(screen.x) + "," + std::to_string(screen.y);
    }
    void Move(TPoint p) { chart.MouseMove(TShiftState(), p.x, p.y); }

    TRecordingHints hints;
    TChart chart{nullptr};
    TBarSeries bars{nullptr};
    std::unique_ptr<TMarksTipTool> tool;
    std::unique_ptr<TBitmap> bitmap;
};

TEST_F(MarksTipTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TMarksTipTool::ClassDescription(), "Mark Tips");
    EXPECT_EQ(TMarksTipTool::ClassLongDescription(),
              "Displays \"tips\" or \"hints\" when the end-user moves or clicks the mouse over a series point.");
    EXPECT_EQ(TMarksTipTool::ClassEditorClass(), "TMarksTipToolEdit");
    EXPECT_EQ(tool->MouseAction(), mtmMove);
    EXPECT_EQ(tool->Style(), smsLabel);
    EXPECT_EQ(tool->MouseDelay(), 500);
    EXPECT_EQ(tool->HideDelay(), 2500);
    EXPECT_EQ(tool->Chart(), &chart);
}

TEST_F(MarksTipTest, MovingOverPointsShowsTheirTextOnceAndLeavingCancels)
{
    Move(InBar(0));
    EXPECT_EQ(chart.Hint(), "Apples");
    EXPECT_TRUE(chart.ShowHint());
    // The first tip cancels any hint and then shows the new one at the mouse.
    EXPECT_EQ(hints.calls, (std::vector<std::string>{"cancel", Show(InBar(0))}));
    // The next point has the same text: nothing new.
    Move(InBar(1));
    // Point 1 has the same text as point 0, so no hint call is made.
    EXPECT_EQ(hints.calls.size(), 2u);
    Move(InBar(2));
    EXPECT_EQ(chart.Hint(), "Pears");
    // A new text cancels and shows again, making four calls.
    EXPECT_EQ(hints.calls.size(), 4u);
    EXPECT_EQ(hints.calls[3], Show(InBar(2)));
    // Off every point: the tool's event, the hint cleared and cancelled.
    hints.calls.clear();
    Move(TPoint{chart.ChartArea.left + 1, chart.ChartArea.top + 1});
    EXPECT_EQ(chart.Hint(), "");
    // Off every point the tool's event comes first, then the hint is cleared and cancelled.
    EXPECT_EQ(hints.calls, (std::vector<std::string>{"OnCancelHint", "cancel"}));
    // Again off: the event, but no hint to cancel.
    hints.calls.clear();
    Move(TPoint{chart.ChartArea.left + 2, chart.ChartArea.top + 1});
    // A second miss raises only the event, there being no hint left to cancel.
    EXPECT_EQ(hints.calls, (std::vector<std::string>{"OnCancelHint"}));
}

TEST_F(MarksTipTest, TheToolsStyleAndOnGetTextMakeTheTextAndTheSeriesIsPutBack)
{
    tool->SetStyle(smsValue);
    tool->OnGetText = TMarksTipGetText::Bind<&MarksTipTest::Upper>(this);
    bars.Marks()->SetStyle(smsPercent);
    Move(InBar(2));
    // The tool's style gives the value 80, not the series' percent marks, and is applied before
    // OnGetText, which leaves digits unchanged.
    EXPECT_EQ(chart.Hint(), "80");
    tool->SetStyle(smsLabel);
    Move(InBar(0));
    EXPECT_EQ(chart.Hint(), "APPLES");
    // The series' marks style and repainting are put back after the tip text is made.
    EXPECT_EQ(bars.Marks()->Style(), smsPercent);
    EXPECT_TRUE(chart.RepaintEnabled);
}

TEST_F(MarksTipTest, ClickActionShowsOnPressOnly)
{
    // In click mode moves show nothing; only a press shows the tip.
    tool->SetMouseAction(mtmClick);
    hints.calls.clear();
    Move(InBar(2));
    EXPECT_EQ(chart.Hint(), "");
    EXPECT_TRUE(hints.calls.empty());
    chart.MouseDown(mbLeft, TShiftState(), InBar(2).x, InBar(2).y);
    chart.MouseUp(mbLeft, TShiftState(), InBar(2).x, InBar(2).y);
    EXPECT_EQ(chart.Hint(), "Pears");
    // Changing the action or switching the tool off cancels the tip.
    tool->SetActive(false);
    EXPECT_EQ(chart.Hint(), "");
    EXPECT_EQ(hints.calls.back(), "cancel");
}

TEST_F(MarksTipTest, AMissByOneToolLeavesTheOthersTip)
{
    TBarSeries other(nullptr);
    other.SetParentChart(&chart);
    other.Marks()->SetVisible(false);
    other.Add(10, "Plums");
    other.Add(10, "Plums");
    other.Add(10, "Plums");
    tool->SetSeries(&bars);
    TMarksTipTool second(nullptr);
    second.SetParentChart(&chart);
    second.SetSeries(&other);
    bitmap = DrawChart(chart);
    const TRect r = BarRect(bars, 2);
    Move(TPoint{(r.left + r.right) / 2, r.top + 2});
    // The second tool's series has no bar at this point, so the second tool misses here.
    ASSERT_EQ(other.Clicked((r.left + r.right) / 2, r.top + 2), -1);
    EXPECT_EQ(chart.Hint(), "Pears") << "the second tool's miss keeps it";
    // The delays are the application's: one tool's change is every tool's.
    tool->SetMouseDelay(123);
    tool->SetHideDelay(4000);
    EXPECT_EQ(second.MouseDelay(), 123);
    EXPECT_EQ(second.HideDelay(), 4000);
    EXPECT_EQ(hints.pause, 123);
    // The second tool is taken off the chart before it goes out of scope.
    second.SetParentChart(nullptr);
}

// A canvas that collects tool tips, as export canvases do.
class TTipsCanvas : public TTeeCanvas3D, public ICanvasToolTips {
public:
    HRESULT QueryInterface(const TGUID& iid, void** object) override
    {
        // Queries are answered for ICanvasToolTips, which the chart looks for on its canvas.
        return QueryInterfaceOf<ICanvasToolTips>(this, iid, object);
    }
    // Reference counting is not used: both calls return -1 and never free the canvas.
    int _AddRef() override { return -1; }
    int _Release() override { return -1; }
    void AddToolTip(const AnsiString& name, const AnsiString& text) override
    {
        // Each tip is noted as "name=text".
        tips.push_back(std::string(name.c_str()) + "=" + text.c_str());
    }

    std::vector<std::string> tips;
};

TEST_F(MarksTipTest, ACanvasThatCollectsTipsGetsEveryPointsTipAndTheMouseIsLeftAlone)
{
    auto* canvas = new TTipsCanvas;
    chart.SetInternalCanvas(canvas);
    TBarSeries other(nullptr);
    other.SetParentChart(&chart);
    other.Add(10, "Plums");
    tool->SetStyle(smsValue);
    bitmap = DrawChart(chart);
    // On a tip-collecting canvas every point of every series gives a tip named after its series
    // and index, in the tool's value style.
    EXPECT_EQ(canvas->tips, (std::vector<std::string>{"Bars_0=40", "Bars_1=60", "Bars_2=80", "Series2_0=10"}));
    hints.calls.clear();
    Move(InBar(0));
    // With such a canvas, moving the mouse shows no hint and calls nothing.
    EXPECT_EQ(chart.Hint(), "");
    EXPECT_TRUE(hints.calls.empty());
    other.SetParentChart(nullptr);
}

// Without a double the tip is the application's own hint: shown over the
// chart on a form, and the delays are the application's.
TEST(MarksTipApplication, TheTipIsTheApplicationsHint)
{
    // The headless display and the platform's start-up let a real form and the application hint
    // run with no screen.
    SetDisplay(std::make_unique<THeadlessDisplay>());
    WinInit();
    FormsInit();
    TForm* form = nullptr;
    Application->CreateForm(&form);
    form->SetBounds(20, 20, 420, 320);
    auto* chart = new TChart(form);
    chart->SetParent(form);
    chart->SetBounds(10, 10, 400, 300);
    chart->SetView3D(false);
    chart->Legend()->SetVisible(false);
    auto* bars = new TBarSeries(form);
    bars->SetParentChart(chart);
    bars->Marks()->SetVisible(false);
    bars->Add(80, "Pears");
    auto* tool = new TMarksTipTool(form);
    tool->SetParentChart(chart);
    form->Show();
    Application->ProcessMessages();
    (void)DrawChart(*chart);

    tool->SetMouseDelay(321);
    tool->SetHideDelay(1234);
    // Without a double the delays are the application's hint pauses.
    EXPECT_EQ(Application->HintPause(), 321);
    EXPECT_EQ(Application->HintHidePause(), 1234);
    const TRect r = BarRect(*bars, 0);
    const TPoint p{(r.left + r.right) / 2, r.bottom - 3};
    chart->MouseMove(TShiftState(), p.x, p.y);
    // The tip is the application's own hint, shown at the mouse's screen position.
    EXPECT_TRUE(Application->HintShowing());
    EXPECT_EQ(Application->HintShownText(), "Pears");
    EXPECT_EQ(Application->HintShownAt().x, chart->ClientToScreen(p).x);
    EXPECT_EQ(Application->HintShownAt().y, chart->ClientToScreen(p).y);
    chart->MouseMove(TShiftState(), chart->ChartArea.left + 1, chart->ChartArea.top + 1);
    // Moving off every point hides the hint.
    EXPECT_FALSE(Application->HintShowing());

    // Forms are shut down before the platform, the reverse of their start.
    FormsShutdown();
    WinShutdown();
}

// ===== Streaming ==================================================================

// A bar series named `name` on the chart.
TBarSeries* AddBars(TChart& chart, const char* name)
{
    // The series is created with the chart as its owner and is not deleted by the test.
    auto* bars = new TBarSeries(&chart);
    bars->SetName(name);
    bars->SetParentChart(&chart);
    return bars;
}

// The tool named `name` on the chart, bound to `series` (none for nullptr).
void Place(TTeeCustomToolSeries& tool, TChart& chart, const char* name, TChartSeries* series)
{
    // The name is the one written to the form text; a null series leaves the tool unbound.
    tool.SetName(name);
    tool.SetParentChart(&chart);
    tool.SetSeries(series);
}

// Reads a chart's form text (its first line and last "end" dropped) into `copy`.
void ReadBack(const std::string& text, TChart& copy)
{
    // Worked case: for "object Chart1: TChart\n ... end\n" the text from just after the first
    // newline up to the last "end" is read, dropping the chart's own opening and closing lines.
    ReadChartText(copy, text.substr(text.find('\n') + 1, text.rfind("end") - text.find('\n') - 1));
}

TEST(SeriesToolsStreaming, PropertiesAndTheSeriesLinkSurviveARoundTrip)
{
    // The classes are registered so that reading back can create them by name.
    RegisterClasses({TCursorTool::StaticClass(), TDragMarksTool::StaticClass(), TNearestTool::StaticClass(),
                     TMarksTipTool::StaticClass(), TBarSeries::StaticClass()});
    TChart chart(nullptr);
    chart.SetName("Chart1");
    TBarSeries* bars = AddBars(chart, "Series1");
    TCursorTool cursor(nullptr);
    Place(cursor, chart, "ChartTool1", bars);
    cursor.SetClickTolerance(6);
    cursor.SetFollowMouse(true);
    cursor.SetHorizSize(11);
    cursor.Pen()->SetColor(clRed);
    cursor.SetScopeSize(7);
    cursor.SetScopeStyle(scsCamera);
    cursor.SetSnap(true);
    cursor.SetSnapStyle(TSnapStyle::ssVertical);
    cursor.SetStyle(cssScope);
    cursor.SetUseSeriesZ(true);
    cursor.SetVertSize(13);
    TDragMarksTool drag(nullptr);
    Place(drag, chart, "ChartTool2", bars);
    TNearestTool nearest(nullptr);
    Place(nearest, chart, "ChartTool3", bars);
    nearest.SetDrawLine(false);
    nearest.SetFullRepaint(false);
    nearest.SetSize(9);
    nearest.SetStyle(hsDiamond);
    nearest.Brush()->SetColor(clYellow);
    TMarksTipTool tip(nullptr);
    Place(tip, chart, "ChartTool4", nullptr);
    tip.SetMouseAction(mtmClick);
    tip.SetStyle(smsValue);

    const std::string text = WriteChartText(chart);
    for (const char* line : {"object ChartTool1: TCursorTool",
                             "ClickTolerance = 6",
                             "FollowMouse = True",
                             "HorizSize = 11",
                             "Series = Series1",
                             "ScopeSize = 7",
                             "ScopeStyle = scsCamera",
                             "SnapStyle = ssVertical",
                             "Style = cssScope",
                             "UseSeriesZ = True",
                             "VertSize = 13",
                             "object ChartTool2: TDragMarksTool",
                             "object ChartTool3: TNearestTool",
                             "DrawLine = False",
                             "FullRepaint = False",
                             "Size = 9",
                             "Style = hsDiamond",
                             "object ChartTool4: TMarksTipTool",
                             "MouseAction = mtmClick",
                             "Style = smsValue"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // The mouse delay is not written with the chart.
    EXPECT_EQ(text.find("MouseDelay"), std::string::npos);

    TChart copy(nullptr);
    ReadBack(text, copy);
    ASSERT_EQ(copy.Tools().Count(), 4);
    const std::string again = WriteChartText(copy);
    // Writing the copy gives the same text from the second line on; the first line carries the
    // chart's own name and is left out of the comparison.
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));
    ASSERT_EQ(copy.SeriesCount(), 1);
    // The tools come back in their written order, with the cursor first.
    auto* c = dynamic_cast<TCursorTool*>(copy.Tools().Items(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Series(), copy.Series(0));
    EXPECT_EQ(c->Pen()->Color(), clRed);
    EXPECT_EQ(c->ScopeStyle(), scsCamera);
    EXPECT_EQ(c->SnapStyle(), TSnapStyle::ssVertical);
    EXPECT_TRUE(c->Snap());
    auto* d = dynamic_cast<TDragMarksTool*>(copy.Tools().Items(1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Series(), copy.Series(0));
    auto* n = dynamic_cast<TNearestTool*>(copy.Tools().Items(2));
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->DrawLine());
    EXPECT_EQ(n->Style(), hsDiamond);
    // The pen style stays at its default dot.
    EXPECT_EQ(n->Pen()->Style(), psDot);
    EXPECT_EQ(n->Brush()->Color(), clYellow);
    auto* m = dynamic_cast<TMarksTipTool*>(copy.Tools().Items(3));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MouseAction(), mtmClick);
    EXPECT_EQ(m->Style(), smsValue);
}

// The chart image, clip series, draw line and series animation tools write
// their series link by name among their own properties and find the series
// again by that name when read back.
TEST(SeriesToolsStreaming, EverySeriesToolWritesItsSeriesLinkAndReadsItBack)
{
    RegisterClasses({TChartImageTool::StaticClass(), TClipSeriesTool::StaticClass(), TDrawLineTool::StaticClass(),
                     TSeriesAnimationTool::StaticClass(), TBarSeries::StaticClass()});
    TChart chart(nullptr);
    chart.SetName("Chart1");
    TBarSeries* first = AddBars(chart, "Series1");
    TBarSeries* second = AddBars(chart, "Series2");
    TChartImageTool image(nullptr);
    Place(image, chart, "ChartTool1", second);
    TClipSeriesTool clip(nullptr);
    Place(clip, chart, "ChartTool2", first);
    TDrawLineTool draw(nullptr);
    Place(draw, chart, "ChartTool3", second);
    draw.SetStyle(dlEllipse);
    TSeriesAnimationTool animation(nullptr);
    Place(animation, chart, "ChartTool4", first);
    animation.SetLoop(salCircular);
    animation.SetSteps(7);
    TClipSeriesTool unbound(nullptr);
    Place(unbound, chart, "ChartTool5", nullptr);

    const std::string text = WriteChartText(chart);
    // Each link sits at its place among the tool's properties.
    const std::vector<std::vector<std::string>> expected = {
        {"object ChartTool1: TChartImageTool", "Series = Series2", "end"},
        {"object ChartTool2: TClipSeriesTool", "Series = Series1", "end"},
        {"object ChartTool3: TDrawLineTool", "Series = Series2", "Style = dlEllipse", "end"},
        {"object ChartTool4: TSeriesAnimationTool", "Loop = salCircular", "Series = Series1", "Steps = 7", "end"},
    };
    for (const auto& lines : expected) {
        std::size_t at = 0;
        for (const auto& line : lines) {
            // Each line is searched from the end of the previous match, so the lines must appear
            // in this order within the tool's block.
            const std::size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " after " << lines.front() << "\n" << text;
            at = found + line.size();
        }
    }
    const std::size_t unboundAt = text.find("object ChartTool5: TClipSeriesTool");
    ASSERT_NE(unboundAt, std::string::npos);
    // An unbound tool writes no series link.
    EXPECT_EQ(text.find("Series =", unboundAt), std::string::npos) << text;

    TChart copy(nullptr);
    ReadBack(text, copy);
    ASSERT_EQ(copy.SeriesCount(), 2);
    ASSERT_EQ(copy.Tools().Count(), 5);
    // Pairs of tool index and series index: each tool must link to the read series with the same
    // name it was written with.
    const std::vector<std::pair<int, int>> links = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    for (const auto& [tool, series] : links) {
        auto* read = dynamic_cast<TTeeCustomToolSeries*>(copy.Tools().Items(tool));
        ASSERT_NE(read, nullptr) << tool;
        EXPECT_EQ(read->Series(), copy.Series(series)) << tool;
    }
    auto* readUnbound = dynamic_cast<TClipSeriesTool*>(copy.Tools().Items(4));
    ASSERT_NE(readUnbound, nullptr);
    EXPECT_EQ(readUnbound->Series(), nullptr);
    EXPECT_EQ(dynamic_cast<TDrawLineTool*>(copy.Tools().Items(2))->Style(), dlEllipse);
    EXPECT_EQ(dynamic_cast<TSeriesAnimationTool*>(copy.Tools().Items(3))->Steps(), 7);
    const std::string again = WriteChartText(copy);
    // Written again, the copy gives the same text from its second line on.
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));
}

}  // namespace
