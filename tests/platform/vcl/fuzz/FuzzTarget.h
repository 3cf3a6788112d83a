// What the HTML view's fuzz targets paint into: a 160 x 120 bitmap's DC,
// made once.
#pragma once

#include "platform/gdi/Gdi.h"

inline HDC FuzzTarget()
{
    static HDC dc = [] {
        HDC made = CreateCompatibleDC(nullptr);
        SelectObject(made, CreateCompatibleBitmap(made, 160, 120));
        return made;
    }();
    return dc;
}
