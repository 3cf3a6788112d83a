// Text on device contexts: the DC's side of TextOut and friends (see
// DeviceText.h); the text engine does the layout and the glyphs.
#include "platform/gdi/DeviceText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/gdi/FontFace.h"
#include "platform/gdi/RecordHook.h"
#include "platform/gdi/Text.h"

using namespace gdi;

namespace {

// A length in logical units at the DC's scale, never rounded to nothing.
int ScaleLength(int length, double scale)
{
    // The rounded value is clamped to ±TextCoordinateLimit before the int conversion, so a huge
    // length times a large scale still gives a representable int.
    const double scaled = std::round(length * scale);
    const auto limit = static_cast<double>(TextCoordinateLimit);
    const int value = static_cast<int>(std::clamp(scaled, -limit, limit));
    // A nonzero length that rounds to zero keeps its sign as ±1. For example, length 1 at scale
    // 0.3 gives round(0.3) = 0, so 1 is returned, and length -1 gives -1, so a thin font or small
    // extra spacing never vanishes.
    if (value == 0 && length != 0)
        return length < 0 ? -1 : 1;
    return value;
}

// The font a DC draws text with. Under a scaling mapping (MM_ANISOTROPIC with
// unequal extents) the height and width of the selected font are logical
// units, so a font of the device size stands in for it while the call runs.
class TDrawFont {
public:
    // With no font selected the stock SYSTEM_FONT is used. Under an identity mapping that handle
    // is drawn with as it is and nothing is created.
    explicit TDrawFont(const TGdiDC& dc)
    {
        HFONT selected = dc.S.Font.Get() != nullptr ? dc.S.Font.Get() : GetStockFont(SYSTEM_FONT);
        font_ = selected;
        if (IsIdentityScale(dc.S))
            return;
        LOGFONTA d = FontDescription(selected);
        // A height of 0 leaves the size to the font mapper and would scale to 0. Taking tmHeight
        // first gives the scaling a real height to work on; if the metrics call fails, 0 stays and
        // ScaleLength keeps it 0.
        if (d.lfHeight == 0) {
            TEXTMETRICA metrics{};
            if (GetFontTextMetrics(selected, &metrics))
                d.lfHeight = metrics.tmHeight;
        }
        // The factor is the absolute viewport/window ratio, so the sign of lfHeight (cell versus
        // character height) is kept. For example, lfHeight -12 with ViewportExt.cy 20 and
        // WindowExt.cy -10 gives |20 / -10| = 2 and -24.
        d.lfHeight = ScaleLength(d.lfHeight, std::fabs(static_cast<double>(dc.S.ViewportExt.cy) / dc.S.WindowExt.cy));
        d.lfWidth = ScaleLength(d.lfWidth, std::fabs(static_cast<double>(dc.S.ViewportExt.cx) / dc.S.WindowExt.cx));
        // If creation fails, font_ stays the selected font, so text is still drawn, only at the
        // unscaled size.
        owned_ = CreateFontIndirectA(&d);
        if (owned_ != nullptr)
            font_ = owned_;
    }
    // Only a font this object created is destroyed; the DC's selected font is left alone.
    ~TDrawFont()
    {
        if (owned_ != nullptr)
            (void)DestroyFont(owned_);
    }
    // Copying is deleted so the owned font has exactly one destroyer.
    TDrawFont(const TDrawFont&) = delete;
    TDrawFont& operator=(const TDrawFont&) = delete;
    [[nodiscard]] HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
    HFONT owned_ = nullptr;
};

// A DC's text state for one drawing call, with the places the text engine
// takes: with a plain mapping logical coordinates and an offset to surface
// pixels (or to device coordinates for paths); with a scaling mapping every
// point, rectangle and length is mapped to device pixels first.
class TDcText {
public:
    // Members are initialised in declaration order (state, dc_, font_, scaled_), so font_ already
    // holds its handle when the body copies it into state. The character extra is scaled
    // horizontally, because it widens each advance.
    TDcText(const TGdiDC& dc, bool forPath) : dc_(dc), font_(dc), scaled_(!IsIdentityScale(dc.S))
    {
        state.font = font_.Get();
        state.textColor = Resolve(dc.S.TextColor);
        state.backgroundColor = Resolve(dc.S.BkColor);
        state.backgroundMode = dc.S.BkMode;
        state.textAlign = dc.S.TextAlign;
        state.characterExtra = scaled_ ? ScaleLength(dc.S.CharExtra, ScaleX(dc.S, 1.0)) : dc.S.CharExtra;
        const POINT position = scaled_ ? ToDevice(dc.S, dc.S.Position) : dc.S.Position;
        state.currentPosition = TTextPoint{position.x, position.y};
        POINT origin{0, 0};
        // Plain mapping: the engine gets logical points plus the offset of logical (0,0), in
        // device coordinates for paths or on the surface for pixels. Scaling mapping: points are
        // already device pixels, so a path needs no offset and painting needs only the DC's
        // Origin.
        if (!scaled_)
            origin = forPath ? ToDevice(dc.S, POINT{0, 0}) : ToSurface(dc, POINT{0, 0});
        else if (!forPath)
            origin = dc.Origin;
        state.origin = TTextPoint{origin.x, origin.y};
    }

    // A reference point as the engine takes it.
    [[nodiscard]] POINT Point(int x, int y) const { return scaled_ ? ToDevice(dc_.S, POINT{x, y}) : POINT{x, y}; }
    // Under a mapping with a negative extent the mapped corners can swap, so they are reordered to
    // keep left <= right and top <= bottom.
    [[nodiscard]] TTextRect Rect(const RECT& r) const
    {
        if (!scaled_)
            return TTextRect{r.left, r.top, r.right, r.bottom};
        const POINT a = ToDevice(dc_.S, POINT{r.left, r.top});
        const POINT b = ToDevice(dc_.S, POINT{r.right, r.bottom});
        return TTextRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Advances in device pixels: the running sum is scaled, so rounding does
    // not add up along the text.
    [[nodiscard]] const INT* Advances(const INT* dx, std::size_t count)
    {
        if (!scaled_ || dx == nullptr)
            return dx;
        const double sx = ScaleX(dc_.S, 1.0);
        advances_.resize(count);
        // The sum is a long long so that many large advances cannot overflow before scaling.
        long long sum = 0;
        int previous = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sum += dx[i];
            const auto at = static_cast<int>(std::clamp<double>(std::round(static_cast<double>(sum) * sx),
                                                                -TextCoordinateLimit, TextCoordinateLimit));
            advances_[i] = at - previous;
            previous = at;
        }
        return advances_.data();
    }
    // Takes the current position the engine moved back into the DC.
    void StorePosition(TGdiDC& dc) const
    {
        const POINT p{state.currentPosition.x, state.currentPosition.y};
        dc.S.Position = scaled_ ? ToLogical(dc.S, p) : p;
    }
    // A device extent back in logical units (DrawText's measurements).
    [[nodiscard]] int LogicalHeight(int height) const
    {
        return scaled_ ? ScaleLength(height,
                                     1.0 / std::fabs(static_cast<double>(dc_.S.ViewportExt.cy) / dc_.S.WindowExt.cy))
                       : height;
    }
    [[nodiscard]] int LogicalWidth(int width) const
    {
        return scaled_ ? ScaleLength(width, 1.0 / ScaleX(dc_.S, 1.0)) : width;
    }

    // Read and written by the engine. Callers hand it over and then call StorePosition to pick up
    // the moved position.
    TTextState state;

private:
    const TGdiDC& dc_;
    // Holds any scaled font alive for as long as state.font may be used.
    TDrawFont font_;
    bool scaled_;
    std::vector<INT> advances_;
};

// The DC's pixels and visible rectangles as the text engine takes them.
struct TTextScope {
    // When the draw scope fails, the target is left default and the clip list empty; callers check
    // scope.Ok() before using them.
    explicit TTextScope(TGdiDC& dc) : scope(dc)
    {
        if (!scope.Ok())
            return;
        for (const RECT& r : EffectiveClip(dc).Rects())
            clip.push_back(TTextRect{r.left, r.top, r.right, r.bottom});
        target.bits = scope.target.row0;
        target.width = scope.target.width;
        target.height = scope.target.height;
        target.stride = static_cast<int>(scope.target.pitch);
        target.bitsPerPixel = scope.target.bpp;
        // target.clipRects points into clip's storage, so clip must not change while the target is
        // used.
        target.clipRects = clip.data();
        target.clipCount = static_cast<int>(clip.size());
    }
    // Two checks with different results for callers. If scope.scope.Ok() fails there are no
    // pixels, only the position moves, and the call succeeds. If this check fails the pixels exist
    // at a depth other than 24 or 32 bits, and the call fails.
    [[nodiscard]] bool Ok() const { return scope.Ok() && (scope.target.bpp == 24 || scope.target.bpp == 32); }
    TDrawScope scope;
    std::vector<TTextRect> clip;
    TTextTarget target;
};

// Glyph outlines into the DC's open path (quadratic pieces become cubics).
class TPathSink final : public TTextOutlineSink {
public:
    explicit TPathSink(HDC dc) : dc_(dc) {}
    void MoveTo(double x, double y) override
    {
        (void)PathMoveTo(dc_, x, y);
        // last_ is tracked because QuadTo needs the current point as its start.
        last_ = {x, y};
    }
    void LineTo(double x, double y) override
    {
        (void)PathLineTo(dc_, x, y);
        last_ = {x, y};
    }
    void QuadTo(double cx, double cy, double x, double y) override
    {
        // A quadratic becomes an exact cubic with control points P0 + 2/3(C − P0) and P + 2/3(C −
        // P). For example, from (0,0) with control (3,3) to (6,0) this gives (2,2) and (4,2).
        CubicTo(last_.x + 2.0 / 3.0 * (cx - last_.x), last_.y + 2.0 / 3.0 * (cy - last_.y), x + 2.0 / 3.0 * (cx - x),
                y + 2.0 / 3.0 * (cy - y), x, y);
    }
    void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override
    {
        (void)PathBezierTo(dc_, c1x, c1y, c2x, c2y, x, y);
        last_ = {x, y};
    }
    void Close() override { (void)PathCloseFigure(dc_); }

private:
    HDC dc_;
    TPointD last_{0, 0};
};

// Takes outlines nowhere (for MoveAsText).
class TNoSink final : public TTextOutlineSink {
public:
    void MoveTo(double, double) override {}
    void LineTo(double, double) override {}
    void QuadTo(double, double, double, double) override {}
    void CubicTo(double, double, double, double, double, double) override {}
    void Close() override {}
};

template <class Char>
std::basic_string_view<Char> View(const Char* text, long long count)
{
    // A null pointer gives empty text whatever the count. A negative count means NUL-terminated.
    // ExtTextOut's UINT count converts to a non-negative long long, so it always means an exact
    // length.
    if (text == nullptr)
        return {};
    if (count < 0)
        return std::basic_string_view<Char>(text);
    return std::basic_string_view<Char>(text, static_cast<std::size_t>(count));
}

// The text of a recorded call, in the field of its form.
void PutText(TGdiCall& call, std::string_view text)
{
    // The overload follows the character type: byte text goes to Text, 16-bit text to WideText.
    call.Text.assign(text);
}

void PutText(TGdiCall& call, std::u16string_view text)
{
    call.WideText.assign(text);
}

template <class Char>
constexpr TGdiOp OpOf(TGdiOp ansi, TGdiOp wide)
{
    // One-byte characters select the ANSI operation, anything wider the wide one.
    return sizeof(Char) == 1 ? ansi : wide;
}

// Text into the open path; false when no path is open.
template <class Char>
bool TextIntoPath(HDC h, TGdiDC& dc, int x, int y, std::basic_string_view<Char> text, const INT* dx)
{
    // With a path open the text becomes outlines in device coordinates (forPath) and no pixels are
    // touched.
    if (!dc.Path.open)
        return false;
    TDcText t(dc, true);
    const POINT p = t.Point(x, y);
    TPathSink sink(h);
    TextOutlineOnState(t.state, p.x, p.y, text, sink, t.Advances(dx, text.size()));
    t.StorePosition(dc);
    return true;
}

// Text that paints nothing (no pixels, or none visible) still moves the
// current position under TA_UPDATECP.
template <class Char>
void MoveAsText(TGdiDC& dc, int x, int y, std::basic_string_view<Char> text, const INT* dx)
{
    // Without TA_UPDATECP there is nothing to do. With it, the layout runs into a sink that drops
    // the outlines, only to learn where the position ends.
    if ((dc.S.TextAlign & TA_UPDATECP) == 0)
        return;
    TDcText t(dc, true);
    const POINT p = t.Point(x, y);
    TNoSink sink;
    TextOutlineOnState(t.state, p.x, p.y, text, sink, t.Advances(dx, text.size()));
    t.StorePosition(dc);
}

template <class Char>
BOOL TextOutAny(HDC h, int x, int y, std::basic_string_view<Char> text)
{
    // An unknown handle fails before anything is recorded.
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    // The call is recorded before any other step, so it is kept whether it then goes into a path,
    // moves the position only, or paints.
    if (rec) {
        TGdiCall call = TRecordScope::Call(OpOf<Char>(TGdiOp::TextOutA, TGdiOp::TextOutW), {x, y});
        PutText(call, text);
        rec.Put(std::move(call));
    }
    if (TextIntoPath(h, *dc, x, y, text, nullptr))
        return TRUE;
    TTextScope scope(*dc);
    if (!scope.scope.Ok()) {
        MoveAsText(*dc, x, y, text, nullptr);
        return TRUE;
    }
    if (!scope.Ok())
        return FALSE;
    TDcText t(*dc, false);
    const POINT p = t.Point(x, y);
    const bool ok = TextOutOnTarget(scope.target, t.state, p.x, p.y, text);
    // The position is stored even when painting reports failure, since the engine may already have
    // moved it.
    t.StorePosition(*dc);
    return ok ? TRUE : FALSE;
}

template <class Char>
BOOL ExtTextOutAny(HDC h, int x, int y, UINT options, const RECT* rect, std::basic_string_view<Char> text,
                   const INT* dx)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TRecordScope rec(*dc);
    if (rec) {
        TGdiCall call = TRecordScope::Call(OpOf<Char>(TGdiOp::ExtTextOutA, TGdiOp::ExtTextOutW),
                                           {x, y, static_cast<LONG>(options)});
        // The rectangle's four values follow x, y and options only when a rectangle is given. One
        // Dx entry is kept for each character.
        if (rect != nullptr)
            call.Args.insert(call.Args.end(), {rect->left, rect->top, rect->right, rect->bottom});
        PutText(call, text);
        if (dx != nullptr)
            call.Dx.assign(dx, dx + text.size());
        rec.Put(std::move(call));
    }
    if (TextIntoPath(h, *dc, x, y, text, dx))
        return TRUE;
    TTextScope scope(*dc);
    if (!scope.scope.Ok()) {
        MoveAsText(*dc, x, y, text, dx);
        return TRUE;
    }
    if (!scope.Ok())
        return FALSE;
    TDcText t(*dc, false);
    const POINT p = t.Point(x, y);
    TTextRect r{};
    // r is mapped only when a rectangle is given; otherwise the engine gets null rather than the
    // empty default.
    if (rect != nullptr)
        r = t.Rect(*rect);
    const bool ok = ExtTextOutOnTarget(scope.target, t.state, p.x, p.y, options, rect != nullptr ? &r : nullptr, text,
                                       t.Advances(dx, text.size()));
    t.StorePosition(*dc);
    return ok ? TRUE : FALSE;
}

template <class Char>
int DrawTextAny(HDC h, std::basic_string_view<Char> text, RECT* rect, UINT format)
{
    // A null rectangle returns 0 before recording, because both measuring and painting need it.
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr)
        return 0;
    TRecordScope rec(*dc);
    if (rec) {
        TGdiCall call =
            TRecordScope::Call(OpOf<Char>(TGdiOp::DrawTextA, TGdiOp::DrawTextW),
                               {rect->left, rect->top, rect->right, rect->bottom, static_cast<LONG>(format)});
        PutText(call, text);
        rec.Put(std::move(call));
    }
    TDcText t(*dc, false);
    TTextRect r = t.Rect(*rect);
    int height = 0;
    TTextScope scope(*dc);
    // DT_CALCRECT measures without painting even when pixels exist. With no pixels the layout
    // still runs, so the height comes back and the rectangle is left as given.
    if ((format & DT_CALCRECT) != 0 || !scope.scope.Ok()) {
        // Measuring, or nothing to paint: the height (and the rectangle) only.
        height = DrawTextOnTarget(nullptr, t.state, text, r, format);
    } else {
        // Reached only after recording, so an unsupported pixel depth fails a call that is already
        // recorded.
        if (!scope.Ok())
            return 0;
        height = DrawTextOnTarget(&scope.target, t.state, text, r, format);
    }
    if ((format & DT_CALCRECT) != 0) {
        // Only right and bottom change, keeping the caller's left and top. The sums are done in 64
        // bits so a large left plus width cannot overflow int before the cast.
        rect->right = static_cast<LONG>(static_cast<std::int64_t>(rect->left) + t.LogicalWidth(r.right - r.left));
        rect->bottom = static_cast<LONG>(static_cast<std::int64_t>(rect->top) + t.LogicalHeight(r.bottom - r.top));
    }
    return t.LogicalHeight(height);
}

// Measurements answer in logical units with the selected font as it is.
TTextState MeasuringState(const TGdiDC& dc)
{
    // No TDrawFont and no scaling: the selected font's own sizes are logical units, so the results
    // are already logical. Colours, alignment and position stay at their defaults because
    // measuring does not use them.
    TTextState s;
    s.font = dc.S.Font.Get();
    s.characterExtra = dc.S.CharExtra;
    return s;
}

template <class Char>
BOOL ExtentAny(HDC h, std::basic_string_view<Char> text, SIZE* size)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr || size == nullptr)
        return FALSE;
    // Both the DC and the output must exist; otherwise FALSE is returned and size is not written.
    const TTextSize s = MeasureText(MeasuringState(*dc), text);
    *size = SIZE{s.cx, s.cy};
    return TRUE;
}

template <class Char>
BOOL ExtentExAny(HDC h, std::basic_string_view<Char> text, int maxExtent, int* fit, int* extents, SIZE* size)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr)
        return FALSE;
    TTextSize s{};
    // fit and extents go to MeasureTextEx as given; only size is optional here, and it is written
    // only after success.
    if (!MeasureTextEx(MeasuringState(*dc), text, maxExtent, fit, extents, &s))
        return FALSE;
    if (size != nullptr)
        *size = SIZE{s.cx, s.cy};
    return TRUE;
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count)
{
    // A negative count becomes an empty string here rather than meaning NUL-terminated as it does
    // in DrawText. The call is still recorded.
    return TextOutAny(dc, x, y, View(text, count < 0 ? 0 : count));
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count)
{
    return TextOutAny(dc, x, y, View(text, count < 0 ? 0 : count));
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const INT* dx)
{
    return ExtTextOutAny(dc, x, y, options, rect, View(text, count), dx);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count, const INT* dx)
{
    return ExtTextOutAny(dc, x, y, options, rect, View(text, count), dx);
}

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format)
{
    // count goes to View unchanged, so -1 measures up to the terminating NUL.
    return DrawTextAny(dc, View(text, count), rect, format);
}

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format)
{
    return DrawTextAny(dc, View(text, count), rect, format);
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size)
{
    return ExtentAny(dc, View(text, count < 0 ? 0 : count), size);
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size)
{
    return ExtentAny(dc, View(text, count < 0 ? 0 : count), size);
}

BOOL GetTextExtentExPointA(HDC dc, const char* text, int count, int maxExtent, int* fit, int* extents, SIZE* size)
{
    return ExtentExAny(dc, View(text, count < 0 ? 0 : count), maxExtent, fit, extents, size);
}

BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* extents, SIZE* size)
{
    return ExtentExAny(dc, View(text, count < 0 ? 0 : count), maxExtent, fit, extents, size);
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* metrics)
{
    const TGdiDC* dc = DcOf(h);
    // The stored font handle is passed as it is; the SYSTEM_FONT fallback that drawing uses does
    // not apply to metrics, widths or the face name.
    return dc != nullptr && metrics != nullptr && GetFontTextMetrics(dc->S.Font.Get(), metrics) ? TRUE : FALSE;
}

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* metrics)
{
    const TGdiDC* dc = DcOf(h);
    return dc != nullptr && metrics != nullptr && GetFontTextMetrics(dc->S.Font.Get(), metrics) ? TRUE : FALSE;
}

BOOL GetCharWidth32A(HDC h, UINT first, UINT last, INT* widths)
{
    const TGdiDC* dc = DcOf(h);
    return dc != nullptr && widths != nullptr && GetFontCharWidthsA(dc->S.Font.Get(), first, last, widths) ? TRUE
                                                                                                           : FALSE;
}

BOOL GetCharWidth32W(HDC h, UINT first, UINT last, INT* widths)
{
    const TGdiDC* dc = DcOf(h);
    return dc != nullptr && widths != nullptr && GetFontCharWidthsW(dc->S.Font.Get(), first, last, widths) ? TRUE
                                                                                                           : FALSE;
}

int GetTextFaceA(HDC h, int count, char* faceName)
{
    const TGdiDC* dc = DcOf(h);
    // Without a DC no face name is written and 0 is returned.
    return dc != nullptr ? GetFontTextFace(dc->S.Font.Get(), count, faceName) : 0;
}
