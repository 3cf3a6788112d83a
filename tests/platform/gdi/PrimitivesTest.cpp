// Pixel rules of the drawing primitives, checked on small buffers in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "tests/platform/gdi/TestCanvas.h"

using TPicture = std::vector<std::string>;

namespace {

// Collects every pixel whose colour differs from background as an (x, y) pair, scanning all rows
// and columns. Because it is a std::set, two results compare equal regardless of drawing order or
// repeated hits. An empty set means nothing was painted. A pixel drawn in exactly the background
// colour is indistinguishable from an untouched one here.
std::set<std::pair<int, int>> Painted(const TTestCanvas& c, COLORREF background = kWhite)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) != background)
                out.insert({x, y});
    return out;
}

}  // namespace

// The default pen on the box (1,1)-(6,5) outlines columns 1 to 5 and rows 1 to 4. Column 6 and row
// 5 are never touched, and the red brush fills only the 3 x 2 inside of the outline.
TEST(Rectangle, ExcludesRightAndBottomEdges)
{
    TTestCanvas c(8, 6);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".#####..",
                               ".#rrr#..",
                               ".#rrr#..",
                               ".#####..",
                               "........",
                           }));
}

TEST(Rectangle, WithNullPenFillsOnePixelLess)
{
    TTestCanvas c(8, 6);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    // With the null pen the same box fills columns 1 to 4 and rows 1 to 3. That is one pixel short
    // on the right and bottom of where the outline would reach, not merely the interior. The Rop2
    // fill case and the hatch tests rely on this size.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".rrrr...",
                               ".rrrr...",
                               ".rrrr...",
                               "........",
                               "........",
                           }));
}

// FillRect paints left to right - 1 and top to bottom - 1, so {1, 1, 4, 3} covers columns 1 to 3
// and rows 1 to 2. The pen plays no part.
TEST(FillRect, CoversLeftToRightMinusOne)
{
    TTestCanvas c(6, 4);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT r{1, 1, 4, 3};
    FillRect(c.dc, &r, red);
    DeleteObject(red);
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".rrr..", ".rrr..", "......"}));
    // An inverted rectangle is empty.
    HBRUSH blue = CreateSolidBrush(kBlue);
    // Its corners are not put in order first. The blue brush would show in the second picture if
    // they were, so that picture must equal the first exactly.
    const RECT inverted{4, 3, 1, 1};
    FillRect(c.dc, &inverted, blue);
    DeleteObject(blue);
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".rrr..", ".rrr..", "......"}));
}

// Each LineTo starts at the current position left by the previous call. The first segment paints
// (1,1) to (5,1) and leaves (6,1), which the second segment paints as its first pixel. The final
// end (6,4) stays white yet becomes the current position.
TEST(LineTo, LeavesTheEndPixelAndMovesThePosition)
{
    TTestCanvas c(8, 5);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 6, 1);
    LineTo(c.dc, 6, 4);
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{6, 4}));
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".######.",
                               "......#.",
                               "......#.",
                               "........",
                           }));
}

// The default cosmetic pen on a zero-length line paints no pixel at all. Compare
// Pen.ZeroLengthWideStrokePaintsADotOfThePenWidth, where a 5-wide pen paints a dot.
TEST(LineTo, ZeroLengthCosmeticLineDrawsNothing)
{
    TTestCanvas c(4, 4);
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 2, 2);
    EXPECT_TRUE(Painted(c).empty());
}

TEST(LineTo, OctantsRoundToTheNearestPixelWithTiesToTheSmallerCoordinate)
{
    // Each case lists the exact set of painted pixels, which includes the start and excludes the
    // end.
    struct TCase {
        const char* name;
        POINT from;
        POINT to;
        std::set<std::pair<int, int>> pixels;
    };
    // Worked tie: from (0,0) to (4,1) the ideal y at x = 2 is 0.5, and the tie goes to the smaller
    // y, so (2,0) is painted. At x = 3 the ideal y is 0.75, so (3,1) is painted. Drawn backwards,
    // the tie at x = 2 still picks y = 0. For the slope 2/3 case, x = 1 gives 1.33 and x = 2 gives
    // 0.67, so both round to row 1.
    const TCase cases[] = {
        {"shallow right down, tie at the middle", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {"shallow left up, same tie", {4, 1}, {0, 0}, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
        {"steep down right", {0, 0}, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {"steep up left", {1, 4}, {0, 0}, {{1, 4}, {1, 3}, {0, 2}, {0, 1}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"anti-diagonal", {3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}}},
        {"slope 1/3", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {"slope -1/3 leftwards", {6, 2}, {0, 0}, {{6, 2}, {5, 2}, {4, 1}, {3, 1}, {2, 1}, {1, 0}}},
        {"slope 2/3 up", {0, 2}, {3, 0}, {{0, 2}, {1, 1}, {2, 1}}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        // A fresh canvas for each case keeps pixels of one case out of the next one's set.
        TTestCanvas c(8, 8);
        MoveToEx(c.dc, t.from.x, t.from.y, nullptr);
        LineTo(c.dc, t.to.x, t.to.y);
        EXPECT_EQ(Painted(c), t.pixels);
    }
}

TEST(LineTo, CoversTheSamePixelsInBothDirections)
{
    // Every line from the centre of a 15 x 15 grid to its border, drawn both
    // ways: apart from the excluded end they cover the same pixels.
    for (int ex = 0; ex < 15; ++ex)
        for (int ey = 0; ey < 15; ++ey) {
            // Only endpoints on the border are kept: 15 * 15 - 13 * 13 = 56 lines, each drawn from
            // the centre (7,7) and back.
            if (ex != 0 && ex != 14 && ey != 0 && ey != 14)
                continue;
            TTestCanvas forward(15, 15);
            TTestCanvas backward(15, 15);
            MoveToEx(forward.dc, 7, 7, nullptr);
            LineTo(forward.dc, ex, ey);
            // Each direction leaves out its own end pixel. Adding that pixel back with SetPixel
            // lets both sets be compared whole.
            SetPixel(forward.dc, ex, ey, kBlack);
            MoveToEx(backward.dc, ex, ey, nullptr);
            LineTo(backward.dc, 7, 7);
            SetPixel(backward.dc, 7, 7, kBlack);
            ASSERT_EQ(Painted(forward), Painted(backward)) << "to " << ex << "," << ey;
            // A line covers one pixel per step along its longer axis. For example, to (0,3) that
            // is max(7, 4) + 1 = 8 pixels.
            ASSERT_EQ(Painted(forward).size(),
                      static_cast<std::size_t>(std::max(std::abs(ex - 7), std::abs(ey - 7)) + 1));
        }
}

TEST(Pen, CosmeticDashLengths)
{
    struct TCase {
        const char* name;
        int style;
        std::string row;
    };
    // 16 pixels of a 17-pixel line (the end is excluded).
    const TCase cases[] = {
        {"solid", PS_SOLID, "################"},
        {"dash 18 on 6 off", PS_DASH, "################"},
        {"dot 3 on 3 off", PS_DOT, "###...###...###."},
        {"dash-dot 9/6/3/6", PS_DASHDOT, "#########......#"},
        {"dash-dot-dot 9/3/3/3/3/3", PS_DASHDOTDOT, "#########...###."},
        {"null", PS_NULL, "................"},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TTestCanvas c(16, 1);
        TSelected pen(c.dc, CreatePen(t.style, 1, kBlack));
        // In transparent mode the gaps keep the white canvas instead of taking the background
        // colour.
        SetBkMode(c.dc, TRANSPARENT);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 16, 0);
        EXPECT_EQ(c.Picture()[0], t.row);
    }
}

TEST(Pen, GapsTakeTheBackgroundColourOnlyWhenOpaque)
{
    TTestCanvas c(12, 2);
    // A width of 0 gives a cosmetic one-pixel pen. Row 0 is drawn with opaque gaps in red, and row
    // 1 with the same pen in transparent mode.
    TSelected pen(c.dc, CreatePen(PS_DOT, 0, kBlack));
    SetBkColor(c.dc, kRed);
    SetBkMode(c.dc, OPAQUE);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 12, 0);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 12, 1);
    EXPECT_EQ(c.Picture(), (TPicture{"###rrr###rrr", "###...###..."}));
}

TEST(Pen, DashPatternContinuesAcrossPolylineSegments)
{
    // The dot pattern does not restart at the corner. The first segment uses indexes 0-3: pixels
    // 0-2 on, (4,0) off. The second segment continues at index 4, so (4,0) and (4,1) stay off.
    // (4,2) to (4,4) are on as indexes 6-8, (4,5) and (4,6) are off, and (4,7) is the excluded
    // end.
    TTestCanvas c(8, 8);
    TSelected pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    SetBkMode(c.dc, TRANSPARENT);
    const POINT pts[] = {{0, 0}, {4, 0}, {4, 7}};
    Polyline(c.dc, pts, 3);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "###.....",
                               "........",
                               "....#...",
                               "....#...",
                               "....#...",
                               "........",
                               "........",
                               "........",
                           }));
}

// A styled outline runs clockwise from the top-left corner; rectangles one
// pixel wide or high (or both) paint the pixels a solid pen would, dashed.
TEST(Pen, StyledDegenerateRectanglesDrawTheirPixels)
{
    struct TCase {
        const char* name;
        int style;
        int bkMode;
        RECT r;
        TPicture expected;
    };
    // Worked 5 x 3 dotted case: the outline runs along top row 1, left to right, with pixels x =
    // 1-3 on and 4-5 off. Then (5,2) is index 5 and off. The bottom row runs right to left with x
    // = 5, 4, 3 on as indexes 6-8, and x = 2, 1 off. Last, (1,2) is index 11 and off.
    const TCase cases[] = {
        {"dotted 1 x 1", PS_DOT, TRANSPARENT, {1, 1, 2, 2}, {"........", ".#......", "........", "........"}},
        {"dashed 1 x 1", PS_DASH, TRANSPARENT, {1, 1, 2, 2}, {"........", ".#......", "........", "........"}},
        {"dash-dot 1 x 1", PS_DASHDOT, OPAQUE, {6, 3, 7, 4}, {"........", "........", "........", "......#."}},
        {"solid 1 x 1", PS_SOLID, TRANSPARENT, {1, 1, 2, 2}, {"........", ".#......", "........", "........"}},
        {"dotted 1 high", PS_DOT, TRANSPARENT, {0, 2, 8, 3}, {"........", "........", "###...##", "........"}},
        {"dotted 1 high, opaque", PS_DOT, OPAQUE, {0, 2, 8, 3}, {"........", "........", "###rrr##", "........"}},
        {"dotted 1 wide", PS_DOT, OPAQUE, {3, 0, 4, 4}, {"...#....", "...#....", "...#....", "...r...."}},
        {"dotted 5 x 3", PS_DOT, TRANSPARENT, {1, 1, 6, 4}, {"........", ".###....", "........", "...###.."}},
    };
    // Every case runs twice, once on a canvas built with 32 and once with 24 as its third
    // argument, as the trace reports, and must give the same picture both times.
    for (const int bpp : {32, 24})
        for (const TCase& k : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << k.name);
            TTestCanvas c(8, 4, bpp);
            TSelected pen(c.dc, CreatePen(k.style, 1, kBlack));
            // A null brush leaves only the styled outline, so each picture shows pen pixels and,
            // in opaque mode, red gaps.
            SelectObject(c.dc, GetStockObject(NULL_BRUSH));
            SetBkMode(c.dc, k.bkMode);
            SetBkColor(c.dc, kRed);
            Rectangle(c.dc, k.r.left, k.r.top, k.r.right, k.r.bottom);
            EXPECT_EQ(c.Picture(), k.expected);
        }
}

TEST(Pen, AlternateSetsEveryOtherPixel)
{
    TTestCanvas c(9, 1);
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    // With PS_ALTERNATE, every other pixel is on, starting with the first. The 9-wide line from 0
    // to 9 paints pixels 0, 2, 4, 6 and 8.
    TSelected pen(c.dc, ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr));
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 9, 0);
    EXPECT_EQ(c.Picture()[0], "#.#.#.#.#");
}

TEST(Pen, UserStyleSmallDotsEverySpacePlusOnePixels)
{
    // Space 3 gives the entries {0, 4}: a one-pixel dot every four pixels.
    TTestCanvas c(14, 1);
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    const DWORD entries[] = {0, 4};
    TSelected pen(c.dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &lb, 2, entries));
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 0, nullptr);
    // The end at 14 lies just past the 14-wide canvas, so pixels 0 to 13 show, with dots at 0, 4,
    // 8 and 12.
    LineTo(c.dc, 14, 0);
    EXPECT_EQ(c.Picture()[0], "#...#...#...#.");
}

TEST(Pen, WideLineCapsFlatAndSquare)
{
    struct TCase {
        const char* name;
        DWORD cap;
        TPicture picture;
    };
    // A 3-wide pen centred on row 2 covers rows 1 to 3. The flat cap covers columns 2 to 7, and
    // the square cap reaches columns 1 to 9.
    const TCase cases[] = {
        {"flat", PS_ENDCAP_FLAT, {"..........", "..######..", "..######..", "..######..", ".........."}},
        {"square", PS_ENDCAP_SQUARE, {"..........", ".#########", ".#########", ".#########", ".........."}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TTestCanvas c(10, 5);
        LOGBRUSH lb{BS_SOLID, kBlack, 0};
        TSelected pen(c.dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | t.cap | PS_JOIN_MITER, 3, &lb, 0, nullptr));
        MoveToEx(c.dc, 2, 2, nullptr);
        LineTo(c.dc, 8, 2);
        EXPECT_EQ(c.Picture(), t.picture);
    }
}

TEST(Pen, EvenWidthLeansToTheTopLeft)
{
    TTestCanvas c(6, 5);
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    TSelected pen(c.dc, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 2, &lb, 0, nullptr));
    MoveToEx(c.dc, 1, 2, nullptr);
    LineTo(c.dc, 5, 2);
    // A width of 2 centred on row 2 covers rows 1 and 2. The extra row goes above the line, not
    // below.
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".####.", ".####.", "......", "......"}));
}

TEST(Pen, ZeroLengthWideStrokePaintsADotOfThePenWidth)
{
    TTestCanvas c(9, 9);
    TSelected pen(c.dc, CreatePen(PS_SOLID, 5, kBlack));
    MoveToEx(c.dc, 4, 4, nullptr);
    LineTo(c.dc, 4, 4);
    // A 5-wide stroke reaches two pixels each way from (4,4), so every painted pixel must lie in
    // columns and rows 2 to 6.
    const auto painted = Painted(c);
    EXPECT_TRUE(painted.count({4, 4}) == 1);
    EXPECT_TRUE(painted.count({2, 4}) == 1 && painted.count({6, 4}) == 1 && painted.count({4, 2}) == 1 &&
                painted.count({4, 6}) == 1);
    for (const auto& [x, y] : painted)
        EXPECT_TRUE(x >= 2 && x <= 6 && y >= 2 && y <= 6);
    // Round: the corners of the 5 x 5 square stay clear.
    EXPECT_EQ(painted.count({2, 2}), 0U);
}

TEST(Pen, InsideFrameKeepsAWideOutlineInsideTheBox)
{
    TTestCanvas c(10, 9);
    TSelected pen(c.dc, CreatePen(PS_INSIDEFRAME, 2, kBlack));
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    // The box spans columns 1 to 8 and rows 1 to 7. PS_INSIDEFRAME keeps the 2-pixel outline
    // within it, leaving the red fill at columns 3 to 6 and rows 3 to 5.
    Rectangle(c.dc, 1, 1, 9, 8);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "..........",
                               ".########.",
                               ".########.",
                               ".##rrrr##.",
                               ".##rrrr##.",
                               ".##rrrr##.",
                               ".########.",
                               ".########.",
                               "..........",
                           }));
}

TEST(Ellipse, SmallSizesWithPenAndBrush)
{
    struct TCase {
        const char* name;
        RECT box;
        TPicture picture;
    };
    const TCase cases[] = {
        {"5 x 5", {0, 0, 5, 5}, {".###.", "#rrr#", "#rrr#", "#rrr#", ".###."}},
        {"4 x 4", {0, 0, 4, 4}, {".##.", "#rr#", "#rr#", ".##."}},
        {"3 x 3", {0, 0, 3, 3}, {"###", "#r#", "###"}},
        {"2 x 2", {0, 0, 2, 2}, {"##", "##"}},
        {"5 x 3", {0, 0, 5, 3}, {".###.", "#rrr#", ".###."}},
        {"8 x 6", {0, 0, 8, 6}, {"..####..", ".#rrrr#.", "#rrrrrr#", "#rrrrrr#", ".#rrrr#.", "..####.."}},
    };
    // Each canvas is exactly the box size, so every pixel of the picture is checked, including the
    // corners left white.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        // Width and height equal right and bottom only because every box starts at (0,0).
        const int w = t.box.right;
        const int h = t.box.bottom;
        TTestCanvas c(w, h);
        TSelected brush(c.dc, CreateSolidBrush(kRed));
        Ellipse(c.dc, t.box.left, t.box.top, t.box.right, t.box.bottom);
        EXPECT_EQ(c.Picture(), t.picture);
    }
}

TEST(Ellipse, IsSymmetricAndOnePixelSmallerWithNullPen)
{
    // 196 box sizes, from 1 x 1 to 14 x 14, each placed at (1,1) on a 16 x 16 canvas.
    for (int w = 1; w <= 14; ++w)
        for (int h = 1; h <= 14; ++h) {
            TTestCanvas withPen(16, 16);
            TTestCanvas noPen(16, 16);
            SelectObject(withPen.dc, GetStockObject(BLACK_BRUSH));
            SelectObject(noPen.dc, GetStockObject(BLACK_BRUSH));
            SelectObject(noPen.dc, GetStockObject(NULL_PEN));
            Ellipse(withPen.dc, 1, 1, 1 + w, 1 + h);
            // Filled without a pen, the box must be one pixel larger each way to cover the same
            // pixels as the outlined ellipse. This matches the Rectangle rule for the null pen.
            Ellipse(noPen.dc, 1, 1, 2 + w, 2 + h);
            const auto a = Painted(withPen);
            ASSERT_EQ(a, Painted(noPen)) << w << " x " << h;
            for (const auto& [x, y] : a) {
                // Pixels of the box run from 1 to w. The mirror of x is therefore 1 + w - x, so 1
                // maps to w. The same holds for rows with h.
                ASSERT_TRUE(a.count({2 + w - x - 1 + 0, y}) == 1) << "mirror x " << w << "x" << h;
                ASSERT_TRUE(a.count({x, 2 + h - y - 1}) == 1) << "mirror y " << w << "x" << h;
                ASSERT_TRUE(x >= 1 && x < 1 + w && y >= 1 && y < 1 + h);
            }
        }
}

TEST(RoundRect, CornersAreQuarterEllipses)
{
    TTestCanvas c(8, 6);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    // A 4 x 4 corner ellipse cuts only the single corner pixel at each corner of this 8 x 6 box.
    RoundRect(c.dc, 0, 0, 8, 6, 4, 4);
    EXPECT_EQ(c.Picture(), (TPicture{
                               ".######.",
                               "#rrrrrr#",
                               "#rrrrrr#",
                               "#rrrrrr#",
                               "#rrrrrr#",
                               ".######.",
                           }));
}

TEST(Pie, QuarterSweepStaysInItsQuadrant)
{
    TTestCanvas c(11, 11);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    // From the radial pointing right to the one pointing up: the upper right.
    Pie(c.dc, 0, 0, 11, 11, 11, 5, 5, 0);
    EXPECT_EQ(c.Picture(), (TPicture{
                               ".....###...",
                               ".....#rr#..",
                               ".....#rrr#.",
                               ".....#rrrr#",
                               ".....#rrrr#",
                               ".....######",
                               "...........",
                               "...........",
                               "...........",
                               "...........",
                               "...........",
                           }));
}

TEST(Ellipse, ShapesThatDegenerateToTheEllipseMatchItExactly)
{
    struct TCase {
        const char* name;
        // The cases are captureless lambdas, so they convert to a plain function pointer.
        void (*draw)(HDC);
    };
    const TCase cases[] = {
        {"round rectangle with full corners", [](HDC dc) { RoundRect(dc, 1, 1, 11, 10, 10, 9); }},
        {"pie with equal radials", [](HDC dc) { Pie(dc, 1, 1, 11, 10, 11, 5, 11, 5); }},
        {"chord with equal radials", [](HDC dc) { Chord(dc, 1, 1, 11, 10, 3, 0, 3, 0); }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TTestCanvas a(12, 12);
        TTestCanvas b(12, 12);
        SelectObject(a.dc, GetStockObject(GRAY_BRUSH));
        SelectObject(b.dc, GetStockObject(GRAY_BRUSH));
        t.draw(a.dc);
        Ellipse(b.dc, 1, 1, 11, 10);
        // The whole raw buffers are compared, not just which pixels are painted, so the grey brush
        // pixels must match too.
        EXPECT_EQ(a.Raw(), b.Raw());
    }
}

TEST(Pie, ClockwiseDirectionTakesTheOtherSide)
{
    TTestCanvas ccw(11, 11);
    TTestCanvas cw(11, 11);
    SelectObject(ccw.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(cw.dc, GetStockObject(BLACK_BRUSH));
    // Only the cw canvas changes the direction, so ccw draws the same call in the default
    // counter-clockwise direction.
    SetArcDirection(cw.dc, AD_CLOCKWISE);
    Pie(ccw.dc, 0, 0, 11, 11, 11, 5, 5, 0);
    Pie(cw.dc, 0, 0, 11, 11, 11, 5, 5, 0);
    // The clockwise pie covers three quadrants: all of the lower half.
    const auto a = Painted(ccw);
    const auto b = Painted(cw);
    // (2,8) is lower left: it lies outside the upper-right quarter and inside the three-quarter
    // pie. (8,2) is upper right, the one quadrant the clockwise pie leaves out.
    EXPECT_EQ(a.count({2, 8}), 0U);
    EXPECT_EQ(b.count({2, 8}), 1U);
    EXPECT_EQ(b.count({8, 2}), 0U);
}

TEST(Chord, HalfEllipseBelowItsChord)
{
    TTestCanvas c(9, 9);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    // Counter-clockwise from the left radial to the right one: the lower half.
    Chord(c.dc, 0, 0, 9, 9, 0, 4, 9, 4);
    EXPECT_EQ(c.Picture(), (TPicture{
                               ".........",
                               ".........",
                               ".........",
                               ".........",
                               "#########",
                               "#rrrrrrr#",
                               "#rrrrrrr#",
                               ".#rrrrr#.",
                               "..#####..",
                           }));
}

TEST(Arc, DrawsTheOutlineInTheSweepOnly)
{
    TTestCanvas arc(9, 9);
    TTestCanvas ellipse(9, 9);
    // The sweep runs from the right radial counter-clockwise to the left radial.
    Arc(arc.dc, 0, 0, 9, 9, 9, 4, 0, 4);  // the upper half
    SelectObject(ellipse.dc, GetStockObject(NULL_BRUSH));
    Ellipse(ellipse.dc, 0, 0, 9, 9);
    const auto a = Painted(arc);
    const auto e = Painted(ellipse);
    // The arc may add no pixel the outlined ellipse lacks. Above row 4 it must have all of them,
    // and below none. Row 4 holds both radials, so it is left unchecked.
    for (const auto& p : a)
        EXPECT_EQ(e.count(p), 1U);
    for (const auto& [x, y] : e) {
        if (y < 4) {
            EXPECT_EQ(a.count({x, y}), 1U) << x << "," << y;
        } else if (y > 4) {
            EXPECT_EQ(a.count({x, y}), 0U) << x << "," << y;
        }
    }
}

TEST(ArcTo, LinesToTheStartAndLeavesThePositionAtTheEnd)
{
    TTestCanvas c(12, 12);
    MoveToEx(c.dc, 0, 11, nullptr);
    // ArcTo first draws a line from (0,11) to the arc's start, then the arc itself. The current
    // position ends at the arc's end on the ellipse: the end radial points up from the centre and
    // meets the top row at (6,1).
    ArcTo(c.dc, 1, 1, 11, 11, 11, 6, 6, 0);
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p, (POINT{6, 1}));
    EXPECT_EQ(c.At(0, 11), kBlack);
    // The arc starts at the pixel on the start radial inside the sweep.
    EXPECT_EQ(c.At(10, 5), kBlack);
    // (10,6) lies on the start radial's row but is not painted; the sweep begins one row above it.
    EXPECT_EQ(c.At(10, 6), kWhite);
}

TEST(Polygon, FillsPixelCentresThenOutlines)
{
    TTestCanvas c(8, 7);
    TSelected brush(c.dc, CreateSolidBrush(kRed));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // With the null pen, the square with corners (1,1) and (5,4) fills columns 1 to 4 and rows 1
    // to 3. Pixel centres on the right and bottom edges count as outside.
    Polygon(c.dc, square, 4);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".rrrr...",
                               ".rrrr...",
                               ".rrrr...",
                               "........",
                               "........",
                               "........",
                           }));
    // With a pen the closed outline is drawn through the vertices as well.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    // The outline then adds column 5 and row 4, giving the same picture as Rectangle(1, 1, 6, 5).
    Polygon(c.dc, square, 4);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "........",
                               ".#####..",
                               ".#rrr#..",
                               ".#rrr#..",
                               ".#####..",
                               "........",
                               "........",
                           }));
}

TEST(Polygon, TriangleSamplesEachPixelAtItsOwnCoordinates)
{
    // The pixel (x, y) is inside when the point (x, y) is: the slanted
    // (right-hand) edge x = 8 - y keeps the pixels left of it on each row.
    TTestCanvas c(8, 8);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    const POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
    Polygon(c.dc, tri, 3);
    // Row y keeps 8 - y pixels, from 8 at the top down to 1.
    EXPECT_EQ(c.Picture(), (TPicture{
                               "########",
                               "#######.",
                               "######..",
                               "#####...",
                               "####....",
                               "###.....",
                               "##......",
                               "#.......",
                           }));
}

TEST(Polygon, SmallTrianglesWithTheirOutlineAreSolidWhicheverWayTheyPoint)
{
    // The arrows of buttons and scroll bars: a red interior under a black
    // outline, with no pixel left out inside, mirror images of each other.
    struct TCase {
        const char* name;
        int width;
        int height;
        std::vector<POINT> points;
        TPicture picture;
    };
    const TCase cases[] = {
        {"down",
         9,
         6,
         {{1, 1}, {4, 4}, {7, 1}},
         {".........", ".#######.", "..#rrr#..", "...#r#...", "....#....", "........."}},
        {"up",
         9,
         6,
         {{1, 4}, {4, 1}, {7, 4}},
         {".........", "....#....", "...#r#...", "..#rrr#..", ".#######.", "........."}},
        {"right",
         6,
         9,
         {{1, 1}, {4, 4}, {1, 7}},
         {"......", ".#....", ".##...", ".#r#..", ".#rr#.", ".#r#..", ".##...", ".#....", "......"}},
        {"left",
         6,
         9,
         {{4, 1}, {1, 4}, {4, 7}},
         {"......", "....#.", "...##.", "..#r#.", ".#rr#.", "..#r#.", "...##.", "....#.", "......"}},
    };
    // The red must fill every pixel inside the outline, so a gap between fill and outline would
    // show as a '.' inside an arrow.
    for (const TCase& k : cases) {
        TTestCanvas c(k.width, k.height);
        TSelected brush(c.dc, CreateSolidBrush(kRed));
        Polygon(c.dc, k.points.data(), static_cast<int>(k.points.size()));
        EXPECT_EQ(c.Picture(), k.picture) << k.name;
    }
}

TEST(Polygon, InteriorsMatchAPointInPolygonTestAtEachPixel)
{
    // Random small polygons under both fill modes against the rule itself:
    // crossings counted where an edge's half-open row span holds y and the
    // point lies on or right of the crossing (exact integer comparison).
    auto inside = [](const std::vector<POINT>& p, int x, int y, int mode) {
        // winding sums +1 for each edge going down and -1 for each going up, among the edges
        // crossed. crossings counts them all.
        int winding = 0;
        int crossings = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const POINT a = p[i];
            const POINT b = p[(i + 1) % p.size()];
            // Horizontal edges are skipped. The row span is half-open, so a vertex shared by two
            // edges counts for only one of them.
            if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y))
                continue;
            // x >= a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)
            const long long lhs = static_cast<long long>(x - a.x) * (b.y - a.y);
            const long long rhs = static_cast<long long>(y - a.y) * (b.x - a.x);
            // The crossing test is multiplied through by (b.y - a.y), which flips the comparison
            // when the edge goes up. A point exactly on an edge counts that crossing. So a pixel
            // on a triangle's right edge has crossed both sides and is outside, while one on its
            // left edge is inside.
            if (b.y > a.y ? lhs >= rhs : lhs <= rhs) {
                winding += b.y > a.y ? 1 : -1;
                ++crossings;
            }
        }
        return mode == WINDING ? winding != 0 : crossings % 2 == 1;
    };
    unsigned seed = 7;
    // A fixed-seed linear congruential generator makes all 400 rounds repeat identically, so the
    // failing round and pixel in a message can be reproduced.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int round = 0; round < 400; ++round) {
        // Each polygon has 3 to 7 vertices, with coordinates from 1 to 14, so every shape lies
        // wholly on the 16 x 16 canvas.
        std::vector<POINT> p(static_cast<std::size_t>(3 + next(5)));
        for (POINT& q : p)
            q = POINT{next(14) + 1, next(14) + 1};
        // Even rounds use ALTERNATE and odd rounds WINDING, so the two modes are checked on 200
        // polygons each.
        const int mode = round % 2 == 0 ? ALTERNATE : WINDING;
        TTestCanvas c(16, 16);
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc, mode);
        Polygon(c.dc, p.data(), static_cast<int>(p.size()));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(c.At(x, y) == kBlack, inside(p, x, y, mode))
                    << "round " << round << " pixel " << x << "," << y;
    }
}

TEST(Polygon, AlternateAndWindingFillModes)
{
    // Two squares, the inner one inside the outer, traced the same way round.
    const POINT pts[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
    const int counts[] = {4, 4};
    TTestCanvas alternate(8, 8);
    TTestCanvas winding(8, 8);
    for (TTestCanvas* c : {&alternate, &winding}) {
        SelectObject(c->dc, GetStockObject(BLACK_BRUSH));
        SelectObject(c->dc, GetStockObject(NULL_PEN));
    }
    // ALTERNATE is the default fill mode, so only the winding canvas needs to set its mode.
    SetPolyFillMode(winding.dc, WINDING);
    PolyPolygon(alternate.dc, pts, counts, 2);
    PolyPolygon(winding.dc, pts, counts, 2);
    EXPECT_EQ(alternate.Picture(), (TPicture{
                                       "########",
                                       "########",
                                       "##....##",
                                       "##....##",
                                       "##....##",
                                       "##....##",
                                       "########",
                                       "########",
                                   }));
    // The inner square is traced the same way round as the outer one, so its pixels have winding
    // number 2. WINDING fills them, but ALTERNATE sees an even count and leaves them empty.
    EXPECT_EQ(winding.Picture(), TPicture(8, "########"));
}

TEST(Polygon, ManyPointsFillAsTheirFewCornersDo)
{
    // A 22 x 14 corner-cut rectangle traced through its corners, and the
    // same outline through a point at every pixel of its edges (more points
    // than small figures keep aside), with and without an outline.
    const std::vector<POINT> corners = {{1, 1}, {23, 1}, {23, 15}, {11, 15}, {1, 5}};
    std::vector<POINT> dense;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const POINT a = corners[i];
        const POINT b = corners[(i + 1) % corners.size()];
        // Each edge is split into one point per pixel along its longer axis. k stops before steps,
        // so the next edge supplies each corner once.
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int k = 0; k < steps; ++k)
            dense.push_back(POINT{a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
    // The edges contribute 22 + 14 + 12 + 10 + 10 = 68 points.
    ASSERT_GT(dense.size(), 32U);
    for (const int pen : {NULL_PEN, BLACK_PEN}) {
        SCOPED_TRACE(pen);
        TTestCanvas few(25, 17);
        TTestCanvas many(25, 17);
        for (TTestCanvas* c : {&few, &many}) {
            SelectObject(c->dc, GetStockObject(GRAY_BRUSH));
            SelectObject(c->dc, GetStockObject(pen));
        }
        Polygon(few.dc, corners.data(), static_cast<int>(corners.size()));
        Polygon(many.dc, dense.data(), static_cast<int>(dense.size()));
        EXPECT_EQ(many.Raw(), few.Raw());
        // (12,8) lies inside the shape, so two empty pictures cannot pass as equal.
        EXPECT_NE(few.At(12, 8), kWhite);
    }
}

TEST(Rop2, AllSixteenOperationsOnPenAndFill)
{
    // As a 32-bit pixel the destination reads B = 0x0F, G = 0xC3 and R = 0xA5.
    const std::uint32_t d = 0x00A5C30F;  // stored B, G, R of the destination
    const COLORREF pen = RGB(0x3C, 0x99, 0xF0);
    // p is the pen colour RGB(0x3C, 0x99, 0xF0) in the same stored layout, with red in the third
    // byte: 0x3C99F0.
    const std::uint32_t p = 0x003C99F0;
    // The table is indexed by the ROP2 code, R2_BLACK = 1 through R2_WHITE = 16, so entry 0 only
    // pads. The operations act on all 32 bits, so the results using ~ carry 0xFF in the top byte,
    // as R2_WHITE's 0xFFFFFFFF does.
    const std::uint32_t expected[17] = {0,     0,        ~(p | d), ~p & d, ~p, p & ~d, ~d,    p ^ d,     ~(p & d),
                                        p & d, ~(p ^ d), d,        ~p | d, p,  p | ~d, p | d, 0xFFFFFFFF};
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
        SCOPED_TRACE(rop);
        for (int viaFill = 0; viaFill < 2; ++viaFill) {
            TTestCanvas c(2, 1);
            auto* px = static_cast<std::uint32_t*>(c.bits);
            // Both pixels start as d. Only pixel 0 may change, so pixel 1 serves as an untouched
            // control.
            px[0] = d;
            px[1] = d;
            SetROP2(c.dc, rop);
            if (viaFill != 0) {
                TSelected brush(c.dc, CreateSolidBrush(pen));
                SelectObject(c.dc, GetStockObject(NULL_PEN));
                // Under the null pen rule, a 2 x 2 box covers columns and rows 0 to 0, which is
                // just pixel 0 of this 2 x 1 canvas.
                Rectangle(c.dc, 0, 0, 2, 2);
            } else {
                TSelected p1(c.dc, CreatePen(PS_SOLID, 1, pen));
                MoveToEx(c.dc, 0, 0, nullptr);
                // The end pixel (1,0) is excluded, so the line paints only pixel 0.
                LineTo(c.dc, 1, 0);
            }
            EXPECT_EQ(px[0], expected[rop]) << (viaFill != 0 ? "fill" : "pen");
            EXPECT_EQ(px[1], d);
        }
    }
}

TEST(Rop2, DrawingTwiceWithXorRestoresEveryPixel)
{
    // Each of these operations XORs a pixel with a value fixed by the pen or brush, and NOT is an
    // XOR with all ones. Their effects commute, so a scene drawn twice cancels even where shapes
    // overlap.
    for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
        SCOPED_TRACE(rop);
        TTestCanvas c(16, 16);
        c.Noise(7);
        const auto before = c.Raw();
        SetROP2(c.dc, rop);
        auto scene = [&c] {
            // The null brush is selected first, so both runs start with the same brush before the
            // later objects are chosen.
            SelectObject(c.dc, GetStockObject(NULL_BRUSH));
            Rectangle(c.dc, 1, 1, 15, 12);
            MoveToEx(c.dc, 0, 15, nullptr);
            LineTo(c.dc, 15, 3);
            {
                TSelected pen(c.dc, CreatePen(PS_DOT, 1, RGB(10, 200, 30)));
                const POINT zig[] = {{0, 0}, {5, 9}, {9, 2}, {15, 15}};
                Polyline(c.dc, zig, 4);
            }
            {
                TSelected brush(c.dc, CreateHatchBrush(HS_DIAGCROSS, RGB(200, 40, 90)));
                Ellipse(c.dc, 2, 3, 13, 14);
                Pie(c.dc, 0, 0, 16, 16, 16, 4, 2, 0);
                const POINT star[] = {{8, 0}, {11, 15}, {0, 5}, {15, 5}, {4, 15}};
                Polygon(c.dc, star, 5);
            }
            {
                TSelected pen(c.dc, CreatePen(PS_SOLID, 4, RGB(1, 2, 3)));
                MoveToEx(c.dc, 2, 14, nullptr);
                LineTo(c.dc, 13, 2);
                RoundRect(c.dc, 3, 3, 12, 12, 5, 5);
            }
        };
        scene();
        // The first run must change the buffer; otherwise the restore after the second run would
        // prove nothing.
        EXPECT_NE(c.Raw(), before);
        scene();
        EXPECT_EQ(c.Raw(), before);
    }
}

TEST(FrameRect, OnePixelFrameInsideTheRectangle)
{
    TTestCanvas c(6, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT r{1, 1, 5, 5};
    // The frame is one pixel thick and stays inside the rectangle. {1, 1, 5, 5} paints columns 1
    // to 4 and rows 1 to 4, leaving column 5 clear.
    FrameRect(c.dc, &r, red);
    DeleteObject(red);
    EXPECT_EQ(c.Picture(), (TPicture{"......", ".rrrr.", ".r..r.", ".r..r.", ".rrrr."}));
}

TEST(DrawFocusRect, DottedAndRemovedByDrawingAgain)
{
    TTestCanvas c(6, 5);
    const RECT r{0, 0, 6, 5};
    DrawFocusRect(c.dc, &r);
    // The dots fall on every other pixel, so the corner (5,0) is skipped. Drawing the same
    // rectangle again removes every dot, back to white.
    EXPECT_EQ(c.Picture(), (TPicture{"#.#.#.", ".....#", "#.....", ".....#", "#.#.#."}));
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.Picture(), TPicture(5, "......"));
}

TEST(InvertRect, InvertsEveryChannel)
{
    TTestCanvas c(3, 1, 32, RGB(0x12, 0x34, 0x56));
    const RECT r{1, 0, 2, 1};
    InvertRect(c.dc, &r);
    // Each channel becomes 255 minus its value: 0x12 becomes 0xED, 0x34 becomes 0xCB, and 0x56
    // becomes 0xA9.
    EXPECT_EQ(c.At(1, 0), RGB(0xED, 0xCB, 0xA9));
    EXPECT_EQ(c.At(0, 0), RGB(0x12, 0x34, 0x56));
}

TEST(Brush, HatchesAreEightByEightFromTheBrushOrigin)
{
    TTestCanvas c(10, 10);
    TSelected brush(c.dc, CreateHatchBrush(HS_CROSS, kBlack));
    SetBkMode(c.dc, TRANSPARENT);
    // With the origin at (2,3), the cross's vertical line (column 4 of the cell) falls at x = 2 +
    // 4 = 6. Its horizontal line (row 3) falls at y = 3 + 3 = 6. Both are visible in the picture.
    SetBrushOrgEx(c.dc, 2, 3, nullptr);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // The null pen makes 0..11 fill columns and rows 0 to 9, which is the whole 10 x 10 canvas.
    Rectangle(c.dc, 0, 0, 11, 11);
    EXPECT_EQ(c.Picture(), (TPicture{
                               "......#...",
                               "......#...",
                               "......#...",
                               "......#...",
                               "......#...",
                               "......#...",
                               "##########",
                               "......#...",
                               "......#...",
                               "......#...",
                           }));
}

// The horizontal hatch is row 3 of the 8 x 8 cell, the vertical one column 4,
// the cross both; the background shows through or takes the background colour.
TEST(Brush, HatchCellsAtBothDepthsAndBackgroundModes)
{
    struct TCase {
        int hatch;
        int bkMode;
        TPicture expected;
    };
    const TCase cases[] = {
        {HS_HORIZONTAL, TRANSPARENT, {"gggggggggg", "gggggggggg", "gggggggggg", "##########", "gggggggggg"}},
        {HS_HORIZONTAL, OPAQUE, {"rrrrrrrrrr", "rrrrrrrrrr", "rrrrrrrrrr", "##########", "rrrrrrrrrr"}},
        {HS_VERTICAL, TRANSPARENT, {"gggg#ggggg", "gggg#ggggg", "gggg#ggggg", "gggg#ggggg", "gggg#ggggg"}},
        {HS_VERTICAL, OPAQUE, {"rrrr#rrrrr", "rrrr#rrrrr", "rrrr#rrrrr", "rrrr#rrrrr", "rrrr#rrrrr"}},
        {HS_CROSS, TRANSPARENT, {"gggg#ggggg", "gggg#ggggg", "gggg#ggggg", "##########", "gggg#ggggg"}},
        {HS_CROSS, OPAQUE, {"rrrr#rrrrr", "rrrr#rrrrr", "rrrr#rrrrr", "##########", "rrrr#rrrrr"}},
    };
    for (const int bpp : {32, 24})
        for (const TCase& k : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, hatch " << k.hatch << ", mode " << k.bkMode);
            // The green canvas shows where a transparent hatch leaves pixels alone. Red marks the
            // gaps painted with the background colour in opaque mode.
            TTestCanvas c(10, 5, bpp, kGreen);
            TSelected brush(c.dc, CreateHatchBrush(k.hatch, kBlack));
            SetBkMode(c.dc, k.bkMode);
            SetBkColor(c.dc, kRed);
            SelectObject(c.dc, GetStockObject(NULL_PEN));
            // As with the null pen rule, 0..11 by 0..6 fills all 10 x 5 pixels.
            Rectangle(c.dc, 0, 0, 11, 6);
            EXPECT_EQ(c.Picture(), k.expected);
        }
}

TEST(Brush, MonochromePatternUsesTextAndBackgroundColours)
{
    // CreateBitmap rows are padded to two bytes, so each pattern row takes one byte plus a zero.
    const BYTE bits[] = {0xAA, 0x00, 0x55, 0x00};  // word-aligned rows 10101010, 01010101
    HBITMAP pattern = CreateBitmap(8, 2, 1, 1, bits);
    TTestCanvas c(8, 2);
    TSelected brush(c.dc, CreatePatternBrush(pattern));
    // The bitmap is deleted before painting, and the brush still paints its pattern.
    DeleteObject(pattern);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    PatBlt(c.dc, 0, 0, 8, 2, PATCOPY);
    // The 1 bits take the background colour (blue) and the 0 bits the text colour (red), so 0xAA
    // starts row 0 with blue.
    EXPECT_EQ(c.Picture(), (TPicture{"brbrbrbr", "rbrbrbrb"}));
}

TEST(DcBrushAndPen, PaintTheSamePixelsAsCreatedObjects)
{
    TTestCanvas a(10, 10);
    TTestCanvas b(10, 10);
    SelectObject(a.dc, GetStockObject(DC_BRUSH));
    SelectObject(a.dc, GetStockObject(DC_PEN));
    // DC_BRUSH and DC_PEN take their colours from these calls. Canvas b gets equal colours from
    // created objects, so the raw buffers must match.
    SetDCBrushColor(a.dc, RGB(1, 2, 3));
    SetDCPenColor(a.dc, RGB(4, 5, 6));
    TSelected brush(b.dc, CreateSolidBrush(RGB(1, 2, 3)));
    TSelected pen(b.dc, CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
    for (HDC dc : {a.dc, b.dc}) {
        Ellipse(dc, 1, 1, 9, 8);
        // A one-row PatBlt along row 9 checks the brush alone, with no pen involved.
        PatBlt(dc, 0, 9, 10, 1, PATCOPY);
    }
    EXPECT_EQ(a.Raw(), b.Raw());
}

TEST(Pixel, SetAndGetExactRgbAndOutsideIsInvalid)
{
    TTestCanvas c(4, 4);
    // SetPixel returns the colour it set. Both reading and writing outside the 4 x 4 canvas give
    // CLR_INVALID.
    EXPECT_EQ(SetPixel(c.dc, 1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 1, 2), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 4, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, kBlack), CLR_INVALID);
    // Only the low 24 bits of a colour reach the pixels.
    SetPixel(c.dc, 0, 0, 0x1FFFFFFF);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), 0xFFFFFFU);
}

TEST(DrawFrameControl, CheckBoxIsThirteenPixelsCentred)
{
    TTestCanvas c(15, 15, 32, kRed);
    RECT r{0, 0, 15, 15};
    // The 13-pixel box sits with one pixel of margin in the 15 x 15 rectangle, so (0,0) and
    // (14,14) keep the red canvas. The frame layers run shadow at (1,1), dark shadow at (2,2),
    // then the window colour at (3,3).
    DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(14, 14), kRed);
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(c.At(13, 13), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.At(2, 2), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(3, 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(c.At(10, 4), GetSysColor(COLOR_WINDOWTEXT));  // the check mark
    TTestCanvas unchecked(15, 15, 32, kRed);
    DrawFrameControl(unchecked.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK);
    // Without DFCS_CHECKED, the pixel where the mark was shows the window colour.
    EXPECT_EQ(unchecked.At(10, 4), GetSysColor(COLOR_WINDOW));
}

TEST(DrawFrameControl, RadioButtonIsARoundBoxWithADotWhenChecked)
{
    TTestCanvas c(15, 15, 32, kRed);
    RECT r{0, 0, 15, 15};
    DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    EXPECT_EQ(c.At(0, 0), kRed);  // outside the circle
    EXPECT_EQ(c.At(7, 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(c.At(7, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.At(7, 13), kRed);
    EXPECT_EQ(c.At(4, 7), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(c.At(7, 7), GetSysColor(COLOR_WINDOWTEXT));  // the dot
    TTestCanvas pushed(15, 15, 32, kRed);
    DrawFrameControl(pushed.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_PUSHED);
    // When pushed, the inside takes the button face colour, so (7,7) shows no dot.
    EXPECT_EQ(pushed.At(7, 7), GetSysColor(COLOR_BTNFACE));
}

TEST(DrawFrameControl, FarAwayRectanglesAreHandledWithoutOverflow)
{
    TTestCanvas c(8, 8);
    // The box lies far from the canvas near the largest int values. The call must still succeed.
    RECT far{2147483000, -2147483000, 2147483647, 2147483600};
    EXPECT_TRUE(DrawFrameControl(c.dc, &far, DFC_BUTTON, DFCS_BUTTONCHECK));
    // A push button over everything: its face shows, its frame does not.
    RECT huge{-2147483647, -2147483647, 2147483647, 2147483647};
    EXPECT_TRUE(DrawFrameControl(c.dc, &huge, DFC_BUTTON, DFCS_BUTTONPUSH));
    for (const POINT p : {POINT{0, 0}, POINT{7, 7}, POINT{3, 4}})
        EXPECT_EQ(c.At(p.x, p.y), GetSysColor(COLOR_BTNFACE));
}

TEST(Primitives, ADashedWidePenFarBeyondTheBufferDrawsOnlyTheDashesThatShow)
{
    // Dashes of 6 on, 2 off: 800 000 000 is a whole number of periods, so
    // the visible part matches a line that starts at 0.
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    const DWORD style = PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT;
    TTestCanvas c(32, 8);
    TSelected pen(c.dc, ExtCreatePen(style, 2, &lb, 0, nullptr));
    // Both ends lie 800 000 000 pixels away, so the pattern phase at x = 0 must come from walking
    // the whole distance without overflow.
    MoveToEx(c.dc, -800000000, 4, nullptr);
    LineTo(c.dc, 800000000, 4);
    TTestCanvas reference(32, 8);
    TSelected referencePen(reference.dc, ExtCreatePen(style, 2, &lb, 0, nullptr));
    MoveToEx(reference.dc, 0, 4, nullptr);
    LineTo(reference.dc, 48, 4);
    EXPECT_EQ(c.Picture(), reference.Picture());
    // A 2-wide pen on row 4 covers rows 3 and 4. (2,4) lies in the first dash, columns 0 to 5, and
    // (6,4) lies in the gap at columns 6 to 7.
    EXPECT_EQ(c.At(2, 4), kBlack);
    EXPECT_EQ(c.At(6, 4), kWhite);
}

TEST(Primitives, AStyledOutlineFarWiderThanTheBufferOrdersOnlyWhatShows)
{
    TTestCanvas c(16, 8);
    TSelected pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // A ring of billions of pixels, of which one row of 16 can show.
    RoundRect(c.dc, -1000000000, 4, 1000000000, 60000, 10, 10);
    int black = 0;
    for (int x = 0; x < 16; ++x)
        black += c.At(x, 4) == kBlack ? 1 : 0;
    // A dotted pen of 3 on, 3 off puts roughly half of the 16 row pixels on. The bounds allow for
    // any phase the far start leaves.
    EXPECT_GT(black, 4);
    EXPECT_LT(black, 12);  // dotted
    // (3,5) is just inside the ring, and the null brush leaves it white.
    EXPECT_EQ(c.At(3, 5), kWhite);
}

TEST(Primitives, AFilledPieWithAStyledOutlineFillsOnlyWhatShows)
{
    // The dotted outline is walked whole for its pattern; the interior of a
    // 60 000-pixel pie is tested only where the buffer is. A small buffer
    // shows the same pixels as the corner of a larger one.
    auto draw = [](TTestCanvas& c) {
        TSelected pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
        TSelected brush(c.dc, CreateSolidBrush(RGB(0, 0, 255)));
        // The quarter where x > |y|: its dotted radial runs along the diagonal.
        Pie(c.dc, -30000, -30000, 30000, 30000, 30000, 30000, 30000, -30000);
    };
    TTestCanvas small(24, 16);
    TTestCanvas large(96, 64);
    draw(small);
    draw(large);
    // The small canvas must match the large one pixel for pixel. So clipping to a smaller buffer
    // may not shift the dot phase or the fill.
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            ASSERT_EQ(small.At(x, y), large.At(x, y)) << x << "," << y;
    EXPECT_EQ(small.At(20, 3), RGB(0, 0, 255));
    EXPECT_EQ(small.At(3, 12), kWhite);
    int dots = 0;
    // (i, i) runs along the lower radial y = x. Dotted, it holds some but not all of its 16
    // pixels.
    for (int i = 0; i < small.height; ++i)
        dots += small.At(i, i) == kBlack ? 1 : 0;
    EXPECT_GT(dots, 3);
    EXPECT_LT(dots, 14);
}

TEST(Primitives, FarAwayCoordinatesAreClippedWithoutOverflow)
{
    TTestCanvas c(8, 8);
    TTestCanvas reference(8, 8);
    // A line through the buffer with both ends far outside draws the pixels
    // the same line has inside.
    MoveToEx(c.dc, -2000000000, 3, nullptr);
    LineTo(c.dc, 2000000000, 3);
    MoveToEx(reference.dc, 0, 3, nullptr);
    LineTo(reference.dc, 8, 3);
    // The horizontal line is checked against one drawn from 0 to 8. The later calls are checked
    // only for a black (4,4), since the black brush covers it.
    EXPECT_EQ(c.Picture(), reference.Picture());
    MoveToEx(c.dc, -2000000000, -2000000000, nullptr);
    LineTo(c.dc, 2000000000, 2000000001);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000);
    const POINT huge[] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    Polygon(c.dc, huge, 3);
    // The corner width INT32_MAX together with the extreme box checks that large corner sizes stay
    // in range too.
    RoundRect(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 5);
    Pie(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 5, 5);
    EXPECT_EQ(c.At(4, 4), kBlack);
}

namespace {

// A packed DIB: header, two-colour table, bits, for 1-bit patterns 8 wide.
struct TPackedMonoDib {
    // Builds in block a packed DIB, exactly 8 pixels wide: header, two-entry colour table, then
    // one row per byte of rows. Bit 0 uses zero and bit 1 uses one.
    TPackedMonoDib(int height, const BYTE* rows, COLORREF zero, COLORREF one)
    {
        BITMAPINFOHEADER h;
        h.biWidth = 8;
        // A negative height makes the rows run top-down, so rows[0] is the top row.
        h.biHeight = -height;
        h.biBitCount = 1;
        h.biClrUsed = 2;
        // RGBQUAD stores blue, green, red, then a reserved byte, hence the GetBValue-first order.
        const RGBQUAD table[2] = {{GetBValue(zero), GetGValue(zero), GetRValue(zero), 0},
                                  {GetBValue(one), GetGValue(one), GetRValue(one), 0}};
        // DIB rows are padded to four bytes. One byte holds the 8 pixels, and the other three stay
        // zero from resize.
        block.resize(sizeof h + sizeof table + 4 * static_cast<std::size_t>(height));
        std::memcpy(block.data(), &h, sizeof h);
        std::memcpy(block.data() + sizeof h, table, sizeof table);
        for (int y = 0; y < height; ++y)
            block[sizeof h + sizeof table + 4 * static_cast<std::size_t>(y)] = rows[y];
    }
    std::vector<BYTE> block;
};

}  // namespace

// A 1-bit DIB pattern keeps its colour table; a 1-bit bitmap's pattern takes
// the text and background colours.
TEST(Brush, DibPatternKeepsItsColourTable)
{
    // 0xF0 is 11110000, which gives yellow then green. 0x3C is 00111100, which gives green, four
    // yellow, and green.
    const BYTE rows[2] = {0xF0, 0x3C};
    TPackedMonoDib dib(2, rows, kGreen, kYellow);
    for (const int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        TTestCanvas c(8, 2, bpp);
        SetTextColor(c.dc, kRed);
        // The text and background colours are set to red and blue only to show that a DIB pattern
        // ignores them.
        SetBkColor(c.dc, kBlue);
        {
            TSelected brush(c.dc, CreateDIBPatternBrushPt(dib.block.data(), DIB_RGB_COLORS));
            PatBlt(c.dc, 0, 0, 8, 2, PATCOPY);
            EXPECT_EQ(c.Picture(), (TPicture{"yyyygggg", "ggyyyygg"}));
        }
        const LOGBRUSH lb{BS_DIBPATTERNPT, DIB_RGB_COLORS, reinterpret_cast<std::uintptr_t>(dib.block.data())};
        TSelected brush(c.dc, CreateBrushIndirect(&lb));
        // An origin of (1,0) shifts the pattern right by one pixel, so pixel x takes pattern
        // column x - 1, wrapping at 8.
        SetBrushOrgEx(c.dc, 1, 0, nullptr);
        PatBlt(c.dc, 0, 0, 8, 2, PATCOPY);
        EXPECT_EQ(c.Picture(), (TPicture{"gyyyyggg", "gggyyyyg"}));
    }
    // Creation from a null pointer fails and returns a null brush.
    EXPECT_EQ(CreateDIBPatternBrushPt(nullptr, DIB_RGB_COLORS), nullptr);
}

// A geometric pen with a hatch or pattern brush paints the pixels the solid
// pen would, each in the brush's colour there, from the brush origin; with a
// null brush it paints nothing.
TEST(Pen, GeometricPensFillTheirStrokeWithTheirBrush)
{
    const BYTE rows[2] = {0xAA, 0x55};
    TPackedMonoDib dib(2, rows, kRed, kBlue);
    // The legend maps the four colours in play, so the pictures read '.', '#', 'r' and 'b'.
    const std::map<COLORREF, char> legend{{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kBlue, 'b'}};
    struct TCase {
        const char* name;
        LOGBRUSH brush;
        TPicture expected;
    };
    const auto dibHandle = reinterpret_cast<std::uintptr_t>(dib.block.data());
    const TCase cases[] = {
        {"null brush", {BS_NULL, kBlack, 0}, TPicture(6, "........")},
        {"DIB pattern",
         {BS_DIBPATTERNPT, DIB_RGB_COLORS, dibHandle},
         {"........", "........", ".brbrbr.", ".rbrbrb.", ".brbrbr.", "........"}},
        {"DIB pattern by handle",
         {BS_DIBPATTERN, DIB_RGB_COLORS, dibHandle},
         {"........", "........", ".brbrbr.", ".rbrbrb.", ".brbrbr.", "........"}},
        {"hatch",
         {BS_HATCHED, kBlack, HS_VERTICAL},
         {"........", "........", ".....#..", ".....#..", ".....#..", "........"}},
    };
    for (const int bpp : {32, 24})
        for (const TCase& k : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << k.name);
            TTestCanvas c(8, 6, bpp);
            // A 3-wide flat pen from (1,3) to (7,3) covers columns 1 to 6 and rows 2 to 4. Each
            // pixel there takes the brush colour at that spot.
            TSelected pen(c.dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, &k.brush, 0, nullptr));
            // With the origin at (1,0), pixel (1,2) takes pattern row 0, column 0. That is a 1 bit
            // of 0xAA, so it is blue. The vertical hatch's column 4 lands at x = 5.
            SetBrushOrgEx(c.dc, 1, 0, nullptr);
            SetBkMode(c.dc, TRANSPARENT);
            MoveToEx(c.dc, 1, 3, nullptr);
            LineTo(c.dc, 7, 3);
            EXPECT_EQ(c.Picture(legend), k.expected);
        }
}

// A wide pattern pen covers what the solid pen covers, whatever the shape.
TEST(Pen, PatternPenCoversWhatTheSolidPenCovers)
{
    // Each row is padded to two bytes. Row 0 sets x = 0 and row 1 sets x = 1, so the set bits lie
    // where x + y is even.
    const BYTE bits[] = {0x80, 0, 0x40, 0};  // 2 x 2 device bitmap: 1 0 / 0 1
    HBITMAP pattern = CreateBitmap(2, 2, 1, 1, bits);
    const LOGBRUSH patterned{BS_PATTERN, 0, reinterpret_cast<std::uintptr_t>(pattern)};
    const LOGBRUSH solid{BS_SOLID, kBlack, 0};
    for (const int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        TTestCanvas a(16, 16, bpp);
        TTestCanvas b(16, 16, bpp);
        for (TTestCanvas* c : {&a, &b}) {
            // Canvas a gets the pattern brush and b the solid black one. Both draw the same shapes
            // with the same settings.
            TSelected pen(c->dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER, 4, c == &a ? &patterned : &solid,
                                              0, nullptr));
            SelectObject(c->dc, GetStockObject(NULL_BRUSH));
            SetTextColor(c->dc, kRed);
            SetBkColor(c->dc, kBlue);
            Ellipse(c->dc, 2, 2, 14, 12);
            const POINT zig[] = {{1, 14}, {8, 8}, {15, 14}};
            Polyline(c->dc, zig, 3);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Wherever the solid pen painted, the pattern pen must paint too. A set bit takes
                // the background colour (blue) where x + y is even, and the text colour (red)
                // elsewhere.
                const COLORREF expected = b.At(x, y) == kWhite ? kWhite : ((x + y) % 2 == 0 ? kBlue : kRed);
                ASSERT_EQ(a.At(x, y), expected) << x << ", " << y;
            }
    }
    // The bitmap outlives all pens made from it, which are created and released inside the loop.
    DeleteObject(pattern);
}
