// The SDL display's surfaces: what each window shows and how it is cut.
//
// Each visible top-level window is a borderless SDL window whose surface
// receives the window's buffer when it is presented; a window whose size
// changed shows its whole buffer again, since the SDL surface behind it is
// new. A window with a region is cut to it with the X server's shape
// extension; elsewhere its painting is still clipped and its corners stay
// square. A minimised window keeps the shape of its own size, as it keeps
// its place, and takes the region it has when it is next presented.
#pragma once

#include "platform/gdi/Surface.h"
#include "platform/win/SdlWindows.h"

class TSdlSurfaces {
public:
    explicit TSdlSurfaces(TSdlWindows& windows) : windows_(windows) {}

    void SetShape(HWND hwnd, HRGN region);
    void SetOpacity(HWND hwnd, BYTE alpha);
    void Present(HWND hwnd, const TSurfaceView& pixels, const RECT& dirty);
    [[nodiscard]] HBITMAP Screenshot(HWND hwnd);

    // The window cut to its region on the server (a window just made takes
    // the region it was given before).
    static void ApplyShape(const TSdlWindow& w);

private:
    TSdlWindows& windows_;
};
