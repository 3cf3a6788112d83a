// The chart engine's test helpers and the start-up of the units under test.
#include "tests/chart/engine/ChartEngineTest.h"

#include <gtest/gtest.h>

#include "chart/engine/TeeProcs.h"
#include "platform/classes/TextForm.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"

namespace {

// Registered once with AddGlobalTestEnvironment, so TeeProcsInit runs before the first test of the
// program and TeeProcsShutdown after the last, not around each test.
class TChartEngineEnvironment : public ::testing::Environment {
public:
    // The panel unit starts the canvas unit first.
    void SetUp() override { TeeProcsInit(); }
    void TearDown() override { TeeProcsShutdown(); }
};

// Initialising a namespace-scope constant performs the registration during static initialisation,
// before any test runs; gtest owns the environment from then on.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TChartEngineEnvironment);

}  // namespace

// With the buffer off, chart calls reach the recording DC directly; Projection spans the whole 400
// x 300 area, and Clear drops the calls made during set-up, so a test sees only its own.
TRecordingChartCanvas::TRecordingChartCanvas(bool is3D, TView3DOptions* options) : Dc(CreateRecordingDC(400, 300))
{
    Target.SetHandle(Dc);
    Chart.SetUseBuffer(false);
    (void)Chart.InitWindow(&Target, options, clWhite, is3D, TRect{0, 0, 400, 300});
    Chart.Projection(100, TRect{0, 0, 400, 300}, TRect{0, 0, 400, 300});
    Clear();
}

// Target lets go of the handle before DeleteDC, so the canvas is not left holding a deleted DC.
TRecordingChartCanvas::~TRecordingChartCanvas()
{
    Target.SetHandle(nullptr);
    DeleteDC(Dc);
}

std::vector<const TGdiCall*> TRecordingChartCanvas::Calls(TGdiOp op) const
{
    return GetDCRecording(Dc)->Find(op);
}

std::vector<TGdiCall>& TRecordingChartCanvas::All() const
{
    return GetDCRecording(Dc)->Calls;
}

void TRecordingChartCanvas::Clear() const
{
    GetDCRecording(Dc)->Clear();
}

TPixelChartCanvas::TPixelChartCanvas(int width, int height, bool is3D, TView3DOptions* options)
{
    Destination.SetSize(width, height);
    const TRect r{0, 0, width, height};
    (void)Chart.InitWindow(Destination.Canvas(), options, clWhite, is3D, r);
    Chart.Projection(100, r, r);
    Chart.Brush()->SetColor(clWhite);
    Chart.Brush()->SetStyle(bsSolid);
    Chart.FillRect(TRect{0, 0, width + 1, height + 1});
}

COLORREF TPixelChartCanvas::Pixel(int x, int y)
{
    // Reads the chart canvas's own bitmap, which its drawing targets, rather than Destination.
    return static_cast<COLORREF>(Chart.Bitmap()->Canvas()->Pixels(x, y));
}

std::string FormStreamToText(const std::string& binary)
{
    TStringStream in(binary);
    TStringStream out;
    ObjectBinaryToText(in, out);
    return out.DataString();
}

std::string FormTextToStream(const std::string& text)
{
    TStringStream in(text);
    TMemoryStream out;
    ObjectTextToBinary(in, out);
    return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

std::unique_ptr<TBitmap> DrawPanelInto(TCustomTeePanel& panel, int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    // A fixed 24-bit format, so pixels read back as plain RGB values comparable with kWhite, kRed
    // and kBlack.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    panel.Draw(bitmap->Canvas(), TRect{0, 0, width, height});
    return bitmap;
}

COLORREF BitmapPixel(TBitmap& bitmap, int x, int y)
{
    return static_cast<COLORREF>(bitmap.Canvas()->Pixels(x, y));
}
