// TMetafile and TMetafileCanvas: recording, playing into a rectangle, size,
// streams, files by extension and Assign.
#include <gtest/gtest.h>

#include "platform/gdi/Metafile.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Metafile.h"
#include "tests/platform/vcl/VclTest.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// A 4 x 3 picture: a red rectangle with a blue outline, and a yellow pixel.
void Record(TMetafile& metafile)
{
    // The size is set before the canvas is created. The tests use the picture only after Record
    // returns and the canvas is gone.
    metafile.SetWidth(4);
    metafile.SetHeight(3);
    TMetafileCanvas canvas(&metafile, nullptr, "Marrowgate", "Test picture");
    canvas.Pen()->SetColor(clBlue);
    canvas.Brush()->SetColor(clRed);
    // The right and bottom edges are exclusive, so the rectangle covers columns and rows 0 to 2.
    // The blue pen takes the border, leaving one red pixel at (1, 1). In column 3 only the yellow
    // pixel at row 0 is drawn.
    canvas.Rectangle(0, 0, 3, 3);
    canvas.SetPixels(3, 0, clYellow);
}

const std::vector<std::string> kPicture{"bbby", "brb.", "bbb."};

}  // namespace

TEST(TMetafile, RecordsThroughACanvasAndPlaysIntoARectangle)
{
    TMetafile metafile;
    EXPECT_TRUE(metafile.Empty());
    Record(metafile);
    ASSERT_FALSE(metafile.Empty());
    EXPECT_TRUE(metafile.Enhanced());
    EXPECT_EQ(metafile.Width(), 4);
    EXPECT_EQ(metafile.Height(), 3);
    EXPECT_EQ(metafile.CreatedBy(), "Marrowgate");
    EXPECT_EQ(metafile.Description(), "Test picture");
    TBitmap target;
    MakeBitmap(target, 4, 3, kWhite);
    target.Canvas()->Draw(0, 0, &metafile);
    EXPECT_EQ(Picture(target), kPicture);
    // Twice the size: the calls scale (a single pixel stays one pixel).
    TBitmap large;
    MakeBitmap(large, 8, 6, kWhite);
    large.Canvas()->StretchDraw(RECT{0, 0, 8, 6}, &metafile);
    // Scaled by two, the yellow pixel at (3, 0) lands at (6, 0), the red interior covers (3, 3),
    // and the outline covers (0, 5).
    EXPECT_EQ(PixelAt(large, 6, 0), kYellow);
    EXPECT_EQ(PixelAt(large, 3, 3), kRed);
    EXPECT_EQ(PixelAt(large, 0, 5), kBlue);
    // The handle plays the same through the drawing layer.
    MakeBitmap(target, 4, 3, kWhite);
    const RECT whole{0, 0, 4, 3};
    EXPECT_TRUE(PlayEnhMetaFile(target.Canvas()->Handle(), metafile.Handle(), &whole));
    EXPECT_EQ(Picture(target), kPicture);
}

TEST(TMetafile, StreamsAndFilesKeepThePicture)
{
    TMetafile metafile;
    Record(metafile);
    TMemoryStream stream;
    metafile.SaveToStream(stream);
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    ASSERT_GT(stream.Size(), 108);
    EXPECT_EQ(bytes[0], 1);  // EMR_HEADER
    // A byte is written after the saved metafile. Loading must read exactly the metafile's bytes
    // and leave the position on this extra byte.
    stream.WriteUInt8(0x77);
    stream.SetPosition(0);
    TMetafile loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(stream.ReadUInt8(), 0x77);
    EXPECT_EQ(loaded.Width(), 4);
    EXPECT_TRUE(loaded.Equals(&metafile));
    TBitmap target;
    MakeBitmap(target, 4, 3, kWhite);
    target.Canvas()->Draw(0, 0, &loaded);
    EXPECT_EQ(Picture(target), kPicture);

    // A picture picks the class from ".emf".
    TTempPath path(".emf");
    metafile.SaveToFile(path.Name());
    TPicture picture;
    picture.LoadFromFile(path.Name());
    // The picture chose TMetafile from the file's extension.
    ASSERT_NE(dynamic_cast<TMetafile*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Height(), 3);
}

TEST(TMetafile, RefusesWhatIsNotAMetafile)
{
    // The second input begins with the byte 1 that a saved header begins with, and it must still
    // be refused. After either failure the metafile is left empty.
    for (const std::string& bytes : {std::string("short"), std::string(200, '\x01')}) {
        TStringStream stream(bytes);
        TMetafile metafile;
        EXPECT_EQ(ExpectMessage([&] { metafile.LoadFromStream(stream); }), "Metafile is not valid");
        EXPECT_TRUE(metafile.Empty());
    }
}

TEST(TMetafile, AnExtremeFrameGivesASizeWithinRange)
{
    TMetafile metafile;
    Record(metafile);
    TMemoryStream stream;
    metafile.SaveToStream(stream);
    // rclFrame (left, top, right, bottom) at offset 24 of the header: spans
    // wider than an int in both directions.
    auto* bytes = static_cast<std::uint8_t*>(stream.Memory());
    // right − left is 2^32 − 1 and bottom − top is −2^31 − 1269, both outside int. The sizes clamp
    // to the int limits, with the sign kept.
    const std::int32_t frame[4] = {std::numeric_limits<std::int32_t>::min(), 1269,
                                   std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    std::memcpy(bytes + 24, frame, sizeof frame);
    stream.SetPosition(0);
    TMetafile loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.MMWidth(), std::numeric_limits<int>::max());
    EXPECT_EQ(loaded.MMHeight(), std::numeric_limits<int>::min());
    EXPECT_GT(loaded.Width(), 0);
    EXPECT_LT(loaded.Height(), 0);
}

TEST(TMetafile, AssignSharesThePictureAndABitmapDrawsIt)
{
    TMetafile metafile;
    Record(metafile);
    TMetafile copy;
    copy.Assign(&metafile);
    // The copy has a handle of its own that plays the same picture, so clearing the source leaves
    // the copy drawable.
    EXPECT_NE(copy.Handle(), metafile.Handle());
    EXPECT_TRUE(copy.Equals(&metafile));
    metafile.Clear();
    EXPECT_TRUE(metafile.Empty());
    TBitmap bitmap;
    // The bitmap takes the metafile's 4 x 3 size and draws it.
    bitmap.Assign(&copy);
    EXPECT_EQ(Picture(bitmap), kPicture);
    TPicture picture;
    picture.Metafile()->Assign(&copy);
    EXPECT_EQ(picture.Width(), 4);
    // Assigning null empties the metafile.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}
