// The window manager's identity and its watch (see X11WindowManager.h).
#include "platform/win/X11WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win/X11Shared.h"

namespace sdlx11 {

#if defined(SDL_VIDEO_DRIVER_X11)

::Window ClaimedWindowManager(::Display* display, const TClient& program)
{
    const std::vector<unsigned long> named = Property32(
        display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1);
    if (named.size() != 1 || named.front() == 0 || program.Made(named.front()))
        return 0;
    return named.front();
}

bool NamesItself(::Display* display, ::Window wm)
{
    return Property32(display, wm, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1) ==
           std::vector<unsigned long>{wm};
}

// Whether a window manager runs now: the window the root's
// _NET_SUPPORTING_WM_CHECK names is there and names itself so.
bool WindowManagerRuns(::Display* display)
{
    const ::Window wm = ClaimedWindowManager(display, ClientOf(display));
    if (wm == 0)
        return false;
    TQuietAbout quiet(display, wm);
    return NamesItself(display, wm);
}

bool UnplacedOffTheScreen(::Display* display, ::Window window)
{
    XWindowAttributes a;
    XWindowAttributes screen;
    ::Window child = None;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(display, window, &a) == 0 || !a.override_redirect ||
        XGetWindowAttributes(display, DefaultRootWindow(display), &screen) == 0 ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    return x + a.width <= 0 || y + a.height <= 0 || x >= screen.width || y >= screen.height;
}

bool WindowManagers(::Display* display, ::Window window, const TClient& program)
{
    const auto* d = reinterpret_cast<_XPrivDisplay>(display);
    const ::Window wm = ClaimedWindowManager(display, program);
    if (wm == 0 || (wm & ~d->private4) != (window & ~d->private4))
        return false;
    TQuietAbout quiet(display, wm);
    return NamesItself(display, wm);
}

#endif

unsigned long WindowManagerWindow(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return 0;
    const ::Window wm = ClaimedWindowManager(x.display, ClientOf(x.display));
    if (wm == 0)
        return 0;
    // A window manager that died leaves the property behind: its window must
    // still be there and name itself the same way. It may go at any moment
    // (a window manager stopped or replaced): an error about it is expected.
    TQuietAbout quiet(x.display, wm);
    return NamesItself(x.display, wm) ? wm : 0;
#else
    (void)any;
    return 0;
#endif
}

void WatchWindowManager(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return;
    const ::Window root = DefaultRootWindow(x.display);
    XWindowAttributes a;
    // The root's focus events tell when the keyboard goes to nobody
    // (IsFocusToNobody).
    const long wanted = PropertyChangeMask | StructureNotifyMask | FocusChangeMask;
    if (XGetWindowAttributes(x.display, root, &a) != 0 && (a.your_event_mask & wanted) != wanted)
        XSelectInput(x.display, root, a.your_event_mask | wanted);
    XFlush(x.display);
#else
    (void)any;
#endif
}

bool IsWindowManagerChange(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = message->msg.x11.event;
    ::Display* display = e.xany.display;
    switch (e.type) {
    case PropertyNotify:
        return e.xproperty.window == DefaultRootWindow(display) &&
               e.xproperty.atom == XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    case ClientMessage: {
        // A new owner of the window manager's selection (WM_S<screen>)
        // announces itself to the root window.
        if (e.xclient.window != DefaultRootWindow(display) ||
            e.xclient.message_type != XInternAtom(display, "MANAGER", False))
            return false;
        char name[32];
        std::snprintf(name, sizeof name, "WM_S%d", DefaultScreen(display));
        return static_cast<Atom>(e.xclient.data.l[1]) == XInternAtom(display, name, False);
    }
    default: return false;
    }
#else
    (void)message;
    return false;
#endif
}

bool WindowManagerMaximizes(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return false;
    const Atom vert = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    // A window manager lists a few hundred atoms at most.
    const std::vector<unsigned long> supported = Property32(
        x.display, DefaultRootWindow(x.display), XInternAtom(x.display, "_NET_SUPPORTED", False), XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), vert) != supported.end() &&
           std::find(supported.begin(), supported.end(), horz) != supported.end();
#else
    (void)any;
    return false;
#endif
}

}  // namespace sdlx11
