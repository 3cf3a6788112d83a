// Loads arbitrary bytes as a bitmap, an icon, a JPEG and a PNG image, and draws what
// loads. The contract: never crash, never hang; bad data raises the
// graphics' own exceptions. Metafile bytes are the drawing layer's own
// reader's to fuzz; TMetafile's stream loading has a target of its own.
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/PngImage.h"

namespace {

TBitmap& Target()
{
    static TBitmap* target = [] {
        auto* bitmap = new TBitmap();
        bitmap->SetSize(16, 16);
        return bitmap;
    }();
    return *target;
}

template <class T>
void LoadAndDraw(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    T graphic;
    try {
        graphic.LoadFromStream(stream);
        // Decoding a tiny file that claims a huge picture is slow, not
        // wrong; the fuzzer keeps to pictures it can draw quickly.
        if (static_cast<std::int64_t>(graphic.Width()) * graphic.Height() > 1 << 20)
            return;
        Target().Canvas()->StretchDraw(RECT{0, 0, 16, 16}, &graphic);
        Target().Canvas()->Draw(-3, -3, &graphic);
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadAndDraw<TBitmap>(data, size);
    LoadAndDraw<TIcon>(data, size);
    LoadAndDraw<TJPEGImage>(data, size);
    LoadAndDraw<TPngImage>(data, size);
    return 0;
}
