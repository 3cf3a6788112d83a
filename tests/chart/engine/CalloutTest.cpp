// Callouts: defaults, the arrow line and figure they draw, the marks'
// arrow length, streaming of Length, and the marks' symbol.
#include <gtest/gtest.h>

#include <memory>

#include "chart/engine/Callout.h"
#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// A white panel drawing one callout in its frame.
class TCalloutPanel : public TCustomTeePanelExtended {
public:
    // White, bevel-less and flat, so each pixel read back is either background white or the
    // callout's black; the arrow pen is set black because its default is white, as the Defaults
    // test shows.
    TCalloutPanel() : TCustomTeePanelExtended(nullptr)
    {
        SetColor(clWhite);
        SetBevelOuter(bvNone);
        SetView3D(false);
        Callout.SetParent(this);
        Callout.Arrow()->SetColor(clBlack);
    }
    TCallout Callout;
    bool Elbow = false;
    // The default points form an L: the straight line from (20, 20) to (60, 60) crosses (40, 40),
    // while the elbow path passes (20, 40) and then (40, 60).
    TPoint From{20, 20};
    TPoint Bend{20, 60};
    TPoint To{60, 60};

protected:
    void InternalDraw(const TRect& rect) override
    {
        PanelPaint(rect);
        // Drawn after PanelPaint, so the background fill does not cover the callout.
        Callout.Draw(clRed, From, Bend, To, 0, Elbow);
    }
};

// A TMarksCallout starts hidden, and its Length of 8 is what ArrowLength reports later.
TEST(TCallout, Defaults)
{
    TCallout callout;
    EXPECT_TRUE(callout.Visible());
    EXPECT_FALSE(callout.Draw3D());
    EXPECT_EQ(callout.Color(), clBlack);
    EXPECT_EQ(callout.ArrowHead(), ahNone);
    EXPECT_EQ(callout.ArrowHeadSize(), 8);
    EXPECT_EQ(callout.Distance(), 0);
    EXPECT_EQ(callout.Arrow()->Color(), clWhite);
    EXPECT_TRUE(callout.KeepGradientEndColor);
    TMarksCallout marks;
    EXPECT_FALSE(marks.Visible());
    EXPECT_EQ(marks.Length(), 8);
}

TEST(TCallout, DrawsTheLineAndTheFigureAtTheMarkEnd)
{
    TCalloutPanel panel;
    auto bitmap = DrawPanelInto(panel, 100, 100);
    EXPECT_EQ(BitmapPixel(*bitmap, 40, 40), kBlack);  // the straight line
    EXPECT_EQ(BitmapPixel(*bitmap, 20, 40), kWhite);
    EXPECT_EQ(BitmapPixel(*bitmap, 20, 20), kBlack);  // the black figure at p1
    // (23, 18) lies off both lines but inside the figure around (20, 20), so it tells the figure
    // apart from the line.
    EXPECT_EQ(BitmapPixel(*bitmap, 23, 18), kBlack);

    panel.Elbow = true;
    bitmap = DrawPanelInto(panel, 100, 100);
    EXPECT_EQ(BitmapPixel(*bitmap, 20, 40), kBlack);  // down to the elbow
    EXPECT_EQ(BitmapPixel(*bitmap, 40, 60), kBlack);  // and across
    EXPECT_EQ(BitmapPixel(*bitmap, 40, 40), kWhite);

    // With an arrow head there is no figure.
    panel.Callout.SetArrowHead(ahSolid);
    panel.Elbow = false;
    bitmap = DrawPanelInto(panel, 100, 100);
    EXPECT_EQ(BitmapPixel(*bitmap, 20, 20), kBlack);  // the head's tip
    // The tip still blackens (20, 20), but (23, 18) is now white, which shows that no figure is
    // drawn when a head is set.
    EXPECT_EQ(BitmapPixel(*bitmap, 23, 18), kWhite);
}

// A mark's point at the ends of the integers (a stored position may hold
// any): the line and the figure are drawn without overflowing, flat and in
// 3D, with every head and figure.
TEST(TCallout, PointsAtTheLimitsOfTheIntegersDrawWithoutOverflow)
{
    // Min is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int
    // before it is negated.
    constexpr int Max = 2147483647;
    constexpr int Min = -2147483647 - 1;
    const TPoint points[] = {{Max, Max}, {Min, Min}, {Max, Min}, {Min, 20}, {20, Max}};
    const TArrowHeadStyle heads[] = {ahNone, ahLine, ahSolid};
    const TSeriesPointerStyle figures[] = {psRectangle, psCircle,       psTriangle,      psDownTriangle,
                                           psCross,     psDiagCross,    psStar,          psDiamond,
                                           psSmallDot,  psLeftTriangle, psRightTriangle, psHexagon};
    for (bool is3D : {false, true}) {
        for (const TPoint& p : points) {
            for (TArrowHeadStyle head : heads) {
                for (TSeriesPointerStyle figure : figures) {
                    // With a head no figure is drawn, so a head is tried with only one figure
                    // style; the other styles would repeat the same case.
                    if (head != ahNone && figure != psRectangle) {
                        continue;  // without a figure
                    }
                    SCOPED_TRACE(testing::Message()
                                 << is3D << " " << p.x << "," << p.y << " " << head << " " << figure);
                    TCalloutPanel panel;
                    panel.SetView3D(is3D);
                    panel.Callout.SetArrowHead(head);
                    panel.Callout.SetStyle(figure);
                    // The largest horizontal size pushes the figure's extent to the limit as well
                    // as the point.
                    panel.Callout.SetHorizSize(Max);
                    panel.From = p;
                    panel.Bend = TPoint{p.x, 60};
                    // Only the {20, Max} case takes the elbow path, so that path also meets an
                    // extreme y.
                    panel.Elbow = p.y == Max;
                    (void)DrawPanelInto(panel, 100, 100);
                }
            }
        }
    }
}

// Distance 3 lifts ArrowStart from 100 to 97; Length 10 puts ArrowEnd at 97 - 10 = 87; LeftTop
// moves by the same 13, from 90 to 77.
TEST(TMarksCallout, ArrowLengthMovesTheMarkUp)
{
    TMarksCallout callout;
    callout.SetDistance(3);
    callout.SetLength(10);
    TSeriesMarkPosition position;
    position.ArrowStart = TPoint{50, 100};
    position.ArrowEnd = TPoint{50, 100};
    position.LeftTop = TPoint{40, 90};
    callout.ApplyArrowLength(position);
    EXPECT_EQ(position.ArrowStart.y, 97);
    EXPECT_EQ(position.ArrowEnd.y, 87);
    EXPECT_EQ(position.LeftTop.y, 77);

    TChartSeries series(nullptr);
    TSeriesMarkPosition untouched;
    untouched.LeftTop = TPoint{1, 2};
    // Without a callout, ApplyArrowLength leaves the position unchanged.
    series.Marks()->ApplyArrowLength(untouched);  // no callout yet
    EXPECT_EQ(untouched.LeftTop.y, 2);
    EXPECT_EQ(series.Marks()->CalloutIfAny(), nullptr);
    // Reading ArrowLength creates the callout, as the next assert shows; 8 is TMarksCallout's
    // default Length.
    EXPECT_EQ(series.Marks()->ArrowLength(), 8);
    ASSERT_NE(series.Marks()->CalloutIfAny(), nullptr);
    // SetCallout(nullptr) removes the callout again, so CalloutIfAny returns to null.
    series.Marks()->SetCallout(nullptr);
    EXPECT_EQ(series.Marks()->CalloutIfAny(), nullptr);
}

TEST(TMarksCallout, LengthIsStoredOnlyWhenChanged)
{
    TMarksCallout callout;
    // Writes the callout's properties into a fresh stream on each call and returns the raw bytes;
    // finding the property name shows whether Length was written.
    const auto written = [&] {
        TMemoryStream stream;
        TWriter writer(stream);
        writer.WriteProperties(&callout);
        return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
    };
    EXPECT_EQ(written().find("Length"), std::string::npos);
    callout.SetLength(9);
    EXPECT_NE(written().find("Length"), std::string::npos);
}

// A symbol starts hidden; it is drawn only while it is visible and not transparent.
TEST(TSeriesMarksSymbol, DrawsOnlyWhenVisibleAndOpaque)
{
    TSeriesMarksSymbol symbol;
    EXPECT_FALSE(symbol.ShouldDraw());
    EXPECT_EQ(symbol.Shadow()->Size(), 1);
    symbol.SetVisible(true);
    EXPECT_TRUE(symbol.ShouldDraw());
    symbol.SetTransparent(true);
    EXPECT_FALSE(symbol.ShouldDraw());
}

}  // namespace
