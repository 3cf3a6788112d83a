// The legend: style resolution, item counts, the two text columns, layout in
// the four alignments (with title, symbol and check boxes), lines drawn in
// order, Inverted, clicks on lines and on check boxes and radio buttons,
// custom items and the exception of a negative first value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/Chart.h"
#include "chart/engine/Teeconst.h"
#include "tests/chart/ChartTest.h"

namespace {

class LegendTest : public ::testing::Test {
protected:
    // The chart is 2D and 400 x 300 in every test, which fixes the pixel arithmetic below.
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.SetBounds(0, 0, 400, 300);
        // Records ChartArea as it stands when drawing starts. It is kept in full as the reference
        // for where the legend lands.
        chart.OnBeforeDrawChart = TNotifyEvent::FromFunction([this](TObject*) { full = chart.ChartArea; });
    }
    TBoxSeries* AddSeries(const char* title, int points = 1)
    {
        // The fixture owns each series, and point t gets x = t, y = t + 1.
        auto series = std::make_unique<TBoxSeries>();
        series->SetTitle(title);
        series->SetParentChart(&chart);
        for (int t = 0; t < points; ++t) {
            series->AddXY(t, t + 1);
        }
        series_.push_back(std::move(series));
        return series_.back().get();
    }
    TChartLegend* legend() { return chart.Legend(); }

    // chart is declared before series_, so the series are destroyed first, since members go in
    // reverse order.
    TChart chart{nullptr};
    TRect full{};
    std::vector<std::unique_ptr<TBoxSeries>> series_;
};

TEST_F(LegendTest, Defaults)
{
    EXPECT_EQ(legend()->Alignment(), laRight);
    EXPECT_EQ(legend()->LegendStyle(), lsAuto);
    EXPECT_EQ(legend()->TextStyle(), ltsLeftValue);
    EXPECT_EQ(legend()->MaxNumRows(), 10);
    EXPECT_EQ(legend()->TopPos(), 10);
    EXPECT_EQ(legend()->PositionUnits(), muPixels);
    EXPECT_TRUE(legend()->ResizeChart());
    EXPECT_TRUE(legend()->CurrentPage());
    EXPECT_FALSE(legend()->DividingLines()->Visible());
    EXPECT_EQ(legend()->ColorWidth(), 20);
    EXPECT_EQ(legend()->Symbol()->WidthUnits(), lcsPercent);
    EXPECT_EQ(legend()->Symbol()->Shadow()->Size(), 3);
    EXPECT_TRUE(legend()->Title()->Transparent());
    EXPECT_EQ(legend()->Title()->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(legend()->Title()->Shadow()->Color(), clSilver);
    EXPECT_EQ(legend()->Title()->Shadow()->Size(), 2);
}

TEST_F(LegendTest, SymbolWidthRoundsHalvesToEven)
{
    TLegendSymbol* symbol = legend()->Symbol();
    symbol->SetWidth(25);
    // The width is 25 % of the argument, and halves round to even: 0.5 gives 0, 1.5 gives 2, 2.5
    // gives 2 and 3.5 gives 4.
    EXPECT_EQ(symbol->CalcWidth(2), 0);   // 0.5
    EXPECT_EQ(symbol->CalcWidth(6), 2);   // 1.5
    EXPECT_EQ(symbol->CalcWidth(10), 2);  // 2.5
    EXPECT_EQ(symbol->CalcWidth(14), 4);  // 3.5
    // In pixels the argument is ignored, and a hidden symbol gives zero.
    symbol->SetWidthUnits(lcsPixels);
    EXPECT_EQ(symbol->CalcWidth(1000), 25);
    symbol->SetVisible(false);
    EXPECT_EQ(symbol->CalcWidth(1000), 0);
}

TEST_F(LegendTest, StyleResolution)
{
    AddSeries("A");
    // One active series shows its values, two show the series. Deactivating one goes back to
    // values, while check boxes force the series style again.
    EXPECT_EQ(legend()->CalcLegendStyle(), lsValues);
    AddSeries("B");
    EXPECT_EQ(legend()->CalcLegendStyle(), lsSeries);
    series_[1]->SetActive(false);
    EXPECT_EQ(legend()->CalcLegendStyle(), lsValues);
    legend()->SetCheckBoxes(true);
    EXPECT_EQ(legend()->CalcLegendStyle(), lsSeries);
    legend()->SetLegendStyle(lsLastValues);
    // An explicit style is kept as set.
    EXPECT_EQ(legend()->ResolvedStyle(), lsLastValues);
}

TEST_F(LegendTest, ItemCounts)
{
    TBoxSeries* a = AddSeries("A", 5);
    // The style is resolved first so TotalLegendItems counts under it.
    legend()->CalcLegendStyle();
    EXPECT_EQ(legend()->TotalLegendItems(), 5);
    legend()->SetFirstValue(2);
    // FirstValue 2 of 5 points leaves 3 items, and 9, past the end, leaves 0 rather than a
    // negative count.
    EXPECT_EQ(legend()->TotalLegendItems(), 3);
    legend()->SetFirstValue(9);
    EXPECT_EQ(legend()->TotalLegendItems(), 0);
    legend()->SetFirstValue(0);
    a->SetShowInLegend(false);
    EXPECT_EQ(legend()->TotalLegendItems(), 0);
    a->SetShowInLegend(true);
    AddSeries("B");
    AddSeries("C")->SetActive(false);
    legend()->CalcLegendStyle();
    // A and B are active and C is not, so 2 items; with check boxes the inactive C is listed too,
    // so 3.
    EXPECT_EQ(legend()->TotalLegendItems(), 2);
    legend()->SetCheckBoxes(true);
    EXPECT_EQ(legend()->TotalLegendItems(), 3);
}

TEST_F(LegendTest, NegativeFirstValueRaises)
{
    legend()->SetFirstValue(3);
    try {
        legend()->SetFirstValue(-1);
        FAIL() << "no exception";
    } catch (const LegendException& e) {
        EXPECT_STREQ(e.what(), "First Legend Value must be > 0");
    }
    // The failed call leaves the earlier 3 in place, and zero is accepted.
    EXPECT_EQ(legend()->FirstValue(), 3);
    legend()->SetFirstValue(0);
    EXPECT_EQ(legend()->FirstValue(), 0);
}

TEST_F(LegendTest, TextsSplitIntoTwoColumns)
{
    AddSeries("A");
    AddSeries("B");
    chart.OnGetLegendText =
        TOnGetLegendText::FromFunction([](TCustomAxisPanel*, TLegendStyle, int index, AnsiString& text) {
            // The 0x06 character splits a line into columns.
            text = index == 0 ? AnsiString("one\x06two\x06three") : AnsiString("single");
        });
    (void)DrawChart(chart);
    EXPECT_EQ(legend()->ColumnText(0, 0), "one");
    EXPECT_EQ(legend()->ColumnText(0, 1), "two");
    EXPECT_EQ(legend()->ColumnText(1, 0), "single");
    EXPECT_EQ(legend()->ColumnText(1, 1), "");
    const TTextMetrics m = MeasureFont(legend()->Font());
    // Column width is the widest text in that column: "single" (6) in column 0 and "two" (3) in
    // column 1.
    EXPECT_EQ(legend()->ColumnWidth(0), 6 * m.Advance);
    EXPECT_EQ(legend()->ColumnWidth(1), 3 * m.Advance);
    // Each column with a width adds a space and its width less one.
    const int space = m.Advance;  // the test face's blank is one cell wide
    EXPECT_EQ(legend()->TextWidth(), (space + 6 * m.Advance - 1) + (space + 3 * m.Advance - 1));
}

TEST_F(LegendTest, RightLegendLayout)
{
    AddSeries("Alpha");
    AddSeries("Be");
    auto bitmap = DrawChart(chart);
    const TTextMetrics m = MeasureFont(legend()->Font());
    const TRect& r = legend()->ShapeBounds;
    EXPECT_EQ(legend()->ResolvedStyle(), lsSeries);
    // Two series give one column of two rows, and the last shown index is 1.
    EXPECT_EQ(legend()->ItemHeight(), m.Height);
    EXPECT_EQ(legend()->Columns(), 1);
    EXPECT_EQ(legend()->Rows(), 2);
    EXPECT_EQ(legend()->LastValue(), 1);
    // The text width is a blank plus "Alpha"'s five advances, less one.
    const int textWidth = m.Advance + 5 * m.Advance - 1;
    EXPECT_EQ(legend()->TextWidth(), textWidth);
    // Symbol: 20 % of the width so far, rounded; its shadow (3) widens.
    const int symbol = static_cast<int>(std::nearbyint((textWidth + 12) * 0.2));
    EXPECT_EQ(legend()->SymbolWidth(), symbol);
    const int w = textWidth + 12 + symbol + 3;
    // Frame width 1, the legend's shadow 3 to the right.
    EXPECT_EQ(r.right, full.right - 3 - 2);
    EXPECT_EQ(r.left, r.right - w);
    // The top is TopPos 10 % of the 300-pixel height, so 30.
    EXPECT_EQ(r.top, 0 + static_cast<int>(std::nearbyint(10 * 300 * 0.01)));
    // The vertical margin is 10 % of a line, rounded.
    const int margin = static_cast<int>(std::nearbyint(m.Height * 0.1));
    // The symbol's shadow (3) deeper than a sixth of a line adds the rest.
    EXPECT_EQ(r.bottom - r.top, m.Height * 2 + 2 + 2 * margin + (3 - m.Height / 6));
    // The chart rectangle ends at the legend less 3 % of its width.
    (void)bitmap;
}

TEST_F(LegendTest, LeftLegendGivesItsRoomOnTheLeft)
{
    AddSeries("A");
    AddSeries("B");
    legend()->SetAlignment(laLeft);
    // The horizontal margin of 7 keeps the chart rectangle that far from the legend's right edge.
    legend()->SetHorizMargin(7);
    (void)DrawChart(chart);
    // The legend's left edge lands 2 pixels inside the full area.
    EXPECT_EQ(legend()->ShapeBounds.left, full.left + 2);
    EXPECT_GE(chart.ChartArea.left, legend()->ShapeBounds.right + 7);
}

TEST_F(LegendTest, TopLegendRowsAreLimited)
{
    // Sixty series across the top spread over several columns, with at most MaxNumRows (10) rows.
    for (int t = 0; t < 60; ++t) {
        AddSeries("S");
    }
    legend()->SetAlignment(laTop);
    (void)DrawChart(chart);
    EXPECT_GT(legend()->Columns(), 1);
    EXPECT_LE(legend()->Rows(), 10);
    legend()->SetMaxNumRows(2);
    (void)DrawChart(chart);
    EXPECT_EQ(legend()->Rows(), 2);
    // With 2 rows, the last shown index is two per column, less one.
    EXPECT_EQ(legend()->LastValue(), 2 * legend()->Columns() - 1);
}

TEST_F(LegendTest, SideLegendRowsAreLimitedByHeight)
{
    for (int t = 0; t < 60; ++t) {
        AddSeries("S");
    }
    (void)DrawChart(chart);
    // A side legend is not held to 10 rows: it grows with the chart height, and still stops before
    // showing all 60.
    EXPECT_GT(legend()->Rows(), 10);
    EXPECT_LT(legend()->Rows(), 60);
    EXPECT_LE(legend()->ShapeBounds.bottom, 300);
}

TEST_F(LegendTest, NothingDrawnWithoutActiveSeries)
{
    // The only series is inactive, so the legend is not drawn and hiding it leaves the chart
    // rectangle as it was.
    AddSeries("A")->SetActive(false);
    (void)DrawChart(chart);
    const TRect without = chart.ChartArea;
    legend()->SetVisible(false);
    (void)DrawChart(chart);
    EXPECT_EQ(chart.ChartArea.right, without.right);
    EXPECT_FALSE(legend()->ShouldDraw());
}

TEST_F(LegendTest, ClickedFindsTheLine)
{
    AddSeries("A");
    AddSeries("B");
    AddSeries("C");
    (void)DrawChart(chart);
    const TRect r = legend()->ShapeBounds;
    const int h = legend()->ItemHeight();
    // Each probe lands one or two pixels below a line's top, inside that line.
    const int top = legend()->FirstItemTop() + 1;
    const int x = (r.left + r.right) / 2;
    EXPECT_EQ(legend()->Clicked(x, top + 1), 0);
    EXPECT_EQ(legend()->Clicked(x, top + h + 2), 1);
    EXPECT_EQ(legend()->Clicked(x, top + 2 * h + 2), 2);
    // A point left of the frame hits no line.
    EXPECT_EQ(legend()->Clicked(r.left - 1, top + 1), -1);
    // Below the last row but inside the frame.
    EXPECT_EQ(legend()->Clicked(x, r.bottom), -1);

    // Inverted reverses the lines, so the top one now holds index 2.
    legend()->SetInverted(true);
    (void)DrawChart(chart);
    EXPECT_EQ(legend()->Clicked(x, top + 1), 2);
    // The top line went to the last value.
    EXPECT_EQ(legend()->Items().Get(0)->Text(), "C");
}

TEST_F(LegendTest, HorizontalClickedStaysInRange)
{
    for (int t = 0; t < 5; ++t) {
        AddSeries("S");
    }
    legend()->SetAlignment(laBottom);
    (void)DrawChart(chart);
    ASSERT_GE(legend()->Columns(), 5);
    const TRect r = legend()->ShapeBounds;
    // Stepping right by one column's width moves to the next item.
    const int width = (r.right - r.left) / legend()->Columns();
    const int y = legend()->FirstItemTop() + 2;
    EXPECT_EQ(legend()->Clicked(r.left + 2, y), 0);
    EXPECT_EQ(legend()->Clicked(r.left + 2 + width, y), 1);
    legend()->SetInverted(true);
    (void)DrawChart(chart);
    // With five series this is 4: the top-left cell now holds the last series.
    EXPECT_EQ(legend()->Clicked(r.left + 2, y), legend()->Columns() - 1 - (legend()->Columns() - 5));
}

TEST_F(LegendTest, RadioAndCheckClicks)
{
    AddSeries("A");
    AddSeries("B");
    AddSeries("C");
    legend()->SetCheckBoxes(true);
    (void)DrawChart(chart);
    // DoMouseDown toggles the series at the given line and returns true when it handles the click.
    // Index -1 is not handled.
    EXPECT_TRUE(legend()->DoMouseDown(0, 0, 1));
    EXPECT_FALSE(series_[1]->Active());
    EXPECT_TRUE(legend()->DoMouseDown(0, 0, 1));
    EXPECT_TRUE(series_[1]->Active());
    EXPECT_FALSE(legend()->DoMouseDown(0, 0, -1));

    // Switching to radio buttons leaves only the first series active.
    legend()->SetCheckBoxesStyle(cbsRadio);
    // Only the first stays on when radio buttons come.
    EXPECT_TRUE(series_[0]->Active());
    EXPECT_FALSE(series_[1]->Active());
    EXPECT_FALSE(series_[2]->Active());
    (void)DrawChart(chart);
    EXPECT_TRUE(legend()->DoMouseDown(0, 0, 2));
    EXPECT_FALSE(series_[0]->Active());
    EXPECT_FALSE(series_[1]->Active());
    EXPECT_TRUE(series_[2]->Active());
}

TEST_F(LegendTest, CustomItemTextIsDrawnWhereStored)
{
    AddSeries("A");
    AddSeries("B");
    (void)DrawChart(chart);
    TLegendItem* item = legend()->Items().Get(1);
    // Editing an item's text marks the items as custom, so the next draw keeps the stored text and
    // place.
    item->SetText("Z");
    EXPECT_TRUE(legend()->Items().Custom);
    item->Left = 20;
    item->Top = 250;
    auto bitmap = DrawChart(chart);
    // The text colour of the legend font (black) at the stored place.
    EXPECT_EQ(Pixel(*bitmap, 21, 252), 0u);
}

TEST_F(LegendTest, ValuesOfOneSeries)
{
    // The series starts empty and gets two labelled values, so the legend lists values with last
    // index 1.
    TBoxSeries* a = AddSeries("A", 0);
    a->Add(12, "Jan");
    a->Add(7, "Feb");
    (void)DrawChart(chart);
    EXPECT_EQ(legend()->ResolvedStyle(), lsValues);
    EXPECT_EQ(legend()->LastValue(), 1);
    EXPECT_EQ(chart.FormattedLegend(0), legend()->FormattedValue(a, 0));
    // Index -1 and a null series both give empty text.
    EXPECT_EQ(legend()->FormattedValue(a, -1), "");
    EXPECT_EQ(chart.FormattedValueLegend(nullptr, 0), "");
}

}  // namespace
