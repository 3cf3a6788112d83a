// Whole 3D frames at 1300 x 784 of chart controls: a fast line of 1 000 000
// points, and the program's three performance charts read from the test
// form file (bars, bars, area; 10 000 points each, dated, blue, filled
// through Clear and Add), against the drawing layer's raw Polyline of the
// same points on the same buffer: the limit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ChartBenchPaths.h"
#include "chart/Chart.h"
#include "chart/Series.h"
#include "chart/TeeTools.h"
#include "chart/engine/SeriesMarks.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/chart/PerformanceChartsFile.h"

namespace {

constexpr int kWidth = 1300;
constexpr int kHeight = 784;
constexpr TColor kBlue = 0xFF0000;

// The values: a random walk, as a trading account's.
std::vector<double> Walk(int count)
{
    std::vector<double> values(static_cast<std::size_t>(count));
    double v = 1000;
    unsigned seed = 12345;
    for (double& value : values) {
        seed = seed * 1103515245u + 12345u;
        v += static_cast<double>((seed >> 16) % 201) - 100.0;
        value = v;
    }
    return values;
}

// A short date per point, as the program labels its periods.
AnsiString DateLabel(int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day % 28 + 1, day / 28 % 12 + 1, 2000 + day / 336);
    return text;
}

class TUnits {
public:
    TUnits()
    {
        TeeToolsInit();
        SeriesInit();
    }
    ~TUnits()
    {
        SeriesShutdown();
        TeeToolsShutdown();
    }
    TUnits(const TUnits&) = delete;
    TUnits& operator=(const TUnits&) = delete;
};

// A chart control drawn whole into its own 24-bit picture.
class TBenchChart {
public:
    TBenchChart()
    {
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(kWidth, kHeight);
        chart.SetBounds(0, 0, kWidth, kHeight);
    }
    void Read(const std::string& name)
    {
        TStringStream text("object Chart1: TChart\n" + PerformanceChartText(MG_PERFORMANCE_CHARTS, name) + "end\n");
        TMemoryStream binary;
        ObjectTextToBinary(text, binary);
        TStringStream in(
            std::string(static_cast<const char*>(binary.Memory()), static_cast<std::size_t>(binary.Size())));
        ReadComponentFromStream(in, &chart);
        chart.SetBounds(0, 0, kWidth, kHeight);
    }
    void Fill(const std::vector<double>& values)
    {
        TChartSeries* series = chart.Series(0);
        series->Clear();
        for (std::size_t t = 0; t < values.size(); ++t) {
            series->Add(values[t], DateLabel(static_cast<int>(t)), kBlue);
        }
    }
    void Frame() { chart.Draw(picture.Canvas(), TRect{0, 0, kWidth, kHeight}); }

    TUnits units;
    TChart chart{nullptr};
    TBitmap picture;
};

void Frames(benchmark::State& state, TBenchChart& chart, int points)
{
    chart.Frame();
    for (auto _ : state) {
        chart.Frame();
        benchmark::DoNotOptimize(chart.picture.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void PerformanceChart(benchmark::State& state, const char* name, double sign, bool marks = true)
{
    TBenchChart chart;
    chart.Read(name);
    if (!marks) {
        chart.chart.Series(0)->Marks()->SetVisible(false);
    }
    std::vector<double> values = Walk(10000);
    for (double& v : values) {
        v *= sign;
    }
    chart.Fill(values);
    Frames(state, chart, 10000);
}

// The same points projected by the chart's axes, drawn as one Polyline.
void RawPolyline(benchmark::State& state, int points)
{
    TBenchChart chart;
    auto* series = new TFastLineSeries(&chart.chart);
    series->SetParentChart(&chart.chart);
    const std::vector<double> values = Walk(points);
    for (double v : values) {
        series->Add(v, "", kBlue);
    }
    chart.Frame();
    std::vector<POINT> projected(static_cast<std::size_t>(points));
    for (int t = 0; t < points; ++t) {
        projected[static_cast<std::size_t>(t)] =
            POINT{chart.chart.BottomAxis()->CalcXPosValue(t), chart.chart.LeftAxis()->CalcYPosValue(values[t])};
    }
    HDC dc = chart.picture.Canvas()->Handle();
    for (auto _ : state) {
        Polyline(dc, projected.data(), points);
        benchmark::DoNotOptimize(chart.picture.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_FastLineFrame(benchmark::State& state)
{
    TBenchChart chart;
    auto* series = new TFastLineSeries(&chart.chart);
    series->SetParentChart(&chart.chart);
    for (double v : Walk(1000000)) {
        series->Add(v, "", kBlue);
    }
    Frames(state, chart, 1000000);
}
void BM_FastLineRawPolyline(benchmark::State& state)
{
    RawPolyline(state, 1000000);
}
void BM_TradingResultsFrame(benchmark::State& state)
{
    PerformanceChart(state, "Chart1", 1);
}
// The same without the 10 000 marks the program's bars show: what the bars,
// walls, axes and legend cost alone.
void BM_TradingResultsFrameWithoutMarks(benchmark::State& state)
{
    PerformanceChart(state, "Chart1", 1, false);
}
void BM_MaximumDrawdownFrame(benchmark::State& state)
{
    PerformanceChart(state, "Chart3", -1);
}
void BM_EquityCurveFrame(benchmark::State& state)
{
    PerformanceChart(state, "Chart2", 1);
}
void BM_PerformanceRawPolyline(benchmark::State& state)
{
    RawPolyline(state, 10000);
}

BENCHMARK(BM_FastLineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineRawPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TradingResultsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TradingResultsFrameWithoutMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaximumDrawdownFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquityCurveFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerformanceRawPolyline)->Unit(benchmark::kMillisecond);

}  // namespace
