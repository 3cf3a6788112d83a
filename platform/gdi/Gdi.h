// The drawing interface: device contexts, GDI objects, primitives, regions,
// clipping, paths, bitmaps and blits, with the original platform's names,
// numbers and pixel rules.
//
// Contents
//   1. Objects: stock objects, selection, deletion, GetObject
//   2. Pens, brushes, palettes
//   3. Device contexts and their state (SaveDC/RestoreDC, colours, modes)
//   4. Mapping: window and viewport origins and extents
//   5. Lines and curves
//   6. Filled shapes and fills
//   7. Regions
//   8. Clipping
//   9. Paths
//  10. Bitmaps and DIBs
//  11. Blits, alpha blending, transparency
//  12. Pixels, device capabilities, system colours
//  13. Start-up
//
// Pixel rules (shared by fills, outlines and regions, so all three agree):
// - Coordinates are integers; nothing is antialiased. After mapping, a
//   rectangle [l, r) x [t, b) covers the pixels l..r-1 and t..b-1.
// - Lines (cosmetic pens) run from the start pixel up to but excluding the end
//   pixel. The line steps one pixel along its major axis (x when |dx| >= |dy|)
//   and takes the minor coordinate nearest to the ideal line; an exact tie
//   goes to the smaller coordinate. That choice depends only on the geometry,
//   so a line drawn in either direction covers the same pixels (apart from the
//   excluded end), which keeps XOR rubber bands symmetric.
// - Polygon interiors (Polygon, PolyPolygon, CreatePolygonRgn) sample each
//   pixel at its own coordinates: the pixel (x, y) is inside when the point
//   (x, y) is inside under ALTERNATE (even-odd) or WINDING (non-zero). A
//   point exactly on a left edge is inside, on a right edge outside; on a top
//   edge inside, on a bottom edge outside. So a small triangle with its
//   outline is solid whichever way it points. Path fills (figures to 1/16
//   pixel) and wide strokes sample pixel centres, (x + 0.5, y + 0.5).
// - Ellipse(l, t, r, b): the pixel (x, y) belongs to the ellipse of the box
//   when its centre lies inside or on the ellipse inscribed in the box's
//   continuous outline [l, r] x [t, b]. With a pen of width 1 those pixels
//   are what the call covers: the outline is the ring of ellipse pixels that
//   have a 4-neighbour outside, the brush fills the rest. With a null pen the
//   brush fills the ellipse of (l, t, r - 1, b - 1), one pixel smaller, just
//   as Rectangle does. CreateEllipticRgn(l, t, r, b) is the same pixel set as
//   Ellipse(l, t, r, b) with a pen, as CreateRectRgn is for Rectangle.
// - RoundRect: the box's rows clipped by four corner ellipses of w x h.
// - Arc/Pie/Chord: the angle of a pixel is that of its centre seen from the
//   box centre; a pixel is in the sweep when its angle lies counter-clockwise
//   from the start radial to the end radial (AD_COUNTERCLOCKWISE; the other
//   way round for AD_CLOCKWISE), both radials included. Equal radials mean
//   the whole ellipse. Arc draws the outline ring's pixels in the sweep; Pie
//   and Chord add straight lines (both ends drawn) and fill what lies inside.
// - Wide pens (width > 1) are stroked along the shape's centre line through
//   pixel centres; the stroke's covered pixels again sample pixel centres. An
//   odd width w covers w/2 pixels on each side of the line, an even width one
//   more on the left/top side. PS_INSIDEFRAME keeps closed shapes' strokes
//   inside the box. A zero-length wide stroke paints a dot of the pen's width.
// - Binary raster operations (SetROP2) apply to pen strokes and to the
//   interiors of filled shapes, bitwise on the stored pixel value (all 32
//   bits of a 32-bit pixel, so XOR drawn twice restores the pixel exactly,
//   its fourth byte included). Text, blits and SetPixel ignore them.
#pragma once

#include "platform/gdi/WinTypes.h"

// ===== 1. Objects ==========================================================

// Stock objects are never destroyed; DeleteObject on them does nothing.
[[nodiscard]] HGDIOBJ GetStockObject(int index);
// Deleting an object that a DC still has selected (or has saved with SaveDC)
// is harmless: the object dies when the last DC lets it go. Returns FALSE for
// handles that are not live objects.
BOOL DeleteObject(HGDIOBJ object);
[[nodiscard]] DWORD GetObjectType(HGDIOBJ object);
// Copies the object's description: BITMAP or DIBSECTION, LOGPEN or EXTLOGPEN,
// LOGBRUSH, the palette's entry count (a WORD), the font's LOGFONT. With a null
// buffer, returns the size needed.
int GetObject(HGDIOBJ object, int size, void* buffer);
// Returns the previously selected object of the same kind, nullptr on failure;
// a region selects a copy as the clip and returns the clip's complexity
// (NULLREGION, SIMPLEREGION, COMPLEXREGION) cast to a handle, or HGDI_ERROR.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
[[nodiscard]] HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// ===== 2. Pens, brushes, palettes ==========================================

// Width 0 or 1 gives a cosmetic pen; a wider pen is geometric with round caps
// and joins, and any dashed style draws solid. A negative width counts as its
// absolute value; PS_NULL gives the stock null pen, and a style these calls do
// not draw (user styles, PS_ALTERNATE, out of range) a solid pen. GetObject
// on an extended pen needs room for all of it (the header is 28 bytes, then
// the style entries); a smaller buffer gets 0.
[[nodiscard]] HPEN CreatePen(int style, int width, COLORREF color);
[[nodiscard]] HPEN CreatePenIndirect(const LOGPEN* pen);
// Cosmetic pens: width 1, PS_ALTERNATE or the dash styles. Geometric pens:
// PS_GEOMETRIC | style | end cap | join, with any brush: a hatch or pattern
// brush fills the strokes from the brush origin, a null brush makes a pen
// that draws nothing, and a negative width counts as its absolute value.
// Dashes of geometric pens scale with the width; PS_USERSTYLE takes `count`
// entries in units of the width. BS_DIBPATTERN's handle is the packed DIB's
// memory, as for BS_DIBPATTERNPT.
[[nodiscard]] HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count,
                                const DWORD* styleEntries);

[[nodiscard]] HBRUSH CreateSolidBrush(COLORREF color);
[[nodiscard]] HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// Copies the bitmap. A 1-bit pattern paints its 0 bits in the DC's text colour
// and its 1 bits in the background colour.
[[nodiscard]] HBRUSH CreatePatternBrush(HBITMAP pattern);
// A pattern brush from a packed DIB (header, colour table, bits); a 1-bit
// pattern keeps its colour table's colours.
[[nodiscard]] HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
[[nodiscard]] HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A shared brush of the system colour; never delete it.
[[nodiscard]] HBRUSH GetSysColorBrush(int index);

[[nodiscard]] HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The display is true colour, so realising maps nothing and returns 0.
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The fixed 256-entry system palette (20 static colours around a colour cube).
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
[[nodiscard]] UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
[[nodiscard]] COLORREF GetNearestColor(HDC dc, COLORREF color);

// ===== 3. Device contexts and their state ==================================

// A memory DC with the stock 1 x 1 monochrome bitmap selected. `reference`
// may be nullptr (the screen) or any DC, whose resolution it takes.
// Recording DCs are in Recording.h, metafile DCs in Metafile.h, printer DCs
// in Printer.h.
[[nodiscard]] HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);

// SaveDC pushes a copy of the whole state (objects, colours, modes, mapping,
// current position, clip) and returns the new depth (1 for the first save),
// 0 on failure. RestoreDC(dc, n) with n > 0 returns to the state saved as
// number n; n < 0 is relative (-1 = the latest).
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedState);

COLORREF SetBkColor(HDC dc, COLORREF color);
[[nodiscard]] COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
[[nodiscard]] int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
[[nodiscard]] COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
[[nodiscard]] UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
[[nodiscard]] int GetTextCharacterExtra(HDC dc);
int SetROP2(HDC dc, int rop2);
[[nodiscard]] int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
[[nodiscard]] int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
[[nodiscard]] int GetStretchBltMode(HDC dc);
int SetArcDirection(HDC dc, int direction);
[[nodiscard]] int GetArcDirection(HDC dc);
// The brush origin is in device pixels of the DC; hatches and patterns are
// aligned to it.
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetBrushOrgEx(HDC dc, POINT* origin);
// Colours of the stock DC_BRUSH and DC_PEN while they are selected.
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
[[nodiscard]] COLORREF GetDCBrushColor(HDC dc);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
[[nodiscard]] COLORREF GetDCPenColor(HDC dc);
BOOL SetMiterLimit(HDC dc, float limit, float* previous);
BOOL GetMiterLimit(HDC dc, float* limit);

// ===== 4. Mapping ==========================================================

// MM_TEXT (one logical unit per pixel, extents fixed) and MM_ANISOTROPIC
// (window and viewport extents scale each axis) are supported; other modes
// fail and return 0. device = (logical - windowOrg) * viewportExt / windowExt
// + viewportOrg, each coordinate rounded to the nearest pixel.
int SetMapMode(HDC dc, int mode);
[[nodiscard]] int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* previous);
BOOL GetWindowExtEx(HDC dc, SIZE* extent);
BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* previous);
BOOL GetViewportExtEx(HDC dc, SIZE* extent);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// ===== 5. Lines and curves =================================================

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// Draws from the current position to (x, y), excluding (x, y), which becomes
// the current position. The dash pattern of a styled pen continues from the
// previous LineTo until the next MoveToEx.
BOOL LineTo(HDC dc, int x, int y);
// Segments end-exclusive, so the last point is not drawn; one dash pattern
// runs across all segments.
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
// Cubic Bézier curves: 1 + 3n points (PolyBezierTo: 3n, from the current
// position), flattened and drawn like a polyline.
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// A line from the current position to the arc's start, the arc, and the
// current position left at the arc's end.
BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

// ===== 6. Filled shapes and fills ==========================================

// Shapes are outlined with the selected pen and filled with the selected brush
// (see the pixel rules at the top); both honour SetROP2.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);

// FillRect paints [l, r) x [t, b) with the brush (PATCOPY; no ROP2). The brush
// may also be a system colour index + 1, as on the original platform.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A frame one pixel wide along the inside of the rectangle.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted frame (every other pixel) drawn by XOR, so drawing it twice removes it.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Check boxes and radio buttons (DFC_BUTTON): a 13 x 13 sunken box or circle
// centred in the rectangle, white inside (grey when DFCS_INACTIVE or
// DFCS_PUSHED), with a check mark or dot when DFCS_CHECKED. Push buttons draw
// a raised (or with DFCS_PUSHED, sunken) frame filled with the button face.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// ===== 7. Regions ==========================================================

// Regions are sets of pixels kept as y-x banded rectangles. The creation
// calls use the pixel rules above, so a region equals what the matching
// drawing call covers with a pen of width 1.
[[nodiscard]] HRGN CreateRectRgn(int left, int top, int right, int bottom);
[[nodiscard]] HRGN CreateRectRgnIndirect(const RECT* rect);
[[nodiscard]] HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
[[nodiscard]] HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
[[nodiscard]] HRGN CreateEllipticRgnIndirect(const RECT* rect);
[[nodiscard]] HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
[[nodiscard]] HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF (src1 minus src2), RGN_COPY (src1).
// Returns NULLREGION, SIMPLEREGION, COMPLEXREGION or RGN_ERROR. The
// destination may be one of the sources.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
[[nodiscard]] BOOL PtInRegion(HRGN region, int x, int y);
[[nodiscard]] BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* box);
[[nodiscard]] BOOL EqualRgn(HRGN a, HRGN b);
// The drawing calls take the region in logical coordinates and move it by the
// DC's mapping (offsets; extents scale its rectangles).
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// The region minus the region shrunk by `width` horizontally and `height`
// vertically (a pixel stays when the pixels that far left, right, above and
// below it are in the region).
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);

// ===== 8. Clipping =========================================================

// The DC's visible region (the bitmap's bounds for a memory DC; the part of a
// window that shows for a window DC) is fixed by its owner; the clip selected
// here only narrows it. Clip regions are in device coordinates except where a
// call takes logical ones (the rectangle calls). Results are the complexity of
// the visible part (NULLREGION, SIMPLEREGION, COMPLEXREGION) or RGN_ERROR.
int SelectClipRgn(HDC dc, HRGN region);
// Without a selected clip the current clip counts as the whole device, so
// RGN_AND gives the region and RGN_DIFF/RGN_XOR the device minus the region.
// RGN_COPY with a null region removes the clip.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounding box of the visible part in logical coordinates.
int GetClipBox(HDC dc, RECT* box);
// 1 and a copy of the selected clip when there is one, 0 when none, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
[[nodiscard]] BOOL PtVisible(HDC dc, int x, int y);
[[nodiscard]] BOOL RectVisible(HDC dc, const RECT* rect);
// A per-DC stack of clips, so nested clip routines can save and restore the
// clip without sharing one saved region: SaveClipRgn pushes the current clip
// (or its absence) and returns the depth, RestoreClipRgn pops it back.
int SaveClipRgn(HDC dc);
BOOL RestoreClipRgn(HDC dc);

// ===== 9. Paths ============================================================

// Between BeginPath and EndPath the line, curve and shape calls (and the text
// engine's outlines) add figures to the DC's path instead of drawing. Paths
// keep device coordinates with 1/16-pixel precision; curves are flattened.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
// Each of these consumes the path.
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
[[nodiscard]] HRGN PathToRegion(HDC dc);
BOOL SelectClipPath(HDC dc, int mode);
// Replaces the path by the outline of its stroke with the selected pen.
BOOL WidenPath(HDC dc);
BOOL FlattenPath(HDC dc);
// The finished path's points in logical coordinates with their types
// (PT_MOVETO, PT_LINETO, PT_CLOSEFIGURE on a closed figure's last point). With
// count 0 answers the number of points; -1 without a finished path or when
// `count` is too small.
int GetPath(HDC dc, POINT* points, BYTE* types, int count);

// ===== 10. Bitmaps and DIBs ================================================

// A device-format bitmap: 32 bits per pixel (or 1 bit when bitsPerPixel is 1).
[[nodiscard]] HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap in the format of the DC's surface: 32-bit, or monochrome for a
// memory DC that still holds its initial monochrome bitmap.
[[nodiscard]] HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A device-independent bitmap at 1, 4, 8, 24 or 32 bits per pixel (BI_RGB),
// bottom-up for a positive height and top-down for a negative one, rows
// 4-byte aligned, zero-filled. *bits receives the pixel memory, which lives as
// long as the bitmap.
[[nodiscard]] HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                                       DWORD offset);
// A 32-bit bitmap, initialised from the DIB when init is CBM_INIT.
[[nodiscard]] HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                     const BITMAPINFO* info, UINT usage);
// Copies rows [start, start + lines) (counted from the bottom for a bottom-up
// request) into `bits` in the format the header asks for, writing the colour
// table for 1, 4 and 8 bits. With bits == nullptr and biBitCount == 0 it
// only fills in the header. Returns the rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Answers the DIB's scan-line count as its header gives it (negative for a
// top-down DIB), 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
// Scan-line access: the address of row y (0 = top row) and the constant
// distance between consecutive rows (negative for bottom-up bitmaps).
[[nodiscard]] BYTE* GetBitmapScanLine(HBITMAP bitmap, int y);
[[nodiscard]] long GetBitmapRowStep(HBITMAP bitmap);

// ===== 11. Blits, alpha blending, transparency =============================

// Any ternary raster operation code works: bits 16..23 select the result for
// each combination of pattern (the destination DC's brush), source and
// destination bits. A 1-bit source paints its 0 bits in the destination's
// text colour and its 1 bits in its background colour; a colour source drawn
// into a 1-bit destination gives 1 where it matches the source DC's
// background colour.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
// Extents of opposite signs mirror; a negative extent runs back from the
// origin's pixel, inclusive (x with width -4 covers x - 3 .. x). COLORONCOLOR, BLACKONWHITE and WHITEONBLACK sample
// the nearest source pixel; HALFTONE averages the source pixels under each
// destination pixel when shrinking.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Constant alpha a: dst = (src * a + dst * (255 - a) + 127) / 255 per byte.
// With AC_SRC_ALPHA the 32-bit source is premultiplied: with s' = (src * a +
// 127) / 255 for every byte, dst = s' + (dst * (255 - s'.alpha) + 127) / 255.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);
// Copies (stretching by the nearest pixel) every source pixel whose RGB
// differs from `transparent`.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent);

// ===== 12. Pixels, device capabilities, system colours =====================

// GetPixel gives CLR_INVALID outside the visible part; SetPixel returns the
// colour stored (exact on 24- and 32-bit surfaces) or CLR_INVALID.
[[nodiscard]] COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);

// Screen-like answers for memory and window DCs: 96 pixels per inch, 32 bits
// per pixel, the surface's size as the resolution. A DC without pixels (a
// recording or metafile DC, a printer DC between pages) answers with its
// device area; printer DCs add the PHYSICAL* values (Printer.h).
[[nodiscard]] int GetDeviceCaps(HDC dc, int index);

// The fixed classic colour scheme; SetSysColors changes it for tests and
// settings dialogs, then calls the change hook (the window system installs
// one that sends WM_SYSCOLORCHANGE to every top-level window).
[[nodiscard]] DWORD GetSysColor(int index);
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);
using TSysColorsChangedHook = void (*)();
void SetSysColorsChangedHook(TSysColorsChangedHook hook);
// A TColor to RGB: 0x80000000 | index gives the system colour, anything else
// keeps its low 24 bits (so clNone and the default-colour marker never reach
// the rasteriser unmasked).
[[nodiscard]] COLORREF ColorToRGB(LONG color);
// How well two colours read on each other: the ratio (L1 + 0.05) / (L2 +
// 0.05) of their relative luminances, lighter over darker (sRGB channels
// linearised, weighted 0.2126 red, 0.7152 green, 0.0722 blue): 1 for equal
// colours, 21 for black on white; text wants at least 4.5. Both colours go
// through ColorToRGB first.
[[nodiscard]] double RelativeLuminance(LONG color);
[[nodiscard]] double ContrastRatio(LONG a, LONG b);

// ===== 13. Start-up ========================================================

// Publishes the drawing extensions that callers look up by name
// ("gdi32.dll" SetDCBrushColor and SetDCPenColor, "msimg32.dll" AlphaBlend,
// TransparentBlt). Counted: each GdiInit needs a GdiShutdown.
void GdiInit();
void GdiShutdown();
