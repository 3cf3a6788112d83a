// The standard scroll bars of windows (WS_HSCROLL / WS_VSCROLL): their
// range, page and position, showing and hiding them with the range, and the
// information calls (GetScrollBarInfo, GetComboBoxInfo).
#include <algorithm>

#include "platform/win/WinInternal.h"

namespace win {

namespace {

// Repaints both scroll bars through the window DC, but only while the window is really visible; if
// GetWindowDC fails nothing is drawn.
void RedrawBars(TWindow* w)
{
    if (!IsReallyVisible(w))
        return;
    if (HDC dc = GetWindowDC(w->handle)) {
        DrawScrollBars(w, dc);
        ReleaseDC(w->handle, dc);
    }
}

// A bar is needed when its range holds more than one value and a nonzero page does not cover it
// all; the range is computed in 64 bits so min INT_MIN and max INT_MAX cannot overflow. Example:
// min 0, max 99 gives range 100, so page 100 is not needed while page 20 is.
bool Needed(const TScrollBar& b)
{
    const long long range = static_cast<long long>(b.max) - b.min + 1;
    return range > 1 && (b.page == 0 || static_cast<long long>(b.page) < range);
}

// Returns whether the style actually changed; on a change SWP_FRAMECHANGED recomputes the frame,
// and SetScrollInfo then skips its own redraw.
bool SetBarShown(TWindow* w, int bar, bool show)
{
    // Any value other than SB_BOTH or SB_VERT selects the horizontal bit.
    const DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style)
        return false;
    w->style = style;
    SetWindowPos(w->handle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

}  // namespace

// Every bar other than SB_VERT, including SB_BOTH and SB_CTL, maps to the horizontal bar.
TScrollBar& BarOf(TWindow* w, int bar)
{
    return bar == SB_VERT ? w->vscroll : w->hscroll;
}

// The last reachable position is max minus (page - 1), never below min, so a full page fits inside
// the range. Example: min 0, max 99, page 10 gives last 90, so pos 95 becomes 90 and pos -5
// becomes 0; with page 0 the last position is max.
int ClampedPos(const TScrollBar& b, int pos)
{
    long long last = static_cast<long long>(b.max) - std::max<long long>(static_cast<long long>(b.page) - 1, 0);
    if (last < b.min)
        last = b.min;
    return static_cast<int>(std::clamp<long long>(pos, b.min, last));
}

}  // namespace win

using namespace win;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    // A scroll bar control handles the request itself, with redraw passed as wParam.
    if (bar == SB_CTL)
        return static_cast<int>(
            SendMessageA(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
    TWindow* w = Check(hwnd);
    if (w == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO) || (bar != SB_HORZ && bar != SB_VERT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Lets Alive tell afterwards whether the window was destroyed while SetWindowPos ran.
    TWindowRef ref(w);
    TScrollBar& b = BarOf(w, bar);
    // Marks the bar as set so GetScrollInfo still answers for it while hidden.
    b.used = true;
    if ((info->fMask & SIF_RANGE) != 0) {
        b.min = info->nMin;
        // A max below min is raised to min, giving a one-value range.
        b.max = std::max(info->nMax, info->nMin);
    }
    if ((info->fMask & SIF_PAGE) != 0) {
        const long long range = static_cast<long long>(b.max) - b.min + 1;
        // The page is capped at the range size, e.g. range 0..9 turns a page of 50 into 10.
        b.page = static_cast<UINT>(std::min<long long>(info->nPage, range));
    }
    if ((info->fMask & SIF_POS) != 0)
        b.pos = info->nPos;
    // Clamps on every call, not only with SIF_POS, since a new range or page can leave the old
    // position out of bounds.
    b.pos = ClampedPos(b, b.pos);
    bool frameChanged = false;
    // Visibility is revisited only when range or page change; a position-only call leaves the
    // style alone.
    if ((info->fMask & (SIF_RANGE | SIF_PAGE)) != 0) {
        if (Needed(b)) {
            // Showing a bar that was disabled through SIF_DISABLENOSCROLL re-enables both arrows;
            // a single-arrow disable state is kept.
            if (b.disabledArrows == ESB_DISABLE_BOTH)
                b.disabledArrows = ESB_ENABLE_BOTH;
            frameChanged = SetBarShown(w, bar, true);
        } else if ((info->fMask & SIF_DISABLENOSCROLL) != 0) {
            b.disabledArrows = ESB_DISABLE_BOTH;
            frameChanged = SetBarShown(w, bar, true);
        } else {
            frameChanged = SetBarShown(w, bar, false);
        }
    }
    // If the window died during the frame change, returns 0 without touching it again.
    if (!ref.Alive())
        return 0;
    if (redraw && !frameChanged)
        RedrawBars(w);
    // Returns the clamped position, which can differ from the requested nPos.
    return b.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (bar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0 ? TRUE : FALSE;
    TWindow* w = Check(hwnd);
    if (w == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO) || (bar != SB_HORZ && bar != SB_VERT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const TScrollBar& b = BarOf(w, bar);
    // A bar never set through these calls and not visible counts as absent.
    if (!b.used && !HasVisibleScrollBar(w, bar)) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = b.min;
        info->nMax = b.max;
    }
    if ((info->fMask & SIF_PAGE) != 0)
        info->nPage = b.page;
    if ((info->fMask & SIF_POS) != 0)
        info->nPos = b.pos;
    if ((info->fMask & SIF_TRACKPOS) != 0)
        info->nTrackPos = b.tracking ? b.trackPos : b.pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    // Captures the position before the change, or 0 for bars other than horizontal or vertical;
    // that old value is what the call returns.
    const int old = bar == SB_VERT || bar == SB_HORZ ? BarOf(w, bar).pos : 0;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    // Rejects spans that exceed a signed 32-bit value, computed in 64 bits, e.g. min -1 with max
    // INT_MAX.
    if (static_cast<long long>(max) - min > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
        return FALSE;
    }
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = min;
    si.nMax = max;
    SetScrollInfo(hwnd, bar, &si, redraw);
    // The result reports only whether the window still exists after the change.
    return IsWindow(hwnd);
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (min != nullptr)
        *min = si.nMin;
    if (max != nullptr)
        *max = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH))
        return FALSE;
    // With SB_BOTH the style changes but neither bar is marked used.
    if (bar != SB_BOTH)
        BarOf(w, bar).used = true;
    SetBarShown(w, bar, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    // The arrows value is stored as given; any other bar value changes neither bar but still
    // redraws.
    if (bar == SB_VERT || bar == SB_BOTH)
        w->vscroll.disabledArrows = arrows;
    if (bar == SB_HORZ || bar == SB_BOTH)
        w->hscroll.disabledArrows = arrows;
    RedrawBars(w);
    return TRUE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG object, SCROLLBARINFO* info)
{
    if (info == nullptr || info->cbSize != sizeof(SCROLLBARINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // For OBJID_CLIENT the window is itself a scroll bar control and answers SBM_GETSCROLLBARINFO.
    if (object == OBJID_CLIENT)
        return SendMessageA(hwnd, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(info)) != 0 ? TRUE : FALSE;
    if (object != OBJID_VSCROLL && object != OBJID_HSCROLL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    const int bar = object == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
    const POINT o = WindowOrigin(w);
    const TScrollBar& b = BarOf(w, bar);
    // Clears every state entry; only the first, describing the whole bar, is set below.
    std::fill(std::begin(info->rgstate), std::end(info->rgstate), 0);
    info->rcScrollBar = OffsetRectBy(ScrollBarRect(w, bar), o.x, o.y);
    int top = 0;
    int bottom = 0;
    int arrow = 0;
    ScrollBarThumb(w, bar, top, bottom, arrow);
    info->dxyLineButton = arrow;
    info->xyThumbTop = top;
    info->xyThumbBottom = bottom;
    info->reserved = 0;
    // A hidden bar is invisible; a shown one is unavailable when both arrows are disabled, its
    // range holds one value, or the window is disabled. A window that is not really visible adds
    // invisible on top.
    if (!HasVisibleScrollBar(w, bar))
        info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    else if (b.disabledArrows == ESB_DISABLE_BOTH || b.max <= b.min || !IsReallyEnabled(w))
        info->rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
    if (!IsReallyVisible(w))
        info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    return TRUE;
}

BOOL GetComboBoxInfo(HWND hwnd, COMBOBOXINFO* info)
{
    // Accepts both the native structure size and COMBOBOXINFO_SIZE32.
    if (info == nullptr || (info->cbSize != sizeof(COMBOBOXINFO) && info->cbSize != COMBOBOXINFO_SIZE32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Check(hwnd) == nullptr)
        return FALSE;
    // The combo box fills the structure itself through CB_GETCOMBOBOXINFO.
    return SendMessageA(hwnd, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) != 0 ? TRUE : FALSE;
}
