// The series tests' chart and the start-up of the units under test.
#include "tests/chart/SeriesTestChart.h"

#include <gtest/gtest.h>

#include "chart/Series.h"
#include "chart/engine/TeeProcs.h"
#include "platform/gdi/Gdi.h"

namespace {

class TChartSeriesEnvironment : public ::testing::Environment {
public:
    // Runs once before any test: the procedures unit, the engine and then the series are started
    // in that order.
    void SetUp() override
    {
        TeeProcsInit();
        TeEngineInit();
        SeriesInit();
    }
    // Shuts down the series before the procedures unit, the reverse of their start.
    void TearDown() override
    {
        SeriesShutdown();
        TeeProcsShutdown();
    }
};

// Registering from a namespace-scope initializer adds the environment before the tests run; the
// environment is handed to the test framework, which owns it.
[[maybe_unused]] ::testing::Environment* const gSeriesEnvironment =
    ::testing::AddGlobalTestEnvironment(new TChartSeriesEnvironment);

}  // namespace

// The chart is owned by no component; the plot rectangle is fixed rather than derived from axes
// and labels.
TSeriesTestChart::TSeriesTestChart(bool is3D) : TCustomAxisPanel(nullptr)
{
    SetView3D(is3D);
    SetColor(clWhite);
    // CustomChartArea keeps the engine from recomputing the plot rectangle set here.
    CustomChartArea = true;
    SetChartRect(TRect{100, 50, 500, 350});
}

// The canvas gives up the DC handle before the DC is deleted, so it never holds a deleted handle.
TSeriesTestChart::~TSeriesTestChart()
{
    if (recordingDc_ != nullptr) {
        recordingCanvas_.SetHandle(nullptr);
        DeleteDC(recordingDc_);
    }
}

// Each frame starts from a new 600 x 400 bitmap, so no pixel of an earlier frame survives.
void TSeriesTestChart::DrawFrame()
{
    picture_ = std::make_unique<TBitmap>();
    picture_->SetPixelFormat(pf24bit);
    picture_->SetSize(Width, Height);
    // The rectangle is set again before each draw so that a frame always plots into (100, 50) -
    // (500, 350), whatever the previous frame left.
    SetChartRect(TRect{100, 50, 500, 350});
    Draw(picture_->Canvas(), TRect{0, 0, Width, Height});
}

void TSeriesTestChart::OpenCanvas()
{
    // Without a picture yet a whole frame is drawn first, so the canvas below has a bitmap to open
    // on.
    if (picture_ == nullptr) {
        DrawFrame();
    }
    (void)Canvas()->InitWindow(picture_->Canvas(), View3DOptions(), clWhite, View3D(), TRect{0, 0, Width, Height});
    // The projection maps the fixed plot rectangle into the picture, as a frame drawn by DrawFrame
    // does.
    Canvas()->Projection(Width3D, TRect{0, 0, Width, Height}, ChartRect());
}

// Reads from the last frame's picture; DrawFrame or OpenCanvas must have run first, since picture_
// is null before.
COLORREF TSeriesTestChart::Pixel(int x, int y) const
{
    return static_cast<COLORREF>(picture_->Canvas()->Pixels(x, y));
}

// The recording DC and its canvas are made on first use and kept for later frames; each call
// clears the recording so it holds one frame only.
TGdiRecording& TSeriesTestChart::RecordFrame()
{
    if (recordingDc_ == nullptr) {
        recordingDc_ = CreateRecordingDC(Width, Height);
        recordingCanvas_.SetHandle(recordingDc_);
    }
    GetDCRecording(recordingDc_)->Clear();
    // Buffering is turned off before drawing onto the recording DC.
    Canvas()->SetUseBuffer(false);
    // As in DrawFrame, the plot rectangle is reset before the frame is drawn.
    SetChartRect(TRect{100, 50, 500, 350});
    Draw(&recordingCanvas_, TRect{0, 0, Width, Height});
    return *GetDCRecording(recordingDc_);
}
