// TPicture and TGraphic: file-format registration and extension lookup,
// loading and saving by file name, kind changes, Assign and change events,
// progress, and pictures in form streams.
#include <gtest/gtest.h>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/Metafile.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// Two graphic classes of our own, to register and look up.
class TTestGraphic : public TBitmap {
    // Derives from TBitmap, so unregistering TBitmap also removes this class, as
    // UnregisteringAClassAlsoRemovesItsDescendants shows.
    MG_CLASS(TTestGraphic, TBitmap)
};

// A second class to register under the same extension, so the lookup shows which registration
// wins.
class TOtherTestGraphic : public TBitmap {
    MG_CLASS(TOtherTestGraphic, TBitmap)
};

// A component holding a picture, as picture panels do.
class TPictureHolder : public TComponent {
    // Publishing Picture lets WriteComponentToStream and ReadComponentFromStream carry the picture
    // as a property of the holder.
    MG_CLASS(TPictureHolder, TComponent)

    explicit TPictureHolder(TComponent* owner) : TComponent(owner), picture_(std::make_unique<TPicture>()) {}
    static void Publish(TPublisher<TPictureHolder>& p)
    {
        p.Property("Picture", &TPictureHolder::Picture, &TPictureHolder::SetPicture);
    }
    [[nodiscard]] TPicture* Picture() const { return picture_.get(); }
    // The setter copies with Assign into the holder's own picture, so picture_ always keeps the
    // object made in the constructor.
    void SetPicture(TPicture* picture) { picture_->Assign(picture); }

private:
    std::unique_ptr<TPicture> picture_;
};

}  // namespace

TEST(TPicture, ThePlatformFormatsAreRegisteredFromTheStart)
{
    // The lookup ignores letter case and a leading dot, and an unknown extension gives nullptr.
    EXPECT_EQ(TPicture::FileFormatClass("bmp"), TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass(".BMP"), TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("ico"), TIcon::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("emf"), TMetafile::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("wmf"), TMetafile::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("xyz"), nullptr);
    EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
}

TEST(TPicture, TheLatestRegistrationOfAnExtensionWins)
{
    TPicture::RegisterFileFormat("tst", "Test pictures", TTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("TST"), TTestGraphic::StaticClass());
    // Registering "tst" again with another class makes the newer one win. Unregistering it brings
    // back the older one, and unregistering that one leaves nothing for the extension.
    TPicture::RegisterFileFormat(".Tst", "Other test pictures", TOtherTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("tst"), TOtherTestGraphic::StaticClass());
    TPicture::UnregisterGraphicClass(TOtherTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("tst"), TTestGraphic::StaticClass());
    TPicture::UnregisterGraphicClass(TTestGraphic::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("tst"), nullptr);
    // Only graphic classes can be registered; TFont is rejected with EInvalidGraphic.
    EXPECT_THROW(TPicture::RegisterFileFormat("x", "Not a graphic", TFont::StaticClass()), EInvalidGraphic);
}

TEST(TPicture, UnregisteringAClassAlsoRemovesItsDescendants)
{
    TPicture::RegisterFileFormat("tst", "Test pictures", TTestGraphic::StaticClass());
    // Unregistering TBitmap removes its descendant TTestGraphic's "tst" too. The bitmap format is
    // registered again at the end, because the format table is shared by all tests.
    TPicture::UnregisterGraphicClass(TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("tst"), nullptr);
    EXPECT_EQ(TPicture::FileFormatClass("bmp"), nullptr);
    TPicture::RegisterFileFormat("bmp", "Bitmaps", TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("bmp"), TBitmap::StaticClass());
}

TEST(TPicture, FilterAndMaskListTheRegisteredFormatsNewestFirst)
{
    TPicture::RegisterFileFormat("tst", "Test pictures", TTestGraphic::StaticClass());
    // The newest format is listed first. The filter begins with an "All" entry joining every mask
    // with ';', then has one description and mask pair per format.
    EXPECT_EQ(GraphicFileMask(TBitmap::StaticClass()), "*.tst;*.bmp");
    EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()),
              "All (*.tst;*.bmp)|*.tst;*.bmp|Test pictures (*.tst)|*.tst|Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(GraphicFilter(TIcon::StaticClass()), "All (*.ico)|*.ico|Icons (*.ico)|*.ico");
    // Removes the test class so the shared registrations are as before for later tests.
    TPicture::UnregisterGraphicClass(TTestGraphic::StaticClass());
}

TEST(TPicture, LoadsAndSavesByTheFileExtension)
{
    TTempPath bmp(".bmp");
    {
        TBitmap bitmap;
        MakeBitmap(bitmap, 3, 2, kRed);
        bitmap.SaveToFile(bmp.Name());
    }
    TPicture picture;
    TChangeCounter counter;
    picture.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    picture.LoadFromFile(bmp.Name());
    // Loading from a file fires OnChange once and picks TBitmap from the .bmp extension.
    EXPECT_EQ(counter.count, 1);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);

    // A registered class of our own is picked for its extension.
    TPicture::RegisterFileFormat("tst", "Test pictures", TTestGraphic::StaticClass());
    // The upper-case ".TST" still finds the "tst" registration, and the file loads back as
    // TTestGraphic.
    TTempPath tst(".TST");
    picture.SaveToFile(tst.Name());
    TPicture other;
    other.LoadFromFile(tst.Name());
    EXPECT_EQ(other.Graphic()->ClassType(), TTestGraphic::StaticClass());
    TPicture::UnregisterGraphicClass(TTestGraphic::StaticClass());

    EXPECT_EQ(ExpectMessage([&] { picture.LoadFromFile("picture.xyz"); }), "Unknown picture file extension (.xyz)");
    // A name with no extension is reported with only the dot inside the parentheses.
    EXPECT_EQ(ExpectMessage([&] { picture.LoadFromFile("no extension"); }), "Unknown picture file extension (.)");
    // A failed load keeps the picture as it was.
    TTempPath broken(".bmp");
    {
        TFileStream file(broken.Name(), fmCreate);
        file.WriteBuffer("not a bitmap", 12);
    }
    // The file has a .bmp name but bitmap loading rejects its 12 bytes. The picture keeps its 3
    // pixel wide bitmap.
    EXPECT_EQ(ExpectMessage([&] { picture.LoadFromFile(broken.Name()); }), "Bitmap image is not valid");
    EXPECT_EQ(picture.Width(), 3);
}

TEST(TPicture, AskingForAKindReplacesAGraphicOfAnotherKind)
{
    TPicture picture;
    TChangeCounter counter;
    picture.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    // The first Bitmap() call creates the bitmap and fires one change. The second call returns the
    // same object without another change.
    TBitmap* bitmap = picture.Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(picture.Bitmap(), bitmap);
    EXPECT_EQ(counter.count, 1);
    // Changes of the graphic are the picture's changes.
    bitmap->SetSize(4, 4);
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(picture.Width(), 4);
    // Asking for an icon replaces the bitmap with an empty icon, so the width drops from 4 to 0.
    TIcon* icon = picture.Icon();
    EXPECT_TRUE(icon->Empty());
    EXPECT_EQ(picture.Graphic(), icon);
    EXPECT_EQ(picture.Width(), 0);
}

TEST(TPicture, AssignCopiesTheGraphic)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 2, 2, kBlue);
    TPicture first;
    // SetBitmap copies the bitmap rather than keeping the pointer, and Assign gives the second
    // picture its own graphic. A pixel painted red in the first therefore leaves the second blue.
    first.SetBitmap(&bitmap);
    ASSERT_NE(first.Graphic(), &bitmap);
    TPicture second;
    second.Assign(&first);
    ASSERT_NE(second.Graphic(), first.Graphic());
    first.Bitmap()->Canvas()->SetPixels(0, 0, clRed);
    EXPECT_EQ(PixelAt(*second.Bitmap(), 0, 0), kBlue);
    // A picture assigned to a graphic hands over its own graphic.
    TBitmap target;
    // A bitmap assigned from a picture takes the picture's graphic, so target ends up with the 2
    // by 2 blue image.
    target.Assign(&second);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"bb", "bb"}));
    // Assigning nullptr clears the graphic, while a source that is not a picture or graphic, such
    // as a pen, throws EConvertError.
    second.Assign(nullptr);
    EXPECT_EQ(second.Graphic(), nullptr);
    EXPECT_THROW(second.Assign(bitmap.Canvas()->Pen()), EConvertError);
}

TEST(TPicture, PassesOnTheGraphicsProgress)
{
    TTestResources resources;
    // JpegImageInit here is paired with JpegImageShutdown at the end of the test.
    JpegImageInit();
    struct TProgressLog {
        std::vector<TProgressStage> stages;
        void Progress(TObject*, TProgressStage stage, std::uint8_t, bool, const RECT&, const AnsiString&)
        {
            stages.push_back(stage);
        }
    } log;
    TPicture picture;
    picture.OnProgress = MakeEvent<&TProgressLog::Progress>(&log);
    TResourceStream stream(HInstance, "TEST_PHOTO", "JPEG");
    TJPEGImage jpeg;
    jpeg.LoadFromStream(stream);
    picture.SetGraphic(&jpeg);
    TBitmap target;
    MakeBitmap(target, 16, 16, kWhite);
    // Drawing the JPEG through the picture sends the graphic's progress to the picture's
    // OnProgress. At least a starting and an ending stage must arrive, in that order.
    target.Canvas()->Draw(0, 0, picture.Graphic());
    ASSERT_GE(log.stages.size(), 2u);
    EXPECT_EQ(log.stages.front(), psStarting);
    EXPECT_EQ(log.stages.back(), psEnding);
    JpegImageShutdown();
}

TEST(TPicture, TravelsInFormStreamsWithItsClassName)
{
    TTestResources resources;
    JpegImageInit();
    // The holder class is registered for reading and unregistered at the end, along with the JPEG
    // shutdown.
    RegisterClass(TPictureHolder::StaticClass());
    struct Case {
        const char* name;
        std::function<void(TPicture*)> fill;
        TClass expected;
    };
    const Case cases[] = {
        {"bitmap", [](TPicture* p) { MakeBitmap(*p->Bitmap(), 3, 2, kGreen); }, TBitmap::StaticClass()},
        {"icon", [](TPicture* p) { p->Icon()->LoadFromResourceName(HInstance, "MAINICON"); }, TIcon::StaticClass()},
        {"JPEG",
         [](TPicture* p) {
             TResourceStream stream(HInstance, "TEST_PHOTO", "JPEG");
             TJPEGImage jpeg;
             jpeg.LoadFromStream(stream);
             p->SetGraphic(&jpeg);
         },
         TJPEGImage::StaticClass()},
        {"metafile",
         [](TPicture* p) {
             p->Metafile()->SetWidth(3);
             p->Metafile()->SetHeight(2);
             TMetafileCanvas canvas(p->Metafile(), nullptr);
             canvas.Ellipse(0, 0, 3, 2);
         },
         TMetafile::StaticClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holders are built without an owner on the stack, and each case writes one, rewinds the
        // stream, and reads it into a fresh one.
        TPictureHolder written(nullptr);
        written.SetName("Holder");
        c.fill(written.Picture());
        TMemoryStream stream;
        WriteComponentToStream(stream, &written);
        stream.SetPosition(0);
        TPictureHolder read(nullptr);
        ReadComponentFromStream(stream, &read);
        ASSERT_NE(read.Picture()->Graphic(), nullptr);
        // The graphic read back must be of the same class as the one written, with the same width
        // and equal content.
        EXPECT_EQ(read.Picture()->Graphic()->ClassType(), c.expected);
        EXPECT_EQ(read.Picture()->Width(), written.Picture()->Width());
        EXPECT_TRUE(read.Picture()->Graphic()->Equals(written.Picture()->Graphic()));
    }
    // An empty picture writes nothing and reads back empty.
    TPictureHolder empty(nullptr);
    TMemoryStream stream;
    WriteComponentToStream(stream, &empty);
    stream.SetPosition(0);
    TPictureHolder read(nullptr);
    // The reading holder is given a 2 by 2 bitmap first. After reading the empty holder's stream,
    // its graphic is still there and not reset to nullptr.
    read.Picture()->Bitmap()->SetSize(2, 2);
    ReadComponentFromStream(stream, &read);
    EXPECT_NE(read.Picture()->Graphic(), nullptr);
    UnRegisterClass(TPictureHolder::StaticClass());
    JpegImageShutdown();
}

TEST(TGraphic, ModifiedFollowsChanges)
{
    TBitmap bitmap;
    EXPECT_FALSE(bitmap.Modified());
    // A size change sets Modified, and SetModified(false) clears it again.
    bitmap.SetSize(1, 1);
    EXPECT_TRUE(bitmap.Modified());
    bitmap.SetModified(false);
    EXPECT_FALSE(bitmap.Modified());
}
