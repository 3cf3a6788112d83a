// The series against its chart: visible and page ranges, depth order and
// depth positions, mouse enter and leave, sample values and the data
// sources named in a form stream.
#include <gtest/gtest.h>

#include <vector>

#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"

namespace {

// A chart with bottom, top, left and right axes over a 100-pixel-wide plot
// rectangle that shows X values 0 .. 10.
class TRangeChart : public TCustomAxisPanel {
public:
    TRangeChart() : TCustomAxisPanel(nullptr)
    {
        AxesList().Bottom()->SetHorizontal(true);
        AxesList().Top()->SetHorizontal(true);
        SetChartRect(TRect{0, 0, 100, 100});
        ShowX(0, 10);
    }
    // AdjustMaxMin and InternalCalcPositions run after SetMinMax so that the axis pixel mapping
    // matches the new range before a series asks for its visible indexes.
    void ShowX(double minimum, double maximum)
    {
        TChartAxis* bottom = AxesList().Bottom();
        bottom->SetMinMax(minimum, maximum);
        bottom->AdjustMaxMin();
        bottom->InternalCalcPositions();
    }
};

// A series whose points are hit within 2 pixels of x = 10 * index.
class THitSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    // The y coordinate is ignored and the lowest matching index wins. With two points, at x 0 and
    // 10, both x = 11 and x = 9 hit point 1, while x = 50 hits nothing.
    int Clicked(int x, int) override
    {
        for (int t = 0; t < Count(); ++t) {
            if (std::abs(x - 10 * t) <= 2) {
                return t;
            }
        }
        return -1;
    }
};

class SeriesRangeTest : public ::testing::Test {
protected:
    // The engine is initialised and shut down around every test, so no state crosses between
    // tests.
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }
};

}  // namespace

TEST_F(SeriesRangeTest, VisibleIndexesFollowTheHorizontalAxisRange)
{
    TRangeChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    for (double x : {-3.0, -1.0, 2.0, 5.0, 9.0, 12.0, 15.0}) {
        series.AddXY(x, 1);
    }
    struct TCase {
        const char* name;
        double minimum;
        double maximum;
        bool keepPastRange;
        int first;
        int last;
    };
    // The X values are -3, -1, 2, 5, 9, 12, 15. For 0..10, the first point inside is index 2 (x 2)
    // and the last is index 4 (x 9). Keeping the point past the range adds index 5 (x 12). With
    // 20..30 no point qualifies, giving -1. With -5..15 all seven points qualify.
    const TCase cases[] = {
        {"middle", 0, 10, false, 2, 4},
        {"keeping the point past the range", 0, 10, true, 2, 5},
        {"everything below", 20, 30, false, -1, -1},
        {"last not above the maximum", -5, 15, false, 0, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        chart.ShowX(c.minimum, c.maximum);
        series.SetKeepPointPastRange(c.keepPastRange);
        series.CalcFirstLastVisibleIndex();
        EXPECT_EQ(series.FirstValueIndex(), c.first);
        EXPECT_EQ(series.LastValueIndex(), c.last);
    }
    // The last case, -5..15, leaves all seven points visible.
    EXPECT_EQ(series.VisibleCount(), 7);
    chart.ShowX(20, 30);
    series.CalcFirstLastVisibleIndex();
    EXPECT_EQ(series.VisibleCount(), 0);

    // With VisibleRangeOnly off the axis range is not applied, so indexes 0..6 come back even
    // though the range is 20..30.
    series.SetVisibleRangeOnly(false);
    series.CalcFirstLastVisibleIndex();
    EXPECT_EQ(series.FirstValueIndex(), 0);
    EXPECT_EQ(series.LastValueIndex(), 6);
    series.SetVisibleRangeOnly(true);
    // With X ordering off, the range no longer trims: the last index is 6 even though 20..30 holds
    // no point.
    series.XValues()->SetOrder(loNone);
    series.CalcFirstLastVisibleIndex();
    EXPECT_EQ(series.LastValueIndex(), 6);
    series.SetParentChart(nullptr);
}

TEST_F(SeriesRangeTest, PagesOfPoints)
{
    TRangeChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    int first = 0;
    int last = 0;
    // A series with no points reports -1 for both ends.
    series.CalcFirstLastPage(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    for (int t = 0; t < 10; ++t) {
        series.Add(t);
    }
    // Without a page size, the whole series, 0..9, is one page.
    series.CalcFirstLastPage(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9);
    // With 4 points per page, page 1 is 0..3, page 2 is 4..7, and page 3 holds only the two
    // remaining points, 8..9.
    chart.SetMaxPointsPerPage(4);
    struct TCase {
        int page;
        int first;
        int last;
    };
    // The panel clamps a page past the end to the last one.
    for (const TCase& c : {TCase{1, 0, 3}, TCase{2, 4, 7}, TCase{3, 8, 9}, TCase{7, 8, 9}}) {
        chart.SetPage(c.page);
        series.CalcFirstLastPage(first, last);
        EXPECT_EQ(first, c.first) << c.page;
        EXPECT_EQ(last, c.last) << c.page;
    }
    series.SetParentChart(nullptr);
}

TEST_F(SeriesRangeTest, DepthOrderAndPositions)
{
    TRangeChart chart;
    TChartSeries a(nullptr);
    TChartSeries b(nullptr);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    // A MaxZOrder of -1 before CalcZOrder lets each series take the next depth slot in call order:
    // a gets 0 and b gets 1.
    chart.SetSeriesWidth3D(10);
    chart.SetMaxZOrder(-1);
    a.CalcZOrder();
    b.CalcZOrder();
    EXPECT_EQ(a.GetZOrder(), 0);
    EXPECT_EQ(b.GetZOrder(), 1);
    // b's depth runs from 1 * 10 = 10 to 20, with its middle at 15.
    b.CalcDepthPositions();
    EXPECT_EQ(b.StartZ(), 10);
    EXPECT_EQ(b.EndZ(), 20);
    EXPECT_EQ(b.MiddleZ(), 15);
    // Marks stand in the middle of the series' depth.
    EXPECT_EQ(b.Marks()->ZPosition, 15);
    // A depth of 4 keeps the start at 10, so the end becomes 14 and the middle 12.
    b.SetDepth(4);
    b.CalcDepthPositions();
    EXPECT_EQ(b.EndZ(), 14);
    EXPECT_EQ(b.MiddleZ(), 12);
    EXPECT_EQ(b.Marks()->ZPosition, 12);
    EXPECT_FALSE(a.MoreSameZOrder());
    EXPECT_TRUE(a.FirstInZOrder());

    // Once b shares depth 0 with a, MoreSameZOrder turns true. a comes first in the list, so a is
    // first in that depth and b is not.
    b.SetZOrder(0);
    EXPECT_TRUE(a.MoreSameZOrder());
    EXPECT_TRUE(a.FirstInZOrder());
    EXPECT_FALSE(b.FirstInZOrder());
    // Turning off ApplySeriesZOrder at the chart makes shared depths no longer count.
    chart.ApplySeriesZOrder = false;
    EXPECT_FALSE(a.MoreSameZOrder());
    b.SetZOrder(-1);
    EXPECT_EQ(b.GetZOrder(), 0);

    // In 2D with MaxZOrder 5, a still gets 0. Setting b to 9 and recalculating raises the chart's
    // MaxZOrder to 9.
    chart.SetView3D(false);
    chart.SetMaxZOrder(5);
    a.CalcZOrder();
    EXPECT_EQ(a.GetZOrder(), 0);
    b.SetZOrder(9);
    b.CalcZOrder();
    EXPECT_EQ(chart.MaxZOrder(), 9);
    a.SetParentChart(nullptr);
    b.SetParentChart(nullptr);
}

TEST_F(SeriesRangeTest, MouseEnterAndLeaveAndTheSeriesCursor)
{
    TRangeChart chart;
    THitSeries series(nullptr);
    series.SetParentChart(&chart);
    series.Add(1);
    series.Add(2);
    // Without enter or leave handlers, CheckMouse reports false even over point 1 at x 10.
    EXPECT_FALSE(series.CheckMouse(10, 0));  // nothing to tell
    std::vector<const char*> log;
    series.OnMouseEnter = TNotifyEvent::FromFunction([&log](TObject*) { log.push_back("enter"); });
    series.OnMouseLeave = TNotifyEvent::FromFunction([&log](TObject*) { log.push_back("leave"); });
    series.SetCursor(-21);
    // (11, 0) hits point 1 and fires enter. (9, 0) is still over a point, so no second enter is
    // logged, and the series cursor -21 goes to the chart.
    EXPECT_TRUE(series.CheckMouse(11, 0));
    EXPECT_TRUE(series.CheckMouse(9, 0));
    EXPECT_EQ(chart.ChartCursor(), -21);
    // (50, 0) leaves and logs leave once; (51, 0) is still outside and logs nothing.
    EXPECT_FALSE(series.CheckMouse(50, 0));
    EXPECT_FALSE(series.CheckMouse(51, 0));
    EXPECT_EQ(log, (std::vector<const char*>{"enter", "leave"}));
    // x 1 is within 2 pixels of point 0, so the cursor index is 0.
    chart.SetMousePosition(TPoint{1, 0});
    EXPECT_EQ(series.GetCursorValueIndex(), 0);
    EXPECT_FALSE(series.RaiseClicked());
    series.SetParentChart(nullptr);
}

TEST_F(SeriesRangeTest, SampleValues)
{
    TChartSeries series(nullptr);
    series.Add(99, "old");
    // The filled values replace the old point and its label, so no labels remain, and X runs 0..24
    // over the 25 points.
    series.FillSampleValues();
    EXPECT_EQ(series.Count(), 25);
    EXPECT_EQ(series.XValues()->First(), 0);
    EXPECT_EQ(series.XValues()->Last(), 24);
    EXPECT_EQ(series.Labels().Count(), 0);
    for (int t = 0; t < series.Count(); ++t) {
        EXPECT_GE(series.YValues()->Value(t), 0);
    }
    series.SetSampleValuesCount(3);
    series.FillSampleValues();
    EXPECT_EQ(series.Count(), 3);
    series.FillSampleValues(7);
    EXPECT_EQ(series.Count(), 7);
    // A count of -1 is refused before anything is touched, so the seven points stay.
    try {
        series.FillSampleValues(-1);
        ADD_FAILURE();
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "FillSampleValues NumValues must be > 0");
    }
    EXPECT_EQ(series.Count(), 7);

    const TChartSeries::TRandomBounds bounds = series.RandomBounds(11);
    EXPECT_EQ(bounds.StartX, 0);
    EXPECT_EQ(bounds.StepX, 1);
    EXPECT_EQ(bounds.MinY, 0);
    EXPECT_EQ(bounds.DifY, 1000);
}

TEST_F(SeriesRangeTest, DataSourcesNamedInTheStreamAreFoundWhenLoaded)
{
    TComponent form(nullptr);
    auto* source = new TChartSeries(&form);
    source->SetName("Source");
    auto* linked = new TChartSeries(&form);
    // The pending names are resolved only in Loaded, against the components of the series' owner:
    // "Source" is found and "Missing" is dropped silently.
    linked->SetPendingDataSources({"Source", "Missing"});
    linked->Loaded();
    EXPECT_EQ(linked->GetDataSource(), source);
    EXPECT_EQ(linked->DataSources().Count(), 1);
    source->Add(4);
    // The resolved link is live: one point added to the source shows up in the linked series at
    // once.
    EXPECT_EQ(linked->Count(), 1);
}
