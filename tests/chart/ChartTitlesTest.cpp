// Titles: caption semantics, bounds and alignment, line positions (a foot's
// first line at the bottom), the chart rectangle they take, and custom
// positions that take nothing and are drawn after the series.
#include <gtest/gtest.h>

#include "chart/Chart.h"
#include "tests/chart/ChartTest.h"

namespace {

class TitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.SetBounds(0, 0, 400, 300);
        // The chart rectangle as the titles find it.
        chart.OnBeforeDrawChart = TNotifyEvent::FromFunction([this](TObject*) { full = chart.ChartArea; });
    }
    // The test face's line height and character advance for a font.
    void Measure(TTeeFont* font)
    {
        const TTextMetrics m = MeasureFont(font);
        h = m.Height;
        advance = m.Advance;
    }

    TChart chart{nullptr};
    TRect full{};
    // The title frame's pen: visible, width 1.
    const int fw = 1;
    int h = 0;
    int advance = 0;
};

TEST_F(TitlesTest, CaptionSemantics)
{
    TChartTitle* title = chart.Title();
    EXPECT_EQ(title->Caption(), "");
    title->SetCaption("One");
    EXPECT_EQ(title->Text()->Count(), 1);
    EXPECT_EQ(title->Caption(), "One");
    title->Text()->Add("Two");
    title->SetCaption("Three");
    EXPECT_EQ(title->Text()->Count(), 1);
    EXPECT_EQ(title->Caption(), "Three");
    title->SetCaption("");
    EXPECT_EQ(title->Text()->Count(), 0);
    title->SetCaption("x");
    title->Clear();
    EXPECT_EQ(title->Text()->Count(), 0);
}

TEST_F(TitlesTest, HiddenOrEmptyTitleTakesNoRoom)
{
    (void)DrawChart(chart);
    const int top = chart.ChartArea.top;
    chart.Title()->SetCaption("Hidden");
    chart.Title()->SetVisible(false);
    (void)DrawChart(chart);
    EXPECT_EQ(chart.ChartArea.top, top);
    chart.Title()->SetVisible(true);
    (void)DrawChart(chart);
    EXPECT_GT(chart.ChartArea.top, top);
}

TEST_F(TitlesTest, TopTitleBoundsAndRoom)
{
    chart.Title()->SetCaption("Rates");
    auto bitmap = DrawChart(chart);
    Measure(chart.Title()->Font());
    const TRect& r = chart.Title()->ShapeBounds;
    // The text's height and the frame around it; width = text + one "W" +
    // the frame width, centred.
    EXPECT_EQ(r.bottom - r.top, h + 2 * fw);
    const int w = 5 * advance + advance + fw;
    const int centre = (full.left + full.right) / 2;
    EXPECT_EQ(r.left, centre - w / 2);
    EXPECT_EQ(r.right, centre + w / 2);
    EXPECT_EQ(r.top, full.top);
    // The chart rectangle starts below the title, its margin of 5 and the
    // frame width (the axes then take more).
    EXPECT_GE(chart.ChartArea.top, r.bottom + 5 + fw);
    // The text is blue, centred.
    const int x = centre - 5 * advance / 2;
    EXPECT_EQ(Pixel(*bitmap, x + 1, r.top + h / 2), 0xFF0000u);
}

TEST_F(TitlesTest, AlignmentMovesTheFrame)
{
    chart.Title()->SetCaption("Rates");
    (void)DrawChart(chart);
    Measure(chart.Title()->Font());
    const int w = 6 * advance + fw;
    chart.Title()->SetAlignment(taLeftJustify);
    (void)DrawChart(chart);
    const int left = chart.Title()->ShapeBounds.left;
    EXPECT_EQ(chart.Title()->ShapeBounds.right, left + w);
    chart.Title()->SetAlignment(taRightJustify);
    (void)DrawChart(chart);
    EXPECT_EQ(chart.Title()->ShapeBounds.left, chart.Title()->ShapeBounds.right - w);
    EXPECT_GT(chart.Title()->ShapeBounds.left, left);
}

TEST_F(TitlesTest, FootDrawsItsFirstLineAtTheBottom)
{
    chart.Foot()->Text()->Add("A");
    chart.Foot()->Text()->Add("BBBBBBBBBB");
    chart.Foot()->SetAlignment(taLeftJustify);
    auto bitmap = DrawChart(chart);
    Measure(chart.Foot()->Font());
    const TRect& r = chart.Foot()->ShapeBounds;
    EXPECT_EQ(r.bottom, full.bottom + fw);
    EXPECT_EQ(r.top, full.bottom - 2 * h - fw);
    // Line 0 ("A") is the lowest: its second character cell is empty; line 1
    // above it is ten characters long.
    const int x0 = r.left + advance / 2;
    const int lowY = r.bottom - fw - h + h / 2;
    const int highY = r.bottom - fw - 2 * h + h / 2;
    EXPECT_EQ(Pixel(*bitmap, x0 + 1, lowY), 0x0000FFu);
    EXPECT_NE(Pixel(*bitmap, x0 + advance + 1, lowY), 0x0000FFu);
    EXPECT_EQ(Pixel(*bitmap, x0 + advance + 1, highY), 0x0000FFu);
    // The chart rectangle ends above the foot and its margin.
    EXPECT_LE(chart.ChartArea.bottom, r.bottom - 5 - fw - 2 * h);
}

TEST_F(TitlesTest, SubTitleBelowTitleAndSubFootAboveFoot)
{
    chart.Title()->SetCaption("T");
    chart.SubTitle()->SetCaption("S");
    chart.Foot()->SetCaption("F");
    chart.SubFoot()->SetCaption("G");
    (void)DrawChart(chart);
    EXPECT_GT(chart.SubTitle()->ShapeBounds.top, chart.Title()->ShapeBounds.bottom);
    EXPECT_LT(chart.SubFoot()->ShapeBounds.bottom, chart.Foot()->ShapeBounds.top);
}

TEST_F(TitlesTest, CustomPositionKeepsPlaceAndTakesNoRoom)
{
    chart.Title()->SetCaption("Here");
    chart.Title()->SetLeft(30);
    chart.Title()->SetTop(200);
    EXPECT_TRUE(chart.Title()->CustomPosition());
    auto bitmap = DrawChart(chart);
    EXPECT_EQ(chart.Title()->ShapeBounds.left, 30);
    EXPECT_EQ(chart.Title()->ShapeBounds.top, 200);
    chart.Title()->SetVisible(false);
    (void)DrawChart(chart);
    const int without = chart.ChartArea.top;
    chart.Title()->SetVisible(true);
    (void)DrawChart(chart);
    EXPECT_EQ(chart.ChartArea.top, without);
    EXPECT_TRUE(chart.Title()->Clicked(31, 201));
    EXPECT_FALSE(chart.Title()->Clicked(29, 201));
    // Left and Top are streamed only with a custom position.
    const std::string text = WriteChartText(chart);
    EXPECT_NE(text.find("Title.CustomPosition = True"), std::string::npos) << text;
    EXPECT_NE(text.find("Title.Left = 30"), std::string::npos);
}

}  // namespace
