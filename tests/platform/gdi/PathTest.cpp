// Paths: recording, filling, stroking, regions and clipping, and the hooks
// the text engine adds glyph outlines through.
#include <gtest/gtest.h>

#include "platform/gdi/Surface.h"
#include "tests/platform/gdi/TestCanvas.h"

using TPicture = std::vector<std::string>;

TEST(Path, FilledRectangleCoversItsPixels)
{
    TTestCanvas c(6, 4);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(BeginPath(c.dc));
    EXPECT_TRUE(IsPathOpen(c.dc));
    Rectangle(c.dc, 1, 1, 5, 3);  // recorded, not drawn
    EXPECT_EQ(c.Picture(), TPicture(4, "......"));
    ASSERT_TRUE(EndPath(c.dc));
    EXPECT_FALSE(IsPathOpen(c.dc));
    ASSERT_TRUE(FillPath(c.dc));
    // The rectangle's figure runs through the corner pixels Rectangle paints,
    // so its fill leaves out the right column and the bottom row of those.
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".###..", "......", "......"}));
    EXPECT_FALSE(FillPath(c.dc));  // the path was used up
}

TEST(Path, StrokeFollowsTheLinesRecorded)
{
    TTestCanvas c(6, 4);
    BeginPath(c.dc);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 4, 1);
    LineTo(c.dc, 4, 3);
    EndPath(c.dc);
    StrokePath(c.dc);
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".####.", "....#.", "......"}));
}

TEST(Path, ToRegionAndClip)
{
    TTestCanvas c(8, 4);
    BeginPath(c.dc);
    const POINT tri[] = {{0, 0}, {8, 0}, {0, 4}};
    Polygon(c.dc, tri, 3);
    EndPath(c.dc);
    HRGN region = PathToRegion(c.dc);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 7, 3));
    DeleteObject(region);

    BeginPath(c.dc);
    Rectangle(c.dc, 2, 0, 6, 4);
    EndPath(c.dc);
    ASSERT_TRUE(SelectClipPath(c.dc, RGN_AND));
    const RECT all{0, 0, 8, 4};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Picture(), (TPicture{"..###...", "..###...", "..###...", "........"}));
}

TEST(Path, StrokeAndFillDonutOfTwoArcs)
{
    // A ring sector as the chart draws donut slices: outer arc
    // counter-clockwise, inner arc back clockwise.
    TTestCanvas c(16, 16);
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    MoveToEx(c.dc, 15, 8, nullptr);
    BeginPath(c.dc);
    ArcTo(c.dc, 1, 1, 15, 15, 15, 8, 8, 1);
    SetArcDirection(c.dc, AD_CLOCKWISE);
    ArcTo(c.dc, 5, 5, 11, 11, 8, 5, 11, 8);
    SetArcDirection(c.dc, AD_COUNTERCLOCKWISE);
    EndPath(c.dc);
    ASSERT_TRUE(StrokeAndFillPath(c.dc));
    EXPECT_EQ(c.At(12, 4), RGB(128, 128, 128));  // inside the ring, upper right
    EXPECT_EQ(c.At(8, 8), kWhite);               // the hole
    EXPECT_EQ(c.At(3, 12), kWhite);              // outside the sector
}

TEST(Path, WidenPathOutlinesTheStroke)
{
    TTestCanvas c(10, 7);
    TSelected pen(c.dc, CreatePen(PS_SOLID, 3, kBlack));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    BeginPath(c.dc);
    MoveToEx(c.dc, 2, 3, nullptr);
    LineTo(c.dc, 7, 3);
    EndPath(c.dc);
    ASSERT_TRUE(WidenPath(c.dc));
    ASSERT_TRUE(FillPath(c.dc));
    TTestCanvas direct(10, 7);
    TSelected pen2(direct.dc, CreatePen(PS_SOLID, 3, kBlack));
    MoveToEx(direct.dc, 2, 3, nullptr);
    LineTo(direct.dc, 7, 3);
    EXPECT_EQ(c.Picture(), direct.Picture());
}

TEST(Path, TextEngineHooksAddOutlines)
{
    TTestCanvas c(8, 8);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_FALSE(PathMoveTo(c.dc, 0, 0));  // no path open
    BeginPath(c.dc);
    ASSERT_TRUE(PathMoveTo(c.dc, 1, 1));
    ASSERT_TRUE(PathLineTo(c.dc, 7, 1));
    ASSERT_TRUE(PathBezierTo(c.dc, 7, 4, 7, 4, 7, 7));
    ASSERT_TRUE(PathLineTo(c.dc, 1, 7));
    ASSERT_TRUE(PathCloseFigure(c.dc));
    EndPath(c.dc);
    FillPath(c.dc);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".######.",
                               ".######.",
                               ".######.",
                               ".######.",
                               ".######.",
                               ".######.",
                               "........",
                           }));
}

TEST(Path, AbortDiscardsAndDrawingResumes)
{
    TTestCanvas c(4, 1);
    BeginPath(c.dc);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 3, 0);
    AbortPath(c.dc);
    EXPECT_FALSE(StrokePath(c.dc));
    LineTo(c.dc, 0, 0);
    EXPECT_EQ(c.Picture()[0], ".###");
}

namespace {

struct TPathPoint {
    LONG x;
    LONG y;
    BYTE type;
    bool operator==(const TPathPoint& o) const { return x == o.x && y == o.y && type == o.type; }
};

std::ostream& operator<<(std::ostream& out, const TPathPoint& p)
{
    return out << "(" << p.x << ", " << p.y << " type " << static_cast<int>(p.type) << ")";
}

std::vector<TPathPoint> PathPoints(HDC dc)
{
    const int n = GetPath(dc, nullptr, nullptr, 0);
    if (n <= 0)
        return {};
    std::vector<POINT> points(static_cast<std::size_t>(n));
    std::vector<BYTE> types(static_cast<std::size_t>(n));
    EXPECT_EQ(GetPath(dc, points.data(), types.data(), n), n);
    std::vector<TPathPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back(TPathPoint{points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y,
                                 types[static_cast<std::size_t>(i)]});
    return out;
}

constexpr BYTE kMove = PT_MOVETO;
constexpr BYTE kLine = PT_LINETO;
constexpr BYTE kClose = PT_LINETO | PT_CLOSEFIGURE;

// A memory DC whose mapping flips y: logical y runs up from device row 50.
void FlipY(HDC dc)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 1, -1, nullptr);
    SetViewportOrgEx(dc, 0, 50, nullptr);
}

}  // namespace

// A rectangle's figure runs through the corner pixels Rectangle paints,
// counter-clockwise from the top-right one, reversed for clockwise or under a
// mapping that flips one axis.
TEST(Path, RectangleFigureCornersAndDirection)
{
    struct TCase {
        const char* name;
        bool clockwise;
        bool flipped;
        RECT r;
        std::vector<TPathPoint> expected;
    };
    const TCase cases[] = {
        {"plain",
         false,
         false,
         {20, 20, 40, 40},
         {{39, 20, kMove}, {20, 20, kLine}, {20, 39, kLine}, {39, 39, kClose}}},
        {"corners given backwards",
         false,
         false,
         {40, 40, 20, 20},
         {{39, 20, kMove}, {20, 20, kLine}, {20, 39, kLine}, {39, 39, kClose}}},
        {"clockwise",
         true,
         false,
         {20, 20, 40, 40},
         {{39, 39, kMove}, {20, 39, kLine}, {20, 20, kLine}, {39, 20, kClose}}},
        {"y up", false, true, {20, 10, 40, 30}, {{39, 11, kMove}, {20, 11, kLine}, {20, 30, kLine}, {39, 30, kClose}}},
        {"y up, clockwise",
         true,
         true,
         {20, 10, 40, 30},
         {{39, 30, kMove}, {20, 30, kLine}, {20, 11, kLine}, {39, 11, kClose}}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        TTestCanvas c(48, 48);
        if (k.flipped)
            FlipY(c.dc);
        SetArcDirection(c.dc, k.clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
        BeginPath(c.dc);
        Rectangle(c.dc, k.r.left, k.r.top, k.r.right, k.r.bottom);
        EndPath(c.dc);
        EXPECT_EQ(PathPoints(c.dc), k.expected);
        HRGN region = PathToRegion(c.dc);
        ASSERT_NE(region, nullptr);
        RECT box{};
        GetRgnBox(region, &box);
        EXPECT_EQ(box.left, 20);
        EXPECT_EQ(box.top, 20);
        EXPECT_EQ(box.right, 39);
        EXPECT_EQ(box.bottom, 39);
        DeleteObject(region);
    }
}

// Boxes without area add no figure, and a finished path without figures
// gives no region and no clip.
TEST(Path, EmptyBoxesAddNoFigureAndAnEmptyPathMakesNoRegion)
{
    for (const int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        TTestCanvas c(8, 8, bpp);
        BeginPath(c.dc);
        Rectangle(c.dc, 2, 2, 2, 6);
        Ellipse(c.dc, 1, 3, 7, 3);
        RoundRect(c.dc, 4, 1, 4, 1, 2, 2);
        EndPath(c.dc);
        EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), 0);
        EXPECT_EQ(PathToRegion(c.dc), nullptr);
        BeginPath(c.dc);
        EndPath(c.dc);
        EXPECT_FALSE(SelectClipPath(c.dc, RGN_COPY));
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GetClipRgn(c.dc, clip), 0);
        DeleteObject(clip);
        // The failure used the path up.
        EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), -1);
        FillRect(c.dc, std::data({RECT{0, 0, 8, 8}}), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(c.Picture(), TPicture(8, "########"));
    }
}

// An ellipse starts at its rightmost point and runs counter-clockwise, or
// clockwise after SetArcDirection.
TEST(Path, EllipseFollowsTheArcDirection)
{
    std::vector<TPathPoint> figures[2];
    for (const bool clockwise : {false, true}) {
        TTestCanvas c(32, 32);
        SetArcDirection(c.dc, clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
        BeginPath(c.dc);
        Ellipse(c.dc, 4, 6, 28, 22);
        EndPath(c.dc);
        figures[clockwise ? 1 : 0] = PathPoints(c.dc);
    }
    const std::vector<TPathPoint>& ccw = figures[0];
    const std::vector<TPathPoint>& cw = figures[1];
    ASSERT_GT(ccw.size(), 8u);
    ASSERT_EQ(cw.size(), ccw.size());
    EXPECT_EQ(ccw[0], (TPathPoint{28, 14, kMove}));
    EXPECT_EQ(cw[0], ccw[0]);
    EXPECT_LT(ccw[1].y, 14);  // up the screen first
    EXPECT_GT(cw[1].y, 14);   // down the screen first
    const std::size_t n = ccw.size();
    for (std::size_t i = 1; i < n; ++i) {
        EXPECT_EQ(cw[i].x, ccw[n - i].x) << i;
        EXPECT_EQ(cw[i].y, ccw[n - i].y) << i;
    }
    EXPECT_EQ(cw.back().type, kClose);
}

// Round rectangles take their corner sizes' absolute values, at most the box,
// and scale them with the mapping as drawing does.
TEST(Path, RoundRectCornersAreAbsoluteLimitedAndScaled)
{
    const auto figure = [](int mapScale, RECT r, int cw, int ch) {
        TTestCanvas c(48, 48);
        if (mapScale != 1) {
            SetMapMode(c.dc, MM_ANISOTROPIC);
            SetWindowExtEx(c.dc, 1, 1, nullptr);
            SetViewportExtEx(c.dc, mapScale, mapScale, nullptr);
        }
        BeginPath(c.dc);
        RoundRect(c.dc, r.left, r.top, r.right, r.bottom, cw, ch);
        EndPath(c.dc);
        HRGN region = PathToRegion(c.dc);
        return region;
    };
    struct TCase {
        const char* name;
        int scale;
        RECT r;
        int cw, ch;
        RECT sameAs;
        int sameW, sameH;
    };
    const TCase cases[] = {
        {"negative", 1, {2, 2, 30, 20}, -10, -6, {2, 2, 30, 20}, 10, 6},
        {"too big", 1, {2, 2, 30, 20}, 100, 90, {2, 2, 30, 20}, 28, 18},
        {"scaled", 2, {1, 1, 15, 10}, 8, 6, {2, 2, 30, 20}, 16, 12},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        HRGN a = figure(k.scale, k.r, k.cw, k.ch);
        HRGN b = figure(1, k.sameAs, k.sameW, k.sameH);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(EqualRgn(a, b));
        DeleteObject(a);
        DeleteObject(b);
    }
    // The corners do round: the region is not the plain rectangle's.
    HRGN round = figure(1, RECT{2, 2, 30, 20}, 10, 6);
    EXPECT_FALSE(PtInRegion(round, 2, 2));
    EXPECT_TRUE(PtInRegion(round, 10, 2));
    DeleteObject(round);
}

// SaveDC keeps the path with its state; RestoreDC brings both back.
TEST(Path, SaveDcAndRestoreDcKeepThePath)
{
    for (const int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        TTestCanvas c(8, 4, bpp);
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        // An open path: what was added after SaveDC goes.
        BeginPath(c.dc);
        MoveToEx(c.dc, 1, 1, nullptr);
        LineTo(c.dc, 5, 1);
        const int open = SaveDC(c.dc);
        LineTo(c.dc, 5, 3);
        Rectangle(c.dc, 0, 0, 8, 4);
        ASSERT_TRUE(RestoreDC(c.dc, open));
        EXPECT_TRUE(IsPathOpen(c.dc));
        ASSERT_TRUE(EndPath(c.dc));
        EXPECT_EQ(PathPoints(c.dc), (std::vector<TPathPoint>{{1, 1, kMove}, {5, 1, kLine}}));
        // A finished path used up after SaveDC is back after RestoreDC.
        BeginPath(c.dc);
        Rectangle(c.dc, 1, 0, 6, 3);
        EndPath(c.dc);
        const int finished = SaveDC(c.dc);
        ASSERT_TRUE(FillPath(c.dc));
        EXPECT_EQ(c.Picture(), (TPicture{".####...", ".####...", "........", "........"}));
        EXPECT_FALSE(FillPath(c.dc));
        ASSERT_TRUE(RestoreDC(c.dc, finished));
        EXPECT_FALSE(IsPathOpen(c.dc));
        EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), 4);
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(FillPath(c.dc));
        EXPECT_EQ(c.Picture(), TPicture(4, "........"));
        // No path when saved: one begun afterwards goes.
        const int none = SaveDC(c.dc);
        BeginPath(c.dc);
        LineTo(c.dc, 3, 3);
        ASSERT_TRUE(RestoreDC(c.dc, none));
        EXPECT_FALSE(IsPathOpen(c.dc));
        EXPECT_FALSE(EndPath(c.dc));
        EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), -1);
    }
}
