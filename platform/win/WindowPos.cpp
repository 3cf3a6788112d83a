// Window positions: rectangles and coordinate mapping, SetWindowPos with its
// messages, showing and hiding, minimising, maximising and restoring, and
// window placements.
#include <algorithm>
#include <utility>

#include "platform/rtl/Clock.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/TrayArea.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

// A top-level window is parked far off screen at -32000,-32000. A child goes to the bottom-left
// corner of its parent's client area. Either way it takes the system's minimised size: with a
// parent client 400 high and SM_CYMINIMIZED 27, a child gets {0, 373, cx, 400}.
RECT MinimizedRect(const TWindow* w)
{
    const int cx = GetSystemMetrics(SM_CXMINIMIZED);
    const int cy = GetSystemMetrics(SM_CYMINIMIZED);
    if (IsTopLevel(w))
        return RECT{-32000, -32000, -32000 + cx, -32000 + cy};
    const int height = Height(w->parent->client);
    return RECT{0, height - cy, cx, height};
}

RECT MaximizedRect(TWindow* w)
{
    // A place a window manager gave for the maximised window wins over the one computed from the
    // min/max info.
    if (w->placedMaximized)
        return *w->placedMaximized;
    MINMAXINFO mmi;
    GetMinMaxInfo(w, mmi);
    // The position and size are turned into a rectangle: ptMaxPosition (-8,-8) with ptMaxSize
    // (1936,1056) gives {-8, -8, 1928, 1048}.
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

// The window hides in the notification area when minimised (it says so,
// TrayAreaHidesMinimizedMessage), and the user can reach the area.
bool GoesIntoTray(TWindow* w)
{
    // Both must hold. The message is sent only when a notification area exists, and a window that
    // answers zero stays out of the tray.
    return State().display->HasNotificationArea() && Send(w, TrayAreaHidesMinimizedMessage(), 0, 0) != 0;
}

bool SameOrder(const std::vector<TWindow*>& a, const std::vector<TWindow*>& b)
{
    // Equal only if both hold the same windows in the same order.
    return a == b;
}

}  // namespace

void GetMinMaxInfo(TWindow* w, MINMAXINFO& info)
{
    // A resizable window is maximised with its frame hanging past the area by the frame's left
    // width on every side, so the frame lies off screen. Work area {0,0,1920,1040} with border 8
    // gives size 1936x1056 at (-8,-8).
    const TFrame f = FrameOf(w->style, w->exStyle);
    const int border = (w->style & WS_THICKFRAME) != 0 ? f.left : 0;
    RECT area;
    if (IsTopLevel(w)) {
        MONITORINFO mi;
        // A top-level window is sized to the work area of its monitor, or of the primary monitor
        // when it is on none. A child is sized to its parent's client area at the origin.
        GetMonitorInfoA(MonitorFromWindow(w->handle, MONITOR_DEFAULTTOPRIMARY), &mi);
        area = mi.rcWork;
    } else {
        area = RECT{0, 0, Width(w->parent->client), Height(w->parent->client)};
    }
    // Zeroing leaves ptMinTrackSize at 0,0 for windows with neither caption nor thick frame.
    info = MINMAXINFO{};
    info.ptMaxSize = POINT{Width(area) + 2 * border, Height(area) + 2 * border};
    info.ptMaxPosition = POINT{area.left - border, area.top - border};
    if ((w->style & (WS_CAPTION | WS_THICKFRAME)) != 0)
        info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // Sent last, so the window sees the defaults and may overwrite any of them. Its handler runs
    // here, so callers that use w afterwards check that it still lives, as NotifyDisplaySizeLimits
    // does.
    Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
}

// Works out the new style and rectangle for a show command and widens swpFlags so that
// SetWindowPos applies them. Every early return leaves newRect and swpFlags untouched. ShowWindow
// then sees no SWP_FRAMECHANGED, and a shown window that was already visible is not moved.
void MinimizeOrMaximize(TWindow* w, int command, RECT& newRect, UINT& swpFlags)
{
    const bool isMin = (w->style & WS_MINIMIZE) != 0;
    const bool isMax = (w->style & WS_MAXIMIZE) != 0;
    // A top-level window maximised is placed on its monitor's work area as
    // the desktop has it now: read again (a dock may have come or gone
    // since), unless a window manager gave the place.
    if (command == SW_SHOWMAXIMIZED && !isMax && !w->placedMaximized && IsTopLevel(w) && w->parent == State().desktop)
        ReadMonitorsAgain();
    // Whether a shown window is maximised, and where, is a window manager's
    // to say: the program's maximise asks it, and the window stays as it is
    // until it says it maximised the window (DisplayMaximized, which gives
    // the place first). One that keeps the window's size (a tiling one's
    // tile) never says so, and the window is not maximised.
    if (command == SW_SHOWMAXIMIZED && !isMin && !isMax && !w->placedMaximized && IsTopLevel(w) &&
        w->parent == State().desktop && State().display && (w->style & WS_VISIBLE) != 0 &&
        State().display->AskMaximized(w->handle, MaximizedRect(w))) {
        // The rectangle and time of the ask are kept, and MaximizeAskedFrom reports them for
        // kMaximizeAskLasts ticks.
        w->maximizeAsked = w->rect;
        w->maximizeAskedAt = CurrentClock().Ticks();
        return;
    }
    // So is whether it is minimised: the window stays as it is until the
    // window manager says it iconified it, which one may never do; and
    // whether a maximised one is restored: it stays maximised until the
    // window manager says it restored it, which one may refuse. Only a
    // window that hides in the notification area, while the user can reach
    // the area, is minimised here at once, on its way there.
    const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE ||
                          command == SW_FORCEMINIMIZE;
    // Only a visible window directly under the desktop, with a display present, has its state
    // asked of the window manager.
    const bool asks = IsTopLevel(w) && w->parent == State().desktop && State().display && (w->style & WS_VISIBLE) != 0;
    // When AskMinimized returns false, the window is minimised here, just as one going into the
    // tray is.
    if (asks && minimize && !isMin && !GoesIntoTray(w) && State().display->AskMinimized(w->handle))
        return;
    // Likewise, a refused restore of a maximised window is carried out here.
    if (asks && isMax && command != SW_SHOWMAXIMIZED && !minimize && State().display->AskRestored(w->handle, w->normal))
        return;
    // The normal rectangle is saved only from the normal state. Minimising a maximised window
    // therefore keeps the size it had before maximising.
    if (!isMin && !isMax) {
        w->normal = w->rect;
        if (command == SW_SHOWMAXIMIZED && w->normalBeforeOutsideMaximize)
            w->normal = *w->normalBeforeOutsideMaximize;
    }
    // Cleared on every path that reaches the state change, so it serves only one maximise.
    w->normalBeforeOutsideMaximize.reset();
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        // Already minimised: nothing changes and no flags are added.
        if (isMin)
            return;
        // Remembered so that restoring from minimised goes back to maximised.
        w->restoreToMaximized = isMax;
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        newRect = MinimizedRect(w);
        break;
    case SW_SHOWMAXIMIZED:
        if (isMax)
            return;
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        newRect = MaximizedRect(w);
        w->restoreToMaximized = false;
        break;
    default:  // restore
        // Restoring a window that is neither minimised nor maximised changes nothing here beyond
        // withdrawing a pending maximise ask.
        if (!isMin && !isMax) {
            // A maximise asked of a window manager is taken back, whether it
            // carried it out meanwhile or not.
            if (std::exchange(w->maximizeAsked, std::nullopt) && State().display)
                State().display->SetMaximized(w->handle, false);
            return;
        }
        // A minimised window that was maximised becomes maximised again. Every other restore
        // returns to the saved normal rectangle and drops the window manager's maximised place.
        if (isMin && w->restoreToMaximized) {
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            newRect = MaximizedRect(w);
        } else {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            newRect = w->normal;
            w->placedMaximized.reset();
        }
        w->restoreToMaximized = false;
        break;
    }
    // SetWindowPos must apply newRect and recompute the client area through WM_NCCALCSIZE, since
    // the style's frame may differ now.
    swpFlags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    swpFlags |= SWP_FRAMECHANGED;
    // A state change carried out here replaces any maximise still awaiting the window manager.
    w->maximizeAsked.reset();
    if (IsTopLevel(w) && State().display) {
        const bool minimized = (w->style & WS_MINIMIZE) != 0;
        State().display->SetMinimized(w->handle, minimized);
        // A minimised window that will restore to maximised is reported as maximised too.
        State().display->SetMaximized(w->handle, (w->style & WS_MAXIMIZE) != 0 || (minimized && w->restoreToMaximized));
    }
}

std::optional<RECT> MaximizeAskedFrom(const TWindow* w)
{
    // Gives the rectangle from before the ask only while the ask is recent. Once more than
    // kMaximizeAskLasts ticks have passed, or no ask is pending, it gives nothing.
    if (!w->maximizeAsked || CurrentClock().Ticks() - w->maximizeAskedAt > kMaximizeAskLasts)
        return std::nullopt;
    return w->maximizeAsked;
}

void NotifyDisplaySizeLimits(TWindow* w)
{
    TWinState& s = State();
    // Limits are only sent for a visible, non-minimised window directly under the desktop while a
    // display exists.
    if (!IsTopLevel(w) || w->parent != s.desktop || !s.display || (w->style & WS_VISIBLE) == 0 ||
        (w->style & WS_MINIMIZE) != 0)
        return;
    // Without a thick frame the window cannot be resized, so least and largest are both its
    // current size: a 640x480 window gets 640x480 twice.
    if ((w->style & WS_THICKFRAME) == 0) {
        const SIZE size{Width(w->rect), Height(w->rect)};
        s.display->SetSizeLimits(w->handle, size, size);
        return;
    }
    // GetMinMaxInfo sends a message whose handler may destroy the window.
    TWindowRef ref(w);
    MINMAXINFO mmi;
    GetMinMaxInfo(w, mmi);
    if (!ref.Alive())
        return;
    // A largest size is one the window asked for: the system's own is none.
    const SIZE least{std::max(1, static_cast<int>(mmi.ptMinTrackSize.x)),
                     std::max(1, static_cast<int>(mmi.ptMinTrackSize.y))};
    // A largest size below the system's maximum is kept, raised to at least the least size;
    // otherwise 0 is sent. With a system maximum of 2000 and least 200: asked 800 gives 800, asked
    // 100 gives 200, and asked 2000 gives 0.
    auto largest = [](LONG asked, LONG least, int system) { return asked < system ? std::max(asked, least) : 0; };
    s.display->SetSizeLimits(w->handle, least,
                             SIZE{largest(mmi.ptMaxTrackSize.x, least.cx, GetSystemMetrics(SM_CXMAXTRACK)),
                                  largest(mmi.ptMaxTrackSize.y, least.cy, GetSystemMetrics(SM_CYMAXTRACK))});
}

void NotifyDisplayGeometry(TWindow* w)
{
    TWinState& s = State();
    // Only a visible window directly under the desktop, with a display, is described to it.
    if (!IsTopLevel(w) || w->parent != s.desktop || !s.display)
        return;
    if ((w->style & WS_VISIBLE) == 0)
        return;
    // The limits first: a window manager reads them as it takes the window.
    TWindowRef ref(w);
    NotifyDisplaySizeLimits(w);
    // The limits message may have hidden or destroyed the window.
    if (!ref.Alive() || (w->style & WS_VISIBLE) == 0)
        return;
    s.display->ShowTopLevel(w->handle, ScreenRect(w));
    s.display->SetTitle(w->handle, w->text.c_str());
    s.display->SetShape(w->handle, w->region);
    // Full opacity 255 is used unless layered alpha is set.
    s.display->SetOpacity(w->handle, (w->layeredFlags & LWA_ALPHA) != 0 ? w->alpha : 255);
    // Sends the whole stacking of visible top-level windows, not just this one.
    s.display->RestackTopLevels(VisibleTopLevels());
    // The whole window, in its own coordinates from 0,0, is marked for repainting.
    MarkDirty(w, RECT{0, 0, Width(w->rect), Height(w->rect)});
}

}  // namespace win

using namespace win;

// ===== Rectangles and coordinates ==========================================

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    *rect = ScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    *rect = RECT{0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || point == nullptr)
        return FALSE;
    // ClientOrigin is the client area's top-left in screen terms, so adding it maps client to
    // screen and subtracting maps back.
    const POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || point == nullptr)
        return FALSE;
    const POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a{};
    POINT b{};
    // A null handle stands for the screen, with origin 0,0. Any invalid non-null handle fails with
    // 0 before a point is touched.
    if (from != nullptr) {
        TWindow* w = Check(from);
        if (w == nullptr)
            return 0;
        a = ClientOrigin(w);
    }
    if (to != nullptr) {
        TWindow* w = Check(to);
        if (w == nullptr)
            return 0;
        b = ClientOrigin(w);
    }
    // Mapping from a client at (100,50) to one at (30,20) gives dx 70 and dy 30.
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    // With a null array only the offsets are computed.
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // dx fills the low word and dy the high word, each cut to 16 bits.
    return MAKELONG(static_cast<unsigned>(dx), static_cast<unsigned>(dy));
}

// ===== SetWindowPos ========================================================

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    // The desktop and the message root cannot be positioned.
    if (w == nullptr || w == s.desktop || w == s.messageRoot)
        return FALSE;
    TWindowRef ref(w);
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Show wins over hide. Then a show of a visible window and a hide of a hidden one are dropped,
    // so both flags below mean a real change.
    if ((flags & SWP_SHOWWINDOW) != 0)
        flags &= ~SWP_HIDEWINDOW;
    if (wasVisible)
        flags &= ~SWP_SHOWWINDOW;
    if (!wasVisible)
        flags &= ~SWP_HIDEWINDOW;
    // A window placed after itself keeps its place in the stacking.
    if (insertAfter == hwnd)
        flags |= SWP_NOZORDER;
    // Topmost has no meaning for a child, which just goes to the top.
    if (!IsTopLevel(w) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        insertAfter = HWND_TOP;
    // Negative sizes are clamped to zero.
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);

    WINDOWPOS wp;
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    // WM_WINDOWPOSCHANGING sees the full resulting position, with current values where NOMOVE or
    // NOSIZE ask to keep them.
    wp.x = (flags & SWP_NOMOVE) != 0 ? w->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) != 0 ? w->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) != 0 ? Width(w->rect) : cx;
    wp.cy = (flags & SWP_NOSIZE) != 0 ? Height(w->rect) : cy;
    wp.flags = flags;
    if ((flags & SWP_NOSENDCHANGING) == 0) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!ref.Alive())
            return FALSE;
    }
    // The handler may change the flags, the insert-after window and the position; all are read
    // back from wp.
    flags = wp.flags;
    insertAfter = wp.hwndInsertAfter;
    // Unless both move and size are suppressed, the request is replaced by the window manager's
    // place.
    if (IsTopLevel(w) && (w->style & WS_MAXIMIZE) != 0 && w->placedMaximized &&
        (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        // A window manager keeps the maximised window where it placed it.
        const RECT& placed = *w->placedMaximized;
        wp.x = placed.left;
        wp.y = placed.top;
        wp.cx = Width(placed);
        wp.cy = Height(placed);
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    }
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    // A request equal to the current position or size counts as none. The later steps then neither
    // expose nor invalidate for it, nor report it.
    if (wp.x == w->rect.left && wp.y == w->rect.top)
        flags |= SWP_NOMOVE;
    if (wp.cx == Width(w->rect) && wp.cy == Height(w->rect))
        flags |= SWP_NOSIZE;

    // The old geometry, including the client area within the window, is kept to compare with once
    // rect and client are replaced.
    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    const RECT oldClientLocal = ClientInWindow(w);
    RECT newRect = oldRect;
    if ((flags & SWP_NOMOVE) == 0)
        newRect = OffsetRectBy(newRect, wp.x - oldRect.left, wp.y - oldRect.top);
    if ((flags & SWP_NOSIZE) == 0) {
        newRect.right = newRect.left + wp.cx;
        newRect.bottom = newRect.top + wp.cy;
    }
    RECT newClient;
    // WM_NCCALCSIZE gets the new window rectangle, the old one and the old client, and leaves the
    // new client in rgrc[0]. It is only sent when the size or frame changes. Otherwise the client
    // moves with the window: a move by (10,5) offsets it by (10,5).
    if ((flags & SWP_NOSIZE) == 0 || (flags & SWP_FRAMECHANGED) != 0) {
        NCCALCSIZE_PARAMS p;
        p.rgrc[0] = newRect;
        p.rgrc[1] = oldRect;
        p.rgrc[2] = oldClient;
        p.lppos = &wp;
        Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        if (!ref.Alive())
            return FALSE;
        newClient = p.rgrc[0];
    } else {
        newClient = OffsetRectBy(oldClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }

    // Stacking.
    bool zChanged = false;
    if ((flags & SWP_NOZORDER) == 0) {
        // The order before is kept so an insert that changes nothing becomes NOZORDER, both for
        // the repaint below and for WM_WINDOWPOSCHANGED.
        const std::vector<TWindow*> before = w->parent->children;
        ZOrderInsert(w, insertAfter);
        zChanged = !SameOrder(before, w->parent->children);
        if (!zChanged)
            flags |= SWP_NOZORDER;
    }

    const bool moved = (flags & SWP_NOMOVE) == 0;
    const bool sized = (flags & SWP_NOSIZE) == 0;
    const bool showing = (flags & SWP_SHOWWINDOW) != 0;
    const bool hiding = (flags & SWP_HIDEWINDOW) != 0;
    const bool redraw = (flags & SWP_NOREDRAW) == 0;
    const bool top = IsTopLevel(w);

    // What the window covered in its parent shows through now.
    if (redraw && !top && wasVisible && (moved || sized || hiding || zChanged) && IsReallyVisible(w->parent))
        ExposeInParent(w, oldRect, w->region, hiding ? nullptr : &newRect, zChanged);

    // Geometry and visibility are committed only after every message that could destroy the window
    // has been sent.
    w->rect = newRect;
    w->client = newClient;
    if (showing)
        w->style |= WS_VISIBLE;
    if (hiding)
        w->style &= ~WS_VISIBLE;
    if (top && sized)
        ResizeSurface(w);
    RetargetDCs();

    // Invalidation depends on what changed. A window being shown, a child moved or restacked, or a
    // client area that moved within the window needs everything repainted, frame included. A
    // resize repaints the whole client only for CS_HREDRAW or CS_VREDRAW in the changed direction.
    // Otherwise only the new strips are repainted: growing from 100x100 to 150x100 invalidates x
    // 100..150.
    if (redraw && IsReallyVisible(w)) {
        const RECT newClientLocal = ClientInWindow(w);
        const bool clientMoved = newClientLocal.left != oldClientLocal.left || newClientLocal.top != oldClientLocal.top;
        if (showing || (!top && (moved || zChanged)) || clientMoved) {
            InvalidateWhole(w, true);
            InvalidateFrame(w);
        } else if (sized || (flags & SWP_FRAMECHANGED) != 0) {
            const UINT cs = w->cls->style;
            const bool wider = Width(newClientLocal) != Width(oldClientLocal);
            const bool taller = Height(newClientLocal) != Height(oldClientLocal);
            if (((cs & CS_HREDRAW) != 0 && wider) || ((cs & CS_VREDRAW) != 0 && taller)) {
                InvalidateWhole(w, true);
            } else if (wider || taller) {
                TRegion fresh(RECT{0, 0, Width(newClientLocal), Height(newClientLocal)});
                fresh.Subtract(RECT{0, 0, Width(oldClientLocal), Height(oldClientLocal)});
                InvalidateArea(w, fresh.Get(), true, true);
            }
            InvalidateFrame(w);
        }
    }

    // OnWindowHidden may destroy the window. After that the call still succeeds, since the change
    // was made.
    if (hiding)
        OnWindowHidden(w);
    if (!ref.Alive())
        return TRUE;

    // The display is told of a hide, a show with the full geometry, or a move of a visible window.
    if (top && w->parent == s.desktop && s.display) {
        if (hiding)
            s.display->HideTopLevel(hwnd);
        else if (showing)
            NotifyDisplayGeometry(w);
        else if ((moved || sized) && (w->style & WS_VISIBLE) != 0)
            s.display->MoveTopLevel(hwnd, ScreenRect(w));
        // A resize outside show or hide sends new limits, which for a fixed-size window are its
        // new size.
        if (sized && !showing && !hiding) {
            NotifyDisplaySizeLimits(w);
            if (!ref.Alive())
                return TRUE;
        }
        // A window being shown was already restacked by NotifyDisplayGeometry.
        if (zChanged && !showing)
            s.display->RestackTopLevels(VisibleTopLevels());
    }

    // Activation is for a visible top-level window directly under the desktop that is not already
    // active, where neither the flags nor WS_EX_NOACTIVATE forbid it.
    if (top && (flags & SWP_NOACTIVATE) == 0 && (w->style & WS_VISIBLE) != 0 && (w->exStyle & WS_EX_NOACTIVATE) == 0 &&
        s.active != w && w->parent == s.desktop) {
        ActivateWindow(w, WA_ACTIVE);
        if (!ref.Alive())
            return TRUE;
    }

    // WM_WINDOWPOSCHANGED reports the rectangle as finally committed, not as requested.
    wp.x = w->rect.left;
    wp.y = w->rect.top;
    wp.cx = Width(w->rect);
    wp.cy = Height(w->rect);
    wp.flags = flags;
    // The message is sent only if something moved, resized or restacked, or the window was shown,
    // hidden or had its frame changed.
    const UINT nothing = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    if ((flags & nothing) != nothing || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) != 0)
        Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Never restacks or activates. A repaint of FALSE only suppresses redrawing.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    // Brings the window to the top of its siblings and, for a top-level window, activates it.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ===== ShowWindow ==========================================================

BOOL ShowWindow(HWND hwnd, int command)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr || w == s.desktop)
        return FALSE;
    TWindowRef ref(w);
    // The return value is whether the window was visible before, on every path.
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
    const bool top = IsTopLevel(w);
    UINT flags = SWP_NOSIZE | SWP_NOMOVE;
    RECT newRect = w->rect;
    bool activateNext = false;
    switch (command) {
    case SW_HIDE:
        // Hiding a hidden window sends no message.
        if (!wasVisible)
            return FALSE;
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        // Only SW_MINIMIZE of the active top-level window passes activation on, later, if the
        // window is then still minimised and active.
        activateNext = command == SW_MINIMIZE && top && s.active == w;
        flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        MinimizeOrMaximize(w, command, newRect, flags);
        break;
    case SW_SHOWMINIMIZED:
        flags |= SWP_SHOWWINDOW;
        MinimizeOrMaximize(w, command, newRect, flags);
        break;
    case SW_SHOWMAXIMIZED:
        flags |= SWP_SHOWWINDOW;
        MinimizeOrMaximize(w, command, newRect, flags);
        break;
    // Shows the window in its current state, without activating or restacking it.
    case SW_SHOWNA: flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER; break;
    case SW_SHOWNOACTIVATE:
        flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        // Restores without activating.
        MinimizeOrMaximize(w, SW_RESTORE, newRect, flags);
        break;
    case SW_SHOW: flags |= SWP_SHOWWINDOW; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        flags |= SWP_SHOWWINDOW;
        MinimizeOrMaximize(w, SW_RESTORE, newRect, flags);
        break;
    // Any other command fails with ERROR_INVALID_PARAMETER and changes nothing.
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    // ShowWindow never activates or restacks a child.
    if (!top)
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    // Showing counts only for a window that was hidden.
    const bool showing = (flags & SWP_SHOWWINDOW) != 0 && !wasVisible;
    const bool hiding = (flags & SWP_HIDEWINDOW) != 0;
    if (showing || hiding) {
        // WM_SHOWWINDOW comes before the change; its handler may destroy the window.
        Send(w, WM_SHOWWINDOW, showing ? TRUE : FALSE, 0);
        if (!ref.Alive())
            return wasVisible ? TRUE : FALSE;
    }
    // SWP_FRAMECHANGED is set only by MinimizeOrMaximize when it changed the state.
    const bool stateChange = (flags & SWP_FRAMECHANGED) != 0;
    const bool activates = top && (flags & SWP_NOACTIVATE) == 0 && s.active != w;
    // With nothing to show, hide, change or activate, SetWindowPos is skipped: SW_SHOW of a
    // visible, active window sends nothing.
    if (showing || hiding || stateChange || activates) {
        // Restored, the window gets back the size it had, which may have
        // come from outside below its least size (a tiling window manager's
        // tile).
        const TRestoreOnExit endOfRestore(w->sizedFromOutside);
        // sizedFromOutside is set only for a restore to the normal state, while this one
        // SetWindowPos runs.
        if (stateChange && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0)
            w->sizedFromOutside = true;
        SetWindowPos(hwnd, HWND_TOP, newRect.left, newRect.top, Width(newRect), Height(newRect), flags);
        if (!ref.Alive())
            return wasVisible ? TRUE : FALSE;
    }
    // Activation is passed on only if the minimise took effect here and the window is still
    // active.
    if (activateNext && s.active == w && ref.Alive() && (w->style & WS_MINIMIZE) != 0)
        ActivateNextAfter(w);
    // A window activated while it was minimised (the outside world gives a
    // window it restores the keyboard, and says so, before the restore
    // reaches the window system) took no focus then; restored, it takes the
    // focus its activation would have given it.
    if (top && wasMinimized && ref.Alive() && (w->style & WS_MINIMIZE) == 0 && s.active == w &&
        (s.focus == nullptr || !IsDescendant(w, s.focus)))
        FocusActivated(w);
    // Reports the visibility before the call, not after.
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    return w != nullptr && IsReallyVisible(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    // Only the WS_MINIMIZE bit is read; an invalid handle gives FALSE.
    return w != nullptr && (w->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    return w != nullptr && (w->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || placement == nullptr)
        return FALSE;
    const bool isMin = (w->style & WS_MINIMIZE) != 0;
    const bool isMax = (w->style & WS_MAXIMIZE) != 0;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // showCmd comes from the style bits alone.
    placement->showCmd = isMin ? SW_SHOWMINIMIZED : isMax ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = w->minPosition;
    placement->ptMaxPosition = w->maxPosition;
    // A minimised or maximised window reports its saved normal rectangle; a normal one reports its
    // current rectangle.
    placement->rcNormalPosition = isMin || isMax ? w->normal : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || placement == nullptr)
        return FALSE;
    TWindowRef ref(w);
    w->minPosition = placement->ptMinPosition;
    w->maxPosition = placement->ptMaxPosition;
    const RECT normal = placement->rcNormalPosition;
    // A normal window moves to the new normal rectangle at once. A minimised or maximised one only
    // stores it for its next restore.
    if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0)
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, Width(normal), Height(normal),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // The messages SetWindowPos sends may have destroyed the window.
    if (!ref.Alive())
        return FALSE;
    w->normal = normal;
    // Replaces whatever MinimizeOrMaximize recorded, so a minimised window later restores as this
    // flag says.
    w->restoreToMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
    const int command = static_cast<int>(placement->showCmd);
    // A normal window asked for SW_SHOWNORMAL is already placed, so ShowWindow is skipped. A
    // maximised window given SW_SHOWNORMAL is restored to the new normal rectangle.
    if (command != SW_SHOWNORMAL || (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0)
        ShowWindow(hwnd, command);
    return TRUE;
}
