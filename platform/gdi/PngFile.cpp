// PNG output through cairo's PNG writer.
#include "platform/gdi/PngFile.h"

#include <cairo.h>

#include <cstring>
#include <fstream>

#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/Paths.h"

namespace {

// The cairo write callback grows the byte vector and never reports an error to cairo.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(HBITMAP bitmap, bool keepAlpha)
{
    std::vector<std::uint8_t> out;
    const TGdiBitmap* bm = gdi::BitmapOf(bitmap);
    if (bm == nullptr)
        return out;
    // Alpha is kept only when asked for and the bitmap is 32 bpp; otherwise the surface is RGB24
    // and the top byte is set to 0xFF.
    const bool alpha = keepAlpha && bm->Bpp == 32;
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, bm->Width, bm->Height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return out;
    }
    // Flush before writing into cairo's buffer directly, and mark it dirty afterwards so cairo
    // sees the new pixels.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const gdi::TTarget t = bm->Target();
    for (int y = 0; y < bm->Height; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < bm->Width; ++x) {
            const std::uint32_t raw = gdi::ReadPixel(t, x, y);
            const COLORREF c = gdi::PixelToColor(t, raw);
            const std::uint32_t a = alpha ? (raw >> 24) : 0xFF;
            // Packs one native-endian ARGB word as cairo's image formats expect. Opaque red
            // (255,0,0) becomes 0xFFFF0000; memcpy avoids an unaligned store.
            const std::uint32_t v = (a << 24) | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                                    (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
            std::memcpy(row + 4 * x, &v, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    // A failed encode returns an empty vector, the same as an invalid handle.
    if (cairo_surface_write_to_png_stream(surface, &Append, &out) != CAIRO_STATUS_SUCCESS)
        out.clear();
    cairo_surface_destroy(surface);
    return out;
}

bool SavePngFile(HBITMAP bitmap, const std::string& path, bool keepAlpha)
{
    const std::vector<std::uint8_t> bytes = EncodePng(bitmap, keepAlpha);
    if (bytes.empty())
        return false;
    // An existing file is overwritten; the result is false if the file cannot be opened or the
    // write fails.
    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
