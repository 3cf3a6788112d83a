// Mark and legend texts of a series in every style, and the drawing frame:
// the order points are drawn in and the tools told around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/engine/TeEngine.h"

namespace {

// A series that records the points it is asked to draw.
class TDrawLogSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    // Records the index of each point the engine asks this series to draw, so Drawn holds the
    // exact drawing order.
    void DrawValue(int index) override { Drawn.push_back(index); }
    // Exposes SetVisibleIndexes so a test can choose the first and last visible point; Show(-1,
    // -1) is used later to leave no point visible.
    void Show(int first, int last) { SetVisibleIndexes(first, last); }
    std::vector<int> Drawn;
};

class TTextChart : public TCustomAxisPanel {
public:
    // The panel has no owner; the bottom and top axes are marked horizontal, and the draw-order
    // test depends on inverting the bottom one to reverse the order.
    TTextChart() : TCustomAxisPanel(nullptr)
    {
        AxesList().Bottom()->SetHorizontal(true);
        AxesList().Top()->SetHorizontal(true);
    }
};

class TEventTool : public TTeeCustomToolSeries {
public:
    using TTeeCustomToolSeries::TTeeCustomToolSeries;
    // Appends each series event the tool hears, so tests can compare the whole sequence.
    void SeriesEvent(TChartToolEvent event) override { Events.push_back(event); }
    std::vector<TChartToolEvent> Events;
};

class SeriesTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is started before the series is made, and TearDown releases the series before
        // TeEngineShutdown, the reverse order.
        TeEngineInit();
        series = std::make_unique<TChartSeries>(nullptr);
        series->SetName("Equity");
        // Three points: 10 labelled "Jan", -30 with no label, and 60 labelled "Mar"; their
        // magnitudes sum to 10 + 30 + 60 = 100, which is the total the percent styles use.
        series->Add(10, "Jan");
        series->Add(-30);
        series->Add(60, "Mar");
    }
    void TearDown() override
    {
        series.reset();
        TeEngineShutdown();
    }
    std::unique_ptr<TChartSeries> series;
};

}  // namespace

TEST_F(SeriesTextTest, MarkTextsInEveryStyle)
{
    struct TCase {
        TSeriesMarksStyle style;
        int index;
        bool multiLine;
        const char* text;
    };
    // Percents use magnitudes, so -30 gives "30 %"; smsLabel falls back to the value when a point
    // has no label; multiLine swaps the space for "\r"; X values default to the point index;
    // smsPercentRelative divides by the first value, so 60 / 10 gives "600 %".
    const TCase cases[] = {
        {smsValue, 1, false, "-30"},
        {smsPercent, 0, false, "10 %"},
        {smsPercent, 1, false, "30 %"},
        {smsLabel, 0, false, "Jan"},
        {smsLabel, 1, false, "-30"},
        {smsLabelPercent, 2, false, "Mar 60 %"},
        {smsLabelValue, 1, false, "-30 -30"},
        {smsLabelValue, 2, true, "Mar\r60"},
        {smsPercentTotal, 0, false, "10 % of 100"},
        {smsPercentTotal, 0, true, "10 %\rof 100"},
        {smsLabelPercentTotal, 2, false, "Mar 60 % of 100"},
        {smsXValue, 2, false, "2"},
        {smsXY, 1, false, "1 -30"},
        {smsSeriesTitle, 0, false, "Equity"},
        {smsPointIndex, 2, false, "2"},
        {smsPercentRelative, 0, false, "100 %"},
        {smsPercentRelative, 2, false, "600 %"},
    };
    for (const TCase& c : cases) {
        // The style and index are streamed so a failing case can be identified.
        EXPECT_EQ(series->GetMarkText(c.index, c.style, c.multiLine), c.text) << c.style << " " << c.index;
    }
    // Once a title is set it replaces the name in smsSeriesTitle texts.
    series->SetTitle("Equity Curve");
    EXPECT_EQ(series->GetMarkText(0, smsSeriesTitle, false), "Equity Curve");
}

TEST_F(SeriesTextTest, MarkTextEdgesAndTheTextEvent)
{
    TChartSeries zeros(nullptr);
    zeros.Add(0);
    zeros.Add(0);
    // Two zero values have a zero total, yet MarkPercent still reports "100 %", while the relative
    // percent of a zero first value comes out as "0 %".
    EXPECT_EQ(zeros.MarkPercent(1, false), "100 %");
    EXPECT_EQ(zeros.GetMarkText(1, smsPercentRelative, false), "0 %");

    // The handler receives the finished text by reference and may change it; here it appends "#"
    // and the index, so "-30" becomes "-30#1".
    series->OnGetMarkText = TDelegate<void(TChartSeries*, int, AnsiString&)>::FromFunction(
        [](TChartSeries*, int index, AnsiString& text) { text += "#" + std::to_string(index); });
    EXPECT_EQ(series->GetMarkText(1, smsValue, false), "-30#1");
    // SetMarkText stores its text as the point's X label.
    series->SetMarkText(1, "Feb");
    EXPECT_EQ(series->GetXLabel(1), "Feb");
}

TEST_F(SeriesTextTest, LegendTextsInEveryStyle)
{
    struct TCase {
        TLegendTextStyle style;
        int index;
        std::string text;
    };
    // TeeColumnSeparator splits a legend string into columns.
    const std::string c(1, TeeColumnSeparator);
    // Unlike mark texts, ltsPlain gives "" for the unlabelled point, and ltsLeftValue then gives
    // only "-30" with no separator; the legend percent keeps the sign, "-30 %", where the mark
    // percent showed "30 %".
    const TCase cases[] = {
        {ltsPlain, 0, "Jan"},
        {ltsPlain, 1, ""},
        {ltsLeftValue, 0, "10" + c + "Jan"},
        {ltsLeftValue, 1, "-30"},
        {ltsRightValue, 0, "Jan" + c + "10"},
        {ltsLeftPercent, 2, "60 %" + c + "Mar"},
        {ltsRightPercent, 2, "Mar" + c + "60 %"},
        {ltsPercent, 1, "-30 %"},
        {ltsValue, 2, "60"},
        {ltsXValue, 2, "2"},
        {ltsXAndValue, 1, "1" + c + "-30"},
        {ltsXAndPercent, 0, "0" + c + "10 %"},
    };
    for (const TCase& t : cases) {
        EXPECT_EQ(series->LegendString(t.index, t.style), t.text) << t.style << " " << t.index;
    }
    // One legend item per point, with legend index 2 mapping straight to value index 2.
    EXPECT_EQ(series->CountLegendItems(), 3);
    EXPECT_EQ(series->LegendToValueIndex(2), 2);
}

TEST_F(SeriesTextTest, PointsAreDrawnInTheVisibleRangeAndAxisOrder)
{
    TTextChart chart;
    TDrawLogSeries drawn(nullptr);
    drawn.SetParentChart(&chart);
    for (int t = 0; t < 5; ++t) {
        drawn.Add(t);
    }
    // Of the five points 0 to 4, only 1 to 3 are visible, so only those are drawn.
    drawn.Show(1, 3);
    drawn.DrawAllValues();
    EXPECT_EQ(drawn.Drawn, (std::vector<int>{1, 2, 3}));
    drawn.Drawn.clear();
    // Inverting the bottom axis makes DrawValuesForward false, so the same range is drawn 3, 2, 1.
    chart.AxesList().Bottom()->SetInverted(true);
    EXPECT_FALSE(drawn.DrawValuesForward());
    drawn.DrawAllValues();
    EXPECT_EQ(drawn.Drawn, (std::vector<int>{3, 2, 1}));
    drawn.Drawn.clear();
    drawn.Show(-1, -1);
    drawn.DrawAllValues();
    EXPECT_TRUE(drawn.Drawn.empty());

    // The tool is put in the chart's tool list and bound to the series, so it is told of the
    // series' drawing.
    auto* tool = new TEventTool(nullptr);
    chart.Tools().Add(tool);
    tool->SetSeries(&drawn);
    int before = 0;
    drawn.BeforeDrawValues = TNotifyEvent::FromFunction([&before](TObject*) { ++before; });
    // DoBeforeDrawValues both calls the BeforeDrawValues handler once and sends
    // cteBeforeDrawSeries; DoAfterDrawValues sends cteAfterDrawSeries.
    drawn.DoBeforeDrawValues();
    drawn.DoAfterDrawValues();
    EXPECT_EQ(tool->Events, (std::vector<TChartToolEvent>{cteBeforeDrawSeries, cteAfterDrawSeries}));
    EXPECT_EQ(before, 1);
    // An inactive tool hears nothing, so the event count stays at 2.
    tool->SetActive(false);
    drawn.DoBeforeDrawValues();
    EXPECT_EQ(tool->Events.size(), 2u);
    // Both links are undone before the stack objects are destroyed.
    tool->SetSeries(nullptr);
    drawn.SetParentChart(nullptr);
}
