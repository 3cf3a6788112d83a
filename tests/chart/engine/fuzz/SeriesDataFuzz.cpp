// Fuzz target: a series' form stream. The first byte picks the series (bit
// 0 horizontal, bit 1 a third value list) and the route (bit 2: the rest is
// the series' property list, with "Data", "Style", "DataSources" and the
// custom axes, in a chart with one custom axis; else the rest is a "Data"
// block read directly). A block that ends early keeps its complete points;
// a refused property fails with an exception, never a crash or hang. What
// was read must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace {

class TFuzzChart : public TCustomAxisPanel {
public:
    TFuzzChart() : TCustomAxisPanel(nullptr) { (void)CustomAxes().Add(); }
};

class TFuzzSeries : public TChartSeries {
public:
    TFuzzSeries(bool horizontal, bool thirdList) : TChartSeries(nullptr)
    {
        if (horizontal) {
            SetHorizontal();
        }
        if (thirdList) {
            (void)new TChartValueList(this, "Z");
        }
    }
};

void AppendStr(std::string& out, const char* text)
{
    const std::string s(text);
    out += static_cast<char>(s.size());
    out += s;
}

std::string WrittenData(TChartSeries& series)
{
    TMemoryStream out;
    series.WriteData(out);
    return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeEngineInit();
        RegisterClass(TChartSeries::StaticClass());
        return true;
    }();
    (void)started;
    if (size == 0) {
        return 0;
    }
    const bool horizontal = (data[0] & 1) != 0;
    const bool thirdList = (data[0] & 2) != 0;
    const bool asProperties = (data[0] & 4) != 0;
    ++data;
    --size;

    TFuzzChart chart;
    TFuzzSeries series(horizontal, thirdList);
    series.SetParentChart(&chart);
    try {
        if (asProperties) {
            std::string stream = "TPF0";
            AppendStr(stream, "TChartSeries");
            AppendStr(stream, "Series");
            stream.append(reinterpret_cast<const char*>(data), size);
            stream += std::string(2, '\0');
            TStringStream in(stream);
            ReadComponentFromStream(in, &series);
        } else {
            TStringStream in(std::string(reinterpret_cast<const char*>(data), size));
            series.ReadData(in);
        }
    } catch (const Exception&) {
        // Refused: the series stays whole.
        series.SetParentChart(nullptr);
        return 0;
    }
    if (series.IsUpdating()) {
        std::abort();
    }

    // What was read writes and reads back to the same block.
    const std::string first = WrittenData(series);
    TFuzzSeries again(horizontal, thirdList);
    TStringStream in(first);
    again.ReadData(in);
    if (again.Count() != series.Count() || WrittenData(again) != first) {
        std::abort();
    }
    series.SetParentChart(nullptr);
    return 0;
}
