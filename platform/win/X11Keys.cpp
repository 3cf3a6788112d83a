// The keys' moves on the X server (see X11Keys.h).
#include "platform/win/X11Keys.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/DesktopInput.h"
#include "platform/win/X11Shared.h"

namespace sdlx11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

bool MoveKeysOn(const TX& x, const TClient& program, Time now, TKeysCase c, const TKeyboard* back,
                const std::function<bool()>& stillSo, TKeysOn* seen)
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

}  // namespace sdlx11
