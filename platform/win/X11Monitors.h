// The monitors and their work areas as the X server has them, read once
// for each placement on the display's own connection.
//
// - The monitors are the heads Xinerama joins into one screen where there
//   are several (SDL sees one display there), else SDL's displays.
// - A monitor's work area is the part of it windows may use: the head
//   within the desktop's _NET_WORKAREA where a window manager runs and
//   publishes one, else the head less the struts of the docks that are
//   viewable now (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT: i3's bar). A dock
//   unmapped, or a window manager dead, reserves nothing.
// - The read goes through a window of the program's (SDL's connection);
//   before the first window there is none, and a connection is opened for
//   that one read.
//
// The X headers stay inside X11Monitors.cpp.
#pragma once

#include <string>
#include <vector>

struct SDL_Window;

namespace sdlx11 {

// A monitor: its place and size on the screen, and its work area.
struct THead {
    int x;
    int y;
    int width;
    int height;
    int workX;
    int workY;
    int workWidth;
    int workHeight;
};
// The monitors as the server has them now, each with its work area, read
// once, on the display's own connection (that of `any`, SDL's): the heads
// Xinerama joins into one screen where there are several, else `heads` as
// given (SDL's displays) with their work areas filled in. `any` nullptr (no
// window yet: the start, the first form placed): a connection of its own
// for this read. NotX11 where SDL's display is not X11, Failed where the
// server cannot be read (`why` says why), `heads` left as given in both.
enum class TMonitorsRead { Read, NotX11, Failed };
[[nodiscard]] TMonitorsRead ReadMonitors(SDL_Window* any, std::vector<THead>& heads, std::string& why);

}  // namespace sdlx11
