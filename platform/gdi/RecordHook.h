// The recording hook every drawing-interface call starts with, and the
// captures it needs (internal to the drawing core; see Recording.h).
//
//     TRecordScope rec(*dc);
//     if (rec) rec.Put(TGdiOp::LineTo, {x, y});
//
// A DC without a recorder costs the pointer test. With one, the scope holds
// the recorder back until the call returns, so calls the implementation makes
// on the same DC are not recorded a second time.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/gdi/GdiInternal.h"

namespace gdi {

class TRecordScope {
public:
    explicit TRecordScope(TGdiDC& dc) noexcept : dc_(dc), recorder_(dc.Recorder)
    {
        if (recorder_ != nullptr)
            dc.Recorder = nullptr;
    }
    ~TRecordScope()
    {
        if (recorder_ != nullptr)
            dc_.Recorder = recorder_;
    }
    TRecordScope(const TRecordScope&) = delete;
    TRecordScope& operator=(const TRecordScope&) = delete;

    explicit operator bool() const noexcept { return recorder_ != nullptr; }

    // Hands the call to the recorder, with the state snapshot for drawing
    // calls when the recorder wants one.
    void Put(TGdiCall&& call);
    void Put(TGdiOp op, std::initializer_list<LONG> args);
    // A call to fill in before Put.
    [[nodiscard]] static TGdiCall Call(TGdiOp op, std::initializer_list<LONG> args = {});

private:
    TGdiDC& dc_;
    TGdiRecorder* recorder_;
};

// Descriptions of objects (nullptr for an object that is none of the kinds
// TGdiObjectInfo describes).
[[nodiscard]] std::shared_ptr<const TGdiObjectInfo> DescribeObject(const TGdiObject* object);
[[nodiscard]] std::shared_ptr<const TGdiObjectInfo> DescribeFont(HFONT font);
// A brush argument, which may be a system colour index + 1.
[[nodiscard]] std::shared_ptr<const TGdiObjectInfo> DescribeBrushHandle(HBRUSH brush);
// The state a drawing call on the DC draws with.
[[nodiscard]] std::shared_ptr<const TGdiState> CaptureState(const TGdiDC& dc);

[[nodiscard]] std::vector<RECT> RegionRects(const TRegionSet& set);
[[nodiscard]] TRegionSet RegionFromRects(const std::vector<RECT>& rects);

// The source pixels of a blit: the part of the source DC's surface under the
// source rectangle (x, y, w, h in the source's surface pixels, signed
// extents). A 1-bit device bitmap stays 1-bit; anything else becomes 32-bit.
// nullptr when the DC has no pixels.
[[nodiscard]] std::shared_ptr<const TGdiBits> CaptureSource(TGdiDC& source, int x, int y, int w, int h);
// A DIB the caller passed (StretchDIBits, SetDIBitsToDevice): the header,
// the colour table as RGB (palette indexes resolved through the DC's palette)
// and `rows` rows of bits. nullptr when the header is unusable.
[[nodiscard]] std::shared_ptr<const TGdiBits> CaptureDib(const TGdiDC& dc, const void* bits, const BITMAPINFO* info,
                                                         UINT usage, int rows);

// Whether a DIB header describes bits the drawing core can use, and the
// bytes of its rows (one place for the blit recorder and the file reader).
[[nodiscard]] bool UsableDibHeader(const BITMAPINFOHEADER& header);
[[nodiscard]] std::size_t DibStride(int width, int bitsPerPixel);
// Whether captured bits hold a usable header, its whole colour table and
// `rows` rows (-1: all the header's rows). An empty capture is not usable.
[[nodiscard]] bool UsableBits(const TGdiBits& bits, int rows = -1);

// Plays recorded calls on a DC (GdiPlayer.cpp). Without a frame the calls
// apply as they were made. With one, as PlayEnhMetaFile does: the DC starts
// from the default state, the recorded device area `From` (pixels) lands on
// `To` (the DC's logical units) through the DC's own mapping, and the
// recorded clipping can only narrow the clip the DC had.
struct TPlayFrame {
    RECT From;
    RECT To;
};
bool PlayCalls(HDC dc, const std::vector<TGdiCall>& calls, const TPlayFrame* frame);

// The state a new DC starts with, keeping the DC's bitmap.
[[nodiscard]] TDcState DefaultState(const TGdiDC& dc);

}  // namespace gdi
