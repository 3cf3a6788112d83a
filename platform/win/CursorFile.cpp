// Decoding cursor and icon files: a directory of images, each a DIB whose
// height counts the colour rows and the transparency (AND) mask rows.
#include <algorithm>
#include <cstdlib>

#include "platform/win/CursorImage.h"

namespace {

class TReader {
public:
    TReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    [[nodiscard]] bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= size_ && count <= size_ - offset;
    }
    [[nodiscard]] std::uint32_t U8(std::size_t o) const { return data_[o]; }
    [[nodiscard]] std::uint32_t U16(std::size_t o) const
    {
        return data_[o] | (static_cast<std::uint32_t>(data_[o + 1]) << 8);
    }
    [[nodiscard]] std::uint32_t U32(std::size_t o) const { return U16(o) | (U16(o + 2) << 16); }
    [[nodiscard]] const std::uint8_t* At(std::size_t o) const { return data_ + o; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

constexpr std::size_t kDirectory = 6;
constexpr std::size_t kEntry = 16;
constexpr int kMaxSide = 256;

}  // namespace

bool DecodeCursorFile(const std::uint8_t* data, std::size_t size, TCursorImage& image)
{
    if (data == nullptr)
        return false;
    const TReader r(data, size);
    if (!r.Has(0, kDirectory) || r.U16(0) != 0)
        return false;
    const std::uint32_t type = r.U16(2);
    const std::uint32_t count = r.U16(4);
    if ((type != 1 && type != 2) || count == 0 || !r.Has(kDirectory, count * kEntry))
        return false;

    // The entry closest to 32 x 32.
    std::size_t best = 0;
    int bestScore = 1 << 30;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = kDirectory + i * kEntry;
        const int w = r.U8(e) == 0 ? 256 : static_cast<int>(r.U8(e));
        const int score = std::abs(w - 32);
        if (score < bestScore) {
            bestScore = score;
            best = e;
        }
    }
    const std::uint32_t hotX = type == 2 ? r.U16(best + 4) : 0;
    const std::uint32_t hotY = type == 2 ? r.U16(best + 6) : 0;
    const std::size_t bytes = r.U32(best + 8);
    const std::size_t offset = r.U32(best + 12);
    if (!r.Has(offset, bytes) || bytes < 40)
        return false;

    const TReader dib(r.At(offset), bytes);
    const std::uint32_t headerSize = dib.U32(0);
    if (headerSize < 40 || headerSize > bytes)
        return false;
    const auto width = static_cast<std::int32_t>(dib.U32(4));
    const auto doubledHeight = static_cast<std::int32_t>(dib.U32(8));
    const std::uint32_t bpp = dib.U16(14);
    const std::uint32_t compression = dib.U32(16);
    std::uint32_t colors = dib.U32(32);
    if (compression != 0 || width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight > 2 * kMaxSide)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    const int height = doubledHeight / 2;
    if (height <= 0)
        return false;
    if (bpp <= 8) {
        if (colors == 0 || colors > (1u << bpp))
            colors = 1u << bpp;
    } else {
        colors = 0;
    }
    const std::size_t palette = headerSize;
    const std::size_t xorStride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t xorStart = palette + colors * 4;
    const std::size_t andStart = xorStart + xorStride * static_cast<std::size_t>(height);
    if (!dib.Has(xorStart, xorStride * static_cast<std::size_t>(height)))
        return false;
    const bool hasMask = dib.Has(andStart, andStride * static_cast<std::size_t>(height));
    if (!hasMask && bpp != 32)
        return false;

    TCursorImage out;
    out.width = width;
    out.height = height;
    out.hotspot = POINT{static_cast<LONG>(std::min<std::uint32_t>(hotX, static_cast<std::uint32_t>(width - 1))),
                        static_cast<LONG>(std::min<std::uint32_t>(hotY, static_cast<std::uint32_t>(height - 1)))};
    out.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = xorStart + static_cast<std::size_t>(height - 1 - y) * xorStride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t b = 0;
            std::uint32_t g = 0;
            std::uint32_t red = 0;
            std::uint32_t a = 0;
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bpp;
                const std::uint32_t byte = dib.U8(row + bit / 8);
                const std::uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index < colors) {
                    const std::size_t p = palette + index * 4;
                    b = dib.U8(p);
                    g = dib.U8(p + 1);
                    red = dib.U8(p + 2);
                }
            } else {
                const std::size_t p = row + static_cast<std::size_t>(x) * (bpp / 8);
                b = dib.U8(p);
                g = dib.U8(p + 1);
                red = dib.U8(p + 2);
                if (bpp == 32)
                    a = dib.U8(p + 3);
            }
            if (a != 0)
                anyAlpha = true;
            out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (a << 24) | (red << 16) | (g << 8) | b;
        }
    }
    if (!anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const std::size_t row = andStart + static_cast<std::size_t>(height - 1 - y) * andStride;
            for (int x = 0; x < width; ++x) {
                const bool transparent =
                    hasMask && ((dib.U8(row + static_cast<std::size_t>(x) / 8) >> (7 - x % 8)) & 1) != 0;
                std::uint32_t& px = out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(x)];
                px = transparent ? 0 : (px | 0xFF000000u);
            }
        }
    }
    image = std::move(out);
    return true;
}
