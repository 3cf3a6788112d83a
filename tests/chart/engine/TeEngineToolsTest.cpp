// Series, axes and tools lists of a chart, the tool base classes, series
// sources, the "AxisID" stream property and the unit-level series routines.
#include <gtest/gtest.h>

#include <vector>

#include "chart/engine/TeEngine.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace {

// A chart with its six standard axes.
class TToolChart : public TCustomAxisPanel {
public:
    TToolChart() : TCustomAxisPanel(nullptr)
    {
        // Top and bottom are made horizontal, and top and right are moved to the other side of the
        // plot.
        AxesList().Bottom()->SetHorizontal(true);
        AxesList().Top()->SetHorizontal(true);
        AxesList().Top()->SetOtherSide(true);
        AxesList().Right()->SetOtherSide(true);
    }
    void Invalidate() override { ++Invalidated; }
    int Invalidated = 0;
};

// A source that loads two points.
class TPairSource : public TTeeSeriesSource {
public:
    using TTeeSeriesSource::TTeeSeriesSource;
    // Each Load counts itself and adds the values 1 and 2 to the bound series.
    void Load() override
    {
        ++Loads;
        Series()->Add(1);
        Series()->Add(2);
    }
    int Loads = 0;
};

// Records the events a tool hears.
class TLogTool : public TTeeCustomToolSeries {
public:
    using TTeeCustomToolSeries::TTeeCustomToolSeries;
    // Appends each chart event the tool hears, in order.
    void ChartEvent(TChartToolEvent event) override { Events.push_back(event); }
    std::vector<TChartToolEvent> Events;
};

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }
};

}  // namespace

TEST_F(ToolsTest, SeriesListsClearFillAndSwitchTogether)
{
    TToolChart chart;
    TChartSeries a(nullptr);
    TChartSeries b(nullptr);
    // An empty series list counts as all active.
    EXPECT_TRUE(chart.SeriesList().AllActive());
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    // FillSampleValues reaches every series on the chart, giving each five points.
    chart.SeriesList().FillSampleValues(5);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(b.Count(), 5);
    chart.SeriesList().ClearValues();
    EXPECT_EQ(a.Count(), 0);
    b.SetActive(false);
    EXPECT_FALSE(chart.SeriesList().AllActive());
    // SetAllActive(true) switches every series on, including b, which was turned off.
    chart.SeriesList().SetAllActive(true);
    EXPECT_TRUE(b.Active());
    // The series are detached before they go out of scope.
    a.SetParentChart(nullptr);
    b.SetParentChart(nullptr);
}

TEST_F(ToolsTest, AxesListAnswersThePanelsAxesAndSettings)
{
    TToolChart chart;
    TChartAxes& axes = chart.AxesList();
    // The axes are indexed with Bottom at 0 and DepthTop at 5.
    EXPECT_EQ(axes.Bottom(), axes[0]);
    EXPECT_EQ(axes.DepthTop(), axes[5]);
    EXPECT_TRUE(axes.Visible());
    // Hide and SetBehind on the list are read back through the panel's AxisVisible and AxisBehind.
    axes.Hide();
    EXPECT_FALSE(chart.AxisVisible());
    axes.SetBehind(false);
    EXPECT_FALSE(chart.AxisBehind());
    axes.Left()->SetMinMax(1, 2);
    // Reset puts the left axis back to automatic after SetMinMax fixed its range.
    axes.Reset();
    EXPECT_TRUE(axes.Left()->Automatic());
    // An axis constructed with the chart is a custom axis, item 0 of CustomAxes; SetItems copies
    // the model's settings into it, so its tick length goes from 9 to 3.
    auto* custom = new TChartAxis(&chart);
    custom->SetTickLength(9);
    // The model axis belongs to no collection, so it is not part of the chart.
    TChartAxis model(static_cast<TCollection*>(nullptr));
    model.SetTickLength(3);
    chart.CustomAxes().SetItems(0, &model);
    EXPECT_EQ(custom->TickLength(), 3);
    // Clear empties the standard axes and the custom ones alike.
    axes.Clear();
    EXPECT_EQ(axes.Count(), 0);
    EXPECT_EQ(chart.CustomAxes().Count(), 0);
}

TEST_F(ToolsTest, ToolsJoinTheChartAndHearItInOrder)
{
    TToolChart chart;
    auto* first = new TLogTool(nullptr);
    // Adding a tool sets its parent chart.
    chart.Tools().Add(first);
    EXPECT_EQ(first->ParentChart(), &chart);
    // Adding by class creates a tool of that class and returns it, already joined to the chart.
    TTeeCustomTool* second = chart.Tools().Add(TLogTool::StaticClass());
    EXPECT_EQ(chart.Tools().Count(), 2);
    EXPECT_EQ(second->ParentChart(), &chart);
    // Deactivating the list deactivates each tool in it.
    chart.Tools().SetActive(false);
    EXPECT_FALSE(first->Active());
    EXPECT_EQ(TTeeCustomToolSeries::ClassEditorClass(), "TSeriesToolEditor");
    EXPECT_EQ(TTeeCustomToolAxis::ClassEditorClass(), "TAxisToolEditor");

    // Clearing a tool's parent chart takes it out of the list; deleting the other tool removes it
    // too, leaving the count at 0.
    first->SetParentChart(nullptr);
    EXPECT_EQ(chart.Tools().Count(), 1);
    delete first;
    delete second;
    EXPECT_EQ(chart.Tools().Count(), 0);
}

TEST_F(ToolsTest, SeriesToolsFollowTheirSeriesOrTheAxesInUse)
{
    TToolChart chart;
    auto* tool = new TLogTool(nullptr);
    chart.Tools().Add(tool);
    // With no series on the chart, the tool reports the bottom and left axes.
    EXPECT_EQ(tool->GetHorizAxis(), chart.AxesList().Bottom());
    EXPECT_EQ(tool->GetVertAxis(), chart.AxesList().Left());
    {
        TChartSeries series(nullptr);
        series.SetParentChart(&chart);
        series.SetHorizAxis(aTopAxis);
        series.SetVertAxis(aRightAxis);
        // Once a series uses the top and right axes, the tool reports those, even before SetSeries
        // binds it.
        EXPECT_EQ(tool->GetHorizAxis(), chart.AxesList().Top());
        EXPECT_EQ(tool->GetVertAxis(), chart.AxesList().Right());
        tool->SetSeries(&series);
        EXPECT_EQ(tool->Series(), &series);
        series.SetParentChart(nullptr);
    }
    // Removing the series from the chart cleared the tool's Series link.
    EXPECT_EQ(tool->Series(), nullptr);
}

TEST_F(ToolsTest, AxisToolsStreamTheirAxisByIndex)
{
    TToolChart chart;
    auto* tool = new TTeeCustomToolAxis(nullptr);
    // Setting an axis joins the tool to that axis's chart and adds it to the chart's tools.
    tool->SetAxis(chart.AxesList().Left());
    EXPECT_EQ(tool->ParentChart(), &chart);
    EXPECT_EQ(chart.Tools().Count(), 1);

    TMemoryStream stream;
    {
        // Two "AxisID" properties: 2, which names the left axis, and 7, which lies past the six
        // axes.
        TWriter writer(stream);
        writer.WriteStr("AxisID");
        writer.WriteInteger(2);
        writer.WriteStr("AxisID");
        writer.WriteInteger(7);
    }
    stream.SetPosition(0);
    TReader reader(stream);
    // Starting from Bottom makes the effect of the read visible.
    tool->SetAxis(chart.AxesList().Bottom());
    reader.ReadProperty(tool);
    EXPECT_EQ(tool->Axis(), chart.AxesList().Left());
    // An index with no axis raises EReadError and leaves the axis as it was.
    EXPECT_THROW(reader.ReadProperty(tool), EReadError);
    EXPECT_EQ(tool->Axis(), chart.AxesList().Left());
}

TEST_F(ToolsTest, SeriesSourcesLoadAndClearTheirSeries)
{
    TToolChart chart;
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    TPairSource source(nullptr);
    source.SetSeries(&series);
    // Binding the source also makes it the series' data source.
    EXPECT_EQ(series.GetDataSource(), &source);
    // Open calls Load once; Close then empties the series.
    source.Open();
    EXPECT_EQ(source.Loads, 1);
    EXPECT_EQ(series.Count(), 2);
    source.Close();
    EXPECT_EQ(series.Count(), 0);
    // With KeepData set, Close leaves the two loaded points in place.
    source.SetKeepData(true);
    source.Open();
    source.Close();
    EXPECT_EQ(series.Count(), 2);
    // HasSeries is true because the series' data source is of the given class.
    EXPECT_TRUE(TTeeSeriesSource::HasSeries(TPairSource::StaticClass(), &series));
    source.SetSeries(nullptr);
    EXPECT_EQ(series.GetDataSource(), nullptr);
    series.SetParentChart(nullptr);
}

TEST_F(ToolsTest, SeriesNamesAndEditorLists)
{
    TToolChart chart;
    TChartSeries a(nullptr);
    TChartSeries b(nullptr);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    // An unnamed series is named from its 1-based position in the list, so b is "Series2".
    EXPECT_EQ(SeriesNameOrIndex(&b), "Series2");
    b.SetName("Profit");
    EXPECT_EQ(SeriesTitleOrName(&b), "Profit");
    // SeriesTitleOrName prefers the title and shows the column separator as a space.
    b.SetTitle(std::string("Pips") + TeeColumnSeparator + "Won");
    EXPECT_EQ(SeriesTitleOrName(&b), "Pips Won");
    // FillSeriesItems skips series hidden from the editor and stores each title alongside its
    // series object.
    a.SetShowInEditor(false);
    TStringList items;
    FillSeriesItems(&items, chart.SeriesList());
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items[0], "Pips Won");
    EXPECT_EQ(items.Objects(0), &b);
    a.SetParentChart(nullptr);
    b.SetParentChart(nullptr);
}
