// The SDL2 display fed the X server's events in the orders a desktop makes
// them, by a hand (XTest) and by a window manager of the test's own that
// binds keys and buttons, against a real (virtual) X server: CTest runs
// this under tests/with-xvfb as win.sdl_under_xvfb; without an X display it
// skips.
#include <gtest/gtest.h>

#if defined(MG_TEST_XTEST)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/SdlDisplay.h"
#include "platform/win/User.h"
#include "tests/platform/win/SdlTestX.h"

using sdltest::OpenX;
using sdltest::RunUntil;
using sdltest::StartSdlDisplay;
using sdltest::WaitOutside;
using sdltest::WindowTitled;

namespace {

// The parts of the window a case works with: a price box that refuses
// what it holds with a message box as the focus leaves it (once armed), a
// button that follows its press with the capture to its release and
// clicks there, a second box and a Cancel button alike.
enum class TPart { Price, Add, Stop, Cancel };

// What the window saw, written on the program's thread and read by the
// hand's.
struct TSeen {
    std::mutex lock;
    std::map<TPart, std::string> typed;
    std::map<TPart, int> clicks;
    std::atomic<bool> refuse{false};  // the price box refuses as the focus leaves it
    std::atomic<bool> boxShown{false};
    std::atomic<bool> boxClosed{false};
    std::atomic<bool> menuOpened{false};
    std::atomic<bool> menuClosed{false};

    std::string Typed(TPart part)
    {
        std::lock_guard<std::mutex> hold(lock);
        return typed[part];
    }
    int Clicks(TPart part)
    {
        std::lock_guard<std::mutex> hold(lock);
        return clicks[part];
    }
};

struct TWindowParts {
    HWND top = nullptr;
    std::map<HWND, TPart> parts;
    std::map<TPart, POINT> centres;  // on the screen
};

TSeen* gSeen = nullptr;
TWindowParts* gParts = nullptr;

LRESULT TopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERMENULOOP)
        gSeen->menuOpened = true;
    if (message == WM_EXITMENULOOP)
        gSeen->menuClosed = true;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT PartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TSeen& seen = *gSeen;
    const auto known = gParts->parts.find(hwnd);
    if (known == gParts->parts.end())  // still being made
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const TPart part = known->second;
    const bool button = part == TPart::Add || part == TPart::Cancel;
    switch (message) {
    case WM_LBUTTONDOWN:
        // As the framework's controls do: the focus first, then the capture.
        SetFocus(hwnd);
        if (button)
            SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        if (button && GetCapture() == hwnd) {
            ReleaseCapture();
            RECT r;
            GetClientRect(hwnd, &r);
            const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (PtInRect(&r, p) != FALSE) {
                std::lock_guard<std::mutex> hold(seen.lock);
                ++seen.clicks[part];
            }
        }
        return 0;
    case WM_CHAR:
        if (!button) {
            std::lock_guard<std::mutex> hold(seen.lock);
            seen.typed[part] += static_cast<char>(wParam);
        }
        return 0;
    case WM_KILLFOCUS:
        if (part == TPart::Price && seen.refuse.exchange(false)) {
            seen.boxShown = true;
            MessageBoxA(gParts->top, "The target price can not be less than the entry.", "Refused", MB_OK);
            seen.boxClosed = true;
        }
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// One thing done on the server, by the hand or by the window manager.
struct TStep {
    enum Kind {
        Click,       // on a part: the pointer there, the first button pressed and let go
        Key,         // a key pressed or let go
        Type,        // letters pressed and let go, one after another
        BoxShown,    // waits until the message box is shown
        CloseBox,    // a click on the message box's OK
        BoxClosed,   // waits until the message box is gone
        GrabKey,     // the window manager binds Alt with a key
        GrabButton,  // the window manager binds Alt with a button
        Button,      // a button pressed or let go on a part
        Move,        // the pointer moved a little from a part's centre
    } kind = Click;
    TPart part = TPart::Price;
    KeySym key = 0;
    bool down = false;
    std::string text;
    unsigned button = 1;
};

// The steps of the table, made with the fields that matter to each.
TStep Just(TStep::Kind kind)
{
    return TStep{.kind = kind};
}
TStep ClickOn(TPart part)
{
    return TStep{.kind = TStep::Click, .part = part};
}
TStep KeyOf(KeySym key, bool down)
{
    return TStep{.kind = TStep::Key, .key = key, .down = down};
}
TStep Typed(const char* text)
{
    return TStep{.kind = TStep::Type, .text = text};
}
// The window manager binds Alt with this key, or this button.
TStep BindAltKey(KeySym key)
{
    return TStep{.kind = TStep::GrabKey, .key = key};
}
TStep BindAltButton(unsigned button)
{
    return TStep{.kind = TStep::GrabButton, .button = button};
}
TStep ButtonOn(TPart part, unsigned button, bool down)
{
    return TStep{.kind = TStep::Button, .part = part, .down = down, .button = button};
}
TStep MoveFrom(TPart part)
{
    return TStep{.kind = TStep::Move, .part = part};
}

struct TOrderCase {
    const char* name;
    std::vector<TStep> steps;
    // What must come of them: the text a box holds, or one click on a
    // button; and whether a menu opens (its first letter then closes it).
    TPart part;
    std::string typed;
    bool menu = false;
};

// The message box's window on the server, 0 while none is shown.
::Window BoxWindow(::Display* x)
{
    const ::Window box = WindowTitled(x, "Refused");
    XWindowAttributes a{};
    return box != 0 && XGetWindowAttributes(x, box, &a) != 0 && a.map_state == IsViewable ? box : 0;
}

// Runs the steps on the server: the hand's input through XTest on a
// connection of its own, the window manager's bindings on another (passive
// grabs on the root window, which take the keys and the pointer from the
// window while they last, as i3's Mod1+V and fluxbox's Alt+right-drag do).
void Perform(const TOrderCase& c, const TWindowParts& parts, TSeen& seen)
{
    ::Display* hand = OpenX();
    ::Display* wm = OpenX();
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(wm, nullptr);
    const auto sync = [&] { XSync(hand, False); };
    const auto key = [&](KeySym sym, bool down) {
        XTestFakeKeyEvent(hand, XKeysymToKeycode(hand, sym), down ? True : False, CurrentTime);
        sync();
    };
    const auto at = [&](POINT p) {
        XTestFakeMotionEvent(hand, -1, p.x, p.y, CurrentTime);
        sync();
    };
    const auto button = [&](unsigned b, bool down) {
        XTestFakeButtonEvent(hand, b, down ? True : False, CurrentTime);
        sync();
    };
    for (const TStep& step : c.steps) {
        switch (step.kind) {
        case TStep::Click:
            at(parts.centres.at(step.part));
            button(1, true);
            button(1, false);
            break;
        case TStep::Key: key(step.key, step.down); break;
        case TStep::Type:
            for (char ch : step.text) {
                key(static_cast<KeySym>(ch), true);
                key(static_cast<KeySym>(ch), false);
            }
            break;
        case TStep::BoxShown:
            EXPECT_TRUE(WaitOutside([&] { return seen.boxShown && BoxWindow(hand) != 0; })) << "no message box";
            break;
        case TStep::CloseBox: {
            const ::Window box = BoxWindow(hand);
            XWindowAttributes a{};
            XGetWindowAttributes(hand, box, &a);
            // OK: the one button, in the middle of the bottom row.
            at(POINT{a.x + a.width / 2, a.y + a.height - 27});
            button(1, true);
            button(1, false);
            break;
        }
        case TStep::BoxClosed:
            EXPECT_TRUE(WaitOutside([&] { return seen.boxClosed && BoxWindow(hand) == 0; })) << "the box stays";
            break;
        case TStep::GrabKey:
            XGrabKey(wm, XKeysymToKeycode(wm, step.key), Mod1Mask, DefaultRootWindow(wm), True, GrabModeAsync,
                     GrabModeAsync);
            XSync(wm, False);
            break;
        case TStep::GrabButton:
            XGrabButton(wm, step.button, Mod1Mask, DefaultRootWindow(wm), False,
                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                        None);
            XSync(wm, False);
            break;
        case TStep::Button:
            at(parts.centres.at(step.part));
            button(step.button, step.down);
            break;
        case TStep::Move: {
            const POINT from = parts.centres.at(step.part);
            at(POINT{from.x + 30, from.y + 20});
            break;
        }
        }
    }
    // What must come of it, or a menu (whose letters were typed); a menu
    // that opened is closed.
    const bool click = c.typed.empty();
    WaitOutside([&] {
        return seen.menuOpened || (click ? seen.Clicks(c.part) > 0 : seen.Typed(c.part).size() >= c.typed.size());
    });
    for (int i = 0; i < 3 && seen.menuOpened && !seen.menuClosed; ++i) {
        // Out of a pull-down menu, then off the menu bar.
        for (int twice = 0; twice < 2; ++twice) {
            key(XK_Escape, true);
            key(XK_Escape, false);
        }
        WaitOutside([&] { return seen.menuClosed.load(); });
    }
    XCloseDisplay(wm);
    XCloseDisplay(hand);
}

}  // namespace

// Each case: the server's events in the order a desktop makes them, and
// what the window must make of them.
TEST(SdlEventOrder, TheFirstClickAfterAMessageBoxAndAnAltAWindowManagerTakes)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = "SdlOrderTop";
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.lpfnWndProc = PartProc;
    wc.lpszClassName = "SdlOrderPart";
    ASSERT_NE(RegisterClassA(&wc), 0);

    const TOrderCase cases[] = {
        // A press on Add moves the focus from the price box, which refuses
        // its price with a box; the release comes while the box is up.
        {"the box after a press, closed by Enter, then a click on Cancel",
         {ClickOn(TPart::Price), ClickOn(TPart::Add), Just(TStep::BoxShown), KeyOf(XK_Return, true),
          KeyOf(XK_Return, false), Just(TStep::BoxClosed), ClickOn(TPart::Cancel)},
         TPart::Cancel,
         ""},
        {"the box after a press, closed by a click on OK, then a click into Stop and keys",
         {ClickOn(TPart::Price), ClickOn(TPart::Add), Just(TStep::BoxShown), Just(TStep::CloseBox),
          Just(TStep::BoxClosed), ClickOn(TPart::Stop), Typed("12")},
         TPart::Stop,
         "12"},
        // i3's Mod1+V: Alt to the window, V to the window manager (the
        // window's focus out and in with the grab's modes), Alt let go.
        {"Alt+V that the window manager takes, then letters",
         {ClickOn(TPart::Stop), BindAltKey(XK_v), KeyOf(XK_Alt_L, true), KeyOf(XK_v, true), KeyOf(XK_v, false),
          KeyOf(XK_Alt_L, false), Typed("th")},
         TPart::Stop,
         "th"},
        // fluxbox's Alt+right-drag: the pointer is the window manager's
        // from the press to the release (crossings with the grab's modes);
        // Alt let go after the drag, or during it.
        {"Alt and a right-drag that the window manager takes, then letters",
         {ClickOn(TPart::Stop), BindAltButton(3), KeyOf(XK_Alt_L, true), ButtonOn(TPart::Stop, 3, true),
          MoveFrom(TPart::Stop), ButtonOn(TPart::Stop, 3, false), KeyOf(XK_Alt_L, false), Typed("h")},
         TPart::Stop,
         "h"},
        {"Alt let go during a right-drag that the window manager takes, then letters",
         {ClickOn(TPart::Stop), BindAltButton(3), KeyOf(XK_Alt_L, true), ButtonOn(TPart::Stop, 3, true),
          KeyOf(XK_Alt_L, false), MoveFrom(TPart::Stop), ButtonOn(TPart::Stop, 3, false), Typed("h")},
         TPart::Stop,
         "h"},
        // And Alt pressed and let go alone still selects the menu bar.
        {"Alt alone, then a letter",
         {ClickOn(TPart::Stop), KeyOf(XK_Alt_L, true), KeyOf(XK_Alt_L, false), Typed("h")},
         TPart::Stop,
         "",
         true},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSeen seen;
        TWindowParts parts;
        gSeen = &seen;
        gParts = &parts;
        HMENU bar = CreateMenu();
        for (const char* title : {"&File", "&Tools", "&Help"}) {
            HMENU popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, 1, "&Item");
            AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
        }
        parts.top = CreateWindowExA(0, "SdlOrderTop", "Order", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 420, 260,
                                    nullptr, bar, 0, nullptr);
        ASSERT_NE(parts.top, nullptr);
        const std::pair<TPart, RECT> layout[] = {{TPart::Price, {20, 20, 170, 50}},
                                                 {TPart::Add, {20, 100, 120, 130}},
                                                 {TPart::Stop, {220, 20, 370, 50}},
                                                 {TPart::Cancel, {220, 100, 320, 130}}};
        for (const auto& [part, r] : layout) {
            HWND h = CreateWindowExA(0, "SdlOrderPart", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top, parts.top, nullptr, 0, nullptr);
            ASSERT_NE(h, nullptr);
            parts.parts[h] = part;
            POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(parts.top, &centre);
            parts.centres[part] = centre;
        }
        SetActiveWindow(parts.top);
        seen.refuse = true;
        // The window on the server, with the keyboard, before the hand
        // starts.
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        const auto shown = [&] {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(x, &focus, &revert);
            char* name = nullptr;
            bool ours = false;
            if (focus > PointerRoot && XFetchName(x, focus, &name) != 0 && name != nullptr) {
                ours = std::string(name) == "Order";
                XFree(name);
            }
            return ours;
        };
        RunUntil(shown);
        XCloseDisplay(x);

        std::atomic<bool> done{false};
        std::thread hand([&] {
            Perform(c, parts, seen);
            done = true;
        });
        // The loop of a program: keys translated into characters.
        while (!done) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            CurrentDisplay().Wait(20);
        }
        hand.join();
        EXPECT_EQ(seen.menuOpened.load(), c.menu) << (c.menu ? "no menu opens" : "a menu opens");
        if (c.typed.empty() && !c.menu)
            EXPECT_EQ(seen.Clicks(c.part), 1) << "the click is lost";
        else
            EXPECT_EQ(seen.Typed(c.part), c.typed) << "the letters go elsewhere";
        DestroyWindow(parts.top);
        gSeen = nullptr;
        gParts = nullptr;
    }
    WinShutdown();
}
#endif
