// Text on device contexts: the DC's side of TextOut and friends (see
// DeviceText.h); the text engine does the layout and the glyphs.
#include "platform/gdi/DeviceText.h"

#include <cstring>
#include <string_view>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Text.h"

using namespace gdi;

namespace {

// The text state of a DC, with logical coordinates moved to surface pixels
// (or to device coordinates for paths).
TTextState StateOf(const TGdiDC& dc, bool forPath)
{
    TTextState s;
    s.font = dc.S.Font.Get();
    s.textColor = Resolve(dc.S.TextColor);
    s.backgroundColor = Resolve(dc.S.BkColor);
    s.backgroundMode = dc.S.BkMode;
    s.textAlign = dc.S.TextAlign;
    s.currentPosition = TTextPoint{dc.S.Position.x, dc.S.Position.y};
    s.characterExtra = dc.S.CharExtra;
    const POINT o = forPath ? ToDevice(dc.S, POINT{0, 0}) : ToSurface(dc, POINT{0, 0});
    s.origin = TTextPoint{o.x, o.y};
    return s;
}

// The DC's pixels and visible rectangles as the text engine takes them.
struct TTextScope
{
    explicit TTextScope(TGdiDC& dc) : scope(dc)
    {
        if (!scope.Ok()) return;
        for (const RECT& r : EffectiveClip(dc).Rects()) clip.push_back(TTextRect{r.left, r.top, r.right, r.bottom});
        target.bits = scope.target.row0;
        target.width = scope.target.width;
        target.height = scope.target.height;
        target.stride = static_cast<int>(scope.target.pitch);
        target.bitsPerPixel = scope.target.bpp;
        target.clipRects = clip.data();
        target.clipCount = static_cast<int>(clip.size());
    }
    [[nodiscard]] bool Ok() const { return scope.Ok() && (scope.target.bpp == 24 || scope.target.bpp == 32); }
    TDrawScope scope;
    std::vector<TTextRect> clip;
    TTextTarget target;
};

// Glyph outlines into the DC's open path (quadratic pieces become cubics).
class TPathSink final : public TTextOutlineSink
{
public:
    explicit TPathSink(HDC dc) : dc_(dc) {}
    void MoveTo(double x, double y) override
    {
        (void)PathMoveTo(dc_, x, y);
        last_ = {x, y};
    }
    void LineTo(double x, double y) override
    {
        (void)PathLineTo(dc_, x, y);
        last_ = {x, y};
    }
    void QuadTo(double cx, double cy, double x, double y) override
    {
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

template <class Char>
std::basic_string_view<Char> View(const Char* text, long long count)
{
    if (text == nullptr) return {};
    if (count < 0) return std::basic_string_view<Char>(text);
    return std::basic_string_view<Char>(text, static_cast<std::size_t>(count));
}

template <class Char>
BOOL TextOutAny(HDC h, int x, int y, std::basic_string_view<Char> text)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr) return FALSE;
    if (dc->Path.open)
    {
        TTextState state = StateOf(*dc, true);
        TPathSink sink(h);
        TextOutlineOnState(state, x, y, text, sink);
        dc->S.Position = POINT{state.currentPosition.x, state.currentPosition.y};
        return TRUE;
    }
    TTextScope scope(*dc);
    if (!scope.scope.Ok()) return TRUE;
    if (!scope.Ok()) return FALSE;
    TTextState state = StateOf(*dc, false);
    const bool ok = TextOutOnTarget(scope.target, state, x, y, text);
    dc->S.Position = POINT{state.currentPosition.x, state.currentPosition.y};
    return ok ? TRUE : FALSE;
}

template <class Char>
BOOL ExtTextOutAny(HDC h, int x, int y, UINT options, const RECT* rect, std::basic_string_view<Char> text,
                   const INT* dx)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr) return FALSE;
    TTextScope scope(*dc);
    if (!scope.scope.Ok()) return TRUE;
    if (!scope.Ok()) return FALSE;
    TTextState state = StateOf(*dc, false);
    TTextRect r{};
    if (rect != nullptr) r = TTextRect{rect->left, rect->top, rect->right, rect->bottom};
    const bool ok = ExtTextOutOnTarget(scope.target, state, x, y, options, rect != nullptr ? &r : nullptr, text, dx);
    dc->S.Position = POINT{state.currentPosition.x, state.currentPosition.y};
    return ok ? TRUE : FALSE;
}

template <class Char>
int DrawTextAny(HDC h, std::basic_string_view<Char> text, RECT* rect, UINT format)
{
    TGdiDC* dc = DcOf(h);
    if (dc == nullptr || rect == nullptr) return 0;
    TTextRect r{rect->left, rect->top, rect->right, rect->bottom};
    TTextState state = StateOf(*dc, false);
    int height = 0;
    if ((format & DT_CALCRECT) != 0)
    {
        height = DrawTextOnTarget(nullptr, state, text, r, format);
    }
    else
    {
        TTextScope scope(*dc);
        if (!scope.Ok()) return 0;
        height = DrawTextOnTarget(&scope.target, state, text, r, format);
    }
    *rect = RECT{r.left, r.top, r.right, r.bottom};
    return height;
}

template <class Char>
BOOL ExtentAny(HDC h, std::basic_string_view<Char> text, SIZE* size)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr || size == nullptr) return FALSE;
    const TTextSize s = MeasureText(StateOf(*dc, false), text);
    *size = SIZE{s.cx, s.cy};
    return TRUE;
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count)
{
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

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                 const INT* dx)
{
    return ExtTextOutAny(dc, x, y, options, rect, View(text, count), dx);
}

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format)
{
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

BOOL GetTextExtentExPointA(HDC h, const char* text, int count, int maxExtent, int* fit, int* extents, SIZE* size)
{
    const TGdiDC* dc = DcOf(h);
    if (dc == nullptr) return FALSE;
    TTextSize s{};
    if (!MeasureTextEx(StateOf(*dc, false), View(text, count < 0 ? 0 : count), maxExtent, fit, extents, &s)) return FALSE;
    if (size != nullptr) *size = SIZE{s.cx, s.cy};
    return TRUE;
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* metrics)
{
    const TGdiDC* dc = DcOf(h);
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
    return dc != nullptr && widths != nullptr && GetFontCharWidthsA(dc->S.Font.Get(), first, last, widths) ? TRUE : FALSE;
}

BOOL GetCharWidth32W(HDC h, UINT first, UINT last, INT* widths)
{
    const TGdiDC* dc = DcOf(h);
    return dc != nullptr && widths != nullptr && GetFontCharWidthsW(dc->S.Font.Get(), first, last, widths) ? TRUE : FALSE;
}

int GetTextFaceA(HDC h, int count, char* faceName)
{
    const TGdiDC* dc = DcOf(h);
    return dc != nullptr ? GetFontTextFace(dc->S.Font.Get(), count, faceName) : 0;
}
