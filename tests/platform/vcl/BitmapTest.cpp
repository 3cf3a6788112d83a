// TBitmap: size changes, pixel formats and scan lines, BMP streams and
// resources, transparency, handles and Assign.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// 3 x 2: red, green, blue / white, black, magenta.
void MakeSample(TBitmap& bitmap, TPixelFormat format)
{
    // The format is set before the size so the 3 x 2 storage is made in that format; each of the
    // six pixels is then written through the canvas.
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(3, 2);
    TCanvas* canvas = bitmap.Canvas();
    // Rows go by y and columns by x, matching kSample letter for letter: r g b over . # m, where
    // '.' is white and '#' black in Picture's letters.
    const COLORREF colors[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kMagenta}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            canvas->SetPixels(x, y, static_cast<TColor>(colors[y][x]));
}

// The picture MakeSample draws, one letter per pixel, top row first.
const std::vector<std::string> kSample{"rgb", ".#m"};

}  // namespace

TEST(TBitmap, StartsEmptyAndNewPixelsAreWhite)
{
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
    EXPECT_EQ(bitmap.Handle(), nullptr);
    // Width first, then height: empty in between, whole at the end.
    bitmap.SetWidth(3);
    // With a width of 3 but a height of 0 the bitmap still counts as empty.
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 3);
    bitmap.SetHeight(2);
    EXPECT_FALSE(bitmap.Empty());
    // The six pixels that appear once the height arrives are white, shown as '.'.
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"...", "..."}));
}

TEST(TBitmap, ResizingKeepsTheTopLeftPart)
{
    // pf1bit is left out because black-and-white storage turns the colours into '#' and '.', which
    // would change every expected row.
    for (TPixelFormat format : {pfDevice, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(GetEnumName(EnumTypeInfo(format), format));
        TBitmap bitmap;
        MakeSample(bitmap, format);
        // Growing to 4 x 3 keeps the 3 x 2 sample at the top left and fills the new column and row
        // with white.
        bitmap.SetWidth(4);
        bitmap.SetHeight(3);
        EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"rgb.", ".#m.", "...."}));
        // Shrinking to 2 x 1 crops to the top-left pixels. Growing back to 3 x 2 does not restore
        // the cut pixels, which come back white.
        bitmap.SetSize(2, 1);
        EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"rg"}));
        bitmap.SetSize(3, 2);
        EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"rg.", "..."}));
    }
    // A 32-bit picture keeps its fourth byte (an alpha channel) as it grows.
    TBitmap alpha;
    alpha.SetPixelFormat(pf32bit);
    alpha.SetSize(2, 2);
    // ScanLine(1) is the bottom row of the 2 x 2 bitmap, and the eight bytes cover its two 4-byte
    // pixels.
    std::memcpy(alpha.ScanLine(1), "\x01\x02\x03\x80\x04\x05\x06\xFF", 8);
    // After growing to 5 x 3 the top-left part is kept, so row 1 still holds the same eight bytes,
    // the fourth byte of each pixel included.
    alpha.SetSize(5, 3);
    EXPECT_EQ(std::memcmp(alpha.ScanLine(1), "\x01\x02\x03\x80\x04\x05\x06\xFF", 8), 0);
}

TEST(TBitmap, EachPixelFormatStoresTheSamePicture)
{
    for (TPixelFormat format : {pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(GetEnumName(EnumTypeInfo(format), format));
        TBitmap bitmap;
        MakeSample(bitmap, format);
        EXPECT_EQ(bitmap.PixelFormat(), format);
        // In 1-bit form red, green, blue and black turn dark ('#'), while white and magenta turn
        // light ('.').
        if (format == pf1bit)
            EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"###", ".#."}));
        else
            EXPECT_EQ(Picture(bitmap), kSample);
    }
}

TEST(TBitmap, ChangingTheFormatConvertsThePixels)
{
    TBitmap bitmap;
    MakeSample(bitmap, pf24bit);
    // Each format starts from the previous one's pixels, so a lossy step in the chain would show
    // in every later check; the 8-bit and 4-bit steps keep all six colours exactly.
    for (TPixelFormat format : {pf32bit, pf8bit, pfDevice, pf4bit, pf24bit}) {
        SCOPED_TRACE(GetEnumName(EnumTypeInfo(format), format));
        bitmap.SetPixelFormat(format);
        EXPECT_EQ(bitmap.PixelFormat(), format);
        EXPECT_EQ(Picture(bitmap), kSample);
    }
    // A monochrome bitmap reports pfDevice as its format and thresholds the colours the same way
    // pf1bit does.
    bitmap.SetMonochrome(true);
    EXPECT_TRUE(bitmap.Monochrome());
    EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"###", ".#."}));
    // pf16bit is refused with this message instead of being converted.
    EXPECT_EQ(ExpectMessage([&] { bitmap.SetPixelFormat(pf16bit); }), "Invalid pixel format");
}

TEST(TBitmap, ScanLinesAreBottomUpRowsOfTheFormat)
{
    TBitmap bitmap;
    MakeSample(bitmap, pf24bit);
    // 3 pixels of 3 bytes = 9, padded to 12; rows run upwards in memory.
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), -12);
    // RowStep gives the same -12 byte distance from one row to the next.
    EXPECT_EQ(bitmap.RowStep(), -12);
    const BYTE* top = bitmap.ScanLine(0);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3], top[4], top[5]}),
              (std::vector<int>{0, 0, 255, 0, 255, 0}));  // red, green in B, G, R order
    // Writing through a scan line shows on the canvas at once, and the other way round.
    BYTE* bottom = bitmap.ScanLine(1);
    // The bytes are in blue, green, red order, so 0xFF, 0x00, 0xFF makes magenta at (0,1).
    bottom[0] = 0xFF;
    bottom[1] = 0x00;
    bottom[2] = 0xFF;
    EXPECT_EQ(PixelAt(bitmap, 0, 1), kMagenta);
    // Canvas writes land in the same memory: yellow at x=2 is bytes 6..8 of the top row, giving
    // B=0, G=255, R=255.
    bitmap.Canvas()->SetPixels(2, 0, clYellow);
    EXPECT_EQ((std::vector<int>{top[6], top[7], top[8]}), (std::vector<int>{0, 255, 255}));

    // A 32-bit row is 3 x 4 = 12 bytes, already a multiple of four, so the step stays -12.
    bitmap.SetPixelFormat(pf32bit);
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), -12);
    bitmap.SetPixelFormat(pf8bit);
    // An 8-bit row of 3 bytes is padded to 4. In a 1-bit row the 3 bits fit in one byte, which is
    // also padded to 4.
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), -4);
    bitmap.SetPixelFormat(pf1bit);
    EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), -4);
    // Black is entry 0 and white entry 1, the first pixel in the top bit: the
    // top row (red, green, yellow) is dark, dark, light; the bottom row
    // (magenta, black, magenta) light, dark, light.
    EXPECT_EQ(bitmap.ScanLine(0)[0] & 0xE0, 0x20);
    EXPECT_EQ(bitmap.ScanLine(1)[0] & 0xE0, 0xA0);

    // For a height of 2 only the indices 0 and 1 are valid, so both 2 and -1 raise.
    EXPECT_EQ(ExpectMessage([&] { (void)bitmap.ScanLine(2); }), "Scan line index out of range");
    EXPECT_EQ(ExpectMessage([&] { (void)bitmap.ScanLine(-1); }), "Scan line index out of range");
}

TEST(TBitmap, StreamsRoundTripAsBmpFiles)
{
    for (TPixelFormat format : {pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(GetEnumName(EnumTypeInfo(format), format));
        TBitmap bitmap;
        MakeSample(bitmap, format);
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
        // A BMP file starts with a 14-byte file header and a 40-byte info header, 54 bytes
        // together, so any pixel data pushes the size past that.
        ASSERT_GT(stream.Size(), 54);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Something after the file is left where it is.
        stream.WriteUInt32LE(0xDEADBEEF);
        stream.SetPosition(0);
        TBitmap loaded;
        loaded.LoadFromStream(stream);
        // Reading the trailing word back shows that LoadFromStream stopped exactly at the end of
        // the BMP data.
        EXPECT_EQ(stream.ReadUInt32LE(), 0xDEADBEEFu);
        EXPECT_EQ(loaded.Width(), 3);
        EXPECT_EQ(loaded.Height(), 2);
        // The result is compared with the source's own Picture rather than kSample, so pf1bit's
        // thresholded rows also count as a round trip.
        EXPECT_EQ(Picture(loaded), Picture(bitmap));
    }
}

TEST(TBitmap, FilesRoundTrip)
{
    TTempPath path(".bmp");
    TBitmap bitmap;
    MakeSample(bitmap, pf24bit);
    bitmap.SaveToFile(path.Name());
    TBitmap loaded;
    loaded.LoadFromFile(path.Name());
    // The loaded bitmap keeps the 24-bit format as well as the pixels.
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    EXPECT_EQ(Picture(loaded), kSample);
}

TEST(TBitmap, RefusesWhatIsNotABmpFile)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each of these cases must raise "Bitmap image is not valid". The empty stream below is
    // accepted instead.
    const Case cases[] = {
        {"too short", "BM12"},
        {"wrong signature", std::string(60, 'x')},
        {"header without pixels", std::string("BM\x3e\0\0\0\0\0\0\0\x36\0\0\0", 14) + std::string(40, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringStream stream(c.bytes);
        TBitmap bitmap;
        EXPECT_EQ(ExpectMessage([&] { bitmap.LoadFromStream(stream); }), "Bitmap image is not valid");
    }
    TMemoryStream empty;
    TBitmap bitmap;
    MakeSample(bitmap, pf24bit);
    // Loading from an empty stream does not raise. It leaves the bitmap empty, even though it held
    // the sample before.
    bitmap.LoadFromStream(empty);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(TBitmap, LoadsBitmapResourcesByNameAndId)
{
    TTestResources resources;
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance, "TEST_BITMAP");
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    // The resource is a 4 x 3, 24-bit picture. Its last bottom pixel, shown as '?', is checked by
    // its colour on the next line.
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"rgb.", "####", "mmy?"}));
    EXPECT_EQ(PixelAt(bitmap, 3, 2), RGB(0, 255, 255));

    // A DIB without the file header, as resource compilers keep bitmaps.
    TMemoryStream file;
    bitmap.SaveToStream(file);
    const auto* bytes = static_cast<const std::uint8_t*>(file.Memory());
    // Skipping the first 14 bytes drops the BMP file header and keeps the info header, any colour
    // table and the pixels.
    const std::vector<std::uint8_t> packed(bytes + 14, bytes + file.Size());
    // The resource is registered under id 1234 and unregistered after the check, so later tests
    // cannot find it.
    RegisterResource(RT_BITMAP, 1234, packed.data(), packed.size());
    TBitmap fromId;
    fromId.LoadFromResourceID(HInstance, 1234);
    EXPECT_EQ(Picture(fromId), Picture(bitmap));
    UnRegisterResource(RT_BITMAP, 1234);

    EXPECT_EQ(ExpectMessage([&] { bitmap.LoadFromResourceName(HInstance, "NO_SUCH_PICTURE"); }),
              "Resource NO_SUCH_PICTURE not found");
}

TEST(TBitmap, TransparentDrawingLeavesTheTransparentColourOut)
{
    TBitmap sprite;
    MakeBitmap(sprite, 3, 3, kMagenta);
    sprite.Canvas()->SetPixels(1, 1, clBlue);
    sprite.Canvas()->SetPixels(0, 2, clRed);
    TBitmap target;
    MakeBitmap(target, 3, 3, kYellow);

    // Auto mode: the bottom-left pixel's colour (red here).
    sprite.SetTransparent(true);
    EXPECT_EQ(sprite.TransparentMode(), tmAuto);
    EXPECT_EQ(sprite.TransparentColor(), static_cast<TColor>(kRed));
    target.Canvas()->Draw(0, 0, &sprite);
    // Only the red pixel is left out, so the target's yellow shows only at (0,2); the magenta and
    // blue pixels are drawn.
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"mmm", "mbm", "ymm"}));

    // Fixed: magenta, as the skins use it; stretched too.
    sprite.SetTransparentColor(clFuchsia);
    EXPECT_EQ(sprite.TransparentMode(), tmFixed);
    MakeBitmap(target, 6, 6, kYellow);
    target.Canvas()->StretchDraw(RECT{0, 0, 6, 6}, &sprite);
    // The 3 x 3 sprite is doubled to 6 x 6, each pixel becoming a 2 x 2 block: blue at (1,1)
    // covers rows and columns 2..3, and red at (0,2) covers rows 4..5, columns 0..1.
    EXPECT_EQ(Picture(target), (std::vector<std::string>{
                                   "yyyyyy",
                                   "yyyyyy",
                                   "yybbyy",
                                   "yybbyy",
                                   "rryyyy",
                                   "rryyyy",
                               }));
    // Back in tmAuto the colour is taken from the bottom-left pixel again; fuchsia is not kept.
    sprite.SetTransparentMode(tmAuto);
    EXPECT_EQ(sprite.TransparentColor(), static_cast<TColor>(kRed));

    TBitmap mono;
    mono.SetMonochrome(true);
    mono.SetSize(2, 2);
    // The new pixels are white, so the bottom-left pixel, and with it the auto colour, is clWhite.
    EXPECT_EQ(mono.TransparentColor(), clWhite);
}

TEST(TBitmap, DrawingOnTheCanvasReportsAChange)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 2, 2, kWhite);
    TChangeCounter counter;
    bitmap.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    // FillRect reports once and the first SetWidth(3), growing from 2, reports once. The second
    // SetWidth(3) keeps the same width and reports nothing, so the count is 2.
    bitmap.Canvas()->FillRect(RECT{0, 0, 1, 1});
    bitmap.SetWidth(3);
    bitmap.SetWidth(3);
    EXPECT_EQ(counter.count, 2);
    EXPECT_TRUE(bitmap.Modified());
}

TEST(TBitmap, HandleCanBeSelectedElsewhereAndReleased)
{
    TBitmap bitmap;
    MakeSample(bitmap, pf24bit);
    HBITMAP handle = bitmap.Handle();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, handle);
    // SelectObject returns null when it fails, so a non-null old object shows the handle could be
    // selected into a DC the test made.
    ASSERT_NE(old, nullptr);
    // (2,0) reads back as blue in COLORREF order.
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    // The canvas finds its pixels again.
    EXPECT_EQ(PixelAt(bitmap, 0, 0), kGreen);

    // ReleaseHandle gives the HBITMAP to the caller and leaves the bitmap empty. The adopting
    // bitmap reads the 24-bit format and the pixels, including the green set through the other DC.
    HBITMAP released = bitmap.ReleaseHandle();
    EXPECT_EQ(released, handle);
    EXPECT_TRUE(bitmap.Empty());
    TBitmap adopted;
    adopted.SetHandle(released);
    EXPECT_EQ(adopted.PixelFormat(), pf24bit);
    EXPECT_EQ(Picture(adopted), (std::vector<std::string>{"ggb", ".#m"}));
}

TEST(TBitmap, PaletteOfAnIndexedBitmapComesFromItsColourTable)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf1bit);
    bitmap.SetSize(4, 4);
    HPALETTE palette = bitmap.Palette();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[2];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
    // Entry 0 is black and entry 1 white, the order the scan-line test relies on.
    EXPECT_EQ(entries[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(entries[1], (PALETTEENTRY{255, 255, 255, 0}));

    // An 8-bit bitmap takes the colours of the palette it is given.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    // 0x300 is the palette version GDI expects in a LOGPALETTE.
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = 2;
    logPalette->palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
    logPalette->palPalEntry[1] = PALETTEENTRY{200, 100, 50, 0};
    TBitmap indexed;
    indexed.SetPixelFormat(pf8bit);
    indexed.SetSize(2, 1);
    indexed.SetPalette(CreatePalette(logPalette));
    // The indices 0 and 1 in the 8-bit row select the two palette entries, as the pixel colours
    // show.
    indexed.ScanLine(0)[0] = 0;
    indexed.ScanLine(0)[1] = 1;
    EXPECT_EQ(PixelAt(indexed, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(PixelAt(indexed, 1, 0), RGB(200, 100, 50));
    // A bitmap with no pixels has no palette.
    EXPECT_EQ(TBitmap().Palette(), nullptr);
}

TEST(TBitmap, MaskIsWhiteWhereTheColourWas)
{
    TBitmap bitmap;
    MakeSample(bitmap, pf24bit);
    // Mask turns the bitmap monochrome: the black pixel at (1,1) becomes white and every other
    // pixel black.
    bitmap.Mask(clBlack);
    EXPECT_TRUE(bitmap.Monochrome());
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"###", "#.#"}));
}

TEST(TBitmap, AssignCopiesBitmapsAndDrawsOtherGraphics)
{
    TBitmap source;
    MakeSample(source, pf8bit);
    // Setting the colour first makes the mode tmFixed. Assign carries the colour, the mode and the
    // flag across.
    source.SetTransparentColor(clBlue);
    source.SetTransparent(true);
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    EXPECT_EQ(Picture(copy), kSample);
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.TransparentColor(), clBlue);
    EXPECT_EQ(copy.TransparentMode(), tmFixed);
    // The copy has its own pixels.
    copy.Canvas()->SetPixels(0, 0, clBlack);
    EXPECT_EQ(PixelAt(source, 0, 0), kRed);

    // Through a picture, and on to a third bitmap.
    TPicture picture;
    picture.Assign(&copy);
    TBitmap third;
    third.Assign(&picture);
    // The copy's black top-left pixel appears in the third bitmap, so the change travels through
    // TPicture.
    EXPECT_EQ(Picture(third), (std::vector<std::string>{"#gb", ".#m"}));

    // Another kind of graphic is drawn into a bitmap of its size.
    TIcon icon;
    // Opaque red and opaque blue on the diagonal, with two fully transparent pixels between them;
    // these come out white in the drawn bitmap.
    const std::vector<std::uint32_t> argb{0xFFFF0000u, 0x00000000u, 0x00000000u, 0xFF0000FFu};
    icon.SetPixels(2, 2, argb);
    TBitmap drawn;
    drawn.Assign(&icon);
    EXPECT_EQ(drawn.Width(), 2);
    EXPECT_EQ(Picture(drawn), (std::vector<std::string>{"r.", ".b"}));

    // Assigning nullptr empties the bitmap. Assigning a font, which is not a graphic, raises
    // EConvertError.
    drawn.Assign(nullptr);
    EXPECT_TRUE(drawn.Empty());
    EXPECT_THROW(drawn.Assign(drawn.Canvas()->Font()), EConvertError);
}

TEST(TBitmap, BrushPatternFromABitmap)
{
    TBitmap pattern;
    MakeBitmap(pattern, 2, 2, kRed);
    pattern.Canvas()->SetPixels(1, 0, clBlue);
    pattern.Canvas()->SetPixels(0, 1, clBlue);
    TBitmap target;
    MakeBitmap(target, 4, 3, kWhite);
    // The 2 x 2 checker repeats across the 4 x 3 fill from the origin, so each row alternates
    // colours and starts with the opposite colour to the row above.
    target.Canvas()->Brush()->SetBitmap(&pattern);
    target.Canvas()->FillRect(RECT{0, 0, 4, 3});
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"rbrb", "brbr", "rbrb"}));
}
