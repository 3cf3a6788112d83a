// The formatters against the C library's snprintf on the texts the program
// writes most: a mixed integer/string/hex line and a price with two decimals.
#include "platform/rtl/Format.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void FormatMixed(benchmark::State& state)
{
    // The counter changes the integer on every iteration, so each result is a freshly formatted
    // string.
    int n = 0;
    for (auto _ : state) {
        AnsiString text = Format("%d %s %x", n++, "connection", 0xBEEF);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(FormatMixed);

void SnprintfMixed(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%d %s %X", n++, "connection", 0xBEEF);
        // The snprintf side also builds a string, so it pays for an allocation just as the Format
        // side does.
        std::string text(buffer, static_cast<std::size_t>(length));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(SnprintfMixed);

void CFormatPrice(benchmark::State& state)
{
    double price = 1.2345;
    for (auto _ : state) {
        AnsiString text = CFormat("%.2f", price);
        benchmark::DoNotOptimize(text);
        // The price grows by 0.0001 per iteration, so the two-decimal text changes only about
        // every 100 iterations. For example, 1.2345 prints as 1.23 until it reaches 1.235.
        price += 0.0001;
    }
}
BENCHMARK(CFormatPrice);

void SnprintfPrice(benchmark::State& state)
{
    double price = 1.2345;
    for (auto _ : state) {
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%.2f", price);
        std::string text(buffer, static_cast<std::size_t>(length));
        benchmark::DoNotOptimize(text);
        price += 0.0001;
    }
}
BENCHMARK(SnprintfPrice);

}  // namespace
