// Walls: colours and what is streamed, start and end positions, plane or
// cube by Size, dark sides, transparency, nothing drawn with walls off, and a
// chart read from a form text painting its walls, titles and legend.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "chart/Chart.h"
#include "tests/chart/ChartTest.h"

namespace {

// The distinct colours of a bitmap (as TColor values, red in the low byte).
std::set<COLORREF> Colours(TBitmap& bitmap)
{
    std::set<COLORREF> result;
    for (int y = 0; y < bitmap.Height(); y += 2) {
        for (int x = 0; x < bitmap.Width(); x += 2) {
            result.insert(Pixel(bitmap, x, y));
        }
    }
    return result;
}

TEST(TChartWalls, Defaults)
{
    TChart chart(nullptr);
    EXPECT_EQ(chart.BackWall()->Color(), clSilver);
    EXPECT_TRUE(chart.BackWall()->Transparent());
    EXPECT_FALSE(chart.BackWall()->Shadow()->Visible());
    EXPECT_EQ(chart.BackWall()->Shadow()->Color(), clGray);
    EXPECT_EQ(chart.RightWall()->Color(), clSilver);
    EXPECT_FALSE(chart.RightWall()->Visible());
    EXPECT_EQ(chart.BottomWall()->Color(), clWhite);
    EXPECT_EQ(chart.LeftWall()->Color(), 0x80FFFF);
    for (TCustomChartWall* wall :
         {static_cast<TCustomChartWall*>(chart.BackWall()), static_cast<TCustomChartWall*>(chart.LeftWall())}) {
        EXPECT_FALSE(wall->AutoHide());
        EXPECT_TRUE(wall->Dark3D());
        EXPECT_EQ(wall->StartPosition(), 0);
        EXPECT_EQ(wall->EndPosition(), 100);
        EXPECT_EQ(wall->Size(), 0);
        EXPECT_FALSE(wall->IsColorStored());
    }
    chart.LeftWall()->SetColor(clRed);
    EXPECT_TRUE(chart.LeftWall()->IsColorStored());
    // Walls.Visible is the chart's View3DWalls; SetSize sets all four.
    chart.Walls()->SetVisible(false);
    EXPECT_FALSE(chart.View3DWalls());
    chart.Walls()->SetSize(5);
    EXPECT_EQ(chart.RightWall()->Size(), 5);
    EXPECT_EQ(chart.BottomWall()->Size(), 5);
}

TEST(TChartWalls, OnlyChangedSettingsAreStreamed)
{
    TChart chart(nullptr);
    std::string text = WriteChartText(chart);
    EXPECT_EQ(text.find("LeftWall.Color"), std::string::npos) << text;
    chart.LeftWall()->SetColor(clRed);
    chart.BottomWall()->SetSize(4);
    text = WriteChartText(chart);
    EXPECT_NE(text.find("LeftWall.Color = clRed"), std::string::npos) << text;
    EXPECT_NE(text.find("BottomWall.Size = 4"), std::string::npos) << text;
    TChart copy(nullptr);
    ReadChartText(copy, "  LeftWall.Color = clRed\n  BottomWall.Size = 4\n  RightWall.Visible = True\n");
    EXPECT_EQ(copy.LeftWall()->Color(), clRed);
    EXPECT_EQ(copy.BottomWall()->Size(), 4);
    EXPECT_TRUE(copy.RightWall()->Visible());
}

TEST(TChartWalls, StartAndEndPositions)
{
    TChart chart(nullptr);
    chart.ChartArea = TRect{10, 20, 210, 220};
    int start = 0;
    int end = 0;
    chart.LeftWall()->CalcPositions(start, end);
    EXPECT_EQ(start, 20);
    EXPECT_EQ(end, 220);
    // Measured from the bottom end including the bottom wall.
    chart.BottomWall()->SetSize(10);
    chart.LeftWall()->SetEndPosition(50);
    chart.LeftWall()->CalcPositions(start, end);
    EXPECT_EQ(end, 230 - 105);
    chart.LeftWall()->SetStartPosition(25);
    chart.LeftWall()->CalcPositions(start, end);
    EXPECT_EQ(start, 20 + 50);
}

TEST(TChartWalls, ShouldDrawAndDarkSides)
{
    TChart chart(nullptr);
    TChartLeftWall* wall = chart.LeftWall();
    EXPECT_TRUE(wall->ShouldDraw());
    wall->SetAutoHide(true);
    EXPECT_FALSE(wall->ShouldDraw());
    wall->SetAutoHide(false);
    chart.SetView3DWalls(false);
    EXPECT_FALSE(wall->ShouldDraw());
    EXPECT_TRUE(wall->ApplyDark3D());
    wall->Brush()->SetStyle(bsClear);
    EXPECT_FALSE(wall->ApplyDark3D());
    wall->Brush()->SetStyle(bsSolid);
    wall->SetDark3D(false);
    EXPECT_FALSE(wall->ApplyDark3D());
}

// A 2D chart whose back wall is opaque fills the chart rectangle with the
// wall colour; with walls off nothing is filled.
TEST(TChartWalls, BackWallFillsTheChartRectangleIn2D)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.BackWall()->SetTransparent(false);
    chart.BackWall()->SetColor(clYellow);
    TBoxSeries series;
    series.SetParentChart(&chart);
    series.AddXY(0, 0);
    series.AddXY(10, 10);
    auto bitmap = DrawChart(chart);
    const TRect& r = chart.ChartArea;
    EXPECT_EQ(Pixel(*bitmap, (r.left + r.right) / 2 + 7, r.top + 3), 0x00FFFFu);
    chart.SetView3DWalls(false);
    bitmap = DrawChart(chart);
    EXPECT_NE(Pixel(*bitmap, (r.left + r.right) / 2 + 7, r.top + 3), 0x00FFFFu);
}

// In 3D the left and bottom walls show their colours, and the sides of a
// thick wall are darker; with walls off neither appears.
TEST(TChartWalls, SideWallsIn3D)
{
    TChart chart(nullptr);
    chart.Legend()->SetVisible(false);
    chart.LeftWall()->SetColor(0x3366CC);
    chart.BottomWall()->SetColor(0x66CC33);
    TBoxSeries series;
    series.SetParentChart(&chart);
    series.AddXY(0, 0);
    series.AddXY(10, 10);
    const auto flat = Colours(*DrawChart(chart));
    EXPECT_TRUE(flat.count(0x3366CCu)) << "left wall";
    EXPECT_TRUE(flat.count(0x66CC33u)) << "bottom wall";
    // A thick wall adds darkened sides: new, darker colours.
    chart.LeftWall()->SetSize(6);
    const auto thick = Colours(*DrawChart(chart));
    EXPECT_TRUE(thick.count(0x3366CCu));
    bool darker = false;
    for (COLORREF c : thick) {
        darker |= !flat.count(c) && (c & 0xFF) < 0xCC && ((c >> 8) & 0xFF) < 0x66 && ((c >> 16) & 0xFF) < 0x33;
    }
    EXPECT_TRUE(darker);
    chart.SetView3DWalls(false);
    const auto none = Colours(*DrawChart(chart));
    EXPECT_FALSE(none.count(0x3366CCu));
    EXPECT_FALSE(none.count(0x66CC33u));
}

// Turned round so that the back wall faces the viewer, the chart draws the
// bottom grid again over the series, flagged as in front, then the back
// wall; an axis no series uses gets nothing.
TEST(TChartWalls, BackWallInFrontRedrawsTheGrids)
{
    struct TCall {
        TChartAxis* Axis;
        bool GridInFront;
        bool InFront;
    };
    std::vector<TCall> calls;
    TChart chart(nullptr);
    chart.Legend()->SetVisible(false);
    auto series = std::make_unique<TBoxSeries>();
    series->SetParentChart(&chart);
    series->AddXY(0, 0);
    series->AddXY(10, 10);
    for (TChartAxis* axis : {chart.BottomAxis(), chart.TopAxis(), chart.LeftAxis(), chart.RightAxis()}) {
        axis->OnDrawGrids = decltype(axis->OnDrawGrids)::FromFunction([&calls](TChartAxis* sender) {
            calls.push_back({sender, sender->GridInFront, sender->InFront});
        });
    }
    const auto inFront = [&calls] {
        std::vector<TChartAxis*> result;
        for (const TCall& call : calls) {
            if (call.GridInFront) {
                result.push_back(call.Axis);
            }
        }
        return result;
    };
    (void)DrawChart(chart);
    EXPECT_TRUE(inFront().empty());
    EXPECT_FALSE(chart.DrawBackWallAfter(chart.Width3D));

    chart.View3DOptions()->SetOrthogonal(false);
    chart.View3DOptions()->SetRotation(180);
    chart.View3DOptions()->SetElevation(360);
    calls.clear();
    (void)DrawChart(chart);
    ASSERT_TRUE(chart.DrawBackWallAfter(chart.Width3D));
    EXPECT_EQ(inFront(), std::vector<TChartAxis*>{chart.BottomAxis()});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Axis, chart.BottomAxis());
    EXPECT_TRUE(calls.back().GridInFront);
    EXPECT_FALSE(calls.back().InFront);
    for (TChartAxis* axis : {chart.BottomAxis(), chart.TopAxis(), chart.LeftAxis(), chart.RightAxis()}) {
        EXPECT_FALSE(axis->GridInFront);
        EXPECT_FALSE(axis->InFront);
    }
}

// The program's charts: read from a form text with titles, walls, legend and
// palette 6, and painted headless.
TEST(TChartForm, ReadAndPaint)
{
    TChart chart(nullptr);
    ReadChartText(chart, "  Title.Text.Strings = (\n    'Signals')\n"
                         "  Foot.Text.Strings = (\n    'Foot')\n"
                         "  BackWall.Color = clWhite\n"
                         "  BackWall.Transparent = False\n"
                         "  LeftWall.Color = clAqua\n"
                         "  Legend.Alignment = laBottom\n"
                         "  ColorPaletteIndex = 6\n");
    EXPECT_EQ(chart.Title()->Caption(), "Signals");
    EXPECT_EQ(chart.Foot()->Caption(), "Foot");
    EXPECT_FALSE(chart.BackWall()->Transparent());
    EXPECT_EQ(chart.Legend()->Alignment(), laBottom);
    EXPECT_EQ(chart.ColorPaletteIndex(), 6);
    TBoxSeries series;
    series.SetParentChart(&chart);
    for (int t = 0; t < 5; ++t) {
        series.AddXY(t, t * t);
    }
    // The series takes the palette's first colour.
    EXPECT_EQ(series.GetSeriesColor(), 0x00A5FF);
    auto bitmap = DrawChart(chart);
    const auto colours = Colours(*bitmap);
    EXPECT_TRUE(colours.count(0xFFFF00u)) << "left wall";
    EXPECT_TRUE(colours.count(0xFF0000u)) << "title";
    // The legend sits below the chart rectangle, above the foot.
    EXPECT_GE(chart.Legend()->ShapeBounds.top, chart.ChartArea.bottom);
    EXPECT_LT(chart.Legend()->ShapeBounds.bottom, chart.Foot()->ShapeBounds.top);
}

}  // namespace
