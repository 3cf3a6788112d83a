// The SDL display's icons in an X11 system tray (see SdlSystemTray.h).
#include "platform/win/SdlSystemTray.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Display.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The tray's opcodes and XEmbed's flag.
constexpr long kRequestDock = 0;
constexpr unsigned long kXEmbedVersion = 0;
constexpr unsigned long kXEmbedMapped = 1;

struct TIcon {
    TTrayAreaIcon icon;
    ::Window window = 0;  // ours; 0 while there is none
    bool docked = false;  // taken into the tray's area
    ::Window tray = 0;    // the tray it asked to dock in, 0 once that one is gone
    bool mapped = false;
    // The windows it is inside, its parent first, up to one of the root's
    // children (watched for their maps and unmaps), and whether the user can
    // see it: it and every one of them mapped (a tray hidden with its panel
    // keeps the icon, out of sight).
    std::vector<::Window> above = {};
    bool seen = false;
    int width = 0;  // as the tray gives it
    int height = 0;
};

// A channel of a true-colour visual: where its bits are and how many.
struct TChannel {
    int shift = 0;
    int bits = 8;
    explicit TChannel(unsigned long mask)
        : shift(mask != 0 ? std::countr_zero(mask) : 0), bits(mask != 0 ? std::popcount(mask) : 8)
    {}
    [[nodiscard]] unsigned long Of(std::uint32_t value8) const
    {
        return bits >= 8 ? static_cast<unsigned long>(value8) << (shift + bits - 8)
                         : static_cast<unsigned long>(value8 >> (8 - bits)) << shift;
    }
};

}  // namespace

struct TSdlSystemTray::TState {
    ::Display* display = nullptr;
    ::Window root = 0;
    Atom selection = 0;  // _NET_SYSTEM_TRAY_S<screen>
    Atom opcode = 0;
    Atom managerMessage = 0;
    Atom xembed = 0;
    Atom xembedInfo = 0;
    Atom netWmName = 0;
    Atom utf8 = 0;
    ::Window owner = 0;  // the tray: the selection's owner, 0 while there is none
    std::vector<TIcon> icons;
    bool reported = false;  // whether the area was last reported reachable

    // The user can reach the icons: a tray is there and has taken every
    // one of them into its area, where they can be seen.
    [[nodiscard]] bool Reachable() const
    {
        return owner != 0 && std::all_of(icons.begin(), icons.end(), [](const TIcon& i) { return i.docked && i.seen; });
    }
    // The area became reachable or stopped being so: the icons' windows
    // are told.
    void Report()
    {
        if (display == nullptr || Reachable() == reported)
            return;
        reported = !reported;
        DisplayTrayAreaChanged();
    }

    TIcon* Find(HWND window, UINT id)
    {
        for (TIcon& i : icons)
            if (i.icon.Window == window && i.icon.Id == id)
                return &i;
        return nullptr;
    }
    TIcon* OfWindow(::Window w)
    {
        for (TIcon& i : icons)
            if (i.window != 0 && i.window == w)
                return &i;
        return nullptr;
    }

    // Runs `requests` with the server grabbed, so that no other client (the
    // tray) changes anything in between: requests naming the tray's window
    // cannot meet it gone.
    template <typename Requests>
    void Grabbed(Requests requests)
    {
        XGrabServer(display);
        requests();
        XUngrabServer(display);
        XFlush(display);
    }

    // A tray that starts later says so to the root window's structure
    // listeners; the events SDL chose there stay.
    void WatchRoot()
    {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, root, &a) != 0 && (a.your_event_mask & StructureNotifyMask) == 0)
            XSelectInput(display, root, a.your_event_mask | StructureNotifyMask);
    }

    // Looks for the tray (with the server grabbed): watches its destruction
    // and docks every icon not docked yet. True when one is there.
    bool FindTray()
    {
        if (XGetSelectionOwner(display, selection) == 0)
            return false;
        ::Window found = 0;
        Grabbed([&] {
            found = XGetSelectionOwner(display, selection);
            if (found == 0)
                return;
            XSelectInput(display, found, StructureNotifyMask);
            owner = found;
            for (TIcon& i : icons)
                if (!i.docked && i.tray != found)  // one request per tray
                    Dock(i);
        });
        return found != 0;
    }

    // With the server grabbed and the tray there: the icon's window (made
    // when there is none) asks the tray to dock it.
    void Dock(TIcon& i)
    {
        if (i.window == 0)
            Create(i);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = owner;
        e.xclient.message_type = opcode;
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = kRequestDock;
        e.xclient.data.l[2] = static_cast<long>(i.window);
        XSendEvent(display, owner, False, NoEventMask, &e);
        i.tray = owner;
    }

    void Create(TIcon& i)
    {
        const int width = std::max(16, i.icon.Width);
        const int height = std::max(16, i.icon.Height);
        XSetWindowAttributes a{};
        // The tray's own background shows around the picture and through
        // its transparent pixels.
        a.background_pixmap = ParentRelative;
        // Handed back to the root window by a dying tray, it must not be
        // taken over by a window manager on the way to its destruction.
        a.override_redirect = True;
        a.event_mask = ButtonPressMask | ButtonReleaseMask | ExposureMask | StructureNotifyMask;
        i.window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixmap | CWOverrideRedirect | CWEventMask, &a);
        i.width = width;
        i.height = height;
        i.docked = false;
        i.mapped = false;
        const unsigned long info[2] = {kXEmbedVersion, kXEmbedMapped};
        XChangeProperty(display, i.window, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        // The tray sizes its place for the icon from these.
        XSizeHints hints{};
        hints.flags = PMinSize | PBaseSize;
        hints.min_width = hints.base_width = width;
        hints.min_height = hints.base_height = height;
        XSetWMNormalHints(display, i.window, &hints);
        XClassHint hint{const_cast<char*>("marrowgate"), const_cast<char*>("Marrowgate")};
        XSetClassHint(display, i.window, &hint);
        Name(i);
    }

    // The icon's tip as its window's name (what a tray shows as its tool tip).
    void Name(const TIcon& i)
    {
        const std::string utf8Tip = AnsiToUtf8(i.icon.Tip);
        XStoreName(display, i.window, utf8Tip.c_str());
        XChangeProperty(display, i.window, netWmName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8Tip.data()), static_cast<int>(utf8Tip.size()));
    }

    // Draws the picture: the tray's background first, then the picture's
    // opaque pixels through a mask.
    void Paint(const TIcon& i)
    {
        if (i.window == 0 || !i.mapped || i.width <= 0 || i.height <= 0)
            return;
        const int w = i.width;
        const int h = i.height;
        const std::vector<std::uint32_t> picture = TrayIconPicture(i.icon, w, h);
        const int screen = DefaultScreen(display);
        Visual* visual = DefaultVisual(display, screen);
        const TChannel red(visual->red_mask);
        const TChannel green(visual->green_mask);
        const TChannel blue(visual->blue_mask);
        auto* data = static_cast<char*>(std::calloc(static_cast<std::size_t>(w) * h, 4));
        XImage* image = data != nullptr
                            ? XCreateImage(display, visual, static_cast<unsigned>(DefaultDepth(display, screen)),
                                           ZPixmap, 0, data, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0)
                            : nullptr;
        if (image == nullptr) {
            std::free(data);
            return;
        }
        const int stride = (w + 7) / 8;
        std::vector<char> mask(static_cast<std::size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = picture[static_cast<std::size_t>(y) * w + x];
                if ((p >> 24) < 128)
                    continue;
                mask[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<char>(1 << (x % 8));
                XPutPixel(image, x, y, red.Of((p >> 16) & 0xFF) | green.Of((p >> 8) & 0xFF) | blue.Of(p & 0xFF));
            }
        }
        const Pixmap clip =
            XCreateBitmapFromData(display, i.window, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
        GC gc = XCreateGC(display, i.window, 0, nullptr);
        XSetClipMask(display, gc, clip);
        XClearWindow(display, i.window);
        XPutImage(display, i.window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(display, gc);
        XFreePixmap(display, clip);
        XDestroyImage(image);  // frees `data`
        XFlush(display);
    }

    // The tray went away: icon windows it handed back to the root window are
    // destroyed now (with the server grabbed, so none can go meanwhile);
    // those still inside its area either come back later (and are destroyed
    // then) or go with it.
    void TrayGone()
    {
        owner = 0;
        Grabbed([&] {
            ::Window rootOut = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            std::vector<::Window> top;
            if (XQueryTree(display, root, &rootOut, &parent, &children, &count) != 0 && children != nullptr) {
                top.assign(children, children + count);
                XFree(children);
            }
            for (TIcon& i : icons) {
                i.docked = false;
                i.tray = 0;  // a tray that comes, even one with its window's id, is asked anew
                if (i.window != 0 && std::find(top.begin(), top.end(), i.window) != top.end())
                    Destroy(i);
            }
        });
    }

    // Docks the icon in the tray there is now (with the server grabbed and
    // the tray's ownership checked).
    void DockInCurrentTray(TIcon& i)
    {
        if (owner == 0)
            return;
        const ::Window tray = owner;
        Grabbed([&] {
            if (XGetSelectionOwner(display, selection) == tray)
                Dock(i);
        });
    }

    // The icon was put inside `parent`: the windows it is inside are
    // watched from now on, and whether it can be seen is looked at.
    void Watch(TIcon& i, ::Window parent)
    {
        i.above.clear();
        for (::Window w = parent; w != 0 && w != root && i.above.size() < 32;) {
            i.above.push_back(w);
            // Another client's window, which may go at any moment: a request
            // about it then fails, which the display's error handler passes.
            XSelectInput(display, w, StructureNotifyMask);
            ::Window rootOut = 0;
            ::Window up = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, w, &rootOut, &up, &children, &count) == 0)
                break;
            if (children != nullptr)
                XFree(children);
            w = up;
        }
        Look(i);
    }
    // Whether the icon can be seen now: mapped itself (as its own events
    // say), and every window it is inside mapped.
    void Look(TIcon& i)
    {
        i.seen = i.window != 0 && i.docked && i.mapped && !i.above.empty() &&
                 std::all_of(i.above.begin(), i.above.end(), [&](::Window w) {
                     XWindowAttributes a;
                     return XGetWindowAttributes(display, w, &a) != 0 && a.map_state != IsUnmapped;
                 });
    }
    // The icons inside `w` (none: it is not a window an icon is inside).
    std::vector<TIcon*> IconsInside(::Window w)
    {
        std::vector<TIcon*> out;
        for (TIcon& i : icons)
            if (i.window != 0 && std::find(i.above.begin(), i.above.end(), w) != i.above.end())
                out.push_back(&i);
        return out;
    }

    // A server event: true when it was the tray's or an icon's.
    bool Handle(const XEvent& e);

    void Destroy(TIcon& i)
    {
        if (i.window != 0)
            XDestroyWindow(display, i.window);
        i.window = 0;
        i.tray = 0;
        i.docked = false;
        i.mapped = false;
        i.above.clear();
        i.seen = false;
    }
};

TSdlSystemTray::TSdlSystemTray() : state_(std::make_unique<TState>()) {}

TSdlSystemTray::~TSdlSystemTray()
{
    Detach();
}

void TSdlSystemTray::Attach(SDL_Window* any)
{
    TState& s = *state_;
    if (s.display != nullptr || any == nullptr)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(any, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return;
    s.display = info.info.x11.display;
    const int screen = DefaultScreen(s.display);
    s.root = RootWindow(s.display, screen);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    s.selection = XInternAtom(s.display, selection.c_str(), False);
    s.opcode = XInternAtom(s.display, "_NET_SYSTEM_TRAY_OPCODE", False);
    s.managerMessage = XInternAtom(s.display, "MANAGER", False);
    s.xembed = XInternAtom(s.display, "_XEMBED", False);
    s.xembedInfo = XInternAtom(s.display, "_XEMBED_INFO", False);
    s.netWmName = XInternAtom(s.display, "_NET_WM_NAME", False);
    s.utf8 = XInternAtom(s.display, "UTF8_STRING", False);
    s.WatchRoot();
    s.FindTray();
    s.Report();
}

void TSdlSystemTray::Recheck()
{
    TState& s = *state_;
    if (s.display == nullptr)
        return;
    s.WatchRoot();
    // A tray that announced itself before the root window was watched again.
    if (s.owner == 0)
        s.FindTray();
    for (TIcon& i : s.icons)
        if (i.docked)
            s.Look(i);
    s.Report();
}

bool TSdlSystemTray::Attached() const
{
    return state_->display != nullptr;
}

bool TSdlSystemTray::Present() const
{
    return state_->owner != 0;
}

bool TSdlSystemTray::Reachable() const
{
    return state_->Reachable();
}

void TSdlSystemTray::Show(const TTrayAreaIcon& icon)
{
    TState& s = *state_;
    TIcon* i = s.Find(icon.Window, icon.Id);
    if (i == nullptr) {
        s.icons.push_back(TIcon{icon});
        i = &s.icons.back();
    }
    const bool renamed = i->icon.Tip != icon.Tip;
    i->icon = icon;
    if (s.display == nullptr)
        return;
    if (i->window == 0) {
        s.DockInCurrentTray(*i);
        s.Report();  // a new icon is out of reach until the tray takes it
        return;
    }
    if (renamed)
        s.Name(*i);
    s.Paint(*i);
}

void TSdlSystemTray::Remove(HWND window, UINT id)
{
    TState& s = *state_;
    TIcon* i = s.Find(window, id);
    if (i == nullptr)
        return;
    if (s.display != nullptr && i->window != 0) {
        s.Destroy(*i);
        XFlush(s.display);
    }
    std::erase_if(s.icons, [&](const TIcon& x) { return x.icon.Window == window && x.icon.Id == id; });
    s.Report();
}

bool TSdlSystemTray::Handle(const SDL_SysWMmsg* message)
{
    TState& s = *state_;
    if (s.display == nullptr || message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const bool handled = s.Handle(message->msg.x11.event);
    s.Report();
    return handled;
}

bool TSdlSystemTray::TState::Handle(const XEvent& e)
{
    switch (e.type) {
    case ClientMessage:
        if (e.xclient.window == root && e.xclient.message_type == managerMessage &&
            static_cast<Atom>(e.xclient.data.l[1]) == selection) {
            FindTray();
            return true;
        }
        return OfWindow(e.xclient.window) != nullptr && e.xclient.message_type == xembed;
    case DestroyNotify:
        if (owner != 0 && e.xdestroywindow.window == owner) {
            TrayGone();
            return true;
        }
        if (TIcon* i = OfWindow(e.xdestroywindow.window)) {
            // Gone with the tray's area: nothing to destroy any more, and
            // the next tray is asked anew (a tray run again in its process
            // makes its window with the id the old one had).
            i->window = 0;
            i->tray = 0;
            i->docked = false;
            i->mapped = false;
            i->above.clear();
            i->seen = false;
            return true;
        }
        return false;
    case ReparentNotify: {
        TIcon* i = OfWindow(e.xreparent.window);
        if (i == nullptr) {
            // A window an icon is inside put elsewhere (a panel's window
            // taken into a window manager's frame): its windows are watched
            // anew.
            for (TIcon* in : IconsInside(e.xreparent.window))
                Watch(*in, in->above.front());
            return false;
        }
        if (e.xreparent.parent == root) {
            // Handed back: by a tray going away (a new window docks when
            // one is there again), or by one a newer tray replaced, in which
            // the icon docks now. A tray that lets it go stays without it,
            // and the area is out of reach.
            const ::Window had = i->tray;
            Destroy(*i);
            XFlush(display);
            if (owner != had)
                DockInCurrentTray(*i);
        } else {
            i->docked = owner != 0;
            Watch(*i, e.xreparent.parent);
        }
        return true;
    }
    case ConfigureNotify: {
        TIcon* i = OfWindow(e.xconfigure.window);
        if (i == nullptr)
            return false;
        const bool smaller = e.xconfigure.width < i->width || e.xconfigure.height < i->height;
        i->width = e.xconfigure.width;
        i->height = e.xconfigure.height;
        if (smaller)  // no exposure comes for a window that shrank
            Paint(*i);
        return true;
    }
    case MapNotify:
    case UnmapNotify: {
        const ::Window w = e.type == MapNotify ? e.xmap.window : e.xunmap.window;
        TIcon* i = OfWindow(w);
        if (i == nullptr) {
            // A window an icon is inside shown or hidden (a panel hidden
            // with the tray in it).
            for (TIcon* in : IconsInside(w))
                Look(*in);
            return false;
        }
        i->mapped = e.type == MapNotify;
        Look(*i);
        return true;
    }
    case Expose: {
        TIcon* i = OfWindow(e.xexpose.window);
        if (i == nullptr)
            return false;
        if (e.xexpose.count == 0)
            Paint(*i);
        return true;
    }
    case ButtonPress:
    case ButtonRelease: {
        TIcon* i = OfWindow(e.xbutton.window);
        if (i == nullptr)
            return false;
        if (e.xbutton.button >= 1 && e.xbutton.button <= 3)
            DisplayTrayMouse(i->icon.Window, i->icon.Id, static_cast<int>(e.xbutton.button), e.type == ButtonPress,
                             POINT{e.xbutton.x_root, e.xbutton.y_root}, static_cast<DWORD>(e.xbutton.time));
        return true;
    }
    default: return false;
    }
}

void TSdlSystemTray::Detach()
{
    TState& s = *state_;
    if (s.display != nullptr) {
        for (TIcon& i : s.icons)
            s.Destroy(i);
        XFlush(s.display);
    }
    s.display = nullptr;
    s.owner = 0;
}

#else

struct TSdlSystemTray::TState {};

TSdlSystemTray::TSdlSystemTray() : state_(std::make_unique<TState>()) {}
TSdlSystemTray::~TSdlSystemTray() = default;
void TSdlSystemTray::Attach(SDL_Window*) {}
void TSdlSystemTray::Recheck() {}
bool TSdlSystemTray::Attached() const
{
    return false;
}
bool TSdlSystemTray::Present() const
{
    return false;
}
bool TSdlSystemTray::Reachable() const
{
    return false;
}
void TSdlSystemTray::Show(const TTrayAreaIcon&) {}
void TSdlSystemTray::Remove(HWND, UINT) {}
bool TSdlSystemTray::Handle(const SDL_SysWMmsg*)
{
    return false;
}
void TSdlSystemTray::Detach() {}

#endif
