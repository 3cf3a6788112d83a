// Helpers of the chart control tests: the chart unit started for the whole
// test program with the fixed-metric test face as the chart font, charts
// drawn whole into a bitmap, and form texts read into a chart.
#pragma once

#include <memory>
#include <string>

#include "chart/Chart.h"
#include "platform/vcl/Bitmap.h"

// A series that draws a 5 x 5 box per point in its colour, for frames.
// The colours the series tests draw with.
inline constexpr TColor Red = 0x0000FF;
inline constexpr TColor Blue = 0xFF0000;
inline constexpr TColor Green = 0x00FF00;
inline constexpr COLORREF White = 0xFFFFFF;

class TBoxSeries : public TChartSeries {
public:
    explicit TBoxSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
    void DrawValue(int index) override;
};

// The line height and the width of "W" of a chart font.
struct TTextMetrics {
    int Height = 0;
    int Advance = 0;
};
[[nodiscard]] TTextMetrics MeasureFont(TTeeFont* font);

// The chart drawn into a new 24-bit bitmap of width x height.
[[nodiscard]] std::unique_ptr<TBitmap> DrawChart(TCustomChart& chart, int width = 400, int height = 300);
[[nodiscard]] COLORREF Pixel(TBitmap& bitmap, int x, int y);
// Reads `body` (property lines of a TChart) into `chart`.
void ReadChartText(TCustomChart& chart, const std::string& body);
// The chart's form text.
[[nodiscard]] std::string WriteChartText(TCustomChart& chart);
