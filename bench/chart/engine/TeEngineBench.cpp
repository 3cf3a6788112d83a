// The series point store against two plain std::vector<double> doing the
// same work: 1 000 000 appends with Add, and 100 000 points inserted at
// random X with AddXY (the vectors insert at std::upper_bound, as the
// ascending X list places an equal value after the existing ones). Storage
// grows by a fixed step, so appends must stay linear; inserts pay the same
// memory move as the vectors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "chart/engine/TeEngine.h"

namespace {

constexpr int kAppends = 1000000;
constexpr int kInserts = 100000;

// The engine started for the whole run.
struct TEngineScope {
    TEngineScope() { TeEngineInit(); }
    ~TEngineScope() { TeEngineShutdown(); }
    TEngineScope(const TEngineScope&) = delete;
    TEngineScope& operator=(const TEngineScope&) = delete;
};

std::vector<double> RandomXs()
{
    std::mt19937 random(20261210);
    std::uniform_real_distribution<double> x(0, 1000000);
    std::vector<double> xs(kInserts);
    for (double& v : xs) {
        v = x(random);
    }
    return xs;
}

void SeriesAppends(benchmark::State& state)
{
    TEngineScope engine;
    for (auto _ : state) {
        TChartSeries series(nullptr);
        for (int t = 0; t < kAppends; ++t) {
            series.Add(t * 0.5);
        }
        benchmark::DoNotOptimize(series.Count());
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(SeriesAppends)->Unit(benchmark::kMillisecond);

void VectorAppends(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> xs;
        std::vector<double> ys;
        for (int t = 0; t < kAppends; ++t) {
            xs.push_back(static_cast<double>(xs.size()));
            ys.push_back(t * 0.5);
        }
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(VectorAppends)->Unit(benchmark::kMillisecond);

void SeriesRandomInserts(benchmark::State& state)
{
    TEngineScope engine;
    const std::vector<double> xs = RandomXs();
    for (auto _ : state) {
        TChartSeries series(nullptr);
        for (int t = 0; t < kInserts; ++t) {
            series.AddXY(xs[static_cast<size_t>(t)], t);
        }
        benchmark::DoNotOptimize(series.Count());
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(SeriesRandomInserts)->Unit(benchmark::kMillisecond);

void VectorRandomInserts(benchmark::State& state)
{
    const std::vector<double> xs = RandomXs();
    for (auto _ : state) {
        std::vector<double> x;
        std::vector<double> y;
        for (int t = 0; t < kInserts; ++t) {
            const double v = xs[static_cast<size_t>(t)];
            const auto at = std::upper_bound(x.begin(), x.end(), v);
            const auto index = at - x.begin();
            x.insert(at, v);
            y.insert(y.begin() + index, t);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(VectorRandomInserts)->Unit(benchmark::kMillisecond);

}  // namespace
