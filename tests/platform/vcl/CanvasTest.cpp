// TCanvas: pen, brush and font changes reaching the DC, the primitives and
// text through the objects, events, pictures, and a canvas over a foreign DC.
#include <gtest/gtest.h>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

// Counts the canvas's OnChanging and OnChange calls.
struct TEvents {
    int changing = 0;
    int changed = 0;
    void Changing(TObject*) { ++changing; }
    void Changed(TObject*) { ++changed; }
};

// The fixed test face: a 6 x 13 cell, the glyph a box on columns 0..4 and rows 1..9.
void UseTestFont(TCanvas* canvas)
{
    canvas->Font()->SetName(TestFontFaceName);
    // A height of 13 matches the cell, so text extents come out at 6 pixels a character by 13.
    canvas->Font()->SetHeight(13);
}

}  // namespace

TEST(TCanvas, PenAndBrushChangesReachTheDC)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 8, 6, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clYellow);
    // The pen draws the outline and the brush the inside. The right and bottom edges are
    // exclusive, so 0..5 x 0..4 covers columns 0..4 and rows 0..3.
    canvas->Rectangle(0, 0, 5, 4);
    canvas->Pen()->SetColor(clBlue);
    canvas->Brush()->SetColor(clLime);
    // The later rectangle overwrites the first one's corner: (4,2) and (4,3) become blue.
    canvas->Rectangle(4, 2, 8, 6);
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{
                                   "rrrrr...",
                                   "ryyyr...",
                                   "ryyybbbb",
                                   "rrrrbggb",
                                   "....bggb",
                                   "....bbbb",
                               }));
}

TEST(TCanvas, AClearBrushLeavesTheInsideAndAClearPenTheOutline)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 6, 5, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(RECT{0, 0, 6, 5});
    canvas->Brush()->SetStyle(bsClear);
    // With bsClear only the black outline is drawn over the red, covering columns and rows 0..3.
    canvas->Rectangle(0, 0, 4, 4);
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetColor(clBlue);
    // With a null pen the fill covers one pixel less to the right and bottom.
    canvas->Rectangle(3, 1, 6, 5);
    // The blue fill covers columns 3..4 and rows 1..3, since 3..6 x 1..5 shrinks to 3..5 x 1..4
    // without a pen. It overwrites the black outline at column 3.
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{
                                   "####rr",
                                   "#rrbbr",
                                   "#rrbbr",
                                   "###bbr",
                                   "rrrrrr",
                               }));
}

TEST(TCanvas, PenModeXorDrawnTwiceErases)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 8, 8, kGreen);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetMode(pmXor);
    canvas->Pen()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(1, 1, 7, 7);
    // XOR of white with green (0,255,0) gives (255,0,255). The inside at (3,3) is untouched
    // because the brush is clear.
    EXPECT_EQ(PixelAt(bitmap, 1, 1), RGB(255, 0, 255));
    EXPECT_EQ(PixelAt(bitmap, 3, 3), kGreen);
    // A second pass XORs the same pixels again and restores green everywhere.
    canvas->Rectangle(1, 1, 7, 7);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(PixelAt(bitmap, x, y), kGreen) << x << "," << y;
}

TEST(TCanvas, LinesPolygonsAndPixels)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 6, 6, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->MoveTo(0, 0);
    // LineTo leaves out its end point: row 0 gets columns 0..4, and the pen rests at (5,0).
    canvas->LineTo(5, 0);
    EXPECT_EQ(canvas->PenPos(), (POINT{5, 0}));
    canvas->Pen()->SetColor(clRed);
    // Each segment leaves out its last point: the first fills (0..2,2) and the second (3,2..4), so
    // (3,5) stays white.
    canvas->Polyline({POINT{0, 2}, POINT{3, 2}, POINT{3, 5}});
    canvas->SetPixels(5, 5, clBlue);
    // SetPenPos moves without drawing, and the line from (5,1) to (5,4) covers rows 1..3.
    canvas->SetPenPos(POINT{5, 1});
    canvas->LineTo(5, 4);
    EXPECT_EQ(canvas->Pixels(5, 5), static_cast<TColor>(kBlue));
    // Reading outside the 6 x 6 bitmap gives CLR_INVALID.
    EXPECT_EQ(canvas->Pixels(6, 0), static_cast<TColor>(CLR_INVALID));
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{
                                   "#####.",
                                   ".....r",
                                   "rrrr.r",
                                   "...r.r",
                                   "...r..",
                                   ".....b",
                               }));
}

TEST(TCanvas, FillFrameAndFocusRectangles)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 6, 4, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(RECT{0, 0, 3, 4});
    canvas->Brush()->SetColor(clRed);
    // FrameRect draws a one-pixel border with the brush colour, covering the blue in column 2.
    canvas->FrameRect(RECT{2, 0, 6, 4});
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{
                                   "bbrrrr",
                                   "bbr..r",
                                   "bbr..r",
                                   "bbrrrr",
                               }));
    // DrawFocusRect draws by XOR, so the second call restores the first row exactly.
    canvas->DrawFocusRect(RECT{0, 0, 6, 4});
    canvas->DrawFocusRect(RECT{0, 0, 6, 4});
    EXPECT_EQ(Picture(bitmap)[0], "bbrrrr");
}

TEST(TCanvas, TextUsesTheFontColourAndTheSolidBrushBehindIt)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 14, 13, kYellow);
    TCanvas* canvas = bitmap.Canvas();
    UseTestFont(canvas);
    canvas->Font()->SetColor(clRed);
    canvas->Brush()->SetColor(clWhite);
    // With a solid white brush the whole 6 x 13 cell is painted, the glyph red and the rest white.
    // The pen ends at the cell's right edge, 6.
    canvas->TextOut(0, 0, "A");
    EXPECT_EQ(canvas->PenPos(), (POINT{6, 0}));
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlue);
    // With bsClear only the glyph is drawn, at columns 7..11, so yellow shows around it in row 0
    // and rows 10..12.
    canvas->TextOut(7, 0, "B");
    const std::vector<std::string> rows = Picture(bitmap);
    EXPECT_EQ(rows[0], "......yyyyyyyy");
    EXPECT_EQ(rows[1], "rrrrr.ybbbbbyy");
    EXPECT_EQ(rows[9], "rrrrr.ybbbbbyy");
    EXPECT_EQ(rows[10], "......yyyyyyyy");
    EXPECT_EQ(rows[12], "......yyyyyyyy");
}

TEST(TCanvas, TextMetricsComeFromTheFont)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 4, 4, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    UseTestFont(canvas);
    // Five characters of 6 pixels each give 30, and the height is the 13-pixel cell.
    EXPECT_EQ(canvas->TextExtent("Hello"), (SIZE{30, 13}));
    EXPECT_EQ(canvas->TextWidth(""), 0);
    EXPECT_EQ(canvas->TextHeight("W"), 13);
    canvas->Font()->SetStyle({fsBold});
    // In bold "ab" is 14 wide, 2 more than the 12 of two regular characters.
    EXPECT_EQ(canvas->TextWidth("ab"), 14);
    canvas->Font()->SetStyle({});
    canvas->Font()->SetHeight(20);
    // The width scales with the height: at 20 a character is 10 wide, against 6 at 13.
    EXPECT_EQ(canvas->TextExtent("x"), (SIZE{10, 20}));
}

TEST(TCanvas, TextRectClipsAndFillsTheRectangle)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 12, 13, kYellow);
    TCanvas* canvas = bitmap.Canvas();
    UseTestFont(canvas);
    canvas->Font()->SetColor(clRed);
    canvas->Brush()->SetColor(clWhite);
    // The text starts at x=4 inside a rectangle spanning 1..9. Everything in the rectangle except
    // the glyph turns white, and the area outside stays yellow.
    canvas->TextRect(RECT{1, 0, 9, 13}, 4, 0, "XY");
    const std::vector<std::string> rows = Picture(bitmap);
    EXPECT_EQ(rows[0], "y........yyy");
    // The second glyph starts at 10, outside the rectangle.
    EXPECT_EQ(rows[5], "y...rrrrryyy");
}

TEST(TCanvas, ReadingTheHandleSelectsEverythingAndKeepsLaterGdiSettings)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 4, 4, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetMode(pmNot);
    canvas->Brush()->SetColor(clRed);
    canvas->Font()->SetColor(clBlue);
    // Handle brings the pen, brush and font into the DC, so the state is all valid and the DC's
    // ROP and colours match them.
    HDC dc = canvas->Handle();
    EXPECT_EQ(canvas->State(), csAllValid);
    EXPECT_EQ(GetROP2(dc), R2_NOT);
    // A solid brush sets the background colour to its own colour and the mode to opaque.
    EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas->Brush()->Handle());
    // A caller's own setting stays while the brush does not change...
    SetBkMode(dc, TRANSPARENT);
    // The brush is still valid, so Rectangle does not select it again and the caller's TRANSPARENT
    // stays.
    canvas->Rectangle(0, 0, 2, 2);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // ...and a hatched brush is selected with a transparent background.
    canvas->Brush()->SetStyle(bsCross);
    EXPECT_FALSE(canvas->State().Contains(csBrushValid));
    canvas->Rectangle(0, 0, 2, 2);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    canvas->Brush()->SetStyle(bsSolid);
    // Back to solid, the next call selects the brush again and restores OPAQUE.
    canvas->FillRect(RECT{0, 0, 1, 1});
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

// A caller filling with its own brush gets the DC with the pen and font in
// step and the background as the brush would set it; the brush itself is
// made and selected only by the next call that needs it.
TEST(TCanvas, HandleForOwnBrushLeavesTheBrushToTheNextCall)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 4, 2, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    TEvents events;
    canvas->OnChanging = MakeEvent<&TEvents::Changing>(&events);
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetColor(clRed);
    canvas->Font()->SetColor(clBlue);
    // It fires OnChanging once and brings the handle, font and pen into step, but not the brush,
    // which still has no handle.
    HDC dc = canvas->HandleForOwnBrush();
    EXPECT_EQ(events.changing, 1);
    EXPECT_EQ(canvas->State(), (TCanvasState{csHandleValid, csFontValid, csPenValid}));
    EXPECT_FALSE(canvas->Brush()->HandleAllocated());
    EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), canvas->Pen()->Handle());

    // DC_BRUSH is the stock brush whose colour SetDCBrushColor sets. The old brush is selected
    // again before the canvas is used.
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, RGB(0, 255, 0));
    ::Rectangle(dc, 0, 0, 3, 3);
    SelectObject(dc, old);
    // FillRect makes and selects the canvas brush, completing the state. With psClear selected,
    // the green 0..3 rectangle covers only columns 0..1 and rows 0..1, and the red fills columns
    // 2..3.
    canvas->FillRect(RECT{2, 0, 4, 2});
    EXPECT_EQ(canvas->State(), csAllValid);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas->Brush()->Handle());
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"ggrr", "ggrr"}));

    // With the brush already in step nothing of it changes, as with Handle:
    // a caller's own background mode stays.
    SetBkMode(dc, TRANSPARENT);
    dc = canvas->HandleForOwnBrush();
    EXPECT_EQ(canvas->State(), csAllValid);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas->Brush()->Handle());
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // A hatched brush out of step sets a transparent background.
    canvas->Brush()->SetStyle(bsCross);
    // The hatched brush is still not selected; only the background mode is set for it.
    dc = canvas->HandleForOwnBrush();
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_FALSE(canvas->State().Contains(csBrushValid));
}

TEST(TCanvas, DrawingCallsAreBracketedByTheEvents)
{
    TBitmap bitmap;
    MakeBitmap(bitmap, 4, 4, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    TEvents events;
    canvas->OnChanging = MakeEvent<&TEvents::Changing>(&events);
    canvas->OnChange = MakeEvent<&TEvents::Changed>(&events);
    canvas->MoveTo(0, 0);
    (void)canvas->TextWidth("x");
    EXPECT_EQ(events.changing, 0);
    canvas->LineTo(3, 3);
    canvas->FillRect(RECT{0, 0, 1, 1});
    canvas->TextOut(0, 0, "x");
    EXPECT_EQ(events.changing, 3);
    EXPECT_EQ(events.changed, 3);
}

TEST(TCanvas, DrawsAndStretchesPicturesAndCopiesRectangles)
{
    TBitmap picture;
    MakeBitmap(picture, 2, 2, kRed);
    picture.Canvas()->SetPixels(1, 1, clBlue);
    TBitmap bitmap;
    MakeBitmap(bitmap, 6, 4, kWhite);
    TCanvas* canvas = bitmap.Canvas();
    // Draw copies the 2 x 2 picture at its own size. StretchDraw scales it to 4 x 4, each pixel
    // becoming a 2 x 2 block.
    canvas->Draw(0, 0, &picture);
    canvas->StretchDraw(RECT{2, 0, 6, 4}, &picture);
    EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{
                                   "rrrrrr",
                                   "rbrrrr",
                                   "..rrbb",
                                   "..rrbb",
                               }));
    TBitmap copy;
    MakeBitmap(copy, 4, 2, kWhite);
    // The 2 x 1 source, both pixels red, is stretched over 4 x 2.
    copy.Canvas()->CopyRect(RECT{0, 0, 4, 2}, canvas, RECT{0, 0, 2, 1});
    EXPECT_EQ(Picture(copy), (std::vector<std::string>{"rrrr", "rrrr"}));
    copy.Canvas()->SetCopyMode(cmNotSrcCopy);
    // cmNotSrcCopy inverts the source, so blue (0,0,255) becomes (255,255,0), yellow.
    copy.Canvas()->CopyRect(RECT{0, 0, 1, 1}, canvas, RECT{1, 1, 2, 2});
    EXPECT_EQ(PixelAt(copy, 0, 0), kYellow);
    // Nothing is drawn for a null or empty picture.
    TBitmap empty;
    // (0,2) lies outside the earlier drawing, so it stays white only if neither call draws.
    canvas->Draw(0, 0, &empty);
    canvas->Draw(0, 0, nullptr);
    EXPECT_EQ(PixelAt(bitmap, 0, 2), kWhite);
}

TEST(TCanvas, LockCountsNestedLocks)
{
    TCanvas canvas;
    canvas.Lock();
    // TryLock succeeds while the canvas is already locked and raises the count to 2; each Unlock
    // takes one away.
    EXPECT_TRUE(canvas.TryLock());
    EXPECT_EQ(canvas.LockCount(), 2);
    canvas.Unlock();
    canvas.Unlock();
    EXPECT_EQ(canvas.LockCount(), 0);
}

TEST(TCanvas, WithoutADCDrawingRaises)
{
    TCanvas canvas;
    try {
        // A canvas with no DC raises EInvalidOperation; the failure is reported only if nothing is
        // raised.
        canvas.LineTo(1, 1);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Canvas does not allow drawing");
    }
}

TEST(TCanvas, DrawsOnAForeignDCAndGivesItBackWithStockObjects)
{
    // A DC made by someone else: a memory DC over a 32-bit DIB.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    // A negative height makes the DIB top-down, so row 0 comes first in memory.
    info.bmiHeader.biHeight = -3;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    PatBlt(dc, 0, 0, 4, 3, WHITENESS);
    // Counted after the DC and bitmap exist, so only objects the canvas makes are compared.
    const int objectsBefore = CountGdiObjects();
    {
        TCanvas canvas;
        // The block ends the canvas's life, while the DC it adopted goes on afterwards.
        canvas.SetHandle(dc);
        EXPECT_EQ(canvas.Handle(), dc);
        canvas.Brush()->SetColor(clRed);
        canvas.Pen()->SetColor(clBlue);
        // The outline is blue and the inside red; (3,0) lies beyond the exclusive right edge at 3.
        canvas.Rectangle(0, 0, 3, 3);
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 3, 0), RGB(255, 255, 255));
    }
    // The DC lives on, with the stock objects selected and no objects leaked.
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(CountGdiObjects(), objectsBefore);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
}

TEST(TCanvas, MovingToAnotherDCCarriesThePenPosition)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    TCanvas canvas;
    canvas.SetHandle(first);
    canvas.MoveTo(7, 3);
    // The position set on the first DC is read back after the switch.
    canvas.SetHandle(second);
    EXPECT_EQ(canvas.PenPos(), (POINT{7, 3}));
    // Detaching before the DCs are deleted leaves the canvas without a handle to a deleted DC.
    canvas.SetHandle(nullptr);
    DeleteDC(first);
    DeleteDC(second);
}
