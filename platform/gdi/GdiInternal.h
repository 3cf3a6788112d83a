// The drawing core's objects and device-context internals (internal: only the
// core's own .cpp files include this, and it makes no compatibility promise).
//
// A DC is a target surface, an origin on it, a visible region and a state.
// The target is the selected bitmap for a memory DC or an outside buffer for
// a surface (window) DC. Device coordinates are the DC's own; adding `Origin`
// gives surface pixels. The state is a value: SaveDC pushes a copy,
// RestoreDC pops it, and a selected clip can only narrow the visible region.
//
// Every drawing call starts with the same prologue (TDrawScope): find the
// target, compute the effective clip in surface pixels, bail out when nothing
// is visible; the rasteriser's loops then need no bounds checks.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Recording.h"
#include "platform/gdi/RegionSet.h"
#include "platform/gdi/Surface.h"

// ===== Objects =============================================================

struct TGdiBrush final : TGdiObject {
    TGdiBrush() : TGdiObject(OBJ_BRUSH) {}
    int GetObjectData(int size, void* buffer) const override;

    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    int Hatch = 0;
    // BS_PATTERN and BS_DIBPATTERN: a copy of the bitmap, as colours or, for
    // a 1-bit device bitmap, as bits (0 = text colour, 1 = background colour).
    int PatternWidth = 0;
    int PatternHeight = 0;
    bool PatternMono = false;
    std::vector<COLORREF> PatternColors;
    std::vector<std::uint8_t> PatternBits;
    std::uintptr_t PatternHandle = 0;  // for GetObject
};

struct TGdiPen final : TGdiObject {
    explicit TGdiPen(DWORD type = OBJ_PEN) : TGdiObject(type) {}
    int GetObjectData(int size, void* buffer) const override;

    DWORD Style = PS_SOLID;  // type | style | end cap | join
    int Width = 0;           // logical units; 0 or 1 is cosmetic
    COLORREF Color = 0;
    bool Extended = false;  // made by ExtCreatePen (GetObject gives EXTLOGPEN)
    LOGBRUSH Brush;
    std::vector<DWORD> UserStyle;
    // A geometric pen's hatch or pattern brush: strokes are filled with it.
    std::unique_ptr<TGdiBrush> Fill;
};

struct TGdiPalette final : TGdiObject {
    TGdiPalette() : TGdiObject(OBJ_PAL) {}
    int GetObjectData(int size, void* buffer) const override;
    std::vector<PALETTEENTRY> Entries;
};

// Pixel memory of a bitmap: zeroed by calloc, which takes fresh pages as they
// come (already zero) instead of writing a large bitmap over once more.
struct TFreeBits {
    void operator()(std::uint8_t* bits) const noexcept;
};
using TBitsStorage = std::unique_ptr<std::uint8_t[], TFreeBits>;
// `bytes` of zeroed pixel memory; empty when there is not that much.
[[nodiscard]] TBitsStorage ZeroedBits(std::size_t bytes);

struct TGdiBitmap final : TGdiObject {
    TGdiBitmap() : TGdiObject(OBJ_BITMAP) {}
    int GetObjectData(int size, void* buffer) const override;

    int Width = 0;
    int Height = 0;
    int Bpp = 32;
    std::ptrdiff_t Stride = 0;  // bytes per row, 4-byte aligned
    bool TopDown = true;        // memory order of the rows
    bool Dib = false;           // made by CreateDIBSection
    std::vector<RGBQUAD> Colors;
    TBitsStorage Storage;
    std::uint8_t* Bits = nullptr;
    TGdiDC* SelectedInto = nullptr;

    // Row y counted from the top.
    [[nodiscard]] std::uint8_t* Row(int y) const noexcept { return Bits + (TopDown ? y : Height - 1 - y) * Stride; }
    [[nodiscard]] gdi::TTarget Target() const noexcept;
};

struct TGdiRegion final : TGdiObject {
    TGdiRegion() : TGdiObject(OBJ_REGION) {}
    int GetObjectData(int size, void* buffer) const override;
    gdi::TRegionSet Set;
};

// ===== Paths ===============================================================

namespace gdi {

struct TFigure {
    std::vector<TPointD> points;
    bool closed = false;
};

struct TPath {
    bool open = false;   // between BeginPath and EndPath
    bool ready = false;  // ended, waiting to be used
    std::vector<TFigure> figures;
    bool figureOpen = false;  // the last figure takes further points
    bool widened = false;     // outlines from WidenPath: always filled WINDING

    void Clear()
    {
        open = ready = figureOpen = widened = false;
        figures.clear();
    }
};

}  // namespace gdi

// ===== Device contexts =====================================================

// A DC state's hold on its font: fonts belong to the text engine, which keeps
// a font alive while any DC (or saved state) has it pinned.
class TFontRef {
public:
    TFontRef() = default;
    explicit TFontRef(HFONT font) : font_(font) { Pin(); }
    TFontRef(const TFontRef& other) : font_(other.font_) { Pin(); }
    TFontRef(TFontRef&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
    TFontRef& operator=(TFontRef other) noexcept
    {
        HFONT t = font_;
        font_ = other.font_;
        other.font_ = t;
        return *this;
    }
    ~TFontRef()
    {
        if (font_ != nullptr)
            UnpinFont(font_);
    }
    [[nodiscard]] HFONT Get() const noexcept { return font_; }

private:
    void Pin()
    {
        if (font_ != nullptr)
            PinFont(font_);
    }
    HFONT font_ = nullptr;
};

struct TDcState {
    TGdiRef Pen;
    TGdiRef Brush;
    TFontRef Font;
    TGdiRef Bitmap;
    TGdiRef Palette;
    COLORREF TextColor = 0x000000;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    int StretchMode = BLACKONWHITE;
    UINT TextAlign = TA_LEFT | TA_TOP;
    int CharExtra = 0;
    int ArcDirection = AD_COUNTERCLOCKWISE;
    POINT BrushOrg;
    COLORREF DcBrushColor = 0xFFFFFF;
    COLORREF DcPenColor = 0x000000;
    float MiterLimit = 10.0F;
    int MapMode = MM_TEXT;
    POINT WindowOrg;
    POINT ViewportOrg;
    SIZE WindowExt{1, 1};
    SIZE ViewportExt{1, 1};
    POINT Position;                       // current position, logical
    std::int64_t StylePosition = 0;       // dash phase carried between LineTo calls
    std::optional<gdi::TRegionSet> Clip;  // device coordinates
};

// What a DC of a special kind keeps besides its state: a recording DC's
// recording, a metafile DC's frame, a printer DC's job. Destroyed with the DC.
struct TDcExtra {
    TDcExtra() = default;
    TDcExtra(const TDcExtra&) = delete;
    TDcExtra& operator=(const TDcExtra&) = delete;
    virtual ~TDcExtra() = default;
};

struct TGdiDC final : TGdiObject {
    explicit TGdiDC(DWORD type) : TGdiObject(type) {}
    ~TGdiDC() override;

    bool HasSurface = false;  // an outside buffer instead of a bitmap
    TSurfaceView Surface;
    POINT Origin;                            // device (0, 0) on the surface
    std::optional<gdi::TRegionSet> Visible;  // device coordinates; none = all
    // The device area of a DC without pixels (a recording, metafile or
    // printer DC between pages), device coordinates.
    std::optional<RECT> Extent;
    // While a metafile plays on the DC: the clip it started with, which the
    // metafile's own clipping can only narrow (device coordinates).
    std::optional<gdi::TRegionSet> MetaClip;
    TDcState S;
    std::vector<TDcState> Saved;
    std::vector<std::optional<gdi::TRegionSet>> ClipStack;
    gdi::TPath Path;
    std::vector<gdi::TPath> SavedPaths;  // beside Saved: SaveDC keeps the path too
    int Technology = DT_RASDISPLAY;
    int LogPixels = 96;  // horizontal
    int LogPixelsY = 96;
    // Printers: the whole sheet and where the printable area starts on it, in
    // device pixels (zero: the device area is the sheet).
    SIZE PhysicalSize;
    POINT PhysicalOffset;
    // Calls are reported here first (Recording.h); nullptr for most DCs.
    TGdiRecorder* Recorder = nullptr;
    std::unique_ptr<TDcExtra> Extra;

    // The visible part in surface pixels, cached until the clip, the visible
    // region or the target changes.
    bool ClipValid = false;
    gdi::TRegionSet Effective;
    void InvalidateClip() noexcept { ClipValid = false; }
};

namespace gdi {

// The DC behind a handle (memory, surface, printer, recording or metafile
// DC), or nullptr.
[[nodiscard]] TGdiDC* DcOf(HDC dc);
[[nodiscard]] TGdiBitmap* BitmapOf(HGDIOBJ bitmap);
[[nodiscard]] TGdiRegion* RegionOf(HGDIOBJ region);

// A new DC of the given type (OBJ_DC, OBJ_MEMDC with the stock monochrome
// bitmap, OBJ_ENHMETADC) with the default state and objects selected.
[[nodiscard]] TGdiDC* NewDeviceContext(DWORD type);

// The target of a DC; false when there is none.
[[nodiscard]] bool DcTarget(const TGdiDC& dc, TTarget& target);
[[nodiscard]] RECT DcBounds(const TGdiDC& dc);  // device coordinates
[[nodiscard]] const TRegionSet& EffectiveClip(TGdiDC& dc);

// The drawing prologue. Ok() is false when there is no target or nothing of
// the DC is visible. Coordinates handed to the rasteriser are surface pixels:
// Device(...) maps logical coordinates there.
class TDrawScope {
public:
    explicit TDrawScope(TGdiDC& dc);
    [[nodiscard]] bool Ok() const noexcept { return ok_; }
    TGdiDC& dc;
    TTarget target;
    TClip clip;

private:
    bool ok_ = false;
};

// Logical to device (DC coordinates), exact for MM_TEXT; rounds to nearest
// under MM_ANISOTROPIC.
[[nodiscard]] POINT ToDevice(const TDcState& s, POINT p);
[[nodiscard]] TPointD ToDeviceD(const TDcState& s, double x, double y);
[[nodiscard]] POINT ToLogical(const TDcState& s, POINT p);
// Logical to surface pixels.
[[nodiscard]] inline POINT ToSurface(const TGdiDC& dc, POINT p)
{
    const POINT d = ToDevice(dc.S, p);
    const auto add = [](LONG a, LONG b) {
        const std::int64_t sum = static_cast<std::int64_t>(a) + b;
        return static_cast<LONG>(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
    };
    return POINT{add(d.x, dc.Origin.x), add(d.y, dc.Origin.y)};
}
// A logical length along x in device pixels (for pen widths).
[[nodiscard]] double ScaleX(const TDcState& s, double length);
[[nodiscard]] bool IsIdentityScale(const TDcState& s);

// Brushes and pens as the rasteriser needs them.
struct TBrushUse {
    TPattern pattern;
    TPainter painter;
};
// Fills `use` for painting with the brush (nullptr: the selected brush) under
// the raster operation; false for a null brush.
[[nodiscard]] bool PrepareBrush(TGdiDC& dc, const TTarget& target, TGdiBrush* brush, int rop2, TBrushUse& use);
// Brush handles may be system colour indexes + 1; this resolves both.
[[nodiscard]] TGdiBrush* ResolveBrush(HBRUSH brush);
[[nodiscard]] TGdiBrush* SysColorBrush(int index);

struct TPenUse {
    bool null = true;
    bool cosmetic = true;  // one-pixel line rules
    bool insideFrame = false;
    COLORREF color = 0;
    double width = 1;  // device pixels, for geometric pens
    DWORD endCap = PS_ENDCAP_ROUND;
    DWORD join = PS_JOIN_ROUND;
    TLineStyle style;            // cosmetic dash pattern
    std::vector<double> dashes;  // geometric dash lengths in pixels
    TGdiBrush* fill = nullptr;   // a geometric pen's hatch or pattern brush
};
[[nodiscard]] TPenUse PreparePen(const TGdiDC& dc);

// Whether a ternary raster operation reads the source: its truth table (bits
// 16..23) differs between source 0 and source 1 somewhere.
[[nodiscard]] inline bool RopUsesSource(DWORD rop) noexcept
{
    const unsigned code = (rop >> 16) & 0xFF;
    return (((code >> 2) ^ code) & 0x33) != 0;
}

// The resolved colour of a COLORREF for drawing (only the low 24 bits).
[[nodiscard]] inline COLORREF Resolve(COLORREF c) noexcept
{
    return c & 0x00FFFFFF;
}

// The fixed 256-colour system palette.
[[nodiscard]] const std::vector<PALETTEENTRY>& SystemPalette();

// Paths: true when the call was recorded into an open path.
[[nodiscard]] bool PathAddPolyline(TGdiDC& dc, const std::vector<TPointD>& devicePoints, bool startFigure, bool close);

// Path figures (device coordinates) drawn, filled, turned into a region
// (device coordinates) or replaced by the outline of their stroke.
void StrokeFigures(TGdiDC& dc, const std::vector<TFigure>& figures);
void FillFigures(TGdiDC& dc, const std::vector<TFigure>& figures, int fillMode);
[[nodiscard]] TRegionSet FiguresToSet(const std::vector<TFigure>& figures, int fillMode);
void WidenFigures(const TGdiDC& dc, std::vector<TFigure>& figures);

// The region held by a DC's surface bounds and visible region, in device
// coordinates (what "no clip" means).
[[nodiscard]] TRegionSet DeviceArea(const TGdiDC& dc);

// A blit source: the DC's pixels and its background colour for mono
// conversion.
struct TBlitSource {
    TTarget target;
    POINT origin;
    COLORREF bkColor = 0xFFFFFF;
};

}  // namespace gdi
