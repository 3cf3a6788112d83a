// The chart control: defaults, the "BackColor" and "ColorPaletteIndex"
// stream properties, series order, saved scales, free series colours, the
// walls' share of the chart rectangle and the order in which titles and
// legend take their room.
#include <gtest/gtest.h>

#include <vector>

#include "chart/Chart.h"
#include "chart/ColorPalettes.h"
#include "tests/chart/ChartTest.h"

namespace {

TEST(TCustomChart, Defaults)
{
    // The chart has no owner, and every value below is read straight after construction, before
    // any property is set or streamed in.
    TChart chart(nullptr);
    EXPECT_EQ(chart.ColorPaletteIndex(), 0);
    EXPECT_EQ(chart.ScrollMouseButton(), mbRight);
    EXPECT_TRUE(chart.NoSavedScales());
    EXPECT_TRUE(chart.Title()->Text()->Count() == 0);
    EXPECT_TRUE(chart.Title()->OnTop());
    EXPECT_FALSE(chart.Foot()->OnTop());
    EXPECT_FALSE(chart.SubFoot()->OnTop());
    // The chart's frame is expected to be the back wall's pen rather than a separate setting.
    EXPECT_EQ(chart.Frame(), chart.BackWall()->Pen());
    EXPECT_EQ(chart.Title()->Font()->Color(), clBlue);
    EXPECT_EQ(chart.Foot()->Font()->Color(), clRed);
    EXPECT_EQ(chart.Foot()->Font()->Style(), TFontStyles{fsItalic});
    EXPECT_TRUE(chart.Title()->Transparent());
    EXPECT_EQ(chart.Title()->Alignment(), taCenter);
    EXPECT_EQ(chart.Title()->VertMargin(), 5);
    EXPECT_TRUE(chart.Title()->AdjustFrame());
}

TEST(TCustomChart, DefaultChartWritesOnlyItsAxesAndMargins)
{
    TChart chart(nullptr);
    // WriteChartText streams the chart to text. A default chart must contain none of the names
    // below, and each failure prints the missing-from-defaults name with the whole text.
    const std::string text = WriteChartText(chart);
    for (const char* part : {"CustomAxes", "ColorPaletteIndex", "Legend.", "Title.", "Foot.", "LeftWall.",
                             "BottomWall.", "RightWall.", "ScrollMouseButton", "LeftAxis"}) {
        EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

TEST(TCustomChart, NoSeries)
{
    TChart chart(nullptr);
    // With no series attached, GetASeries gives null while ActiveSeriesUseAxis still answers true.
    EXPECT_EQ(chart.GetASeries(), nullptr);
    EXPECT_TRUE(chart.ActiveSeriesUseAxis());
    // Only the background test answers.
    EXPECT_TRUE(chart.IsFreeSeriesColor(clRed, true, nullptr));
    // With the second argument true, the panel colour and the back wall's colour both count as
    // taken. With it false, the wall's colour is free again.
    EXPECT_FALSE(chart.IsFreeSeriesColor(chart.Color(), true, nullptr));
    EXPECT_FALSE(chart.IsFreeSeriesColor(chart.BackWall()->Color(), true, nullptr));
    EXPECT_TRUE(chart.IsFreeSeriesColor(chart.BackWall()->Color(), false, nullptr));
}

TEST(TCustomChart, SeriesOrderAndColours)
{
    TChart chart(nullptr);
    TBoxSeries a;
    TBoxSeries b;
    TBoxSeries c;
    // The series join in the order a, b, c, which is the index order that Series(0..2) reads back.
    for (TBoxSeries* s : {&a, &b, &c}) {
        s->SetParentChart(&chart);
    }
    a.SetSeriesColor(clRed);
    // a holds clRed, so the colour is taken when asked on behalf of b but free when asked for a
    // itself, because the series passed in is left out of the check.
    EXPECT_FALSE(chart.IsFreeSeriesColor(clRed, false, &b));
    EXPECT_TRUE(chart.IsFreeSeriesColor(clRed, false, &a));

    chart.SeriesUp(&a);    // first: nothing
    chart.SeriesDown(&c);  // last: nothing
    EXPECT_EQ(chart.Series(0), &a);
    EXPECT_EQ(chart.Series(2), &c);
    // Moving c up from index 2 swaps it with b, giving a, c, b.
    chart.SeriesUp(&c);
    EXPECT_EQ(chart.Series(1), &c);
    EXPECT_EQ(chart.Series(2), &b);
    // Moving a down swaps it with c, giving c, a, b.
    chart.SeriesDown(&a);
    EXPECT_EQ(chart.Series(0), &c);
    EXPECT_EQ(chart.Series(1), &a);

    a.SetActive(false);
    c.SetActive(false);
    // c sits at index 0 but is inactive, as is a, so the first active series, b, is returned.
    EXPECT_EQ(chart.GetASeries(), &b);
    chart.RemoveAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
}

// Streamed children: the series (not the internal ones), then the tools.
TEST(TCustomChart, ChildrenAreTheSeriesThenTheTools)
{
    // Every component is owned by form, which is also the root passed to GetChildren.
    TComponent form(nullptr);
    auto* chart = new TChart(&form);
    auto* tool = new TTeeCustomTool(&form);
    // The tool is attached before any series, yet it is expected last: children come grouped as
    // series then tools, not in creation order.
    tool->SetParentChart(chart);
    auto* a = new TBoxSeries(&form);
    auto* internal = new TBoxSeries(&form);
    auto* b = new TBoxSeries(&form);
    for (TBoxSeries* s : {a, internal, b}) {
        s->SetParentChart(chart);
    }
    // The flag is set after attaching, and it still keeps this series out of the streamed
    // children.
    internal->InternalUse = true;
    std::vector<TComponent*> children;
    // GetChildren reports each child through the callback, and the lambda keeps them in call
    // order.
    chart->GetChildren([&children](TComponent* child) { children.push_back(child); }, &form);
    EXPECT_EQ(children, (std::vector<TComponent*>{a, b, tool}));
}

TEST(TCustomChart, FillValueSourceItemsNamesTheSourceLists)
{
    TChart chart(nullptr);
    TBoxSeries source;
    TBoxSeries fed;
    source.SetParentChart(&chart);
    fed.SetParentChart(&chart);
    std::vector<AnsiString> names;
    const auto collect = [&](const AnsiString& name) { names.push_back(name); };
    // While fed has no data source, no names are reported.
    chart.FillValueSourceItems(fed.YValues(), collect);
    EXPECT_TRUE(names.empty());
    fed.SetDataSource(&source);
    // Once source feeds fed, the names listed are the value lists of source, X then Y.
    chart.FillValueSourceItems(fed.YValues(), collect);
    EXPECT_EQ(names, (std::vector<AnsiString>{"X", "Y"}));
}

TEST(TCustomChart, SaveAndRestoreScales)
{
    TChart chart(nullptr);
    // SetMinMax also turns the left axis's Automatic off, which the saved entry records.
    chart.LeftAxis()->SetMinMax(10, 20);
    TAllAxisSavedScales saved;
    chart.SaveScales(saved);
    // Six axes are saved, and the left axis is expected in the third entry.
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_FALSE(saved[2].Automatic);
    EXPECT_EQ(saved[2].Minimum, 10);
    EXPECT_EQ(saved[2].Maximum, 20);
    // The axis is changed so that restoring has something to undo.
    chart.LeftAxis()->SetAutomatic(true);
    chart.LeftAxis()->SetMinMax(0, 1);
    // RestoreScales consumes the list, leaving it empty, and puts back both the manual flag and
    // the 10..20 range.
    chart.RestoreScales(saved);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(chart.LeftAxis()->Automatic());
    EXPECT_EQ(chart.LeftAxis()->Minimum(), 10);
    EXPECT_EQ(chart.LeftAxis()->Maximum(), 20);
}

TEST(TCustomChart, BackColorIsReadAsIdentifierOrNumber)
{
    // The colour identifier and its decimal number must read as the same colour.
    for (const char* value : {"clWhite", "16777215"}) {
        TChart chart(nullptr);
        ReadChartText(chart, std::string("  BackColor = ") + value + "\n");
        EXPECT_EQ(chart.BackWall()->Color(), clWhite) << value;
        // Never written back.
        EXPECT_EQ(WriteChartText(chart).find("BackColor"), std::string::npos);
    }
}

TEST(TCustomChart, BackColorOfTransparentWallIsPanelColour)
{
    TChart chart(nullptr);
    // The back wall is transparent by default, so GetBackColor falls back to the panel colour.
    // Once the wall is opaque, its own colour is used.
    EXPECT_TRUE(chart.BackWall()->Transparent());
    EXPECT_EQ(chart.GetBackColor(), chart.Color());
    chart.BackWall()->SetTransparent(false);
    chart.BackWall()->SetColor(clYellow);
    EXPECT_EQ(chart.GetBackColor(), clYellow);
}

TEST(TCustomChart, ColorPaletteIndexStreamedWhenAboveZero)
{
    TChart chart(nullptr);
    // At index 0 the property is left out of the stream; from index 6 it is written.
    EXPECT_EQ(WriteChartText(chart).find("ColorPaletteIndex"), std::string::npos);
    chart.SetColorPaletteIndex(6);
    EXPECT_NE(WriteChartText(chart).find("ColorPaletteIndex = 6"), std::string::npos);

    TChart copy(nullptr);
    // Reading the index back also loads that palette, with nine entries whose first is checked
    // against a fixed value.
    ReadChartText(copy, "  ColorPaletteIndex = 6\n");
    EXPECT_EQ(copy.ColorPaletteIndex(), 6);
    ASSERT_EQ(copy.ColorPalette().size(), 9u);
    EXPECT_EQ(copy.ColorPalette()[0], 0x00A5FF);
}

TEST(TCustomChart, CalcWallSizeFollowsTheAxisWall)
{
    TChart chart(nullptr);
    // Each wall gets a different size so every result shows which wall it came from.
    chart.LeftWall()->SetSize(4);
    chart.BottomWall()->SetSize(5);
    chart.RightWall()->SetSize(6);
    chart.BackWall()->SetSize(7);
    // The left and bottom axes use their own walls, the top axis uses the back wall (7), and the
    // right axis uses the right wall only once that wall is visible.
    EXPECT_EQ(chart.CalcWallSize(chart.LeftAxis()), 4);
    EXPECT_EQ(chart.CalcWallSize(chart.BottomAxis()), 5);
    EXPECT_EQ(chart.CalcWallSize(chart.RightAxis()), 0);  // hidden
    EXPECT_EQ(chart.CalcWallSize(chart.TopAxis()), 7);
    chart.RightWall()->SetVisible(true);
    EXPECT_EQ(chart.CalcWallSize(chart.RightAxis()), 6);
    // Turning off either the 3D walls or 3D itself makes the wall size zero.
    chart.SetView3DWalls(false);
    EXPECT_EQ(chart.CalcWallSize(chart.LeftAxis()), 0);
    chart.SetView3DWalls(true);
    chart.SetView3D(false);
    EXPECT_EQ(chart.CalcWallSize(chart.LeftAxis()), 0);
}

TEST(TCustomChart, CalcWallsRectTakesTheDepth)
{
    TChart chart(nullptr);
    chart.BackWall()->SetSize(3);
    // The area is 300 wide and 200 high.
    chart.ChartArea = TRect{10, 20, 310, 220};
    // ReCalcWidthHeight runs first so the chart's width and height follow the new rectangle before
    // the walls are taken out.
    chart.ReCalcWidthHeight();
    chart.CalcWallsRect();
    // 15 % of 300, orthogonal: Width3D = 45 * 0.1 ... computed by the panel.
    const int depth = std::abs(chart.Width3D) + 3;
    EXPECT_GT(chart.Width3D, 0);
    // The right edge moves in by |Width3D| plus the back wall's 3, the left stays, and the top
    // moves down by 3 plus |Height3D|. For example, a Width3D of 45 would put the right edge at
    // 310 - 48 = 262.
    EXPECT_EQ(chart.ChartArea.right, 310 - depth);
    EXPECT_EQ(chart.ChartArea.left, 10);
    EXPECT_EQ(chart.ChartArea.top, 20 + 3 + std::abs(chart.Height3D));

    // 2D: nothing moves.
    TChart flat(nullptr);
    // In 2D the walls take no room, so the rectangle keeps its right and top.
    flat.SetView3D(false);
    flat.ChartArea = TRect{10, 20, 310, 220};
    flat.ReCalcWidthHeight();
    flat.CalcWallsRect();
    EXPECT_EQ(flat.ChartArea.right, 310);
    EXPECT_EQ(flat.ChartArea.top, 20);
}

TEST(TCustomChart, AssignCopiesTheParts)
{
    TChart source(nullptr);
    source.Title()->SetCaption("Rates");
    source.Legend()->SetAlignment(laBottom);
    source.LeftWall()->SetSize(9);
    source.SetScrollMouseButton(mbMiddle);
    source.SetColorPaletteIndex(6);
    TChart copy(nullptr);
    // Assign copies title, legend, walls, scroll button, palette index and the palette itself from
    // source.
    copy.Assign(&source);
    EXPECT_EQ(copy.Title()->Caption(), "Rates");
    EXPECT_EQ(copy.Legend()->Alignment(), laBottom);
    EXPECT_EQ(copy.LeftWall()->Size(), 9);
    EXPECT_EQ(copy.ScrollMouseButton(), mbMiddle);
    EXPECT_EQ(copy.ColorPaletteIndex(), 6);
    EXPECT_EQ(copy.ColorPalette().size(), 9u);
}

// A frame with a vertical legend: the legend takes its room before the
// titles, so the title is centred over the narrowed chart rectangle; with a
// top legend the titles come first and the legend sits below the title.
TEST(TCustomChart, TitlesAndLegendTakeTheirRoomInOrder)
{
    TChart chart(nullptr);
    // 2D, so no depth shifts any of the rectangles compared below.
    chart.SetView3D(false);
    chart.Title()->SetCaption("Title");
    chart.Foot()->SetCaption("Foot");
    TBoxSeries a;
    TBoxSeries b;
    a.SetTitle("Alpha");
    b.SetTitle("Beta");
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    // Each series gets one point so the legend has lines to lay out.
    a.AddXY(1, 1);
    b.AddXY(2, 2);
    (void)DrawChart(chart);
    const TRect legend = chart.Legend()->ShapeBounds;
    const TRect title = chart.Title()->ShapeBounds;
    EXPECT_LT(title.right, legend.left);
    EXPECT_LE(chart.ChartArea.right, legend.left);
    EXPECT_GT(chart.ChartArea.top, title.bottom);
    // The foot is placed below the chart rectangle.
    EXPECT_LT(chart.ChartArea.bottom, chart.Foot()->ShapeBounds.top);

    // With a top legend, the legend sits under the title and the chart rectangle starts below the
    // legend.
    chart.Legend()->SetAlignment(laTop);
    (void)DrawChart(chart);
    EXPECT_GT(chart.Legend()->ShapeBounds.top, chart.Title()->ShapeBounds.bottom);
    EXPECT_GT(chart.ChartArea.top, chart.Legend()->ShapeBounds.bottom);
}

// Logs the entities a frame opens: the legend's "Legend", the titles' empty
// names, in drawing order.
class TEntityCanvas : public TTeeCanvas3D {
public:
    // The log is held by reference. In each case it is declared before the chart, so it outlives
    // the canvas the chart draws on.
    explicit TEntityCanvas(std::vector<AnsiString>& log) : log_(log) {}
    // Empty names are logged as "title" so the four titles can be compared by name.
    void BeginEntity(const AnsiString& name) override { log_.push_back(name.empty() ? AnsiString("title") : name); }

private:
    std::vector<AnsiString>& log_;
};

TEST(TCustomChart, DrawTitlesAndLegendOrder)
{
    struct TCase {
        TLegendAlignment Alignment;
        // Custom marks a legend given an explicit Left, which moves it out of the automatic
        // layout.
        bool Custom;
        std::vector<AnsiString> Expected;
    };
    const TCase cases[] = {
        // Each of the four titles is bracketed, drawn or not.
        {laRight, false, {"Legend", "title", "title", "title", "title"}},
        {laLeft, false, {"Legend", "title", "title", "title", "title"}},
        {laTop, false, {"title", "title", "title", "title", "Legend"}},
        {laBottom, false, {"title", "title", "title", "title", "Legend"}},
        // Custom-positioned: after the series, after the automatic titles.
        {laRight, true, {"title", "title", "title", "title", "Legend"}},
    };
    for (const TCase& c : cases) {
        std::vector<AnsiString> log;
        TChart chart(nullptr);
        // The logging canvas is installed before drawing so every BeginEntity of the frame reaches
        // the log.
        chart.SetInternalCanvas(new TEntityCanvas(log));
        chart.SetView3D(false);
        chart.Title()->SetCaption("T");
        chart.Foot()->SetCaption("F");
        chart.Legend()->SetAlignment(c.Alignment);
        if (c.Custom) {
            chart.Legend()->SetLeft(10);
        }
        TBoxSeries series;
        series.SetParentChart(&chart);
        series.AddXY(1, 1);
        (void)DrawChart(chart);
        // Other entities are dropped, leaving only the legend and the titles to compare.
        std::vector<AnsiString> entities;
        for (const AnsiString& name : log) {
            if (name == "Legend" || name == "title") {
                entities.push_back(name);
            }
        }
        // A failure names the alignment and the custom flag of the case.
        EXPECT_EQ(entities, c.Expected) << c.Alignment << " " << c.Custom;
    }
}

}  // namespace
