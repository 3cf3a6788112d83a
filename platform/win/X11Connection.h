// What the SDL2 display asks of its connection to the X server as a whole,
// rather than of one window: an error handler that keeps the program
// alive, the connection's file descriptor and whether events wait on it
// (the display's loop sleeps on it), the number of its next request (the
// events that answer a request are told by it), and the server's bell.
//
// Every call does nothing (or answers -1, 0 or false) where the display or
// the window is not on X11, so the display can call them anywhere. The X
// headers stay inside X11Connection.cpp.
#pragma once

struct SDL_Window;

namespace sdlx11 {

// Replaces the X library's error handler, which ends the process, with one
// that reports the error on stderr and goes on: a request about a window
// that is already gone (the server and the program race on every destroyed
// window) must not end the session. Errors about another client's window
// that may vanish at any moment (a window manager's own window, a frame),
// met where that is expected, pass quietly. Call once SDL's video is up.
void InstallErrorHandler();

// Rings the bell of the server the window is on (XBell, at the desktop's
// own volume).
void Bell(SDL_Window* any);

// The number the server will know the next request on the window's
// connection by (0 when not on X); the events carry the number of the last
// request the server had taken when it made them.
[[nodiscard]] unsigned long NextRequestNumber(SDL_Window* window);

// The file descriptor of the connection to the server the window is on (-1
// when it is not on X), and whether events have arrived on it that SDL has
// not taken yet.
[[nodiscard]] int ConnectionFd(SDL_Window* any);
[[nodiscard]] bool Pending(SDL_Window* any);

}  // namespace sdlx11
