// Fuzz target: the markup painter measuring and drawing any text on a small
// off-screen canvas. Bad markup must end in an exception, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeMarkup.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeCanvasInit();
        TeeMarkupInit();
        return true;
    }();
    (void)started;
    if (size > 4096) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    TBitmap bitmap;
    bitmap.SetSize(64, 48);
    TTeeCanvas3D canvas;
    (void)canvas.InitWindow(bitmap.Canvas(), nullptr, clWhite, false, TRect{0, 0, 64, 48});
    try {
        (void)HtmlTextExtent(&canvas, text);
    } catch (const Exception&) {
    }
    try {
        HtmlTextOut(&canvas, 2, 2, text);
    } catch (const Exception&) {
    }
    return 0;
}
