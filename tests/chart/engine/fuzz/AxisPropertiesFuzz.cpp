// Fuzz target: published properties of a chart axis read from a binary
// form stream (setters validate what they are given), then the axis laid
// out and its labels walked. Bad values must fail with an exception; no
// value may crash the layout or make the label loops run away.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/engine/TeEngine.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

namespace {

// A chart with the four side axes over a 400 x 300 plot rectangle.
class TFuzzChart : public TCustomAxisPanel {
public:
    TFuzzChart() : TCustomAxisPanel(nullptr)
    {
        AxesList().Bottom()->SetHorizontal(true);
        // The axis draws straight into a small bitmap.
        target_.SetSize(420, 320);
        Canvas()->SetUseBuffer(false);
        (void)Canvas()->InitWindow(target_.Canvas(), nullptr, clWhite, false, TRect{0, 0, 420, 320});
        SetChartRect(TRect{10, 10, 410, 310});
    }
    int LineWidth(const AnsiString& line) override { return static_cast<int>(line.size()) * 6; }
    int FontHeight() override { return 10; }

private:
    TBitmap target_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeEngineInit();
        return true;
    }();
    (void)started;
    if (size < 1) {
        return 0;
    }
    TFuzzChart chart;
    // The first byte picks the axis, the rest are its properties.
    TChartAxis& axis = *chart.AxesList()[data[0] % 4];
    try {
        TMemoryStream in;
        in.WriteBuffer(data + 1, static_cast<std::int64_t>(size - 1));
        in.SetPosition(0);
        TReader reader(in);
        for (int t = 0; t < 64 && in.Position() < in.Size(); ++t) {
            reader.ReadProperty(&axis);
        }
    } catch (const Exception&) {
    }
    axis.AdjustMaxMin();
    axis.InternalCalcPositions();
    if (axis.LabelStyle() == talAuto) {
        axis.SetLabelStyle(talValue);
    }
    axis.Draw(true);
    TRect rect{0, 0, 600, 400};
    axis.CalcRect(rect, true);
    return 0;
}
