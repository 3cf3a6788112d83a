// Fuzz target: TMetafile::LoadFromStream, which takes an EMF file from a
// stream as long as its header says and leaves the rest. Bad bytes raise
// EInvalidGraphic (or the stream's read error), nothing else; a metafile
// that loads saves to bytes that load again to the same bytes and frame,
// and the stream is left right after the file.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Metafile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    TMetafile metafile;
    try {
        metafile.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return 0;
    } catch (const EReadError&) {
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
    if (size == 0) {
        Check(metafile.Empty());
        return 0;
    }
    // The file ends where its header says (nBytes at offset 48).
    std::uint32_t length = 0;
    std::memcpy(&length, data + 48, sizeof length);
    Check(stream.Position() == static_cast<std::int64_t>(length));

    TMemoryStream saved;
    metafile.SaveToStream(saved);
    saved.SetPosition(0);
    TMetafile again;
    again.LoadFromStream(saved);
    Check(again.Width() == metafile.Width() && again.Height() == metafile.Height());
    TMemoryStream resaved;
    again.SaveToStream(resaved);
    Check(resaved.Size() == saved.Size() &&
          std::memcmp(resaved.Memory(), saved.Memory(), static_cast<std::size_t>(saved.Size())) == 0);
    return 0;
}
