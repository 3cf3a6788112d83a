// The monitors and their work areas (see X11Monitors.h).
#include "platform/win/X11Monitors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/X11Shared.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/Xinerama.h>
#endif

namespace sdlx11 {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The parts of the screen the docks reserve along its edges (their
// _NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT): of the root's viewable windows
// and of the viewable windows in them (a window manager's frames), each
// "left, right, top, bottom" widths with the span along that edge, as the
// property has them.
std::vector<std::array<unsigned long, 12>> Struts(::Display* display, int screenWidth, int screenHeight)
{
    const Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
    const Atom whole = XInternAtom(display, "_NET_WM_STRUT", False);
    const auto width = static_cast<unsigned long>(std::max(screenWidth, 1));
    const auto height = static_cast<unsigned long>(std::max(screenHeight, 1));
    std::vector<std::array<unsigned long, 12>> struts;
    // A dock reserves its strip only while it is viewable: one unmapped (a
    // bar hidden, a panel on its way out) leaves the strip to the windows.
    const auto viewable = [&](::Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable;
    };
    const auto look = [&](::Window w) {
        const std::vector<unsigned long> p = Property32(display, w, partial, XA_CARDINAL, 12);
        if (p.size() == 12) {
            if (!viewable(w))
                return;
            std::array<unsigned long, 12> strut{};
            std::copy(p.begin(), p.end(), strut.begin());
            struts.push_back(strut);
            return;
        }
        const std::vector<unsigned long> q = Property32(display, w, whole, XA_CARDINAL, 4);
        if (q.size() == 4 && viewable(w))
            struts.push_back({q[0], q[1], q[2], q[3], 0, height - 1, 0, height - 1, 0, width - 1, 0, width - 1});
    };
    const auto children = [&](::Window w) {
        std::vector<::Window> out;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* list = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, w, &root, &parent, &list, &count) != 0 && list != nullptr) {
            out.assign(list, list + count);
            XFree(list);
        }
        return out;
    };
    for (const ::Window top : children(DefaultRootWindow(display))) {
        look(top);
        for (const ::Window inner : children(top))
            look(inner);
    }
    return struts;
}

// The head's work area: the head within the current desktop's _NET_WORKAREA
// where a window manager runs and publishes one (one that died leaves its
// last work area behind); else the head less the struts of the viewable
// docks that reach it (i3 publishes none, and its bar reserves its strip
// by its strut).
void FillWorkArea(::Display* display, THead& head)
{
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    long left = head.x;
    long top = head.y;
    long right = head.x + head.width;
    long bottom = head.y + head.height;
    const std::vector<unsigned long> current =
        Property32(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 1);
    const unsigned long desktop = current.empty() ? 0 : current.front();
    const std::vector<unsigned long> areas =
        WindowManagerRuns(display)
            ? Property32(display, root, XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 4096)
            : std::vector<unsigned long>{};
    if (areas.size() >= 4 * (desktop + 1)) {
        const auto at = [&](unsigned long i) { return static_cast<long>(areas[4 * desktop + i]); };
        left = std::max(left, at(0));
        top = std::max(top, at(1));
        right = std::min(right, at(0) + at(2));
        bottom = std::min(bottom, at(1) + at(3));
    } else {
        // A strut's strip meets the head where its span along the edge
        // overlaps the head's and its width reaches into it.
        const auto spans = [](unsigned long from, unsigned long to, long first, long end) {
            return static_cast<long>(from) < end && static_cast<long>(to) >= first;
        };
        const long width = a.width;
        const long height = a.height;
        for (const std::array<unsigned long, 12>& s : Struts(display, a.width, a.height)) {
            const auto l = static_cast<long>(s[0]);
            const auto r = static_cast<long>(s[1]);
            const auto t = static_cast<long>(s[2]);
            const auto b = static_cast<long>(s[3]);
            if (l > head.x && spans(s[4], s[5], head.y, head.y + head.height))
                left = std::max(left, l);
            if (r > 0 && width - r < head.x + head.width && spans(s[6], s[7], head.y, head.y + head.height))
                right = std::min(right, width - r);
            if (t > head.y && spans(s[8], s[9], head.x, head.x + head.width))
                top = std::max(top, t);
            if (b > 0 && height - b < head.y + head.height && spans(s[10], s[11], head.x, head.x + head.width))
                bottom = std::min(bottom, height - b);
        }
    }
    if (right > left && bottom > top) {
        head.workX = static_cast<int>(left);
        head.workY = static_cast<int>(top);
        head.workWidth = static_cast<int>(right - left);
        head.workHeight = static_cast<int>(bottom - top);
    } else {
        head.workX = head.x;
        head.workY = head.y;
        head.workWidth = head.width;
        head.workHeight = head.height;
    }
}

// The heads Xinerama joins into one screen, each with its work area; none
// where the server has no more than one.
std::vector<THead> XineramaHeadsOn(::Display* display)
{
    std::vector<THead> heads;
    int count = 0;
    XineramaScreenInfo* screens = XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
    if (screens != nullptr && count > 1) {
        for (int i = 0; i < count; ++i) {
            const XineramaScreenInfo& h = screens[i];
            // Heads that show the same part of the screen (mirrors) count once.
            if (std::any_of(heads.begin(), heads.end(), [&](const THead& o) {
                    return o.x == h.x_org && o.y == h.y_org && o.width == h.width && o.height == h.height;
                }))
                continue;
            THead head{h.x_org, h.y_org, h.width, h.height, h.x_org, h.y_org, h.width, h.height};
            FillWorkArea(display, head);
            heads.push_back(head);
        }
    }
    if (screens != nullptr)
        XFree(screens);
    if (heads.size() < 2)
        heads.clear();
    return heads;
}
#endif

}  // namespace

TMonitorsRead ReadMonitors(SDL_Window* any, std::vector<THead>& heads, std::string& why)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11")
        return TMonitorsRead::NotX11;
    // The display's own connection, through any of its windows; before the
    // first window (the start, the first form placed) there is none to go
    // through, and a connection is opened for this one read.
    ::Display* display = nullptr;
    bool own = false;
    if (any != nullptr) {
        TX x;
        if (!Of(any, x)) {
            why = std::string("SDL gives no X connection of its window: ") + SDL_GetError();
            return TMonitorsRead::Failed;
        }
        display = x.display;
    } else {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            const char* name = XDisplayName(nullptr);
            why = std::string("no connection to the X server ") + (name != nullptr ? name : "");
            return TMonitorsRead::Failed;
        }
        own = true;
    }
    std::vector<THead> joined = XineramaHeadsOn(display);
    if (!joined.empty()) {
        heads = std::move(joined);
    } else {
        for (THead& head : heads)
            FillWorkArea(display, head);
    }
    if (own)
        XCloseDisplay(display);
    return TMonitorsRead::Read;
#else
    (void)any;
    (void)heads;
    (void)why;
    return TMonitorsRead::NotX11;
#endif
}

}  // namespace sdlx11
