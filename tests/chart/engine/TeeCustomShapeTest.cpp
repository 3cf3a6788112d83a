// Custom shapes: rotated corners, inclusive sizes, what a frame of a shape
// paints (fill, frame, shadow, bevel) and the cases that paint nothing.
#include <gtest/gtest.h>

#include <memory>

#include "chart/engine/TeeCustomShape.h"
#include "chart/engine/TeeProcs.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// A white panel whose frame is its back and one shape.
class TShapePanel : public TCustomTeePanelExtended {
public:
    // The shape is built with this panel as its owner, which is how the shape's setters reach
    // Invalidate below in the repaint test.
    TShapePanel() : TCustomTeePanelExtended(nullptr), Shape(this)
    {
        SetColor(clWhite);
        // With the white colour, no outer bevel and no 3D, the drawing tests expect kWhite at
        // every pixel off the shape.
        SetBevelOuter(bvNone);
        SetView3D(false);
        Shape.SetColor(clRed);
        // A 40 by 20 box centred on (100, 100), the same rectangle the RectToFourPoints test
        // turns.
        Shape.ShapeBounds = TRect{80, 90, 120, 110};
    }

    // Counts each repaint request, then still defers to the base so the panel's own invalidation
    // runs.
    void Invalidate() override
    {
        ++Invalidates;
        TCustomTeePanelExtended::Invalidate();
    }

    TTeeShape Shape;
    // Degrees handed to DrawRectRotated on each draw; 0 draws the plain box.
    int Angle = 0;
    int Invalidates = 0;

protected:
    // The back is painted before the shape, so the shape's fill, frame and shadow lie over the
    // white back.
    void InternalDraw(const TRect& rect) override
    {
        PanelPaint(rect);
        Shape.DrawRectRotated(Shape.ShapeBounds, Angle, 0);
    }
};

TEST(RectToFourPoints, RotatesAboutTheCentre)
{
    const TRect r{80, 90, 120, 110};  // 40 x 20 about (100, 100)
    const auto same = RectToFourPoints(r, 0);
    EXPECT_EQ(same[0], (TPoint{80, 90}));
    EXPECT_EQ(same[1], (TPoint{120, 90}));
    EXPECT_EQ(same[2], (TPoint{120, 110}));
    EXPECT_EQ(same[3], (TPoint{80, 110}));
    // Corner 0, (80, 90), sits at (-20, -10) from the centre; (y, -x) makes (-10, 20), which is
    // (90, 120).
    const auto turned = RectToFourPoints(r, 90);
    // (x, y) -> (y, -x) about the centre.
    EXPECT_EQ(turned[0], (TPoint{90, 120}));
    EXPECT_EQ(turned[1], (TPoint{90, 80}));
    EXPECT_EQ(turned[2], (TPoint{110, 80}));
    EXPECT_EQ(turned[3], (TPoint{110, 120}));
    // At 180 degrees (-20, -10) becomes (20, 10), so corner 0 lands on the old bottom-right, (120,
    // 110).
    const auto half = RectToFourPoints(r, 180);
    EXPECT_EQ(half[0], (TPoint{120, 110}));
}

TEST(TTeeCustomShape, DefaultsAndInclusiveSizes)
{
    TTeeShape shape;
    EXPECT_EQ(shape.Bevel(), bvNone);
    EXPECT_EQ(shape.BevelWidth(), 2);
    EXPECT_EQ(shape.Color(), clWhite);
    EXPECT_EQ(shape.RoundSize(), 16);
    EXPECT_EQ(shape.ShapeStyle(), fosRectangle);
    EXPECT_EQ(shape.TextFormat(), ttfNormal);
    EXPECT_FALSE(shape.Transparent());
    EXPECT_TRUE(shape.Visible());
    ASSERT_NE(shape.Shadow(), nullptr);
    EXPECT_EQ(shape.Shadow()->Color(), clBlack);
    EXPECT_EQ(shape.Shadow()->Size(), 3);
    EXPECT_EQ(shape.GradientIfAny(), nullptr);
    EXPECT_EQ(shape.PictureIfAny(), nullptr);

    // Sizes count both edges: equal corners give a width and height of 1, not 0.
    shape.ShapeBounds = TRect{10, 20, 10, 20};
    EXPECT_EQ(shape.Width(), 1);
    EXPECT_EQ(shape.Height(), 1);
    // Setting the sizes moves only the right and bottom edges: Right = 10 + 5 - 1 = 14, Bottom =
    // 20 + 3 - 1 = 22.
    shape.SetWidth(5);
    shape.SetHeight(3);
    EXPECT_EQ(shape.ShapeBounds, (TRect{10, 20, 14, 22}));

    // The old stream names reach the shadow.
    shape.SetShadowColor(clBlue);
    // One size sets both the horizontal and the vertical offset.
    shape.SetShadowSize(6);
    EXPECT_EQ(shape.Shadow()->Color(), clBlue);
    EXPECT_EQ(shape.Shadow()->HorizSize(), 6);
    EXPECT_EQ(shape.Shadow()->VertSize(), 6);
}

TEST(TTeeCustomShape, AssignCopiesAndOwns)
{
    TTeeShape a;
    a.SetColor(clGreen);
    a.SetBevel(bvRaised);
    a.SetRoundSize(4);
    a.SetShapeStyle(fosEllipse);
    a.SetTransparency(30);
    a.Gradient()->SetVisible(true);
    a.Pen()->SetColor(clBlue);
    a.SetVisible(false);
    a.ShapeBounds = TRect{1, 2, 3, 4};
    TTeeShape b;
    // Assign copies the style, the sub-objects and the visibility but not the bounds, which stay
    // at the fresh default.
    b.Assign(&a);
    EXPECT_EQ(b.Color(), clGreen);
    EXPECT_EQ(b.Bevel(), bvRaised);
    EXPECT_EQ(b.RoundSize(), 4);
    EXPECT_EQ(b.ShapeStyle(), fosEllipse);
    EXPECT_EQ(b.Transparency(), 30);
    ASSERT_NE(b.GradientIfAny(), nullptr);
    // b holds its own gradient rather than a's pointer.
    EXPECT_NE(b.GradientIfAny(), a.GradientIfAny());
    EXPECT_TRUE(b.GradientIfAny()->Visible());
    EXPECT_EQ(b.Pen()->Color(), clBlue);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.ShapeBounds, (TRect{}));  // bounds are not copied

    // Both sub-objects may be dropped; the getters then return null, and the drawing test below
    // shows that a shape without a shadow still paints.
    b.SetShadow(nullptr);
    EXPECT_EQ(b.Shadow(), nullptr);
    b.SetGradient(nullptr);
    EXPECT_EQ(b.GradientIfAny(), nullptr);
}

TEST(TTeeCustomShape, SettersRepaintTheirPanelOnlyOnChange)
{
    TShapePanel panel;
    // Reset after construction so only the setters below are counted.
    panel.Invalidates = 0;
    // Red was set in the panel's constructor and visible is already the default, so neither of
    // these requests a repaint.
    panel.Shape.SetColor(clRed);  // unchanged
    panel.Shape.SetVisible(true);
    EXPECT_EQ(panel.Invalidates, 0);
    // Three real changes, one on the shape and one each through its pen and its font, each cause
    // exactly one repaint.
    panel.Shape.SetRoundSize(3);
    panel.Shape.Pen()->SetColor(clBlue);
    panel.Shape.Font()->SetSize(20);
    EXPECT_EQ(panel.Invalidates, 3);
}

TEST(TTeeCustomShape, DrawsFillFrameAndShadow)
{
    TShapePanel panel;
    // A hard shadow gives exact black pixels rather than blended ones.
    panel.Shape.Shadow()->SetSmooth(false);
    auto bitmap = DrawPanelInto(panel, 200, 200);
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 100), kRed);
    // The frame's pen covers the box's edges at x = 80 and y = 90.
    EXPECT_EQ(BitmapPixel(*bitmap, 80, 100), kBlack);  // the frame
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 90), kBlack);
    EXPECT_EQ(BitmapPixel(*bitmap, 70, 100), kWhite);
    // The shadow falls 3 pixels right and down.
    EXPECT_EQ(BitmapPixel(*bitmap, 121, 100), kBlack);
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 111), kBlack);
    // The box ends at x = 120 and the shadow reaches 3 further, to x = 123, so x = 125 is back to
    // white.
    EXPECT_EQ(BitmapPixel(*bitmap, 125, 100), kWhite);

    // A clear brush casts no shadow.
    panel.Shape.Brush()->SetStyle(bsClear);
    // The frame still draws over a clear fill; only the fill and the shadow are gone.
    bitmap = DrawPanelInto(panel, 200, 200);
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 100), kWhite);
    EXPECT_EQ(BitmapPixel(*bitmap, 80, 100), kBlack);
    EXPECT_EQ(BitmapPixel(*bitmap, 121, 100), kWhite);

    // Without a shadow object it still draws, and no shadow.
    panel.Shape.Brush()->SetStyle(bsSolid);
    panel.Shape.SetShadow(nullptr);
    bitmap = DrawPanelInto(panel, 200, 200);
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 100), kRed);
    EXPECT_EQ(BitmapPixel(*bitmap, 121, 100), kWhite);
}

TEST(TTeeCustomShape, TransparentDrawsNothing)
{
    TShapePanel panel;
    // Transparent skips the fill, the frame and the shadow together.
    panel.Shape.SetTransparent(true);
    auto bitmap = DrawPanelInto(panel, 200, 200);
    // The points cover the fill, the frame and both shadow strips.
    for (const TPoint p : {TPoint{100, 100}, TPoint{80, 100}, TPoint{121, 100}, TPoint{100, 111}}) {
        EXPECT_EQ(BitmapPixel(*bitmap, p.x, p.y), kWhite) << p.x << "," << p.y;
    }
}

TEST(TTeeCustomShape, RotatedShapeIsAPolygonWithoutBevel)
{
    TShapePanel panel;
    panel.Shape.SetShadow(nullptr);
    // A raised bevel of width 2 on the unrotated box; the shadow is removed so it cannot cover the
    // pixels checked.
    panel.Shape.SetBevel(bvRaised);
    panel.Shape.SetBevelWidth(2);
    auto bitmap = DrawPanelInto(panel, 200, 200);
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 85), kWhite);  // above the unrotated box
    // The raised bevel's light ring over the frame's left columns.
    EXPECT_EQ(BitmapPixel(*bitmap, 81, 100), ColorToRGB(clBtnHighlight));
    // Just inside the ring the red fill shows again.
    EXPECT_EQ(BitmapPixel(*bitmap, 82, 100), kRed);
    // Turned 90 degrees, the corners are those of the RectToFourPoints test, x 90 to 110 and y 80
    // to 120, so (100, 85) is now inside and (85, 100) outside.
    panel.Angle = 90;
    bitmap = DrawPanelInto(panel, 200, 200);
    EXPECT_EQ(BitmapPixel(*bitmap, 100, 85), kRed);  // the turned box is 20 wide, 40 high
    EXPECT_EQ(BitmapPixel(*bitmap, 85, 100), kWhite);
    EXPECT_EQ(BitmapPixel(*bitmap, 90, 100), kBlack);  // the frame, with no bevel ring inside
    EXPECT_EQ(BitmapPixel(*bitmap, 91, 100), kRed);
}

}  // namespace
