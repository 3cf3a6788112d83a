// A window's property of 32-bit items (atoms, windows, numbers), for the
// tests and tools that read the X server themselves.
#pragma once

#include <X11/Xlib.h>

#include <vector>

// The items of the window's property of that type (at most `length`); none
// where the window has no such property.
inline std::vector<unsigned long> XProperty32(::Display* x, ::Window w, Atom property, Atom type, long length)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(x, w, property, 0, length, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (format == 32)
            items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return items;
}
