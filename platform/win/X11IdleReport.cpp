// Idle reports to a test driving the program (see X11IdleReport.h).
#include "platform/win/X11IdleReport.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

#include "platform/win/X11Shared.h"

namespace sdlx11 {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The root's MG_IDLE_QUERY (written by the test) and MG_IDLE_ANSWER
// (written by the program): see X11IdleReport.h.
Atom IdleQueryAtom(::Display* display)
{
    return XInternAtom(display, "MG_IDLE_QUERY", False);
}

Atom IdleAnswerAtom(::Display* display)
{
    // Interned with only_if_exists False, so the atom exists even before either side has written
    // it, and the reads below never get None.
    return XInternAtom(display, "MG_IDLE_ANSWER", False);
}

unsigned long ReadIdleQuery(::Display* display)
{
    const std::vector<unsigned long> asked =
        Property32(display, DefaultRootWindow(display), IdleQueryAtom(display), XA_CARDINAL, 1);
    // An empty read gives 0, the same answer as "none asked".
    return asked.empty() ? 0 : asked.front();
}

#endif

}  // namespace

unsigned long IdleQuery(SDL_Window* any)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    return Of(any, x) ? ReadIdleQuery(x.display) : 0;
#else
    (void)any;
    return 0;
#endif
}

int IdleNoticeOf(const SDL_SysWMmsg* message, unsigned long& query)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& e = message->msg.x11.event;
    ::Display* display = e.xany.display;
    // Only property changes on the root window count; changes on the program's own windows are
    // other events.
    if (e.type != PropertyNotify || e.xproperty.window != DefaultRootWindow(display))
        return 0;
    // The answer is checked first: a change of MG_IDLE_ANSWER (the program's own write) gives -1,
    // so the caller can leave it out of the event count.
    if (e.xproperty.atom == IdleAnswerAtom(display))
        return -1;
    if (e.xproperty.atom != IdleQueryAtom(display))
        return 0;
    // A PropertyNotify carries only the atom and its state, not the value, so the number is read
    // back from the server.
    query = ReadIdleQuery(display);
    return 1;
#else
    (void)message;
    (void)query;
    return 0;
#endif
}

void AnswerIdle(SDL_Window* any, unsigned long query, unsigned long events)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return;
    // Xlib takes format-32 data as an array of long. Query 7 after 3 events writes {7, 3}.
    const long items[2] = {static_cast<long>(query), static_cast<long>(events)};
    XChangeProperty(x.display, DefaultRootWindow(x.display), IdleAnswerAtom(x.display), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items), 2);
    // Flushed so the answer reaches the server now, without waiting for the program's next
    // request.
    XFlush(x.display);
#else
    (void)any;
    (void)query;
    (void)events;
#endif
}

}  // namespace sdlx11
