// How other parts of the platform paint onto, and create, device contexts.
//
// The drawing core owns the rasteriser; its neighbours need lower-level
// access and get it here, in one stable place:
// - painters of their own (the text engine's glyphs, screenshots): GetDrawTarget
//   hands out the DC's pixels, the visible clip as rectangles and where the
//   DC's device origin lies on the surface; the path hooks add outlines to an
//   open path (BeginPath ... TextOut ... EndPath);
// - the window system makes window DCs: a DC over a top-level window's pixel
//   buffer, moved to the window's origin and limited to its visible region.
//
// Every other caller draws through Gdi.h (and DeviceText.h for text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/WinTypes.h"

// A pixel buffer the drawing core does not own. Rows are `stride` bytes apart
// (negative for bottom-up memory), row 0 is the top row, pixels are 32-bit
// B, G, R, X or 24-bit B, G, R.
struct TSurfaceView {
    std::uint8_t* bits = nullptr;  // row 0 (the top row)
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    int bitsPerPixel = 32;  // 24 or 32
};

// ===== For painters of their own ===========================================

// Fills `surface` with the DC's target, `deviceClip` with the part of the DC
// that may be painted (rectangles in the DC's device coordinates, disjoint,
// sorted top to bottom, already inside the surface) and `deviceOrigin` with
// where device (0, 0) lies on the surface: surface pixel = device point +
// deviceOrigin. Logical coordinates go to device ones through LPtoDP.
// Returns false when the DC has no 24- or 32-bit target (a monochrome or
// palette bitmap, or a deleted DC); the clip may be empty.
bool GetDrawTarget(HDC dc, TSurfaceView& surface, std::vector<RECT>& deviceClip, POINT& deviceOrigin);

// True between BeginPath and EndPath: drawing calls must then add their
// outlines through the hooks below instead of painting.
[[nodiscard]] bool IsPathOpen(HDC dc);
// Path hooks in device pixels (a FreeType 26.6 value v is v / 64.0), kept to
// 1/16 pixel. A figure starts with PathMoveTo; PathCloseFigure
// closes it. Each returns false when no path is open.
bool PathMoveTo(HDC dc, double x, double y);
bool PathLineTo(HDC dc, double x, double y);
// A cubic Bézier from the last point through two control points.
bool PathBezierTo(HDC dc, double x1, double y1, double x2, double y2, double x3, double y3);
bool PathCloseFigure(HDC dc);

// ===== For the window system ===============================================

// A DC over an outside buffer: device (0, 0) lies at `origin` on the surface
// and only `visible` (device coordinates; nullptr = the whole surface) may be
// painted. The DC copies the region; the buffer must outlive the DC.
// DeleteDC releases it.
[[nodiscard]] HDC CreateSurfaceDC(const TSurfaceView& surface, POINT origin, HRGN visible);
// Moves a surface DC to another buffer, origin or visible region (the window
// moved, was resized or uncovered). Selected objects and state stay.
bool SetSurfaceDCTarget(HDC dc, const TSurfaceView& surface, POINT origin, HRGN visible);
