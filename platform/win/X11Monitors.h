// The monitors and their work areas as the X server has them, where SDL
// sees one display for several heads: the heads Xinerama joins into one
// screen, and the part of each that windows may use (the window manager's
// _NET_WORKAREA, or the head less the docks' struts). Each ask opens a
// connection of its own: the asks are rare, and may come before any
// window exists.
//
// Every call does nothing (or answers none) where SDL's display is not
// X11. The X headers stay inside X11Monitors.cpp.
#pragma once

#include <vector>

namespace sdlx11 {

// The monitors of a server whose heads are joined into one screen by
// Xinerama (a nested server of two heads, where SDL sees one display the
// size of the first head), each with its work area (WorkArea); none where
// SDL's display is not X11 or the server has no more than one head. Opens a
// connection of its own: for the rare asks of the monitors, before any
// window may exist.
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
[[nodiscard]] std::vector<THead> XineramaHeads();
// The work area of the head (its x, y, width and height given): the head
// within the desktop's _NET_WORKAREA where the window manager publishes one,
// else the head less the struts of the docks that reach it
// (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT: i3's bar). False where SDL's
// display is not X11 (or the server cannot be reached); a connection of its
// own, as XineramaHeads.
bool WorkArea(THead& head);

}  // namespace sdlx11
