// The PNG picture class: decoding every pixel to premultiplied B, G, R, A,
// blending over the canvas, the data kept as read, the registration for
// ".png" and the refusal of damaged data.
#include <gtest/gtest.h>

#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/PngImage.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// 2 x 1: opaque blue, then red at alpha 128.
const std::string kTwoPixels(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xF4\x22\x7F\x8A\x00\x00\x00\x11\x49\x44\x41\x54\x78\xDA\x63\x60\x60\xF8\xFF\xFF\x3F\x03\x43\x03\x00"
    "\x0F\x7A\x03\x7E\xEA\x72\x81\xB9\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    74);

// Writes the bytes into a memory stream and rewinds it to position 0 before loading, so the load
// starts at the first byte rather than at the end where WriteBuffer left it.
void Load(TPngImage& image, const std::string& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    image.LoadFromStream(stream);
}

}  // namespace

TEST(TPngImage, DecodesToPremultipliedPixelsAndBlendsThem)
{
    TPngImage image;
    EXPECT_TRUE(image.Empty());
    Load(image, kTwoPixels);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 1);
    const BYTE* row = image.Bitmap()->ScanLine(0);
    // Each pixel is B, G, R, A with colour premultiplied by alpha: opaque blue gives 255, 0, 0,
    // 255, and red at alpha 128 gives 0, 0, 128 * 255 / 255 = 128, then alpha 128.
    const BYTE expected[] = {255, 0, 0, 255, 0, 0, 128, 128};
    EXPECT_EQ(std::memcmp(row, expected, sizeof expected), 0);

    // Over white: blue stays, the half red is pink.
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(4, 2);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(RECT{0, 0, 4, 2});
    target.Canvas()->Draw(1, 1, &image);
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), static_cast<TColor>(0xFF0000));
    // Premultiplied blending is src + dst * (255 - a) / 255: red is 128 + 255 * 127 / 255 = 255,
    // and green and blue are 0 + 127 = 0x7F. TColor holds blue in the high byte, so this reads
    // 0x7F7FFF.
    EXPECT_EQ(target.Canvas()->Pixels(2, 1), static_cast<TColor>(0x7F7FFF));
    EXPECT_EQ(target.Canvas()->Pixels(0, 1), clWhite);
    EXPECT_EQ(target.Canvas()->Pixels(3, 1), clWhite);

    // Saved as read; an assigned copy decodes the same.
    TMemoryStream saved;
    image.SaveToStream(saved);
    EXPECT_EQ(std::string(static_cast<const char*>(saved.Memory()), static_cast<std::size_t>(saved.Size())),
              kTwoPixels);
    TPngImage copy;
    copy.Assign(&image);
    EXPECT_EQ(copy.Width(), 2);
    // A loaded PNG's size comes from its data, so setting the width raises instead of resizing.
    EXPECT_THROW(copy.SetWidth(5), EInvalidGraphicOperation);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST(TPngImage, RefusesDamagedData)
{
    // Three inputs: a valid signature followed by junk, the good picture cut to its first 40 of 74
    // bytes, and text with no signature at all.
    for (const std::string& bytes :
         {std::string("\x89PNG\r\n\x1A\nxxxx", 12), kTwoPixels.substr(0, 40), std::string("not a picture")}) {
        TPngImage image;
        EXPECT_THROW(Load(image, bytes), EInvalidGraphic) << bytes.size();
        // A failed load leaves no bitmap behind.
        EXPECT_EQ(image.Bitmap(), nullptr);
    }
}

TEST(TPngImage, PicturesLoadPngFilesOnceRegistered)
{
    // The process id keeps the file name apart from other test processes running at the same time.
    const AnsiString path = TempFolder() + "mg_png_" + IntToStr(static_cast<int>(getpid())) + ".png";
    std::FILE* file = std::fopen(NativePath(path).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kTwoPixels.data(), 1, kTwoPixels.size(), file);
    std::fclose(file);
    PngImageInit();
    // The lookup is given ".PNG" in capitals and still finds the class that PngImageInit
    // registered.
    EXPECT_EQ(TPicture::FileFormatClass(".PNG"), TPngImage::StaticClass());
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 2);
    PngImageShutdown();
    DeleteFile(path);
}
