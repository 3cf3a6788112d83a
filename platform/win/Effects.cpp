// Window effects: layered-window opacity and AnimateWindow.
//
// AnimateWindow paints the window once through WM_PRINT and then shows it
// (or hides it) over `time` milliseconds on the clock in frames of about
// 10 ms: a slide or roll reveals the window from the edge the direction
// flags name (from the centre with AW_CENTER), a blend fades it. The frames
// are the display's (its shape and opacity); the window's pixels are
// painted only once.
#include <algorithm>

#include "platform/rtl/Clock.h"
#include "platform/win/WinInternal.h"

using namespace win;

namespace {

// Computes the part of a window, in window coordinates starting at 0,0, that is shown when a
// fraction f of the reveal is done. With AW_CENTER, a rectangle scaled by f is centred: for 200 x
// 100 and f = 0.5 this gives {50, 25, 150, 75}. Otherwise each direction flag moves one edge, and
// an axis with no flag stays whole. For example, w = 200 and f = 0.25 give pw = 50, so
// AW_HOR_POSITIVE keeps the strip 0..50 and AW_HOR_NEGATIVE keeps 150..200.
RECT Revealed(const RECT& full, DWORD flags, double f)
{
    const int w = Width(full);
    const int h = Height(full);
    // Adding 0.5 rounds to the nearest pixel, so f = 1 yields the full width and f = 0 yields an
    // empty rectangle.
    const int pw = static_cast<int>(w * f + 0.5);
    const int ph = static_cast<int>(h * f + 0.5);
    if ((flags & AW_CENTER) != 0)
        return RECT{(w - pw) / 2, (h - ph) / 2, (w - pw) / 2 + pw, (h - ph) / 2 + ph};
    RECT r = full;
    if ((flags & AW_HOR_POSITIVE) != 0)
        r.right = pw;
    if ((flags & AW_HOR_NEGATIVE) != 0)
        r.left = w - pw;
    if ((flags & AW_VER_POSITIVE) != 0)
        r.bottom = ph;
    if ((flags & AW_VER_NEGATIVE) != 0)
        r.top = h - ph;
    return r;
}

}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    if ((w->exStyle & WS_EX_LAYERED) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->colorKey = key;
    w->alpha = alpha;
    w->layeredFlags = flags;
    // The window keeps the values whatever its kind, but only a top-level window directly under
    // the desktop passes an opacity to the display. Without LWA_ALPHA that opacity is 255, and the
    // colour key is only stored.
    if (IsTopLevel(w) && w->parent == s.desktop && s.display)
        s.display->SetOpacity(hwnd, (flags & LWA_ALPHA) != 0 ? alpha : 255);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    TWindow* w = Check(hwnd);
    // Get fails until Set has stored non-zero flags on a layered window.
    if (w == nullptr || (w->exStyle & WS_EX_LAYERED) == 0 || w->layeredFlags == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (key != nullptr)
        *key = w->colorKey;
    if (alpha != nullptr)
        *alpha = w->alpha;
    if (flags != nullptr)
        *flags = w->layeredFlags;
    return TRUE;
}

BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags)
{
    TWinState& s = State();
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    const DWORD directions = AW_HOR_POSITIVE | AW_HOR_NEGATIVE | AW_VER_POSITIVE | AW_VER_NEGATIVE;
    const bool blend = (flags & AW_BLEND) != 0;
    // A blend may not be combined with a slide or AW_CENTER. Any other animation needs AW_CENTER
    // or at least one direction flag.
    if ((blend && (flags & (AW_SLIDE | AW_CENTER)) != 0) ||
        (!blend && (flags & AW_CENTER) == 0 && (flags & directions) == 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool hide = (flags & AW_HIDE) != 0;
    const bool visible = (w->style & WS_VISIBLE) != 0;
    // Showing a visible window or hiding a hidden one fails without animating, as does having no
    // display or one that cannot animate.
    if (hide != visible || !s.display || !s.display->CanAnimate())
        return FALSE;
    TWindowRef ref(w);
    const bool top = IsTopLevel(w) && w->parent == s.desktop;
    const UINT activate = (flags & AW_ACTIVATE) != 0 ? 0 : SWP_NOACTIVATE;
    if (!hide) {
        // The window is made visible without a redraw and is then painted once into its window DC.
        // Each Send may destroy the window, so the reference is checked after it.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOREDRAW | activate);
        if (!ref.Alive())
            return FALSE;
        if (HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW)) {
            Send(w, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
            ReleaseDC(hwnd, dc);
        }
        if (!ref.Alive())
            return FALSE;
    }
    const RECT full{0, 0, Width(w->rect), Height(w->rect)};
    // time = 200 gives 20 frames of 10 ms, and time = 3000 gives 100 frames of 30 ms. time = 5
    // gives a single frame of 5 ms, and time = 0 gives one frame with no wait.
    const int steps = static_cast<int>(std::clamp<DWORD>(time / 10, 1, 100));
    const BYTE opacity = (w->layeredFlags & LWA_ALPHA) != 0 ? w->alpha : 255;
    for (int i = 1; i <= steps && ref.Alive(); ++i) {
        CurrentClock().Sleep(time / static_cast<DWORD>(steps));
        // Showing ends at f = 1. Hiding runs from (steps - 1) / steps down to 0, so the last frame
        // shows nothing.
        const double f = hide ? 1.0 - static_cast<double>(i) / steps : static_cast<double>(i) / steps;
        // A window that is not top-level only waits out the time and gets no frames.
        if (!top)
            continue;
        if (blend) {
            // A layered opacity of 200 at f = 0.5 gives 100.
            s.display->SetOpacity(hwnd, static_cast<BYTE>(opacity * f + 0.5));
        } else {
            TRegion part(Revealed(full, flags, f));
            // A window that has its own region is revealed only inside that region.
            if (w->region != nullptr)
                part.Intersect(w->region);
            s.display->SetShape(hwnd, part.Get());
        }
        PresentDirty();
    }
    // If the window is destroyed during the animation, the call still succeeds.
    if (!ref.Alive())
        return TRUE;
    // The last frame left the display with a partial shape or reduced opacity. Both are restored,
    // even before a hide, so that the next show starts whole.
    if (top) {
        s.display->SetShape(hwnd, w->region);
        s.display->SetOpacity(hwnd, opacity);
    }
    if (hide)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW | activate);
    return TRUE;
}
