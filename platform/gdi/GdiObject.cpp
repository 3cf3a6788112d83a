// GDI objects: the live-object table, stock objects, deletion and GetObject,
// and the pen, brush and palette objects with their creation calls.
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/GdiInternal.h"

// ===== The live-object table ===============================================

namespace {

// Objects found lately, by a few bits of their address: drawing looks up the
// same DC and the same few objects call after call, in turn. An entry is
// cleared when its object goes.
constexpr std::size_t kFoundSlots = 16;
// Each entry remembers one recently found object, chosen by FoundSlot. It only speeds up
// FindGdiObject, which still confirms a miss against the live table, so a stale or overwritten
// entry just costs a full lookup.
std::array<const TGdiObject*, kFoundSlots> found{};

std::size_t FoundSlot(const void* object) noexcept
{
    const auto bits = reinterpret_cast<std::uintptr_t>(object);
    // Drops the low four bits, which alignment leaves alike, and mixes in bits higher up so that
    // neighbouring allocations spread out. For example, address 0x1230 gives (0x123 ^ 0x9) % 16 =
    // 0x12A % 16 = 10.
    return static_cast<std::size_t>((bits >> 4) ^ (bits >> 9)) % kFoundSlots;
}

// The addresses of the live objects: an open-addressed table of pointers, so
// that making and deleting an object (a brush for every colour a chart
// draws with) allocates nothing beyond the object itself.
class TLiveSet {
public:
    // The table is kept at most half full, counting gone slots as well as live ones, so every
    // probe meets an empty slot and Find always ends. The first Insert into the empty table
    // rehashes it to 64 slots.
    void Insert(const TGdiObject* object)
    {
        if ((used_ + 1) * 2 > slots_.size())
            Rehash();
        std::size_t i = Home(object);
        // Probing stops at the first empty or gone slot, so a gone slot is reused. Only taking an
        // empty slot raises used_, because a gone slot was already counted.
        while (slots_[i] != nullptr && slots_[i] != Gone())
            i = (i + 1) & (slots_.size() - 1);
        if (slots_[i] == nullptr)
            ++used_;
        slots_[i] = object;
        ++live_;
    }
    void Erase(const TGdiObject* object)
    {
        const std::size_t i = Find(object);
        if (i == kNone)
            return;
        // The slot becomes a marker rather than empty, because emptying it would end later probes
        // early and hide objects stored past it.
        slots_[i] = Gone();
        --live_;
    }
    [[nodiscard]] bool Contains(const void* object) const { return Find(object) != kNone; }
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const TGdiObject* o : slots_)
            if (o != nullptr && o != Gone())
                visit(o);
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    // A slot whose object went; probes pass over it.
    static const TGdiObject* Gone() { return reinterpret_cast<const TGdiObject*>(alignof(TGdiObject)); }
    std::size_t Home(const void* object) const
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
        // Multiplies the address without its low bits by a fixed odd constant and keeps the top
        // (64 - shift_) bits. This yields an index below the table size, which is a power of two;
        // 64 slots give shift_ 58 and indexes 0..63.
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15u >> shift_);
    }
    std::size_t Find(const void* object) const
    {
        if (slots_.empty() || object == nullptr || object == Gone())
            return kNone;
        // Linear probing wraps with a mask, which works only because the size is a power of two.
        for (std::size_t i = Home(object);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == object)
                return i;
            if (slots_[i] == nullptr)
                return kNone;
        }
    }
    // Room for four times the live objects (at least 64 slots), without
    // the slots of objects that went.
    void Rehash()
    {
        std::size_t size = 64;
        // With 40 live objects, (40 + 1) * 4 = 164, so the size grows 64 → 128 → 256.
        while (size < (live_ + 1) * 4)
            size *= 2;
        std::vector<const TGdiObject*> old(size, nullptr);
        old.swap(slots_);
        // shift_ becomes 64 minus log2(size); for 256 the loop runs eight times (256 down to 2),
        // giving 56.
        shift_ = 64;
        for (std::size_t n = size; n > 1; n /= 2)
            --shift_;
        // The counters restart because Insert counts the objects again. Gone slots are left
        // behind, so a rehash also clears markers that piled up from deletions. Insert cannot
        // rehash here, since live objects fill at most a quarter of the new table.
        used_ = 0;
        live_ = 0;
        for (const TGdiObject* o : old)
            if (o != nullptr && o != Gone())
                Insert(o);
    }

    std::vector<const TGdiObject*> slots_;
    std::size_t used_ = 0;  // slots not empty: live and gone
    std::size_t live_ = 0;
    int shift_ = 64;
};

// Leaked on purpose: objects may be destroyed during static destruction.
TLiveSet& Live()
{
    static auto* live = new TLiveSet();
    return *live;
}

// A null buffer asks for the size, so the full sourceSize is returned. Otherwise it copies
// min(size, sourceSize) bytes: a 16-byte source into a 10-byte buffer copies 10 and returns 10,
// and size 0 or less returns 0.
int CopyOut(const void* source, int sourceSize, int size, void* buffer)
{
    if (buffer == nullptr)
        return sourceSize;
    const int n = std::min(size, sourceSize);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, source, static_cast<std::size_t>(n));
    return n;
}

}  // namespace

TGdiObject::TGdiObject(DWORD type) : Type(type)
{
    // Every object, stock ones included, goes into the live table, so FindGdiObject accepts any of
    // them until the destructor runs.
    Live().Insert(this);
    // A new object is about to be selected and drawn with.
    found[FoundSlot(this)] = this;
}

TGdiObject::~TGdiObject()
{
    // The cache entry is cleared only if it still points here, since another object may share the
    // slot. Clearing it before the memory goes keeps FindGdiObject from returning a freed address
    // on a cache hit.
    const TGdiObject*& slot = found[FoundSlot(this)];
    if (slot == this)
        slot = nullptr;
    Live().Erase(this);
}

int TGdiObject::GetObjectData(int, void*) const
{
    return 0;
}

TGdiObject* FindGdiObject(HGDIOBJ handle)
{
    if (handle == nullptr)
        return nullptr;
    // The cast only reinterprets the address. The object is not touched until the cache or the
    // live table shows that it exists.
    auto* object = static_cast<TGdiObject*>(handle);
    const TGdiObject*& slot = found[FoundSlot(object)];
    if (object == slot)
        return object;
    if (!Live().Contains(object))
        return nullptr;
    // A found object replaces whatever the cache slot held, so the next lookup of the same handle
    // is a single comparison.
    slot = object;
    return object;
}

int CountGdiObjects()
{
    int n = 0;
    // Stock objects are left out. Objects waiting on DeletePending are still live and are counted
    // until their last selection goes.
    Live().ForEach([&n](const TGdiObject* o) {
        if (!o->Stock)
            ++n;
    });
    return n;
}

void TGdiRef::Release() noexcept
{
    if (object_ == nullptr)
        return;
    --object_->Selections;
    // This completes a DeleteObject made while the object was selected. Deletion waits for the
    // last selection and never happens to stock objects.
    if (object_->Selections == 0 && object_->DeletePending && !object_->Stock)
        delete object_;
    object_ = nullptr;
}

// ===== Stock objects =======================================================

namespace {

std::array<TGdiObject*, DC_PEN + 1>& StockTable()
{
    // Indexed by stock number from 0 to DC_PEN. Entries are created on first request and never
    // freed.
    static auto* table = new std::array<TGdiObject*, DC_PEN + 1>{};
    return *table;
}

template <class T>
T* MakeStock(T* object)
{
    // The Stock flag makes DeleteObject report success without deleting and keeps TGdiRef::Release
    // from deleting the object.
    object->Stock = true;
    return object;
}

TGdiBrush* StockBrush(COLORREF color, UINT style)
{
    auto* b = new TGdiBrush();
    b->Style = style;
    b->Color = color;
    return MakeStock(b);
}

TGdiPen* StockPen(COLORREF color, DWORD style)
{
    auto* p = new TGdiPen();
    p->Style = style;
    p->Color = color;
    return MakeStock(p);
}

const std::array<PALETTEENTRY, 20>& StaticColors()
{
    static const std::array<PALETTEENTRY, 20> colors{{
        {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
        {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
        {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
        {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
        {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
    }};
    return colors;
}

}  // namespace

namespace gdi {

const std::vector<PALETTEENTRY>& SystemPalette()
{
    // The 20 static colours at both ends (10 each) around a 6 x 6 x 6
    // colour cube and a grey ramp.
    static const std::vector<PALETTEENTRY> palette = [] {
        // Layout: 0..9 and 246..255 hold the 20 static colours, 10..225 the 216-colour cube, and
        // 226..245 a 20-step grey ramp.
        std::vector<PALETTEENTRY> p(256);
        const auto& s = StaticColors();
        for (int i = 0; i < 10; ++i) {
            p[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i)];
            p[static_cast<std::size_t>(246 + i)] = s[static_cast<std::size_t>(10 + i)];
        }
        int k = 10;
        // Blue varies fastest. r = 1, g = 2, b = 3 lands at 10 + 36 + 12 + 3 = 61 with channels
        // 51, 102, 153, because each step is 255 / 5 = 51.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p[static_cast<std::size_t>(k++)] = PALETTEENTRY{
                        static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0};
        for (int i = 0; k < 246; ++i, ++k) {
            // The grey levels run from 8 to 8 + 19 * 12 = 236 over the 20 remaining entries.
            const auto v = static_cast<BYTE>(8 + i * 12);
            p[static_cast<std::size_t>(k)] = PALETTEENTRY{v, v, v, 0};
        }
        return p;
    }();
    return palette;
}

}  // namespace gdi

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > DC_PEN)
        return nullptr;
    auto& table = StockTable();
    TGdiObject*& slot = table[static_cast<std::size_t>(index)];
    // Stock objects are made once, on first request; later calls return the same object.
    if (slot != nullptr)
        return slot;
    // Stock fonts come from the text engine and are never stored in this table. DEFAULT_PALETTE is
    // excluded here so that it reaches the switch below.
    if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != DEFAULT_PALETTE)
        return GetStockFont(index);
    switch (index) {
    case WHITE_BRUSH: slot = StockBrush(0xFFFFFF, BS_SOLID); break;
    case LTGRAY_BRUSH: slot = StockBrush(0xC0C0C0, BS_SOLID); break;
    case GRAY_BRUSH: slot = StockBrush(0x808080, BS_SOLID); break;
    case DKGRAY_BRUSH: slot = StockBrush(0x404040, BS_SOLID); break;
    case BLACK_BRUSH: slot = StockBrush(0x000000, BS_SOLID); break;
    case NULL_BRUSH: slot = StockBrush(0x000000, BS_NULL); break;
    case WHITE_PEN: slot = StockPen(0xFFFFFF, PS_SOLID); break;
    case BLACK_PEN: slot = StockPen(0x000000, PS_SOLID); break;
    case NULL_PEN: slot = StockPen(0x000000, PS_NULL); break;
    case DEFAULT_PALETTE: {
        auto* p = new TGdiPalette();
        p->Entries.assign(StaticColors().begin(), StaticColors().end());
        slot = MakeStock(p);
        break;
    }
    // The colour is a placeholder. PrepareBrush and PreparePen recognise DC_BRUSH and DC_PEN by
    // StockNumber and paint with the DC's DcBrushColor or DcPenColor instead.
    case DC_BRUSH: slot = StockBrush(0xFFFFFF, BS_SOLID); break;
    case DC_PEN: slot = StockPen(0x000000, PS_SOLID); break;
    // An index with no case here leaves its slot empty, so every later request for it returns
    // nullptr again.
    default: return nullptr;
    }
    slot->StockNumber = index;
    return slot;
}

// Font handles are the text engine's objects, told apart by asking it.
BOOL DeleteObject(HGDIOBJ handle)
{
    // A handle that is not in the live table may still be a font, which the text engine owns and
    // deletes.
    TGdiObject* object = FindGdiObject(handle);
    if (object == nullptr) {
        const auto font = static_cast<HFONT>(handle);
        if (!IsFontHandle(font))
            return FALSE;
        (void)DestroyFont(font);  // stock fonts stay, as other stock objects do
        return TRUE;
    }
    // Device contexts and metafiles have calls of their own to go.
    if (object->Type == OBJ_DC || object->Type == OBJ_MEMDC || object->Type == OBJ_ENHMETADC ||
        object->Type == OBJ_ENHMETAFILE)
        return FALSE;
    if (object->Stock)
        return TRUE;
    // A selected object is only marked, and TGdiRef::Release deletes it when its last selection
    // ends. The call still returns TRUE.
    if (object->Selections > 0) {
        object->DeletePending = true;
        return TRUE;
    }
    delete object;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    const TGdiObject* object = FindGdiObject(handle);
    if (object == nullptr)
        return IsFontHandle(static_cast<HFONT>(handle)) ? OBJ_FONT : 0;
    return object->Type;
}

int GetObject(HGDIOBJ handle, int size, void* buffer)
{
    const TGdiObject* object = FindGdiObject(handle);
    // A negative size fails even for fonts and null-buffer size queries.
    if (size < 0)
        return 0;
    if (object == nullptr)
        return GetFontObjectA(static_cast<HFONT>(handle), size, buffer);
    return object->GetObjectData(size, buffer);
}

// ===== Pens ================================================================

// A buffer too small for the whole description gets nothing; an extended
// pen's header ends where its style entries start.
int TGdiPen::GetObjectData(int size, void* buffer) const
{
    if (!Extended) {
        // Only the width's x is kept; y is always 0.
        LOGPEN lp;
        lp.lopnStyle = Style;
        lp.lopnWidth = POINT{Width, 0};
        lp.lopnColor = Color;
        // A buffer smaller than a whole LOGPEN gets 0 rather than a partial copy. A null buffer
        // still returns the full size.
        if (buffer != nullptr && size < static_cast<int>(sizeof lp))
            return 0;
        return CopyOut(&lp, sizeof lp, size, buffer);
    }
    const std::size_t entries = UserStyle.size();
    // The reported size counts only the style entries the pen has. For 3 entries it is the header
    // offset plus 12 bytes.
    const std::size_t bytes = offsetof(EXTLOGPEN, elpStyleEntry) + entries * sizeof(DWORD);
    if (buffer != nullptr && size < static_cast<int>(bytes))
        return 0;
    // EXTLOGPEN declares room for at least one style entry, so with no entries `bytes` is smaller
    // than the struct. The block is sized for the whole struct so that the header memcpy stays
    // inside it, and only `bytes` of it are returned.
    std::vector<std::uint8_t> block(std::max(bytes, sizeof(EXTLOGPEN)));
    EXTLOGPEN head;
    head.elpPenStyle = Style;
    head.elpWidth = static_cast<DWORD>(Width);
    head.elpBrushStyle = Brush.lbStyle;
    head.elpColor = Color;
    head.elpHatch = Brush.lbHatch;
    head.elpNumEntries = static_cast<DWORD>(entries);
    std::memcpy(block.data(), &head, sizeof head);
    if (entries > 0)
        std::memcpy(block.data() + offsetof(EXTLOGPEN, elpStyleEntry), UserStyle.data(), entries * sizeof(DWORD));
    return CopyOut(block.data(), static_cast<int>(bytes), size, buffer);
}

// Styles CreatePen does not draw (user styles, alternate, anything out of
// range) make a solid pen; a negative width counts as its absolute value.
HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only the style bits are kept, so any type, end cap or join bits are dropped.
    DWORD s = static_cast<DWORD>(style) & PS_STYLE_MASK;
    if (s == PS_NULL)
        return static_cast<HPEN>(GetStockObject(NULL_PEN));
    if (s > PS_INSIDEFRAME)
        s = PS_SOLID;
    auto* pen = new TGdiPen();
    pen->Style = s;
    // The 64-bit abs lets INT32_MIN become 2147483648, which is then clamped to INT32_MAX instead
    // of overflowing.
    pen->Width = static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t{width}), INT32_MAX));
    pen->Color = color;
    return pen;
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (lp == nullptr)
        return nullptr;
    // Only lopnWidth.x gives the width.
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* entries)
{
    if (brush == nullptr)
        return nullptr;
    const DWORD type = style & PS_TYPE_MASK;
    const DWORD kind = style & PS_STYLE_MASK;
    if (type != PS_COSMETIC && type != PS_GEOMETRIC)
        return nullptr;
    if (kind > PS_ALTERNATE)
        return nullptr;
    // A cosmetic pen must be exactly 1 wide, use a solid brush, and not be PS_INSIDEFRAME.
    if (type == PS_COSMETIC && (width != 1 || brush->lbStyle != BS_SOLID || kind == PS_INSIDEFRAME))
        return nullptr;
    if (type == PS_GEOMETRIC && kind == PS_ALTERNATE)
        return nullptr;
    if (kind == PS_USERSTYLE) {
        // Between 1 and 16 entries are accepted. Each entry is capped at 0x10000 while summing, so
        // even 16 entries total at most 1,048,576 and the DWORD sum cannot wrap. An all-zero style
        // is refused.
        if (count == 0 || count > 16 || entries == nullptr)
            return nullptr;
        DWORD sum = 0;
        for (DWORD i = 0; i < count; ++i)
            sum += std::min<DWORD>(entries[i], 0x10000);
        if (sum == 0)
            return nullptr;
    } else if (count != 0 || entries != nullptr) {
        return nullptr;
    }
    // A geometric pen takes a negative width as its absolute value.
    const std::int64_t signedWidth = static_cast<std::int32_t>(width);
    const std::int64_t w = type == PS_GEOMETRIC ? std::abs(signedWidth) : signedWidth;
    // Only abs(INT32_MIN) can go past INT32_MAX, and that width is refused.
    if (w < 0 || w > INT32_MAX)
        return nullptr;
    // Hatch and pattern brushes fill the strokes; the brush is copied now, as
    // CreateBrushIndirect would.
    std::unique_ptr<TGdiBrush> fill;
    if (type == PS_GEOMETRIC && brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) {
        LOGBRUSH copy = *brush;
        // CreateBrushIndirect has no case for BS_DIBPATTERN and would return nullptr, so the style
        // is switched to the pointer form. That form reads lbHatch as the DIB's memory.
        if (copy.lbStyle == BS_DIBPATTERN)
            copy.lbStyle = BS_DIBPATTERNPT;  // the packed DIB's handle is its memory
        // The fill brush is an ordinary live object owned by the pen through its unique_ptr, so it
        // is destroyed with the pen and never gets a handle of its own.
        fill.reset(static_cast<TGdiBrush*>(CreateBrushIndirect(&copy)));
        if (fill == nullptr)
            return nullptr;
    }
    auto* pen = new TGdiPen(OBJ_EXTPEN);
    pen->Style = style;
    pen->Width = static_cast<int>(w);
    pen->Color = brush->lbColor;
    pen->Brush = *brush;
    pen->Extended = true;
    pen->Fill = std::move(fill);
    if (kind == PS_USERSTYLE)
        pen->UserStyle.assign(entries, entries + count);
    return pen;
}

// ===== Brushes =============================================================

int TGdiBrush::GetObjectData(int size, void* buffer) const
{
    LOGBRUSH lb;
    lb.lbStyle = Style;
    lb.lbColor = Color;
    // lbHatch returns the source bitmap's handle for pattern brushes and the hatch index for every
    // other style.
    lb.lbHatch = Style == BS_PATTERN || Style == BS_DIBPATTERN ? PatternHandle : static_cast<std::uintptr_t>(Hatch);
    return CopyOut(&lb, sizeof lb, size, buffer);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new TGdiBrush();
    b->Style = BS_SOLID;
    b->Color = color;
    return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // Anything outside HS_HORIZONTAL..HS_DIAGCROSS is refused, which lets HatchBit treat every
    // index past HS_CROSS as the diagonal cross.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto* b = new TGdiBrush();
    b->Style = BS_HATCHED;
    b->Color = color;
    b->Hatch = hatch;
    return b;
}

HBRUSH CreatePatternBrush(HBITMAP pattern)
{
    TGdiBitmap* bm = gdi::BitmapOf(pattern);
    if (bm == nullptr || bm->Width <= 0 || bm->Height <= 0)
        return nullptr;
    auto* b = new TGdiBrush();
    b->Style = BS_PATTERN;
    b->PatternWidth = bm->Width;
    b->PatternHeight = bm->Height;
    b->PatternHandle = reinterpret_cast<std::uintptr_t>(pattern);
    // The pixels are copied now, so later drawing into the bitmap, or deleting it, leaves the
    // brush unchanged. PatternHandle is only reported back by GetObject.
    const gdi::TTarget t = bm->Target();
    // Multiplying in size_t keeps a large width times height from overflowing int.
    const std::size_t n = static_cast<std::size_t>(bm->Width) * static_cast<std::size_t>(bm->Height);
    if (bm->Bpp == 1) {
        b->PatternMono = true;
        // A 1-bit bitmap's pixel values are stored raw, row-major with rows counted from the top,
        // and are given colours only when painted.
        b->PatternBits.resize(n);
        for (int y = 0; y < bm->Height; ++y)
            for (int x = 0; x < bm->Width; ++x)
                b->PatternBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm->Width) +
                               static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(gdi::ReadPixel(t, x, y));
    } else {
        b->PatternColors.resize(n);
        for (int y = 0; y < bm->Height; ++y)
            for (int x = 0; x < bm->Width; ++x)
                b->PatternColors[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm->Width) +
                                 static_cast<std::size_t>(x)] = gdi::PixelToColor(t, gdi::ReadPixel(t, x, y));
    }
    return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (lb == nullptr)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto* b = new TGdiBrush();
        b->Style = BS_NULL;
        return b;
    }
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    // lbHatch carries the bitmap handle for BS_PATTERN and the packed DIB's address for
    // BS_DIBPATTERNPT.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
    // BS_DIBPATTERN and unknown styles yield no brush.
    default: return nullptr;
    }
}

namespace gdi {

TGdiBrush* SysColorBrush(int index)
{
    // There is one lazily made stock brush per system colour, never freed, so a returned pointer
    // stays valid.
    static auto* brushes = new std::array<TGdiBrush*, SYS_COLOR_COUNT>{};
    if (index < 0 || index >= SYS_COLOR_COUNT)
        return nullptr;
    TGdiBrush*& slot = (*brushes)[static_cast<std::size_t>(index)];
    if (slot == nullptr)
        slot = StockBrush(0, BS_SOLID);
    // Follows SetSysColors.
    slot->Color = GetSysColor(index);
    return slot;
}

TGdiBrush* ResolveBrush(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small handle values are system colour indexes plus one. Value 6 gives SysColorBrush(5), and
    // 0 is never treated as an index.
    if (value >= 1 && value <= static_cast<std::uintptr_t>(SYS_COLOR_COUNT))
        return SysColorBrush(static_cast<int>(value) - 1);
    return FindGdiObjectOf<TGdiBrush>(brush, OBJ_BRUSH);
}

namespace {

// 8 x 8 hatches; 1 marks the hatch colour.
bool HatchBit(int hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL: return y == 3;
    case HS_VERTICAL: return x == 4;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 4 || y == 3;
    // HS_DIAGCROSS and any other index land here: both diagonals, such as (0,0) and (0,7).
    default: return x == y || x + y == 7;
    }
}

}  // namespace

bool PrepareBrush(TGdiDC& dc, const TTarget& target, TGdiBrush* brush, int rop2, TBrushUse& use)
{
    if (brush == nullptr)
        brush = dc.S.Brush.As<TGdiBrush>();
    if (brush == nullptr || brush->Style == BS_NULL)
        return false;
    // The brush origin is added to the DC origin, so patterns are aligned in surface pixels and
    // stay continuous across separate fill calls.
    const int phaseX = dc.Origin.x + dc.S.BrushOrg.x;
    const int phaseY = dc.Origin.y + dc.S.BrushOrg.y;
    if (brush->Style == BS_HATCHED) {
        TPattern& p = use.pattern;
        p.width = p.height = 8;
        p.pixels.resize(64);
        const std::uint32_t fg = ColorToPixel(target, Resolve(brush->Color));
        // The gaps of a hatch take the DC's background colour, or are skipped through the
        // transparent mask under TRANSPARENT background mode.
        const std::uint32_t bg = ColorToPixel(target, Resolve(dc.S.BkColor));
        const bool transparent = dc.S.BkMode == TRANSPARENT;
        if (transparent)
            p.transparent.assign(64, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool on = HatchBit(brush->Hatch, x, y);
                p.pixels[static_cast<std::size_t>(y * 8 + x)] = on ? fg : bg;
                if (transparent)
                    p.transparent[static_cast<std::size_t>(y * 8 + x)] = on ? 0 : 1;
            }
        use.painter = TPainter(target, &use.pattern, phaseX, phaseY, rop2);
        return true;
    }
    if (brush->Style == BS_PATTERN || brush->Style == BS_DIBPATTERN) {
        TPattern& p = use.pattern;
        p.width = brush->PatternWidth;
        p.height = brush->PatternHeight;
        const std::size_t n = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
        p.pixels.resize(n);
        if (brush->PatternMono) {
            // For a 1-bit pattern, the DC's text and background colours at paint time decide the
            // colours. Unlike hatches, pattern brushes ignore BkMode.
            const std::uint32_t fg = ColorToPixel(target, Resolve(dc.S.TextColor));
            const std::uint32_t bg = ColorToPixel(target, Resolve(dc.S.BkColor));
            for (std::size_t i = 0; i < n; ++i)
                p.pixels[i] = brush->PatternBits[i] != 0 ? bg : fg;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                p.pixels[i] = ColorToPixel(target, Resolve(brush->PatternColors[i]));
        }
        use.painter = TPainter(target, &use.pattern, phaseX, phaseY, rop2);
        return true;
    }
    COLORREF color = brush->Color;
    if (brush->StockNumber == DC_BRUSH)
        color = dc.S.DcBrushColor;
    use.painter = TPainter(target, ColorToPixel(target, Resolve(color)), rop2);
    return true;
}

namespace {

// Cosmetic dash lengths in pixels (on, off, on, off...).
std::vector<DWORD> CosmeticDashes(DWORD kind)
{
    switch (kind) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
    }
}

// Geometric dash lengths in units of the pen's width.
std::vector<DWORD> GeometricDashes(DWORD kind)
{
    switch (kind) {
    case PS_DASH: return {3, 1};
    case PS_DOT: return {1, 1};
    case PS_DASHDOT: return {3, 1, 1, 1};
    case PS_DASHDOTDOT: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

// Per-pixel on/off pattern. An odd list repeats with on and off swapped, so it
// is doubled. A dash of length 0 still sets one pixel, taken from the gap that
// follows.
std::vector<std::uint8_t> PixelPattern(std::vector<DWORD> entries)
{
    // An empty list means a solid line with no pattern.
    if (entries.empty())
        return {};
    if (entries.size() % 2 != 0) {
        // {9, 6, 3} becomes {9, 6, 3, 9, 6, 3}: on 9, off 6, on 3, off 9, on 6, off 3, for 36
        // pixels.
        const std::vector<DWORD> copy = entries;
        entries.insert(entries.end(), copy.begin(), copy.end());
    }
    std::vector<std::uint8_t> pattern;
    for (std::size_t i = 0; i < entries.size(); i += 2) {
        // Each length is capped at 4096 pixels so that huge user entries cannot make a huge
        // pattern.
        DWORD on = std::min<DWORD>(entries[i], 4096);
        DWORD off = std::min<DWORD>(entries[i + 1], 4096);
        // {0, 3} becomes one pixel on and two off, keeping the period at 3.
        if (on == 0) {
            on = 1;
            if (off > 0)
                --off;
        }
        pattern.insert(pattern.end(), on, 1);
        pattern.insert(pattern.end(), off, 0);
    }
    return pattern;
}

}  // namespace

TPenUse PreparePen(const TGdiDC& dc)
{
    TPenUse use;
    const TGdiPen* pen = dc.S.Pen.As<TGdiPen>();
    // With no pen, or a null-style pen, `use` keeps null = true and nothing is stroked.
    if (pen == nullptr)
        return use;
    const DWORD kind = pen->Style & PS_STYLE_MASK;
    if (kind == PS_NULL)
        return use;
    const bool geometricType = (pen->Style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (pen->Extended && geometricType) {
        if (pen->Brush.lbStyle == BS_NULL)
            return use;  // a pen with a null brush paints nothing
        use.fill = pen->Fill.get();
    }
    use.null = false;
    use.color = pen->StockNumber == DC_PEN ? dc.S.DcPenColor : pen->Color;
    use.color = Resolve(use.color);
    use.insideFrame = kind == PS_INSIDEFRAME;
    // A width of 0 or 1 is always one pixel. Wider pens are scaled to device pixels, and a result
    // below 1 is raised to 1 and then follows the cosmetic rules. Width 3 under identity scale
    // gives 3.
    const double width = pen->Width <= 1 ? 1.0 : std::max(1.0, ScaleX(dc.S, pen->Width));
    if (width > 1) {
        use.cosmetic = false;
        use.width = width;
        // Only extended pens carry caps, joins and dashes. Pens from CreatePen stay solid with
        // round caps and joins at any width.
        if (pen->Extended) {
            use.endCap = pen->Style & PS_ENDCAP_MASK;
            use.join = pen->Style & PS_JOIN_MASK;
            // Dash units are multiplied by the width, so a geometric PS_DASH at width 3 gives {9,
            // 3}.
            std::vector<DWORD> units = kind == PS_USERSTYLE ? pen->UserStyle : GeometricDashes(kind);
            for (DWORD u : units)
                use.dashes.push_back(static_cast<double>(u) * width);
        }
        return use;
    }
    // One pixel wide: the cosmetic line rules, with the pen's dash pattern.
    if (geometricType && pen->Extended)
        use.style.pattern = PixelPattern(kind == PS_USERSTYLE ? pen->UserStyle : GeometricDashes(kind));
    else if (kind == PS_USERSTYLE)
        use.style.pattern = PixelPattern(pen->UserStyle);
    else
        use.style.pattern = PixelPattern(CosmeticDashes(kind));
    return use;
}

}  // namespace gdi

HBRUSH GetSysColorBrush(int index)
{
    return gdi::SysColorBrush(index);
}

// ===== Palettes ============================================================

int TGdiPalette::GetObjectData(int size, void* buffer) const
{
    const auto count = static_cast<WORD>(Entries.size());
    // GetObject on a palette gives only its entry count, as a 2-byte WORD.
    return CopyOut(&count, sizeof count, size, buffer);
}

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    // A palette needs version 0x300 and at least one entry. Its size is fixed from then on,
    // because SetPaletteEntries never grows it.
    if (lp == nullptr || lp->palVersion != 0x300 || lp->palNumEntries == 0)
        return nullptr;
    auto* p = new TGdiPalette();
    p->Entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return p;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto* p = FindGdiObjectOf<TGdiPalette>(palette, OBJ_PAL);
    if (p == nullptr)
        return 0;
    const auto size = static_cast<UINT>(p->Entries.size());
    // A null buffer returns the entry count. Otherwise the copy is clipped to the end: 16 entries
    // with start 10 and count 20 copy 6.
    if (entries == nullptr)
        return size;
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(p->Entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    auto* p = FindGdiObjectOf<TGdiPalette>(palette, OBJ_PAL);
    if (p == nullptr || entries == nullptr)
        return 0;
    const auto size = static_cast<UINT>(p->Entries.size());
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(entries, n, p->Entries.begin() + start);
    return n;
}

// The DC is not used, and the answer is always the fixed 256-entry palette.
UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries)
{
    const auto& sys = gdi::SystemPalette();
    if (entries == nullptr)
        return 256;
    if (start >= 256)
        return 0;
    const UINT n = std::min(count, 256 - start);
    std::copy_n(sys.begin() + start, n, entries);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    auto* p = FindGdiObjectOf<TGdiPalette>(palette, OBJ_PAL);
    if (p == nullptr || p->Entries.empty())
        return CLR_INVALID;
    std::vector<RGBQUAD> quads;
    quads.reserve(p->Entries.size());
    for (const PALETTEENTRY& e : p->Entries)
        quads.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    return static_cast<UINT>(gdi::NearestColorIndex(quads.data(), static_cast<int>(quads.size()), color & 0xFFFFFF));
}
