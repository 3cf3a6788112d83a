// Fuzz target: the "FilterItems" value of a chart picture in a binary form
// stream, then the filters it made applied to a small bitmap. Malformed
// streams must fail with an exception, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeFilters.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/chart/engine/PictureHolder.h"

namespace {

void AppendStr(std::string& out, const char* text)
{
    const std::string s(text);
    out += static_cast<char>(s.size());
    out += s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        TeCanvasInit();
        TeeFiltersInit();
        return true;
    }();
    (void)started;
    // The root object with one property whose value is the input.
    std::string stream = "TPF0";
    AppendStr(stream, "TPictureHolder");
    AppendStr(stream, "Holder");
    AppendStr(stream, "Picture.FilterItems");
    stream.append(reinterpret_cast<const char*>(data), size);
    stream += std::string(2, '\0');
    TPictureHolder holder(nullptr);
    try {
        TStringStream in(stream);
        ReadComponentFromStream(in, &holder);
    } catch (const Exception&) {
        return 0;
    }
    TFilterItems* items = holder.Picture()->FiltersIfAny();
    if (items == nullptr) {
        return 0;
    }
    int doublings = 0;
    for (int i = 0; i < items->Count(); ++i) {
        TTeeFilter* item = items->Item(i);
        // The editor's range; a stream may ask for any number of passes.
        if (auto* blur = dynamic_cast<TBlurFilter*>(item); blur != nullptr && (blur->Steps() > 20)) {
            return 0;
        }
        // Sizes the fuzzer's memory can hold: a stream may ask for any size.
        if (auto* resize = dynamic_cast<TResizeFilter*>(item);
            resize != nullptr && (resize->Width() > 512 || resize->Height() > 512)) {
            return 0;
        }
        if (dynamic_cast<TMirrorFilter*>(item) != nullptr && ++doublings > 4) {
            return 0;
        }
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(9, 7);
    bitmap.Canvas()->SetPixels(4, 3, 0x0000FF);
    items->ApplyTo(&bitmap);
    return 0;
}
