// Recording and playing against drawing directly, for a chart-like scene on
// an 800 x 600 bitmap: a background, a dotted grid, wide axis lines, a
// 1000-point line series, 60 bars, labels and a legend. Compare
// RecordAndPlay (a metafile made, closed and played each time) and the
// recording canvas of tests with Direct.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/platform/gdi/BenchDC.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/Recording.h"

namespace {

// Size of the bitmap every benchmark here draws on. RecordChart also uses it to size the metafile
// frame, so playback fills the bitmap exactly.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A TBenchDC fixed at the chart size. Each benchmark builds one outside its timed loop, so
// creating the DIB section is never measured.
struct TCanvas : TBenchDC {
    TCanvas() : TBenchDC(kWidth, kHeight) {}
};

// Takes any HDC (a memory DC, a metafile DC or a recording DC), so every benchmark times the same
// sequence of calls. It creates and deletes its own pens, brushes and font on each call, so object
// creation is part of every measured iteration.
void DrawChart(HDC dc)
{
    const RECT all{0, 0, kWidth, kHeight};
    // The brush is deleted right after the fill because nothing selects it into the DC.
    HBRUSH back = CreateSolidBrush(RGB(250, 250, 245));
    FillRect(dc, &all, back);
    DeleteObject(back);
    // The plot is 700 x 510 pixels, leaving margins for the labels below and the axis on the left.
    const RECT plot{60, 30, 760, 540};

    // Grid.
    HPEN grid = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = SelectObject(dc, grid);
    // With a transparent background mode, the gaps of the dotted pen are left alone instead of
    // being filled with the background colour.
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i <= 20; ++i) {
        // The multiplication comes before the integer division, so the 21 lines land on exact
        // twentieths. For example, i = 10 gives x = 60 + 700 * 10 / 20 = 410 and y = 30 + 510 * 10
        // / 20 = 285.
        const int x = plot.left + (plot.right - plot.left) * i / 20;
        const int y = plot.top + (plot.bottom - plot.top) * i / 20;
        MoveToEx(dc, x, plot.top, nullptr);
        LineTo(dc, x, plot.bottom);
        MoveToEx(dc, plot.left, y, nullptr);
        LineTo(dc, plot.right, y);
    }

    // Axes: a wide pen with round caps.
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    // This is a geometric pen, because only geometric pens take end-cap styles: a 2-pixel solid
    // line with round ends.
    HPEN axis = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 2, &lb, 0, nullptr);
    // Selecting the axis pen takes the grid pen out of the DC. oldPen still holds the DC's
    // original pen, for the restore at the end.
    SelectObject(dc, axis);
    MoveToEx(dc, plot.left, plot.top, nullptr);
    LineTo(dc, plot.left, plot.bottom);
    LineTo(dc, plot.right, plot.bottom);

    // Bars.
    HBRUSH bar = CreateSolidBrush(RGB(70, 110, 200));
    HGDIOBJ oldBrush = SelectObject(dc, bar);
    // Bars are outlined with the stock black pen. This also takes the axis pen out of the DC
    // before it is deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int i = 0; i < 60; ++i) {
        // Bars start 4 pixels inside the plot on an 11-pixel pitch, each 8 wide. The last bar (i =
        // 59) spans 713..721. Heights run from 40 to 339; for example, i = 9 gives 40 + 333 % 300
        // = 73.
        const int x = plot.left + 4 + i * 11;
        const int h = 40 + (i * 37) % 300;
        Rectangle(dc, x, plot.bottom - h, x + 8, plot.bottom);
    }

    // A line series.
    std::vector<POINT> series(1000);
    // x steps across the plot with integer division, so i = 999 lands on 60 + 699 = 759, one short
    // of plot.right. y wanders around 280 within ±180, so it stays between 100 and 460.
    for (int i = 0; i < 1000; ++i)
        series[static_cast<std::size_t>(i)] =
            POINT{plot.left + i * (plot.right - plot.left) / 1000,
                  static_cast<LONG>(plot.top + 250 + 180 * std::sin(i * 0.05) * std::cos(i * 0.013))};
    // A red 1-pixel pen for the series, selected in place of the stock black pen.
    HPEN line = CreatePen(PS_SOLID, 1, RGB(200, 30, 30));
    SelectObject(dc, line);
    Polyline(dc, series.data(), 1000);

    // Labels and a legend.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TestFontFaceName);
    // The DC's original font is kept so it can be selected back before the created font is
    // deleted.
    HGDIOBJ oldFont = SelectObject(dc, font);
    // Axis labels are centred on their x and hang from their y.
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    for (int i = 0; i <= 20; ++i) {
        const std::string label = std::to_string(i * 50);
        // One label under each of the 21 vertical grid lines, 6 pixels below the plot, reading 0,
        // 50, …, 1000.
        TextOutA(dc, plot.left + (plot.right - plot.left) * i / 20, plot.bottom + 6, label.c_str(),
                 static_cast<int>(label.size()));
    }
    // The legend text is placed by its top-left corner, so the alignment goes back to left.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const RECT legend{620, 40, 750, 90};
    // Stock brushes are used for the legend box, so they are neither created nor deleted.
    FillRect(dc, &legend, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &legend, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    TextOutA(dc, 630, 48, "Bars", 4);
    TextOutA(dc, 630, 66, "Signal", 6);

    // The originals go back into the DC first, since DeleteObject does not delete an object that
    // is still selected into a DC.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    // The five objects created above are deleted; the stock objects are left alone.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(grid), static_cast<HGDIOBJ>(axis), static_cast<HGDIOBJ>(bar),
                      static_cast<HGDIOBJ>(line), static_cast<HGDIOBJ>(font)})
        DeleteObject(o);
}

HENHMETAFILE RecordChart()
{
    // An enhanced metafile frame is given in 0.01 mm. At 96 pixels per inch, 800 px * 2540 / 96 =
    // 21166 and 600 px gives 15875, with integer division.
    const RECT frame{0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96};
    // A null reference DC makes GDI use the screen, and a null file name keeps the metafile in
    // memory.
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    DrawChart(meta);
    // Closing the metafile DC returns the metafile handle. The caller owns it and must pass it to
    // DeleteEnhMetaFile.
    return CloseEnhMetaFile(meta);
}

// The baseline: the chart drawn straight onto the bitmap DC.
void Direct(benchmark::State& state)
{
    TCanvas canvas;
    for (auto _ : state)
        DrawChart(canvas.dc);
}
BENCHMARK(Direct)->Unit(benchmark::kMicrosecond);

void RecordAndPlay(benchmark::State& state)
{
    TCanvas canvas;
    // The playback rectangle matches the bitmap, so the recorded frame is scaled to cover all 800
    // x 600 pixels.
    const RECT rect{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        // Each iteration records, plays and deletes a metafile, so the time includes recording as
        // well as playback.
        HENHMETAFILE m = RecordChart();
        PlayEnhMetaFile(canvas.dc, m, &rect);
        DeleteEnhMetaFile(m);
    }
}
BENCHMARK(RecordAndPlay)->Unit(benchmark::kMicrosecond);

// Only recording and deleting are timed; no target bitmap is needed.
void RecordOnly(benchmark::State& state)
{
    for (auto _ : state)
        DeleteEnhMetaFile(RecordChart());
}
BENCHMARK(RecordOnly)->Unit(benchmark::kMicrosecond);

void PlayOnly(benchmark::State& state)
{
    TCanvas canvas;
    // The chart is recorded once before the loop, so only playback is timed. The same metafile is
    // played on every iteration and deleted after the loop.
    HENHMETAFILE m = RecordChart();
    const RECT rect{0, 0, kWidth, kHeight};
    for (auto _ : state)
        PlayEnhMetaFile(canvas.dc, m, &rect);
    DeleteEnhMetaFile(m);
}
BENCHMARK(PlayOnly)->Unit(benchmark::kMicrosecond);

// The recording canvas of tests: every drawing call with its state snapshot.
void RecordingCanvas(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration gets a fresh recording DC, so its list of calls starts empty instead of
        // growing across iterations.
        HDC dc = CreateRecordingDC(kWidth, kHeight);
        DrawChart(dc);
        // Reading the size of the recorded call list keeps the recording in use, so the work
        // cannot be optimised away.
        benchmark::DoNotOptimize(GetDCRecording(dc)->Calls.size());
        DeleteDC(dc);
    }
}
BENCHMARK(RecordingCanvas)->Unit(benchmark::kMicrosecond);

// Direct drawing on a DC with a recorder attached that keeps nothing: the
// cost the hook adds when it is in use.
class TNullRecorder final : public TGdiRecorder {
public:
    // Each call is discarded, so only the cost of passing calls to the hook is measured.
    void Record(TGdiCall&&) override {}
};

void DirectWithRecorderAttached(benchmark::State& state)
{
    TCanvas canvas;
    TNullRecorder recorder;
    // The recorder is attached before the loop and detached after it, so only drawing with the
    // hook in place is timed. StopRecording runs before the local recorder is destroyed.
    StartRecording(canvas.dc, &recorder);
    for (auto _ : state)
        DrawChart(canvas.dc);
    StopRecording(canvas.dc);
}
BENCHMARK(DirectWithRecorderAttached)->Unit(benchmark::kMicrosecond);

}  // namespace
