// The X server's events as SDL passes them (see X11Events.h).
#include "platform/win/X11Events.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/X11Shared.h"

namespace sdlx11 {

// Reads the pointer's position relative to the root window from motion, button and crossing events
// only. For any other event, or a message not from X11, it answers false and leaves x and y as
// they were.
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

// Answers 1, 2 or 3 for a press of buttons 1 to 3 made on the window itself, and 0 otherwise. A
// press on a window inside it, a wheel step (button 4 or 5) or a window not on X all give 0.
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

// Answers +1 when the window itself gains the keyboard and -1 when it loses it. Any other event,
// or a window not on X, gives 0.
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

// True when the keys go to no window: focus lands on the default screen's root in normal mode,
// with detail PointerRoot or None.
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

// Only focus and crossing events carry a mode. Every other event type keeps NotifyNormal, so it
// answers false.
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

// Pairs the key's code, server time and press or release with whether Num Lock was on. Events that
// are not keys give nothing.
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
        // The modifier map has 8 rows of max_keypermod key codes each, one row per modifier bit.
        // With max_keypermod 4, Num Lock at index 17 is in row 4, so the mask is 1 << 4. If no key
        // code maps to Num Lock, the mask stays 0 and every event reports Num Lock off. The static
        // is filled from the first key event's display and is then reused for all later events.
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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The key or button (not the wheel's) pressed as the server made the event.
std::optional<TPress> PressOf(const XEvent& e)
{
    // Events another client sent with XSendEvent never count as presses, whatever their type.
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

// The same test as PressOf, applied to a message SDL passes on; non-X11 messages give nothing.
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
    // Waits until the server has handled every request, so the events it has made so far are in
    // the local queue before it is scanned.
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
            // Returning False keeps each event queued and makes XCheckIfEvent walk the whole
            // queue, so e is never filled. Once a press matches, the caller's test is no longer
            // called for the events after it.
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

// Answers the time a WM_TAKE_FOCUS message to this window carries in its second data word, or 0.
// Format 32 is needed for data.l to hold the message's words. The atoms are interned on each call
// and created if absent.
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

// Answers the server's time from keyboard, button, motion and crossing events. Other types give 0.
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

// True only for a ConfigureNotify whose window is this window, not a parent or a child of it.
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

// Only configure events sent by another client qualify, and only if their serial is at or past
// request. A request of 0, which means the window is not on X, never matches. Example:
// NextRequestNumber answers 500 before the request is made, so serial 500 matches and serial 499
// does not.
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

// Gives the pointer's position on the root window and which of buttons 1 to 3 are down. Windows in
// ours that are not on X are left out of the check for whether the pointer is over one of them.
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
    // Packs the buttons into bits 1, 2 and 4. With buttons 1 and 3 down, Button1Mask and
    // Button3Mask are set, giving 1 | 4 = 5.
    buttons = ((mask & Button1Mask) != 0 ? 1u : 0u) | ((mask & Button2Mask) != 0 ? 2u : 0u) |
              ((mask & Button3Mask) != 0 ? 4u : 0u);
    // overOurs is true when any window DownUnderPointer lists is one of ours.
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

}  // namespace sdlx11
