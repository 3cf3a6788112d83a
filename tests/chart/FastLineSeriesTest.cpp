// Fast line: one pen, points on one pixel skipped, the null rules when
// nulls are checked, stairs, appending without a repaint (with and without
// the DC pen), margins, hit test and an empty visible range.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "chart/Series.h"
#include "chart/engine/TeCanvas.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/SeriesTestChart.h"

namespace {

// X -1..4 over 100..500 (0 at 180, 80 a unit); Y -10..10 over 350..50
// (0 at 200, 15 a unit); no axes drawn, so every line is the series'.
void FixHiddenAxes(TSeriesTestChart& chart)
{
    // With these limits x = 0, 1, 2 fall on pixels 180, 260, 340 and y = 2, 4, 6 fall on rows 170,
    // 140, 110, the numbers every expectation below is traced from.
    chart.BottomAxis()->SetMinMax(-1, 4);
    chart.LeftAxis()->SetMinMax(-10, 10);
    chart.SetAxisVisible(false);
}

// The points each line inside the plot rectangle goes to in one frame: the
// LineTo ends, and the points of a polyline after its first (the panel's
// frame around the picture is left out).
std::vector<std::pair<int, int>> LinesOf(TSeriesTestChart& chart)
{
    // The bounds are the plot rectangle, inclusive; a polyline with any point outside it, such as
    // the panel's frame, is dropped whole.
    auto inside = [](const POINT& p) { return p.x >= 100 && p.x <= 500 && p.y >= 50 && p.y <= 350; };
    std::vector<std::pair<int, int>> result;
    for (const TGdiCall& call : chart.RecordFrame().Calls) {
        if (call.Op == TGdiOp::LineTo) {
            // Only the end of a LineTo is kept, because its start is wherever the pen already was,
            // so both kinds of call reduce to the points that lines are drawn to.
            result.emplace_back(call.Arg(0), call.Arg(1));
        } else if (call.Op == TGdiOp::Polyline && std::all_of(call.Points.begin(), call.Points.end(), inside)) {
            // Starting at 1 leaves out the polyline's first point, the one the pen moves to
            // without drawing.
            for (std::size_t t = 1; t < call.Points.size(); ++t) {
                result.emplace_back(call.Points[t].x, call.Points[t].y);
            }
        }
    }
    return result;
}

using TLines = std::vector<std::pair<int, int>>;

TEST(FastLineSeries, Defaults)
{
    TFastLineSeries line(nullptr);
    EXPECT_TRUE(line.AutoRepaint());
    EXPECT_TRUE(line.DrawAllPoints());
    EXPECT_TRUE(line.IgnoreNulls());
    EXPECT_EQ(line.TreatNulls(), tnIgnore);
    EXPECT_FALSE(line.Stairs());
    EXPECT_FALSE(line.FastPen());
    EXPECT_TRUE(line.KeepPointPastRange());
    EXPECT_EQ(line.ClassEditorClass(), "TFastLineSeriesEditor");
    line.SetSeriesColor(Red);
    EXPECT_EQ(line.LinePen()->Color(), Red) << "the series colour is the pen's";
}

TEST(FastLineSeries, OnePolylineThroughTheAxes)
{
    TSeriesTestChart chart;
    FixHiddenAxes(chart);
    TFastLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.AddXY(0, 2);
    line.AddXY(1, 6);
    line.AddXY(2, 4);
    // The points are (180, 170), (260, 110) and (340, 140); the first is only moved to, so two
    // ends remain.
    EXPECT_EQ(LinesOf(chart), (TLines{{260, 110}, {340, 140}}));
}

TEST(FastLineSeries, PointsOnOnePixel)
{
    TSeriesTestChart chart;
    FixHiddenAxes(chart);
    TFastLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.AddXY(0, 2);
    line.AddXY(0.001, 4);
    line.AddXY(0.002, 4);
    line.AddXY(1, 6);
    // x = 0.001 and 0.002 land 0.08 and 0.16 pixels right of 180, so the points are (180, 170),
    // (180, 140), (180, 140) and (260, 110).
    EXPECT_EQ(LinesOf(chart), (TLines{{180, 140}, {260, 110}})) << "the same pixel twice is drawn once";
    // Without DrawAllPoints the column at x 180 keeps only (180, 170), so the line runs from there
    // straight to (260, 110).
    line.SetDrawAllPoints(false);
    EXPECT_EQ(LinesOf(chart), (TLines{{260, 110}})) << "only the first of one column is joined";
}

TEST(FastLineSeries, NullRulesWhenChecked)
{
    TSeriesTestChart chart;
    FixHiddenAxes(chart);
    TFastLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.AddXY(0, 2);
    // The null point's own value 0 maps to row 200, which is where it lands whenever it is drawn.
    line.AddNullXY(1, 0);
    line.AddXY(2, 4);
    // IgnoreNulls is on by default, so TreatNulls is not consulted and the null counts as an
    // ordinary point.
    EXPECT_EQ(LinesOf(chart), (TLines{{260, 200}, {340, 140}})) << "unchecked: drawn at its value";
    line.SetIgnoreNulls(false);
    line.SetTreatNulls(tnSkip);
    // tnSkip joins (180, 170) to (340, 140) directly, leaving one recorded end.
    EXPECT_EQ(LinesOf(chart), (TLines{{340, 140}})) << "bridged";
    line.SetTreatNulls(tnDontPaint);
    // tnDontPaint leaves both segments that touch the null undrawn, and with three points those
    // are all the segments.
    EXPECT_EQ(LinesOf(chart), (TLines{})) << "broken before the next value";
    line.SetTreatNulls(tnIgnore);
    // tnIgnore draws the null at its value, giving the same ends as with the null rules unchecked.
    EXPECT_EQ(LinesOf(chart), (TLines{{260, 200}, {340, 140}}));
}

TEST(FastLineSeries, Stairs)
{
    TSeriesTestChart chart;
    FixHiddenAxes(chart);
    TFastLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.AddXY(0, 2);
    line.AddXY(1, 6);
    // From (180, 170) to (260, 110) a stair runs along row 170 first and then up at x 260;
    // inverted, it rises at x 180 first and then runs along row 110.
    line.SetStairs(true);
    EXPECT_EQ(LinesOf(chart), (TLines{{260, 170}, {260, 110}})) << "horizontal first";
    line.SetInvertedStairs(true);
    EXPECT_EQ(LinesOf(chart), (TLines{{180, 110}, {260, 110}})) << "vertical first";
}

TEST(FastLineSeries, EntersTheVisibleRangeFromThePointBefore)
{
    TSeriesTestChart chart;
    // Only x = 2 and 3 lie inside 1.5..3; the polyline is expected to start at point 1, just left
    // of the range, rather than at point 2.
    chart.BottomAxis()->SetMinMax(1.5, 3);
    chart.LeftAxis()->SetMinMax(-10, 10);
    chart.SetAxisVisible(false);
    TFastLineSeries line(nullptr);
    line.SetParentChart(&chart);
    for (int t = 0; t < 5; ++t) {
        line.AddXY(t, t);
    }
    bool fromPointOne = false;
    for (const TGdiCall& call : chart.RecordFrame().Calls) {
        // Only polylines of at least three points are checked, and one starting at point 1 is
        // enough; points 1 to 3 alone give three.
        if (call.Op == TGdiOp::Polyline && call.Points.size() >= 3) {
            fromPointOne = fromPointOne || call.Points[0].x == chart.BottomAxis()->CalcXPosValue(1);
        }
    }
    EXPECT_TRUE(fromPointOne);
}

TEST(FastLineSeries, AppendingWithoutRepaintDrawsOneSegment)
{
    for (const bool fastPen : {false, true}) {
        SCOPED_TRACE(fastPen);
        TSeriesTestChart chart;
        FixHiddenAxes(chart);
        TFastLineSeries line(nullptr);
        line.SetParentChart(&chart);
        line.SetSeriesColor(Red);
        line.AddXY(0, 2);
        line.AddXY(1, 2);
        // A first full frame is drawn so the later append has a drawn picture and axis positions
        // to add to.
        chart.DrawFrame();
        line.SetFastPen(fastPen);
        // FastPen only turns on when the TeeSetDCPenColor hook is set, so the expectation follows
        // the hook.
        EXPECT_EQ(line.FastPen(), fastPen && TeeSetDCPenColor != nullptr);
        // With AutoRepaint off, AddXY does not repaint the chart but draws its new segment itself,
        // which needs the canvas opened first.
        line.SetAutoRepaint(false);
        chart.OpenCanvas();
        int told = 0;
        // The event counts its calls, checking that it fires exactly once for the appended point.
        line.OnAfterAdd = TDelegate<void(TChartSeries*, int)>::FromFunction([&told](TChartSeries*, int) { ++told; });
        line.AddXY(2, 2);
        EXPECT_EQ(told, 1);
        // The canvas's image is shown onto the picture's canvas, so Pixel reads what the append
        // drew without a new frame.
        chart.Canvas()->ShowImage(chart.Picture().Canvas(), nullptr, TRect{0, 0, 600, 400});
        // The new segment runs from (260, 170) to (340, 170), so (300, 170) is its middle.
        EXPECT_EQ(chart.Pixel(300, 170), Red) << "the new segment";
    }
}

TEST(FastLineSeries, FastPenNeedsTheDcPenHook)
{
    // The hook is a global; it is saved and restored so later tests see it unchanged, and the
    // second check runs only where a hook exists.
    const TTeeSetDCColor saved = TeeSetDCPenColor;
    TeeSetDCPenColor = nullptr;
    TFastLineSeries line(nullptr);
    line.SetFastPen(true);
    EXPECT_FALSE(line.FastPen()) << "no hook: nothing changes";
    TeeSetDCPenColor = saved;
    if (saved != nullptr) {
        line.SetFastPen(true);
        EXPECT_TRUE(line.FastPen());
    }
}

TEST(FastLineSeries, MarginsFollowThePenWidth)
{
    // Pen widths 1 to 4 give margins 1, 2, 3 and 3.
    const int expected[] = {1, 2, 3, 3};
    for (int w = 1; w <= 4; ++w) {
        TFastLineSeries line(nullptr);
        line.LinePen()->SetWidth(w);
        int a = 0;
        int b = 0;
        line.CalcHorizMargins(a, b);
        EXPECT_EQ(a, expected[w - 1]) << w;
        EXPECT_EQ(b, expected[w - 1]) << w;
        a = b = 0;
        line.CalcVerticalMargins(a, b);
        // Only the first vertical margin is compared.
        EXPECT_EQ(a, expected[w - 1]) << w;
    }
}

TEST(FastLineSeries, HitTestAndEmptyRange)
{
    TSeriesTestChart chart;
    FixHiddenAxes(chart);
    TFastLineSeries line(nullptr);
    line.SetParentChart(&chart);
    // With no points Clicked also finds nothing and returns -1.
    EXPECT_EQ(LinesOf(chart), (TLines{})) << "no point, nothing drawn";
    EXPECT_EQ(line.Clicked(200, 200), -1);
    line.AddXY(0, 2);
    line.AddXY(1, 6);
    chart.DrawFrame();
    // (220, 140) is the middle of the segment from point 0 at (180, 170) to point 1 at (260, 110),
    // and a segment hit names its first point; (220, 100) lies 40 pixels above the line.
    EXPECT_EQ(line.Clicked(220, 140), 0);
    EXPECT_EQ(line.Clicked(180, 170), 0);
    EXPECT_EQ(line.Clicked(260, 110), 1);
    EXPECT_EQ(line.Clicked(220, 100), -1);
}

}  // namespace
