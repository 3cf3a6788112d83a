// The line family: defaults of line, point and area series, the segment
// rule per null style, stairs, the piece from the chart's edge, stacking and
// origins, the outline pass, areas in 2D and 3D, hit tests, the pattern
// table.
#include <gtest/gtest.h>

#include <vector>

#include "chart/Series.h"
#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeFunction.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/SeriesTestChart.h"

namespace {

// X -1..4 over 100..500 (0 at 180, 80 a unit); Y -10..10 over 350..50
// (0 at 200, 15 a unit).
TEST(LineSeries, DefaultsOfTheKinds)
{
    TLineSeries line(nullptr);
    EXPECT_TRUE(line.DrawLine());
    EXPECT_FALSE(line.DrawArea());
    EXPECT_FALSE(line.Pointer()->Visible());
    EXPECT_TRUE(line.ClickableLine());
    EXPECT_TRUE(line.ColorEachLine());
    EXPECT_TRUE(line.Dark3D());
    EXPECT_EQ(line.TreatNulls(), tnDontPaint);
    EXPECT_EQ(line.Stacked(), cssNone);
    EXPECT_FALSE(line.OutLine()->Visible());
    EXPECT_EQ(line.AreaColor(), clTeeColor);
    EXPECT_FALSE(line.Gradient()->Visible());
    // LinePen and Pen return the same pen object, so a change through either is a change to the
    // line.
    EXPECT_EQ(line.LinePen(), line.Pen());
    EXPECT_TRUE(line.KeepPointPastRange());

    TPointSeries point(nullptr);
    EXPECT_TRUE(point.Pointer()->Visible());
    // A point series draws only its pointers, and its line is not clickable either.
    EXPECT_FALSE(point.DrawLine());
    EXPECT_FALSE(point.DrawArea());
    EXPECT_FALSE(point.ClickableLine());
    EXPECT_EQ(point.Marks()->Callout()->Length(), 0);
    EXPECT_EQ(point.ClassEditorClass(), "TSeriesPointerEditor");
    // Transparency set on the series is stored on its pointer.
    point.SetTransparency(30);
    EXPECT_EQ(point.Pointer()->Transparency(), 30) << "the point series' transparency is its pointer's";

    TAreaSeries area(nullptr);
    EXPECT_TRUE(area.DrawArea());
    EXPECT_FALSE(area.DrawLine());
    EXPECT_FALSE(area.Pointer()->Visible());
    EXPECT_FALSE(area.UseYOrigin());
    EXPECT_EQ(area.MultiArea(), maNone);
    EXPECT_EQ(area.ClassEditorClass(), "TAreaSeriesEditor");
    TAreaSeries copy(nullptr);
    copy.Assign(&area);
    EXPECT_TRUE(copy.DrawLine()) << "an area gets DrawLine only through Assign";

    THorizLineSeries horiz(nullptr);
    EXPECT_FALSE(horiz.YMandatory());
    EXPECT_FALSE(horiz.VisibleRangeOnly());
    THorizAreaSeries horizArea(nullptr);
    // A horizontal area's gradient runs left to right, across its value axis.
    EXPECT_EQ(horizArea.Gradient()->Direction(), gdLeftRight);
    EXPECT_EQ(horizArea.NumSampleValues(), 10);
}

// A function over all points gives the line family (line, area, fast
// line) a level across the source's X range; the other kinds one point in
// its middle.
TEST(LineSeries, AFunctionOverAllPointsSpansTheXRange)
{
    // The source's X values 2, 4 and 10 span 2..10, whose middle is 6.
    TSeriesTestChart chart;
    TPointSeries source(nullptr);
    source.SetParentChart(&chart);
    for (double x : {2.0, 4.0, 10.0}) {
        source.AddXY(x, x);
    }
    struct TCase {
        TChartSeries* series;
        std::vector<double> xs;
    };
    TLineSeries line(nullptr);
    TAreaSeries area(nullptr);
    TFastLineSeries fast(nullptr);
    TPointSeries point(nullptr);
    TBarSeries bar(nullptr);
    for (const TCase& c :
         {TCase{&line, {2, 10}}, TCase{&area, {2, 10}}, TCase{&fast, {2, 10}}, TCase{&point, {6}}, TCase{&bar, {6}}}) {
        SCOPED_TRACE(c.series->ClassName());
        // SingleFunctionPoint is true just for the kinds expected to get one point, point and bar
        // here.
        EXPECT_EQ(c.series->SingleFunctionPoint(), c.xs.size() == 1);
        c.series->SetParentChart(&chart);
        c.series->SetFunction(new TTeeFunction(nullptr));
        // Setting the data source runs the function over the source's points, filling the values
        // read back below.
        c.series->SetDataSource(&source);
        std::vector<double> xs;
        for (int t = 0; t < c.series->Count(); ++t) {
            xs.push_back(c.series->XValues()->Value(t));
        }
        EXPECT_EQ(xs, c.xs);
    }
}

// A red line through y = 2 at x = 0, 1, 2 with the middle point null at 0.
TEST(LineSeries, NullStyles)
{
    for (const TTreatNullsStyle style : {tnDontPaint, tnSkip, tnIgnore}) {
        SCOPED_TRACE(static_cast<int>(style));
        TSeriesTestChart chart;
        FixAxes(chart);
        TLineSeries line(nullptr);
        line.SetParentChart(&chart);
        line.SetSeriesColor(Red);
        line.SetTreatNulls(style);
        line.Add(2);
        line.AddNull(0.0);
        line.Add(2);
        chart.DrawFrame();
        // With FixAxes the points map to (180, 170), the null to (260, 200), and the last point to
        // (340, 170); (220, 170) and (300, 170) lie on a bridge at y = 2.
        switch (style) {
        case tnDontPaint:
            // tnDontPaint: no segment touching the null is drawn, so neither half of the bridge
            // shows.
            EXPECT_NE(chart.Pixel(220, 170), Red);
            EXPECT_NE(chart.Pixel(300, 170), Red);
            break;
        case tnSkip:
            // tnSkip: the line goes straight from the first point to the third along row 170.
            EXPECT_EQ(chart.Pixel(220, 170), Red);
            EXPECT_EQ(chart.Pixel(300, 170), Red);
            break;
        case tnIgnore:
            // tnIgnore: the line dips to the null at (260, 200); (220, 185) is the middle of the
            // first leg.
            EXPECT_NE(chart.Pixel(220, 170), Red);
            EXPECT_EQ(chart.Pixel(220, 185), Red);
            EXPECT_EQ(chart.Pixel(260, 200), Red);
            break;
        }
    }
}

TEST(LineSeries, Stairs)
{
    for (const bool inverted : {false, true}) {
        TSeriesTestChart chart;
        FixAxes(chart);
        TLineSeries line(nullptr);
        line.SetParentChart(&chart);
        line.SetSeriesColor(Red);
        line.SetStairs(true);
        line.SetInvertedStairs(inverted);
        line.Add(2);
        line.Add(6);
        chart.DrawFrame();
        // From (180, 170) to (260, 110).
        EXPECT_EQ(chart.Pixel(220, 140), White) << "no diagonal";
        if (!inverted) {
            // Plain stairs run along row 170 to x 260 and then rise, so the upper level at row 110
            // stays white left of 260.
            EXPECT_EQ(chart.Pixel(220, 170), Red);
            EXPECT_EQ(chart.Pixel(260, 140), Red);
            EXPECT_EQ(chart.Pixel(220, 110), White);
        } else {
            // Inverted stairs rise at x 180 first and then run along row 110, leaving nothing
            // along the lower level.
            EXPECT_EQ(chart.Pixel(180, 140), Red);
            EXPECT_EQ(chart.Pixel(220, 110), Red);
            EXPECT_EQ(chart.Pixel(220, 172), White);
        }
    }
}

TEST(LineSeries, PieceFromTheChartEdgeAtTheInterpolatedValue)
{
    TSeriesTestChart chart;
    // X 4.5..9 over 100..500 gives about 88.9 pixels a unit; with y = x for x = 0..9, point 5 is
    // the first inside the range.
    chart.BottomAxis()->SetMinMax(4.5, 9);
    chart.LeftAxis()->SetMinMax(-10, 10);
    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.SetSeriesColor(Red);
    for (int t = 0; t < 10; ++t) {
        line.AddXY(t, t);
    }
    chart.DrawFrame();
    EXPECT_EQ(line.FirstValueIndex(), 5);
    // y = 4.5 at the left edge: pixel 132.5; the segment leaves from there.
    int red = 0;
    // Column 101 is one pixel inside the left edge; scanning rows 120..139 allows for rounding
    // around 132.5 and for the line's slope.
    for (int y = 120; y < 140; ++y) {
        if (chart.Pixel(101, y) == Red) {
            ++red;
        }
    }
    EXPECT_GE(red, 1);
}

TEST(LineSeries, OutlineDrawsAWiderLineUnderTheLine)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.SetSeriesColor(Red);
    // The outline is drawn as a wider green line, and the red line is drawn over it.
    line.OutLine()->SetVisible(true);
    line.OutLine()->SetColor(Green);
    line.Add(2);
    line.Add(2);
    chart.DrawFrame();
    int green = 0;
    int red = 0;
    // Both points have y = 2, so the line is level at row 170, and column 220 crosses it between
    // rows 160 and 179.
    for (int y = 160; y < 180; ++y) {
        green += chart.Pixel(220, y) == Green ? 1 : 0;
        red += chart.Pixel(220, y) == Red ? 1 : 0;
    }
    EXPECT_EQ(red, 1);
    EXPECT_EQ(green + red, 4) << "1 + 2 x 1 + 1 pixels";
    // Width and colour are checked after drawing, because the outline pass changes the pen in
    // between.
    EXPECT_EQ(line.LinePen()->Width(), 1) << "the line pen is put back";
    EXPECT_EQ(line.GetSeriesColor(), Red);
}

TEST(LineSeries, PointersShowAtEqualPositions)
{
    // The lambda counts Rectangle calls in one frame; two points share one position, so a
    // difference of 2 shows both pointers are drawn, not one.
    auto rectangles = [](bool pointer) {
        TSeriesTestChart chart;
        FixAxes(chart);
        TLineSeries line(nullptr);
        line.SetParentChart(&chart);
        line.Pointer()->SetVisible(pointer);
        line.AddXY(0, 2);
        line.AddXY(0, 2);
        return chart.RecordFrame().Find(TGdiOp::Rectangle).size();
    };
    EXPECT_EQ(rectangles(true) - rectangles(false), 2u);
}

TEST(LineSeries, HitTests)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    // Points map to (180, 170), (260, 110) and (340, 140); (220, 140) and (300, 125) are the
    // middles of the two segments, and a segment hit returns its first point's index.
    line.Add(2);
    line.Add(6);
    line.Add(4);
    chart.DrawFrame();
    EXPECT_EQ(line.Clicked(220, 140), 0);
    EXPECT_EQ(line.Clicked(300, 125), 1);
    EXPECT_EQ(line.Clicked(220, 100), -1);
    EXPECT_EQ(line.Clicked(260, 110), 1) << "a point exactly hit comes before its segment";
    // With ClickableLine off segments are no longer tested, but points still are.
    line.SetClickableLine(false);
    EXPECT_EQ(line.Clicked(220, 140), -1);
    EXPECT_EQ(line.Clicked(260, 110), 1) << "a point exactly hit";

    TSeriesTestChart pointChart;
    FixAxes(pointChart);
    TPointSeries point(nullptr);
    point.SetParentChart(&pointChart);
    point.Add(2);
    point.Add(6);
    pointChart.DrawFrame();
    EXPECT_EQ(point.Clicked(220, 140), -1) << "a point series does not test segments";
    // (182, 172) is 2 pixels off point 0 on each axis and hits, while (184, 170), 4 pixels off,
    // misses.
    EXPECT_EQ(point.Clicked(182, 172), 0);
    EXPECT_EQ(point.Clicked(184, 170), -1) << "the pointer's size bounds the hit";
    // With psNothing there is no pointer to hit, so even the close position misses.
    point.Pointer()->SetStyle(psNothing);
    EXPECT_EQ(point.Clicked(182, 172), -1);
}

TEST(AreaSeries, FillsDownToTheAxisOrTheOrigin)
{
    for (const bool origin : {false, true}) {
        TSeriesTestChart chart;
        FixAxes(chart);
        TAreaSeries area(nullptr);
        area.SetParentChart(&chart);
        area.SetSeriesColor(Blue);
        // UseOrigin with the default origin stops the fill at the origin instead of running down
        // to the axis, leaving (220, 300) white.
        area.SetUseOrigin(origin);
        area.Add(2);
        area.Add(6);
        area.Add(4);
        chart.DrawFrame();
        // The top runs from (180, 170) over (260, 110) to (340, 140).
        EXPECT_EQ(chart.Pixel(220, 130), White);
        // At x 220 the top is at row 140 and at x 300 at row 125, so (220, 130) is above the area
        // while (220, 160) and (300, 150) are inside it.
        EXPECT_EQ(chart.Pixel(220, 160), Blue);
        EXPECT_EQ(chart.Pixel(300, 150), Blue);
        EXPECT_EQ(chart.Pixel(220, 300), origin ? White : Blue);
        EXPECT_EQ(chart.Pixel(350, 160), White) << "nothing after the last point";
    }
}

TEST(AreaSeries, EquityCurveIn3D)
{
    TSeriesTestChart chart(true);
    FixAxes(chart);
    TAreaSeries area(nullptr);
    area.SetParentChart(&chart);
    area.SetSeriesColor(Blue);
    area.Add(2);
    area.Add(6);
    area.Add(4);
    chart.DrawFrame();
    // Calculate3DPosition projects the 2D point at depth StartZ, the area's front face, so (220,
    // 250), under the top, lands inside the filled front.
    const TPoint inside = chart.Canvas()->Calculate3DPosition(220, 250, area.StartZ());
    EXPECT_EQ(chart.Pixel(inside.x, inside.y), Blue);
    // The ribbon along the top lies behind the front face, in a blue shade.
    const TPoint ribbon = chart.Canvas()->Calculate3DPosition(300, 125, (area.StartZ() + area.EndZ()) / 2);
    // The pixel one row above the projected point is read; COLORREF keeps red and green in the low
    // two bytes and blue above them, so zero low bytes with a nonzero high part mean a shade of
    // pure blue.
    const COLORREF shade = chart.Pixel(ribbon.x, ribbon.y - 1);
    EXPECT_EQ(shade & 0xFFFF, 0u) << std::hex << shade;
    EXPECT_GT(shade >> 16, 0u);
}

TEST(AreaSeries, StackingAndGroups)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TAreaSeries a(nullptr);
    TAreaSeries b(nullptr);
    TLineSeries other(nullptr);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    other.SetParentChart(&chart);
    a.Add(2);
    a.Add(3);
    b.Add(1);
    b.Add(-1);
    a.SetMultiArea(maStacked);
    EXPECT_EQ(b.Stacked(), cssStack) << "every area series of the chart stacks";
    EXPECT_EQ(b.MultiArea(), maStacked);
    EXPECT_EQ(other.Stacked(), cssNone);
    // With a at 2, 3 and b at 1, -1, b stacks on a: point 0 spans 2..3, which is rows 170 to 155.
    chart.DrawFrame();
    EXPECT_EQ(b.PointOrigin(0, false), 2);
    EXPECT_EQ(b.CalcYPos(0), 200 - 3 * 15);
    EXPECT_EQ(b.GetOriginPos(0), 200 - 2 * 15);
    // At point 1, b's -1 starts from 0 rather than from a's 3 and reaches row 215.
    EXPECT_EQ(b.PointOrigin(1, false), 0) << "a negative value stacks from 0 downward";
    EXPECT_EQ(b.CalcYPos(1), 215);
    // b's range includes the stack, so its maximum is a's 2 plus its own 1, and its minimum is its
    // own -1.
    EXPECT_EQ(b.MaxYValue(), 3);
    EXPECT_EQ(b.MinYValue(), -1);

    b.SetStackGroup(1);
    EXPECT_EQ(b.PointOrigin(0, false), 0) << "another group stacks apart";

    b.SetStackGroup(0);
    // Stacked100 reports a 0..100 range whatever the values are.
    a.SetMultiArea(maStacked100);
    EXPECT_EQ(a.MaxYValue(), 100);
    EXPECT_EQ(a.MinYValue(), 0);
    // Both values at index 0 are zeroed, so the column's total is 0.
    a.YValues()->SetValue(0, 0);
    b.YValues()->SetValue(0, 0);
    chart.DrawFrame();
    EXPECT_EQ(b.CalcYPos(0), 350) << "a zero column goes to the axis end";
}

TEST(AreaSeries, OriginStaysInTheValueRange)
{
    TAreaSeries area(nullptr);
    area.Add(150);
    area.Add(120);
    EXPECT_EQ(area.MinYValue(), 120);
    // With values 150 and 120, UseOrigin and the default origin stretch the minimum down to 0; an
    // origin of 200 stretches the maximum instead.
    area.SetUseOrigin(true);
    EXPECT_EQ(area.MinYValue(), 0);
    EXPECT_EQ(area.MaxYValue(), 150);
    area.SetOrigin(200);
    EXPECT_EQ(area.MaxYValue(), 200);

    // Nulls do not count unless drawn.
    TAreaSeries nulls(nullptr);
    nulls.Add(5);
    nulls.AddNull(50.0);
    EXPECT_EQ(nulls.MaxYValue(), 5);
    // tnIgnore draws a null at its value, so its 50 now sets the maximum.
    nulls.SetTreatNulls(tnIgnore);
    EXPECT_EQ(nulls.MaxYValue(), 50);
}

TEST(AreaSeries, StackedAreasShareADepthPlane)
{
    TSeriesTestChart chart(true);
    TAreaSeries a(nullptr);
    TAreaSeries b(nullptr);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    a.Add(1);
    b.Add(2);
    chart.DrawFrame();
    // Unstacked, the two areas take separate depth planes.
    EXPECT_NE(a.GetZOrder(), b.GetZOrder());
    a.SetMultiArea(maStacked);
    chart.DrawFrame();
    EXPECT_EQ(a.GetZOrder(), b.GetZOrder());
    // A different stack group puts b in a stack of its own, and so back on its own plane.
    b.SetStackGroup(3);
    chart.DrawFrame();
    EXPECT_NE(a.GetZOrder(), b.GetZOrder());
}

TEST(SeriesPattern, CyclesSixHatchesAndNegativeIsSolid)
{
    // Indexes 6 and 7 repeat 0 and 1: the six hatches cycle.
    const TBrushStyle expected[] = {bsHorizontal, bsVertical,  bsFDiagonal,  bsBDiagonal,
                                    bsCross,      bsDiagCross, bsHorizontal, bsVertical};
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(SeriesPatternOf(t), expected[t]) << t;
    }
    // Any negative index gives a solid brush.
    EXPECT_EQ(SeriesPatternOf(-1), bsSolid);
    EXPECT_EQ(SeriesPatternOf(-7), bsSolid);
}

}  // namespace

namespace {

// A 3D line is a ribbon from the front plane to the back; a segment rising
// more steeply than the view is darkened.
TEST(LineSeries, RibbonsIn3D)
{
    TSeriesTestChart chart(true);
    FixAxes(chart);
    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.SetSeriesColor(Blue);
    // The pen is hidden so the sampled pixels show the ribbon's fill, not its edge lines.
    line.LinePen()->SetVisible(false);
    line.Add(0);
    line.Add(0);
    // The points map to (180, 200), (260, 200) and (340, 65): a flat segment, then one rising 135
    // pixels over 80.
    line.Add(9);
    chart.DrawFrame();
    TCanvas3D* canvas = chart.Canvas();
    // zm is the ribbon's middle depth; 135 / 2 truncates to 67, putting the steep sample at row
    // 133, the middle of the rising segment.
    const int zm = (line.StartZ() + line.EndZ()) / 2;
    const TPoint flat = canvas->Calculate3DPosition(220, 200, zm);
    const TPoint steep = canvas->Calculate3DPosition(300, 200 - 135 / 2, zm);
    EXPECT_EQ(chart.Pixel(flat.x, flat.y), Blue);
    // The steep segment's face is darkened by ApplyDark with DarkColorQuantity, while the flat one
    // keeps the plain colour.
    EXPECT_EQ(chart.Pixel(steep.x, steep.y), ApplyDark(Blue, DarkColorQuantity));
    // With Dark3D off, the steep segment keeps the series colour too.
    line.SetDark3D(false);
    chart.DrawFrame();
    EXPECT_EQ(chart.Pixel(steep.x, steep.y), Blue);
}

}  // namespace
