// Geometry functions, pens, brushes, 3D view options and the base operations
// of the canvas interface (checked on the calls they make).
#include "chart/engine/TeCanvas.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// Compares all four edges one by one; the tests use it wherever two rectangles must be equal.
bool SameRect(const TRect& a, const TRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Change listener for pens: each call to Changed adds one to Count, so a test can see how many
// setter calls really fired the change event.
class TCounter : public TObject {
public:
    void Changed(TObject*) { ++Count; }
    int Count = 0;
};

}  // namespace

// ===== Geometry =============================================================

TEST(TeCanvasGeometry, OrientRectangleOrdersTheCorners)
{
    // A rectangle given with left past right and top past bottom comes back with each pair
    // swapped; one already in order comes back as it was.
    EXPECT_TRUE(SameRect(OrientRectangle(TRect{10, 20, 0, 5}), TRect{0, 5, 10, 20}));
    EXPECT_TRUE(SameRect(OrientRectangle(TRect{1, 2, 3, 4}), TRect{1, 2, 3, 4}));
}

TEST(TeCanvasGeometry, CullTellsTheTurnOfThreePoints)
{
    EXPECT_FALSE(TeeCull(TPoint{0, 0}, TPoint{5, 5}, TPoint{10, 10}));  // collinear
    // TeeCull is true for one turning direction of the path a, b, c and false for the other
    // direction and for collinear points: (0,10) to (0,0) to (10,0) is true, the mirrored path is
    // false.
    EXPECT_TRUE(TeeCull(TPoint{0, 10}, TPoint{0, 0}, TPoint{10, 0}));
    EXPECT_FALSE(TeeCull(TPoint{10, 0}, TPoint{0, 0}, TPoint{0, 10}));
    // Far-away points do not overflow the cross product.
    EXPECT_TRUE(TeeCull(TPoint{0, 2000000000}, TPoint{0, 0}, TPoint{2000000000, 0}));
}

TEST(TeCanvasGeometry, BoundsOfPolygons)
{
    // An empty polygon gives TeeZeroRect; otherwise the bounds are the smallest and largest x and
    // y, so (5,7), (-2,9) and (4,1) give left -2, top 1, right 5, bottom 9.
    EXPECT_TRUE(SameRect(PolygonBounds({}), TeeZeroRect));
    const TPoint p[3] = {{5, 7}, {-2, 9}, {4, 1}};
    EXPECT_TRUE(SameRect(PolygonBounds(p), TRect{-2, 1, 5, 9}));
    const TPoint one[1] = {{5, 7}};
    // Unlike PolygonBounds, these two add one to right and bottom: the single point (5,7) gives
    // (5,7,6,8), and the triangle with largest x 3 and largest y 9 gives right 4 and bottom 10.
    EXPECT_TRUE(SameRect(RectFromPolygon(one), TRect{5, 7, 6, 8}));
    EXPECT_TRUE(SameRect(RectFromTriangle({0, 0}, {3, 4}, {1, 9}), TRect{0, 0, 4, 10}));
}

TEST(TeCanvasGeometry, PointsAndRectangles)
{
    // The right and bottom edges count as inside: (10,10) is in the rectangle 0..10, while (11,10)
    // is not.
    EXPECT_TRUE(PointInRect(TRect{0, 0, 10, 10}, 10, 10));
    EXPECT_FALSE(PointInRect(TRect{0, 0, 10, 10}, 11, 10));
    // The inner rectangle may share edges with the outer one; a right edge of 6 past the outer
    // right of 5 fails.
    EXPECT_TRUE(RectangleInRectangle(TRect{1, 1, 5, 5}, TRect{0, 0, 5, 5}));
    EXPECT_FALSE(RectangleInRectangle(TRect{1, 1, 6, 5}, TRect{0, 0, 5, 5}));
    int x = 0;
    int y = 0;
    // (-5 + 0) / 2 = -2.5 comes out as -2 on both axes, not -3.
    RectCenter(TRect{-5, -5, 0, 0}, x, y);
    EXPECT_EQ(x, -2);  // truncated toward zero
    EXPECT_EQ(y, -2);
    const TPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TPoint inside[2] = {{2, 2}, {5, 5}};
    const TPoint outside[2] = {{2, 2}, {15, 5}};
    // Every point of the first polygon must lie inside the second, so (15,5) outside the square
    // fails; an empty point list counts as inside.
    EXPECT_TRUE(PolygonInPolygon(inside, square));
    EXPECT_FALSE(PolygonInPolygon(outside, square));
    EXPECT_TRUE(PolygonInPolygon({}, square));
}

TEST(TeCanvasGeometry, DarkAndBrightShading)
{
    // The amount comes off each byte: 0x80, 0x40 and 0x20 less 0x20 give 0x60, 0x20 and 0x00.
    EXPECT_EQ(ApplyDark(0x000040, 64), 0);  // 64 is not above 64
    EXPECT_EQ(ApplyDark(0x804020, 32), 0x602000);
    // The amount is added to each byte, capped at 0xFF: 0x00 + 0x20 = 0x20 twice and 0xF0 + 0x20
    // capped to 0xFF; 0x102030 plus 16 gives 0x203040.
    EXPECT_EQ(ApplyBright(0x0000F0, 32), 0x2020FF);  // every component brightens
    EXPECT_EQ(ApplyBright(0x102030, 16), 0x203040);
    // The low byte becomes Red and the high byte Blue, so 0x112233 splits into Red 0x33, Green
    // 0x22 and Blue 0x11.
    const TRGB rgb = RGBValue(0x112233);
    EXPECT_EQ(rgb.Red, 0x33);
    EXPECT_EQ(rgb.Green, 0x22);
    EXPECT_EQ(rgb.Blue, 0x11);
}

TEST(TeCanvasGeometry, PointAtDistance)
{
    // The result lies on the line from the first point to the second, the given distance short of
    // the second: 3 short of (0,10) is (0,7), 3 short of (0,0) coming from (0,10) is (0,3), and 4
    // short of (10,0) is (6,0).
    const TPoint a = PointAtDistance(TPoint{0, 0}, TPoint{0, 10}, 3);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 7);
    const TPoint b = PointAtDistance(TPoint{0, 10}, TPoint{0, 0}, 3);
    EXPECT_EQ(b.y, 3);
    const TPoint c = PointAtDistance(TPoint{0, 0}, TPoint{10, 0}, 4);
    EXPECT_EQ(c.x, 6);
    EXPECT_EQ(c.y, 0);
    // The length of the vector (3,4): sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(TeeDistance(3, 4), 5);
}

TEST(TeCanvasGeometry, ConvexHullOfASquareAndOfTooFewPoints)
{
    // ConvexHull rewrites the array in place with the hull points and reports whether a hull was
    // made; a default TTeeCanvas3D is just the object the method is called on.
    TPointArray square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    TTeeCanvas3D canvas;
    EXPECT_TRUE(canvas.ConvexHull(square));
    ASSERT_EQ(square.size(), 4u);
    // Of the two corners at y 0, (0,0) and (10,0), the hull puts (10,0) last.
    EXPECT_EQ(square.back().x, 10);  // the pivot: smallest y, largest x
    EXPECT_EQ(square.back().y, 0);
    TPointArray two = {{0, 0}, {1, 1}};
    // Two points are too few for a hull, so the call returns false.
    EXPECT_FALSE(canvas.ConvexHull(two));
    TPointArray three = {{0, 0}, {1, 1}, {2, 0}};
    // Three points that are not collinear are their own hull, so all three stay.
    EXPECT_TRUE(canvas.ConvexHull(three));
    EXPECT_EQ(three.size(), 3u);
    // An inner point goes away.
    TPointArray withInner = {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}};
    // (5,5) lies strictly inside the square, so only the four corners remain.
    EXPECT_TRUE(canvas.ConvexHull(withInner));
    EXPECT_EQ(withInner.size(), 4u);
}

// ===== Pens, brushes, view options ============================================

TEST(TChartPen, SettersSignalOnlyRealChanges)
{
    TCounter counter;
    // The pen's change event is bound to TCounter::Changed on counter, so every notification shows
    // up in Count.
    TChartPen pen(MakeEvent<&TCounter::Changed>(&counter));
    // A new pen is visible, so setting true again fires nothing, and setting false fires once.
    pen.SetVisible(true);
    EXPECT_EQ(counter.Count, 0);
    pen.SetVisible(false);
    EXPECT_EQ(counter.Count, 1);
    pen.SetSmallDots(true);
    pen.SetSmallSpace(3);
    // Small dots, small space and end style each change from their defaults and fire once, taking
    // the count from 1 to 4; setting esFlat a second time fires nothing.
    pen.SetEndStyle(esFlat);
    EXPECT_EQ(counter.Count, 4);
    pen.SetEndStyle(esFlat);
    EXPECT_EQ(counter.Count, 4);
}

TEST(TChartPen, StoringFollowsTheDefaults)
{
    TChartPen pen;
    // IsVisibleStored is true when Visible differs from the default of the pen's class: a plain
    // pen is visible by default, so it becomes stored after Hide, while TChartHiddenPen is hidden
    // by default and becomes stored after Show.
    EXPECT_FALSE(pen.IsVisibleStored());
    pen.Hide();
    EXPECT_TRUE(pen.IsVisibleStored());
    TChartHiddenPen hidden;
    EXPECT_FALSE(hidden.Visible());
    EXPECT_FALSE(hidden.IsVisibleStored());
    hidden.Show();
    EXPECT_TRUE(hidden.IsVisibleStored());
    TDottedGrayPen grid;
    // TDottedGrayPen starts grey, 0x808080, with the psDot style.
    EXPECT_EQ(grid.Color(), 0x808080);
    EXPECT_EQ(grid.Style(), psDot);
}

TEST(TChartPen, AssignCopiesTheChartSettings)
{
    TChartPen a;
    a.SetSmallDots(true);
    a.SetSmallSpace(2);
    a.SetEndStyle(esSquare);
    a.Hide();
    a.SetWidth(3);
    TChartPen b;
    // Assign carries over the chart settings (small dots, small space, end style and visibility)
    // together with the plain pen width.
    b.Assign(&a);
    EXPECT_TRUE(b.SmallDots());
    EXPECT_EQ(b.SmallSpace(), 2);
    EXPECT_EQ(b.EndStyle(), esSquare);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.Width(), 3);
}

TEST(TChartPen, SmallDotsPens)
{
    // With a space of 0 the pen comes back as a PS_ALTERNATE pen, read back as an EXTLOGPEN.
    HPEN alternate = TeeCreatePenSmallDots(clRed, 0);
    EXTLOGPEN info{};
    ASSERT_GT(GetObject(alternate, sizeof(info), &info), 0);
    EXPECT_EQ(info.elpPenStyle & PS_STYLE_MASK, PS_ALTERNATE);
    DeleteObject(alternate);
    HPEN spaced = TeeCreatePenSmallDots(clRed, 3);
    // A space of 3 gives a PS_USERSTYLE pen whose EXTLOGPEN ends in a style array of variable
    // length, so GetObject is first called with no buffer to learn the size and then into a byte
    // buffer of that size.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(GetObject(spaced, 0, nullptr)));
    ASSERT_GT(buffer.size(), 0u);
    GetObject(spaced, static_cast<int>(buffer.size()), buffer.data());
    const auto* ext = reinterpret_cast<const EXTLOGPEN*>(buffer.data());
    EXPECT_EQ(ext->elpPenStyle & PS_STYLE_MASK, PS_USERSTYLE);
    ASSERT_EQ(ext->elpNumEntries, 2u);
    EXPECT_EQ(ext->elpStyleEntry[0], 0u);
    // elpStyleEntry is declared with one element, so the second entry is reached through pointer
    // arithmetic; the entries are a dash of 0 and a gap of 4 for the space of 3.
    EXPECT_EQ((&ext->elpStyleEntry[0])[1], 4u);
    DeleteObject(spaced);
}

TEST(TChartBrush, StartsWithTheDefaultColourAndNoBackColour)
{
    TChartBrush brush;
    // A new brush has the clDefault colour and the clNone back colour, and ImageIfAny gives null
    // while no image has been set.
    EXPECT_EQ(brush.Color(), clDefault);
    EXPECT_EQ(brush.BackColor(), clNone);
    EXPECT_EQ(brush.ImageIfAny(), nullptr);
    brush.SetBackColor(clRed);
    TChartBrush copy;
    // Assign carries the back colour over to the copy, and Clear switches the style to bsClear.
    copy.Assign(&brush);
    EXPECT_EQ(copy.BackColor(), clRed);
    brush.Clear();
    EXPECT_EQ(brush.Style(), bsClear);
}

TEST(TView3DOptions, ZoomTellsTheOldZoomAndOffsetsTellTheirDirection)
{
    TView3DOptions options;
    int oldZoom = -1;
    std::vector<bool> scrolled;
    int repaints = 0;
    // OnChangedZoom is called with the zoom as it was before the change: the default 100 when 150
    // is set.
    options.OnChangedZoom = TDelegate<void(int)>::FromFunction([&](int z) { oldZoom = z; });
    options.OnScrolled = TDelegate<void(bool)>::FromFunction([&](bool h) { scrolled.push_back(h); });
    options.OnRepaint = TNotifyEvent::FromFunction([&](TObject*) { ++repaints; });
    options.SetZoom(150);
    EXPECT_EQ(oldZoom, 100);
    EXPECT_EQ(options.Zoom(), 150);
    // OnScrolled gets true for the horizontal offset and false for the vertical one; the second
    // SetVertOffset(6) changes nothing and fires neither event, so the repaints are zoom,
    // horizontal and vertical, 3 in all.
    options.SetHorizOffset(5);
    options.SetVertOffset(6);
    options.SetVertOffset(6);
    EXPECT_EQ(scrolled, (std::vector<bool>{true, false}));
    EXPECT_EQ(repaints, 3);
    // 10.5 is accepted and comes back as 10, not 11.
    options.SetElevation(10.5);  // read rounded, halves to even
    EXPECT_EQ(options.Elevation(), 10);
}

TEST(TView3DOptions, OrthoRatio)
{
    TView3DOptions options;
    // The results match the size of the tangent of the ortho angle: tan 135° = -1 gives 1 and tan
    // 60° gives sqrt 3; with orthogonal off the ratio is exactly 1 whatever the angle.
    EXPECT_NEAR(options.CalcOrthoRatio(), 1.0, 1e-12);
    options.SetOrthoAngle(135);
    EXPECT_NEAR(options.CalcOrthoRatio(), 1.0, 1e-12);
    options.SetOrthoAngle(60);
    EXPECT_NEAR(options.CalcOrthoRatio(), std::sqrt(3.0), 1e-12);
    options.SetOrthogonal(false);
    EXPECT_EQ(options.CalcOrthoRatio(), 1.0);
}

TEST(TView3DOptions, AssignCopiesWithoutRepaint)
{
    TView3DOptions a;
    a.SetRotation(10);
    a.SetTilt(5);
    a.SetPerspective(0);
    TView3DOptions b;
    int repaints = 0;
    b.OnRepaint = TNotifyEvent::FromFunction([&](TObject*) { ++repaints; });
    // Rotation, tilt and perspective are copied into b without calling b's OnRepaint even once.
    b.Assign(&a);
    EXPECT_EQ(b.Rotation(), 10);
    EXPECT_EQ(b.Tilt(), 5);
    EXPECT_EQ(b.Perspective(), 0);
    EXPECT_EQ(repaints, 0);
}

// ===== Canvas interface base operations ===========================================

TEST(TTeeCanvas, ArrowBetweenEqualPointsDrawsNothing)
{
    // TRecordingChartCanvas records the GDI calls made through c.Chart so that they can be read
    // back by operation; an arrow from a point to itself draws neither a polygon nor a line,
    // filled or not.
    TRecordingChartCanvas c;
    c.Chart.Arrow(true, 50.0, TPoint{10, 10}, TPoint{10, 10}, 8, 8);
    c.Chart.Arrow(false, 50.0, TPoint{10, 10}, TPoint{10, 10}, 8, 8);
    EXPECT_TRUE(c.Calls(TGdiOp::Polygon).empty());
    EXPECT_TRUE(c.Calls(TGdiOp::LineTo).empty());
}

TEST(TTeeCanvas, FilledArrowIsASevenPointPolygon)
{
    TRecordingChartCanvas c;
    // From (0,0) to (100,0) with sizes 10 and 20: the head base is at x 100 - 20 = 80, the head
    // corners at y -5 and 5, half of 10, and the tip at (100,0).
    c.Chart.Arrow(true, 50.0, TPoint{0, 0}, TPoint{100, 0}, 10, 20);
    const auto polygons = c.Calls(TGdiOp::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<TPoint>& p = polygons[0]->Points;
    ASSERT_EQ(p.size(), 7u);
    // Tail, shaft at the head base, head corners and the tip.
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 2);  // half shaft 10 * 0.25 = 2.5, rounded to even
    EXPECT_EQ(p[3].x, 80);
    EXPECT_EQ(p[3].y, -5);
    EXPECT_EQ(p[4].x, 100);
    EXPECT_EQ(p[4].y, 0);
    EXPECT_EQ(p[5].y, 5);
}

TEST(TTeeCanvas, Frame3DOfWidthZeroChangesNothing)
{
    TRecordingChartCanvas c;
    TRect r{10, 10, 50, 50};
    // A width of 0 draws nothing and leaves r alone; a width of 2 draws four polylines and moves
    // every edge of r inward by 2, so 10 becomes 12 and 50 becomes 48.
    c.Chart.Frame3D(r, clWhite, clGray, 0);
    EXPECT_TRUE(c.Calls(TGdiOp::Polyline).empty());
    EXPECT_TRUE(SameRect(r, TRect{10, 10, 50, 50}));
    c.Chart.Frame3D(r, clWhite, clGray, 2);
    EXPECT_EQ(c.Calls(TGdiOp::Polyline).size(), 4u);
    EXPECT_TRUE(SameRect(r, TRect{12, 12, 48, 48}));
}

TEST(TTeeCanvas, InvisibleChartPenOnlyClearsThePen)
{
    TRecordingChartCanvas c;
    c.Chart.Pen()->SetColor(clBlue);
    TChartPen pen;
    pen.SetColor(clRed);
    pen.Hide();
    // A hidden pen sets only the psClear style, so the canvas pen keeps its blue;
    // AssignVisiblePenColor below copies the style of a visible pen but takes the colour from its
    // argument, green, not the pen's red.
    c.Chart.AssignVisiblePen(&pen);
    EXPECT_EQ(c.Chart.Pen()->Style(), psClear);
    EXPECT_EQ(c.Chart.Pen()->Color(), clBlue);
    pen.Show();
    pen.SetStyle(psDot);
    c.Chart.AssignVisiblePenColor(&pen, clGreen);
    EXPECT_EQ(c.Chart.Pen()->Style(), psDot);
    EXPECT_EQ(c.Chart.Pen()->Color(), clGreen);
}

TEST(TTeeCanvas, MonochromeMakesPensBlackAndFillsWhite)
{
    TRecordingChartCanvas c;
    // In monochrome mode the red pen comes out black and the red brush white, and with no back
    // colour the background mode is transparent.
    c.Chart.SetMonochrome(true);
    TChartPen pen;
    c.Chart.AssignVisiblePenColor(&pen, clRed);
    EXPECT_EQ(c.Chart.Pen()->Color(), clBlack);
    TChartBrush brush;
    c.Chart.AssignBrush(&brush, clRed, clNone);
    EXPECT_EQ(c.Chart.Brush()->Color(), clWhite);
    EXPECT_EQ(c.Chart.GetBackMode(), cbmTransparent);
}

TEST(TTeeCanvas, BrushBackColourMakesTheBackgroundOpaque)
{
    TRecordingChartCanvas c;
    TChartBrush brush;
    brush.SetStyle(bsCross);
    // A back colour other than clNone makes the background opaque in that colour, while the brush
    // keeps its own red colour and bsCross hatch.
    c.Chart.AssignBrush(&brush, clRed, clBlue);
    EXPECT_EQ(c.Chart.Brush()->Color(), clRed);
    EXPECT_EQ(c.Chart.Brush()->Style(), bsCross);
    EXPECT_EQ(c.Chart.GetBackMode(), cbmOpaque);
    EXPECT_EQ(c.Chart.GetBackColor(), clBlue);
}

TEST(TTeeCanvas, ResetStatePutsTheDefaultsBack)
{
    TRecordingChartCanvas c;
    c.Chart.Pen()->SetWidth(4);
    c.Chart.Brush()->SetStyle(bsClear);
    c.Chart.SetTextAlign(TA_RIGHT);
    // ResetState undoes the changes above and puts back pen width 1, a solid white brush, an
    // 8-point Arial font, text alignment 0, a transparent background and no chart font.
    c.Chart.ResetState();
    EXPECT_EQ(c.Chart.Pen()->Width(), 1);
    EXPECT_EQ(c.Chart.Brush()->Color(), clWhite);
    EXPECT_EQ(c.Chart.Brush()->Style(), bsSolid);
    EXPECT_EQ(c.Chart.Font()->Name(), "Arial");
    EXPECT_EQ(c.Chart.Font()->Size(), 8);
    EXPECT_EQ(c.Chart.GetTextAlign(), 0u);
    EXPECT_EQ(c.Chart.GetBackMode(), cbmTransparent);
    EXPECT_EQ(c.Chart.ChartFont(), nullptr);
}

TEST(TTeeCanvas, FontShadowWidensTheText)
{
    TRecordingChartCanvas c;
    TTeeFont font;
    font.SetName("MG Test Fixed");
    // AssignFont also sets font.Canvas to this canvas. The shadow is set after AssignFont and
    // still counts, so the measures read the font's shadow when called: the horizontal size -3
    // adds 3 to the width, the vertical size 2 adds 2 to the height, and the wide-string overload
    // gives the same width.
    c.Chart.AssignFont(&font);
    const int plain = c.Chart.TextWidth(AnsiString("Chart"));
    const int plainHeight = c.Chart.TextHeight(AnsiString("Chart"));
    font.Shadow()->SetHorizSize(-3);
    font.Shadow()->SetVertSize(2);
    EXPECT_EQ(c.Chart.TextWidth(AnsiString("Chart")), plain + 3);
    EXPECT_EQ(c.Chart.TextHeight(AnsiString("Chart")), plainHeight + 2);
    EXPECT_EQ(c.Chart.TextWidth(WideString(u"Chart")), plain + 3);
    EXPECT_EQ(font.Canvas, &c.Chart);
}

TEST(TTeeCanvas, FontZoomScalesTheAssignedFont)
{
    TRecordingChartCanvas c;
    TTeeFont font;
    font.SetSize(10);
    // The font zoom is a percentage of the assigned size: 10 at 150 % gives 15; InterCharSize
    // reaches the device context as extra character spacing, read back through
    // GetTextCharacterExtra.
    c.Chart.SetFontZoom(150);
    c.Chart.AssignFont(&font);
    EXPECT_EQ(c.Chart.Font()->Size(), 15);
    font.SetInterCharSize(2);
    c.Chart.AssignFont(&font);
    EXPECT_EQ(GetTextCharacterExtra(c.Dc), 2);
}

TEST(TTeeCanvas, ArcByAnglesPassesTheRadialPoints)
{
    TRecordingChartCanvas c;
    // The box (0,0)-(100,50) has its centre at (50,25); 0° gives the radial point (100,25) and 90°
    // gives (50,0), above the centre, passed as the fifth to eighth Arc arguments.
    c.Chart.Arc(0, 0, 100, 50, 0.0, 90.0);
    const auto arcs = c.Calls(TGdiOp::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    const TGdiCall& a = *arcs[0];
    EXPECT_EQ(a.Arg(4), 100);
    EXPECT_EQ(a.Arg(5), 25);
    EXPECT_EQ(a.Arg(6), 50);
    EXPECT_EQ(a.Arg(7), 0);
}

TEST(TCanvas3D, FrontPlaneNests)
{
    TView3DOptions options;
    options.SetOrthogonal(false);
    // FrontPlaneBegin calls nest: the canvas stays 2D until as many FrontPlaneEnd calls have been
    // made, here two, and then it is 3D again.
    TRecordingChartCanvas c(true, &options);
    EXPECT_TRUE(c.Chart.Is3D());
    c.Chart.FrontPlaneBegin();
    c.Chart.FrontPlaneBegin();
    c.Chart.FrontPlaneEnd();
    EXPECT_FALSE(c.Chart.Is3D());
    c.Chart.FrontPlaneEnd();
    EXPECT_TRUE(c.Chart.Is3D());
}

TEST(TCanvas3D, PieAngles)
{
    double start = 0;
    double end = 0;
    // Around the centre (50,50) of the box (0,0,100,100), the point (50,0) straight above gives
    // 90°, and the point (100,50) gives 361 rather than 0 or 360.
    TCanvas3D::CalcPieAngles(0, 0, 100, 100, 50, 0, 100, 50, start, end);
    EXPECT_DOUBLE_EQ(start, 90.0);
    EXPECT_EQ(end, 361.0);  // exactly on the positive x axis
}

TEST(TCanvas3D, InterfaceCountsDoNotControlLifetime)
{
    TTeeCanvas3D canvas;
    // _AddRef and _Release both return -1, so the counts do not free the canvas; QueryInterface
    // fills the IInterface pointer for IInterface::IID and, for the other GUID, returns
    // E_NOINTERFACE with a null result.
    EXPECT_EQ(canvas._AddRef(), -1);
    EXPECT_EQ(canvas._Release(), -1);
    void* object = nullptr;
    EXPECT_EQ(canvas.QueryInterface(IInterface::IID, &object), S_OK);
    EXPECT_EQ(object, static_cast<IInterface*>(&canvas));
    const TGUID other{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(canvas.QueryInterface(other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(TTeeCanvas, MarkedUpTextGoesToTheMarkupPainter)
{
    TRecordingChartCanvas c;
    // With no TeeHtmlTextOut hook set, text flagged as markup is drawn by TextOutA as it stands.
    c.Chart.TextOut(5, 6, "<b>Hi</b>", true);
    const auto plain = c.Calls(TGdiOp::TextOutA);
    ASSERT_EQ(plain.size(), 1u);  // no painter installed: the text as it stands
    EXPECT_EQ(plain[0]->Text, "<b>Hi</b>");
    // painted is static so the lambda, which captures nothing, can still write to it.
    static std::string painted;
    TeeHtmlTextOut = [](TTeeCanvas*, int x, int y, const AnsiString& text) {
        painted = std::to_string(x) + "," + std::to_string(y) + ":" + text;
    };
    c.Chart.TextOut(5, 6, "<b>Hi</b>", true);
    // With the hook set, the marked-up text goes to it with its coordinates and raw text, while
    // the unflagged "plain" still goes to TextOutA, making two TextOutA calls in all; the hook is
    // cleared so the later tests find no painter.
    c.Chart.TextOut(7, 8, "plain", false);
    TeeHtmlTextOut = nullptr;
    EXPECT_EQ(painted, "5,6:<b>Hi</b>");
    EXPECT_EQ(c.Calls(TGdiOp::TextOutA).size(), 2u);
}

TEST(TTeeCanvas, BrushPictureBecomesThePattern)
{
    // TPixelChartCanvas draws into real pixels that Pixel reads back. The brush image becomes the
    // brush bitmap with style bsClear, and the fill tiles the 2x2 picture: (0,0) and (4,2) fall on
    // the red tile pixel and (3,3), both odd, on the blue one.
    TPixelChartCanvas c(8, 8);
    TChartBrush brush;
    TBitmap tile;
    tile.SetPixelFormat(pf24bit);
    tile.SetSize(2, 2);
    tile.Canvas()->SetPixels(0, 0, clRed);
    tile.Canvas()->SetPixels(1, 1, clBlue);
    brush.Image()->SetGraphic(&tile);
    c.Chart.AssignBrush(&brush, clBlack, clWhite);
    EXPECT_EQ(c.Chart.Brush()->Style(), bsClear);
    ASSERT_NE(c.Chart.Brush()->Bitmap(), nullptr);
    c.Chart.FillRect(TRect{0, 0, 8, 8});
    EXPECT_EQ(c.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(c.Pixel(3, 3), 0xFF0000u);
    EXPECT_EQ(c.Pixel(4, 2), 0x0000FFu);
}
