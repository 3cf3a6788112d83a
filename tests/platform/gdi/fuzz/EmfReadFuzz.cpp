// Metafile reader and player: any input either is refused with a message, or
// gives a picture that writes, reads back and writes again to the same bytes
// and plays onto a small bitmap. Never a crash, a hang or a read outside the
// data.
//
// Fonts in the picture are swapped for the fixed test face before playing,
// so that the time goes into the player and the rasteriser rather than into
// rendering glyphs of any size with real faces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "platform/gdi/EmfFile.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Metafile.h"

namespace {

void UseTestFace(TEnhMetaPicture& picture)
{
    for (TGdiCall& call : picture.Calls) {
        if (call.Object != nullptr && call.Object->Type == OBJ_FONT && call.Object->Stock < 0) {
            auto font = std::make_shared<TGdiObjectInfo>(*call.Object);
            std::memset(font->Font.lfFaceName, 0, sizeof font->Font.lfFaceName);
            std::strcpy(font->Font.lfFaceName, TestFontFaceName);
            call.Object = std::move(font);
        }
        if (call.Picture != nullptr) {
            auto nested = std::make_shared<TEnhMetaPicture>(*call.Picture);
            UseTestFace(*nested);
            call.Picture = std::move(nested);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    std::shared_ptr<TEnhMetaPicture> picture = ReadEnhMetaFileBytes(std::span<const std::uint8_t>(data, size), error);
    if (picture == nullptr) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> written = WriteEnhMetaFileBytes(*picture);
    std::shared_ptr<TEnhMetaPicture> again = ReadEnhMetaFileBytes(written, error);
    if (again == nullptr || WriteEnhMetaFileBytes(*again) != written)
        std::abort();

    UseTestFace(*again);
    const std::vector<std::uint8_t> playable = WriteEnhMetaFileBytes(*again);
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(playable.size()), playable.data());
    if (metafile == nullptr)
        std::abort();
    static const auto canvas = [] {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = 32;
        info.bmiHeader.biHeight = -32;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        return dc;
    }();
    const RECT rect{0, 0, 32, 32};
    (void)PlayEnhMetaFile(canvas, metafile, &rect);
    DeleteEnhMetaFile(metafile);
    return 0;
}
