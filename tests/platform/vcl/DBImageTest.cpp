// The data-aware image over a table of pictures held as bitmap file bytes.
#include "tests/platform/vcl/EditControlsTest.h"
#include "tests/platform/vcl/VclTest.h"

#include "tests/platform/db/DbTestSupport.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/DBImage.h"
#include "platform/vcl/Graphic.h"

namespace {

// Saves a 4 x 4 single-colour bitmap to memory and returns its file bytes, which are the form the
// Photo field holds; the bytes are taken by length, so zero bytes inside them do not cut the copy
// short.
AnsiString BitmapBytes(COLORREF fill)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 4, 4, fill);
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// ID integer, Photo graphic: a red picture, none, and bytes that are no bitmap.
class TPhotosDataSet : public TVectorDataSet {
    MG_CLASS(TPhotosDataSet, TVectorDataSet)

    explicit TPhotosDataSet(TComponent* owner) : TVectorDataSet(owner)
    {
        AddDef("ID", ftInteger);
        AddDef("Photo", ftGraphic);
        // The three rows give a loadable picture, a null field and bytes that cannot be loaded as
        // a bitmap.
        AddRow({1, BitmapBytes(kRed)});
        AddRow({2, Variant::Null()});
        AddRow({3, "not a picture"});
    }
};

class DBImageTest : public EditControlsTest {
protected:
    void SetUp() override
    {
        EditControlsTest::SetUp();
        // The dataset is opened before the image is bound, and the form is shown and pumped, so
        // the first record's picture is loaded and painted before any test runs.
        photos = New<TPhotosDataSet>(form);
        source = New<TDataSource>(form);
        source->SetDataSet(photos);
        photos->Open();
        image = New<TDBImage>(form);
        image->SetParent(form);
        image->SetBounds(10, 10, 40, 40);
        image->SetColor(clWhite);
        image->SetDataSource(source);
        image->SetDataField("Photo");
        form->Show();
        Pump();
    }

    // The middle of the client area, where a centred 4 x 4 picture lies.
    [[nodiscard]] COLORREF Middle()
    {
        const RECT r = image->ClientRect();
        return ClientPixel(image->Handle(), r.right / 2, r.bottom / 2);
    }

    TPhotosDataSet* photos = nullptr;
    TDataSource* source = nullptr;
    TDBImage* image = nullptr;
};

TEST_F(DBImageTest, ShowsTheRecordsPicture)
{
    EXPECT_EQ(image->Picture()->Width(), 4);
    EXPECT_EQ(Middle(), kRed);
    // A null field clears the picture, leaving the control's white background in the middle.
    photos->Next();
    Pump();
    EXPECT_EQ(image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Middle(), kWhite);
    // Bytes that are not a bitmap also leave no picture, and the failed load does not put the
    // record into edit mode.
    photos->Next();
    Pump();
    EXPECT_EQ(image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(photos->State(), dsBrowse);
}

TEST_F(DBImageTest, AnAssignedPictureIsWrittenIntoTheField)
{
    photos->Next();
    TBitmap green;
    MakeBitmap(green, 4, 4, kGreen);
    // Assigning a picture puts the dataset into edit mode and writes into the record the image
    // shows.
    image->Picture()->Assign(&green);
    EXPECT_EQ(photos->State(), dsEdit);
    photos->Post();
    Pump();
    EXPECT_EQ(Middle(), kGreen);
    TBitmap stored;
    // Row 1 is the record that was null; its bytes are read back through a stream, so the check
    // also proves they form a loadable bitmap.
    const AnsiString bytes = photos->Stored(1, "Photo").AsString();
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The stream is rewound, because the write left its position at the end.
    stream.SetPosition(0);
    stored.LoadFromStream(stream);
    EXPECT_EQ(PixelAt(stored, 1, 1), kGreen);
}

TEST_F(DBImageTest, WithoutAutoDisplayThePictureWaitsForLoadPicture)
{
    image->SetAutoDisplay(false);
    // Moving off the first record and back again is a record change made while AutoDisplay is off,
    // so the picture is not loaded again.
    photos->Next();
    photos->First();
    EXPECT_EQ(image->Picture()->Graphic(), nullptr);
    // LoadPicture loads the current record's picture on demand.
    image->LoadPicture();
    EXPECT_EQ(image->Picture()->Width(), 4);
}

}  // namespace
