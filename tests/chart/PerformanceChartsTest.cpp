// The program's three performance charts, read from a form text with their
// settings (3D, palette 6, titles, grid bands along the left axis, a bar or
// an area series) and filled through Clear and Add(value, label, blue),
// drawn headless; the pictures are kept as test artefacts.
#include <gtest/gtest.h>

#include <string>

#include "chart/Chart.h"
#include "chart/Series.h"
#include "chart/TeeTools.h"
#include "platform/gdi/PngFile.h"
#include "tests/chart/ChartTest.h"

namespace {

constexpr TColor Blue = 0xFF0000;

std::string ChartText(const char* title, const char* axisTitle, const char* series)
{
    return std::string("  Title.Text.Strings = (\n    '") + title + "')\n" + "  LeftAxis.Title.Caption = '" +
           axisTitle + "'\n" + "  ColorPaletteIndex = 6\n" + series +
           "  object ChartTool1: TGridBandTool\n"
           "    Band1.Color = 15329769\n"
           "    Band2.Color = clWhite\n"
           "    AxisID = 2\n"
           "  end\n";
}

struct TPerformanceChart {
    const char* title;
    const char* axisTitle;
    const char* series;
    const char* picture;
    double sign;
};

class PerformanceCharts : public ::testing::TestWithParam<TPerformanceChart> {
protected:
    void SetUp() override
    {
        TeeToolsInit();
        SeriesInit();
    }
    void TearDown() override
    {
        SeriesShutdown();
        TeeToolsShutdown();
    }
};

TEST_P(PerformanceCharts, FilledThroughClearAndAddShowBlue)
{
    const TPerformanceChart& c = GetParam();
    TChart chart(nullptr);
    ReadChartText(chart, ChartText(c.title, c.axisTitle, c.series));
    ASSERT_EQ(chart.SeriesCount(), 1);
    TChartSeries* series = chart.Series(0);
    EXPECT_TRUE(chart.View3D());
    series->Clear();
    for (int t = 0; t < 12; ++t) {
        series->Add(c.sign * (100 + 25 * ((t * 7) % 5)), "W" + std::to_string(t + 1), Blue);
    }
    auto bitmap = DrawChart(chart, 600, 400);
    EXPECT_TRUE(SavePngFile(bitmap->Handle(), c.picture));
    int blue = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) {
            blue += Pixel(*bitmap, x, y) == static_cast<COLORREF>(Blue) ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 600 * 400 / 20) << "the bars or the area show in blue";
    // The legend (the values of the one series) shows the points' labels.
    EXPECT_TRUE(chart.Legend()->ShouldDraw() || !series->ShowInLegend());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, PerformanceCharts,
    ::testing::Values(
        TPerformanceChart{"Trading Results", "Pips Won (Profit)", "  object resultSeries: TBarSeries\n  end\n",
                          "performance_trading_results.png", 1},
        TPerformanceChart{"Maximum Drawdown", "Drawdown (Pips)", "  object drawdownSeries: TBarSeries\n  end\n",
                          "performance_maximum_drawdown.png", -1},
        TPerformanceChart{"Equity Curve", "Profit",
                          "  object equitySeries: TAreaSeries\n    Marks.Callout.Length = 20\n"
                          "    Marks.Style = smsValue\n    Marks.Visible = False\n    ShowInLegend = False\n"
                          "    DrawArea = True\n    Pointer.InflateMargins = True\n    Pointer.Style = psRectangle\n"
                          "    Pointer.Visible = False\n    XValues.Name = 'X'\n    XValues.Order = loAscending\n"
                          "    YValues.Name = 'Y'\n    YValues.Order = loNone\n  end\n",
                          "performance_equity_curve.png", 1}));

}  // namespace
