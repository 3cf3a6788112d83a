// Regions and clipping.
#include <gtest/gtest.h>

#include "platform/gdi/Surface.h"
#include "tests/platform/gdi/TestCanvas.h"

using TPicture = std::vector<std::string>;

namespace {

// Deletes a region at the end of a scope.
struct TRgn {
    // Takes ownership of the handle. Copying is deleted so each region is deleted exactly once.
    explicit TRgn(HRGN r) : h(r) {}
    ~TRgn() { DeleteObject(h); }
    TRgn(const TRgn&) = delete;
    TRgn& operator=(const TRgn&) = delete;
    HRGN h;
};

// Fills the canvas rectangle in logical coordinates with a temporary solid brush; only the parts
// the DC's clip allows change.
void FillAll(TTestCanvas& c, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    const RECT r{0, 0, c.width, c.height};
    FillRect(c.dc, &r, b);
    DeleteObject(b);
}

}  // namespace

TEST(CombineRgn, ModesAndComplexityCodes)
{
    TRgn a(CreateRectRgn(0, 0, 10, 10));
    TRgn b(CreateRectRgn(5, 0, 15, 10));
    TRgn far(CreateRectRgn(20, 20, 30, 30));
    // d starts empty and is the destination for every case, so each case overwrites it.
    TRgn d(CreateRectRgn(0, 0, 0, 0));
    struct TCase {
        const char* name;
        HRGN s1;
        HRGN s2;
        int mode;
        int code;
        RECT box;
    };
    const TCase cases[] = {
        {"and overlapping", a.h, b.h, RGN_AND, SIMPLEREGION, {5, 0, 10, 10}},
        {"or side by side", a.h, b.h, RGN_OR, SIMPLEREGION, {0, 0, 15, 10}},
        {"xor leaves two pieces", a.h, b.h, RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}},
        {"diff", a.h, b.h, RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}},
        {"copy", a.h, nullptr, RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
        {"and disjoint is empty", a.h, far.h, RGN_AND, NULLREGION, {0, 0, 0, 0}},
        {"or disjoint", a.h, far.h, RGN_OR, COMPLEXREGION, {0, 0, 30, 30}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        // For example, XOR of 0..10 and 5..15 leaves 0..5 and 10..15. That is two pieces, so the
        // code is COMPLEXREGION while the box still spans 0..15.
        EXPECT_EQ(CombineRgn(d.h, t.s1, t.s2, t.mode), t.code);
        RECT box;
        EXPECT_EQ(GetRgnBox(d.h, &box), t.code);
        EXPECT_EQ(box, t.box);
    }
    // RGN_AND needs a second source, so a null one is an error.
    EXPECT_EQ(CombineRgn(d.h, a.h, nullptr, RGN_AND), RGN_ERROR);
    // 9 is outside the mode constants RGN_AND to RGN_COPY (1 to 5).
    EXPECT_EQ(CombineRgn(d.h, a.h, b.h, 9), RGN_ERROR);
}

TEST(CombineRgn, DestinationMayBeASource)
{
    TRgn a(CreateRectRgn(0, 0, 10, 10));
    TRgn b(CreateRectRgn(5, 5, 15, 15));
    // a is both the destination and the first source. The union of two overlapping squares is not
    // a rectangle, hence COMPLEXREGION, and (14, 0) lies in neither square.
    EXPECT_EQ(CombineRgn(a.h, a.h, b.h, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(a.h, 14, 14));
    EXPECT_TRUE(PtInRegion(a.h, 0, 0));
    EXPECT_FALSE(PtInRegion(a.h, 14, 0));
}

TEST(Region, QueriesUseExclusiveRightAndBottom)
{
    TRgn r(CreateRectRgn(2, 3, 6, 8));
    EXPECT_TRUE(PtInRegion(r.h, 2, 3));
    EXPECT_TRUE(PtInRegion(r.h, 5, 7));
    // Right and bottom edges are exclusive: (6, 7) and (5, 8) lie just outside the region 2..6 x
    // 3..8.
    EXPECT_FALSE(PtInRegion(r.h, 6, 7));
    EXPECT_FALSE(PtInRegion(r.h, 5, 8));
    const RECT touching{6, 3, 9, 8};
    const RECT overlapping{5, 7, 9, 9};
    // touching shares only the excluded edge at x 6, while overlapping covers pixel (5, 7).
    EXPECT_FALSE(RectInRegion(r.h, &touching));
    EXPECT_TRUE(RectInRegion(r.h, &overlapping));
    // Moving by (-2, -3) gives 0..4 x 0..5, which is still a single rectangle.
    EXPECT_EQ(OffsetRgn(r.h, -2, -3), SIMPLEREGION);
    RECT box;
    GetRgnBox(r.h, &box);
    EXPECT_EQ(box, (RECT{0, 0, 4, 5}));
    TRgn same(CreateRectRgn(0, 0, 4, 5));
    EXPECT_TRUE(EqualRgn(r.h, same.h));
    TRgn empty(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetRgnBox(empty.h, &box), NULLREGION);
}

TEST(Region, ShapesEqualTheirDrawingCallsWithAPen)
{
    struct TCase {
        const char* name;
        HRGN (*make)(int, int, int, int);
        BOOL (*draw)(HDC, int, int, int, int);
    };
    const TCase cases[] = {
        {"rectangle", &CreateRectRgn, &Rectangle},
        {"ellipse", &CreateEllipticRgn, &Ellipse},
    };
    // Odd widths 1 to 15 and heights 1, 4, 7, 10, 13. Drawn with the default black pen and a black
    // brush, the drawn shape is all black, so the region must cover the outline as well.
    for (const TCase& t : cases)
        for (int w = 1; w <= 15; w += 2)
            for (int h = 1; h <= 15; h += 3) {
                SCOPED_TRACE(std::string(t.name) + " " + std::to_string(w) + "x" + std::to_string(h));
                TTestCanvas viaRegion(16, 16);
                TTestCanvas viaDrawing(16, 16);
                // The region spans x 1..1+w and y 0..h, the same box that is passed to the drawing
                // call.
                TRgn r(t.make(1, 0, 1 + w, h));
                FillRgn(viaRegion.dc, r.h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                SelectObject(viaDrawing.dc, GetStockObject(BLACK_BRUSH));
                t.draw(viaDrawing.dc, 1, 0, 1 + w, h);
                EXPECT_EQ(viaRegion.Picture(), viaDrawing.Picture());
            }
}

TEST(Region, RoundRectAndPolygonEqualTheirDrawingCalls)
{
    TTestCanvas a(16, 16);
    TTestCanvas b(16, 16);
    // The corners are rounded with a 6 x 5 ellipse, the same values given to RoundRect.
    TRgn rr(CreateRoundRectRgn(1, 1, 15, 12, 6, 5));
    FillRgn(a.dc, rr.h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(b.dc, GetStockObject(BLACK_BRUSH));
    RoundRect(b.dc, 1, 1, 15, 12, 6, 5);
    EXPECT_EQ(a.Picture(), b.Picture());

    // A polygon region is the polygon's interior, as filled without a pen.
    const POINT star[] = {{8, 0}, {11, 15}, {0, 5}, {15, 5}, {4, 15}};
    for (int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode);
        TTestCanvas viaRegion(16, 16);
        TTestCanvas viaDrawing(16, 16);
        TRgn poly(CreatePolygonRgn(star, 5, mode));
        FillRgn(viaRegion.dc, poly.h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SelectObject(viaDrawing.dc, GetStockObject(BLACK_BRUSH));
        // NULL_PEN leaves only the interior filled, which a polygon region matches.
        SelectObject(viaDrawing.dc, GetStockObject(NULL_PEN));
        // The drawing's fill mode must match the region's mode. The star crosses itself, so
        // ALTERNATE leaves its centre empty and WINDING fills it.
        SetPolyFillMode(viaDrawing.dc, mode);
        Polygon(viaDrawing.dc, star, 5);
        EXPECT_EQ(viaRegion.Picture(), viaDrawing.Picture());
    }
}

TEST(Region, FrameRgnPaintsTheBorderOfTheGivenWidth)
{
    TTestCanvas c(8, 6);
    TRgn r(CreateRectRgn(1, 1, 7, 6));
    // Width 2 and height 1 make the sides two pixels thick and the top and bottom one. For region
    // 1..7 x 1..6 that gives full rows 1 and 5, with columns 1, 2, 5 and 6 filled in between.
    FrameRgn(c.dc, r.h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".######.",
                               ".##..##.",
                               ".##..##.",
                               ".##..##.",
                               ".######.",
                           }));
}

TEST(Region, FillRgnFollowsTheViewportOrigin)
{
    TTestCanvas c(6, 3);
    // Viewport origin (2, 1) moves logical (0, 0)..(2, 1) to device pixels (2, 1) and (3, 1).
    SetViewportOrgEx(c.dc, 2, 1, nullptr);
    TRgn r(CreateRectRgn(0, 0, 2, 1));
    FillRgn(c.dc, r.h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Inverting turns the black back to white, and painting with the DC's default white brush
    // keeps it white.
    InvertRgn(c.dc, r.h);
    PaintRgn(c.dc, r.h);  // the selected brush: white
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // Only this last paint leaves black, and it lands at the shifted position.
    PaintRgn(c.dc, r.h);
    EXPECT_EQ(c.Picture(), (TPicture{"......", "..##..", "......"}));
}

TEST(Clip, SelectedRegionCutsDrawingExactly)
{
    TTestCanvas c(8, 6);
    TRgn clip(CreateEllipticRgn(0, 0, 8, 6));
    // An elliptic clip is not a rectangle, so selecting it returns COMPLEXREGION.
    EXPECT_EQ(SelectClipRgn(c.dc, clip.h), COMPLEXREGION);
    // FillAll covers the whole canvas, yet it may change only the pixels that FillRgn paints with
    // the same region.
    FillAll(c, kBlack);
    TTestCanvas expected(8, 6);
    FillRgn(expected.dc, clip.h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Picture(), expected.Picture());
    // Lines, blits and pixels are cut the same way.
    EXPECT_EQ(SetPixel(c.dc, 0, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(PtVisible(c.dc, 0, 0));
    EXPECT_TRUE(PtVisible(c.dc, 4, 3));
    // Removing the clip makes everything visible again.
    EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION);
    EXPECT_TRUE(PtVisible(c.dc, 0, 0));
}

TEST(Clip, RectanglesIntersectAndExcludeInLogicalCoordinates)
{
    TTestCanvas c(8, 4);
    SetWindowOrgEx(c.dc, 1, 0, nullptr);  // logical x = device x + 1
    // Logical x 2..8 is device x 1..7 under this window origin.
    EXPECT_EQ(IntersectClipRect(c.dc, 2, 0, 8, 4), SIMPLEREGION);
    // Excluding logical 4..6 x 1..3, which is device 3..5, punches a hole and makes the clip
    // complex.
    EXPECT_EQ(ExcludeClipRect(c.dc, 4, 1, 6, 3), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    // The box is reported in logical units, so it reads 2..8 and not 1..7.
    EXPECT_EQ(box, (RECT{2, 0, 8, 4}));
    // The origin is reset before filling, since FillAll's rectangle is given in logical units. The
    // clip stays where it was set.
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    FillAll(c, kBlack);
    EXPECT_EQ(c.Picture(), (TPicture{
                               ".######.",
                               ".##..##.",
                               ".##..##.",
                               ".######.",
                           }));
}

TEST(Clip, WithoutAClipTheWholeSurfaceCounts)
{
    // DIFF and XOR against "no clip" give the surface minus the region.
    for (int mode : {RGN_DIFF, RGN_XOR}) {
        SCOPED_TRACE(mode);
        TTestCanvas c(6, 3);
        TRgn hole(CreateRectRgn(1, 1, 5, 2));
        // With no clip, both modes combine the region with the whole 6 x 3 surface, which leaves a
        // ring around the hole.
        ExtSelectClipRgn(c.dc, hole.h, mode);
        FillAll(c, kBlack);
        EXPECT_EQ(c.Picture(), (TPicture{"######", "#....#", "######"}));
    }
    TTestCanvas c(6, 3);
    TRgn part(CreateRectRgn(1, 1, 5, 2));
    // AND against no clip leaves only the region itself.
    ExtSelectClipRgn(c.dc, part.h, RGN_AND);
    FillAll(c, kBlack);
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".####.", "......"}));
}

TEST(Clip, GetClipRgnReportsWhetherThereIsOne)
{
    // Runs on both 32-bit and 24-bit canvases.
    for (const int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        TTestCanvas c(4, 4, bpp);
        TRgn out(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(GetClipRgn(c.dc, out.h), 0);
        // With no clip region the answer is 0 whatever region handle is given.
        EXPECT_EQ(GetClipRgn(c.dc, nullptr), 0);
        // A null DC is an error and gives -1.
        EXPECT_EQ(GetClipRgn(nullptr, out.h), -1);
        IntersectClipRect(c.dc, 1, 1, 3, 3);
        // 1 means a clip region exists and is copied into out.
        EXPECT_EQ(GetClipRgn(c.dc, out.h), 1);
        // With a clip present, a null region handle is an error (-1), whereas without a clip it
        // gave 0.
        EXPECT_EQ(GetClipRgn(c.dc, nullptr), -1);
        TRgn expected(CreateRectRgn(1, 1, 3, 3));
        EXPECT_TRUE(EqualRgn(out.h, expected.h));
        SelectClipRgn(c.dc, nullptr);
        EXPECT_EQ(GetClipRgn(c.dc, out.h), 0);
    }
}

TEST(Clip, SaveAndRestoreNest)
{
    TTestCanvas c(6, 1);
    // SaveDC stores the unclipped state as level 1.
    EXPECT_EQ(SaveDC(c.dc), 1);
    IntersectClipRect(c.dc, 1, 0, 5, 1);
    // The 1..5 clip is saved separately; its counter also starts at 1.
    EXPECT_EQ(SaveClipRgn(c.dc), 1);
    IntersectClipRect(c.dc, 2, 0, 3, 1);
    // Black reaches only pixel 2, the intersection of both clips.
    FillAll(c, kBlack);
    EXPECT_TRUE(RestoreClipRgn(c.dc));
    // After the clip is restored to 1..5, red covers pixels 1 to 4, including the black one.
    FillAll(c, kRed);
    // Only one clip was saved, so a second restore fails.
    EXPECT_FALSE(RestoreClipRgn(c.dc));
    // Returning to the unclipped state lets the blue pixel at x 0 land, giving "brrrr.".
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    SetPixel(c.dc, 0, 0, kBlue);
    EXPECT_EQ(c.Picture()[0], "brrrr.");
}

TEST(Clip, SelectedClipOnlyNarrowsTheVisibleRegion)
{
    // A surface DC as a window would get it: at (2, 1) on a 10 x 4 buffer,
    // with only part of it visible.
    std::vector<std::uint32_t> pixels(40, 0x00FFFFFF);
    TSurfaceView view;
    view.bits = reinterpret_cast<std::uint8_t*>(pixels.data());
    view.width = 10;
    view.height = 4;
    // Stride is in bytes: 10 pixels x 4 bytes.
    view.stride = 40;
    view.bitsPerPixel = 32;
    TRgn visible(CreateRectRgn(0, 0, 3, 2));
    // The DC's (0, 0) is buffer pixel (2, 1), and drawing is limited to the visible 3 x 2 region.
    HDC dc = CreateSurfaceDC(view, POINT{2, 1}, visible.h);
    ASSERT_NE(dc, nullptr);
    TRgn wide(CreateRectRgn(-5, -5, 50, 50));
    // A clip larger than everything cannot widen drawing beyond the visible region.
    SelectClipRgn(dc, wide.h);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT all{-10, -10, 100, 100};
    FillRect(dc, &all, black);
    std::string picture;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x)
            picture += pixels[static_cast<std::size_t>(y * 10 + x)] == 0 ? '#' : '.';
        picture += '/';
    }
    // The painted pixels are buffer columns 2..4 and rows 1..2, which is the visible region
    // shifted by the origin.
    EXPECT_EQ(picture, "........../..###...../..###...../........../");
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 3, 2}));

    // The text engine's view of the same DC.
    TSurfaceView target;
    std::vector<RECT> clip;
    POINT origin;
    // The draw target reports the same buffer, the origin, and the clip as a list of DC-relative
    // rectangles.
    ASSERT_TRUE(GetDrawTarget(dc, target, clip, origin));
    EXPECT_EQ(target.bits, view.bits);
    EXPECT_EQ(origin, (POINT{2, 1}));
    ASSERT_EQ(clip.size(), 1U);
    EXPECT_EQ(clip[0], (RECT{0, 0, 3, 2}));
    DeleteDC(dc);
}
