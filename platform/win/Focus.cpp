// Focus, activation, enabling and capture.
//
// One top-level window is active; the focus is on it or one of its
// descendants (or nowhere). Activation sends WM_NCACTIVATE and WM_ACTIVATE to
// the window losing it and then to the window gaining it, and WM_ACTIVATEAPP
// to every top-level window when the application as a whole becomes active
// or inactive; the default WM_ACTIVATE then gives the new window the focus.
// While another program has the keyboard, a focus given to one of our
// windows activates nothing: it is remembered for the window's next
// activation, and the window asks for attention at most.
#include <algorithm>

#include "platform/win/WinInternal.h"

namespace win {

namespace {

// The handles are copied first and each one is looked up again, because a WM_ACTIVATEAPP handler
// may destroy or reorder top-level windows. Any handle that no longer resolves is skipped.
void SendActivateApp(bool active)
{
    std::vector<HWND> all;
    for (TWindow* t : State().desktop->children)
        all.push_back(t->handle);
    for (HWND h : all)
        if (TWindow* t = Find(h))
            Send(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, static_cast<LPARAM>(GetCurrentThreadId()));
}

// Only a direct child of the desktop that is visible, enabled, not WS_EX_NOACTIVATE and neither
// dead nor being destroyed qualifies.
bool CanActivate(const TWindow* t)
{
    return t != nullptr && !t->dead && !t->destroying && (t->style & WS_VISIBLE) != 0 &&
           (t->style & WS_DISABLED) == 0 && (t->exStyle & WS_EX_NOACTIVATE) == 0 && t->parent == State().desktop;
}

}  // namespace

// w may be nullptr, which deactivates the application. The order is: raise w, record it as active,
// deactivate the old window, switch application activation, then activate w. Every Send can
// destroy windows or activate another one, so each later step first checks that its window is
// alive and still active.
void ActivateWindow(TWindow* w, WORD how)
{
    TWinState& s = State();
    TWindow* old = s.active;
    if (old == w)
        return;
    TWindowRef holdNew(w);
    TWindowRef holdOld(old);
    if (w != nullptr) {
        // Bring it to the top of its band unless it is there already.
        auto& v = s.desktop->children;
        // first is the index of the first child in w's band. For [topmost A, B, w] with w not
        // topmost, first is 1 and v[1] is B, so w is raised.
        const std::size_t first = static_cast<std::size_t>(std::find_if(v.begin(), v.end(),
                                                                        [&](const TWindow* t) {
                                                                            return (t->exStyle & WS_EX_TOPMOST) ==
                                                                                   (w->exStyle & WS_EX_TOPMOST);
                                                                        }) -
                                                           v.begin());
        if (first >= v.size() || v[first] != w)
            SetWindowPos(w->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!holdNew.Alive())
            return;
    }
    // s.active changes before any message goes out, so handlers that call GetActiveWindow already
    // see the new window.
    s.active = w;
    if (w != nullptr)
        s.background = false;
    // An Alt let go in another window than the one it went down in (the
    // desktop's window switcher took the keys between) selects no menu bar.
    s.altAlone = false;
    if (old != nullptr && holdOld.Alive()) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        if (holdOld.Alive())
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) != 0 ? 1 : 0),
                 reinterpret_cast<LPARAM>(w != nullptr ? w->handle : nullptr));
    }
    if (w == nullptr) {
        if (s.focus != nullptr)
            SetFocus(nullptr);
        if (s.appActive) {
            s.appActive = false;
            SendActivateApp(false);
        }
        return;
    }
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(true);
    }
    // The WM_ACTIVATEAPP handlers may have destroyed w or activated another window.
    if (!holdNew.Alive() || s.active != w)
        return;
    if (s.display && w->parent == s.desktop)
        s.display->ActivateTopLevel(w->handle);
    Send(w, WM_NCACTIVATE, TRUE, 0);
    if (!holdNew.Alive() || s.active != w)
        return;
    // The high word flags a minimised window. lParam names the old window only if it survived its
    // own deactivation.
    Send(w, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) != 0 ? 1 : 0),
         reinterpret_cast<LPARAM>(old != nullptr && holdOld.Alive() ? old->handle : nullptr));
}

// Restores, once, the focus that was remembered while the program was in the background. The
// remembered handle is cleared first. It is used only if it is a visible descendant other than w,
// and if it does not end up holding the focus, the top-level window takes it instead.
void FocusActivated(TWindow* w)
{
    TWindow* remembered = Find(w->focusOnActivate);
    w->focusOnActivate = nullptr;
    if (remembered != nullptr && remembered != w && IsDescendant(w, remembered) &&
        IsWindowVisible(remembered->handle) != FALSE) {
        SetFocus(remembered->handle);
        if (GetFocus() != nullptr)
            return;
    }
    SetFocus(w->handle);
}

// Returns the first qualifying, unminimised window in the desktop's child order that is not except
// and not under it as IsDescendant reports. It returns nullptr if there is none.
TWindow* TopmostActivatable(TWindow* except)
{
    for (TWindow* t : State().desktop->children)
        if (t != except && CanActivate(t) && (t->style & WS_MINIMIZE) == 0 &&
            (except == nullptr || !IsDescendant(except, t)))
            return t;
    return nullptr;
}

// The owner is preferred when it can be activated and is not minimised. If nothing qualifies,
// nullptr is passed, which deactivates the application.
void ActivateNextAfter(TWindow* w)
{
    TWindow* next = nullptr;
    if (w->owner != nullptr && CanActivate(w->owner) && (w->owner->style & WS_MINIMIZE) == 0)
        next = w->owner;
    if (next == nullptr)
        next = TopmostActivatable(w);
    ActivateWindow(next, WA_ACTIVE);
}

// The candidates are tried in order: the enabled popup of top, then the window already active,
// then the first activatable window. The display brings the window to the front only if the
// activation held.
void BringModalForward(TWindow* top)
{
    TWinState& s = State();
    TWindow* to = nullptr;
    if (HWND popup = GetWindow(top->handle, GW_ENABLEDPOPUP))
        to = Find(popup);
    if (to == nullptr && CanActivate(s.active))
        to = s.active;
    if (to == nullptr)
        to = TopmostActivatable(nullptr);
    if (to == nullptr || !CanActivate(to))
        return;
    TWindowRef ref(to);
    ActivateWindow(to, WA_ACTIVE);
    if (ref.Alive() && s.active == to && s.display)
        s.display->BringToFront(to->handle);
}

void OnWindowHidden(TWindow* w)
{
    TWinState& s = State();
    TWindowRef ref(w);
    // The focus inside a hidden child moves to that child's parent; inside a hidden top-level
    // window it goes nowhere.
    if (s.focus != nullptr && IsDescendant(w, s.focus)) {
        TWindow* to = IsTopLevel(w) ? nullptr : w->parent;
        SetFocus(to != nullptr ? to->handle : nullptr);
    }
    if (!ref.Alive())
        return;
    if (s.capture != nullptr && IsDescendant(w, s.capture))
        ReleaseCapture();
    if (IsTopLevel(w) && s.active == w)
        ActivateNextAfter(w);
}

// Only clears the shared state and sends no messages, because the window is already being
// destroyed. A capture it held also releases the display's mouse grab.
void OnWindowDestroyed(TWindow* w)
{
    TWinState& s = State();
    if (s.focus == w)
        s.focus = nullptr;
    if (s.active == w)
        s.active = nullptr;
    if (s.capture == w) {
        s.capture = nullptr;
        if (s.display)
            s.display->CaptureMouse(false);
    }
    if (s.lockedUpdate == w)
        s.lockedUpdate = nullptr;
}

}  // namespace win

using namespace win;

// Returns the previous focus, or nullptr if the call fails (a bad handle, the desktop, or a window
// that is disabled or inside a disabled one). SetFocus(nullptr) sends WM_KILLFOCUS with no
// successor.
HWND SetFocus(HWND hwnd)
{
    TWinState& s = State();
    TWindow* old = s.focus;
    const HWND oldHandle = old != nullptr ? old->handle : nullptr;
    if (hwnd == nullptr) {
        if (old == nullptr)
            return nullptr;
        s.focus = nullptr;
        Send(old, WM_KILLFOCUS, 0, 0);
        return oldHandle;
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr || w == s.desktop)
        return nullptr;
    if (w == old)
        return oldHandle;
    // A disabled window, or one inside a disabled window (the owner of a
    // modal dialog), takes no focus; nor is its top-level window activated.
    for (TWindow* up = w; up != nullptr && up != s.desktop; up = up->parent)
        if ((up->style & WS_DISABLED) != 0)
            return nullptr;
    TWindowRef ref(w);
    TWindow* top = TopLevelOf(w);
    if (top->parent == s.desktop && s.active != top) {
        // Attention is requested only when the remembered handle changes, so repeated calls for
        // the same window do not ask again.
        if (s.background) {
            // Raising the window and taking the keyboard from the program the
            // user works in is not ours to do.
            if (top->focusOnActivate != hwnd) {
                top->focusOnActivate = hwnd;
                if (s.display)
                    s.display->RequestAttention(top->handle);
            }
            return oldHandle;
        }
        ActivateWindow(top, WA_ACTIVE);
        if (!ref.Alive())
            return oldHandle;
        // The default WM_ACTIVATE may already have given w the focus, so a second WM_SETFOCUS is
        // avoided.
        if (s.focus == w)
            return oldHandle;
    }
    // The focus is read again because activation may have moved it. s.focus is set before
    // WM_KILLFOCUS, and if that handler moves the focus elsewhere, w gets no WM_SETFOCUS.
    TWindow* previous = s.focus;
    TWindowRef holdPrevious(previous);
    s.focus = w;
    if (previous != nullptr && holdPrevious.Alive())
        Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (!ref.Alive() || s.focus != w)
        return oldHandle;
    Send(w, WM_SETFOCUS,
         reinterpret_cast<WPARAM>(previous != nullptr && holdPrevious.Alive() ? previous->handle : nullptr), 0);
    return oldHandle;
}

HWND GetFocus()
{
    TWindow* f = State().focus;
    return f != nullptr ? f->handle : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    TWinState& s = State();
    TWindow* old = s.active;
    const HWND oldHandle = old != nullptr ? old->handle : nullptr;
    if (hwnd == nullptr) {
        ActivateWindow(nullptr, WA_INACTIVE);
        return oldHandle;
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return nullptr;
    // A child's request activates its top-level window. This fails for a window not under the
    // desktop or a disabled one.
    TWindow* top = TopLevelOf(w);
    if (top->parent != s.desktop || (top->style & WS_DISABLED) != 0)
        return nullptr;
    ActivateWindow(top, WA_ACTIVE);
    return oldHandle;
}

HWND GetActiveWindow()
{
    TWindow* a = State().active;
    return a != nullptr ? a->handle : nullptr;
}

HWND GetForegroundWindow()
{
    TWinState& s = State();
    // While the application is inactive there is no foreground window, even though s.active may
    // still be set.
    return s.appActive ? GetActiveWindow() : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // TRUE when another window was active before, or when hwnd is the active window afterwards.
    return SetActiveWindow(hwnd) != nullptr || GetActiveWindow() == hwnd ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    TWindowRef ref(w);
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Returns the previous disabled state (TRUE if the window was disabled). A call that changes
    // nothing sends no messages.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        // WM_CANCELMODE goes out before the flag is set. Focus and capture inside the window are
        // then dropped, and only after that is WM_ENABLE sent.
        Send(w, WM_CANCELMODE, 0, 0);
        if (!ref.Alive())
            return FALSE;
        w->style |= WS_DISABLED;
        if (s.focus != nullptr && IsDescendant(w, s.focus))
            SetFocus(nullptr);
        if (!ref.Alive())
            return FALSE;
        if (s.capture != nullptr && IsDescendant(w, s.capture))
            ReleaseCapture();
    }
    if (ref.Alive())
        Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd)
{
    TWinState& s = State();
    TWindow* old = s.capture;
    const HWND oldHandle = old != nullptr ? old->handle : nullptr;
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return nullptr;
    s.capture = w;
    // The serial and the snapshot of taken button-ups are renewed on every call, even for the
    // window that already holds the capture. WM_CAPTURECHANGED goes only to a different previous
    // holder.
    ++s.captureSerial;
    s.buttonUpsAtCapture = s.buttonUpsTaken;
    if (s.display)
        s.display->CaptureMouse(true);
    if (old != nullptr && old != w)
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return oldHandle;
}

BOOL ReleaseCapture()
{
    TWinState& s = State();
    TWindow* old = s.capture;
    // Releasing when nothing is captured still succeeds.
    if (old == nullptr)
        return TRUE;
    s.capture = nullptr;
    if (s.display)
        s.display->CaptureMouse(false);
    Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    TWindow* c = State().capture;
    return c != nullptr ? c->handle : nullptr;
}
