// Window hints and states on the X server (see X11WindowState.h).
#include "platform/win/X11WindowState.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/win/X11Shared.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/shape.h>
#endif

namespace sdlx11 {

void SetTransientFor(SDL_Window* window, SDL_Window* owner)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    TX o;
    // An owner absent or not on X11 deletes the property, so the window is tied to no owner any
    // more.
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

void SetShape(SDL_Window* window, const std::vector<TShapeRect>* rects)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    int event = 0;
    int error = 0;
    // Without the Shape extension the window keeps the shape it has.
    if (!Of(window, x) || XShapeQueryExtension(x.display, &event, &error) == False)
        return;
    if (rects == nullptr) {
        // A mask of None with ShapeSet takes the bounding shape away, leaving the window
        // rectangular again.
        XShapeCombineMask(x.display, x.window, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> parts;
        parts.reserve(rects->size());
        for (const TShapeRect& r : *rects)
            parts.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                       static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)});
        // ShapeSet replaces the whole shape with the union of the rectangles; Unsorted lets them
        // come in any order and overlap.
        XShapeCombineRectangles(x.display, x.window, ShapeBounding, 0, 0, parts.data(), static_cast<int>(parts.size()),
                                ShapeSet, Unsorted);
    }
    XFlush(x.display);
#else
    (void)window;
    (void)rects;
#endif
}

void SetSizeHints(SDL_Window* window, int leastWidth, int leastHeight, int largestWidth, int largestHeight)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    // The hints the window has are read first, so fields set before survive; where the read fails,
    // the zeroed structure XAllocSizeHints gave is kept and only the sizes below are set.
    XGetWMNormalHints(x.display, x.window, hints, &supplied);
    hints->flags |= PMinSize;
    hints->min_width = leastWidth;
    hints->min_height = leastHeight;
    // Largest 800 by 0 gives a maximum of 800 by 32767, only the width limited; 0 by 0 drops
    // PMaxSize, so no maximum remains.
    if (largestWidth > 0 || largestHeight > 0) {
        // The largest a window's side can be on X, where only one is limited.
        constexpr int kUnlimited = 32767;
        hints->flags |= PMaxSize;
        hints->max_width = largestWidth > 0 ? largestWidth : kUnlimited;
        hints->max_height = largestHeight > 0 ? largestHeight : kUnlimited;
    } else {
        hints->flags &= ~PMaxSize;
    }
    XSetWMNormalHints(x.display, x.window, hints);
    XFree(hints);
    XFlush(x.display);
#else
    (void)window;
    (void)leastWidth;
    (void)leastHeight;
    (void)largestWidth;
    (void)largestHeight;
#endif
}

void SetFunctions(SDL_Window* window, const TWindowFunctions& functions)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr unsigned long kFunctionsFlag = 1;
    constexpr unsigned long kDecorationsFlag = 2;
    constexpr unsigned long kResize = 2;
    constexpr unsigned long kMove = 4;
    constexpr unsigned long kMinimize = 8;
    constexpr unsigned long kMaximize = 16;
    constexpr unsigned long kClose = 32;
    const Atom motif = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    unsigned long hints[5] = {kDecorationsFlag, 0, 0, 0, 0};  // undecorated, as SDL made it
    // The property's type is its own atom; up to five items already there are kept, so the flags
    // and decorations set before survive.
    const std::vector<unsigned long> now = Property32(x.display, x.window, motif, motif, 5);
    std::copy_n(now.begin(), std::min<std::size_t>(now.size(), 5), hints);
    // The functions flag makes a window manager heed hints[1], which is rebuilt whole with moving
    // always allowed: resize and close alone give 4 | 2 | 32 = 38.
    hints[0] |= kFunctionsFlag;
    hints[1] = kMove | (functions.resize ? kResize : 0) | (functions.minimize ? kMinimize : 0) |
               (functions.maximize ? kMaximize : 0) | (functions.close ? kClose : 0);
    XChangeProperty(x.display, x.window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(x.display);
#else
    (void)window;
    (void)functions;
#endif
}

bool IsIconic(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    // A window not on X11 counts as iconic.
    if (!Of(window, x))
        return true;
    const Atom wmState = XInternAtom(x.display, "WM_STATE", False);
    const std::vector<unsigned long> state = Property32(x.display, x.window, wmState, wmState, 2);
    // WM_STATE's first item is the ICCCM state the window manager sets; IconicState there answers
    // at once.
    if (!state.empty() && state.front() == IconicState)
        return true;
    const Atom hidden = XInternAtom(x.display, "_NET_WM_STATE_HIDDEN", False);
    // Else EWMH's hidden state counts as iconic too.
    const std::vector<Atom> atoms = NetWmState(x);
    return std::find(atoms.begin(), atoms.end(), hidden) != atoms.end();
#else
    (void)window;
    return true;
#endif
}

bool IsShown(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    XWindowAttributes a;
    // A window not on X11 counts as shown, one whose attributes cannot be read does not, and
    // IsUnviewable (mapped under an unmapped ancestor) counts as shown.
    return !Of(window, x) || (XGetWindowAttributes(x.display, x.window, &a) != 0 && a.map_state != IsUnmapped);
#else
    (void)window;
    return true;
#endif
}

bool ShowOnceMapped(SDL_Window* window, const std::function<void()>& show, unsigned bound)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    XWindowAttributes a{};
    // Not on X11, or mapped already: `show` runs at once. A failed attribute read goes on to map
    // the window.
    if (!Of(window, x) || (XGetWindowAttributes(x.display, x.window, &a) != 0 && a.map_state != IsUnmapped)) {
        show();
        return true;
    }
    // The map asked here, as SDL asks it; its notice (or a window manager's
    // map after it) bears this request's number or a later one, so a notice
    // of an earlier map still queued is not taken for it.
    const unsigned long asked = XNextRequest(x.display);
    XMapRaised(x.display, x.window);
    struct TLook {
        ::Window window;
        unsigned long from;
        bool mapped;
    } look{x.window, asked, false};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
    for (;;) {
        // Looks through the queue, and what the server sent since, taking
        // nothing: SDL reads the notice in its turn.
        XEvent e;
        // The predicate answers False for every event, so XCheckIfEvent removes none and does not
        // block; it only records whether a MapNotify for this window with a serial of at least
        // `asked` went by.
        XCheckIfEvent(
            x.display, &e,
            [](::Display*, XEvent* event, XPointer arg) {
                auto* l = reinterpret_cast<TLook*>(arg);
                if (event->type == MapNotify && event->xmap.window == l->window && event->xmap.serial >= l->from)
                    l->mapped = true;
                return False;
            },
            reinterpret_cast<XPointer>(&look));
        if (look.mapped)
            break;
        // `bound` is in milliseconds: with 200 the loop polls the connection in waits of at most
        // 50 ms until 200 ms have passed, then asks the server once; the poll's result is ignored,
        // since the queue is looked at again either way.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            // The server's word: a notice Xlib has read but not queued yet
            // is no map left unanswered.
            if (XGetWindowAttributes(x.display, x.window, &a) != 0 && a.map_state != IsUnmapped)
                break;
            // Still unmapped: `show` is not run, and false tells the caller.
            return false;
        }
        // A notice read into Xlib's buffers wakes no poll: looked for again
        // in a moment.
        pollfd fd{ConnectionNumber(x.display), POLLIN, 0};
        (void)poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
    // Mapped: SDL finds it so, and waits for nothing.
    show();
    return true;
#else
    show();
    (void)window;
    (void)bound;
    return true;
#endif
}

void MapAgain(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    // XMapRaised maps and raises in one request; where a window manager redirects maps, it reaches
    // that one as a map request.
    XMapRaised(x.display, x.window);
    XFlush(x.display);
#else
    (void)window;
#endif
}

bool IsMaximized(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return false;
    const Atom vert = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    const std::vector<Atom> atoms = NetWmState(x);
    // Both atoms are needed: a window maximised in one direction only answers false.
    return std::find(atoms.begin(), atoms.end(), vert) != atoms.end() &&
           std::find(atoms.begin(), atoms.end(), horz) != atoms.end();
#else
    (void)window;
    return false;
#endif
}

void SetMaximized(SDL_Window* window, bool maximized, bool managed)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const Atom vert = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    // With a window manager the state is asked of it through EWMH's client message to the root,
    // and it writes _NET_WM_STATE itself.
    if (managed) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x.window;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = maximized ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
        e.xclient.data.l[1] = static_cast<long>(vert);
        e.xclient.data.l[2] = static_cast<long>(horz);
        e.xclient.data.l[3] = 1;  // asked by the application
        XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &e);
    } else {
        // Without one nobody answers a message, so the property is rewritten here: other states
        // are kept, and the two maximised atoms are dropped and added back only when maximising,
        // so a repeated call adds no duplicates.
        std::vector<Atom> atoms = NetWmState(x);
        std::erase_if(atoms, [&](Atom a) { return a == vert || a == horz; });
        if (maximized) {
            atoms.push_back(vert);
            atoms.push_back(horz);
        }
        // Atoms are longs in Xlib's 32-bit format, so the vector's data is passed as it lies.
        XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }
    XFlush(x.display);
#else
    (void)window;
    (void)maximized;
    (void)managed;
#endif
}

bool ScreenRect(SDL_Window* window, int& x, int& y, int& width, int& height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX w;
    XWindowAttributes a;
    if (!Of(window, w) || XGetWindowAttributes(w.display, w.window, &a) == 0)
        return false;
    ::Window child = 0;
    // Translating the window's origin to the root gives its place on the screen, inside any frame
    // around it; width and height come from the attributes and leave the border out.
    if (XTranslateCoordinates(w.display, w.window, DefaultRootWindow(w.display), 0, 0, &x, &y, &child) == 0)
        return false;
    width = a.width;
    height = a.height;
    return true;
#else
    (void)window;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    return false;
#endif
}

void ReportServerSize(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (!Of(window, x) || !ScreenRect(window, left, top, width, height))
        return;
    int sdlWidth = 0;
    int sdlHeight = 0;
    SDL_GetWindowSize(window, &sdlWidth, &sdlHeight);
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    // send_event marks both events synthetic; by ICCCM a synthetic ConfigureNotify carries root
    // coordinates, which ScreenRect's are.
    e.xconfigure.send_event = True;
    e.xconfigure.display = x.display;
    e.xconfigure.event = x.window;
    e.xconfigure.window = x.window;
    e.xconfigure.x = left;
    e.xconfigure.y = top;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    // Put back at the head: the server's size comes second.
    XPutBackEvent(x.display, &e);
    // The same event with SDL's size, put back second, lies ahead of the server's: SDL reads its
    // own size first and the server's last, the one it keeps.
    e.xconfigure.width = sdlWidth;
    e.xconfigure.height = sdlHeight;
    XPutBackEvent(x.display, &e);
#else
    (void)window;
#endif
}

}  // namespace sdlx11
