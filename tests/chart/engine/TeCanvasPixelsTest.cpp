// Pixel routines: blending, chart fonts, picture filters and smoothing.
#include "chart/engine/TeCanvas.h"

#include <gtest/gtest.h>

#include "chart/engine/Teeconst.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// Resets a bitmap to 24-bit, the given size and one flat colour; the fill rectangle's right and
// bottom are exclusive, so every pixel is covered.
void Fill(TBitmap& bitmap, int width, int height, TColor color)
{
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(RECT{0, 0, width, height});
}

// Reads one pixel as a `TColor` through the bitmap's canvas.
TColor At(TBitmap& bitmap, int x, int y)
{
    return bitmap.Canvas()->Pixels(x, y);
}

// Switches the platform's alpha blending off for a scope.
class TNoAlphaBlend {
public:
    // Saves the global flag and forces the pixel-loop blend path; the destructor restores it, and
    // copying is deleted so the restore runs only once.
    TNoAlphaBlend() : saved_(TeeAlphaBlendAvailable) { TeeAlphaBlendAvailable = false; }
    ~TNoAlphaBlend() { TeeAlphaBlendAvailable = saved_; }
    TNoAlphaBlend(const TNoAlphaBlend&) = delete;
    TNoAlphaBlend& operator=(const TNoAlphaBlend&) = delete;

private:
    bool saved_;
};

// A filter that records the rectangle it was given.
class TRectFilter : public TTeeFilter {
    // `using` keeps the one-argument `Apply` visible; the tests call it and it reaches this
    // override with the rectangle worked out from `Region`.
    MG_CLASS(TRectFilter, TTeeFilter)
    explicit TRectFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap*, const TRect& rect) override
    {
        Last = rect;
        ++Count;
    }
    // The rectangle from the most recent call, and how many calls there were.
    TRect Last{};
    int Count = 0;
};

}  // namespace

// ===== Blending ================================================================

TEST(TeeBlendBitmaps, PixelLoopKeepsPureWhiteApart)
{
    // At 100 percent the background stays, but a pure white pixel comes out with red lowered to
    // 254, while near-white (255, 255, 254) passes unchanged.
    TNoAlphaBlend noAlpha;
    TBitmap source;
    Fill(source, 2, 1, clBlack);
    TBitmap back;
    Fill(back, 2, 1, clWhite);
    back.Canvas()->SetPixels(1, 0, RGB(255, 255, 254));
    TeeBlendBitmaps(100, &source, &back, TPoint{0, 0});
    EXPECT_EQ(At(back, 0, 0), RGB(254, 255, 255));
    EXPECT_EQ(At(back, 1, 0), RGB(255, 255, 254));
}

TEST(TeeBlendBitmaps, PixelLoopMixesByPercent)
{
    TNoAlphaBlend noAlpha;
    TBitmap source;
    Fill(source, 1, 1, RGB(200, 100, 0));
    TBitmap back;
    Fill(back, 1, 1, RGB(0, 0, 100));
    // The percent is the background's weight: at 25, red is 200 × 0.75 = 150, green 100 × 0.75 =
    // 75, and blue 100 × 0.25 = 25.
    TeeBlendBitmaps(0, &source, &back, TPoint{0, 0});
    EXPECT_EQ(At(back, 0, 0), RGB(200, 100, 0));
    Fill(back, 1, 1, RGB(0, 0, 100));
    TeeBlendBitmaps(25, &source, &back, TPoint{0, 0});
    EXPECT_EQ(At(back, 0, 0), RGB(150, 75, 25));
    Fill(back, 1, 1, RGB(0, 0, 101));
    TeeBlendBitmaps(50, &source, &back, TPoint{0, 0});
    EXPECT_EQ(At(back, 0, 0), RGB(100, 50, 51));  // 101 - 50.5, toward zero
}

TEST(TeeBlendBitmaps, PointsOutsideStartAtZero)
{
    TNoAlphaBlend noAlpha;
    TBitmap source;
    Fill(source, 2, 2, clBlack);
    TBitmap back;
    Fill(back, 4, 4, clRed);
    // A negative offset is clamped to (0, 0), so the 2 by 2 source covers back pixels 0..1; at (4,
    // 4) it lies wholly past the 4 by 4 back.
    TeeBlendBitmaps(0, &source, &back, TPoint{-5, -5});
    EXPECT_EQ(At(back, 0, 0), clBlack);
    EXPECT_EQ(At(back, 1, 1), clBlack);
    EXPECT_EQ(At(back, 2, 2), clRed);
    TeeBlendBitmaps(0, &source, &back, TPoint{4, 4});  // nothing left to blend
    EXPECT_EQ(At(back, 3, 3), clRed);
}

TEST(TeeBlendBitmaps, PlatformAlphaBlendAgrees)
{
    // Needs the platform's alpha blend; at 0 and 100 percent it must give the same results as the
    // pixel loop.
    ASSERT_TRUE(TeeAlphaBlendAvailable);
    TBitmap source;
    Fill(source, 1, 1, clBlack);
    TBitmap back;
    Fill(back, 1, 1, clWhite);
    TeeBlendBitmaps(0, &source, &back, TPoint{0, 0});
    EXPECT_EQ(At(back, 0, 0), clBlack);
    Fill(back, 1, 1, clWhite);
    TeeBlendBitmaps(100, &source, &back, TPoint{0, 0});
    EXPECT_EQ(At(back, 0, 0), clWhite);
}

TEST(TTeeBlend, RectangleIsOrderedAndAtLeastOnePixel)
{
    TPixelChartCanvas c(50, 50);
    // Reversed corners are swapped into order; a zero-width rectangle is widened to one pixel; one
    // wholly outside the 50 by 50 canvas is invalid; a negative left is clamped to 0.
    TTeeBlend reversed(&c.Chart, TRect{30, 30, 10, 10});
    EXPECT_EQ(reversed.Rectangle().left, 10);
    EXPECT_EQ(reversed.Rectangle().right, 30);
    EXPECT_TRUE(reversed.Valid());
    TTeeBlend thin(&c.Chart, TRect{5, 5, 5, 20});
    EXPECT_EQ(thin.Rectangle().right, 6);
    TTeeBlend outside(&c.Chart, TRect{80, 80, 90, 90});
    EXPECT_FALSE(outside.Valid());
    TTeeBlend negative(&c.Chart, TRect{-10, -10, 5, 5});
    EXPECT_EQ(negative.Rectangle().left, 0);
}

TEST(TTeeBlend, TransparentDrawingShowsTheBackgroundThrough)
{
    TPixelChartCanvas c(40, 40);
    // `BeginBlending` keeps the white background of the 20 by 20 area at 50 percent; `EndBlending`
    // mixes it back over whatever was drawn there in between.
    TTeeBlend* blend = c.Chart.BeginBlending(TRect{0, 0, 20, 20}, 50);
    c.Chart.Brush()->SetColor(clBlack);
    c.Chart.FillRect(TRect{0, 0, 40, 40});
    c.Chart.EndBlending(blend);
    EXPECT_EQ(Red(c.Pixel(5, 5)), 128);  // half of white comes back through
    // Outside the blend area the black fill stays unmixed.
    EXPECT_EQ(c.Pixel(30, 30), 0u);      // outside the blend
}

TEST(TTeeBlend, MetafileCanvasDoesNotBlend)
{
    TPixelChartCanvas c(20, 20);
    // With `Metafiling` set, the blend pair leaves the black fill as drawn.
    c.Chart.Metafiling = true;
    TTeeBlend* blend = c.Chart.BeginBlending(TRect{0, 0, 20, 20}, 50);
    c.Chart.Brush()->SetColor(clBlack);
    c.Chart.FillRect(TRect{0, 0, 20, 20});
    c.Chart.EndBlending(blend);
    EXPECT_EQ(c.Pixel(5, 5), 0u);
}

// ===== Chart fonts =================================================================

TEST(TTeeFont, StartsWithTheDefaultFontAndMakesPartsOnDemand)
{
    // A fresh font is Arial 8, black, with no shadow or gradient until `Shadow()` or `Gradient()`
    // is called.
    TTeeFont font;
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Color(), clBlack);
    EXPECT_EQ(font.ShadowIfAny(), nullptr);
    EXPECT_EQ(font.GradientIfAny(), nullptr);
    EXPECT_FALSE(font.OutLine()->Visible());
    int changes = 0;
    font.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    font.Shadow()->SetSize(2);
    font.Gradient()->SetVisible(true);
    font.SetInterCharSize(1);
    // These three setters are expected to give exactly four `OnChange` notifications, so any added
    // or dropped notification changes this count.
    EXPECT_EQ(changes, 4);
}

TEST(TTeeFont, AssignCopiesOrFreesTheParts)
{
    TTeeFont a;
    a.Shadow()->SetHorizSize(4);
    a.SetInterCharSize(3);
    a.SetSize(12);
    TTeeFont b;
    b.Gradient()->SetVisible(true);
    // `b` had a gradient and `a` has none, so after `Assign` `b`'s gradient is gone, while `a`'s
    // shadow is copied into a new one.
    b.Assign(&a);
    ASSERT_NE(b.ShadowIfAny(), nullptr);
    EXPECT_EQ(b.ShadowIfAny()->HorizSize(), 4);
    EXPECT_EQ(b.GradientIfAny(), nullptr);
    EXPECT_EQ(b.InterCharSize(), 3);
    EXPECT_EQ(b.Size(), 12);
}

TEST(TTeeFont, HeightIsNotStoredAtTheDefaultSize)
{
    TTeeFont font;
    const TPropInfo* height = GetPropInfo(&font, "Height");
    ASSERT_NE(height, nullptr);
    // `Height` is stored only once `Size` differs from the default 8.
    EXPECT_FALSE(IsStoredProp(&font, *height));
    font.SetSize(10);
    EXPECT_TRUE(IsStoredProp(&font, *height));
}

TEST(TTeeCanvas3D, TextWithAShadowWritesTheShadowFirst)
{
    TRecordingChartCanvas c;
    TTeeFont font;
    font.SetName("MG Test Fixed");
    font.SetColor(clBlue);
    font.Shadow()->SetColor(clGray);
    font.Shadow()->SetHorizSize(2);
    font.Shadow()->SetVertSize(-3);
    // Horizontal size 2 puts the shadow at x 12; vertical size -3 leaves the shadow at y 10 and
    // moves the text down to y 13.
    c.Chart.AssignFont(&font);
    c.Chart.TextOut(10, 10, "Hi");
    const auto texts = c.Calls(TGdiOp::TextOutA);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Arg(0), 12);  // shadow to the right
    EXPECT_EQ(texts[0]->Arg(1), 10);  // text moved down instead
    // The colours are read back as `COLORREF` values, so gray is 0x808080 and `clBlue` is 0xFF0000
    // with blue in the high byte.
    EXPECT_EQ(texts[0]->State->TextColor, 0x808080u);
    EXPECT_EQ(texts[1]->Arg(0), 10);
    EXPECT_EQ(texts[1]->Arg(1), 13);
    EXPECT_EQ(texts[1]->State->TextColor, 0xFF0000u);
}

TEST(TTeeCanvas3D, OutlinedTextIsTracedAsAPath)
{
    TRecordingChartCanvas c;
    TTeeFont font;
    font.SetName("MG Test Fixed");
    // A visible outline makes `TextOut` draw the text as one path, stroked and filled once.
    font.OutLine()->Show();
    c.Chart.AssignFont(&font);
    c.Chart.TextOut(10, 10, "Hi");
    EXPECT_EQ(c.Calls(TGdiOp::BeginPath).size(), 1u);
    EXPECT_EQ(c.Calls(TGdiOp::StrokeAndFillPath).size(), 1u);
}

// ===== Picture filters =================================================================

TEST(TBlurFilter, UniformPictureStaysTheSame)
{
    TBitmap bitmap;
    Fill(bitmap, 6, 5, RGB(10, 120, 230));
    TBlurFilter blur;
    // A blur of identical neighbours averages to the same colour, the frame included.
    blur.Apply(&bitmap);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(At(bitmap, x, y), RGB(10, 120, 230));
        }
    }
}

TEST(TBlurFilter, SpreadsABrightPixelOverItsNeighbours)
{
    TBitmap bitmap;
    Fill(bitmap, 5, 5, clBlack);
    bitmap.Canvas()->SetPixels(2, 2, clWhite);
    TBlurFilter blur;
    blur.Apply(&bitmap);
    EXPECT_EQ(At(bitmap, 1, 1), RGB(28, 28, 28));  // 255 / 9 = 28.3
    EXPECT_EQ(At(bitmap, 2, 2), RGB(28, 28, 28));
    EXPECT_EQ(At(bitmap, 3, 3), RGB(28, 28, 28));
    EXPECT_EQ(At(bitmap, 0, 0), clBlack);  // the outer frame is kept
    // With `Amount` 7 each of the eight neighbours weighs 1: the centre becomes 255 × 7 / 15 = 119
    // and a neighbour 255 / 15 = 17.
    blur.SetAmount(7);                     // the centre weighs 7 of 15
    Fill(bitmap, 5, 5, clBlack);
    bitmap.Canvas()->SetPixels(2, 2, clWhite);
    blur.Apply(&bitmap);
    EXPECT_EQ(At(bitmap, 2, 2), RGB(119, 119, 119));
    EXPECT_EQ(At(bitmap, 1, 2), RGB(17, 17, 17));
}

TEST(TBlurFilter, NarrowRectanglesChangeNothing)
{
    TBitmap bitmap;
    // Two columns leave no pixel with a full 3 by 3 neighbourhood inside the kept frame, so
    // nothing changes.
    Fill(bitmap, 2, 8, clBlack);
    bitmap.Canvas()->SetPixels(1, 4, clWhite);
    TBlurFilter blur;
    blur.Apply(&bitmap);
    EXPECT_EQ(At(bitmap, 1, 4), clWhite);
}

TEST(TBlurFilter, DescriptionAndEditorFields)
{
    EXPECT_EQ(TBlurFilter::Description(), "Blur");
    // Collects each `AddInteger` call as "name:min..max"; the vector comparison also checks their
    // order.
    struct TCreator : IFormCreator {
        void AddInteger(const AnsiString& name, const AnsiString&, int minimum, int maximum) override
        {
            Fields.push_back(name + ":" + std::to_string(minimum) + ".." + std::to_string(maximum));
        }
        std::vector<std::string> Fields;
    } creator;
    TBlurFilter blur;
    blur.CreateEditor(&creator, TNotifyEvent());
    EXPECT_EQ(creator.Fields, (std::vector<std::string>{"Steps:1..20", "Amount:0..50"}));
}

TEST(TTeeFilter, RegionDecidesTheRectangle)
{
    TBitmap bitmap;
    Fill(bitmap, 20, 10, clWhite);
    TRectFilter filter;
    // With a default region the rectangle spans the whole bitmap, and its right and bottom are the
    // last pixel (19 and 9).
    filter.Apply(&bitmap);
    EXPECT_EQ(filter.Last.right, 19);
    EXPECT_EQ(filter.Last.bottom, 9);
    filter.Region()->Left = 3;
    filter.Region()->Top = 2;
    filter.Apply(&bitmap);  // width and height 0 reach the edges
    EXPECT_EQ(filter.Last.left, 3);
    EXPECT_EQ(filter.Last.right, 19);
    EXPECT_EQ(filter.Last.bottom, 9);
    // A width of 50 is clipped to the last column 19; a height of 4 from top 2 gives bottom 2 + 4
    // = 6.
    filter.Region()->Width = 50;
    filter.Region()->Height = 4;
    filter.Apply(&bitmap);
    EXPECT_EQ(filter.Last.right, 19);
    EXPECT_EQ(filter.Last.bottom, 6);
}

TEST(TTeeFilter, AssignKeepsSeparateRegions)
{
    TBlurFilter a;
    a.Region()->Left = 5;
    a.SetEnabled(false);
    a.SetAmount(3);
    TBlurFilter b;
    // `Assign` copies the region's values, but `b` keeps its own region object, so a later change
    // to `b` does not reach `a`.
    b.Assign(&a);
    EXPECT_EQ(b.Region()->Left, 5);
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.Amount(), 3);
    EXPECT_NE(b.Region(), a.Region());
    b.Region()->Left = 9;
    EXPECT_EQ(a.Region()->Left, 5);
}

TEST(TTeePicture, FilteredWithoutFiltersIsTheGraphicItself)
{
    TTeePicture picture;
    // With no graphic `Filtered` is null; creating an empty filter list still leaves `Filtered`
    // returning the graphic itself.
    EXPECT_EQ(picture.Filtered(), nullptr);
    TBitmap bitmap;
    Fill(bitmap, 4, 4, clRed);
    picture.SetGraphic(&bitmap);
    EXPECT_EQ(picture.Filtered(), picture.Graphic());
    (void)picture.Filters();
    EXPECT_EQ(picture.Filtered(), picture.Graphic());
}

TEST(TTeePicture, FiltersApplyToACopyAndDisabledOnesAreSkipped)
{
    TTeePicture picture;
    TBitmap bitmap;
    Fill(bitmap, 5, 5, clBlack);
    bitmap.Canvas()->SetPixels(2, 2, clWhite);
    picture.SetGraphic(&bitmap);
    // A disabled filter is skipped, yet `Filtered` already returns a separate copy, and enabling
    // the filter blurs only that copy.
    auto* disabled = static_cast<TBlurFilter*>(picture.Filters()->Add(TBlurFilter::StaticClass()));
    disabled->SetEnabled(false);
    auto* filtered = dynamic_cast<TBitmap*>(picture.Filtered());
    ASSERT_NE(filtered, nullptr);
    EXPECT_NE(static_cast<TGraphic*>(filtered), picture.Graphic());
    EXPECT_EQ(At(*filtered, 2, 2), clWhite);
    disabled->SetEnabled(true);
    filtered = dynamic_cast<TBitmap*>(picture.Filtered());
    EXPECT_EQ(At(*filtered, 2, 2), RGB(28, 28, 28));
    auto* original = dynamic_cast<TBitmap*>(picture.Graphic());
    EXPECT_EQ(At(*original, 2, 2), clWhite);
}

TEST(TTeePicture, AssignCopiesTheFilters)
{
    TTeePicture a;
    a.Filters()->Add(TBlurFilter::StaticClass());
    TTeePicture b;
    // Filters are copied as new items; assigning from a picture without filters removes `b`'s
    // filter list.
    b.Assign(&a);
    ASSERT_NE(b.FiltersIfAny(), nullptr);
    EXPECT_EQ(b.FiltersIfAny()->Count(), 1);
    EXPECT_NE(b.FiltersIfAny()->Item(0), a.FiltersIfAny()->Item(0));
    TTeePicture none;
    b.Assign(&none);
    EXPECT_EQ(b.FiltersIfAny(), nullptr);
}

// ===== Bitmap smoothing ================================================================

TEST(SmoothStretch, OnePixelWideBitmapsAreLeftAlone)
{
    TBitmap source;
    Fill(source, 1, 5, clRed);
    TBitmap dest;
    Fill(dest, 4, 4, clBlue);
    // A source one pixel wide, or a destination one pixel high, leaves the destination as it was.
    SmoothStretch(&source, &dest);
    EXPECT_EQ(At(dest, 0, 0), clBlue);
    Fill(source, 5, 5, clRed);
    Fill(dest, 4, 1, clBlue);
    SmoothStretch(&source, &dest);
    EXPECT_EQ(At(dest, 0, 0), clBlue);
}

TEST(SmoothStretch, TriangleEnlargingAveragesTheCentre)
{
    TBitmap source;
    Fill(source, 2, 2, clBlack);
    source.Canvas()->SetPixels(0, 0, RGB(100, 0, 0));
    source.Canvas()->SetPixels(1, 0, RGB(51, 0, 0));
    source.Canvas()->SetPixels(0, 1, RGB(20, 0, 0));
    source.Canvas()->SetPixels(1, 1, RGB(33, 0, 0));
    TBitmap dest;
    Fill(dest, 3, 3, clWhite);
    // Enlarging 2 by 2 to 3 by 3 with `ssBestPerformance` keeps the source corners in the
    // destination corners.
    SmoothStretch(&source, &dest, ssBestPerformance);
    // Rows: (100 + 51) / 2 = 75 and (20 + 33) / 2 = 26; then (75 + 26) / 2 = 50.
    EXPECT_EQ(Red(static_cast<COLORREF>(At(dest, 1, 1))), 50);
    EXPECT_EQ(Red(static_cast<COLORREF>(At(dest, 0, 0))), 100);
    EXPECT_EQ(Red(static_cast<COLORREF>(At(dest, 2, 2))), 33);
}

TEST(SmoothStretch, SameSizeTriangleCopies)
{
    TBitmap source;
    Fill(source, 4, 3, clWhite);
    source.Canvas()->SetPixels(1, 1, RGB(12, 34, 56));
    source.Canvas()->SetPixels(3, 2, RGB(200, 0, 9));
    TBitmap dest;
    Fill(dest, 4, 3, clBlack);
    // At equal size `ssBestPerformance` reproduces every source pixel exactly.
    SmoothStretch(&source, &dest, ssBestPerformance);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(dest, x, y), At(source, x, y));
        }
    }
}

TEST(SmoothStretch, LanczosClampsOvershoot)
{
    TBitmap source;
    Fill(source, 8, 8, clBlack);
    source.Canvas()->SetPixels(4, 4, clWhite);
    TBitmap dest;
    // The destination starts red, so any pixel left unwritten would fail the red-equals-green
    // check; equal channels show the overshoot around the white pixel is clamped alike in each
    // channel.
    Fill(dest, 20, 20, clRed);
    SmoothStretch(&source, &dest);
    bool bright = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const COLORREF c = static_cast<COLORREF>(At(dest, x, y));
            bright = bright || Red(c) > 200;
            EXPECT_EQ(Red(c), Green(c));
        }
    }
    EXPECT_TRUE(bright);
}

TEST(SmoothStretch, TinyDestinationsStayInsideTheSource)
{
    // Shrinking 9 by 7 to 2 or 3 pixels must sample only inside the flat grey source, so both
    // modes give about 80.
    for (int size : {2, 3}) {
        SCOPED_TRACE(size);
        TBitmap source;
        Fill(source, 9, 7, RGB(80, 80, 80));
        TBitmap dest;
        Fill(dest, size, size, clBlack);
        SmoothStretch(&source, &dest);
        EXPECT_NEAR(Red(static_cast<COLORREF>(At(dest, 0, 0))), 80, 3);
        SmoothStretch(&source, &dest, ssBestPerformance);
        EXPECT_NEAR(Red(static_cast<COLORREF>(At(dest, size - 1, size - 1))), 80, 3);
    }
}
