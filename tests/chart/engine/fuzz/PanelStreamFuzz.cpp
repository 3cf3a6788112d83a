// Fuzz target: the properties of a chart panel in a binary form stream (the
// old "BorderStyle", "AllowZoom" and "PrintMargins" among them), then a
// drawing of the panel into a small bitmap. Malformed streams must fail with
// an exception, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chart/engine/TeeProcs.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"

namespace {

void AppendStr(std::string& out, const char* text)
{
    const std::string s(text);
    out += static_cast<char>(s.size());
    out += s;
}

// Sizes past what a settings dialog offers would only make the drawing slow.
bool Drawable(TCustomTeePanelExtended& panel)
{
    const auto small = [](int value) { return std::abs(value) <= 64; };
    return small(panel.BevelWidth()) && small(panel.BorderWidth()) && small(panel.BorderRound()) &&
           small(panel.Border()->Width()) && small(panel.Shadow()->HorizSize()) && small(panel.Shadow()->VertSize()) &&
           small(panel.Shadow()->SmoothBlur());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeeProcsInit();
        return true;
    }();
    (void)started;
    // The root object whose property list is the input.
    std::string stream = "TPF0";
    AppendStr(stream, "TCustomTeePanelExtended");
    AppendStr(stream, "Panel");
    stream.append(reinterpret_cast<const char*>(data), size);
    stream += std::string(2, '\0');
    TCustomTeePanelExtended panel(nullptr);
    try {
        TStringStream in(stream);
        ReadComponentFromStream(in, &panel);
    } catch (const Exception&) {
        return 0;
    }
    if (!Drawable(panel)) {
        return 0;
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(40, 30);
    panel.Draw(bitmap.Canvas(), TRect{0, 0, 40, 30});
    return 0;
}
