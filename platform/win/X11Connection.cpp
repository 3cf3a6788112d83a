// The X side's connection to the server as a whole (see X11Connection.h).
#include "platform/win/X11Connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#include "platform/win/X11Shared.h"

namespace sdlx11 {

#if defined(SDL_VIDEO_DRIVER_X11)
// The window whose errors pass quietly (TQuietAbout), one a thread.
thread_local TQuiet g_quiet;
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

int OnError(::Display* display, XErrorEvent* e)
{
    const bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (gone && display == g_quiet.display && e->resourceid == g_quiet.window && e->serial >= g_quiet.from)
        return 0;
    // Another client's window may go at any moment, and a request about it
    // then fails: the answer to a clipboard request whose requestor closed
    // its window before the answer came, a message to a tray that has just
    // quit. Only the program's own windows are its concern.
    if (gone && !MadeHere(display, e->resourceid))
        return 0;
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

unsigned long NextRequestNumber(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    return Of(window, x) ? XNextRequest(x.display) : 0;
#else
    (void)window;
    return 0;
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
