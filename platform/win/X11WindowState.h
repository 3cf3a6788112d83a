// What the SDL2 display tells a window manager about a window, and asks of
// the window's state on the X server, where SDL has no call for it: which
// window a dialog belongs to, what a window manager may do to the window
// (its size limits and functions), the window's shape, whether it is
// iconic, mapped or maximised, its show once it is mapped and its map asked
// again, and its rectangle as the server has it now.
//
// Every call takes SDL windows and does nothing (or answers false) when the
// window is not on an X11 display, so the display can call them anywhere.
// The X headers stay inside X11WindowState.cpp.
#pragma once

#include <functional>
#include <vector>

struct SDL_Window;

namespace sdlx11 {

// WM_TRANSIENT_FOR: the window belongs to `owner` (nullptr: to nobody), so
// a window manager keeps it above the owner and does not give it a task-bar
// entry of its own.
void SetTransientFor(SDL_Window* window, SDL_Window* owner);
// Cuts the window to these rectangles (window coordinates), or gives it
// back whole (nullptr), with the server's shape extension; where the server
// has none the window stays whole.
struct TShapeRect {
    int x;
    int y;
    int width;
    int height;
};
void SetShape(SDL_Window* window, const std::vector<TShapeRect>* rects);
// WM_NORMAL_HINTS: the least size the window may be given and the largest
// (0 along an axis: no limit there); the other hints are kept.
void SetSizeHints(SDL_Window* window, int leastWidth, int leastHeight, int largestWidth, int largestHeight);
// _MOTIF_WM_HINTS: what a window manager may do to the undecorated window
// besides moving it (resize, minimise, maximise, close).
struct TWindowFunctions {
    bool resize = false;
    bool minimize = false;
    bool maximize = false;
    bool close = false;
};
void SetFunctions(SDL_Window* window, const TWindowFunctions& functions);

// Whether the window is iconic as the window manager has it (WM_STATE
// IconicState, or _NET_WM_STATE_HIDDEN): an unmap it makes while it takes
// the window into a frame, or lets it go as it ends, is not an iconify.
// True where the window is not on X.
[[nodiscard]] bool IsIconic(SDL_Window* window);
// Whether the window is mapped on the server now, viewable or not yet (a
// window manager maps the window before its frame); true where the window
// is not on X. SDL reports a map when it reads its event, which may be older
// than an unmap the program has asked for.
[[nodiscard]] bool IsShown(SDL_Window* window);
// Maps the window and runs `show`, an SDL call that maps it and waits for the
// server to report the map (SDL_ShowWindow, SDL_RestoreWindow of an iconic
// window), once the window is mapped: SDL then waits for nothing. SDL's
// own wait has no end (a window manager that goes away holding the map
// request, one restarted at that moment, never maps the window, and the
// program hung there), and where no window manager ran as SDL started it
// gives the window the keyboard after it, which fails on a window still
// unmapped. The map is waited for here, on SDL's connection, taking no
// event from it, for `bound` milliseconds at most: false when it did not
// come by then, `show` not run (the window's map is still asked for:
// MapAgain, or a window manager's late map, which SDL then reports).
bool ShowOnceMapped(SDL_Window* window, const std::function<void()>& show, unsigned bound);
// Asks for the window's map again without waiting: a window manager there
// maps it, the server does where none runs.
void MapAgain(SDL_Window* window);
// Whether the window's _NET_WM_STATE holds both maximised states.
[[nodiscard]] bool IsMaximized(SDL_Window* window);

// Asks for the window maximised or not: through the window manager when one
// manages the window (`managed`: a client message to the root window), else
// by writing _NET_WM_STATE itself, as a window manager reads it when it
// takes the window.
void SetMaximized(SDL_Window* window, bool maximized, bool managed);
// The window's rectangle on the screen as the server has it now; false when
// the window is not on X. (SDL's own idea comes from the configure events it
// has read, which a window manager's reparenting can leave measured from the
// wrong parent, and which may be older than what was asked since.)
bool ScreenRect(SDL_Window* window, int& x, int& y, int& width, int& height);

// Makes SDL take the window's size on the server for its own, which it
// learns only from a configure event of another size than the last one it
// read (and keeps the size it asked for where a window manager refused
// it): two configure events are put back at the head of its queue, one of
// the size SDL has and one of the server's, so it reports the change as
// ever. Nothing is asked of the server or of a window manager.
void ReportServerSize(SDL_Window* window);

}  // namespace sdlx11
