// Bar series: slots of several bar series, bar size at the rounding ties,
// positions, origins and stacking, bar rectangles with and without pen,
// the thirteen styles in 2D and 3D, hit tests, drawing order, marks room,
// and the horizontal bars' differences.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/Series.h"
#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeCanvas.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/SeriesTestChart.h"

namespace {

// The plot rectangle is x 100..500, y 50..350. With the bottom axis fixed
// at -1..4 one X unit is 80 pixels (0 at 180); with the left axis fixed at
// -10..10 one Y unit is 15 pixels (0 at 200).
void AddPoints(TChartSeries& series, const std::vector<double>& values)
{
    for (double v : values) {
        series.Add(v, "", Blue);
    }
}

TEST(BarSeries, DefaultsOfANewSeries)
{
    TBarSeries bar(nullptr);
    EXPECT_EQ(bar.BarStyle(), bsRectangle);
    EXPECT_EQ(bar.MultiBar(), mbSide);
    EXPECT_EQ(bar.BarWidthPercent(), 70);
    EXPECT_EQ(bar.DepthPercent(), 100);
    EXPECT_EQ(bar.BevelSize(), 1);
    EXPECT_TRUE(bar.UseYOrigin());
    EXPECT_EQ(bar.YOrigin(), 0);
    EXPECT_TRUE(bar.AutoMarkPosition());
    EXPECT_TRUE(bar.SideMargins());
    EXPECT_TRUE(bar.Dark3D());
    EXPECT_TRUE(bar.Marks()->Visible());
    EXPECT_EQ(bar.Marks()->Callout()->Length(), 20);
    EXPECT_EQ(bar.Marks()->Callout()->DefaultLength, 20);
    EXPECT_TRUE(bar.Gradient()->Visible());
    EXPECT_EQ(bar.Gradient()->Direction(), gdTopBottom);
    EXPECT_FALSE(bar.Gradient()->Relative());
    EXPECT_EQ(bar.Shadow()->Color(), 0x808080);
    EXPECT_FALSE(bar.TickLines()->Visible());
    EXPECT_EQ(bar.BarPen(), bar.Pen());
    EXPECT_EQ(bar.BarBrush(), bar.Brush());
    EXPECT_EQ(bar.YValues()->Name(), "Bar");
    EXPECT_TRUE(bar.YMandatory());
    EXPECT_EQ(bar.ClassEditorClass(), "TBarSeriesEditor");

    THorizBarSeries horiz(nullptr);
    EXPECT_FALSE(horiz.YMandatory());
    EXPECT_EQ(horiz.XValues()->Name(), "Bar");
    EXPECT_EQ(horiz.XValues()->Order(), loNone);
    EXPECT_EQ(horiz.YValues()->Order(), loAscending);
    EXPECT_EQ(horiz.Gradient()->Direction(), gdLeftRight);
}

// Slot layout of the bar series of one chart.
struct TSlotCase {
    const char* name;
    TMultiBar mode;
    std::vector<int> counts;       // points per series
    std::vector<int> stackGroups;  // per series
    bool sideMargins;
    int pointsPerPage;
    // Expected per series: MaxBarPoints, BarSlotCount, BarOrder, PointsBefore.
    std::vector<std::vector<int>> expected;
};

TEST(BarSeries, SlotsPerMultiBarMode)
{
    const std::vector<TSlotCase> cases = {
        {"one side", mbSide, {4}, {0}, true, 0, {{5, 1, 1, 0}}},
        {"second count compared with the stored one", mbSide, {5, 6}, {0, 0}, true, 0, {{6, 2, 1, 0}, {6, 2, 2, 5}}},
        {"no side margins", mbSide, {5, 6}, {0, 0}, false, 0, {{6, 2, 1, 0}, {6, 2, 2, 5}}},
        {"side all", mbSideAll, {3, 2}, {0, 0}, true, 0, {{4, 2, 1, 0}, {4, 2, 2, 3}}},
        {"none", mbNone, {3, 3}, {0, 0}, true, 0, {{4, 1, 1, 0}, {4, 1, 1, 3}}},
        {"stack groups", mbStacked, {2, 2, 2}, {0, 1, 0}, true, 0, {{3, 2, 1, 0}, {3, 2, 2, 2}, {3, 2, 1, 4}}},
        {"one stack group", mbStacked100, {2, 2}, {5, 5}, true, 0, {{3, 1, 1, 0}, {3, 1, 1, 2}}},
        {"self stack", mbSelfStack, {4}, {0}, true, 0, {{1, 1, 1, 0}}},
        {"self stack paged", mbSelfStack, {4}, {0}, true, 3, {{3, 1, 1, 0}}},
        {"paged", mbSide, {7}, {0}, true, 3, {{3, 1, 1, 0}}},
        {"empty series", mbSide, {0}, {0}, true, 0, {{0, 1, 1, 0}}},
    };
    for (const TSlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSeriesTestChart chart;
        std::vector<std::unique_ptr<TBarSeries>> series;
        for (std::size_t s = 0; s < c.counts.size(); ++s) {
            series.push_back(std::make_unique<TBarSeries>(nullptr));
            series.back()->SetParentChart(&chart);
            series.back()->SetStackGroup(c.stackGroups[s]);
            AddPoints(*series.back(), std::vector<double>(static_cast<std::size_t>(c.counts[s]), 1.0));
        }
        series[0]->SetMultiBar(c.mode);
        series[0]->SetSideMargins(c.sideMargins);
        chart.SetMaxPointsPerPage(c.pointsPerPage);
        for (std::size_t s = 0; s < series.size(); ++s) {
            EXPECT_EQ(series[s]->MultiBar(), c.mode) << "propagated to series " << s;
            series[s]->DoBeforeDrawChart();
            EXPECT_EQ(series[s]->MaxBarPoints(), c.expected[s][0]) << "series " << s;
            EXPECT_EQ(series[s]->BarSlotCount(), c.expected[s][1]) << "series " << s;
            EXPECT_EQ(series[s]->BarOrder(), c.expected[s][2]) << "series " << s;
            EXPECT_EQ(series[s]->PointsBefore(), c.expected[s][3]) << "series " << s;
        }
    }
}

TEST(BarSeries, SizeIsRoundedHalfEvenAfterTheProductLeftToRight)
{
    // 25 points and the side margin: 400 div 26 = 15 pixels per position;
    // 70 x 0.01 x 15 is a hair above 10.5, so 11, made even: 12.
    TSeriesTestChart chart;
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, std::vector<double>(25, 1.0));
    chart.DrawFrame();
    EXPECT_EQ(chart.BottomAxis()->AxisSizePixels(), 400);
    EXPECT_EQ(bar.MaxBarPoints(), 26);
    EXPECT_EQ(bar.BarSize(), 12);
    EXPECT_EQ(bar.BarMargin(), 12);

    // A table of sizes: points, percent, expected size.
    struct TSizeCase {
        int points;
        int percent;
        int size;
    };
    const TSizeCase sizes[] = {
        {4, 70, 56},   // 80 per position: 56
        {1, 70, 140},  // 200: 140
        {7, 50, 26},   // 50: 25, odd: 26
        {9, 100, 40},  // 40
        {39, 70, 8},   // 10: 7, odd: 8
        {399, 70, 2},  // 1: 0.7 rounds to 1, odd: 2
    };
    for (const TSizeCase& c : sizes) {
        SCOPED_TRACE(c.points);
        TSeriesTestChart sized;
        TBarSeries series(nullptr);
        series.SetParentChart(&sized);
        series.SetBarWidthPercent(c.percent);
        AddPoints(series, std::vector<double>(static_cast<std::size_t>(c.points), 1.0));
        sized.DrawFrame();
        EXPECT_EQ(series.BarSize(), c.size);
    }
}

TEST(BarSeries, CustomAutoAndEmptySizes)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    chart.DrawFrame();
    EXPECT_EQ(bar.MaxBarPoints(), 0);
    EXPECT_EQ(bar.BarSize(), 0) << "no points, no division";

    AddPoints(bar, {1, 2, 3, 4});
    bar.SetCustomBarWidth(7);
    chart.DrawFrame();
    EXPECT_EQ(bar.BarSize(), 7) << "a custom size is kept as it is";

    bar.SetCustomBarWidth(0);
    bar.SetAutoBarSize(true);
    chart.DrawFrame();
    // 400 / (2 + 4 - (-1)) = 57.14 -> 57; 0.7 x 57 = 39.9 -> 40.
    EXPECT_EQ(bar.BarSize(), 40);

    // No slot counted (the series is inactive) while the page still sets
    // the position count: size 0, not a division by zero.
    bar.SetAutoBarSize(false);
    chart.SetMaxPointsPerPage(2);
    bar.DoBeforeDrawChart();
    bar.SetActive(false);
    bar.DoBeforeDrawChart();
    EXPECT_EQ(bar.BarSlotCount(), 0);
    EXPECT_EQ(bar.MaxBarPoints(), 2);
    int a = 0;
    int b = 0;
    bar.InternalApplyBarMargin(a, b);
    EXPECT_EQ(bar.BarSize(), 0);
}

TEST(BarSeries, MarginsAndOffsets)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries first(nullptr);
    TBarSeries second(nullptr);
    first.SetParentChart(&chart);
    second.SetParentChart(&chart);
    AddPoints(first, {4, 2, 3, 1});
    AddPoints(second, {1, 2, 3, 4});
    chart.DrawFrame();
    // Two slots of 28 pixels: the first ends and the second begins at x.
    EXPECT_EQ(first.BarSize(), 28);
    EXPECT_EQ(first.BarMargin(), 56);
    EXPECT_EQ(first.CalcXPos(0), 152);
    EXPECT_EQ(second.CalcXPos(0), 180);
    EXPECT_EQ(second.CalcXPos(1), 260);

    first.SetSideMargins(false);
    EXPECT_FALSE(second.SideMargins()) << "side margins go to every bar series";
    first.DoBeforeDrawChart();
    EXPECT_EQ(first.BarMargin(), 56 / 2);

    // The offset moves by a share of the bar: 28 x 25 % = 7.
    second.SetOffsetPercent(25);
    EXPECT_EQ(second.ApplyBarOffset(100), 107);
    second.SetOffsetPercent(-50);
    EXPECT_EQ(second.ApplyBarOffset(100), 86);

    // mbNone centres every bar on its x.
    // mbNone centres every bar on its x; without side margins 4 positions.
    first.SetMultiBar(mbNone);
    chart.DrawFrame();
    EXPECT_EQ(first.MaxBarPoints(), 4);
    EXPECT_EQ(first.BarSize(), 70);
    EXPECT_EQ(first.CalcXPos(0), 180 - 35);
}

// Widths and offsets at the limits of their integers (a form stream may
// hold any): the bar size and the offset saturate instead of overflowing,
// and whole frames draw, flat and in 3D, bars upright and lying.
TEST(BarSeries, WidthAndOffsetPercentsAtTheirLimitsSaturate)
{
    constexpr int Max = 2147483647;
    constexpr int Min = -2147483647 - 1;
    const int limit = TeeMaxPixelPos;  // the largest pixel
    struct TCase {
        int width;
        int offset;
        int barSize;  // with the 400 pixels of the axis over 4 positions
        int offsetAt100;
    };
    const TCase cases[] = {
        {Max, 0, limit + 1, 100},  // evened
        {Min, 0, -limit, 100},        {-Max, 0, -limit, 100},
        {70, Max, 70, limit},  // 100 + round(2147483647 x 70 x 0.01)
        {70, Min, 70, -limit},        {70, 1000000, 70, 700100},
        {Max, Max, limit + 1, limit}, {Max, -Max, limit + 1, -limit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.offset);
        TSeriesTestChart chart;
        FixAxes(chart);
        TBarSeries bar(nullptr);
        bar.SetParentChart(&chart);
        AddPoints(bar, {4, 2, 3, 1});
        bar.SetMultiBar(mbNone);
        bar.SetSideMargins(false);
        bar.SetBarWidthPercent(c.width);
        bar.SetOffsetPercent(c.offset);
        chart.DrawFrame();
        EXPECT_EQ(bar.BarSize(), c.barSize);
        EXPECT_EQ(bar.ApplyBarOffset(100), c.offsetAt100);
        (void)bar.CalcXPos(1);
        for (bool is3D : {false, true}) {
            TSeriesTestChart deep(is3D);
            THorizBarSeries lying(nullptr);
            TBarSeries upright(nullptr);
            for (TCustomBarSeries* series :
                 {static_cast<TCustomBarSeries*>(&lying), static_cast<TCustomBarSeries*>(&upright)}) {
                series->SetParentChart(&deep);
                AddPoints(*series, {4, -2, 3});
                series->SetBarWidthPercent(c.width);
                series->SetOffsetPercent(c.offset);
            }
            deep.DrawFrame();
            upright.SetParentChart(nullptr);
            lying.SetParentChart(nullptr);
        }
        bar.SetParentChart(nullptr);
    }
}

TEST(BarSeries, BarBoundsWithAndWithoutPen)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4, -2, 0, 6});
    chart.DrawFrame();
    ASSERT_EQ(bar.BarSize(), 56);

    bar.CalcBarBounds(0);
    EXPECT_EQ(bar.BarBounds(), (TRect{152, 140, 209, 200}));
    bar.CalcBarBounds(1);
    // A negative bar: the value end is below the origin.
    EXPECT_EQ(bar.BarBounds(), (TRect{232, 230, 289, 200}));
    bar.CalcBarBounds(2);
    EXPECT_EQ(bar.BarBounds(), (TRect{312, 200, 369, 200}));

    bar.BarPen()->SetVisible(false);
    bar.CalcBarBounds(0);
    EXPECT_EQ(bar.BarBounds(), (TRect{152, 140, 210, 201})) << "one more pixel at the origin end";
    bar.CalcBarBounds(1);
    EXPECT_EQ(bar.BarBounds(), (TRect{232, 231, 290, 200})) << "one more pixel at the value end";

    // Bars of 100 % reach the next bar's left edge, less half the pen.
    bar.BarPen()->SetVisible(true);
    bar.BarPen()->SetWidth(3);
    bar.SetBarWidthPercent(100);
    chart.DrawFrame();
    ASSERT_EQ(bar.BarSize(), 80);
    bar.CalcBarBounds(0);
    EXPECT_EQ(bar.BarBounds().left, 140);
    EXPECT_EQ(bar.BarBounds().right, 220 + 1 - 1);
    bar.CalcBarBounds(3);
    EXPECT_EQ(bar.BarBounds().right, 380 + 80 + 1 - 1) << "the last bar uses the bar size";
    chart.BottomAxis()->SetInverted(true);
    chart.DrawFrame();
    bar.CalcBarBounds(1);
    EXPECT_EQ(bar.BarBounds().right, bar.CalcXPos(0));
    bar.CalcBarBounds(0);
    EXPECT_EQ(bar.BarBounds().right, bar.BarBounds().left + 80 + 3);
}

TEST(BarSeries, OriginsAndStacking)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries up(nullptr);
    TBarSeries down(nullptr);
    up.SetParentChart(&chart);
    down.SetParentChart(&chart);
    AddPoints(up, {3, 2});
    AddPoints(down, {-2, 4});
    up.SetMultiBar(mbStacked);
    EXPECT_EQ(down.MultiBar(), mbStacked);
    chart.DrawFrame();
    // Positive and negative values stack apart from zero.
    EXPECT_EQ(down.PointOrigin(0, false), 0);
    EXPECT_EQ(down.GetOriginPos(0), 200);
    EXPECT_EQ(down.CalcYPos(0), 230);
    EXPECT_EQ(down.PointOrigin(1, false), 2);
    EXPECT_EQ(down.CalcYPos(1), 200 - 6 * 15);
    EXPECT_EQ(up.PointOrigin(1, true), 6);
    EXPECT_EQ(down.MaxYValue(), 6);
    EXPECT_EQ(down.MinYValue(), -2);

    // Another stack group stacks on its own.
    down.SetStackGroup(1);
    EXPECT_EQ(down.PointOrigin(1, false), 0);

    // 100 %: a column whose total is zero goes to pixel 0.
    down.SetStackGroup(0);
    up.SetMultiBar(mbStacked100);
    up.YValues()->SetValue(0, 0);
    down.YValues()->SetValue(0, 0);
    chart.DrawFrame();
    EXPECT_EQ(down.CalcYPos(0), 0);
    EXPECT_EQ(down.GetOriginPos(0), 0);
    EXPECT_EQ(up.MaxYValue(), 100);
    EXPECT_EQ(up.MinYValue(), 0);

    // Self stack: each point starts where the previous one ended, in one
    // column at the series' index.
    up.SetMultiBar(mbSelfStack);
    up.YValues()->SetValue(0, 3);
    EXPECT_EQ(up.PointOrigin(1, false), 3);
    EXPECT_EQ(up.MaxYValue(), 5);
    EXPECT_EQ(up.MinXValue(), 0);
    EXPECT_EQ(down.MinXValue(), 1);
    EXPECT_EQ(down.MaxXValue(), 1);

    // Side all: one axis unit per point of every series.
    up.SetMultiBar(mbSideAll);
    chart.DrawFrame();
    EXPECT_EQ(down.MaxXValue(), 2 + 2 - 1);
    EXPECT_FALSE(down.MoreSameZOrder());
}

TEST(BarSeries, OriginIsKeptInTheValueRange)
{
    TSeriesTestChart chart;
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {11, 15, 12});
    EXPECT_EQ(bar.MinYValue(), 0);
    EXPECT_EQ(bar.MaxYValue(), 15);
    bar.SetYOrigin(20);
    EXPECT_EQ(bar.MaxYValue(), 20);
    EXPECT_EQ(bar.MinYValue(), 11);
    bar.SetUseYOrigin(false);
    EXPECT_EQ(bar.MaxYValue(), 15);
    EXPECT_EQ(bar.MinYValue(), 11);
    chart.DrawFrame();
    EXPECT_EQ(bar.GetOriginPos(0), chart.LeftAxis()->EndPixel()) << "without origin: the axis end";
}

TEST(BarSeries, BlueBarsOnWhiteIn2D)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    bar.Marks()->SetVisible(false);
    AddPoints(bar, {4, -2, 0, 1});
    chart.DrawFrame();
    // Bar 0: 152..208 x 140..199 with a black outline.
    EXPECT_EQ(chart.Pixel(180, 175), Blue);
    EXPECT_EQ(chart.Pixel(152, 175), 0u);
    EXPECT_EQ(chart.Pixel(208, 175), 0u);
    EXPECT_EQ(chart.Pixel(180, 140), 0u);
    EXPECT_EQ(chart.Pixel(150, 175), 0xFFFFFFu);
    EXPECT_EQ(chart.Pixel(180, 138), 0xFFFFFFu);
    // Bar 1 hangs below the origin.
    EXPECT_EQ(chart.Pixel(260, 215), Blue);
    EXPECT_EQ(chart.Pixel(250, 190), 0xFFFFFFu);
    // A zero bar is a line in the brush colour.
    EXPECT_EQ(chart.Pixel(330, 200), Blue);
    EXPECT_EQ(chart.Pixel(330, 202), 0xFFFFFFu);
}

// The per-point frame: no blend at transparency 0, nothing extra for a
// hidden shadow or one of size 0.
TEST(BarSeries, ShadowAndTransparencyFrame)
{
    auto draw = [](auto configure) {
        TSeriesTestChart chart;
        FixAxes(chart);
        TBarSeries bar(nullptr);
        bar.SetParentChart(&chart);
        bar.Marks()->SetVisible(false);
        AddPoints(bar, {4, -2, 0, 1});  // bar 0: 152..208 x 140..199
        configure(bar);
        chart.DrawFrame();
        std::vector<COLORREF> pixels;
        for (int y = 130; y < 215; ++y) {
            for (int x = 145; x < 220; ++x) {
                pixels.push_back(chart.Pixel(x, y));
            }
        }
        return pixels;
    };
    const auto plain = draw([](TBarSeries& bar) { bar.Shadow()->SetVisible(false); });
    EXPECT_EQ(plain[(175 - 130) * 75 + (180 - 145)], Blue);
    EXPECT_EQ(draw([](TBarSeries& bar) {
                  bar.Shadow()->SetVisible(true);
                  bar.Shadow()->SetHorizSize(0);
                  bar.Shadow()->SetVertSize(0);
              }),
              plain);
    EXPECT_EQ(draw([](TBarSeries& bar) {
                  bar.Shadow()->SetVisible(false);
                  bar.SetTransparency(0);
              }),
              plain);

    const auto shadowed = draw([](TBarSeries& bar) {
        bar.Shadow()->SetVisible(true);
        bar.Shadow()->SetHorizSize(4);
        bar.Shadow()->SetVertSize(4);
    });
    int grey = 0;  // right of the bar, where the plain frame has only the grid
    for (int y = 150; y < 200; ++y) {
        for (int x = 210; x < 220; ++x) {
            const std::size_t at = static_cast<std::size_t>((y - 130) * 75 + (x - 145));
            const COLORREF c = shadowed[at];
            grey += c != plain[at] && (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == (c >> 16) ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 100) << "the shadow shows right of the bar";

    const auto blended = draw([](TBarSeries& bar) {
        bar.Shadow()->SetVisible(false);
        bar.SetTransparency(50);
    });
    const COLORREF middle = blended[(175 - 130) * 75 + (180 - 145)];
    EXPECT_EQ(middle >> 16, 0xFFu) << "blue stays full";
    EXPECT_GT(middle & 0xFF, 0x60u) << "white shows through";
    EXPECT_LT(middle & 0xFF, 0xA0u);
}

TEST(BarSeries, NarrowBarIsAnOutlineInTheBarColour)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    bar.Marks()->SetVisible(false);
    bar.SetCustomBarWidth(2);
    bar.BarPen()->SetWidth(5);
    AddPoints(bar, {4});
    chart.DrawFrame();
    // The whole bar, pen included, is in the bar colour; no black.
    EXPECT_EQ(chart.Pixel(180, 175), Blue);
    EXPECT_EQ(chart.Pixel(181, 170), Blue);
}

// Every style draws something of the bar colour at the bar's middle, in
// 2D and in 3D, and keeps the canvas' cylinder sides.
TEST(BarSeries, ThirteenStylesIn2DAnd3D)
{
    for (const bool is3D : {false, true}) {
        for (int style = bsRectangle; style <= bsInvCone; ++style) {
            SCOPED_TRACE(std::to_string(style) + (is3D ? " 3D" : " 2D"));
            TSeriesTestChart chart(is3D);
            FixAxes(chart);
            TBarSeries bar(nullptr);
            bar.SetParentChart(&chart);
            bar.Marks()->SetVisible(false);
            bar.BarPen()->SetVisible(false);
            bar.SetBarStyle(static_cast<TBarStyle>(style));
            bar.Gradient()->SetStartColor(Blue);
            AddPoints(bar, {8});
            chart.DrawFrame();
            EXPECT_EQ(TeeNumCylinderSides, 16);
            int blueish = 0;
            for (int y = 80; y < 200; ++y) {
                const COLORREF c = chart.Pixel(180, y);
                if ((c & 0xFF) < 0x40 && ((c >> 16) & 0xFF) > 0x40) {
                    ++blueish;
                }
            }
            EXPECT_GT(blueish, 40);
        }
    }
}

TEST(BarSeries, PyramidsPointTheirApexAtTheValueOrTheOrigin)
{
    for (const bool inverted : {false, true}) {
        TSeriesTestChart chart;
        FixAxes(chart);
        TBarSeries bar(nullptr);
        bar.SetParentChart(&chart);
        bar.Marks()->SetVisible(false);
        bar.SetBarStyle(inverted ? bsInvPyramid : bsPyramid);
        AddPoints(bar, {8, -8});
        chart.DrawFrame();
        // Bar 0: x 152..208, y 80 (value) .. 200 (origin).
        const int nearValue = 84;
        const int nearOrigin = 196;
        EXPECT_EQ(chart.Pixel(180, inverted ? nearOrigin : nearValue), Blue);
        EXPECT_EQ(chart.Pixel(156, inverted ? nearValue : nearOrigin), Blue);
        EXPECT_EQ(chart.Pixel(156, inverted ? nearOrigin : nearValue), 0xFFFFFFu);
        // A negative pyramid starts at its origin end: apex at the origin.
        EXPECT_EQ(chart.Pixel(236, inverted ? 316 : 204), 0xFFFFFFu);
        EXPECT_EQ(chart.Pixel(260, inverted ? 316 : 204), Blue);
    }
}

TEST(BarSeries, HitTests)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4, -2, 6, 1});
    chart.DrawFrame();
    ASSERT_EQ(bar.BarSize(), 56);
    EXPECT_EQ(bar.Clicked(180, 170), 0);
    EXPECT_EQ(bar.Clicked(152, 140), 0) << "edges included";
    EXPECT_EQ(bar.Clicked(208, 200), 0);
    EXPECT_EQ(bar.Clicked(209, 170), -1);
    EXPECT_EQ(bar.Clicked(180, 139), -1);
    EXPECT_EQ(bar.Clicked(260, 220), 1);
    EXPECT_EQ(bar.Clicked(260, 190), -1);
    EXPECT_EQ(bar.Clicked(340, 120), 2);

    bar.SetBarStyle(bsPyramid);
    EXPECT_EQ(bar.Clicked(180, 145), 0) << "near the apex, in the middle";
    EXPECT_EQ(bar.Clicked(154, 145), -1) << "beside the apex";
    EXPECT_EQ(bar.Clicked(154, 198), 0) << "near the base";
    bar.SetBarStyle(bsEllipse);
    EXPECT_EQ(bar.Clicked(180, 170), 0);
    EXPECT_EQ(bar.Clicked(153, 141), -1) << "outside the ellipse";

    // The hit test uses BarStyle, not the per-point event.
    bar.SetBarStyle(bsRectangle);
    bar.OnGetBarStyle =
        TBarStyleEvent::FromFunction([](TCustomBarSeries*, int, TBarStyle& style) { style = bsEllipse; });
    EXPECT_EQ(bar.Clicked(153, 141), 0);
}

TEST(BarSeries, DrawingOrder)
{
    TSeriesTestChart chart;
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4, -2});
    EXPECT_TRUE(bar.DrawSeriesForward(1)) << "side: inherited";
    bar.SetMultiBar(mbStacked);
    EXPECT_TRUE(bar.DrawSeriesForward(0));
    EXPECT_FALSE(bar.DrawSeriesForward(1));
    bar.SetYOrigin(5);
    EXPECT_FALSE(bar.DrawSeriesForward(0)) << "compared with the origin";
    chart.LeftAxis()->SetInverted(true);
    EXPECT_TRUE(bar.DrawSeriesForward(0));
    bar.SetMultiBar(mbStacked100);
    EXPECT_FALSE(bar.DrawSeriesForward(0));

    THorizBarSeries horiz(nullptr);
    horiz.SetParentChart(&chart);
    AddPoints(horiz, {4, -2});
    EXPECT_FALSE(horiz.DrawSeriesForward(0)) << "side: never forward";
    horiz.SetMultiBar(mbSideAll);
    EXPECT_FALSE(horiz.DrawSeriesForward(0));
    horiz.SetMultiBar(mbStacked);
    horiz.SetYOrigin(5);
    EXPECT_TRUE(horiz.DrawSeriesForward(0)) << "compared with 0, not the origin";
    EXPECT_FALSE(horiz.DrawSeriesForward(1));
}

TEST(BarSeries, MarksTakeRoomAboveAndBelow)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4, -2});
    chart.DrawFrame();
    chart.OpenCanvas();
    const int length = bar.CalcMarkLength(0);
    EXPECT_EQ(length, chart.Canvas()->GetFontHeight() + 20 + 2 * bar.Marks()->Pen()->Width());
    int top = 0;
    int bottom = 0;
    bar.CalcVerticalMargins(top, bottom);
    EXPECT_EQ(top, length + 1);
    EXPECT_EQ(bottom, length + 1) << "a value below the origin makes room below";
    bar.Marks()->SetVisible(false);
    top = bottom = 0;
    bar.CalcVerticalMargins(top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 0);
}

TEST(BarSeries, RelativeGradientColour)
{
    TSeriesTestChart chart;
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {5, 5});
    bar.SetBarStyle(bsRectGradient);
    bar.Gradient()->SetRelative(true);
    bar.Gradient()->SetStartColor(0x000000);
    bar.SetUseYOrigin(false);
    chart.OpenCanvas();
    bar.DrawValue(0);
    // Equal extremes: the factor is 1, the bar colour itself.
    EXPECT_EQ(bar.Gradient()->EndColor(), Blue);

    bar.YValues()->SetValue(1, 15);
    bar.SetUseYOrigin(true);
    bar.DrawValue(0);
    // (5 - 0) / (15 - 0) of the way from black to blue: 255 / 3 = 85.
    EXPECT_EQ(bar.Gradient()->EndColor(), 0x550000);
}

TEST(BarSeries, DepthPercentNarrowsTheBarIn3D)
{
    TSeriesTestChart chart(true);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4});
    chart.DrawFrame();
    const int full = bar.EndZ() - bar.StartZ();
    bar.SetDepthPercent(50);
    chart.DrawFrame();
    const int d = static_cast<int>(std::nearbyint(full * 50 * 0.005));
    EXPECT_EQ(bar.EndZ() - bar.StartZ(), full - 2 * d);
}

TEST(BarSeries, SameClassBarsShareOneDepthPlane)
{
    TSeriesTestChart chart(true);
    TBarSeries a(nullptr);
    TBarSeries b(nullptr);
    THorizBarSeries other(nullptr);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    AddPoints(a, {1});
    AddPoints(b, {2});
    chart.DrawFrame();
    EXPECT_EQ(a.GetZOrder(), b.GetZOrder());
    b.SetMultiBar(mbNone);
    chart.DrawFrame();
    EXPECT_NE(a.GetZOrder(), b.GetZOrder());
}

TEST(HorizBarSeries, BoundsAndPositions)
{
    TSeriesTestChart chart;
    // X values -10..10 over 100..500: 20 pixels a unit, 0 at 300; Y -1..4
    // over 350..50: 60 pixels a unit, 0 at 290.
    chart.BottomAxis()->SetMinMax(-10, 10);
    chart.LeftAxis()->SetMinMax(-1, 4);
    THorizBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4, -2});
    chart.DrawFrame();
    // 300 div 3 = 100 per position, 70.
    ASSERT_EQ(bar.BarSize(), 70);
    bar.CalcBarBounds(0);
    EXPECT_EQ(bar.BarBounds(), (TRect{300, 290 - 35, 380, 290 - 35 + 70 - 1}));
    bar.BarPen()->SetVisible(false);
    bar.CalcBarBounds(0);
    EXPECT_EQ(bar.BarBounds(), (TRect{300, 255, 381, 325})) << "grows at its value end";
    bar.CalcBarBounds(1);
    EXPECT_EQ(bar.BarBounds(), (TRect{301, 195, 259, 265})) << "a bar running left grows at both ends";

    EXPECT_EQ(bar.Clicked(340, 290), 0);
    EXPECT_EQ(bar.Clicked(280, 230), 1);
    EXPECT_EQ(bar.Clicked(280, 290), -1);
    int x = 0;
    int y = 0;
    bar.CalcSelectionPos(0, x, y);
    EXPECT_EQ(y, 255 + 35);
}

TEST(HorizBarSeries, PixelsIn2D)
{
    TSeriesTestChart chart;
    chart.BottomAxis()->SetMinMax(-10, 10);
    chart.LeftAxis()->SetMinMax(-1, 4);
    THorizBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    bar.Marks()->SetVisible(false);
    AddPoints(bar, {4});
    chart.DrawFrame();
    EXPECT_EQ(chart.Pixel(340, 290), Blue);
    EXPECT_EQ(chart.Pixel(300, 290), 0u);
    EXPECT_EQ(chart.Pixel(390, 280), 0xFFFFFFu);
}

}  // namespace

namespace {

// The main road: a 3D chart of blue bars shows the front face in the bar
// colour and the side faces darker.
TEST(BarSeries, CubesIn3D)
{
    TSeriesTestChart chart(true);
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    bar.Marks()->SetVisible(false);
    AddPoints(bar, {6, 4, -3, 2});
    chart.DrawFrame();
    TCanvas3D* canvas = chart.Canvas();
    const int z = bar.StartZ();
    const TPoint front = canvas->Calculate3DPosition(180, 150, z);
    EXPECT_EQ(chart.Pixel(front.x, front.y), Blue);
    const TPoint negative = canvas->Calculate3DPosition(260 + 80, 215, z);
    EXPECT_EQ(chart.Pixel(negative.x, negative.y), Blue);
    // Between the bars, in front: the back of the chart.
    const TPoint gap = canvas->Calculate3DPosition(220, 190, z);
    EXPECT_NE(chart.Pixel(gap.x, gap.y), Blue);
    // The top face of the first bar, half way back, is a darker blue.
    const TPoint top = canvas->Calculate3DPosition(180, 110, (bar.StartZ() + bar.EndZ()) / 2);
    const COLORREF shade = chart.Pixel(top.x, top.y);
    EXPECT_NE(shade, Blue);
    EXPECT_EQ(shade & 0xFFFF, 0u) << std::hex << shade;
    EXPECT_GT(shade >> 16, 0u);
}

}  // namespace

namespace {

// Marks sit beyond the value end: above a rising bar, below a falling one,
// right of a horizontal bar running right and left of one running left.
TEST(BarSeries, MarksBeyondTheValueEnd)
{
    TSeriesTestChart chart;
    FixAxes(chart);
    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    AddPoints(bar, {4, -4});
    chart.DrawFrame();
    TSeriesMarkPosition* up = bar.Marks()->Positions().Get(0);
    TSeriesMarkPosition* down = bar.Marks()->Positions().Get(1);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_LT(up->LeftTop.y + up->Height, 140) << "above the top of the bar";
    EXPECT_GT(down->LeftTop.y, 260) << "below the end of the bar";
    EXPECT_LT(up->LeftTop.x, 180);
    EXPECT_GT(up->LeftTop.x + up->Width, 180) << "centred on the bar";

    TSeriesTestChart horizChart;
    horizChart.BottomAxis()->SetMinMax(-10, 10);
    horizChart.LeftAxis()->SetMinMax(-1, 4);
    THorizBarSeries horiz(nullptr);
    horiz.SetParentChart(&horizChart);
    AddPoints(horiz, {4, -4});
    horizChart.DrawFrame();
    TSeriesMarkPosition* right = horiz.Marks()->Positions().Get(0);
    TSeriesMarkPosition* left = horiz.Marks()->Positions().Get(1);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_GT(right->LeftTop.x, 380) << "right of the bar's end";
    EXPECT_LT(left->LeftTop.x + left->Width, 220) << "left of the bar's end";
}

}  // namespace
