// TIcon: the icon resource format, choosing an image for a size, transparent
// drawing, streams, and icons made from pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// The test icon: 16 x 16 (4 bits, a red square on 4..11 with a mask) and
// 32 x 32 (32 bits with alpha, a blue square on 8..23).
void LoadMainIcon(TIcon& icon)
{
    icon.LoadFromResourceName(HInstance, "MAINICON");
}

std::vector<std::string> Square(int size, int from, int to, char inside)
{
    std::vector<std::string> rows;
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x)
            row += x >= from && x < to && y >= from && y < to ? inside : 'y';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(TIcon, LoadsTheMainIconResource)
{
    // Each test that loads MAINICON through HInstance builds a TTestResources first; the test that
    // makes an icon from pixels does not.
    TTestResources resources;
    TIcon icon;
    // A new icon is empty but already reports Transparent, before any image is loaded.
    EXPECT_TRUE(icon.Empty());
    EXPECT_TRUE(icon.Transparent());
    LoadMainIcon(icon);
    EXPECT_FALSE(icon.Empty());
    // This is an ASSERT so that Image(1) below is never read when the resource holds a different
    // number of images.
    ASSERT_EQ(icon.ImageCount(), 2);
    EXPECT_EQ(icon.Image(0).Width, 16);
    EXPECT_EQ(icon.Image(0).BitCount, 4);
    EXPECT_EQ(icon.Image(1).Width, 32);
    EXPECT_EQ(icon.Image(1).BitCount, 32);
    // The standard icon size.
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 32);
}

TEST(TIcon, DrawsTheImageClosestToTheTargetSizeLeavingItsOutline)
{
    TTestResources resources;
    TIcon icon;
    LoadMainIcon(icon);
    TBitmap small;
    MakeBitmap(small, 16, 16, kYellow);
    // The 16 x 16 target matches the small image exactly. Its mask keeps the red 8 x 8 square on
    // 4..11 and leaves the yellow border showing.
    small.Canvas()->StretchDraw(RECT{0, 0, 16, 16}, &icon);
    EXPECT_EQ(Picture(small), Square(16, 4, 12, 'r'));
    TBitmap large;
    MakeBitmap(large, 32, 32, kYellow);
    // At natural size the 32-bit image is chosen. Its alpha leaves everything outside 8..23
    // yellow.
    large.Canvas()->Draw(0, 0, &icon);
    EXPECT_EQ(Picture(large), Square(32, 8, 24, 'b'));
    // 20 x 20 is nearer to 16 x 16: the small image, stretched.
    TBitmap stretched;
    MakeBitmap(stretched, 32, 32, kYellow);
    // The red square on 4..11 scaled by 20 / 16 = 1.25 covers about 5..14. So (10, 10) is red and
    // (2, 2) stays yellow, outside the outline.
    stretched.Canvas()->StretchDraw(RECT{0, 0, 20, 20}, &icon);
    EXPECT_EQ(PixelAt(stretched, 10, 10), kRed);
    EXPECT_EQ(PixelAt(stretched, 2, 2), kYellow);
}

TEST(TIcon, StreamsKeepTheIconFile)
{
    TTestResources resources;
    TIcon icon;
    LoadMainIcon(icon);
    TMemoryStream stream;
    icon.SaveToStream(stream);
    TResourceStream resource(HInstance, "MAINICON", RT_GROUP_ICON);
    ASSERT_EQ(stream.Size(), resource.Size());
    // The saved stream must equal the RT_GROUP_ICON resource byte for byte, not just load back to
    // the same images.
    EXPECT_EQ(std::memcmp(stream.Memory(), resource.Memory(), static_cast<std::size_t>(stream.Size())), 0);
    // The directory says where the file ends; what follows is left alone.
    stream.WriteUInt8(0x5A);
    // Rewinds to the directory so LoadFromStream starts at the icon header, with the marker byte
    // after the icon data.
    stream.SetPosition(0);
    TIcon copy;
    copy.LoadFromStream(stream);
    // The load stops at the extent given by the directory, so the position rests on the appended
    // marker.
    EXPECT_EQ(stream.ReadUInt8(), 0x5A);
    EXPECT_EQ(copy.ImageCount(), 2);
    EXPECT_TRUE(copy.Equals(&icon));
}

TEST(TIcon, RefusesWhatIsNotAnIconFile)
{
    // Each malformed input must raise the same message and leave the icon empty, so a failed load
    // keeps no partial images.
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"too short", std::string("\0\0\1\0", 4)},
        {"a cursor", std::string("\0\0\2\0\1\0", 6) + std::string(16, '\0')},
        {"no images", std::string("\0\0\1\0\0\0", 6)},
        {"image outside the file",
         std::string("\0\0\1\0\1\0", 6) + std::string("\x10\x10\0\0\1\0\x20\0\xFF\0\0\0\x16\0\0\0", 16)},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        TStringStream stream(c.bytes);
        TIcon icon;
        EXPECT_EQ(ExpectMessage([&] { icon.LoadFromStream(stream); }), "Icon image is not valid");
        EXPECT_TRUE(icon.Empty());
    }
}

TEST(TIcon, SizeCannotChange)
{
    TTestResources resources;
    TIcon icon;
    LoadMainIcon(icon);
    // Setting the width the icon already has is accepted. Only a different width or height is
    // refused.
    icon.SetWidth(32);
    EXPECT_EQ(ExpectMessage([&] { icon.SetWidth(16); }), "Cannot change the size of an icon");
    EXPECT_EQ(ExpectMessage([&] { icon.SetHeight(48); }), "Cannot change the size of an icon");
}

TEST(TIcon, MadeFromPixelsKeepsTheirTransparency)
{
    // Six ARGB pixels, row by row for a 3 x 2 icon. The ones with alpha 0x00 are transparent.
    const std::vector<std::uint32_t> argb{
        0xFFFF0000u, 0x00000000u, 0xFF00FF00u, 0x00123456u, 0xFF0000FFu, 0x00000000u,
    };
    TIcon icon;
    icon.SetPixels(3, 2, argb);
    EXPECT_EQ(icon.Width(), 3);
    EXPECT_EQ(icon.Height(), 2);
    std::vector<std::uint32_t> back;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(icon.GetPixels(3, 2, back, width, height));
    // Transparent pixels come back as 0 whatever their colour bits, so 0x00123456 reads back as 0.
    EXPECT_EQ(back, (std::vector<std::uint32_t>{0xFFFF0000u, 0, 0xFF00FF00u, 0, 0xFF0000FFu, 0}));
    TBitmap target;
    MakeBitmap(target, 3, 2, kYellow);
    target.Canvas()->Draw(0, 0, &icon);
    // Only the opaque pixels are drawn: red, yellow, green on the first row and yellow, blue,
    // yellow on the second.
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"ryg", "yby"}));
}

TEST(IconFile, CursorFilesGiveTheirHotSpots)
{
    TTestResources resources;
    TResourceStream resource(HInstance, "MAINICON", RT_GROUP_ICON);
    std::vector<std::uint8_t> file(resource.Memory(), resource.Memory() + resource.Size());
    file[2] = 2;  // a cursor file: planes and bit count become the hot spot
    // Entry 0 starts after the 6-byte header. In a cursor file its planes field (offset 4) is read
    // as HotSpotX = 3 and its bit count field (offset 6) as HotSpotY = 5.
    file[6 + 4] = 3;
    file[6 + 6] = 5;
    std::vector<TIconEntry> entries;
    bool cursor = false;
    std::string error;
    ASSERT_TRUE(ReadIconDirectory(file, entries, cursor, error)) << error;
    EXPECT_TRUE(cursor);
    EXPECT_EQ(entries[0].HotSpotX, 3);
    EXPECT_EQ(entries[0].HotSpotY, 5);
    // The directory's image offsets and sizes reach exactly the end of the resource.
    EXPECT_EQ(IconFileExtent(file), file.size());
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(DecodeIconImage(entries[0], pixels, width, height, error)) << error;
    // Index 5 * 16 + 5 is pixel (5, 5) of the first, 16-wide image, inside the red square on
    // 4..11. Pixel 0 lies outside the mask and is 0.
    EXPECT_EQ(pixels[5 * 16 + 5], 0xFFFF0000u);
    EXPECT_EQ(pixels[0], 0u);
}
