// The program's three performance charts, read from the test form file
// PerformanceCharts.dfm with their settings (3D, palette 6, titles, grid
// bands along the left axis, a bar or an area series) and filled through
// Clear and Add(value, label, blue), drawn headless; the pictures are kept
// as test artefacts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ChartTestPaths.h"
#include "chart/Chart.h"
#include "chart/Series.h"
#include "chart/TeeTools.h"
#include "platform/gdi/PngFile.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/PerformanceChartsFile.h"

namespace {

struct TPerformanceChart {
    const char* chart;
    const char* title;
    const char* picture;
    double sign;
    // The hash of the crowded picture (600 points), taken before the drawing
    // was made fast: the faster frames must not change one pixel. Taken again
    // when polygons came to sample each pixel at its own coordinates (the
    // slanted corners of the 3D bars' faces).
    const char* crowded;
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
    const std::string text = PerformanceChartText(MG_PERFORMANCE_CHARTS, c.chart);
    ASSERT_FALSE(text.empty()) << MG_PERFORMANCE_CHARTS;
    ReadChartText(chart, text);
    ASSERT_EQ(chart.SeriesCount(), 1);
    ASSERT_EQ(chart.Title()->Text()->Count(), 1);
    EXPECT_EQ(chart.Title()->Text()->Strings(0), c.title);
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

TEST_P(PerformanceCharts, CrowdedKeepTheirPicture)
{
    const TPerformanceChart& c = GetParam();
    TChart chart(nullptr);
    ReadChartText(chart, PerformanceChartText(MG_PERFORMANCE_CHARTS, c.chart));
    ASSERT_EQ(chart.SeriesCount(), 1);
    TChartSeries* series = chart.Series(0);
    series->Clear();
    unsigned seed = 77;
    double v = 500;
    for (int t = 0; t < 600; ++t) {
        seed = seed * 1103515245u + 12345u;
        v += static_cast<double>((seed >> 16) % 201) - 100.0;
        series->Add(c.sign * v, "D" + std::to_string(t % 31 + 1), Blue);
    }
    auto bitmap = DrawChart(chart, 600, 400);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) {
            hash = (hash ^ Pixel(*bitmap, x, y)) * 0x100000001b3ull;
        }
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    EXPECT_STREQ(text, c.crowded);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, PerformanceCharts,
    ::testing::Values(
        TPerformanceChart{"Chart1", "Trading Results", "performance_trading_results.png", 1, "084265999b5f27c9"},
        TPerformanceChart{"Chart3", "Maximum Drawdown", "performance_maximum_drawdown.png", -1, "e14c1a4b5f9681b7"},
        TPerformanceChart{"Chart2", "Equity Curve", "performance_equity_curve.png", 1, "5c7810424a2e6fad"}));

}  // namespace
