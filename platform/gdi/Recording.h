// The recording canvas: device contexts that log every drawing call with its
// arguments, so that tests can check "which call, with which arguments, in
// which order" without rasterising, and so that metafiles and the printer can
// keep drawing as a list of calls to play again.
//
// Every call of the drawing interface that draws or changes a DC's state has
// one hook at its top. A DC without a recorder pays one pointer test there.
// A DC with one hands the recorder a TGdiCall: the operation, its arguments
// as the caller gave them (logical coordinates), and what the arguments point
// to (points, text, regions, the description of a brush or pen, the source
// pixels of a blit). A recorder that asks for it also gets, with every
// drawing call, a snapshot of the state the call draws with: the selected
// pen, brush and font (as descriptions), the colours, the background mode,
// ROP2, the text alignment, the fill mode and the clip.
//
// Calls an implementation makes on the same DC (Polygon through PolyPolygon,
// ArcTo through LineTo) are not recorded again: one call of the program is one
// record. Queries (GetTextExtentPoint32, GetPixel, GetClipBox ...) are not
// recorded.
//
// Contents
//   1. Operations
//   2. Object descriptions, captured pixels, state snapshots
//   3. The record of one call
//   4. Recorders and the recording
//   5. Recording device contexts
//   6. Playing calls back, and the text dump
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/FontTypes.h"
#include "platform/gdi/WinTypes.h"

struct TEnhMetaPicture;  // Metafile content (EmfFile.h)

// ===== 1. Operations =======================================================

// One per recorded function, named after it. The comment gives what
// TGdiCall::Args holds, in order; "rect" is four values l, t, r, b.
enum class TGdiOp : std::uint16_t {
    // Objects and state.
    SelectObject,           // Object (a pen, brush, font, palette or bitmap)
    SelectPalette,          // forceBackground; Object
    RealizePalette,         //
    SaveDC,                 //
    RestoreDC,              // savedState
    SetBkColor,             // color
    SetBkMode,              // mode
    SetTextColor,           // color
    SetTextAlign,           // align
    SetTextCharacterExtra,  // extra
    SetROP2,                // rop2
    SetPolyFillMode,        // mode
    SetStretchBltMode,      // mode
    SetArcDirection,        // direction
    SetBrushOrgEx,          // x, y
    SetDCBrushColor,        // color
    SetDCPenColor,          // color
    SetMiterLimit,          // the float's bits
    SetMapMode,             // mode
    SetWindowOrgEx,         // x, y
    OffsetWindowOrgEx,      // dx, dy
    SetViewportOrgEx,       // x, y
    OffsetViewportOrgEx,    // dx, dy
    SetWindowExtEx,         // cx, cy
    SetViewportExtEx,       // cx, cy
    MoveToEx,               // x, y
    // Clipping (regions in device coordinates).
    SelectClipRgn,      // hasRegion; Region
    ExtSelectClipRgn,   // mode, hasRegion; Region
    IntersectClipRect,  // rect
    ExcludeClipRect,    // rect
    OffsetClipRgn,      // dx, dy
    SaveClipRgn,        //
    RestoreClipRgn,     //
    // Paths.
    BeginPath,
    EndPath,
    AbortPath,  // also PathToRegion, which uses the path up
    CloseFigure,
    FillPath,
    StrokePath,
    StrokeAndFillPath,
    SelectClipPath,  // mode
    WidenPath,
    FlattenPath,
    // Lines and curves.
    LineTo,        // x, y
    Polyline,      // Points
    PolylineTo,    // Points
    PolyPolyline,  // Points, Counts
    PolyBezier,    // Points
    PolyBezierTo,  // Points
    Arc,           // rect, xStart, yStart, xEnd, yEnd
    ArcTo,         // rect, xStart, yStart, xEnd, yEnd
    // Shapes and fills (regions in logical coordinates).
    Rectangle,         // rect
    RoundRect,         // rect, width, height
    Ellipse,           // rect
    Pie,               // rect, xStart, yStart, xEnd, yEnd
    Chord,             // rect, xStart, yStart, xEnd, yEnd
    Polygon,           // Points
    PolyPolygon,       // Points, Counts
    FillRect,          // rect; Object (the brush)
    FrameRect,         // rect; Object (the brush)
    InvertRect,        // rect
    DrawFocusRect,     // rect
    DrawFrameControl,  // rect, type, state
    FillRgn,           // Region; Object (the brush)
    FrameRgn,          // width, height; Region; Object (the brush)
    PaintRgn,          // Region
    InvertRgn,         // Region
    SetPixel,          // x, y, color
    SetPixelV,         // x, y, color
    // Blits (Bits: the source pixels).
    PatBlt,             // x, y, width, height, rop
    BitBlt,             // x, y, width, height, xSrc, ySrc, rop; Bits
    StretchBlt,         // x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, rop; Bits
    AlphaBlend,         // x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, BLENDFUNCTION bytes; Bits
    TransparentBlt,     // x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, transparent; Bits
    StretchDIBits,      // xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, rop; Bits
    SetDIBitsToDevice,  // xDest, yDest, width, height, xSrc, ySrc, startScan, lines; Bits
    // Text.
    TextOutA,     // x, y; Text
    TextOutW,     // x, y; WideText
    ExtTextOutA,  // x, y, options[, rect]; Text, Dx
    ExtTextOutW,  // x, y, options[, rect]; WideText, Dx
    DrawTextA,    // rect, format; Text
    DrawTextW,    // rect, format; WideText
    // Metafiles.
    PlayEnhMetaFile,  // rect; Picture
    // Not a call: a line of text the recorder's owner adds (the fake
    // printer's document events).
    Note,  // Text
};

// The function's name ("LineTo", "ExtTextOutW").
[[nodiscard]] const char* GdiOpName(TGdiOp op);
// True for calls that put pixels on the device (and get a state snapshot).
[[nodiscard]] bool IsDrawingOp(TGdiOp op);

// ===== 2. Object descriptions, captured pixels, state snapshots ===========

// What an object was made of, enough to make an equal one. A stock object
// keeps its number; a brush given as a system colour index + 1 keeps the
// index and the colour it had.
struct TGdiObjectInfo {
    DWORD Type = 0;     // OBJ_PEN, OBJ_EXTPEN, OBJ_BRUSH, OBJ_FONT, OBJ_PAL, OBJ_BITMAP
    int Stock = -1;     // GetStockObject's number, or -1
    int SysColor = -1;  // COLOR_* of a system colour brush, or -1

    // Pens (OBJ_PEN, OBJ_EXTPEN) and brushes.
    DWORD Style = 0;  // pen style bits, or the brush's BS_* style
    LONG Width = 0;   // pens
    COLORREF Color = 0;
    LONG Hatch = 0;                   // HS_* of a hatched brush or pen brush
    UINT PenBrushStyle = BS_SOLID;    // OBJ_EXTPEN: the style of its brush
    std::vector<DWORD> StyleEntries;  // PS_USERSTYLE

    // Pattern brushes: a 1-bit pattern as bits (0 = text colour, 1 = background
    // colour), any other as colours; rows top to bottom.
    int PatternWidth = 0;
    int PatternHeight = 0;
    bool PatternMono = false;
    std::vector<COLORREF> PatternColors;
    std::vector<std::uint8_t> PatternBits;

    // Fonts.
    LOGFONTA Font{};

    // Palettes.
    std::vector<PALETTEENTRY> Palette;

    // Bitmaps selected into a memory DC (recorded for the log only).
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    int BitmapBitsPerPixel = 0;

    friend bool operator==(const TGdiObjectInfo& a, const TGdiObjectInfo& b);
};

// Pixels a call carries: a packed DIB (header, colour table, rows) and, for
// blits from a DC, where the source rectangle lies in it. SrcX/SrcY are in the
// DIB's pixels (rows from the top), SrcWidth/SrcHeight the source device
// pixels the call reads (negative: mirrored).
struct TGdiBits {
    std::vector<std::uint8_t> Info;  // BITMAPINFOHEADER + colour table
    std::vector<std::uint8_t> Data;  // the rows
    LONG SrcX = 0;
    LONG SrcY = 0;
    LONG SrcWidth = 0;
    LONG SrcHeight = 0;
    COLORREF SrcBkColor = 0xFFFFFF;  // the source DC's background colour
    bool MonoDdb = false;            // a 1-bit device bitmap: 0 bits take the text colour, 1 bits the background

    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;  // positive
    [[nodiscard]] int BitsPerPixel() const;
};

// The state a drawing call draws with.
struct TGdiState {
    std::shared_ptr<const TGdiObjectInfo> Pen;    // DC_PEN shows the DC pen colour
    std::shared_ptr<const TGdiObjectInfo> Brush;  // DC_BRUSH shows the DC brush colour
    std::shared_ptr<const TGdiObjectInfo> Font;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    UINT TextAlign = 0;
    POINT Position;          // the current position
    bool Clipped = false;    // a clip region is selected
    std::vector<RECT> Clip;  // that region, device coordinates

    friend bool operator==(const TGdiState& a, const TGdiState& b);
};

// ===== 3. The record of one call ===========================================

struct TGdiCall {
    TGdiOp Op = TGdiOp::Note;
    std::vector<LONG> Args;     // see TGdiOp
    std::vector<POINT> Points;  // point lists
    std::vector<LONG> Counts;   // figure sizes of the Poly* calls
    std::string Text;           // 8-bit text (Windows-1252), or a note
    std::u16string WideText;
    std::vector<INT> Dx;       // ExtTextOut advances (empty: none given)
    std::vector<RECT> Region;  // region arguments, as rectangles
    std::shared_ptr<const TGdiObjectInfo> Object;
    std::shared_ptr<const TGdiBits> Bits;
    std::shared_ptr<const TEnhMetaPicture> Picture;
    std::shared_ptr<const TGdiState> State;  // drawing calls, when the recorder asked for it

    // The argument at `index`, 0 when there is none.
    [[nodiscard]] LONG Arg(std::size_t index) const noexcept { return index < Args.size() ? Args[index] : 0; }
    [[nodiscard]] RECT ArgRect(std::size_t first) const noexcept
    {
        return RECT{Arg(first), Arg(first + 1), Arg(first + 2), Arg(first + 3)};
    }
};

// ===== 4. Recorders and the recording ======================================

// Receives the calls made on a DC. Used from the GUI thread only.
class TGdiRecorder {
public:
    TGdiRecorder() = default;
    TGdiRecorder(const TGdiRecorder&) = delete;
    TGdiRecorder& operator=(const TGdiRecorder&) = delete;
    virtual ~TGdiRecorder() = default;
    // Whether drawing calls should carry a state snapshot.
    [[nodiscard]] virtual bool WantsState() const { return false; }
    virtual void Record(TGdiCall&& call) = 0;
};

// A recorder that keeps the calls in order.
class TGdiRecording final : public TGdiRecorder {
public:
    explicit TGdiRecording(bool captureState = true) : captureState_(captureState) {}
    [[nodiscard]] bool WantsState() const override { return captureState_; }
    void Record(TGdiCall&& call) override { Calls.push_back(std::move(call)); }

    // Adds a note (TGdiOp::Note) between the calls.
    void Note(std::string text);
    // The calls of one operation, in order.
    [[nodiscard]] std::vector<const TGdiCall*> Find(TGdiOp op) const;
    void Clear() { Calls.clear(); }

    std::vector<TGdiCall> Calls;

private:
    bool captureState_;
};

// ===== 5. Recording device contexts =========================================

// A DC that records and never rasterises: it answers GetDeviceCaps and
// GetClipBox as a `width` x `height` screen of `pixelsPerInch` would, keeps
// its state like any DC and owns its recording (state snapshots on). Delete
// it with DeleteDC. nullptr for a size that is not positive.
[[nodiscard]] HDC CreateRecordingDC(int width, int height, int pixelsPerInch = 96);
// The recording of a recording DC, nullptr for any other DC.
[[nodiscard]] TGdiRecording* GetDCRecording(HDC dc);

// Makes any DC report its calls to `recorder` as well as drawing them; the
// recorder must outlive the attachment. A recording DC or metafile DC cannot
// take another recorder. False for an invalid DC or one already recording.
bool StartRecording(HDC dc, TGdiRecorder* recorder);
bool StopRecording(HDC dc);

// ===== 6. Playing calls back, and the text dump ============================

// Plays recorded calls on a DC as they were made (the DC's own mapping and
// clip apply, as for direct drawing). Objects the calls select are made from
// their descriptions and deleted afterwards; the DC's state is restored.
// False for an invalid DC.
bool PlayGdiCalls(HDC dc, const std::vector<TGdiCall>& calls);

struct TGdiDumpOptions {
    bool StateCalls = true;  // include calls that draw nothing
    bool State = false;      // append each drawing call's state snapshot
};
// One line per call: "Rectangle(10, 10, 50, 40)", "SetBkMode(TRANSPARENT)",
// "TextOutA(5, 5, \"Hi\")", "SelectObject(pen PS_SOLID 1 0x0000FF)"; colours
// are COLORREF values (0x00BBGGRR) in hex. With State, a drawing call is
// followed by " | pen ... brush ... font ... text 0x.. bk OPAQUE 0x.. rop
// R2_COPYPEN align 0 clip none".
[[nodiscard]] std::string DumpGdiCall(const TGdiCall& call, bool withState = false);
[[nodiscard]] std::string DumpGdiCalls(const std::vector<TGdiCall>& calls, TGdiDumpOptions options = {});
