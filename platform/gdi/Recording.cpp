// The recording canvas: the records of calls, the hook's side of recording
// (descriptions of objects, state snapshots), recording DCs and attaching a
// recorder to any DC. The text dump is in RecordingDump.cpp, playing calls
// back in GdiPlayer.cpp, the source captures of blits next to the blits.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/RecordHook.h"

using namespace gdi;

// ===== Operations ==========================================================

namespace {

// The name of each operation sits at the index of its TGdiOp value, and the array's size follows
// TGdiOp::Note. A new operation therefore needs its name at the same position as in the enum, or
// every later name shifts onto the wrong operation.
constexpr std::array<const char*, static_cast<std::size_t>(TGdiOp::Note) + 1> kOpNames{
    "SelectObject",
    "SelectPalette",
    "RealizePalette",
    "SaveDC",
    "RestoreDC",
    "SetBkColor",
    "SetBkMode",
    "SetTextColor",
    "SetTextAlign",
    "SetTextCharacterExtra",
    "SetROP2",
    "SetPolyFillMode",
    "SetStretchBltMode",
    "SetArcDirection",
    "SetBrushOrgEx",
    "SetDCBrushColor",
    "SetDCPenColor",
    "SetMiterLimit",
    "SetMapMode",
    "SetWindowOrgEx",
    "OffsetWindowOrgEx",
    "SetViewportOrgEx",
    "OffsetViewportOrgEx",
    "SetWindowExtEx",
    "SetViewportExtEx",
    "MoveToEx",
    "SelectClipRgn",
    "ExtSelectClipRgn",
    "IntersectClipRect",
    "ExcludeClipRect",
    "OffsetClipRgn",
    "SaveClipRgn",
    "RestoreClipRgn",
    "BeginPath",
    "EndPath",
    "AbortPath",
    "CloseFigure",
    "FillPath",
    "StrokePath",
    "StrokeAndFillPath",
    "SelectClipPath",
    "WidenPath",
    "FlattenPath",
    "LineTo",
    "Polyline",
    "PolylineTo",
    "PolyPolyline",
    "PolyBezier",
    "PolyBezierTo",
    "Arc",
    "ArcTo",
    "Rectangle",
    "RoundRect",
    "Ellipse",
    "Pie",
    "Chord",
    "Polygon",
    "PolyPolygon",
    "FillRect",
    "FrameRect",
    "InvertRect",
    "DrawFocusRect",
    "DrawFrameControl",
    "FillRgn",
    "FrameRgn",
    "PaintRgn",
    "InvertRgn",
    "SetPixel",
    "SetPixelV",
    "PatBlt",
    "BitBlt",
    "StretchBlt",
    "AlphaBlend",
    "TransparentBlt",
    "StretchDIBits",
    "SetDIBitsToDevice",
    "TextOutA",
    "TextOutW",
    "ExtTextOutA",
    "ExtTextOutW",
    "DrawTextA",
    "DrawTextW",
    "PlayEnhMetaFile",
    "Note",
};

}  // namespace

// The enum value is used directly as the index. A value past the table, such as a number cast from
// stored data, gives "?" instead of reading beyond the array.
const char* GdiOpName(TGdiOp op)
{
    const auto index = static_cast<std::size_t>(op);
    return index < kOpNames.size() ? kOpNames[index] : "?";
}

// The three path-drawing operations sit outside the contiguous block, so they are listed one by
// one. Everything else relies on enum order: LineTo through PlayEnhMetaFile covers lines, shapes,
// fills, pixels, blits, text and metafiles. So SetPixel is true, while MoveToEx and Note, which
// lie outside that block, are false.
bool IsDrawingOp(TGdiOp op)
{
    switch (op) {
    case TGdiOp::FillPath:
    case TGdiOp::StrokePath:
    case TGdiOp::StrokeAndFillPath: return true;
    default: return op >= TGdiOp::LineTo && op <= TGdiOp::PlayEnhMetaFile;
    }
}

// ===== Descriptions and snapshots ==========================================

bool operator==(const TGdiObjectInfo& a, const TGdiObjectInfo& b)
{
    // Every field takes part. The font is compared byte for byte with memcmp, so two fonts with
    // the same face name still differ if the bytes after the name's terminator differ.
    return a.Type == b.Type && a.Stock == b.Stock && a.SysColor == b.SysColor && a.Style == b.Style &&
           a.Width == b.Width && a.Color == b.Color && a.Hatch == b.Hatch && a.PenBrushStyle == b.PenBrushStyle &&
           a.StyleEntries == b.StyleEntries && a.PatternWidth == b.PatternWidth && a.PatternHeight == b.PatternHeight &&
           a.PatternMono == b.PatternMono && a.PatternColors == b.PatternColors && a.PatternBits == b.PatternBits &&
           std::memcmp(&a.Font, &b.Font, sizeof a.Font) == 0 && a.Palette == b.Palette &&
           a.BitmapWidth == b.BitmapWidth && a.BitmapHeight == b.BitmapHeight &&
           a.BitmapBitsPerPixel == b.BitmapBitsPerPixel;
}

namespace {

// Descriptions are compared by content, not by pointer, because each snapshot builds its own
// shared objects. Two nulls are equal; a null and a description never are.
bool SameObject(const std::shared_ptr<const TGdiObjectInfo>& a, const std::shared_ptr<const TGdiObjectInfo>& b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return *a == *b;
}

}  // namespace

// Pen, brush and font go through SameObject, so two snapshots taken at different times compare
// equal when the objects were made of the same things. The clip is compared as the rectangle lists
// it was captured as.
bool operator==(const TGdiState& a, const TGdiState& b)
{
    return SameObject(a.Pen, b.Pen) && SameObject(a.Brush, b.Brush) && SameObject(a.Font, b.Font) &&
           a.TextColor == b.TextColor && a.BkColor == b.BkColor && a.BkMode == b.BkMode && a.Rop2 == b.Rop2 &&
           a.PolyFillMode == b.PolyFillMode && a.TextAlign == b.TextAlign && a.Position == b.Position &&
           a.Clipped == b.Clipped && a.Clip == b.Clip;
}

// The header is copied out of the byte vector rather than cast, since the vector gives no
// alignment for the struct. An Info shorter than a header gives 0, as do the two accessors below.
int TGdiBits::Width() const
{
    BITMAPINFOHEADER h;
    if (Info.size() < sizeof h)
        return 0;
    std::memcpy(&h, Info.data(), sizeof h);
    return h.biWidth;
}

int TGdiBits::Height() const
{
    BITMAPINFOHEADER h;
    if (Info.size() < sizeof h)
        return 0;
    std::memcpy(&h, Info.data(), sizeof h);
    // A negative biHeight marks rows stored top-down; only the size is returned, so -20 and 20
    // both give 20.
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

int TGdiBits::BitsPerPixel() const
{
    BITMAPINFOHEADER h;
    if (Info.size() < sizeof h)
        return 0;
    std::memcpy(&h, Info.data(), sizeof h);
    return h.biBitCount;
}

namespace gdi {

// The type and stock number are copied for every kind, then the fields of that kind. Any type not
// listed returns nullptr rather than a description with only those two fields filled.
std::shared_ptr<const TGdiObjectInfo> DescribeObject(const TGdiObject* object)
{
    if (object == nullptr)
        return nullptr;
    auto info = std::make_shared<TGdiObjectInfo>();
    info->Type = object->Type;
    info->Stock = object->StockNumber;
    switch (object->Type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
        const auto* pen = static_cast<const TGdiPen*>(object);
        info->Style = pen->Style;
        info->Width = pen->Width;
        info->Color = pen->Color;
        info->PenBrushStyle = pen->Brush.lbStyle;
        info->Hatch = static_cast<LONG>(pen->Brush.lbHatch);
        info->StyleEntries = pen->UserStyle;
        // The pen's Extended flag, not the stored type, decides between OBJ_PEN and OBJ_EXTPEN.
        // The dump uses this to decide whether to print the geometric, end-cap and join bits.
        if (!pen->Extended)
            info->Type = OBJ_PEN;
        break;
    }
    case OBJ_BRUSH: {
        const auto* brush = static_cast<const TGdiBrush*>(object);
        // A DIB pattern is described by its colours, as any colour pattern.
        info->Style = brush->Style == BS_DIBPATTERN ? BS_PATTERN : brush->Style;
        info->Color = brush->Color;
        info->Hatch = brush->Hatch;
        info->PatternWidth = brush->PatternWidth;
        info->PatternHeight = brush->PatternHeight;
        info->PatternMono = brush->PatternMono;
        info->PatternColors = brush->PatternColors;
        info->PatternBits = brush->PatternBits;
        break;
    }
    // The palette is described by a copy of its entries.
    case OBJ_PAL: info->Palette = static_cast<const TGdiPalette*>(object)->Entries; break;
    case OBJ_BITMAP: {
        const auto* bitmap = static_cast<const TGdiBitmap*>(object);
        info->BitmapWidth = bitmap->Width;
        info->BitmapHeight = bitmap->Height;
        info->BitmapBitsPerPixel = bitmap->Bpp;
        break;
    }
    default: return nullptr;
    }
    return info;
}

// The stock search runs over the stock numbers from OEM_FIXED_FONT to DEFAULT_GUI_FONT. It skips
// DEFAULT_PALETTE because that number lies in the range but is not a font. With no match, Stock
// stays -1.
std::shared_ptr<const TGdiObjectInfo> DescribeFont(HFONT font)
{
    if (!IsFontHandle(font))
        return nullptr;
    auto info = std::make_shared<TGdiObjectInfo>();
    info->Type = OBJ_FONT;
    info->Font = FontDescription(font);
    for (int i = OEM_FIXED_FONT; i <= DEFAULT_GUI_FONT; ++i)
        if (i != DEFAULT_PALETTE && GetStockFont(i) == font)
            info->Stock = i;
    return info;
}

// Handle values 1 to SYS_COLOR_COUNT are a system colour index plus one. For example, handle 6
// gives SysColor 5, along with the colour GetSysColor reports for it now. Any other value is
// looked up as a brush object; a lookup that yields null gives nullptr through DescribeObject.
std::shared_ptr<const TGdiObjectInfo> DescribeBrushHandle(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= static_cast<std::uintptr_t>(SYS_COLOR_COUNT)) {
        auto info = std::make_shared<TGdiObjectInfo>();
        info->Type = OBJ_BRUSH;
        info->Style = BS_SOLID;
        info->SysColor = static_cast<int>(value) - 1;
        info->Color = GetSysColor(info->SysColor);
        return info;
    }
    return DescribeObject(FindGdiObjectOf<TGdiBrush>(brush, OBJ_BRUSH));
}

// A fresh description is built for each snapshot, read from the DC's current state dc.S. This is
// why TGdiState equality goes by content.
std::shared_ptr<const TGdiState> CaptureState(const TGdiDC& dc)
{
    auto state = std::make_shared<TGdiState>();
    // The stock DC pen and brush draw in the DC's colours: show those.
    auto withColor = [](std::shared_ptr<const TGdiObjectInfo> info, int stock, COLORREF color) {
        if (info == nullptr || info->Stock != stock)
            return info;
        auto copy = std::make_shared<TGdiObjectInfo>(*info);
        copy->Color = color;
        return std::shared_ptr<const TGdiObjectInfo>(std::move(copy));
    };
    state->Pen = withColor(DescribeObject(dc.S.Pen.Get()), DC_PEN, dc.S.DcPenColor);
    state->Brush = withColor(DescribeObject(dc.S.Brush.Get()), DC_BRUSH, dc.S.DcBrushColor);
    state->Font = DescribeFont(dc.S.Font.Get());
    state->TextColor = dc.S.TextColor;
    state->BkColor = dc.S.BkColor;
    state->BkMode = dc.S.BkMode;
    state->Rop2 = dc.S.Rop2;
    state->PolyFillMode = dc.S.PolyFillMode;
    state->TextAlign = dc.S.TextAlign;
    state->Position = dc.S.Position;
    // Clipped tells "no clip selected" apart from a selected clip that holds no rectangles, since
    // both leave Clip empty.
    state->Clipped = dc.S.Clip.has_value();
    if (dc.S.Clip)
        state->Clip = dc.S.Clip->Rects();
    return state;
}

std::vector<RECT> RegionRects(const TRegionSet& set)
{
    return set.Rects();
}

// Rectangles with no area are dropped before the boxes are built, so (5,5,5,10), whose width is
// zero, and inverted rectangles add nothing.
TRegionSet RegionFromRects(const std::vector<RECT>& rects)
{
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top)
            boxes.push_back(pixman_box32_t{r.left, r.top, r.right, r.bottom});
    return TRegionSet::FromBoxes(boxes);
}

// ===== The hook ============================================================

TGdiCall TRecordScope::Call(TGdiOp op, std::initializer_list<LONG> args)
{
    // Only Op and Args are set. The caller fills Points, Text, Region, Object or Bits before
    // passing the call to Put.
    TGdiCall call;
    call.Op = op;
    call.Args.assign(args.begin(), args.end());
    return call;
}

// The snapshot is taken at the moment of Put. For a drawing call that moves the current position,
// such as LineTo, whether Put comes before or after the drawing decides which position is
// recorded. Inside the scope dc_.Recorder is null, but recorder_ still holds the recorder.
void TRecordScope::Put(TGdiCall&& call)
{
    if (recorder_ == nullptr)
        return;
    if (recorder_->WantsState() && IsDrawingOp(call.Op))
        call.State = CaptureState(dc_);
    recorder_->Record(std::move(call));
}

void TRecordScope::Put(TGdiOp op, std::initializer_list<LONG> args)
{
    // This is shorthand for calls whose whole record is the operation and its numeric arguments.
    Put(Call(op, args));
}

}  // namespace gdi

// ===== The recording =======================================================

void TGdiRecording::Note(std::string text)
{
    // A note is appended straight to Calls rather than through Record. It never carries a state
    // snapshot.
    TGdiCall call;
    call.Op = TGdiOp::Note;
    call.Text = std::move(text);
    Calls.push_back(std::move(call));
}

// The pointers point into Calls, so they go stale when Calls grows or Clear runs.
std::vector<const TGdiCall*> TGdiRecording::Find(TGdiOp op) const
{
    std::vector<const TGdiCall*> found;
    for (const TGdiCall& call : Calls)
        if (call.Op == op)
            found.push_back(&call);
    return found;
}

// ===== Recording device contexts ===========================================

namespace {

// The recording lives in the DC's Extra, so it lives as long as the DC. It is built with state
// snapshots on.
struct TRecordingExtra final : TDcExtra {
    TGdiRecording Recording{true};
};

}  // namespace

// The size and resolution must all be positive, or no DC is made.
HDC CreateRecordingDC(int width, int height, int pixelsPerInch)
{
    if (width <= 0 || height <= 0 || pixelsPerInch <= 0)
        return nullptr;
    // No pixels: nothing is rasterised, the extent answers for the device.
    TGdiDC* dc = NewDeviceContext(OBJ_DC);
    dc->Extent = RECT{0, 0, width, height};
    dc->LogPixels = dc->LogPixelsY = pixelsPerInch;
    auto extra = std::make_unique<TRecordingExtra>();
    // The address is taken before the unique_ptr moves into dc->Extra. Moving a unique_ptr leaves
    // the object where it is, so the pointer stays valid.
    dc->Recorder = &extra->Recording;
    dc->Extra = std::move(extra);
    dc->InvalidateClip();
    return dc;
}

TGdiRecording* GetDCRecording(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return nullptr;
    // Only a DC whose Extra is a TRecordingExtra has a recording. A DC with another kind of extra,
    // or none, gives nullptr.
    auto* extra = dynamic_cast<TRecordingExtra*>(dc->Extra.get());
    return extra != nullptr ? &extra->Recording : nullptr;
}

// A DC that already has a recorder is refused. This includes a recording DC, whose Recorder is set
// when it is created.
bool StartRecording(HDC handle, TGdiRecorder* recorder)
{
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr || recorder == nullptr || dc->Recorder != nullptr)
        return false;
    dc->Recorder = recorder;
    return true;
}

// A DC carrying any Extra keeps its recorder, so a recording DC cannot be stopped. A DC with no
// recorder gives false.
bool StopRecording(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr || dc->Recorder == nullptr || dc->Extra != nullptr)
        return false;
    dc->Recorder = nullptr;
    return true;
}
