// The built-in palettes: every table's size and ends, the names, applying a
// palette to a chart, and the theme base.
#include <gtest/gtest.h>

#include "chart/Chart.h"
#include "chart/ColorPalettes.h"
#include "tests/chart/ChartTest.h"

namespace {

// One expected row: the index passed to Palette, the table's length, and its first and last
// colours, compared as stored.
struct TPaletteCase {
    int Index;
    std::size_t Count;
    TColor First;
    TColor Last;
};

TEST(TColorPalettes, EveryTable)
{
    // Indexes 1 through 15 each get one row; 0 and 16, just outside that range, are checked after
    // the loop.
    const TPaletteCase cases[] = {
        {1, 22, 0xFF9999, 0xCC99FF},  {2, 11, 0xA1A55D, 0x846401},  {3, 14, 0xFFFFCC, 0xCCFFCC},
        {4, 8, 0xFF0000, 0xFFFFFF},   {5, 12, 0xFF0000, 0x008080},  {6, 9, 0x00A5FF, 0x408080},
        {7, 14, 0x6699FF, 0xFFCCCC},  {8, 25, 0x000099, 0xFF00CC},  {9, 13, 0xFE9B82, 0x7B715F},
        {10, 16, 0xFFFFFF, 0x000000}, {11, 15, 0xD21F00, 0xD99596}, {12, 15, 0xF0F0F0, 0x101010},
        {13, 12, 0xA36644, 0xB4B4B4}, {14, 8, 0x8DEAF3, 0x0E08B3},  {15, 8, 0x6B402B, 0x637B1D},
    };
    for (const TPaletteCase& c : cases) {
        const auto table = TColorPalettes::Palette(c.Index);
        // ASSERT_EQ ends the test before front() and back() are read from a table of the wrong
        // size, which could be empty; streaming the index names the failing row.
        ASSERT_EQ(table.size(), c.Count) << c.Index;
        EXPECT_EQ(table.front(), c.First) << c.Index;
        EXPECT_EQ(table.back(), c.Last) << c.Index;
    }
    // Out-of-range indexes give an empty table rather than failing.
    EXPECT_TRUE(TColorPalettes::Palette(0).empty());
    EXPECT_TRUE(TColorPalettes::Palette(16).empty());
}

TEST(TColorPalettes, Names)
{
    ASSERT_NE(ColorPalettes, nullptr);
    // The name list holds 16 entries, one per palette index 0 to 15, so a name's position is its
    // palette index: 6 is "Web" and 15 is "Cool".
    ASSERT_EQ(ColorPalettes->Count(), 16);
    EXPECT_EQ(ColorPalettes->Strings(6), "Web");
    EXPECT_EQ(ColorPalettes->Strings(15), "Cool");
    TStringList list;
    // With true, AddTo puts "Default" in row 0, so every name moves down one row and carries its
    // palette index as the row's object: row 7 holds "Web" with index 6.
    ColorPalettes->AddTo(&list, true);
    ASSERT_EQ(list.Count(), 17);
    EXPECT_EQ(list.Strings(0), "Default");
    EXPECT_EQ(list.Strings(7), "Web");
    EXPECT_EQ(IntFromObject(list.Objects(7)), 6);
    TStringList plain;
    // With false, no extra row is added: just the 16 names.
    ColorPalettes->AddTo(&plain, false);
    EXPECT_EQ(plain.Count(), 16);
}

TEST(TColorPalettes, ApplyPalette)
{
    TChart chart(nullptr);
    TBoxSeries a;
    TBoxSeries b;
    // Both series join the chart before the palette is applied; a takes entry 0 and b entry 1, as
    // the checks below show.
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    // Index 6 is the 9-colour table checked in EveryTable; the chart keeps both the index and the
    // colours.
    TColorPalettes::ApplyPalette(&chart, 6);
    EXPECT_EQ(chart.ColorPaletteIndex(), 6);
    ASSERT_EQ(chart.ColorPalette().size(), 9u);
    for (std::size_t t = 0; t < 9; ++t) {
        EXPECT_EQ(chart.ColorPalette()[t], WebPalette[t]);
    }
    // Series without their own colour take the new palette's colours.
    EXPECT_EQ(a.GetSeriesColor(), WebPalette[0]);
    EXPECT_EQ(b.GetSeriesColor(), WebPalette[1]);

    // Index 0 and the out-of-range 99 both leave the chart with no colours, yet the index is
    // stored as given.
    TColorPalettes::ApplyPalette(&chart, 0);
    EXPECT_TRUE(chart.ColorPalette().empty());
    EXPECT_EQ(chart.ColorPaletteIndex(), 0);
    TColorPalettes::ApplyPalette(&chart, 99);
    EXPECT_TRUE(chart.ColorPalette().empty());
    EXPECT_EQ(chart.ColorPaletteIndex(), 99);
}

// Counts ChangeAxis calls, so the test can see how many axes Apply hands to the theme.
class TCountingTheme : public TChartTheme {
public:
    using TChartTheme::TChartTheme;
    void ChangeAxis(TChartAxis*) override { ++Axes; }
    int Axes = 0;
};

TEST(TChartTheme, ApplyVisitsEveryAxis)
{
    TChart chart(nullptr);
    TCountingTheme theme(&chart);
    theme.Apply();
    // A default chart gives Apply six axes.
    EXPECT_EQ(theme.Axes, 6);
    EXPECT_EQ(theme.Description(), "Default");
    // Built without a chart, the theme's Apply reaches no axis.
    TCountingTheme none;
    none.Apply();
    EXPECT_EQ(none.Axes, 0);
}

}  // namespace
