// A connection of a test's own to the X server, and the top-level windows
// found on it, for the tests that drive or read the server themselves.
#pragma once

#include <X11/Xlib.h>

#include <unistd.h>

#include <string>

// The server DISPLAY names (a busy server now and then refuses or resets a
// new connection: tried a few times); nullptr when it cannot be reached.
inline ::Display* OpenX()
{
    ::Display* x = nullptr;
    for (int attempt = 0; attempt < 10 && x == nullptr; ++attempt) {
        if (attempt > 0)
            usleep(50000);
        x = XOpenDisplay(nullptr);
    }
    return x;
}

// The server's top-level window of that title (none: 0).
inline ::Window WindowTitled(::Display* x, const char* title)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
            if (std::string(name) == title)
                found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}
