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
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".####.", ".####.", "......"}));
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
    Rectangle(c.dc, 2, 1, 6, 3);
    EndPath(c.dc);
    ASSERT_TRUE(SelectClipPath(c.dc, RGN_AND));
    const RECT all{0, 0, 8, 4};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Picture(), (TPicture{"........", "..####..", "..####..", "........"}));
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
