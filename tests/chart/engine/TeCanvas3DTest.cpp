// The GDI 3D canvas: projection and its inverse, buffering, solids with
// culling and shading, clipping, gradient fills and shadows.
#include "chart/engine/TeCanvas.h"

#include <gtest/gtest.h>

#include <cfenv>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Numeric.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// The screen centre of the 400 x 300 test canvases.
constexpr int kCx = 200;
constexpr int kCy = 150;

// Shorthand for Calculate3DPosition: the screen pixel of chart point (x, y) at depth z under the
// canvas's current view options.
TPoint Project(TTeeCanvas3D& canvas, int x, int y, int z)
{
    return canvas.Calculate3DPosition(x, y, z);
}

// Reads the device context's clip bounding box through GDI and checks each edge on its own, so a
// failure names the edge that is off.
void ExpectClipBox(HDC dc, const TRect& expected)
{
    RECT box{};
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, expected.left);
    EXPECT_EQ(box.top, expected.top);
    EXPECT_EQ(box.right, expected.right);
    EXPECT_EQ(box.bottom, expected.bottom);
}

}  // namespace

// ===== Projection ==============================================================

TEST(TTeeCanvas3D, OrthogonalDepthShiftsUpAndRight)
{
    // Under default options, depth 10 moves (205, 155) to (215, 145). That is x + z and y - z, the
    // same shift the 45 degree case below shows.
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    const TPoint p = Project(c.Chart, kCx + 5, kCy + 5, 10);
    EXPECT_EQ(p.x, kCx + 15);
    EXPECT_EQ(p.y, kCy - 5);
}

TEST(TTeeCanvas3D, OrthogonalAnglesAboveNinetyMirrorTheShift)
{
    // Each orthogonal angle with its expected screen point for (kCx, kCy) at depth 10. 135 flips
    // the horizontal shift to -10, 90 gives the same point as 45, and 60 lifts the point 17
    // instead of 10.
    struct TCase {
        const char* Name;
        int Angle;
        int X;
        int Y;
    };
    const TCase cases[] = {
        {"45", 45, kCx + 10, kCy - 10},
        {"135 mirrors", 135, kCx - 10, kCy - 10},
        {"90 has a ratio of 1", 90, kCx + 10, kCy - 10},
        {"60", 60, kCx + 10, kCy - 17},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TView3DOptions options;
        options.SetOrthoAngle(t.Angle);
        TRecordingChartCanvas c(true, &options);
        const TPoint p = Project(c.Chart, kCx, kCy, 10);
        EXPECT_EQ(p.x, t.X);
        EXPECT_EQ(p.y, t.Y);
    }
}

TEST(TTeeCanvas3D, ZoomRoundsHalvesToEven)
{
    TView3DOptions options;
    options.SetZoom(50);
    TRecordingChartCanvas c(true, &options);
    // At zoom 50 an offset of 5 becomes 2.5 and an offset of 7 becomes 3.5. Halves must round to
    // the even neighbour, so these give 2 and 4.
    EXPECT_EQ(Project(c.Chart, kCx + 5, kCy, 0).x, kCx + 2);  // 2.5 -> 2
    EXPECT_EQ(Project(c.Chart, kCx + 7, kCy, 0).x, kCx + 4);  // 3.5 -> 4
}

TEST(TTeeCanvas3D, UnrotatedViewOnlyZooms)
{
    TView3DOptions options;
    // With no angles and no perspective in a non-orthogonal view, the projection only scales about
    // the centre. The offset (10, -20) doubles to (20, -40) and depth 37 moves nothing.
    options.SetOrthogonal(false);
    options.SetElevation(0);
    options.SetRotation(0);
    options.SetPerspective(0);
    options.SetZoom(200);
    TRecordingChartCanvas c(true, &options);
    const TPoint p = Project(c.Chart, kCx + 10, kCy - 20, 37);
    EXPECT_EQ(p.x, kCx + 20);
    EXPECT_EQ(p.y, kCy - 40);
}

TEST(TTeeCanvas3D, FlatCanvasLeavesPointsAlone)
{
    // On a flat canvas Calculate3DPosition hands the point back unchanged, whatever the depth.
    TRecordingChartCanvas c(false);
    const TPoint p = Project(c.Chart, 17, 23, 50);
    EXPECT_EQ(p.x, 17);
    EXPECT_EQ(p.y, 23);
}

TEST(TTeeCanvas3D, OffsetsMoveTheScreenCentre)
{
    TView3DOptions options;
    // The offsets add straight onto the projection centre: +7 across and -3 down.
    options.SetHorizOffset(7);
    options.SetVertOffset(-3);
    TRecordingChartCanvas c(true, &options);
    const TPoint p = Project(c.Chart, kCx, kCy, 0);
    EXPECT_EQ(p.x, kCx + 7);
    EXPECT_EQ(p.y, kCy - 3);
}

TEST(TTeeCanvas3D, InverseProjectionFindsThePointAgain)
{
    struct TCase {
        const char* Name;
        bool Orthogonal;
        int Elevation;
        int Rotation;
        int Tilt;
        int Zoom;
    };
    const TCase cases[] = {
        {"orthogonal", true, 345, 345, 0, 100},
        {"orthogonal zoomed", true, 345, 345, 0, 150},
        {"rotated", false, 345, 345, 0, 100},
        {"rotated and tilted", false, 340, 20, 10, 120},
    };
    // For each view a point is projected to the screen and then mapped back with
    // Calculate2DPosition at the same depth. The 2 pixel tolerance absorbs rounding in both
    // directions.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TView3DOptions options;
        options.SetOrthogonal(t.Orthogonal);
        options.SetElevation(t.Elevation);
        options.SetRotation(t.Rotation);
        options.SetTilt(t.Tilt);
        options.SetPerspective(0);
        options.SetZoom(t.Zoom);
        TRecordingChartCanvas c(true, &options);
        for (const TPoint3D& q : {TPoint3D{150, 120, 0}, TPoint3D{260, 90, 0}, TPoint3D{220, 200, 0}}) {
            const TPoint s = Project(c.Chart, q.x, q.y, q.z);
            int x = s.x;
            int y = s.y;
            // Calculate2DPosition rewrites x and y in place.
            c.Chart.Calculate2DPosition(x, y, q.z);
            EXPECT_NEAR(x, q.x, 2);
            EXPECT_NEAR(y, q.y, 2);
        }
    }
}

TEST(TTeeCanvas3D, SeriesProjectionMatchesPointProjection)
{
    struct TCase {
        const char* Name;
        bool Orthogonal;
        int Angle;
        int Zoom;
    };
    // The cases cover zoom below and above 100, an angle past 90 and a rotated view.
    const TCase cases[] = {{"orthogonal 45 at 50 %", true, 45, 50},
                           {"orthogonal 30 at 130 %", true, 30, 130},
                           {"orthogonal 135", true, 135, 100},
                           {"rotated", false, 45, 100}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TView3DOptions options;
        options.SetOrthogonal(t.Orthogonal);
        options.SetOrthoAngle(t.Angle);
        options.SetZoom(t.Zoom);
        TRecordingChartCanvas c(true, &options);
        TPointArray points;
        // 81 points step (7, -3) from the centre, out to 280 pixels on each side.
        for (int i = -40; i <= 40; ++i) {
            points.push_back(TPoint{kCx + i * 7, kCy - i * 3});
        }
        // Projecting the whole array with Calc3DPoints must agree exactly with projecting each
        // point alone, at depth 0 and at several other depths.
        for (int z : {0, 1, 7, 33}) {
            const TPointArray series = c.Chart.Calc3DPoints(points, z);
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPoint one = Project(c.Chart, points[i].x, points[i].y, z);
                EXPECT_EQ(series[i].x, one.x);
                EXPECT_EQ(series[i].y, one.y);
            }
        }
    }
}

// Pixel positions round halves to even whatever rounding mode the program
// left the processor in, point by point and for a whole series; a series
// with points far out (past the short way's range, or saturating) gives
// what the points give one by one.
TEST(TTeeCanvas3D, ProjectionRoundsHalvesToEvenInEveryMode)
{
    TView3DOptions options;
    options.SetOrthogonal(true);
    options.SetZoom(50);
    TRecordingChartCanvas c(true, &options);
    TTeeCanvas3D& chart = c.Chart;
    // A zoom of exactly 0.5 makes the expected values below exact, and every odd offset lands on a
    // half.
    ASSERT_EQ(chart.ZoomFactor(), 0.5);
    TPointArray points;
    // i runs from -9 to 9 around the centre. For example i = 3 gives 1.5, which becomes 2, and i =
    // -1 gives -0.5, which becomes 0.
    for (int i = -9; i <= 9; ++i)
        points.push_back(TPoint{chart.XCenter() + i, chart.YCenter() - i});
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (const int mode : modes) {
        SCOPED_TRACE(mode);
        // fesetround returns 0 on success. The ASSERT stops the test if the mode cannot be set,
        // since the check would mean nothing then.
        ASSERT_EQ(std::fesetround(mode), 0);
        const TPointArray series = chart.Calc3DPoints(points, 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The expected value is the half offset rounded by RoundToInt plus the centre offset.
            // Both the single-point path and the series path must match it in every mode.
            const TPoint expected{RoundToInt((points[i].x - chart.XCenter()) * 0.5) + chart.XCenterOffset(),
                                  RoundToInt((points[i].y - chart.YCenter()) * 0.5) + chart.YCenterOffset()};
            const TPoint one = Project(chart, points[i].x, points[i].y, 0);
            EXPECT_EQ(one.x, expected.x);
            EXPECT_EQ(one.y, expected.y);
            EXPECT_EQ(series[i].x, expected.x);
            EXPECT_EQ(series[i].y, expected.y);
        }
    }
    // Putting back the default rounding mode keeps this test from changing later ones.
    std::fesetround(FE_TONEAREST);

    // The extra points use the int extremes and 2.1e9, where the pixels go past the short range or
    // saturate. The series must still give the same answer as the single points.
    TPointArray far = points;
    far.push_back(TPoint{2147483647, -2147483647 - 1});
    far.push_back(TPoint{-2147483647 - 1, 2147483647});
    far.push_back(TPoint{2100000000, 5});
    // Depth 40 adds the depth shift to those extreme points as well.
    for (int z : {0, 40}) {
        const TPointArray series = chart.Calc3DPoints(far, z);
        for (std::size_t i = 0; i < far.size(); ++i) {
            const TPoint one = Project(chart, far[i].x, far[i].y, z);
            EXPECT_EQ(series[i].x, one.x) << i;
            EXPECT_EQ(series[i].y, one.y) << i;
        }
    }
}

// A box's corners projected together are, to the pixel, its corners
// projected one by one: in every kind of view, for boxes near and far.
TEST(TTeeCanvas3D, BoxProjectionMatchesPointProjection)
{
    struct TCase {
        const char* Name;
        bool Is3D;
        bool Orthogonal;
        int OrthoAngle;
        double Elevation;
        double Rotation;
        int Tilt;
        int Perspective;
        int Zoom;
    };
    // The views are: flat, orthogonal at several angles and zooms, rotated, with perspective,
    // tilted, and all of these combined.
    const TCase cases[] = {{"flat", false, false, 45, 345, 345, 0, 0, 100},
                           {"orthogonal 45", true, true, 45, 345, 345, 0, 0, 100},
                           {"orthogonal 30 at 130 %", true, true, 30, 345, 345, 0, 0, 130},
                           {"orthogonal 135 at 37 %", true, true, 135, 345, 345, 0, 0, 37},
                           {"rotated", true, false, 45, 345, 345, 0, 0, 100},
                           {"rotated 290 / 20 at 73 %", true, false, 45, 290, 20, 0, 0, 73},
                           {"perspective", true, false, 45, 340, 330, 0, 45, 100},
                           {"tilted", true, false, 45, 345, 345, 30, 0, 100},
                           {"tilted perspective at 210 %", true, false, 45, 315, 40, 75, 100, 210}};
    // A fixed-seed linear congruential generator makes the 20000 boxes the same on every run.
    // next(range) drops the low 8 bits and returns a value in [-range/2, range - range/2).
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - range / 2;
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TView3DOptions options;
        options.SetOrthogonal(t.Orthogonal);
        options.SetOrthoAngle(t.OrthoAngle);
        options.SetElevation(t.Elevation);
        options.SetRotation(t.Rotation);
        options.SetTilt(t.Tilt);
        options.SetPerspective(t.Perspective);
        options.SetZoom(t.Zoom);
        TRecordingChartCanvas c(t.Is3D, &options);
        TTeeCanvas3D& chart = c.Chart;
        for (int n = 0; n < 20000; ++n) {
            // Mostly boxes of chart size; one in ten anywhere, out to
            // where the pixels saturate.
            const int range = n % 10 == 0 ? 2000000000 : 1200;
            const int left = kCx + next(range);
            const int top = kCy + next(range);
            // The size may be negative, so boxes with right left of left and bottom above top are
            // tested too. The same holds for z1 against z0.
            const int right = left + next(n % 10 == 0 ? 200000000 : 100);
            const int bottom = top + next(n % 10 == 0 ? 200000000 : 100);
            const int z0 = next(n % 10 == 0 ? 2000000 : 400);
            const int z1 = z0 + next(200);
            // ProjectBox's corner order: four corners at z0 (top-left, top-right, bottom-right,
            // bottom-left), then the same four at z1.
            const int xs[8] = {left, right, right, left, left, right, right, left};
            const int ys[8] = {top, top, bottom, bottom, top, top, bottom, bottom};
            TPoint box[8];
            chart.ProjectBox(left, right, top, bottom, z0, z1, box);
            for (int k = 0; k < 8; ++k) {
                const TPoint one = Project(chart, xs[k], ys[k], k < 4 ? z0 : z1);
                // ASSERT ends the test at the first corner that differs instead of reporting
                // thousands of failures.
                ASSERT_EQ(box[k].x, one.x) << n << " corner " << k;
                ASSERT_EQ(box[k].y, one.y) << n << " corner " << k;
            }
        }
    }

    // Halves go to even whatever rounding mode the program left the
    // processor in (at half zoom and depth 0 the arithmetic is exact).
    TView3DOptions options;
    options.SetOrthogonal(true);
    options.SetZoom(50);
    TRecordingChartCanvas c(true, &options);
    TTeeCanvas3D& chart = c.Chart;
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (const int mode : modes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        for (int i = -9; i <= 9; ++i) {
            const int left = chart.XCenter() + i;
            const int top = chart.YCenter() - i;
            TPoint box[8];
            // A box 3 wide and 5 high with both depths 0. Corner 0 is its top-left and corner 6
            // its bottom-right.
            chart.ProjectBox(left, left + 3, top, top + 5, 0, 0, box);
            // For example i = 3 gives corner 0 at x offset 1.5, which becomes 2, and corner 6 at y
            // offset (5 - 3) * 0.5 = 1. i = 0 gives y offset 2.5, which becomes 2.
            const TPoint expected{RoundToInt(i * 0.5) + chart.XCenterOffset(),
                                  RoundToInt(-i * 0.5) + chart.YCenterOffset()};
            EXPECT_EQ(box[0].x, expected.x);
            EXPECT_EQ(box[0].y, expected.y);
            EXPECT_EQ(box[6].x, RoundToInt((i + 3) * 0.5) + chart.XCenterOffset());
            EXPECT_EQ(box[6].y, RoundToInt((5 - i) * 0.5) + chart.YCenterOffset());
        }
    }
    std::fesetround(FE_TONEAREST);
}

TEST(TTeeCanvas3D, PerspectiveShrinksFarPoints)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    options.SetElevation(0);
    options.SetRotation(0);
    options.SetPerspective(100);
    TRecordingChartCanvas c(true, &options);
    // With perspective on, the same x offset at depth 100 lands nearer the centre than at depth 0.
    // With perspective 0 both depths give the same x.
    const TPoint nearPoint = Project(c.Chart, kCx + 100, kCy, 0);
    const TPoint farPoint = Project(c.Chart, kCx + 100, kCy, 100);
    EXPECT_LT(farPoint.x - kCx, nearPoint.x - kCx);
    options.SetPerspective(0);
    TRecordingChartCanvas flat(true, &options);
    EXPECT_EQ(Project(flat.Chart, kCx + 100, kCy, 0).x, Project(flat.Chart, kCx + 100, kCy, 100).x);
}

// ===== Buffering ================================================================

TEST(TTeeCanvas3D, BufferIsShownAndRedrawnUntilInvalidated)
{
    // ReDrawBitmap is false before any buffer has been finished and shown.
    TPixelChartCanvas c(40, 30);
    EXPECT_FALSE(c.Chart.ReDrawBitmap());  // nothing finished yet
    c.Chart.Brush()->SetColor(clRed);
    c.Chart.FillRect(TRect{0, 0, 10, 10});
    TBitmap window;
    window.SetSize(60, 50);
    // ShowImage copies the buffer into the window at (5, 5). The red square starts there and (4,
    // 4) stays white. After that the buffer counts as clean and reusable until Invalidate.
    c.Chart.ShowImage(window.Canvas(), window.Canvas(), TRect{5, 5, 45, 35});
    EXPECT_EQ(window.Canvas()->Pixels(5, 5), clRed);
    EXPECT_EQ(window.Canvas()->Pixels(4, 4), clWhite);
    EXPECT_FALSE(c.Chart.Dirty());
    EXPECT_TRUE(c.Chart.ReDrawBitmap());
    c.Chart.Invalidate();
    EXPECT_FALSE(c.Chart.ReDrawBitmap());
}

TEST(TTeeCanvas3D, DroppingTheBufferKeepsItWhileThePanelHoldsIt)
{
    TPixelChartCanvas c(20, 20);
    // While KeepBuffer is set, turning UseBuffer off keeps the bitmap. Without KeepBuffer the
    // bitmap is freed and the canvas is marked dirty so the next paint rebuilds it.
    c.Chart.KeepBuffer = true;
    c.Chart.SetUseBuffer(false);
    EXPECT_NE(c.Chart.Bitmap(), nullptr);
    c.Chart.SetUseBuffer(true);
    c.Chart.KeepBuffer = false;
    c.Chart.SetUseBuffer(false);
    EXPECT_EQ(c.Chart.Bitmap(), nullptr);
    EXPECT_TRUE(c.Chart.Dirty());
}

TEST(TTeeCanvas3D, DrawSkipsMissingAndEmptyGraphics)
{
    // An empty bitmap or a null graphic must produce no blit at all, and the calls must not fail.
    TRecordingChartCanvas c;
    TBitmap empty;
    c.Chart.Draw(0, 0, &empty);
    c.Chart.Draw(0, 0, nullptr);
    c.Chart.StretchDraw(TRect{0, 0, 5, 5}, nullptr);
    EXPECT_TRUE(c.Calls(TGdiOp::BitBlt).empty());
    EXPECT_TRUE(c.Calls(TGdiOp::StretchBlt).empty());
}

TEST(TTeeCanvas3D, RotateLabelWritesTenthsOfADegree)
{
    struct TCase {
        const char* Name;
        double Angle;
        int Escapement;
    };
    // The angle is taken modulo 360 except for 360 itself: 725 becomes 5, written as 50, while 360
    // stays 3600.
    const TCase cases[] = {{"725 is 5", 725, 50}, {"360 stays", 360, 3600}, {"90", 90, 900}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TRecordingChartCanvas c;
        c.Chart.RotateLabel(10, 10, "Axis", t.Angle);
        int escapement = -1;
        // The recorded SelectObject calls are scanned for a rotated font, and the last one found
        // supplies the escapement. Each rotated font must also carry lfOutPrecision 7.
        for (const TGdiCall* call : c.Calls(TGdiOp::SelectObject)) {
            if (call->Object != nullptr && call->Object->Type == OBJ_FONT && call->Object->Font.lfEscapement != 0) {
                escapement = call->Object->Font.lfEscapement;
                EXPECT_EQ(call->Object->Font.lfOutPrecision, 7);
            }
        }
        EXPECT_EQ(escapement, t.Escapement);
        // The rotated label is written with a single TextOutA.
        EXPECT_EQ(c.Calls(TGdiOp::TextOutA).size(), 1u);
    }
}

// ===== Solids ==================================================================

TEST(TTeeCanvas3D, CubeDrawsTheFacesThatFaceTheViewerShaded)
{
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    // 0x00C0C0 has C0 in red and green. Taking 128 off each gives 0x004040 and taking 64 gives
    // 0x008080, the two shades expected for the side faces.
    c.Chart.Brush()->SetColor(0x00C0C0);
    c.Chart.Brush()->SetStyle(bsSolid);
    c.Chart.Cube(100, 140, 100, 160, 0, 20, true);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_EQ(polygons.size(), 3u);  // front, right and top; never the bottom
    EXPECT_EQ(polygons[0]->State->Brush->Color, 0x00C0C0u);
    EXPECT_EQ(polygons[1]->State->Brush->Color, 0x004040u);  // 128 darker
    EXPECT_EQ(polygons[2]->State->Brush->Color, 0x008080u);  // 64 darker
    EXPECT_EQ(c.Chart.Brush()->Color(), 0x00C0C0);           // the base colour again
    // The front face is the plain rectangle at depth 0.
    const std::vector<TPoint>& front = polygons[0]->Points;
    ASSERT_EQ(front.size(), 4u);
    EXPECT_EQ(front[0].x, 100);
    EXPECT_EQ(front[2].y, 160);
}

TEST(TTeeCanvas3D, CubeWithAClearBrushDrawsEveryOutline)
{
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    // With a clear brush, 5 faces are outlined where a solid brush draws only 3.
    c.Chart.Brush()->SetStyle(bsClear);
    c.Chart.Cube(100, 140, 100, 160, 0, 20, true);
    EXPECT_EQ(c.Calls(TGdiOp::Polygon).size(), 5u);
}

TEST(TTeeCanvas3D, CubeBottomShowsWhenSeenFromBelow)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    // From below, the bottom face is the one with the 64-darker colour that shows.
    options.SetElevation(30);  // looking up at the cube
    options.SetRotation(345);
    options.SetPerspective(0);
    TRecordingChartCanvas c(true, &options);
    c.Chart.Brush()->SetColor(0x00C0C0);
    c.Chart.Cube(180, 220, 130, 170, 0, 40, true);
    bool bottom = false;
    for (const TGdiCall* p : c.Calls(TGdiOp::Polygon)) {
        // Top and bottom are the 64-darker faces; the top cannot show here.
        bottom = bottom || p->State->Brush->Color == 0x008080u;
    }
    EXPECT_TRUE(bottom);
}

TEST(TTeeCanvas3D, CubeDoesNotDarkenTheLowerStripOfTheFront)
{
    TView3DOptions options;
    TPixelChartCanvas c(200, 150, true, &options);
    // The pen is clear so only the fills reach the pixels. The probes at y = 118 sit inside the
    // front's lower strip and must keep the base colour.
    c.Chart.Pen()->SetStyle(psClear);
    c.Chart.Brush()->SetColor(0x0000C0);
    c.Chart.Cube(60, 100, 60, 120, 0, 20, true);
    // (x, y, z) shows at (x + z, y - z): the front spans 60..100 x 60..120 and
    // the hidden bottom face would cover its lower strip up to 20 pixels high.
    EXPECT_EQ(c.Pixel(70, 118), 0x0000C0u);
    EXPECT_EQ(c.Pixel(98, 118), 0x0000C0u);
    EXPECT_EQ(c.Pixel(62, 62), 0x0000C0u);
    EXPECT_EQ(c.Pixel(110, 80), 0x000040u);  // the right face, 128 darker
}

TEST(TTeeCanvas3D, EllipseWithZOnAFlatCanvasIsOneLarger)
{
    // On a flat canvas the depth has no effect, and the ellipse is drawn one larger at right and
    // bottom: 30 becomes 31 and 40 becomes 41.
    TRecordingChartCanvas c;
    c.Chart.EllipseWithZ(10, 20, 30, 40, 5);
    const auto e = c.Calls(TGdiOp::Ellipse);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->ArgRect(0).right, 31);
    EXPECT_EQ(e[0]->ArgRect(0).bottom, 41);
}

TEST(TTeeCanvas3D, RotatedEllipseIsAFanAndAnOutline)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    // In a rotated view the ellipse is drawn as 63 filled fan polygons plus a single 64-point
    // polyline as its outline.
    TRecordingChartCanvas c(true, &options);
    c.Chart.EllipseWithZ(150, 100, 250, 200, 10);
    EXPECT_EQ(c.Calls(TGdiOp::Polygon).size(), 63u);
    const auto outline = c.Calls(TGdiOp::Polyline);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->Points.size(), 64u);
}

TEST(TTeeCanvas3D, SetPixel3DWithAWidePenLeavesADot)
{
    TPixelChartCanvas c(20, 20);
    // With a 3-pixel pen, SetPixel3D marks the neighbours (9, 10) and (11, 11) as well, but not
    // (13, 10).
    c.Chart.Pen()->SetWidth(3);
    c.Chart.Pen()->SetColor(clBlack);
    c.Chart.SetPixel3D(10, 10, 0, clBlack);
    EXPECT_EQ(c.Pixel(10, 10), 0u);
    EXPECT_EQ(c.Pixel(9, 10), 0u);
    EXPECT_EQ(c.Pixel(11, 11), 0u);
    EXPECT_EQ(c.Pixel(13, 10), 0xFFFFFFu);
}

TEST(TTeeCanvas3D, Pie3DUsesOnePointEveryTwoDegrees)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    options.SetElevation(315);
    TRecordingChartCanvas c(true, &options);
    c.Chart.Brush()->SetColor(clRed);
    // A full turn gives a first polygon of 97 points. A slice of one degree gives 3 points: the
    // centre and the two ends.
    c.Chart.Pie3D(200, 150, 80, 60, 0, 20, 0, 2 * 3.141592653589793, false, false, 0, nullptr);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_FALSE(polygons.empty());
    EXPECT_EQ(polygons[0]->Points.size(), 97u);  // the centre and 96 arc points
    c.Clear();
    c.Chart.Pie3D(200, 150, 80, 60, 0, 20, 0, 3.141592653589793 / 180, false, false, 0, nullptr);
    const auto thin = c.Calls(TGdiOp::Polygon);
    ASSERT_FALSE(thin.empty());
    EXPECT_EQ(thin[0]->Points.size(), 3u);
}

TEST(TTeeCanvas3D, DonutWithoutHoleIsAPlainPie)
{
    TRecordingChartCanvas c;
    // With a hole of 0 the donut is one arc path stroked and filled once. A hole of 50 adds a
    // second arc for the inner edge.
    c.Chart.Donut(100, 100, 50, 50, 0, 1.5, 0);
    EXPECT_EQ(c.Calls(TGdiOp::ArcTo).size(), 1u);
    EXPECT_EQ(c.Calls(TGdiOp::StrokeAndFillPath).size(), 1u);
    c.Clear();
    c.Chart.Donut(100, 100, 50, 50, 0, 1.5, 50);
    EXPECT_EQ(c.Calls(TGdiOp::ArcTo).size(), 2u);
}

TEST(TTeeCanvas3D, CylinderSidesDarkenInRingOrder)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    options.SetElevation(340);
    options.SetRotation(20);
    options.SetPerspective(0);
    TRecordingChartCanvas c(true, &options);
    // 0xF0 in green and red. Each side face must be darkened by a multiple of 8, at most 112. The
    // final polygon is the 17-point cap, 0xF0 - 0x40 = 0xB0.
    c.Chart.Brush()->SetColor(0x00F0F0);
    c.Chart.Cylinder(true, 180, 100, 220, 200, 0, 40, true);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_GE(polygons.size(), 2u);
    for (std::size_t i = 0; i + 1 < polygons.size(); ++i) {
        const COLORREF color = polygons[i]->State->Brush->Color;
        // Green reads the G channel of the recorded brush colour, so darkened is the amount taken
        // off 0xF0.
        const int darkened = 0xF0 - Green(color);
        EXPECT_EQ(darkened % 8, 0);
        EXPECT_LE(darkened, 112);
    }
    // The cap is 64 darker.
    EXPECT_EQ(polygons.back()->State->Brush->Color, 0x00B0B0u);
    EXPECT_EQ(polygons.back()->Points.size(), 17u);
}

TEST(TTeeCanvas3D, PyramidOnAFlatBox)
{
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    c.Chart.Brush()->SetColor(0x00C0C0);
    c.Chart.Pyramid(true, 100, 100, 140, 160, 0, 20, true);
    // Front, right and back triangles; the base is hidden from above.
    EXPECT_EQ(c.Calls(TGdiOp::Polygon).size(), 3u);
    c.Clear();
    // When the two y values are both 160, only one polygon is drawn.
    c.Chart.Pyramid(true, 100, 160, 140, 160, 0, 20, true);
    EXPECT_EQ(c.Calls(TGdiOp::Polygon).size(), 1u);  // only the base is tested
}

// ===== Clipping ====================================================================

TEST(TTeeCanvas, ClipAndUnclipNest)
{
    // Each ClipRectangle nests inside the one before, and each UnClipRectangle brings back the
    // previous box. After the last one GetClipRgn returns 0, meaning no clip region. region is
    // only a target for GetClipRgn to copy into.
    TRecordingChartCanvas c;
    HDC dc = c.Dc;
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    c.Chart.ClipRectangle(TRect{10, 10, 100, 100});
    c.Chart.ClipRectangle(TRect{20, 20, 50, 50});
    ExpectClipBox(dc, TRect{20, 20, 50, 50});
    c.Chart.UnClipRectangle();
    ExpectClipBox(dc, TRect{10, 10, 100, 100});
    c.Chart.UnClipRectangle();
    EXPECT_EQ(GetClipRgn(dc, region), 0);  // no clipping at all
    EXPECT_EQ(c.Chart.ClipDepth(), 0);
    DeleteObject(region);
}

TEST(TTeeCanvas, UnclipGivesBackAClipThatWasThere)
{
    TRecordingChartCanvas c;
    HDC dc = c.Dc;
    // A clip region the DC already had before the chart clipped must be back after
    // UnClipRectangle. GetClipRgn returns 1 when a region exists, and EqualRgn compares the two.
    HRGN before = CreateRectRgn(5, 5, 60, 60);
    SelectClipRgn(dc, before);
    c.Chart.ClipEllipse(TRect{10, 10, 40, 40});
    c.Chart.UnClipRectangle();
    HRGN now = CreateRectRgn(0, 0, 1, 1);
    ASSERT_EQ(GetClipRgn(dc, now), 1);
    EXPECT_TRUE(EqualRgn(now, before));
    // SelectClipRgn works on a copy, so the test still owns and deletes both regions.
    DeleteObject(now);
    DeleteObject(before);
}

TEST(TTeeCanvas, InvertedPolygonClipCutsTheShapeOut)
{
    TPixelChartCanvas c(40, 40);
    const TPoint square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    // Inverted, the square is cut out of the clip: the black fill covers only the outside and the
    // centre stays white.
    c.Chart.ClipPolygon(square, true);
    c.Chart.Brush()->SetColor(clBlack);
    c.Chart.FillRect(TRect{0, 0, 40, 40});
    c.Chart.UnClipRectangle();
    EXPECT_EQ(c.Pixel(20, 20), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(5, 5), 0u);
}

TEST(TTeeCanvas3D, ClipCubeOnAFlatCanvas)
{
    TRecordingChartCanvas c;
    // On a flat canvas the depths are ignored. The clip box moves left and top in by one and
    // bottom up by one, while right stays 110.
    c.Chart.ClipCube(TRect{10, 20, 110, 120}, 0, 50);
    ExpectClipBox(c.Dc, TRect{11, 21, 110, 119});
    c.Chart.UnClipRectangle();
}

TEST(TTeeCanvas3D, ClipCubeIn3DIsTheProjectedOutline)
{
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    // Depth 50 shifts the back face 50 right and 50 up, so the outline spans 150..300 across and
    // 50..200 down.
    c.Chart.ClipCube(TRect{150, 100, 250, 200}, 0, 50);
    ExpectClipBox(c.Dc, TRect{150, 50, 300, 200});
    c.Chart.UnClipRectangle();
}

// ===== Gradient fill ===================================================================

TEST(TTeeCanvas3D, OnePixelHighVerticalGradientPaintsNothing)
{
    TRecordingChartCanvas c;
    // A rectangle 1 pixel high gets no bands.
    c.Chart.GradientFill(TRect{0, 0, 50, 1}, clBlack, clRed, gdTopBottom);
    EXPECT_TRUE(c.Calls(TGdiOp::PatBlt).empty());
}

TEST(TTeeCanvas3D, TallVerticalGradientUses256BandsFromTheBottom)
{
    TRecordingChartCanvas c;
    // 600 rows are capped at 256 bands. Band i's colour is i * 255 / 255 = i in the red channel,
    // and the first band ends on the bottom edge at 600.
    c.Chart.GradientFill(TRect{0, 0, 10, 600}, clBlack, clRed, gdTopBottom);
    const auto bands = c.Calls(TGdiOp::PatBlt);
    ASSERT_EQ(bands.size(), 256u);
    EXPECT_EQ(bands[0]->Arg(1) + bands[0]->Arg(3), 600);  // step 0 at the bottom edge
    const auto colours = c.Calls(TGdiOp::SetDCBrushColor);
    ASSERT_EQ(colours.size(), 256u);
    for (int i : {0, 1, 100, 254, 255}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<COLORREF>(colours[static_cast<std::size_t>(i)]->Arg(0)),
                  static_cast<COLORREF>(i * 255 / 255));
    }
}

TEST(TTeeCanvas3D, BalanceFiftyStepsByIntegerDivision)
{
    TRecordingChartCanvas c;
    // 11 rows give 11 bands, and band i is i * 255 / 10 truncated. For example band 3 is 76, not
    // 76.5 rounded.
    c.Chart.GradientFill(TRect{0, 0, 10, 11}, clBlack, clRed, gdTopBottom);
    const auto colours = c.Calls(TGdiOp::SetDCBrushColor);
    ASSERT_EQ(colours.size(), 11u);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(static_cast<COLORREF>(colours[i]->Arg(0)), static_cast<COLORREF>(i * 255 / 10));
    }
}

TEST(TTeeCanvas3D, ReversedRectanglesPaintTheSame)
{
    // For each direction, a rectangle given with its corners swapped must yield exactly the same
    // GDI call sequence as the ordered one.
    for (TGradientDirection d : {gdTopBottom, gdLeftRight, gdFromCenter, gdFromTopLeft, gdDiagonalUp, gdRadial}) {
        SCOPED_TRACE(static_cast<int>(d));
        TRecordingChartCanvas a;
        a.Chart.GradientFill(TRect{10, 20, 60, 80}, clBlue, clYellow, d);
        TRecordingChartCanvas b;
        b.Chart.GradientFill(TRect{60, 80, 10, 20}, clBlue, clYellow, d);
        EXPECT_EQ(DumpGdiCalls(a.All()), DumpGdiCalls(b.All()));
    }
}

TEST(TTeeCanvas3D, SameColoursMakeOneBrush)
{
    const TTeeSetDCColor saved = TeeSetDCBrushColor;
    // With the DC brush colour function removed, bands are painted with selected brushes. Equal
    // colours must make just one brush for all 100 bands. The pointer is put back before the
    // checks so a failure cannot leak into other tests.
    TeeSetDCBrushColor = nullptr;
    TRecordingChartCanvas c;
    c.Chart.GradientFill(TRect{0, 0, 10, 100}, clGreen, clGreen, gdTopBottom);
    int brushes = 0;
    for (const TGdiCall* s : c.Calls(TGdiOp::SelectObject)) {
        brushes += s->Object != nullptr && s->Object->Type == OBJ_BRUSH && s->Object->Color == 0x008000u ? 1 : 0;
    }
    TeeSetDCBrushColor = saved;
    EXPECT_EQ(brushes, 1);
    EXPECT_EQ(c.Calls(TGdiOp::PatBlt).size(), 100u);
}

TEST(TTeeCanvas3D, EveryDirectionFillsTheRectangle)
{
    for (TGradientDirection d : {gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdFromCenter, gdFromTopLeft,
                                 gdFromBottomLeft, gdRadial, gdDiagonalUp, gdDiagonalDown}) {
        SCOPED_TRACE(static_cast<int>(d));
        TPixelChartCanvas c(30, 20);
        // Both colours are black, so every painted pixel is black whatever the direction. (30, 20)
        // lies just outside the rectangle and must stay white.
        c.Chart.GradientFill(TRect{0, 0, 30, 20}, clBlack, clBlack, d);
        EXPECT_EQ(c.Pixel(15, 10), 0u);
        EXPECT_EQ(c.Pixel(30, 20), 0xFFFFFFu);
        if (d == gdDiagonalUp || d == gdDiagonalDown) {
            continue;  // lines leave out their last pixel, so corners may stay
        }
        EXPECT_EQ(c.Pixel(0, 0), 0u);
        EXPECT_EQ(c.Pixel(29, 19), 0u);
        EXPECT_EQ(c.Pixel(15, 10), 0u);
        EXPECT_EQ(c.Pixel(29, 0), 0u);
        EXPECT_EQ(c.Pixel(0, 19), 0u);
        EXPECT_EQ(c.Pixel(30, 20), 0xFFFFFFu);
    }
}

TEST(TTeeCanvas3D, GradientBandsFollowTheDirection)
{
    TPixelChartCanvas c(10, 100);
    // gdTopBottom starts at the bottom, so black is at y = 99 and white at the top.
    c.Chart.GradientFill(TRect{0, 0, 10, 100}, clBlack, clWhite, gdTopBottom);
    EXPECT_EQ(c.Pixel(5, 99), 0u);        // the start colour at the bottom
    EXPECT_EQ(c.Pixel(5, 0), 0xFFFFFFu);  // the end colour at the top
    TPixelChartCanvas h(100, 10);
    h.Chart.GradientFill(TRect{0, 0, 100, 10}, clBlack, clWhite, gdRightLeft);
    EXPECT_EQ(h.Pixel(0, 5), 0u);  // swapped: black at the left
    EXPECT_EQ(h.Pixel(99, 5), 0xFFFFFFu);
}

// ===== Gradients ===========================================================================

TEST(TCustomTeeGradient, MiddleColourSwitchesOnAndOff)
{
    int changes = 0;
    // changes counts OnChange calls. Setting clNone when it is already clNone notifies nothing.
    // clRed, then clNone, then UseMiddleColor make the three changes, and UseMiddleColor brings
    // back the stored red.
    TTeeGradient g(TNotifyEvent::FromFunction([&](TObject*) { ++changes; }));
    EXPECT_EQ(g.MidColor(), clNone);
    g.SetMidColor(clNone);
    EXPECT_EQ(changes, 0);
    g.SetMidColor(clRed);
    EXPECT_EQ(g.MidColor(), clRed);
    g.SetMidColor(clNone);
    EXPECT_EQ(g.MidColor(), clNone);
    EXPECT_FALSE(g.UsesMiddleColor());
    g.UseMiddleColor();
    EXPECT_EQ(g.MidColor(), clRed);  // the stored colour came back
    EXPECT_EQ(changes, 3);
}

TEST(TCustomTeeGradient, AssignCopiesOrDropsTheSubGradient)
{
    // Assign copies a source's sub-gradient and drops its own when the source has none.
    // SubGradient() hands one back even on a fresh gradient, with transparency 50.
    TTeeGradient a;
    a.SubGradient()->SetTransparency(70);
    a.SubGradient()->SetStartColor(clRed);
    TTeeGradient b;
    b.Assign(&a);
    ASSERT_NE(b.SubGradientIfAny(), nullptr);
    EXPECT_EQ(b.SubGradientIfAny()->Transparency(), 70);
    EXPECT_EQ(b.SubGradientIfAny()->StartColor(), clRed);
    TTeeGradient none;
    b.Assign(&none);
    EXPECT_EQ(b.SubGradientIfAny(), nullptr);
    EXPECT_EQ(TTeeGradient().SubGradient()->Transparency(), 50);
}

TEST(TCustomTeeGradient, MiddleColourSplitsIntoTwoHalves)
{
    TRecordingChartCanvas c;
    TTeeGradient g;
    g.SetStartColor(clBlack);
    g.SetEndColor(clWhite);
    g.SetMidColor(clRed);
    // 21 rows split as 10 and 11 bands, and the first band takes the middle colour, red. Diagonal
    // with balance 70 makes 31 LineTo calls, which is width plus height, 10 + 21.
    g.Draw(&c.Chart, TRect{0, 0, 10, 21});
    const auto bands = c.Calls(TGdiOp::PatBlt);
    // Two fills: the top half 0..10 (middle to end), then 10..21 (start to middle).
    ASSERT_EQ(bands.size(), 10u + 11u);
    EXPECT_EQ(bands[0]->Arg(1) + bands[0]->Arg(3), 10);
    const auto colours = c.Calls(TGdiOp::SetDCBrushColor);
    EXPECT_EQ(static_cast<COLORREF>(colours.front()->Arg(0)), 0x0000FFu);
    c.Clear();
    g.SetDirection(gdDiagonalUp);
    g.SetBalance(70);
    g.Draw(&c.Chart, TRect{0, 0, 10, 21});
    EXPECT_EQ(c.Calls(TGdiOp::LineTo).size(), 31u);  // one ordinary diagonal fill
}

TEST(TCustomTeeGradient, MonochromeCanvasPaintsGrey)
{
    TRecordingChartCanvas c;
    // In monochrome every band colour is 0x555555, whatever the start and end colours.
    c.Chart.SetMonochrome(true);
    TTeeGradient g;
    g.SetStartColor(clRed);
    g.SetEndColor(clBlue);
    g.Draw(&c.Chart, TRect{0, 0, 10, 50});
    for (const TGdiCall* colour : c.Calls(TGdiOp::SetDCBrushColor)) {
        EXPECT_EQ(static_cast<COLORREF>(colour->Arg(0)), 0x555555u);
    }
}

TEST(TCustomTeeGradient, RadialRingsRoundHalvesToEven)
{
    TRecordingChartCanvas c;
    TTeeGradient g;
    g.SetStartColor(0x000000);
    g.SetEndColor(0x000005);
    // A 2 x 2 rectangle gets 3 rings, from the end colour 5 down to the start colour 0.
    g.DrawRadial(&c.Chart, TRect{0, 0, 2, 2});
    const auto colours = c.Calls(TGdiOp::SetDCBrushColor);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0]->Arg(0), 5);
    EXPECT_EQ(colours[1]->Arg(0), 2);  // 2.5 -> 2
    EXPECT_EQ(colours[2]->Arg(0), 0);
    const auto rings = c.Calls(TGdiOp::Ellipse);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[1]->ArgRect(0).left, 2);   // 2 - 0.5 = 1.5 -> 2
    EXPECT_EQ(rings[1]->ArgRect(0).right, 2);  // 2 + 0.5 = 2.5 -> 2
}

TEST(TCustomTeeGradient, RadialRingCountFollowsTheLargerSide)
{
    TRecordingChartCanvas c;
    TTeeGradient g;
    // A 10 x 7 rectangle gets 10 rings, following its larger side.
    g.DrawRadial(&c.Chart, TRect{0, 0, 10, 7});
    EXPECT_EQ(c.Calls(TGdiOp::Ellipse).size(), 10u);  // rings 9 down to 0
}

TEST(TCustomTeeGradient, RadialOfAnEmptyRectanglePaintsNothing)
{
    TRecordingChartCanvas c;
    TTeeGradient g;
    // An empty rectangle paints nothing and leaves no clip behind it, so ClipDepth is back to 0.
    g.DrawRadial(&c.Chart, TRect{5, 5, 5, 5});
    EXPECT_TRUE(c.Calls(TGdiOp::Ellipse).empty());
    EXPECT_TRUE(c.Calls(TGdiOp::FillRect).empty());
    EXPECT_EQ(c.Chart.ClipDepth(), 0);
}

TEST(TCustomTeeGradient, RotatedGradientWithoutARotatorPaintsInsideTheRectangle)
{
    TPixelChartCanvas c(60, 60);
    c.Chart.Pen()->SetStyle(psClear);
    TTeeGradient g;
    g.SetStartColor(clBlack);
    g.SetEndColor(clBlack);
    // A 30 degree angle without a rotator still fills inside 10..40 only, and the angle reads back
    // as 30.
    g.SetAngle(30);
    g.Draw(&c.Chart, TRect{10, 10, 40, 40});
    EXPECT_EQ(c.Pixel(25, 25), 0u);
    EXPECT_EQ(c.Pixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(45, 45), 0xFFFFFFu);
    EXPECT_EQ(g.Angle(), 30);
}

// ===== Shadows ===========================================================================

TEST(TTeeShadow, NoSizeOrNoColourDrawsNothing)
{
    TRecordingChartCanvas c;
    // A default shadow has size 0 and draws nothing. With size 3 but colour clNone it also draws
    // nothing, so no GDI call is recorded at all.
    TTeeShadow shadow;
    shadow.Draw(&c.Chart, TRect{10, 10, 50, 40});
    shadow.SetSize(3);
    shadow.SetColor(clNone);
    shadow.Draw(&c.Chart, TRect{10, 10, 50, 40});
    shadow.DrawEllipse(&c.Chart, TRect{10, 10, 50, 40}, 0);
    EXPECT_TRUE(c.All().empty());
}

TEST(TTeeShadow, HardShadowOnTheFrontPlaneIsTwoFlatRectangles)
{
    TRecordingChartCanvas c;
    TTeeShadow shadow;
    shadow.SetSmooth(false);
    shadow.SetHorizSize(3);
    shadow.SetVertSize(4);
    c.Chart.FrontPlaneBegin();
    shadow.Draw(&c.Chart, TRect{10, 10, 50, 40});
    c.Chart.FrontPlaneEnd();
    const auto rects = c.Calls(TGdiOp::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    // The two strips are below the box, 13..53 across and 40..45 down, and at its right, 50..54
    // across and 14..45 down. They share the bottom-right corner.
    const TRect a = rects[0]->ArgRect(0);
    const TRect b = rects[1]->ArgRect(0);
    EXPECT_EQ(a.left, 13);
    EXPECT_EQ(a.top, 40);
    EXPECT_EQ(a.right, 53);
    EXPECT_EQ(a.bottom, 45);
    EXPECT_EQ(b.left, 50);
    EXPECT_EQ(b.top, 14);
    EXPECT_EQ(b.right, 54);
    EXPECT_EQ(b.bottom, 45);
    EXPECT_EQ(rects[0]->State->Brush->Color, 0xC0C0C0u);
}

TEST(TTeeShadow, MetafileCanvasFallsBackToSteppedLines)
{
    TPixelChartCanvas c(80, 80);
    // While Metafiling is set, ValidCanvas is false, so the shadow is drawn as rows of lines that
    // brighten with distance instead of as a blurred picture.
    c.Chart.Metafiling = true;
    TTeeShadow shadow;
    shadow.SetHorizSize(3);
    shadow.SetVertSize(3);
    EXPECT_FALSE(shadow.ValidCanvas(&c.Chart));
    c.Chart.FrontPlaneBegin();
    shadow.Draw(&c.Chart, TRect{10, 10, 50, 40});
    c.Chart.FrontPlaneEnd();
    // The first line under the box has the shadow colour, the next ones are brighter.
    EXPECT_EQ(c.Pixel(20, 40), 0xC0C0C0u);
    EXPECT_GT(Red(c.Pixel(20, 41)), 0xC0);
    EXPECT_EQ(c.Pixel(5, 5), 0xFFFFFFu);
}

TEST(TTeeShadow, SoftShadowDarkensTheBackgroundGradually)
{
    TPixelChartCanvas c(100, 100);
    TTeeShadow shadow;
    shadow.SetColor(clBlack);
    shadow.SetHorizSize(4);
    shadow.SetVertSize(4);
    ASSERT_TRUE(shadow.ValidCanvas(&c.Chart));
    shadow.Draw(&c.Chart, TRect{20, 20, 60, 60});
    // The pixel at the box's right edge is darker than one 6 pixels further out, yet neither is
    // the full shadow colour throughout.
    const int inner = Red(c.Pixel(60, 50));
    const int outer = Red(c.Pixel(66, 50));
    EXPECT_LT(inner, 255);
    EXPECT_LT(inner, outer);
    EXPECT_EQ(c.Pixel(5, 5), 0xFFFFFFu);
}

TEST(TTeeShadow, AssignLeavesClipAndNotifiesNobody)
{
    int changes = 0;
    TTeeShadow a;
    a.SetClip(true);
    a.SetSize(5);
    a.SetTransparency(30);
    TTeeShadow b(TNotifyEvent::FromFunction([&](TObject*) { ++changes; }));
    // Assign copies size and transparency but not Clip, and fires no OnChange. A later SetSize to
    // the same 5 notifies nothing, and 6 notifies twice.
    b.Assign(&a);
    EXPECT_EQ(b.HorizSize(), 5);
    EXPECT_EQ(b.Transparency(), 30);
    EXPECT_FALSE(b.Clip());
    EXPECT_EQ(changes, 0);
    b.SetSize(5);
    EXPECT_EQ(changes, 0);
    b.SetSize(6);
    EXPECT_EQ(changes, 2);
}

TEST(TTeeShadow, SmoothingWithRadiusZeroCopies)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(5, 4);
    bitmap.Canvas()->SetPixels(2, 1, clRed);
    bitmap.Canvas()->SetPixels(4, 3, clBlue);
    // With radius 0 the pixels come back as they were.
    TeeShadowSmooth(&bitmap, nullptr, 0, 0, 5, 4, 0, 0, 1.8, true, nullptr, false);
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 1), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixels(4, 3), clBlue);
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clWhite);
}

// A soft shadow drawn through the shadow object equals the blur of the
// picture of its shape multiplied onto the back, wherever it lies: at a
// second place (the same blur used again), cut by each side of the back and
// clipped; over stripes, so that every channel's factor shows.
TEST(TTeeShadow, SoftShadowEqualsTheBlurOfItsShapeAtEveryPlace)
{
    enum TShape { kRectangle, kRounded, kEllipse, kWhole };
    struct TCase {
        const char* name;
        TShape shape;
        TRect rect;
        bool clip;
    };
    const TCase cases[] = {
        {"rectangle", kRectangle, TRect{20, 20, 60, 40}, false},
        {"rectangle again", kRectangle, TRect{90, 50, 130, 70}, false},
        {"cut on the right", kRectangle, TRect{175, 30, 215, 50}, false},
        {"cut on the left", kRectangle, TRect{-10, 30, 30, 50}, false},
        {"cut at the bottom", kRectangle, TRect{30, 105, 70, 125}, false},
        {"cut at the top", kRectangle, TRect{30, -6, 70, 14}, false},
        {"clipped", kRectangle, TRect{20, 20, 60, 40}, true},
        {"rounded", kRounded, TRect{20, 20, 60, 40}, false},
        {"ellipse", kEllipse, TRect{20, 20, 60, 40}, false},
        {"whole", kWhole, TRect{20, 20, 60, 40}, false},
    };
    constexpr int kW = 200;
    constexpr int kH = 120;
    constexpr int kSize = 3;
    // Each channel follows its own stripe pattern, so a wrong factor on any one channel changes
    // some byte.
    auto stripes = [](TBitmap& bitmap) {
        for (int y = 0; y < kH; ++y) {
            BYTE* row = bitmap.ScanLine(y);
            for (int x = 0; x < kW; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 7 + y);
                row[3 * x + 1] = static_cast<BYTE>(255 - y * 2);
                row[3 * x + 2] = static_cast<BYTE>(x * 3 + y * 5);
            }
        }
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TPixelChartCanvas drawn(kW, kH);
        TPixelChartCanvas expected(kW, kH);
        stripes(drawn.Buffer());
        stripes(expected.Buffer());
        const TRect clipRect{40, 25, 55, 60};
        if (t.clip) {
            drawn.Chart.ClipRectangle(clipRect);
            expected.Chart.ClipRectangle(clipRect);
        }
        TTeeShadow shadow;
        shadow.SetColor(clNavy);
        shadow.SetSize(kSize);
        shadow.SetClip(t.clip);
        shadow.FullSmooth = t.shape == kWhole;
        TRect r = t.rect;
        // Twice, so that the second one is drawn from the first one's blur.
        for (int pass = 0; pass < 2; ++pass) {
            if (t.shape == kEllipse) {
                shadow.DrawEllipse(&drawn.Chart, t.rect, 0);
                // The ellipse shadow lies kSize right and down of the shape, so the expected
                // picture is placed at the shifted rectangle.
                r = TRect{t.rect.left + kSize, t.rect.top + kSize, t.rect.right + kSize, t.rect.bottom + kSize};
            } else {
                shadow.Draw(&drawn.Chart, t.rect, 0, t.shape == kRounded ? 8 : 0);
            }
            // The shape picture is the rectangle plus one pixel plus a kSize border on each side.
            // For example 20..60 gives 41 + 6 = 47.
            const int w = r.right + 1 - r.left + 2 * kSize;
            const int h = r.bottom + 1 - r.top + 2 * kSize;
            TBitmap shape;
            shape.SetPixelFormat(pf24bit);
            shape.SetSize(w, h);
            TCanvas* c = shape.Canvas();
            c->Brush()->SetColor(clNavy);
            c->Brush()->SetStyle(bsSolid);
            c->Pen()->SetStyle(psClear);
            if (t.shape == kEllipse) {
                c->Ellipse(kSize, kSize, w - kSize, h - kSize);
            } else if (t.shape == kRounded) {
                c->RoundRect(kSize, kSize, w - kSize, h - kSize, 8, 8);
            } else {
                c->Rectangle(kSize, kSize, w - kSize, h - kSize);
            }
            // The expected result blurs the shape picture by hand, with the same size and
            // strength, onto the expected buffer at the shadow's place and under the same clip.
            TeeShadowSmooth(&shape, &expected.Buffer(), r.left, r.top, w, h, kSize, kSize, 1.8, t.shape != kRectangle,
                            &expected.Chart, t.clip);
        }
        // The pictures' own bytes: reading through the canvas would see
        // only what lies inside the clip.
        TPixelChartCanvas untouched(kW, kH);
        stripes(untouched.Buffer());
        int differing = 0;
        int shaded = 0;
        for (int y = 0; y < kH; ++y) {
            const BYTE* a = drawn.Buffer().ScanLine(y);
            const BYTE* b = expected.Buffer().ScanLine(y);
            const BYTE* u = untouched.Buffer().ScanLine(y);
            for (int x = 0; x < 3 * kW; ++x) {
                differing += a[x] != b[x] ? 1 : 0;
                shaded += a[x] != u[x] ? 1 : 0;
            }
        }
        // Every byte must match the hand-made result, and some byte must differ from the untouched
        // stripes, which proves a shadow was drawn at all.
        EXPECT_EQ(differing, 0);
        EXPECT_GT(shaded, 0);
    }
}

TEST(TTeeShadow, CalcLinesWorksForOneRow)
{
    TBitmap bitmap;
    bitmap.SetSize(7, 1);
    std::vector<BYTE*> lines;
    // For a one-row bitmap TeeCalcLines returns a single pointer equal to ScanLine(0) and leaves
    // the bitmap 24-bit.
    TeeCalcLines(lines, &bitmap);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], bitmap.ScanLine(0));
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}

// ===== More solids, pictures and pens ============================================

TEST(TTeeCanvas3D, ConeOfZeroPercentEndsInAPoint)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    options.SetElevation(340);
    options.SetRotation(20);
    options.SetPerspective(0);
    TRecordingChartCanvas c(true, &options);
    // At 0 percent every point of the last polygon, the cap, is the same point.
    c.Chart.Cone(true, 180, 100, 220, 200, 0, 40, false, 0);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_FALSE(polygons.empty());
    const std::vector<TPoint>& cap = polygons.back()->Points;
    for (const TPoint& p : cap) {
        EXPECT_EQ(p.x, cap[0].x);
        EXPECT_EQ(p.y, cap[0].y);
    }
}

TEST(TTeeCanvas3D, FrustumDrawsBothEndsAndTheVisibleSides)
{
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    // Two equal depths of 10 and shrink values of 0 leave only the base and the back side.
    c.Chart.PyramidTrunc(TRect{100, 100, 140, 160}, 0, 20, 5, 4);
    // Full base, front and right sides, the shrunk top.
    EXPECT_EQ(c.Calls(TGdiOp::Polygon).size(), 4u);
    c.Clear();
    c.Chart.PyramidTrunc(TRect{100, 100, 140, 160}, 10, 10, 0, 0);
    EXPECT_EQ(c.Calls(TGdiOp::Polygon).size(), 2u);  // the base and the back side only
}

TEST(TTeeCanvas3D, DonutPieHasAnInnerWall)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    options.SetElevation(315);
    options.SetPerspective(0);
    TRecordingChartCanvas c(true, &options);
    c.Chart.Brush()->SetColor(clRed);
    // A half pie with a hole of 50 draws its inner wall first, with 92 points at each of the two
    // depths.
    c.Chart.Pie3D(200, 150, 80, 60, 0, 20, 0, 3.141592653589793, true, true, 50, nullptr);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_GE(polygons.size(), 2u);
    EXPECT_EQ(polygons[0]->Points.size(), 2u * 92u);  // inner wall: 92 points at each depth
}

TEST(TCanvas3D, PictureOnAPlaneIsPaintedCellByCell)
{
    TView3DOptions options;
    TRecordingChartCanvas c(true, &options);
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(2, 3);
    picture.Canvas()->SetPixels(1, 2, clRed);
    // A 2 x 3 picture on a 40 x 60 area gives 6 cells of 20 x 20. Cell 5 starts at (120, 140) and
    // moves (+10, -10) for depth 10.
    c.Chart.StretchDraw(TRect{100, 100, 140, 160}, &picture, 10, cpZ);
    const auto cells = c.Calls(TGdiOp::Polygon);
    ASSERT_EQ(cells.size(), 6u);
    // The last cell (column 1, row 2) is red, at depth 10.
    EXPECT_EQ(cells[5]->State->Brush->Color, 0x0000FFu);
    EXPECT_EQ(cells[5]->Points[0].x, 120 + 10);
    EXPECT_EQ(cells[5]->Points[0].y, 140 - 10);
}

TEST(TTeeCanvas, WideChartPensAreGeometric)
{
    TRecordingChartCanvas c;
    TChartPen pen;
    // A 3-pixel pen with flat ends comes out as an extended GDI pen with a flat cap. Blue is
    // 0xFF0000 as a COLORREF.
    pen.SetWidth(3);
    pen.SetEndStyle(esFlat);
    pen.SetColor(clBlue);
    c.Chart.AssignVisiblePen(&pen);
    c.Chart.Line(0, 0, 10, 10);
    const auto lines = c.Calls(TGdiOp::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    const TGdiObjectInfo& info = *lines[0]->State->Pen;
    EXPECT_EQ(info.Type, static_cast<DWORD>(OBJ_EXTPEN));
    EXPECT_EQ(info.Width, 3);
    EXPECT_EQ(info.Style & PS_ENDCAP_MASK, PS_ENDCAP_FLAT);
    EXPECT_EQ(info.Color, 0xFF0000u);
}

TEST(TTeeShadow, EllipseAndPolygonShadowsWithoutBlur)
{
    TRecordingChartCanvas c;
    TTeeShadow shadow;
    shadow.SetSmooth(false);
    shadow.SetSize(3);
    // On a flat canvas the ellipse shadow is shifted by 3 and drawn one larger, so its right edge
    // is 50 + 3 + 1 = 54. The triangle's apex (20, 30) moves to (23, 33).
    shadow.DrawEllipse(&c.Chart, TRect{10, 10, 50, 40}, 0);
    const auto ellipses = c.Calls(TGdiOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0]->ArgRect(0).left, 13);
    EXPECT_EQ(ellipses[0]->ArgRect(0).right, 54);  // flat canvas: one larger
    const TPoint triangle[3] = {{10, 10}, {30, 10}, {20, 30}};
    shadow.Draw(&c.Chart, triangle);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0]->Points[2].x, 23);
    EXPECT_EQ(polygons[0]->Points[2].y, 33);
}

TEST(TCustomTeeGradient, SubGradientIsBlendedOver)
{
    TPixelChartCanvas c(20, 20);
    TTeeGradient g;
    g.SetStartColor(clBlack);
    g.SetEndColor(clBlack);
    g.SubGradient()->SetStartColor(clWhite);
    g.SubGradient()->SetEndColor(clWhite);
    g.SubGradient()->SetVisible(true);
    // White over black at the sub-gradient's default transparency gives a grey between 100 and
    // 160.
    g.Draw(&c.Chart, TRect{0, 0, 20, 20});
    const int grey = Red(c.Pixel(10, 10));
    EXPECT_GT(grey, 100);  // half of the white sub-gradient over black
    EXPECT_LT(grey, 160);
}

TEST(TFloatXYZ, NotifiesRealChanges)
{
    int changes = 0;
    TFloatXYZ xyz;
    xyz.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    // Setting X to the same value twice notifies only once, so the two real changes make two
    // notifications.
    xyz.SetX(1.5);
    xyz.SetX(1.5);
    xyz.SetZ(-2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(xyz.Point().x, 1.5);
    TFloatXYZ copy;
    copy.Assign(&xyz);
    EXPECT_EQ(copy.Z(), -2);
}

TEST(TTeeShadow, TransparentPolygonShadowIsBlendedWhereItLies)
{
    TPixelChartCanvas c(60, 60);
    TTeeShadow shadow;
    shadow.SetSmooth(false);
    shadow.SetColor(clBlack);
    // The square spans 5..25, so a size-10 shadow spans 15..35. Half-transparent black over white
    // gives a red channel of 128, and (40, 40) lies outside the shadow.
    shadow.SetSize(10);
    shadow.SetTransparency(50);
    const TPoint square[4] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
    shadow.Draw(&c.Chart, square);
    // The shadow covers 15..35; all of it is half transparent.
    EXPECT_EQ(Red(c.Pixel(16, 16)), 128);
    EXPECT_EQ(Red(c.Pixel(33, 33)), 128);
    EXPECT_EQ(c.Pixel(40, 40), 0xFFFFFFu);
}
