// Whole 3D frames at 1300 x 784: a fast line of 1 000 000 points, and the
// program's three performance charts (bars, bars, area; 10 000 points each,
// blue, filled through Clear and Add), against the drawing layer's raw
// Polyline of the same points on the same buffer: the limit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/Series.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeeProcs.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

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

// An axis panel in 3D (walls, titles and legend are the chart control's).
class TBenchChart : public TCustomAxisPanel {
public:
    TBenchChart() : TCustomAxisPanel(nullptr)
    {
        TeeProcsInit();
        TeEngineInit();
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(kWidth, kHeight);
    }
    ~TBenchChart() override
    {
        series.reset();
        TeeProcsShutdown();
    }
    TBenchChart(const TBenchChart&) = delete;
    TBenchChart& operator=(const TBenchChart&) = delete;

    void Frame() { Draw(picture.Canvas(), TRect{0, 0, kWidth, kHeight}); }

    TBitmap picture;
    std::unique_ptr<TChartSeries> series;
};

void Fill(TChartSeries& series, const std::vector<double>& values)
{
    series.Clear();
    series.BeginUpdate();
    for (double v : values) {
        series.Add(v, "", kBlue);
    }
    series.EndUpdate();
}

template <class TSeries>
void Frames(benchmark::State& state, int points, bool drawdown = false, bool marks = true)
{
    TBenchChart chart;
    chart.series = std::make_unique<TSeries>(nullptr);
    chart.series->SetParentChart(&chart);
    if (!marks) {
        chart.series->Marks()->SetVisible(false);
    }
    std::vector<double> values = Walk(points);
    if (drawdown) {
        for (double& v : values) {
            v = -std::fabs(v);
        }
    }
    Fill(*chart.series, values);
    for (auto _ : state) {
        chart.Frame();
        benchmark::DoNotOptimize(chart.picture.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * points);
}

// The same points projected by the chart's axes, drawn as one Polyline.
void RawPolyline(benchmark::State& state, int points)
{
    TBenchChart chart;
    chart.series = std::make_unique<TFastLineSeries>(nullptr);
    chart.series->SetParentChart(&chart);
    Fill(*chart.series, Walk(points));
    chart.Frame();
    std::vector<POINT> projected(static_cast<std::size_t>(points));
    for (int t = 0; t < points; ++t) {
        projected[static_cast<std::size_t>(t)] = POINT{
            chart.BottomAxis()->CalcXPosValue(t), chart.LeftAxis()->CalcYPosValue(chart.series->YValues()->Value(t))};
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
    Frames<TFastLineSeries>(state, 1000000);
}
void BM_FastLineRawPolyline(benchmark::State& state)
{
    RawPolyline(state, 1000000);
}
void BM_TradingResultsFrame(benchmark::State& state)
{
    Frames<TBarSeries>(state, 10000);
}
// The bars' own drawing, without the 10 000 marks they show by default.
void BM_TradingResultsFrameWithoutMarks(benchmark::State& state)
{
    Frames<TBarSeries>(state, 10000, false, false);
}
void BM_MaximumDrawdownFrame(benchmark::State& state)
{
    Frames<TBarSeries>(state, 10000, true);
}
void BM_EquityCurveFrame(benchmark::State& state)
{
    Frames<TAreaSeries>(state, 10000);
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
