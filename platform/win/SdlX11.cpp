// The X11 side of the SDL2 display (see SdlX11.h).
#include "platform/win/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace sdlx11 {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

struct TX {
    ::Display* display = nullptr;
    ::Window window = 0;
};

bool Of(SDL_Window* w, TX& x)
{
    if (w == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    x.display = info.info.x11.display;
    x.window = info.info.x11.window;
    return x.display != nullptr && x.window != 0;
}

bool Viewable(const TX& x)
{
    XWindowAttributes a;
    return XGetWindowAttributes(x.display, x.window, &a) != 0 && a.map_state == IsViewable;
}

int OnError(::Display* display, XErrorEvent* e)
{
    char text[160] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error ignored: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code, e->minor_code,
                 e->resourceid);
    return 0;
}

#endif

}  // namespace

void InstallErrorHandler()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0)
        XSetErrorHandler(&OnError);
#endif
}

bool HasWindowManager(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return false;
    const ::Window root = DefaultRootWindow(x.display);
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr)
        return false;
    const ::Window wm = count == 1 && format == 32 ? *reinterpret_cast<::Window*>(data) : 0;
    XFree(data);
    if (wm == 0)
        return false;
    // A window manager that died leaves the property behind: its window must
    // still be there and name itself the same way.
    data = nullptr;
    const int got =
        XGetWindowProperty(x.display, wm, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    const bool alive = got == Success && data != nullptr && count == 1 && *reinterpret_cast<::Window*>(data) == wm;
    if (data != nullptr)
        XFree(data);
    return alive;
#else
    (void)any;
    return false;
#endif
}

bool ScreenPosition(SDL_Window* window, int& x, int& y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX w;
    if (!Of(window, w))
        return false;
    ::Window child = 0;
    return XTranslateCoordinates(w.display, w.window, DefaultRootWindow(w.display), 0, 0, &x, &y, &child) != 0;
#else
    (void)window;
    (void)x;
    (void)y;
    return false;
#endif
}

void Restack(const std::vector<SDL_Window*>& topFirst)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    std::vector<::Window> ids;
    ::Display* display = nullptr;
    for (SDL_Window* w : topFirst) {
        TX x;
        if (!Of(w, x) || (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) == 0)
            continue;
        display = x.display;
        ids.push_back(x.window);
    }
    if (display == nullptr || ids.empty())
        return;
    XRaiseWindow(display, ids.front());
    if (ids.size() > 1)
        XRestackWindows(display, ids.data(), static_cast<int>(ids.size()));
    XFlush(display);
#else
    (void)topFirst;
#endif
}

void Raise(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    XRaiseWindow(x.display, x.window);
    XFlush(x.display);
#else
    (void)window;
#endif
}

void Bell(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return;
    XBell(x.display, 0);
    XFlush(x.display);
#else
    (void)any;
#endif
}

void WithdrawUnmapped(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    XWindowAttributes a;
    if (!Of(window, x) || XGetWindowAttributes(x.display, x.window, &a) == 0 || a.map_state != IsUnmapped)
        return;
    XWithdrawWindow(x.display, x.window, XScreenNumberOfScreen(a.screen));
    XFlush(x.display);
#else
    (void)window;
#endif
}

void Focus(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x) || !Viewable(x))
        return;
    XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
    XFlush(x.display);
#else
    (void)window;
#endif
}

void SetTransientFor(SDL_Window* window, SDL_Window* owner)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    TX o;
    if (owner != nullptr && Of(owner, o))
        XSetTransientForHint(x.display, x.window, o.window);
    else
        XDeleteProperty(x.display, x.window, XA_WM_TRANSIENT_FOR);
    XFlush(x.display);
#else
    (void)window;
    (void)owner;
#endif
}

bool PointerOfEvent(const SDL_SysWMmsg* message, int& x, int& y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = message->msg.x11.event;
    switch (e.type) {
    case MotionNotify:
        x = e.xmotion.x_root;
        y = e.xmotion.y_root;
        return true;
    case ButtonPress:
    case ButtonRelease:
        x = e.xbutton.x_root;
        y = e.xbutton.y_root;
        return true;
    case EnterNotify:
    case LeaveNotify:
        x = e.xcrossing.x_root;
        y = e.xcrossing.y_root;
        return true;
    default: return false;
    }
#else
    (void)message;
    (void)x;
    (void)y;
    return false;
#endif
}

bool IsFocusEvent(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    return message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
           (message->msg.x11.event.type == FocusIn || message->msg.x11.event.type == FocusOut);
#else
    (void)message;
    return false;
#endif
}

bool IsKeyEvent(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    return message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
           (message->msg.x11.event.type == KeyPress || message->msg.x11.event.type == KeyRelease);
#else
    (void)message;
    return false;
#endif
}

int ConnectionFd(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    return Of(any, x) ? ConnectionNumber(x.display) : -1;
#else
    (void)any;
    return -1;
#endif
}

bool Pending(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    return Of(any, x) && XPending(x.display) > 0;
#else
    (void)any;
    return false;
#endif
}

}  // namespace sdlx11
