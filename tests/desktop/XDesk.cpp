// mg-xdesk: the desktop suite's hands and eyes on an X server. It finds the
// program's windows by their titles, sends input through the server as a
// person's mouse and keyboard would (XTest), and reads back what the screen
// shows: window geometry, the stacking order and pictures.
//
//   mg-xdesk COMMAND ARGUMENTS...          (DISPLAY names the server)
//   mg-xdesk serve                         commands from standard input
//
//   (serve: each command is its words, each ended by a NUL byte, and then
//   the word "\1" (the byte 1 and a NUL); its output follows on standard output, then
//   a line "mg-xdesk: status N" with its exit code. One process and one
//   connection serve a whole run: starting a process per command cost more
//   than most commands take.)
//
//   (a TITLE ending in "*" stands for every title beginning with the rest;
//   a wait not given its SECONDS waits up to 10 (what a window manager or
//   another client may take once the program is idle: see idle); still and
//   clipboard 5, wm 20, bells 0)
//   idle [SECONDS [nowm]]       wait until the program (run with
//                               MG_IDLE_REPORT=1) is idle after the input
//                               sent before: done with it and with what a
//                               window manager did about it, its windows
//                               painted on the server (up to 300 s, which
//                               only a hang reaches). In rounds: the window
//                               manager handles a request of this process
//                               (it handled the input it held before it),
//                               then the program answers a query through the
//                               root window (platform/win/X11IdleReport.h),
//                               until an answer counts no event taken since
//                               the last. nowm: no window manager round (one
//                               held still answers none)
//   reading                     the commands that only read: a line
//                               "NAME program" for each that reads what the
//                               program did (the suite waits for idle
//                               first), "NAME server" for the others
//   find TITLE [SECONDS]        wait until a viewable window has the title;
//                               prints "ID X Y WIDTH HEIGHT" (screen)
//   gone TITLE [SECONDS]        wait until no viewable window has it
//   until TITLE X Y W H [SECONDS]
//                               wait until that window has that geometry
//   wm [SECONDS]                wait until a window manager announces itself
//   nowm [SECONDS]              wait until none does
//   wmcheck                     the window the window manager announces
//                               itself by (_NET_SUPPORTING_WM_CHECK), 0
//                               without one; its destruction is watched
//                               from now on (wmagain)
//   newwm ID [SECONDS]          wait until a window manager announces itself
//                               by another window than ID (one that replaced
//                               it, or started after it)
//   wmagain ID [SECONDS]        wait until the window ID (as `wmcheck`
//                               printed it, which watches it) is destroyed
//                               and a window manager announces itself
//                               again, by that id too (i3 and icewm,
//                               restarted in place, make their window anew
//                               and get the id the old one had)
//   raise TITLE                 raises the window (its frame, under a window
//                               manager) on the server, as another client
//                               may: the program's stacking is not followed
//   heads                       the screen's heads joined by Xinerama, a line
//                               "X Y WIDTH HEIGHT" each (none without it)
//   popup [SECONDS]             wait for a viewable pop-up (an override-
//                               redirect window: a menu, a drop-down list);
//                               prints its "ID X Y WIDTH HEIGHT"
//   nopopup [SECONDS]           wait until none is viewable
//   covers TITLE [SECONDS]      wait until the window covers the screen,
//                               its last row too
//   pixel X Y                   the screen's colour there, "RRGGBB"
//   activate ID                 ask the window manager to activate it (as a
//                               task bar does; it restores a minimised one)
//   stack                       the titles of the viewable windows, top first
//   top TITLE [SECONDS]         wait until the topmost titled window has it
//   move X Y | click X Y [B] | down X Y [B] | up X Y [B]
//   drag X1 Y1 X2 Y2            press at 1, move in steps to 2, release
//   key NAME...                 keys by their X names, "+" joins a chord
//                               ("Escape", "F4", "alt+Down", "ctrl+a")
//   press NAME | release NAME   a key held down or let go (a hand holding
//                               Alt while it types a letter)
//   type TEXT [MS]              the text's characters as key strokes, MS
//                               milliseconds apart (15; a hand typing on,
//                               run as a process of its own: 100)
//   bind NAME | unbind NAME     Alt with that key taken by this process, as
//                               a window manager binds it (a passive grab on
//                               the root window), or given back
//   map ID | iconify ID         as a task bar or pager asks
//   shot FILE [TITLE]           the screen (or the window's part of it) as a
//                               PNG; fails on a picture of one colour
//   unpainted TITLE [BLOCK [SECONDS]]
//                               fails when a BLOCK x BLOCK square (16 by
//                               default) anywhere in the window is all black
//                               (a part no one painted), waiting up to
//                               SECONDS for none; prints how many points of
//                               the grid of the block's pitch such squares
//                               hold
//
//   (the layout steps: a part of a window, X Y W H in the window's
//   coordinates, a W or H of 0 or less reaching that far short of the
//   window's right or bottom edge; without them the whole window)
//   checksum TITLE [X Y W H]    a checksum of the part's pixels, in hex
//   same TITLE SUM [X Y W H [SECONDS]]
//                               wait until the part's checksum is SUM (a
//                               caret may blink, a page may still paint)
//   steady TITLE [X Y W H [SECONDS]]
//                               wait until the part reads the same twice
//                               80 ms apart (painted and still); prints its
//                               checksum
//
//   Finding what has no title by its pixels:
//   seek X Y DX DY RRGGBB...    from (X, Y) in steps of (DX, DY) up to the
//                               screen's edge, the first point whose colour
//                               is the first given and whose next points
//                               along the way have the others in order (a
//                               control's two-line edge); prints "X Y"
//   wheel X Y NOTCHES           the mouse onto (X, Y), then the wheel turned:
//                               NOTCHES > 0 towards the user (down, button
//                               5), < 0 away (up, button 4)
//   digest X Y W H              a digest of that part of the screen (16 hex
//                               digits): two equal digests, the same picture
//   still X Y W H [SECONDS [MS]]
//                               wait until that part stays the same for a
//                               fifth of a second (or MS); prints its digest
//   differs X Y W H DIGEST [SECONDS]
//                               wait until that part's digest is another
//   (for the tray icon)
//   docked TITLE [SECONDS]      wait until a viewable window with the title
//                               sits inside another client's window (an icon
//                               docked in a system tray) and has held its
//                               place 150 ms; prints its "ID X Y WIDTH
//                               HEIGHT" (screen)
//   shows TITLE RRGGBB...       fails unless the window's part of the screen
//                               shows each of these colours
//
//   Waits of the menu-bar keys step:
//   pixelis X Y RRGGBB [SECONDS]
//                               wait until the screen's colour there is that
//   pixelnot X Y RRGGBB [SECONDS]
//                               wait until it is another; prints it
//   popupnot X [SECONDS]        wait for a viewable pop-up whose left edge is
//                               not at X (a menu that moved along the bar);
//                               prints its "ID X Y WIDTH HEIGHT"
//   (for lists and boxes)
//   dclick X Y [B]              a double click of button B (the first by
//                               default) there, its four events sent at once
//   pointer                     who holds the pointer now, for a failure's
//                               report: "free", "grabbed" (another client
//                               holds a grab, one waiting for it to let the
//                               events through too) or "frozen"
//   keyboard [SECONDS]          wait until no client holds the keyboard (a
//                               window manager's binding, Alt+Tab, let go:
//                               keys typed before that go to the binding)
//   ink X Y W H [MIN] [SECONDS] wait until at least MIN (default 1) pixels
//                               of the rectangle differ from its commonest
//                               colour (text or marks on a plain face);
//                               prints how many
//   (another program's window, and what the window manager keeps)
//   window TITLE X Y W H        a plain window of this process (another
//                               program's), mapped there and given the
//                               keyboard; prints its ID
//   unwindow ID                 destroys such a window
//   dock EDGE SIZE              a dock of this process (a panel's): a
//                               window SIZE pixels deep along the screen's
//                               EDGE (top, bottom, left or right), of the
//                               dock type, reserving its strip by its
//                               _NET_WM_STRUT_PARTIAL; waits until it is
//                               viewable and, where a window manager
//                               publishes a work area, until that leaves
//                               the strip out; prints its ID (unwindow
//                               takes it away)
//   focused TITLE [SECONDS]     wait until the keyboard focus is in a window
//                               with the title (or inside one)
//   wmstate ID STATE [SECONDS]  wait until the window's WM_STATE is STATE:
//                               Normal, Iconic or Withdrawn (no WM_STATE)
//   urgent ID [SECONDS]         wait until the window asks for attention
//                               (the urgency hint or the window manager's
//                               demands-attention state)
//   (what the window manager knows of a window, and asks of it)
//   hints TITLE                 its WM_NORMAL_HINTS: "MINW MINH MAXW MAXH",
//                               0 for a size it does not give
//   functions TITLE             what its _MOTIF_WM_HINTS let a window manager
//                               do: "all", "resize", "move", "minimize",
//                               "maximize", "close"
//   allowed TITLE               the actions the window manager allows it
//                               (_NET_WM_ALLOWED_ACTIONS, "move resize ...")
//   resize TITLE W H            a new size asked for it (ConfigureRequest),
//                               as a tool or a keyboard resize does: the
//                               window manager decides, or the server
//                               without one
//   place TITLE X Y W H         a new place and size asked for it, as a
//                               tool (wmctrl -e) asks: of the window manager
//                               through _NET_MOVERESIZE_WINDOW, or of the
//                               server without one
//   fullscreen TITLE [off]      full screen asked of the window manager
//                               through _NET_WM_STATE (nothing without
//                               one), or its end
//   maximize TITLE on|off       the desktop's maximise and restore: asked of
//                               the window manager through _NET_WM_STATE,
//                               or written to the property without one
//   maximized TITLE yes|no [SECONDS]
//                               wait until _NET_WM_STATE says so
//   netstate TITLE [NAME...]    the window's _NET_WM_STATE, its states'
//                               names ("fullscreen above ...") without
//                               the prefix, in lower case, in the order the
//                               property holds them; with NAMEs, once it
//                               holds each (and none written "-NAME"),
//                               waiting up to 10 s for that
//   (the clipboard and colour counts)
//   clipboard [SECONDS]         the text the CLIPBOARD selection's owner
//                               gives (as UTF8_STRING), printed as it is
//                               and a line break;
//                               fails when no one owns the selection or no
//                               text comes
//   unclip                      takes the CLIPBOARD selection from its owner,
//                               so that the next `clipboard` waits for a
//                               copy made after this one rather than reading
//                               an older one
//   count X Y W H RRGGBB        how many pixels of that part of the screen
//                               have the colour ("!RRGGBB": do not have it)
//   (the bell, in serve mode: counted from the start of the run)
//   bells [SECONDS [MIN]]       wait until the bell rang at least MIN times
//                               (default 0) since the last `bells`; prints
//                               how often and counts afresh
//
// Exit code 0 when the command held, 1 when it did not (with the reason on
// standard error), 2 for a bad command line or no server.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xinerama.h>
#include <png.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/XProperty.h"

namespace {

// How long a wait not given its time waits: what a window manager or
// another client may still take after the program is idle (see idle). The
// program itself is waited for by idle, which the suite's harness sends
// before every reading; a wait on what the program does on its own later (a
// notice on its next refresh) is given its time.
constexpr double kMargin = 10;

Display* display = nullptr;
// The first event number of the keyboard extension, whose bell notices the
// bell count reads (-1: the server has no such extension).
int xkbEventBase = -1;

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;  // windows come and go while they are looked at
}

struct TFound {
    Window id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::string TitleOf(Window w)
{
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty())
            return title;
    }
    char* name = nullptr;
    if (XFetchName(display, w, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

bool Viewable(Window w, XWindowAttributes& a)
{
    return XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable;
}

std::vector<Window> Children(Window w)
{
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, w, &root, &parent, &list, &count) != 0 && list != nullptr) {
        out.assign(list, list + count);  // bottom first
        XFree(list);
    }
    return out;
}

// The window a window manager announces itself by (_NET_SUPPORTING_WM_CHECK
// naming a window that names itself the same way), 0 without one: a window
// manager that ended may leave the root's property behind.
Window WindowManagerCheck()
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> named = XProperty32(display, DefaultRootWindow(display), check, XA_WINDOW, 1);
    if (named.size() != 1 || named.front() == 0)
        return 0;
    return XProperty32(display, named.front(), check, XA_WINDOW, 1) == named ? named.front() : 0;
}

bool HasWindowManager()
{
    return WindowManagerCheck() != 0;
}

// The windows of the window manager's own client (the one it announces
// itself by made them too): a client's windows share the bits of their ids
// above the server's resource mask. Nothing without a window manager.
struct TWindowManagers {
    Window base = 0;
    Window mask = 0;
    [[nodiscard]] bool Made(Window w) const { return base != 0 && (w & ~mask) == base; }
};
TWindowManagers WindowManagersNow()
{
    const Window mask = reinterpret_cast<_XPrivDisplay>(display)->private4;
    const Window check = WindowManagerCheck();
    return TWindowManagers{check & ~mask, mask};
}

// The titled viewable windows under `w` (itself included), depth first. A
// window manager's frames and parts are no window of a program: an
// override-redirect window that holds windows (i3 names its frames "[i3 con]
// container around ...") and a window of the window manager's own client
// (icewm names its frames "Frame", their insides "Container", their title
// bars' buttons) give no title, the windows inside them do.
void Titled(Window w, const TWindowManagers& wm, std::vector<std::pair<Window, std::string>>& out)
{
    XWindowAttributes a;
    if (!Viewable(w, a) || (a.width <= 1 && a.height <= 1))  // a window manager's own marker windows
        return;
    const std::vector<Window> children = Children(w);
    std::string title = TitleOf(w);
    if (!title.empty() && (a.override_redirect == False || children.empty()) && !wm.Made(w))
        out.emplace_back(w, std::move(title));
    for (Window c : children)
        Titled(c, wm, out);
}

// Titled windows, the topmost first.
std::vector<std::pair<Window, std::string>> Stack()
{
    std::vector<std::pair<Window, std::string>> out;
    const TWindowManagers wm = WindowManagersNow();
    std::vector<Window> tops = Children(DefaultRootWindow(display));
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        Titled(*it, wm, out);
    return out;
}

// A viewable pop-up (an override-redirect window larger than a marker that
// holds no windows: fluxbox makes its frames around the managed windows
// override-redirect too) that lies on the screen at least in part (fluxbox
// maps a window of its own off the screen, at -10,-10, to hold the keys
// while no window has them).
std::optional<TFound> Popup()
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes ra;
    XGetWindowAttributes(display, root, &ra);
    std::vector<Window> tops = Children(root);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        XWindowAttributes a;
        if (!Viewable(*it, a) || a.override_redirect == False || a.width <= 1 || a.height <= 1 ||
            !Children(*it).empty())
            continue;
        if (a.x + a.width <= 0 || a.y + a.height <= 0 || a.x >= ra.width || a.y >= ra.height)
            continue;
        return TFound{*it, a.x, a.y, a.width, a.height};
    }
    return std::nullopt;
}

// A window's place and size on the screen.
TFound OnScreen(Window w, const XWindowAttributes& a)
{
    TFound f;
    f.id = w;
    Window child = 0;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &f.x, &f.y, &child);
    f.width = a.width;
    f.height = a.height;
    return f;
}

std::optional<TFound> Find(const std::string& title)
{
    const bool prefix = !title.empty() && title.back() == '*';
    const std::string wanted = prefix ? title.substr(0, title.size() - 1) : title;
    for (const auto& [w, t] : Stack()) {
        if (prefix ? t.compare(0, wanted.size(), wanted) != 0 : t != wanted)
            continue;
        XWindowAttributes a;
        if (!Viewable(w, a))
            continue;
        return OnScreen(w, a);
    }
    return std::nullopt;
}

// Asks every 25 ms at first, then less often, up to every 200 ms (or as
// given, where what is asked must hold for a time): most waits
// end within a few tries, and a long one (a window the program is slow to
// paint, which the asking grabs from the X server again and again) then costs
// the processor little that the program itself needs.
template <typename Holds>
bool WaitFor(double seconds, Holds holds, int longestPause = 200)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int pause = 25;
    for (;;) {
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        pause = std::min(longestPause, pause + pause / 2);
    }
}

void Print(const TFound& f)
{
    std::printf("%lu %d %d %d %d\n", f.id, f.x, f.y, f.width, f.height);
}

// A window for a message: its id, place, size and class.
std::string Describe(const TFound& f)
{
    char text[96];
    std::snprintf(text, sizeof text, "0x%lx at %d,%d, %dx%d", f.id, f.x, f.y, f.width, f.height);
    std::string out = text;
    XClassHint hint{};
    if (XGetClassHint(display, f.id, &hint) != 0) {
        out += std::string(" (") + (hint.res_name != nullptr ? hint.res_name : "") + ", " +
               (hint.res_class != nullptr ? hint.res_class : "") + ")";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return out;
}

// --- Input ------------------------------------------------------------------

void Settle()
{
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

void MoveTo(int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    Settle();
    // A nested server of two heads keeps XTest's pointer on the first head:
    // the pointer is warped the rest of the way, as a hand moves it there.
    ::Window root = 0;
    ::Window child = 0;
    int at_x = 0;
    int at_y = 0;
    int in_x = 0;
    int in_y = 0;
    unsigned mask = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &at_x, &at_y, &in_x, &in_y, &mask) &&
        (at_x != x || at_y != y)) {
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        Settle();
    }
}

// A press that a window manager's passive grab froze (a click that focuses
// and raises) reaches the program only as the window manager replays it,
// while keys sent meanwhile are not held back: on a slow window manager
// Ctrl+A typed just after a click came before it. Set by a press; the keys
// sent next wait for the window manager first (KeysAfterPress).
bool g_pressUnreplayed = false;

void Button(int button, bool down)
{
    if (down)
        g_pressUnreplayed = true;
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    Settle();
}

KeySym SymOf(const std::string& name)
{
    if (name == "alt")
        return XK_Alt_L;
    if (name == "ctrl")
        return XK_Control_L;
    if (name == "shift")
        return XK_Shift_L;
    return XStringToKeysym(name.c_str());
}

bool Chord(const std::string& spec)
{
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = spec.find('+', start);
        const std::string part = spec.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const KeySym sym = SymOf(part);
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0) {
            std::fprintf(stderr, "mg-xdesk: no key \"%s\"\n", part.c_str());
            return false;
        }
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    for (KeyCode c : codes)
        XTestFakeKeyEvent(display, c, True, CurrentTime);
    XSync(display, False);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    Settle();
    return true;
}

bool Type(const std::string& text, int pause = 15)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (unsigned char ch : text) {
        const KeySym sym = ch == '\n' ? XK_Return : ch == '\t' ? XK_Tab : static_cast<KeySym>(ch);
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0)
            return false;
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display, code, 1, &perCode);
        const bool shifted = map != nullptr && perCode > 1 && map[0] != sym && map[1] == sym;
        if (map != nullptr)
            XFree(map);
        if (shifted)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    Settle();
    return true;
}

// --- Pictures ---------------------------------------------------------------

struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, top row first
};

bool Grab(int x, int y, int width, int height, TPicture& out)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes ra;
    XGetWindowAttributes(display, root, &ra);
    // Only the part on the screen can be read.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(ra.width, x + width);
    const int bottom = std::min(ra.height, y + height);
    if (right <= left || bottom <= top)
        return false;
    XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    out.width = right - left;
    out.height = bottom - top;
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // The usual 24-bit screen's rows are read as they are; any other through
    // XGetPixel, a call a pixel (a quarter of a second for a large window).
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int row = 0; row < out.height; ++row) {
        std::uint32_t* line = out.rgb.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
        if (direct) {
            std::memcpy(line, image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line,
                        static_cast<std::size_t>(out.width) * 4);
            for (int col = 0; col < out.width; ++col)
                line[col] &= 0xFFFFFFu;
        } else {
            for (int col = 0; col < out.width; ++col)
                line[col] = static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return true;
}

bool SavePng(const TPicture& picture, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // One filter for every row (the row above subtracted) and a quick
    // compression: the same pixels in a file some twice as large, written
    // in a quarter of the time libpng's defaults take (which try five
    // filters on every row), which were half of this program's processor
    // time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                                static_cast<std::size_t>(x)];
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// --- The clipboard ------------------------------------------------------------

// What the CLIPBOARD selection's owner gives as UTF8_STRING (or STRING) to
// a window of ours; nothing when no one owns it or no text comes in time.
std::optional<std::string> ClipboardText(double seconds)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "MG_XDESK_CLIPBOARD", False);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // The program takes the selection when it has handled the key that
    // copies, which may be a moment after the key was sent: ask until an
    // owner answers with text.
    std::optional<std::string> text;
    bool asked = false;
    WaitFor(seconds, [&] {
        if (!asked) {
            if (XGetSelectionOwner(display, clipboard) == None)
                return false;
            XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
            XFlush(display);
            asked = true;
        }
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event) == False)
            return false;
        asked = false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (event.xselection.property != None &&
            XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            if (format == 8 && (type == utf8 || type == XA_STRING))
                text.emplace(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return text.has_value();
    });
    XDestroyWindow(display, window);
    return text;
}

int Fail(const char* format, const std::string& what)
{
    std::fprintf(stderr, "mg-xdesk: ");
    std::fprintf(stderr, format, what.c_str());
    std::fprintf(stderr, "\n");
    return 1;
}

double Seconds(int argc, char** argv, int index, double fallback)
{
    return argc > index ? std::atof(argv[index]) : fallback;
}

// --- The wheel and picture digests --------------------------------------------

// FNV-1a over the part's pixels (a pixel a step); nothing when the part is not on the screen.
std::optional<std::uint64_t> Digest(int x, int y, int w, int h)
{
    TPicture picture;
    if (!Grab(x, y, w, h, picture))
        return std::nullopt;
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::uint32_t p : picture.rgb) {
        hash ^= p;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The commands wheel, digest and differs; -1 for any other command line.
int RunWheelAndDigest(const std::string& command, int argc, char** argv)
{
    auto num = [&](int i) { return argc > i ? std::atoi(argv[i]) : 0; };
    if (command == "wheel" && argc >= 5) {
        MoveTo(num(2), num(3));
        const int notches = num(4);
        for (int i = 0; i < std::abs(notches); ++i) {
            Button(notches > 0 ? 5 : 4, true);
            Button(notches > 0 ? 5 : 4, false);
        }
        return 0;
    }
    if (command == "digest" && argc >= 6) {
        const auto digest = Digest(num(2), num(3), num(4), num(5));
        if (!digest)
            return Fail("%s", "that part is not on the screen");
        std::printf("%016llX\n", static_cast<unsigned long long>(*digest));
        return 0;
    }
    if (command == "still" && argc >= 6) {
        // The program paints after it handles input, so a part just shown
        // or just focused may change for a moment yet: it counts as done
        // when it stays the same for a fifth of a second (or as long as
        // asked, where the program works on a timer of its own).
        const auto hold = std::chrono::milliseconds(argc > 7 ? std::atoi(argv[7]) : 200);
        std::optional<std::uint64_t> last;
        auto since = std::chrono::steady_clock::now();
        const bool held = WaitFor(
            Seconds(argc, argv, 6, kMargin),
            [&] {
                const auto digest = Digest(num(2), num(3), num(4), num(5));
                const auto now = std::chrono::steady_clock::now();
                if (!digest || digest != last) {
                    last = digest;
                    since = now;
                    return false;
                }
                return now - since >= hold;
            },
            50);
        if (!held)
            return Fail("%s", "that part keeps changing");
        std::printf("%016llX\n", static_cast<unsigned long long>(*last));
        return 0;
    }
    if (command == "differs" && argc >= 7) {
        const unsigned long long before = std::strtoull(argv[6], nullptr, 16);
        const bool held = WaitFor(Seconds(argc, argv, 7, kMargin), [&] {
            const auto digest = Digest(num(2), num(3), num(4), num(5));
            return digest && *digest != before;
        });
        return held ? 0 : Fail("the picture there stays %s", std::string(argv[6]));
    }
    return -1;
}

// --- The tray icon's commands --------------------------------------------------

// The parent of a window (0 when it cannot tell).
Window ParentOf(Window w)
{
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, w, &root, &parent, &list, &count) == 0)
        return 0;
    if (list != nullptr)
        XFree(list);
    return parent;
}

// A viewable window with the title that is an embedded client (it carries
// _XEMBED_INFO) and sits inside another window than the root: an icon a
// system tray docked.
std::optional<TFound> Docked(const std::string& title)
{
    for (const auto& [w, t] : Stack()) {
        if (t != title)
            continue;
        static const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, info, 0, 2, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
                Success ||
            data == nullptr)
            continue;
        XFree(data);
        const Window parent = ParentOf(w);
        if (parent == 0 || parent == DefaultRootWindow(display))
            continue;
        XWindowAttributes a;
        if (!Viewable(w, a))
            continue;
        return OnScreen(w, a);
    }
    return std::nullopt;
}

std::optional<int> RunTrayCommand(int argc, char** argv)
{
    const std::string command = argv[1];
    if (command == "docked" && argc >= 3) {
        // Its place once it has held a moment: a tray lays its icons out
        // again after one docks, and a loaded machine's tray takes its time.
        std::optional<TFound> found;
        std::optional<TFound> first;
        auto since = std::chrono::steady_clock::now();
        const bool held = WaitFor(Seconds(argc, argv, 3, kMargin), [&] {
            found = Docked(argv[2]);
            const auto now = std::chrono::steady_clock::now();
            if (!found || !first || found->x != first->x || found->y != first->y || found->width != first->width ||
                found->height != first->height) {
                first = found;
                since = now;
                return false;
            }
            return now - since >= std::chrono::milliseconds(150);
        });
        if (!held && !found)
            return Fail("no docked window \"%s\"", argv[2]);
        Print(*found);
        return 0;
    }
    if (command == "shows" && argc >= 4) {
        const auto f = Find(argv[2]);
        TPicture picture;
        if (!f || !Grab(f->x, f->y, f->width, f->height, picture))
            return Fail("no window \"%s\" on the screen", argv[2]);
        for (int i = 3; i < argc; ++i) {
            const auto wanted = static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 16));
            if (std::find(picture.rgb.begin(), picture.rgb.end(), wanted) == picture.rgb.end())
                return Fail("the window shows no %s", argv[i]);
        }
        return 0;
    }
    return std::nullopt;
}

// --- Another program, and the window manager's states ------------------

// The title of the window with the keyboard focus, or of the nearest titled
// window above it; the window manager's own windows give none (Titled).
std::string FocusTitle()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const TWindowManagers wm = WindowManagersNow();
    // With the focus on PointerRoot the keys go to the window under the
    // pointer: the titled window nearest to it is the one they reach.
    if (focus == PointerRoot) {
        std::string title;
        Window root = 0;
        Window child = 0;
        int rx = 0;
        int ry = 0;
        int wx = 0;
        int wy = 0;
        unsigned mask = 0;
        Window at = DefaultRootWindow(display);
        for (int depth = 0;
             depth < 8 && XQueryPointer(display, at, &root, &child, &rx, &ry, &wx, &wy, &mask) && child != 0; ++depth) {
            at = child;
            if (std::string named = TitleOf(at); !named.empty() && !wm.Made(at))
                title = named;
        }
        return title;
    }
    for (Window w = focus; w != 0 && w != PointerRoot && w != DefaultRootWindow(display); w = ParentOf(w)) {
        std::string title = TitleOf(w);
        if (!title.empty() && !wm.Made(w))
            return title;
    }
    return std::string();
}

// WM_STATE's state: 1 Normal, 3 Iconic, 0 Withdrawn (as without it).
// The atoms of a property holding a list of them.
std::vector<Atom> AtomList(Window w, const char* property)
{
    return XProperty32(display, w, XInternAtom(display, property, False), XA_ATOM, 64);
}

// The names of the atoms the window's property lists, each without the
// prefix and in lower case, in the property's order and a space apart.
std::string AtomNames(Window w, const char* property, const std::string& prefix)
{
    std::string out;
    for (Atom a : AtomList(w, property)) {
        char* got = XGetAtomName(display, a);
        if (got == nullptr)
            continue;
        std::string name = got;
        XFree(got);
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

long WmState(Window w)
{
    static const Atom state = XInternAtom(display, "WM_STATE", False);
    const std::vector<unsigned long> items = XProperty32(display, w, state, state, 2);
    return items.empty() ? 0 : static_cast<long>(items.front());
}

bool AsksForAttention(Window w)
{
    if (XWMHints* hints = XGetWMHints(display, w)) {
        const bool urgent = (hints->flags & XUrgencyHint) != 0;
        XFree(hints);
        if (urgent)
            return true;
    }
    static const Atom attention = XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
    const std::vector<Atom> state = AtomList(w, "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), attention) != state.end();
}

std::optional<int> RunFocusCommand(int argc, char** argv)
{
    const std::string command = argv[1];
    auto num = [&](int i) { return argc > i ? std::atoi(argv[i]) : 0; };
    if (command == "window" && argc >= 7) {
        const Window root = DefaultRootWindow(display);
        const Window w = XCreateSimpleWindow(display, root, num(3), num(4), static_cast<unsigned>(num(5)),
                                             static_cast<unsigned>(num(6)), 0, 0, 0x808080);
        XStoreName(display, w, argv[2]);
        XSizeHints size{};
        size.flags = USPosition | PPosition;
        size.x = num(3);
        size.y = num(4);
        XSetWMNormalHints(display, w, &size);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(display, w, &hints);
        XMapRaised(display, w);
        XWindowAttributes a;
        if (!WaitFor(10, [&] {
                XSync(display, False);
                return Viewable(w, a);
            }))
            return Fail("the window \"%s\" is not shown", argv[2]);
        // As the user would click it: the window manager, or the server
        // where there is none, gives it the keyboard.
        const bool held = WaitFor(10, [&] {
            if (FocusTitle() == argv[2])
                return true;
            if (HasWindowManager()) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = w;
                e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
                e.xclient.format = 32;
                e.xclient.data.l[0] = 2;
                XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            } else {
                XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
            }
            Settle();
            return FocusTitle() == argv[2];
        });
        if (!held)
            return Fail("the window \"%s\" does not get the keyboard", argv[2]);
        std::printf("%lu\n", w);
        return 0;
    }
    if (command == "dock" && argc >= 4) {
        const std::string edge = argv[2];
        const int size = num(3);
        const int width = DisplayWidth(display, DefaultScreen(display));
        const int height = DisplayHeight(display, DefaultScreen(display));
        // The strut: left, right, top, bottom, then each edge's span.
        long strut[12] = {};
        int x = 0;
        int y = 0;
        int w = width;
        int h = height;
        if (edge == "top") {
            h = size;
            strut[2] = size;
            strut[9] = width - 1;
        } else if (edge == "bottom") {
            y = height - size;
            h = size;
            strut[3] = size;
            strut[11] = width - 1;
        } else if (edge == "left") {
            w = size;
            strut[0] = size;
            strut[5] = height - 1;
        } else if (edge == "right") {
            x = width - size;
            w = size;
            strut[1] = size;
            strut[7] = height - 1;
        } else {
            return Fail("no edge \"%s\" (top, bottom, left or right)", edge);
        }
        if (size <= 0)
            return Fail("a dock %s pixels deep", std::string(argv[3]));
        const Window root = DefaultRootWindow(display);
        const Window dock = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                                0, 0, 0x404040);
        XStoreName(display, dock, "Dock");
        XSizeHints hints{};
        hints.flags = USPosition | USSize | PMinSize | PMaxSize;
        hints.x = x;
        hints.y = y;
        hints.min_width = hints.max_width = w;
        hints.min_height = hints.max_height = h;
        XSetWMNormalHints(display, dock, &hints);
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 4);
        XMapRaised(display, dock);
        XWindowAttributes a;
        if (!WaitFor(kMargin, [&] {
                XSync(display, False);
                return Viewable(dock, a);
            }))
            return Fail("the dock along the %s is not shown", edge);
        // The window manager's work area, where it publishes one, leaves the
        // strip out: a window placed from now on knows of the dock.
        const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
        const auto leftOut = [&] {
            const std::vector<unsigned long> area = XProperty32(display, root, workArea, XA_CARDINAL, 4);
            if (!HasWindowManager() || area.size() < 4)
                return true;
            const long left = static_cast<long>(area[0]);
            const long top = static_cast<long>(area[1]);
            const long right = left + static_cast<long>(area[2]);
            const long bottom = top + static_cast<long>(area[3]);
            return left >= strut[0] && top >= strut[2] && right <= width - strut[1] && bottom <= height - strut[3];
        };
        if (!WaitFor(kMargin, [&] {
                Settle();
                return leftOut();
            }))
            return Fail("the window manager's work area keeps the %s dock's strip", edge);
        std::printf("%lu\n", dock);
        return 0;
    }
    if (command == "unwindow" && argc >= 3) {
        XDestroyWindow(display, std::strtoul(argv[2], nullptr, 0));
        Settle();
        return 0;
    }
    if (command == "focused" && argc >= 3) {
        const std::string wanted = argv[2];
        const bool prefix = !wanted.empty() && wanted.back() == '*';
        const auto matches = [&](const std::string& title) {
            return prefix ? title.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0 : title == wanted;
        };
        std::string now;
        if (!WaitFor(Seconds(argc, argv, 3, kMargin), [&] { return matches(now = FocusTitle()); }))
            return Fail("the keyboard is in \"%s\"", now + "\", not in \"" + argv[2]);
        return 0;
    }
    if (command == "wmstate" && argc >= 4) {
        const Window w = std::strtoul(argv[2], nullptr, 0);
        const std::string wanted = argv[3];
        const long code = wanted == "Normal" ? 1 : wanted == "Iconic" ? 3 : wanted == "Withdrawn" ? 0 : -1;
        if (code < 0)
            return Fail("no state \"%s\"", wanted);
        long now = 0;
        if (!WaitFor(Seconds(argc, argv, 4, kMargin), [&] { return (now = WmState(w)) == code; }))
            return Fail("WM_STATE is %s", std::to_string(now) + ", not " + wanted);
        return 0;
    }
    if (command == "urgent" && argc >= 3) {
        const Window w = std::strtoul(argv[2], nullptr, 0);
        if (!WaitFor(Seconds(argc, argv, 3, kMargin), [&] { return AsksForAttention(w); }))
            return Fail("the window %s does not ask for attention", argv[2]);
        return 0;
    }
    return std::nullopt;
}

// --- What the window manager knows of a window -------------------------------

bool IsMaximized(Window w)
{
    const std::vector<Atom> state = AtomList(w, "_NET_WM_STATE");
    const auto has = [&](const char* name) {
        return std::find(state.begin(), state.end(), XInternAtom(display, name, False)) != state.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

std::optional<int> RunWindowManagerCommand(int argc, char** argv)
{
    const std::string command = argv[1];
    const bool known = command == "hints" || command == "functions" || command == "allowed" || command == "resize" ||
                       command == "place" || command == "fullscreen" || command == "maximize" ||
                       command == "maximized" || command == "netstate";
    if (!known || argc < 3)
        return std::nullopt;
    std::optional<TFound> found;
    if (!WaitFor(kMargin, [&] { return (found = Find(argv[2])).has_value(); }))
        return Fail("no window \"%s\"", argv[2]);
    const Window w = found->id;
    if (command == "hints") {
        XSizeHints hints{};
        long supplied = 0;
        XGetWMNormalHints(display, w, &hints, &supplied);
        const bool least = (hints.flags & PMinSize) != 0;
        const bool largest = (hints.flags & PMaxSize) != 0;
        std::printf("%d %d %d %d\n", least ? hints.min_width : 0, least ? hints.min_height : 0,
                    largest ? hints.max_width : 0, largest ? hints.max_height : 0);
        return 0;
    }
    if (command == "functions") {
        const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
        const std::vector<unsigned long> hints = XProperty32(display, w, motif, motif, 5);
        // All, where the window says nothing of its functions.
        const unsigned long functions = hints.size() >= 2 && (hints[0] & 1) != 0 ? hints[1] : 1;
        const std::pair<unsigned long, const char*> names[] = {{1, "all"},      {2, "resize"},    {4, "move"},
                                                               {8, "minimize"}, {16, "maximize"}, {32, "close"}};
        std::string out;
        for (const auto& [bit, name] : names)
            if ((functions & bit) != 0)
                out += (out.empty() ? "" : " ") + std::string(name);
        std::printf("%s\n", out.c_str());
        return 0;
    }
    if (command == "allowed") {
        std::printf("%s\n", AtomNames(w, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_").c_str());
        return 0;
    }
    if (command == "netstate") {
        std::string out;
        const auto holds = [&] {
            out = AtomNames(w, "_NET_WM_STATE", "_NET_WM_STATE_");
            const std::string words = " " + out + " ";
            for (int i = 3; i < argc; ++i) {
                const std::string name = argv[i];
                const bool absent = !name.empty() && name[0] == '-';
                if ((words.find(" " + name.substr(absent ? 1 : 0) + " ") == std::string::npos) != absent)
                    return false;
            }
            return true;
        };
        const bool held = WaitFor(argc > 3 ? kMargin : 0, holds);
        std::printf("%s\n", out.c_str());
        return held ? 0 : Fail("_NET_WM_STATE is \"%s\", not as asked", out);
    }
    if (command == "resize" && argc >= 5) {
        XResizeWindow(display, w, static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])));
        Settle();
        return 0;
    }
    if (command == "place" && argc >= 7) {
        const int x = std::atoi(argv[3]);
        const int y = std::atoi(argv[4]);
        const int width = std::atoi(argv[5]);
        const int height = std::atoi(argv[6]);
        if (HasWindowManager()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
            e.xclient.format = 32;
            // Static gravity (the client's own place), x, y, width and height
            // given, from a pager or tool (source 2).
            e.xclient.data.l[0] = 10 | (0xF << 8) | (2 << 12);
            e.xclient.data.l[1] = x;
            e.xclient.data.l[2] = y;
            e.xclient.data.l[3] = width;
            e.xclient.data.l[4] = height;
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &e);
        } else {
            XMoveResizeWindow(display, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
        Settle();
        return 0;
    }
    if (command == "fullscreen") {
        if (HasWindowManager()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = argc >= 4 && std::string(argv[3]) == "off" ? 0 : 1;
            e.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
            e.xclient.data.l[3] = 2;
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &e);
        }
        Settle();
        return 0;
    }
    if (command == "maximize" && argc >= 4) {
        const bool on = std::string(argv[3]) == "on";
        const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
        const Atom vert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        if (HasWindowManager()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = state;
            e.xclient.format = 32;
            e.xclient.data.l[0] = on ? 1 : 0;
            e.xclient.data.l[1] = static_cast<long>(vert);
            e.xclient.data.l[2] = static_cast<long>(horz);
            e.xclient.data.l[3] = 2;  // as a pager or the desktop asks
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &e);
        } else {
            std::vector<Atom> atoms = AtomList(w, "_NET_WM_STATE");
            std::erase_if(atoms, [&](Atom a) { return a == vert || a == horz; });
            if (on) {
                atoms.push_back(vert);
                atoms.push_back(horz);
            }
            XChangeProperty(display, w, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        }
        Settle();
        return 0;
    }
    if (command == "maximized" && argc >= 4) {
        const bool wanted = std::string(argv[3]) == "yes";
        if (!WaitFor(Seconds(argc, argv, 4, kMargin), [&] { return IsMaximized(w) == wanted; }))
            return Fail("_NET_WM_STATE %s", std::string(wanted ? "is not maximised" : "stays maximised"));
        return 0;
    }
    return std::nullopt;
}

// --- The layout steps' parts of windows ----------------------------------

struct TPart {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A part of the window `f` (see the layout steps' commands at the top) read
// from the arguments from `index` on, clipped to the window.
TPart PartOf(const TFound& f, int argc, char** argv, int index)
{
    TPart part{0, 0, f.width, f.height};
    if (argc < index + 4)
        return part;
    const int x = std::atoi(argv[index]);
    const int y = std::atoi(argv[index + 1]);
    const int w = std::atoi(argv[index + 2]);
    const int h = std::atoi(argv[index + 3]);
    part.left = std::clamp(x, 0, f.width);
    part.top = std::clamp(y, 0, f.height);
    part.right = std::clamp(w > 0 ? x + w : f.width + w, part.left, f.width);
    part.bottom = std::clamp(h > 0 ? y + h : f.height + h, part.top, f.height);
    return part;
}

// The digest of a part of the window called `title` (see the layout steps'
// commands at the top), read from the arguments from `index` on.
std::optional<std::uint64_t> WindowDigest(const std::string& title, int argc, char** argv, int index)
{
    const auto f = Find(title);
    if (!f)
        return std::nullopt;
    const TPart part = PartOf(*f, argc, argv, index);
    return Digest(f->x + part.left, f->y + part.top, part.right - part.left, part.bottom - part.top);
}

// --- Idleness ---------------------------------------------------------------

// Waits for an event that `match` takes from the queue (into `event`),
// reading the server as it comes; false when none came by `end`. Other
// events stay queued.
template <typename Match>
bool AwaitEvent(std::chrono::steady_clock::time_point end, Match match, XEvent& event)
{
    for (;;) {
        if (XCheckIfEvent(
                display, &event,
                [](::Display*, XEvent* e, XPointer m) { return (*reinterpret_cast<Match*>(m))(*e) ? True : False; },
                reinterpret_cast<XPointer>(&match)) != False)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        (void)poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)) + 1);
    }
}

// Waits until the window manager has handled every event it had when this
// was called: a press on a window of the program that a passive grab of
// its own froze (a click that focuses and raises), replayed to the program
// as it handles it, comes before the program's idle query that way. A
// window of this process that no one manages is given another size: the
// window manager carries the request out in turn, after what it got before
// (the server at once without one). False when it did not by `end`.
bool WindowManagerSync(std::chrono::steady_clock::time_point end)
{
    static Window sync = 0;
    static unsigned width = 1;
    if (sync == 0) {
        sync = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display, sync, StructureNotifyMask);
    }
    width = width == 1 ? 2 : 1;
    XResizeWindow(display, sync, width, 1);
    XFlush(display);
    const unsigned wanted = width;
    XEvent event;
    return AwaitEvent(
        end,
        [&](const XEvent& e) {
            return e.type == ConfigureNotify && e.xconfigure.window == sync &&
                   static_cast<unsigned>(e.xconfigure.width) == wanted;
        },
        event);
}

// Keys sent after a press come after it, as a hand's do: the window manager
// has replayed the press first. A window manager held still does not
// answer: the keys go after a while all the same.
void KeysAfterPress()
{
    if (!g_pressUnreplayed)
        return;
    g_pressUnreplayed = false;
    if (HasWindowManager())
        (void)WindowManagerSync(std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

// Whether this process sent the server anything (input, a request to a
// window manager) since the last idle handshake.
bool g_sent = true;

// The idle handshake with a program run with MG_IDLE_REPORT (see the idle
// reports in platform/win/X11IdleReport.h): each round syncs with the window
// manager (the first only when something was sent since the last
// handshake: the window manager holds nothing of ours otherwise), then
// writes a new number to the root's MG_IDLE_QUERY and waits for the
// program's MG_IDLE_ANSWER to carry it; an answer that counts no event taken
// since the program's last one ends it (nothing the input or a window
// manager's answer to the program started is left). `withWm`: false while
// the window manager is held still.
int Idle(double seconds, bool withWm)
{
    const Window root = DefaultRootWindow(display);
    const Atom query = XInternAtom(display, "MG_IDLE_QUERY", False);
    const Atom answer = XInternAtom(display, "MG_IDLE_ANSWER", False);
    static bool watching = false;
    if (!watching) {
        XWindowAttributes a;
        XGetWindowAttributes(display, root, &a);
        XSelectInput(display, root, a.your_event_mask | PropertyChangeMask);
        watching = true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    const auto read = [&](Atom property) {
        const std::vector<unsigned long> items = XProperty32(display, root, property, XA_CARDINAL, 2);
        return items;
    };
    // The root's changes that came before this handshake are not its own.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, root, PropertyNotify, &stale) != False) {
    }
    const bool sent = std::exchange(g_sent, false);
    for (int round = 1;; ++round) {
        if (withWm && (sent || round > 1) && !WindowManagerSync(end))
            return Fail("the window manager did not answer within %s s", std::to_string(static_cast<int>(seconds)));
        const std::vector<unsigned long> asked = read(query);
        const std::vector<unsigned long> answered = read(answer);
        const unsigned long n = std::max(asked.empty() ? 0 : asked[0], answered.empty() ? 0 : answered[0]) + 1;
        const long item = static_cast<long>(n);
        XChangeProperty(display, root, query, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&item), 1);
        XFlush(display);
        // The root's changes are taken as they come; the answer's are read.
        std::vector<unsigned long> got;
        XEvent event;
        while (AwaitEvent(
            end, [&](const XEvent& e) { return e.type == PropertyNotify && e.xproperty.window == root; }, event)) {
            if (event.xproperty.atom == answer && (got = read(answer)).size() == 2 && got[0] >= n)
                break;
        }
        if (got.size() != 2 || got[0] < n)
            return Fail("the program was not idle within %s", std::to_string(static_cast<int>(seconds)) + " s (round " +
                                                                  std::to_string(round) + ", query " +
                                                                  std::to_string(n) + " unanswered)");
        if (got[1] == 0)
            return 0;
    }
}

// The commands that only read the server or wait on it; every other one
// sends something. Those that read what the program made of the input sent
// before them (its windows, the screen, what the window manager keeps of
// them) are looked at once the program is idle: the desktop suite waits for
// that before each (it asks which they are: `reading`). The others wait on
// the server or a window manager alone.
struct TReading {
    const char* name;
    bool ofTheProgram;
};
constexpr TReading kReading[] = {
    {"idle", false},    {"wm", false},       {"nowm", false},    {"wmcheck", false},  {"newwm", false},
    {"wmagain", false}, {"heads", false},    {"reading", false}, {"find", true},      {"gone", true},
    {"until", true},    {"popup", true},     {"nopopup", true},  {"covers", true},    {"pixel", true},
    {"stack", true},    {"top", true},       {"shot", true},     {"unpainted", true}, {"checksum", true},
    {"same", true},     {"steady", true},    {"seek", true},     {"digest", true},    {"still", true},
    {"differs", true},  {"docked", true},    {"shows", true},    {"pixelis", true},   {"pixelnot", true},
    {"popupnot", true}, {"ink", true},       {"focused", true},  {"wmstate", true},   {"urgent", true},
    {"hints", true},    {"functions", true}, {"allowed", true},  {"maximized", true}, {"clipboard", true},
    {"count", true},    {"bells", true},     {"netstate", true}, {"keyboard", false}};

bool OnlyReads(const std::string& command)
{
    return std::any_of(std::begin(kReading), std::end(kReading), [&](const TReading& r) { return command == r.name; });
}

int Run(int argc, char** argv)
{
    if (!OnlyReads(argv[1]))
        g_sent = true;
    if (const std::optional<int> focus = RunFocusCommand(argc, argv))
        return *focus;
    if (const std::optional<int> tray = RunTrayCommand(argc, argv))
        return *tray;
    if (const std::optional<int> wm = RunWindowManagerCommand(argc, argv))
        return *wm;
    const std::string command = argv[1];
    auto arg = [&](int i) { return std::string(argc > i ? argv[i] : ""); };
    auto num = [&](int i) { return argc > i ? std::atoi(argv[i]) : 0; };
    if (command == "idle")
        return Idle(Seconds(argc, argv, 2, 300), !(argc >= 4 && std::string(argv[3]) == "nowm"));
    if (command == "reading") {
        for (const TReading& r : kReading)
            std::printf("%s %s\n", r.name, r.ofTheProgram ? "program" : "server");
        return 0;
    }
    if (command == "find" && argc >= 3) {
        std::optional<TFound> found;
        if (!WaitFor(Seconds(argc, argv, 3, kMargin), [&] { return (found = Find(arg(2))).has_value(); }))
            return Fail("no window \"%s\"", arg(2));
        Print(*found);
        return 0;
    }
    if (command == "gone" && argc >= 3) {
        if (!WaitFor(Seconds(argc, argv, 3, kMargin), [&] { return !Find(arg(2)).has_value(); }))
            return Fail("the window \"%s\" is still there", arg(2));
        return 0;
    }
    if (command == "until" && argc >= 7) {
        std::optional<TFound> f;
        const bool held = WaitFor(Seconds(argc, argv, 7, kMargin), [&] {
            f = Find(arg(2));
            return f && f->x == num(3) && f->y == num(4) && f->width == num(5) && f->height == num(6);
        });
        if (!held) {
            if (f)
                std::fprintf(stderr, "mg-xdesk: \"%s\" is at %d %d %d %d\n", arg(2).c_str(), f->x, f->y, f->width,
                             f->height);
            return Fail("the window \"%s\" did not take that geometry", arg(2));
        }
        return 0;
    }
    if (command == "heads") {
        int count = 0;
        XineramaScreenInfo* heads = XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
        for (int i = 0; i < count; ++i)
            std::printf("%d %d %d %d\n", heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height);
        if (heads != nullptr)
            XFree(heads);
        return 0;
    }
    if (command == "wm") {
        if (!WaitFor(Seconds(argc, argv, 2, 20), [] { return HasWindowManager(); }))
            return Fail("%s", "no window manager announced itself");
        return 0;
    }
    if (command == "nowm") {
        if (!WaitFor(Seconds(argc, argv, 2, 20), [] { return !HasWindowManager(); }))
            return Fail("%s", "a window manager still announces itself");
        return 0;
    }
    if (command == "wmcheck") {
        // Its destruction from now on, not an older one of a window that
        // had its id (wmagain).
        const Window check = WindowManagerCheck();
        if (check != 0) {
            XSync(display, False);
            XEvent gone;
            while (XCheckTypedWindowEvent(display, check, DestroyNotify, &gone) != False) {
            }
            XSelectInput(display, check, StructureNotifyMask);
            XSync(display, False);
        }
        std::printf("%lu\n", check);
        return 0;
    }
    if (command == "wmagain" && argc >= 3) {
        const Window old = std::strtoul(argv[2], nullptr, 0);
        const double seconds = Seconds(argc, argv, 3, 20);
        const auto end =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
        XEvent gone;
        if (old == 0 ||
            !AwaitEvent(
                end, [&](const XEvent& e) { return e.type == DestroyNotify && e.xdestroywindow.window == old; }, gone))
            return Fail("the window manager's window %s was not destroyed", argv[2]);
        const auto left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (!WaitFor(std::max(0.0, left), [] { return HasWindowManager(); }))
            return Fail("%s", "no window manager announced itself again");
        return 0;
    }
    if (command == "newwm" && argc >= 3) {
        const Window old = std::strtoul(argv[2], nullptr, 0);
        if (!WaitFor(Seconds(argc, argv, 3, 20), [&] {
                const Window now = WindowManagerCheck();
                return now != 0 && now != old;
            }))
            return Fail("%s", "no other window manager announced itself");
        return 0;
    }
    if (command == "raise" && argc >= 3) {
        // As another client (or a window manager that goes) restacks a
        // window: the window, or the frame a window manager put it in.
        const auto f = Find(arg(2));
        if (!f)
            return Fail("no window \"%s\"", arg(2));
        Window w = f->id;
        for (Window p = ParentOf(w); p != 0 && p != DefaultRootWindow(display); p = ParentOf(p))
            w = p;
        XRaiseWindow(display, w);
        Settle();
        return 0;
    }
    if (command == "popup") {
        std::optional<TFound> found;
        if (!WaitFor(Seconds(argc, argv, 2, kMargin), [&] { return (found = Popup()).has_value(); }))
            return Fail("%s", "no pop-up window showed");
        Print(*found);
        return 0;
    }
    if (command == "nopopup") {
        std::optional<TFound> found;
        if (!WaitFor(Seconds(argc, argv, 2, kMargin), [&] { return !(found = Popup()).has_value(); }))
            return Fail("a pop-up window stays: %s", Describe(*found));
        return 0;
    }
    if (command == "covers" && argc >= 3) {
        const Window root = DefaultRootWindow(display);
        XWindowAttributes ra;
        XGetWindowAttributes(display, root, &ra);
        const bool held = WaitFor(Seconds(argc, argv, 3, kMargin), [&] {
            const auto f = Find(arg(2));
            return f && f->x <= 0 && f->y <= 0 && f->x + f->width >= ra.width && f->y + f->height >= ra.height;
        });
        return held ? 0 : Fail("the window \"%s\" does not cover the screen", arg(2));
    }
    if (command == "pixel" && argc >= 4) {
        TPicture picture;
        if (!Grab(num(2), num(3), 1, 1, picture))
            return Fail("%s", "no such pixel");
        std::printf("%06X\n", picture.rgb.front());
        return 0;
    }
    if (command == "activate" && argc >= 3) {
        // As a task bar asks a window manager to bring a window back.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = std::strtoul(argv[2], nullptr, 0);
        e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        Settle();
        return 0;
    }
    if (command == "stack") {
        for (const auto& [w, t] : Stack())
            std::printf("%s\n", t.c_str());
        return 0;
    }
    if (command == "top" && argc >= 3) {
        std::string top;
        const bool held = WaitFor(Seconds(argc, argv, 3, kMargin), [&] {
            const auto s = Stack();
            top = s.empty() ? std::string() : s.front().second;
            const std::string& want = arg(2);
            return !want.empty() && want.back() == '*' ? top.compare(0, want.size() - 1, want, 0, want.size() - 1) == 0
                                                       : top == want;
        });
        if (!held)
            return Fail("the topmost window is \"%s\"", top + "\", not \"" + arg(2));
        return 0;
    }
    if ((command == "move" || command == "click" || command == "down" || command == "up") && argc >= 4) {
        MoveTo(num(2), num(3));
        const int button = argc >= 5 ? num(4) : 1;
        if (command == "click" || command == "down")
            Button(button, true);
        if (command == "click" || command == "up")
            Button(button, false);
        return 0;
    }
    if (command == "drag" && argc >= 6) {
        MoveTo(num(2), num(3));
        Button(1, true);
        const int steps = 5;
        for (int i = 1; i <= steps; ++i)
            MoveTo(num(2) + (num(4) - num(2)) * i / steps, num(3) + (num(5) - num(3)) * i / steps);
        Button(1, false);
        return 0;
    }
    if ((command == "press" || command == "release") && argc >= 3) {
        const KeySym sym = SymOf(arg(2));
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0)
            return Fail("no key \"%s\"", arg(2));
        KeysAfterPress();
        XTestFakeKeyEvent(display, code, command == "press" ? True : False, CurrentTime);
        Settle();
        return 0;
    }
    if ((command == "bind" || command == "unbind") && argc >= 3) {
        const KeySym sym = SymOf(arg(2));
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0)
            return Fail("no key \"%s\"", arg(2));
        if (command == "bind")
            XGrabKey(display, code, Mod1Mask, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display, code, Mod1Mask, DefaultRootWindow(display));
        XSync(display, False);
        return 0;
    }
    if (command == "key" && argc >= 3) {
        KeysAfterPress();
        for (int i = 2; i < argc; ++i)
            if (!Chord(argv[i]))
                return 1;
        return 0;
    }
    if (command == "type" && argc >= 3) {
        KeysAfterPress();
        const int pause = argc >= 4 ? std::atoi(argv[3]) : 15;
        return Type(arg(2), pause) ? 0 : Fail("cannot type \"%s\"", arg(2));
    }
    if ((command == "map" || command == "iconify") && argc >= 3) {
        const Window w = std::strtoul(argv[2], nullptr, 0);
        if (command == "map")
            XMapRaised(display, w);
        else
            XIconifyWindow(display, w, DefaultScreen(display));
        Settle();
        return 0;
    }
    if (command == "shot" && argc >= 3) {
        const Window root = DefaultRootWindow(display);
        XWindowAttributes ra;
        XGetWindowAttributes(display, root, &ra);
        TPicture picture;
        bool grabbed = false;
        // A one-coloured picture may be the server's before a window manager
        // shows what the program painted: a margin.
        const bool varied = WaitFor(kMargin, [&] {
            int x = 0;
            int y = 0;
            int w = ra.width;
            int h = ra.height;
            if (argc >= 4) {
                const auto f = Find(arg(3));
                if (!f)
                    return false;
                x = f->x;
                y = f->y;
                w = f->width;
                h = f->height;
            }
            grabbed = Grab(x, y, w, h, picture);
            if (!grabbed)
                return false;
            for (std::uint32_t p : picture.rgb)
                if (p != picture.rgb.front())
                    return true;
            return false;
        });
        if (!grabbed || !SavePng(picture, argv[2]))
            return Fail("cannot take the picture %s", arg(2));
        return varied ? 0 : Fail("%s is one colour", arg(2));
    }
    if (command == "unpainted" && argc >= 3) {
        const int block = argc >= 4 ? std::max(1, num(3)) : 16;
        int blocks = 0;
        int firstX = -1;
        int firstY = -1;
        bool seen = false;
        // Black squares of the block's size anywhere. Each holds one point
        // of the grid of the block's pitch: only around the grid's black
        // points is looked for one (a window is seldom black), through the
        // black pixels' running sums over the squares that could hold it.
        auto count = [&] {
            const auto f = Find(arg(2));
            TPicture picture;
            if (!f || !Grab(f->x, f->y, f->width, f->height, picture))
                return false;
            seen = true;
            const int w = picture.width;
            const int h = picture.height;
            auto black = [&](int x, int y) {
                return picture.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                   static_cast<std::size_t>(x)] == 0;
            };
            const int span = 2 * block;
            std::vector<int> sums(static_cast<std::size_t>(span * span));
            auto sum = [&](int x, int y) -> int& { return sums[static_cast<std::size_t>(y * span + x)]; };
            blocks = 0;
            for (int gy = block - 1; gy < h; gy += block) {
                for (int gx = block - 1; gx < w; gx += block) {
                    if (!black(gx, gy))
                        continue;
                    // Running sums over the window of the squares' corners
                    // (x0, y0) to (x0 + span - 1, ...), clipped to the picture.
                    const int x0 = std::max(0, gx - block + 1);
                    const int y0 = std::max(0, gy - block + 1);
                    const int cols = std::min(w, gx + block) - x0;
                    const int rows = std::min(h, gy + block) - y0;
                    for (int y = 0; y < rows; ++y)
                        for (int x = 0; x < cols; ++x)
                            sum(x, y) = (black(x0 + x, y0 + y) ? 1 : 0) + (x > 0 ? sum(x - 1, y) : 0) +
                                        (y > 0 ? sum(x, y - 1) : 0) - (x > 0 && y > 0 ? sum(x - 1, y - 1) : 0);
                    auto at = [&](int x, int y) { return x < 0 || y < 0 ? 0 : sum(x, y); };
                    bool found = false;
                    for (int y = block - 1; y < rows && !found; ++y)
                        for (int x = block - 1; x < cols && !found; ++x)
                            found = at(x, y) - at(x - block, y) - at(x, y - block) + at(x - block, y - block) ==
                                    block * block;
                    if (found && blocks++ == 0) {
                        firstX = gx;
                        firstY = gy;
                    }
                }
            }
            return blocks == 0;
        };
        WaitFor(Seconds(argc, argv, 4, 0), count);
        if (!seen)
            return Fail("no window \"%s\" on the screen", arg(2));
        std::printf("%d\n", blocks);
        if (blocks == 0)
            return 0;
        std::fprintf(stderr, "mg-xdesk: \"%s\" is black around %d %d\n", arg(2).c_str(), firstX, firstY);
        return Fail("\"%s\" has parts left black", arg(2));
    }
    // --- The layout steps' commands ---------------------------------------
    if (command == "checksum" && argc >= 3) {
        const auto sum = WindowDigest(arg(2), argc, argv, 3);
        if (!sum)
            return Fail("no window \"%s\" on the screen", arg(2));
        std::printf("%016llX\n", static_cast<unsigned long long>(*sum));
        return 0;
    }
    if (command == "steady" && argc >= 3) {
        std::optional<std::uint64_t> last;
        int repeats = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds(argc, argv, 7, 5));
        for (;;) {
            const auto sum = WindowDigest(arg(2), argc, argv, 3);
            repeats = sum && sum == last ? repeats + 1 : 0;
            last = sum;
            if (repeats == 1) {
                std::printf("%016llX\n", static_cast<unsigned long long>(*sum));
                return 0;
            }
            if (std::chrono::steady_clock::now() >= end)
                return Fail("the window \"%s\" does not hold still", arg(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
    }
    if (command == "same" && argc >= 4) {
        const unsigned long long wanted = std::strtoull(argv[3], nullptr, 16);
        const bool held = WaitFor(Seconds(argc, argv, 8, 5), [&] {
            const auto sum = WindowDigest(arg(2), argc, argv, 4);
            return sum && *sum == wanted;
        });
        if (!held)
            return Fail("the window \"%s\" does not show what it showed before", arg(2));
        return 0;
    }
    // --- Finding what has no title by its pixels ----------------------------
    if (command == "seek" && argc >= 7) {
        const int dx = num(4);
        const int dy = num(5);
        std::vector<std::uint32_t> colours;
        for (int i = 6; i < argc; ++i)
            colours.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 16)));
        const Window root = DefaultRootWindow(display);
        XWindowAttributes ra;
        XGetWindowAttributes(display, root, &ra);
        TPicture screen;
        if ((dx == 0 && dy == 0) || !Grab(0, 0, ra.width, ra.height, screen))
            return Fail("%s", "cannot read the screen");
        auto at = [&](int x, int y) -> std::optional<std::uint32_t> {
            if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
                return std::nullopt;
            return screen.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width) +
                              static_cast<std::size_t>(x)];
        };
        for (int x = num(2), y = num(3); at(x, y).has_value(); x += dx, y += dy) {
            bool match = true;
            for (std::size_t i = 0; i < colours.size() && match; ++i)
                match = at(x + dx * static_cast<int>(i), y + dy * static_cast<int>(i)) == colours[i];
            if (match) {
                std::printf("%d %d\n", x, y);
                return 0;
            }
        }
        return Fail("%s", "no such colours on the way");
    }
    if (const int code = RunWheelAndDigest(command, argc, argv); code >= 0)
        return code;
    // --- Waits of the menu-bar keys step ---------------------------------------
    if ((command == "pixelis" || command == "pixelnot") && argc >= 5) {
        const auto colour = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 16));
        const bool is = command == "pixelis";
        std::uint32_t seen = 0;
        const bool held = WaitFor(Seconds(argc, argv, 5, kMargin), [&] {
            TPicture picture;
            if (!Grab(num(2), num(3), 1, 1, picture))
                return false;
            seen = picture.rgb.front();
            return (seen == colour) == is;
        });
        char text[8];
        std::snprintf(text, sizeof text, "%06X", seen);
        if (!held)
            return Fail(is ? "the pixel is %s" : "the pixel stays %s", text);
        std::printf("%s\n", text);
        return 0;
    }
    if (command == "popupnot" && argc >= 3) {
        std::optional<TFound> found;
        if (!WaitFor(Seconds(argc, argv, 3, kMargin),
                     [&] { return (found = Popup()).has_value() && found->x != num(2); }))
            return Fail("no pop-up showed away from x = %s", arg(2));
        Print(*found);
        return 0;
    }
    // --- For lists and boxes ------------------------------------------------
    if (command == "pointer") {
        const int grab = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None,
                                      None, CurrentTime);
        if (grab == GrabSuccess) {
            XUngrabPointer(display, CurrentTime);
            XSync(display, False);
        }
        std::printf("%s\n", grab == GrabSuccess      ? "free"
                            : grab == AlreadyGrabbed ? "grabbed"
                            : grab == GrabFrozen     ? "frozen"
                                                     : "unknown");
        return 0;
    }
    if (command == "keyboard") {
        const auto free = [&] {
            if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
                GrabSuccess)
                return false;
            XUngrabKeyboard(display, CurrentTime);
            XSync(display, False);
            return true;
        };
        if (!WaitFor(Seconds(argc, argv, 2, kMargin), free))
            return Fail("another client still holds the keyboard: %s", "its binding not let go");
        return 0;
    }
    if (command == "dclick" && argc >= 4) {
        // The two presses and releases go to the server in one batch, which
        // dates them all within a few milliseconds, as quick as a hand's
        // double click: a round trip and a sleep after each (25 ms, on a
        // loaded machine hundreds) put the presses further apart on the
        // server's clock than the double-click time, and the program rightly
        // took them for two clicks.
        MoveTo(num(2), num(3));
        const auto button = static_cast<unsigned>(argc >= 5 ? num(4) : 1);
        g_pressUnreplayed = true;
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(display, button, True, CurrentTime);
            XTestFakeButtonEvent(display, button, False, CurrentTime);
        }
        Settle();
        return 0;
    }
    if (command == "ink" && argc >= 6) {
        const int least = argc >= 7 ? num(6) : 1;
        int count = 0;
        const bool held = WaitFor(Seconds(argc, argv, 7, kMargin), [&] {
            TPicture picture;
            if (!Grab(num(2), num(3), num(4), num(5), picture))
                return false;
            std::map<std::uint32_t, int> colours;
            for (std::uint32_t p : picture.rgb)
                ++colours[p];
            int commonest = 0;
            for (const auto& [colour, n] : colours)
                commonest = std::max(commonest, n);
            count = static_cast<int>(picture.rgb.size()) - commonest;
            return count >= least;
        });
        std::printf("%d\n", count);
        return held ? 0 : Fail("%s", "the rectangle stays plain");
    }
    if (command == "count" && argc >= 7) {
        const std::string colour = arg(6);
        const bool other = !colour.empty() && colour[0] == '!';
        const std::uint32_t wanted =
            static_cast<std::uint32_t>(std::strtoul(colour.c_str() + (other ? 1 : 0), nullptr, 16));
        TPicture picture;
        if (!Grab(num(2), num(3), num(4), num(5), picture))
            return Fail("no part of the screen at %s", arg(2) + " " + arg(3));
        long count = 0;
        for (std::uint32_t p : picture.rgb)
            count += (p == wanted) != other ? 1 : 0;
        std::printf("%ld\n", count);
        return 0;
    }
    if (command == "bells") {
        static long rung = 0;
        const long wanted = argc > 3 ? std::atol(argv[3]) : 0;
        if (xkbEventBase < 0)
            return Fail("the server tells no bell%s", "");
        WaitFor(Seconds(argc, argv, 2, 0), [&] {
            XSync(display, False);
            XEvent event;
            while (XCheckTypedEvent(display, xkbEventBase, &event) != False)
                if (reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify)
                    ++rung;
            return rung >= wanted;
        });
        std::printf("%ld\n", rung);
        const bool enough = rung >= wanted;
        rung = 0;
        return enough ? 0 : 1;
    }
    if (command == "unclip") {
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), None, CurrentTime);
        XSync(display, False);
        return 0;
    }
    if (command == "clipboard") {
        const std::optional<std::string> text = ClipboardText(Seconds(argc, argv, 2, 5));
        if (!text)
            return Fail("the clipboard gives no text%s", "");
        std::fwrite(text->data(), 1, text->size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    std::fprintf(stderr, "mg-xdesk: bad command line (see the top of XDesk.cpp)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mg-xdesk COMMAND ARGUMENTS...\n");
        return 2;
    }
    // A busy server now and then refuses or resets a new connection.
    for (int attempt = 0; attempt < 10 && display == nullptr; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(nullptr);
    }
    if (display == nullptr) {
        std::fprintf(stderr, "mg-xdesk: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(&IgnoreErrors);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &event, &error, &major, &minor) == False) {
        std::fprintf(stderr, "mg-xdesk: the server has no XTest\n");
        return 2;
    }
    int code = 0;
    // The bell's notices, from now on.
    int opcode = 0;
    int xkbError = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &xkbEventBase, &xkbError, &xkbMajor, &xkbMinor) == False ||
        XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask) == False)
        xkbEventBase = -1;
    if (std::string(argv[1]) == "serve") {
        std::vector<std::string> words;
        std::string word;
        for (int c; (c = std::getchar()) != EOF;) {
            if (c != 0) {
                word.push_back(static_cast<char>(c));
                continue;
            }
            if (word != "\1") {
                words.push_back(std::move(word));
                word.clear();
                continue;
            }
            word.clear();
            std::vector<char*> args{argv[0]};
            for (std::string& w : words)
                args.push_back(w.data());
            args.push_back(nullptr);
            const int status = words.empty() ? 2 : Run(static_cast<int>(args.size()) - 1, args.data());
            std::fflush(stderr);
            std::printf("mg-xdesk: status %d\n", status);
            std::fflush(stdout);
            words.clear();
        }
    } else {
        code = Run(argc, argv);
    }
    XCloseDisplay(display);
    return code;
}
