// Axis drawing and layout on a recording canvas: label loops and their
// tick positions, ticks, grid lines, minor marks, the axis line, the room
// an axis takes, its position, hit test and custom drawing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// A segment from one pen position to the next; the equality and stream operators let gtest compare
// and print vectors of them.
struct TSegment {
    POINT from;
    POINT to;
    friend bool operator==(const TSegment& a, const TSegment& b)
    {
        return a.from.x == b.from.x && a.from.y == b.from.y && a.to.x == b.to.x && a.to.y == b.to.y;
    }
};

std::ostream& operator<<(std::ostream& out, const TSegment& s)
{
    return out << "(" << s.from.x << "," << s.from.y << ")-(" << s.to.x << "," << s.to.y << ")";
}

// A 2D chart over a recording canvas with a 400 x 300 plot rectangle at
// (100, 50) and the fixed-metric font of the axis tests.
class TDrawChart : public TCustomAxisPanel {
public:
    // Makes bottom and top horizontal, puts top, right and depth on the other side and fixes the
    // plot rectangle; the recorder is cleared last so that no setup call shows up in a test.
    TDrawChart() : TCustomAxisPanel(nullptr)
    {
        Bottom()->SetHorizontal(true);
        AxesList().Top()->SetHorizontal(true);
        AxesList().Top()->SetOtherSide(true);
        AxesList().Right()->SetOtherSide(true);
        AxesList().Depth()->SetOtherSide(true);
        SetChartRect(TRect{100, 50, 500, 350});
        SetView3D(false);
        // The panel's own canvas draws straight onto the recording DC.
        Canvas()->SetUseBuffer(false);
        (void)Canvas()->InitWindow(&recorder.Target, nullptr, clWhite, false, TRect{0, 0, 400, 300});
        Canvas()->Projection(100, TRect{0, 0, 400, 300}, TRect{0, 0, 400, 300});
        recorder.Clear();
    }

    [[nodiscard]] TChartAxis* Bottom() { return AxesList().Bottom(); }
    [[nodiscard]] TChartAxis* Left() { return AxesList().Left(); }

    int LineWidth(const AnsiString& line) override { return static_cast<int>(line.size()) * 6; }
    int FontHeight() override { return 10; }
    int CalcWallSize(TChartAxis*) override { return Wall; }

    // Line segments drawn since the last Clear, in order.
    [[nodiscard]] std::vector<TSegment> Segments() const
    {
        // MoveToEx sets the current point and each LineTo adds a segment from it and moves it to
        // its end; all other calls are ignored, and a LineTo with no MoveToEx before it starts at
        // (0,0).
        std::vector<TSegment> result;
        POINT at{0, 0};
        for (const TGdiCall& call : recorder.All()) {
            if (call.Op == TGdiOp::MoveToEx) {
                at = POINT{call.Arg(0), call.Arg(1)};
            } else if (call.Op == TGdiOp::LineTo) {
                const POINT to{call.Arg(0), call.Arg(1)};
                result.push_back({at, to});
                at = to;
            }
        }
        return result;
    }
    void Clear() const { recorder.Clear(); }

    int Wall = 0;
    TRecordingChartCanvas recorder;
};

class AxisDrawTest : public ::testing::Test {
protected:
    // Every test runs between TeEngineInit and TeEngineShutdown.
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }
};

// Lays out `axis` with a manual scale and value labels.
void Prepare(TChartAxis& axis, double minimum, double maximum)
{
    axis.SetLabelStyle(talValue);
    axis.SetMinMax(minimum, maximum);
    // After SetMinMax, AdjustMaxMin and then InternalCalcPositions are called, so the scale and
    // its pixel positions are ready before Draw or the layout calls.
    axis.AdjustMaxMin();
    axis.InternalCalcPositions();
}

// Hides every pen of `axis` but `keep`.
void ShowOnly(TChartAxis& axis, TChartPen* keep)
{
    // Of the six pens, only the one equal to keep stays visible, so a single kind of line is
    // drawn.
    for (TChartPen* pen : {static_cast<TChartPen*>(axis.Axis()), static_cast<TChartPen*>(axis.Ticks()),
                           static_cast<TChartPen*>(axis.TicksInner()), static_cast<TChartPen*>(axis.MinorTicks()),
                           static_cast<TChartPen*>(axis.Grid()), static_cast<TChartPen*>(axis.MinorGrid())}) {
        pen->SetVisible(pen == keep);
    }
}

// Records every label an axis draws: text and position.
struct TLabelLog {
    explicit TLabelLog(TChartAxis& axis)
    {
        // The lambda captures this, so the log must live as long as the axis draws and must not be
        // copied or moved, or the handler would write into the old object.
        axis.OnDrawLabel = TDelegate<void(TChartAxis*, int&, int&, int&, AnsiString&, bool&)>::FromFunction(
            [this](TChartAxis*, int& x, int& y, int&, AnsiString& text, bool&) {
                Texts.push_back(text);
                Points.push_back(POINT{x, y});
            });
    }
    std::vector<AnsiString> Texts;
    std::vector<POINT> Points;
};

}  // namespace

TEST_F(AxisDrawTest, ValueLabelsRunFromTheMaximumDownWithATickEach)
{
    TDrawChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Prepare(bottom, 0, 100);
    TLabelLog log(bottom);
    // On the plot from x 100 to 500, 0..100 gives 4 pixels per unit, so value 90 lies at 100 + 90
    // × 4 = 460; 350 is the plot's bottom edge.
    bottom.SetAxisPos(350);
    bottom.Draw(false);
    // "100" is 18 pixels wide, plus 10 % and the 1-2-5 rule: a step of 10.
    const std::vector<AnsiString> texts{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"};
    EXPECT_EQ(log.Texts, texts);
    const std::vector<int> ticks{500, 460, 420, 380, 340, 300, 260, 220, 180, 140, 100};
    EXPECT_EQ(bottom.TickPositions(), ticks);

    TChartAxis& left = *chart.Left();
    Prepare(left, 0, 1000);
    // The left axis is placed at the plot's left edge, x 100, and runs from y 50 at the maximum to
    // y 350 at the minimum.
    left.Draw(true);
    EXPECT_EQ(left.AxisPos(), 100);
    ASSERT_FALSE(left.TickPositions().empty());
    EXPECT_EQ(left.TickPositions().front(), 50);  // the maximum first
    EXPECT_EQ(left.TickPositions().back(), 350);
}

TEST_F(AxisDrawTest, LabelsOffTheAxisEndsAreDroppedUnlessAllowed)
{
    TDrawChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Prepare(bottom, 0, 100);
    // With LabelsOnAxis false, the labels at exactly 0 and 100 are dropped, leaving 90 down to 10.
    bottom.SetLabelsOnAxis(false);
    TLabelLog log(bottom);
    bottom.Draw(false);
    ASSERT_FALSE(log.Texts.empty());
    EXPECT_EQ(log.Texts.front(), "90");
    EXPECT_EQ(log.Texts.back(), "10");
}

TEST_F(AxisDrawTest, EventLabelsAndLogarithmicLabels)
{
    TDrawChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Prepare(bottom, 0, 100);
    // The handler hands out 0, 25 and 50 and stops at index 3, whose value 75 is not used: ticks
    // at 100 + 0, 100 + 100 and 100 + 200.
    chart.OnGetNextAxisLabel = TDelegate<void(TChartAxis*, int, double&, bool&)>::FromFunction(
        [](TChartAxis*, int index, double& value, bool& stop) {
            stop = index >= 3;
            value = index * 25.0;
        });
    bottom.Draw(false);
    EXPECT_EQ(bottom.TickPositions(), (std::vector<int>{100, 200, 300}));
    chart.OnGetNextAxisLabel = nullptr;

    TChartAxis& left = *chart.Left();
    Prepare(left, 1, 1000);
    left.SetLogarithmic(true);
    // After SetLogarithmic, AdjustMaxMin runs again; the labels are the powers of ten from the
    // minimum upward, with a thousands separator in "1,000".
    left.AdjustMaxMin();
    TLabelLog log(left);
    left.Draw(false);
    EXPECT_EQ(log.Texts, (std::vector<AnsiString>{"1", "10", "100", "1,000"}));
}

// Stop is set once before the loop: a handler that clears it once goes on
// until its value leaves the scale; the handler is asked at most 2001 times.
TEST_F(AxisDrawTest, EventLabelsStopOnlyWhenTheHandlerSaysSoOrPastIndex2000)
{
    // calls is how often the handler must be asked, and ticks how many tick positions must result.
    struct TCase {
        const char* name;
        bool clearsEveryCall;  // else only on the first call
        bool endsOffScale;     // else the handler never ends the loop itself
        int calls;
        std::size_t ticks;
    };
    const TCase cases[] = {
        {"cleared once, five values, then one off the scale", false, true, 6, 5},
        {"cleared once, never stopping", false, false, 2001, 2001},
        {"cleared every time, never stopping", true, false, 2001, 2001},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawChart chart;
        TChartAxis& bottom = *chart.Bottom();
        Prepare(bottom, 0, 100);
        int calls = 0;
        const bool endsOffScale = c.endsOffScale;
        const bool clearsEveryCall = c.clearsEveryCall;
        chart.OnGetNextAxisLabel = TDelegate<void(TChartAxis*, int, double&, bool&)>::FromFunction(
            [&calls, endsOffScale, clearsEveryCall](TChartAxis*, int index, double& value, bool& stop) {
                ++calls;
                if (index == 0 || clearsEveryCall) {
                    stop = false;
                }
                // Values cycle through 10, 30, 50, 70 and 90; in the off-scale case index 5 gives
                // 1000, past the maximum of 100, which ends the loop after 6 calls with ticks at
                // 100 + 10 × 4 = 140 up to 460, while the other cases run to index 2000.
                value = endsOffScale && index >= 5 ? 1000.0 : 10 + (index % 5) * 20.0;
            });
        bottom.Draw(false);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(bottom.TickPositions().size(), c.ticks);
        if (c.endsOffScale) {
            EXPECT_EQ(bottom.TickPositions(), (std::vector<int>{140, 220, 300, 380, 460}));
        }
        chart.OnGetNextAxisLabel = nullptr;
    }
}

TEST_F(AxisDrawTest, PointLabelsOfTheSeriesSkipOverlaps)
{
    TDrawChart chart;
    // Five points labelled P0 to P4 on the chart make the bottom axis choose text labels, the left
    // one values and the right one none; the series is detached again at the end.
    TChartSeries series(nullptr);
    series.SetParentChart(&chart);
    for (int t = 0; t < 5; ++t) {
        series.Add(t, "P" + std::to_string(t));
    }
    TChartAxis& bottom = *chart.Bottom();
    EXPECT_EQ(bottom.CalcLabelStyle(), talText);
    EXPECT_EQ(chart.Left()->CalcLabelStyle(), talValue);
    EXPECT_EQ(chart.AxesList().Right()->CalcLabelStyle(), talNone);
    Prepare(bottom, 0, 4);
    bottom.SetLabelStyle(talAuto);
    TLabelLog log(bottom);
    bottom.Draw(false);
    EXPECT_EQ(log.Texts, (std::vector<AnsiString>{"P0", "P1", "P2", "P3", "P4"}));
    // 0..4 over 400 pixels puts one point every 100 pixels.
    EXPECT_EQ(bottom.TickPositions(), (std::vector<int>{100, 200, 300, 400, 500}));

    // Squeezed into 40 pixels, every other label has no room.
    chart.SetChartRect(TRect{100, 50, 140, 350});
    Prepare(bottom, 0, 4);
    bottom.SetLabelStyle(talAuto);
    TLabelLog squeezed(bottom);
    bottom.Draw(false);
    EXPECT_EQ(squeezed.Texts, (std::vector<AnsiString>{"P0", "P2", "P4"}));
    series.SetParentChart(nullptr);
}

TEST_F(AxisDrawTest, OuterTicksStartBeyondTheWall)
{
    TDrawChart chart;
    chart.Wall = 4;
    TChartAxis& bottom = *chart.Bottom();
    Prepare(bottom, 0, 100);
    ShowOnly(bottom, bottom.Ticks());
    bottom.SetAxisPos(350);
    chart.Clear();
    bottom.Draw(false);
    const std::vector<TSegment> segments = chart.Segments();
    ASSERT_FALSE(segments.empty());
    // The first tick is at x 500 for value 100 and starts at y 355, past the axis position 350 and
    // the 4-pixel wall, running 4 pixels.
    EXPECT_EQ(segments.front(), (TSegment{{500, 355}, {500, 359}}));
}

TEST_F(AxisDrawTest, GridLinesEveryNthTickOrCenteredAndNeverAtTheEnds)
{
    TDrawChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Prepare(bottom, 0, 100);
    ShowOnly(bottom, bottom.Grid());
    // Five ticks at 10, 30, 50, 70 and 90.
    chart.OnGetNextAxisLabel = TDelegate<void(TChartAxis*, int, double&, bool&)>::FromFunction(
        [](TChartAxis*, int index, double& value, bool& stop) {
            stop = index >= 5;
            value = 10 + index * 20.0;
        });
    // With DrawEvery 2, ticks 0, 2 and 4 get lines, at 140, 300 and 460; each runs from y 51 to
    // the plot bottom at 350.
    bottom.Grid()->SetDrawEvery(2);
    chart.Clear();
    bottom.Draw(false);
    std::vector<int> xs;
    for (const TSegment& s : chart.Segments()) {
        xs.push_back(s.from.x);
        EXPECT_EQ(s.from.y, 51);
        EXPECT_EQ(s.to.y, 350);
    }
    EXPECT_EQ(xs, (std::vector<int>{140, 300, 460}));

    // Centred lines lie halfway between a tick and the one before: between 220 and 300 is 260,
    // between 380 and 460 is 420.
    bottom.Grid()->SetCentered(true);
    chart.Clear();
    bottom.Draw(false);
    xs.clear();
    for (const TSegment& s : chart.Segments()) {
        xs.push_back(s.from.x);
    }
    // Midpoints just before ticks 2 and 4.
    EXPECT_EQ(xs, (std::vector<int>{260, 420}));

    chart.Clear();
    // Lines at the plot's left and right edges, 100 and 500, are not drawn.
    bottom.DrawGridLine(100);
    bottom.DrawGridLine(500);
    EXPECT_TRUE(chart.Segments().empty());
}

TEST_F(AxisDrawTest, MinorTicksFillTheGapsAndBeyondTheEndTicks)
{
    TDrawChart chart;
    TChartAxis& bottom = *chart.Bottom();
    Prepare(bottom, 0, 100);
    ShowOnly(bottom, bottom.MinorTicks());
    bottom.SetMinorTickCount(1);
    bottom.SetAxisPos(350);
    chart.OnGetNextAxisLabel = TDelegate<void(TChartAxis*, int, double&, bool&)>::FromFunction(
        [](TChartAxis*, int index, double& value, bool& stop) {
            // One minor mark per gap between ticks at 25 and 75, that is at x 200 and 400; each
            // mark runs from y 351 to 353, just below the axis at 350.
            stop = index >= 2;
            value = 25 + index * 50.0;
        });
    chart.Clear();
    bottom.Draw(false);
    std::vector<int> xs;
    for (const TSegment& s : chart.Segments()) {
        xs.push_back(s.from.x);
        EXPECT_EQ(s.from.y, 351);
        EXPECT_EQ(s.to.y, 353);
    }
    // Ticks at 200 and 400: the marks before the first (100) and after the
    // last (500) fall on the axis ends and are dropped; between them, 300.
    EXPECT_EQ(xs, (std::vector<int>{300}));
}

TEST_F(AxisDrawTest, TheAxisLineRunsAlongTheAxisPastTheWalls)
{
    TDrawChart chart;
    chart.Wall = 3;
    TChartAxis& left = *chart.Left();
    Prepare(left, 0, 10);
    ShowOnly(left, left.Axis());
    left.SetLabels(false);
    chart.Clear();
    left.Draw(true);
    const std::vector<TSegment> segments = chart.Segments();
    ASSERT_EQ(segments.size(), 1u);
    // The line sits at the plot's left edge 100 less the 3-pixel wall, 97, and runs from the top
    // 50 down to 350 + 3 = 353.
    EXPECT_EQ(segments[0], (TSegment{{97, 50}, {97, 353}}));
}

TEST_F(AxisDrawTest, LayoutTakesRoomForTitleLabelsAndTicks)
{
    TDrawChart chart;
    TChartAxis& left = *chart.Left();
    Prepare(left, 0, 1000);
    left.SetLabelStyle(talValue);
    EXPECT_EQ(left.SizeTickAxis(), 2 + 1 + 4);
    left.MinorTicks()->SetVisible(true);
    // Showing minor ticks does not enlarge the room taken by the ticks.
    EXPECT_EQ(left.SizeTickAxis(), 7);
    const int labels = left.SizeLabels();
    EXPECT_EQ(labels, left.MaxLabelsWidth());
    // "1,000" and a blank: 36 pixels.
    EXPECT_EQ(labels, 36);

    left.Title()->SetCaption("Pips");
    left.Title()->InitAngle(90);
    TRect r{0, 0, 600, 400};
    // With true, r's left edge moves by the title's 10, the labels' 36 and the ticks' 7, so 53;
    // the title sits at 10 and the labels at 10 + 36 = 46.
    left.CalcRect(r, true);
    EXPECT_EQ(r.left, 10 + 36 + 7);
    EXPECT_EQ(left.TitlePos(), 10);
    EXPECT_EQ(left.LabelsPos(), 46);

    TRect same{0, 0, 600, 400};
    // With false the axis stays at the rectangle's edge, 0, and the positions run outward: labels
    // at -7, title a further 36 out at -43.
    left.CalcRect(same, false);
    EXPECT_EQ(left.AxisPos(), 0);
    EXPECT_EQ(left.LabelsPos(), -7);
    EXPECT_EQ(left.TitlePos(), -43);

    TChartAxis& bottom = *chart.Bottom();
    TRect b{0, 0, 600, 400};
    bottom.CalcRect(b, true);
    // The bottom axis has no title here, so its room is the label height 10 plus the ticks' 7.
    EXPECT_EQ(b.bottom, 400 - 10 - 7);
}

TEST_F(AxisDrawTest, PositionPercentMovesTheAxisInward)
{
    TDrawChart chart;
    const TRect r{0, 0, 500, 400};
    chart.Left()->SetPositionPercent(10);
    // Percent is taken of the rectangle: 10 % of the width 500 moves left 0 to 50 and right 500 to
    // 450, 10 % of the height 400 moves bottom 400 to 360, and in pixel units the same 10 moves it
    // to 390.
    EXPECT_EQ(chart.Left()->ApplyPosition(0, r), 50);
    chart.AxesList().Right()->SetPositionPercent(10);
    EXPECT_EQ(chart.AxesList().Right()->ApplyPosition(500, r), 450);
    chart.Bottom()->SetPositionPercent(10);
    EXPECT_EQ(chart.Bottom()->ApplyPosition(400, r), 360);
    chart.Bottom()->SetPositionUnits(muPixels);
    EXPECT_EQ(chart.Bottom()->ApplyPosition(400, r), 390);
}

TEST_F(AxisDrawTest, ClicksNearTheLineOrOnTheLabelsHitTheAxis)
{
    TDrawChart chart;
    TChartAxis& left = *chart.Left();
    Prepare(left, 0, 10);
    TRect r = chart.ChartRect();
    left.CalcRect(r, false);
    left.SetIsShown(true);
    EXPECT_EQ(left.AxisPos(), 100);
    // Within 2 pixels of the line counts as a hit (102 yes, 104 no), as does a point at the labels
    // position; y 40 above the plot top misses, and a hidden axis misses everywhere.
    EXPECT_TRUE(left.Clicked(102, 200));
    EXPECT_FALSE(left.Clicked(104, 200));
    EXPECT_TRUE(left.Clicked(left.LabelsPos() - 1 + 1, 200));
    EXPECT_FALSE(left.Clicked(102, 40));
    left.SetIsShown(false);
    EXPECT_FALSE(left.Clicked(100, 200));
}

TEST_F(AxisDrawTest, CustomDrawingRestoresTheScaleAndTheGrid)
{
    TDrawChart chart;
    TChartAxis& left = *chart.Left();
    Prepare(left, 0, 10);
    left.SetAutomatic(true);
    left.InternalSetMinimum(1);
    left.InternalSetMaximum(9);
    left.SetLabelStyle(talValue);
    TLabelLog log(left);
    // Draws the axis at 90 with a temporary scale of 100..200 in steps of 50, hence 200, 150, 100;
    // afterwards the minimum, maximum, increment, automatic flag, grid visibility and scale
    // minimum are as before, while the axis position stays at 90.
    left.CustomDrawMinMax(80, 60, 90, false, 100, 200, 50);
    EXPECT_EQ(log.Texts, (std::vector<AnsiString>{"200", "150", "100"}));
    EXPECT_EQ(left.Minimum(), 1);
    EXPECT_EQ(left.Maximum(), 9);
    EXPECT_EQ(left.DesiredIncrement(), 0);
    EXPECT_TRUE(left.Automatic());
    EXPECT_TRUE(left.Grid()->Visible());
    EXPECT_EQ(left.ScaleMinimum(), 1);
    EXPECT_EQ(left.AxisPos(), 90);
}

TEST_F(AxisDrawTest, AxesCopyTheirSettings)
{
    TDrawChart chart;
    TChartAxis& left = *chart.Left();
    left.SetTickLength(7);
    left.SetLabelsAngle(90);
    left.Grid()->SetDrawEvery(3);
    left.Title()->SetCaption("Profit");
    left.SetMinMax(2, 8);
    auto* custom = new TChartAxis(&chart);
    // Assign copies tick length, label angle, grid spacing, title and scale; SetMinMax left left
    // manual, so the copy is not automatic either.
    custom->Assign(&left);
    EXPECT_EQ(custom->TickLength(), 7);
    EXPECT_EQ(custom->LabelsAngle(), 90);
    EXPECT_EQ(custom->Grid()->DrawEvery(), 3);
    EXPECT_EQ(custom->Title()->Caption(), "Profit");
    EXPECT_EQ(custom->Minimum(), 2);
    EXPECT_FALSE(custom->Automatic());
}

TEST_F(AxisDrawTest, DepthAxesInvertTogetherAndLabelSeriesTitles)
{
    TDrawChart chart;
    TChartAxis* depth = chart.AxesList().Depth();
    TChartAxis* depthTop = chart.AxesList().DepthTop();
    // The depth axis starts hidden; inverting either of the two depth axes inverts the other as
    // well, and they align differently, 0 and 2.
    EXPECT_FALSE(depth->Visible());
    EXPECT_TRUE(depth->IsDepthAxis());
    depth->SetInverted(true);
    EXPECT_TRUE(depthTop->Inverted());
    depthTop->SetInverted(false);
    EXPECT_FALSE(depth->Inverted());
    EXPECT_EQ(depth->CalcLabelStyle(), talText);
    EXPECT_EQ(depth->DepthAxisAlign(), 0);
    EXPECT_EQ(depthTop->DepthAxisAlign(), 2);
}

TEST_F(AxisDrawTest, MarkPositionsCopyAndBound)
{
    TSeriesMarkPosition position;
    position.LeftTop = POINT{10, 20};
    position.Width = 30;
    position.Height = 5;
    position.Custom = true;
    TSeriesMarkPosition copy;
    copy.Assign(position);
    EXPECT_TRUE(copy.Custom);
    // Bounds adds Width and Height to LeftTop: (10,20) grows to (40,25).
    const TRect bounds = copy.Bounds();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 40);
    EXPECT_EQ(bounds.bottom, 25);
}
