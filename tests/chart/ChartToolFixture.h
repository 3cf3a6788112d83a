// The chart the tool tests work on: 2D, no legend, a box series, 0..200 along
// the bottom axis and 0..100 up the left one; drawn into a bitmap whose
// canvas the chart keeps, as a window's canvas stays for the mouse's drawing;
// mouse input scripted through the chart's own handlers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chart/Chart.h"
#include "tests/chart/ChartTest.h"

class ChartToolFixture : public ::testing::Test {
protected:
    // The chart with `series` on it (no points yet) and its axes' ranges.
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        series.SetParentChart(&chart);
        chart.BottomAxis()->SetMinMax(0, 200);
        chart.LeftAxis()->SetMinMax(0, 100);
    }
    void HideGrids()
    {
        chart.BottomAxis()->Grid()->SetVisible(false);
        chart.LeftAxis()->Grid()->SetVisible(false);
    }
    // Draws the chart and leaves its canvas on the bitmap.
    void Draw()
    {
        bitmap = DrawChart(chart);
        chart.Canvas()->SetCanvas(bitmap->Canvas());
    }
    // Every pixel of the bitmap, row by row: read from its rows' bytes (as
    // DrawChart's 24-bit bitmaps hold them), not pixel by pixel through the
    // canvas, which cost a second a picture.
    [[nodiscard]] std::vector<COLORREF> Pixels()
    {
        const int width = bitmap->Width();
        std::vector<COLORREF> all(static_cast<std::size_t>(width) * static_cast<std::size_t>(bitmap->Height()));
        COLORREF* pixel = all.data();
        for (int y = 0; y < bitmap->Height(); ++y) {
            if (bitmap->PixelFormat() != pf24bit) {
                for (int x = 0; x < width; ++x)
                    *pixel++ = Pixel(*bitmap, x, y);
                continue;
            }
            const BYTE* row = bitmap->ScanLine(y);
            for (const BYTE* end = row + 3 * width; row != end; row += 3)
                *pixel++ = RGB(row[2], row[1], row[0]);
        }
        return all;
    }
    void Down(int x, int y, TMouseButton button = mbLeft) { chart.MouseDown(button, TShiftState(), x, y); }
    void Move(int x, int y) { chart.MouseMove(TShiftState(), x, y); }
    void Up(int x, int y, TMouseButton button = mbLeft) { chart.MouseUp(button, TShiftState(), x, y); }

    TChart chart{nullptr};
    TBoxSeries series;
    std::unique_ptr<TBitmap> bitmap;
};
