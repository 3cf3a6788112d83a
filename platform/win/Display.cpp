// Choosing the display, and what displays tell the window system.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Exception.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/WinInternal.h"

namespace win {

std::unique_ptr<TDisplay>& PendingDisplay()
{
    static std::unique_ptr<TDisplay> pending;
    return pending;
}

}  // namespace win

using namespace win;

TDisplay& CurrentDisplay()
{
    return *State().display;
}

void SetDisplay(std::unique_ptr<TDisplay> display)
{
    Assert(!Started(), "The display is chosen before WinInit", "Display");
    PendingDisplay() = std::move(display);
}

std::unique_ptr<TDisplay> CreateDisplayFromEnvironment()
{
    const char* choice = std::getenv("MG_DISPLAY");
    const AnsiString wanted = choice != nullptr ? LowerCase(choice) : AnsiString();
    if (wanted == "headless")
        return std::make_unique<THeadlessDisplay>();
    const bool server = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (wanted == "sdl" || (wanted.empty() && server)) {
        std::string error;
        if (auto sdl = CreateSdlDisplay(&error))
            return sdl;
        std::fprintf(stderr, "No SDL2 display (%s); the windows stay off-screen.\n", error.c_str());
    }
    return std::make_unique<THeadlessDisplay>();
}

void DisplayMovedWindow(HWND hwnd, const RECT& screen)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr || !IsTopLevel(w) || (w->style & WS_MINIMIZE) != 0)
        return;
    if (EqualRect(&w->rect, &screen))
        return;
    TWinState& s = State();
    // A window manager's gesture (Alt and a drag that moves or sizes the
    // window) comes as this move between the Alt's press and its release:
    // that Alt selects no menu bar.
    s.altAlone = false;
    // Only a sizeable window takes a size from outside, and it takes it as
    // it is, below its least size too: a window manager may give less (a
    // tiling one's tile), and without one the server carries out anyone's
    // resize. The window then shows what fits, as on a screen smaller than
    // its least size (a form's content scrolls). A fixed window keeps its
    // size, and the display shows it so.
    const UINT keepSize = (w->style & WS_THICKFRAME) == 0 ? SWP_NOSIZE : 0;
    // A maximised window the system placed is where the system has it now:
    // a tiling window manager that never took the window for maximised
    // gives it a new tile as the tiles around it change.
    if ((w->style & WS_MAXIMIZE) != 0 && w->placedMaximized)
        w->placedMaximized = screen;
    TWindowRef ref(w);
    {
        const TRestoreOnExit endOfMove(w->sizedFromOutside);
        w->sizedFromOutside = true;
        SetWindowPos(hwnd, nullptr, screen.left, screen.top, Width(screen), Height(screen),
                     SWP_NOZORDER | SWP_NOACTIVATE | keepSize);
    }
    if (ref.Alive() && !EqualRect(&w->rect, &screen) && (w->style & (WS_VISIBLE | WS_MINIMIZE)) == WS_VISIBLE &&
        w->parent == s.desktop && s.display)
        s.display->MoveTopLevel(hwnd, ScreenRect(w));
}

void DisplayMaximized(HWND hwnd, bool maximized, const RECT* placed)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr || !IsTopLevel(w))
        return;
    if (!maximized) {
        // A window manager's restore puts the window back where it was
        // before its maximise: the window's normal place is that one, unless
        // the window still lies where it was maximised (the restore said
        // before the window was moved).
        if (placed != nullptr && (w->style & WS_MAXIMIZE) != 0 && !EqualRect(&w->rect, placed) &&
            !(w->placedMaximized && EqualRect(&*w->placedMaximized, placed)))
            w->normal = *placed;
        w->placedMaximized.reset();
        // Carried out now, before the display reads on: a move that came
        // with the restore is the restored window's, not the maximised one's
        // (which would put it back where it was maximised).
        if ((w->style & WS_MAXIMIZE) != 0)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    TWinState& s = State();
    s.altAlone = false;  // a window manager's gesture, as a move is
    if ((w->style & WS_MAXIMIZEBOX) == 0) {
        // A dialog is not maximised; the outside learns it stays as it is.
        if (s.display)
            s.display->SetMaximized(hwnd, (w->style & WS_MAXIMIZE) != 0);
        return;
    }
    if (placed != nullptr)
        w->placedMaximized = *placed;
    if ((w->style & WS_MAXIMIZE) != 0) {
        if (placed != nullptr && !EqualRect(&w->rect, placed))
            SetWindowPos(hwnd, nullptr, placed->left, placed->top, Width(*placed), Height(*placed),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    } else if ((w->style & WS_MINIMIZE) == 0) {
        // The place a restore brings the window back to: where it was when
        // the program asked for the maximise, else where it is now,
        // whatever the system did to it on its way to the maximise (fluxbox
        // gives it the screen's height first) and whatever size it gives
        // it before the maximise is carried out.
        w->normalBeforeOutsideMaximize = MaximizeAskedFrom(w).value_or(w->rect);
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
}

void DisplayCloseRequest(HWND hwnd)
{
    if (Find(hwnd) != nullptr)
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DisplayActivated(HWND hwnd, bool active)
{
    TWinState& s = State();
    TWindow* w = Find(hwnd);
    if (active) {
        if (w == nullptr || !IsTopLevel(w) || s.active == w)
            return;
        // A window the program has hidden (a main window in the tray) that
        // the outside world mapped again and gave the keyboard: its restore
        // (WM_SYSCOMMAND, posted by the display) shows and activates it.
        // Active before that, it would take the activation hidden, its
        // focus on no control that can have it.
        if ((w->style & WS_VISIBLE) == 0)
            return;
        if ((w->style & WS_DISABLED) == 0) {
            ActivateWindow(w, WA_ACTIVE);
            return;
        }
        // The outside world chose a window that takes no input now (the
        // owner of a modal window): the window that does, the active one or
        // else the topmost that can be, is activated and gets the focus back.
        TWindow* to = s.active != nullptr ? s.active : TopmostActivatable(nullptr);
        if (to == s.active && to != nullptr && s.display)
            s.display->ActivateTopLevel(to->handle);
        else if (to != nullptr)
            ActivateWindow(to, WA_ACTIVE);
    } else {
        if (s.active != nullptr)
            ActivateWindow(nullptr, WA_INACTIVE);
        s.background = s.active == nullptr;
    }
}

void DisplayExposed(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr || !IsTopLevel(w))
        return;
    MarkDirty(w, RECT{0, 0, Width(w->rect), Height(w->rect)});
}

namespace {

bool SameMonitors(const std::vector<TMonitor>& a, const std::vector<TMonitor>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TMonitor& x, const TMonitor& y) {
        return EqualRect(&x.bounds, &y.bounds) != FALSE && EqualRect(&x.work, &y.work) != FALSE;
    });
}

// The monitors the display gave become the window system's.
void TakeMonitors(std::vector<TMonitor> monitors)
{
    TWinState& s = State();
    if (monitors.empty())
        return;
    s.monitors = std::move(monitors);
    s.desktop->rect = s.monitors.front().bounds;
    s.desktop->client = s.desktop->rect;
    // The work areas bound the windows' least sizes.
    for (HWND h : VisibleTopLevels())
        if (TWindow* w = Find(h))
            NotifyDisplaySizeLimits(w);
}

}  // namespace

void DisplayMonitorsChanged()
{
    TakeMonitors(State().display->Monitors());
}

void ReadMonitorsAgain()
{
    if (!Started() || !State().display)
        return;
    std::vector<TMonitor> monitors = State().display->Monitors();
    if (monitors.empty() || SameMonitors(monitors, State().monitors))
        return;
    TakeMonitors(std::move(monitors));
}

DWORD TServerTimes::MessageTimeOf(std::uint32_t serverTime)
{
    const DWORD now = MessageTime();
    // Both clocks wrap at 32 bits: the difference is taken modulo 2^32, and
    // a date up to 24 days before now counts as the past.
    const DWORD dated = serverTime + offset_;
    if (!anchored_ || static_cast<std::int32_t>(now - dated) < 0) {
        offset_ = now - serverTime;
        anchored_ = true;
        return now;
    }
    return dated;
}

bool DisplayPixels(HWND hwnd, TSurfaceView& pixels)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr || !IsTopLevel(w))
        return false;
    TSurface* surface = SurfaceOf(w, true);
    if (surface == nullptr)
        return false;
    pixels = surface->view;
    return true;
}
