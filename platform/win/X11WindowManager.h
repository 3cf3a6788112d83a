// What the SDL2 display asks of the X server about the window manager
// itself, where SDL has no call for it: whether one runs at all (the
// window it announces itself by), the watch for one that starts, stops or
// is replaced, and whether it maximises windows.
//
// A window manager's claim is believed only while its window is there and
// names itself. Its windows may vanish at any moment: an error about them
// passes quietly.
//
// Every call takes SDL windows and does nothing (or answers false) when the
// window is not on an X11 display, so the display can call them anywhere.
// The X headers stay inside X11WindowManager.cpp.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace sdlx11 {

// The window a window manager announces itself by on the window's screen
// (_NET_SUPPORTING_WM_CHECK naming a live window that names itself), 0
// without one; another window, another window manager (one that replaced
// it). The property is a claim: a window manager that crashed leaves it
// behind, and the server hands its ids to the clients after it, the
// program's connection perhaps; a window of the program's is never a
// window manager's (0). That window may vanish at any moment (a window
// manager stopped or replaced): an X error about it passes quietly. Only
// read: its destruction is watched on the record's connection
// (TDesktopInput::WatchWindowManager), never on SDL's, where a choice of
// events on one of the program's windows would replace SDL's.
[[nodiscard]] unsigned long WindowManagerWindow(SDL_Window* any);
// Watches the root window for a window manager that starts, stops or is
// replaced (again after SDL made windows, as it selects the root's events
// anew).
void WatchWindowManager(SDL_Window* any);
// Whether a server event may mean another window manager, or none: the
// root's _NET_SUPPORTING_WM_CHECK changed, or a new owner of WM_S<screen>
// announced itself (the window manager's own window destroyed: the
// record's TDesktopInput::WindowManagerGone).
[[nodiscard]] bool IsWindowManagerChange(const SDL_SysWMmsg* message);

// Whether the window manager running announces the maximised states in the
// root's _NET_SUPPORTED (openbox, fluxbox, xfwm4 and icewm do; i3 does not,
// and ignores a request for them).
[[nodiscard]] bool WindowManagerMaximizes(SDL_Window* any);

}  // namespace sdlx11
