// The X11 side of the SDL2 display (see SdlX11.h).
#include "platform/win/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/shape.h>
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

// The 32-bit items of a window's property of that type (at most `length`);
// none where the window has no such property.
std::vector<unsigned long> Property32(::Display* display, ::Window window, Atom property, Atom type, long length)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32)
            items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return items;
}

// The window's _NET_WM_STATE atoms.
std::vector<Atom> NetWmState(const TX& x)
{
    return Property32(x.display, x.window, XInternAtom(x.display, "_NET_WM_STATE", False), XA_ATOM, 64);
}

// A window of another client that may vanish at any moment (a window
// manager's own window, a frame around one of ours): an error about it from
// the requests made since `from` is expected, and passes quietly.
struct TQuiet {
    ::Display* display = nullptr;
    unsigned long from = 0;
    ::Window window = 0;
};
// Per thread: the record of the desktop's input asks on a thread of its own.
thread_local TQuiet g_quiet;

// While it lives, the requests naming `window` may fail quietly: it makes a
// synchronous request (whose errors come back before its reply) or ends
// with one.
class TQuietAbout {
public:
    TQuietAbout(::Display* display, ::Window window) : previous_(g_quiet)
    {
        g_quiet = TQuiet{display, NextRequest(display), window};
    }
    ~TQuietAbout() { g_quiet = previous_; }
    TQuietAbout(const TQuietAbout&) = delete;
    TQuietAbout& operator=(const TQuietAbout&) = delete;

private:
    TQuiet previous_;
};

// A client's resources: the range of ids the server gave its connection,
// whose base and mask Xlib keeps in the display.
struct TClient {
    unsigned long base = 0;
    unsigned long mask = 0;
    [[nodiscard]] bool Made(XID id) const { return (id & ~mask) == base; }
};
TClient ClientOf(::Display* display)
{
    const auto* d = reinterpret_cast<_XPrivDisplay>(display);
    return TClient{d->private3, d->private4};
}

// Whether the resource is one this connection made.
bool MadeHere(::Display* display, XID id)
{
    return ClientOf(display).Made(id);
}

// The window the root's _NET_SUPPORTING_WM_CHECK names, taken as a claim:
// 0 where it names none, or a window of the program's client. A window
// manager that died leaves the property behind, and the server hands its
// ids to the clients that come after, the program perhaps: the program's
// own window is never a window manager's.
::Window ClaimedWindowManager(::Display* display, const TClient& program)
{
    const std::vector<unsigned long> named = Property32(
        display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1);
    if (named.size() != 1 || named.front() == 0 || program.Made(named.front()))
        return 0;
    return named.front();
}

// Whether the window manager's window is still there and names itself so
// (it may go at any moment: call it with errors about it quiet).
bool NamesItself(::Display* display, ::Window wm)
{
    return Property32(display, wm, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1) ==
           std::vector<unsigned long>{wm};
}

// Whether the window is one no window manager places (override-redirect)
// lying wholly outside the root window (call it with errors about it quiet).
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

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The root's MG_IDLE_QUERY (written by the test) and MG_IDLE_ANSWER
// (written by the program): see the idle reports in SdlX11.h.
Atom IdleQueryAtom(::Display* display)
{
    return XInternAtom(display, "MG_IDLE_QUERY", False);
}

Atom IdleAnswerAtom(::Display* display)
{
    return XInternAtom(display, "MG_IDLE_ANSWER", False);
}

unsigned long ReadIdleQuery(::Display* display)
{
    const std::vector<unsigned long> asked =
        Property32(display, DefaultRootWindow(display), IdleQueryAtom(display), XA_CARDINAL, 1);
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
    if (e.type != PropertyNotify || e.xproperty.window != DefaultRootWindow(display))
        return 0;
    if (e.xproperty.atom == IdleAnswerAtom(display))
        return -1;
    if (e.xproperty.atom != IdleQueryAtom(display))
        return 0;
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
    const long items[2] = {static_cast<long>(query), static_cast<long>(events)};
    XChangeProperty(x.display, DefaultRootWindow(x.display), IdleAnswerAtom(x.display), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items), 2);
    XFlush(x.display);
#else
    (void)any;
    (void)query;
    (void)events;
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
        if (XQueryTree(display, w, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

// The windows under the pointer, from the root's child there down to the
// deepest, a few levels at most: with a window manager the root's child is
// a frame, and the client's window lies inside it. Another client's window
// may be gone by now.
std::vector<::Window> DownUnderPointer(::Display* display)
{
    std::vector<::Window> under;
    ::Window at = DefaultRootWindow(display);
    ::Window root = 0;
    ::Window child = 0;
    int rx = 0;
    int ry = 0;
    int wx = 0;
    int wy = 0;
    unsigned mask = 0;
    for (int depth = 0; depth <= 8; ++depth) {
        TQuietAbout quiet(display, at);
        if (XQueryPointer(display, at, &root, &child, &rx, &ry, &wx, &wy, &mask) == False || child == 0)
            break;
        under.push_back(at = child);
    }
    return under;
}

// Whether the window is one of the window manager's own (the window it
// announces itself by, a frame, a menu): a client's windows share the bits
// above the server's resource mask. A window manager that died is none.
bool WindowManagers(::Display* display, ::Window window, const TClient& program)
{
    const auto* d = reinterpret_cast<_XPrivDisplay>(display);
    const ::Window wm = ClaimedWindowManager(display, program);
    if (wm == 0 || (wm & ~d->private4) != (window & ~d->private4))
        return false;
    TQuietAbout quiet(display, wm);
    return NamesItself(display, wm);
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

void Withdraw(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    XWindowAttributes a;
    if (!Of(window, x) || XGetWindowAttributes(x.display, x.window, &a) == 0)
        return;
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
    const Atom userTime = XInternAtom(x.display, "_NET_WM_USER_TIME", False);
    XChangeProperty(x.display, x.window, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.window;
    e.xclient.message_type = XInternAtom(x.display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // asked by an application
    e.xclient.data.l[1] = static_cast<long>(time);
    XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XFlush(x.display);
#else
    (void)window;
    (void)time;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The window's children, bottom first, and its parent; false where it is
// gone (another client's window may go at any moment).
bool TreeOf(::Display* display, ::Window w, std::vector<::Window>& children, ::Window* parent = nullptr)
{
    ::Window root = 0;
    ::Window up = 0;
    ::Window* kids = nullptr;
    unsigned int count = 0;
    TQuietAbout quiet(display, w);
    if (XQueryTree(display, w, &root, &up, &kids, &count) == 0)
        return false;
    children.assign(kids, kids + count);
    if (kids != nullptr)
        XFree(kids);
    if (parent != nullptr)
        *parent = up;
    return true;
}

// Whether the window holds one of the client's windows, a few levels down:
// a window manager's frame around one.
bool HoldsOf(::Display* display, ::Window w, int depth, const TClient& client)
{
    std::vector<::Window> children;
    if (!TreeOf(display, w, children))
        return false;
    return std::any_of(children.begin(), children.end(), [&](::Window child) {
        return client.Made(child) || (depth > 1 && HoldsOf(display, child, depth - 1, client));
    });
}

// Whose window it is, as the rule of the keys sees it, asked on any
// connection about the program's client: the program's (one of its
// windows, or a window manager's frame holding one), nobody's (the root
// window, PointerRoot, None, or a window of the window manager's own
// client: the window openbox parks the focus on, fluxbox's menus) or
// another program's. The one classification of where the keys are
// (KeysOn) and of where a press went (the record of the desktop's input).
// A window that announces a window manager is its own too, before that one
// claims the root: xfwm4 replacing another parks the keys on that window
// (off the screen) as it starts. So is a window no window manager places
// that lies wholly off the screen: that is what the window a window manager
// announces itself by is before it names itself (on a loaded machine xfwm4
// parked the keys there, and the user's letters went there, before its
// name did); nobody types into a window that cannot be seen.
TKeysOn Whose(::Display* display, ::Window window, const TClient& program)
{
    const ::Window root = DefaultRootWindow(display);
    if (window == None || window == PointerRoot || window == root)
        return TKeysOn::Nobody;
    if (program.Made(window) || HoldsOf(display, window, 3, program))
        return TKeysOn::Ours;
    // (Another client's window that is gone is no error: OnError.)
    return WindowManagers(display, window, program) || NamesItself(display, window) ||
                   UnplacedOffTheScreen(display, window)
               ? TKeysOn::Nobody
               : TKeysOn::AnotherProgram;
}

// The focus on `focus` as the rule of the keys sees it, for the window `x`
// (None: for no window of the program's), `program` the program's client.
TKeysOn KeysOnOf(const TX& x, ::Window focus, const TClient& program)
{
    if (focus == x.window && focus != None)
        return TKeysOn::ThisWindow;
    return Whose(x.display, focus, program);
}

}  // namespace
#endif

TKeysOn KeysOn(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return TKeysOn::Nobody;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x.display, &focus, &revert);
    return KeysOnOf(x, focus, ClientOf(x.display));
#else
    (void)window;
    return TKeysOn::Nobody;
#endif
}

void SetUnasked(SDL_Window* window, bool unasked)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    const Atom userTime = XInternAtom(x.display, "_NET_WM_USER_TIME", False);
    if (XWMHints* hints = XGetWMHints(x.display, x.window); hints != nullptr) {
        hints->flags |= InputHint;
        hints->input = unasked ? False : True;
        XSetWMHints(x.display, x.window, hints);
        XFree(hints);
    }
    if (unasked) {
        const unsigned long none = 0;
        XChangeProperty(x.display, x.window, userTime, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&none), 1);
    } else if (Property32(x.display, x.window, userTime, XA_CARDINAL, 1) == std::vector<unsigned long>{0}) {
        XDeleteProperty(x.display, x.window, userTime);
    }
    XFlush(x.display);
#else
    (void)window;
    (void)unasked;
#endif
}

TKeyboard Keyboard(SDL_Window* any)
{
    TKeyboard k;
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return k;
    ::Window focus = None;
    XGetInputFocus(x.display, &focus, &k.revert);
    k.window = focus;
#else
    (void)any;
#endif
    return k;
}

TKeyboardFreeze::TKeyboardFreeze(SDL_Window* any, TDesktopInput& record)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return;
    if (record.On()) {
        record.FreezeKeyboard(true);
        window_ = any;
        record_ = &record;
    } else if (XGrabKeyboard(x.display, DefaultRootWindow(x.display), False, GrabModeAsync, GrabModeSync,
                             CurrentTime) == GrabSuccess) {
        window_ = any;
    }
#else
    (void)any;
    (void)record;
#endif
}

TKeyboardFreeze::~TKeyboardFreeze()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (window_ == nullptr || !Of(window_, x))
        return;
    if (record_ != nullptr) {
        // What the program asked meanwhile (the keys given back) is the
        // server's before the record lets go on its connection.
        XSync(x.display, False);
        record_->FreezeKeyboard(false);
        return;
    }
    XUngrabKeyboard(x.display, CurrentTime);
    XFlush(x.display);
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The server's time now, read through a change of a property of the window
// (its PropertyNotify carries the time), which SDL selects on its windows;
// CurrentTime where that event does not come.
Time ServerTime(const TX& x)
{
    const Atom stamp = XInternAtom(x.display, "MG_SERVER_TIME", False);
    XChangeProperty(x.display, x.window, stamp, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    XSync(x.display, False);
    struct TLook {
        ::Window window;
        Atom atom;
    } look{x.window, stamp};
    XEvent e;
    if (XCheckIfEvent(
            x.display, &e,
            [](::Display*, XEvent* event, XPointer arg) {
                const auto* l = reinterpret_cast<const TLook*>(arg);
                return event->type == PropertyNotify && event->xproperty.window == l->window &&
                               event->xproperty.atom == l->atom
                           ? True
                           : False;
            },
            reinterpret_cast<XPointer>(&look)))
        return e.xproperty.time;
    return CurrentTime;
}

// The one look and move of the keys (MoveKeys): the window `x` (None for the
// record's moves, which concern no window) takes the keys as the rule
// decides for `c`, the focus looked at with the server grabbed until the
// move. `program` tells the program's windows (the record's connection is
// not the program's); `now` dates a move the rule makes at once; `seen`,
// where given, takes where the look found the keys.
bool MoveKeysOn(const TX& x, const TClient& program, Time now, TKeysCase c, const TKeyboard* back,
                const std::function<bool()>& stillSo, TKeysOn* seen = nullptr)
{
    static_assert(kRevertToPointer == RevertToPointerRoot);
    // Where the keys go, and how the focus reverts when that window goes.
    ::Window to = x.window;
    int revert = RevertToParent;
    if (c.move == TKeysMove::GiveBack) {
        if (back == nullptr)
            return false;
        to = back->window;
        revert = back->revert;
    } else if (c.move == TKeysMove::HandAway) {
        to = PointerRoot;
        revert = RevertToPointerRoot;
    }
    // The server grabbed from the look until the move: no other client's
    // request comes between them.
    XGrabServer(x.display);
    ::Window focus = None;
    int reverts = 0;
    XGetInputFocus(x.display, &focus, &reverts);
    c.on = KeysOnOf(x, focus, program);
    if (seen != nullptr)
        *seen = c.on;
    std::optional<unsigned long> time = KeysFollowTheHand(c);
    // A window to take the keys must be shown (another program's that went
    // meanwhile is no error).
    if (time.has_value() && to != PointerRoot && to != None && !Viewable(TX{x.display, to}))
        time.reset();
    if (time.has_value() && stillSo && !stillSo())
        time.reset();
    if (time.has_value())
        XSetInputFocus(x.display, to, revert, *time == kKeysNow ? now : *time);
    XUngrabServer(x.display);
    XFlush(x.display);
    return time.has_value();
}

}  // namespace
#endif

bool MoveKeys(SDL_Window* window, const std::function<TKeysCase()>& facts, const TKeyboard* back,
              const std::function<bool()>& stillSo)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return false;
    // The server's time first, then the facts: a press the user makes after
    // that time is dated after the move (the focus its window manager, or
    // the record, gives for it wins), and one made before is in the facts.
    const Time now = ServerTime(x);
    return MoveKeysOn(x, ClientOf(x.display), now, facts(), back, stillSo);
#else
    (void)window;
    (void)facts;
    (void)back;
    (void)stillSo;
    return false;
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

void SetShape(SDL_Window* window, const std::vector<TShapeRect>* rects)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    int event = 0;
    int error = 0;
    if (!Of(window, x) || XShapeQueryExtension(x.display, &event, &error) == False)
        return;
    if (rects == nullptr) {
        XShapeCombineMask(x.display, x.window, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> parts;
        parts.reserve(rects->size());
        for (const TShapeRect& r : *rects)
            parts.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                       static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)});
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
    XGetWMNormalHints(x.display, x.window, hints, &supplied);
    hints->flags |= PMinSize;
    hints->min_width = leastWidth;
    hints->min_height = leastHeight;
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
    const std::vector<unsigned long> now = Property32(x.display, x.window, motif, motif, 5);
    std::copy_n(now.begin(), std::min<std::size_t>(now.size(), 5), hints);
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
    if (!Of(window, x))
        return true;
    const Atom wmState = XInternAtom(x.display, "WM_STATE", False);
    const std::vector<unsigned long> state = Property32(x.display, x.window, wmState, wmState, 2);
    if (!state.empty() && state.front() == IconicState)
        return true;
    const Atom hidden = XInternAtom(x.display, "_NET_WM_STATE_HIDDEN", False);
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
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            // The server's word: a notice Xlib has read but not queued yet
            // is no map left unanswered.
            if (XGetWindowAttributes(x.display, x.window, &a) != 0 && a.map_state != IsUnmapped)
                break;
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
    return std::find(atoms.begin(), atoms.end(), vert) != atoms.end() &&
           std::find(atoms.begin(), atoms.end(), horz) != atoms.end();
#else
    (void)window;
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

void SetMaximized(SDL_Window* window, bool maximized, bool managed)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(window, x))
        return;
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const Atom vert = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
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
        std::vector<Atom> atoms = NetWmState(x);
        std::erase_if(atoms, [&](Atom a) { return a == vert || a == horz; });
        if (maximized) {
            atoms.push_back(vert);
            atoms.push_back(horz);
        }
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

int ButtonPressOn(const SDL_SysWMmsg* message, SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& e = message->msg.x11.event;
    TX x;
    if (e.type != ButtonPress || e.xbutton.button < Button1 || e.xbutton.button > Button3 || !Of(window, x) ||
        e.xbutton.window != x.window)
        return 0;
    return static_cast<int>(e.xbutton.button);
#else
    (void)message;
    (void)window;
    return 0;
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

int KeysChangeOf(const SDL_SysWMmsg* message, SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || !Of(window, x))
        return 0;
    const XEvent& e = message->msg.x11.event;
    if ((e.type != FocusIn && e.type != FocusOut) || e.xfocus.window != x.window)
        return 0;
    // A grab takes the keys for a while and gives them back; a focus moving
    // between the window and one inside it leaves them with the window.
    if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior)
        return 0;
    return e.type == FocusIn ? 1 : -1;
#else
    (void)message;
    (void)window;
    return 0;
#endif
}

bool IsFocusToNobody(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = message->msg.x11.event;
    return e.type == FocusIn && e.xfocus.window == DefaultRootWindow(e.xany.display) && e.xfocus.mode == NotifyNormal &&
           (e.xfocus.detail == NotifyPointerRoot || e.xfocus.detail == NotifyDetailNone);
#else
    (void)message;
    return false;
#endif
}

bool IsGrabChange(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = message->msg.x11.event;
    int mode = NotifyNormal;
    if (e.type == FocusIn || e.type == FocusOut)
        mode = e.xfocus.mode;
    else if (e.type == EnterNotify || e.type == LeaveNotify)
        mode = e.xcrossing.mode;
    return mode == NotifyGrab || mode == NotifyUngrab;
#else
    (void)message;
    return false;
#endif
}

std::optional<TKeyEvent> KeyEventOf(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& e = message->msg.x11.event;
    if (e.type != KeyPress && e.type != KeyRelease)
        return std::nullopt;
    // The modifier Num Lock sets, read once: a keyboard's map seldom moves it.
    static const unsigned numLockMask = [display = e.xkey.display] {
        unsigned mask = 0;
        const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
        XModifierKeymap* map = XGetModifierMapping(display);
        for (int i = 0; map != nullptr && numLock != 0 && i < 8 * map->max_keypermod; ++i)
            if (map->modifiermap[i] == numLock)
                mask = 1U << (i / map->max_keypermod);
        if (map != nullptr)
            XFreeModifiermap(map);
        return mask;
    }();
    return TKeyEvent{e.xkey.keycode, e.xkey.time, e.type == KeyPress, (e.xkey.state & numLockMask) != 0};
#else
    (void)message;
    return std::nullopt;
#endif
}

namespace {

// Buttons 4 to 7 are the wheel's.
bool IsWheel(unsigned button)
{
    return button >= 4 && button <= 7;
}

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The key or button (not the wheel's) pressed as the server made the event.
std::optional<TPress> PressOf(const XEvent& e)
{
    if (e.xany.send_event)
        return std::nullopt;
    if (e.type == KeyPress)
        return TPress{e.xkey.time, true, e.xkey.keycode};
    if (e.type == ButtonPress && !IsWheel(e.xbutton.button))
        return TPress{e.xbutton.time, false, e.xbutton.button};
    return std::nullopt;
}

}  // namespace
#endif

std::optional<TPress> UserPressOf(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return PressOf(message->msg.x11.event);
#else
    (void)message;
    return std::nullopt;
#endif
}

bool PressQueued(SDL_Window* any, const std::function<bool(const TPress&)>& same)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (!Of(any, x))
        return false;
    XSync(x.display, False);
    // A look that takes nothing: the predicate sees every queued event.
    struct TLook {
        const std::function<bool(const TPress&)>* same;
        bool found;
    } look{&same, false};
    XEvent e;
    (void)XCheckIfEvent(
        x.display, &e,
        [](::Display*, XEvent* event, XPointer arg) {
            auto* l = reinterpret_cast<TLook*>(arg);
            if (!l->found)
                if (const std::optional<TPress> p = PressOf(*event))
                    l->found = (*l->same)(*p);
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.found;
#else
    (void)any;
    (void)same;
    return false;
#endif
}

unsigned long FocusOfferTime(const SDL_SysWMmsg* message, SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || !Of(window, x))
        return 0;
    const XEvent& e = message->msg.x11.event;
    if (e.type != ClientMessage || e.xclient.window != x.window || e.xclient.format != 32 ||
        e.xclient.message_type != XInternAtom(x.display, "WM_PROTOCOLS", False) ||
        static_cast<Atom>(e.xclient.data.l[0]) != XInternAtom(x.display, "WM_TAKE_FOCUS", False))
        return 0;
    return static_cast<unsigned long>(e.xclient.data.l[1]);
#else
    (void)message;
    (void)window;
    return 0;
#endif
}

unsigned long InputEventTime(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& e = message->msg.x11.event;
    if (e.xany.send_event)
        return 0;  // dated when read: its time is another client's word
    switch (e.type) {
    case KeyPress:
    case KeyRelease: return e.xkey.time;
    case ButtonPress:
    case ButtonRelease: return e.xbutton.time;
    case MotionNotify: return e.xmotion.time;
    case EnterNotify:
    case LeaveNotify: return e.xcrossing.time;
    default: return 0;
    }
#else
    (void)message;
    return 0;
#endif
}

bool IsConfigureOf(const SDL_SysWMmsg* message, SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != ConfigureNotify)
        return false;
    TX x;
    return Of(window, x) && message->msg.x11.event.xconfigure.window == x.window;
#else
    (void)message;
    (void)window;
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
    e.xconfigure.width = sdlWidth;
    e.xconfigure.height = sdlHeight;
    XPutBackEvent(x.display, &e);
#else
    (void)window;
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

bool IsAnswerAfter(const SDL_SysWMmsg* message, SDL_Window* window, unsigned long request)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!IsConfigureOf(message, window))
        return false;
    const XEvent& e = message->msg.x11.event;
    // Serials count up from the connection's start and wrap far beyond a
    // session's requests.
    return e.xconfigure.send_event != False && request != 0 && e.xany.serial >= request;
#else
    (void)message;
    (void)window;
    (void)request;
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

bool QueryPointer(SDL_Window* any, const std::vector<SDL_Window*>& ours, int& x, int& y, unsigned& buttons,
                  bool& overOurs)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX a;
    if (!Of(any, a))
        return false;
    std::vector<::Window> mine;
    for (SDL_Window* w : ours) {
        TX o;
        if (Of(w, o))
            mine.push_back(o.window);
    }
    ::Window root = 0;
    ::Window child = 0;
    int wx = 0;
    int wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(a.display, DefaultRootWindow(a.display), &root, &child, &x, &y, &wx, &wy, &mask) == False)
        return false;
    buttons = ((mask & Button1Mask) != 0 ? 1u : 0u) | ((mask & Button2Mask) != 0 ? 2u : 0u) |
              ((mask & Button3Mask) != 0 ? 4u : 0u);
    const std::vector<::Window> under = DownUnderPointer(a.display);
    overOurs = std::any_of(under.begin(), under.end(),
                           [&](::Window w) { return std::find(mine.begin(), mine.end(), w) != mine.end(); });
    return true;
#else
    (void)any;
    (void)ours;
    (void)x;
    (void)y;
    (void)buttons;
    (void)overOurs;
    return false;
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

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The screen connection of the monitors' rare asks: one of its own, opened
// before any window may exist; nullptr where SDL's display is not X11.
::Display* OpenForMonitors()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11")
        return nullptr;
    return XOpenDisplay(nullptr);
}

// The parts of the screen the docks reserve along its edges (their
// _NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT): of the root's windows and of
// the windows in them (a window manager's frames), each "left, right, top,
// bottom" widths with the span along that edge, as the property has them.
std::vector<std::array<unsigned long, 12>> Struts(::Display* display, int screenWidth, int screenHeight)
{
    const Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
    const Atom whole = XInternAtom(display, "_NET_WM_STRUT", False);
    const auto width = static_cast<unsigned long>(std::max(screenWidth, 1));
    const auto height = static_cast<unsigned long>(std::max(screenHeight, 1));
    std::vector<std::array<unsigned long, 12>> struts;
    const auto look = [&](::Window w) {
        const std::vector<unsigned long> p = Property32(display, w, partial, XA_CARDINAL, 12);
        if (p.size() == 12) {
            std::array<unsigned long, 12> strut{};
            std::copy(p.begin(), p.end(), strut.begin());
            struts.push_back(strut);
            return;
        }
        const std::vector<unsigned long> q = Property32(display, w, whole, XA_CARDINAL, 4);
        if (q.size() == 4)
            struts.push_back({q[0], q[1], q[2], q[3], 0, height - 1, 0, height - 1, 0, width - 1, 0, width - 1});
    };
    const auto children = [&](::Window w) {
        std::vector<::Window> out;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* list = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, w, &root, &parent, &list, &count) != 0 && list != nullptr) {
            out.assign(list, list + count);
            XFree(list);
        }
        return out;
    };
    for (const ::Window top : children(DefaultRootWindow(display))) {
        look(top);
        for (const ::Window inner : children(top))
            look(inner);
    }
    return struts;
}

// The head's work area: the head within the current desktop's _NET_WORKAREA
// where the window manager publishes one; else the head less the docks'
// struts that reach it (i3 publishes none, and its bar reserves its strip
// by its strut).
void FillWorkArea(::Display* display, THead& head)
{
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    long left = head.x;
    long top = head.y;
    long right = head.x + head.width;
    long bottom = head.y + head.height;
    const std::vector<unsigned long> current =
        Property32(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 1);
    const unsigned long desktop = current.empty() ? 0 : current.front();
    const std::vector<unsigned long> areas =
        Property32(display, root, XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 4096);
    if (areas.size() >= 4 * (desktop + 1)) {
        const auto at = [&](unsigned long i) { return static_cast<long>(areas[4 * desktop + i]); };
        left = std::max(left, at(0));
        top = std::max(top, at(1));
        right = std::min(right, at(0) + at(2));
        bottom = std::min(bottom, at(1) + at(3));
    } else {
        // A strut's strip meets the head where its span along the edge
        // overlaps the head's and its width reaches into it.
        const auto spans = [](unsigned long from, unsigned long to, long first, long end) {
            return static_cast<long>(from) < end && static_cast<long>(to) >= first;
        };
        const long width = a.width;
        const long height = a.height;
        for (const std::array<unsigned long, 12>& s : Struts(display, a.width, a.height)) {
            const auto l = static_cast<long>(s[0]);
            const auto r = static_cast<long>(s[1]);
            const auto t = static_cast<long>(s[2]);
            const auto b = static_cast<long>(s[3]);
            if (l > head.x && spans(s[4], s[5], head.y, head.y + head.height))
                left = std::max(left, l);
            if (r > 0 && width - r < head.x + head.width && spans(s[6], s[7], head.y, head.y + head.height))
                right = std::min(right, width - r);
            if (t > head.y && spans(s[8], s[9], head.x, head.x + head.width))
                top = std::max(top, t);
            if (b > 0 && height - b < head.y + head.height && spans(s[10], s[11], head.x, head.x + head.width))
                bottom = std::min(bottom, height - b);
        }
    }
    if (right > left && bottom > top) {
        head.workX = static_cast<int>(left);
        head.workY = static_cast<int>(top);
        head.workWidth = static_cast<int>(right - left);
        head.workHeight = static_cast<int>(bottom - top);
    } else {
        head.workX = head.x;
        head.workY = head.y;
        head.workWidth = head.width;
        head.workHeight = head.height;
    }
}
#endif

}  // namespace

std::vector<THead> XineramaHeads()
{
    std::vector<THead> heads;
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* display = OpenForMonitors();
    if (display == nullptr)
        return heads;
    int count = 0;
    XineramaScreenInfo* screens = XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
    if (screens != nullptr && count > 1) {
        for (int i = 0; i < count; ++i) {
            const XineramaScreenInfo& h = screens[i];
            // Heads that show the same part of the screen (mirrors) count once.
            if (std::any_of(heads.begin(), heads.end(), [&](const THead& o) {
                    return o.x == h.x_org && o.y == h.y_org && o.width == h.width && o.height == h.height;
                }))
                continue;
            THead head{h.x_org, h.y_org, h.width, h.height, h.x_org, h.y_org, h.width, h.height};
            FillWorkArea(display, head);
            heads.push_back(head);
        }
    }
    if (screens != nullptr)
        XFree(screens);
    XCloseDisplay(display);
    if (heads.size() < 2)
        heads.clear();
#endif
    return heads;
}

bool WorkArea(THead& head)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* display = OpenForMonitors();
    if (display == nullptr)
        return false;
    FillWorkArea(display, head);
    XCloseDisplay(display);
    return true;
#else
    (void)head;
    return false;
#endif
}

}  // namespace sdlx11

namespace sdlx11 {

namespace {
// How long the program waits, at most, for the record's round trip
// (CatchUp): the record's thread held up by the server (grabbed by another
// client) must not hold the program, nor the keyboard it holds still.
constexpr std::chrono::milliseconds kCatchUpWait{5000};
// How long a restart's guard keeps the keyboard frozen for the window of
// the user's last press, in all, while a window manager restarting takes it
// into its frame (GuardRestart): fluxbox, on a loaded machine, took two
// seconds. The user's keys wait no longer, however often the keys go to
// nobody meanwhile.
constexpr std::int64_t kGuardFreezeTime = 3000;
// How often the record looks whether that window can take the keys yet.
constexpr int kRestartKeysLook = 10;

std::int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// What the record's thread and the program share.
struct TDesktopInput::TState {
    mutable std::mutex mutex;
    std::condition_variable caughtUp;
    std::deque<TEntry> entries;  // the last ones, oldest first
    TPress last;
    THand hand{};  // THand::Nowhere (X names a macro so)
    unsigned long window = 0;
    bool userKeys = true;    // keys typed in the program's windows are the user's presses to it
    bool toManager = false;  // THandNow::toManager
    unsigned long toManagerCount = 0;
    std::atomic<unsigned long> presses{0};
    std::atomic<bool> handAway{false};
    unsigned long catchUpAsked = 0;
    unsigned long catchUpDone = 0;
    unsigned long buttons = 0;  // how many buttons were pressed so far
    unsigned long wmAsked = 0;  // the window manager's window to watch (WatchWindowManager)
    // The restart's guard (GuardRestart): the window it keeps the keys for,
    // when it ends (steady clock, milliseconds), the presses to the window
    // manager and the buttons as it started, and until when it may freeze
    // the keyboard (0: not frozen yet).
    struct TGuard {
        TKeyboard to;
        std::int64_t endsAt = 0;
        unsigned long toManagerCount = 0;
        unsigned long buttons = 0;
        std::int64_t freezeEndsAt = 0;
    };
    std::optional<TGuard> guard;
    // The window manager's window last seen to go (steady clock; 0: never),
    // and the presses to the window manager and buttons then.
    std::int64_t wmGoneAt = 0;
    unsigned long wmGoneToManager = 0;
    unsigned long wmGoneButtons = 0;
    // Why the guard must end now (nullptr: it lasts); the lock held.
    [[nodiscard]] const char* GuardEnds(std::int64_t now) const
    {
        if (!guard)
            return nullptr;
        if (now >= guard->endsAt)
            return "its time is up";
        if (toManagerCount != guard->toManagerCount)
            return "the user went to the window manager";
        if (buttons != guard->buttons)
            return "the user pressed a button";
        if (hand != THand::Elsewhere || window != guard->to.window)
            return "the user's hand left the window";
        return nullptr;
    }
    // The program's freeze (FreezeKeyboard): wanted, asked and carried out.
    bool programFreeze = false;
    unsigned long freezeAsked = 0;
    unsigned long freezeDone = 0;
    bool wmGone = false;
    bool stop = false;
    std::thread thread;
};

TDesktopInput::TDesktopInput() : state_(std::make_unique<TState>()) {}

TDesktopInput::~TDesktopInput()
{
    Stop();
}

void TDesktopInput::Stop()
{
    if (state_->thread.joinable()) {
        {
            std::lock_guard lock(state_->mutex);
            state_->stop = true;
        }
        const std::uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof one);
        state_->thread.join();
    }
    running_ = false;
    if (wakeFd_ >= 0)
        close(wakeFd_);
    wakeFd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (display_ != nullptr)
        XCloseDisplay(display_);
    display_ = nullptr;
#endif
}

bool TDesktopInput::Start(SDL_Window* any, std::function<void()> onPress)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TX x;
    if (running_ || !Of(any, x))
        return running_;
    ::Display* own = XOpenDisplay(DisplayString(x.display));
    if (own == nullptr)
        return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(own, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(own, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        XCloseDisplay(own);
        return false;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        XCloseDisplay(own);
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(own, DefaultRootWindow(own), &mask, 1);
    display_ = own;
    activeWindow_ = XInternAtom(own, "_NET_ACTIVE_WINDOW", False);
    FollowPointer();
    const TClient ours = ClientOf(x.display);
    ourBase_ = ours.base;
    ourMask_ = ours.mask;
    ReadButtonMap();
    onPress_ = std::move(onPress);
    running_ = true;
    state_->thread = std::thread([this] { Run(); });
    return true;
#else
    (void)any;
    (void)onPress;
    return false;
#endif
}

// The record's thread: takes the input as it comes, and a round trip when
// the program asks for one (CatchUp).
void TDesktopInput::Run()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    for (;;) {
        unsigned long asked = 0;
        unsigned long wm = 0;
        unsigned long freezeAsked = 0;
        bool programFreeze = false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stop)
                return;
            if (state_->catchUpAsked > state_->catchUpDone)
                asked = state_->catchUpAsked;
            wm = state_->wmAsked;
            freezeAsked = state_->freezeAsked;
            programFreeze = state_->programFreeze;
        }
        if (wm != wmWatched_)
            WatchWindowManagerHere(wm);
        if (asked != 0)
            XSync(display_, False);
        Take();
        FollowRestartGuard();
        if (programFreeze != programFrozen_) {
            programFrozen_ = programFreeze;
            (void)Freeze();
        }
        {
            std::lock_guard lock(state_->mutex);
            if (asked > state_->catchUpDone)
                state_->catchUpDone = asked;
            state_->freezeDone = std::max(state_->freezeDone, freezeAsked);
        }
        state_->caughtUp.notify_all();
        if (XPending(display_) > 0)
            continue;
        // Looked at again soon while the guard freezes the keyboard or the
        // keys moved, and as the guard ends.
        int wait = -1;
        if (guardFrozen_ || keysMoved_)
            wait = kRestartKeysLook;
        else if (guardEndsAt_ != 0)
            wait = static_cast<int>(std::clamp<std::int64_t>(guardEndsAt_ - SteadyMilliseconds() + 1, 0, 60000));
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        (void)poll(fds, 2, wait);
        std::uint64_t count = 0;
        (void)!read(wakeFd_, &count, sizeof count);
    }
#endif
}

void TDesktopInput::CatchUp()
{
    if (!running_)
        return;
    std::unique_lock lock(state_->mutex);
    const unsigned long asked = ++state_->catchUpAsked;
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
    (void)state_->caughtUp.wait_for(lock, kCatchUpWait, [&] { return state_->catchUpDone >= asked || state_->stop; });
}

TDesktopInput::THandNow TDesktopInput::Hand()
{
    CatchUp();
    std::lock_guard lock(state_->mutex);
    return THandNow{state_->last,           state_->hand,      state_->window,
                    state_->presses.load(), state_->toManager, state_->toManagerCount};
}

void TDesktopInput::UserGotKeys(unsigned long since)
{
    std::lock_guard lock(state_->mutex);
    if (state_->presses.load() == since)
        state_->userKeys = true;
}

bool TDesktopInput::PressSince(unsigned long since) const
{
    return state_->presses.load() != since;
}

void TDesktopInput::SetHandAway(bool on)
{
    state_->handAway = on;
}

void TDesktopInput::WatchWindowManager(unsigned long window)
{
    if (!running_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->wmAsked == window)
            return;
        state_->wmAsked = window;
    }
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

bool TDesktopInput::WindowManagerGone()
{
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->wmGone, false);
}

// On the record's thread: the window manager's window the program asked
// for is watched on the record's connection (the events the record chose
// there stay), then asked whether it is still there, so that its
// destruction is told whenever it came.
void TDesktopInput::WatchWindowManagerHere(unsigned long window)
{
    wmWatched_ = window;
    if (window == 0)
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    TQuietAbout quiet(display_, window);
    XWindowAttributes a{};
    if (XGetWindowAttributes(display_, window, &a) != 0)
        XSelectInput(display_, window, a.your_event_mask | StructureNotifyMask);
    if (!NamesItself(display_, window))
        WindowManagerWent();
#endif
}

// On the record's thread: the watched window went. Told once; the program
// asks again for the window its next look finds, the same id too (a window
// manager restarting in its process makes its window anew with the old
// one's id).
void TDesktopInput::WindowManagerWent()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->wmGone = true;
        if (state_->wmAsked == wmWatched_)
            state_->wmAsked = 0;
        // The restart's guard starts here, before the program's loop reads
        // of it (which guards on, GuardRestart, or ends it), where the
        // user's hand is in another program's window; one on lasts on.
        TState& s = *state_;
        const std::int64_t now = SteadyMilliseconds();
        s.wmGoneAt = now;
        s.wmGoneToManager = s.toManagerCount;
        s.wmGoneButtons = s.buttons;
        if (s.GuardEnds(now) != nullptr)
            s.guard.reset();
        if (s.guard)
            s.guard->endsAt = now + kRestartGuardTime;
        else if (s.hand == THand::Elsewhere && s.window != 0)
            s.guard = TState::TGuard{TKeyboard{s.window, kRevertToPointer}, now + kRestartGuardTime, s.toManagerCount,
                                     s.buttons};
    }
    wmWatched_ = 0;
    if (onPress_)
        onPress_();
}

void TDesktopInput::ReadButtonMap()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    unsigned char map[256] = {};
    const int count = XGetPointerMapping(display_, map, 256);
    buttonMap_.assign(map, map + std::max(count, 0));
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// What the record watches on the windows at the root's top.
constexpr long kTopWatch = EnterWindowMask | LeaveWindowMask | FocusChangeMask;
}  // namespace
#endif

// Where the pointer and the keys are, followed in order with the presses:
// the windows at the root's top (a window manager's frames, other
// programs' windows, the program's) report the pointer crossing them and
// the focus coming to them or to a window inside, the root the focus on
// PointerRoot or None, and new ones are watched as they come; where both
// are at the start is asked once.
void TDesktopInput::FollowPointer()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const ::Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureNotifyMask | FocusChangeMask);
    std::vector<::Window> tops;
    (void)TreeOf(display_, root, tops);
    for (const ::Window top : tops)
        XSelectInput(display_, top, kTopWatch);
    XSync(display_, False);
    const std::vector<::Window> under = DownUnderPointer(display_);
    pointerIn_ = under.empty() ? root : under.front();
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    keysIn_ = TopOf(focus);
#endif
}

// The root's child holding the window (PointerRoot, None and the root as
// they are).
unsigned long TDesktopInput::TopOf(unsigned long window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const ::Window root = DefaultRootWindow(display_);
    for (int depth = 0; depth < 16 && window != None && window != PointerRoot && window != root; ++depth) {
        std::vector<::Window> children;
        ::Window parent = 0;
        if (!TreeOf(display_, window, children, &parent) || parent == root)
            break;
        window = parent;
    }
#endif
    return window;
}

// The top the keys went to while the server did not yet report its focus
// (a window another program made and focused at once, before the record
// watched it): the one such top, else the one the server has the focus in
// now among them.
unsigned long TDesktopInput::UnwatchedWithTheKeys()
{
    if (keysToUnwatched_.size() == 1)
        return keysToUnwatched_.front();
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const unsigned long top = TopOf(focus);
    if (std::find(keysToUnwatched_.begin(), keysToUnwatched_.end(), top) != keysToUnwatched_.end())
        return top;
#endif
    return keysToUnwatched_.front();
}

// A window at the root's top as the rule of the keys sees it: a window
// manager's frame tells by the client it holds.
TKeysOn TDesktopInput::WhoseTop(unsigned long top, unsigned long& window)
{
    window = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    const TClient program{ourBase_, ourMask_};
    const TKeysOn whose = Whose(display_, top, program);
    if (whose == TKeysOn::AnotherProgram)
        window = top;
    if (whose != TKeysOn::Nobody || top == DefaultRootWindow(display_))
        return whose;
    // One of the window manager's: a frame holding another program's window,
    // or its own (a menu, the desktop); one announcing a window manager
    // holds only windows of its own client, as does one off the screen
    // before it names itself.
    const auto* d = reinterpret_cast<_XPrivDisplay>(display_);
    const bool announces = NamesItself(display_, top) || UnplacedOffTheScreen(display_, top);
    const auto managers = [&](::Window w) {
        return announces ? (w & ~d->private4) == (top & ~d->private4) : WindowManagers(display_, w, program);
    };
    std::vector<::Window> level{top};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<::Window> next;
        for (const ::Window w : level) {
            std::vector<::Window> children;
            if (TreeOf(display_, w, children))
                next.insert(next.end(), children.begin(), children.end());
        }
        for (const ::Window w : next)
            if (!managers(w)) {
                window = w;
                return TKeysOn::AnotherProgram;
            }
        level = std::move(next);
    }
#else
    (void)top;
#endif
    return TKeysOn::Nobody;
}

TKeysOn TDesktopInput::WhereWent(const TPress& press, unsigned long& window)
{
    window = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    // A key goes to the keyboard's grabber, or to the focus, or with the
    // focus on PointerRoot to the window under the pointer, as a button
    // does: the pointer's window as the crossings read before the press say.
    if (press.key && grabbedBy_ == 0 && !keysToUnwatched_.empty()) {
        keysIn_ = UnwatchedWithTheKeys();
        keysToUnwatched_.clear();
    }
    const unsigned long to = press.key ? KeysGoTo() : PointerRoot;
    if (to == None)
        return TKeysOn::Nobody;
    return WhoseTop(to == PointerRoot ? pointerIn_ : to, window);
#else
    (void)press;
    return TKeysOn::Nobody;
#endif
}

void TDesktopInput::Focus(const TFocusSeen& e)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // What a top's (or the root's) event says of the keys: not the pointer's
    // window's focus on PointerRoot, nor a move inside the top.
    const bool told = e.detail != NotifyPointer && (e.detail != NotifyInferior || e.root);
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab) {
        // The grabber is left as the grab ends (its FocusOut), the keys
        // back with the focus, which the grab did not move.
        if (e.mode == NotifyUngrab)
            grabbedBy_ = 0;
        else if (e.in && told)
            grabbedBy_ = e.window;
        return;
    }
    if (e.in) {
        if (!told)
            return;
        keysToUnwatched_.clear();
        if (!e.root)
            keysIn_ = e.window;
        else if (e.detail == NotifyPointerRoot || e.detail == NotifyInferior)
            keysIn_ = PointerRoot;  // the root's own focus sends the keys where the pointer is, as PointerRoot
        else if (e.detail == NotifyDetailNone)
            keysIn_ = None;
        return;
    }
    // The keys leaving the top that had them: the server reports where they
    // went right after (the FocusIn of the window, or the root's for
    // PointerRoot and None), unless it went to a top whose watch it has not
    // taken yet. Raw events and focus events come in the server's order: a
    // key typed there before the watch would otherwise count where the keys
    // were before.
    if (e.window == keysIn_ && e.detail != NotifyPointer && e.detail != NotifyInferior && !unwatched_.empty()) {
        keysToUnwatched_.clear();
        for (const TWatchAsked& w : unwatched_)
            keysToUnwatched_.push_back(w.window);
    }
#else
    (void)e;
#endif
}

unsigned long TDesktopInput::KeysGoTo() const
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (grabbedBy_ != 0)
        return grabbedBy_;
#endif
    return keysIn_;
}

bool TDesktopInput::Note(unsigned long time, unsigned detail, bool key, bool pressed)
{
    constexpr std::size_t kKept = 256;
    bool repeat = false;
    if (key) {
        const auto down = std::find(keysDown_.begin(), keysDown_.end(), detail);
        repeat = pressed && down != keysDown_.end();
        if (pressed && !repeat)
            keysDown_.push_back(detail);
        else if (!pressed && down != keysDown_.end())
            keysDown_.erase(down);
    }
    const bool press = pressed && !repeat && (key || !IsWheel(detail));
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(TEntry{time, detail, key, pressed});
    if (state_->entries.size() > kKept)
        state_->entries.pop_front();
    if (press) {
        state_->last = TPress{time, key, detail};
        ++state_->presses;
        if (!key)
            ++state_->buttons;
    }
    return press;
}

void TDesktopInput::Went(const TPress& press, TKeysOn went, unsigned long window)
{
    std::lock_guard lock(state_->mutex);
    TState& s = *state_;
    switch (went) {
    case TKeysOn::Nobody:
        // Says nothing of where the user works; a button there went to the
        // window manager (the desktop, its task bar), a key typed while the
        // keys are with nobody did not.
        if (!press.key) {
            s.toManager = true;
            ++s.toManagerCount;
        }
        break;
    case TKeysOn::AnotherProgram:
        s.hand = THand::Elsewhere;
        s.window = window;
        s.userKeys = false;
        s.toManager = false;
        break;
    case TKeysOn::ThisWindow:
    case TKeysOn::Ours:
        // A button the user pressed on the program brings the keys there for
        // the user; a key counts where the keys came to the program for the
        // user.
        if (!press.key || s.hand != THand::Elsewhere || s.userKeys) {
            s.hand = THand::Ours;
            s.window = 0;
            s.userKeys = true;
            s.toManager = false;
        }
        break;
    }
}

void TDesktopInput::ToManager()
{
    std::lock_guard lock(state_->mutex);
    state_->toManager = true;
    ++state_->toManagerCount;
}

// Without a window manager: the user pressed a button in another program's
// window while the keys are in one of the program's; they go back to the
// pointer at the press's time, so they reach the window pressed in (the
// server refuses a move dated before the keys' last one).
void TDesktopInput::HandAway(const TPress& press)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    TKeysCase c;
    c.move = TKeysMove::HandAway;
    c.hand = THand::Elsewhere;
    const TX x{display_, None};
    const TClient program{ourBase_, ourMask_};
    // The server refuses the move where the focus moved after the press:
    // only the program can have moved it to one of its windows then (its
    // own moves wait for the record, which had not read the press), by
    // SDL's own focus of a window it shows, which bears the server's time
    // of the request. The keys still in one of the program's windows are
    // then given back at the server's time.
    if (MoveKeysOn(x, program, press.time, c, nullptr, {}))
        (void)MoveKeysOn(x, program, CurrentTime, c, nullptr, {});
#else
    (void)press;
#endif
}

bool TDesktopInput::GuardRestart(const TKeyboard& to)
{
    if (!running_)
        return false;
    {
        std::lock_guard lock(state_->mutex);
        TState& s = *state_;
        const std::int64_t now = SteadyMilliseconds();
        if (s.guard && s.guard->to.window == to.window && s.GuardEnds(now) == nullptr) {
            s.guard->endsAt = now + kRestartGuardTime;
        } else {
            // Counted from the window manager's end where the record read
            // one lately: the user's choice since then stands.
            const bool gone = s.wmGoneAt != 0 && now - s.wmGoneAt <= kRestartGuardTime;
            const unsigned long toManager = gone ? s.wmGoneToManager : s.toManagerCount;
            const unsigned long buttons = gone ? s.wmGoneButtons : s.buttons;
            if (toManager != s.toManagerCount || buttons != s.buttons)
                s.guard.reset();
            else
                s.guard = TState::TGuard{to, now + kRestartGuardTime, toManager, buttons};
        }
        if (!s.guard)
            return false;
    }
    // The thread looks at once: the keys may be with nobody already.
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
    return true;
}

void TDesktopInput::EndRestartGuard()
{
    if (!running_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->guard)
            return;
        state_->guard.reset();
    }
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

bool TDesktopInput::RestartGuarded() const
{
    std::lock_guard lock(state_->mutex);
    return state_->guard.has_value() && state_->GuardEnds(SteadyMilliseconds()) == nullptr;
}

void TDesktopInput::FreezeKeyboard(bool frozen)
{
    if (!running_)
        return;
    std::unique_lock lock(state_->mutex);
    state_->programFreeze = frozen;
    const unsigned long asked = ++state_->freezeAsked;
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
    (void)state_->caughtUp.wait_for(lock, kCatchUpWait, [&] { return state_->freezeDone >= asked || state_->stop; });
}

// The record's thread, after each round of events: the guard ends as
// GuardEnds says; keys a restarting window manager left with nobody go back
// to the window of the user's last press; while that window is not shown
// (being taken into the new window manager's frame) the keyboard is
// frozen, and let go as the keys go back to it, as the window manager
// gives another program's window the keys, or kGuardFreezeTime after the
// guard first froze it.
void TDesktopInput::FollowRestartGuard()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    std::optional<TState::TGuard> guard;
    TKeysCase c;
    c.move = TKeysMove::GiveBack;
    c.restarted = true;
    c.hand = THand::Elsewhere;
    const std::int64_t now = SteadyMilliseconds();
    {
        std::lock_guard lock(state_->mutex);
        if (state_->GuardEnds(now) != nullptr)
            state_->guard.reset();
        guard = state_->guard;
    }
    guardEndsAt_ = guard ? guard->endsAt : 0;
    const bool mayFreeze = guard && (guard->freezeEndsAt == 0 || now < guard->freezeEndsAt);
    if (!guard || !mayFreeze) {
        if (!guard)
            guardLooked_ = false;
        if (guardFrozen_) {
            guardFrozen_ = false;
            (void)Freeze();
        }
        if (!guard) {
            keysMoved_ = false;
            return;
        }
    }
    // Looked at as the guard starts (the keys may have gone before the
    // program's loop read the restart), then as they go to nobody, and
    // while the keyboard is frozen.
    if (!std::exchange(keysMoved_, false) && !guardFrozen_ && std::exchange(guardLooked_, true))
        return;
    const TX x{display_, None};
    const TClient program{ourBase_, ourMask_};
    if (MoveKeysOn(x, program, CurrentTime, c, &guard->to, {}, &c.on)) {
        // Given back (the keyboard let go after the move: what it held goes
        // to that window).
        guardFrozen_ = false;
        (void)Freeze();
        return;
    }
    // The window manager gave them to a window: it holds them. Where the
    // rule gives them back, to a window not yet shown, the keyboard is
    // frozen while the guard may (or tried again: another client's grab).
    // With one of the program's windows, the program's loop gives them
    // back (the keyboard still frozen meanwhile, if it was).
    if (c.on == TKeysOn::AnotherProgram) {
        guardFrozen_ = false;
        (void)Freeze();
    } else if (c.on == TKeysOn::Nobody && mayFreeze && KeysFollowTheHand(c).has_value() && !guardFrozen_) {
        guardFrozen_ = true;
        if (!Freeze()) {
            guardFrozen_ = false;
            keysMoved_ = true;
        } else if (guard->freezeEndsAt == 0) {
            std::lock_guard lock(state_->mutex);
            if (state_->guard && state_->guard->freezeEndsAt == 0)
                state_->guard->freezeEndsAt = SteadyMilliseconds() + kGuardFreezeTime;
        }
    }
#endif
}

// On the record's thread: the keyboard grabbed or let go as the guard or
// the program wants it frozen; false where another client holds it.
bool TDesktopInput::Freeze()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const bool wanted = guardFrozen_ || programFrozen_;
    if (wanted == frozen_)
        return true;
    if (wanted) {
        ownGrabFrom_ = NextRequest(display_);
        // Another client's grab (a window manager's binding) holds it now.
        if (XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeSync, CurrentTime) !=
            GrabSuccess)
            return false;
        ownGrabUntil_ = ~0UL;
        frozen_ = true;
        return true;
    }
    ownGrabUntil_ = NextRequest(display_);
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    frozen_ = false;
    return true;
#else
    return false;
#endif
}

void TDesktopInput::Take()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    bool mapChanged = false;
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        // Every client hears of a new map of the buttons.
        if (e.type == MappingNotify && e.xmapping.request == MappingPointer) {
            mapChanged = true;
            continue;
        }
        // A new window's watch is in force once the server took its request
        // before making an event (the event's serial); until then its focus
        // and crossings are not reported.
        std::erase_if(unwatched_, [&](const TWatchAsked& w) { return w.request <= e.xany.serial; });
        // The pointer crossing the root's top windows (a move inside one,
        // into its children, changes nothing), and new ones watched.
        if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(display_)) {
            unwatched_.push_back(TWatchAsked{e.xcreatewindow.window, NextRequest(display_)});
            XSelectInput(display_, e.xcreatewindow.window, kTopWatch);
            continue;
        }
        if (e.type == DestroyNotify) {
            std::erase_if(unwatched_, [&](const TWatchAsked& w) { return w.window == e.xdestroywindow.window; });
            if (wmWatched_ != 0 && e.xdestroywindow.window == wmWatched_)
                WindowManagerWent();
            continue;
        }
        // A key the user pressed that a binding on the root window took (a
        // window manager's Alt+Tab): the server grabs the keyboard for it
        // right after the key's raw event, the root's focus event telling.
        // (The record's own grab, the guard's or the program's freeze, is
        // none: the server made its events between the grab's request and
        // the request that let go, and no other grab starts while it
        // lasts.)
        if (e.type == FocusIn && e.xfocus.mode == NotifyGrab && e.xfocus.window == DefaultRootWindow(display_) &&
            !(e.xany.serial >= ownGrabFrom_ && e.xany.serial < ownGrabUntil_) && std::exchange(keyJustPressed_, false))
            ToManager();
        // The keys moved (to nobody, PointerRoot or None, or to a window,
        // a window manager's own too): a restart's guard looks where they
        // are (FollowRestartGuard).
        if (e.type == FocusIn && (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) &&
            e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyInferior)
            keysMoved_ = true;
        // A task bar or pager (wmctrl -a) asks the window manager to activate
        // a window; the program's own requests say they are an application's.
        if (e.type == ClientMessage && e.xclient.message_type == activeWindow_ && e.xclient.data.l[0] != 1) {
            ToManager();
            continue;
        }
        if (e.type == FocusIn || e.type == FocusOut) {
            Focus(TFocusSeen{e.type == FocusIn, e.xfocus.window, e.xfocus.window == DefaultRootWindow(display_),
                             e.xfocus.mode, e.xfocus.detail});
            continue;
        }
        // A window mapped or unmapped under the pointer may have been
        // crossed before it was watched: the pointer's window is asked.
        if ((e.type == MapNotify || e.type == UnmapNotify) && e.xany.window == DefaultRootWindow(display_)) {
            const std::vector<::Window> under = DownUnderPointer(display_);
            pointerIn_ = under.empty() ? DefaultRootWindow(display_) : under.front();
            continue;
        }
        if ((e.type == EnterNotify || e.type == LeaveNotify) && e.xcrossing.detail != NotifyInferior) {
            if (e.type == EnterNotify)
                pointerIn_ = e.xcrossing.window;
            else if (pointerIn_ == e.xcrossing.window)
                pointerIn_ = DefaultRootWindow(display_);
            continue;
        }
        XGenericEventCookie& cookie = e.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != opcode_ || XGetEventData(display_, &cookie) == 0)
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        const bool key = cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease;
        const bool pressed = cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawButtonPress;
        auto detail = static_cast<unsigned>(raw->detail);
        const unsigned long time = raw->time;
        XFreeEventData(display_, &cookie);
        if (mapChanged) {
            ReadButtonMap();
            mapChanged = false;
        }
        // The physical button as the server maps it for the windows.
        if (!key && detail >= 1 && detail <= buttonMap_.size())
            detail = buttonMap_[detail - 1];
        if (!key && detail == 0)
            continue;  // a button mapped to none
        keyJustPressed_ = false;
        if (!Note(time, detail, key, pressed))
            continue;
        keyJustPressed_ = key;
        // Where the press went, read as it is taken (a window manager's
        // binding takes it from the window under the pointer or with the
        // keys), and what it moves.
        const TPress press{time, key, detail};
        unsigned long window = 0;
        const TKeysOn went = WhereWent(press, window);
        Went(press, went, window);
        // A button pressed: the user goes on, the keyboard is let go (the
        // guard ends, FollowRestartGuard).
        if (!key && guardFrozen_) {
            guardFrozen_ = false;
            (void)Freeze();
        }
        if (!key && went == TKeysOn::AnotherProgram && state_->handAway)
            HandAway(press);
        if (onPress_)
            onPress_();
    }
    if (mapChanged)
        ReadButtonMap();
#endif
}

bool TDesktopInput::SamePress(const TPress& first, const TPress& seen) const
{
    if (first == seen)
        return true;
    if (!first.key || !seen.key || first.detail != seen.detail || TimeBefore(seen.time, first.time))
        return false;
    // The key's repeat: held from its first press until `seen`.
    std::lock_guard lock(state_->mutex);
    const std::deque<TEntry>& entries = state_->entries;
    const auto press = std::find_if(entries.rbegin(), entries.rend(), [&](const TEntry& e) {
        return e.key && e.pressed && e.detail == first.detail && e.time == first.time;
    });
    if (press == entries.rend())
        return false;
    return std::none_of(press.base(), entries.end(), [&](const TEntry& e) {
        return e.key && !e.pressed && e.detail == first.detail && !TimeBefore(seen.time, e.time);
    });
}

bool TDesktopInput::OtherPressWhileHeld(unsigned keycode, unsigned long pressedAt) const
{
    std::lock_guard lock(state_->mutex);
    const std::deque<TEntry>& entries = state_->entries;
    const auto press = std::find_if(entries.rbegin(), entries.rend(), [&](const TEntry& e) {
        return e.key && e.pressed && e.detail == keycode && e.time == pressedAt;
    });
    if (press == entries.rend())
        return false;
    for (auto e = press.base(); e != entries.end(); ++e) {
        if (e->key && e->detail == keycode) {
            if (!e->pressed)
                return false;
            continue;  // the key's own repeats
        }
        if (e->pressed)
            return true;
    }
    return false;
}

}  // namespace sdlx11
