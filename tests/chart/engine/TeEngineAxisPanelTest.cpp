// The axis panel's frame: the order of its steps and events, automatic axis
// ranges and series margins, interleaved series sharing a depth slot,
// paging, 3D sizes, palette colours, and a whole frame into a bitmap file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

using TLog = std::vector<std::string>;

// A panel whose steps for walls, titles and legend write to a log, with the
// fixed-metric font of the axis tests.
class TLogPanel : public TCustomAxisPanel {
public:
    // Passes no owner. The panel keeps a reference to the log, so the log must outlive it. The
    // fixture makes sure of this by declaring the log first.
    explicit TLogPanel(TLog& log) : TCustomAxisPanel(nullptr), log_(log) {}

    // Replaces the walls-rectangle step with a log entry, so the frame test can see that this step
    // runs just before DrawWalls.
    void CalcWallsRect() override { log_.push_back("walls rect"); }
    void DrawWalls() override { log_.push_back("walls"); }
    void DrawTitlesAndLegend(bool beforeSeries) override
    {
        log_.push_back(beforeSeries ? "titles before" : "titles after");
    }
    // Six pixels per character, so the caption "Profit" measures 36 pixels. Every line is 10
    // pixels high. Layout sizes then do not depend on a real font.
    int LineWidth(const AnsiString& line) override { return static_cast<int>(line.size()) * 6; }
    int FontHeight() override { return 10; }

private:
    TLog& log_;
};

// Logs the chart events it hears and whether the panel could repaint then.
class TLogTool : public TTeeCustomTool {
public:
    TLogTool(TLog& log, TCustomAxisPanel& panel) : TTeeCustomTool(nullptr), log_(log), panel_(panel) {}
    // The names array is indexed by the event's value, so its order must follow the
    // TChartToolEvent enumerators. The extra "repaint was on" line would show that the panel left
    // repainting enabled while it fired that event.
    void ChartEvent(TChartToolEvent event) override
    {
        static const char* const names[] = {"AfterDraw",      "BeforeDrawSeries", "BeforeDraw",
                                            "BeforeDrawAxes", "AfterDrawSeries",  "MouseLeave"};
        // The frame test expects no "repaint was on" lines, so the panel is seen to turn
        // RepaintEnabled off around each tool event.
        log_.push_back(std::string("tool ") + names[event]);
        if (panel_.RepaintEnabled) {
            log_.push_back("repaint was on");
        }
    }

private:
    TLog& log_;
    TCustomAxisPanel& panel_;
};

// Draws each point as a 9 x 9 box in the series colour and logs its steps.
class TBoxSeries : public TChartSeries {
public:
    // Each series logs under its own name, so when several series draw, the log shows which one
    // did each step.
    TBoxSeries(TLog& log, const std::string& name) : TChartSeries(nullptr), log_(log), name_(name) {}

    void DoBeforeDrawChart() override { log_.push_back(name_ + " before chart"); }
    void DoBeforeDrawValues() override
    {
        log_.push_back(name_ + " before values");
        // The base method is still called after logging, so the engine's own steps before drawing
        // values still run.
        TChartSeries::DoBeforeDrawValues();
    }
    void DoAfterDrawValues() override
    {
        log_.push_back(name_ + " after values");
        TChartSeries::DoAfterDrawValues();
    }
    // Fills from x-4 to x+5 and from y-4 to y+5, a 9-pixel box centred on the point. For a point
    // at (100, 50) this covers columns 96..104 and rows 46..104… rows 46..54.
    void DrawValue(int index) override
    {
        log_.push_back(name_ + " " + std::to_string(index));
        TCanvas3D* canvas = ParentChart()->Canvas();
        const int x = CalcXPosValue(XValues()->Value(index));
        const int y = CalcYPosValue(YValues()->Value(index));
        canvas->Brush()->SetColor(SeriesColor());
        canvas->FillRect(TRect{x - 4, y - 4, x + 5, y + 5});
    }
    // The same Margin on both sides. The panel narrows the bottom axis by these pixels, as the
    // margin checks in the automatic-ranges test show.
    void CalcHorizMargins(int& left, int& right) override
    {
        left = Margin;
        right = Margin;
    }

    // Zero by default, so a series starts with its first and last points on the edges of the chart
    // rectangle.
    int Margin = 0;

private:
    TLog& log_;
    std::string name_;
};

// The log is declared before the panel, so it is built first and destroyed last, and the panel's
// reference to it stays valid.
class AxisPanelTest : public ::testing::Test {
protected:
    TLog log;
    TLogPanel panel{log};
};

TEST_F(AxisPanelTest, SixStandardAxesInListOrder)
{
    ASSERT_EQ(panel.AxesList().Count(), 6);
    EXPECT_EQ(panel.CustomAxes().Count(), 0);
    EXPECT_TRUE(panel.BottomAxis()->Horizontal());
    EXPECT_FALSE(panel.BottomAxis()->OtherSide());
    EXPECT_TRUE(panel.TopAxis()->Horizontal());
    EXPECT_TRUE(panel.TopAxis()->OtherSide());
    EXPECT_EQ(panel.TopAxis()->ZPosition(), 100);
    EXPECT_EQ(panel.LeftAxis()->Title()->Angle(), 90);
    EXPECT_TRUE(panel.RightAxis()->OtherSide());
    EXPECT_EQ(panel.RightAxis()->Title()->Angle(), 270);
    EXPECT_FALSE(panel.DepthAxis()->Visible());
    EXPECT_TRUE(panel.DepthAxis()->IsDepthAxis());
    EXPECT_TRUE(panel.DepthAxis()->OtherSide());
    EXPECT_FALSE(panel.DepthTopAxis()->Visible());
    EXPECT_EQ(panel.Chart3DPercent(), 15);
    EXPECT_TRUE(panel.AxisBehind());
    EXPECT_TRUE(panel.ClipPoints());
    EXPECT_TRUE(panel.View3DWalls());
    EXPECT_TRUE(panel.RepaintEnabled);

    // A further axis is a custom one, at index 6.
    auto* custom = new TChartAxis(&panel);
    // A new axis joins the axes list after the six standard ones and is also counted among the
    // custom axes.
    EXPECT_EQ(panel.AxesList().IndexOf(custom), 6);
    EXPECT_EQ(panel.CustomAxes().Count(), 1);
}

TEST_F(AxisPanelTest, FrameStepsAndEventsInOrder)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    series.Add(5);
    series.Add(7);
    // The tool gets the panel so that it can read RepaintEnabled while each event is being
    // handled.
    panel.Tools().Add(new TLogTool(log, panel));
    panel.OnBeforeDrawChart = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("before chart"); });
    panel.OnBeforeDrawAxes = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("before axes"); });
    panel.OnBeforeDrawSeries = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("before series"); });
    panel.OnAfterDraw = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("after draw"); });
    // View3D is off, so no 3D wall sizes enter the frame and the step order is the only variable.
    panel.SetView3D(false);

    // AxisBehind decides where the axes step goes. When true, the axes events come before the
    // series events. When false, they come after AfterDrawSeries. Everything else in the sequence
    // stays the same.
    for (const bool behind : {true, false}) {
        panel.SetAxisBehind(behind);
        // The log is cleared before each frame, so the comparison sees exactly one frame's steps.
        log.clear();
        (void)DrawPanelInto(panel, 400, 300);
        TLog expected = {"tool BeforeDraw", "before chart", "s before chart", "titles before", "walls rect", "walls"};
        const TLog axes = {"tool BeforeDrawAxes", "before axes"};
        if (behind) {
            expected.insert(expected.end(), axes.begin(), axes.end());
        }
        expected.insert(expected.end(), {"tool BeforeDrawSeries", "before series", "s before values", "s 0", "s 1",
                                         "s after values", "tool AfterDrawSeries"});
        if (!behind) {
            expected.insert(expected.end(), axes.begin(), axes.end());
        }
        expected.insert(expected.end(), {"titles after", "tool AfterDraw", "after draw"});
        EXPECT_EQ(log, expected) << "AxisBehind " << behind;
        // After the frame, repainting is enabled again, even though it was off during every tool
        // event.
        EXPECT_TRUE(panel.RepaintEnabled);
    }
}

// Automatic limits take the data extremes with no padding. X runs from 2 to 6 and Y from -4 to 30.
TEST_F(AxisPanelTest, AutomaticRangesAndSeriesMargins)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    series.AddXY(2, 10);
    series.AddXY(6, -4);
    series.AddXY(4, 30);
    panel.SetView3D(false);
    (void)DrawPanelInto(panel, 400, 300);
    EXPECT_EQ(panel.BottomAxis()->Minimum(), 2);
    EXPECT_EQ(panel.BottomAxis()->Maximum(), 6);
    EXPECT_EQ(panel.LeftAxis()->Minimum(), -4);
    EXPECT_EQ(panel.LeftAxis()->Maximum(), 30);
    // The visible axes took their room out of the chart rectangle.
    EXPECT_TRUE(panel.IsAxisVisible(panel.BottomAxis()));
    EXPECT_TRUE(panel.IsAxisVisible(panel.LeftAxis()));
    EXPECT_FALSE(panel.IsAxisVisible(panel.TopAxis()));
    EXPECT_FALSE(panel.IsAxisVisible(panel.DepthAxis()));
    const TRect area = panel.ChartRect();
    // With a margin of 0, the minimum X maps to the left edge of the chart rectangle and the
    // maximum to the right edge.
    EXPECT_EQ(series.CalcXPosValue(2), area.left);
    EXPECT_EQ(series.CalcXPosValue(6), area.right);

    // Margins of 10 pixels each side move the ends inward.
    series.Margin = 10;
    (void)DrawPanelInto(panel, 400, 300);
    EXPECT_EQ(series.CalcXPosValue(2), panel.ChartRect().left + 10);
    EXPECT_EQ(series.CalcXPosValue(6), panel.ChartRect().right - 10);
    // A fixed minimum takes no margin on its side.
    panel.BottomAxis()->SetAutomaticMinimum(false);
    panel.BottomAxis()->SetMinimum(2);
    (void)DrawPanelInto(panel, 400, 300);
    EXPECT_EQ(series.CalcXPosValue(2), panel.ChartRect().left);
    EXPECT_EQ(series.CalcXPosValue(6), panel.ChartRect().right - 10);
}

// Without series, both automatic limits of the bottom axis come out as 0.
TEST_F(AxisPanelTest, NoSeriesGivesZeroRangesAndAxesFollowTheirFlags)
{
    (void)DrawPanelInto(panel, 400, 300);
    EXPECT_EQ(panel.BottomAxis()->Minimum(), 0);
    EXPECT_EQ(panel.BottomAxis()->Maximum(), 0);
    // With no active series an axis shows when its own flag is set.
    EXPECT_TRUE(panel.CalcIsAxisVisible(panel.LeftAxis()));
    // The depth axis is invisible by default, so its own flag keeps it hidden.
    EXPECT_TRUE(panel.CalcIsAxisVisible(panel.DepthAxis()) == false);
    // SetAxisVisible(false) hides the axes even when their own flags are set.
    panel.SetAxisVisible(false);
    EXPECT_FALSE(panel.CalcIsAxisVisible(panel.LeftAxis()));
}

// An inactive series still counts towards the axis range. NoActiveSeries reports true, yet the X
// range is still 3 to 9.
TEST_F(AxisPanelTest, InactiveSeriesStillGiveTheRange)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    series.AddXY(3, 1);
    series.AddXY(9, 2);
    series.SetActive(false);
    EXPECT_TRUE(panel.NoActiveSeries(panel.BottomAxis()));
    EXPECT_EQ(panel.MinXValue(panel.BottomAxis()), 3);
    EXPECT_EQ(panel.MaxXValue(panel.BottomAxis()), 9);
}

TEST_F(AxisPanelTest, SeriesSharingADepthSlotDrawInterleaved)
{
    TBoxSeries a(log, "a");
    TBoxSeries b(log, "b");
    a.SetParentChart(&panel);
    b.SetParentChart(&panel);
    // Both series get ZOrder 0, so they share one depth slot.
    a.SetZOrder(0);
    b.SetZOrder(0);
    for (int t = 0; t < 3; ++t) {
        a.Add(t);
    }
    b.Add(1);
    b.Add(2);
    log.clear();
    (void)DrawPanelInto(panel, 400, 300);
    TLog drawn;
    for (const std::string& line : log) {
        // The point entries such as "a 0" are exactly three characters long. This drops the longer
        // "a before chart" style lines and keeps only the drawn points.
        if (line.size() == 3 && (line[0] == 'a' || line[0] == 'b')) {
            drawn.push_back(line);
        }
    }
    // Points alternate by index across the series in the slot. After b runs out at two points, a
    // draws its third alone.
    EXPECT_EQ(drawn, (TLog{"a 0", "b 0", "a 1", "b 1", "a 2"}));
}

TEST_F(AxisPanelTest, Paging)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    for (int t = 0; t < 25; ++t) {
        series.Add(t);
    }
    EXPECT_EQ(panel.NumPages(), 1);
    // 25 points at 10 per page give ceil(25 / 10) = 3 pages. With no limit there is one page.
    panel.SetMaxPointsPerPage(10);
    EXPECT_EQ(panel.NumPages(), 3);
    // Page numbers are clamped to 1..NumPages: 0 becomes 1 and 99 becomes 3.
    panel.SetPage(0);
    EXPECT_EQ(panel.Page(), 1);
    panel.SetPage(99);
    EXPECT_EQ(panel.Page(), 3);
    panel.Pages().PreviousPage();
    EXPECT_EQ(panel.Page(), 2);
    panel.Pages().NextPage();
    panel.Pages().NextPage();
    EXPECT_EQ(panel.Page(), 3);
    // The first point on page 3 is (3 - 1) × 10 = 20.
    EXPECT_EQ(panel.Pages().FirstValueIndex(), 20);

    // The last page holds 5 points: stretched to the scale of a full page.
    panel.SetView3D(false);
    (void)DrawPanelInto(panel, 400, 300);
    // ScaleLastPage is on by default, so the five points on the last page span their own range, 20
    // to 24.
    EXPECT_EQ(panel.BottomAxis()->Minimum(), 20);
    EXPECT_EQ(panel.BottomAxis()->Maximum(), 24);
    // With ScaleLastPage off, the last page uses a full page's scale. The maximum becomes 20 + 4 ×
    // 10 / 5 = 28.
    panel.Pages().SetScaleLastPage(false);
    (void)DrawPanelInto(panel, 400, 300);
    EXPECT_EQ(panel.BottomAxis()->Minimum(), 20);
    EXPECT_EQ(panel.BottomAxis()->Maximum(), 20 + (24 - 20) * 10.0 / 5);

    // Fewer points per page keep the current page in range.
    panel.SetMaxPointsPerPage(20);
    // 20 per page leaves 2 pages, so the current page 3 is pulled back to 2.
    EXPECT_EQ(panel.Page(), 2);
    try {
        // A negative value throws ChartException, and the earlier 20 stays in place.
        panel.SetMaxPointsPerPage(-1);
        ADD_FAILURE() << "no exception";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "MaxPointsPerPage must be >= 0");
    }
    EXPECT_EQ(panel.MaxPointsPerPage(), 20);
}

TEST_F(AxisPanelTest, PageChangesAreAnnounced)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    for (int t = 0; t < 25; ++t) {
        series.Add(t);
    }
    int changes = 0;
    panel.OnPageChange = TDelegate<void(TObject*)>::FromFunction([&](TObject*) { ++changes; });
    panel.SetMaxPointsPerPage(10);
    panel.SetPage(2);
    panel.SetPage(2);
    // Only one call is announced. Setting the page the panel is already on announces nothing.
    EXPECT_EQ(changes, 1);
}

TEST_F(AxisPanelTest, Chart3DPercentRange)
{
    panel.SetChart3DPercent(100);
    EXPECT_EQ(panel.Chart3DPercent(), 100);
    // 0, 101 and -5 all lie outside 1..100. Each throws and leaves the earlier 100 unchanged.
    for (const int bad : {0, 101, -5}) {
        try {
            panel.SetChart3DPercent(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "3D effect percent must be between 1 and 100");
        }
        EXPECT_EQ(panel.Chart3DPercent(), 100);
    }
}

TEST_F(AxisPanelTest, Size3DWalls)
{
    panel.ChartAreaWidth = 400;
    panel.View3DOptions()->SetOrthogonal(true);
    panel.SetChart3DPercent(50);
    // A MaxZOrder of 2 means slots 0, 1 and 2. With the orthogonal slot of 20, the whole depth is
    // 3 × 20 = 60.
    panel.SetMaxZOrder(2);
    panel.CalcSize3DWalls();
    // 0.05 * 400 at an ortho angle of 45 (ratio 1), three slots.
    EXPECT_EQ(panel.SeriesWidth3D(), 20);
    EXPECT_EQ(panel.SeriesHeight3D(), 20);
    EXPECT_EQ(panel.Width3D, 60);
    EXPECT_EQ(panel.Height3D, 60);
    // In the non-orthogonal view the slot is 40 for the same 400 pixels and 50 percent. With
    // ApplySeriesZOrder off, the whole depth equals a single slot.
    panel.View3DOptions()->SetOrthogonal(false);
    panel.ApplySeriesZOrder = false;
    panel.CalcSize3DWalls();
    EXPECT_EQ(panel.SeriesWidth3D(), 40);
    EXPECT_EQ(panel.Width3D, 40);
    // Without 3D, every depth size is 0.
    panel.SetView3D(false);
    panel.CalcSize3DWalls();
    EXPECT_EQ(panel.SeriesWidth3D(), 0);
    EXPECT_EQ(panel.Width3D, 0);
    EXPECT_EQ(panel.Height3D, 0);
}

TEST_F(AxisPanelTest, PaletteColours)
{
    EXPECT_EQ(panel.GetDefaultColor(1), GetDefaultColor(1));
    panel.SetColorPalette({clRed, clGreen, clBlue});
    // The palette wraps around: index 4 of three entries is 4 mod 3 = 1, which is clGreen.
    EXPECT_EQ(panel.GetDefaultColor(4), clGreen);
    TBoxSeries a(log, "a");
    a.SetParentChart(&panel);
    a.SetSeriesColor(clRed);
    // GetFreeSeriesColor skips palette colours already used by a series in the chart. Red is
    // taken, so green comes next.
    EXPECT_EQ(panel.GetFreeSeriesColor(true), clGreen);
    TBoxSeries b(log, "b");
    b.SetParentChart(&panel);
    b.SetSeriesColor(clGreen);
    // The last palette entry is given untested.
    EXPECT_EQ(panel.GetFreeSeriesColor(true), clBlue);
}

TEST_F(AxisPanelTest, WholeFrameIntoABitmapFile)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    series.SetSeriesColor(clBlue);
    // A margin of 20 pixels keeps the first and last boxes away from the sides of the chart
    // rectangle.
    series.Margin = 20;
    for (const double y : {3.0, 8.0, 5.0, 9.0}) {
        series.Add(y);
    }
    panel.SetView3D(false);
    panel.SetColor(clWhite);
    auto bitmap = DrawPanelInto(panel, 400, 300);

    const TRect area = panel.ChartRect();
    // Back in the panel colour, inside the bevel.
    EXPECT_EQ(BitmapPixel(*bitmap, 5, 5), RGB(255, 255, 255));
    // Each point's box in the series colour, clipped to the inside of the
    // chart rectangle: the lowest and highest boxes lose their edge rows.
    for (int t = 0; t < series.Count(); ++t) {
        const int x = series.CalcXPosValue(t);
        const int y = series.CalcYPosValue(series.YValues()->Value(t));
        // The clamp keeps the sampled pixel two rows inside the chart rectangle. The boxes at the
        // lowest value 3 and the highest value 9 are cut at its edge.
        EXPECT_EQ(BitmapPixel(*bitmap, x, std::clamp(y, area.top + 2, area.bottom - 2)), RGB(0, 0, 255)) << t;
    }
    // The smallest value sits exactly on the bottom of the chart rectangle, which is why its box
    // is clipped.
    EXPECT_EQ(series.CalcYPosValue(3), area.bottom);
    // A flat chart faces the viewer: the bottom axis is drawn with the others.
    EXPECT_FALSE(panel.DrawBackWallAfter(0));
    // The bottom axis line, in black, over the whole width.
    const int axisY = panel.BottomAxis()->AxisPos();
    // The bottom axis line lies on or below the chart rectangle, never inside it.
    EXPECT_GE(axisY, area.bottom);
    for (const int x : {area.left + 1, (area.left + area.right) / 2, area.right - 2}) {
        EXPECT_EQ(BitmapPixel(*bitmap, x, axisY), RGB(0, 0, 0)) << x;
    }
    // The axes: the left axis line beside the chart rectangle, and labels
    // left of it.
    int inked = 0;
    // This counts non-white pixels in the strip left of the chart rectangle over its height. Those
    // pixels come from the left axis line and its labels.
    for (int x = 0; x < area.left; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            inked += BitmapPixel(*bitmap, x, y) != RGB(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20);

    // Saved as a bitmap file and read back pixel for pixel.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "axis-panel-frame.bmp";
    bitmap->SaveToFile(file.string());
    TBitmap loaded;
    loaded.LoadFromFile(file.string());
    // The file is removed before the size and pixel asserts, so a failing assert does not leave it
    // behind.
    std::filesystem::remove(file);
    ASSERT_EQ(loaded.Width(), 400);
    ASSERT_EQ(loaded.Height(), 300);
    // Pixels are sampled every fifth column and every seventh row, a grid that covers the whole
    // bitmap.
    for (int y = 0; y < 300; y += 7) {
        for (int x = 0; x < 400; x += 5) {
            ASSERT_EQ(BitmapPixel(loaded, x, y), BitmapPixel(*bitmap, x, y)) << x << "," << y;
        }
    }
}

}  // namespace

namespace {

TEST_F(AxisPanelTest, AxisTitleIsATransparentShapeUnlessToldOtherwise)
{
    TChartAxisTitle* title = panel.BottomAxis()->Title();
    // The title is transparent by default. That state is not stored, because it matches the
    // default.
    EXPECT_TRUE(title->Transparent());
    EXPECT_TRUE(title->DefaultTransparent());
    EXPECT_FALSE(title->IsTransparentStored());
    // Angles are reduced modulo 360, so 450 reads back as 90.
    title->SetAngle(450);
    EXPECT_EQ(title->Angle(), 90);
    title->SetAngle(0);

    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    series.Add(1);
    series.Add(2);
    panel.SetView3D(false);
    panel.SetColor(clWhite);
    title->SetCaption("Profit");
    auto bitmap = DrawPanelInto(panel, 400, 300);
    const TRect bounds = title->ShapeBounds;
    ASSERT_LT(bounds.left, bounds.right);
    // Clicked hits inside ShapeBounds and misses a point two pixels beyond its corner.
    EXPECT_TRUE(title->Clicked((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
    EXPECT_FALSE(title->Clicked(bounds.right + 2, bounds.bottom + 2));
    // Transparent: no fill around the caption.
    EXPECT_EQ(BitmapPixel(*bitmap, bounds.left + 1, bounds.top + 1), RGB(255, 255, 255));

    // An opaque title paints its frame in its colour under the caption.
    title->SetTransparent(false);
    title->SetColor(clYellow);
    title->Shadow()->SetVisible(false);
    // Once transparency differs from the default, it counts as stored.
    EXPECT_TRUE(title->IsTransparentStored());
    bitmap = DrawPanelInto(panel, 400, 300);
    const TRect opaque = title->ShapeBounds;
    // The left edge of the opaque frame carries the black pen. The pixel just inside it carries
    // the yellow fill.
    EXPECT_EQ(BitmapPixel(*bitmap, opaque.left, (opaque.top + opaque.bottom) / 2), RGB(0, 0, 0));  // its pen
    EXPECT_EQ(BitmapPixel(*bitmap, opaque.left + 1, opaque.top + 1), RGB(255, 255, 0));
}

}  // namespace

namespace {

TEST_F(AxisPanelTest, SeriesGroups)
{
    TBoxSeries a(log, "a");
    TBoxSeries b(log, "b");
    TBoxSeries c(log, "c");
    for (TBoxSeries* s : {&a, &b, &c}) {
        s->SetParentChart(&panel);
    }
    TSeriesGroups& groups = *panel.SeriesGroups();
    auto* first = static_cast<TSeriesGroup*>(groups.Add());
    // Groups added without a name are named "Group" followed by their position, starting at 1.
    EXPECT_EQ(first->Name(), "Group1");
    TSeriesGroup* named = panel.SeriesList().AddGroup("Majors");
    EXPECT_EQ(groups.Count(), 2);
    // By default FindByName ignores case. With true as the second argument, it needs an exact
    // match.
    EXPECT_EQ(groups.FindByName("MAJORS"), named);
    EXPECT_EQ(groups.FindByName("MAJORS", true), nullptr);
    EXPECT_EQ(groups.FindByName("Majors", true), named);

    // An empty group reports gaYes.
    EXPECT_EQ(first->Active(), gaYes);  // empty
    first->Add(&a);
    first->Add(&b);
    named->Add(&b);
    // Contains returns the index of the first group that holds the series, or -1 if no group does.
    EXPECT_EQ(groups.Contains(&b), 0);  // the first group holding it
    EXPECT_EQ(groups.Contains(&c), -1);

    b.SetActive(false);
    EXPECT_EQ(first->Active(), gaSome);
    // Setting gaSome leaves each member's own active state as it is.
    first->SetActive(gaSome);  // changes nothing
    EXPECT_TRUE(a.Active());
    EXPECT_FALSE(b.Active());
    // Hide deactivates every member, and Show activates all of them again.
    first->Hide();
    EXPECT_EQ(first->Active(), gaNo);
    EXPECT_FALSE(a.Active());
    first->Show();
    EXPECT_TRUE(a.Active());
    EXPECT_TRUE(b.Active());

    // A series leaving the chart leaves its groups.
    b.SetParentChart(nullptr);
    // Detaching a series from its chart also removes it from every group.
    EXPECT_EQ(groups.Contains(&b), -1);
    EXPECT_EQ(first->Series().Count(), 1);
}

}  // namespace

namespace {

TEST_F(AxisPanelTest, AxisLabelsAreRegisteredAsItemsAndCustomItemsReplaceThem)
{
    TBoxSeries series(log, "s");
    series.SetParentChart(&panel);
    for (int t = 0; t < 5; ++t) {
        series.AddXY(t, t * 10);
    }
    panel.SetView3D(false);
    (void)DrawPanelInto(panel, 400, 300);
    TAxisItems& items = panel.BottomAxis()->Items();
    // Before any custom items are added, the axis fills its items itself on each frame.
    EXPECT_TRUE(items.Automatic);
    ASSERT_GT(items.Count(), 1);
    for (int t = 0; t < items.Count(); ++t) {
        TAxisItem* item = items.Get(t);
        // Each automatic item's text is the axis label of its value. Its bounds cover the pixel of
        // that value.
        EXPECT_EQ(item->Text(), panel.BottomAxis()->LabelValue(item->Value()));
        const int x = series.CalcXPosValue(item->Value());
        EXPECT_LE(item->ShapeBounds.left, x);
        EXPECT_GE(item->ShapeBounds.right, x);
    }
    const int automatic = items.Count();
    (void)DrawPanelInto(panel, 400, 300);
    // The automatic items are rebuilt each frame rather than added to, so the count stays the
    // same.
    EXPECT_EQ(items.Count(), automatic);  // each frame starts afresh

    items.Clear();
    items.Add(2, "Two");
    items.Add(99, "Far");  // outside the axis range: not drawn
    items.Add(3);
    // Adding an item by hand turns Automatic off, so later frames keep the given items.
    EXPECT_FALSE(items.Automatic);
    (void)DrawPanelInto(panel, 400, 300);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Get(0)->Text(), "Two");
    const int x = series.CalcXPosValue(2);
    EXPECT_LE(items.Get(0)->ShapeBounds.left, x);
    EXPECT_GE(items.Get(0)->ShapeBounds.right, x);
    EXPECT_GT(items.Get(0)->ShapeBounds.bottom, panel.ChartRect().bottom);
    // An item outside the axis range is kept, but since it is not drawn its bounds stay empty.
    EXPECT_EQ(items.Get(1)->ShapeBounds, (TRect{}));
    EXPECT_LE(items.Get(2)->ShapeBounds.left, series.CalcXPosValue(3));
    // Get outside 0..Count-1 throws EListError.
    EXPECT_THROW((void)items.Get(3), EListError);

    TAxisItems copy(panel.TopAxis());
    // CopyFrom copies every item, including the one outside the range, along with its default
    // transparency.
    copy.CopyFrom(&items);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Get(1)->Value(), 99);
    EXPECT_TRUE(copy.Get(1)->Transparent());
}

}  // namespace
