// TJPEGImage: decoding the forms' JPEG resources, grey and scaled decoding,
// library errors as exceptions, encoding bitmaps, and the registration for
// "jpg" and "jpeg".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/JpegImage.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// Reads the named resource of type "JPEG" from HInstance into the image. Each caller here creates
// a TTestResources first, and the stream lives only for the load.
void LoadPhoto(TJPEGImage& jpeg, const char* name = "TEST_PHOTO")
{
    TResourceStream stream(HInstance, name, "JPEG");
    jpeg.LoadFromStream(stream);
}

// Gets its own class identity through MG_CLASS, so the registration test can put a class other
// than TJPEGImage on "jpg" and "jpeg" and take it off again.
class TJpegSubclass : public TJPEGImage {
    MG_CLASS(TJpegSubclass, TJPEGImage)
};

}  // namespace

TEST(TJPEGImage, DecodesAJpegResourceIntoA24BitBitmap)
{
    TTestResources resources;
    TJPEGImage jpeg;
    EXPECT_TRUE(jpeg.Empty());
    LoadPhoto(jpeg);
    EXPECT_FALSE(jpeg.Empty());
    EXPECT_EQ(jpeg.Width(), 16);
    EXPECT_EQ(jpeg.Height(), 16);
    EXPECT_FALSE(jpeg.ProgressiveEncoding());
    TBitmap* bitmap = jpeg.Bitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    // Left half red, right half blue, in B, G, R order on the scan lines.
    const BYTE* row = bitmap->ScanLine(3);
    EXPECT_TRUE(Near(RGB(row[2], row[1], row[0]), kRed));
    // Each pixel takes three bytes, so pixel 12 of the row starts at byte 36; columns 8 to 15 are
    // the blue half.
    EXPECT_TRUE(Near(RGB(row[3 * 12 + 2], row[3 * 12 + 1], row[3 * 12]), kBlue));

    // Drawn, and assigned to a bitmap.
    TBitmap target;
    MakeBitmap(target, 20, 16, kWhite);
    // Drawn at x = 2, the image covers target columns 2 to 17. Column 0 stays white, target x 4
    // shows image x 2 (red) and target x 16 shows image x 14 (blue).
    target.Canvas()->Draw(2, 0, &jpeg);
    EXPECT_EQ(PixelAt(target, 0, 0), kWhite);
    EXPECT_TRUE(Near(PixelAt(target, 4, 8), kRed));
    EXPECT_TRUE(Near(PixelAt(target, 16, 8), kBlue));
    TBitmap assigned;
    // Assigning from the JPEG gives the bitmap the decoded size and pixels.
    assigned.Assign(&jpeg);
    EXPECT_EQ(assigned.Width(), 16);
    EXPECT_TRUE(Near(PixelAt(assigned, 1, 1), kRed));
}

TEST(TJPEGImage, GreyImagesDecodeTo8BitsWithAGreyTable)
{
    TTestResources resources;
    TJPEGImage jpeg;
    LoadPhoto(jpeg, "TEST_GREY");
    // The grey resource is progressive, unlike the photo, so this case also covers progressive
    // decoding.
    EXPECT_TRUE(jpeg.ProgressiveEncoding());
    EXPECT_EQ(jpeg.Width(), 16);
    EXPECT_EQ(jpeg.Height(), 8);
    TBitmap* bitmap = jpeg.Bitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    // In 8-bit output the scan line holds palette indices. With a grey table, index n is grey
    // level n, so the raw bytes land near 64 and 192, and the colour read through the table at 75
    // matches the byte.
    EXPECT_NEAR(bitmap->ScanLine(4)[2], 64, 4);
    EXPECT_NEAR(bitmap->ScanLine(4)[12], 192, 4);
    EXPECT_TRUE(Near(PixelAt(*bitmap, 12, 4), RGB(192, 192, 192), 4));

    // A colour image asked to decode in grey.
    TJPEGImage photo;
    LoadPhoto(photo);
    // The flag is set after loading, and the next Bitmap call reflects it with 8-bit output.
    photo.SetGrayscale(true);
    EXPECT_EQ(photo.Bitmap()->PixelFormat(), pf8bit);
}

TEST(TJPEGImage, ScaleDecodesAFractionOfTheSize)
{
    TTestResources resources;
    TJPEGImage jpeg;
    LoadPhoto(jpeg);
    struct Case {
        TJPEGScale scale;
        int size;
    };
    // Each step divides the 16-pixel photo: 16 / 2 = 8, / 4 = 4, / 8 = 2. The last case returns to
    // full size after the smallest one.
    for (const Case c : {Case{jsHalf, 8}, Case{jsQuarter, 4}, Case{jsEighth, 2}, Case{jsFullSize, 16}}) {
        SCOPED_TRACE(c.size);
        jpeg.SetScale(c.scale);
        EXPECT_EQ(jpeg.Width(), c.size);
        EXPECT_EQ(jpeg.Bitmap()->Width(), c.size);
        EXPECT_EQ(jpeg.Bitmap()->Height(), c.size);
    }
}

TEST(TJPEGImage, EightBitOutputHasAColourTable)
{
    TTestResources resources;
    TJPEGImage jpeg;
    LoadPhoto(jpeg);
    // 8-bit colour output goes through a colour table, hence the wider tolerance of 24 on the red
    // and blue checks.
    jpeg.SetPixelFormat(jf8Bit);
    TBitmap* bitmap = jpeg.Bitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    EXPECT_TRUE(Near(PixelAt(*bitmap, 2, 2), kRed, 24));
    EXPECT_TRUE(Near(PixelAt(*bitmap, 13, 2), kBlue, 24));
}

TEST(TJPEGImage, LibraryErrorsBecomeExceptionsWithTheMessageCode)
{
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // A code of -1 skips the code check. For the stream with only a start marker, just the message
    // form, a non-empty detail and the empty image are checked.
    const Case cases[] = {
        {"not JPEG data", "GIF89a and the rest", JERR_NO_SOI},
        {"a start marker and nothing", std::string("\xFF\xD8", 2), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringStream stream(c.bytes);
        TJPEGImage jpeg;
        try {
            jpeg.LoadFromStream(stream);
            // Reached only when the load throws nothing.
            ADD_FAILURE() << "no error";
        } catch (const EJPEG& e) {
            // The message carries only the number; the library's own text has to arrive in Detail.
            EXPECT_EQ(e.Message(), "JPEG error #" + std::to_string(e.Code()));
            EXPECT_FALSE(e.Detail().empty());
            if (c.code >= 0) {
                EXPECT_EQ(e.Code(), c.code);
            }
        }
        // A failed load leaves the image as empty as before.
        EXPECT_TRUE(jpeg.Empty());
    }
    // No bytes at all: an empty image, as for the other graphics.
    TMemoryStream empty;
    TJPEGImage jpeg;
    jpeg.LoadFromStream(empty);
    EXPECT_TRUE(jpeg.Empty());
}

TEST(TJPEGImage, DataCutShortStillDecodes)
{
    TTestResources resources;
    TResourceStream resource(HInstance, "TEST_PHOTO", "JPEG");
    // Keep the headers and a few bytes of the entropy-coded data: the
    // library warns, completes the picture and the image decodes.
    const std::string_view bytes(reinterpret_cast<const char*>(resource.Memory()),
                                 static_cast<std::size_t>(resource.Size()));
    const std::size_t scan = bytes.find("\xFF\xDA");
    ASSERT_NE(scan, std::string_view::npos);
    TMemoryStream cut;
    // Keeps everything before the found marker, the two marker bytes and 18 bytes after them, so
    // the stream ends long before the last pixel.
    cut.WriteBuffer(bytes.data(), static_cast<std::int64_t>(scan + 2 + 12 + 6));
    cut.SetPosition(0);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(cut);
    // The decoded bitmap keeps the full size given by the headers.
    EXPECT_EQ(jpeg.Bitmap()->Width(), 16);
    EXPECT_EQ(jpeg.Bitmap()->Height(), 16);
}

TEST(TJPEGImage, CompressesAnAssignedBitmap)
{
    TBitmap source;
    MakeBitmap(source, 24, 16, kGreen);
    source.Canvas()->Brush()->SetColor(clBlue);
    // Columns 8 to 15 become blue, since the rectangle's right edge is exclusive. So x 2 stays
    // green and x 12 is blue in the checks below.
    source.Canvas()->FillRect(RECT{8, 0, 16, 16});
    TJPEGImage jpeg;
    // Set before Assign and SaveToStream; the reloaded pixels are compared with a tolerance of 12.
    jpeg.SetCompressionQuality(95);
    jpeg.Assign(&source);
    EXPECT_EQ(jpeg.Width(), 24);
    TMemoryStream stream;
    jpeg.SaveToStream(stream);
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    ASSERT_GT(stream.Size(), 4);
    // A saved stream begins with the JPEG start-of-image marker.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    stream.SetPosition(0);
    TJPEGImage loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.Width(), 24);
    EXPECT_EQ(loaded.Height(), 16);
    EXPECT_TRUE(Near(PixelAt(*loaded.Bitmap(), 2, 8), kGreen, 12));
    EXPECT_TRUE(Near(PixelAt(*loaded.Bitmap(), 12, 8), kBlue, 12));
    // A JPEG image cannot be resized directly, so changing its width throws.
    EXPECT_THROW(loaded.SetWidth(5), EInvalidGraphicOperation);
}

TEST(TJPEGImage, RegistersForJpgAndJpegUntilALaterClassTakesOver)
{
    // Nothing claims the extension before the first init, which is why the file-loading test ends
    // with JpegImageShutdown.
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), nullptr);
    JpegImageInit();
    // The second init is counted: one shutdown at 206 leaves the class registered, and only the
    // second at 208 removes it.
    JpegImageInit();
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJPEGImage::StaticClass());
    // The lookup ignores the case of the extension.
    EXPECT_EQ(TPicture::FileFormatClass("JPEG"), TJPEGImage::StaticClass());
    // A later unit's class wins, and gives the extensions back when it goes.
    TPicture::RegisterFileFormat("jpg", "JPEG Image", TJpegSubclass::StaticClass());
    TPicture::RegisterFileFormat("jpeg", "JPEG Image", TJpegSubclass::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJpegSubclass::StaticClass());
    // Removing the later class hands both extensions back to TJPEGImage rather than leaving them
    // unregistered.
    TPicture::UnregisterGraphicClass(TJpegSubclass::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJPEGImage::StaticClass());
    JpegImageShutdown();
    EXPECT_EQ(TPicture::FileFormatClass("jpeg"), TJPEGImage::StaticClass());
    JpegImageShutdown();
    EXPECT_EQ(TPicture::FileFormatClass("jpeg"), nullptr);
}

TEST(TJPEGImage, PicturesLoadJpegFilesByExtension)
{
    TTestResources resources;
    // Without this registration, LoadFromFile would find no class for the ".jpg" extension.
    JpegImageInit();
    TTempPath path(".jpg");
    {
        // The block closes the file stream before the picture opens the same file.
        TResourceStream resource(HInstance, "TEST_PHOTO", "JPEG");
        TFileStream file(path.Name(), fmCreate);
        file.CopyFrom(resource, 0);
    }
    TPicture picture;
    picture.LoadFromFile(path.Name());
    // The picture chose the graphic class from the file's extension.
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 16);
    TBitmap drawn;
    drawn.Assign(picture.Graphic());
    EXPECT_TRUE(Near(PixelAt(drawn, 0, 0), kRed));
    // Balances the init above, so later tests start with "jpg" unregistered.
    JpegImageShutdown();
}
