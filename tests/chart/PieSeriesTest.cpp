// Circled series and pie: circle rectangle and radii, angle conversions,
// rotation, shared radii, the chart's 3D options, slice angles, grouping into
// the other slice with its legend mapping, exploding, several pies in one
// chart, drawing and hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/Series.h"
#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/SeriesTestChart.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The rectangle 10,20 to 13,27 is 3 wide and 7 high; AdjustCircleRect makes both sizes even, which
// gives the 4 by 6 rectangle checked below.
TEST(CircledSeries, CircleRectangleAndRadii)
{
    TPieSeries pie(nullptr);
    pie.SetCircleRect(TRect{10, 20, 13, 27});
    pie.AdjustCircleRect();
    EXPECT_EQ(pie.CircleRect(), (TRect{10, 20, 14, 26})) << "3 wide grows to 4, 7 high loses a pixel";
    // The centre is the midpoint of the adjusted rectangle: (10 + 14) / 2 = 12 and (20 + 26) / 2 =
    // 23.
    EXPECT_EQ(pie.CircleXCenter(), 12);
    EXPECT_EQ(pie.CircleYCenter(), 23);
    // CalcRadius takes half of the adjusted sizes: 4 / 2 = 2 across and 6 / 2 = 3 down.
    pie.CalcRadius();
    EXPECT_EQ(pie.XRadius(), 2);
    EXPECT_EQ(pie.YRadius(), 3);

    pie.SetCircleRect(TRect{0, 0, 101, 60});
    pie.AdjustCircleRect();
    EXPECT_EQ(pie.CircleWidth(), 100);
    // A custom X radius of 20 shrinks the width to 40 around the unchanged centre of 50, so the
    // rectangle becomes 30 to 70 while its height of 60 stays.
    pie.SetCustomXRadius(20);
    pie.CalcRadius();
    EXPECT_EQ(pie.XRadius(), 20);
    EXPECT_EQ(pie.CircleWidth(), 40);
    EXPECT_EQ(pie.CircleRect(), (TRect{30, 0, 70, 60}));
}

TEST(CircledSeries, RotationAndAngles)
{
    TPieSeries pie(nullptr);
    // The setter reduces 370 to 10 but keeps a negative angle such as -30 as given; Rotate adds to
    // the current angle, so 350 + 20 = 370 also ends at 10.
    pie.SetRotationAngle(370);
    EXPECT_EQ(pie.RotationAngle(), 10);
    pie.SetRotationAngle(-30);
    EXPECT_EQ(pie.RotationAngle(), -30);
    pie.SetRotationAngle(0);
    pie.Rotate(350);
    pie.Rotate(20);
    EXPECT_EQ(pie.RotationAngle(), 10);

    pie.SetRotationAngle(0);
    pie.SetCircleRect(TRect{0, 0, 200, 100});
    pie.AdjustCircleRect();
    // Before CalcRadius both radii are 0, so PointToAngle answers 0 for any point.
    EXPECT_EQ(pie.PointToAngle(150, 50), 0) << "radii still 0";
    pie.CalcRadius();
    // The 200 by 100 rectangle has its centre at (100, 50) and radii 100 and 50. Screen y grows
    // downward, so a point below the centre gives a negative angle.
    EXPECT_DOUBLE_EQ(pie.PointToAngle(100, 80), -Pi / 2) << "the centre column, no rotation";
    EXPECT_DOUBLE_EQ(pie.PointToAngle(100, 20), Pi / 2);
    EXPECT_DOUBLE_EQ(pie.PointToAngle(200, 50), 0);
    EXPECT_DOUBLE_EQ(pie.PointToAngle(0, 50), Pi);
    // With 90 degrees of rotation the left point's angle drops from Pi to Pi / 2, so the rotation
    // is subtracted.
    pie.SetRotationAngle(90);
    EXPECT_DOUBLE_EQ(pie.PointToAngle(0, 50), Pi / 2);
    EXPECT_DOUBLE_EQ(pie.PointToAngle(100, 20), Pi / 2) << "the centre column ignores the rotation";

    int x = 0;
    int y = 0;
    pie.SetRotationAngle(0);
    // AngleToPos takes the angle and both radii and writes the position into x and y. Pi / 2 lands
    // straight above the centre (100, 50), on the top edge at y 0.
    pie.AngleToPos(Pi / 2, 100, 50, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0) << "angles grow counter-clockwise";
    pie.AngleToPos(Pi, 100, 50, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 50);
}

// PointToRadius maps a point's distance from the centre onto the left axis, which is set here to
// run from 0 to 10.
TEST(CircledSeries, PointToRadiusNeedsRadii)
{
    TSeriesTestChart chart;
    chart.LeftAxis()->SetMinMax(0, 10);
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    EXPECT_EQ(pie.PointToRadius(10, 10), 0) << "no radius yet";
    pie.SetCircleRect(TRect{0, 0, 100, 100});
    pie.AdjustCircleRect();
    pie.CalcRadius();
    // With radius 50, the point (100, 50) lies one full radius from the centre and maps to the
    // axis maximum of 10; the centre itself maps to 0.
    EXPECT_DOUBLE_EQ(pie.PointToRadius(100, 50), 10);
    EXPECT_DOUBLE_EQ(pie.PointToRadius(50, 50), 0);
}

// The chart starts in 3D with an elevation of 345, so the test can see a pie override the
// elevation and the chart restore it later.
TEST(CircledSeries, SharedRadiiAndThreeDOptions)
{
    TSeriesTestChart chart(true);
    chart.View3DOptions()->SetElevation(345);
    TPieSeries a(nullptr);
    TPieSeries b(nullptr);
    a.SetParentChart(&chart);
    EXPECT_FALSE(chart.View3DOptions()->Orthogonal()) << "a pie imposes its view";
    EXPECT_EQ(chart.View3DOptions()->Elevation(), 315);
    b.SetParentChart(&chart);
    // Custom radii and Circled are set on one pie and read back on the other, which shows that the
    // pies of a chart share them.
    a.SetCustomXRadius(40);
    EXPECT_EQ(b.CustomXRadius(), 40) << "every pie of the chart";
    b.SetCustomYRadius(30);
    EXPECT_EQ(a.CustomYRadius(), 30);
    a.SetCircled(true);
    EXPECT_TRUE(b.Circled());
    EXPECT_EQ(b.CustomXRadius(), 0) << "circled clears the custom radii";

    // The chart's own view comes back only after neither pie is active on it, whether it was
    // turned off or detached.
    a.SetActive(false);
    b.SetParentChart(nullptr);
    EXPECT_TRUE(chart.View3DOptions()->Orthogonal()) << "the chart's view comes back";
    EXPECT_EQ(chart.View3DOptions()->Elevation(), 345);
}

// A circled series kind of its own, to see CheckOtherSeriesMarks (the pie
// does without it).
class TRoundSeries : public TCircledSeries {
public:
    TRoundSeries() : TCircledSeries(nullptr) {}
};

// Only the second series shows marks, yet both must end with the same circle rectangle. The canvas
// is opened before each series runs DoBeforeDrawValues in chart order.
TEST(CircledSeries, HiddenMarksTakeTheCircleOfTheFirstWithMarks)
{
    TSeriesTestChart chart;
    TRoundSeries first;
    TRoundSeries second;
    first.SetParentChart(&chart);
    second.SetParentChart(&chart);
    first.Add(1);
    second.Add(1);
    first.Marks()->SetVisible(false);
    second.Marks()->SetVisible(true);
    chart.OpenCanvas();
    first.DoBeforeDrawValues();
    second.DoBeforeDrawValues();
    EXPECT_EQ(first.CircleRect(), second.CircleRect());
    EXPECT_LT(second.CircleWidth(), 400) << "room for the marks";
}

TEST(PieSeries, Defaults)
{
    TPieSeries pie(nullptr);
    EXPECT_EQ(pie.AngleSize(), 360);
    EXPECT_TRUE(pie.ColorEachPoint());
    EXPECT_TRUE(pie.Marks()->Visible());
    EXPECT_EQ(pie.Marks()->Callout()->Length(), 8);
    EXPECT_EQ(pie.PieValues()->Name(), "Pie");
    EXPECT_EQ(pie.XValues()->Name(), "");
    EXPECT_FALSE(pie.StoreXValues());
    EXPECT_EQ(pie.CircleGradient()->Direction(), gdRadial);
    EXPECT_EQ(pie.CircleGradient()->StartColor(), clWhite);
    EXPECT_EQ(pie.Shadow()->Color(), 0xA0A0A0);
    EXPECT_EQ(pie.Shadow()->HorizSize(), 3);
    EXPECT_EQ(pie.OtherSlice()->Text(), "Other");
    EXPECT_EQ(pie.NumSampleValues(), 8);
    EXPECT_EQ(pie.XValues()->Name(), "");

    // The donut has both a hole and a half-circle angle size, so the test can see which of the two
    // Assign copies.
    TPieSeries donut(nullptr);
    donut.SetDonutPercent(50);
    donut.SetAngleSize(180);
    TPieSeries copy(nullptr);
    copy.Assign(&donut);
    EXPECT_EQ(copy.AngleSize(), 180);
    EXPECT_EQ(copy.DonutPercent(), 0) << "the hole is not copied";
}

// Values 50, 45, 3 and 2 grouped below 10 percent and drawn once: the last
// two are members of an added "other" point of 5.
void GroupSmallSlices(TSeriesTestChart& chart, TPieSeries& pie)
{
    // The values add up to 100, so 3 and 2 fall below the 10 percent threshold and together make
    // an "other" value of 5.
    pie.SetParentChart(&chart);
    for (double v : {50.0, 45.0, 3.0, 2.0}) {
        pie.Add(v);
    }
    // The grouping style and threshold are only set here; the grouping itself happens when the
    // frame is drawn.
    pie.OtherSlice()->SetStyle(poBelowPercent);
    pie.OtherSlice()->SetValue(10);
    chart.DrawFrame();
}

TEST(PieSeries, AnglesAndGrouping)
{
    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    GroupSmallSlices(chart, pie);
    // The four original points stay, and the other point is appended as index 4.
    ASSERT_EQ(pie.Count(), 5);
    // Grouped members are marked by an X value of -1, and the added point carries OtherSliceX.
    EXPECT_EQ(pie.XValues()->Value(2), -1.0);
    EXPECT_EQ(pie.XValues()->Value(3), -1.0);
    EXPECT_EQ(pie.XValues()->Value(4), TPieSeries::OtherSliceX);
    EXPECT_EQ(pie.PieValues()->Value(4), 5);
    EXPECT_EQ(pie.GetXLabel(4), "Other");
    const auto& angles = pie.Angles();
    ASSERT_EQ(angles.size(), 5u);
    // The first value, 50 out of 100, fills half the turn and ends at Pi.
    EXPECT_DOUBLE_EQ(angles[0].EndAngle, 0.5 * 2 * Pi);
    EXPECT_EQ(angles[2].EndAngle - angles[2].StartAngle, 0) << "members get no width";
    EXPECT_EQ(angles[4].EndAngle, 2 * Pi) << "the circle closes exactly";

    // The other slice's legend lists the members, the chart's the rest.
    EXPECT_EQ(pie.CountLegendItems(), 3);
    EXPECT_EQ(pie.LegendToValueIndex(2), 4);
    // While DrawingOtherLegend is set, the legend lists only the two members, so its item 1 is
    // value index 3.
    pie.DrawingOtherLegend = true;
    EXPECT_EQ(pie.CountLegendItems(), 2);
    EXPECT_EQ(pie.LegendToValueIndex(1), 3);
    pie.DrawingOtherLegend = false;

    // Drawing again does not group twice.
    chart.DrawFrame();
    EXPECT_EQ(pie.Count(), 5);
    EXPECT_EQ(pie.Angles()[4].EndAngle, 2 * Pi);
}

// With a total of zero, the first slice spans the whole turn and the second starts and ends at 2
// Pi.
TEST(PieSeries, AllZeroValues)
{
    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    pie.Add(0);
    pie.Add(0);
    chart.DrawFrame();
    EXPECT_EQ(pie.Angles()[0].StartAngle, 0);
    EXPECT_EQ(pie.Angles()[0].EndAngle, 2 * Pi);
    EXPECT_EQ(pie.Angles()[1].StartAngle, 2 * Pi);
    EXPECT_EQ(pie.Angles()[1].EndAngle, 2 * Pi);
}

// A value that is not a finite number gets no slice, like a zero; the
// other values share the circle.
TEST(PieSeries, ValuesThatAreNotFiniteNumbersGetNoSlice)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct TCase {
        std::vector<double> values;
        std::vector<double> ends;  // each slice's end angle, in half turns
    };
    // In {10, NaN, 30} the total is 40, so 10 ends at a quarter turn (0.5 half turns), the NaN
    // adds nothing, and 30 closes the circle at 2. In {NaN, NaN} the slices behave as in the
    // all-zero case.
    const TCase cases[] = {
        {{10, nan, 30}, {0.5, 0.5, 2}},
        {{nan, 10, 10}, {0, 1, 2}},
        {{10, -inf, 10}, {1, 1, 2}},
        {{nan, nan}, {2, 2}},
    };
    for (const TCase& c : cases) {
        // The trace holds the count and the second value, which together tell the four cases
        // apart.
        SCOPED_TRACE(testing::Message() << c.values.size() << " " << c.values[1]);
        TSeriesTestChart chart;
        TPieSeries pie(nullptr);
        pie.SetParentChart(&chart);
        for (const double v : c.values) {
            pie.Add(v, "", Blue);
        }
        chart.DrawFrame();
        ASSERT_EQ(pie.Angles().size(), c.ends.size());
        // Each slice must start exactly where the previous one ended.
        double start = 0;
        for (std::size_t t = 0; t < c.ends.size(); ++t) {
            EXPECT_DOUBLE_EQ(pie.Angles()[t].StartAngle, start) << t;
            EXPECT_DOUBLE_EQ(pie.Angles()[t].EndAngle, c.ends[t] * Pi) << t;
            start = pie.Angles()[t].EndAngle;
        }
    }
}

TEST(PieSeries, OnePointIsAWholeCircleAndSlicesAreWhereTheirAnglesSay)
{
    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    pie.Marks()->SetVisible(false);
    pie.Add(10, "", Blue);
    chart.DrawFrame();
    const int cx = pie.CircleXCenter();
    const int cy = pie.CircleYCenter();
    // A single point fills the whole circle, so pixels diagonally on both sides of the centre are
    // blue.
    EXPECT_EQ(chart.Pixel(cx + 20, cy + 20), Blue);
    EXPECT_EQ(chart.Pixel(cx - 20, cy - 20), Blue);

    pie.Add(10, "", Red);
    chart.DrawFrame();
    // The first half is above the centre line, the second below.
    EXPECT_EQ(chart.Pixel(cx, cy - 30), Blue);
    EXPECT_EQ(chart.Pixel(cx, cy + 30), Red);
    // Clicked returns the index of the slice under the point, and -1 for a point just outside the
    // X radius.
    EXPECT_EQ(pie.Clicked(cx, cy - 30), 0);
    EXPECT_EQ(pie.Clicked(cx, cy + 30), 1);
    EXPECT_EQ(pie.Clicked(cx + pie.XRadius() + 5, cy), -1);
}

TEST(PieSeries, TinyCircleDrawsNothing)
{
    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    pie.Marks()->SetVisible(false);
    pie.Add(10, "", Blue);
    pie.Add(20, "", Blue);
    // The number of recorded drawing calls is the measure. The default circle gives a count, radii
    // of 2 (a 4-pixel circle) give fewer, and radii of 3 (a 6-pixel circle) give more than that.
    const std::size_t drawn = chart.RecordFrame().Calls.size();
    pie.SetCustomXRadius(2);
    pie.SetCustomYRadius(2);
    const std::size_t tiny = chart.RecordFrame().Calls.size();
    pie.SetCustomXRadius(3);
    pie.SetCustomYRadius(3);
    const std::size_t small = chart.RecordFrame().Calls.size();
    EXPECT_LT(tiny, small) << "a 6-pixel circle is drawn, a 4-pixel one not";
    EXPECT_LT(small, drawn);
}

TEST(PieSeries, ThreePiesShareAGrid)
{
    TSeriesTestChart chart;
    std::unique_ptr<TPieSeries> pies[3];
    for (auto& pie : pies) {
        pie = std::make_unique<TPieSeries>(nullptr);
        pie->SetParentChart(&chart);
        pie->Marks()->SetVisible(false);
        pie->Add(1);
    }
    // With 3D off the cells are not shifted, so the centres follow the grid exactly.
    chart.SetView3D(false);
    chart.DrawFrame();
    // 2 columns x 2 rows of 200 x 150 over (100, 50)-(500, 350).
    EXPECT_EQ(pies[0]->CircleXCenter(), 200);
    EXPECT_EQ(pies[0]->CircleYCenter(), 125);
    EXPECT_EQ(pies[1]->CircleXCenter(), 400);
    EXPECT_EQ(pies[2]->CircleXCenter(), 200);
    EXPECT_EQ(pies[2]->CircleYCenter(), 275) << "lower left";
    EXPECT_EQ(chart.ChartRect(), (TRect{100, 50, 500, 350})) << "the chart's rectangle comes back";
    // With mpDisabled the first pie takes the whole chart rectangle, whose centre x is (100 + 500)
    // / 2 = 300.
    pies[0]->SetMultiPie(mpDisabled);
    chart.DrawFrame();
    EXPECT_EQ(pies[0]->CircleXCenter(), 300);
}

TEST(PieSeries, ExplodeBiggest)
{
    TSeriesTestChart chart(true);
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    // The values 9 and 9 tie for the biggest, which tests the tie-break.
    pie.Add(3);
    pie.Add(9);
    pie.Add(9);
    pie.Add(1);
    pie.SetExplodeBiggest(30);
    EXPECT_EQ(pie.ExplodedSlice().Get(1), 30) << "the first of equal values";
    EXPECT_EQ(pie.ExplodedSlice().Get(2), 0);
    EXPECT_EQ(pie.ExplodedSlice().Get(7), 0) << "past the end reads 0";
    chart.DrawFrame();
    EXPECT_TRUE(pie.SolidSlices());
    int ox = 0;
    int oy = 0;
    // Only the exploded slice 1 gets a non-zero offset; slice 0 stays at the centre.
    pie.CalcExplodedOffset(1, ox, oy);
    EXPECT_NE(ox * ox + oy * oy, 0);
    pie.CalcExplodedOffset(0, ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    int xr = 0;
    int yr = 0;
    // An explode amount of 30 makes the radius 30 percent larger: XRadius * 1.3, rounded to the
    // nearest integer.
    pie.CalcExplodedRadius(1, xr, yr);
    EXPECT_EQ(xr, static_cast<int>(std::nearbyint(pie.XRadius() * 1.3)));
}

TEST(PieSeries, SliceListsFollowDeletesAndSwaps)
{
    TPieSeries pie(nullptr);
    for (int t = 0; t < 4; ++t) {
        pie.Add(t + 1);
    }
    // The per-slice lists are filled only at the indexes given, so they start shorter than the
    // point count.
    pie.ExplodedSlice().Put(2, 15);
    pie.SliceHeight().Put(0, 50);
    // Swapping points 0 and 2 also swaps their list entries: 15 moves to 0, and 50 moves to 2.
    pie.SwapValueIndex(0, 2);
    EXPECT_EQ(pie.ExplodedSlice().Get(0), 15);
    EXPECT_EQ(pie.SliceHeight().Get(2), 50);
    EXPECT_EQ(pie.SliceHeight().Count(), 4) << "padded to the count";
    // Deleting point 0 shifts every entry down by one, so the 50 at 2 moves to 1 and the empty
    // entry of old index 1 becomes index 0.
    pie.Delete(0);
    EXPECT_EQ(pie.ExplodedSlice().Get(0), 0);
    EXPECT_EQ(pie.SliceHeight().Get(1), 50);
    pie.Clear();
    EXPECT_EQ(pie.ExplodedSlice().Count(), 0);
    EXPECT_TRUE(pie.Angles().empty());
}

TEST(PieSeries, SamplesAndPatterns)
{
    TSeriesTestChart chart;  // before the series: a chart frees the series it still holds
    TPieSeries pie(nullptr);
    // The sample labels repeat in a cycle of eight, so index 8 shows the same label as index 0.
    pie.FillSampleValues(10);
    ASSERT_EQ(pie.Count(), 10);
    EXPECT_EQ(pie.GetXLabel(0), "Cars");
    EXPECT_EQ(pie.GetXLabel(7), "Chairs");
    EXPECT_EQ(pie.GetXLabel(8), "Cars");
    for (int t = 0; t < 10; ++t) {
        EXPECT_GE(pie.PieValues()->Value(t), 1);
        EXPECT_LE(pie.PieValues()->Value(t), 1000);
    }
    pie.SetParentChart(&chart);
    EXPECT_EQ(pie.SliceBrushStyle(1), bsSolid);
    // SliceBrushStyle is solid for every slice until UsePatterns is set; after that it picks a
    // pattern by slice index.
    pie.SetUsePatterns(true);
    EXPECT_EQ(pie.SliceBrushStyle(1), bsVertical);
    EXPECT_EQ(pie.SliceBrushStyle(6), bsHorizontal);
}

}  // namespace

namespace {

TEST(CircledSeries, ScreenRatio)
{
    // With a ratio of 1, the 200 by 100 rectangle is narrowed to 100 wide and kept centred: 50 to
    // 150. The tall case is trimmed top and bottom in the same way.
    TRect r{0, 0, 200, 100};
    TCircledSeries::AdjustToRatio(1.0, 100, 50, r);
    EXPECT_EQ(r, (TRect{50, 0, 150, 100})) << "wider than high: narrowed on both sides";
    r = TRect{0, 0, 100, 200};
    TCircledSeries::AdjustToRatio(1.0, 50, 100, r);
    EXPECT_EQ(r, (TRect{0, 50, 100, 150}));
    r = TRect{0, 0, 200, 100};
    // A ratio of zero or below leaves the rectangle as it is.
    TCircledSeries::AdjustToRatio(0.0, 100, 50, r);
    EXPECT_EQ(r, (TRect{0, 0, 200, 100})) << "no ratio, no change";
    TCircledSeries::AdjustToRatio(-1.5, 100, 50, r);
    EXPECT_EQ(r, (TRect{0, 0, 200, 100}));

    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    pie.Marks()->SetVisible(false);
    // A circled pie, drawn in a whole frame, must still end up with positive radii after the ratio
    // adjustment.
    pie.SetCircled(true);
    pie.Add(1);
    chart.DrawFrame();
    EXPECT_GT(pie.XRadius(), 0);
    EXPECT_GT(pie.YRadius(), 0);
}

}  // namespace

namespace {

TEST(PieSeries, PaintersOrderIn3D)
{
    TSeriesTestChart chart(true);
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    pie.Marks()->SetVisible(false);
    // Four equal slices of 90 degrees each; exploding slice 0 keeps the sort from treating all the
    // slices alike.
    for (int t = 0; t < 4; ++t) {
        pie.Add(1);
    }
    pie.ExplodedSlice().Put(0, 10);
    chart.DrawFrame();
    const std::vector<int>& order = pie.SortedSlices();
    ASSERT_EQ(order.size(), 4u);
    // Mid angles 45, 135, 225 and 315 degrees: the two upper slices lie
    // behind and go first.
    EXPECT_LT(order[0], 2);
    EXPECT_LT(order[1], 2);
    EXPECT_GE(order[2], 2);
    EXPECT_GE(order[3], 2);
    // The hit test follows the projected slices.
    int x = 0;
    int y = 0;
    // The point halfway between slice 2's selection position and the centre lies inside slice 2.
    // It is projected at EndZ, as the drawn slice is, before the click test.
    pie.CalcSelectionPos(2, x, y);
    const TPoint inside =
        chart.Canvas()->Calculate3DPosition((x + pie.CircleXCenter()) / 2, (y + pie.CircleYCenter()) / 2, pie.EndZ());
    EXPECT_EQ(pie.Clicked(inside.x, inside.y), 2);
}

}  // namespace

namespace {

TEST(PieSeries, TheStreamHoldsNoOtherSlice)
{
    TSeriesTestChart chart;
    TPieSeries pie(nullptr);
    // The pie is named so it can be written as a component.
    pie.SetName("pie");
    GroupSmallSlices(chart, pie);
    ASSERT_EQ(pie.Count(), 5);
    // ForceDataStore makes the stream carry the points themselves.
    pie.SetForceDataStore(true);
    TStringStream binary;
    WriteComponentToStream(binary, &pie);
    TPieSeries copy(nullptr);
    TStringStream in(binary.DataString());
    ReadComponentFromStream(in, &copy);
    // After reading, the copy holds the four original values: no value of 5, a total of 100, and
    // no X value of 2147483647.
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.PieValues()->Locate(5), -1);
    EXPECT_EQ(copy.PieValues()->Total(), 100);
    EXPECT_EQ(copy.XValues()->Locate(2147483647.0), -1);

    // The next frame groups the small values again, once.
    chart.DrawFrame();
    EXPECT_EQ(pie.Count(), 5);
    EXPECT_EQ(pie.PieValues()->Locate(5), 4);
}

}  // namespace
