// The image filters on small 24-bit bitmaps, to exact pixels; the HLS
// conversions; the filter registry, the gradient rotation hook and streaming.
#include "chart/engine/TeeFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart/engine/Teeconst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "tests/chart/engine/ChartEngineTest.h"
#include "tests/chart/engine/PictureHolder.h"

namespace {

using TPixel = std::array<int, 3>;  // red, green, blue

// A 24-bit bitmap whose pixels are given row by row.
class TTestBitmap {
public:
    // Pixels are taken row by row from the vector; any pixel past its end is set to black, so an
    // empty vector gives an all-black bitmap.
    TTestBitmap(int width, int height, const std::vector<TPixel>& pixels = {})
    {
        Bitmap.SetPixelFormat(pf24bit);
        Bitmap.SetSize(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Row-major index: pixel (x, y) is entry y * width + x.
                const std::size_t i = static_cast<std::size_t>(y * width + x);
                Set(x, y, i < pixels.size() ? pixels[i] : TPixel{0, 0, 0});
            }
        }
    }
    void Set(int x, int y, const TPixel& p)
    {
        // A 24-bit scan line stores each pixel as blue, green, red bytes, so the TPixel order is
        // reversed here and reversed back in Get.
        BYTE* at = Bitmap.ScanLine(y) + 3 * x;
        at[0] = static_cast<BYTE>(p[2]);
        at[1] = static_cast<BYTE>(p[1]);
        at[2] = static_cast<BYTE>(p[0]);
    }
    [[nodiscard]] TPixel Get(int x, int y)
    {
        const BYTE* at = Bitmap.ScanLine(y) + 3 * x;
        return TPixel{at[2], at[1], at[0]};
    }
    // The red channel of every pixel, row by row.
    [[nodiscard]] std::vector<int> Reds()
    {
        std::vector<int> out;
        for (int y = 0; y < Bitmap.Height(); ++y) {
            for (int x = 0; x < Bitmap.Width(); ++x) {
                out.push_back(Get(x, y)[0]);
            }
        }
        return out;
    }
    // The bitmap under test; filters are applied to it directly.
    TBitmap Bitmap;
};

// A bitmap whose red channel is 10 * index + 1, row by row.
TTestBitmap Numbered(int width, int height)
{
    // Red values run 1, 11, 21 and so on, so each pixel can be traced after a filter moves it;
    // green and blue stay 0.
    std::vector<TPixel> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back({10 * i + 1, 0, 0});
    }
    return TTestBitmap(width, height, pixels);
}

class TeeFiltersTest : public ::testing::Test {
protected:
    // Every test starts with the filters registered and the gradient hook set, and ends with both
    // torn down.
    void SetUp() override { TeeFiltersInit(); }
    void TearDown() override { TeeFiltersShutdown(); }
};

TEST_F(TeeFiltersTest, HlsConversions)
{
    std::uint16_t h = 0;
    std::uint16_t l = 0;
    std::uint16_t s = 0;
    // Lightness uses a 0..240 scale: 90 * 240 / 255 = 84.7, rounded to 85; a grey has saturation 0
    // and is reported with hue 160.
    RGBToHLS(TRGB{90, 90, 90}, h, l, s);
    EXPECT_EQ(h, 160);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l, 85);
    // Going back, 85 * 255 / 240 = 90.3, which rounds to the original 90 on every channel.
    const TRGB grey = HLSToRGB(160, 85, 0);
    EXPECT_EQ(grey.Red, grey.Green);
    EXPECT_EQ(grey.Green, grey.Blue);
    EXPECT_EQ(grey.Red, 90);

    RGBToHLS(TRGB{0, 255, 0}, h, l, s);  // blue, green, red bytes: pure green
    // Pure green sits a third of the way round the 240-step hue circle, at full saturation and mid
    // lightness.
    EXPECT_EQ(h, 80);
    EXPECT_EQ(l, 120);
    EXPECT_EQ(s, 240);
    struct TCase {
        TColor Color;
        int H, L, S;
    } const cases[] = {{0x0000FF, 0, 120, 240}, {0xFF0000, 160, 120, 240}, {0x00FFFF, 40, 120, 240}};
    for (const TCase& c : cases) {
        ColorToHLS(c.Color, h, l, s);
        EXPECT_EQ(h, c.H) << c.Color;
        EXPECT_EQ(l, c.L) << c.Color;
        EXPECT_EQ(s, c.S) << c.Color;
        // Each case must also convert back to exactly the same colour.
        EXPECT_EQ(HLSToColor(h, l, s), c.Color);
    }
    // Every channel is clamped, also for values beyond the 0..240 scale.
    const TRGB bright = HLSToRGB(10, 255, 0);  // 255 * 255 / 240 = 271
    EXPECT_EQ(bright.Red, 255);
    EXPECT_EQ(HLSToRGB(0, 255, 255).Red, 254);
}

TEST_F(TeeFiltersTest, PerPixelFiltersToExactValues)
{
    struct TCase {
        const char* Name;
        std::function<void(TBitmap*)> Run;
        TPixel Expected;
    };
    // Red, green and blue differ so each channel's own result is checked.
    const TPixel source{200, 50, 128};
    const std::vector<TCase> cases = {
        {"invert", [](TBitmap* b) { TInvertFilter().TTeeFilter::Apply(b); }, {55, 205, 127}},
        {"grey simple", [](TBitmap* b) { TGrayScaleFilter().TTeeFilter::Apply(b); }, {126, 126, 126}},
        {"grey eye",
         [](TBitmap* b) {
             TGrayScaleFilter f;
             f.SetMethod(gmEye);
             f.TTeeFilter::Apply(b);
         },
         {104, 104, 104}},  // 60 + 29.5 + 14.08 = 103.58
        {"grey eye2",
         [](TBitmap* b) {
             TGrayScaleFilter f;
             f.SetMethod(gmEye2);
             f.TTeeFilter::Apply(b);
         },
         {113, 113, 113}},  // (2200 + 800 + 640) >> 5
        {"brightness 10%",
         [](TBitmap* b) {
             // 10 percent of 255 is 25.5, rounded to 26 and added to each channel: 200 becomes
             // 226, 50 becomes 76, 128 becomes 154.
             TBrightnessFilter f;
             f.SetAmount(10);
             f.TTeeFilter::Apply(b);
         },
         {226, 76, 154}},
        {"brightness -60 steps",
         [](TBitmap* b) {
             TBrightnessFilter f;
             // Without percent the amount is in channel steps: 60 is subtracted, and green, 50 -
             // 60, is held at 0.
             f.SetAmount(-60);
             f.SetPercent(false);
             f.TTeeFilter::Apply(b);
         },
         {140, 0, 68}},
        {"contrast 5 steps",
         [](TBitmap* b) {
             // Contrast pushes channels away from the middle: 200 rises, 50 falls and 128 stays.
             TContrastFilter f;
             f.SetAmount(5);
             f.SetPercent(false);
             f.TTeeFilter::Apply(b);
         },
         {201, 49, 128}},
        {"contrast 5%",
         [](TBitmap* b) {
             TContrastFilter f;
             f.SetAmount(5);
             f.TTeeFilter::Apply(b);
         },
         {202, 50, 128}},
        {"colour",
         [](TBitmap* b) {
             TColorFilter f;
             // Red 200 + 100 is held at 255 and blue 128 - 300 at 0; green, left at 0, is
             // unchanged.
             f.SetRed(100);
             f.SetBlue(-300);
             f.TTeeFilter::Apply(b);
         },
         {255, 50, 0}},
        {"gamma 50",
         [](TBitmap* b) {
             TGammaCorrectionFilter f;
             // 200 gives 255 * (200 / 255)^2 = 156.9, rounded to 157; 50 gives 9.8 and 128 gives
             // 64.3.
             f.SetAmount(50);
             f.TTeeFilter::Apply(b);
         },
         {157, 10, 64}},  // 255 * (c / 255)^2
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh 2 by 2 bitmap per case; checking opposite corners shows the one-argument Apply
        // covers the whole bitmap.
        TTestBitmap bitmap(2, 2, {source, source, source, source});
        c.Run(&bitmap.Bitmap);
        EXPECT_EQ(bitmap.Get(1, 1), c.Expected);
        EXPECT_EQ(bitmap.Get(0, 0), c.Expected);
    }
}

TEST_F(TeeFiltersTest, HueLumSatPassesTheLimitedValues)
{
    const TPixel source{100, 60, 40};
    std::uint16_t h = 0;
    std::uint16_t l = 0;
    std::uint16_t s = 0;
    // The source in TRGB's blue, green, red order, to get the hue, lightness and saturation the
    // filter starts from.
    RGBToHLS(TRGB{40, 60, 100}, h, l, s);
    // A dark source, so l + 200 falls between 200 and 299 and may pass the 255 cap.
    ASSERT_LT(l, 100);
    TTestBitmap bitmap(1, 1, {source});
    THueLumSatFilter filter;
    filter.SetLuminance(200);
    filter.TTeeFilter::Apply(&bitmap.Bitmap);
    // The expected pixel keeps hue and saturation and takes the lightness plus 200, held at 255.
    const TRGB expected = HLSToRGB(h, std::min(255, l + 200), s);
    EXPECT_EQ(bitmap.Get(0, 0), (TPixel{expected.Red, expected.Green, expected.Blue}));
    // All three at 0: nothing changes.
    TTestBitmap same(1, 1, {source});
    // All three amounts default to 0, so this filter leaves the pixel as it was.
    THueLumSatFilter().TTeeFilter::Apply(&same.Bitmap);
    EXPECT_EQ(same.Get(0, 0), source);
}

TEST_F(TeeFiltersTest, RegionIsCutToTheBitmap)
{
    TTestBitmap bitmap(3, 3, std::vector<TPixel>(9, TPixel{10, 10, 10}));
    TInvertFilter filter;
    // The region starts left of the bitmap and runs far past its right edge; it is cut to columns
    // 0..2 and rows 1..2, so row 0 stays 10 and the rest become 255 - 10 = 245.
    filter.Region()->Left = -5;
    filter.Region()->Top = 1;
    filter.Region()->Width = 100000;
    filter.TTeeFilter::Apply(&bitmap.Bitmap);
    EXPECT_EQ(bitmap.Get(0, 0), (TPixel{10, 10, 10}));
    EXPECT_EQ(bitmap.Get(0, 1), (TPixel{245, 245, 245}));
    EXPECT_EQ(bitmap.Get(2, 2), (TPixel{245, 245, 245}));
    // Entirely outside: nothing at all.
    TTestBitmap outside(3, 3, std::vector<TPixel>(9, TPixel{10, 10, 10}));
    // Each filter gets a rectangle past the bitmap and one whose right and bottom lie before its
    // left and top; neither may change a pixel.
    for (TTeeFilter* f : std::initializer_list<TTeeFilter*>{new TInvertFilter, new TMosaicFilter, new TFlipFilter,
                                                            new TReverseFilter, new TBevelFilter}) {
        f->Apply(&outside.Bitmap, TRect{50, 50, 60, 60});
        f->Apply(&outside.Bitmap, TRect{2, 2, 1, 1});
        delete f;
    }
    EXPECT_EQ(outside.Reds(), std::vector<int>(9, 10));
}

TEST_F(TeeFiltersTest, MosaicLeavesTheLastRowAndTakesTheLastColumn)
{
    TTestBitmap bitmap = Numbered(4, 4);
    TMosaicFilter filter;
    // Blocks of 2 by 2; each block's red becomes the mean of its pixels, for example (1 + 11 + 41
    // + 51) / 4 = 26.
    filter.SetAmount(2);
    filter.TTeeFilter::Apply(&bitmap.Bitmap);
    // Band rows 0-1: blocks columns 0-1 (1, 11, 41, 51 -> 26) and 2-3 (21, 31,
    // 61, 71 -> 46); band row 2 alone: (81, 91 -> 86) and (101, 111 -> 106).
    EXPECT_EQ(bitmap.Reds(), (std::vector<int>{26, 26, 46, 46, 26, 26, 46, 46, 86, 86, 106, 106, 121, 131, 141, 151}));
    TTestBitmap untouched = Numbered(4, 4);
    // An amount of 0 makes no blocks and leaves the bitmap as it was.
    filter.SetAmount(0);
    filter.TTeeFilter::Apply(&untouched.Bitmap);
    EXPECT_EQ(untouched.Reds(), Numbered(4, 4).Reds());
}

TEST_F(TeeFiltersTest, FlipAndReverse)
{
    TTestBitmap four = Numbered(1, 4);
    // Rows swap top for bottom; with an odd count the middle row, 21, stays in place.
    TFlipFilter().TTeeFilter::Apply(&four.Bitmap);
    EXPECT_EQ(four.Reds(), (std::vector<int>{31, 21, 11, 1}));
    TTestBitmap five = Numbered(1, 5);
    TFlipFilter().TTeeFilter::Apply(&five.Bitmap);
    EXPECT_EQ(five.Reds(), (std::vector<int>{41, 31, 21, 11, 1}));
    TTestBitmap row = Numbered(3, 2);
    // Reverse mirrors each row left to right and keeps the rows in order.
    TReverseFilter().TTeeFilter::Apply(&row.Bitmap);
    EXPECT_EQ(row.Reds(), (std::vector<int>{21, 11, 1, 51, 41, 31}));
}

TEST_F(TeeFiltersTest, ConvolutionKernels)
{
    // A single bright pixel below right of the centre: the soften kernel
    // averages the centre with its right, lower and lower right neighbours.
    TTestBitmap soft(3, 3);
    // Only the bottom-right neighbour of the centre is lit, so the four-pixel average is 200 / 4 =
    // 50.
    soft.Set(2, 2, {200, 200, 200});
    TSoftenFilter().TTeeFilter::Apply(&soft.Bitmap);
    EXPECT_EQ(soft.Get(1, 1), (TPixel{50, 50, 50}));
    EXPECT_EQ(soft.Get(2, 2), (TPixel{200, 200, 200}));  // only the interior changes

    TTestBitmap sharp(3, 3, std::vector<TPixel>(9, TPixel{80, 80, 80}));
    // Eight neighbours at 80 around a centre of 100.
    sharp.Set(1, 1, {100, 100, 100});
    TSharpenFilter().TTeeFilter::Apply(&sharp.Bitmap);
    EXPECT_EQ(sharp.Get(1, 1), (TPixel{120, 120, 120}));  // 200 - 0.125 * 8 * 80

    TTestBitmap emboss(3, 3, std::vector<TPixel>(9, TPixel{80, 80, 80}));
    // The lit pixel is the centre's right neighbour.
    emboss.Set(2, 1, {100, 100, 100});
    TEmbossFilter().TTeeFilter::Apply(&emboss.Bitmap);
    EXPECT_EQ(emboss.Get(1, 1), (TPixel{60, 60, 60}));  // (80 + 100 - 240) / -1
}

TEST_F(TeeFiltersTest, RotateFolding)
{
    TRotateFilter filter;
    // Whole turns are taken off, but the angle is kept at 360 rather than 0, and 360 leaves the
    // bitmap as it was.
    filter.SetAngle(720);
    TTestBitmap same = Numbered(3, 2);
    filter.TTeeFilter::Apply(&same.Bitmap);
    EXPECT_EQ(filter.Angle(), 360);
    EXPECT_EQ(same.Bitmap.Width(), 3);
    EXPECT_EQ(same.Reds(), Numbered(3, 2).Reds());

    // 540 folds to 180, which reverses the order of every pixel.
    filter.SetAngle(540);
    TTestBitmap half = Numbered(3, 2);
    filter.TTeeFilter::Apply(&half.Bitmap);
    EXPECT_EQ(filter.Angle(), 180);
    EXPECT_EQ(half.Reds(), (std::vector<int>{51, 41, 31, 21, 11, 1}));

    filter.SetAngle(90);
    TTestBitmap quarter = Numbered(3, 2);
    filter.TTeeFilter::Apply(&quarter.Bitmap);
    // A quarter turn swaps width and height: 3 by 2 becomes 2 by 3.
    ASSERT_EQ(quarter.Bitmap.Width(), 2);
    ASSERT_EQ(quarter.Bitmap.Height(), 3);
    // (x, y) goes to (H - 1 - y, x).
    EXPECT_EQ(quarter.Reds(), (std::vector<int>{31, 1, 41, 11, 51, 21}));

    filter.SetAngle(270);
    TTestBitmap threeQuarters = Numbered(3, 2);
    filter.TTeeFilter::Apply(&threeQuarters.Bitmap);
    // (x, y) goes to (y, W - 1 - x).
    EXPECT_EQ(threeQuarters.Reds(), (std::vector<int>{21, 51, 11, 41, 1, 31}));

    // A streamed angle of any size ends: whole turns come off at once.
    filter.SetAngle(1e300);
    TTestBitmap huge = Numbered(3, 2);
    filter.TTeeFilter::Apply(&huge.Bitmap);
    // The folded angle lies above 0 and at most 360, however large the input.
    EXPECT_GT(filter.Angle(), 0);
    EXPECT_LE(filter.Angle(), 360);
    // Seven whole turns plus 90 fold to 90 and turn the bitmap as a quarter turn does.
    filter.SetAngle(360.0 * 7 + 90);
    TTestBitmap turns = Numbered(3, 2);
    filter.TTeeFilter::Apply(&turns.Bitmap);
    EXPECT_EQ(filter.Angle(), 90);
    EXPECT_EQ(turns.Bitmap.Width(), 2);

    // One pixel high: left as it is.
    filter.SetAngle(45);
    TTestBitmap thin = Numbered(3, 1);
    filter.TTeeFilter::Apply(&thin.Bitmap);
    // A 3 by 1 bitmap keeps its size and pixels even at 45 degrees.
    EXPECT_EQ(thin.Bitmap.Width(), 3);
    EXPECT_EQ(thin.Reds(), Numbered(3, 1).Reds());
    // 45 degrees with AutoSize grows the bitmap.
    TTestBitmap square = Numbered(10, 10);
    filter.TTeeFilter::Apply(&square.Bitmap);
    // 10 cos 45 + 10 sin 45 = 14.1, so both sides grow to 14; the corner that the turned picture
    // does not cover reads white.
    EXPECT_EQ(square.Bitmap.Width(), 14);
    EXPECT_EQ(square.Bitmap.Height(), 14);
    EXPECT_EQ(square.Get(0, 0), (TPixel{255, 255, 255}));
}

TEST_F(TeeFiltersTest, MirrorTileAndBevel)
{
    TTestBitmap down = Numbered(2, 2);
    // The default direction doubles the height: the original rows on top, then the same rows in
    // reverse order below.
    TMirrorFilter().TTeeFilter::Apply(&down.Bitmap);
    ASSERT_EQ(down.Bitmap.Height(), 4);
    EXPECT_EQ(down.Reds(), (std::vector<int>{1, 11, 21, 31, 21, 31, 1, 11}));
    TTestBitmap left = Numbered(2, 1);
    TMirrorFilter mirror;
    mirror.SetDirection(mdLeft);
    // Leftward mirroring doubles the width and puts the reversed row before the original.
    mirror.TTeeFilter::Apply(&left.Bitmap);
    EXPECT_EQ(left.Reds(), (std::vector<int>{11, 1, 1, 11}));

    TTileFilter tile;
    tile.SetNumCols(0);
    tile.SetNumRows(-4);
    TTestBitmap tiled(4, 4, std::vector<TPixel>(16, TPixel{30, 30, 30}));
    // Counts below 1 are raised to 1 when the filter runs, and the getters then report the raised
    // values.
    tile.TTeeFilter::Apply(&tiled.Bitmap);
    EXPECT_EQ(tile.NumCols(), 1);
    EXPECT_EQ(tile.NumRows(), 1);

    TBevelFilter bevel;
    bevel.SetSize(1);
    bevel.SetBright(10);
    TTestBitmap b(4, 4, std::vector<TPixel>(16, TPixel{100, 100, 100}));
    // The top row and left column gain 10, and the bottom row and the right column below the top
    // row lose 10; so the bottom-right pixel is darkened twice, to 80, and the bottom-left is lit
    // and then darkened back to 100.
    bevel.TTeeFilter::Apply(&b.Bitmap);
    EXPECT_EQ(b.Reds(), (std::vector<int>{110, 110, 110, 110, 110, 100, 100, 90, 110, 100, 100, 90, 100, 90, 90, 80}));
    // Channels stay within 0..255 whatever the brightness.
    bevel.SetBright(-400);
    TTestBitmap clamp(4, 4, std::vector<TPixel>(16, TPixel{100, 100, 100}));
    bevel.TTeeFilter::Apply(&clamp.Bitmap);
    // At -400 the lit edges fall to 0 and the darkened ones rise to 255.
    EXPECT_EQ(clamp.Get(1, 0)[0], 0);
    EXPECT_EQ(clamp.Get(1, 3)[0], 255);
}

TEST_F(TeeFiltersTest, ResizeCropAndZoomChangeSizeOrContent)
{
    TTestBitmap bitmap(4, 4, std::vector<TPixel>(16, TPixel{40, 40, 40}));
    TResizeFilter resize;
    resize.SetWidth(8);
    resize.SetHeight(2);
    // The new size is taken from Width and Height; resampled values may drift a little from 40,
    // hence the tolerance of 4.
    resize.TTeeFilter::Apply(&bitmap.Bitmap);
    EXPECT_EQ(bitmap.Bitmap.Width(), 8);
    EXPECT_EQ(bitmap.Bitmap.Height(), 2);
    for (int x = 0; x < 8; ++x) {
        EXPECT_NEAR(bitmap.Get(x, 1)[0], 40, 4) << x;
    }

    TTestBitmap crop(4, 4, std::vector<TPixel>(16, TPixel{40, 40, 40}));
    crop.Set(3, 3, {200, 0, 0});
    TCropFilter cropper;
    // With width 0 the crop leaves the bitmap whole, so the marked pixel stays at (3, 3).
    cropper.SetWidth(0);
    cropper.TTeeFilter::Apply(&crop.Bitmap);
    EXPECT_EQ(crop.Get(3, 3), (TPixel{200, 0, 0}));
    TZoomFilter zoom;
    zoom.SetPercent(50);
    // At 50 percent the zoom keeps the bitmap's width of 4.
    zoom.TTeeFilter::Apply(&crop.Bitmap);
    EXPECT_EQ(crop.Bitmap.Width(), 4);
}

TEST_F(TeeFiltersTest, DescriptionsDefaultsAndEditorRanges)
{
    EXPECT_EQ(TMosaicFilter::Description(), TeeMsg_Mosaic);
    EXPECT_EQ(TSoftenFilter::Description(), TeeMsg_AntiAlias);
    // A filter class without its own description falls back to its class name.
    EXPECT_EQ(TAmountFilter().GetDescription(), "TAmountFilter");
    EXPECT_EQ(TMosaicFilter().Amount(), 8);
    EXPECT_EQ(TGammaCorrectionFilter().Amount(), 70);
    EXPECT_EQ(TBrightnessFilter().Amount(), 5);
    TAmountFilter amount;
    // Percent mode is the default and sets the editor's minimum to -100; in steps the range is
    // -255..255.
    EXPECT_EQ(amount.ScrollMinimum(), -100);
    amount.SetPercent(false);
    EXPECT_EQ(amount.ScrollMinimum(), -255);
    EXPECT_EQ(amount.ScrollMaximum(), 255);
    // Mosaic's block size starts at 0 in the editor.
    EXPECT_EQ(TMosaicFilter().ScrollMinimum(), 0);
}

TEST_F(TeeFiltersTest, RegistryAndGradientRotation)
{
    const std::vector<TClass>* classes = FilterClasses();
    ASSERT_NE(classes, nullptr);
    // 21 classes in a fixed order, with TInvertFilter first, TBlurFilter tenth and TZoomFilter
    // last.
    ASSERT_EQ(classes->size(), 21u);
    EXPECT_EQ(classes->front(), TInvertFilter::StaticClass());
    EXPECT_EQ((*classes)[9], TBlurFilter::StaticClass());
    EXPECT_EQ(classes->back(), TZoomFilter::StaticClass());
    EXPECT_EQ(GetClass("TMosaicFilter"), TMosaicFilter::StaticClass());
    // Registering a class that is already in the list adds no duplicate.
    TeeRegisterFilters({TInvertFilter::StaticClass()});
    EXPECT_EQ(classes->size(), 21u);
    // Unregistering removes it from the filter list only; the general class registry still
    // resolves its name.
    TeeUnRegisterFilters({TInvertFilter::StaticClass()});
    EXPECT_EQ(classes->size(), 20u);
    EXPECT_EQ(GetClass("TInvertFilter"), TInvertFilter::StaticClass());
    ASSERT_NE(TeeGradientRotate, nullptr);
    TTeeGradient gradient;
    gradient.SetAngle(90);
    TTestBitmap bitmap = Numbered(3, 2);
    // The hook turns the bitmap by the gradient's angle: at 90 degrees the 3 by 2 bitmap becomes 2
    // wide.
    TeeGradientRotate(&gradient, &bitmap.Bitmap);
    EXPECT_EQ(bitmap.Bitmap.Width(), 2);
    // Shutdown releases the list and clears the hook, so both read null.
    TeeFiltersShutdown();
    EXPECT_EQ(FilterClasses(), nullptr);
    EXPECT_EQ(TeeGradientRotate, nullptr);
    // Restores what SetUp set up, so TearDown has it to shut down.
    TeeFiltersInit();
}

TEST_F(TeeFiltersTest, GrayScaleRoutineUsesEyeForAnyMode)
{
    TTestBitmap bitmap(1, 1, {TPixel{200, 50, 128}});
    // With true, this pixel's eye grey of 104 comes out as 255 - 104 = 151; the mode argument 2
    // still gives the eye weights.
    TeeGrayScale(&bitmap.Bitmap, true, 2);
    EXPECT_EQ(bitmap.Get(0, 0), (TPixel{151, 151, 151}));  // 255 - 104
}

TEST_F(TeeFiltersTest, FilterItemsStreamTheFiltersProperties)
{
    TPictureHolder holder(nullptr);
    holder.SetName("Holder");
    TFilterItems* filters = holder.Picture()->Filters();
    // Add creates a filter of the given class and returns it, so its properties can be set in
    // place.
    static_cast<TMosaicFilter*>(filters->Add(TMosaicFilter::StaticClass()))->SetAmount(4);
    static_cast<TRotateFilter*>(filters->Add(TRotateFilter::StaticClass()))->SetBackColor(clRed);
    static_cast<TMirrorFilter*>(filters->Add(TMirrorFilter::StaticClass()))->SetDirection(mdLeft);
    filters->Add(TGammaCorrectionFilter::StaticClass());
    TStringStream out;
    WriteComponentToStream(out, &holder);
    // The binary form is turned into readable text so the property lines can be searched.
    const std::string text = FormStreamToText(out.DataString());
    EXPECT_NE(text.find("ItemClass = 'TMosaicFilter'"), std::string::npos) << text;
    EXPECT_NE(text.find("Amount = 4"), std::string::npos) << text;
    EXPECT_NE(text.find("Angle = 0"), std::string::npos) << text;  // always written
    EXPECT_NE(text.find("BackColor = clRed"), std::string::npos) << text;
    EXPECT_NE(text.find("Direction = mdLeft"), std::string::npos) << text;
    EXPECT_EQ(text.find("Amount = 70"), std::string::npos) << text;  // a default

    TPictureHolder copy(nullptr);
    TStringStream in(out.DataString());
    // Reading recreates the four filters from their ItemClass names, in the order they were
    // written.
    ReadComponentFromStream(in, &copy);
    TFilterItems* read = copy.Picture()->FiltersIfAny();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count(), 4);
    EXPECT_EQ(static_cast<TMosaicFilter*>(read->Item(0))->Amount(), 4);
    EXPECT_EQ(static_cast<TRotateFilter*>(read->Item(1))->BackColor(), clRed);
    EXPECT_EQ(static_cast<TMirrorFilter*>(read->Item(2))->Direction(), mdLeft);
    EXPECT_EQ(static_cast<TGammaCorrectionFilter*>(read->Item(3))->Amount(), 70);
}

}  // namespace

namespace {

// Writes the component in binary form and returns the stream's bytes as a string.
std::string WriteImage(TImageFiltered& image)
{
    TStringStream stream;
    WriteComponentToStream(stream, &image);
    return stream.DataString();
}

TEST_F(TeeFiltersTest, FilteredImageStreamsItsFiltersOnlyWhenThereAreAny)
{
    // Reading back needs the class registered by name; registering only when it is absent avoids
    // registering it twice.
    if (GetClass("TImageFiltered") == nullptr) {
        RegisterClass(TImageFiltered::StaticClass());
    }
    TImageFiltered image(nullptr);
    image.SetName("Image");
    // With no filters nothing is stored, and the text has no FilterItems entry.
    EXPECT_FALSE(image.FiltersStored());
    EXPECT_EQ(FormStreamToText(WriteImage(image)).find("FilterItems"), std::string::npos);
    static_cast<TColorFilter*>(image.Filters()->Add(TColorFilter::StaticClass()))->SetGreen(-7);
    // The binary form is kept so the same bytes can be read back below.
    const std::string binary = WriteImage(image);
    const std::string text = FormStreamToText(binary);
    EXPECT_NE(text.find("FilterItems = <"), std::string::npos) << text;
    EXPECT_NE(text.find("Green = -7"), std::string::npos) << text;
    TImageFiltered copy(nullptr);
    TStringStream in(binary);
    ReadComponentFromStream(in, &copy);
    ASSERT_EQ(copy.Filters()->Count(), 1);
    EXPECT_EQ(static_cast<TColorFilter*>(copy.Filters()->Item(0))->Green(), -7);
}

TEST_F(TeeFiltersTest, FilteredImageFiltersACopyAtTheDestinationSize)
{
    TImageFiltered image(nullptr);
    // With no picture, Filtered returns an empty bitmap; the test takes ownership of each returned
    // bitmap.
    std::unique_ptr<TBitmap> empty(image.Filtered());
    EXPECT_TRUE(empty->Empty());

    TTestBitmap picture(3, 2, std::vector<TPixel>(6, TPixel{10, 20, 30}));
    image.Picture()->Assign(&picture.Bitmap);
    // Centred without stretching, the copy has the picture's own 3 by 2 size.
    image.SetCenter(true);
    image.Filters()->Add(TInvertFilter::StaticClass());
    std::unique_ptr<TBitmap> filtered(image.Filtered());
    ASSERT_EQ(filtered->Width(), 3);
    ASSERT_EQ(filtered->Height(), 2);
    // Inverted, (10, 20, 30) is (245, 235, 225), with red in TColor's low byte.
    EXPECT_EQ(filtered->Canvas()->Pixels(2, 1), static_cast<TColor>(245 | (235 << 8) | (225 << 16)));
    // The picture itself is not changed.
    EXPECT_EQ(picture.Get(2, 1), (TPixel{10, 20, 30}));

    image.SetStretch(true);
    // Stretched into 6 by 4 bounds, the copy takes the control's size.
    image.SetBounds(0, 0, 6, 4);
    std::unique_ptr<TBitmap> stretched(image.Filtered());
    EXPECT_EQ(stretched->Width(), 6);
    EXPECT_EQ(stretched->Height(), 4);
}

}  // namespace
