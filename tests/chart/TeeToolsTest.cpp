// The grid band tool: bands between the left axis' ticks in alternating
// colours, the leading and trailing partial bands, the exact band edges with
// two and three ticks on either kind of axis, a clear band keeping the
// alternation, an inactive tool, a hidden grid, the back wall's colour for
// clNone, the hook moved and removed, and the tool read from a form text.
#include <gtest/gtest.h>

#include <memory>

#include "chart/Chart.h"
#include "chart/TeeTools.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "tests/chart/ChartTest.h"

namespace {

class TToolsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TeeToolsInit(); }
    void TearDown() override { TeeToolsShutdown(); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TToolsEnvironment);

constexpr TColor kBand1 = 15329769;  // 0xE9E9E9

class GridBandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.LeftAxis()->Grid()->SetVisible(false);
        chart.BottomAxis()->Grid()->SetVisible(false);
        series.SetParentChart(&chart);
        series.AddXY(0, 0);
        series.AddXY(100, 100);
        chart.LeftAxis()->SetMinMax(0, 100);
        tool = new TGridBandTool(nullptr);
        tool->Band1()->SetColor(kBand1);
        tool->SetAxis(chart.LeftAxis());
    }
    void TearDown() override { delete tool; }
    // The chart drawn with Band2 yellow and the tool's axis labelled every
    // `increment`.
    std::unique_ptr<TBitmap> DrawEvery(double increment)
    {
        tool->Band2()->SetColor(clYellow);
        tool->Axis()->SetDesiredIncrement(increment);
        return DrawChart(chart);
    }
    // The colour in the middle of the chart rectangle, halfway between two
    // neighbouring ticks (index t and t + 1).
    COLORREF Between(TBitmap& bitmap, int t)
    {
        const auto& ticks = chart.LeftAxis()->TickPositions();
        const int x = (chart.ChartArea.left + chart.ChartArea.right) / 2 + 13;
        return Pixel(bitmap, x, (ticks[static_cast<std::size_t>(t)] + ticks[static_cast<std::size_t>(t) + 1]) / 2);
    }

    TChart chart{nullptr};
    TBoxSeries series;
    TGridBandTool* tool = nullptr;
};

TEST_F(GridBandTest, Defaults)
{
    EXPECT_EQ(TGridBandTool::ClassDescription(), "Grid Band");
    EXPECT_EQ(TGridBandTool::ClassLongDescription(),
              "Grid Band tool, use it to display a coloured rectangles (bands) at the grid lines of the specified "
              "axis and position.");
    EXPECT_EQ(tool->Band2()->Color(), clWhite);
    EXPECT_EQ(tool->Band1()->BackColor(), clNone);
    EXPECT_EQ(tool->Band1()->Transparency(), 0);
    EXPECT_EQ(tool->ParentChart(), &chart);
    EXPECT_TRUE(chart.LeftAxis()->OnDrawGrids.Assigned());
    EXPECT_NE(TeeToolTypes().IndexOf(TGridBandTool::StaticClass()), -1);
}

TEST_F(GridBandTest, BandsAlternateBetweenTicksEvenWithAHiddenGrid)
{
    tool->Band2()->SetColor(clYellow);
    auto bitmap = DrawChart(chart);
    const auto& ticks = chart.LeftAxis()->TickPositions();
    ASSERT_GE(ticks.size(), 4u);
    // The ticks run from the bottom up: the first band (from the first tick)
    // is Band2, Band1 taking the leading partial band.
    for (std::size_t t = 0; t + 1 < ticks.size(); ++t) {
        EXPECT_EQ(Between(*bitmap, static_cast<int>(t)), static_cast<COLORREF>(t % 2 == 0 ? clYellow : kBand1)) << t;
    }
}

TEST_F(GridBandTest, ClearBandKeepsTheAlternation)
{
    tool->Band2()->SetColor(clYellow);
    auto painted = DrawChart(chart);
    tool->Band2()->SetStyle(bsClear);
    auto bitmap = DrawChart(chart);
    EXPECT_EQ(Between(*bitmap, 1), static_cast<COLORREF>(kBand1));
    EXPECT_NE(Between(*bitmap, 0), static_cast<COLORREF>(clYellow));
    EXPECT_NE(Between(*bitmap, 0), static_cast<COLORREF>(kBand1));
}

// Two ticks (60 and 0 on 0 .. 100): only the leading band, from the axis
// start to the first tick; nothing between the ticks, no trailing band. The
// band's edges: the null pen leaves out the last row and column.
TEST_F(GridBandTest, TwoTicksOnAVerticalAxisPaintOnlyTheLeadingBand)
{
    auto bitmap = DrawEvery(60);
    TChartAxis* axis = chart.LeftAxis();
    const auto& ticks = axis->TickPositions();
    ASSERT_EQ(ticks.size(), 2u);
    ASSERT_EQ(ticks[1], axis->CalcPosValue(0));
    ASSERT_EQ(ticks[0], axis->CalcPosValue(60));
    const TRect& area = chart.ChartArea;
    const int x = (area.left + area.right) / 2;
    const int y = (axis->StartPixel() + ticks[0]) / 2;
    const auto band1 = static_cast<COLORREF>(kBand1);
    EXPECT_EQ(Pixel(*bitmap, x, axis->StartPixel() + 1), band1);
    EXPECT_EQ(Pixel(*bitmap, x, ticks[0] - 1), band1);
    EXPECT_NE(Pixel(*bitmap, x, ticks[0]), band1);
    EXPECT_EQ(Pixel(*bitmap, area.left + 1, y), band1);
    EXPECT_EQ(Pixel(*bitmap, area.right - 1, y), band1);
    EXPECT_NE(Pixel(*bitmap, area.right, y), band1);
    for (int row = ticks[0]; row < ticks[1]; ++row) {
        const COLORREF c = Pixel(*bitmap, x, row);
        EXPECT_TRUE(c != band1 && c != static_cast<COLORREF>(clYellow)) << row;
    }
}

// The same on the bottom axis: the leading band runs from the axis end back
// to the first tick, across the chart rectangle from its top + 1.
TEST_F(GridBandTest, TwoTicksOnAHorizontalAxisPaintOnlyTheLeadingBand)
{
    tool->SetAxis(chart.BottomAxis());
    chart.BottomAxis()->SetMinMax(0, 100);
    auto bitmap = DrawEvery(60);
    TChartAxis* axis = chart.BottomAxis();
    const auto& ticks = axis->TickPositions();
    ASSERT_EQ(ticks.size(), 2u);
    ASSERT_EQ(ticks[0], axis->CalcPosValue(60));
    ASSERT_EQ(ticks[1], axis->CalcPosValue(0));
    const TRect& area = chart.ChartArea;
    const int x = (ticks[0] + axis->EndPixel()) / 2;
    const int y = (area.top + area.bottom) / 2;
    const auto band1 = static_cast<COLORREF>(kBand1);
    EXPECT_EQ(Pixel(*bitmap, ticks[0], y), band1);
    EXPECT_NE(Pixel(*bitmap, ticks[0] - 1, y), band1);
    EXPECT_EQ(Pixel(*bitmap, axis->EndPixel() - 2, y), band1);
    EXPECT_NE(Pixel(*bitmap, axis->EndPixel() - 1, y), band1);
    EXPECT_EQ(Pixel(*bitmap, x, area.top + 1), band1);
    EXPECT_EQ(Pixel(*bitmap, x, area.bottom - 2), band1);
    EXPECT_NE(Pixel(*bitmap, x, area.bottom - 1), band1);
    for (int column = ticks[1] + 1; column < ticks[0]; ++column) {
        const COLORREF c = Pixel(*bitmap, column, y);
        EXPECT_TRUE(c != band1 && c != static_cast<COLORREF>(clYellow)) << column;
    }
}

// Three ticks (100, 50, 0): the leading band is empty (the first tick is the
// axis start), then Band2 and Band1 between the ticks, each from its upper
// tick's row to the row above the next.
TEST_F(GridBandTest, ThreeTicksPaintEveryBandBetweenThem)
{
    auto bitmap = DrawEvery(50);
    TChartAxis* axis = chart.LeftAxis();
    const auto& ticks = axis->TickPositions();
    ASSERT_EQ(ticks.size(), 3u);
    ASSERT_EQ(ticks[0], axis->StartPixel());
    const int x = (chart.ChartArea.left + chart.ChartArea.right) / 2;
    EXPECT_EQ(Pixel(*bitmap, x, ticks[0]), static_cast<COLORREF>(clYellow));
    EXPECT_EQ(Pixel(*bitmap, x, ticks[1] - 1), static_cast<COLORREF>(clYellow));
    EXPECT_EQ(Pixel(*bitmap, x, ticks[1]), static_cast<COLORREF>(kBand1));
    EXPECT_EQ(Pixel(*bitmap, x, ticks[2] - 1), static_cast<COLORREF>(kBand1));
}

TEST_F(GridBandTest, InactiveToolPaintsNothingButKeepsTheHook)
{
    tool->SetActive(false);
    auto bitmap = DrawChart(chart);
    EXPECT_NE(Between(*bitmap, 1), static_cast<COLORREF>(kBand1));
    EXPECT_TRUE(chart.LeftAxis()->OnDrawGrids.Assigned());
}

TEST_F(GridBandTest, HatchBackIsTheBackWallColour)
{
    chart.BackWall()->SetColor(clAqua);
    EXPECT_EQ(tool->BandBackColor(tool->Band1()), clAqua);
    tool->Band1()->SetBackColor(clRed);
    EXPECT_EQ(tool->BandBackColor(tool->Band1()), clRed);
}

TEST_F(GridBandTest, TheHookMovesAndGoes)
{
    tool->SetAxis(chart.BottomAxis());
    EXPECT_FALSE(chart.LeftAxis()->OnDrawGrids.Assigned());
    EXPECT_TRUE(chart.BottomAxis()->OnDrawGrids.Assigned());
    delete tool;
    tool = nullptr;
    EXPECT_FALSE(chart.BottomAxis()->OnDrawGrids.Assigned());
}

TEST_F(GridBandTest, TransparentBandsAndThreeD)
{
    tool->Band1()->SetTransparency(50);
    chart.SetView3D(true);
    auto bitmap = DrawChart(chart);
    (void)bitmap;
    chart.SetView3D(false);
    bitmap = DrawChart(chart);
    // Half of the light grey over the panel's colour (the back wall is
    // transparent).
    const COLORREF c = Between(*bitmap, 1);
    const COLORREF back = static_cast<COLORREF>(ColorToRGB(chart.Color()));
    EXPECT_EQ(c & 0xFF, ((back & 0xFF) + 0xE9) / 2);
}

// A performance chart of the main window: 3D, palette 6, a visible legend,
// a title and a left-axis title, bands along the left axis.
TEST(GridBandForm, PerformanceChartPaintsHeadless)
{
    TChart chart(nullptr);
    ReadChartText(chart, "  Title.Text.Strings = (\n    'Equity Curve')\n"
                         "  LeftAxis.Title.Caption = 'Profit'\n"
                         "  ColorPaletteIndex = 6\n"
                         "  object ChartTool1: TGridBandTool\n"
                         "    Band1.Color = 15329769\n"
                         "    Band2.Color = clWhite\n"
                         "    AxisID = 2\n"
                         "  end\n");
    TBoxSeries series;
    series.SetTitle("Equity");
    series.SetParentChart(&chart);
    for (int t = 0; t < 12; ++t) {
        series.AddXY(t, 100 + t * t);
    }
    auto bitmap = DrawChart(chart);
    // For a look by eye.
    EXPECT_TRUE(SavePngFile(bitmap->Handle(), "performance_chart.png"));
    // The bands, the series' palette colour and the title's blue show.
    bool band = false;
    bool point = false;
    bool title = false;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const COLORREF c = Pixel(*bitmap, x, y);
            band |= c == static_cast<COLORREF>(kBand1);
            point |= c == static_cast<COLORREF>(0x00A5FF);
            title |= c == static_cast<COLORREF>(clBlue);
        }
    }
    EXPECT_TRUE(band);
    EXPECT_TRUE(point);
    EXPECT_TRUE(title);
    EXPECT_TRUE(chart.Legend()->ShouldDraw());
    EXPECT_EQ(chart.Legend()->ResolvedStyle(), lsValues);
}

TEST(GridBandForm, ReadWithItsChart)
{
    TChart chart(nullptr);
    ReadChartText(chart, "  object ChartTool1: TGridBandTool\n"
                         "    Band1.Color = 15329769\n"
                         "    AxisID = 2\n"
                         "  end\n");
    ASSERT_EQ(chart.Tools().Count(), 1);
    auto* tool = dynamic_cast<TGridBandTool*>(chart.Tools().Items(0));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Axis(), chart.LeftAxis());
    EXPECT_EQ(tool->Band1()->Color(), kBand1);
    EXPECT_EQ(tool->Band2()->Color(), clWhite);

    // Written inside the chart with its axis as "AxisID", and read back.
    const std::string text = WriteChartText(chart);
    EXPECT_NE(text.find("object ChartTool1: TGridBandTool"), std::string::npos) << text;
    EXPECT_NE(text.find("AxisID = 2"), std::string::npos) << text;
    TChart copy(nullptr);
    const std::string body = text.substr(text.find('\n') + 1, text.rfind("end") - text.find('\n') - 1);
    ReadChartText(copy, body);
    ASSERT_EQ(copy.Tools().Count(), 1);
    EXPECT_EQ(dynamic_cast<TGridBandTool*>(copy.Tools().Items(0))->Axis(), copy.LeftAxis());
}

}  // namespace
