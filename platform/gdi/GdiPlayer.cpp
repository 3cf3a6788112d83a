// Playing recorded calls back onto a device context: for PlayGdiCalls as the
// calls were made, for metafiles mapped from their frame onto a rectangle.
//
// Every call goes through the public function of its name, so the DC's own
// rules apply and a DC that records gets the calls again. The player only
// adds what a recording cannot say by itself:
// - objects: a call that selects or uses a pen, brush, font or palette gets
//   one made from its description, deleted when it is replaced (a state
//   saved by SaveDC keeps it alive until then) or when the play ends;
// - blit sources: a memory DC over a bitmap made from the captured pixels;
// - a bracket: the DC's state, clip stack and path are back as they were when
//   the play ends, and a recording cannot restore below its own SaveDC calls;
// - for metafiles, the mapping: the recorded DC's window and viewport are
//   followed, and the DC gets their composition with the frame-to-rectangle
//   map and its own mapping at the start (one window/viewport pair holds the
//   three, since each maps each axis by a scale and an offset); regions and
//   the brush origin, which are device coordinates, are mapped the same way.
//   Under a plain offset the composition has equal extents, so coordinates
//   move by whole pixels and the played picture equals direct drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/EmfFile.h"
#include "platform/gdi/RecordHook.h"

using namespace gdi;

namespace {

// Nesting of played metafiles (a metafile recorded while another played).
int gPlayDepth = 0;
// PlayCalls refuses, and returns false, once four plays are nested. A metafile that contains
// itself, directly or through other metafiles, therefore stops at that depth instead of recursing
// without end.
constexpr int kMaxPlayDepth = 4;

// A mapping as the player tracks it: the mode plus the window and viewport origins and extents.
// The 1:1 default extents are what MM_TEXT means. On the recorded side only MM_TEXT and
// MM_ANISOTROPIC are followed, while target_ copies whatever mode the DC has.
struct TMapping {
    int mode = MM_TEXT;
    POINT windowOrg;
    POINT viewportOrg;
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
};

// A source bitmap for a recorded blit.
class TSourceDC {
public:
    // Builds a memory DC with the captured pixels selected into it, so a replayed blit has a real
    // source. Any failure returns early: unusable bits, failed creation or a failed SetDIBits. Get
    // then returns nullptr, which Blit treats as a reason to skip the call. The destructor frees
    // whatever was made.
    explicit TSourceDC(const TGdiBits& bits)
    {
        if (!UsableBits(bits))
            return;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(bits.Info.data());
        const int width = bits.Width();
        const int height = bits.Height();
        // A monochrome device-dependent capture becomes a 1-bit bitmap filled through SetDIBits.
        // Any other capture becomes a DIB section whose pixel memory receives the captured rows
        // directly.
        if (bits.MonoDdb) {
            bitmap_ = CreateBitmap(width, height, 1, 1, nullptr);
            if (bitmap_ == nullptr)
                return;
            if (SetDIBits(nullptr, bitmap_, 0, static_cast<UINT>(height), bits.Data.data(), info, DIB_RGB_COLORS) == 0)
                return;
        } else {
            void* pixels = nullptr;
            bitmap_ = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
            if (bitmap_ == nullptr || pixels == nullptr)
                return;
            // Copies one row size (from DibStride for this width and depth) times the height.
            // UsableBits has already been checked before this runs.
            std::memcpy(pixels, bits.Data.data(),
                        DibStride(width, bits.BitsPerPixel()) * static_cast<std::size_t>(height));
        }
        // The DC is made only after the bitmap is filled, so Get stays nullptr whenever the pixels
        // are not in place.
        dc_ = CreateCompatibleDC(nullptr);
        SelectObject(dc_, bitmap_);
        // In GDI, a colour-to-monochrome blit turns pixels of the source DC's background colour
        // white. The captured background colour is set here so that conversion plays back as it
        // was recorded.
        SetBkColor(dc_, bits.SrcBkColor);
    }
    // The DC goes first, which releases its selection of the bitmap. A selected object given to
    // DeleteObject is only marked, so with the DC gone the bitmap is destroyed at once.
    ~TSourceDC()
    {
        if (dc_ != nullptr)
            DeleteDC(dc_);
        if (bitmap_ != nullptr)
            DeleteObject(bitmap_);
    }
    TSourceDC(const TSourceDC&) = delete;
    TSourceDC& operator=(const TSourceDC&) = delete;
    [[nodiscard]] HDC Get() const { return dc_; }

private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
};

// An object made from a description; nullptr when it describes nothing
// usable.
HGDIOBJ MakeObject(const TGdiObjectInfo& info)
{
    // A stock description yields the shared stock object. Select and TUsed check info.Stock so
    // they never delete it.
    if (info.Stock >= 0)
        return GetStockObject(info.Stock);
    switch (info.Type) {
    case OBJ_PEN: return CreatePen(static_cast<int>(info.Style), info.Width, info.Color);
    case OBJ_EXTPEN: {
        LOGBRUSH brush;
        // Pattern pens play back solid: the description holds no pattern, and
        // a DIB pattern's handle would point at memory long gone.
        const UINT style = info.PenBrushStyle;
        // BS_NULL and BS_HATCHED keep their style because the colour and hatch index describe them
        // fully. Any other brush style becomes solid in the recorded colour.
        brush.lbStyle = style == BS_NULL || style == BS_HATCHED ? style : BS_SOLID;
        brush.lbColor = info.Color;
        brush.lbHatch = static_cast<std::uintptr_t>(info.Hatch);
        // Only PS_USERSTYLE pens pass their dash entries. For every other style, ExtCreatePen gets
        // a count of zero and no array.
        const bool user = (info.Style & PS_STYLE_MASK) == PS_USERSTYLE;
        return ExtCreatePen(info.Style, static_cast<DWORD>(info.Width), &brush,
                            user ? static_cast<DWORD>(info.StyleEntries.size()) : 0,
                            user ? info.StyleEntries.data() : nullptr);
    }
    case OBJ_BRUSH: {
        // A brush recorded from a system colour plays back as a solid brush of the colour captured
        // at recording time.
        if (info.SysColor >= 0)
            return CreateSolidBrush(info.Color);
        // Solid, hatched and null brushes are rebuilt through CreateBrushIndirect. Only BS_PATTERN
        // falls through to the manual rebuild below.
        if (info.Style != BS_PATTERN) {
            LOGBRUSH lb;
            lb.lbStyle = info.Style;
            lb.lbColor = info.Color;
            lb.lbHatch = static_cast<std::uintptr_t>(info.Hatch);
            return CreateBrushIndirect(&lb);
        }
        // The cell count is taken in size_t, so the product of two ints cannot overflow. The
        // pattern needs exactly one entry per cell: bits for a monochrome pattern, colours
        // otherwise. An 8×8 pattern, for example, needs 64 entries. A non-positive size or a count
        // mismatch gives nullptr, and the call is skipped.
        const auto cells = static_cast<std::size_t>(info.PatternWidth) * static_cast<std::size_t>(info.PatternHeight);
        if (info.PatternWidth <= 0 || info.PatternHeight <= 0 ||
            (info.PatternMono ? info.PatternBits.size() : info.PatternColors.size()) != cells)
            return nullptr;
        // The new brush is registered in the live-object table like any other object, so its
        // pointer serves directly as the handle returned.
        auto* brush = new TGdiBrush();
        brush->Style = BS_PATTERN;
        brush->PatternWidth = info.PatternWidth;
        brush->PatternHeight = info.PatternHeight;
        brush->PatternMono = info.PatternMono;
        brush->PatternColors = info.PatternColors;
        brush->PatternBits = info.PatternBits;
        return brush;
    }
    case OBJ_FONT: return CreateFontIndirectA(&info.Font);
    case OBJ_PAL: {
        // A palette needs at least one entry, and no more than its WORD entry count can hold.
        if (info.Palette.empty() || info.Palette.size() > 0xFFFF)
            return nullptr;
        // LOGPALETTE is variable-length, so it is built in a byte buffer sized for the header plus
        // all entries. The entries are then copied into place from palPalEntry onward.
        std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + info.Palette.size() * sizeof(PALETTEENTRY));
        auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(info.Palette.size());
        std::memcpy(palette->palPalEntry, info.Palette.data(), info.Palette.size() * sizeof(PALETTEENTRY));
        return CreatePalette(palette);
    }
    // Bitmaps and any other type are not rebuilt; Select skips bitmaps before reaching here.
    default: return nullptr;
    }
}

// Rounds to the nearest integer, halves away from zero, within 32 bits.
LONG RoundToLong(long double v)
{
    // Rounds half away from zero, so 2.5 gives 3, −2.5 gives −3 and −2.4 gives −2. The clamp keeps
    // the cast to LONG within range.
    const long double r = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);
    return static_cast<LONG>(std::clamp<long double>(r, INT32_MIN, INT32_MAX));
}

// num / den as a pair of 32-bit extents: reduced, and cut down to fit when
// it must (the ratio then stays within one part in 2^31).
void FitRatio(__int128 num, __int128 den, LONG& outNum, LONG& outDen)
{
    // Moves the sign into the numerator so the denominator is positive. It then finds the GCD of
    // the magnitudes by Euclid's algorithm.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 a = num < 0 ? -num : num;
    __int128 b = den;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    // Reduces the ratio exactly; for example, 300/200 has GCD 100 and becomes 3/2.
    if (a > 1) {
        num /= a;
        den /= a;
    }
    // If either part still exceeds INT32_MAX, both are divided by largest/limit + 1. For example,
    // a largest of 3·2^31 gives a factor of 4 and 1610612736, which fits. Parts that drop to zero
    // become 1, so a non-zero extent never turns into zero.
    const __int128 limit = INT32_MAX;
    const __int128 largest = std::max(num < 0 ? -num : num, den);
    if (largest > limit) {
        const __int128 factor = largest / limit + 1;
        num /= factor;
        den /= factor;
        if (num == 0)
            num = 1;
        if (den == 0)
            den = 1;
    }
    outNum = static_cast<LONG>(num);
    outDen = static_cast<LONG>(den);
}

class TPlayer {
public:
    // A SaveDC marks the level the destructor returns to. The clip stack size and whether a path
    // existed are noted so the destructor can undo what the recording added. An unframed play
    // stops here and draws in the DC's current state and mapping.
    TPlayer(HDC handle, TGdiDC& dc, const TPlayFrame* frame) : h_(handle), dc_(dc), framed_(frame != nullptr)
    {
        {
            TRecordScope quiet(dc_);
            base_ = SaveDC(h_);
        }
        clipStack_ = dc_.ClipStack.size();
        hadPath_ = dc_.Path.open || dc_.Path.ready;
        if (!framed_)
            return;
        // The DC's mapping at the start is kept in target_. It is composed in last, so the picture
        // lands under the DC's own transform.
        target_.mode = dc_.S.MapMode;
        target_.windowOrg = dc_.S.WindowOrg;
        target_.viewportOrg = dc_.S.ViewportOrg;
        target_.windowExt = dc_.S.WindowExt;
        target_.viewportExt = dc_.S.ViewportExt;
        // Per axis, the frame map sends a value v to `to + (v − from)·num/den`, where num and den
        // are the sizes of the rectangle and the frame. For example, frame 0..100 onto 10..210
        // gives num 200 and den 100, so 50 maps to 110. A zero-size frame would divide by zero, so
        // that axis falls back to a plain offset.
        const auto axis = [](LONG from0, LONG from1, LONG to0, LONG to1, TAxis& a) {
            a.from = from0;
            a.to = to0;
            a.num = static_cast<std::int64_t>(to1) - to0;
            a.den = static_cast<std::int64_t>(from1) - from0;
            if (a.den == 0)
                a.num = a.den = 1;
        };
        axis(frame->From.left, frame->From.right, frame->To.left, frame->To.right, x_);
        axis(frame->From.top, frame->From.bottom, frame->To.top, frame->To.bottom, y_);
        // The metafile draws within the clip the DC has, from a fresh state.
        oldMeta_ = dc_.MetaClip;
        // The picture is clipped to the DC's current clip, or to the whole device area when the DC
        // has none. This is intersected with any clip an enclosing play set, and the previous
        // MetaClip is kept for the destructor.
        TRegionSet meta = dc_.S.Clip ? *dc_.S.Clip : DeviceArea(dc_);
        if (oldMeta_)
            meta.Intersect(*oldMeta_);
        dc_.MetaClip = std::move(meta);
        // The picture starts from a default state. The brush origin goes to where the recorded
        // device origin lands; DevicePoint can be used here because x_, y_ and target_ are set and
        // map_ is still MM_TEXT.
        dc_.S = DefaultState(dc_);
        dc_.S.BrushOrg = DevicePoint(0, 0);
        dc_.InvalidateClip();
        ApplyMapping();
    }

    // Undoes the play in order. RestoreDC to base_ unwinds every level the recording saved plus
    // the play's own, which deselects the objects the play made. MetaClip is then put back, the
    // clip stack is trimmed and a new path is dropped. The remaining objects are deleted last,
    // when nothing selects them, so they are destroyed rather than only marked.
    ~TPlayer()
    {
        {
            TRecordScope quiet(dc_);
            (void)RestoreDC(h_, base_);
        }
        if (framed_) {
            dc_.MetaClip = std::move(oldMeta_);
            dc_.InvalidateClip();
        }
        // Only entries pushed during the play are removed; clip states saved before it stay.
        if (dc_.ClipStack.size() > clipStack_)
            dc_.ClipStack.resize(clipStack_);
        // A path that existed before the play is left as the recording left it.
        if (!hadPath_)
            dc_.Path.Clear();
        for (HGDIOBJ object : created_)
            DeleteObject(object);
    }

    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    // Plays every call in order; a call that fails does not stop the ones after it.
    void Play(const std::vector<TGdiCall>& calls)
    {
        for (const TGdiCall& call : calls)
            Call(call);
    }

private:
    // One axis of the frame-to-rectangle map: from and to are the frame and rectangle starts, and
    // num/den is the ratio of their sizes. They are 64-bit because the difference of two LONGs may
    // not fit in 32 bits.
    struct TAxis {
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::int64_t num = 1;
        std::int64_t den = 1;
    };

    // A recorded device coordinate on the target's device, per axis.
    [[nodiscard]] long double Device(const TAxis& a, LONG value, LONG windowOrg, LONG viewportOrg, LONG windowExt,
                                     LONG viewportExt) const
    {
        // The recorded coordinate first goes through the frame map, giving a logical coordinate on
        // the target. It then goes through the target's own mapping. For example, target window
        // origin 0, viewport origin 5 and extents 1:2 map logical 110 to 110·2/1 + 5 = 225. Long
        // double keeps the products of 64-bit values from overflowing.
        const long double logical = static_cast<long double>(value - a.from) * static_cast<long double>(a.num) /
                                        static_cast<long double>(a.den) +
                                    static_cast<long double>(a.to);
        if (target_.mode == MM_TEXT || windowExt == viewportExt)
            return logical - windowOrg + viewportOrg;
        return (logical - windowOrg) * viewportExt / windowExt + viewportOrg;
    }
    // Each axis is mapped separately and rounded with RoundToLong.
    [[nodiscard]] POINT DevicePoint(LONG x, LONG y) const
    {
        return POINT{RoundToLong(Device(x_, x, target_.windowOrg.x, target_.viewportOrg.x, target_.windowExt.cx,
                                        target_.viewportExt.cx)),
                     RoundToLong(Device(y_, y, target_.windowOrg.y, target_.viewportOrg.y, target_.windowExt.cy,
                                        target_.viewportExt.cy))};
    }

    // The DC's mapping: the recorded mapping, then the frame, then the DC's
    // own mapping, as one window/viewport pair.
    void ApplyMapping()
    {
        // Composes three maps into one MM_ANISOTROPIC pair per axis. The ratio viewport/window is
        // recorded ratio × frame ratio × target ratio, with the target's factor left out under
        // MM_TEXT. For example, a recorded 1:1 with frame 200/100 under an MM_TEXT target gives
        // window extent 1 and viewport extent 2. The window origin stays the recorded one, and the
        // viewport origin carries all the offsets.
        TDcState& s = dc_.S;
        s.MapMode = MM_ANISOTROPIC;
        s.WindowOrg = map_.windowOrg;
        const auto compose = [this](const TAxis& a, LONG recWindowExt, LONG recViewportExt, LONG targetWindowExt,
                                    LONG targetViewportExt, LONG& windowExt, LONG& viewportExt) {
            const bool identity = target_.mode == MM_TEXT;
            // The product of two 32-bit extents and a 64-bit size can exceed 64 bits. FitRatio
            // then reduces it and fits it back into LONGs.
            const __int128 num = static_cast<__int128>(recViewportExt) * a.num * (identity ? 1 : targetViewportExt);
            const __int128 den = static_cast<__int128>(recWindowExt) * a.den * (identity ? 1 : targetWindowExt);
            FitRatio(num, den, viewportExt, windowExt);
        };
        compose(x_, map_.windowExt.cx, map_.viewportExt.cx, target_.windowExt.cx, target_.viewportExt.cx,
                s.WindowExt.cx, s.ViewportExt.cx);
        compose(y_, map_.windowExt.cy, map_.viewportExt.cy, target_.windowExt.cy, target_.viewportExt.cy,
                s.WindowExt.cy, s.ViewportExt.cy);
        // The recorded viewport origin (a device point) lands on the DC.
        s.ViewportOrg = DevicePoint(map_.viewportOrg.x, map_.viewportOrg.y);
    }

    // Bitmap selections are skipped because a recording describes no bitmap to remake. A made
    // object is tracked in created_ unless it is stock, and palettes go through SelectPalette with
    // the recorded background flag. The object displaced by the selection is released: deleted now
    // if this play made it.
    void Select(const TGdiObjectInfo* info, bool palette, BOOL background)
    {
        if (info == nullptr || info->Type == OBJ_BITMAP)
            return;
        HGDIOBJ object = MakeObject(*info);
        if (object == nullptr)
            return;
        if (info->Stock < 0)
            created_.push_back(object);
        HGDIOBJ previous =
            palette ? SelectPalette(h_, static_cast<HPALETTE>(object), background) : SelectObject(h_, object);
        Release(previous);
    }

    // Deletes an object this play made once nothing selects it any more (a
    // saved state keeps it until it is restored away).
    void Release(HGDIOBJ object)
    {
        // Objects this play did not make are left alone: stock objects, and ones the DC or a state
        // held before the play. Deleting one a saved state still holds only marks it, and it is
        // destroyed when that state is restored away.
        const auto found = std::find(created_.begin(), created_.end(), object);
        if (found == created_.end())
            return;
        created_.erase(found);
        DeleteObject(object);
    }

    // An object a call uses for its duration (the brush of FillRect).
    class TUsed {
    public:
        // Owns the made object unless it is stock, and deletes it when the call ends. A null
        // description or one MakeObject rejects gives a null brush, and callers skip the call.
        explicit TUsed(const TGdiObjectInfo* info)
            : object_(info != nullptr ? MakeObject(*info) : nullptr), owned_(info != nullptr && info->Stock < 0)
        {}
        ~TUsed()
        {
            if (owned_ && object_ != nullptr)
                DeleteObject(object_);
        }
        TUsed(const TUsed&) = delete;
        TUsed& operator=(const TUsed&) = delete;
        [[nodiscard]] HBRUSH Brush() const { return static_cast<HBRUSH>(object_); }

    private:
        HGDIOBJ object_;
        bool owned_;
    };

    // A region argument: device coordinates are mapped when a frame is in play.
    [[nodiscard]] HRGN Region(const std::vector<RECT>& rects, bool device) const
    {
        // The caller deletes the returned region after use. Logical regions (FillRgn and the like)
        // pass unchanged, since the DC's mapping applies to them. Device regions under a frame
        // have their corners mapped through DevicePoint and reordered by min and max, because a
        // frame with a negative ratio swaps corners.
        auto* region = new TGdiRegion();
        if (!device || !framed_) {
            region->Set = RegionFromRects(rects);
            return region;
        }
        std::vector<RECT> mapped;
        mapped.reserve(rects.size());
        for (const RECT& r : rects) {
            const POINT a = DevicePoint(r.left, r.top);
            const POINT b = DevicePoint(r.right, r.bottom);
            mapped.push_back(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        }
        region->Set = RegionFromRects(mapped);
        return region;
    }

    void SaveState()
    {
        // map_ is pushed only when SaveDC succeeds. This keeps saved_ in step with the DC: level
        // base_+k holds saved_[k−1].
        if (SaveDC(h_) == 0)
            return;
        saved_.push_back(map_);
    }

    void RestoreState(LONG which)
    {
        // A positive value counts levels from the play's start, and a negative one counts back
        // from the top. For example, at depth 3, −1 gives index 3 and −3 gives index 1. −4 gives
        // 0, and 4 exceeds the depth; both are refused. map_ is restored without ApplyMapping
        // because the restored DC state already holds the composition made at that level.
        const auto depth = static_cast<LONG>(saved_.size());
        const LONG index = which > 0 ? which : depth + 1 + which;
        if (which == 0 || index < 1 || index > depth)
            return;  // never below the play's own start
        if (!RestoreDC(h_, base_ + index))
            return;
        map_ = saved_[static_cast<std::size_t>(index - 1)];
        // The restored level and every level above it are gone from the DC, so their saved
        // mappings are dropped too.
        saved_.resize(static_cast<std::size_t>(index - 1));
    }

    // A mapping call: followed on the recorded side, then composed.
    template <class Change>
    void Mapping(const TGdiCall& call, Change&& change)
    {
        // Unframed, the mapping call goes to the DC as recorded. Framed, only map_ changes and the
        // DC gets the recomposed mapping; the DC never sees the recorded mapping directly.
        if (!framed_) {
            PlayStraight(call);
            return;
        }
        change(map_);
        ApplyMapping();
    }

    void PlayStraight(const TGdiCall& call);
    void Call(const TGdiCall& call);
    void Blit(const TGdiCall& call);

    HDC h_;
    TGdiDC& dc_;
    bool framed_;
    int base_ = 0;
    std::size_t clipStack_ = 0;
    bool hadPath_ = false;
    std::optional<TRegionSet> oldMeta_;
    TMapping target_;  // the DC's own mapping when the play started
    TMapping map_;     // the recorded DC's mapping
    std::vector<TMapping> saved_;
    TAxis x_;
    TAxis y_;
    std::vector<HGDIOBJ> created_;
};

// The mapping calls played as they are (no frame).
void TPlayer::PlayStraight(const TGdiCall& call)
{
    // Only the mapping ops reach this function, so every other op falls to the default.
    const LONG a = call.Arg(0);
    const LONG b = call.Arg(1);
    switch (call.Op) {
    case TGdiOp::SetMapMode: SetMapMode(h_, a); break;
    case TGdiOp::SetWindowOrgEx: SetWindowOrgEx(h_, a, b, nullptr); break;
    case TGdiOp::OffsetWindowOrgEx: OffsetWindowOrgEx(h_, a, b, nullptr); break;
    case TGdiOp::SetViewportOrgEx: SetViewportOrgEx(h_, a, b, nullptr); break;
    case TGdiOp::OffsetViewportOrgEx: OffsetViewportOrgEx(h_, a, b, nullptr); break;
    case TGdiOp::SetWindowExtEx: SetWindowExtEx(h_, a, b, nullptr); break;
    case TGdiOp::SetViewportExtEx: SetViewportExtEx(h_, a, b, nullptr); break;
    default: break;
    }
}

void TPlayer::Blit(const TGdiCall& call)
{
    const auto arg = [&call](std::size_t i) { return call.Arg(i); };
    // DIB calls carry their own pixels, which UsableBits checks. For SetDIBitsToDevice, the check
    // is given the number of scan lines the call names.
    if (call.Op == TGdiOp::StretchDIBits || call.Op == TGdiOp::SetDIBitsToDevice) {
        if (call.Bits == nullptr)
            return;
        const bool toDevice = call.Op == TGdiOp::SetDIBitsToDevice;
        if (!UsableBits(*call.Bits, toDevice ? arg(7) : -1))
            return;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(call.Bits->Info.data());
        if (toDevice)
            SetDIBitsToDevice(h_, arg(0), arg(1), static_cast<DWORD>(arg(2)), static_cast<DWORD>(arg(3)), arg(4),
                              arg(5), static_cast<UINT>(arg(6)), static_cast<UINT>(arg(7)), call.Bits->Data.data(),
                              info, DIB_RGB_COLORS);
        else
            StretchDIBits(h_, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), call.Bits->Data.data(),
                          info, DIB_RGB_COLORS, static_cast<DWORD>(arg(8)));
        return;
    }
    if (call.Op == TGdiOp::PatBlt) {
        PatBlt(h_, arg(0), arg(1), arg(2), arg(3), static_cast<DWORD>(arg(4)));
        return;
    }
    const bool bitBlt = call.Op == TGdiOp::BitBlt;
    // The raster operation is argument 6 for BitBlt and argument 8 for StretchBlt.
    const auto rop = static_cast<DWORD>(bitBlt ? arg(6) : arg(8));
    // (AlphaBlend's and TransparentBlt's last argument is not an operation.)
    if ((bitBlt || call.Op == TGdiOp::StretchBlt) && !RopUsesSource(rop)) {
        if (bitBlt)
            BitBlt(h_, arg(0), arg(1), arg(2), arg(3), nullptr, 0, 0, rop);
        else
            StretchBlt(h_, arg(0), arg(1), arg(2), arg(3), nullptr, 0, 0, 0, 0, rop);
        return;
    }
    // The capture lies where the call read; an empty one means the call read
    // nothing and so changed nothing.
    if (call.Bits == nullptr || call.Bits->Data.empty())
        return;
    const TGdiBits& bits = *call.Bits;
    // The source DC is built for this one call and freed when the function returns.
    const TSourceDC source(bits);
    if (source.Get() == nullptr)
        return;
    switch (call.Op) {
    case TGdiOp::BitBlt:
    case TGdiOp::StretchBlt:
        // BitBlt read as many source pixels as it covered on the device:
        // played as the stretch it is when the mapping differs.
        StretchBlt(h_, arg(0), arg(1), arg(2), arg(3), source.Get(), bits.SrcX, bits.SrcY, bits.SrcWidth,
                   bits.SrcHeight, rop);
        break;
    case TGdiOp::AlphaBlend: {
        // The blend function was recorded packed into one LONG, one byte per field from low to
        // high: BlendOp, BlendFlags, SourceConstantAlpha and AlphaFormat. For example, 0x01FF0000
        // gives op 0, flags 0, alpha 255 and format 1.
        const auto packed = static_cast<DWORD>(arg(8));
        BLENDFUNCTION blend;
        blend.BlendOp = static_cast<BYTE>(packed & 0xFF);
        blend.BlendFlags = static_cast<BYTE>((packed >> 8) & 0xFF);
        blend.SourceConstantAlpha = static_cast<BYTE>((packed >> 16) & 0xFF);
        blend.AlphaFormat = static_cast<BYTE>((packed >> 24) & 0xFF);
        AlphaBlend(h_, arg(0), arg(1), arg(2), arg(3), source.Get(), bits.SrcX, bits.SrcY, bits.SrcWidth,
                   bits.SrcHeight, blend);
        break;
    }
    case TGdiOp::TransparentBlt:
        TransparentBlt(h_, arg(0), arg(1), arg(2), arg(3), source.Get(), bits.SrcX, bits.SrcY, bits.SrcWidth,
                       bits.SrcHeight, static_cast<UINT>(arg(8)));
        break;
    default: break;
    }
}

void TPlayer::Call(const TGdiCall& call)
{
    const auto arg = [&call](std::size_t i) { return call.Arg(i); };
    // The point count is capped at INT32_MAX so it fits the int parameters below.
    const auto points = static_cast<int>(std::min<std::size_t>(call.Points.size(), INT32_MAX));
    // Taken from arguments 0 to 3, and used by the shape, rectangle and text cases that read a
    // rectangle there.
    const RECT rect = call.ArgRect(0);
    switch (call.Op) {
    // Objects and state.
    case TGdiOp::SelectObject: Select(call.Object.get(), false, FALSE); break;
    // arg(0) holds the recorded background flag passed to SelectPalette.
    case TGdiOp::SelectPalette: Select(call.Object.get(), true, arg(0)); break;
    case TGdiOp::RealizePalette: RealizePalette(h_); break;
    case TGdiOp::SaveDC: SaveState(); break;
    case TGdiOp::RestoreDC: RestoreState(arg(0)); break;
    case TGdiOp::SetBkColor: SetBkColor(h_, static_cast<COLORREF>(arg(0))); break;
    case TGdiOp::SetBkMode: SetBkMode(h_, arg(0)); break;
    case TGdiOp::SetTextColor: SetTextColor(h_, static_cast<COLORREF>(arg(0))); break;
    case TGdiOp::SetTextAlign: SetTextAlign(h_, static_cast<UINT>(arg(0))); break;
    case TGdiOp::SetTextCharacterExtra: SetTextCharacterExtra(h_, arg(0)); break;
    case TGdiOp::SetROP2: SetROP2(h_, arg(0)); break;
    case TGdiOp::SetPolyFillMode: SetPolyFillMode(h_, arg(0)); break;
    case TGdiOp::SetStretchBltMode: SetStretchBltMode(h_, arg(0)); break;
    case TGdiOp::SetArcDirection: SetArcDirection(h_, arg(0)); break;
    case TGdiOp::SetBrushOrgEx: {
        // The brush origin is a device point, so under a frame it is mapped the same way as device
        // regions.
        const POINT p = framed_ ? DevicePoint(arg(0), arg(1)) : POINT{arg(0), arg(1)};
        SetBrushOrgEx(h_, p.x, p.y, nullptr);
        break;
    }
    case TGdiOp::SetDCBrushColor: SetDCBrushColor(h_, static_cast<COLORREF>(arg(0))); break;
    case TGdiOp::SetDCPenColor: SetDCPenColor(h_, static_cast<COLORREF>(arg(0))); break;
    case TGdiOp::SetMiterLimit: {
        float limit = 0;
        const LONG bits = arg(0);
        // The float miter limit was recorded as its bit pattern in a LONG. memcpy reinterprets
        // those bytes as a float.
        std::memcpy(&limit, &bits, sizeof limit);
        SetMiterLimit(h_, limit, nullptr);
        break;
    }
    case TGdiOp::SetMapMode:
        // Modes other than MM_TEXT and MM_ANISOTROPIC leave map_ unchanged. Switching to MM_TEXT
        // resets the extents to 1:1, as a DC does.
        Mapping(call, [&call](TMapping& m) {
            if (call.Arg(0) != MM_TEXT && call.Arg(0) != MM_ANISOTROPIC)
                return;
            m.mode = call.Arg(0);
            if (m.mode == MM_TEXT)
                m.windowExt = m.viewportExt = SIZE{1, 1};
        });
        break;
    case TGdiOp::SetWindowOrgEx:
        Mapping(call, [&call](TMapping& m) { m.windowOrg = POINT{call.Arg(0), call.Arg(1)}; });
        break;
    case TGdiOp::OffsetWindowOrgEx:
        Mapping(call, [&call](TMapping& m) {
            m.windowOrg = POINT{m.windowOrg.x + call.Arg(0), m.windowOrg.y + call.Arg(1)};
        });
        break;
    case TGdiOp::SetViewportOrgEx:
        Mapping(call, [&call](TMapping& m) { m.viewportOrg = POINT{call.Arg(0), call.Arg(1)}; });
        break;
    case TGdiOp::OffsetViewportOrgEx:
        Mapping(call, [&call](TMapping& m) {
            m.viewportOrg = POINT{m.viewportOrg.x + call.Arg(0), m.viewportOrg.y + call.Arg(1)};
        });
        break;
    case TGdiOp::SetWindowExtEx:
    case TGdiOp::SetViewportExtEx:
        Mapping(call, [&call](TMapping& m) {
            // As on a DC: fixed modes ignore extents, zero ones fail.
            if (m.mode == MM_TEXT || call.Arg(0) == 0 || call.Arg(1) == 0)
                return;
            (call.Op == TGdiOp::SetWindowExtEx ? m.windowExt : m.viewportExt) = SIZE{call.Arg(0), call.Arg(1)};
        });
        break;
    case TGdiOp::MoveToEx: MoveToEx(h_, arg(0), arg(1), nullptr); break;

    // Clipping.
    case TGdiOp::SelectClipRgn:
    case TGdiOp::ExtSelectClipRgn: {
        const bool ext = call.Op == TGdiOp::ExtSelectClipRgn;
        // SelectClipRgn records its has-region flag in argument 0. ExtSelectClipRgn records its
        // mode in argument 0 and the flag in argument 1. Without a region, a null region is passed
        // with the mode.
        const bool hasRegion = (ext ? arg(1) : arg(0)) != 0;
        const int mode = ext ? arg(0) : RGN_COPY;
        if (!hasRegion) {
            ExtSelectClipRgn(h_, nullptr, mode);
            break;
        }
        HRGN region = Region(call.Region, true);
        ExtSelectClipRgn(h_, region, mode);
        // In GDI the clip takes a copy of the region, so the temporary region can be deleted right
        // away.
        DeleteObject(region);
        break;
    }
    case TGdiOp::IntersectClipRect: IntersectClipRect(h_, rect.left, rect.top, rect.right, rect.bottom); break;
    case TGdiOp::ExcludeClipRect: ExcludeClipRect(h_, rect.left, rect.top, rect.right, rect.bottom); break;
    case TGdiOp::OffsetClipRgn: OffsetClipRgn(h_, arg(0), arg(1)); break;
    case TGdiOp::SaveClipRgn: SaveClipRgn(h_); break;
    case TGdiOp::RestoreClipRgn:
        // A pop is played only while the stack holds entries pushed during the play, so clips
        // saved before the play stay.
        if (dc_.ClipStack.size() > clipStack_)
            RestoreClipRgn(h_);
        break;

    // Paths.
    case TGdiOp::BeginPath: BeginPath(h_); break;
    case TGdiOp::EndPath: EndPath(h_); break;
    case TGdiOp::AbortPath: AbortPath(h_); break;
    case TGdiOp::CloseFigure: CloseFigure(h_); break;
    case TGdiOp::FillPath: FillPath(h_); break;
    case TGdiOp::StrokePath: StrokePath(h_); break;
    case TGdiOp::StrokeAndFillPath: StrokeAndFillPath(h_); break;
    case TGdiOp::SelectClipPath: SelectClipPath(h_, arg(0)); break;
    case TGdiOp::WidenPath: WidenPath(h_); break;
    case TGdiOp::FlattenPath: FlattenPath(h_); break;

    // Lines and curves.
    case TGdiOp::LineTo: LineTo(h_, arg(0), arg(1)); break;
    case TGdiOp::Polyline: Polyline(h_, call.Points.data(), points); break;
    case TGdiOp::PolylineTo: PolylineTo(h_, call.Points.data(), static_cast<DWORD>(points)); break;
    case TGdiOp::PolyBezier: PolyBezier(h_, call.Points.data(), static_cast<DWORD>(points)); break;
    case TGdiOp::PolyBezierTo: PolyBezierTo(h_, call.Points.data(), static_cast<DWORD>(points)); break;
    case TGdiOp::PolyPolyline:
    case TGdiOp::PolyPolygon: {
        // The figure sizes must cover exactly the points given.
        std::int64_t total = 0;
        for (const LONG n : call.Counts)
            total += n < 0 ? INT32_MIN : n;
        if (total != static_cast<std::int64_t>(call.Points.size()) || call.Counts.empty())
            break;
        if (call.Op == TGdiOp::PolyPolygon) {
            PolyPolygon(h_, call.Points.data(), call.Counts.data(), static_cast<int>(call.Counts.size()));
        } else {
            // PolyPolyline takes DWORD counts; the check above has ensured they are all
            // non-negative.
            const std::vector<DWORD> counts(call.Counts.begin(), call.Counts.end());
            PolyPolyline(h_, call.Points.data(), counts.data(), static_cast<DWORD>(counts.size()));
        }
        break;
    }
    case TGdiOp::Arc: Arc(h_, rect.left, rect.top, rect.right, rect.bottom, arg(4), arg(5), arg(6), arg(7)); break;
    case TGdiOp::ArcTo: ArcTo(h_, rect.left, rect.top, rect.right, rect.bottom, arg(4), arg(5), arg(6), arg(7)); break;

    // Shapes and fills.
    case TGdiOp::Rectangle: Rectangle(h_, rect.left, rect.top, rect.right, rect.bottom); break;
    case TGdiOp::RoundRect: RoundRect(h_, rect.left, rect.top, rect.right, rect.bottom, arg(4), arg(5)); break;
    case TGdiOp::Ellipse: Ellipse(h_, rect.left, rect.top, rect.right, rect.bottom); break;
    case TGdiOp::Pie: Pie(h_, rect.left, rect.top, rect.right, rect.bottom, arg(4), arg(5), arg(6), arg(7)); break;
    case TGdiOp::Chord: Chord(h_, rect.left, rect.top, rect.right, rect.bottom, arg(4), arg(5), arg(6), arg(7)); break;
    case TGdiOp::Polygon: Polygon(h_, call.Points.data(), points); break;
    case TGdiOp::FillRect:
    case TGdiOp::FrameRect: {
        // The brush is made from the call's recorded description and lives only for this call.
        const TUsed brush(call.Object.get());
        if (brush.Brush() == nullptr)
            break;
        if (call.Op == TGdiOp::FillRect)
            FillRect(h_, &rect, brush.Brush());
        else
            FrameRect(h_, &rect, brush.Brush());
        break;
    }
    case TGdiOp::InvertRect: InvertRect(h_, &rect); break;
    case TGdiOp::DrawFocusRect: DrawFocusRect(h_, &rect); break;
    case TGdiOp::DrawFrameControl: {
        RECT r = rect;
        DrawFrameControl(h_, &r, static_cast<UINT>(arg(4)), static_cast<UINT>(arg(5)));
        break;
    }
    case TGdiOp::FillRgn:
    case TGdiOp::FrameRgn:
    case TGdiOp::PaintRgn:
    case TGdiOp::InvertRgn: {
        // Drawing regions are logical coordinates, so they are not mapped; the DC's mapping
        // already applies to them.
        HRGN region = Region(call.Region, false);
        if (call.Op == TGdiOp::PaintRgn) {
            PaintRgn(h_, region);
        } else if (call.Op == TGdiOp::InvertRgn) {
            InvertRgn(h_, region);
        } else {
            const TUsed brush(call.Object.get());
            if (brush.Brush() != nullptr) {
                if (call.Op == TGdiOp::FillRgn)
                    FillRgn(h_, region, brush.Brush());
                else
                    FrameRgn(h_, region, brush.Brush(), arg(0), arg(1));
            }
        }
        DeleteObject(region);
        break;
    }
    case TGdiOp::SetPixel: SetPixel(h_, arg(0), arg(1), static_cast<COLORREF>(arg(2))); break;
    case TGdiOp::SetPixelV: SetPixelV(h_, arg(0), arg(1), static_cast<COLORREF>(arg(2))); break;

    // Blits.
    case TGdiOp::PatBlt:
    case TGdiOp::BitBlt:
    case TGdiOp::StretchBlt:
    case TGdiOp::AlphaBlend:
    case TGdiOp::TransparentBlt:
    case TGdiOp::StretchDIBits:
    case TGdiOp::SetDIBitsToDevice: Blit(call); break;

    // Text.
    case TGdiOp::TextOutA:
        TextOutA(h_, arg(0), arg(1), call.Text.data(),
                 static_cast<int>(std::min<std::size_t>(call.Text.size(), INT32_MAX)));
        break;
    case TGdiOp::TextOutW:
        TextOutW(h_, arg(0), arg(1), call.WideText.data(),
                 static_cast<int>(std::min<std::size_t>(call.WideText.size(), INT32_MAX)));
        break;
    case TGdiOp::ExtTextOutA:
    case TGdiOp::ExtTextOutW: {
        const bool wide = call.Op == TGdiOp::ExtTextOutW;
        const std::size_t length = wide ? call.WideText.size() : call.Text.size();
        // A Dx array, when present, needs at least one advance per character; a shorter one skips
        // the call.
        if (!call.Dx.empty() && call.Dx.size() < length)
            break;
        const RECT r = call.ArgRect(3);
        // The rectangle lives in arguments 3 to 6. It is passed only when the recording has those
        // arguments.
        const RECT* given = call.Args.size() >= 7 ? &r : nullptr;
        const INT* dx = call.Dx.empty() ? nullptr : call.Dx.data();
        const auto options = static_cast<UINT>(arg(2));
        if (wide)
            ExtTextOutW(h_, arg(0), arg(1), options, given, call.WideText.data(), static_cast<UINT>(length), dx);
        else
            ExtTextOutA(h_, arg(0), arg(1), options, given, call.Text.data(), static_cast<UINT>(length), dx);
        break;
    }
    case TGdiOp::DrawTextA:
    case TGdiOp::DrawTextW: {
        RECT r = rect;
        const auto format = static_cast<UINT>(arg(4));
        if (call.Op == TGdiOp::DrawTextW)
            DrawTextW(h_, call.WideText.data(),
                      static_cast<int>(std::min<std::size_t>(call.WideText.size(), INT32_MAX)), &r, format);
        else
            DrawTextA(h_, call.Text.data(), static_cast<int>(std::min<std::size_t>(call.Text.size(), INT32_MAX)), &r,
                      format);
        break;
    }
    case TGdiOp::PlayEnhMetaFile:
        if (call.Picture != nullptr) {
            // The nested picture's frame maps onto rect. Its player composes onto this DC's
            // current mapping, which is already this play's composition, and the nesting counts
            // toward gPlayDepth.
            const TPlayFrame frame{call.Picture->FramePixels, rect};
            PlayCalls(h_, call.Picture->Calls, &frame);
        }
        break;
    case TGdiOp::Note: break;
    }
}

}  // namespace

namespace gdi {

bool PlayCalls(HDC handle, const std::vector<TGdiCall>& calls, const TPlayFrame* frame)
{
    // Returns false for a handle that is not a DC, or at the nesting limit. Otherwise it returns
    // true even when individual calls fail.
    TGdiDC* dc = DcOf(handle);
    if (dc == nullptr || gPlayDepth >= kMaxPlayDepth)
        return false;
    // A rectangle without width or height shows nothing of the picture.
    if (frame != nullptr && (frame->To.right == frame->To.left || frame->To.bottom == frame->To.top))
        return true;
    ++gPlayDepth;
    {
        // The inner scope destroys the player, and with it runs all of its cleanup, before the
        // depth count drops.
        TPlayer player(handle, *dc, frame);
        player.Play(calls);
    }
    --gPlayDepth;
    return true;
}

}  // namespace gdi

bool PlayGdiCalls(HDC dc, const std::vector<TGdiCall>& calls)
{
    // An unframed play: coordinates pass as recorded, in the DC's current state and mapping.
    return PlayCalls(dc, calls, nullptr);
}
