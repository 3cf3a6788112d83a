// Fuzz target: the properties of a series in a binary form stream, the kind
// chosen by the first byte (bar, horizontal bar, line, area, point, fast
// line, pie), then the value extremes and a layout pass over its points.
// Malformed streams must fail with an exception, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/Series.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace {

void AppendStr(std::string& out, const std::string& text)
{
    out += static_cast<char>(text.size());
    out += text;
}

std::unique_ptr<TChartSeries> MakeSeries(std::uint8_t kind, std::string& className)
{
    switch (kind % 7) {
    case 0: className = "TBarSeries"; return std::make_unique<TBarSeries>(nullptr);
    case 1: className = "THorizBarSeries"; return std::make_unique<THorizBarSeries>(nullptr);
    case 2: className = "TLineSeries"; return std::make_unique<TLineSeries>(nullptr);
    case 3: className = "TAreaSeries"; return std::make_unique<TAreaSeries>(nullptr);
    case 4: className = "TPointSeries"; return std::make_unique<TPointSeries>(nullptr);
    case 5: className = "TFastLineSeries"; return std::make_unique<TFastLineSeries>(nullptr);
    default: className = "TPieSeries"; return std::make_unique<TPieSeries>(nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeeProcsInit();
        TeEngineInit();
        SeriesInit();
        return true;
    }();
    (void)started;
    if (size == 0) {
        return 0;
    }
    std::string className;
    std::unique_ptr<TChartSeries> series = MakeSeries(data[0], className);
    std::string stream = "TPF0";
    AppendStr(stream, className);
    AppendStr(stream, "Series1");
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);
    stream += std::string(2, '\0');
    try {
        TStringStream in(stream);
        ReadComponentFromStream(in, series.get());
    } catch (const Exception&) {
        // A refused stream is an expected answer.
        return 0;
    }
    TCustomAxisPanel chart(nullptr);
    series->SetParentChart(&chart);
    for (int t = 0; t < 8; ++t) {
        series->Add(t * 3 - 7);
    }
    (void)series->MaxXValue();
    (void)series->MinXValue();
    (void)series->MaxYValue();
    (void)series->MinYValue();
    series->DoBeforeDrawChart();
    if (auto* bar = dynamic_cast<TCustomBarSeries*>(series.get())) {
        int a = 0;
        int b = 0;
        bar->InternalApplyBarMargin(a, b);
    }
    series->SetParentChart(nullptr);
    return 0;
}
