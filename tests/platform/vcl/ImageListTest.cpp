// TImageList: masks from bitmaps and colours, cutting wide bitmaps, masked,
// disabled and blended drawing, reading images back, change links and the
// stream form.
#include <gtest/gtest.h>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/ImageList.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// A 4 x 3 picture of magenta with a red, a white and a blue pixel.
void MakeGlyph(TBitmap& glyph)
{
    MakeBitmap(glyph, 4, 3, kMagenta);
    glyph.Canvas()->SetPixels(1, 1, clRed);
    glyph.Canvas()->SetPixels(2, 1, clWhite);
    glyph.Canvas()->SetPixels(3, 2, clBlue);
}

// A form-like root whose owned components are its children in streams.
class TListHolder : public TComponent {
    MG_CLASS(TListHolder, TComponent)

    explicit TListHolder(TComponent* owner) : TComponent(owner) {}
    // Reports each owned component as a child, so the writer streams the image lists inside the
    // holder and the reader can find them with FindComponent.
    void GetChildren(const TGetChildProc& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i)
            proc(Components(i));
    }
};

}  // namespace

TEST(TImageList, AddMaskedLeavesTheMaskColourOut)
{
    TImageList list(nullptr, 4, 3);
    TBitmap glyph;
    MakeGlyph(glyph);
    // AddMasked returns the index of the first image it adds. The glyph's magenta matches
    // clFuchsia, so those pixels become transparent.
    EXPECT_EQ(list.AddMasked(&glyph, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 1);
    TBitmap target;
    MakeBitmap(target, 5, 4, kYellow);
    // Drawing at (1, 1) shifts the glyph by one: red (1, 1) lands on (2, 2), white (2, 1) on (3,
    // 2) shown as '.', and blue (3, 2) on (4, 3).
    list.Draw(target.Canvas(), 1, 1, 0);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{
                                   "yyyyy",
                                   "yyyyy",
                                   "yyr.y",
                                   "yyyyb",
                               }));
}

TEST(TImageList, AddTakesTheMaskFromAMonochromeBitmap)
{
    TImageList list(nullptr, 4, 3);
    TBitmap glyph;
    MakeGlyph(glyph);
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(4, 3);  // white: all transparent
    mask.Canvas()->SetPixels(0, 0, clBlack);
    mask.Canvas()->SetPixels(1, 1, clBlack);
    // Black mask pixels are the opaque ones. Only magenta (0, 0) and red (1, 1) of this image are
    // drawn.
    EXPECT_EQ(list.Add(&glyph, &mask), 0);
    // Without a mask every pixel is opaque, so the second image, drawn at y = 3, shows the magenta
    // too.
    EXPECT_EQ(list.Add(&glyph, nullptr), 1);
    TBitmap target;
    MakeBitmap(target, 4, 6, kYellow);
    list.Draw(target.Canvas(), 0, 0, 0);
    list.Draw(target.Canvas(), 0, 3, 1);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{
                                   "myyy",
                                   "yryy",
                                   "yyyy",
                                   "mmmm",
                                   "mr.m",
                                   "mmmb",
                               }));
}

TEST(TImageList, AWideBitmapGivesOneImagePerWidth)
{
    // Images are 2 x 1, so the 7-wide strip makes 7 / 2 = 3 images from columns 0-1, 2-3 and 4-5.
    // The seventh column is dropped.
    TImageList list(nullptr, 2, 1);
    TBitmap strip;
    MakeBitmap(strip, 7, 1, kRed);
    strip.Canvas()->SetPixels(2, 0, clLime);
    strip.Canvas()->SetPixels(4, 0, clBlue);
    EXPECT_EQ(list.Add(&strip, nullptr), 0);
    EXPECT_EQ(list.Count(), 3);
    // GetPixels returns ARGB row by row. Image 1 is columns 2-3: lime, then red.
    EXPECT_EQ(list.GetPixels(1), (std::vector<std::uint32_t>{0xFF00FF00u, 0xFFFF0000u}));
    EXPECT_EQ(list.GetPixels(2), (std::vector<std::uint32_t>{0xFF0000FFu, 0xFFFF0000u}));
    // A narrower bitmap still makes one image, the rest of it transparent.
    TBitmap dot;
    MakeBitmap(dot, 1, 1, kBlue);
    // The 1-wide bitmap becomes image 3. Its missing second column reads as 0, transparent.
    EXPECT_EQ(list.Add(&dot, nullptr), 3);
    EXPECT_EQ(list.GetPixels(3), (std::vector<std::uint32_t>{0xFF0000FFu, 0}));
}

TEST(TImageList, DisabledImagesShowTheirShapeInShadowOverHighlight)
{
    TImageList list(nullptr, 4, 3);
    TBitmap glyph;
    MakeGlyph(glyph);
    list.AddMasked(&glyph, clFuchsia);
    TBitmap target;
    MakeBitmap(target, 6, 5, kYellow);
    // Passing false draws the image disabled. Each opaque non-white pixel puts highlight one pixel
    // right and down and shadow on its own spot. Red at target (2, 2) gives 's' there and 'h' at
    // (3, 3); blue at (4, 3) gives 's' and 'h' at (5, 4).
    list.Draw(target.Canvas(), 1, 1, 0, false);
    // The white pixel does not count; the red and blue ones do.
    const std::map<COLORREF, char> legend{
        {kYellow, 'y'}, {ColorToRGB(clBtnShadow), 's'}, {ColorToRGB(clBtnHighlight), 'h'}};
    EXPECT_EQ(Picture(target, legend), (std::vector<std::string>{
                                           "yyyyyy",
                                           "yyyyyy",
                                           "yysyyy",
                                           "yyyhsy",
                                           "yyyyyh",
                                       }));
}

TEST(TImageList, UnmaskedListsDrawEveryPixel)
{
    TImageList list(nullptr, 4, 3);
    // With masking off, the mask colour given to AddMasked is drawn like any other pixel.
    list.SetMasked(false);
    TBitmap glyph;
    MakeGlyph(glyph);
    list.AddMasked(&glyph, clFuchsia);
    TBitmap target;
    MakeBitmap(target, 4, 3, kYellow);
    list.Draw(target.Canvas(), 0, 0, 0);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"mmmm", "mr.m", "mmmb"}));
}

TEST(TImageList, BackgroundColourBlendingAndTheMaskImage)
{
    TImageList list(nullptr, 4, 3);
    TBitmap glyph;
    MakeGlyph(glyph);
    list.AddMasked(&glyph, clFuchsia);
    TBitmap target;
    MakeBitmap(target, 4, 3, kYellow);
    list.SetBkColor(clLime);
    // The background colour fills the transparent pixels, so the magenta area comes out lime
    // ('g').
    list.Draw(target.Canvas(), 0, 0, 0);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"gggg", "gr.g", "gggb"}));
    list.SetBkColor(clNone);
    list.SetBlendColor(clBlack);
    // Blending with black halves the image colour: red 255 becomes 128. Transparent pixels keep
    // what the previous draw left.
    list.Draw(target.Canvas(), 0, 0, 0, dsSelected, itImage);
    EXPECT_EQ(PixelAt(target, 1, 1), RGB(128, 0, 0));
    EXPECT_EQ(PixelAt(target, 0, 0), kGreen);
    // itMask draws the mask itself: the opaque red, white and blue pixels show as '#', and the
    // transparent ones as '.'.
    list.Draw(target.Canvas(), 0, 0, 0, dsNormal, itMask);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"....", ".##.", "...#"}));
}

TEST(TImageList, GetBitmapDrawsOnWhiteAndGetIconKeepsTheOutline)
{
    TImageList list(nullptr, 4, 3);
    TBitmap glyph;
    MakeGlyph(glyph);
    list.AddMasked(&glyph, clFuchsia);
    TBitmap image;
    MakeBitmap(image, 9, 9, kBlue);
    // GetBitmap resizes the 9 x 9 target to the 4 x 3 image size and puts transparent pixels on
    // white, so none of the blue remains.
    list.GetBitmap(0, &image);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"....", ".r..", "...b"}));
    TIcon icon;
    list.GetIcon(0, &icon);
    EXPECT_EQ(icon.Width(), 4);
    TBitmap target;
    MakeBitmap(target, 4, 3, kYellow);
    target.Canvas()->Draw(0, 0, &icon);
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"yyyy", "yr.y", "yyyb"}));
    // And an icon goes back into a list.
    TImageList icons(nullptr, 4, 3);
    // AddIcon on the icon from GetIcon gives back the same ARGB pixels, transparency included.
    EXPECT_EQ(icons.AddIcon(&icon), 0);
    EXPECT_EQ(icons.GetPixels(0), list.GetPixels(0));
}

TEST(TImageList, EditingTheListAndItsIndexes)
{
    TImageList list(nullptr, 1, 1);
    TBitmap red;
    MakeBitmap(red, 1, 1, kRed);
    TBitmap green;
    MakeBitmap(green, 1, 1, kGreen);
    TBitmap blue;
    MakeBitmap(blue, 1, 1, kBlue);
    list.Add(&red, nullptr);
    list.Add(&green, nullptr);
    // Trace: [red, green], then Insert gives [blue, red, green], Move(0, 2) gives [red, green,
    // blue], Replace(0) gives [blue, green, blue], and Delete(1) gives [blue, blue].
    list.Insert(0, &blue, nullptr);
    list.Move(0, 2);
    list.Replace(0, &blue, nullptr);
    list.Delete(1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetPixels(0), (std::vector<std::uint32_t>{0xFF0000FFu}));
    EXPECT_EQ(list.GetPixels(1), (std::vector<std::uint32_t>{0xFF0000FFu}));
    try {
        // Only indexes 0 and 1 exist, so deleting 2 must raise EInvalidOperation.
        list.Delete(2);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Invalid ImageList Index");
    }
    // Drawing a missing index draws nothing.
    TBitmap target;
    MakeBitmap(target, 1, 1, kYellow);
    // Unlike Delete, Draw ignores an index out of range rather than raising.
    list.Draw(target.Canvas(), 0, 0, 5);
    EXPECT_EQ(PixelAt(target, 0, 0), kYellow);
    // A new size empties the list.
    list.SetWidth(2);
    EXPECT_EQ(list.Count(), 0);
    // A zero size and a null bitmap are both refused with EInvalidOperation.
    EXPECT_THROW(list.SetHeight(0), EInvalidOperation);
    EXPECT_THROW(list.Add(nullptr, nullptr), EInvalidOperation);
}

TEST(TImageList, ChangeLinksAndUpdatesNotify)
{
    TImageList list(nullptr, 1, 1);
    TChangeCounter linked;
    TChangeCounter own;
    list.SetOnChange(MakeEvent<&TChangeCounter::Changed>(&own));
    TBitmap red;
    MakeBitmap(red, 1, 1, kRed);
    {
        TChangeLink link;
        link.OnChange = MakeEvent<&TChangeCounter::Changed>(&linked);
        // After registering, the link reports the list as its Sender.
        list.RegisterChanges(&link);
        EXPECT_EQ(link.Sender(), &list);
        list.Add(&red, nullptr);
        list.BeginUpdate();
        list.Add(&red, nullptr);
        list.Add(&red, nullptr);
        // The two adds between BeginUpdate and EndUpdate give one notification, so the link sees 1
        // + 1 = 2.
        list.EndUpdate();
        EXPECT_EQ(linked.count, 2);
    }
    // The link unregistered itself when it went.
    list.Clear();
    EXPECT_EQ(linked.count, 2);
    // OnChange saw the same two notifications plus the one from Clear. The link, destroyed at the
    // end of its block, saw no more.
    EXPECT_EQ(own.count, 3);
}

TEST(TImageList, TravelsInFormStreams)
{
    // The reader can only rebuild both classes once they are registered, and the registration is
    // undone at the end.
    RegisterClasses({TImageList::StaticClass(), TListHolder::StaticClass()});
    TListHolder written(nullptr);
    written.SetName("Form");
    auto* list = new TImageList(&written);
    list->SetName("ImageList1");
    list->SetWidth(3);
    list->SetHeight(2);
    list->SetBkColor(clRed);
    TBitmap strip;
    MakeBitmap(strip, 6, 2, kGreen);
    strip.Canvas()->SetPixels(1, 1, clFuchsia);
    strip.Canvas()->SetPixels(4, 0, clBlue);
    // With 3 x 2 images the 6 x 2 strip gives two images. Fuchsia (1, 1) falls in image 0, and
    // blue (4, 0) in image 1 at column 1.
    list->AddMasked(&strip, clFuchsia);
    TMemoryStream stream;
    WriteComponentToStream(stream, &written);
    stream.SetPosition(0);
    TListHolder read(nullptr);
    ReadComponentFromStream(stream, &read);
    auto* copy = dynamic_cast<TImageList*>(read.FindComponent("ImageList1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 3);
    EXPECT_EQ(copy->Height(), 2);
    EXPECT_EQ(copy->BkColor(), clRed);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->GetPixels(0), list->GetPixels(0));
    EXPECT_EQ(copy->GetPixels(1), list->GetPixels(1));
    // In a 3-wide image, index 1 * 3 + 1 = 4 is the fuchsia pixel at (1, 1).
    EXPECT_EQ(copy->GetPixels(0)[4], 0u);  // the magenta pixel stays transparent
    UnRegisterClasses({TImageList::StaticClass(), TListHolder::StaticClass()});
}

TEST(TImageList, RefusesBrokenStreamData)
{
    TImageList list(nullptr);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"wrong magic", std::string("MGXX\1\0\1\0\1\0\0\0\1\0\0\0\0\0\0\0", 20)},
        {"count beyond the data", std::string("MGIL\1\0\1\0\1\0\0\0\1\0\0\0\5\0\0\0", 20) + std::string(4, 'x')},
        {"cut short", std::string("MGIL\1\0", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream form;
        // A root with one image list whose "Bitmap" holds the bytes.
        TListHolder root(nullptr);
        root.SetName("Form");
        auto* child = new TImageList(&root);
        child->SetName("List");
        TBitmap pixel;
        MakeBitmap(pixel, 16, 16, kRed);
        child->Add(&pixel, nullptr);
        WriteComponentToStream(form, &root);
        // Replace the 1 + 20 + 1024 bytes of the image block by the case's.
        std::string text(static_cast<const char*>(form.Memory()), static_cast<std::size_t>(form.Size()));
        // The image block is found by its magic in the streamed form.
        const std::size_t at = text.find("MGIL");
        ASSERT_NE(at, std::string::npos);
        // The block is a 20-byte header plus 16 * 16 pixels of 4 bytes, 1044 bytes in all.
        const std::size_t length = 20 + 16 * 16 * 4;
        // Cuts the 4-byte length just before the magic so a new length can replace it.
        std::string patched = text.substr(0, at - 4);
        const auto size = static_cast<std::uint32_t>(c.bytes.size());
        // Writes the case's length in host byte order, then its bytes, then everything that
        // followed the original block.
        patched += std::string(reinterpret_cast<const char*>(&size), 4) + c.bytes + text.substr(at + length);
        TStringStream input(patched);
        RegisterClasses({TImageList::StaticClass(), TListHolder::StaticClass()});
        TListHolder read(nullptr);
        // Each corrupted block must make reading the form raise EReadError.
        EXPECT_THROW(ReadComponentFromStream(input, &read), EReadError);
        UnRegisterClasses({TImageList::StaticClass(), TListHolder::StaticClass()});
    }
}
