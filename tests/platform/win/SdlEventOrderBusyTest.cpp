// The SDL2 display against a real (virtual) X server on a busy machine: the
// server's events for a gesture have all come before the program reads any
// (a drag's press, moves and release; a window manager's configure events
// for a maximise, a restore and a maximise), and a window manager that is
// slow, or refuses what the program asks. CTest runs this under
// tests/with-xvfb as win.sdl_under_xvfb; without an X display it skips.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if defined(MG_TEST_XTEST)
#include <X11/extensions/XTest.h>
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/User.h"
#include "tests/platform/win/SdlTestX.h"

using sdltest::Geometry;
using sdltest::NetMaximised;
using sdltest::OpenX;
using sdltest::PaintRed;
using sdltest::PaintRedAtLeast;
using sdltest::RunUntil;
using sdltest::RunUntilIdle;
using sdltest::ServerGeometry;
using sdltest::ServerPixel;
using sdltest::ShowMaximisable;
using sdltest::ShownSize;
using sdltest::StartSdlDisplay;
using sdltest::Text;
using sdltest::TTestWindowManager;
using sdltest::WaitOutside;
using sdltest::WindowTitled;

// A window manager that refuses a move or a resize answers with the
// window's place and size as they stay: the window system follows it there,
// so the window's clicks are where the server shows it and it is painted at
// the size the server has (it kept the place or size it had asked for:
// clicks went to whatever lay there, and the window was painted at a size
// it did not have). SDL reports neither, as it sees no change.
TEST(SdlDisplay, ARequestTheWindowManagerRefusesLeavesTheWindowAsTheServerHasIt)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::optional<TTestWindowManager> wm;
    wm.emplace();
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedAtLeast;
    wc.lpszClassName = "SdlRefused";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlRefused", "Refused", WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_VISIBLE, 40, 30,
                             300, 200, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const std::vector<int> placed{40, 30, 300, 200};
    ASSERT_TRUE(
        RunUntil([&] { return (client = WindowTitled(x, "Refused")) != 0 && ServerGeometry(x, client) == placed; }));
    EXPECT_TRUE(RunUntilIdle(x));

    struct TAsked {
        const char* name;
        std::vector<int> geometry;
    };
    const TAsked requests[] = {
        {"a move", {300, 200, 300, 200}},
        {"another move", {500, 120, 300, 200}},
        {"a resize", {40, 30, 420, 260}},
        {"a move and a resize", {200, 160, 360, 240}},
    };
    wm->Refuse(true);
    for (const TAsked& asked : requests) {
        SCOPED_TRACE(asked.name);
        const std::vector<int>& g = asked.geometry;
        SetWindowPos(h, nullptr, g[0], g[1], g[2], g[3], SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(RunUntil([&] { return Geometry(h) == placed; }))
            << Text(Geometry(h)) << " while the server has it at " << Text(ServerGeometry(x, client));
        EXPECT_EQ(ServerGeometry(x, client), placed);
        EXPECT_EQ(WindowFromPoint(POINT{placed[0] + 10, placed[1] + 10}), h);
        EXPECT_TRUE(RunUntil([&] {
            return ShownSize(h) == std::vector<int>{placed[2], placed[3]};
        })) << ShownSize(h)[0]
            << "x" << ShownSize(h)[1];
    }
    // What it takes again is followed as ever.
    wm->Refuse(false);
    const std::vector<int> moved{300, 200, 360, 240};
    SetWindowPos(h, nullptr, moved[0], moved[1], moved[2], moved[3], SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RunUntil([&] { return ServerGeometry(x, client) == moved; }));
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(Geometry(h), moved);

    wm.reset();
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

struct TMaximiseOrder {
    const char* name;
    bool own;         // the program's own maximise and restore, else a desktop's
    bool stateFirst;  // the window manager says the window is maximised before it places it
    bool together;    // the program reads nothing until all three are carried out
};

}  // namespace

// A maximise, a restore and a maximise again, the program's own or a
// desktop's, carried out by a window manager on a loaded machine: slow to
// answer, placing the window before it sizes it, its configure events read
// as they come or all together. The window ends as the window manager has
// it after each: in the window system, on the screen, and in the picture
// the display shows (it was painted at the restored size at the maximised
// place, the rest black, or kept the maximised size at the restored place).
TEST(SdlDisplay, AMaximiseRestoreAndMaximiseOnABusyMachineEndAsTheWindowManagerHasThem)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    const TMaximiseOrder orders[] = {
        {"the program's own, the state first, read as they come", true, true, false},
        {"the program's own, read together", true, false, true},
        {"a desktop's, read as they come", false, false, false},
        {"a desktop's, the state first, read together", false, true, true},
    };
    for (const TMaximiseOrder& order : orders) {
        SCOPED_TRACE(order.name);
        std::optional<TTestWindowManager> wm;
        wm.emplace(order.stateFirst);
        ASSERT_TRUE(StartSdlDisplay());
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window client = 0;
        HWND h = ShowMaximisable(x, "Busy maximise", client);
        ASSERT_NE(h, nullptr);
        const std::vector<int> normal{40, 30, 300, 200};
        EXPECT_TRUE(RunUntilIdle(x));
        XWindowAttributes root{};
        XGetWindowAttributes(x, DefaultRootWindow(x), &root);
        const std::vector<int> area{0, 0, root.width, root.height - 40};

        wm->InSteps(true);
        wm->Lag(order.together ? 120 : 0);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 2;
        // The window as the window manager has it, everywhere.
        const auto as = [&](const std::vector<int>& g) {
            return ServerGeometry(x, client) == g && Geometry(h) == g && ShownSize(h) == std::vector<int>{g[2], g[3]};
        };
        const auto why = [&] {
            return Text(Geometry(h)) + " while the server has it at " + Text(ServerGeometry(x, client)) + ", shown " +
                   std::to_string(ShownSize(h)[0]) + "x" + std::to_string(ShownSize(h)[1]);
        };
        int changes = 0;
        for (const bool on : {true, false, true}) {
            ++changes;
            if (order.own) {
                ShowWindow(h, on ? SW_MAXIMIZE : SW_RESTORE);
            } else {
                e.xclient.data.l[0] = on ? 1 : 0;
                XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
                XSync(x, False);
            }
            if (order.together) {
                // Carried out on the server before the next is asked for,
                // the program reading none of its events meanwhile.
                WaitOutside([&] { return wm->StateChanges() >= changes; });
                ASSERT_EQ(wm->StateChanges(), changes);
                continue;
            }
            const std::vector<int>& now = on ? area : normal;
            EXPECT_TRUE(RunUntil([&] { return wm->StateChanges() >= changes && as(now); }))
                << "after change " << changes << ": " << why();
        }
        wm->Lag(0);
        EXPECT_TRUE(RunUntil([&] { return as(area) && IsZoomed(h) != FALSE && NetMaximised(x, client); })) << why();
        EXPECT_TRUE(RunUntil([&] { return ServerPixel(x, client, area[2] - 5, area[3] - 5) == 0xFF0000; }))
            << "the window's far corner is not painted";

        wm.reset();
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

#if defined(MG_TEST_XTEST)

namespace {

// A window whose top 24 rows are a title bar drawn in its client area, as a
// skinned form's: a press there hands the drag to the window system's move
// loop (without a point: the loop takes the press's own).
LRESULT TitleBarInClient(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN && GET_Y_LPARAM(lParam) < 24) {
        ReleaseCapture();
        SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    }
    return PaintRed(hwnd, message, wParam, lParam);
}

struct TDragOrder {
    const char* name;
    bool managed;      // under a window manager
    bool doubleClick;  // a double click on the title bar comes first
};

}  // namespace

// A quick drag of a title bar whose press, moves and release have all come
// before the program reads any (it was busy, with a double click on the
// title bar before it or with something else): the window ends where the
// button was let go, as the move loop ends a drag, with or without a window
// manager.
TEST(SdlDisplay, ADragReadInOneBatchEndsWhereTheButtonIsLetGo)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    const TDragOrder orders[] = {
        {"press, moves, release", false, false},
        {"a double click, then press, moves, release", false, true},
        {"press, moves, release, managed", true, false},
        {"a double click, then press, moves, release, managed", true, true},
    };
    for (const TDragOrder& order : orders) {
        SCOPED_TRACE(order.name);
        std::optional<TTestWindowManager> wm;
        if (order.managed)
            wm.emplace();
        ASSERT_TRUE(StartSdlDisplay());
        WNDCLASSA wc{};
        wc.lpfnWndProc = TitleBarInClient;
        wc.lpszClassName = "SdlBusyDrag";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND h = CreateWindowExA(0, "SdlBusyDrag", "Busy drag", WS_POPUP | WS_VISIBLE, 100, 80, 240, 140, nullptr,
                                 nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        SetActiveWindow(h);
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window client = 0;
        const std::vector<int> placed{100, 80, 240, 140};
        ASSERT_TRUE(RunUntil(
            [&] { return (client = WindowTitled(x, "Busy drag")) != 0 && ServerGeometry(x, client) == placed; }));
        EXPECT_TRUE(RunUntilIdle(x));

        // A hand, while the program reads nothing.
        const auto button = [&](bool down) { XTestFakeButtonEvent(x, 1, down ? True : False, CurrentTime); };
        XTestFakeMotionEvent(x, -1, 220, 92, CurrentTime);
        if (order.doubleClick)
            for (int i = 0; i < 2; ++i) {
                button(true);
                button(false);
            }
        button(true);
        for (int i = 1; i <= 5; ++i)
            XTestFakeMotionEvent(x, -1, 220 + 60 * i / 5, 92 + 40 * i / 5, CurrentTime);
        button(false);
        XSync(x, False);
        usleep(100000);

        const std::vector<int> moved{160, 120, 240, 140};
        EXPECT_TRUE(RunUntil([&] { return Geometry(h) == moved && ServerGeometry(x, client) == moved; }))
            << Text(Geometry(h)) << " while the server has it at " << Text(ServerGeometry(x, client));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_GE(GetKeyState(VK_LBUTTON), 0);

        wm.reset();
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

namespace {

// The server's keyboard focus now.
::Window ServerFocus(::Display* x)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
}

}  // namespace

// A dialog that had the keys is hidden, and the window below it activated,
// before the window manager gets round to the program's request to focus
// that window (the test's window manager never does): the program hands
// the keys on itself, so a key typed right after the dialog closed reaches
// the window below (it went to nobody; on a busy desktop the menu keys
// typed after Escape were lost). A modal dialog is hidden before its owner
// is enabled and activated: its keys are on the owner as it goes. Where
// another program has the keys, they stay there.
TEST(SdlDisplay, TheKeysTypedAsADialogClosesGoToTheWindowBelowBeforeTheWindowManagerActs)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::optional<TTestWindowManager> wm;
    wm.emplace();
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlKeysOnClose";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND owner = CreateWindowExA(0, "SdlKeysOnClose", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 300,
                                 nullptr, nullptr, 0, nullptr);
    HWND dialog = CreateWindowExA(0, "SdlKeysOnClose", "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 120,
                                  100, 200, 120, owner, nullptr, 0, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(dialog, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window ownerWindow = 0;
    ::Window dialogWindow = 0;
    ASSERT_TRUE(RunUntil([&] {
        ownerWindow = WindowTitled(x, "Owner");
        dialogWindow = WindowTitled(x, "Dialog");
        return ownerWindow != 0 && dialogWindow != 0;
    }));
    const ::Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 600, 400, 100, 80, 0, 0, 0);
    XMapWindow(x, other);
    XSync(x, False);
    EXPECT_TRUE(RunUntilIdle(x));

    struct TCase {
        const char* name;
        bool dialogHasKeys;  // else another program's window has them
        bool modal;          // the owner is disabled until the dialog is hidden
    };
    const TCase cases[] = {
        {"the dialog has the keys", true, false},
        {"a modal dialog has the keys, hidden before its owner is activated", true, true},
        {"another program has the keys", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EnableWindow(owner, c.modal ? FALSE : TRUE);
        ShowWindow(dialog, SW_SHOW);
        ASSERT_TRUE(RunUntil([&] { return IsWindowVisible(dialog) != FALSE; }));
        ASSERT_TRUE(RunUntil([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(x, dialogWindow, &a) != 0 && a.map_state == IsViewable;
        }));
        // Where a window manager puts the keys.
        XSetInputFocus(x, c.dialogHasKeys ? dialogWindow : other, RevertToParent, CurrentTime);
        XSync(x, False);
        if (c.dialogHasKeys)
            ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == dialog; }));
        else
            ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == nullptr; }));
        ShowWindow(dialog, SW_HIDE);
        if (c.modal) {
            // Nothing is active yet: the keys are on the owner already.
            XSync(x, False);
            EXPECT_EQ(ServerFocus(x), ownerWindow) << "the keys go to 0x" << std::hex << ServerFocus(x);
            EnableWindow(owner, TRUE);
            SetActiveWindow(owner);
        }
        const ::Window wanted = c.dialogHasKeys ? ownerWindow : other;
        EXPECT_TRUE(RunUntil([&] { return ServerFocus(x) == wanted; }))
            << "the keys go to 0x" << std::hex << ServerFocus(x) << ", not to 0x" << wanted;
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(ServerFocus(x), wanted);
    }

    XDestroyWindow(x, other);
    wm.reset();
    DestroyWindow(dialog);
    DestroyWindow(owner);
    WinShutdown();
    XCloseDisplay(x);
}

// The user went to another program while the program was busy (it read
// nothing since): an activation, a window of ours going or one shown, which
// the program makes before it reads that the keys went, leaves the keys
// with the other program, whose window the server says has them, with a
// window manager (which the program otherwise beats to the keys) and
// without one (where the program gives its windows the keys itself, and
// SDL focuses each window it shows). A window shown then tells a window
// manager that no input of the user asked for it (a user time of 0, which
// keeps a window manager that prevents focus stealing from focusing it),
// and the program is in the background. A click on a window of ours after
// that brings the keys back (without a window manager the program moves
// them itself, at the click's time).
TEST(SdlDisplay, KeysAnotherProgramTookWhileTheProgramWasBusyStayThere)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    for (const bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        std::optional<TTestWindowManager> wm;
        if (managed)
            wm.emplace();
        ASSERT_TRUE(StartSdlDisplay());
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintRed;
        wc.lpszClassName = "SdlKeysElsewhere";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND first = CreateWindowExA(0, "SdlKeysElsewhere", "First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200,
                                     nullptr, nullptr, 0, nullptr);
        HWND second = CreateWindowExA(0, "SdlKeysElsewhere", "Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 380, 30, 300,
                                      200, nullptr, nullptr, 0, nullptr);
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window firstWindow = 0;
        ::Window secondWindow = 0;
        ASSERT_TRUE(RunUntil([&] {
            firstWindow = WindowTitled(x, "First");
            secondWindow = WindowTitled(x, "Second");
            return firstWindow != 0 && secondWindow != 0;
        }));
        const ::Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 700, 300, 100, 80, 0, 0, 0);
        XMapWindow(x, other);
        XSync(x, False);
        ASSERT_TRUE(RunUntil([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(x, other, &a) != 0 && a.map_state == IsViewable;
        }));

        struct TStep {
            const char* name;
            std::function<void()> act;
            bool shows = false;  // `act` shows the second window, hidden before
        };
        const TStep steps[] = {
            {"a window of ours activated", [&] { SetActiveWindow(second); }},
            {"the window with the keys hidden", [&] { ShowWindow(first, SW_HIDE); }},
            {"a window of ours shown", [&] { ShowWindow(second, SW_SHOW); }, true},
        };
        const Atom userTime = XInternAtom(x, "_NET_WM_USER_TIME", False);
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.shows) {
                ShowWindow(second, SW_HIDE);
                ASSERT_TRUE(RunUntil([&] {
                    XWindowAttributes a{};
                    return XGetWindowAttributes(x, secondWindow, &a) != 0 && a.map_state != IsViewable;
                }));
            }
            ShowWindow(first, SW_SHOW);
            SetActiveWindow(first);
            // The keys in the first window, and the program knows it.
            XSetInputFocus(x, firstWindow, RevertToParent, CurrentTime);
            XSync(x, False);
            ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == first && ServerFocus(x) == firstWindow; }));
            EXPECT_TRUE(RunUntilIdle(x));
            // The user goes to another program; the program, busy, reads
            // nothing of it before it acts.
            XSetInputFocus(x, other, RevertToParent, CurrentTime);
            XSync(x, False);
            step.act();
            XSync(x, False);
            EXPECT_EQ(ServerFocus(x), other) << "the keys went to 0x" << std::hex << ServerFocus(x);
            EXPECT_TRUE(RunUntilIdle(x));
            EXPECT_EQ(ServerFocus(x), other) << "the keys went to 0x" << std::hex << ServerFocus(x);
            if (step.shows)
                EXPECT_EQ(XProperty32(x, secondWindow, userTime, XA_CARDINAL, 1), std::vector<unsigned long>{0});
            EXPECT_TRUE(RunUntil([] { return GetActiveWindow() == nullptr; })) << "the program stays active";
        }
#if defined(MG_TEST_XTEST)
        if (!managed) {
            // The user clicks the first window: the keys come back to it.
            ShowWindow(first, SW_SHOW);
            ASSERT_TRUE(RunUntil([&] {
                XWindowAttributes a{};
                return XGetWindowAttributes(x, firstWindow, &a) != 0 && a.map_state == IsViewable;
            }));
            XTestFakeMotionEvent(x, -1, 100, 100, CurrentTime);
            XTestFakeButtonEvent(x, 1, True, CurrentTime);
            XTestFakeButtonEvent(x, 1, False, CurrentTime);
            XSync(x, False);
            EXPECT_TRUE(RunUntil([&] { return ServerFocus(x) == firstWindow; }))
                << "the keys stay in 0x" << std::hex << ServerFocus(x);
        }
#endif
        XDestroyWindow(x, other);
        XSync(x, False);
        DestroyWindow(second);
        DestroyWindow(first);
        wm.reset();
        WinShutdown();
        XCloseDisplay(x);
    }
}

// A window the program minimised and hid (a main window in the tray) that a
// window manager maps again (wmctrl -a, a task bar): the window manager
// maps the window before the frame around it, and SDL may report the map
// while the frame is still unmapped. The window comes back all the same
// (the map is not one from before the program hid it), and it has the
// keys. The frame here is a window of the test's that the program's window
// is put into, mapped a moment after it.
TEST(SdlDisplay, AHiddenWindowMappedFromOutsideComesBackBeforeItsFrameIsMapped)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TTestWindowManager wm;
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlMappedFromOutside";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlMappedFromOutside", "Outside", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 50, 300, 200,
                             nullptr, nullptr, 0, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] {
        XWindowAttributes a{};
        return (client = WindowTitled(x, "Outside")) != 0 && XGetWindowAttributes(x, client, &a) != 0 &&
               a.map_state == IsViewable;
    }));
    // Minimised once the window manager has iconified it.
    ShowWindow(h, SW_MINIMIZE);
    ASSERT_TRUE(RunUntil([&] { return TTestWindowManager::StateOf(x, client) == 3 && IsIconic(h) != FALSE; }));
    ShowWindow(h, SW_HIDE);
    ASSERT_TRUE(RunUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, client, &a) != 0 && a.map_state == IsUnmapped;
    }));
    EXPECT_TRUE(RunUntilIdle(x));
    ASSERT_FALSE(IsWindowVisible(h));

    const ::Window frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 60, 50, 300, 200, 0, 0, 0);
    XReparentWindow(x, client, frame, 0, 0);
    XMapWindow(x, client);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return IsWindowVisible(h) != FALSE && IsIconic(h) == FALSE; }))
        << "the window mapped from outside stays hidden";
    XMapWindow(x, frame);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return GetActiveWindow() == h; })) << "the window that came back is not active";

    // The window gone from the frame before the frame goes (the program,
    // without a window, reports nothing).
    DestroyWindow(h);
    EXPECT_TRUE(RunUntil([&] {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 1;
        if (XQueryTree(x, frame, &root, &parent, &children, &count) != 0 && children != nullptr)
            XFree(children);
        return count == 0;
    }));
    XDestroyWindow(x, frame);
    XSync(x, False);
    WinShutdown();
    XCloseDisplay(x);
}
namespace {

// The presses a window took, as messages, and when each says it was made.
struct TPressed {
    std::vector<UINT> messages;
    std::vector<DWORD> made;
    std::function<void()> onFirst;  // what the program does with the first
};
TPressed* g_pressed = nullptr;

LRESULT RecordPresses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && g_pressed != nullptr) {
        g_pressed->messages.push_back(message);
        g_pressed->made.push_back(static_cast<DWORD>(GetMessageTime()));
        if (g_pressed->messages.size() == 1 && g_pressed->onFirst)
            g_pressed->onFirst();
        return 0;
    }
    return PaintRed(hwnd, message, wParam, lParam);
}

// Keeps the program busy, reading nothing, until its clock has passed the
// double-click time since it started; returns the time it stopped, before
// which it read nothing.
DWORD BusyPastTheDoubleClickTime()
{
    const DWORD since = GetTickCount();
    DWORD now = since;
    while (now - since <= GetDoubleClickTime()) {
        usleep(1000);
        now = GetTickCount();
    }
    return now;
}

}  // namespace

// Two presses are a double click by when the user made them, as the server
// dates them, not by when the program read them: made close together while
// the program was busy between them (it read the second long after the
// first), or both read long after they were made, they are a double click;
// made further apart than the double-click time and read together, they are
// two clicks. GetMessageTime tells when each was made: before the program,
// busy, could read it, however long the machine took to make it.
TEST(SdlDisplay, ADoubleClickCountsByWhenThePressesWereMade)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordPresses;
    wc.lpszClassName = "SdlDoubleClick";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlDoubleClick", "Double click", WS_POPUP | WS_VISIBLE, 100, 80, 240, 140, nullptr,
                             nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const std::vector<int> placed{100, 80, 240, 140};
    ASSERT_TRUE(RunUntil(
        [&] { return (client = WindowTitled(x, "Double click")) != 0 && ServerGeometry(x, client) == placed; }));
    XTestFakeMotionEvent(x, -1, 200, 150, CurrentTime);
    XSync(x, False);
    EXPECT_TRUE(RunUntilIdle(x));

    const DWORD doubleClick = GetDoubleClickTime();
    // A press and its release, `delay` ms after the request reaches the
    // server (the server waits that long before it makes them).
    const auto click = [&](unsigned long delay) {
        XTestFakeButtonEvent(x, 1, True, delay);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    };
    // When the program stopped being busy with the second press made and
    // not yet read.
    DWORD busyUntil = 0;
    struct TCase {
        const char* name;
        std::function<void(TPressed&)> make;
        UINT second;
    };
    const TCase cases[] = {
        {"the program busy between the presses",
         [&](TPressed& pressed) {
             pressed.onFirst = [&] {
                 click(0);
                 busyUntil = BusyPastTheDoubleClickTime();
             };
             click(0);
         },
         WM_LBUTTONDBLCLK},
        {"both read long after they were made",
         [&](TPressed&) {
             click(0);
             click(0);
             busyUntil = BusyPastTheDoubleClickTime();
         },
         WM_LBUTTONDBLCLK},
        {"made further apart than the double-click time, read together",
         [&](TPressed&) {
             click(0);
             click(doubleClick + 100);
         },
         WM_LBUTTONDOWN},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPressed pressed;
        g_pressed = &pressed;
        c.make(pressed);
        EXPECT_TRUE(RunUntil([&] { return pressed.messages.size() >= 2; }));
        EXPECT_TRUE(RunUntilIdle(x));
        g_pressed = nullptr;
        ASSERT_EQ(pressed.messages.size(), 2u);
        EXPECT_EQ(pressed.messages[0], static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(pressed.messages[1], c.second);
        const DWORD apart = pressed.made[1] - pressed.made[0];
        if (c.second == WM_LBUTTONDBLCLK) {
            // Made when the user pressed, before the program read it: a
            // press dated when it was read dates from after the program
            // was busy. The two clocks wrap alike.
            EXPECT_LE(apart, doubleClick);
            EXPECT_LT(static_cast<std::int32_t>(pressed.made[1] - busyUntil), 0);
        } else {
            // The server's delay of 100 ms past the double-click time may
            // date its press a millisecond early (its clock's steps).
            EXPECT_GT(apart, doubleClick);
        }
    }

    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

#endif
