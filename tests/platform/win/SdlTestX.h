// What the tests of the SDL2 display against a real (virtual) X server
// share: connections of their own to the server, a window manager of their
// own, the loop run until something holds, and the server's and the window
// system's idea of a window.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/User.h"
#include "tests/support/XProperty.h"

namespace sdltest {

// A window procedure's painting: the whole client area in one colour.
inline LRESULT PaintIn(COLORREF colour, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

inline LRESULT PaintRed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PaintIn(RGB(255, 0, 0), hwnd, message, wParam, lParam);
}

// A connection of the test's own to the server (a busy server now and then
// refuses or resets a new connection: tried a few times).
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

// A window manager of the test's own, on a thread and a connection of its
// own (SDL waits for a window it maps to be mapped): it announces itself,
// maps what asks to be mapped, iconifies on request (WM_CHANGE_STATE) and
// keeps WM_STATE as the conventions say: Normal, Iconic, and Withdrawn (the
// property removed) on a client's synthetic UnmapNotify. It maximises and
// restores on request (_NET_WM_STATE) over the screen less a 40-pixel panel
// at the bottom, keeps a maximised window there whatever it asks for
// itself, and writes the state to the window's _NET_WM_STATE: after it has
// placed the window, or (`stateFirst`, as openbox does) before. A window
// asked to be placed goes there, but not above `panel` (a panel along the
// top of the screen that it keeps windows clear of). It may refuse every
// move and resize a window asks for itself, answering with the window's
// place and size as they stay (a synthetic ConfigureNotify, as the
// conventions say), and it may
// be slow, as one on a loaded machine is: a while before each event it
// takes. It may tile instead, as a tiling window manager does (Tile), and
// put each window it maps into a frame of its own (Frames). It announces the
// maximised states in the root's _NET_SUPPORTED while it maximises, or
// writes them where it tiles; it may have none (Maximises), and it may never
// iconify (Iconifies) or restore (Restores).
class TTestWindowManager {
public:
    // `activates`: it grants every request to activate a window (the
    // _NET_ACTIVE_WINDOW message), at once, as a permissive one does; from
    // the start, so that a request made as it comes up is not missed.
    explicit TTestWindowManager(bool stateFirst = false, int panel = 0, bool activates = false)
        : x_(OpenX()), stateFirst_(stateFirst), panel_(panel), activates_(activates)
    {
        managerDisplay_ = x_;
        previousHandler_ = XSetErrorHandler(&QuietAboutGoneWindows);
        const ::Window root = DefaultRootWindow(x_);
        check_ = XCreateSimpleWindow(x_, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom supporting = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        for (::Window w : {root, check_})
            XChangeProperty(x_, w, supporting, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check_), 1);
        Announce(x_, true);
        XSelectInput(x_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(x_, False);
        thread_ = std::thread([this] { Run(); });
    }
    ~TTestWindowManager()
    {
        stop_ = true;
        thread_.join();
        const Atom supporting = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        XDeleteProperty(x_, DefaultRootWindow(x_), supporting);
        XDeleteProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_SUPPORTED", False));
        XDestroyWindow(x_, check_);
        XCloseDisplay(x_);
        // The handler before this one again, unless another has come since.
        const XErrorHandler now = XSetErrorHandler(previousHandler_);
        if (now != &QuietAboutGoneWindows)
            XSetErrorHandler(now);
        managerDisplay_ = nullptr;
    }

    void Refuse(bool refuse) { refuse_ = refuse; }
    void Lag(int milliseconds) { lag_ = milliseconds; }
    // Maximises and restores a window in two steps, its place and then, a
    // while later, its size, as a window manager on a loaded machine may
    // be seen doing.
    void InSteps(bool steps) { inSteps_ = steps; }
    // How many requests to maximise or restore it has carried out.
    [[nodiscard]] int StateChanges() const { return stateChanges_; }
    // Tiles from now on, as i3 does with a window stacked above another in a
    // split: each window it maps goes into `tile`, each move or resize a
    // window asks for itself is refused with the tile's place and size (the
    // synthetic ConfigureNotify i3 sends), and a request to maximise or
    // restore keeps the tile; `saysMaximised` writes the state asked for to
    // the window's _NET_WM_STATE all the same, otherwise the property is left
    // as it is (i3 4.22). Called again, it moves the windows it tiles into
    // the new tile (the window beside them closed).
    void Tile(const RECT& tile, bool saysMaximised)
    {
        AnnounceElsewhere(saysMaximised);
        std::lock_guard<std::mutex> hold(tileLock_);
        tile_ = tile;
        saysMaximised_ = saysMaximised;
        retile_ = true;
    }
    // Without (`false`) a maximised state from now on, as i3 has none for a
    // floating window: it announces none and ignores a request to maximise
    // or restore (StateRequests counts them), carrying out the window's own
    // moves and resizes as ever.
    void Maximises(bool on)
    {
        AnnounceElsewhere(on);
        maximises_ = on;
    }
    // Without (`false`) iconifying from now on, as i3 never iconifies: a
    // request to iconify is ignored (IconifyRequests counts them).
    void Iconifies(bool on) { iconifies_ = on; }
    // Without (`false`) restoring a maximised window from now on, as a
    // window manager may refuse it: a request to restore is ignored
    // (StateRequests counts them), the window kept maximised.
    void Restores(bool on) { restores_ = on; }
    [[nodiscard]] int IconifyRequests() const { return iconifyRequests_; }
    // From now on each window it maps goes into a frame of its own, an
    // override-redirect window (as i3's and fluxbox's are) put below every
    // other, and a window's own requests to be restacked are ignored: as i3
    // leaves a window it maps without the keys under the others.
    void Frames(bool on) { frames_ = on; }
    // The frame around the window (0: none).
    [[nodiscard]] ::Window FrameOf(::Window w)
    {
        std::lock_guard<std::mutex> hold(frameLock_);
        const auto it = frameOf_.find(w);
        return it != frameOf_.end() ? it->second : 0;
    }
    // How many requests to maximise or restore it has ignored or had while
    // tiling.
    [[nodiscard]] int StateRequests() const { return stateRequests_; }
    // How many moves and resizes a window asked for itself it has answered
    // with the tile.
    [[nodiscard]] int TileAnswers() const { return tileAnswers_; }

    // WM_STATE of the window: 1 Normal, 3 Iconic, 0 Withdrawn (none).
    static long StateOf(::Display* x, ::Window w)
    {
        const Atom state = XInternAtom(x, "WM_STATE", False);
        const std::vector<unsigned long> items = XProperty32(x, w, state, state, 2);
        return items.empty() ? 0 : static_cast<long>(items.front());
    }

private:
    // A window manager hears of a window only after the fact: a request
    // about a window that has gone since (a client withdrawn and destroyed
    // at once) fails, and is no fault; a real one lets it pass. Installed
    // before the program's display starts, so that the handler the display
    // puts back when it shuts down is this one, not Xlib's, which ends the
    // process. Every other error goes to the handler that was there before.
    static int QuietAboutGoneWindows(::Display* display, XErrorEvent* e)
    {
        if (display == managerDisplay_.load() && (e->error_code == BadWindow || e->error_code == BadDrawable))
            return 0;
        return previousHandler_ != nullptr ? previousHandler_(display, e) : 0;
    }

    void SetState(::Window w, long value)
    {
        const Atom state = XInternAtom(x_, "WM_STATE", False);
        if (value == 0) {
            XDeleteProperty(x_, w, state);
            return;
        }
        const long data[2] = {value, 0};
        XChangeProperty(x_, w, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
    }

    void Run()
    {
        const Atom changeState = XInternAtom(x_, "WM_CHANGE_STATE", False);
        while (!stop_) {
            std::optional<RECT> tile;
            bool saysMaximised = false;
            {
                std::lock_guard<std::mutex> hold(tileLock_);
                tile = tile_;
                saysMaximised = saysMaximised_;
                if (retile_) {
                    retile_ = false;
                    for (::Window w : tiled_)
                        PutInto(w, *tile);
                    XFlush(x_);
                }
            }
            if (XPending(x_) == 0) {
                pollfd fd{ConnectionNumber(x_), POLLIN, 0};
                (void)poll(&fd, 1, 20);
                continue;
            }
            if (lag_ > 0)
                usleep(static_cast<useconds_t>(lag_) * 1000);
            XEvent e;
            XNextEvent(x_, &e);
            switch (e.type) {
            case MapRequest:
                if (frames_ || FrameOf(e.xmaprequest.window) != 0) {
                    MapFramed(e.xmaprequest.window);
                    break;
                }
                if (tile) {
                    PutInto(e.xmaprequest.window, *tile);
                    tiled_.insert(e.xmaprequest.window);
                }
                XMapWindow(x_, e.xmaprequest.window);
                SetState(e.xmaprequest.window, NormalState);
                break;
            case ConfigureRequest: {
                if (const ::Window frame = FrameOf(e.xconfigurerequest.window)) {
                    ConfigureFramed(e.xconfigurerequest, frame);
                    break;
                }
                if (tile) {
                    AnswerWithPlace(e.xconfigurerequest.window);
                    ++tileAnswers_;
                    break;
                }
                if (maximised_.count(e.xconfigurerequest.window) != 0) {
                    const RECT a = Area();
                    XMoveResizeWindow(x_, e.xconfigurerequest.window, a.left, a.top,
                                      static_cast<unsigned>(a.right - a.left), static_cast<unsigned>(a.bottom - a.top));
                    break;
                }
                XWindowChanges c{};
                c.x = e.xconfigurerequest.x;
                c.y = std::max(e.xconfigurerequest.y, panel_);
                c.width = e.xconfigurerequest.width;
                c.height = e.xconfigurerequest.height;
                c.border_width = e.xconfigurerequest.border_width;
                c.sibling = e.xconfigurerequest.above;
                c.stack_mode = e.xconfigurerequest.detail;
                unsigned long mask = e.xconfigurerequest.value_mask;
                if (refuse_)
                    mask &= ~static_cast<unsigned long>(CWX | CWY | CWWidth | CWHeight);
                XConfigureWindow(x_, e.xconfigurerequest.window, static_cast<unsigned>(mask), &c);
                if (refuse_)
                    AnswerWithPlace(e.xconfigurerequest.window);
                break;
            }
            case ClientMessage:
                if (activates_ && e.xclient.message_type == XInternAtom(x_, "_NET_ACTIVE_WINDOW", False)) {
                    XRaiseWindow(x_, e.xclient.window);
                    XSetInputFocus(x_, e.xclient.window, RevertToParent, CurrentTime);
                }
                if (e.xclient.message_type == changeState && e.xclient.data.l[0] == IconicState && !iconifies_)
                    ++iconifyRequests_;
                else if (e.xclient.message_type == changeState && e.xclient.data.l[0] == IconicState) {
                    XUnmapWindow(x_, e.xclient.window);
                    SetState(e.xclient.window, IconicState);
                }
                if (e.xclient.message_type == XInternAtom(x_, "_NET_WM_STATE", False)) {
                    if (!maximises_ || (!restores_ && e.xclient.data.l[0] == 0)) {
                        ++stateRequests_;
                    } else if (!tile) {
                        Maximise(e.xclient.window, e.xclient.data.l[0] == 1);
                    } else {
                        if (saysMaximised)
                            WriteMaximised(e.xclient.window, e.xclient.data.l[0] == 1);
                        ++stateRequests_;
                    }
                }
                break;
            case UnmapNotify:
                if (e.xunmap.send_event != False)
                    SetState(e.xunmap.window, WithdrawnState);
                else if (const ::Window frame = FrameOf(e.xunmap.window); frame != 0 && e.xunmap.event == frame)
                    XUnmapWindow(x_, frame);
                break;
            case DestroyNotify:
                if (const ::Window frame = FrameOf(e.xdestroywindow.window);
                    frame != 0 && e.xdestroywindow.event == frame) {
                    XDestroyWindow(x_, frame);
                    std::lock_guard<std::mutex> hold(frameLock_);
                    frameOf_.erase(e.xdestroywindow.window);
                }
                break;
            default: break;
            }
            XFlush(x_);
        }
    }

    // Maps the window in its frame (made the first time, below every other
    // window); the frame is mapped again, where it is, after that.
    void MapFramed(::Window w)
    {
        ::Window frame = FrameOf(w);
        if (frame == 0) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(x_, w, &a) == 0)
                return;
            XSetWindowAttributes set{};
            set.override_redirect = True;
            frame = XCreateWindow(x_, DefaultRootWindow(x_), a.x, a.y, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect, &set);
            XSelectInput(x_, frame, SubstructureRedirectMask | SubstructureNotifyMask);
            XAddToSaveSet(x_, w);
            XReparentWindow(x_, w, frame, 0, 0);
            XLowerWindow(x_, frame);
            std::lock_guard<std::mutex> hold(frameLock_);
            frameOf_[w] = frame;
        }
        XMapWindow(x_, w);
        XMapWindow(x_, frame);
        SetState(w, NormalState);
    }

    // A framed window's request: its place goes to the frame, its size to
    // both; its stacking is ignored.
    void ConfigureFramed(const XConfigureRequestEvent& r, ::Window frame)
    {
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        XConfigureWindow(x_, frame, static_cast<unsigned>(r.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
        XConfigureWindow(x_, r.window, static_cast<unsigned>(r.value_mask & (CWWidth | CWHeight)), &c);
        AnswerWithPlace(r.window);
    }

    // A synthetic ConfigureNotify with the window's place on the screen and
    // its size as they are now.
    void AnswerWithPlace(::Window w)
    {
        XWindowAttributes a{};
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (XGetWindowAttributes(x_, w, &a) == 0 ||
            XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child) == 0)
            return;
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = w;
        e.xconfigure.window = w;
        e.xconfigure.x = x;
        e.xconfigure.y = y;
        e.xconfigure.width = a.width;
        e.xconfigure.height = a.height;
        e.xconfigure.border_width = a.border_width;
        XSendEvent(x_, w, False, StructureNotifyMask, &e);
    }

    // Writes to the root's _NET_SUPPORTED whether it has the maximised
    // states.
    static void Announce(::Display* x, bool maximises)
    {
        std::vector<Atom> supported{XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False),
                                    XInternAtom(x, "_NET_WM_STATE", False)};
        if (maximises) {
            supported.push_back(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
            supported.push_back(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        }
        XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(supported.data()), static_cast<int>(supported.size()));
        XSync(x, False);
    }
    // The same from the test's thread, on a connection of its own (the
    // manager's is its thread's), on the server before it returns.
    static void AnnounceElsewhere(bool maximises)
    {
        ::Display* x = XOpenDisplay(nullptr);
        if (x == nullptr)
            return;
        Announce(x, maximises);
        XCloseDisplay(x);
    }

    void PutInto(::Window w, const RECT& tile)
    {
        XMoveResizeWindow(x_, w, tile.left, tile.top, static_cast<unsigned>(tile.right - tile.left),
                          static_cast<unsigned>(tile.bottom - tile.top));
    }

    void WriteMaximised(::Window w, bool on)
    {
        const Atom both[2] = {XInternAtom(x_, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                              XInternAtom(x_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
        XChangeProperty(x_, w, XInternAtom(x_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        on ? reinterpret_cast<const unsigned char*>(both) : nullptr, on ? 2 : 0);
    }

    // The screen less the panel: where maximised windows go.
    RECT Area()
    {
        XWindowAttributes root{};
        XGetWindowAttributes(x_, DefaultRootWindow(x_), &root);
        return RECT{0, 0, root.width, root.height - 40};
    }

    void Maximise(::Window w, bool on)
    {
        if (on == (maximised_.count(w) != 0))
            return;
        // On the server before it is counted: the program reads the state at
        // the first event it sees, and a test that asks again once it is
        // counted reads it from the server (a change left in this
        // connection's buffer read there as the old state).
        const auto writeState = [&] {
            WriteMaximised(w, on);
            XSync(x_, False);
        };
        if (stateFirst_)
            writeState();
        RECT r{};
        if (on) {
            XWindowAttributes a{};
            XGetWindowAttributes(x_, w, &a);
            maximised_[w] = RECT{a.x, a.y, a.x + a.width, a.y + a.height};
            r = Area();
        } else {
            r = maximised_[w];
            maximised_.erase(w);
        }
        if (inSteps_) {
            XMoveWindow(x_, w, r.left, r.top);
            XSync(x_, False);
            usleep(250000);
        }
        XMoveResizeWindow(x_, w, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                          static_cast<unsigned>(r.bottom - r.top));
        if (!stateFirst_)
            writeState();
        ++stateChanges_;
    }

    inline static std::atomic<::Display*> managerDisplay_{nullptr};
    inline static XErrorHandler previousHandler_ = nullptr;
    ::Display* x_;
    bool stateFirst_ = false;
    int panel_ = 0;
    bool activates_ = false;
    ::Window check_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::map<::Window, RECT> maximised_;  // and where each was before
    std::atomic<bool> refuse_{false};
    std::atomic<int> lag_{0};
    std::atomic<bool> inSteps_{false};
    std::atomic<int> stateChanges_{0};
    std::mutex tileLock_;  // guards the three below
    std::optional<RECT> tile_;
    bool saysMaximised_ = false;
    bool retile_ = false;
    std::set<::Window> tiled_;  // the windows it tiles (its own thread only)
    std::atomic<int> stateRequests_{0};
    std::atomic<int> tileAnswers_{0};
    std::atomic<bool> frames_{false};
    std::atomic<bool> maximises_{true};
    std::atomic<bool> iconifies_{true};
    std::atomic<bool> restores_{true};
    std::atomic<int> iconifyRequests_{0};
    std::mutex frameLock_;                  // guards the one below
    std::map<::Window, ::Window> frameOf_;  // each framed window's frame
};

// How long a test waits for the server, a window manager or another thread
// before it gives up: a ceiling only a hang reaches.
inline constexpr std::chrono::minutes kHangCeiling{2};

// Runs the loop until `holds`; false when it never did. The server, and a
// tray or window manager of another process, answer in their own time, which
// on a loaded, sanitized machine is many seconds: the ceiling is two
// minutes, which only a hang reaches. (A test that looks whether something
// did not happen first waits until the program is idle: RunUntilIdle.)
// With `translateKeys` key messages make their characters, as in a
// program's loop.
inline bool RunUntil(const std::function<bool()>& holds, bool translateKeys = false)
{
    const auto end = std::chrono::steady_clock::now() + kHangCeiling;
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (translateKeys)
                TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        CurrentDisplay().Wait(20);
    }
}

// No count of rounds: a number here would be taken for `translateKeys`.
bool RunUntil(const std::function<bool()>& holds, int rounds) = delete;

// The program's idle reports (platform/win/X11IdleReport.h), through a
// connection of the test's own: a new query, written after whatever that
// connection sent before, and the answer there is ({the number answered, the
// server's events taken since the answer before}; empty: none yet).
inline unsigned long AskIdle(::Display* x)
{
    const ::Window root = DefaultRootWindow(x);
    const Atom query = XInternAtom(x, "MG_IDLE_QUERY", False);
    const Atom answer = XInternAtom(x, "MG_IDLE_ANSWER", False);
    const std::vector<unsigned long> asked = XProperty32(x, root, query, XA_CARDINAL, 1);
    const std::vector<unsigned long> answered = XProperty32(x, root, answer, XA_CARDINAL, 2);
    const long n = static_cast<long>(std::max(asked.empty() ? 0 : asked[0], answered.empty() ? 0 : answered[0]) + 1);
    XChangeProperty(x, root, query, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&n), 1);
    XSync(x, False);
    return static_cast<unsigned long>(n);
}

inline std::vector<unsigned long> IdleAnswer(::Display* x)
{
    return XProperty32(x, DefaultRootWindow(x), XInternAtom(x, "MG_IDLE_ANSWER", False), XA_CARDINAL, 2);
}

// Runs the loop, waiting as a program's loop waits (the display answers
// before a wait), until query `n` is answered: the answer, or none by `end`.
inline std::vector<unsigned long> RunUntilAnswered(::Display* x, unsigned long n,
                                                   std::chrono::steady_clock::time_point end)
{
    // Wakes the loop each second to look at the ceiling: a timer of a second
    // is no work of the moment, the loop counts as idle while it runs.
    const UINT_PTR wake = SetTimer(nullptr, 0, 1000, nullptr);
    std::vector<unsigned long> answer;
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        answer = IdleAnswer(x);
        if (answer.size() == 2 && answer[0] >= n)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            answer.clear();
            break;
        }
        WaitMessage();
    }
    KillTimer(nullptr, wake);
    return answer;
}

// Runs the loop until the program is idle after what was sent to it (by
// `sent`, the test's connection that sent input, or by the program itself):
// asked again until an answer counts no event of the server taken since the
// one before, and at least twice, so that the events that answer what the
// program asked before its first answer have come. What a window manager
// or a tray of the test's own does later is not waited for. False when the
// program was not idle within two minutes, which only a hang reaches.
// StartSdlDisplay turns the reports on.
inline bool RunUntilIdle(::Display* sent = nullptr)
{
    static ::Display* const own = OpenX();
    ::Display* x = sent != nullptr ? sent : own;
    const auto end = std::chrono::steady_clock::now() + kHangCeiling;
    for (int round = 1;; ++round) {
        const std::vector<unsigned long> answer = RunUntilAnswered(x, AskIdle(x), end);
        if (answer.empty())
            return false;
        if (round > 1 && answer[1] == 0)
            return true;
    }
}

// Waits, without running the loop, until `holds` (another thread's or the
// server's doing); false after two minutes, which only a hang reaches.
inline bool WaitOutside(const std::function<bool()>& holds)
{
    const auto end = std::chrono::steady_clock::now() + kHangCeiling;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        usleep(20000);
    }
    return true;
}

// Whether two minutes have passed since `start`: the ceiling of a test's
// own loop that runs until another thread is done.
inline bool HangCeilingPassed(std::chrono::steady_clock::time_point start)
{
    return std::chrono::steady_clock::now() - start >= kHangCeiling;
}

// Whether the top-level window `upper` is stacked above `lower` on the
// server (both children of the root).
inline bool StackedAbove(::Display* x, ::Window upper, ::Window lower)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
        return false;
    bool lowerSeen = false;
    bool above = false;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == lower)
            lowerSeen = true;
        else if (children[i] == upper)
            above = lowerSeen;
    }
    if (children != nullptr)
        XFree(children);
    return above;
}

// The first of the windows with that title (none: 0).
inline ::Window TitledAmong(::Display* x, const ::Window* windows, unsigned count, const char* title)
{
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(x, windows[i], &name) != 0 && name != nullptr) {
            const bool same = std::string(name) == title;
            XFree(name);
            if (same)
                return windows[i];
        }
    }
    return 0;
}

// The server's top-level window of that title, or one of that title in a
// window manager's frame (none: 0).
inline ::Window WindowTitled(::Display* x, const char* title)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
        return 0;
    ::Window found = TitledAmong(x, children, count, title);
    for (unsigned i = 0; i < count && found == 0; ++i) {
        ::Window* inside = nullptr;
        unsigned n = 0;
        if (XQueryTree(x, children[i], &root, &parent, &inside, &n) == 0)
            continue;
        found = TitledAmong(x, inside, n, title);
        if (inside != nullptr)
            XFree(inside);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Runs the window system on the SDL2 display of the X server DISPLAY names,
// with its idle reports (RunUntilIdle); false (nothing started) without one.
inline bool StartSdlDisplay()
{
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    setenv("MG_IDLE_REPORT", "1", 1);
    std::unique_ptr<TDisplay> sdl = CreateSdlDisplay();
    if (!sdl)
        return false;
    SetDisplay(std::move(sdl));
    WinInit();
    return true;
}

// Paints red and asks for a least size of 200 x 150.
inline LRESULT PaintRedAtLeast(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{200, 150};
        return 0;
    }
    return PaintRed(hwnd, message, wParam, lParam);
}

// Whether the window's _NET_WM_STATE holds both maximised states.
inline bool NetMaximised(::Display* x, ::Window w)
{
    const std::vector<unsigned long> state = XProperty32(x, w, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 64);
    const auto has = [&](const char* name) {
        return std::find(state.begin(), state.end(), XInternAtom(x, name, False)) != state.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// The colour of a pixel of the window as the server shows it, 0xRRGGBB.
inline unsigned long ServerPixel(::Display* x, ::Window w, int px, int py)
{
    XImage* image = XGetImage(x, w, px, py, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xFFFFFFFFul;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return p;
}

// The window's place and size on the server.
inline std::vector<int> ServerGeometry(::Display* x, ::Window w)
{
    XWindowAttributes a{};
    int sx = -1;
    int sy = -1;
    ::Window child = 0;
    if (w != 0 && XGetWindowAttributes(x, w, &a) != 0)
        XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &sx, &sy, &child);
    return {sx, sy, a.width, a.height};
}

// The window's place and size in the window system.
inline std::vector<int> Geometry(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A sizeable window titled `title` with a maximise button, painted red
// (PaintRedAtLeast), shown at 40,30 300x200 on the display started
// (StartSdlDisplay): null unless the server has it there, its client window
// on `x` then in `client`.
inline HWND ShowMaximisable(::Display* x, const char* title, ::Window& client)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedAtLeast;
    wc.lpszClassName = "SdlMaximisable";
    if (RegisterClassA(&wc) == 0)
        return nullptr;
    HWND h =
        CreateWindowExA(0, "SdlMaximisable", title, WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE,
                        40, 30, 300, 200, nullptr, nullptr, 0, nullptr);
    const std::vector<int> normal{40, 30, 300, 200};
    if (h == nullptr ||
        !RunUntil([&] { return (client = WindowTitled(x, title)) != 0 && ServerGeometry(x, client) == normal; }))
        return nullptr;
    return h;
}

// A place and size as "x,y wxh".
inline std::string Text(const std::vector<int>& g)
{
    return std::to_string(g[0]) + "," + std::to_string(g[1]) + " " + std::to_string(g[2]) + "x" + std::to_string(g[3]);
}

// The size of the picture the display shows the window with.
inline std::vector<int> ShownSize(HWND h)
{
    HBITMAP shot = CurrentDisplay().Screenshot(h);
    if (shot == nullptr)
        return {0, 0};
    BITMAP bm{};
    GetObject(shot, sizeof bm, &bm);
    DeleteObject(shot);
    return {bm.bmWidth, bm.bmHeight};
}

}  // namespace sdltest
