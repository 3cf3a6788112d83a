// Device contexts: creation, the state stack, object selection, mapping,
// clipping, device capabilities and the surface access other parts of the
// platform use (Surface.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/RecordHook.h"

using gdi::TRegionSet;

// ===== Lookup and targets ==================================================

namespace gdi {

// Accepts screen, memory and metafile-recording DCs; any other object or an unknown handle yields
// null, which every public function below turns into its own failure value.
TGdiDC* DcOf(HDC dc)
{
    TGdiObject* o = FindGdiObject(dc);
    return o != nullptr && (o->Type == OBJ_DC || o->Type == OBJ_MEMDC || o->Type == OBJ_ENHMETADC)
               ? static_cast<TGdiDC*>(o)
               : nullptr;
}

TGdiBitmap* BitmapOf(HGDIOBJ bitmap)
{
    return FindGdiObjectOf<TGdiBitmap>(bitmap, OBJ_BITMAP);
}

TGdiRegion* RegionOf(HGDIOBJ region)
{
    return FindGdiObjectOf<TGdiRegion>(region, OBJ_REGION);
}

// Fills target with the pixels drawing writes to: the attached surface when there is one (with no
// colour table), otherwise the selected bitmap. Returns false when there is no usable pixel
// buffer.
bool DcTarget(const TGdiDC& dc, TTarget& target)
{
    if (dc.HasSurface) {
        if (dc.Surface.bits == nullptr || dc.Surface.width <= 0 || dc.Surface.height <= 0)
            return false;
        target.row0 = dc.Surface.bits;
        target.pitch = dc.Surface.stride;
        target.width = dc.Surface.width;
        target.height = dc.Surface.height;
        target.bpp = dc.Surface.bitsPerPixel;
        target.colors = nullptr;
        target.colorCount = 0;
        return true;
    }
    const TGdiBitmap* bm = dc.S.Bitmap.As<TGdiBitmap>();
    if (bm == nullptr || bm->Bits == nullptr)
        return false;
    target = bm->Target();
    return true;
}

// Bounds are in coordinates before the origin shift: a 100×50 target with origin (10, 20) gives
// {-10, -20, 90, 30}. A DC without pixels uses its Extent, or an empty rectangle when it has none.
RECT DcBounds(const TGdiDC& dc)
{
    TTarget t;
    if (!DcTarget(dc, t))
        return dc.Extent.value_or(RECT{});
    return RECT{-dc.Origin.x, -dc.Origin.y, t.width - dc.Origin.x, t.height - dc.Origin.y};
}

// Everything drawing may touch apart from the DC's own clip region: the bounds, cut down by the
// visible region and the metafile clip when those are set.
TRegionSet DeviceArea(const TGdiDC& dc)
{
    TRegionSet area(DcBounds(dc));
    if (dc.Visible)
        area.Intersect(*dc.Visible);
    if (dc.MetaClip)
        area.Intersect(*dc.MetaClip);
    return area;
}

// The result is cached in Effective until InvalidateClip clears ClipValid, so every change to the
// clip, the visible region, the origin or the selected bitmap has to call InvalidateClip. It is
// shifted by Origin into surface pixel coordinates, while S.Clip stays unshifted.
const TRegionSet& EffectiveClip(TGdiDC& dc)
{
    if (!dc.ClipValid) {
        TRegionSet r = DeviceArea(dc);
        if (dc.S.Clip)
            r.Intersect(*dc.S.Clip);
        r.Translate(dc.Origin.x, dc.Origin.y);
        dc.Effective = std::move(r);
        dc.ClipValid = true;
    }
    return dc.Effective;
}

// The scope is usable only when there are pixels to write and the clip is not empty, so drawing
// code can skip all work otherwise.
TDrawScope::TDrawScope(TGdiDC& d) : dc(d), clip(EffectiveClip(d).Raw())
{
    ok_ = DcTarget(d, target) && !clip.Empty();
}

// ===== Mapping =============================================================

namespace {

// num / den rounded to nearest, halves away from zero.
std::int64_t RoundDiv(std::int64_t num, std::int64_t den)
{
    // Moving the sign onto the numerator lets the formula below assume a positive divisor.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Doubling both sides rounds halves away from zero: 7 / 2 gives (14 + 2) / 4 = 4, -7 / 2 gives
    // -4, and 5 / 3 gives (10 + 3) / 6 = 2.
    return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
}

// Saturates instead of wrapping, so a mapped value beyond 32 bits becomes INT32_MIN or INT32_MAX.
LONG Clamp32(std::int64_t v)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Equal extents give a 1:1 scale, so only the origins matter and no division is needed.
bool IsIdentityScale(const TDcState& s)
{
    return s.MapMode == MM_TEXT || (s.WindowExt == s.ViewportExt);
}

// Device = (logical - window origin) × viewport extent / window extent + viewport origin. With
// window extent 1000, viewport extent 100, viewport origin 10 and x = 255, the scaled value is
// 25.5, rounded to 26, plus 10 gives 36. The products are formed in 64 bits, so they cannot
// overflow before clamping.
POINT ToDevice(const TDcState& s, POINT p)
{
    if (IsIdentityScale(s))
        return POINT{Clamp32(static_cast<std::int64_t>(p.x) - s.WindowOrg.x + s.ViewportOrg.x),
                     Clamp32(static_cast<std::int64_t>(p.y) - s.WindowOrg.y + s.ViewportOrg.y)};
    return POINT{Clamp32(RoundDiv((static_cast<std::int64_t>(p.x) - s.WindowOrg.x) * s.ViewportExt.cx, s.WindowExt.cx) +
                         s.ViewportOrg.x),
                 Clamp32(RoundDiv((static_cast<std::int64_t>(p.y) - s.WindowOrg.y) * s.ViewportExt.cy, s.WindowExt.cy) +
                         s.ViewportOrg.y)};
}

// The same mapping in floating point, with no rounding or clamping; MoveToEx uses it for points
// added to a path.
TPointD ToDeviceD(const TDcState& s, double x, double y)
{
    if (IsIdentityScale(s))
        return TPointD{x - s.WindowOrg.x + s.ViewportOrg.x, y - s.WindowOrg.y + s.ViewportOrg.y};
    return TPointD{(x - s.WindowOrg.x) * s.ViewportExt.cx / s.WindowExt.cx + s.ViewportOrg.x,
                   (y - s.WindowOrg.y) * s.ViewportExt.cy / s.WindowExt.cy + s.ViewportOrg.y};
}

// The inverse of ToDevice with the extents swapped; because of rounding a round trip need not
// return the start: in the example above, 36 maps back to 260, not 255.
POINT ToLogical(const TDcState& s, POINT p)
{
    if (IsIdentityScale(s))
        return POINT{Clamp32(static_cast<std::int64_t>(p.x) - s.ViewportOrg.x + s.WindowOrg.x),
                     Clamp32(static_cast<std::int64_t>(p.y) - s.ViewportOrg.y + s.WindowOrg.y)};
    return POINT{
        Clamp32(RoundDiv((static_cast<std::int64_t>(p.x) - s.ViewportOrg.x) * s.WindowExt.cx, s.ViewportExt.cx) +
                s.WindowOrg.x),
        Clamp32(RoundDiv((static_cast<std::int64_t>(p.y) - s.ViewportOrg.y) * s.WindowExt.cy, s.ViewportExt.cy) +
                s.WindowOrg.y)};
}

// Scales a horizontal length; fabs keeps the result non-negative when the axis is flipped, while
// the identity case returns the length with its sign.
double ScaleX(const TDcState& s, double length)
{
    if (IsIdentityScale(s))
        return length;
    return std::fabs(length * s.ViewportExt.cx / s.WindowExt.cx);
}

}  // namespace gdi

using gdi::DcOf;

// ===== Creation and deletion ===============================================

namespace {

// One 1×1 one-bit bitmap (black and white table, a single 4-byte row), shared by every new memory
// DC, created on first use and never deleted. Its Stock flag keeps SelectedInto from being set on
// it, so any number of DCs can hold it at once.
TGdiBitmap* StockBitmap()
{
    static TGdiBitmap* bitmap = [] {
        auto* b = new TGdiBitmap();
        b->Stock = true;
        b->Width = 1;
        b->Height = 1;
        b->Bpp = 1;
        b->Stride = 4;
        b->Colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        b->Storage = ZeroedBits(4);
        b->Bits = b->Storage.get();
        return b;
    }();
    return bitmap;
}

// Sets the default pen, brush, font and palette; the bitmap slot is left as it is.
void InitState(TGdiDC& dc)
{
    dc.S.Pen = TGdiRef(static_cast<TGdiObject*>(GetStockObject(BLACK_PEN)));
    dc.S.Brush = TGdiRef(static_cast<TGdiObject*>(GetStockObject(WHITE_BRUSH)));
    dc.S.Font = TFontRef(GetStockFont(SYSTEM_FONT));
    dc.S.Palette = TGdiRef(static_cast<TGdiObject*>(GetStockObject(DEFAULT_PALETTE)));
}

// Maintains the SelectedInto back-pointer: the old bitmap loses it only if it points at this DC,
// and the new one gains it unless it is stock. The clip is invalidated because the bounds depend
// on the bitmap's size.
void SetSelectedBitmap(TGdiDC& dc, TGdiBitmap* bitmap)
{
    if (TGdiBitmap* old = dc.S.Bitmap.As<TGdiBitmap>(); old != nullptr && !old->Stock && old->SelectedInto == &dc)
        old->SelectedInto = nullptr;
    dc.S.Bitmap = TGdiRef(bitmap);
    if (bitmap != nullptr && !bitmap->Stock)
        bitmap->SelectedInto = &dc;
    dc.InvalidateClip();
}

}  // namespace

namespace gdi {

// A freshly initialised state that keeps the DC's current bitmap, so resetting the state never
// changes which bitmap is selected.
TDcState DefaultState(const TGdiDC& dc)
{
    TGdiDC fresh(OBJ_DC);
    InitState(fresh);
    TDcState state = fresh.S;
    state.Bitmap = dc.S.Bitmap;
    return state;
}

// Memory DCs start with the stock bitmap, so they have a pixel target from the start.
TGdiDC* NewDeviceContext(DWORD type)
{
    auto* dc = new TGdiDC(type);
    InitState(*dc);
    if (type == OBJ_MEMDC)
        SetSelectedBitmap(*dc, StockBitmap());
    return dc;
}

}  // namespace gdi

// Clears the back-pointer in the current and in every saved state, so a bitmap held by this DC can
// later be selected into another one; SelectObject refuses a bitmap whose SelectedInto names a
// different DC.
TGdiDC::~TGdiDC()
{
    if (TGdiBitmap* bm = S.Bitmap.As<TGdiBitmap>(); bm != nullptr && bm->SelectedInto == this)
        bm->SelectedInto = nullptr;
    for (TDcState& state : Saved)
        if (TGdiBitmap* bm = state.Bitmap.As<TGdiBitmap>(); bm != nullptr && bm->SelectedInto == this)
            bm->SelectedInto = nullptr;
}

HDC CreateCompatibleDC(HDC reference)
{
    // A null reference is allowed; a non-null handle that is not a DC fails.
    if (reference != nullptr && DcOf(reference) == nullptr)
        return nullptr;
    TGdiDC* dc = gdi::NewDeviceContext(OBJ_MEMDC);
    if (const TGdiDC* ref = DcOf(reference); ref != nullptr) {
        // Copying resolution and technology makes GetDeviceCaps on the new DC answer like the
        // reference.
        dc->LogPixels = ref->LogPixels;
        dc->LogPixelsY = ref->LogPixelsY;
        dc->Technology = ref->Technology;
    }
    return dc;
}

HDC CreateSurfaceDC(const TSurfaceView& surface, POINT origin, HRGN visible)
{
    if (surface.bitsPerPixel != 24 && surface.bitsPerPixel != 32)
        return nullptr;
    TGdiDC* dc = gdi::NewDeviceContext(OBJ_DC);
    // If the target is refused, for instance because of an invalid visible-region handle, the new
    // DC is deleted and null is returned.
    if (!SetSurfaceDCTarget(dc, surface, origin, visible)) {
        delete dc;
        return nullptr;
    }
    return dc;
}

bool SetSurfaceDCTarget(HDC handle, const TSurfaceView& surface, POINT origin, HRGN visible)
{
    TGdiDC* dc = DcOf(handle);
    // Only plain DCs can be pointed at a surface; memory and metafile DCs are refused.
    if (dc == nullptr || dc->Type != OBJ_DC)
        return false;
    if (surface.bitsPerPixel != 24 && surface.bitsPerPixel != 32)
        return false;
    dc->HasSurface = true;
    dc->Surface = surface;
    dc->Origin = origin;
    // A null region removes the visible restriction; a non-null handle that is not a region fails.
    if (visible != nullptr) {
        const TGdiRegion* r = gdi::RegionOf(visible);
        if (r == nullptr)
            return false;
        dc->Visible = r->Set;
    } else {
        dc->Visible.reset();
    }
    dc->InvalidateClip();
    return true;
}

// Only DC handles are deleted here; the destructor releases the bitmap back-pointers.
BOOL DeleteDC(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return FALSE;
    delete dc;
    return TRUE;
}

// ===== Selection ===========================================================

namespace {

void RecordSelection(gdi::TRecordScope& rec, std::shared_ptr<const TGdiObjectInfo> info)
{
    // Nothing is recorded when the object could not be described.
    if (info == nullptr)
        return;
    TGdiCall call = gdi::TRecordScope::Call(TGdiOp::SelectObject);
    call.Object = std::move(info);
    rec.Put(std::move(call));
}

// SelectObject of a region: SelectClipRgn, recorded as that.
HGDIOBJ SelectClipRegion(HDC handle, HRGN region)
{
    // The region's complexity is returned cast to a handle, or HGDI_ERROR when SelectClipRgn
    // fails.
    const int result = SelectClipRgn(handle, region);
    return result == RGN_ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(result));
}

}  // namespace

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    TGdiDC* dc = DcOf(handle);
    TGdiObject* o = FindGdiObject(object);
    // Fonts are not found by FindGdiObject but are recognised by IsFontHandle, so they are handled
    // before the generic lookup; the previous font is returned.
    if (dc != nullptr && o == nullptr && IsFontHandle(static_cast<HFONT>(object))) {
        gdi::TRecordScope rec(*dc);
        if (rec)
            RecordSelection(rec, gdi::DescribeFont(static_cast<HFONT>(object)));
        HFONT previous = dc->S.Font.Get();
        dc->S.Font = TFontRef(static_cast<HFONT>(object));
        return previous;
    }
    if (dc == nullptr || o == nullptr)
        return nullptr;
    if (o->Type == OBJ_REGION)
        return SelectClipRegion(handle, static_cast<HRGN>(object));
    gdi::TRecordScope rec(*dc);
    // Bitmap selections are recorded only for memory DCs, the only kind that accepts them below.
    if (rec && (o->Type != OBJ_BITMAP || dc->Type == OBJ_MEMDC))
        RecordSelection(rec, gdi::DescribeObject(o));
    auto swap = [o](TGdiRef& slot) -> HGDIOBJ {
        TGdiObject* previous = slot.Get();
        slot = TGdiRef(o);
        return previous;
    };
    switch (o->Type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return swap(dc->S.Pen);
    case OBJ_BRUSH: return swap(dc->S.Brush);
    case OBJ_PAL: return swap(dc->S.Palette);
    case OBJ_BITMAP: {
        auto* bm = static_cast<TGdiBitmap*>(o);
        if (dc->Type != OBJ_MEMDC)
            return nullptr;
        // A bitmap already selected into another DC is refused; selecting it again into the same
        // DC is allowed.
        if (bm->SelectedInto != nullptr && bm->SelectedInto != dc)
            return nullptr;
        TGdiObject* previous = dc->S.Bitmap.Get();
        SetSelectedBitmap(*dc, bm);
        return previous;
    }
    default: return nullptr;
    }
}

// Regions and unknown types give null.
HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
    const TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->S.Pen.Get();
    case OBJ_BRUSH: return dc->S.Brush.Get();
    case OBJ_FONT: return dc->S.Font.Get();
    case OBJ_PAL: return dc->S.Palette.Get();
    case OBJ_BITMAP: return dc->S.Bitmap.Get();
    default: return nullptr;
    }
}

// Only palette objects are accepted; forceBackground goes into the record and has no other effect
// here.
HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL forceBackground)
{
    TGdiDC* dc = DcOf(handle);
    TGdiObject* o = FindGdiObject(palette);
    if (dc == nullptr || o == nullptr || o->Type != OBJ_PAL)
        return nullptr;
    gdi::TRecordScope rec(*dc);
    if (rec) {
        TGdiCall call = gdi::TRecordScope::Call(TGdiOp::SelectPalette, {forceBackground});
        call.Object = gdi::DescribeObject(o);
        rec.Put(std::move(call));
    }
    TGdiObject* previous = dc->S.Palette.Get();
    dc->S.Palette = TGdiRef(o);
    return static_cast<HPALETTE>(previous);
}

// Recorded for playback; returns 0 because no palette entries are mapped.
UINT RealizePalette(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return GDI_ERROR;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::RealizePalette, {});
    return 0;
}

COLORREF GetNearestColor(HDC handle, COLORREF color)
{
    const TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return CLR_INVALID;
    gdi::TTarget t;
    if (!gdi::DcTarget(*dc, t))
        return color & 0xFFFFFF;
    // The colour is converted to the target's pixel format and back, so the result is what drawing
    // would actually store. Without a pixel target the colour comes back with only its high byte
    // cleared.
    return gdi::PixelToColor(t, gdi::ColorToPixel(t, color & 0xFFFFFF));
}

// ===== The state stack =====================================================

int SaveDC(HDC handle)
{
    // Pushes the state and the path on parallel stacks and returns the new depth, so the first
    // save returns 1.
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return 0;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::SaveDC, {});
    dc->Saved.push_back(dc->S);
    dc->SavedPaths.push_back(dc->Path);
    return static_cast<int>(dc->Saved.size());
}

BOOL RestoreDC(HDC handle, int saved)
{
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr || saved == 0)
        return FALSE;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::RestoreDC, {saved});
    const auto depth = static_cast<int>(dc->Saved.size());
    // A positive value is an absolute level, and a negative one counts back from the top: with
    // depth 3, -1 gives 3 and -3 gives 1. Level 0 is refused before recording, while an
    // out-of-range level is recorded first and then refused.
    const int index = saved > 0 ? saved : depth + 1 + saved;
    if (index < 1 || index > depth)
        return FALSE;
    TDcState restored = std::move(dc->Saved[static_cast<std::size_t>(index - 1)]);
    // Restoring a level also drops every level above it, and Saved and SavedPaths stay the same
    // length.
    dc->Saved.resize(static_cast<std::size_t>(index - 1));
    dc->Path = std::move(dc->SavedPaths[static_cast<std::size_t>(index - 1)]);
    dc->SavedPaths.resize(static_cast<std::size_t>(index - 1));
    TGdiBitmap* bitmap = restored.Bitmap.As<TGdiBitmap>();
    TGdiBitmap* current = dc->S.Bitmap.As<TGdiBitmap>();
    // The saved state may hold a different bitmap, so the back-pointers are moved before the state
    // is replaced.
    if (bitmap != current) {
        if (current != nullptr && !current->Stock && current->SelectedInto == dc)
            current->SelectedInto = nullptr;
        if (bitmap != nullptr && !bitmap->Stock)
            bitmap->SelectedInto = dc;
    }
    dc->S = std::move(restored);
    dc->InvalidateClip();
    return TRUE;
}

// ===== Simple state ========================================================

namespace {

// Runs apply on a valid DC and returns its result, or failure for an invalid handle, without
// recording anything; the getters below use it.
template <class T, class Apply>
T SetField(HDC handle, T failure, Apply&& apply)
{
    TGdiDC* dc = DcOf(handle);
    return dc != nullptr ? apply(*dc) : failure;
}

// A state change: recorded, then applied.
template <class T, class Apply>
T Change(HDC handle, T failure, TGdiOp op, std::initializer_list<LONG> args, Apply&& apply)
{
    // The call is recorded before apply runs, so a change that apply then rejects, such as a zero
    // extent, still appears in the record.
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr)
        return failure;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(op, args);
    return apply(*dc);
}

// Passes a DWORD's bits through unchanged as a record argument; values above 0x7FFFFFFF come out
// negative.
LONG AsArg(DWORD value)
{
    return static_cast<LONG>(value);
}

// Stores the new value and returns the old one, which is what the Set functions report.
template <class T>
T Exchange(T& field, T value)
{
    T old = field;
    field = value;
    return old;
}

}  // namespace

COLORREF SetBkColor(HDC h, COLORREF c)
{
    return Change(h, CLR_INVALID, TGdiOp::SetBkColor, {AsArg(c)},
                  [c](TGdiDC& dc) { return Exchange(dc.S.BkColor, c); });
}
COLORREF GetBkColor(HDC h)
{
    return SetField(h, CLR_INVALID, [](TGdiDC& dc) { return dc.S.BkColor; });
}
int SetBkMode(HDC h, int mode)
{
    // Invalid values are rejected before Change, so they are neither recorded nor applied, and 0
    // is returned.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Change(h, 0, TGdiOp::SetBkMode, {mode}, [mode](TGdiDC& dc) { return Exchange(dc.S.BkMode, mode); });
}
int GetBkMode(HDC h)
{
    return SetField(h, 0, [](TGdiDC& dc) { return dc.S.BkMode; });
}
COLORREF SetTextColor(HDC h, COLORREF c)
{
    return Change(h, CLR_INVALID, TGdiOp::SetTextColor, {AsArg(c)},
                  [c](TGdiDC& dc) { return Exchange(dc.S.TextColor, c); });
}
COLORREF GetTextColor(HDC h)
{
    return SetField(h, CLR_INVALID, [](TGdiDC& dc) { return dc.S.TextColor; });
}
UINT SetTextAlign(HDC h, UINT align)
{
    return Change(h, GDI_ERROR, TGdiOp::SetTextAlign, {AsArg(align)},
                  [align](TGdiDC& dc) { return Exchange(dc.S.TextAlign, align); });
}
UINT GetTextAlign(HDC h)
{
    return SetField(h, GDI_ERROR, [](TGdiDC& dc) { return dc.S.TextAlign; });
}
int SetTextCharacterExtra(HDC h, int extra)
{
    // 0x80000000 as an int is INT32_MIN, the value returned for an invalid handle.
    return Change(h, static_cast<int>(0x80000000), TGdiOp::SetTextCharacterExtra, {extra},
                  [extra](TGdiDC& dc) { return Exchange(dc.S.CharExtra, extra); });
}
int GetTextCharacterExtra(HDC h)
{
    return SetField(h, static_cast<int>(0x80000000), [](TGdiDC& dc) { return dc.S.CharExtra; });
}
int SetROP2(HDC h, int rop)
{
    if (rop < R2_BLACK || rop > R2_WHITE)
        return 0;
    return Change(h, 0, TGdiOp::SetROP2, {rop}, [rop](TGdiDC& dc) { return Exchange(dc.S.Rop2, rop); });
}
int GetROP2(HDC h)
{
    return SetField(h, 0, [](TGdiDC& dc) { return dc.S.Rop2; });
}
int SetPolyFillMode(HDC h, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Change(h, 0, TGdiOp::SetPolyFillMode, {mode},
                  [mode](TGdiDC& dc) { return Exchange(dc.S.PolyFillMode, mode); });
}
int GetPolyFillMode(HDC h)
{
    return SetField(h, 0, [](TGdiDC& dc) { return dc.S.PolyFillMode; });
}
int SetStretchBltMode(HDC h, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Change(h, 0, TGdiOp::SetStretchBltMode, {mode},
                  [mode](TGdiDC& dc) { return Exchange(dc.S.StretchMode, mode); });
}
int GetStretchBltMode(HDC h)
{
    return SetField(h, 0, [](TGdiDC& dc) { return dc.S.StretchMode; });
}
int SetArcDirection(HDC h, int direction)
{
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE)
        return 0;
    return Change(h, 0, TGdiOp::SetArcDirection, {direction},
                  [direction](TGdiDC& dc) { return Exchange(dc.S.ArcDirection, direction); });
}
int GetArcDirection(HDC h)
{
    return SetField(h, 0, [](TGdiDC& dc) { return dc.S.ArcDirection; });
}
BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* previous)
{
    return Change(h, FALSE, TGdiOp::SetBrushOrgEx, {x, y}, [&](TGdiDC& dc) {
        if (previous != nullptr)
            *previous = dc.S.BrushOrg;
        dc.S.BrushOrg = POINT{x, y};
        return TRUE;
    });
}
BOOL GetBrushOrgEx(HDC h, POINT* origin)
{
    return SetField(h, FALSE, [&](TGdiDC& dc) {
        if (origin == nullptr)
            return FALSE;
        *origin = dc.S.BrushOrg;
        return TRUE;
    });
}
COLORREF SetDCBrushColor(HDC h, COLORREF c)
{
    return Change(h, CLR_INVALID, TGdiOp::SetDCBrushColor, {AsArg(c)},
                  [c](TGdiDC& dc) { return Exchange(dc.S.DcBrushColor, c); });
}
COLORREF GetDCBrushColor(HDC h)
{
    return SetField(h, CLR_INVALID, [](TGdiDC& dc) { return dc.S.DcBrushColor; });
}
COLORREF SetDCPenColor(HDC h, COLORREF c)
{
    return Change(h, CLR_INVALID, TGdiOp::SetDCPenColor, {AsArg(c)},
                  [c](TGdiDC& dc) { return Exchange(dc.S.DcPenColor, c); });
}
COLORREF GetDCPenColor(HDC h)
{
    return SetField(h, CLR_INVALID, [](TGdiDC& dc) { return dc.S.DcPenColor; });
}
BOOL SetMiterLimit(HDC h, float limit, float* previous)
{
    // The negated test also rejects NaN, which compares false with everything.
    if (!(limit >= 1.0F))
        return FALSE;
    LONG bits = 0;
    // Record arguments are integers, so the float's bit pattern is passed instead of a rounded
    // value.
    std::memcpy(&bits, &limit, sizeof bits);
    return Change(h, FALSE, TGdiOp::SetMiterLimit, {bits}, [&](TGdiDC& dc) {
        if (previous != nullptr)
            *previous = dc.S.MiterLimit;
        dc.S.MiterLimit = limit;
        return TRUE;
    });
}
BOOL GetMiterLimit(HDC h, float* limit)
{
    return SetField(h, FALSE, [&](TGdiDC& dc) {
        if (limit == nullptr)
            return FALSE;
        *limit = dc.S.MiterLimit;
        return TRUE;
    });
}

// ===== Mapping =============================================================

int SetMapMode(HDC h, int mode)
{
    // Only these two modes are supported; any other is refused with 0.
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC)
        return 0;
    return Change(h, 0, TGdiOp::SetMapMode, {mode}, [mode](TGdiDC& dc) {
        const int old = Exchange(dc.S.MapMode, mode);
        // Switching to MM_TEXT resets both extents to 1×1, so a later switch back to
        // MM_ANISOTROPIC starts from an identity scale.
        if (mode == MM_TEXT) {
            dc.S.WindowExt = SIZE{1, 1};
            dc.S.ViewportExt = SIZE{1, 1};
        }
        return old;
    });
}
int GetMapMode(HDC h)
{
    return SetField(h, 0, [](TGdiDC& dc) { return dc.S.MapMode; });
}

namespace {

// Sets an origin, or moves it when offset is true; previous gets the value from before the call.
// For example, WindowOrg (5, 5) offset by (2, -1) becomes (7, 4).
BOOL SetPoint(HDC h, TGdiOp op, POINT TDcState::*field, int x, int y, POINT* previous, bool offset)
{
    return Change(h, FALSE, op, {x, y}, [&](TGdiDC& dc) {
        POINT& p = dc.S.*field;
        if (previous != nullptr)
            *previous = p;
        p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
        return TRUE;
    });
}

BOOL GetPoint(HDC h, POINT TDcState::*field, POINT* out)
{
    return SetField(h, FALSE, [&](TGdiDC& dc) {
        if (out == nullptr)
            return FALSE;
        *out = dc.S.*field;
        return TRUE;
    });
}

// previous is filled even when the new extent is ignored; a zero component fails and leaves the
// extent unchanged.
BOOL SetExtent(HDC h, TGdiOp op, SIZE TDcState::*field, int cx, int cy, SIZE* previous)
{
    return Change(h, FALSE, op, {cx, cy}, [&](TGdiDC& dc) {
        SIZE& s = dc.S.*field;
        if (previous != nullptr)
            *previous = s;
        // Fixed modes ignore extents, as the original platform does.
        if (dc.S.MapMode == MM_TEXT)
            return TRUE;
        if (cx == 0 || cy == 0)
            return FALSE;
        s = SIZE{cx, cy};
        return TRUE;
    });
}

BOOL GetExtent(HDC h, SIZE TDcState::*field, SIZE* out)
{
    return SetField(h, FALSE, [&](TGdiDC& dc) {
        if (out == nullptr)
            return FALSE;
        *out = dc.S.*field;
        return TRUE;
    });
}

}  // namespace

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* p)
{
    return SetPoint(h, TGdiOp::SetWindowOrgEx, &TDcState::WindowOrg, x, y, p, false);
}
BOOL GetWindowOrgEx(HDC h, POINT* p)
{
    return GetPoint(h, &TDcState::WindowOrg, p);
}
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, POINT* p)
{
    return SetPoint(h, TGdiOp::OffsetWindowOrgEx, &TDcState::WindowOrg, dx, dy, p, true);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* p)
{
    return SetPoint(h, TGdiOp::SetViewportOrgEx, &TDcState::ViewportOrg, x, y, p, false);
}
BOOL GetViewportOrgEx(HDC h, POINT* p)
{
    return GetPoint(h, &TDcState::ViewportOrg, p);
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* p)
{
    return SetPoint(h, TGdiOp::OffsetViewportOrgEx, &TDcState::ViewportOrg, dx, dy, p, true);
}
BOOL SetWindowExtEx(HDC h, int cx, int cy, SIZE* s)
{
    return SetExtent(h, TGdiOp::SetWindowExtEx, &TDcState::WindowExt, cx, cy, s);
}
BOOL GetWindowExtEx(HDC h, SIZE* s)
{
    return GetExtent(h, &TDcState::WindowExt, s);
}
BOOL SetViewportExtEx(HDC h, int cx, int cy, SIZE* s)
{
    return SetExtent(h, TGdiOp::SetViewportExtEx, &TDcState::ViewportExt, cx, cy, s);
}
BOOL GetViewportExtEx(HDC h, SIZE* s)
{
    return GetExtent(h, &TDcState::ViewportExt, s);
}

BOOL LPtoDP(HDC h, POINT* points, int count)
{
    const TGdiDC* dc = DcOf(h);
    // A null array is accepted for a count of 0; a negative count fails.
    if (dc == nullptr || (points == nullptr && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = gdi::ToDevice(dc->S, points[i]);
    return TRUE;
}

BOOL DPtoLP(HDC h, POINT* points, int count)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr || (points == nullptr && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = gdi::ToLogical(dc->S, points[i]);
    return TRUE;
}

BOOL MoveToEx(HDC h, int x, int y, POINT* previous)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::MoveToEx, {x, y});
    if (previous != nullptr)
        *previous = dc->S.Position;
    dc->S.Position = POINT{x, y};
    // The line-style position restarts, so a dashed pattern begins again at the new point.
    dc->S.StylePosition = 0;
    // With a path open, the point also starts a new figure, in unrounded device coordinates.
    if (dc->Path.open) {
        const gdi::TPointD d = gdi::ToDeviceD(dc->S, x, y);
        (void)PathMoveTo(h, d.x, d.y);
    }
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* position)
{
    return GetPoint(h, &TDcState::Position, position);
}

// ===== Clipping ============================================================

namespace {

int VisibleComplexity(TGdiDC& dc)
{
    return gdi::EffectiveClip(dc).Complexity();
}

// A logical rectangle as a device region.
TRegionSet DeviceRect(const TGdiDC& dc, int l, int t, int r, int b)
{
    // The corners are mapped separately and then reordered, so a flipped axis (a negative extent)
    // still gives a well-formed rectangle.
    const POINT a = gdi::ToDevice(dc.S, POINT{l, t});
    const POINT c = gdi::ToDevice(dc.S, POINT{r, b});
    return TRegionSet(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
}

// Combines in unshifted device coordinates. Without a clip region the starting point is the whole
// device area, so RGN_DIFF subtracts from the device and RGN_OR adds to it. An unknown mode
// returns RGN_ERROR and changes nothing.
int CombineClip(TGdiDC& dc, const TRegionSet& region, int mode)
{
    TRegionSet current = dc.S.Clip ? *dc.S.Clip : gdi::DeviceArea(dc);
    switch (mode) {
    case RGN_AND: current.Intersect(region); break;
    case RGN_OR: current.Unite(region); break;
    case RGN_XOR: current.Xor(region); break;
    case RGN_DIFF: current.Subtract(region); break;
    case RGN_COPY: current = region; break;
    default: return RGN_ERROR;
    }
    dc.S.Clip = std::move(current);
    dc.InvalidateClip();
    return VisibleComplexity(dc);
}

}  // namespace

namespace {

// A clip-region call: recorded with the region's rectangles, then applied.
int SelectClip(HDC h, HRGN region, int mode, TGdiOp op)
{
    // Region handles are taken in device units and are not mapped, unlike the rectangle functions
    // below, which take logical coordinates.
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    gdi::TRecordScope rec(*dc);
    const TGdiRegion* given = gdi::RegionOf(region);
    // Recorded only for a null or a valid region handle; the region's rectangles go into the
    // record so playback does not need the handle, and SelectClipRgn records only whether a region
    // was given.
    if (rec && (region == nullptr || given != nullptr)) {
        TGdiCall call = op == TGdiOp::SelectClipRgn ? gdi::TRecordScope::Call(op, {region != nullptr})
                                                    : gdi::TRecordScope::Call(op, {mode, region != nullptr});
        if (given != nullptr)
            call.Region = given->Set.Rects();
        rec.Put(std::move(call));
    }
    // A null region is accepted only with RGN_COPY, where it removes the clip region.
    if (region == nullptr) {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        dc->S.Clip.reset();
        dc->InvalidateClip();
        return VisibleComplexity(*dc);
    }
    if (given == nullptr)
        return RGN_ERROR;
    return CombineClip(*dc, given->Set, mode);
}

}  // namespace

int SelectClipRgn(HDC h, HRGN region)
{
    return SelectClip(h, region, RGN_COPY, TGdiOp::SelectClipRgn);
}

int ExtSelectClipRgn(HDC h, HRGN region, int mode)
{
    return SelectClip(h, region, mode, TGdiOp::ExtSelectClipRgn);
}

int IntersectClipRect(HDC h, int l, int t, int r, int b)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::IntersectClipRect, {l, t, r, b});
    return CombineClip(*dc, DeviceRect(*dc, l, t, r, b), RGN_AND);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::ExcludeClipRect, {l, t, r, b});
    return CombineClip(*dc, DeviceRect(*dc, l, t, r, b), RGN_DIFF);
}

int OffsetClipRgn(HDC h, int dx, int dy)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return RGN_ERROR;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::OffsetClipRgn, {dx, dy});
    // The offset is in logical units; mapping two points and taking the difference applies the
    // scale and cancels the origins. With a window extent ten times the viewport extent, dx = 100
    // moves the clip by 10 device pixels. Without a clip region nothing moves.
    if (dc->S.Clip) {
        const POINT a = gdi::ToDevice(dc->S, POINT{0, 0});
        const POINT b = gdi::ToDevice(dc->S, POINT{dx, dy});
        dc->S.Clip->Translate(b.x - a.x, b.y - a.y);
        dc->InvalidateClip();
    }
    return VisibleComplexity(*dc);
}

int GetClipBox(HDC h, RECT* box)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || box == nullptr)
        return RGN_ERROR;
    // The effective clip is in surface coordinates, so Origin is taken off before mapping back to
    // logical units, and min and max reorder the corners when an axis is flipped.
    const TRegionSet& clip = gdi::EffectiveClip(*dc);
    const RECT r = clip.Box();
    if (clip.Empty()) {
        *box = RECT{};
        return NULLREGION;
    }
    const POINT a = gdi::ToLogical(dc->S, POINT{r.left - dc->Origin.x, r.top - dc->Origin.y});
    const POINT b = gdi::ToLogical(dc->S, POINT{r.right - dc->Origin.x, r.bottom - dc->Origin.y});
    *box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return clip.Complexity();
}

// Returns -1 for an invalid DC or region handle, 0 when there is no clip region, and 1 after
// copying the clip region, in device units without the origin shift, into the given region.
int GetClipRgn(HDC h, HRGN region)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return -1;
    // Without a clip region there is nothing to copy: the region handle is
    // not even looked at.
    if (!dc->S.Clip)
        return 0;
    TGdiRegion* r = gdi::RegionOf(region);
    if (r == nullptr)
        return -1;
    r->Set = *dc->S.Clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    // ToSurface puts the point in the coordinates that the effective clip uses.
    const POINT p = gdi::ToSurface(*dc, POINT{x, y});
    return gdi::EffectiveClip(*dc).Contains(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC h, const RECT* rect)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    // The rectangle is mapped to device units, shifted by Origin into surface coordinates, then
    // tested for any overlap with the clip, so an empty rectangle is never visible.
    TRegionSet r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    r.Translate(dc->Origin.x, dc->Origin.y);
    r.Intersect(gdi::EffectiveClip(*dc));
    return r.Empty() ? FALSE : TRUE;
}

int SaveClipRgn(HDC h)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return 0;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::SaveClipRgn, {});
    // This stack is separate from the SaveDC stack and holds only the clip region, including its
    // absence.
    dc->ClipStack.push_back(dc->S.Clip);
    return static_cast<int>(dc->ClipStack.size());
}

BOOL RestoreClipRgn(HDC h)
{
    TGdiDC* dc = DcOf(h);
    // An empty stack fails without recording anything.
    if (dc == nullptr || dc->ClipStack.empty())
        return FALSE;
    gdi::TRecordScope rec(*dc);
    if (rec)
        rec.Put(TGdiOp::RestoreClipRgn, {});
    dc->S.Clip = std::move(dc->ClipStack.back());
    dc->ClipStack.pop_back();
    dc->InvalidateClip();
    return TRUE;
}

// ===== Device capabilities =================================================

int GetDeviceCaps(HDC h, int index)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return 0;
    // The device's size: its pixels, or the extent of a DC that has none.
    const RECT area = gdi::DcBounds(*dc);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const bool printer = dc->Technology == DT_RASPRINTER;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return dc->Technology;
    // Millimetres from pixels and dots per inch: 960 pixels at 96 dpi give 960 × 254 / 960 = 254.
    case HORZSIZE: return static_cast<int>(static_cast<std::int64_t>(width) * 254 / (dc->LogPixels * 10));
    case VERTSIZE: return static_cast<int>(static_cast<std::int64_t>(height) * 254 / (dc->LogPixelsY * 10));
    case HORZRES: return width;
    case VERTRES: return height;
    // A fixed answer that does not depend on the target's real depth.
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return dc->LogPixels;
    case LOGPIXELSY: return dc->LogPixelsY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // Physical page values are reported only for printer DCs, and other DCs get 0; only
    // non-printers report a 60 Hz refresh.
    case PHYSICALWIDTH: return printer ? dc->PhysicalSize.cx : 0;
    case PHYSICALHEIGHT: return printer ? dc->PhysicalSize.cy : 0;
    case PHYSICALOFFSETX: return printer ? dc->PhysicalOffset.x : 0;
    case PHYSICALOFFSETY: return printer ? dc->PhysicalOffset.y : 0;
    case VREFRESH: return printer ? 0 : 60;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA;
    default: return 0;
    }
}

// ===== Surface access for the text engine ==================================

bool GetDrawTarget(HDC h, TSurfaceView& surface, std::vector<RECT>& deviceClip, POINT& deviceOrigin)
{
    // The clip list is cleared first, so it is empty whenever false is returned.
    deviceClip.clear();
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return false;
    gdi::TTarget t;
    // Only 24- and 32-bit targets are handed to the text engine.
    if (!gdi::DcTarget(*dc, t) || (t.bpp != 24 && t.bpp != 32))
        return false;
    surface.bits = t.row0;
    surface.width = t.width;
    surface.height = t.height;
    surface.stride = t.pitch;
    surface.bitsPerPixel = t.bpp;
    deviceOrigin = dc->Origin;
    // The effective clip is in surface coordinates; subtracting Origin gives rectangles relative
    // to deviceOrigin, while surface still describes the whole buffer.
    for (RECT r : gdi::EffectiveClip(*dc).Rects()) {
        OffsetRect(&r, -dc->Origin.x, -dc->Origin.y);
        deviceClip.push_back(r);
    }
    return true;
}
