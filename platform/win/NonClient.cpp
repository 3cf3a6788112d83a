// The non-client model: frames, captions and scroll bars of plain windows,
// their default client rectangle (WM_NCCALCSIZE), hit testing
// (WM_NCHITTEST) and painting (WM_NCPAINT), in the classic look.
//
// Frame sizes follow the styles: a sizing frame (WS_THICKFRAME) is 4 pixels,
// a dialog frame (WS_DLGFRAME or WS_EX_DLGMODALFRAME) 3, a thin border
// (WS_BORDER) 1; WS_EX_CLIENTEDGE adds 2 and WS_EX_STATICEDGE 1. A caption
// (WS_CAPTION) is 19 pixels high including its bottom line, 15 for tool
// windows. Scroll bars are 16 pixels wide.
#include <algorithm>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

// Width of a vertical bar and height of a horizontal one, and also the length of each square arrow
// button; DefaultClientRect and ScrollBarRect use this constant rather than a system metric.
constexpr int kScrollSize = 16;
// Smallest thumb length in pixels for a bar with a page size, so a very large range cannot shrink
// the thumb to nothing.
constexpr int kMinThumb = 8;

// Fills the box from l,t to r,b with a system colour brush; an empty or inverted box draws
// nothing, so callers can pass zero-width strips without checking first.
void Strip(HDC dc, int l, int t, int r, int b, int colorIndex)
{
    const RECT rc{l, t, r, b};
    if (!IsRectEmpty(&rc))
        FillRect(dc, &rc, GetSysColorBrush(colorIndex));
}

// A one-pixel rectangle outline: top and left in one colour, bottom and right in another.
void Edge(HDC dc, const RECT& r, int topLeft, int bottomRight)
{
    if (IsRectEmpty(&r))
        return;
    // The top row stops one pixel short of the right side and the left column skips both end rows,
    // so the bottom-right colour owns the top-right and bottom-left corner pixels and the top-left
    // colour owns only the top-left corner.
    Strip(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
    Strip(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, topLeft);
    Strip(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    Strip(dc, r.right - 1, r.top, r.right, r.bottom - 1, bottomRight);
}

// Draws a filled three-point arrow head around the rectangle's centre, in button text colour or
// grey text colour when disabled; the brush and pen are created for each call and deleted
// afterwards.
void Triangle(HDC dc, const RECT& r, int direction, bool enabled)
{
    // direction: 0 up, 1 down, 2 left, 3 right
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    POINT p[3];
    // Example: for r = {0, 0, 16, 16}, cx = cy = 8 and the up arrow is (5, 9), (11, 9), (8, 6),
    // which is 7 pixels wide and 4 high; the other directions mirror or rotate these offsets.
    switch (direction) {
    case 0:
        p[0] = {cx - 3, cy + 1};
        p[1] = {cx + 3, cy + 1};
        p[2] = {cx, cy - 2};
        break;
    case 1:
        p[0] = {cx - 3, cy - 1};
        p[1] = {cx + 3, cy - 1};
        p[2] = {cx, cy + 2};
        break;
    case 2:
        p[0] = {cx + 1, cy - 3};
        p[1] = {cx + 1, cy + 3};
        p[2] = {cx - 2, cy};
        break;
    default:
        p[0] = {cx - 1, cy - 3};
        p[1] = {cx - 1, cy + 3};
        p[2] = {cx + 2, cy};
        break;
    }
    const COLORREF color = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, p, 3);
    // The previous brush and pen go back into the DC before DeleteObject, because a GDI object
    // still selected into a DC is not deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// A bar counts as enabled only when its arrows are not both disabled, its range holds more than
// one value (max greater than min) and IsReallyEnabled holds for the window; with min equal to max
// the bar draws grey arrows and no thumb.
bool BarEnabled(const TWindow* w, int bar)
{
    const TScrollBar& b = bar == SB_VERT ? w->vscroll : w->hscroll;
    return b.disabledArrows != ESB_DISABLE_BOTH && b.max > b.min && IsReallyEnabled(w);
}

// Paints one bar: the track fills the space between two push-button arrow squares, the arrows get
// triangles, and the thumb is drawn only when the bar is enabled and ScrollBarThumb gave it a
// nonzero length.
void DrawOneBar(TWindow* w, HDC dc, int bar)
{
    const RECT r = ScrollBarRect(w, bar);
    if (IsRectEmpty(&r))
        return;
    int top = 0;
    int bottom = 0;
    int arrow = 0;
    // ScrollBarThumb works out the same rectangle again; its top and bottom are offsets from the
    // bar's own start, arrow included, which is why r.top or r.left is added when the thumb is
    // placed.
    ScrollBarThumb(w, bar, top, bottom, arrow);
    const bool vertical = bar == SB_VERT;
    const bool enabled = BarEnabled(w, bar);
    RECT first = r;
    RECT second = r;
    RECT track = r;
    if (vertical) {
        first.bottom = r.top + arrow;
        second.top = r.bottom - arrow;
        track.top = first.bottom;
        track.bottom = second.top;
    } else {
        first.right = r.left + arrow;
        second.left = r.right - arrow;
        track.left = first.right;
        track.right = second.left;
    }
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    for (RECT* b : {&first, &second}) {
        // DrawFrameControl takes a non-const rectangle, so a copy is passed and first and second
        // stay unchanged for the triangles drawn afterwards.
        RECT c = *b;
        DrawFrameControl(dc, &c, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    Triangle(dc, first, vertical ? 0 : 2, enabled);
    Triangle(dc, second, vertical ? 1 : 3, enabled);
    if (enabled && bottom > top) {
        RECT thumb = vertical ? RECT{r.left, r.top + top, r.right, r.top + bottom}
                              : RECT{r.left + top, r.top, r.left + bottom, r.bottom};
        DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

}  // namespace

// Gives every side the same frame width, chosen from the style bits: a sizing frame is checked
// before a dialog frame, which is checked before a thin border, and the client and static edges
// add to it. The caption height is kept apart in caption. Example with the sizes above: a sizing
// window with WS_EX_CLIENTEDGE gets 4 + 2 = 6 per side.
TFrame FrameOf(DWORD style, DWORD exStyle)
{
    TFrame f;
    int b = 0;
    if ((style & WS_THICKFRAME) != 0)
        b = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0)
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if ((style & WS_BORDER) != 0)
        b = GetSystemMetrics(SM_CXBORDER);
    if ((exStyle & WS_EX_CLIENTEDGE) != 0)
        b += GetSystemMetrics(SM_CXEDGE);
    if ((exStyle & WS_EX_STATICEDGE) != 0)
        b += GetSystemMetrics(SM_CXBORDER);
    f.left = f.top = f.right = f.bottom = b;
    // WS_CAPTION is the two bits WS_BORDER and WS_DLGFRAME together, so comparing against the
    // whole mask leaves a window with WS_DLGFRAME alone without a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        f.caption = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) != 0 ? SM_CYSMCAPTION : SM_CYCAPTION);
    return f;
}

// Only the style bit decides; a bar with an empty range still takes its space, and neither the
// range nor the arrow state affects the layout.
bool HasVisibleScrollBar(const TWindow* w, int bar)
{
    return (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// Builds the client rectangle in the same coordinates as window: inset by the frame, with the
// caption and menu bar below the top frame, then a vertical bar on the right (or on the left with
// WS_EX_LEFTSCROLLBAR) and a horizontal bar at the bottom. Example: a 200x150 window at the origin
// with a 4-pixel frame, a 19-pixel caption, MenuBarHeight giving 0 and WS_VSCROLL yields {4, 23,
// 180, 146}.
RECT DefaultClientRect(const TWindow* w, const RECT& window)
{
    if ((w->style & WS_MINIMIZE) != 0)
        return RECT{window.left, window.top, window.left, window.top};
    const TFrame f = FrameOf(w->style, w->exStyle);
    const int bar = MenuBarHeight(const_cast<TWindow*>(w), Width(window));
    RECT r{window.left + f.left, window.top + f.top + f.caption + bar, window.right - f.right,
           window.bottom - f.bottom};
    if (HasVisibleScrollBar(w, SB_VERT)) {
        if ((w->exStyle & WS_EX_LEFTSCROLLBAR) != 0)
            r.left += kScrollSize;
        else
            r.right -= kScrollSize;
    }
    if (HasVisibleScrollBar(w, SB_HORZ))
        r.bottom -= kScrollSize;
    // A window smaller than its frame and bars gets an empty rectangle with right equal to left
    // and bottom equal to top, never a negative width.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Bar rectangles are in window coordinates and lie just outside the client rectangle from
// ClientInWindow, spanning only the client's height or width, so the corner square where both bars
// meet belongs to neither; the result is empty when the style lacks the bar or the window is
// minimized.
RECT ScrollBarRect(const TWindow* w, int bar)
{
    if (!HasVisibleScrollBar(w, bar) || (w->style & WS_MINIMIZE) != 0)
        return RECT{};
    const RECT c = ClientInWindow(w);
    if (bar == SB_VERT) {
        if ((w->exStyle & WS_EX_LEFTSCROLLBAR) != 0)
            return RECT{c.left - kScrollSize, c.top, c.left, c.bottom};
        return RECT{c.right, c.top, c.right + kScrollSize, c.bottom};
    }
    return RECT{c.left, c.bottom, c.right, c.bottom + kScrollSize};
}

// Sets arrow to the arrow button length, which is 16 or half the bar when the bar is shorter than
// 32, and sets top and bottom to the thumb's span as offsets from the bar start, leaving both 0
// when no thumb shows. The thumb length is track times page over range, at least kMinThumb, or the
// system thumb height when page is 0.
void ScrollBarThumb(const TWindow* w, int bar, int& top, int& bottom, int& arrow)
{
    const RECT r = ScrollBarRect(w, bar);
    const int length = bar == SB_VERT ? Height(r) : Width(r);
    arrow = length >= 2 * kScrollSize ? kScrollSize : length / 2;
    top = bottom = 0;
    const TScrollBar& b = bar == SB_VERT ? w->vscroll : w->hscroll;
    const int track = length - 2 * arrow;
    // The range counts both ends and is computed in 64 bits, so a bar running from INT_MIN to
    // INT_MAX cannot overflow.
    const long long range = static_cast<long long>(b.max) - b.min + 1;
    // No thumb shows when the track has no room, the range is empty, one page covers the whole
    // range, or both arrows are disabled.
    if (track <= 0 || range <= 0 || (b.page != 0 && b.page >= range) || b.disabledArrows == ESB_DISABLE_BOTH)
        return;
    long long thumb = b.page != 0 ? std::max<long long>(track * static_cast<long long>(b.page) / range, kMinThumb)
                                  : GetSystemMetrics(SM_CYVTHUMB);
    // A thumb longer than the track, as with the fixed-height thumb on a short bar, is dropped
    // rather than clipped.
    if (thumb > track)
        return;
    // The last position is max minus (page - 1), with page 0 counted as 1. Example: min 0, max 99,
    // page 10 on a 100-pixel track gives thumb 10, lastPos 90 and span 90, so pos 45 gives offset
    // 90 * 45 / 90 = 45.
    const long long lastPos =
        static_cast<long long>(b.max) - std::max<long long>(static_cast<long long>(b.page) - 1, 0);
    const long long span = lastPos - b.min;
    // While the thumb is being dragged, trackPos places it instead of pos.
    const int pos = b.tracking ? b.trackPos : b.pos;
    const long long offset = span > 0 ? (track - thumb) * (static_cast<long long>(pos) - b.min) / span : 0;
    // The clamp keeps a position outside min to lastPos from pushing the thumb past either end of
    // the track.
    top = arrow + static_cast<int>(std::clamp<long long>(offset, 0, track - thumb));
    bottom = top + static_cast<int>(thumb);
}

void DrawScrollBars(TWindow* w, HDC dc)
{
    DrawOneBar(w, dc, SB_VERT);
    DrawOneBar(w, dc, SB_HORZ);
    // The corner square takes its x extent from the vertical bar and its y extent from the
    // horizontal bar, and is filled in button face colour.
    if (HasVisibleScrollBar(w, SB_VERT) && HasVisibleScrollBar(w, SB_HORZ)) {
        const RECT v = ScrollBarRect(w, SB_VERT);
        const RECT h = ScrollBarRect(w, SB_HORZ);
        Strip(dc, v.left, h.top, v.right, h.bottom, COLOR_BTNFACE);
    }
}

// Gives caption button rectangles in window coordinates, caption - 5 pixels high and 2 pixels
// below the top frame. Close sits at the right, maximize 2 pixels left of it, and minimize
// directly against maximize. Tool windows have only close and no system menu box. Either of
// WS_MINIMIZEBOX or WS_MAXIMIZEBOX brings both of those buttons. Example: a 19-pixel caption and
// 4-pixel frame give bh = 14 and top = 6.
RECT CaptionButtonRect(const TWindow* w, LRESULT which)
{
    const TFrame f = FrameOf(w->style, w->exStyle);
    // There are no buttons without a caption or without WS_SYSMENU; an unknown code also ends with
    // an empty rectangle.
    if (f.caption == 0 || (w->style & WS_SYSMENU) == 0)
        return RECT{};
    const bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    const int width = Width(w->rect);
    const int bh = f.caption - 5;
    const int bw = tool ? bh : GetSystemMetrics(SM_CXSIZE) - 2;
    const int top = f.top + 2;
    // Example: a window 200 pixels wide with a 4-pixel frame gives right = 194, so close spans
    // from 194 - bw to 194.
    const int right = width - f.right - 2;
    const RECT close{right - bw, top, right, top + bh};
    if (which == HTCLOSE)
        return close;
    if (which == HTSYSMENU)
        return tool ? RECT{}
                    : RECT{f.left + 2, f.top + 1, f.left + 2 + GetSystemMetrics(SM_CXSMICON), f.top + 1 + bh + 2};
    if (tool || (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0)
        return RECT{};
    const RECT max{close.left - 2 - bw, top, close.left - 2, top + bh};
    if (which == HTMAXBUTTON)
        return max;
    if (which == HTMINBUTTON)
        return RECT{max.left - bw, top, max.left, top + bh};
    return RECT{};
}

// Draws each present caption button as a push button, sunken when it is hotCaptionButton, with its
// glyph moved one pixel right and down when sunken. The glyph is a cross for close, a bar along
// the bottom for minimize, two overlapping boxes for a maximized window and one box otherwise. The
// pen made here is used only for the cross; the other glyphs are drawn with Strip and Edge.
void DrawCaptionButtons(TWindow* w, HDC dc)
{
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (LRESULT which : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        RECT r = CaptionButtonRect(w, which);
        if (IsRectEmpty(&r))
            continue;
        const bool pressed = w->hotCaptionButton == which;
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        const int d = pressed ? 1 : 0;
        const int l = r.left + 4 + d;
        const int t = r.top + 3 + d;
        const int rr = r.right - 4 + d;
        const int b = r.bottom - 3 + d;
        if (which == HTCLOSE) {
            MoveToEx(dc, l, t, nullptr);
            LineTo(dc, rr, b);
            // LineTo leaves out its end point, so the first stroke covers columns l to rr - 1 and
            // the second, started at rr - 1 and ended at l - 1, covers the same columns in the
            // other direction.
            MoveToEx(dc, rr - 1, t, nullptr);
            LineTo(dc, l - 1, b);
        } else if (which == HTMINBUTTON) {
            Strip(dc, l, b - 2, rr - 2, b, COLOR_BTNTEXT);
        } else if ((w->style & WS_MAXIMIZE) != 0) {
            // The back box is shifted 2 right and ends 3 higher, and the front box is 3 lower and
            // 2 narrower; the front is filled with face colour before its outline is drawn so it
            // hides the back box's lines where the two overlap.
            const RECT back{l + 2, t, rr, b - 3};
            const RECT front{l, t + 3, rr - 2, b};
            Edge(dc, back, COLOR_BTNTEXT, COLOR_BTNTEXT);
            Strip(dc, back.left, back.top + 1, back.right, back.top + 2, COLOR_BTNTEXT);
            Strip(dc, front.left, front.top, front.right, front.bottom, COLOR_BTNFACE);
            Edge(dc, front, COLOR_BTNTEXT, COLOR_BTNTEXT);
            Strip(dc, front.left, front.top + 1, front.right, front.top + 2, COLOR_BTNTEXT);
        } else {
            const RECT box{l, t, rr, b};
            Edge(dc, box, COLOR_BTNTEXT, COLOR_BTNTEXT);
            // The extra row under the top edge gives the box a thick top line, like a title bar.
            Strip(dc, l, t + 1, rr, t + 2, COLOR_BTNTEXT);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Classifies a screen point. Outside the window or its region it is HTNOWHERE, and a minimized
// window is all caption. Then come the client area, the sizing borders, the caption and its
// buttons, the menu bar, the scroll bars and the size grip, and HTBORDER covers whatever frame is
// left. The sizing borders are tested before the caption, so the outer border rows of a sizing
// window give sizing codes even above the title.
LRESULT DefaultHitTest(TWindow* w, POINT screen)
{
    const RECT wr = ScreenRect(w);
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    const POINT local{screen.x - wr.left, screen.y - wr.top};
    // The window region is in window coordinates, so it is tested with the local point rather than
    // the screen point.
    if (w->region != nullptr && !PtInRegion(w->region, local.x, local.y))
        return HTNOWHERE;
    if ((w->style & WS_MINIMIZE) != 0)
        return HTCAPTION;
    RECT cr = ClientScreenRect(w);
    IntersectRect(&cr, &cr, &wr);
    if (PtInRect(&cr, screen))
        return HTCLIENT;
    const TFrame f = FrameOf(w->style, w->exStyle);
    const int width = Width(wr);
    const int height = Height(wr);
    // Sizing codes apply only to a sizing window that is not maximized; corner is SM_CXSIZE plus
    // the border, so a point on the top border within that distance of the left side gives
    // HTTOPLEFT, and likewise along the side borders.
    if ((w->style & WS_THICKFRAME) != 0 && (w->style & WS_MAXIMIZE) == 0) {
        const int border = GetSystemMetrics(SM_CXFRAME);
        const int corner = GetSystemMetrics(SM_CXSIZE) + border;
        const bool left = local.x < border;
        const bool right = local.x >= width - border;
        const bool top = local.y < border;
        const bool bottom = local.y >= height - border;
        if (top || bottom) {
            if (local.x < corner)
                return top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (local.x >= width - corner)
                return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return top ? HTTOP : HTBOTTOM;
        }
        if (left || right) {
            if (local.y < corner)
                return left ? HTTOPLEFT : HTTOPRIGHT;
            if (local.y >= height - corner)
                return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return left ? HTLEFT : HTRIGHT;
        }
    }
    // The caption row runs from the top frame to the frame plus caption height, between the side
    // frames; the buttons are tried first, with the system menu box last, before the rest of the
    // row falls back to HTCAPTION.
    if (f.caption > 0 && local.y >= f.top && local.y < f.top + f.caption && local.x >= f.left &&
        local.x < width - f.right) {
        for (LRESULT which : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTSYSMENU}) {
            const RECT b = CaptionButtonRect(w, which);
            if (PtInRect(&b, local))
                return which;
        }
        return HTCAPTION;
    }
    const RECT bar = MenuBarRect(w);
    if (PtInRect(&bar, local))
        return HTMENU;
    const RECT v = ScrollBarRect(w, SB_VERT);
    if (PtInRect(&v, local))
        return HTVSCROLL;
    const RECT h = ScrollBarRect(w, SB_HORZ);
    if (PtInRect(&h, local))
        return HTHSCROLL;
    // The grip square between the two bars, which belongs to neither bar rectangle, is HTSIZE only
    // for a sizing window and plain border otherwise.
    if (!IsRectEmpty(&v) && !IsRectEmpty(&h)) {
        const RECT grip{v.left, h.top, v.right, h.bottom};
        if (PtInRect(&grip, local))
            return (w->style & WS_THICKFRAME) != 0 ? HTSIZE : HTBORDER;
    }
    return HTBORDER;
}

void DefaultNcPaint(TWindow* w, HRGN screenClip)
{
    const RECT wr{0, 0, Width(w->rect), Height(w->rect)};
    const RECT client = ClientInWindow(w);
    // When the client area fills the whole window and no bar shows, there is no non-client area to
    // paint.
    if (EqualRect(&wr, &client) && !HasVisibleScrollBar(w, SB_VERT) && !HasVisibleScrollBar(w, SB_HORZ))
        return;
    // A null region or the value 1 paints the whole frame; any other region is a clip in screen
    // coordinates, which GetDCEx moves by the window origin and intersects into the window DC.
    const bool clip = screenClip != nullptr && screenClip != reinterpret_cast<HRGN>(1);
    HDC dc = GetDCEx(w->handle, clip ? screenClip : nullptr, DCX_WINDOW | (clip ? DCX_INTERSECTRGN : 0));
    if (dc == nullptr)
        return;
    DrawFrame(w, dc);
    ReleaseDC(w->handle, dc);
}

// Paints in window coordinates from the outside in. First come the frame rings, then the caption
// bar and title, the menu bar, and the static and client edges, with r tracking the inner
// rectangle not yet painted. The scroll bars follow, and the caption buttons come last so they lie
// over the title bar.
void DrawFrame(TWindow* w, HDC dc)
{
    const RECT wr{0, 0, Width(w->rect), Height(w->rect)};
    const TFrame f = FrameOf(w->style, w->exStyle);
    RECT r = wr;
    // remaining starts as the frame width less the edge widths, so it counts only the frame
    // proper. Example: a sizing frame of 4 with a client edge has f.left 6, so remaining is 4; the
    // two 3D rings take 2 and two rings of border colour follow.
    int remaining = f.left;
    if ((w->exStyle & WS_EX_CLIENTEDGE) != 0)
        remaining -= GetSystemMetrics(SM_CXEDGE);
    if ((w->exStyle & WS_EX_STATICEDGE) != 0)
        remaining -= GetSystemMetrics(SM_CXBORDER);
    if ((w->style & (WS_THICKFRAME | WS_DLGFRAME)) != 0 || (w->exStyle & WS_EX_DLGMODALFRAME) != 0) {
        Edge(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        InflateRect(&r, -1, -1);
        Edge(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        InflateRect(&r, -1, -1);
        remaining -= 2;
        const int fill =
            (w->style & WS_THICKFRAME) != 0 ? (w->ncActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : COLOR_3DFACE;
        for (; remaining > 0; --remaining) {
            Edge(dc, r, fill, fill);
            InflateRect(&r, -1, -1);
        }
    } else if ((w->style & WS_BORDER) != 0) {
        Edge(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        InflateRect(&r, -1, -1);
    }
    if (f.caption > 0) {
        // The bar stops one row short of f.caption, and that last row is drawn separately in face
        // colour.
        const RECT bar{r.left, r.top, r.right, r.top + f.caption - 1};
        FillRect(dc, &bar, GetSysColorBrush(w->ncActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        Strip(dc, r.left, bar.bottom, r.right, bar.bottom + 1, COLOR_3DFACE);
        LOGFONTA lf = NonClientFontDescription((w->exStyle & WS_EX_TOOLWINDOW) != 0 ? TNonClientFont::SmallCaption
                                                                                    : TNonClientFont::Caption);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(w->ncActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The title starts 4 pixels in and ends 2 pixels left of the leftmost button present; the
        // loop runs minimize, maximize, close and stops at the first that exists.
        RECT text = bar;
        text.left += 4;
        for (LRESULT which : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
            const RECT b = CaptionButtonRect(w, which);
            if (!IsRectEmpty(&b)) {
                text.right = std::min(text.right, b.left - 2);
                break;
            }
        }
        DrawTextA(dc, w->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        r.top += f.caption;
    }
    if (w->menu != nullptr) {
        DrawMenuBarItems(w, dc);
        // r.top moves down to at least the bottom of the menu bar, so the static and client edges
        // start under it.
        r.top = std::max(r.top, MenuBarRect(w).bottom);
    }
    if ((w->exStyle & WS_EX_STATICEDGE) != 0) {
        Edge(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        InflateRect(&r, -1, -1);
    }
    // The client edge is two rings, shadow and highlight outside and dark shadow and light inside,
    // for a sunken edge 2 pixels deep.
    if ((w->exStyle & WS_EX_CLIENTEDGE) != 0) {
        Edge(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        InflateRect(&r, -1, -1);
        Edge(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    DrawScrollBars(w, dc);
    if (f.caption > 0)
        DrawCaptionButtons(w, dc);
}

}  // namespace win

using namespace win;

// Grows a client rectangle to a window rectangle for the given styles: each side grows by the
// frame, and the top also grows by the caption and, when menu is nonzero, by one SM_CYMENU row.
// Scroll bars are not added even when the style has WS_VSCROLL or WS_HSCROLL. A null rect gives
// FALSE.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (rect == nullptr)
        return FALSE;
    const TFrame f = FrameOf(style, exStyle);
    rect->left -= f.left;
    // One row of menu bar; a bar that wraps needs more, as on the original.
    rect->top -= f.top + f.caption + (menu != FALSE ? GetSystemMetrics(SM_CYMENU) : 0);
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}
