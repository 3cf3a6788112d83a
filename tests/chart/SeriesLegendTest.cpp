// The series kinds on a chart control: their legend symbols, the pointer in
// the legend, the pie's circle colour from the back wall and its second
// legend, and the standard registration with the series gallery.
#include <gtest/gtest.h>

#include <memory>

#include "chart/Chart.h"
#include "chart/Series.h"
#include "chart/engine/Teeconst.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "tests/chart/ChartTest.h"

namespace {

// The whole-series symbol of `series` in a 40 x 20 rectangle on white.
std::unique_ptr<TBitmap> Symbol(TChartSeries& series)
{
    auto bitmap = std::make_unique<TBitmap>();
    // The fixed 24-bit format and the white fill make every pixel that the symbol leaves alone
    // read as White, which the tests use as the background probe.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(60, 40);
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(TRect{0, 0, 60, 40});
    // The symbol rectangle spans x 10..50 and y 10..30, so a 10-pixel white margin surrounds it
    // and its centre is (30, 20), the pixel most checks read.
    PaintSeriesLegend(&series, bitmap->Canvas(), TRect{10, 10, 50, 30});
    return bitmap;
}

// Counts the pixels of exactly `color` over the whole 60 x 40 bitmap that Symbol makes; for a
// bitmap of another size it would scan the wrong area.
int Count(TBitmap& bitmap, COLORREF color)
{
    int result = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            result += Pixel(bitmap, x, y) == color ? 1 : 0;
        }
    }
    return result;
}

TEST(SeriesLegend, SymbolsOfTheKinds)
{
    TChart chart(nullptr);
    // The probes at fixed pixels assume the flat symbol, so every chart here is drawn without 3D.
    chart.SetView3D(false);

    TBarSeries bar(nullptr);
    bar.SetParentChart(&chart);
    bar.SetSeriesColor(Blue);
    auto bitmap = Symbol(bar);
    EXPECT_EQ(Pixel(*bitmap, 30, 20), Blue) << "a filled box";

    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.SetSeriesColor(Red);
    bitmap = Symbol(line);
    EXPECT_EQ(Pixel(*bitmap, 30, 20), Red) << "a line through the middle";
    // Row 14 is 6 pixels above the middle but still inside the symbol box, so a white pixel there
    // shows that the line's symbol is a thin stroke and not a filled box.
    EXPECT_EQ(Pixel(*bitmap, 30, 14), White);

    // With its pointer, the line's symbol is a small pointer over the line,
    // never larger than the pointer.
    line.Pointer()->SetVisible(true);
    // With half-sizes of 2 the pointer covers rows 18..22 around row 20, so row 17 must stay white
    // even with the pointer shown.
    line.Pointer()->SetHorizSize(2);
    line.Pointer()->SetVertSize(2);
    bitmap = Symbol(line);
    EXPECT_EQ(Pixel(*bitmap, 30, 14), White);
    EXPECT_EQ(Pixel(*bitmap, 30, 17), White) << "2 pixels each way at most";

    TAreaSeries area(nullptr);
    area.SetParentChart(&chart);
    area.SetSeriesColor(Blue);
    bitmap = Symbol(area);
    // Row 14 is the same probe that stays white for the line and the fast line; for an area it is
    // blue because the whole box is filled.
    EXPECT_EQ(Pixel(*bitmap, 30, 14), Blue) << "an area fills the box";

    TFastLineSeries fast(nullptr);
    fast.SetParentChart(&chart);
    fast.SetSeriesColor(Red);
    bitmap = Symbol(fast);
    EXPECT_EQ(Pixel(*bitmap, 30, 20), Red);
    EXPECT_EQ(Pixel(*bitmap, 30, 14), White);
}

TEST(SeriesLegend, PointerSymbolKeepsItsOwnSize)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    TPointSeries point(nullptr);
    point.SetParentChart(&chart);
    point.SetSeriesColor(Blue);
    point.Pointer()->SetHorizSize(3);
    point.Pointer()->SetVertSize(3);
    // With the pen hidden only the brush colour is painted, so the pointer's pixels are all one
    // colour and can be counted.
    point.Pointer()->Pen()->SetVisible(false);
    auto bitmap = Symbol(point);
    // A 7 x 7 square at most around (30, 20).
    EXPECT_EQ(Pixel(*bitmap, 30, 20), Blue);
    EXPECT_EQ(Pixel(*bitmap, 30, 12), White);
    EXPECT_EQ(Pixel(*bitmap, 22, 20), White);
    // Half-size 3 gives a square from 27 to 33 on each axis, 7 pixels a side, so at most 7 * 7 =
    // 49 blue pixels; (30, 12) and (22, 20) lie 8 pixels from the centre, just beyond it.
    EXPECT_LE(Count(*bitmap, Blue), 7 * 7);
    EXPECT_GT(Count(*bitmap, Blue), 0);
}

TEST(SeriesLegend, SymbolPenWhenNotTheDefault)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    TLineSeries line(nullptr);
    line.SetParentChart(&chart);
    line.SetSeriesColor(Red);
    // Turning DefaultPen off makes the legend draw symbols with its own pen instead of the series
    // colour, so the middle pixel is no longer Red.
    chart.Legend()->Symbol()->SetDefaultPen(false);
    chart.Legend()->Symbol()->Pen()->SetColor(0x00FF00);
    auto bitmap = Symbol(line);
    EXPECT_NE(Pixel(*bitmap, 30, 20), Red) << "the legend's own pen";
}

TEST(SeriesLegend, PieCircleColourAndOtherLegend)
{
    TChart chart(nullptr);
    TPieSeries pie(nullptr);
    pie.SetParentChart(&chart);
    // With the back wall at its default the circle takes the chart's own colour.
    EXPECT_EQ(pie.CalcCircleBackColor(), chart.Color());
    chart.BackWall()->SetTransparent(false);
    chart.BackWall()->SetColor(clYellow);
    // Only once the wall is opaque does its colour become the circle's.
    EXPECT_EQ(pie.CalcCircleBackColor(), clYellow) << "an opaque back wall";
    pie.SetCircleBackColor(Red);
    // An explicit circle colour takes precedence over the back wall.
    EXPECT_EQ(pie.CalcCircleBackColor(), Red);
    EXPECT_TRUE(pie.HasBackColor());

    // LegendIfAny only reads, so it is null until Legend() creates the other slice's legend on
    // first call, hidden and bound to the pie.
    EXPECT_EQ(pie.OtherSlice()->LegendIfAny(), nullptr);
    TChartLegend* legend = pie.OtherSlice()->Legend();
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->Visible());
    EXPECT_EQ(legend->Series(), &pie);
    // Setting the legend to null drops it, so LegendIfAny is back to null and the next Legend()
    // call makes a new one.
    pie.OtherSlice()->SetLegend(nullptr);
    EXPECT_EQ(pie.OtherSlice()->LegendIfAny(), nullptr);

    // Grouped points go to the other legend, the rest to the chart's.
    for (double v : {50.0, 45.0, 3.0, 2.0}) {
        pie.Add(v);
    }
    pie.OtherSlice()->SetStyle(poBelowPercent);
    // Worked case: the values total 100, so 3 and 2 fall below 10 percent and are grouped; 50, 45
    // and the grouped slice leave 3 items in the chart's legend.
    pie.OtherSlice()->SetValue(10);
    pie.OtherSlice()->Legend()->SetVisible(true);
    // The legend items are counted after a full drawing pass of the chart.
    auto bitmap = DrawChart(chart, 500, 400);
    EXPECT_EQ(pie.CountLegendItems(), 3);
}

TEST(SeriesRegistration, StandardKindsInOrder)
{
    // Clearing first makes the count start at zero, so indices 0..8 follow the order of
    // registration.
    TeeSeriesTypes().Clear();
    RegisterTeeStandardSeries();
    struct TExpected {
        TClass cls;
        const AnsiString* caption;
        int count;
    };
    const TExpected expected[] = {
        {TLineSeries::StaticClass(), &TeeMsg_GalleryLine, 2},
        {TBarSeries::StaticClass(), &TeeMsg_GalleryBar, 2},
        {THorizBarSeries::StaticClass(), &TeeMsg_GalleryHorizBar, 2},
        {TAreaSeries::StaticClass(), &TeeMsg_GalleryArea, 2},
        {TPointSeries::StaticClass(), &TeeMsg_GalleryPoint, 2},
        {TPieSeries::StaticClass(), &TeeMsg_GalleryPie, 1},
        {TFastLineSeries::StaticClass(), &TeeMsg_GalleryFastLine, 2},
        {THorizLineSeries::StaticClass(), &TeeMsg_GalleryHorizLine, 1},
        {THorizAreaSeries::StaticClass(), &TeeMsg_GalleryHorizArea, 1},
    };
    ASSERT_EQ(TeeSeriesTypes().Count(), 9);
    for (int t = 0; t < 9; ++t) {
        const TTeeSeriesType* type = TeeSeriesTypes().Get(t);
        EXPECT_EQ(type->SeriesClass, expected[t].cls) << t;
        // Description is compared as a pointer to the message variable, not as text.
        EXPECT_EQ(type->Description, expected[t].caption) << t;
        EXPECT_EQ(*type->GalleryPage, "Standard") << t;
        EXPECT_EQ(type->NumGallery, expected[t].count) << t;
    }
    // Index 2 is the horizontal bar; its caption holds a carriage return between the two words.
    EXPECT_EQ(*TeeSeriesTypes().Get(2)->Description, "Horizontal\rBar");
    // Unregistering all nine kinds leaves the registry empty for later tests.
    UnRegisterTeeSeries({TLineSeries::StaticClass(), TBarSeries::StaticClass(), THorizBarSeries::StaticClass(),
                         TAreaSeries::StaticClass(), TPointSeries::StaticClass(), TPieSeries::StaticClass(),
                         TFastLineSeries::StaticClass(), THorizLineSeries::StaticClass(),
                         THorizAreaSeries::StaticClass()});
    EXPECT_EQ(TeeSeriesTypes().Count(), 0);
}

}  // namespace
