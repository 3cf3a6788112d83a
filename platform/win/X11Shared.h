// What the X side's files (the X11*.cpp files and DesktopInput.cpp) share:
// an SDL window's X window and connection, properties, the errors that pass
// quietly, whose resources are whose, the window tree, the window manager's
// identity, and whose window has the keys with their one look and move.
// Each helper is defined in the file its section names.
//
// Only those .cpp files include this header: it brings the X headers,
// which no header the display or the tests include may bring.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <functional>
#include <vector>

#include "platform/win/KeysFollowTheHand.h"
#include "platform/win/X11Keys.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace sdlx11 {

// Buttons 4 to 7 are the wheel's.
bool IsWheel(unsigned button);

#if defined(SDL_VIDEO_DRIVER_X11)

// An SDL window's connection to the server and its X window.
struct TX {
    ::Display* display = nullptr;
    ::Window window = 0;
};

// The X side of the SDL window; false where it is not on X11.
bool Of(SDL_Window* w, TX& x);

// Whether the window is mapped and all its ancestors are (IsViewable).
bool Viewable(const TX& x);

// The 32-bit items of a window's property of that type (at most `length`);
// none where the window has no such property.
std::vector<unsigned long> Property32(::Display* display, ::Window window, Atom property, Atom type, long length);

// The window's _NET_WM_STATE atoms.
std::vector<Atom> NetWmState(const TX& x);

// A window of another client that may vanish at any moment (a window
// manager's own window, a frame around one of ours): an error about it from
// the requests made since `from` is expected, and passes quietly.
struct TQuiet {
    ::Display* display = nullptr;
    unsigned long from = 0;
    ::Window window = 0;
};
// Per thread: the record of the desktop's input asks on a thread of its own.
extern thread_local TQuiet g_quiet;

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
TClient ClientOf(::Display* display);

// Whether the resource is one this connection made.
bool MadeHere(::Display* display, XID id);

// --- The window tree (X11Shared.cpp) ---

// The window's children, bottom first, and its parent; false where it is
// gone (another client's window may go at any moment).
bool TreeOf(::Display* display, ::Window w, std::vector<::Window>& children, ::Window* parent = nullptr);

// The windows under the pointer, from the root's child there down to the
// deepest, a few levels at most: with a window manager the root's child is
// a frame, and the client's window lies inside it. Another client's window
// may be gone by now.
std::vector<::Window> DownUnderPointer(::Display* display);

// --- The window manager's identity (X11WindowManager.cpp) ---

// The window the root's _NET_SUPPORTING_WM_CHECK names, taken as a claim:
// 0 where it names none, or a window of the program's client. A window
// manager that died leaves the property behind, and the server hands its
// ids to the clients that come after, the program perhaps: the program's
// own window is never a window manager's.
::Window ClaimedWindowManager(::Display* display, const TClient& program);

// Whether the window manager's window is still there and names itself so
// (it may go at any moment: call it with errors about it quiet).
bool NamesItself(::Display* display, ::Window wm);

// Whether a window manager runs now: the window the root's
// _NET_SUPPORTING_WM_CHECK names is there and names itself so.
bool WindowManagerRuns(::Display* display);

// Whether the window is one no window manager places (override-redirect)
// lying wholly outside the root window (call it with errors about it quiet).
bool UnplacedOffTheScreen(::Display* display, ::Window window);

// Whether the window is one of the window manager's own (the window it
// announces itself by, a frame, a menu): a client's windows share the bits
// above the server's resource mask. A window manager that died is none.
bool WindowManagers(::Display* display, ::Window window, const TClient& program);

// --- Whose window has the keys, and their one look and move (X11Keys.cpp) ---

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
TKeysOn Whose(::Display* display, ::Window window, const TClient& program);

// The one look and move of the keys (MoveKeys): the window `x` (None for the
// record's moves, which concern no window) takes the keys as the rule
// decides for `c`, the focus looked at with the server grabbed until the
// move. `program` tells the program's windows (the record's connection is
// not the program's); `now` dates a move the rule makes at once; `seen`,
// where given, takes where the look found the keys.
bool MoveKeysOn(const TX& x, const TClient& program, Time now, TKeysCase c, const TKeyboard* back,
                const std::function<bool()>& stillSo, TKeysOn* seen = nullptr);

#endif

}  // namespace sdlx11
