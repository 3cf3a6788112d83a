// The grid band tool: bands between the left axis' ticks in alternating
// colours, the leading and trailing partial bands, the exact band edges with
// two and three ticks on either kind of axis, a clear band keeping the
// alternation, an inactive tool, a hidden grid, the back wall's colour for
// clNone, the hook moved and removed, and the tool read from a form text;
// the text shape's size and the alignment of its lines; the annotation's
// places, sizes, clicks and callout point; the rectangle's edges, dragging
// and resizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/TeeTools.h"
#include "chart/engine/SeriesMarks.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "tests/chart/ChartTest.h"

namespace {

// Registers the tool classes once before any test runs and takes them out after the last one.
// Defaults and the registration test both look the classes up in TeeToolTypes, so they depend on
// this having run first.
class TToolsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TeeToolsInit(); }
    void TearDown() override { TeeToolsShutdown(); }
};

// AddGlobalTestEnvironment takes ownership of the environment, so it is never deleted here. The
// constant exists only so that the call runs during static initialisation, before the tests start.
[[maybe_unused]] ::testing::Environment* const gToolsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TToolsEnvironment);

constexpr TColor kBand1 = 15329769;  // 0xE9E9E9

// Builds a flat chart with no legend and no axis grids, a box series spanning 0 .. 100, and a grid
// band tool on the left axis with Band1 set to kBand1. Any colour sampled between ticks can then
// only come from a band or from the background.
class GridBandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        // Both grids are hidden so that no grid line lands on a sampled pixel.
        // BandsAlternateBetweenTicksEvenWithAHiddenGrid shows that the bands are still painted
        // without the grid.
        chart.LeftAxis()->Grid()->SetVisible(false);
        chart.BottomAxis()->Grid()->SetVisible(false);
        // The two points give the series its 0 .. 100 extent. The left axis is then fixed to the
        // same range, so that DrawEvery's increments yield known tick values.
        series.SetParentChart(&chart);
        series.AddXY(0, 0);
        series.AddXY(100, 100);
        chart.LeftAxis()->SetMinMax(0, 100);
        // The tool has no owner, so TearDown deletes it. SetAxis both hooks the axis' OnDrawGrids
        // and makes the axis' chart the tool's parent, as Defaults checks.
        tool = new TGridBandTool(nullptr);
        tool->Band1()->SetColor(kBand1);
        tool->SetAxis(chart.LeftAxis());
    }
    // TheHookMovesAndGoes deletes the tool itself and nulls the pointer, so this delete then does
    // nothing.
    void TearDown() override { delete tool; }
    // The chart drawn with Band2 yellow and the tool's axis labelled every
    // `increment`.
    std::unique_ptr<TBitmap> DrawEvery(double increment)
    {
        // Yellow tells Band2 apart from Band1's grey and from Band2's default white.
        tool->Band2()->SetColor(clYellow);
        // With the axis at 0 .. 100, an increment of 60 gives ticks at 60 and 0, and 50 gives
        // ticks at 100, 50 and 0, as the tests below assert.
        tool->Axis()->SetDesiredIncrement(increment);
        // TickPositions is filled by the draw, so it is read only after this returns.
        return DrawChart(chart);
    }
    // The colour in the middle of the chart rectangle, halfway between two
    // neighbouring ticks (index t and t + 1).
    COLORREF Between(TBitmap& bitmap, int t)
    {
        // The ticks are stored from the highest value down, so on the left axis their pixel rows
        // grow with the index. With an increment of 50, ticks[0] is the row of 100 and ticks[2] is
        // the row of 0.
        const auto& ticks = chart.LeftAxis()->TickPositions();
        const int x = (chart.ChartArea.left + chart.ChartArea.right) / 2 + 13;
        // The row is the integer midpoint of the two ticks: ticks at rows 40 and 100 give row 70.
        // There is no bounds check, so the caller needs t + 1 < ticks.size().
        return Pixel(bitmap, x, (ticks[static_cast<std::size_t>(t)] + ticks[static_cast<std::size_t>(t) + 1]) / 2);
    }

    // The series is declared after the chart, so it is destroyed before it.
    TChart chart{nullptr};
    TBoxSeries series;
    TGridBandTool* tool = nullptr;
};

TEST_F(GridBandTest, Defaults)
{
    EXPECT_EQ(TGridBandTool::ClassDescription(), "Grid Band");
    EXPECT_EQ(TGridBandTool::ClassLongDescription(),
              "Grid Band tool, use it to display a coloured rectangles (bands) at the grid lines of the specified "
              "axis and position.");
    // Band2 starts white. Band1's clNone back colour means that BandBackColor falls back to the
    // back wall, as HatchBackIsTheBackWallColour shows.
    EXPECT_EQ(tool->Band2()->Color(), clWhite);
    EXPECT_EQ(tool->Band1()->BackColor(), clNone);
    EXPECT_EQ(tool->Band1()->Transparency(), 0);
    EXPECT_EQ(tool->ParentChart(), &chart);
    // SetAxis in SetUp has already installed the hook on the left axis.
    EXPECT_TRUE(chart.LeftAxis()->OnDrawGrids.Assigned());
    // This holds only because the global environment registered the tool classes.
    EXPECT_NE(TeeToolTypes().IndexOf(TGridBandTool::StaticClass()), -1);
}

TEST_F(GridBandTest, BandsAlternateBetweenTicksEvenWithAHiddenGrid)
{
    tool->Band2()->SetColor(clYellow);
    auto bitmap = DrawChart(chart);
    const auto& ticks = chart.LeftAxis()->TickPositions();
    // At least four ticks give three gaps, so each colour appears and the alternation is seen to
    // repeat.
    ASSERT_GE(ticks.size(), 4u);
    // The ticks run from the bottom up: the first band (from the first tick)
    // is Band2, Band1 taking the leading partial band.
    for (std::size_t t = 0; t + 1 < ticks.size(); ++t) {
        // Even gaps must be Band2 and odd gaps Band1. Gap 0, between ticks[0] and ticks[1], is
        // yellow and gap 1 is grey.
        EXPECT_EQ(Between(*bitmap, static_cast<int>(t)), static_cast<COLORREF>(t % 2 == 0 ? clYellow : kBand1)) << t;
    }
}

TEST_F(GridBandTest, ClearBandKeepsTheAlternation)
{
    tool->Band2()->SetColor(clYellow);
    auto painted = DrawChart(chart);
    // A clear Band2 is still counted. Gap 0 loses its colour, but gap 1 stays Band1 instead of
    // shifting to it.
    tool->Band2()->SetStyle(bsClear);
    auto bitmap = DrawChart(chart);
    EXPECT_EQ(Between(*bitmap, 1), static_cast<COLORREF>(kBand1));
    // Neither band colour appears in gap 0; only the background shows there.
    EXPECT_NE(Between(*bitmap, 0), static_cast<COLORREF>(clYellow));
    EXPECT_NE(Between(*bitmap, 0), static_cast<COLORREF>(kBand1));
}

// Two ticks (60 and 0 on 0 .. 100): only the leading band, from the axis
// start to the first tick; nothing between the ticks, no trailing band. The
// band's edges: the null pen leaves out the last row and column.
TEST_F(GridBandTest, TwoTicksOnAVerticalAxisPaintOnlyTheLeadingBand)
{
    auto bitmap = DrawEvery(60);
    TChartAxis* axis = chart.LeftAxis();
    const auto& ticks = axis->TickPositions();
    // An increment of 60 on 0 .. 100 leaves just these two ticks, as the next two asserts pin
    // down.
    ASSERT_EQ(ticks.size(), 2u);
    ASSERT_EQ(ticks[1], axis->CalcPosValue(0));
    ASSERT_EQ(ticks[0], axis->CalcPosValue(60));
    const TRect& area = chart.ChartArea;
    const int x = (area.left + area.right) / 2;
    // This row is halfway between the axis start and the first tick, so it lies inside the leading
    // band.
    const int y = (axis->StartPixel() + ticks[0]) / 2;
    const auto band1 = static_cast<COLORREF>(kBand1);
    // Vertically the band covers StartPixel + 1 through ticks[0] - 1. Horizontally it covers
    // area.left + 1 through area.right - 1; the row of ticks[0] and the column area.right are left
    // unpainted.
    EXPECT_EQ(Pixel(*bitmap, x, axis->StartPixel() + 1), band1);
    EXPECT_EQ(Pixel(*bitmap, x, ticks[0] - 1), band1);
    EXPECT_NE(Pixel(*bitmap, x, ticks[0]), band1);
    EXPECT_EQ(Pixel(*bitmap, area.left + 1, y), band1);
    EXPECT_EQ(Pixel(*bitmap, area.right - 1, y), band1);
    EXPECT_NE(Pixel(*bitmap, area.right, y), band1);
    // From the first tick down to the last, neither colour appears, so no band is drawn between
    // the only two ticks and none after the last.
    for (int row = ticks[0]; row < ticks[1]; ++row) {
        const COLORREF c = Pixel(*bitmap, x, row);
        EXPECT_TRUE(c != band1 && c != static_cast<COLORREF>(clYellow)) << row;
    }
}

// The same on the bottom axis: the leading band runs from the axis end back
// to the first tick, across the chart rectangle from its top + 1.
TEST_F(GridBandTest, TwoTicksOnAHorizontalAxisPaintOnlyTheLeadingBand)
{
    // The band is moved to the bottom axis and that axis' range is fixed as well, since SetUp
    // fixed only the left one.
    tool->SetAxis(chart.BottomAxis());
    chart.BottomAxis()->SetMinMax(0, 100);
    auto bitmap = DrawEvery(60);
    TChartAxis* axis = chart.BottomAxis();
    const auto& ticks = axis->TickPositions();
    ASSERT_EQ(ticks.size(), 2u);
    // On a horizontal axis the first tick, 60, lies to the right of 0. The leading band therefore
    // runs rightwards from ticks[0] to the axis end.
    ASSERT_EQ(ticks[0], axis->CalcPosValue(60));
    ASSERT_EQ(ticks[1], axis->CalcPosValue(0));
    const TRect& area = chart.ChartArea;
    const int x = (ticks[0] + axis->EndPixel()) / 2;
    const int y = (area.top + area.bottom) / 2;
    const auto band1 = static_cast<COLORREF>(kBand1);
    // The band includes the first tick's column but not the one before it. It stops at EndPixel -
    // 2 and, vertically, at area.bottom - 2.
    EXPECT_EQ(Pixel(*bitmap, ticks[0], y), band1);
    EXPECT_NE(Pixel(*bitmap, ticks[0] - 1, y), band1);
    EXPECT_EQ(Pixel(*bitmap, axis->EndPixel() - 2, y), band1);
    EXPECT_NE(Pixel(*bitmap, axis->EndPixel() - 1, y), band1);
    EXPECT_EQ(Pixel(*bitmap, x, area.top + 1), band1);
    EXPECT_EQ(Pixel(*bitmap, x, area.bottom - 2), band1);
    EXPECT_NE(Pixel(*bitmap, x, area.bottom - 1), band1);
    // The columns strictly between the two ticks stay free of both band colours.
    for (int column = ticks[1] + 1; column < ticks[0]; ++column) {
        const COLORREF c = Pixel(*bitmap, column, y);
        EXPECT_TRUE(c != band1 && c != static_cast<COLORREF>(clYellow)) << column;
    }
}

// Three ticks (100, 50, 0): the leading band is empty (the first tick is the
// axis start), then Band2 and Band1 between the ticks, each from its upper
// tick's row to the row above the next.
TEST_F(GridBandTest, ThreeTicksPaintEveryBandBetweenThem)
{
    auto bitmap = DrawEvery(50);
    TChartAxis* axis = chart.LeftAxis();
    const auto& ticks = axis->TickPositions();
    ASSERT_EQ(ticks.size(), 3u);
    // The first tick, 100, sits on the axis start, so the leading band has no rows.
    ASSERT_EQ(ticks[0], axis->StartPixel());
    const int x = (chart.ChartArea.left + chart.ChartArea.right) / 2;
    // Band2 fills gap 0 from ticks[0] down to ticks[1] - 1. Band1 takes the next gap from ticks[1]
    // down to ticks[2] - 1.
    EXPECT_EQ(Pixel(*bitmap, x, ticks[0]), static_cast<COLORREF>(clYellow));
    EXPECT_EQ(Pixel(*bitmap, x, ticks[1] - 1), static_cast<COLORREF>(clYellow));
    EXPECT_EQ(Pixel(*bitmap, x, ticks[1]), static_cast<COLORREF>(kBand1));
    EXPECT_EQ(Pixel(*bitmap, x, ticks[2] - 1), static_cast<COLORREF>(kBand1));
}

TEST_F(GridBandTest, InactiveToolPaintsNothingButKeepsTheHook)
{
    // Deactivating stops the painting, but the axis keeps its OnDrawGrids hook; SetActive does not
    // detach it.
    tool->SetActive(false);
    auto bitmap = DrawChart(chart);
    EXPECT_NE(Between(*bitmap, 1), static_cast<COLORREF>(kBand1));
    EXPECT_TRUE(chart.LeftAxis()->OnDrawGrids.Assigned());
}

TEST_F(GridBandTest, HatchBackIsTheBackWallColour)
{
    chart.BackWall()->SetColor(clAqua);
    // With Band1's back colour still clNone, BandBackColor answers the back wall's colour. An
    // explicit back colour, set next, wins over it.
    EXPECT_EQ(tool->BandBackColor(tool->Band1()), clAqua);
    tool->Band1()->SetBackColor(clRed);
    EXPECT_EQ(tool->BandBackColor(tool->Band1()), clRed);
}

TEST_F(GridBandTest, TheHookMovesAndGoes)
{
    // SetAxis moves the hook from the old axis to the new one. Deleting the tool then takes it
    // off, so the axis is not left calling a destroyed tool.
    tool->SetAxis(chart.BottomAxis());
    EXPECT_FALSE(chart.LeftAxis()->OnDrawGrids.Assigned());
    EXPECT_TRUE(chart.BottomAxis()->OnDrawGrids.Assigned());
    delete tool;
    // Nulling the pointer makes TearDown's delete harmless.
    tool = nullptr;
    EXPECT_FALSE(chart.BottomAxis()->OnDrawGrids.Assigned());
}

TEST_F(GridBandTest, TransparentBandsAndThreeD)
{
    tool->Band1()->SetTransparency(50);
    chart.SetView3D(true);
    // The 3D draw only has to complete; its picture is replaced by the flat draw below.
    auto bitmap = DrawChart(chart);
    (void)bitmap;
    chart.SetView3D(false);
    bitmap = DrawChart(chart);
    // Half of the light grey over the panel's colour (the back wall is
    // transparent).
    const COLORREF c = Between(*bitmap, 1);
    // ColorToRGB turns the chart's colour into a plain RGB value so that its low byte can be
    // compared.
    const COLORREF back = static_cast<COLORREF>(ColorToRGB(chart.Color()));
    // Fifty percent transparency averages the low bytes. For a panel byte of 0xFF, (0xFF + 0xE9) /
    // 2 = 0xF4.
    EXPECT_EQ(c & 0xFF, ((back & 0xFF) + 0xE9) / 2);
}

// A performance chart of the main window: 3D, palette 6, a visible legend,
// a title and a left-axis title, bands along the left axis.
TEST(GridBandForm, PerformanceChartPaintsHeadless)
{
    TChart chart(nullptr);
    // The text is the body of a chart object, one property or sub-object per line. An AxisID of 2
    // resolves to the left axis, as ReadWithItsChart asserts.
    ReadChartText(chart, "  Title.Text.Strings = (\n    'Equity Curve')\n"
                         "  LeftAxis.Title.Caption = 'Profit'\n"
                         "  ColorPaletteIndex = 6\n"
                         "  object ChartTool1: TGridBandTool\n"
                         "    Band1.Color = 15329769\n"
                         "    Band2.Color = clWhite\n"
                         "    AxisID = 2\n"
                         "  end\n");
    TBoxSeries series;
    series.SetTitle("Equity");
    series.SetParentChart(&chart);
    for (int t = 0; t < 12; ++t) {
        // The points rise as 100 + t * t, from 100 at t = 0 to 221 at t = 11.
        series.AddXY(t, 100 + t * t);
    }
    auto bitmap = DrawChart(chart);
    // For a look by eye.
    EXPECT_TRUE(SavePngFile(bitmap->Handle(), "performance_chart.png"));
    // The bands, the series' palette colour and the title's blue show.
    bool band = false;
    bool point = false;
    bool title = false;
    // The scan reads a 400 by 300 pixel area from the top left, so the bitmap must be at least
    // that large.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const COLORREF c = Pixel(*bitmap, x, y);
            band |= c == static_cast<COLORREF>(kBand1);
            point |= c == static_cast<COLORREF>(0x00A5FF);
            title |= c == static_cast<COLORREF>(clBlue);
        }
    }
    EXPECT_TRUE(band);
    EXPECT_TRUE(point);
    EXPECT_TRUE(title);
    EXPECT_TRUE(chart.Legend()->ShouldDraw());
    // With its single series, this chart's legend resolves to the lsValues style.
    EXPECT_EQ(chart.Legend()->ResolvedStyle(), lsValues);
}

TEST(GridBandForm, ReadWithItsChart)
{
    TChart chart(nullptr);
    ReadChartText(chart, "  object ChartTool1: TGridBandTool\n"
                         "    Band1.Color = 15329769\n"
                         "    AxisID = 2\n"
                         "  end\n");
    // The tool block becomes the chart's only tool.
    ASSERT_EQ(chart.Tools().Count(), 1);
    auto* tool = dynamic_cast<TGridBandTool*>(chart.Tools().Items(0));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Axis(), chart.LeftAxis());
    EXPECT_EQ(tool->Band1()->Color(), kBand1);
    // Band2 was not in the text, so it keeps its default white.
    EXPECT_EQ(tool->Band2()->Color(), clWhite);

    // Written inside the chart with its axis as "AxisID", and read back.
    const std::string text = WriteChartText(chart);
    EXPECT_NE(text.find("object ChartTool1: TGridBandTool"), std::string::npos) << text;
    EXPECT_NE(text.find("AxisID = 2"), std::string::npos) << text;
    TChart copy(nullptr);
    // This drops the first line (the chart's own object header) and everything from the last "end"
    // on, leaving the inner lines in the form ReadChartText takes. The length is rfind("end") -
    // find('\n') - 1: a first newline at 20 and a last "end" at 200 keep characters 21 .. 199.
    const std::string body = text.substr(text.find('\n') + 1, text.rfind("end") - text.find('\n') - 1);
    ReadChartText(copy, body);
    ASSERT_EQ(copy.Tools().Count(), 1);
    // AxisID is resolved against the chart being read, so the copy's tool points at the copy's
    // left axis, not the original's.
    EXPECT_EQ(dynamic_cast<TGridBandTool*>(copy.Tools().Items(0))->Axis(), copy.LeftAxis());
}

// ===== Text shape =================================================================

TEST(TextShape, DefaultsAndBoundsFollowTheText)
{
    TChart chart(nullptr);
    // Text measuring needs a canvas, so the chart is drawn once and its canvas pointed at the
    // bitmap.
    auto bitmap = DrawChart(chart);
    chart.Canvas()->SetCanvas(bitmap->Canvas());
    TTextShape shape(&chart);
    EXPECT_TRUE(shape.AutoSize());
    EXPECT_TRUE(shape.ClipText());
    EXPECT_EQ(shape.Cursor(), crDefault);
    EXPECT_EQ(shape.TextAlignment(), taLeftJustify);

    // An empty text is one blank line.
    shape.CalcBounds(&chart);
    EXPECT_EQ(shape.Lines(), 1);
    shape.CalcBounds(nullptr);
    EXPECT_EQ(shape.Lines(), 1);

    // This gives three lines, with "CDEFGH" as the widest.
    shape.SetText(AnsiString("AB") + TeeLineSeparator + "CDEFGH" + TeeLineSeparator + "I");
    shape.Pen()->SetVisible(true);
    shape.Pen()->SetWidth(3);
    shape.CalcBounds(&chart);
    EXPECT_EQ(shape.Lines(), 3);
    // The shape's font is put on the canvas so that FontHeight and the width calls measure what
    // the shape will draw.
    chart.Canvas()->AssignFont(shape.Font());
    const int h = chart.FontHeight();
    int lines = 0;
    const int w = chart.MultiLineTextWidth(shape.Text(), lines);
    EXPECT_EQ(w, chart.LineWidth("CDEFGH"));
    // Half the pen's width (2) around the text, then the margins.
    shape.Margins()->Calculate(w + 2, 3 * h + 2, h);
    EXPECT_EQ(shape.ShapeBounds.left, 0);
    EXPECT_EQ(shape.ShapeBounds.top, 0);
    // The bounds are inclusive, so a box N pixels wide that starts at 0 ends at N - 1.
    EXPECT_EQ(shape.ShapeBounds.right, w + 2 + shape.Margins()->HorizSize() - 1);
    EXPECT_EQ(shape.ShapeBounds.bottom, 3 * h + 2 + shape.Margins()->VertSize() - 1);

    TTextShape copy(&chart);
    shape.SetTextAlignment(taCenter);
    shape.SetClipText(false);
    shape.SetCursor(crHandPoint);
    // Assign copies the text as well as the alignment, clipping and cursor changed just above.
    copy.Assign(&shape);
    EXPECT_EQ(copy.Text(), shape.Text());
    EXPECT_EQ(copy.TextAlignment(), taCenter);
    EXPECT_FALSE(copy.ClipText());
    EXPECT_EQ(copy.Cursor(), crHandPoint);
}

// The black pixels of the text between rows top and bottom (excluded) and
// columns left and right (excluded): their leftmost and rightmost columns.
std::pair<int, int> InkSpan(TBitmap& bitmap, int left, int right, int top, int bottom)
{
    // Starting first at right and last at left means that a region with no black pixel returns
    // first > last, which the right-alignment check uses. Note that the top row is scanned but the
    // bottom row is not.
    int first = right;
    int last = left;
    for (int y = top; y < bottom; ++y) {
        for (int x = left + 1; x < right; ++x) {
            if (Pixel(bitmap, x, y) == static_cast<COLORREF>(clBlack)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST(TextShape, LinesAreAlignedBetweenTheMargins)
{
    TChart chart(nullptr);
    auto bitmap = DrawChart(chart);
    chart.Canvas()->SetCanvas(bitmap->Canvas());
    TTextShape shape(&chart);
    // Black text on a white fill, with a white pen and no shadow, leaves the glyphs as the only
    // black pixels.
    shape.Font()->SetColor(clBlack);
    shape.SetColor(clWhite);
    shape.Pen()->SetColor(clWhite);
    shape.SetShadowSize(0);
    shape.SetText(AnsiString("W") + TeeLineSeparator + "WWW" + TeeLineSeparator + "WWWWW");
    shape.CalcBounds(&chart);
    ASSERT_EQ(shape.Lines(), 3);
    const TRect box{100, 100, 300, 200};
    const TRect& panel = chart.PanelBounds();
    // DrawText takes box in chart coordinates, while the bitmap is offset by the panel's origin,
    // so the panel's left and top are added to reach bitmap pixels.
    const int left = box.left + panel.left;
    const int right = box.right + panel.left;
    // Line i occupies rows top + i * h up to top + (i + 1) * h.
    const int top = box.top + panel.top + shape.Margins()->PixelTop();
    const int h = chart.FontHeight();

    shape.SetTextAlignment(taCenter);
    // The arguments after the box are the number of lines to draw and a horizontal shift.
    shape.DrawText(&chart, box, 3, 0);
    const int centre = (shape.Margins()->PixelLeft() + left + right - shape.Margins()->PixelRight()) / 2 + 1;
    int previousWidth = 0;
    for (int i = 0; i < 3; ++i) {
        const auto [first, last] = InkSpan(*bitmap, left, right, top + i * h, top + (i + 1) * h);
        ASSERT_LE(first, last) << i;
        // The lines hold 1, 3 and 5 W's, so each measured span must be wider than the one before.
        EXPECT_GT(last - first, previousWidth) << i;
        previousWidth = last - first;
        EXPECT_LE(std::abs((first + last + 1) / 2 - centre), 1) << i << ": " << first << ".." << last;
    }

    // Left: every line starts at the margin; moved by dx.
    DrawChart(chart).swap(bitmap);
    chart.Canvas()->SetCanvas(bitmap->Canvas());
    shape.SetTextAlignment(taLeftJustify);
    shape.DrawText(&chart, box, 3, 0);
    const int start = InkSpan(*bitmap, left, right, top, top + h).first;
    EXPECT_LE(std::abs(start - (left + shape.Margins()->PixelLeft())), 2) << start;
    EXPECT_EQ(InkSpan(*bitmap, left, right, top + 2 * h, top + 3 * h).first, start);
    DrawChart(chart).swap(bitmap);
    chart.Canvas()->SetCanvas(bitmap->Canvas());
    // A shift of 7 moves the left-aligned text exactly 7 pixels right.
    shape.DrawText(&chart, box, 3, 7);
    EXPECT_EQ(InkSpan(*bitmap, left, right, top, top + h).first, start + 7);

    // Right: every line ends at the right margin; only `lines` lines are written.
    DrawChart(chart).swap(bitmap);
    chart.Canvas()->SetCanvas(bitmap->Canvas());
    shape.SetTextAlignment(taRightJustify);
    // Only two of the three lines are drawn, so the third row must come back empty, with first >
    // second.
    shape.DrawText(&chart, box, 2, 0);
    const int end = InkSpan(*bitmap, left, right, top, top + h).second;
    EXPECT_LE(std::abs(end - (right - shape.Margins()->PixelRight())), 2) << end;
    EXPECT_EQ(InkSpan(*bitmap, left, right, top + h, top + 2 * h).second, end);
    const auto third = InkSpan(*bitmap, left, right, top + 2 * h, top + 3 * h);
    EXPECT_GT(third.first, third.second);
}

// ===== Annotation =================================================================

class AnnotationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.SetView3D(false);
        tool.SetParentChart(&chart);
        tool.SetText("Hello");
        Draw();
    }
    // Every redraw replaces the bitmap, so the canvas must be re-pointed at the new one each time.
    void Draw()
    {
        bitmap = DrawChart(chart);
        chart.Canvas()->SetCanvas(bitmap->Canvas());
    }

public:
    // Each handler appends a label, so a test can compare the order in which the events fired.
    void Clicked(TAnnotationTool* sender, TMouseButton, TShiftState, int, int)
    {
        EXPECT_EQ(sender, &tool);
        events.emplace_back("click");
    }
    void DoubleClicked(TAnnotationTool*, TMouseButton, TShiftState, int, int) { events.emplace_back("double"); }
    void Before(TObject*) { events.emplace_back("before"); }
    void After(TObject*) { events.emplace_back("after"); }

protected:
    TChart chart{nullptr};
    TAnnotationTool tool{nullptr};
    std::unique_ptr<TBitmap> bitmap;
    std::vector<std::string> events;
};

TEST_F(AnnotationTest, DefaultsAndDescriptions)
{
    EXPECT_EQ(TAnnotationTool::ClassDescription(), "Annotation");
    EXPECT_EQ(TAnnotationTool::ClassLongDescription(), "Displays custom text at any location inside Chart.");
    EXPECT_EQ(TAnnotationTool::ClassEditorClass(), "TAnnotationToolEdit");
    TAnnotationTool fresh(nullptr);
    EXPECT_TRUE(fresh.AutoSize());
    EXPECT_TRUE(fresh.ClipText());
    EXPECT_EQ(fresh.Position(), ppLeftTop);
    EXPECT_EQ(fresh.PositionUnits(), muPixels);
    EXPECT_FALSE(fresh.Callout()->Visible());
    EXPECT_FALSE(fresh.Callout()->Arrow()->Visible());
    EXPECT_EQ(fresh.Text(), "");
    // Without a chart there is no box.
    const TRect none = fresh.Bounds();
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.right, 0);
}

TEST_F(AnnotationTest, PresetPlacesFollowThePanel)
{
    const TRect& b = chart.PanelBounds();
    TRect r = tool.Bounds();
    // The default place, ppLeftTop, is 10 pixels in from the panel's left and top.
    EXPECT_EQ(r.left, b.left + 10);
    EXPECT_EQ(r.top, b.top + 10);
    EXPECT_GT(r.right, r.left);
    EXPECT_GT(r.bottom, r.top);

    // Right-bottom: the box ends at the panel's right and bottom whatever the text.
    tool.SetPosition(ppRightBottom);
    for (const char* text : {"x", "A much longer annotation text"}) {
        tool.SetText(text);
        r = tool.Bounds();
        EXPECT_EQ(r.right, b.right) << text;
        EXPECT_EQ(r.bottom, b.bottom) << text;
    }
    // The text is unchanged from the loop, so ppLeftBottom must give the same width.
    const int longWidth = r.right - r.left;
    tool.SetPosition(ppLeftBottom);
    r = tool.Bounds();
    EXPECT_EQ(r.left, b.left + 10);
    EXPECT_EQ(r.bottom, b.bottom);
    EXPECT_EQ(r.right - r.left, longWidth);
    tool.SetPosition(ppRightTop);
    r = tool.Bounds();
    EXPECT_EQ(r.right, b.right);
    EXPECT_EQ(r.top, b.top + 10);
}

TEST_F(AnnotationTest, CustomPositionInPixelsAndPercentAndAFixedWidth)
{
    // The percent figures below rely on a panel 400 pixels wide.
    ASSERT_EQ(chart.PanelBounds().right - chart.PanelBounds().left, 400);
    tool.SetLeft(30);
    tool.SetTop(40);
    TRect r = tool.Bounds();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    tool.SetPositionUnits(muPercent);
    tool.SetLeft(50);
    tool.SetTop(10);
    r = tool.Bounds();
    // 50 percent of 400 is 200. A top of 10 percent giving 30 fits a 300-pixel height.
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 30);
    // Choosing a preset place ends the custom position.
    tool.SetPosition(ppLeftTop);
    EXPECT_EQ(tool.Bounds().left, chart.PanelBounds().left + 10);

    // A width of its own turns AutoSize off, and the box keeps it.
    tool.SetWidth(120);
    EXPECT_FALSE(tool.AutoSize());
    tool.SetText("A text much wider than one hundred and twenty pixels, surely");
    r = tool.Bounds();
    // The bounds are inclusive, so the fixed width of 120 stays 120 pixels however long the text
    // is.
    EXPECT_EQ(r.right - r.left + 1, 120);
}

TEST_F(AnnotationTest, ClickThenDoubleClickAndTheDrawingEvents)
{
    tool.OnClick = TAnnotationClick::Bind<&AnnotationTest::Clicked>(this);
    tool.OnDblClick = TAnnotationClick::Bind<&AnnotationTest::DoubleClicked>(this);
    const TRect r = tool.Bounds();
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    // A press 5 pixels right of the box raises nothing.
    tool.ChartMouseEvent(cmeDown, mbLeft, TShiftState(), r.right + 5, y);
    EXPECT_TRUE(events.empty());
    tool.ChartMouseEvent(cmeDown, mbLeft, TShiftState(), x, y);
    // A double press raises OnClick as well as OnDblClick, hence click, click, double.
    tool.ChartMouseEvent(cmeDown, mbLeft, TShiftState({ssDouble}), x, y);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "click", "double"}));

    // Hovering sets the tool's cursor only when it has one.
    chart.MouseCancelled = false;
    tool.ChartMouseEvent(cmeMove, mbLeft, TShiftState(), x, y);
    EXPECT_FALSE(chart.MouseCancelled);
    tool.SetCursor(crHandPoint);
    tool.ChartMouseEvent(cmeMove, mbLeft, TShiftState(), x, y);
    EXPECT_TRUE(chart.MouseCancelled);
    EXPECT_EQ(chart.Cursor(), crHandPoint);

    events.clear();
    tool.OnBeforeDraw = TNotifyEvent::Bind<&AnnotationTest::Before>(this);
    tool.OnAfterDraw = TNotifyEvent::Bind<&AnnotationTest::After>(this);
    // A black font makes the text countable. The redraw then raises OnBeforeDraw and OnAfterDraw
    // once each, in that order.
    tool.Shape()->Font()->SetColor(clBlack);
    Draw();
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    int ink = 0;
    // Only pixels strictly inside the box are counted, so the border adds no black. More than 10
    // black pixels means the text was drawn.
    for (int py = r.top + 1; py < r.bottom; ++py) {
        for (int px = r.left + 1; px < r.right; ++px) {
            ink += Pixel(*bitmap, px, py) == static_cast<COLORREF>(clBlack) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 10);
}

TEST(AnnotationCallout, LeavesTheBoxFromTheSideFacingItsPoint)
{
    const TRect r{100, 50, 200, 80};
    struct Case {
        TPoint p;
        TPoint expected;
    };
    // The box's centre is (150, 65). A point beside the box gets the middle of that side. A point
    // past both a horizontal and a vertical side gets the corner, such as (20, 10) giving (100,
    // 50). A point inside gets the centre.
    const Case cases[] = {
        {{20, 60}, {100, 65}},                           // left, vertically inside: middle of the left side
        {{250, 70}, {200, 65}},                          // right
        {{150, 10}, {150, 50}},                          // above
        {{150, 99}, {150, 80}},                          // below
        {{20, 10}, {100, 50}},                           // a corner
        {{250, 99}, {200, 80}}, {{150, 65}, {150, 65}},  // inside: the centre
    };
    for (const Case& c : cases) {
        const TPoint q = TAnnotationTool::CloserPoint(r, c.p);
        EXPECT_EQ(q.x, c.expected.x) << c.p.x << "," << c.p.y;
        EXPECT_EQ(q.y, c.expected.y) << c.p.x << "," << c.p.y;
    }
}

TEST(AnnotationForm, RoundTripInsideItsChart)
{
    TChart chart(nullptr);
    TAnnotationTool tool(nullptr);
    tool.SetName("ChartTool1");
    tool.SetParentChart(&chart);
    // "\r" separates the two lines and must survive the round trip unchanged.
    tool.SetText("Two\rlines");
    tool.SetPosition(ppRightBottom);
    tool.SetTextAlignment(taCenter);
    tool.Callout()->SetXPosition(12);
    tool.Callout()->SetVisible(true);
    tool.SetWidth(90);
    const std::string text = WriteChartText(chart);
    EXPECT_NE(text.find("object ChartTool1: TAnnotationTool"), std::string::npos) << text;
    EXPECT_NE(text.find("Width = 90"), std::string::npos) << text;
    TChart copy(nullptr);
    const std::string body = text.substr(text.find('\n') + 1, text.rfind("end") - text.find('\n') - 1);
    ReadChartText(copy, body);
    ASSERT_EQ(copy.Tools().Count(), 1);
    auto* read = dynamic_cast<TAnnotationTool*>(copy.Tools().Items(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Text(), "Two\rlines");
    EXPECT_EQ(read->Position(), ppRightBottom);
    EXPECT_EQ(read->TextAlignment(), taCenter);
    EXPECT_EQ(read->Callout()->XPosition(), 12);
    EXPECT_TRUE(read->Callout()->Visible());
    // Width was set, so AutoSize is off, and it must read back off.
    EXPECT_FALSE(read->AutoSize());
    EXPECT_EQ(read->Width(), 90);
    // The same text again, below the chart's own line (the copy's chart has a name).
    const std::string again = WriteChartText(copy);
    // Everything after the first line must match; only the chart header line may differ.
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));
}

// ===== Rectangle ==================================================================

class RectangleTest : public ::testing::Test {
protected:
    // All four drag and resize events go to Note, which records the phase the tool was in when
    // each one fired.
    void SetUp() override
    {
        chart.SetView3D(false);
        tool.SetParentChart(&chart);
        bitmap = DrawChart(chart);
        chart.Canvas()->SetCanvas(bitmap->Canvas());
        tool.OnDragging = TNotifyEvent::Bind<&RectangleTest::Note>(this);
        tool.OnDragged = TNotifyEvent::Bind<&RectangleTest::Note>(this);
        tool.OnResizing = TNotifyEvent::Bind<&RectangleTest::Note>(this);
        tool.OnResized = TNotifyEvent::Bind<&RectangleTest::Note>(this);
    }
    void Down(int x, int y, TMouseButton button = mbLeft) { tool.ChartMouseEvent(cmeDown, button, {}, x, y); }
    void Move(int x, int y) { tool.ChartMouseEvent(cmeMove, mbLeft, {}, x, y); }
    void Up(int x, int y) { tool.ChartMouseEvent(cmeUp, mbLeft, {}, x, y); }

public:
    void Note(TObject* sender)
    {
        EXPECT_EQ(sender, &tool);
        // OnDragged and OnResized fire while the drag or the edge is still held, so they record
        // "dragging" or "resizing" rather than "other".
        events.push_back(tool.Dragging() ? "dragging" : tool.ResizingEdge() != -1 ? "resizing" : "other");
    }

protected:
    TChart chart{nullptr};
    TRectangleTool tool{nullptr};
    std::unique_ptr<TBitmap> bitmap;
    std::vector<std::string> events;
};

TEST_F(RectangleTest, DefaultsAndEdges)
{
    EXPECT_EQ(TRectangleTool::ClassDescription(), "Rectangle");
    EXPECT_EQ(TRectangleTool::ClassLongDescription(),
              "Displays custom text at any location inside Chart within a resizable box.");
    EXPECT_FALSE(tool.AutoSize());
    EXPECT_EQ(tool.Cursor(), crHandPoint);
    EXPECT_TRUE(tool.AllowDrag());
    EXPECT_TRUE(tool.AllowResize());
    EXPECT_EQ(tool.Shape()->Transparency(), 75);
    EXPECT_EQ(tool.Shape()->ShadowSize(), 0);
    // The default box is 50 by 50 pixels, from 10 to 59 inclusive.
    const TRect r = tool.Bounds();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 59);
    EXPECT_EQ(r.bottom, 59);
    struct Case {
        int x, y, edge;
    };
    // ClickedEdge answers 0 to 3 for the left, top, right and bottom sides and 4 to 7 for the
    // left-top, left-bottom, right-top and right-bottom corners. A press counts for the left side
    // at x 12 and 13 but not 14, and for the right side at 56 but not 55. The inside (35, 35) and
    // the outside points (70 and 9) give -1.
    const Case cases[] = {{12, 30, 0}, {13, 30, 0}, {14, 30, -1}, {30, 11, 1}, {56, 30, 2},  {55, 30, -1}, {30, 56, 3},
                          {11, 12, 4}, {11, 58, 5}, {58, 11, 6},  {58, 58, 7}, {35, 35, -1}, {70, 30, -1}, {9, 30, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(tool.ClickedEdge(c.x, c.y), c.edge) << c.x << "," << c.y;
    }
}

TEST_F(RectangleTest, DraggingMovesTheBoxAndKeepsItsSize)
{
    // A press in the middle starts a drag rather than a resize and cancels the chart's own mouse
    // handling.
    Down(35, 35);
    EXPECT_TRUE(tool.Dragging());
    EXPECT_EQ(tool.ResizingEdge(), -1);
    EXPECT_TRUE(chart.MouseCancelled);
    Move(45, 55);
    Move(45, 55);  // the same place again: nothing happens
    TRect r = tool.Bounds();
    // The move is (10, 20), so the box goes from (10, 10) to (20, 30) and keeps its 50 by 50 size.
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left + 1, 50);
    EXPECT_EQ(r.bottom - r.top + 1, 50);
    Up(45, 55);
    EXPECT_FALSE(tool.Dragging());
    // One event comes from the first move and one from the release; the repeated move adds
    // nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"dragging", "dragging"}));

    // In percent the position is kept as a share of the chart.
    ASSERT_EQ(chart.Width(), 400);
    tool.SetPositionUnits(muPercent);
    // Switching to percent keeps the number 20 and reads it as a percentage, so the box moves to
    // 80 pixels.
    ASSERT_EQ(tool.Bounds().left, 80);  // 20 percent
    const int y = tool.Bounds().top + 10;
    Down(90, y);
    EXPECT_TRUE(tool.Dragging());
    Move(110, y);
    // A 20-pixel drag moves the box from 80 to 100 pixels, which is stored as 25 percent.
    EXPECT_EQ(tool.Left(), 25);  // 100 of 400 pixels
    EXPECT_EQ(tool.Bounds().left, 100);
    Up(110, y);

    // A right-button press does nothing.
    events.clear();
    // A right-button press starts neither a drag nor a resize, so the whole sequence raises no
    // event.
    Down(120, 50, mbRight);
    Move(150, 60);
    Up(150, 60);
    EXPECT_TRUE(events.empty());
}

TEST_F(RectangleTest, ResizingStopsAtThreePixels)
{
    Down(12, 30);
    EXPECT_EQ(tool.ResizingEdge(), 0);
    EXPECT_FALSE(tool.Dragging());
    Move(0, 30);
    // The press was at 12, 2 pixels inside the edge at 10, so moving to 0 puts the edge at -2
    // while the right side stays put.
    EXPECT_EQ(tool.Bounds().left, -2);  // the 2-pixel offset of the press is kept
    EXPECT_EQ(tool.Bounds().right, 59);
    Up(0, 30);
    EXPECT_EQ(tool.ResizingEdge(), -1);
    // OnResized comes before the edge is let go.
    EXPECT_EQ(events, (std::vector<std::string>{"resizing", "resizing"}));

    // The right edge dragged past the left one stops 3 pixels from it.
    Down(57, 30);
    EXPECT_EQ(tool.ResizingEdge(), 2);
    Move(-100, 30);
    TRect r = tool.Bounds();
    // The right edge stops 3 pixels to the right of the left edge.
    EXPECT_EQ(r.right - r.left, 3);
    Up(-100, 30);

    // Corners move two sides.
    tool.SetBounds(TRect{10, 10, 59, 59});
    Down(58, 58);
    // Grabbing the bottom-right corner and moving by (20, 30) takes the right side from 59 to 79
    // and the bottom from 59 to 89.
    Move(78, 88);
    r = tool.Bounds();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 79);
    EXPECT_EQ(r.bottom, 89);
    Up(78, 88);

    // Without AllowResize an edge press drags.
    tool.SetAllowResize(false);
    Down(12, 30);
    EXPECT_TRUE(tool.Dragging());
    Up(12, 30);
}

TEST_F(RectangleTest, ResizingInPercentTakesTheNewSizeToo)
{
    tool.SetPositionUnits(muPercent);
    tool.SetLeft(10);
    tool.SetTop(10);
    TRect r = tool.Bounds();
    // 10 percent of 400 is 40 pixels.
    ASSERT_EQ(r.left, 40);
    Down(r.right - 1, r.top + 20);
    EXPECT_EQ(tool.ResizingEdge(), 2);
    Move(r.right + 29, r.top + 20);
    // The width grows by the 30 pixels moved, from 50 to 80. Left stays at 10 percent because only
    // the right edge moved.
    EXPECT_EQ(tool.Width(), 80);
    EXPECT_EQ(tool.Left(), 10);
    Up(r.right + 29, r.top + 20);
}

TEST_F(RectangleTest, HoverShowsTheEdgeAndBoxCursors)
{
    struct Case {
        int x, y;
        TCursor cursor;
    };
    // The left and right sides show crSizeWE and the top and bottom crSizeNS. The left-top and
    // right-bottom corners show crSizeNWSE, the other two corners crSizeNESW, and the inside shows
    // the tool's crHandPoint.
    const Case cases[] = {{12, 30, crSizeWE},   {30, 11, crSizeNS},   {11, 12, crSizeNWSE}, {11, 58, crSizeNESW},
                          {58, 11, crSizeNESW}, {58, 58, crSizeNWSE}, {35, 35, crHandPoint}};
    for (const Case& c : cases) {
        // Resetting the cursor before each move keeps a cursor left over from the previous case
        // from passing the check.
        chart.SetCursor(crDefault);
        Move(c.x, c.y);
        EXPECT_EQ(chart.Cursor(), c.cursor) << c.x << "," << c.y;
        EXPECT_TRUE(chart.MouseCancelled);
    }
    // Away from the box the tool leaves the mouse to the chart.
    Move(100, 100);
    EXPECT_FALSE(chart.MouseCancelled);
}

// ===== Registration ===============================================================

// The tools unit registers its tool classes in their fixed order, each
// answering its own description, and takes them out again at close-down.
TEST(TeeToolsRegistration, EveryToolInOrderWithItsDescription)
{
    struct Entry {
        TClass toolClass;
        const char* description;
    };
    const Entry expected[] = {
        {TCursorTool::StaticClass(), "Cursor"},          {TDragMarksTool::StaticClass(), "Drag Marks"},
        {TAxisArrowTool::StaticClass(), "Axis Arrows"},  {TDrawLineTool::StaticClass(), "Draw Line"},
        {TNearestTool::StaticClass(), "Nearest Point"},  {TColorBandTool::StaticClass(), "Color Band"},
        {TColorLineTool::StaticClass(), "Color Line"},   {TRotateTool::StaticClass(), "Rotate"},
        {TChartImageTool::StaticClass(), "Image"},       {TMarksTipTool::StaticClass(), "Mark Tips"},
        {TAnnotationTool::StaticClass(), "Annotation"},  {TSeriesAnimationTool::StaticClass(), "Series Animation"},
        {TGridBandTool::StaticClass(), "Grid Band"},     {TAxisScrollTool::StaticClass(), "Axis Scroll"},
        {TRectangleTool::StaticClass(), "Rectangle"},    {TClipSeriesTool::StaticClass(), "Clip Series"},
        {TFullScreenTool::StaticClass(), "Full Screen"},
    };
    static_assert(std::size(expected) == 17);
    const TTeeToolTypes& types = TeeToolTypes();
    // The 17 classes must be the last entries of the registry, starting from the first one listed.
    const int first = types.IndexOf(expected[0].toolClass);
    ASSERT_NE(first, -1);
    ASSERT_EQ(types.Count() - first, static_cast<int>(std::size(expected)));
    for (std::size_t t = 0; t < std::size(expected); ++t) {
        // Each class must sit at its fixed offset and answer its own description.
        const TClass registered = types.Get(first + static_cast<int>(t));
        EXPECT_EQ(registered, expected[t].toolClass) << t;
        EXPECT_EQ(registered->Description(), expected[t].description) << t;
    }

    // A second start-up registers nothing twice, and its close-down leaves
    // the classes to the start-up still holding them.
    TeeToolsInit();
    EXPECT_EQ(types.Count() - first, static_cast<int>(std::size(expected)));
    TeeToolsShutdown();
    EXPECT_EQ(types.IndexOf(TFullScreenTool::StaticClass()), first + static_cast<int>(std::size(expected)) - 1);
}

}  // namespace
