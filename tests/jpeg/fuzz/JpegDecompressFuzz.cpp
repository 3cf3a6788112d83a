// Fuzzes the decompressor's entry: the header read and the decoding into
// every DIB kind, with the marker and comment handlers installed. The first
// byte picks the output type, the buffer size and whether markers are read by
// the handler; the rest is the JPEG data. Contract: exceptions only, never a
// crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jpeg/JpegWrap.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto type = static_cast<TJPEGOutputType>(control & 3);
    try {
        TJPEGStreamDecompressor decompressor(nullptr);
        if ((control & 4) != 0)
            decompressor.SetBufSize(7);
        if ((control & 8) != 0)
            decompressor.SetTwoPassQuantize(false);
        decompressor.OnJPEGComment = TJPEGCommentEvent::FromFunction([](TJPEGBase*, const char*) {});
        if ((control & 16) != 0) {
            decompressor.OnJPEGMarker = TJPEGMarkerEvent::FromFunction([&decompressor](TJPEGBase*, int, bool& done) {
                const int length = (decompressor.GetByte() << 8) | decompressor.GetByte();
                for (int i = 0; i < length - 2; ++i)
                    (void)decompressor.GetByte();
                done = true;
            });
        }
        TStringStream stream(bytes);
        decompressor.OpenStream(&stream);
        // Large pictures decode correctly but slowly; the size limit itself
        // has its own test.
        if (static_cast<std::int64_t>(decompressor.OutputWidth()) * decompressor.OutputHeight() > (1 << 20))
            return 0;
        std::vector<std::uint8_t> info(static_cast<std::size_t>(TJPEGDecompressor::GetBitmapInfoSize(type)));
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(decompressor.GetDIBitsSize(type)));
        decompressor.ReadDIBitmap(*reinterpret_cast<BITMAPINFO*>(info.data()), type, bits.data());
        decompressor.CloseStream();
    } catch (const Exception&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    return 0;
}
