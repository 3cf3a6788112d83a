// Decoding cursor and icon files.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/CursorImage.h"

namespace {

// A cursor file with one image of `width` x `height` at `bpp` bits, its rows
// and mask given bottom row first.
std::vector<std::uint8_t> CursorFile(int width, int height, int bpp, const std::vector<std::uint8_t>& palette,
                                     const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& mask,
                                     int hotX, int hotY)
{
    // Icon-directory header: a reserved zero word, type 2 (a cursor) and a count of one image; the
    // directory entry follows with width, height, a zero colour count and a reserved byte.
    std::vector<std::uint8_t> f = {0, 0, 2, 0, 1, 0};
    // The entry's image size counts everything from the 40-byte info header on.
    const std::uint32_t bytes = 40 + static_cast<std::uint32_t>(palette.size() + pixels.size() + mask.size());
    // Every field is written little-endian, low byte first.
    auto put16 = [&](std::uint32_t v) {
        f.push_back(static_cast<std::uint8_t>(v));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    f.push_back(static_cast<std::uint8_t>(width));
    f.push_back(static_cast<std::uint8_t>(height));
    f.push_back(0);
    f.push_back(0);
    put16(static_cast<std::uint32_t>(hotX));
    put16(static_cast<std::uint32_t>(hotY));
    put32(bytes);
    // The image starts at offset 22, after the 6-byte header and the single 16-byte entry.
    put32(22);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    // The info header's height is doubled because it spans both the colour rows and the mask rows.
    put32(static_cast<std::uint32_t>(height * 2));
    put16(1);
    put16(static_cast<std::uint32_t>(bpp));
    // Compression, image size, both resolutions and both colour counts, all zero: uncompressed,
    // sizes taken from the dimensions.
    for (int i = 0; i < 6; ++i)
        put32(0);
    f.insert(f.end(), palette.begin(), palette.end());
    f.insert(f.end(), pixels.begin(), pixels.end());
    f.insert(f.end(), mask.begin(), mask.end());
    return f;
}

}  // namespace

TEST(DecodeCursorFile, MonochromeCursorsTakeTransparencyFromTheMask)
{
    // 2 x 2, one bit per pixel: palette black, white; rows padded to 4 bytes.
    const std::vector<std::uint8_t> palette = {0, 0, 0, 0, 255, 255, 255, 0};
    const std::vector<std::uint8_t> pixels = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: black white; top: white black
    const std::vector<std::uint8_t> mask = {0x00, 0, 0, 0, 0x40, 0, 0, 0};    // top-right transparent
    const auto file = CursorFile(2, 2, 1, palette, pixels, mask, 1, 1);
    TCursorImage image;
    ASSERT_TRUE(DecodeCursorFile(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.hotspot, (POINT{1, 1}));
    // Pixels come out top row first: the top row's white, then its masked pixel as 0, then the
    // bottom row's black and white.
    EXPECT_EQ(image.argb, (std::vector<std::uint32_t>{0xFFFFFFFF, 0x00000000, 0xFF000000, 0xFFFFFFFF}));
}

TEST(DecodeCursorFile, BrokenFilesAreRefused)
{
    // At 24 bits a 2-pixel row is 6 bytes padded to 8, so 16 bytes of pixels; the 1-bit mask takes
    // 4 bytes per row, so 8.
    const auto good =
        CursorFile(2, 2, 24, {}, std::vector<std::uint8_t>(16, 0x7F), std::vector<std::uint8_t>(8, 0), 0, 0);
    TCursorImage image;
    ASSERT_TRUE(DecodeCursorFile(good.data(), good.size(), image));
    EXPECT_EQ(image.argb[0], 0xFF7F7F7Fu);
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<TCase> cases;
    cases.push_back({"empty", {}});
    // Ten bytes end inside the 16-byte directory entry.
    cases.push_back({"cut in the directory", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)});
    // Dropping 12 bytes removes the whole 8-byte mask and 4 pixel bytes.
    cases.push_back({"cut in the pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 12)});
    auto bad = good;
    bad[2] = 3;  // neither icon nor cursor
    cases.push_back({"wrong type", bad});
    bad = good;
    // Offset 14 within the info header is the bit-count field.
    bad[22 + 14] = 7;  // 7 bits per pixel
    cases.push_back({"odd depth", bad});
    bad = good;
    // This is the low byte of the image offset: 240, against a file of 86 bytes.
    bad[18] = 0xF0;  // offset far beyond the end
    cases.push_back({"offset outside", bad});
    bad = good;
    // Offset 16 within the info header is the compression field.
    bad[22 + 16] = 1;  // compressed
    cases.push_back({"compressed", bad});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeCursorFile(c.bytes.data(), c.bytes.size(), image));
    }
}
