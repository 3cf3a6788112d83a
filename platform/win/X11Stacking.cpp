// Stacking and activation on the X server (see X11Stacking.h).
#include "platform/win/X11Stacking.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "platform/win/X11Shared.h"

namespace sdlx11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X windows of those of `windows` that SDL has shown, in their order,
// and the connection they are on (nullptr for none).
::Display* ShownOnServer(const std::vector<SDL_Window*>& windows, std::vector<::Window>& ids)
{
    ::Display* display = nullptr;
    // Windows not on X11, or not shown, are skipped; the connection answered is that of the last
    // window kept.
    for (SDL_Window* w : windows) {
        TX x;
        if (!Of(w, x) || (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) == 0)
            continue;
        display = x.display;
        ids.push_back(x.window);
    }
    return display;
}

}  // namespace
#endif

void Restack(const std::vector<SDL_Window*>& topFirst)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    std::vector<::Window> ids;
    ::Display* display = ShownOnServer(topFirst, ids);
    if (display == nullptr || ids.empty())
        return;
    // XRestackWindows keeps the first window where it is and puts the rest below it in order, so
    // the first is raised beforehand: [A, B, C] leaves A on top, B right under it, C under B.
    XRaiseWindow(display, ids.front());
    if (ids.size() > 1)
        XRestackWindows(display, ids.data(), static_cast<int>(ids.size()));
    XFlush(display);
#else
    (void)topFirst;
#endif
}

void RestackAmongThemselves(const std::vector<SDL_Window*>& topFirst)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    std::vector<::Window> ids;
    ::Display* display = ShownOnServer(topFirst, ids);
    if (display == nullptr)
        return;
    // The root's children, bottom first: the highest of ours.
    std::vector<::Window> tops;
    if (!TreeOf(display, DefaultRootWindow(display), tops))
        return;
    // Windows inside a window manager's frame are not the root's children and cannot be stacked
    // against its siblings, so they are dropped.
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](::Window w) { return std::find(tops.begin(), tops.end(), w) == tops.end(); }),
              ids.end());
    if (ids.empty())
        return;
    ::Window highest = 0;
    // The list runs bottom first, so the last of ours met is the highest. With the root's children
    // [A, X, B, Y] and ours [A, B], highest is B; A goes right above B, B under A, and Y, above
    // them all before, stays above.
    for (::Window w : tops)
        if (std::find(ids.begin(), ids.end(), w) != ids.end())
            highest = w;
    // Already the highest: no move is needed before restacking the rest under it.
    if (highest != ids.front()) {
        XWindowChanges c{};
        c.sibling = highest;
        c.stack_mode = Above;
        XConfigureWindow(display, ids.front(), CWSibling | CWStackMode, &c);
    }
    // The rest go below the first in order, none of them passing above it.
    if (ids.size() > 1)
        XRestackWindows(display, ids.data(), static_cast<int>(ids.size()));
    XFlush(display);
#else
    (void)topFirst;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The child of the root that holds the window: a window manager's frame
// around it, or the window itself (0: gone).
::Window TopOnServer(::Display* display, ::Window w)
{
    for (;;) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        // A window gone makes XQueryTree answer 0, and the walk answers 0.
        if (XQueryTree(display, w, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        // The walk climbs one parent at a time until the parent is the root, so a window nested in
        // a frame within a frame still yields the outermost frame.
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

}  // namespace
#endif

void StackAbove(SDL_Window* window, const std::vector<SDL_Window*>& others)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    const ::Window top = TopOnServer(x.display, x.window);
    std::vector<::Window> tops;
    for (SDL_Window* w : others) {
        TX o;
        // Each other window is compared by its own top on the server, so frames are compared with
        // frames.
        if (w != window && Of(w, o) && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0)
            tops.push_back(TopOnServer(x.display, o.window));
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (top == 0 || XQueryTree(x.display, DefaultRootWindow(x.display), &root, &parent, &children, &count) == 0)
        return;
    // The root's children, bottom first: the highest of the others, and
    // whether the window is above it already.
    ::Window highest = 0;
    // Walking bottom first, meeting the window's own top resets the highest to 0, so only others
    // above it count: [A, T, B] gives B, while [A, B, T] gives 0 and nothing moves.
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == top)
            highest = 0;
        else if (std::find(tops.begin(), tops.end(), children[i]) != tops.end())
            highest = children[i];
    }
    if (children != nullptr)
        XFree(children);
    if (highest == 0)
        return;
    XWindowChanges c{};
    c.sibling = highest;
    c.stack_mode = Above;
    // Sibling with stack mode Above places the top directly over `highest`; both are children of
    // the root, as the protocol requires of a sibling.
    XConfigureWindow(x.display, top, CWSibling | CWStackMode, &c);
    XFlush(x.display);
#else
    (void)window;
    (void)others;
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

void Withdraw(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    XWindowAttributes a;
    if (!Of(window, x) || XGetWindowAttributes(x.display, x.window, &a) == 0)
        return;
    // XWithdrawWindow needs the screen number, taken from the window's attributes, whose read also
    // shows the window still exists.
    XWithdrawWindow(x.display, x.window, XScreenNumberOfScreen(a.screen));
    XSync(x.display, False);
#else
    (void)window;
#endif
}

void Activate(SDL_Window* window, unsigned long time)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    XRaiseWindow(x.display, x.window);
    // The user time is set before the message is sent, so a window manager that reads it on the
    // message weighs `time`.
    const Atom userTime = XInternAtom(x.display, "_NET_WM_USER_TIME", False);
    XChangeProperty(x.display, x.window, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.window;
    e.xclient.message_type = XInternAtom(x.display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // asked by an application
    // The timestamp of the user's action; l[2], the requester's active window, stays 0 from the
    // zeroed event.
    e.xclient.data.l[1] = static_cast<long>(time);
    // Sent to the root with both substructure masks, as EWMH asks of client messages meant for the
    // window manager.
    XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XFlush(x.display);
#else
    (void)window;
    (void)time;
#endif
}

}  // namespace sdlx11
