// The draw-line tool (its line collection and streaming, drawing, selecting,
// moving and stretching lines by mouse, hit tolerances, the not-XOR rubber
// line restoring the pixels, painting after a zoom and clipped to the
// series' axes), the series animation (steps, groups and redraws on a pump
// double and the manual clock, Stop from a handler, loops, a series freed
// while messages are pumped), the full-screen tool on headless forms and the
// rectangle tool's bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/TeeTools.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Screen.h"
#include "tests/chart/ChartTest.h"
#include "tests/chart/ChartToolFixture.h"
#include "tests/support/HeadlessForms.h"

namespace {

// The tool chart without grids, a point at each corner of its ranges and a
// draw line tool, drawn once.
class DrawLineTest : public ChartToolFixture {
protected:
    // The points at (0, 0) and (200, 100) fix the axis ranges that X and Y convert through; each
    // of the tool's events appends its name to log, and the tests compare the order of those
    // entries.
    void SetUp() override
    {
        ChartToolFixture::SetUp();
        HideGrids();
        series.AddXY(0, 0);
        series.AddXY(200, 100);
        tool = new TDrawLineTool(nullptr);
        tool->SetParentChart(&chart);
        tool->Pen()->SetColor(clRed);
        // Bind ties each event to a fixture method on this object, so the handlers' entries land
        // in this test's log.
        tool->OnNewLine = TNotifyEvent::Bind<&DrawLineTest::NewLine>(this);
        tool->OnSelect = TNotifyEvent::Bind<&DrawLineTest::Select>(this);
        tool->OnDragLine = TNotifyEvent::Bind<&DrawLineTest::DragLine>(this);
        tool->OnDraggedLine = TNotifyEvent::Bind<&DrawLineTest::DraggedLine>(this);
        // The chart is drawn once before any test, so X and Y convert against a laid-out chart.
        Draw();
    }
    // The tool has no owner, so the fixture frees it here while the chart still exists.
    void TearDown() override { delete tool; }

public:
    // Each handler only records its event's name; the tests compare the log's entries and their
    // order.
    void NewLine(TObject*) { log.push_back("new"); }
    void Select(TObject*) { log.push_back("select"); }
    void DragLine(TObject*) { log.push_back("drag"); }
    void DraggedLine(TObject*) { log.push_back("dragged"); }
    // An OnSelecting handler that logs the attempt and sets allow to false, vetoing the selection
    // the tool is about to make.
    void Refuse(TDrawLineTool*, TDrawLine*, bool& allow)
    {
        log.push_back("selecting");
        allow = false;
    }

protected:
    // X turns a bottom-axis value into its pixel column and Y a left-axis value into its pixel
    // row; CalcPosPoint does the reverse when the tests check stored values.
    [[nodiscard]] int X(double v) { return chart.BottomAxis()->CalcPosValue(v); }
    [[nodiscard]] int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    // A line from (x0, y0) to (x1, y1) in axis values.
    TDrawLine* Line(double x0, double y0, double x1, double y1, TDrawLineStyle style = dlLine)
    {
        // AddLine stores the values without raising OnNewLine, as the first test checks.
        TDrawLine* line = tool->Lines()->AddLine(x0, y0, x1, y1);
        line->SetStyle(style);
        return line;
    }

    TDrawLineTool* tool = nullptr;
    std::vector<std::string> log;
};

TEST_F(DrawLineTest, DefaultsDescriptionsAndTheLineCollection)
{
    EXPECT_EQ(TDrawLineTool::ClassDescription(), "Draw Line");
    EXPECT_EQ(TDrawLineTool::ClassLongDescription(), "Allows drawing custom lines by dragging the mouse.");
    EXPECT_EQ(TDrawLineTool::ClassEditorClass(), "TDrawLineEdit");
    EXPECT_EQ(tool->Button(), mbLeft);
    EXPECT_EQ(tool->ClickTolerance(), 0);
    EXPECT_TRUE(tool->EnableDraw());
    EXPECT_TRUE(tool->EnableSelect());
    EXPECT_TRUE(tool->SelectNewLines());
    EXPECT_EQ(tool->Style(), dlLine);
    EXPECT_EQ(tool->Lines()->Count(), 0);
    EXPECT_EQ(tool->Lines()->Last(), nullptr);
    EXPECT_EQ(tool->Selected(), nullptr);

    // AddLine makes the tool the line's parent and puts the line last in the collection.
    TDrawLine* a = tool->Lines()->AddLine(1, 2, 3, 4);
    EXPECT_EQ(a->GetParent(), tool);
    EXPECT_EQ(tool->Lines()->Last(), a);
    EXPECT_DOUBLE_EQ(a->X0(), 1);
    EXPECT_DOUBLE_EQ(a->Y0(), 2);
    EXPECT_DOUBLE_EQ(a->X1(), 3);
    EXPECT_DOUBLE_EQ(a->Y1(), 4);
    EXPECT_TRUE(log.empty()) << "AddLine does not announce a new line";
    // The second constructor announces the line.
    auto* b = new TDrawLine(tool->Lines(), 5, 6, 7, 8);
    EXPECT_EQ(log, std::vector<std::string>{"new"});
    EXPECT_EQ(tool->Lines()->Count(), 2);
    EXPECT_DOUBLE_EQ(b->Y1(), 8);

    // A line's own pen starts as a copy of the tool's; none again frees it.
    EXPECT_FALSE(a->HasOwnPen());
    // Reading Pen() on a line without its own pen creates one copied from the tool's red pen, so
    // this read alone makes HasOwnPen true.
    EXPECT_EQ(a->Pen()->Color(), clRed);
    EXPECT_TRUE(a->HasOwnPen());
    // The line's pen is separate: changing it to blue leaves the tool's pen red.
    a->Pen()->SetColor(clBlue);
    EXPECT_EQ(tool->Pen()->Color(), clRed);
    // Passing nullptr drops the line's own pen, so the line goes back to the tool's.
    a->SetPen(nullptr);
    EXPECT_FALSE(a->HasOwnPen());

    // Items put copies into the existing line, pen and style too.
    b->Pen()->SetWidth(3);
    b->SetStyle(dlEllipse);
    // SetItems copies b's values into the line already at index 0 rather than putting b there, so
    // a stays at index 0 but takes X0 of 5, the ellipse style and the pen width of 3.
    tool->Lines()->SetItems(0, b);
    EXPECT_EQ(tool->Lines()->Items(0), a);
    EXPECT_DOUBLE_EQ(a->X0(), 5);
    EXPECT_EQ(a->Style(), dlEllipse);
    EXPECT_EQ(a->Pen()->Width(), 3);

    // Freeing the selected line clears the selection.
    tool->SetSelected(b);
    // Deleting b also takes it out of the collection, and the tool's selection is cleared with it.
    delete b;
    EXPECT_EQ(tool->Selected(), nullptr);
    tool->SetSelected(a);
    // DeleteSelected frees the line and removes it, so the count drops from 1 to 0.
    tool->DeleteSelected();
    EXPECT_EQ(tool->Selected(), nullptr);
    EXPECT_EQ(tool->Lines()->Count(), 0);
    tool->DeleteSelected();  // nothing selected: nothing happens
}

TEST_F(DrawLineTest, DraggingDrawsANewSelectedLineAndAClickDrawsNone)
{
    // Press and release points are pixels, so the stored ends are the values at those pixels, not
    // the round values 50, 20, 150 and 80.
    const int x0 = X(50);
    const int y0 = Y(20);
    const int x1 = X(150);
    const int y1 = Y(80);
    // A press on empty ground starts drawing and sets the chart's MouseCancelled flag.
    Down(x0, y0);
    EXPECT_TRUE(tool->Drawing());
    EXPECT_TRUE(chart.MouseCancelled);
    // Each move raises OnDragLine and the release raises OnNewLine, giving drag, drag, new; the
    // new line is selected without an OnSelect entry.
    Move((x0 + x1) / 2, (y0 + y1) / 2);
    Move(x1, y1);
    Up(x1, y1);
    EXPECT_FALSE(tool->Drawing());
    ASSERT_EQ(tool->Lines()->Count(), 1);
    TDrawLine* line = tool->Lines()->Items(0);
    // Each end is compared with CalcPosPoint of its pixel, because the pixel round trip need not
    // give back exactly 50, 20, 150 or 80.
    EXPECT_DOUBLE_EQ(line->X0(), chart.BottomAxis()->CalcPosPoint(x0));
    EXPECT_DOUBLE_EQ(line->Y0(), chart.LeftAxis()->CalcPosPoint(y0));
    EXPECT_DOUBLE_EQ(line->X1(), chart.BottomAxis()->CalcPosPoint(x1));
    EXPECT_DOUBLE_EQ(line->Y1(), chart.LeftAxis()->CalcPosPoint(y1));
    EXPECT_EQ(tool->Selected(), line);
    EXPECT_EQ(log, (std::vector<std::string>{"drag", "drag", "new"}));

    // Pressing and releasing at one point draws nothing (and deselects).
    log.clear();
    // A press on empty ground deselects the line drawn above, and a release at the same pixel adds
    // nothing.
    Down(X(20), Y(90));
    Up(X(20), Y(90));
    EXPECT_EQ(tool->Lines()->Count(), 1);
    EXPECT_EQ(tool->Selected(), nullptr);
    EXPECT_TRUE(log.empty());

    // The new line takes the tool's style; without SelectNewLines it is not
    // selected; another button draws nothing.
    tool->SetStyle(dlRectangle);
    tool->SetSelectNewLines(false);
    // mbRight is not the tool's Button, which is mbLeft, so this drag adds no line.
    Down(X(10), Y(10), mbRight);
    Move(X(30), Y(30));
    Up(X(30), Y(30), mbRight);
    EXPECT_EQ(tool->Lines()->Count(), 1);
    Down(X(10), Y(10));
    Move(X(30), Y(30));
    Up(X(30), Y(30));
    ASSERT_EQ(tool->Lines()->Count(), 2);
    EXPECT_EQ(tool->Lines()->Items(1)->Style(), dlRectangle);
    EXPECT_EQ(tool->Selected(), nullptr);

    // With EnableDraw off a press on empty ground starts nothing.
    tool->SetEnableDraw(false);
    // The flag is cleared first, so the press below starts from a known state.
    chart.MouseCancelled = false;
    Down(X(100), Y(5));
    EXPECT_FALSE(tool->Drawing());
}

TEST_F(DrawLineTest, HitsAtTheirExactLimits)
{
    // A level line at value 50 from 20 to 180, tested at its middle, x = X(100).
    TDrawLine* line = Line(20, 50, 180, 50);
    const int y = Y(50);
    const int x = X(100);
    // The chart library's line test: within the tolerance plus one pixel.
    struct Case {
        int tolerance, dy;
        bool hit;
    };
    // Each tolerance t is bracketed: an offset of t + 1 pixels hits and t + 2 misses, checked
    // above the line for t = 0 and 2 and below it for t = 4; for t = 0 an offset of 2 below misses
    // too.
    const Case cases[] = {{0, 0, true},  {0, -1, true},  {0, -2, false}, {0, 2, false},
                          {2, -3, true}, {2, -4, false}, {4, 5, true},   {4, 6, false}};
    for (const Case& c : cases) {
        tool->SetClickTolerance(c.tolerance);
        // The two-argument Clicked uses the tool's ClickTolerance and the three-argument one uses
        // the value passed; both must give the same answer for every row.
        EXPECT_EQ(tool->Clicked(x, y + c.dy), c.hit ? line : nullptr) << c.tolerance << " " << c.dy;
        EXPECT_EQ(tool->Clicked(x, y + c.dy, c.tolerance), c.hit ? line : nullptr) << c.tolerance << " " << c.dy;
    }
    // The tolerance goes back to 0 so the handle checks below measure the handle box alone.
    tool->SetClickTolerance(0);

    // The end handles: 3 pixels before, 2 after the end's pixel.
    const int ex = X(180);
    // chEnd tests only the end handle: from ex - 3 to ex + 2 on both axes is inside, ex + 3 and ex
    // - 4 are outside.
    EXPECT_EQ(tool->InternalClicked(ex - 3, y - 3, chEnd), line);
    EXPECT_EQ(tool->InternalClicked(ex + 2, y + 2, chEnd), line);
    EXPECT_EQ(tool->InternalClicked(ex + 3, y, chEnd), nullptr);
    EXPECT_EQ(tool->InternalClicked(ex - 4, y, chEnd), nullptr);
    // The start handle sits at X(20), far from the end pixel, so chStart misses there.
    EXPECT_EQ(tool->InternalClicked(ex, y, chStart), nullptr);
    EXPECT_EQ(tool->Clicked(ex + 2, y + 2), line) << "an end counts as the line";

    // Parallel pairs are hit on either line, not between them.
    TDrawLine* pair = Line(20, 10, 60, 30, dlHorizParallel);
    EXPECT_EQ(tool->Clicked(X(40), Y(10)), pair);
    EXPECT_EQ(tool->Clicked(X(40), Y(30)), pair);
    EXPECT_EQ(tool->Clicked(X(40), Y(20)), nullptr);
    // A vertical parallel pair is two upright lines at x 100 and 140 spanning y 70 to 90; x 120
    // lies between them.
    TDrawLine* columns = Line(100, 70, 140, 90, dlVertParallel);
    EXPECT_EQ(tool->Clicked(X(100), Y(80)), columns);
    EXPECT_EQ(tool->Clicked(X(140), Y(80)), columns);
    EXPECT_EQ(tool->Clicked(X(120), Y(80)), nullptr);

    // Rectangles and ellipses are hit anywhere inside their box.
    TDrawLine* box = Line(150, 95, 190, 70, dlEllipse);
    // The box spans x 150 to 190 and y 70 to 95, so (170, 82) is inside and x 195 is outside.
    EXPECT_EQ(tool->Clicked(X(170), Y(82)), box);
    EXPECT_EQ(tool->Clicked(X(195), Y(82)), nullptr);
    box->SetStyle(dlRectangle);
    EXPECT_EQ(tool->Clicked(X(152), Y(72)), box);

    // The selected line is tested before lines with lower indexes.
    TDrawLine* over = Line(20, 50, 180, 50);
    // over lies exactly on line; unselected, the lower index wins, and once over is selected it is
    // tested first and wins.
    EXPECT_EQ(tool->Clicked(x, y), line);
    tool->SetSelected(over);
    EXPECT_EQ(tool->Clicked(x, y), over);
}

TEST_F(DrawLineTest, SelectingMovingAndStretchingALine)
{
    TDrawLine* line = Line(50, 50, 150, 50);
    const int y = Y(50);
    // A click on the line selects it; a click without a drag keeps its values.
    Down(X(100), y);
    // A press on the line's body selects it, takes the press away from the chart and sets the
    // handle to chSeries.
    EXPECT_TRUE(chart.MouseCancelled);
    EXPECT_EQ(tool->Selected(), line);
    EXPECT_EQ(tool->Handle(), chSeries);
    Up(X(100), y);
    EXPECT_EQ(tool->Handle(), chNone);
    EXPECT_DOUBLE_EQ(line->X0(), 50);
    EXPECT_DOUBLE_EQ(line->X1(), 150);
    EXPECT_EQ(log, std::vector<std::string>{"select"});

    // Dragging the body moves both ends by the mouse's way.
    log.clear();
    // The line is already selected, so no select entry comes this time.
    Down(X(100), y);
    Move(X(100) + 10, y - 20);
    Move(X(100) + 30, y - 40);
    Up(X(100) + 30, y - 40);
    // The mouse moved 30 pixels right and 40 up, so each end is the value at its old pixel shifted
    // by that offset.
    EXPECT_DOUBLE_EQ(line->X0(), chart.BottomAxis()->CalcPosPoint(X(50) + 30));
    EXPECT_DOUBLE_EQ(line->Y0(), chart.LeftAxis()->CalcPosPoint(y - 40));
    EXPECT_DOUBLE_EQ(line->X1(), chart.BottomAxis()->CalcPosPoint(X(150) + 30));
    EXPECT_DOUBLE_EQ(line->Y1(), chart.LeftAxis()->CalcPosPoint(y - 40));
    EXPECT_EQ(log, (std::vector<std::string>{"drag", "drag", "dragged"}));

    // The start handle stretches the start only.
    log.clear();
    // The end's values are kept so the test can show that stretching the start leaves them as they
    // are.
    const double x1 = line->X1();
    const double y1 = line->Y1();
    const int sx = X(line->X0());
    const int sy = Y(line->Y0());
    // One pixel off the start's pixel lies within the handle box (3 before, 2 after), so the press
    // grabs chStart rather than the body.
    Down(sx + 1, sy + 1);
    EXPECT_EQ(tool->Handle(), chStart);
    Move(X(10), Y(90));
    Up(X(10), Y(90));
    EXPECT_DOUBLE_EQ(line->X0(), chart.BottomAxis()->CalcPosPoint(X(10)));
    EXPECT_DOUBLE_EQ(line->Y0(), chart.LeftAxis()->CalcPosPoint(Y(90)));
    EXPECT_DOUBLE_EQ(line->X1(), x1);
    EXPECT_DOUBLE_EQ(line->Y1(), y1);
    EXPECT_EQ(log, (std::vector<std::string>{"drag", "dragged"}));

    // The end handle stretches the end only.
    Down(X(x1) - 2, Y(y1));
    // Two pixels before the end's pixel is still inside the end handle.
    EXPECT_EQ(tool->Handle(), chEnd);
    Move(X(190), Y(5));
    Up(X(190), Y(5));
    EXPECT_DOUBLE_EQ(line->X0(), chart.BottomAxis()->CalcPosPoint(X(10)));
    EXPECT_DOUBLE_EQ(line->X1(), chart.BottomAxis()->CalcPosPoint(X(190)));
}

TEST_F(DrawLineTest, ARefusedLineIsNeitherSelectedNorDragged)
{
    TDrawLine* first = Line(20, 20, 180, 20);
    TDrawLine* second = Line(20, 80, 180, 80);
    // first is selected beforehand, so the test can show that the veto keeps it selected.
    tool->SetSelected(first);
    tool->OnSelecting = TDrawLineSelecting::Bind<&DrawLineTest::Refuse>(this);
    // The press hits second, so Refuse runs and vetoes it; the press is still taken
    // (MouseCancelled), but with no handle the move drags nothing and no new line is drawn.
    Down(X(100), Y(80));
    EXPECT_TRUE(chart.MouseCancelled);
    EXPECT_EQ(tool->Selected(), first);
    EXPECT_EQ(tool->Handle(), chNone);
    Move(X(100), Y(60));
    Up(X(100), Y(60));
    EXPECT_DOUBLE_EQ(first->Y0(), 20);
    EXPECT_DOUBLE_EQ(first->Y1(), 20);
    EXPECT_DOUBLE_EQ(second->Y0(), 80);
    EXPECT_EQ(tool->Lines()->Count(), 2);
    EXPECT_EQ(log, std::vector<std::string>{"selecting"});
}

TEST_F(DrawLineTest, HoverShowsCrossOverHandlesAndHandOverLines)
{
    TDrawLine* line = Line(50, 50, 150, 50);
    // Hovering with no button over an unselected line shows the hand cursor and takes the event.
    Move(X(100), Y(50));
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    EXPECT_TRUE(chart.MouseCancelled);
    tool->SetSelected(line);
    // One pixel past the selected line's end is inside its end handle, where the cursor becomes a
    // cross.
    Move(X(150) + 1, Y(50));
    EXPECT_EQ(chart.Cursor(), crCross);
    EXPECT_TRUE(chart.MouseCancelled);
    Move(X(100), Y(20));
    // Over empty ground MouseCancelled ends up false.
    EXPECT_FALSE(chart.MouseCancelled);

    // Without selection nothing is hit: a press draws instead, and turning
    // selection off drops the selected line.
    tool->SetEnableSelect(false);
    // Turning EnableSelect off also clears the current selection.
    EXPECT_EQ(tool->Selected(), nullptr);
    // This press lands on the line, but with selection off it starts a new drawing.
    Down(X(100), Y(50));
    EXPECT_TRUE(tool->Drawing());
    Up(X(100), Y(50));
}

TEST_F(DrawLineTest, TheRubberLineRestoresThePixelsExactly)
{
    Line(30, 30, 170, 90);
    Draw();
    // A snapshot taken with the stored line drawn; the rubber line must give back exactly these
    // pixels.
    const std::vector<COLORREF> before = Pixels();
    const int x0 = X(20);
    const int y0 = Y(70);
    Down(x0, y0);
    // Each move draws the rubber line over the bitmap, so the pixels differ from the snapshot
    // while it is shown.
    Move(X(180), Y(10));
    EXPECT_FALSE(Pixels() == before);
    Move(X(100), Y(95));
    EXPECT_FALSE(Pixels() == before);
    // Back to the press point: the last rubber line is erased, a line of no
    // length is drawn in its place.
    Move(x0, y0);
    EXPECT_TRUE(Pixels() == before);
    // Releasing at the press point adds no line: the count is still the one line added above.
    Up(x0, y0);
    EXPECT_EQ(tool->Lines()->Count(), 1);

    // Moving a selected line draws and erases it in not-XOR the same way.
    TDrawLine* line = tool->Lines()->Items(0);
    // The line runs from x 30 to 170, so x 100 is 70/140 of the way along it: 30 + 60 × 0.5 gives
    // y 60, a point on the line, which selects it.
    Down(X(100), Y(line->Y0() + (line->Y1() - line->Y0()) * 70 / 140));
    ASSERT_EQ(tool->Selected(), line);
    // Redrawn with the line selected, so the snapshot includes its handles.
    Draw();
    const std::vector<COLORREF> selected = Pixels();
    const int mx = X(100);
    const int my = Y(60);
    // A release at the press point is a click and leaves the line's values as they were.
    Up(mx, my);
    Down(mx, my);
    Move(mx + 25, my - 15);
    EXPECT_FALSE(Pixels() == selected);
    // Back at the press point the drag offset is zero, so the pixels match the selected snapshot
    // again.
    Move(mx, my);
    EXPECT_TRUE(Pixels() == selected);
    Up(mx, my);
}

TEST_F(DrawLineTest, LinesArePaintedAtTheirValuesThroughAZoomAndClippedToTheAxes)
{
    Line(50, 50, 150, 50);
    Draw();
    // The red pen shows at the line's pixel but not two pixels above it.
    EXPECT_EQ(Pixel(*bitmap, X(100), Y(50)), static_cast<COLORREF>(clRed));
    EXPECT_NE(Pixel(*bitmap, X(100), Y(50) - 2), static_cast<COLORREF>(clRed));

    // Zoomed in, the line keeps its values and is drawn at the new place.
    chart.LeftAxis()->SetMinMax(25, 75);
    // The left axis now shows 25 to 75; Y converts after this Draw, so the line is found at value
    // 50's new pixel while its stored value stays 50.
    Draw();
    EXPECT_EQ(Pixel(*bitmap, X(100), Y(50)), static_cast<COLORREF>(clRed));
    EXPECT_DOUBLE_EQ(tool->Lines()->Items(0)->Y0(), 50);
    chart.LeftAxis()->SetMinMax(0, 100);
    Draw();
    EXPECT_EQ(Pixel(*bitmap, X(100), Y(50)), static_cast<COLORREF>(clRed));

    // A line reaching beyond the axes stops at their rectangle when the tool
    // has a series.
    tool->Lines()->Clear();
    // This line runs from -100 to 300, beyond the bottom axis's range of 0 to 200.
    Line(-100, 40, 300, 40);
    // Giving the tool a series makes it clip its lines to that series' axes, so nothing red shows
    // three pixels outside either end of the bottom axis.
    tool->SetSeries(&series);
    Draw();
    const int y = Y(40);
    EXPECT_EQ(Pixel(*bitmap, X(100), y), static_cast<COLORREF>(clRed));
    EXPECT_NE(Pixel(*bitmap, chart.BottomAxis()->StartPixel() - 3, y), static_cast<COLORREF>(clRed));
    EXPECT_NE(Pixel(*bitmap, chart.BottomAxis()->EndPixel() + 3, y), static_cast<COLORREF>(clRed));

    // The selected line shows its two handles in black.
    tool->SetSelected(tool->Lines()->Items(0));
    // Moving the start to 20 puts it inside the axes, so its handle can be read at X(20) - 2, y -
    // 2, inside the handle box.
    tool->Lines()->Items(0)->SetX0(20);
    Draw();
    EXPECT_EQ(Pixel(*bitmap, X(20) - 2, y - 2), static_cast<COLORREF>(clBlack));
}

TEST_F(DrawLineTest, InThreeDEveryStyleIsDrawnAtTheFrontAndTheRubberLineStillRestores)
{
    chart.SetView3D(true);
    Draw();
    // The empty 3D chart, kept so each style's drawing can be told apart from it.
    const std::vector<COLORREF> empty = Pixels();
    // Each style is drawn alone, after clearing, and must change the picture and leave more than
    // 20 red pixels.
    for (TDrawLineStyle style : {dlLine, dlHorizParallel, dlVertParallel, dlRectangle, dlEllipse}) {
        tool->Lines()->Clear();
        Line(40, 30, 160, 70, style);
        Draw();
        EXPECT_FALSE(Pixels() == empty) << style;
        int red = 0;
        for (COLORREF c : Pixels()) {
            red += c == static_cast<COLORREF>(clRed) ? 1 : 0;
        }
        EXPECT_GT(red, 20) << style;
    }
    // The rubber shape follows the tool's style, so this checks that an ellipse outline drawn in
    // 3D is erased just as exactly as a line.
    tool->SetStyle(dlEllipse);
    Draw();
    const std::vector<COLORREF> before = Pixels();
    Down(X(30), Y(20));
    Move(X(120), Y(80));
    EXPECT_FALSE(Pixels() == before);
    Move(X(30), Y(20));
    EXPECT_TRUE(Pixels() == before);
    Up(X(30), Y(20));
}

TEST_F(DrawLineTest, HandlesAreSilverOnABlackChartAndALinesOwnPenDrawsIt)
{
    TDrawLine* line = Line(50, 50, 150, 50);
    // The line's own blue pen overrides the tool's red one when painting.
    line->Pen()->SetColor(clBlue);
    tool->SetSelected(line);
    Draw();
    EXPECT_EQ(Pixel(*bitmap, X(100), Y(50)), static_cast<COLORREF>(clBlue));
    // On the default chart colour the selected line's handles are black.
    EXPECT_EQ(Pixel(*bitmap, X(50) - 2, Y(50) - 2), static_cast<COLORREF>(clBlack));
    // Once the chart itself is black, the handles are drawn in silver instead.
    chart.SetColor(clBlack);
    Draw();
    EXPECT_EQ(Pixel(*bitmap, X(150) + 2, Y(50) + 2), static_cast<COLORREF>(clSilver));
}

TEST_F(DrawLineTest, LinesAreWrittenAndReadWithTheirChart)
{
    series.SetParentChart(nullptr);
    // The name appears in the written header, "object ChartTool1: TDrawLineTool".
    tool->SetName("ChartTool1");
    tool->SetStyle(dlVertParallel);
    tool->SetClickTolerance(3);
    tool->SetEnableDraw(false);
    Line(1.5, 2.5, 3.5, 4.5);
    TDrawLine* own = Line(10, 20, 30, 40, dlEllipse);
    own->Pen()->SetColor(clGreen);
    const std::string text = WriteChartText(chart);
    for (const char* part :
         {"object ChartTool1: TDrawLineTool", "ClickTolerance = 3", "EnableDraw = False", "Style = dlVertParallel",
          "Lines = <", "X0 = 1.5", "Y1 = 4.5", "Style = dlEllipse", "Pen.Color = clGreen"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // Of the lines only the one with its own pen writes one.
    const std::string lines = text.substr(text.find("Lines = <"), text.find("end>") - text.find("Lines = <"));
    EXPECT_EQ(lines.find("Pen."), lines.rfind("Pen.")) << lines;

    TChart copy(nullptr);
    // The first line, the object header, and the final "end" are cut off, so ReadChartText gets
    // only the body to read into copy.
    const std::string body = text.substr(text.find('\n') + 1, text.rfind("end") - text.find('\n') - 1);
    ReadChartText(copy, body);
    ASSERT_EQ(copy.Tools().Count(), 1);
    auto* read = dynamic_cast<TDrawLineTool*>(copy.Tools().Items(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Style(), dlVertParallel);
    EXPECT_EQ(read->ClickTolerance(), 3);
    EXPECT_FALSE(read->EnableDraw());
    ASSERT_EQ(read->Lines()->Count(), 2);
    EXPECT_DOUBLE_EQ(read->Lines()->Items(0)->X0(), 1.5);
    EXPECT_DOUBLE_EQ(read->Lines()->Items(0)->Y1(), 4.5);
    // A line written without a pen is read back without one, still using the tool's pen.
    EXPECT_FALSE(read->Lines()->Items(0)->HasOwnPen());
    EXPECT_EQ(read->Lines()->Items(1)->Style(), dlEllipse);
    ASSERT_TRUE(read->Lines()->Items(1)->HasOwnPen());
    EXPECT_EQ(read->Lines()->Items(1)->Pen()->Color(), clGreen);
    const std::string again = WriteChartText(copy);
    // Written again, the copy matches the original text everywhere after its first line.
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));

    // Assign copies the settings and the lines.
    TDrawLineTool other(nullptr);
    // Assign copies the lines as well as the settings, so other gets both of the read tool's
    // lines.
    other.Assign(read);
    EXPECT_EQ(other.Lines()->Count(), 2);
    EXPECT_EQ(other.ClickTolerance(), 3);
    EXPECT_EQ(other.Style(), dlVertParallel);
}

// ===== Series animation ===========================================================

class SeriesAnimationTest : public ::testing::Test {
protected:
    // 3D is off and the series holds four values, 10 to 40; the animation's message pump is
    // replaced by the fixture's Pump, and the pump it replaces is kept so TearDown can put it
    // back.
    void SetUp() override
    {
        chart.SetView3D(false);
        series.SetParentChart(&chart);
        for (int t = 0; t < 4; ++t) {
            series.Add(10 + 10 * t);  // 10, 20, 30, 40
        }
        tool.SetSeries(&series);
        tool.OnStep = TSeriesAnimationStep::Bind<&SeriesAnimationTest::Step>(this);
        tool.OnStart = TNotifyEvent::Bind<&SeriesAnimationTest::Started>(this);
        tool.OnStop = TNotifyEvent::Bind<&SeriesAnimationTest::Stopped>(this);
        // SetTeeMessagePump returns the pump it replaces, which TearDown puts back.
        previousPump = SetTeeMessagePump([this] { Pump(); });
    }
    void TearDown() override { SetTeeMessagePump(previousPump); }

public:
    // Runs during the animation: it checks that the sender is the tool and still running, records
    // the step and the series values at that moment, and calls Stop from inside the handler once
    // stopAfterSteps is reached.
    void Step(TSeriesAnimationTool* sender, int step)
    {
        EXPECT_EQ(sender, &tool);
        EXPECT_TRUE(tool.Running());
        steps.push_back(step);
        valuesAtStep.push_back(Values());
        if (stopAfterSteps > 0 && static_cast<int>(steps.size()) == stopAfterSteps) {
            tool.Stop();
        }
    }
    void Started(TObject*) { events.push_back("start"); }
    void Stopped(TObject*) { events.push_back("stop"); }

protected:
    // Each pump counts once and moves the manual clock by advancePerPump; on pump number
    // freeAtPump it frees the series in freed, as if a message freed it mid-run.
    void Pump()
    {
        ++pumps;
        clock.Advance(advancePerPump);
        if (freeAtPump > 0 && pumps == freeAtPump) {
            delete freed;
            freed = nullptr;
        }
    }
    // Reads the mandatory value list of s, or of the fixture's series when s is null.
    [[nodiscard]] std::vector<double> Values(TChartSeries* s = nullptr)
    {
        TChartValueList* list = (s != nullptr ? s : &series)->MandatoryValueList();
        std::vector<double> v;
        for (int t = 0; t < list->Count(); ++t) {
            v.push_back(list->Value(t));
        }
        return v;
    }

    // Members are built in declaration order, so the manual clock is in place before the chart and
    // tool exist and is removed only after they are destroyed.
    ManualClock clock;
    ScopedClock scopedClock{clock};
    TChart chart{nullptr};
    TBoxSeries series;
    TSeriesAnimationTool tool{nullptr};
    TTeeMessagePump previousPump;
    std::vector<int> steps;
    std::vector<std::vector<double>> valuesAtStep;
    std::vector<std::string> events;
    int pumps = 0;
    // With 0 the manual clock never moves.
    int advancePerPump = 0;
    // 0 here and in freeAtPump turns the feature off.
    int stopAfterSteps = 0;
    int freeAtPump = 0;
    TChartSeries* freed = nullptr;
};

TEST_F(SeriesAnimationTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TSeriesAnimationTool::ClassDescription(), "Series Animation");
    EXPECT_EQ(TSeriesAnimationTool::ClassLongDescription(), "Performs growing animation of Series points.");
    EXPECT_EQ(TSeriesAnimationTool::ClassEditorClass(), "TSeriesAnimToolEditor");
    EXPECT_EQ(tool.Delay(), 0);
    EXPECT_EQ(tool.DrawEvery(), 0);
    EXPECT_EQ(tool.Loop(), salNo);
    EXPECT_TRUE(tool.StartAtMin());
    EXPECT_DOUBLE_EQ(tool.StartValue(), 0);
    EXPECT_EQ(tool.Steps(), 100);
    EXPECT_FALSE(tool.Running());
    // Without a series nothing runs.
    TSeriesAnimationTool alone(nullptr);
    // Without a series, Execute returns without starting.
    alone.Execute();
    EXPECT_FALSE(alone.Running());
}

TEST_F(SeriesAnimationTest, OneGroupGrowsFromTheMinimumIn101StepsAnd103Redraws)
{
    // Execute runs the whole animation before it returns; every step event and pump has happened
    // by the next line.
    tool.Execute();
    // Steps of 100 give 101 step events, 0 through 100, both ends included.
    ASSERT_EQ(steps.size(), 101u);
    for (int s = 0; s <= 100; ++s) {
        EXPECT_EQ(steps[static_cast<std::size_t>(s)], s);
    }
    // 103 pumps: one for each of the 101 steps plus two more, as the test name's 103 redraws says.
    EXPECT_EQ(pumps, 103);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
    // From the minimum (10) to the real values, linearly.
    EXPECT_EQ(valuesAtStep[0], (std::vector<double>{10, 10, 10, 10}));
    // Step 50 of 100 is halfway from the minimum: 10 + (20 - 10) × 0.5 = 15, and 20 and 25 for the
    // next two.
    EXPECT_EQ(valuesAtStep[50], (std::vector<double>{10, 15, 20, 25}));
    EXPECT_EQ(valuesAtStep[100], (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(Values(), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_FALSE(tool.Running());
    // Update mode is left when the run ends, as well as the values being restored.
    EXPECT_FALSE(series.IsUpdating());

    // From StartValue instead of the minimum.
    valuesAtStep.clear();
    steps.clear();
    tool.SetStartAtMin(false);
    tool.SetStartValue(0);
    // Steps of 4 give 5 step events; step 2 is halfway from 0, so each value is half its real
    // value: 5, 10, 15, 20.
    tool.SetSteps(4);
    tool.Execute();
    ASSERT_EQ(valuesAtStep.size(), 5u);
    EXPECT_EQ(valuesAtStep[0], (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(valuesAtStep[2], (std::vector<double>{5, 10, 15, 20}));
}

TEST_F(SeriesAnimationTest, GroupsRunOneAfterAnotherAndLaterOnesWaitAtTheBase)
{
    series.Clear();
    for (int t = 0; t < 25; ++t) {
        series.Add(100 + t);
    }
    tool.SetDrawEvery(10);
    tool.SetSteps(2);
    tool.Execute();
    // 3 groups (10, 10 and 5 points) of 3 steps each.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    // Two pumps plus one for each of the nine steps, 3 groups of 3.
    EXPECT_EQ(pumps, 2 + 9);
    // In the first group's last step the second group is still at the base.
    EXPECT_DOUBLE_EQ(valuesAtStep[2][9], 109);
    // valuesAtStep[2] ends the first group, so point 9 has reached 109 while point 10, in the next
    // group, is still at the base 100.
    EXPECT_DOUBLE_EQ(valuesAtStep[2][10], 100);
    EXPECT_DOUBLE_EQ(valuesAtStep[3][10], 100);
    // valuesAtStep[4] is the second group's step 1, halfway: 100 + (110 - 100) × 0.5 = 105.
    EXPECT_DOUBLE_EQ(valuesAtStep[4][10], 105);
    // valuesAtStep[7] is the third group's step 1: point 24 is halfway from 100 to 124, which is
    // 112.
    EXPECT_DOUBLE_EQ(valuesAtStep[7][24], 112);
    EXPECT_DOUBLE_EQ(Values()[24], 124);
}

TEST_F(SeriesAnimationTest, StopFromAHandlerRestoresTheValuesBeforeExecuteReturns)
{
    // Stop is called from inside the 30th step event, so Execute returns with no further steps.
    stopAfterSteps = 30;
    tool.Execute();
    EXPECT_EQ(steps.size(), 30u);
    // The real values are back and the stop event has been raised before Execute returns.
    EXPECT_EQ(Values(), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(tool.Running());
    EXPECT_FALSE(series.IsUpdating());
    tool.Stop();  // a second Stop does nothing
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(SeriesAnimationTest, OneWayLoopsRepeatUntilStoppedAndCircularOnesRunBack)
{
    tool.SetSteps(4);
    tool.SetLoop(salOneWay);
    // With 5 events per pass, the 12th comes after two full passes (10 events) plus steps 0 and 1
    // of the third.
    stopAfterSteps = 12;  // the third pass, step 1
    tool.Execute();
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(valuesAtStep[5], valuesAtStep[0]) << "each pass grows forward again";
    EXPECT_EQ(Values(), (std::vector<double>{10, 20, 30, 40}));

    steps.clear();
    valuesAtStep.clear();
    tool.SetLoop(salCircular);
    // Starting at 0, so the return pass can be seen going back to 0.
    tool.SetStartAtMin(false);
    stopAfterSteps = 10;
    tool.Execute();
    ASSERT_EQ(steps.size(), 10u);
    // Forward from 0, then backward from the real values to 0.
    EXPECT_EQ(valuesAtStep[0], (std::vector<double>{0, 0, 0, 0}));
    // Steps 0 to 4 grow forward from 0 to the real values; event 5 starts the return pass at those
    // same values.
    EXPECT_EQ(valuesAtStep[4], (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(valuesAtStep[5], (std::vector<double>{10, 20, 30, 40}));
    // Event 7 is step 2 of the return pass, halfway back: half of each value.
    EXPECT_EQ(valuesAtStep[7], (std::vector<double>{5, 10, 15, 20}));
    EXPECT_EQ(valuesAtStep[9], (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(SeriesAnimationTest, EmptySeriesAndStepsBelowOne)
{
    series.Clear();
    tool.Execute();
    // An empty series still runs the full 101 steps and 103 pumps when DrawEvery is 0.
    EXPECT_EQ(steps.size(), 101u);
    EXPECT_EQ(pumps, 103);
    steps.clear();
    pumps = 0;
    tool.SetDrawEvery(5);
    // With DrawEvery at 5, zero points make zero groups, so no step runs and only the two extra
    // pumps remain.
    tool.Execute();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(pumps, 2);

    // Steps of 0 (or less) count as 1: two step events, base and real.
    for (int t = 0; t < 4; ++t) {
        series.Add(10 + 10 * t);
    }
    tool.SetDrawEvery(0);
    // Steps of 0 and of -3 both run as Steps 1.
    for (int stepsValue : {0, -3}) {
        steps.clear();
        valuesAtStep.clear();
        tool.SetSteps(stepsValue);
        tool.Execute();
        EXPECT_EQ(steps, (std::vector<int>{0, 1})) << stepsValue;
        ASSERT_EQ(valuesAtStep.size(), 2u);
        EXPECT_EQ(valuesAtStep[1], (std::vector<double>{10, 20, 30, 40}));
    }
}

TEST_F(SeriesAnimationTest, DelayPumpsUntilTheTickCountHasMoved)
{
    // One step gives the four redraws named below.
    tool.SetSteps(1);
    tool.SetDelay(10);
    advancePerPump = 4;
    tool.Execute();
    // Each of the 4 redraws (base, 2 steps, restore) pumps at 4, 8 and 12 ms.
    EXPECT_EQ(pumps, 4 * 3);
    // 12 pumps at 4 ms each move the clock 48 ms.
    EXPECT_EQ(clock.Ticks(), 48u);
}

TEST_F(SeriesAnimationTest, ASeriesFreedWhileMessagesArePumpedEndsTheRunCleanly)
{
    // The series has no owner, so only freeAtPump's delete in Pump frees it.
    auto* doomed = new TBoxSeries(nullptr);
    doomed->SetParentChart(&chart);
    doomed->Add(5);
    doomed->Add(15);
    tool.SetSeries(doomed);
    freed = doomed;
    // Freeing the series on the 7th pump clears the tool's Series and ends the run at once: no
    // pump follows, yet the stop event still comes.
    freeAtPump = 7;
    tool.Execute();
    EXPECT_EQ(freed, nullptr);
    EXPECT_EQ(tool.Series(), nullptr);
    EXPECT_FALSE(tool.Running());
    EXPECT_EQ(pumps, 7);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
    // The tool runs again with another series.
    tool.SetSeries(&series);
    // After the freed series the tool runs normally: Steps 1 gives two step events.
    steps.clear();
    tool.SetSteps(1);
    tool.Execute();
    EXPECT_EQ(steps.size(), 2u);

    // A series replaced during a run stops it and gets its values back.
    tool.SetSteps(10);
    // Starting at 0 makes values taken mid-run differ from the real ones, so getting them back
    // shows the restore.
    tool.SetStartAtMin(false);
    // Clearing OnStep keeps the fixture's Step from recording this run.
    tool.OnStep = {};
    TBoxSeries other;
    freeAtPump = 0;
    pumps = 0;
    // A temporary pump that points the tool at another series on the third pump; the pump it
    // replaces is put back after Execute.
    const TTeeMessagePump counting = SetTeeMessagePump([&] {
        if (++pumps == 3) {
            tool.SetSeries(&other);
        }
    });
    tool.Execute();
    SetTeeMessagePump(counting);
    // The run stops at the third pump, where the series was swapped.
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(Values(), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_FALSE(tool.Running());
}

// The series freed from the tool's own start or step handler: the run
// stops there without touching the series again.
TEST_F(SeriesAnimationTest, ASeriesFreedFromAHandlerStopsTheRun)
{
    // freeAtStep names the step event whose handler frees the series, and steps and pumps are the
    // counts expected once the run ends.
    struct TCase {
        const char* name;
        int freeAtStep;  // -1: from OnStart
        std::size_t steps;
        int pumps;
    };
    // In every row the pumps equal the steps: freeing in OnStart leaves both at 0, and freeing at
    // step 3 leaves both at 4.
    const TCase cases[] = {
        {"from OnStart", -1, 0, 0},
        {"from the first OnStep", 0, 1, 1},
        {"from a later OnStep", 3, 4, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* doomed = new TBoxSeries(nullptr);
        doomed->SetParentChart(&chart);
        doomed->Add(5);
        doomed->Add(15);
        TSeriesAnimationTool animation(nullptr);
        animation.SetSeries(doomed);
        animation.SetSteps(10);
        // Free deletes the series and nulls the handler's pointer, which the test then checks.
        struct Handler {
            TChartSeries* series;
            int freeAtStep;
            std::vector<int> steps;
            std::vector<std::string> events;
            void Free()
            {
                delete series;
                series = nullptr;
            }
            void Start(TObject*)
            {
                events.push_back("start");
                if (freeAtStep == -1) {
                    Free();
                }
            }
            void Stop(TObject*) { events.push_back("stop"); }
            void Step(TSeriesAnimationTool*, int step)
            {
                steps.push_back(step);
                if (step == freeAtStep) {
                    Free();
                }
            }
        } handler{doomed, c.freeAtStep, {}, {}};
        // The handlers run on the local handler object, not the fixture, so each case has its own
        // records.
        animation.OnStart = TNotifyEvent::Bind<&Handler::Start>(&handler);
        animation.OnStop = TNotifyEvent::Bind<&Handler::Stop>(&handler);
        animation.OnStep = TSeriesAnimationStep::Bind<&Handler::Step>(&handler);
        pumps = 0;
        animation.Execute();
        // The tool has dropped the freed series, stopped, and still raised its stop event.
        EXPECT_EQ(handler.series, nullptr);
        EXPECT_EQ(animation.Series(), nullptr);
        EXPECT_FALSE(animation.Running());
        EXPECT_EQ(handler.steps.size(), c.steps);
        EXPECT_EQ(pumps, c.pumps);
        EXPECT_EQ(handler.events, (std::vector<std::string>{"start", "stop"}));
    }
}

// The tool freed while its run pumps messages, or from its own step
// handler: the series gets its real values back and leaves update mode.
TEST_F(SeriesAnimationTest, AToolFreedDuringItsRunPutsTheSeriesBack)
{
    // With 5 the pump frees the tool on the fifth pump; with 0 the pump's count never equals 0, so
    // the step handler frees it on its third step instead.
    for (int freeAt : {5, 0}) {
        auto* doomed = new TSeriesAnimationTool(nullptr);
        doomed->SetSeries(&series);
        doomed->SetSteps(10);
        doomed->SetStartAtMin(false);
        pumps = 0;
        int stepCount = 0;
        std::vector<double> seen;
        const TTeeMessagePump counting = SetTeeMessagePump([&] {
            if (++pumps == freeAt) {
                delete doomed;
            }
        });
        // Step frees its own sender on the third step and nulls the test's pointer through tool.
        struct Handler {
            TSeriesAnimationTool** tool;
            int* count;
            void Step(TSeriesAnimationTool* sender, int)
            {
                if (++*count == 3) {
                    delete sender;
                    *tool = nullptr;
                }
            }
        } handler{&doomed, &stepCount};
        if (freeAt == 0) {
            doomed->OnStep = TSeriesAnimationStep::Bind<&Handler::Step>(&handler);
        }
        doomed->Execute();
        // Puts back the pump this case replaced, the fixture's own.
        SetTeeMessagePump(counting);
        EXPECT_EQ(Values(), (std::vector<double>{10, 20, 30, 40})) << freeAt;
        EXPECT_FALSE(series.IsUpdating()) << freeAt;
        // Freed from a handler the run has pumped 3 times by then; freed from the pump it ends at
        // that pump.
        EXPECT_EQ(pumps, freeAt == 0 ? 3 : freeAt);
    }
}

// The application's own message processing is the pump when no other is set:
// a message handled between two steps stops the run.
class SeriesAnimationPumpTest : public HeadlessFormsTest {
public:
    // A message of WM_USER + 7 stops the animation and is marked handled; others are left alone.
    void OnMessage(MSG& msg, bool& handled)
    {
        if (msg.message == WM_USER + 7) {
            tool->Stop();
            handled = true;
        }
    }
    void Step(TSeriesAnimationTool*, int step) { steps.push_back(step); }

protected:
    // Set by the test before Execute, because OnMessage needs it to call Stop.
    TSeriesAnimationTool* tool = nullptr;
    std::vector<int> steps;
};

TEST_F(SeriesAnimationPumpTest, AMessageHandledBetweenStepsStopsTheRun)
{
    TForm* form = TForm::CreateNew(Application);
    TBoxSeries series;
    series.Add(10);
    series.Add(20);
    TSeriesAnimationTool animation(nullptr);
    tool = &animation;
    animation.SetSeries(&series);
    animation.OnStep = TSeriesAnimationStep::Bind<&SeriesAnimationPumpTest::Step>(this);
    Application->OnMessage = TMessageEvent::Bind<&SeriesAnimationPumpTest::OnMessage>(this);
    // The message is posted before Execute, so it is waiting in the queue when the run first
    // processes messages.
    ASSERT_TRUE(PostMessageA(form->Handle(), WM_USER + 7, 0, 0));
    animation.Execute();
    // OnMessage is cleared so later code does not call into this test.
    Application->OnMessage = {};
    // The message arrives while the base state is shown: no step runs.
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(animation.Running());
    EXPECT_DOUBLE_EQ(series.MandatoryValueList()->Value(0), 10);
    EXPECT_DOUBLE_EQ(series.MandatoryValueList()->Value(1), 20);
}

// ===== Full screen ================================================================

class FullScreenTest : public HeadlessFormsTest {
protected:
    // A 500 by 400 form with the chart filling its client area is shown and pumped so the chart
    // has its laid-out bounds before they are recorded.
    void SetUp() override
    {
        HeadlessFormsTest::SetUp();
        form = TForm::CreateNew(Application);
        form->SetBounds(40, 40, 500, 400);
        chart = new TChart(form);
        chart->SetParent(form);
        chart->SetAlign(alClient);
        form->Show();
        Pump();
        // The home bounds that ExpectBackHome compares against after full screen ends.
        bounds = chart->BoundsRect();
        // The tool has no owner; TearDown deletes it, or does nothing if a test has already freed
        // it and set it to null.
        tool = new TFullScreenTool(nullptr);
        tool->SetParentChart(chart);
    }
    void TearDown() override
    {
        delete tool;
        HeadlessFormsTest::TearDown();
    }
    // Checks that everything activation changed is undone: parent, alignment, bounds, Active and
    // the tool's form.
    void ExpectBackHome()
    {
        EXPECT_EQ(chart->Parent(), form);
        EXPECT_EQ(chart->Align(), alClient);
        const RECT r = chart->BoundsRect();
        EXPECT_EQ(r.left, bounds.left);
        EXPECT_EQ(r.top, bounds.top);
        EXPECT_EQ(r.right, bounds.right);
        EXPECT_EQ(r.bottom, bounds.bottom);
        EXPECT_FALSE(tool->Active());
        EXPECT_EQ(tool->Form(), nullptr);
    }

    TForm* form = nullptr;
    TChart* chart = nullptr;
    TFullScreenTool* tool = nullptr;
    RECT bounds{};
};

TEST_F(FullScreenTest, DefaultsAndTheFormCoveringTheDesktop)
{
    EXPECT_EQ(TFullScreenTool::ClassDescription(), "Full Screen");
    EXPECT_EQ(TFullScreenTool::ClassLongDescription(), "Show Chart maximized to full screen");
    EXPECT_FALSE(tool->Active());
    EXPECT_EQ(tool->ReleaseKey(), 27);
    const int forms = Screen->FormCount();

    // Activation moves the chart onto a new borderless form with key preview, whose Tag holds the
    // tool, sized to the desktop, and turns the chart's alignment off.
    tool->SetActive(true);
    TCustomForm* full = tool->Form();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(chart->Parent(), full);
    EXPECT_EQ(full->Tag(), reinterpret_cast<std::intptr_t>(tool));
    EXPECT_EQ(full->BorderStyle(), bsNone);
    EXPECT_TRUE(full->KeyPreview());
    EXPECT_TRUE(full->Visible());
    const RECT desktop = Screen->DesktopRect();
    const RECT fr = full->BoundsRect();
    EXPECT_EQ(fr.left, desktop.left);
    EXPECT_EQ(fr.right, desktop.right);
    EXPECT_EQ(fr.bottom, desktop.bottom);
    const RECT cr = chart->BoundsRect();
    EXPECT_EQ(cr.right - cr.left, desktop.right - desktop.left);
    EXPECT_EQ(chart->Align(), alNone);
    EXPECT_EQ(Screen->FormCount(), forms + 1);

    // Active again changes nothing: still one full-screen form.
    tool->SetActive(true);
    // A second activation keeps the same form rather than making another.
    EXPECT_EQ(tool->Form(), full);
    EXPECT_EQ(Screen->FormCount(), forms + 1);

    // Turning it off puts the chart back and removes the form at once here.
    tool->SetActive(false);
    ExpectBackHome();
    EXPECT_EQ(Screen->FormCount(), forms);
    // Inactive again: nothing to leave.
    tool->SetActive(false);
    // A second deactivation leaves the chart where it is.
    EXPECT_EQ(chart->Parent(), form);
}

TEST_F(FullScreenTest, EscapePutsTheChartBackAndTheFormGoesAfterTheHandler)
{
    const int forms = Screen->FormCount();
    tool->SetActive(true);
    // Pumped so the full-screen form is up before keys are pressed.
    Pump();
    ASSERT_NE(tool->Form(), nullptr);
    // Another key does nothing.
    Press('A');
    EXPECT_TRUE(tool->Active());
    // Escape puts the chart back at once, but the form count recovers only after a pump, once the
    // key handler has returned.
    Press(VK_ESCAPE);
    ExpectBackHome();
    Pump();
    EXPECT_EQ(Screen->FormCount(), forms);

    // Another release key.
    tool->SetReleaseKey(VK_F2);
    tool->SetActive(true);
    Pump();
    // With F2 as the release key, Escape no longer leaves full screen.
    Press(VK_ESCAPE);
    EXPECT_TRUE(tool->Active());
    Press(VK_F2);
    ExpectBackHome();
    Pump();
    EXPECT_EQ(Screen->FormCount(), forms);
}

TEST_F(FullScreenTest, ClosingTheFormRestoresTheChart)
{
    const int forms = Screen->FormCount();
    tool->SetActive(true);
    Pump();
    TCustomForm* full = tool->Form();
    ASSERT_NE(full, nullptr);
    // Closing the form through a system command puts the chart back after a pump; the form itself
    // is gone only after the next pump.
    ASSERT_TRUE(PostMessageA(full->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0));
    Pump();
    ExpectBackHome();
    Pump();
    EXPECT_EQ(Screen->FormCount(), forms);
}

TEST_F(FullScreenTest, DesignTimeChangesNothingAndFreeingTheToolLeaves)
{
    // While designing, Active turns on but the chart stays on its own form.
    tool->SetDesigning(true);
    tool->SetActive(true);
    EXPECT_TRUE(tool->Active());
    EXPECT_EQ(chart->Parent(), form);
    tool->SetActive(false);
    tool->SetDesigning(false);

    const int forms = Screen->FormCount();
    tool->SetActive(true);
    ASSERT_NE(tool->Form(), nullptr);
    // Freeing the active tool puts the chart back and removes its form; tool is nulled so
    // TearDown's delete does nothing.
    delete tool;
    tool = nullptr;
    EXPECT_EQ(chart->Parent(), form);
    EXPECT_EQ(chart->Align(), alClient);
    EXPECT_EQ(Screen->FormCount(), forms);
}

// ===== Rectangle bitmap ===========================================================

TEST(RectangleBitmap, HoldsWhatLiesUnderTheBox)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    // A yellow chart and a fully opaque blue box make the box's pixels easy to tell from the
    // background.
    chart.SetColor(clYellow);
    TRectangleTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.Shape()->SetColor(clBlue);
    tool.Shape()->SetTransparency(0);
    // The chart's canvas is pointed at the drawn bitmap, so Bitmap(false) reads from that buffer.
    auto drawn = DrawChart(chart);
    chart.Canvas()->SetCanvas(drawn->Canvas());
    ASSERT_EQ(Pixel(*drawn, 30, 30), static_cast<COLORREF>(clBlue));

    // From the canvas' buffer: the box itself.
    const std::unique_ptr<TBitmap> under = tool.Bitmap(false);
    // The box is 50 by 50 pixels with its corner at (10, 10), so each pixel of under matches drawn
    // offset by 10 on both axes.
    ASSERT_EQ(under->Width(), 50);
    ASSERT_EQ(under->Height(), 50);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{20, 20}, std::pair{49, 49}}) {
        EXPECT_EQ(Pixel(*under, x, y), Pixel(*drawn, 10 + x, 10 + y)) << x << "," << y;
    }

    // The whole chart drawn without the box: what the chart shows there
    // when the tool is inactive.
    const std::unique_ptr<TBitmap> whole = tool.Bitmap(true);
    // Bitmap(true) leaves the tool active even though its picture leaves the box out.
    EXPECT_TRUE(tool.Active());
    ASSERT_EQ(whole->Width(), 50);
    ASSERT_EQ(whole->Height(), 50);
    // A reference drawing is made with the tool off, then the canvas is pointed at it and the tool
    // is turned back on.
    tool.SetActive(false);
    auto clean = DrawChart(chart);
    chart.Canvas()->SetCanvas(clean->Canvas());
    tool.SetActive(true);
    int differing = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            differing += Pixel(*whole, x, y) != Pixel(*clean, 10 + x, 10 + y) ? 1 : 0;
        }
    }
    // Every one of the 2,500 pixels matches what the chart shows there with the box hidden, so
    // none is blue.
    EXPECT_EQ(differing, 0);
    EXPECT_NE(Pixel(*whole, 20, 20), static_cast<COLORREF>(clBlue));

    // Moved, the box takes what lies under its new place.
    tool.SetLeft(100);
    // After the move, Bitmap takes the box's new width, 20.
    tool.SetWidth(20);
    const std::unique_ptr<TBitmap> moved = tool.Bitmap(true);
    EXPECT_EQ(moved->Width(), 20);
}

}  // namespace
