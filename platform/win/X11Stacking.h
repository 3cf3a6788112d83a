// What the SDL2 display asks of the X server about the order of its
// windows, where SDL has no call for it: stacking several windows at once,
// one right above others, raising one, asking the window manager to
// activate one, and withdrawing one from the window manager.
//
// Stacking moves no keys: every move of the keys is X11Keys.h's.
//
// Every call takes SDL windows and does nothing (or answers false) when the
// window is not on an X11 display, so the display can call them anywhere.
// The X headers stay inside X11Stacking.cpp.
#pragma once

#include <vector>

struct SDL_Window;

namespace sdlx11 {

// Stacks the windows in this order, the first on top (XRestackWindows);
// windows not mapped are left out. Without a window manager this is the
// stacking the user sees.
void Restack(const std::vector<SDL_Window*>& topFirst);
// Stacks the windows in this order among themselves, the first where the
// highest of them is now: no other client's window that was above them all
// goes below one of them. Windows not mapped, or not the root's children
// (a window manager's frame holds them), are left out.
void RestackAmongThemselves(const std::vector<SDL_Window*>& topFirst);
// Stacks the window right above the highest of the others on the server,
// where it is below one, taking no keys: the frame a window manager put
// around it is restacked itself (i3 leaves an unfocused window where it is
// and ignores a client's restacking; its frames, as fluxbox's, are
// override-redirect), the window asks its window manager where it has no
// frame.
void StackAbove(SDL_Window* window, const std::vector<SDL_Window*>& others);
// Raises the window without activating it.
void Raise(SDL_Window* window);

// Withdraws the window from the window manager, mapped or not (ICCCM: the
// window unmapped and a synthetic UnmapNotify to the root), which takes one
// the window manager iconified, or is about to, off the task bar. Waits
// until the server has done it, so that SDL then finds it unmapped.
void Withdraw(SDL_Window* window);

// Asks the window manager to activate the window for the user's input made
// at `time` (_NET_ACTIVE_WINDOW, and the window's _NET_WM_USER_TIME), so one
// that prevents focus stealing weighs that input and not the last one SDL
// saw on the window; raises it.
void Activate(SDL_Window* window, unsigned long time);

}  // namespace sdlx11
