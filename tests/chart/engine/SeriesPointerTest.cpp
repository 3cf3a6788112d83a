// The series pointer: every style in 2D to exact pixels and in 3D, sizes,
// margins, transparency and the canvas preparation.
#include <gtest/gtest.h>

#include <vector>

#include "chart/engine/SeriesPointer.h"
#include "chart/engine/TeEngine.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// One expected pixel: a position on the 40 x 40 canvas and the colour that must be there once the
// pointer has been drawn.
struct TProbe {
    int x;
    int y;
    COLORREF color;
};

// A style and its probes. A red fill pixel, a black frame pixel and a white pixel outside together
// tell one shape from another.
struct TStyleCase {
    TSeriesPointerStyle style;
    std::vector<TProbe> probes;
};

// A red pointer with a black frame, 6 pixels each way, at (20, 20).
void DrawAt(TSeriesPointer& pointer, TCanvas3D& canvas, bool is3D, TSeriesPointerStyle style)
{
    // SetColor and PrepareCanvas come before DrawPointer so the brush and pen are ready when the
    // shape is drawn. The two 6s are half-extents: the rectangle probes find the frame at 20 - 6 =
    // 14 and 20 + 6 = 26, and white at 27.
    pointer.SetColor(clRed);
    pointer.PrepareCanvas(&canvas, clRed);
    pointer.DrawPointer(&canvas, is3D, 20, 20, 6, 6, clRed, style);
}

TEST(TSeriesPointer, EveryStyleIn2D)
{
    // Every probe lies near the pointer at (20, 20). psSmallDot may colour only the centre pixel,
    // and psNothing must leave even the centre white.
    const std::vector<TStyleCase> cases = {
        {psRectangle, {{20, 20, kRed}, {14, 14, kBlack}, {26, 26, kBlack}, {27, 20, kWhite}}},
        {psCircle, {{20, 20, kRed}, {15, 15, kWhite}, {14, 20, kBlack}}},
        {psTriangle, {{20, 22, kRed}, {15, 16, kWhite}, {20, 26, kBlack}}},
        {psDownTriangle, {{20, 18, kRed}, {15, 24, kWhite}, {20, 14, kBlack}}},
        {psCross, {{20, 20, kBlack}, {20, 14, kBlack}, {26, 20, kBlack}, {16, 16, kWhite}}},
        {psDiagCross, {{17, 17, kBlack}, {23, 17, kBlack}, {20, 16, kWhite}}},
        {psStar, {{17, 17, kBlack}, {20, 16, kBlack}, {18, 16, kWhite}}},
        {psDiamond, {{20, 20, kRed}, {15, 15, kWhite}, {14, 20, kBlack}}},
        {psSmallDot, {{20, 20, kRed}, {21, 20, kWhite}, {20, 21, kWhite}}},
        {psNothing, {{20, 20, kWhite}, {14, 14, kWhite}}},
        {psLeftTriangle, {{23, 20, kRed}, {16, 15, kWhite}, {26, 20, kBlack}}},
        {psRightTriangle, {{17, 20, kRed}, {24, 15, kWhite}, {14, 20, kBlack}}},
        {psHexagon, {{20, 20, kRed}, {15, 15, kWhite}, {20, 14, kBlack}}},
    };
    // Holding the table at 13 entries means a dropped or duplicated line fails here rather than
    // quietly probing fewer styles.
    ASSERT_EQ(cases.size(), 13u);
    for (const TStyleCase& c : cases) {
        // Each style gets a fresh canvas and pointer, so no pen, brush or pixels from the previous
        // shape can reach its probes.
        TPixelChartCanvas canvas(40, 40);
        TSeriesPointer pointer;
        DrawAt(pointer, canvas.Chart, false, c.style);
        for (const TProbe& p : c.probes) {
            EXPECT_EQ(canvas.Pixel(p.x, p.y), p.color) << "style " << c.style << " at " << p.x << "," << p.y;
        }
    }
}

TEST(TSeriesPointer, EveryStyleIn3DSolidAndFlat)
{
    // Draw3D is tried both on and off, and DrawPointer's is3D argument is always true here, so the
    // solid and the flat 3D paths both run for every style.
    for (const bool draw3D : {true, false}) {
        for (int s = psRectangle; s <= psHexagon; ++s) {
            const auto style = static_cast<TSeriesPointerStyle>(s);
            TPixelChartCanvas canvas(40, 40, true);
            TSeriesPointer pointer;
            pointer.SetDraw3D(draw3D);
            DrawAt(pointer, canvas.Chart, true, style);
            // The centre stays white only for psNothing and every other style must mark it. The
            // far corner (2, 2) must stay white for all styles, so no shape spills over the
            // canvas.
            EXPECT_EQ(canvas.Pixel(20, 20) == kWhite, style == psNothing) << "style " << s << " Draw3D " << draw3D;
            EXPECT_EQ(canvas.Pixel(2, 2), kWhite) << "style " << s;
        }
    }
}

TEST(TSeriesPointer, SizesAndMargins)
{
    TSeriesPointer pointer;
    // A default pointer is a 4 x 4 rectangle with dark and solid 3D and inflated margins. Its
    // shadow is off, with size 3, and its gradient is off.
    EXPECT_EQ(pointer.HorizSize(), 4);
    EXPECT_EQ(pointer.VertSize(), 4);
    EXPECT_EQ(pointer.Style(), psRectangle);
    EXPECT_TRUE(pointer.Dark3D());
    EXPECT_TRUE(pointer.Draw3D());
    EXPECT_TRUE(pointer.InflateMargins());
    EXPECT_FALSE(pointer.Shadow()->Visible());
    EXPECT_EQ(pointer.Shadow()->Size(), 3);
    EXPECT_FALSE(pointer.Gradient()->Visible());
    // Zero and negative sizes both throw ChartException, for the horizontal and the vertical
    // setter alike. The message text is checked only once.
    for (const int bad : {0, -3}) {
        try {
            pointer.SetHorizSize(bad);
            ADD_FAILURE() << bad;
        } catch (const ChartException& e) {
            EXPECT_STREQ(e.what(), "Pointer size must be greater than zero");
        }
        EXPECT_THROW(pointer.SetVertSize(bad), ChartException);
    }
    // The rejected sets leave the size as it was.
    EXPECT_EQ(pointer.HorizSize(), 4);
    pointer.SetHorizSize(7);
    pointer.SetVertSize(2);
    // With sizes 7 and 2, GetSize reports 7.
    EXPECT_EQ(pointer.GetSize(), 7);

    int left = 3;
    int right = 10;
    // The left margin grows from 3 to 8, while the right one, already 10, is kept as it is.
    pointer.CalcHorizMargins(left, right);
    EXPECT_EQ(left, 8);
    EXPECT_EQ(right, 10);
    int top = 0;
    int bottom = 0;
    pointer.CalcVerticalMargins(top, bottom);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom, 3);
    // psNothing still reserves its room; InflateMargins off reserves none.
    pointer.SetStyle(psNothing);
    top = bottom = 0;
    pointer.CalcVerticalMargins(top, bottom);
    EXPECT_EQ(top, 3);
    pointer.SetInflateMargins(false);
    top = bottom = 0;
    pointer.CalcVerticalMargins(top, bottom);
    EXPECT_EQ(top, 0);

    // Assign carries over the sizes, the style and the InflateMargins flag.
    TSeriesPointer copy;
    copy.Assign(&pointer);
    EXPECT_EQ(copy.HorizSize(), 7);
    EXPECT_EQ(copy.VertSize(), 2);
    EXPECT_EQ(copy.Style(), psNothing);
    EXPECT_FALSE(copy.InflateMargins());
}

TEST(TSeriesPointer, HalfTransparentOverWhite)
{
    TPixelChartCanvas canvas(40, 40);
    TSeriesPointer pointer;
    // With the pen hidden only the brush shows. Half-transparent black over white gives a red
    // channel of 128, and (30, 30) lies outside the square, which spans 14 to 26.
    pointer.Pen()->SetVisible(false);
    pointer.SetColor(clBlack);
    pointer.SetTransparency(50);
    pointer.PrepareCanvas(&canvas.Chart, clBlack);
    pointer.DrawPointer(&canvas.Chart, false, 20, 20, 6, 6, clBlack, psRectangle);
    EXPECT_EQ(Red(canvas.Pixel(20, 20)), 128);
    EXPECT_EQ(canvas.Pixel(30, 30), kWhite);
}

TEST(TSeriesPointer, ShadowOfARectangle)
{
    TPixelChartCanvas canvas(40, 40);
    TSeriesPointer pointer;
    pointer.Shadow()->SetVisible(true);
    // Smoothing is off so the shadow has hard edges. The rectangle reaches 26, and the shadow is
    // shifted by its default size of 3, so it ends by 29 and (31, 24) stays white.
    pointer.Shadow()->SetSmooth(false);
    pointer.Shadow()->SetColor(clBlack);
    DrawAt(pointer, canvas.Chart, false, psRectangle);
    EXPECT_EQ(canvas.Pixel(20, 20), kRed);
    EXPECT_EQ(canvas.Pixel(28, 24), kBlack);  // 3 pixels right and down
    EXPECT_EQ(canvas.Pixel(31, 24), kWhite);
}

TEST(TSeriesPointer, DefaultColourMarkers)
{
    TPixelChartCanvas canvas(40, 40);
    TSeriesPointer pointer;
    // clTeeColor on both fill and pen lets PrepareCanvas use the colour it is given, so brush and
    // pen both come out clBlue.
    pointer.SetColor(clTeeColor);
    pointer.Pen()->SetColor(clTeeColor);
    pointer.PrepareCanvas(&canvas.Chart, clBlue);
    EXPECT_EQ(canvas.Chart.Brush()->Color(), clBlue);
    EXPECT_EQ(canvas.Chart.Pen()->Color(), clBlue);
}

}  // namespace
