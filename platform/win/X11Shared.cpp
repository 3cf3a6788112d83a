// What the X side's files share (see X11Shared.h).
#include "platform/win/X11Shared.h"

#include <vector>

namespace sdlx11 {

// Buttons 4 and 5 are the vertical wheel's and 6 and 7 the horizontal one's, in the X core
// protocol's numbering.
bool IsWheel(unsigned button)
{
    return button >= 4 && button <= 7;
}

#if defined(SDL_VIDEO_DRIVER_X11)

bool Of(SDL_Window* w, TX& x)
{
    if (w == nullptr)
        return false;
    // SDL_GetWindowWMInfo needs the caller's SDL version set in the structure before the call, and
    // fails without it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    x.display = info.info.x11.display;
    x.window = info.info.x11.window;
    // A null connection or a zero window also answers false, so callers may use both fields
    // without checking them again.
    return x.display != nullptr && x.window != 0;
}

bool Viewable(const TX& x)
{
    XWindowAttributes a;
    // A window gone makes XGetWindowAttributes answer 0, which counts as not viewable;
    // IsUnviewable (mapped under an unmapped ancestor) answers false too.
    return XGetWindowAttributes(x.display, x.window, &a) != 0 && a.map_state == IsViewable;
}

std::vector<unsigned long> Property32(::Display* display, ::Window window, Atom property, Atom type, long length)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // `length` counts 32-bit items; a property of another format yields nothing, and Xlib hands
    // 32-bit items as longs, so the copy takes `count` of them as they lie.
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32)
            items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return items;
}

std::vector<Atom> NetWmState(const TX& x)
{
    return Property32(x.display, x.window, XInternAtom(x.display, "_NET_WM_STATE", False), XA_ATOM, 64);
}

TClient ClientOf(::Display* display)
{
    const auto* d = reinterpret_cast<_XPrivDisplay>(display);
    return TClient{d->private3, d->private4};
}

bool MadeHere(::Display* display, XID id)
{
    return ClientOf(display).Made(id);
}

bool TreeOf(::Display* display, ::Window w, std::vector<::Window>& children, ::Window* parent)
{
    ::Window root = 0;
    ::Window up = 0;
    ::Window* kids = nullptr;
    unsigned int count = 0;
    // Set before the request, so a BadWindow about a window gone in the meantime passes quietly
    // and XQueryTree just answers 0.
    TQuietAbout quiet(display, w);
    if (XQueryTree(display, w, &root, &up, &kids, &count) == 0)
        return false;
    children.assign(kids, kids + count);
    if (kids != nullptr)
        XFree(kids);
    if (parent != nullptr)
        *parent = up;
    return true;
}

std::vector<::Window> DownUnderPointer(::Display* display)
{
    std::vector<::Window> under;
    ::Window at = DefaultRootWindow(display);
    ::Window root = 0;
    ::Window child = 0;
    int rx = 0;
    int ry = 0;
    int wx = 0;
    int wy = 0;
    unsigned mask = 0;
    // At most nine steps down; the walk ends early where the pointer is on another screen (False)
    // or over no child of the window looked at.
    for (int depth = 0; depth <= 8; ++depth) {
        TQuietAbout quiet(display, at);
        if (XQueryPointer(display, at, &root, &child, &rx, &ry, &wx, &wy, &mask) == False || child == 0)
            break;
        under.push_back(at = child);
    }
    return under;
}

#endif

}  // namespace sdlx11
