// Fuzz target: the "Items" value of a series' marks (a count, then one
// property list per mark item) read from a binary form stream, then the
// items written back and read again, and the marks' texts asked for. A
// count the bytes cannot hold and malformed lists fail with an exception,
// never a crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace {

// Reads the marks' properties from `stream` up to its end-of-list marker.
void ReadMarks(TStream& stream, TChartSeries& series)
{
    TReader reader(stream);
    while (!reader.EndOfList()) {
        reader.ReadProperty(series.Marks());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeEngineInit();
        return true;
    }();
    (void)started;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        writer.WriteStr("Items");
        writer.WriteValue(vaBinary);
    }
    const auto length = static_cast<std::int32_t>(size);
    stream.WriteBuffer(&length, sizeof length);
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    const char end = 0;
    stream.WriteBuffer(&end, 1);
    stream.SetPosition(0);

    TChartSeries series(nullptr);
    for (int t = 0; t < 3; ++t) {
        series.Add(t + 1, "p");
    }
    try {
        ReadMarks(stream, series);
    } catch (const Exception&) {
        return 0;
    }
    for (int t = 0; t < series.Count(); ++t) {
        (void)series.GetMarkText(t);
    }

    // The items read write back and read again to as many items.
    TMemoryStream copy;
    {
        TWriter writer(copy);
        writer.WriteProperties(series.Marks());
        writer.WriteListEnd();
    }
    copy.SetPosition(0);
    TChartSeries again(nullptr);
    ReadMarks(copy, again);
    if (again.Marks()->Items().Count() != series.Marks()->Items().Count()) {
        std::abort();
    }
    return 0;
}
