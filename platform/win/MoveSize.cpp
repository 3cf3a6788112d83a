// The modal loops the default window procedure runs for the mouse: moving
// and sizing a window from its caption or edges (WM_SYSCOMMAND SC_MOVE /
// SC_SIZE), pressing a caption button, and holding a scroll-bar part.
//
// Each loop captures the mouse and pulls messages itself until the button is
// released; other messages (timers, paint, posted ones) are dispatched on
// the way, as in any nested loop. WM_QUIT ends a loop and is posted again for
// the loop outside.
#include <algorithm>
#include <utility>

#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

constexpr UINT_PTR kScrollTimer = 0xFFF0;

// Takes the next message; false (with WM_QUIT posted again) when the loop must end.
bool Next(MSG& m)
{
    const BOOL r = GetMessageA(&m, nullptr, 0, 0);
    if (r == 0) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return false;
    }
    return r > 0;
}

void Dispatch(const MSG& m)
{
    TranslateMessage(&m);
    DispatchMessageA(&m);
}

// A button loop is the one a release taken elsewhere ends while it runs.
class TButtonLoopScope {
public:
    explicit TButtonLoopScope(TButtonLoop& loop) : outer_(State().buttonLoop) { State().buttonLoop = &loop; }

private:
    TRestoreOnExit<TButtonLoop*> outer_;
};

// Takes a button loop's next message; false when the loop must end (its
// release was taken elsewhere, or WM_QUIT came).
bool Take(TButtonLoop& loop, MSG& m)
{
    if (loop.ended)
        return false;
    const TRestoreOnExit done(loop.taking);
    loop.taking = true;
    return Next(m);
}

RECT SizedRect(const RECT& start, WPARAM edge, int dx, int dy, const MINMAXINFO& mmi)
{
    RECT r = start;
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    const int minX = mmi.ptMinTrackSize.x;
    const int maxX = std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
    const int minY = mmi.ptMinTrackSize.y;
    const int maxY = std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
    if (left)
        r.left = r.right - std::clamp(Width(start) - dx, minX, maxX);
    if (right)
        r.right = r.left + std::clamp(Width(start) + dx, minX, maxX);
    if (top)
        r.top = r.bottom - std::clamp(Height(start) - dy, minY, maxY);
    if (bottom)
        r.bottom = r.top + std::clamp(Height(start) + dy, minY, maxY);
    return r;
}

// Where a top-level window being moved may go: its title bar stays within
// the work area of the monitor the pointer is on, as desktops keep it. The
// window's top is not above the work area's top nor its caption's row below
// the work area's bottom, and the point that was grabbed stays inside the
// work area across, so a part of the title bar is always there to grab.
RECT KeepTitleBarReachable(const RECT& moved, const RECT& startRect, POINT start, POINT pointer)
{
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &mi))
        return moved;
    const RECT& work = mi.rcWork;
    // The grabbed point's distance from the window's corner.
    const int grabX = start.x - startRect.left;
    const int grabY = std::max(0, static_cast<int>(start.y - startRect.top));
    const int left =
        std::clamp(static_cast<int>(moved.left), static_cast<int>(work.left) - grabX,
                   std::max(static_cast<int>(work.left) - grabX, static_cast<int>(work.right) - 1 - grabX));
    const int top = std::clamp(static_cast<int>(moved.top), static_cast<int>(work.top),
                               std::max(static_cast<int>(work.top), static_cast<int>(work.bottom) - 1 - grabY));
    return OffsetRectBy(moved, left - moved.left, top - moved.top);
}

// Which part of the bar a point falls on: SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN.
WORD PartAt(TWindow* w, int bar, POINT screen, int& offset)
{
    const RECT r = OffsetRectBy(ScrollBarRect(w, bar), WindowOrigin(w).x, WindowOrigin(w).y);
    offset = bar == SB_VERT ? screen.y - r.top : screen.x - r.left;
    const int length = bar == SB_VERT ? Height(r) : Width(r);
    int top = 0;
    int bottom = 0;
    int arrow = 0;
    ScrollBarThumb(w, bar, top, bottom, arrow);
    if (offset < arrow)
        return SB_LINEUP;
    if (offset >= length - arrow)
        return SB_LINEDOWN;
    if (bottom > top) {
        if (offset < top)
            return SB_PAGEUP;
        if (offset >= bottom)
            return SB_PAGEDOWN;
        return SB_THUMBTRACK;
    }
    return SB_ENDSCROLL;
}

}  // namespace

void LeftReleaseTaken(POINT at)
{
    TButtonLoop* loop = State().buttonLoop;
    if (loop == nullptr || loop->taking || loop->ended)
        return;
    loop->ended = true;
    loop->released(at);
}

void RunMoveSizeLoop(TWindow* w, WPARAM command, LPARAM where)
{
    TWinState& s = State();
    TWindowRef ref(w);
    const bool move = (command & 0xFFF0) == SC_MOVE;
    const WPARAM edge = command & 0x000F;
    if ((w->style & WS_MAXIMIZE) != 0)
        return;
    if (!move && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT))
        return;
    // Only a drag with the left button held; the button went down with the
    // message that started this.
    if (GetKeyState(VK_LBUTTON) >= 0)
        return;
    // Where the button went down: the message that started this carries it,
    // else the button's own message (a title bar drawn in the client area
    // forwards its click without a point, and the messages taken since, a
    // paint or a timer, carry where the pointer has moved on to).
    const POINT start = where != 0 ? POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)} : s.lastLeftDown;
    const RECT startRect = w->rect;
    RECT current = startRect;
    MINMAXINFO mmi;
    GetMinMaxInfo(w, mmi);
    if (!ref.Alive())
        return;
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    if (!ref.Alive())
        return;
    SetCapture(w->handle);
    // The window follows the pointer at pt.
    auto follow = [&](POINT pt) {
        const int dx = pt.x - start.x;
        const int dy = pt.y - start.y;
        RECT r = move ? OffsetRectBy(startRect, dx, dy) : SizedRect(startRect, edge, dx, dy, mmi);
        if (move && IsTopLevel(w))
            r = KeepTitleBarReachable(r, startRect, start, pt);
        Send(w, move ? WM_MOVING : WM_SIZING, move ? 0 : edge, reinterpret_cast<LPARAM>(&r));
        if (!ref.Alive())
            return;
        if (!EqualRect(&r, &current)) {
            current = r;
            SetWindowPos(w->handle, nullptr, r.left, r.top, Width(r), Height(r),
                         SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
        }
    };
    TButtonLoop loop;
    loop.released = [&](POINT pt) {
        if (!ref.Alive())
            return;
        follow(pt);
        if (ref.Alive() && s.capture == w)
            ReleaseCapture();
    };
    const TButtonLoopScope running(loop);
    bool cancel = false;
    MSG m;
    while (ref.Alive() && s.capture == w && Take(loop, m)) {
        if (m.hwnd == w->handle && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
            follow(m.pt);
            if (m.message == WM_LBUTTONUP || !ref.Alive())
                break;
            continue;
        }
        if (m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
            cancel = m.wParam == VK_ESCAPE;
            break;
        }
        Dispatch(m);
        if (loop.ended)
            break;
        // A loop nested in what was dispatched (a timer's handler that lets
        // messages through while it waits) may have taken the release: the
        // move ends where the button came up, not at a later click.
        if (ref.Alive() && s.capture == w && GetKeyState(VK_LBUTTON) >= 0) {
            follow(s.lastLeftUp);
            break;
        }
    }
    if (s.capture == w)
        ReleaseCapture();
    if (!ref.Alive())
        return;
    if (cancel)
        SetWindowPos(w->handle, nullptr, startRect.left, startRect.top, Width(startRect), Height(startRect),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (ref.Alive())
        Send(w, WM_EXITSIZEMOVE, 0, 0);
}

void TrackCaptionButton(TWindow* w, LRESULT hit)
{
    TWinState& s = State();
    TWindowRef ref(w);
    auto repaint = [&] {
        if (HDC dc = GetWindowDC(w->handle)) {
            DrawCaptionButtons(w, dc);
            ReleaseDC(w->handle, dc);
        }
    };
    w->hotCaptionButton = static_cast<int>(hit);
    repaint();
    SetCapture(w->handle);
    bool over = true;
    auto isOver = [&](POINT pt) {
        const RECT b = OffsetRectBy(CaptionButtonRect(w, hit), WindowOrigin(w).x, WindowOrigin(w).y);
        return PtInRect(&b, pt) != FALSE;
    };
    TButtonLoop loop;
    loop.released = [&](POINT pt) {
        if (!ref.Alive())
            return;
        over = isOver(pt);
        if (s.capture == w)
            ReleaseCapture();
    };
    const TButtonLoopScope running(loop);
    MSG m;
    while (ref.Alive() && s.capture == w && Take(loop, m)) {
        if (m.hwnd == w->handle && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
            over = isOver(m.pt);
            const int hot = over ? static_cast<int>(hit) : 0;
            if (hot != w->hotCaptionButton) {
                w->hotCaptionButton = hot;
                repaint();
            }
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        Dispatch(m);
        if (loop.ended)
            break;
        if (ref.Alive() && s.capture == w && GetKeyState(VK_LBUTTON) >= 0) {
            // Released in a nested loop: pressed if it came up over the button.
            over = isOver(s.lastLeftUp);
            break;
        }
    }
    if (s.capture == w)
        ReleaseCapture();
    if (!ref.Alive())
        return;
    w->hotCaptionButton = 0;
    repaint();
    if (!over)
        return;
    const POINT pt = s.cursorPos;
    const LPARAM at = MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y));
    if (hit == HTCLOSE)
        Send(w, WM_SYSCOMMAND, SC_CLOSE, at);
    else if (hit == HTMAXBUTTON)
        Send(w, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) != 0 ? SC_RESTORE : SC_MAXIMIZE, at);
    else if (hit == HTMINBUTTON)
        Send(w, WM_SYSCOMMAND, SC_MINIMIZE, at);
}

void TrackScrollBar(TWindow* w, int bar, POINT screen)
{
    TWinState& s = State();
    TWindowRef ref(w);
    int offset = 0;
    const WORD part = PartAt(w, bar, screen, offset);
    if (part == SB_ENDSCROLL)
        return;
    const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    TScrollBar& b = BarOf(w, bar);
    auto redraw = [&] {
        if (HDC dc = GetWindowDC(w->handle)) {
            DrawScrollBars(w, dc);
            ReleaseDC(w->handle, dc);
        }
    };
    SetCapture(w->handle);
    TButtonLoop loop;
    loop.released = [&](POINT) {
        if (!ref.Alive())
            return;
        // The thumb stays where it was last moved to.
        if (part == SB_THUMBTRACK)
            Send(w, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(b.trackPos)), 0);
        if (ref.Alive() && s.capture == w)
            ReleaseCapture();
    };
    const TButtonLoopScope running(loop);
    if (part == SB_THUMBTRACK) {
        int top = 0;
        int bottom = 0;
        int arrow = 0;
        ScrollBarThumb(w, bar, top, bottom, arrow);
        const int grab = offset - top;
        b.tracking = true;
        b.trackPos = b.pos;
        // The thumb follows the pointer: where the pointer has not moved,
        // the thumb stays at the place it was moved to, though the range
        // changed meanwhile (a page whose length was an estimate).
        int movedTo = top;
        MSG m;
        while (ref.Alive() && s.capture == w && Take(loop, m)) {
            if (m.hwnd == w->handle && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
                const RECT r = OffsetRectBy(ScrollBarRect(w, bar), WindowOrigin(w).x, WindowOrigin(w).y);
                const int length = bar == SB_VERT ? Height(r) : Width(r);
                const int at = (bar == SB_VERT ? m.pt.y - r.top : m.pt.x - r.left) - grab;
                const bool moved = std::exchange(movedTo, at) != at;
                const int thumb = bottom - top;
                const int track = length - 2 * arrow - thumb;
                const long long last =
                    static_cast<long long>(b.max) - std::max<long long>(static_cast<long long>(b.page) - 1, 0);
                const long long span = last - b.min;
                const long long pos = track > 0 ? b.min + span * std::clamp(at - arrow, 0, track) / track : b.min;
                if (moved && pos != b.trackPos) {
                    b.trackPos = static_cast<int>(pos);
                    Send(w, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<unsigned>(b.trackPos)), 0);
                    if (ref.Alive())
                        redraw();
                }
                if (m.message == WM_LBUTTONUP) {
                    if (ref.Alive())
                        Send(w, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(b.trackPos)), 0);
                    break;
                }
                continue;
            }
            Dispatch(m);
            if (loop.ended)
                break;
            if (ref.Alive() && s.capture == w && GetKeyState(VK_LBUTTON) >= 0) {
                // Released in a nested loop: the thumb stays where it was last moved to.
                Send(w, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(b.trackPos)), 0);
                break;
            }
        }
        if (ref.Alive())
            b.tracking = false;
    } else {
        Send(w, message, MAKEWPARAM(part, 0), 0);
        if (ref.Alive())
            SetTimer(w->handle, kScrollTimer, 400, nullptr);
        MSG m;
        while (ref.Alive() && s.capture == w && Take(loop, m)) {
            if (m.hwnd == w->handle && m.message == WM_LBUTTONUP)
                break;
            if (m.hwnd == w->handle && m.message == WM_TIMER && m.wParam == kScrollTimer) {
                int now = 0;
                if (PartAt(w, bar, s.cursorPos, now) == part)
                    Send(w, message, MAKEWPARAM(part, 0), 0);
                if (ref.Alive())
                    SetTimer(w->handle, kScrollTimer, 100, nullptr);
                continue;
            }
            if (m.hwnd == w->handle && m.message == WM_MOUSEMOVE)
                continue;
            Dispatch(m);
            if (loop.ended || (ref.Alive() && s.capture == w && GetKeyState(VK_LBUTTON) >= 0))
                break;  // released in a nested loop
        }
        if (ref.Alive())
            KillTimer(w->handle, kScrollTimer);
    }
    if (s.capture == w)
        ReleaseCapture();
    if (!ref.Alive())
        return;
    Send(w, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    if (ref.Alive())
        redraw();
}

}  // namespace win
