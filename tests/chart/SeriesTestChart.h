// Helpers of the series tests: a chart with a fixed plot rectangle and the
// fixed-metric font of the engine tests, drawn whole into a bitmap or onto
// a recording DC.
#pragma once

#include <memory>

#include "chart/engine/TeEngine.h"
#include "platform/gdi/Recording.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

// A chart whose plot rectangle is (100, 50) - (500, 350) in a 600 x 400
// picture, white, without axis labels' room taken from it.
class TSeriesTestChart : public TCustomAxisPanel {
public:
    explicit TSeriesTestChart(bool is3D = false);
    ~TSeriesTestChart() override;

    int LineWidth(const AnsiString& line) override { return static_cast<int>(line.size()) * 6; }
    int FontHeight() override { return 10; }

    // Draws a whole frame into the chart's picture.
    void DrawFrame();
    // Opens the canvas on the picture without drawing, so that a test can
    // call a series' drawing steps one by one after a frame.
    void OpenCanvas();
    [[nodiscard]] COLORREF Pixel(int x, int y) const;
    [[nodiscard]] TBitmap& Picture() { return *picture_; }

    // Draws a whole frame onto a recording DC; returns the recording.
    [[nodiscard]] TGdiRecording& RecordFrame();

    static constexpr int Width = 600;
    static constexpr int Height = 400;

private:
    std::unique_ptr<TBitmap> picture_;
    HDC recordingDc_ = nullptr;
    TCanvas recordingCanvas_;
};

// Axes from -1 to 4 along the bottom and -10 to 10 up the left.
inline void FixAxes(TSeriesTestChart& chart)
{
    chart.BottomAxis()->SetMinMax(-1, 4);
    chart.LeftAxis()->SetMinMax(-10, 10);
}
