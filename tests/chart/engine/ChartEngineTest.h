// Helpers of the chart engine tests: a 3D canvas drawing on a recording DC
// (to check which calls it makes) or into its off-screen bitmap (to check
// pixels), with the unit started for the whole test program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeProcs.h"
#include "platform/gdi/Recording.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

// A canvas over a recording DC of 400 x 300, without buffer.
// Colours the pixel tests read back.
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

class TRecordingChartCanvas {
public:
    explicit TRecordingChartCanvas(bool is3D = false, TView3DOptions* options = nullptr);
    ~TRecordingChartCanvas();
    TRecordingChartCanvas(const TRecordingChartCanvas&) = delete;
    TRecordingChartCanvas& operator=(const TRecordingChartCanvas&) = delete;

    // The calls made since the last Clear.
    [[nodiscard]] std::vector<const TGdiCall*> Calls(TGdiOp op) const;
    [[nodiscard]] std::vector<TGdiCall>& All() const;
    void Clear() const;

    HDC Dc = nullptr;
    TCanvas Target;
    TTeeCanvas3D Chart;
};

// A buffered canvas drawing into its own bitmap of `width` x `height`,
// cleared to white.
class TPixelChartCanvas {
public:
    TPixelChartCanvas(int width, int height, bool is3D = false, TView3DOptions* options = nullptr);

    [[nodiscard]] COLORREF Pixel(int x, int y);
    [[nodiscard]] TBitmap& Buffer() { return *Chart.Bitmap(); }

    TBitmap Destination;
    TTeeCanvas3D Chart;
};

// A panel listener a test owns: no reference counting; what it hears is
// the derived class's TeeEvent.
class TTestListener : public ITeeEventListener {
public:
    HRESULT QueryInterface(const TGUID& iid, void** object) override
    {
        return QueryInterfaceOf<ITeeEventListener>(this, iid, object);
    }
    int _AddRef() override { return -1; }
    int _Release() override { return -1; }
};

// The panel drawn whole into a new 24-bit bitmap of width x height.
[[nodiscard]] std::unique_ptr<TBitmap> DrawPanelInto(TCustomTeePanel& panel, int width, int height);
[[nodiscard]] COLORREF BitmapPixel(TBitmap& bitmap, int x, int y);

// A binary form stream as its text form, and back.
[[nodiscard]] std::string FormStreamToText(const std::string& binary);
[[nodiscard]] std::string FormTextToStream(const std::string& text);

[[nodiscard]] inline int Red(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
[[nodiscard]] inline int Green(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
[[nodiscard]] inline int Blue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}
