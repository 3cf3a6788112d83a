// Unicode text into Windows-1252, the conversion every typed key, paste,
// window text and wide field goes through: a line of ASCII, a line with
// characters of the 0x80 block (composed already, asked of the normaliser's
// quick check) and a line written decomposed (composed first).
#include "platform/rtl/Strings.h"

#include <benchmark/benchmark.h>

namespace {

void Convert(benchmark::State& state, const std::u16string& line)
{
    for (auto _ : state) {
        AnsiString text = WideToAnsi(line);
        benchmark::DoNotOptimize(text);
    }
}

void WideToAnsiAscii(benchmark::State& state)
{
    Convert(state, u"EUR/USD buy 1.0842 stop 1.0810 target 1.0905 -- see the chart");
}
BENCHMARK(WideToAnsiAscii);

void WideToAnsiComposed(benchmark::State& state)
{
    Convert(state, u"\u201CZ\u00FCrich\u201D opens at 8:00 \u2013 fees \u20AC 5 \u2013 r\u00E9sum\u00E9 attached");
}
BENCHMARK(WideToAnsiComposed);

void WideToAnsiDecomposed(benchmark::State& state)
{
    Convert(state, u"\u201CZu\u0308rich\u201D opens at 8:00 \u2013 fees \u20AC 5 \u2013 re\u0301sume\u0301 attached");
}
BENCHMARK(WideToAnsiDecomposed);

}  // namespace
