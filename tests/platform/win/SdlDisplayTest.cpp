// The SDL2 display against a real (virtual) X server: CTest runs this under
// tests/with-xvfb as win.sdl_under_xvfb; without an X display it skips.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#if defined(MG_TEST_XTEST)
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/gdi/Gdi.h"
#include "platform/win/DesktopInput.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/TrayArea.h"
#include "platform/win/User.h"
#include "platform/win/X11Keys.h"
#include "platform/win/X11Stacking.h"
#include "platform/win/X11WindowManager.h"
#include "tests/platform/win/SdlTestX.h"
#include "tests/support/TestServer.h"
#include "tests/support/XProperty.h"

using sdltest::AskIdle;
using sdltest::Geometry;
using sdltest::HangCeilingPassed;
using sdltest::NetMaximised;
using sdltest::OpenX;
using sdltest::PaintRed;
using sdltest::PaintRedAtLeast;
using sdltest::RunUntil;
using sdltest::RunUntilAnswered;
using sdltest::RunUntilIdle;
using sdltest::ServerGeometry;
using sdltest::ServerPixel;
using sdltest::ShowMaximisable;
using sdltest::ShownSize;
using sdltest::StackedAbove;
using sdltest::StartSdlDisplay;
using sdltest::Text;
using sdltest::TTestWindowManager;
using sdltest::WaitOutside;
using sdltest::WindowTitled;

namespace {

// A system tray of the test's own, on a connection of its own: it owns the
// screen's tray selection, announces itself, and docks (at 24 x 24, on its
// grey area) the windows that ask.
class TTestTray {
public:
    TTestTray() : x_(OpenX())
    {
        const ::Window root = DefaultRootWindow(x_);
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x_));
        const Atom selection = XInternAtom(x_, name.c_str(), False);
        opcode_ = XInternAtom(x_, "_NET_SYSTEM_TRAY_OPCODE", False);
        manager_ = XCreateSimpleWindow(x_, root, 0, 0, 1, 1, 0, 0, 0);
        area_ = XCreateSimpleWindow(x_, root, 300, 0, 200, 40, 0, 0, kGrey);
        XMapWindow(x_, area_);
        XSetSelectionOwner(x_, selection, manager_, CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = root;
        e.xclient.message_type = XInternAtom(x_, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = static_cast<long>(selection);
        e.xclient.data.l[2] = static_cast<long>(manager_);
        XSendEvent(x_, root, False, StructureNotifyMask, &e);
        XSync(x_, False);
    }
    ~TTestTray() { Close(); }

    // The icons that asked to dock since the last call, left as they are
    // (a tray that ignores them).
    std::vector<::Window> DockRequests()
    {
        std::vector<::Window> asked;
        if (x_ == nullptr)  // ended
            return asked;
        XSync(x_, False);
        while (XPending(x_) > 0) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == opcode_ && e.xclient.data.l[1] == 0)
                asked.push_back(static_cast<::Window>(e.xclient.data.l[2]));
        }
        return asked;
    }
    // Docks the icons that asked since the last call; the last one docked.
    ::Window TakeDockRequests()
    {
        for (const ::Window asked : DockRequests())
            Take(asked);
        return icon_;
    }
    // Docks an icon that asked. Kept, it is handed back to the root window
    // when the tray ends; else it ends with the tray.
    void Take(::Window icon, bool keep = true)
    {
        icon_ = icon;
        if (keep)
            XAddToSaveSet(x_, icon_);
        XReparentWindow(x_, icon_, area_, 8, 8);
        XResizeWindow(x_, icon_, 24, 24);
        XMapWindow(x_, icon_);
        XSync(x_, False);
    }
    // Hides its area with the icon in it (a panel hidden with the tray in
    // it), or shows it again.
    void Hide(bool hidden)
    {
        if (hidden)
            XUnmapWindow(x_, area_);
        else
            XMapWindow(x_, area_);
        XSync(x_, False);
    }
    // Hands the docked icon back to the root window, and stays.
    void LetGo()
    {
        XUnmapWindow(x_, icon_);
        XReparentWindow(x_, icon_, DefaultRootWindow(x_), 0, 0);
        XRemoveFromSaveSet(x_, icon_);
        XSync(x_, False);
        icon_ = 0;
    }

    // The colour of a pixel of the docked icon, 0xRRGGBB.
    [[nodiscard]] unsigned long IconPixel(int x, int y) { return ServerPixel(x_, icon_, x, y); }
    [[nodiscard]] std::string IconName()
    {
        char* name = nullptr;
        std::string out;
        if (XFetchName(x_, icon_, &name) != 0 && name != nullptr) {
            out = name;
            XFree(name);
        }
        return out;
    }
    // A press or release on the icon, as the server would report it.
    void Button(unsigned button, bool down, unsigned long time)
    {
        XEvent e{};
        e.xbutton.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.window = icon_;
        e.xbutton.root = DefaultRootWindow(x_);
        e.xbutton.x = e.xbutton.y = 12;
        e.xbutton.x_root = 320;
        e.xbutton.y_root = 20;
        e.xbutton.button = button;
        e.xbutton.time = time;
        e.xbutton.same_screen = True;
        XSendEvent(x_, icon_, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
        XSync(x_, False);
    }
    // The tray's program ends: the server hands the icon back to the root
    // window and destroys the tray's windows.
    void Close()
    {
        if (x_ != nullptr)
            XCloseDisplay(x_);
        x_ = nullptr;
    }

    static constexpr unsigned long kGrey = 0x303030;

private:
    ::Display* x_;
    Atom opcode_ = 0;
    ::Window manager_ = 0;
    ::Window area_ = 0;
    ::Window icon_ = 0;
};

std::vector<std::pair<UINT, WPARAM>>& TrayLog()
{
    static std::vector<std::pair<UINT, WPARAM>> log;
    return log;
}

// A red window that hides in the tray when minimised (a main window with its
// tray icon).
LRESULT PaintRedIntoTray(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TrayAreaHidesMinimizedMessage())
        return 1;
    return PaintRed(hwnd, message, wParam, lParam);
}

LRESULT RecordTray(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 1)
        TrayLog().emplace_back(static_cast<UINT>(lParam), wParam);
    else if (message == TrayAreaChangedMessage())
        TrayLog().emplace_back(0u, wParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

TEST(SdlDisplay, ShowsAWindowAndTakesAScreenshotThatIsNotBlank)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::string error;
    std::unique_ptr<TDisplay> sdl = CreateSdlDisplay(&error);
    if (!sdl) {
        if (std::getenv("MG_XVFB") != nullptr)
            FAIL() << "SDL2 could not open the virtual display: " << error;
        GTEST_SKIP() << "SDL2 cannot open the display: " << error;
    }
    TDisplay* display = sdl.get();
    SetDisplay(std::move(sdl));
    WinInit();
    EXPECT_STREQ(CurrentDisplay().Name(), "sdl");
    // An interrupt or a termination still ends the program.
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    WNDCLASSA wc;
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlSmoke";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlSmoke", "Smoke", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    // Paint and present (the loop presents when it runs out of messages).
    MSG m;
    for (int i = 0; i < 50; ++i) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }
    HBITMAP shot = display->Screenshot(h);
    ASSERT_NE(shot, nullptr);
    BITMAP bm;
    GetObject(shot, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 120);
    EXPECT_EQ(bm.bmHeight, 80);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    int red = 0;
    for (int y = 0; y < bm.bmHeight; y += 4)
        for (int x = 0; x < bm.bmWidth; x += 4)
            if (GetPixel(dc, x, y) == RGB(255, 0, 0))
                ++red;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    EXPECT_EQ(red, (120 / 4) * (80 / 4));
    // Text goes to the system clipboard.
    display->SetClipboardText("Marrowgate");
    std::string text;
    if (display->GetClipboardText(text)) {
        EXPECT_EQ(text, "Marrowgate");
    }
    DestroyWindow(h);
    WinShutdown();
}

// The idle reports to a test that drives the program through the server
// (MG_IDLE_REPORT): a query written before the display listened is still
// answered once it has a window; a query written after the test's input is
// answered only once the program has taken that input, and counts the
// events it took; asked again with nothing sent since, the program takes
// none.
TEST(SdlDisplay, AnswersAnIdleQueryOnceItHasTakenTheEventsBeforeIt)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    const unsigned long missed = AskIdle(x);
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlIdle";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlIdle", "Idle", WS_POPUP | WS_VISIBLE, 40, 30, 120, 80, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    const auto end = std::chrono::steady_clock::now() + sdltest::kHangCeiling;
    const std::vector<unsigned long> first = RunUntilAnswered(x, missed, end);
    ASSERT_EQ(first.size(), 2u) << "the query written before the display listened was not answered";
    EXPECT_EQ(first[0], missed);

    // Moved from outside (no window manager runs): the window system has
    // followed the move when the query written after it is answered.
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Idle")) != 0; }));
    XMoveWindow(x, client, 200, 150);
    const unsigned long afterMove = AskIdle(x);
    const std::vector<unsigned long> moved = RunUntilAnswered(x, afterMove, end);
    ASSERT_EQ(moved.size(), 2u) << "the query after the move was not answered";
    EXPECT_EQ(moved[0], afterMove);
    EXPECT_GE(moved[1], 1u) << "the move's events were not counted";
    EXPECT_EQ(Geometry(h), (std::vector<int>{200, 150, 120, 80}));
    EXPECT_TRUE(RunUntilIdle(x));

    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// Another program asks for the clipboard's text and closes the window it
// asked for it on before the answer comes (it gave up waiting, or ended):
// the answer fails on the server, which is no fault of the program's and
// is not reported as one (every such answer printed an X error).
TEST(SdlDisplay, AClipboardRequestorThatLeavesBeforeTheAnswerIsNoError)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    testing::internal::CaptureStderr();
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlClipboardOwner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlClipboardOwner", "Clipboard owner", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr,
                             nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    CurrentDisplay().SetClipboardText("Marrowgate");
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    const Atom property = XInternAtom(x, "MG_TEST_CLIPBOARD", False);
    ASSERT_TRUE(RunUntil([&] { return XGetSelectionOwner(x, clipboard) != None; }));
    const auto ask = [&] {
        const ::Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(x, clipboard, utf8, property, w, CurrentTime);
        XSync(x, False);
        return w;
    };
    // Three requestors that leave at once, then one that waits: the answers
    // go in order, so once the last has its answer the others have had theirs.
    for (int i = 0; i < 3; ++i)
        XDestroyWindow(x, ask());
    const ::Window waiting = ask();
    XEvent answer{};
    EXPECT_TRUE(RunUntil([&] { return XCheckTypedWindowEvent(x, waiting, SelectionNotify, &answer) != False; }));
    EXPECT_NE(answer.xselection.property, static_cast<Atom>(None));
    EXPECT_TRUE(RunUntilIdle(x));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
    XDestroyWindow(x, waiting);
    XCloseDisplay(x);
    DestroyWindow(h);
    WinShutdown();
}

// An X display that cannot be reached is an error: SDL's off-screen driver,
// which starts anywhere and shows nothing, is not taken in its place (a
// refused connection to a busy server once left a program with no window on
// the screen).
TEST(SdlDisplay, AnXDisplayThatCannotBeReachedIsAnErrorNotAnInvisibleDisplay)
{
    auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> display = keep("DISPLAY");
    const std::optional<std::string> driver = keep("SDL_VIDEODRIVER");
    setenv("DISPLAY", ":4093", 1);  // no server there
    unsetenv("SDL_VIDEODRIVER");
    testing::internal::CaptureStderr();  // Wayland's client library says it has no socket
    std::string error;
    std::unique_ptr<TDisplay> sdl = CreateSdlDisplay(&error);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdl, nullptr);
    EXPECT_FALSE(error.empty());
    sdl.reset();
    // Asked for by name, the off-screen driver is taken.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    sdl = CreateSdlDisplay(&error);
    EXPECT_NE(sdl, nullptr) << error;
    sdl.reset();
    for (const auto& [name, value] : {std::pair{"DISPLAY", display}, std::pair{"SDL_VIDEODRIVER", driver}}) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

TEST(SdlDisplay, DocksTheTrayIconsInAnX11SystemTrayThatComesAndGoes)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    testing::internal::CaptureStderr();
    WNDCLASSA wc;
    wc.lpfnWndProc = RecordTray;
    wc.lpszClassName = "SdlTray";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND owner = CreateWindowExA(0, "SdlTray", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr);
    // A shown window gives the display its connection.
    HWND shown =
        CreateWindowExA(0, "SdlTray", "Shown", WS_POPUP | WS_VISIBLE, 40, 40, 60, 40, nullptr, nullptr, 0, nullptr);
    TTrayAreaIcon icon;
    icon.Window = owner;
    icon.Id = 1;
    icon.CallbackMessage = WM_APP + 1;
    icon.Tip = "Marrowgate";
    icon.Width = icon.Height = 16;
    icon.Pixels.assign(256, 0xFFA04614u);
    icon.Pixels[0] = 0;  // a transparent corner
    TrayAreaShow(icon);
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_FALSE(CurrentDisplay().HasNotificationArea()) << "no tray yet";
    // SDL selects the root window's events anew for each window it makes:
    // the tray's announcement must still be heard after one.
    HWND later =
        CreateWindowExA(0, "SdlTray", "Later", WS_POPUP | WS_VISIBLE, 140, 40, 60, 40, nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(RunUntilIdle());

    {
        // A tray comes: the icon docks, named after its tip, its picture
        // centred on the tray's background.
        TTestTray tray;
        ::Window docked = 0;
        ASSERT_TRUE(RunUntil([&] { return (docked = tray.TakeDockRequests()) != 0; }));
        EXPECT_TRUE(RunUntil([] { return CurrentDisplay().HasNotificationArea(); }));
        EXPECT_EQ(tray.IconName(), "Marrowgate");
        EXPECT_TRUE(RunUntil([&] { return tray.IconPixel(12, 12) == 0xA04614; }));
        EXPECT_EQ(tray.IconPixel(1, 1), TTestTray::kGrey) << "the tray's own background around the picture";
        EXPECT_EQ(tray.IconPixel(4, 4), TTestTray::kGrey) << "and through its transparent pixels";
        EXPECT_EQ(tray.IconPixel(5, 4), 0xA04614u);
        // The picture follows the icon.
        icon.Pixels.assign(256, 0xFF0000FFu);
        TrayAreaShow(icon);
        EXPECT_TRUE(RunUntil([&] { return tray.IconPixel(12, 12) == 0x0000FF; }));

        // Clicks on it come as the callback message, a quick second press as
        // a double click.
        TrayLog().clear();
        tray.Button(1, true, 1000);
        tray.Button(1, false, 1040);
        tray.Button(1, true, 1200);
        tray.Button(1, false, 1240);
        tray.Button(3, false, 3000);
        const std::vector<std::pair<UINT, WPARAM>> clicks = {
            {WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 1}, {WM_LBUTTONDBLCLK, 1}, {WM_LBUTTONUP, 1}, {WM_RBUTTONUP, 1}};
        EXPECT_TRUE(RunUntil([&] { return TrayLog().size() >= clicks.size(); }));
        EXPECT_EQ(TrayLog(), clicks);
        POINT cursor{};
        (void)GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, 320);
        EXPECT_EQ(cursor.y, 20);

        // The tray's program ends.
        TrayLog().clear();
        tray.Close();
        EXPECT_TRUE(RunUntil([] { return !CurrentDisplay().HasNotificationArea(); }));
        EXPECT_TRUE(RunUntil([] { return !TrayLog().empty(); }));
        EXPECT_EQ(TrayLog(), (std::vector<std::pair<UINT, WPARAM>>{{0u, 0}})) << "the area went away";
    }
    {
        // Another tray: the icon docks again.
        TTestTray tray;
        EXPECT_TRUE(RunUntil([&] { return tray.TakeDockRequests() != 0; }));
        EXPECT_TRUE(RunUntil([] { return CurrentDisplay().HasNotificationArea(); }));
        TrayAreaRemove(owner, 1);
        EXPECT_TRUE(RunUntilIdle());
    }
    EXPECT_TRUE(RunUntilIdle());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
    DestroyWindow(later);
    DestroyWindow(shown);
    DestroyWindow(owner);
    WinShutdown();
}

// A window manager takes a window into a frame of its own (reparenting it)
// while the configure event of the window's last move is still unread. SDL
// measures that event's place from the frame, not from the screen, and
// reports the window at twice its place; the window stays where the window
// system put it (a window centred on the screen used to open at twice its
// centred place now and then, and keep it).
TEST(SdlDisplay, AWindowKeepsItsPlaceWhenAWindowManagerFramesItAfterAMove)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlFramed";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlFramed", "Framed", WS_POPUP | WS_VISIBLE, 40, 30, 160, 90, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* wm = OpenX();
    ASSERT_NE(wm, nullptr);
    ::Window client = 0;
    // The window is mapped and named by the server in its own time.
    RunUntil([&] { return (client = WindowTitled(wm, "Framed")) != 0; });
    ASSERT_NE(client, 0u);

    // The move's configure event waits in SDL's queue...
    SetWindowPos(h, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // ...while the window manager frames the window where it is.
    const ::Window frame = XCreateSimpleWindow(wm, DefaultRootWindow(wm), 300, 200, 160, 90, 0, 0, 0);
    XReparentWindow(wm, client, frame, 0, 0);
    XMapWindow(wm, frame);
    XSync(wm, False);
    EXPECT_TRUE(RunUntilIdle());

    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(wm, client, DefaultRootWindow(wm), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);

    DestroyWindow(h);
    WinShutdown();
    XDestroyWindow(wm, frame);
    XCloseDisplay(wm);
}

namespace {

// Where the server has the window (its top-left corner on the screen), and
// whether it is shown.
struct TServerPlace {
    int x = -1;
    int y = -1;
    bool viewable = false;
    bool operator==(const TServerPlace&) const = default;
};
TServerPlace ServerPlace(::Display* x, ::Window w)
{
    TServerPlace p;
    XWindowAttributes a{};
    ::Window child = 0;
    if (w != 0 && XGetWindowAttributes(x, w, &a) != 0) {
        XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &p.x, &p.y, &child);
        p.viewable = a.map_state == IsViewable;
    }
    return p;
}

}  // namespace

// A window moved from outside, hidden, placed elsewhere by the program and
// shown again (a dialog's second showing), then moved from outside to the
// same place as before, is where the server has it: its clicks find it
// there. The program had asked for that place itself once (following the
// first move), and a move to a place it had asked for was taken for the
// late answer to that request, however long ago it was made; the window
// system kept the window where it had shown it. With and without a window
// manager (which the outside's moves then go through).
TEST(SdlDisplay, AWindowShownAgainFollowsAMoveToAPlaceItHadBefore)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        std::optional<TTestWindowManager> wm;
        if (managed)
            wm.emplace();
        ASSERT_TRUE(StartSdlDisplay());
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintRed;
        wc.lpszClassName = "SdlShownAgain";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND h = CreateWindowExA(0, "SdlShownAgain", "Shown again", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 30, 160, 90,
                                 nullptr, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window client = 0;
        ASSERT_TRUE(RunUntil([&] {
            return (client = WindowTitled(x, "Shown again")) != 0 &&
                   ServerPlace(x, client) == TServerPlace{40, 30, true};
        }));
        const auto believed = [&] {
            RECT r{};
            GetWindowRect(h, &r);
            return TServerPlace{r.left, r.top, IsWindowVisible(h) != FALSE};
        };
        // The outside moves it (a user through the window manager, a tool):
        // the window system follows, and asks for that place itself.
        const auto moveFromOutside = [&](int left, int top) {
            XMoveWindow(x, client, left, top);
            XSync(x, False);
        };
        const TServerPlace aside{300, 200, true};
        moveFromOutside(300, 200);
        EXPECT_TRUE(RunUntil([&] { return believed() == aside && ServerPlace(x, client) == aside; }));

        for (int showing = 2; showing <= 3; ++showing) {
            SCOPED_TRACE("showing " + std::to_string(showing));
            // Hidden, placed by the program (centred again, as a dialog is)
            // and shown again.
            ShowWindow(h, SW_HIDE);
            EXPECT_TRUE(RunUntil([&] { return !ServerPlace(x, client).viewable; }));
            SetWindowPos(h, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(h, SW_SHOWNA);
            EXPECT_TRUE(RunUntil([&] {
                return ServerPlace(x, client) == TServerPlace{40, 30, true};
            })) << ServerPlace(x, client).x
                << "," << ServerPlace(x, client).y;
            // The same move as the first: the window system has the window
            // where the server does.
            moveFromOutside(300, 200);
            EXPECT_TRUE(RunUntil([&] { return believed() == aside; }))
                << believed().x << "," << believed().y << " while the server has it at " << ServerPlace(x, client).x
                << "," << ServerPlace(x, client).y;
            EXPECT_EQ(ServerPlace(x, client), aside);
            EXPECT_EQ(WindowFromPoint(POINT{310, 210}), h);
        }

        // Gone before the window, as in the tests above: its requests about
        // a destroyed window would end the process.
        wm.reset();
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

// A window manager that places a window elsewhere than the program asked
// (below a panel it keeps windows clear of) is followed: SDL, which took the
// new place for its own while it waited for its request to be carried out,
// reports no move of the window to it.
TEST(SdlDisplay, AWindowPlacedElsewhereThanAskedByTheWindowManagerIsFollowed)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::optional<TTestWindowManager> wm;
    wm.emplace(false, 40);
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlBelowPanel";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlBelowPanel", "Below the panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 50, 160, 90,
                             nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil(
        [&] { return (client = WindowTitled(x, "Below the panel")) != 0 && ServerPlace(x, client).viewable; }));
    for (const POINT& asked : {POINT{200, 10}, POINT{120, 0}}) {
        SCOPED_TRACE(std::to_string(asked.x) + "," + std::to_string(asked.y));
        SetWindowPos(h, nullptr, asked.x, asked.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const TServerPlace placed{asked.x, 40, true};
        EXPECT_TRUE(RunUntil([&] { return ServerPlace(x, client) == placed; }));
        EXPECT_TRUE(RunUntil([&] {
            RECT r{};
            GetWindowRect(h, &r);
            return r.left == placed.x && r.top == placed.y;
        }));
        EXPECT_EQ(WindowFromPoint(POINT{placed.x + 10, placed.y + 85}), h);
    }
    wm.reset();
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// A shaped window (the skinned forms' rounded frames) that changes its size
// stays where it is: SDL moves such a window off the screen while its shape
// is made again, and back only to a place with neither coordinate 0.
TEST(SdlDisplay, AShapedWindowKeepsItsPlaceWhenItsSizeChanges)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlShaped";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlShaped", "Shaped", WS_POPUP | WS_VISIBLE, 0, 40, 160, 90, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetWindowRgn(h, CreateRoundRectRgn(0, 0, 161, 91, 12, 12), TRUE);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    RunUntil([&] { return (client = WindowTitled(x, "Shaped")) != 0; });
    const auto place = [&] {
        XWindowAttributes a{};
        int sx = -1;
        int sy = -1;
        ::Window child = 0;
        if (client != 0 && XGetWindowAttributes(x, client, &a) != 0)
            XTranslateCoordinates(x, client, DefaultRootWindow(x), 0, 0, &sx, &sy, &child);
        return std::vector<int>{sx, sy, a.width, a.height};
    };
    for (const RECT& r : {RECT{0, 40, 300, 240}, RECT{20, 0, 220, 100}, RECT{30, 50, 190, 140}}) {
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        const std::vector<int> wanted{r.left, r.top, r.right - r.left, r.bottom - r.top};
        RunUntil([&] { return (client = WindowTitled(x, "Shaped")) != 0 && place() == wanted; });
        EXPECT_EQ(place(), wanted);
        RECT now{};
        GetWindowRect(h, &now);
        EXPECT_EQ(now.left, r.left);
        EXPECT_EQ(now.top, r.top);
    }
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// A window minimised by the window manager and then hidden (into the tray)
// is withdrawn, off the task bar, not left iconic; shown and restored, it
// is a normal window again at its place.
TEST(SdlDisplay, AMinimisedWindowThatIsHiddenIsWithdrawn)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    // Gone before the window: a request of its about a destroyed window
    // would meet Xlib's own error handler (SDL puts it back when it ends),
    // which ends the process.
    std::optional<TTestWindowManager> wm;
    wm.emplace();
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlWithdrawn";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlWithdrawn", "Withdrawn", WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE, 40, 30, 160, 90,
                             nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const auto state = [&] { return TTestWindowManager::StateOf(x, client); };
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Withdrawn")) != 0 && state() == NormalState; }));

    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(RunUntil([&] { return state() == IconicState; })) << state();
    ShowWindow(h, SW_HIDE);
    EXPECT_TRUE(RunUntil([&] { return state() == WithdrawnState; })) << state();

    ShowWindow(h, SW_SHOWMINIMIZED);
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(RunUntil([&] {
        XWindowAttributes a{};
        return state() == NormalState && XGetWindowAttributes(x, client, &a) != 0 && a.map_state == IsViewable &&
               a.x == 40 && a.y == 30;
    })) << state();
    EXPECT_FALSE(IsIconic(h));

    // Minimised and hidden at once, as a window going into the tray is: the
    // window manager iconifies it before the hiding, while it goes on or
    // after it (slow, as on a loaded machine); it ends withdrawn each time.
    for (int lag : {0, 0, 0, 0, 0, 0, 0, 0, 15, 15}) {
        wm->Lag(lag);
        ShowWindow(h, SW_MINIMIZE);
        ShowWindow(h, SW_HIDE);
        EXPECT_TRUE(RunUntil([&] { return state() == WithdrawnState; })) << "lag " << lag << ": " << state();
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(state(), WithdrawnState) << "lag " << lag;
        ShowWindow(h, SW_SHOWMINIMIZED);
        ShowWindow(h, SW_RESTORE);
        EXPECT_TRUE(RunUntil([&] { return state() == NormalState; })) << "lag " << lag << ": " << state();
    }

    wm.reset();
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// Without a window manager there is nothing to iconify a window into: a
// minimised window stays on the screen as it is where there is no tray
// either; one that hides in the tray, minimised while a tray is there, is
// unmapped, and given back when the tray goes. Any other window stays as it
// is with a tray there too.
TEST(SdlDisplay, WithoutAWindowManagerAMinimisedWindowStaysReachable)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedIntoTray;
    wc.lpszClassName = "SdlReachable";
    ASSERT_NE(RegisterClassA(&wc), 0);
    WNDCLASSA plainClass{};
    plainClass.lpfnWndProc = PaintRed;
    plainClass.lpszClassName = "SdlReachablePlain";
    ASSERT_NE(RegisterClassA(&plainClass), 0);
    HWND h = CreateWindowExA(0, "SdlReachable", "Reachable", WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE, 40, 30, 160, 90,
                             nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    HWND plain = CreateWindowExA(0, "SdlReachablePlain", "Plain", WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE, 240, 30, 160,
                                 90, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(plain, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const auto shown = [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, client, &a) != 0 && a.map_state == IsViewable && a.x == 40 && a.y == 30;
    };
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Reachable")) != 0 && shown(); }));

    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(RunUntil([&] { return IsIconic(h) == FALSE; }));
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_TRUE(shown());
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);

    {
        TTestTray tray;
        ASSERT_TRUE(RunUntil([] { return CurrentDisplay().HasNotificationArea(); }));
        ShowWindow(plain, SW_MINIMIZE);
        EXPECT_FALSE(IsIconic(plain)) << "a window that does not go into the tray";
        ShowWindow(h, SW_MINIMIZE);
        EXPECT_TRUE(RunUntil([&] { return !shown(); })) << "a tray may take it in";
        EXPECT_TRUE(IsIconic(h));
        tray.Close();
        EXPECT_TRUE(RunUntil([&] { return IsIconic(h) == FALSE && shown(); })) << "the tray went: it is back";
        EXPECT_TRUE(IsWindowVisible(plain));
        EXPECT_FALSE(IsIconic(plain));
    }

    DestroyWindow(plain);
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// The tray area is within the user's reach only while a tray holds the
// icon where it can be seen (not in a panel hidden with it), and every
// change of that is reported: a window minimised (without a window manager,
// unmapped on its way into the tray) while a tray holds the icon comes back
// whenever the tray stops holding it or it is hidden, and one minimised
// while no tray holds it stays as it is. What each tray does once the
// icon asked to dock in it, and the area's changes it makes (the tray's
// window of a tray run again at once may have the old one's id, which the
// server gives a new connection anew).
TEST(SdlDisplay, TheTrayAreaIsReachableOnlyWhileATrayHoldsTheIcon)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    testing::internal::CaptureStderr();
    WNDCLASSA trayClass{};
    trayClass.lpfnWndProc = RecordTray;
    trayClass.lpszClassName = "SdlTrayHolds";
    ASSERT_NE(RegisterClassA(&trayClass), 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedIntoTray;
    wc.lpszClassName = "SdlTrayHoldsWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND owner = CreateWindowExA(0, "SdlTrayHolds", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr);
    HWND h = CreateWindowExA(0, "SdlTrayHoldsWindow", "Held", WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE, 40, 30, 160, 90,
                             nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const auto shown = [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, client, &a) != 0 && a.map_state == IsViewable && a.x == 40 && a.y == 30;
    };
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Held")) != 0 && shown(); }));
    TTrayAreaIcon icon;
    icon.Window = owner;
    icon.Id = 1;
    icon.CallbackMessage = WM_APP + 1;
    icon.Tip = "Marrowgate";
    icon.Width = icon.Height = 16;
    icon.Pixels.assign(256, 0xFFA04614u);
    TrayAreaShow(icon);
    const auto reported = [] {
        std::vector<WPARAM> out;
        for (const auto& [message, reachable] : TrayLog())
            if (message == 0)
                out.push_back(reachable);
        return out;
    };
    // A tray the test runs at once after another: it takes the icon.
    const auto next = [](std::unique_ptr<TTestTray>& tray) {
        tray = std::make_unique<TTestTray>();
        EXPECT_TRUE(RunUntil([&] { return tray->TakeDockRequests() != 0; })) << "the new tray is not asked";
    };

    struct TCase {
        const char* what;
        bool takes;  // the tray takes the icon in (and the window is then minimised)
        bool keeps;  // and hands it back when it ends
        std::function<void(std::unique_ptr<TTestTray>&)> then;
        std::vector<WPARAM> reported;  // the area's changes: 1 within reach, 0 out of it
        bool reachable;                // at the end
    };
    const TCase cases[] = {
        {"takes it, and its program ends", true, true, [](auto& tray) { tray->Close(); }, {1, 0}, false},
        {"takes it, and its program ends with the icon", true, false, [](auto& tray) { tray->Close(); }, {1, 0}, false},
        {"takes it, and lets it go", true, true, [](auto& tray) { tray->LetGo(); }, {1, 0}, false},
        {"takes it, and is hidden with its panel", true, true, [](auto& tray) { tray->Hide(true); }, {1, 0}, false},
        {"takes it, is hidden with its panel, and shown again",
         true,
         true,
         [](auto& tray) {
             tray->Hide(true);
             EXPECT_TRUE(RunUntil([] { return !CurrentDisplay().HasNotificationArea(); }));
             tray->Hide(false);
         },
         {1, 0, 1},
         true},
        {"takes it, and is run again at once",
         true,
         true,
         [&](auto& tray) {
             tray->Close();
             next(tray);
         },
         {1, 0, 1},
         true},
        {"takes it, and is run again at once without handing it back",
         true,
         false,
         [&](auto& tray) {
             tray->Close();
             next(tray);
         },
         {1, 0, 1},
         true},
        {"ignores the request", false, false, [](auto&) {}, {}, false},
        {"ends before it takes it", false, false, [](auto& tray) { tray->Close(); }, {}, false},
        {"ends before it takes it, and another comes",
         false,
         false,
         [&](auto& tray) {
             tray->Close();
             next(tray);
         },
         {1},
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrayLog().clear();
        auto tray = std::make_unique<TTestTray>();
        std::vector<::Window> asked;
        ASSERT_TRUE(RunUntil([&] { return !(asked = tray->DockRequests()).empty(); }));
        EXPECT_EQ(asked.size(), 1u);
        // The request is not answered yet (or never will be): minimised, the
        // window has nowhere to go and stays as it is.
        ShowWindow(h, SW_MINIMIZE);
        EXPECT_TRUE(RunUntil([&] { return IsIconic(h) == FALSE && shown(); })) << "minimised before the tray holds it";
        EXPECT_FALSE(CurrentDisplay().HasNotificationArea());
        if (c.takes) {
            tray->Take(asked.front(), c.keeps);
            ASSERT_TRUE(RunUntil([] { return CurrentDisplay().HasNotificationArea(); }));
            ShowWindow(h, SW_MINIMIZE);
            EXPECT_TRUE(RunUntil([&] { return !shown(); })) << "a tray holds the icon: the window may go into it";
        }
        c.then(tray);
        EXPECT_TRUE(RunUntil([&] { return IsIconic(h) == FALSE && shown(); })) << "the window is not back";
        EXPECT_TRUE(RunUntilIdle());
        EXPECT_EQ(CurrentDisplay().HasNotificationArea(), c.reachable);
        EXPECT_EQ(reported(), c.reported);
        EXPECT_TRUE(tray->DockRequests().empty()) << "the icon asked a tray twice";
        tray.reset();
        EXPECT_TRUE(RunUntil([] { return !CurrentDisplay().HasNotificationArea(); }));
        EXPECT_TRUE(RunUntilIdle());
    }

    TrayAreaRemove(owner, 1);
    EXPECT_TRUE(RunUntilIdle());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
    DestroyWindow(h);
    DestroyWindow(owner);
    WinShutdown();
    XCloseDisplay(x);
}

// A window manager that takes a window's map request and answers it only
// after the display's bound for the map has passed (a slow one, on a busy
// machine): the show goes on without the map, which is not asked again once
// the window manager has mapped the window (it was raised over whatever
// came above it meanwhile), and no focus is given to the window while it is
// unmapped (an X error). Hidden before a map that comes late, the window
// stays hidden. A window manager that goes away holding the request (one
// restarted at that moment, as the window comes back from the tray) never
// maps the window, and SDL waits for a map without end: the program hung,
// its window never shown. The map is asked again until the window is
// mapped (here by the server, no window manager running any more).
TEST(SdlDisplay, AShowWhoseMapIsLateOrLostGoesOnAndAsksAgainWhileUnmapped)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlLateMap";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlLateMap", "Late map", WS_POPUP, 40, 30, 160, 90, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    // The slow window manager: it takes the map requests (and a raise of a
    // mapped window), carrying out none by itself.
    ::Display* holder = OpenX();
    ASSERT_NE(holder, nullptr);
    XSelectInput(holder, DefaultRootWindow(holder), SubstructureRedirectMask);
    XSync(holder, False);
    // The maps asked of it since the last look, and the raises ("raise").
    const auto requests = [&] {
        std::vector<std::string> asked;
        XSync(holder, False);
        while (XPending(holder) > 0) {
            XEvent e;
            XNextEvent(holder, &e);
            if (e.type == MapRequest)
                asked.push_back("map");
            else if (e.type == ConfigureRequest && (e.xconfigurerequest.value_mask & CWStackMode) != 0)
                asked.push_back("raise");
        }
        return asked;
    };
    const auto maps = [](const std::vector<std::string>& asked) {
        return std::count(asked.begin(), asked.end(), "map");
    };
    testing::internal::CaptureStderr();
    ShowWindow(h, SW_SHOWNOACTIVATE);  // returns once the bound has passed
    const ::Window client = WindowTitled(x, "Late map");
    ASSERT_NE(client, 0u);
    const auto viewable = [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, client, &a) != 0 && a.map_state == IsViewable;
    };
    EXPECT_FALSE(viewable());
    EXPECT_EQ(maps(requests()), 1);
    // Mapped now, just after the bound.
    XMapWindow(holder, client);
    XSync(holder, False);
    ASSERT_TRUE(RunUntil(viewable));
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_TRUE(requests().empty()) << "the map or a raise asked again after the window manager mapped the window";
    EXPECT_TRUE(viewable());

    // Shown and hidden before the late map: the window manager is told the
    // window is withdrawn, and no map is asked again.
    ShowWindow(h, SW_HIDE);
    XUnmapWindow(holder, client);
    XSync(holder, False);
    EXPECT_TRUE(RunUntilIdle(x));
    (void)requests();
    ShowWindow(h, SW_SHOWNOACTIVATE);
    EXPECT_EQ(maps(requests()), 1);
    ShowWindow(h, SW_HIDE);
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_TRUE(requests().empty()) << "the map of a hidden window asked again";
    EXPECT_FALSE(viewable());

    // Shown, and the window manager goes, the request with it.
    ShowWindow(h, SW_SHOWNOACTIVATE);
    EXPECT_EQ(maps(requests()), 1);
    XCloseDisplay(holder);
    EXPECT_TRUE(RunUntil(viewable)) << "the window is never mapped";
    EXPECT_TRUE(RunUntilIdle(x));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

COLORREF gPaintColour = RGB(255, 0, 0);

LRESULT PaintColour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return sdltest::PaintIn(gPaintColour, hwnd, message, wParam, lParam);
}

}  // namespace

// The program's minimise only asks the window manager: one that never
// iconifies (i3) leaves the window as it was, not minimised, still painting
// and where it was; one that iconifies it has the window system follow,
// and its restore brings the window back.
TEST(SdlDisplay, AMinimiseCountsOnceTheWindowManagerIconifiedTheWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::optional<TTestWindowManager> wm;
    wm.emplace();
    wm->Iconifies(false);
    ASSERT_TRUE(StartSdlDisplay());
    gPaintColour = RGB(255, 0, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintColour;
    wc.lpszClassName = "SdlIgnoredIconify";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlIgnoredIconify", "Ignored iconify", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                        40, 30, 160, 90, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const auto state = [&] { return TTestWindowManager::StateOf(x, client); };
    ASSERT_TRUE(RunUntil([&] {
        return (client = WindowTitled(x, "Ignored iconify")) != 0 && state() == NormalState &&
               ServerPixel(x, client, 10, 10) == 0xFF0000;
    }));
    const std::vector<int> placed = Geometry(h);

    SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(RunUntil([&] { return wm->IconifyRequests() == 1; }));
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_FALSE(IsIconic(h)) << "minimised while the window manager left the window as it was";
    EXPECT_EQ(Geometry(h), placed);
    EXPECT_EQ(state(), NormalState);
    // Still painted on the screen.
    gPaintColour = RGB(0, 0, 255);
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_TRUE(RunUntil([&] { return ServerPixel(x, client, 10, 10) == 0x0000FF; }))
        << "the window paints no more after the ignored minimise";

    // A window manager that iconifies.
    wm->Iconifies(true);
    SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(RunUntil([&] { return IsIconic(h) != FALSE && state() == IconicState; })) << state();
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_TRUE(IsIconic(h));
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(RunUntil([&] {
        XWindowAttributes a{};
        return state() == NormalState && XGetWindowAttributes(x, client, &a) != 0 && a.map_state == IsViewable;
    })) << state();
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(Geometry(h), placed);

    wm.reset();
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

// Whether the window's shape on the server holds the point.
bool InShape(::Display* x, ::Window w, int px, int py);

// Paints red and cuts the window to a rounded rectangle of its size on every
// WM_SIZE, as a skinned form does (for the iconic size too, when minimised).
LRESULT PaintRedRounded(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        SetWindowRgn(hwnd, CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, 12, 12), TRUE);
    }
    return PaintRed(hwnd, message, wParam, lParam);
}

}  // namespace

// Shown minimised without a window manager, a shaped window stays whole
// until the restore that comes at once: the region it makes for its iconic
// size does not cut it on the server, where a click before the restore (late
// on a busy machine) went through the cut-away part to the root window. Its
// own minimise there leaves it as it is.
TEST(SdlDisplay, WithoutAWindowManagerAMinimisedShapedWindowStaysWhole)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedRounded;
    wc.lpszClassName = "SdlRoundedReachable";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlRoundedReachable", "Rounded", WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE, 40, 30, 300,
                             200, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] {
        return (client = WindowTitled(x, "Rounded")) != 0 && InShape(x, client, 250, 150) && !InShape(x, client, 0, 0);
    }));

    ShowWindow(h, SW_MINIMIZE);
    EXPECT_FALSE(IsIconic(h));
    // The restore is posted, not run: the iconic region is the window's now.
    ShowWindow(h, SW_HIDE);
    ShowWindow(h, SW_SHOWMINIMIZED);
    ASSERT_TRUE(IsIconic(h));
    // Nothing to wait for but a shape that must not come: a while for it.
    bool cut = false;
    for (int i = 0; i < 25 && !cut; ++i) {
        usleep(20000);
        cut = !InShape(x, client, 250, 150);
    }
    EXPECT_FALSE(cut) << "the window was cut to its iconic region";

    EXPECT_TRUE(RunUntil([&] { return IsIconic(h) == FALSE; }));
    EXPECT_TRUE(RunUntil([&] { return InShape(x, client, 250, 150) && !InShape(x, client, 299, 199); }));

    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

// WM_NORMAL_HINTS as "MINW MINH MAXW MAXH" (0: not given).
std::vector<int> SizeHints(::Display* x, ::Window w)
{
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(x, w, &hints, &supplied);
    const bool least = (hints.flags & PMinSize) != 0;
    const bool largest = (hints.flags & PMaxSize) != 0;
    return {least ? hints.min_width : 0, least ? hints.min_height : 0, largest ? hints.max_width : 0,
            largest ? hints.max_height : 0};
}

// The functions _MOTIF_WM_HINTS allow (-1: it says nothing of them).
long MotifFunctions(::Display* x, ::Window w)
{
    const Atom motif = XInternAtom(x, "_MOTIF_WM_HINTS", False);
    const std::vector<unsigned long> hints = XProperty32(x, w, motif, motif, 5);
    return hints.size() >= 2 && (hints[0] & 1) != 0 ? static_cast<long>(hints[1]) : -1;
}

// Whether the window's shape on the server holds the point.
bool InShape(::Display* x, ::Window w, int px, int py)
{
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(x, w, ShapeBounding, &count, &ordering);
    bool in = false;
    for (int i = 0; i < count; ++i)
        in = in || (px >= rects[i].x && px < rects[i].x + rects[i].width && py >= rects[i].y &&
                    py < rects[i].y + rects[i].height);
    if (rects != nullptr)
        XFree(rects);
    return in;
}

}  // namespace

// Without a window manager the program's windows still say what a window
// manager would read: a sizeable window's least size and no largest one, a
// dialog's fixed size and its utility type, what each allows (the Motif
// functions), and the
// maximised state in _NET_WM_STATE, both ways. A size the server gives a
// window is the window's size, below its least size too.
TEST(SdlDisplay, AWindowsLimitsFunctionsAndMaximisedStateAreOnTheServer)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedAtLeast;
    wc.lpszClassName = "SdlLimits";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // Sizeable and shaped, as the skinned main window is.
    HWND sizeable = CreateWindowExA(0, "SdlLimits", "Sizeable",
                                    WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 40, 30,
                                    300, 200, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(sizeable, nullptr);
    SetWindowRgn(sizeable, CreateRoundRectRgn(0, 0, 301, 201, 12, 12), TRUE);
    ShowWindow(sizeable, SW_SHOWNORMAL);
    HWND dialog = CreateWindowExA(0, "SdlLimits", "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 400, 30,
                                  250, 120, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(dialog, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ::Window fixed = 0;
    ASSERT_TRUE(RunUntil([&] {
        client = WindowTitled(x, "Sizeable");
        fixed = WindowTitled(x, "Dialog");
        return client != 0 && fixed != 0 && ServerGeometry(x, client) == (std::vector<int>{40, 30, 300, 200});
    }));
    // Cut to its region: the corners off, the rest whole.
    EXPECT_FALSE(InShape(x, client, 0, 0));
    EXPECT_FALSE(InShape(x, client, 299, 199));
    EXPECT_TRUE(InShape(x, client, 6, 0));
    EXPECT_TRUE(InShape(x, client, 150, 100));
    EXPECT_TRUE(InShape(x, client, 299, 100));
    EXPECT_TRUE(InShape(x, fixed, 0, 0));
    EXPECT_EQ(SizeHints(x, client), (std::vector<int>{200, 150, 0, 0}));
    EXPECT_EQ(MotifFunctions(x, client), 2 | 4 | 8 | 16 | 32);  // resize, move, minimise, maximise, close
    EXPECT_EQ(SizeHints(x, fixed), (std::vector<int>{250, 120, 250, 120}));
    EXPECT_EQ(MotifFunctions(x, fixed), 4 | 32);  // move, close
    // A window manager offers a normal window full screen whatever its
    // size limits; a utility window it does not.
    const Atom type = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False);
    EXPECT_EQ(XProperty32(x, fixed, type, XA_ATOM, 4),
              (std::vector<unsigned long>{XInternAtom(x, "_NET_WM_WINDOW_TYPE_UTILITY", False)}));
    EXPECT_EQ(XProperty32(x, client, type, XA_ATOM, 4),
              (std::vector<unsigned long>{XInternAtom(x, "_NET_WM_WINDOW_TYPE_NORMAL", False)}));

    ShowWindow(sizeable, SW_MAXIMIZE);
    EXPECT_TRUE(RunUntil([&] { return NetMaximised(x, client); }));
    ShowWindow(sizeable, SW_RESTORE);
    EXPECT_TRUE(RunUntil([&] { return !NetMaximised(x, client); }));

    // Maximised from outside, through the property.
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    const Atom both[2] = {XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                          XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(x, client, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(both), 2);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return IsZoomed(sizeable) != FALSE; }));
    XChangeProperty(x, client, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return IsZoomed(sizeable) == FALSE; }));
    EXPECT_TRUE(RunUntil([&] { return Geometry(sizeable) == (std::vector<int>{40, 30, 300, 200}); }));

    // A size from outside is taken as it is, below the least size too
    // (without a window manager the server carries out anyone's resize, and
    // a tiling one gives what its tile holds): the window is not sized back
    // on the server.
    XResizeWindow(x, client, 360, 220);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return Geometry(sizeable) == (std::vector<int>{40, 30, 360, 220}); }));
    XResizeWindow(x, client, 120, 90);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] {
        return Geometry(sizeable) == (std::vector<int>{40, 30, 120, 90}) &&
               ServerGeometry(x, client) == (std::vector<int>{40, 30, 120, 90});
    })) << Geometry(sizeable)[2]
        << " x " << Geometry(sizeable)[3];

    DestroyWindow(dialog);
    DestroyWindow(sizeable);
    WinShutdown();
    XCloseDisplay(x);
}

// A window manager and the program share the maximised state: the
// program's maximise is asked of the window manager, which places the
// window (the program keeps the window there whatever it asks for itself);
// the window manager's own maximise and restore have the program follow.
TEST(SdlDisplay, AWindowManagerAndTheProgramShareTheMaximisedState)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::optional<TTestWindowManager> wm;
    wm.emplace();
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2";
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedAtLeast;
    wc.lpszClassName = "SdlShared";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlShared", "Shared", WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE,
                        40, 30, 300, 200, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const std::vector<int> normal{40, 30, 300, 200};
    ASSERT_TRUE(
        RunUntil([&] { return (client = WindowTitled(x, "Shared")) != 0 && ServerGeometry(x, client) == normal; }));
    XWindowAttributes root{};
    XGetWindowAttributes(x, DefaultRootWindow(x), &root);
    const std::vector<int> area{0, 0, root.width, root.height - 40};

    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(RunUntil([&] { return NetMaximised(x, client) && Geometry(h) == area; }))
        << Geometry(h)[0] << ", " << Geometry(h)[1] << ", " << Geometry(h)[2] << " x " << Geometry(h)[3];
    SetWindowPos(h, nullptr, -4, -4, root.width + 8, root.height + 8, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(Geometry(h), area);
    EXPECT_EQ(ServerGeometry(x, client), area);

    // Restored by the window manager (as a pager asks it).
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return IsZoomed(h) == FALSE && Geometry(h) == normal; }));

    // Maximised by the window manager, restored by the program.
    e.xclient.data.l[0] = 1;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return IsZoomed(h) != FALSE && Geometry(h) == area; }));
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(RunUntil(
        [&] { return !NetMaximised(x, client) && Geometry(h) == normal && ServerGeometry(x, client) == normal; }));

    wm.reset();
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// The program's restore of a maximised window only asks the window manager:
// one that ignores it leaves the window maximised, in the window system as
// on the screen (its restore button stays one), whether it has a maximised
// state or (i3) was asked for the normal place; once it restores the window,
// the window system follows.
TEST(SdlDisplay, ARestoreCountsOnceTheWindowManagerRestoredTheWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    for (const bool maximises : {true, false}) {
        SCOPED_TRACE(maximises ? "a maximised state" : "no maximised state (i3)");
        std::optional<TTestWindowManager> wm;
        wm.emplace();
        wm->Maximises(maximises);
        ASSERT_TRUE(StartSdlDisplay());
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window client = 0;
        HWND h = ShowMaximisable(x, "Ignored restore", client);
        ASSERT_NE(h, nullptr);
        const std::vector<int> normal{40, 30, 300, 200};
        const auto why = [&] {
            return Text(Geometry(h)) + (IsZoomed(h) != FALSE ? " maximised" : "") + " while the server has it at " +
                   Text(ServerGeometry(x, client)) + (NetMaximised(x, client) ? " maximised" : "");
        };
        SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        std::vector<int> area;
        const auto maximised = [&] {
            return IsZoomed(h) != FALSE && NetMaximised(x, client) == maximises && Geometry(h) == area &&
                   ServerGeometry(x, client) == area;
        };
        ASSERT_TRUE(RunUntil([&] {
            area = ServerGeometry(x, client);
            return area != normal && maximised();
        })) << "maximised: "
            << why();

        // Ignored: the window manager keeps the state, or (i3) the place.
        const int requests = wm->StateRequests();
        if (maximises)
            wm->Restores(false);
        else
            wm->Refuse(true);
        SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        if (maximises)
            EXPECT_TRUE(RunUntil([&] { return wm->StateRequests() == requests + 1; }));
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_TRUE(maximised()) << "restored while the window manager kept it maximised: " << why();

        // Carried out.
        wm->Restores(true);
        wm->Refuse(false);
        SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        const auto restored = [&] {
            return IsZoomed(h) == FALSE && !NetMaximised(x, client) && Geometry(h) == normal &&
                   ServerGeometry(x, client) == normal;
        };
        EXPECT_TRUE(RunUntil(restored)) << "restored: " << why();
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_TRUE(restored()) << "restored, later: " << why();

        wm.reset();
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

// A window the desktop placed (as a tool asks the window manager), then
// maximised and restored by the window manager, is back at that place, and
// the program's own maximise and restore keep it too: whether the window
// manager says the window is maximised before it places it or after.
TEST(SdlDisplay, AWindowManagersRestoreBringsBackThePlaceFromBeforeItsMaximise)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    for (const bool stateFirst : {false, true}) {
        SCOPED_TRACE(stateFirst ? "the state before the place" : "the place before the state");
        std::optional<TTestWindowManager> wm;
        wm.emplace(stateFirst);
        if (!StartSdlDisplay())
            GTEST_SKIP() << "No X display for SDL2";
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintRedAtLeast;
        wc.lpszClassName = "SdlPlaced";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND h = CreateWindowExA(0, "SdlPlaced", "Placed",
                                 WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE, 40, 30, 300, 200,
                                 nullptr, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window client = 0;
        ASSERT_TRUE(RunUntil([&] {
            return (client = WindowTitled(x, "Placed")) != 0 &&
                   ServerGeometry(x, client) == (std::vector<int>{40, 30, 300, 200});
        }));
        XWindowAttributes root{};
        XGetWindowAttributes(x, DefaultRootWindow(x), &root);
        const std::vector<int> area{0, 0, root.width, root.height - 40};
        const std::vector<int> placed{100, 90, 420, 260};
        XMoveResizeWindow(x, client, placed[0], placed[1], static_cast<unsigned>(placed[2]),
                          static_cast<unsigned>(placed[3]));
        XSync(x, False);
        ASSERT_TRUE(RunUntil([&] { return Geometry(h) == placed; }));

        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 2;
        const auto ask = [&](bool on) {
            e.xclient.data.l[0] = on ? 1 : 0;
            XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XSync(x, False);
        };
        ask(true);
        EXPECT_TRUE(RunUntil([&] { return IsZoomed(h) != FALSE && Geometry(h) == area; }));
        ask(false);
        EXPECT_TRUE(RunUntil([&] {
            return IsZoomed(h) == FALSE && Geometry(h) == placed && ServerGeometry(x, client) == placed;
        })) << Geometry(h)[0]
            << ", " << Geometry(h)[1] << ", " << Geometry(h)[2] << " x " << Geometry(h)[3];
        // Still there once everything on its way has come.
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(Geometry(h), placed);
        EXPECT_EQ(ServerGeometry(x, client), placed);

        // The program's own maximise and restore, after the window manager's.
        ask(true);
        EXPECT_TRUE(RunUntil([&] { return IsZoomed(h) != FALSE && Geometry(h) == area; }));
        ShowWindow(h, SW_RESTORE);
        EXPECT_TRUE(RunUntil([&] {
            return !NetMaximised(x, client) && Geometry(h) == placed && ServerGeometry(x, client) == placed;
        })) << Geometry(h)[0]
            << ", " << Geometry(h)[1] << ", " << Geometry(h)[2] << " x " << Geometry(h)[3];
        ShowWindow(h, SW_MAXIMIZE);
        EXPECT_TRUE(RunUntil([&] { return NetMaximised(x, client) && Geometry(h) == area; }));
        ShowWindow(h, SW_RESTORE);
        EXPECT_TRUE(RunUntil(
            [&] { return !NetMaximised(x, client) && Geometry(h) == placed && ServerGeometry(x, client) == placed; }));

        wm.reset();
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

namespace {

// A frame as the program's main window is: its content (its one child)
// fills its client area, its least size is taller than a tile, and
// maximised it places itself on the work area, its border off the screen,
// as a skinned frame does.
LRESULT TiledFrame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{400, 600};
        return 0;
    }
    if (message != WM_SIZE)
        return PaintRed(hwnd, message, wParam, lParam);
    if (wParam == SIZE_MAXIMIZED) {
        MONITORINFO mi{};
        GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
        const RECT& a = mi.rcWork;
        SetWindowPos(hwnd, nullptr, a.left - 2, a.top - 2, a.right - a.left + 4, a.bottom - a.top + 2,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    if (HWND content = GetWindow(hwnd, GW_CHILD))
        MoveWindow(content, 0, 0, client.right, client.bottom, TRUE);
    return 0;
}

}  // namespace

// A tiling window manager (i3, the window stacked above another in a split)
// keeps the window's tile when the program's own maximise asks it for the
// whole screen, and when the program's restore asks for the size from
// before: the window, on the server and in the window system, and its
// content keep the tile and follow the tile when it changes (the window
// below closed). The window is maximised for the program as the window
// manager says: not at all where it has no maximised state (i3, asked for
// the place and answering with the tile), where it writes the state asked
// for until the restore. Maximised, the program laid the window and its
// content out for the work area, below the window's edge.
TEST(SdlDisplay, TheProgramsMaximiseInATileKeepsTheTile)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    for (const bool saysMaximised : {false, true}) {
        SCOPED_TRACE(saysMaximised ? "the window manager writes the state asked for"
                                   : "the window manager leaves the state as it is (i3)");
        std::optional<TTestWindowManager> wm;
        wm.emplace();
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        XWindowAttributes root{};
        XGetWindowAttributes(x, DefaultRootWindow(x), &root);
        // The top half of the screen below a title bar, and then all of it.
        const std::vector<int> tile{0, 20, root.width, 489};
        const std::vector<int> whole{0, 20, root.width, root.height - 20};
        const auto asRect = [](const std::vector<int>& g) { return RECT{g[0], g[1], g[0] + g[2], g[1] + g[3]}; };
        wm->Tile(asRect(tile), saysMaximised);
        ASSERT_TRUE(StartSdlDisplay());
        WNDCLASSA wc{};
        wc.lpfnWndProc = TiledFrame;
        wc.lpszClassName = "SdlTiled";
        ASSERT_NE(RegisterClassA(&wc), 0);
        wc.lpfnWndProc = PaintRed;
        wc.lpszClassName = "SdlTiledContent";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND h = CreateWindowExA(0, "SdlTiled", "Tiled",
                                 WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 40, 30, 640,
                                 700, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        HWND content =
            CreateWindowExA(0, "SdlTiledContent", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h, nullptr, 0, nullptr);
        ASSERT_NE(content, nullptr);
        ShowWindow(h, SW_SHOWNORMAL);
        ::Window client = 0;
        // The window where the server has it, and the content over its
        // whole client area.
        const auto fits = [&](const std::vector<int>& g) {
            RECT area{};
            GetClientRect(h, &area);
            POINT origin{0, 0};
            ClientToScreen(h, &origin);
            OffsetRect(&area, origin.x, origin.y);
            RECT shown{};
            GetWindowRect(content, &shown);
            return ServerGeometry(x, client) == g && Geometry(h) == g && EqualRect(&shown, &area) != FALSE &&
                   ShownSize(h) == std::vector<int>{g[2], g[3]};
        };
        const auto why = [&] {
            RECT shown{};
            GetWindowRect(content, &shown);
            return Text(Geometry(h)) + " while the server has it at " + Text(ServerGeometry(x, client)) +
                   ", its content " +
                   Text({shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top}) + ", shown " +
                   std::to_string(ShownSize(h)[0]) + "x" + std::to_string(ShownSize(h)[1]);
        };
        ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Tiled")) != 0 && fits(tile); })) << why();

        // The maximise button's command: the window manager asked for the
        // state, or (i3) for the maximised place, which it answers with the
        // tile.
        const int answers = wm->TileAnswers();
        SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        const auto zoomed = [&] { return (IsZoomed(h) != FALSE) == saysMaximised; };
        ASSERT_TRUE(RunUntil([&] {
            return (saysMaximised ? wm->StateRequests() == 1 : wm->TileAnswers() > answers) && zoomed() &&
                   NetMaximised(x, client) == saysMaximised && fits(tile);
        })) << "maximised: "
            << why();
        // Still so once everything on its way has come.
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_TRUE(zoomed() && fits(tile)) << "maximised, later: " << why();
        EXPECT_EQ(wm->StateRequests(), saysMaximised ? 1 : 0);

        // The window below goes: the tile takes the whole screen.
        wm->Tile(asRect(whole), saysMaximised);
        EXPECT_TRUE(RunUntil([&] { return zoomed() && fits(whole); })) << "a new tile: " << why();

        // The restore button's command: the size from before is asked for,
        // and the tile kept.
        SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(RunUntil([&] { return IsZoomed(h) == FALSE && !NetMaximised(x, client) && fits(whole); }))
            << "restored: " << why();
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_TRUE(IsZoomed(h) == FALSE && fits(whole)) << "restored, later: " << why();

        wm.reset();
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

// A window manager without a maximised state that lets a window place itself
// (i3 with a floating window) is asked for nothing it lacks: the program's
// own maximise fills the work area, on the server and in the window system,
// and its restore puts the window back where the window manager had it.
// Where it publishes no work area, the work area is the screen less the
// docks' struts (i3's bar).
TEST(SdlDisplay, TheProgramsMaximiseFillsTheWorkAreaWhereTheWindowManagerHasNoMaximisedState)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    std::optional<TTestWindowManager> wm;
    wm.emplace();
    wm->Maximises(false);
    // A bar along the screen's bottom, as i3's, which reserves its strip by
    // its strut: the window manager publishes no work area.
    ::Display* bar = OpenX();
    ASSERT_NE(bar, nullptr);
    const int screenWidth = DisplayWidth(bar, DefaultScreen(bar));
    const int screenHeight = DisplayHeight(bar, DefaultScreen(bar));
    XSetWindowAttributes dock{};
    dock.override_redirect = True;
    const ::Window barWindow =
        XCreateWindow(bar, DefaultRootWindow(bar), 0, screenHeight - 22, static_cast<unsigned>(screenWidth), 22, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &dock);
    const long strut[12] = {0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
    XChangeProperty(bar, barWindow, XInternAtom(bar, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(bar, barWindow);
    XSync(bar, False);
    ASSERT_TRUE(StartSdlDisplay());
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRedAtLeast;
    wc.lpszClassName = "SdlFilled";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlFilled", "Filled", WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE,
                        40, 30, 300, 200, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] {
        return (client = WindowTitled(x, "Filled")) != 0 &&
               ServerGeometry(x, client) == (std::vector<int>{40, 30, 300, 200});
    }));
    // Placed by the desktop first (a drag of the window manager's).
    const std::vector<int> placed{100, 90, 420, 260};
    XMoveResizeWindow(x, client, placed[0], placed[1], static_cast<unsigned>(placed[2]),
                      static_cast<unsigned>(placed[3]));
    XSync(x, False);
    ASSERT_TRUE(RunUntil([&] { return Geometry(h) == placed; }));
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &mi));
    const RECT work = mi.rcWork;
    EXPECT_EQ(Text({work.left, work.top, work.right - work.left, work.bottom - work.top}),
              Text({0, 0, screenWidth, screenHeight - 22}))
        << "the work area is not the screen less the bar";
    // Maximised: the work area, its border within it (neither beyond the
    // screen's edges nor over the bar), the server and the window system
    // agreeing.
    const std::vector<int> workArea{work.left, work.top, work.right - work.left, work.bottom - work.top};
    const auto fills = [&] {
        const std::vector<int> g = Geometry(h);
        return IsZoomed(h) != FALSE && ServerGeometry(x, client) == g && g == workArea;
    };
    const auto restored = [&] {
        return IsZoomed(h) == FALSE && Geometry(h) == placed && ServerGeometry(x, client) == placed;
    };
    const auto why = [&] {
        return Text(Geometry(h)) + " while the server has it at " + Text(ServerGeometry(x, client));
    };

    // The maximise button's command, then the restore button's; then the
    // same as ShowWindow asks.
    for (const bool byCommand : {true, false}) {
        SCOPED_TRACE(byCommand ? "WM_SYSCOMMAND" : "ShowWindow");
        if (byCommand)
            SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        else
            ShowWindow(h, SW_MAXIMIZE);
        EXPECT_TRUE(RunUntil(fills)) << "maximised: " << why();
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_TRUE(fills()) << "maximised, later: " << why();
        if (byCommand)
            SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        else
            ShowWindow(h, SW_RESTORE);
        EXPECT_TRUE(RunUntil(restored)) << "restored: " << why();
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_TRUE(restored()) << "restored, later: " << why();
    }
    // Nothing it has not was asked of it.
    EXPECT_EQ(wm->StateRequests(), 0);

    XCloseDisplay(bar);
    wm.reset();
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// A dock that comes after the program, without a window manager (nothing
// reports it): the window system's maximise, which reads the work area
// again, keeps out of the dock's strip while the dock is mapped, and has
// the whole screen while it is not (an unmapped dock reserves nothing).
// The work area is read on the display's own connection: with DISPLAY gone
// from the environment no connection of its own could be opened.
TEST(SdlDisplay, TheMaximiseKeepsOutOfAMappedDockThatCameAfterTheProgram)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    ASSERT_TRUE(StartSdlDisplay());
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    const int screenHeight = DisplayHeight(x, DefaultScreen(x));
    ::Window client = 0;
    HWND h = ShowMaximisable(x, "Docked beside", client);
    ASSERT_NE(h, nullptr);
    // The dock, unmapped: its strut reserves nothing yet.
    ::Display* docks = OpenX();
    ASSERT_NE(docks, nullptr);
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    const ::Window dock = XCreateSimpleWindow(docks, DefaultRootWindow(docks), 0, screenHeight - 40,
                                              static_cast<unsigned>(screenWidth), 40, 0, 0, 0);
    const long strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
    XChangeProperty(docks, dock, XInternAtom(docks, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XSync(docks, False);

    // Maximised: the window with its border around the work area (the
    // border beyond it), on the server too.
    const auto maximisedOver = [&](int workHeight) {
        const std::vector<int> g = Geometry(h);
        const int border = -g[0];
        return IsZoomed(h) != FALSE && border >= 0 &&
               g == std::vector<int>{-border, -border, screenWidth + 2 * border, workHeight + 2 * border} &&
               ServerGeometry(x, client) == g;
    };
    const auto maximiseOver = [&](int workHeight) {
        ShowWindow(h, SW_MAXIMIZE);
        EXPECT_TRUE(RunUntil([&] { return maximisedOver(workHeight); }))
            << "maximised at " << Text(Geometry(h)) << " for a work area " << screenWidth << "x" << workHeight;
        ShowWindow(h, SW_RESTORE);
        EXPECT_TRUE(RunUntil([&] {
            return IsZoomed(h) == FALSE && Geometry(h) == std::vector<int>{40, 30, 300, 200};
        })) << "restored at "
            << Text(Geometry(h));
    };
    {
        SCOPED_TRACE("the dock unmapped");
        maximiseOver(screenHeight);
    }
    XMapWindow(docks, dock);
    XSync(docks, False);
    {
        SCOPED_TRACE("the dock mapped");
        maximiseOver(screenHeight - 40);
    }
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    EXPECT_TRUE(GetMonitorInfoA(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &mi));
    EXPECT_EQ(Text({mi.rcWork.left, mi.rcWork.top, mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top}),
              Text({0, 0, screenWidth, screenHeight - 40}));
    XUnmapWindow(docks, dock);
    XSync(docks, False);
    {
        SCOPED_TRACE("the dock unmapped again");
        maximiseOver(screenHeight);
    }

    setenv("DISPLAY", display.c_str(), 1);
    XCloseDisplay(docks);
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

#if defined(MG_TEST_XTEST)

namespace {

struct TAltLetter {
    std::atomic<bool> menuOpen{false};
    std::atomic<bool> altReleased{false};
    std::atomic<bool> escapePressed{false};
    std::atomic<bool> done{false};
    HMENU tools = nullptr;
    bool toolsOpened = false;
    bool closedBeforeEscape = false;
    bool closed = false;
    int sysKeyUps = 0;  // WM_SYSKEYUP VK_MENU: the real Alt let go, once
};
TAltLetter* gAltLetter = nullptr;

LRESULT AltLetterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TAltLetter& t = *gAltLetter;
    if (message == WM_INITMENUPOPUP) {
        t.toolsOpened = t.toolsOpened || reinterpret_cast<HMENU>(wParam) == t.tools;
        t.menuOpen = true;
    } else if (message == WM_EXITMENULOOP) {
        t.closed = true;
        t.closedBeforeEscape = t.closedBeforeEscape || !t.escapePressed;
    }
    return PaintRed(hwnd, message, wParam, lParam);
}

}  // namespace

// Without a window manager a pop-up menu takes the keyboard focus as it
// shows and the window system hands it back; SDL lets go of every key as a
// window loses the focus and presses a held modifier again as one gains it.
// An Alt+letter whose Alt a hand still holds while the menu shows keeps its
// menu open: those key events change the key state and nothing else.
TEST(SdlDisplay, AnAltLetterOpensItsMenuWhileAltIsStillHeldWithoutAWindowManager)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TAltLetter t;
    gAltLetter = &t;
    WNDCLASSA wc{};
    wc.lpfnWndProc = AltLetterProc;
    wc.lpszClassName = "SdlAltLetter";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 1, "&Open");
    t.tools = CreatePopupMenu();
    AppendMenuA(t.tools, MF_STRING, 2, "&Manager");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(t.tools), "&Tools");
    HWND h = CreateWindowExA(0, "SdlAltLetter", "AltLetter", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200,
                             nullptr, bar, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetActiveWindow(h);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    const auto focusedOn = [&](::Window w) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x, &focus, &revert);
        return focus == w;
    };
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "AltLetter")) != 0 && focusedOn(client); }));

    // A hand: Alt down, T pressed and let go; Alt let go once the menu shows
    // and the keyboard is back with the window; then Escape twice.
    std::thread hand([&] {
        ::Display* own = OpenX();
        const auto key = [&](KeySym sym, bool down) {
            XTestFakeKeyEvent(own, XKeysymToKeycode(own, sym), down ? True : False, CurrentTime);
            XSync(own, False);
        };
        const auto waitFor = [](const std::function<bool()>& holds) { WaitOutside(holds); };
        // The window's focus changes, as the program's connection sees them.
        XSelectInput(own, client, FocusChangeMask);
        XSync(own, False);
        key(XK_Alt_L, true);
        key(XK_t, true);
        key(XK_t, false);
        waitFor([&] { return t.menuOpen.load(); });
        bool lost = false;
        bool back = false;
        waitFor([&] {
            while (XPending(own) > 0) {
                XEvent e;
                XNextEvent(own, &e);
                lost = lost || e.type == FocusOut;
                back = back || (lost && e.type == FocusIn);
            }
            return back;
        });
        EXPECT_TRUE(back) << "the pop-up took the keyboard and gave it back";
        // The server reports the release after the focus changes.
        key(XK_Alt_L, false);
        t.altReleased = true;
        t.escapePressed = true;
        for (int i = 0; i < 2; ++i) {
            key(XK_Escape, true);
            key(XK_Escape, false);
        }
        XCloseDisplay(own);
        t.done = true;
    });
    // The loop of a program: keys translated, so Alt+T makes its character.
    bool ended = false;
    for (const auto start = std::chrono::steady_clock::now(); !ended && !HangCeilingPassed(start);) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        ended = t.done && t.closed;
        if (!ended)
            CurrentDisplay().Wait(20);
    }
    hand.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(t.toolsOpened) << "Alt+T opens Tools";
    EXPECT_FALSE(t.closedBeforeEscape) << "the menu stays open until Escape";
    EXPECT_GE(GetKeyState(VK_MENU), 0) << "Alt is up";

    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
    gAltLetter = nullptr;
}

namespace {

// The left-button presses and releases a window got, in order.
std::vector<std::pair<HWND, UINT>>& Clicks()
{
    static std::vector<std::pair<HWND, UINT>> clicks;
    return clicks;
}

LRESULT RecordClicks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        Clicks().emplace_back(hwnd, message);
    return PaintRed(hwnd, message, wParam, lParam);
}

// Whether the server shows the window of that title.
bool Viewable(::Display* x, const char* title)
{
    const ::Window w = WindowTitled(x, title);
    XWindowAttributes a{};
    return w != 0 && XGetWindowAttributes(x, w, &a) != 0 && a.map_state == IsViewable;
}

// The first button pressed or let go where the pointer is, as a hand does.
void FakeButton(::Display* x, bool down)
{
    XTestFakeButtonEvent(x, 1, down ? True : False, CurrentTime);
    XSync(x, False);
}

}  // namespace

// A double click that ends a dialog: on a busy machine the dialog is gone
// before its second release is read, SDL never sees that release and holds
// the button for pressed, and took the next press anywhere for no change.
// The window under the next click gets its press and its release.
TEST(SdlDisplay, AClickAfterAWindowWentWithTheButtonDownIsNotLost)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    Clicks().clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordClicks;
    wc.lpszClassName = "SdlClicks";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND under =
        CreateWindowExA(0, "SdlClicks", "Under", WS_POPUP | WS_VISIBLE, 40, 40, 200, 120, nullptr, nullptr, 0, nullptr);
    HWND dialog = CreateWindowExA(0, "SdlClicks", "Going", WS_POPUP | WS_VISIBLE, 300, 40, 200, 120, nullptr, nullptr,
                                  0, nullptr);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(dialog, nullptr);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Viewable(x, "Under") && Viewable(x, "Going"); }));
    const auto button = [&](bool down) { FakeButton(x, down); };

    XTestFakeMotionEvent(x, -1, 400, 100, CurrentTime);
    button(true);
    ASSERT_TRUE(RunUntil([&] { return !Clicks().empty(); }));
    EXPECT_EQ(Clicks().front(), std::make_pair(dialog, static_cast<UINT>(WM_LBUTTONDOWN)));
    // The release is on its way to the program when the dialog goes.
    button(false);
    DestroyWindow(dialog);
    EXPECT_TRUE(RunUntilIdle(x));

    Clicks().clear();
    XTestFakeMotionEvent(x, -1, 140, 100, CurrentTime);
    button(true);
    button(false);
    EXPECT_TRUE(RunUntil([&] { return Clicks().size() >= 2; }));
    const std::vector<std::pair<HWND, UINT>> pressedAndReleased = {{under, WM_LBUTTONDOWN}, {under, WM_LBUTTONUP}};
    EXPECT_EQ(Clicks(), pressedAndReleased);

    // And the clicks after it as ever.
    Clicks().clear();
    button(true);
    button(false);
    EXPECT_TRUE(RunUntil([&] { return Clicks().size() >= 2; }));
    EXPECT_EQ(Clicks(), pressedAndReleased);

    DestroyWindow(under);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

// Presses and releases as above; a press captures the mouse, a release lets
// it go, as a size grip or a scroll bar does.
LRESULT CaptureOnPress(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        SetCapture(hwnd);
    if (message == WM_LBUTTONUP && GetCapture() == hwnd)
        ReleaseCapture();
    return RecordClicks(hwnd, message, wParam, lParam);
}

// A window of class `name` that takes the capture as it is pressed, pressed
// at (100, 100); then SDL gives up the grabs, as it does on the program's
// connection when it reads a crossing, and the pointer moves on to
// (600, 400), over the root window. Null, with a failure, if any step fails.
HWND PressedAndGrabLost(::Display* x, const char* name)
{
    Clicks().clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = CaptureOnPress;
    wc.lpszClassName = name;
    EXPECT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, name, name, WS_POPUP | WS_VISIBLE, 40, 40, 200, 120, nullptr, nullptr, 0, nullptr);
    if (h == nullptr || !RunUntil([&] { return Viewable(x, name); })) {
        ADD_FAILURE() << "the window does not show";
        return nullptr;
    }
    XTestFakeMotionEvent(x, -1, 100, 100, CurrentTime);
    FakeButton(x, true);
    if (!RunUntil([&] { return !Clicks().empty() && GetCapture() == h; })) {
        ADD_FAILURE() << "the press does not capture";
        return nullptr;
    }
    SDL_Window* sdl = SDL_GetMouseFocus() != nullptr ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl == nullptr || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE) {
        ADD_FAILURE() << "no X window of SDL's";
        return nullptr;
    }
    XUngrabPointer(info.info.x11.display, CurrentTime);
    XSync(info.info.x11.display, False);
    XTestFakeMotionEvent(x, -1, 600, 400, CurrentTime);
    XSync(x, False);
    return h;
}

}  // namespace

// SDL gives up the program's pointer grabs when it reads a crossing or a
// focus change. A drag that then leaves the window lets go over the root
// window, where the server sends the release to no window of ours: the
// captured window still gets it (a size loop waited for it for ever), and
// the clicks after it are whole.
TEST(SdlDisplay, ADragWhoseGrabSdlGaveUpEndsWhereTheButtonIsLetGo)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    HWND h = PressedAndGrabLost(x, "Dragged");
    ASSERT_NE(h, nullptr);
    FakeButton(x, false);
    EXPECT_TRUE(RunUntil([&] { return Clicks().size() >= 2; }));
    const std::vector<std::pair<HWND, UINT>> pressedAndReleased = {{h, WM_LBUTTONDOWN}, {h, WM_LBUTTONUP}};
    EXPECT_EQ(Clicks(), pressedAndReleased);
    EXPECT_EQ(GetCapture(), nullptr);

    // The next click on the window is whole, and only one.
    Clicks().clear();
    XTestFakeMotionEvent(x, -1, 120, 90, CurrentTime);
    FakeButton(x, true);
    FakeButton(x, false);
    EXPECT_TRUE(RunUntil([&] { return Clicks().size() >= 2; }));
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(Clicks(), pressedAndReleased);

    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// The same, when the window then comes under the pointer before the program
// reads anything (a quick drag on a busy machine: the window moved to the
// pointer only after the button was let go over the root window). SDL sees
// the pointer over a window of ours, but no release will come: the drag
// still ends, where the button was let go.
TEST(SdlDisplay, ADragLetGoBeforeItsWindowCameUnderThePointerEndsThere)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    HWND h = PressedAndGrabLost(x, "Late");
    ASSERT_NE(h, nullptr);
    FakeButton(x, false);
    XMoveWindow(x, WindowTitled(x, "Late"), 540, 340);
    XSync(x, False);
    EXPECT_TRUE(RunUntil([&] { return Clicks().size() >= 2; }));
    const std::vector<std::pair<HWND, UINT>> pressedAndReleased = {{h, WM_LBUTTONDOWN}, {h, WM_LBUTTONUP}};
    EXPECT_EQ(Clicks(), pressedAndReleased);
    EXPECT_EQ(GetCapture(), nullptr);
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 600);
    EXPECT_EQ(at.y, 400);

    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

// The characters (code-page bytes) a window was sent.
std::string& TypedChars()
{
    static std::string typed;
    return typed;
}

LRESULT RecordChars(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR)
        TypedChars() += static_cast<char>(wParam);
    return PaintRed(hwnd, message, wParam, lParam);
}

}  // namespace

// Text the system hands over decomposed, a letter followed by its combining
// mark: the text an input method commits, typed character by character, and
// the clipboard's text, pasted, keep the letter the code page has.
TEST(SdlDisplay, DecomposedTypedAndPastedTextKeepsItsLetters)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordChars;
    wc.lpszClassName = "SdlTyped";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlTyped", "Typed", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetFocus(h);
    ASSERT_EQ(GetFocus(), h);
    TypedChars().clear();
    SDL_Event committed{};
    committed.type = SDL_TEXTINPUT;
    std::snprintf(committed.text.text, sizeof committed.text.text, "%s", "Zu\xCC\x88rich e\xCC\x81");
    ASSERT_EQ(SDL_PushEvent(&committed), 1);
    EXPECT_TRUE(RunUntil([] { return TypedChars().size() >= 8; }, true));
    EXPECT_EQ(TypedChars(), "Z\xFCrich \xE9");

    ASSERT_EQ(SDL_SetClipboardText("Zu\xCC\x88rich"), 0);
    std::string pasted;
    ASSERT_TRUE(CurrentDisplay().GetClipboardText(pasted));
    EXPECT_EQ(pasted, "Z\xFCrich");

    DestroyWindow(h);
    WinShutdown();
}

namespace {

// The window the server's keyboard focus is on.
::Window FocusOf(::Display* x)
{
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
}

// Whether a program of that name is on the PATH.
bool OnPath(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A virtual X server of the test's own with a real fluxbox on it (a home
// folder of its own: its default keys, its toolbar hidden), made the
// display SDL opens while it lasts; both end with it. `Up` is false where
// either is missing.
class TFluxboxDesktop {
public:
    TFluxboxDesktop()
    {
        if (!OnPath("Xvfb") || !OnPath("fluxbox"))
            return;
        if (const char* before = std::getenv("DISPLAY"))
            before_ = before;
        int ready[2];
        if (pipe(ready) != 0)
            return;
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display's number once it takes connections.
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        char home[] = "/tmp/mg-fluxbox-XXXXXX";
        if (mkdtemp(home) == nullptr)
            return;
        home_ = home;
        const std::string init = "mkdir -p " + home_ + "/.fluxbox && echo 'session.screen0.toolbar.visible: false' >" +
                                 home_ + "/.fluxbox/init";
        if (std::system(init.c_str()) != 0)
            return;
        // fluxbox in a process group of its own: the helpers it starts (the
        // one that sets the wallpaper writes into its home folder) go with it.
        fluxbox_ = fork();
        if (fluxbox_ == 0) {
            setpgid(0, 0);
            setenv("HOME", home_.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("fluxbox", "fluxbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (fluxbox_ > 0)
            setpgid(fluxbox_, fluxbox_);
        ::Display* x = OpenX();
        if (x == nullptr)
            return;
        const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        up_ = WaitOutside([&] { return !XProperty32(x, DefaultRootWindow(x), check, XA_WINDOW, 1).empty(); });
        XCloseDisplay(x);
    }
    ~TFluxboxDesktop()
    {
        if (fluxbox_ > 0) {
            kill(-fluxbox_, SIGKILL);
            waitpid(fluxbox_, nullptr, 0);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGKILL);
            waitpid(xvfb_, nullptr, 0);
        }
        // A helper of fluxbox's not yet gone may still write or remove a file
        // there as the folder goes: what it leaves is removed again, and a
        // file gone meanwhile is no failure.
        std::error_code ignored;
        for (int tries = 0; !home_.empty() && tries < 10 && std::filesystem::exists(home_, ignored); ++tries)
            std::filesystem::remove_all(home_, ignored);
        if (before_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", before_.c_str(), 1);
    }
    [[nodiscard]] bool Up() const { return up_; }

private:
    std::string before_;
    std::string home_;
    pid_t xvfb_ = -1;
    pid_t fluxbox_ = -1;
    bool up_ = false;
};

void FakeKey(::Display* x, KeySym key, bool down)
{
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), down ? True : False, CurrentTime);
    XSync(x, False);
}

void FakeKeys(::Display* x, std::initializer_list<KeySym> chord)
{
    for (KeySym k : chord)
        FakeKey(x, k, true);
    for (auto k = std::rbegin(chord); k != std::rend(chord); ++k)
        FakeKey(x, *k, false);
}

}  // namespace

// fluxbox's resize by Alt+right-drag, its maximise and restore (Alt+F10
// twice) and its window menu (Alt+space, then Escape): fluxbox leaves the
// keyboard on PointerRoot as the menu closes, and the window that had the
// keys takes them back, so the typing reaches it.
TEST(SdlDisplay, FluxboxsResizeMaximiseAndWindowMenuLeaveTheKeysWithTheWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    if (!OnPath("Xvfb") || !OnPath("fluxbox")) {
        // tools/packages.txt installs both: under CI a missing one is a fault.
        if (RunningUnderCI())
            FAIL() << "Xvfb or fluxbox is missing under CI";
        GTEST_SKIP() << "No Xvfb and fluxbox to run a desktop of the test's own";
    }
    TFluxboxDesktop desktop;
    ASSERT_TRUE(desktop.Up()) << "Xvfb and fluxbox are installed but started no desktop";
    ASSERT_TRUE(StartSdlDisplay());
    // Ended before the desktop, whatever way the test ends.
    struct TEnd {
        ::Display* x = nullptr;
        ~TEnd()
        {
            if (x != nullptr)
                XCloseDisplay(x);
            WinShutdown();
        }
    } end;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordChars;
    wc.lpszClassName = "SdlFluxboxKeys";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "SdlFluxboxKeys", "Typed into",
                             WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_VISIBLE, 100,
                             100, 300, 200, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetFocus(h);
    ::Display* x = end.x = OpenX();
    ASSERT_NE(x, nullptr);
    // fluxbox gives the new window the keys.
    ASSERT_TRUE(RunUntil([&] { return SDL_GetKeyboardFocus() != nullptr; }));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(SDL_GetKeyboardFocus(), &info), SDL_TRUE);
    const ::Window client = info.info.x11.window;
    ASSERT_TRUE(RunUntil([&] { return FocusOf(x) == client; }));
    TypedChars().clear();

    // Alt+right-drag sizes the window.
    const std::vector<int> before = ServerGeometry(x, client);
    FakeKey(x, XK_Alt_L, true);
    XTestFakeMotionEvent(x, -1, 250, 200, CurrentTime);
    XTestFakeButtonEvent(x, 3, True, CurrentTime);
    XSync(x, False);
    for (int step = 1; step <= 5; ++step) {
        EXPECT_TRUE(RunUntilIdle(x));
        XTestFakeMotionEvent(x, -1, 250 + step * 10, 200 + step * 10, CurrentTime);
        XSync(x, False);
    }
    XTestFakeButtonEvent(x, 3, False, CurrentTime);
    FakeKey(x, XK_Alt_L, false);
    ASSERT_TRUE(RunUntil([&] { return ServerGeometry(x, client)[2] != before[2]; }));

    // Maximised and restored.
    FakeKeys(x, {XK_Alt_L, XK_F10});
    ASSERT_TRUE(RunUntil([&] { return NetMaximised(x, client); }));
    FakeKeys(x, {XK_Alt_L, XK_F10});
    ASSERT_TRUE(RunUntil([&] { return !NetMaximised(x, client) && FocusOf(x) == client; }));

    // The window menu (a window of fluxbox's own, override-redirect) takes
    // the keys, and Escape closes it (sent again while the menu, still
    // opening on a busy machine, lets it pass).
    FakeKeys(x, {XK_Alt_L, XK_space});
    const auto onMenu = [&] {
        const ::Window focus = FocusOf(x);
        XWindowAttributes a{};
        return focus != client && focus != PointerRoot && focus != None && XGetWindowAttributes(x, focus, &a) != 0 &&
               a.override_redirect != False && a.map_state == IsViewable;
    };
    ASSERT_TRUE(RunUntil(onMenu));
    const auto escaped = std::chrono::steady_clock::now();
    do {
        FakeKeys(x, {XK_Escape});
        EXPECT_TRUE(RunUntilIdle(x));
    } while (onMenu() && !HangCeilingPassed(escaped));
    ASSERT_FALSE(onMenu());

    TypedChars().clear();
    EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == client; })) << "the keyboard is on 0x" << std::hex << FocusOf(x);
    FakeKeys(x, {XK_k});
    EXPECT_TRUE(RunUntil([] { return TypedChars() == "k"; }, true)) << TypedChars();
    DestroyWindow(h);
}

namespace {

// A window of another program (the test's connection), shown: the keys may
// be put on it.
::Window OtherProgramWindow(::Display* x, int left, int top)
{
    const ::Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), left, top, 100, 80, 0, 0, 0);
    XSelectInput(x, w, PropertyChangeMask | KeyPressMask);
    XMapWindow(x, w);
    XSync(x, False);
    return w;
}

// The server's time now: the time of a change of a property of the window
// (one of the test's, selecting PropertyChangeMask), as a client learns it.
unsigned long ServerTimeNow(::Display* x, ::Window own)
{
    const Atom stamp = XInternAtom(x, "MG_TEST_STAMP", False);
    XChangeProperty(x, own, stamp, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    XEvent e;
    XWindowEvent(x, own, PropertyChangeMask, &e);
    return e.xproperty.time;
}

// A time of the server later than `after` (its clock's milliseconds wrap
// at 32 bits). The server dates a property change by the time it last
// read its clock, which on a busy machine may lag the time it gave an
// input it took since: a time only unlike `after` may come before it.
unsigned long ServerTimeAfter(::Display* x, ::Window own, unsigned long after)
{
    const auto later = [after](unsigned long time) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(after)) > 0;
    };
    unsigned long now = ServerTimeNow(x, own);
    while (!later(now))
        now = ServerTimeNow(x, own);
    return now;
}

// The user puts the keys in the other program's window and types a letter
// there (the focus moved as a click on it moves it); the time of that key.
// A hand is slower than the server's clock: all this comes in a later
// millisecond than what came before (the server takes a focus asked for at
// the time of an input in the millisecond it changed the focus). The time a
// property change is dated with may lag the input the server has taken:
// once it has moved on twice, it is past that input.
unsigned long TypeInto(::Display* x, ::Window other)
{
    (void)ServerTimeAfter(x, other, ServerTimeAfter(x, other, ServerTimeNow(x, other)));
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XSync(x, False);
    FakeKeys(x, {XK_a});
    XEvent e;
    XWindowEvent(x, other, KeyPressMask, &e);
    return e.xkey.time;
}

// A click of the first button at a point of the screen, through the server,
// which has taken it once the pointer is there (input it takes in one go).
void ClickAt(::Display* x, int sx, int sy)
{
    XTestFakeMotionEvent(x, -1, sx, sy, CurrentTime);
    FakeButton(x, true);
    FakeButton(x, false);
    WaitOutside([&] {
        ::Window root = 0;
        ::Window child = 0;
        int px = 0;
        int py = 0;
        int wx = 0;
        int wy = 0;
        unsigned mask = 0;
        return XQueryPointer(x, DefaultRootWindow(x), &root, &child, &px, &py, &wx, &wy, &mask) != False && px == sx &&
               py == sy;
    });
}

bool Shown(::Display* x, ::Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x, w, &a) != 0 && a.map_state == IsViewable;
}

// Whether the window's WM_HINTS say it takes the focus a window manager
// gives it (the input hint; true without one).
bool TakesInput(::Display* x, ::Window w)
{
    XWMHints* hints = XGetWMHints(x, w);
    const bool takes = hints == nullptr || (hints->flags & InputHint) == 0 || hints->input != False;
    if (hints != nullptr)
        XFree(hints);
    return takes;
}

// The window manager's offer of the keys (WM_TAKE_FOCUS) made at `time`.
void OfferKeys(::Display* x, ::Window w, unsigned long time)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_TAKE_FOCUS", False));
    e.xclient.data.l[1] = static_cast<long>(time);
    XSendEvent(x, w, False, NoEventMask, &e);
    XSync(x, False);
}

// The Alt taps a window was told of (SC_KEYMENU without a letter).
int& AltTaps()
{
    static int taps = 0;
    return taps;
}

LRESULT RecordAltTaps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) {
        ++AltTaps();
        return 0;
    }
    return PaintRed(hwnd, message, wParam, lParam);
}

// A desktop where the keys may go three ways: the program's window "First"
// (shown), its "Second" (hidden) and another program's window, on a display
// started for it (with the test's window manager, or none).
// SDL's window of the X window (nullptr: none of SDL's).
SDL_Window* SdlWindowOf(::Window xwindow)
{
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (w != nullptr && SDL_GetWindowWMInfo(w, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.window == xwindow)
            return w;
    }
    return nullptr;
}

struct TThreeWindows {
    std::optional<TTestWindowManager> wm;
    HWND first = nullptr;
    HWND second = nullptr;
    ::Display* x = nullptr;
    ::Window firstWindow = 0;
    ::Window other = 0;

    // ASSERTs inside: call it through ASSERT_NO_FATAL_FAILURE.
    void Start(bool managed, const char* className)
    {
        if (managed)
            wm.emplace();
        ASSERT_TRUE(StartSdlDisplay());
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintRed;
        wc.lpszClassName = className;
        ASSERT_NE(RegisterClassA(&wc), 0);
        first = CreateWindowExA(0, className, "First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, nullptr,
                                nullptr, 0, nullptr);
        second = CreateWindowExA(0, className, "Second", WS_OVERLAPPEDWINDOW, 380, 30, 300, 200, nullptr, nullptr, 0,
                                 nullptr);
        x = OpenX();
        ASSERT_NE(x, nullptr);
        ASSERT_TRUE(RunUntil([&] { return (firstWindow = WindowTitled(x, "First")) != 0 && Shown(x, firstWindow); }));
        other = OtherProgramWindow(x, 700, 300);
        ASSERT_TRUE(RunUntil([&] { return Shown(x, other); }));
    }
    // The keys put in the first window, once the program is idle after it.
    // ASSERTs inside: call it through ASSERT_NO_FATAL_FAILURE.
    void KeysToFirst() const
    {
        XSetInputFocus(x, firstWindow, RevertToParent, CurrentTime);
        XSync(x, False);
        ASSERT_TRUE(RunUntil([&] { return FocusOf(x) == firstWindow; }));
        EXPECT_TRUE(RunUntilIdle(x));
    }
    // The second window, once the server shows it.
    ::Window ShownSecond() const
    {
        ::Window w = 0;
        EXPECT_TRUE(RunUntil([&] { return (w = WindowTitled(x, "Second")) != 0 && Shown(x, w); }));
        return w;
    }
    ~TThreeWindows()
    {
        if (x != nullptr) {
            if (other != 0)
                XDestroyWindow(x, other);
            XSync(x, False);
        }
        if (second != nullptr)
            DestroyWindow(second);
        if (first != nullptr)
            DestroyWindow(first);
        wm.reset();
        WinShutdown();
        if (x != nullptr)
            XCloseDisplay(x);
    }
};

}  // namespace

// The keys go where the user last put them on the whole desktop: a window
// the program shows takes them when the user's last press anywhere went to
// the program, though another client took them since (a window manager
// that gives another program the keys as the login window goes), and not
// when the user pressed a key in another program after; a wheel turned
// over the program and a press another client sent it bring nothing back.
// Shown without the keys, a window asks a window manager for none (a user
// time of 0, the input hint off).
TEST(SdlDisplay, AWindowShownTakesTheKeysOnlyWhenTheUsersLastPressWentToTheProgram)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    for (const bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        TThreeWindows desk;
        ASSERT_NO_FATAL_FAILURE(desk.Start(managed, "SdlLastPress"));
        ::Display* x = desk.x;
        HWND first = desk.first;
        HWND second = desk.second;
        const ::Window firstWindow = desk.firstWindow;
        const ::Window other = desk.other;

        struct TCase {
            const char* name;
            std::function<void()> user;
            bool takes;
        };
        const TCase cases[] = {
            {"a click on the program, then another client took the keys",
             [&] {
                 ClickAt(x, 100, 100);
                 EXPECT_TRUE(RunUntilIdle(x));
                 XSetInputFocus(x, other, RevertToParent, CurrentTime);
                 XSync(x, False);
             },
             true},
            {"a key pressed in another program", [&] { TypeInto(x, other); }, false},
            {"a key pressed in another program, then the wheel over the program",
             [&] {
                 TypeInto(x, other);
                 XTestFakeMotionEvent(x, -1, 100, 100, CurrentTime);
                 XTestFakeButtonEvent(x, 4, True, CurrentTime);
                 XTestFakeButtonEvent(x, 4, False, CurrentTime);
                 XSync(x, False);
             },
             false},
            {"a key pressed in another program, then a press another client sent the program",
             [&] {
                 TypeInto(x, other);
                 XEvent e{};
                 e.xbutton.type = ButtonPress;
                 e.xbutton.window = firstWindow;
                 e.xbutton.root = DefaultRootWindow(x);
                 e.xbutton.x = e.xbutton.y = 50;
                 e.xbutton.button = 1;
                 e.xbutton.time = ServerTimeNow(x, other);
                 e.xbutton.same_screen = True;
                 XSendEvent(x, firstWindow, False, ButtonPressMask, &e);
                 XSync(x, False);
             },
             false},
        };
        // A pop-up shown while none of the program's windows has the keys
        // (the tray icon's menu), also where SDL focuses a window it shows
        // itself, takes them as the second window does.
        HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW, "SdlLastPress", "Lone", WS_POPUP, 500, 500, 80, 60, nullptr,
                                     nullptr, 0, nullptr);
        ASSERT_NE(popup, nullptr);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.name);
            ShowWindow(popup, SW_HIDE);
            ShowWindow(second, SW_HIDE);
            SetActiveWindow(first);
            XSetInputFocus(x, firstWindow, RevertToParent, CurrentTime);
            XSync(x, False);
            ASSERT_TRUE(RunUntil([&] {
                const ::Window s = WindowTitled(x, "Second");
                return GetActiveWindow() == first && FocusOf(x) == firstWindow && (s == 0 || !Shown(x, s));
            }));
            EXPECT_TRUE(RunUntilIdle(x));
            c.user();
            EXPECT_TRUE(RunUntilIdle(x));
            ShowWindow(popup, SW_SHOWNOACTIVATE);
            ::Window popupWindow = 0;
            ASSERT_TRUE(
                RunUntil([&] { return (popupWindow = WindowTitled(x, "Lone")) != 0 && Shown(x, popupWindow); }));
            if (c.takes) {
                EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == popupWindow; }))
                    << "the pop-up does not take the keys from 0x" << std::hex << FocusOf(x);
                ShowWindow(popup, SW_HIDE);
                XSetInputFocus(x, other, RevertToParent, CurrentTime);
                XSync(x, False);
            } else {
                EXPECT_TRUE(RunUntilIdle(x));
                EXPECT_EQ(FocusOf(x), other) << "the pop-up took the keys: 0x" << std::hex << FocusOf(x);
                ShowWindow(popup, SW_HIDE);
            }
            ShowWindow(second, SW_SHOW);
            const ::Window secondWindow = desk.ShownSecond();
            if (c.takes) {
                EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == secondWindow; }))
                    << "the keys stay in 0x" << std::hex << FocusOf(x);
                continue;
            }
            EXPECT_TRUE(RunUntilIdle(x));
            EXPECT_EQ(FocusOf(x), other) << "the keys went to 0x" << std::hex << FocusOf(x);
            if (managed) {
                EXPECT_EQ(XProperty32(x, secondWindow, XInternAtom(x, "_NET_WM_USER_TIME", False), XA_CARDINAL, 1),
                          std::vector<unsigned long>{0});
                EXPECT_FALSE(TakesInput(x, secondWindow));
            }
        }
        DestroyWindow(popup);
    }
}

// Every focus the program asks for carries the time of what caused it. A
// window manager's offer of the keys (WM_TAKE_FOCUS) is answered at the
// offer's time: read after the user put the keys in another program, the
// server refuses it. A window shown while the user worked in another
// program declines an offer that answers no press of the user's (fluxbox
// offers every new window the keys) and takes one for the user's last
// press. A click on a window a modal one shuts out brings the keys to the
// modal one, unless the user went on to another program before the
// program read it; so does a window manager that stops.
TEST(SdlDisplay, AFocusAskedForCarriesTheTimeOfTheInputThatCausedIt)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(true, "SdlCausedFocus"));
    ::Display* x = desk.x;
    HWND first = desk.first;
    HWND second = desk.second;
    const ::Window firstWindow = desk.firstWindow;
    const ::Window other = desk.other;
    const auto keysInFirst = [&] {
        SetActiveWindow(first);
        XSetInputFocus(x, firstWindow, RevertToParent, CurrentTime);
        XSync(x, False);
        ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == first && FocusOf(x) == firstWindow; }));
        EXPECT_TRUE(RunUntilIdle(x));
    };

    {
        SCOPED_TRACE("an offer to a window shown with the keys");
        keysInFirst();
        const unsigned long before = ServerTimeNow(x, other);
        const unsigned long typed = TypeInto(x, other);
        OfferKeys(x, firstWindow, before);
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(FocusOf(x), other) << "an offer from before the user went elsewhere took the keys";
        OfferKeys(x, firstWindow, ServerTimeAfter(x, other, typed));
        EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == firstWindow; })) << "an offer made now is declined";
    }
    {
        SCOPED_TRACE("an offer to a window shown while the user worked in another program");
        keysInFirst();
        const unsigned long typed = TypeInto(x, other);
        ShowWindow(second, SW_SHOW);
        const ::Window secondWindow = desk.ShownSecond();
        EXPECT_TRUE(RunUntilIdle(x));
        OfferKeys(x, secondWindow, ServerTimeAfter(x, other, typed));
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(FocusOf(x), other) << "an offer that answers no press of the user's took the keys";
        OfferKeys(x, secondWindow, typed);
        EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == secondWindow; }))
            << "an offer for the user's last press is declined";
        EXPECT_TRUE(RunUntil([&] { return TakesInput(x, secondWindow); })) << "the window with the keys declines them";
        ShowWindow(second, SW_HIDE);
    }
    {
        SCOPED_TRACE("a click on a window a modal one shuts out");
        ShowWindow(second, SW_SHOW);
        const ::Window secondWindow = desk.ShownSecond();
        EnableWindow(first, FALSE);
        for (const bool readLate : {false, true}) {
            SCOPED_TRACE(readLate ? "read after the user typed in another program" : "read at once");
            TypeInto(x, other);
            EXPECT_TRUE(RunUntilIdle(x));
            ClickAt(x, 100, 100);
            if (readLate)
                TypeInto(x, other);
            if (readLate) {
                EXPECT_TRUE(RunUntilIdle(x));
                EXPECT_EQ(FocusOf(x), other) << "the keys went to 0x" << std::hex << FocusOf(x);
            } else {
                EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == secondWindow; }))
                    << "the keys stay in 0x" << std::hex << FocusOf(x);
            }
        }
        EnableWindow(first, TRUE);
        ShowWindow(second, SW_HIDE);
    }
    {
        SCOPED_TRACE("the window manager stops while the user works in another program");
        keysInFirst();
        TypeInto(x, other);
        EXPECT_TRUE(RunUntilIdle(x));
        desk.wm.reset();
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(FocusOf(x), other) << "the keys went to 0x" << std::hex << FocusOf(x);
    }
    // A window manager that comes up is asked to activate the program's
    // window only for the user's last press: one that grants every request
    // would otherwise take the keys from the program the user works in.
    {
        SCOPED_TRACE("a window manager starts while the user works in another program");
        TypeInto(x, other);
        EXPECT_TRUE(RunUntilIdle(x));
        desk.wm.emplace(false, 0, true);
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(FocusOf(x), other) << "the keys went to 0x" << std::hex << FocusOf(x);
    }
    {
        SCOPED_TRACE("a window manager starts after the user's last press went to the program");
        desk.wm.reset();
        EXPECT_TRUE(RunUntilIdle(x));
        ClickAt(x, 100, 100);
        EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == firstWindow; }));
        EXPECT_TRUE(RunUntilIdle(x));
        // Another client moves the keys with no input of the user's (as a
        // window manager going may leave them anywhere).
        XSetInputFocus(x, other, RevertToParent, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(RunUntilIdle(x));
        ASSERT_EQ(FocusOf(x), other);
        desk.wm.emplace(false, 0, true);
        EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == firstWindow; }))
            << "the window the user last pressed in is not activated; the keys are in 0x" << std::hex << FocusOf(x);
    }
}

// A modal window shown while the user works in another program takes no
// keys, but still comes above the window it shuts out, wherever that was
// (i3 leaves an unfocused window where it maps it): the refusal of a login
// must not hide behind the progress window it answers.
TEST(SdlDisplay, AModalWindowShownWithoutTheKeysComesAboveItsOwner)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(true, "SdlModalAbove"));
    ::Display* x = desk.x;
    HWND first = desk.first;
    HWND second = desk.second;
    const ::Window firstWindow = desk.firstWindow;
    const ::Window other = desk.other;
    // The test's window manager puts the second window into a frame below
    // the first and ignores the window's own requests to be restacked.
    desk.wm->Frames(true);
    SetActiveWindow(first);
    XSetInputFocus(x, firstWindow, RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == first && FocusOf(x) == firstWindow; }));
    EXPECT_TRUE(RunUntilIdle(x));
    TypeInto(x, other);
    EXPECT_TRUE(RunUntilIdle(x));
    EnableWindow(first, FALSE);
    ShowWindow(second, SW_SHOW);
    ::Window frame = 0;
    ASSERT_TRUE(RunUntil([&] {
        const ::Window s = WindowTitled(x, "Second");
        return s != 0 && Shown(x, s) && (frame = desk.wm->FrameOf(s)) != 0;
    }));
    EXPECT_TRUE(RunUntil([&] { return StackedAbove(x, frame, firstWindow); }))
        << "the modal window stays below the window it shuts out";
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(FocusOf(x), other) << "the keys went to 0x" << std::hex << FocusOf(x);
    ShowWindow(second, SW_HIDE);
    EnableWindow(first, TRUE);
}

// An Alt is alone only when nothing else was pressed anywhere on the desktop
// between its press and its release: a click on another program's window
// while Alt is held (a window manager's Alt+drag that starts on the desktop,
// whose button the program never sees) opens no menu.
TEST(SdlDisplay, AnAltWithAClickElsewhereOnTheDesktopBetweenIsNoAltTap)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordAltTaps;
    wc.lpszClassName = "SdlAltOnDesktop";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlAltOnDesktop", "AltOnDesktop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200,
                             nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetActiveWindow(h);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "AltOnDesktop")) != 0 && FocusOf(x) == client; }));
    const ::Window other = OtherProgramWindow(x, 700, 300);
    ASSERT_TRUE(RunUntil([&] { return Shown(x, other); }));
    struct TCase {
        const char* name;
        bool clickElsewhere;
        int taps;
    };
    for (const TCase& c : {TCase{"Alt alone", false, 1}, TCase{"Alt with a click on another program", true, 0}}) {
        SCOPED_TRACE(c.name);
        AltTaps() = 0;
        XTestFakeMotionEvent(x, -1, 100, 100, CurrentTime);
        FakeKey(x, XK_Alt_L, true);
        if (c.clickElsewhere) {
            ClickAt(x, 750, 340);
            XTestFakeMotionEvent(x, -1, 100, 100, CurrentTime);
        }
        FakeKey(x, XK_Alt_L, false);
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(AltTaps(), c.taps);
        // Without a window manager a press in another program's window
        // gives the keys back to the pointer, as before the program took
        // them, wherever the pointer went after.
        EXPECT_EQ(FocusOf(x), c.clickElsewhere ? static_cast<::Window>(PointerRoot) : client);
    }
    XDestroyWindow(x, other);
    XSync(x, False);
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

// The keys a window was pressed (WM_KEYDOWN's virtual keys) and the
// characters it was sent, in order; `released` the last key let go.
struct TKeypadLog {
    std::vector<BYTE> pressed;
    std::string typed;
    BYTE released = 0;
};

TKeypadLog& KeypadLog()
{
    static TKeypadLog log;
    return log;
}

LRESULT RecordKeypad(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
        KeypadLog().pressed.push_back(static_cast<BYTE>(wParam));
    else if (message == WM_CHAR)
        KeypadLog().typed += static_cast<char>(wParam);
    else if (message == WM_KEYUP)
        KeypadLog().released = static_cast<BYTE>(wParam);
    return PaintRed(hwnd, message, wParam, lParam);
}

}  // namespace

// The keypad as the server sends it: with Num Lock off its keys are the
// arrows, Home, End, Page Up and Down, Insert, Delete and Clear (an open
// drop-down list is worked with them as with the keys of their own block);
// with it on they are digits that type. Enter is Enter either way.
TEST(SdlDisplay, TheKeypadIsArrowsWithNumLockOffAndDigitsWithItOn)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordKeypad;
    wc.lpszClassName = "SdlKeypad";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlKeypad", "Keypad", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, nullptr,
                             nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetActiveWindow(h);
    SetFocus(h);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Keypad")) != 0 && FocusOf(x) == client; }));
    // The server's Num Lock (Mod2 in its map) set as a program beside this
    // one sets it, or as it was before the program started: no key pressed
    // that SDL would see.
    const auto numLock = [&](bool on) {
        XkbLockModifiers(x, XkbUseCoreKbd, Mod2Mask, on ? Mod2Mask : 0);
        XSync(x, False);
    };
    struct TCase {
        KeySym key;
        bool numLock;
        BYTE vk;
        const char* typed;
    };
    const TCase cases[] = {
        {XK_KP_Down, false, VK_DOWN, ""},     {XK_KP_Up, false, VK_UP, ""},       {XK_KP_Left, false, VK_LEFT, ""},
        {XK_KP_Right, false, VK_RIGHT, ""},   {XK_KP_Home, false, VK_HOME, ""},   {XK_KP_End, false, VK_END, ""},
        {XK_KP_Prior, false, VK_PRIOR, ""},   {XK_KP_Next, false, VK_NEXT, ""},   {XK_KP_Insert, false, VK_INSERT, ""},
        {XK_KP_Delete, false, VK_DELETE, ""}, {XK_KP_Begin, false, VK_CLEAR, ""}, {XK_KP_Enter, false, VK_RETURN, "\r"},
        {XK_KP_2, true, VK_NUMPAD2, "2"},     {XK_KP_7, true, VK_NUMPAD7, "7"},   {XK_KP_Enter, true, VK_RETURN, "\r"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(XKeysymToString(c.key)) + (c.numLock ? " with Num Lock on" : " with Num Lock off"));
        numLock(c.numLock);
        KeypadLog() = {};
        FakeKeys(x, {c.key});
        EXPECT_TRUE(RunUntil([] { return KeypadLog().released != 0; }, true));
        EXPECT_EQ(KeypadLog().pressed, std::vector<BYTE>{c.vk});
        EXPECT_EQ(KeypadLog().typed, c.typed);
    }
    numLock(false);
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

namespace {

int& InputMessages()
{
    static int count = 0;
    return count;
}

LRESULT CountInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        ++InputMessages();
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Work done in slices asks whether the user acted (GetInputState): a key or
// a click that reached the server is seen before the loop takes it, and
// asking neither takes nor dispatches it; a move alone is not input to wait for.
TEST(SdlDisplay, InputThatArrivedIsSeenWithoutBeingTaken)
{
    if (!StartSdlDisplay())
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountInput;
    wc.lpszClassName = "SdlInputState";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h = CreateWindowExA(0, "SdlInputState", "Input state", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200,
                             nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetActiveWindow(h);
    SetFocus(h);
    ::Display* x = OpenX();
    ASSERT_NE(x, nullptr);
    ::Window client = 0;
    ASSERT_TRUE(RunUntil([&] { return (client = WindowTitled(x, "Input state")) != 0 && FocusOf(x) == client; }));
    RECT r{};
    GetWindowRect(h, &r);
    XTestFakeMotionEvent(x, -1, r.left + 100, r.top + 100, CurrentTime);
    XSync(x, False);
    EXPECT_FALSE(GetInputState());
    ASSERT_TRUE(RunUntilIdle(x));
    EXPECT_FALSE(GetInputState());
    struct TCase {
        const char* name;
        std::function<void()> act;
        int messages;
    };
    const TCase cases[] = {
        // Pressed and let go together: a key held would repeat.
        {"a key",
         [&] {
             FakeKey(x, XK_a, true);
             FakeKey(x, XK_a, false);
         },
         2},
        {"a click",
         [&] {
             FakeButton(x, true);
             FakeButton(x, false);
         },
         2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputMessages() = 0;
        c.act();
        EXPECT_TRUE(WaitOutside([] { return GetInputState() != FALSE; }));
        EXPECT_EQ(InputMessages(), 0);
        EXPECT_TRUE(RunUntil([&] { return InputMessages() == c.messages; }));
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_FALSE(GetInputState());
    }
    // A move with the button held (a drag) counts.
    FakeButton(x, true);
    EXPECT_TRUE(RunUntil([] { return InputMessages() == 3; }));
    ASSERT_TRUE(RunUntilIdle(x));
    XTestFakeMotionEvent(x, -1, r.left + 140, r.top + 110, CurrentTime);
    XSync(x, False);
    EXPECT_TRUE(WaitOutside([] { return GetInputState() != FALSE; }));
    FakeButton(x, false);
    EXPECT_TRUE(RunUntil([] { return InputMessages() == 4; }));
    DestroyWindow(h);
    WinShutdown();
    XCloseDisplay(x);
}

// The program's move of the keys is dated by the server's time read before
// it looks at where the user is: a press the user makes after that look
// (another program takes the keys for it, at its time) is dated after the
// move, and the server refuses the program's move, though the look found
// nothing against it.
TEST(SdlDisplay, APressBetweenTheLookAndTheMoveKeepsTheKeys)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlLookAndMove"));
    ::Display* x = desk.x;
    const ::Window other = desk.other;
    SDL_Window* window = SdlWindowOf(desk.firstWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(RunUntilIdle(x));
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XSync(x, False);
    // The case says the program may take the keys (the user's hand on it);
    // the user's press comes while the facts are gathered.
    const auto handOnTheProgram = [] {
        sdlx11::TKeysCase c;
        c.move = sdlx11::TKeysMove::Program;
        c.hand = sdlx11::THand::Ours;
        return c;
    };
    unsigned long pressed = 0;
    sdlx11::MoveKeys(window, [&] {
        pressed = ServerTimeAfter(x, other, ServerTimeNow(x, other));
        XSetInputFocus(x, other, RevertToParent, pressed);
        XSync(x, False);
        return handOnTheProgram();
    });
    XSync(x, False);
    EXPECT_NE(pressed, 0U);
    EXPECT_EQ(FocusOf(x), other) << "the program's move came after the press: 0x" << std::hex << FocusOf(x);
    // Without a press meanwhile the move is carried out.
    sdlx11::MoveKeys(window, handOnTheProgram);
    XSync(x, False);
    EXPECT_EQ(FocusOf(x), desk.firstWindow);
}

// Without a window manager the program stacks its windows on the server
// itself. Stacked among themselves, they keep below another program's
// window that was above them all: a window manager that goes leaves the
// user's window above the program. Only for the user's press to the program
// are they raised above it.
TEST(SdlDisplay, WindowsRestackedAmongThemselvesStayBelowAnotherProgramsWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlAmongThemselves"));
    ::Display* x = desk.x;
    ShowWindow(desk.second, SW_SHOWNOACTIVATE);
    const ::Window secondWindow = desk.ShownSecond();
    EXPECT_TRUE(RunUntilIdle(x));
    XRaiseWindow(x, desk.other);
    XSync(x, False);
    SDL_Window* first = SdlWindowOf(desk.firstWindow);
    SDL_Window* second = SdlWindowOf(secondWindow);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The root's children, bottom first: whether `a` is above `b`.
    const auto above = [&](::Window a, ::Window b) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
            return false;
        std::vector<::Window> tops(children, children + count);
        if (children != nullptr)
            XFree(children);
        const auto at = [&](::Window w) { return std::find(tops.begin(), tops.end(), w) - tops.begin(); };
        return at(a) > at(b);
    };
    ASSERT_TRUE(RunUntil([&] { return above(desk.other, desk.firstWindow) && above(desk.other, secondWindow); }));

    sdlx11::RestackAmongThemselves({first, second});
    EXPECT_TRUE(RunUntil([&] { return above(desk.firstWindow, secondWindow); }));
    EXPECT_TRUE(above(desk.other, desk.firstWindow)) << "the other program's window stays on top";

    sdlx11::Restack({second, first});
    EXPECT_TRUE(RunUntil([&] { return above(secondWindow, desk.firstWindow) && above(desk.firstWindow, desk.other); }))
        << "raised for the user's press";
}

// Keys typed while the keys are with nobody (a window manager restarting)
// reach no window and say nothing of where the user works: the user typed
// in another program before, and no path of the program takes the keys
// then (a window shown, the window manager gone, the keys gone to nobody
// taken back), each asking the one rule; the window manager gone, they go
// back to the window the user typed in.
TEST(SdlDisplay, KeysTypedToNobodyLeaveTheUserInTheProgramTheyTypedIn)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    struct TCase {
        const char* name;
        bool managed;
        std::function<void(TThreeWindows&)> path;
        bool backToTheUsers = false;  // the keys go back to the window typed in
    };
    const TCase cases[] = {
        {"the keys with nobody, nothing else", false, [](TThreeWindows&) {}},
        {"a window shown", false, [](TThreeWindows& desk) { ShowWindow(desk.second, SW_SHOW); }},
        {"a window shown under a window manager", true, [](TThreeWindows& desk) { ShowWindow(desk.second, SW_SHOW); }},
        {"the window manager gone", true, [](TThreeWindows& desk) { desk.wm.reset(); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TThreeWindows desk;
        ASSERT_NO_FATAL_FAILURE(desk.Start(c.managed, "SdlTypedToNobody"));
        ::Display* x = desk.x;
        ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
        (void)TypeInto(x, desk.other);
        XSetInputFocus(x, None, RevertToNone, CurrentTime);
        XSync(x, False);
        FakeKeys(x, {XK_b});
        EXPECT_TRUE(RunUntilIdle(x));
        c.path(desk);
        EXPECT_TRUE(RunUntilIdle(x));
        const ::Window expected = c.backToTheUsers ? desk.other : static_cast<::Window>(None);
        EXPECT_EQ(FocusOf(x), expected) << "the keys went to 0x" << std::hex << FocusOf(x);
    }
}

// A window another program makes, focuses and types into at once, before
// the record of the desktop's input could watch it (here the server is
// grabbed meanwhile, as a busy machine may hold the record's thread back):
// the key counts as a press to that program, not to the program that had
// the keys before, and a window the program shows then takes none.
TEST(SdlDisplay, AKeyTypedIntoAWindowJustMadeCountsForItsProgram)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlJustMade"));
    ::Display* x = desk.x;
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    XGrabServer(x);
    const ::Window made = OtherProgramWindow(x, 700, 100);
    (void)TypeInto(x, made);
    XUngrabServer(x);
    XSync(x, False);
    EXPECT_TRUE(RunUntilIdle(x));
    ShowWindow(desk.second, SW_SHOW);
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(FocusOf(x), made) << "the keys went to 0x" << std::hex << FocusOf(x);
    XDestroyWindow(x, made);
}

// A window manager replacing the running one (xfwm4 --replace) parks the
// keys on the window it announces itself by (off the screen, override-
// redirect) before it claims the root: the keys there are with nobody, and
// a key typed there leaves the user's hand in the program typed in before
// (a restart's guard gives the keys back there, not to that window). On a
// loaded machine the keys and the user's letters reached that window before
// it named itself: it is nobody's then too.
TEST(SdlDisplay, KeysOnAWindowAnnouncingAWindowManagerAreWithNobody)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlWmAnnouncing"));
    ::Display* x = desk.x;
    SDL_Window* window = SdlWindowOf(desk.firstWindow);
    ASSERT_NE(window, nullptr);
    sdlx11::TDesktopInput record;
    ASSERT_TRUE(record.Start(window));
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    (void)TypeInto(x, desk.other);
    ASSERT_TRUE(WaitOutside([&] { return record.Hand().window == desk.other; }));
    ::Display* wm = OpenX();
    ASSERT_NE(wm, nullptr);
    const Atom supporting = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "the window named itself" : "the window has not named itself yet");
        // The new window manager's window (not the root's yet), with a
        // child of its own.
        XSetWindowAttributes a{};
        a.override_redirect = True;
        const ::Window announcing = XCreateWindow(wm, DefaultRootWindow(wm), -1000, -1000, 5, 5, 0, CopyFromParent,
                                                  InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        (void)XCreateSimpleWindow(wm, announcing, 0, 0, 1, 1, 0, 0, 0);
        if (named)
            XChangeProperty(wm, announcing, supporting, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&announcing), 1);
        XMapWindow(wm, announcing);
        XSync(wm, False);
        XSetInputFocus(wm, announcing, RevertToPointerRoot, CurrentTime);
        XSync(wm, False);
        EXPECT_EQ(sdlx11::KeysOn(window), sdlx11::TKeysOn::Nobody);
        const unsigned long before = record.Hand().presses;
        FakeKeys(x, {XK_c});
        ASSERT_TRUE(WaitOutside([&] { return record.Hand().presses != before; }));
        const sdlx11::TDesktopInput::THandNow now = record.Hand();
        EXPECT_EQ(now.hand, sdlx11::THand::Elsewhere);
        EXPECT_EQ(now.window, desk.other) << "the key typed there moved the hand to 0x" << std::hex << now.window;
        XDestroyWindow(wm, announcing);
        XSync(wm, False);
    }
    record.Stop();
    XCloseDisplay(wm);
}

// A window manager that restarts in its process (i3, icewm) makes the
// window it announces itself by anew with the id the old one had: looked
// for while that id names no window, then named again, the window manager's
// end after is still seen at once (the window's destruction, watched on the
// record's connection), not at the next look a second later.
TEST(SdlDisplay, AWindowManagerBackWithItsOldWindowIdIsSeenToGo)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlWmSameId"));
    SDL_Window* window = SdlWindowOf(desk.firstWindow);
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
    ::Display* sdl = info.info.x11.display;
    sdlx11::TDesktopInput record;
    ASSERT_TRUE(record.Start(window));
    // The window manager's connection; its window named on the root and by
    // itself, made with the id `id` where given.
    ::Display* wm = OpenX();
    ASSERT_NE(wm, nullptr);
    const Atom supporting = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
    const auto announce = [&](::Window id) {
        auto* priv = reinterpret_cast<_XPrivDisplay>(wm);
        const auto alloc = priv->resource_alloc;
        static ::Window chosen;
        chosen = id;
        if (id != 0)
            priv->resource_alloc = [](::Display*) -> XID { return chosen; };
        const ::Window w = XCreateSimpleWindow(wm, DefaultRootWindow(wm), 0, 0, 1, 1, 0, 0, 0);
        priv->resource_alloc = alloc;
        for (::Window on : {DefaultRootWindow(wm), w})
            XChangeProperty(wm, on, supporting, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&w), 1);
        XSync(wm, False);
        return w;
    };
    // The window manager's end as the program takes it: the destruction of
    // its window, told by the record (the window as the program's look
    // found it, asked to be watched). Nothing was chosen on SDL's
    // connection there.
    const auto seenToGo = [&](::Window w) {
        EXPECT_EQ(sdlx11::WindowManagerWindow(window), w);
        record.WatchWindowManager(w);
        XWindowAttributes a{};
        EXPECT_NE(XGetWindowAttributes(sdl, w, &a), 0);
        EXPECT_EQ(a.your_event_mask, NoEventMask);
        XDestroyWindow(wm, w);
        XSync(wm, False);
        return WaitOutside([&] { return record.WindowManagerGone(); });
    };
    const ::Window first = announce(0);
    EXPECT_TRUE(seenToGo(first));
    // Looked for while gone (the root still names it), then back.
    EXPECT_EQ(sdlx11::WindowManagerWindow(window), 0U);
    ASSERT_EQ(announce(first), first);
    EXPECT_TRUE(seenToGo(first)) << "the window manager's end after its restart was not seen";
    EXPECT_FALSE(record.WindowManagerGone()) << "told twice";
    XDeleteProperty(wm, DefaultRootWindow(wm), supporting);
    XCloseDisplay(wm);
}

namespace {

// The record of the desktop's input on a display without a window manager,
// and the user's hand in another program's window (away from the
// program's), clicked into: a restart's guard may keep the keys for it.
struct TGuardDesk {
    TThreeWindows desk;
    SDL_Window* window = nullptr;
    sdlx11::TDesktopInput record;
    ::Display* user = nullptr;
    ::Display* hand = nullptr;
    ::Display* probe = nullptr;
    ::Window other = 0;
    sdlx11::TKeyboard to;

    // ASSERTs inside: call it through ASSERT_NO_FATAL_FAILURE.
    void Start(const char* className)
    {
        ASSERT_NO_FATAL_FAILURE(desk.Start(false, className));
        window = SdlWindowOf(desk.firstWindow);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(record.Start(window));
        user = OpenX();
        hand = OpenX();
        probe = OpenX();
        ASSERT_NE(user, nullptr);
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(probe, nullptr);
        other = XCreateSimpleWindow(user, DefaultRootWindow(user), 800, 400, 200, 100, 0, 0, 0);
        XSelectInput(user, other, KeyPressMask);
        XMapWindow(user, other);
        XSync(user, False);
        ASSERT_TRUE(WaitOutside([&] { return Viewable(); }));
        XSetInputFocus(user, other, RevertToPointerRoot, CurrentTime);
        XSync(user, False);
        XTestFakeMotionEvent(hand, -1, 900, 450, CurrentTime);
        FakeButton(hand, true);
        FakeButton(hand, false);
        ASSERT_TRUE(WaitOutside([&] {
            const sdlx11::TDesktopInput::THandNow now = record.Hand();
            return now.hand == sdlx11::THand::Elsewhere && now.window == other;
        })) << "the click into the other program's window is not the user's hand";
        to = sdlx11::TKeyboard{other, sdlx11::kRevertToPointer};
    }
    [[nodiscard]] bool Viewable() const
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(user, other, &a) != 0 && a.map_state == IsViewable;
    }
    // Whether the keyboard is frozen (another client cannot grab it).
    [[nodiscard]] bool Frozen() const
    {
        const int r = XGrabKeyboard(probe, DefaultRootWindow(probe), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (r == GrabSuccess)
            XUngrabKeyboard(probe, CurrentTime);
        XSync(probe, False);
        return r == AlreadyGrabbed;
    }
    // The keys a restarting window manager leaves with `nobody` (PointerRoot,
    // None, the root), the user's window taken away where `unmap`.
    void KeysToNobody(::Window nobody, bool unmap = true) const
    {
        if (unmap)
            XUnmapWindow(user, other);
        XSetInputFocus(user, nobody, RevertToPointerRoot, CurrentTime);
        XSync(user, False);
    }
    // The window manager back, the window in its frame with the keys.
    // ASSERTs inside: call it through ASSERT_NO_FATAL_FAILURE.
    void Back() const
    {
        XMapWindow(user, other);
        XSync(user, False);
        ASSERT_TRUE(WaitOutside([&] { return Viewable(); }));
        XSetInputFocus(user, other, RevertToPointerRoot, CurrentTime);
        XSync(user, False);
    }
    // The record has taken everything up to now and done what it does for
    // it, and the server has carried that out.
    void RecordDone()
    {
        (void)record.Hand();
        (void)record.Hand();
    }
    [[nodiscard]] ::Window Focus() const
    {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(user, &focus, &revert);
        return focus;
    }
    ~TGuardDesk()
    {
        record.Stop();
        for (::Display* d : {probe, hand, user})
            if (d != nullptr)
                XCloseDisplay(d);
    }
};

}  // namespace

// A window manager restarting while the user types in another program takes
// that program's window into a frame of its own (unmapped meanwhile) and may
// leave the keys with nobody: the record freezes the keyboard in the server
// for the user's window (the restart's guard), and the letters typed
// meanwhile reach it, in order, once it is back; a button the user presses
// lets the keyboard go, as does the guard's end.
TEST(SdlDisplay, KeysARestartLeavesWithNobodyAreHeldForTheUsersWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TGuardDesk g;
    ASSERT_NO_FATAL_FAILURE(g.Start("SdlRestartGuard"));
    ASSERT_TRUE(g.record.GuardRestart(g.to));
    g.KeysToNobody(PointerRoot);
    ASSERT_TRUE(WaitOutside([&] { return g.Frozen(); })) << "the keys went to nobody and the keyboard is not frozen";
    FakeKey(g.hand, XK_a, true);
    FakeKey(g.hand, XK_a, false);
    FakeKey(g.hand, XK_b, true);
    FakeKey(g.hand, XK_b, false);
    XMapWindow(g.user, g.other);
    XSync(g.user, False);
    std::vector<unsigned> typed;
    ASSERT_TRUE(WaitOutside([&] {
        while (XPending(g.user) > 0) {
            XEvent e;
            XNextEvent(g.user, &e);
            if (e.type == KeyPress)
                typed.push_back(e.xkey.keycode);
        }
        return typed.size() >= 2;
    })) << "the letters typed while the keys were with nobody did not reach the user's window";
    EXPECT_EQ(typed, (std::vector<unsigned>{XKeysymToKeycode(g.user, XK_a), XKeysymToKeycode(g.user, XK_b)}));
    EXPECT_EQ(g.Focus(), g.other);
    EXPECT_TRUE(WaitOutside([&] { return !g.Frozen(); })) << "the keyboard stays frozen with the keys back";
    // Again, the keyboard let go by a button pressed, then by the guard's
    // end, each in a guard of its own.
    for (const bool byButton : {true, false}) {
        g.record.EndRestartGuard();
        ASSERT_TRUE(g.record.GuardRestart(g.to));
        g.KeysToNobody(PointerRoot);
        ASSERT_TRUE(WaitOutside([&] { return g.Frozen(); })) << (byButton ? "by a button" : "by the guard's end");
        if (byButton) {
            FakeButton(g.hand, true);
            FakeButton(g.hand, false);
        } else {
            g.record.EndRestartGuard();
        }
        EXPECT_TRUE(WaitOutside([&] { return !g.Frozen(); })) << (byButton ? "by a button" : "by the guard's end");
        ASSERT_NO_FATAL_FAILURE(g.Back());
    }
}

// The guard freezes the keyboard for kGuardFreezeTime in all, not once per
// time the keys go to nobody (a window manager's next change lasts the
// same guard on), and it ends by itself as its time is up, told by the
// program or not: the keys gone to nobody then stay there.
TEST(SdlDisplay, ARestartsGuardFreezesTheKeysWithinItsBoundAndEndsByItself)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TGuardDesk g;
    ASSERT_NO_FATAL_FAILURE(g.Start("SdlGuardBound"));
    ASSERT_TRUE(g.record.GuardRestart(g.to));
    g.KeysToNobody(PointerRoot);
    ASSERT_TRUE(WaitOutside([&] { return g.Frozen(); }));
    ASSERT_TRUE(WaitOutside([&] { return !g.Frozen(); })) << "the freeze has no bound";
    ASSERT_TRUE(g.record.GuardRestart(g.to)) << "the guard ended with its freeze";
    g.KeysToNobody(None, false);
    g.KeysToNobody(PointerRoot);
    g.RecordDone();
    EXPECT_FALSE(g.Frozen()) << "the keyboard was frozen again after the guard's bound";
    // Nothing more from the program: the guard ends at its time.
    EXPECT_TRUE(WaitOutside([&] { return !g.record.RestartGuarded(); }));
    ASSERT_NO_FATAL_FAILURE(g.Back());
    g.KeysToNobody(PointerRoot, false);
    g.RecordDone();
    EXPECT_EQ(g.Focus(), static_cast<::Window>(PointerRoot))
        << "the guard gave the keys back after its end: 0x" << std::hex << g.Focus();
}

// The user's own choice in a restart's guard ends it on the record's side
// at once, whether the program's loop is free or not: a pager's request to
// the window manager (as Alt+Tab, a press to it) or a button pressed. The
// keys gone to nobody then stay there.
TEST(SdlDisplay, ARestartsGuardEndsAsTheUserGoesToTheWindowManagerOrPressesAButton)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TGuardDesk g;
    ASSERT_NO_FATAL_FAILURE(g.Start("SdlGuardChoice"));
    const auto pager = [&] {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = g.desk.firstWindow;
        e.xclient.message_type = XInternAtom(g.hand, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // a pager's
        XSendEvent(g.hand, DefaultRootWindow(g.hand), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(g.hand, False);
    };
    const auto button = [&] {
        FakeButton(g.hand, true);
        FakeButton(g.hand, false);
    };
    struct TCase {
        const char* name;
        std::function<void()> choice;
        ::Window keysTo;  // where the window manager puts the keys after
    };
    const TCase cases[] = {
        {"a pager's request", pager, PointerRoot},
        {"a button", button, PointerRoot},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        g.record.EndRestartGuard();
        ASSERT_TRUE(g.record.GuardRestart(g.to));
        g.RecordDone();
        c.choice();
        g.RecordDone();
        XSetInputFocus(g.user, c.keysTo, RevertToPointerRoot, CurrentTime);
        XSync(g.user, False);
        g.RecordDone();
        EXPECT_EQ(g.Focus(), c.keysTo) << "the keys went to 0x" << std::hex << g.Focus();
        EXPECT_FALSE(g.record.RestartGuarded());
        ASSERT_NO_FATAL_FAILURE(g.Back());
        // The user's hand back in the window (the button may have missed it).
        XTestFakeMotionEvent(g.hand, -1, 900, 450, CurrentTime);
        button();
        ASSERT_TRUE(WaitOutside([&] { return g.record.Hand().window == g.other; }));
    }
}

// The record's own grabs are no window manager's binding: the program's
// freeze made while a key is down (a window shown as the user types) is
// none, and a binding's grab after a freeze of the guard's (the focus on the
// root) is the binding's.
TEST(SdlDisplay, TheRecordsOwnFreezesAreNoWindowManagersBinding)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TGuardDesk g;
    ASSERT_NO_FATAL_FAILURE(g.Start("SdlOwnFreeze"));
    // The program's freeze with a key down.
    FakeKey(g.hand, XK_a, true);
    unsigned long before = g.record.Hand().toManagerCount;
    {
        const sdlx11::TKeyboardFreeze freeze(g.window, g.record);
        EXPECT_TRUE(g.Frozen());
    }
    FakeKey(g.hand, XK_a, false);
    EXPECT_FALSE(g.Frozen());
    EXPECT_EQ(g.record.Hand().toManagerCount, before) << "the program's freeze counted as a binding";
    // The guard's freeze with the keys on the root.
    g.KeysToNobody(DefaultRootWindow(g.user), false);
    XUnmapWindow(g.user, g.other);
    XSync(g.user, False);
    g.RecordDone();
    ASSERT_TRUE(g.record.GuardRestart(g.to));
    ASSERT_TRUE(WaitOutside([&] { return g.Frozen(); }));
    ASSERT_NO_FATAL_FAILURE(g.Back());
    ASSERT_TRUE(WaitOutside([&] { return !g.Frozen(); }));
    g.record.EndRestartGuard();
    // A window manager's binding on the root (Alt+Tab's kind), pressed.
    ::Display* wm = OpenX();
    ASSERT_NE(wm, nullptr);
    const int f5 = XKeysymToKeycode(wm, XK_F5);
    XGrabKey(wm, f5, AnyModifier, DefaultRootWindow(wm), True, GrabModeAsync, GrabModeAsync);
    XSync(wm, False);
    before = g.record.Hand().toManagerCount;
    FakeKey(g.hand, XK_F5, true);
    FakeKey(g.hand, XK_F5, false);
    EXPECT_EQ(g.record.Hand().toManagerCount, before + 1) << "the binding's key went not to the window manager";
    XUngrabKey(wm, f5, AnyModifier, DefaultRootWindow(wm));
    XCloseDisplay(wm);
}

// A window manager gone while the user typed in another program: the record
// starts the restart's guard as it reads its window go. The user clicks the
// program's window before the program's loop reads of it, so the loop finds
// the hand on the program: the record's guard ends too, and the keys the
// user puts back in the other program and that then go to nobody stay with
// nobody.
TEST(SdlDisplay, ARestartsGuardTheRecordStartedEndsWhereTheHandIsNotElsewhere)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(true, "SdlGuardNotElsewhere"));
    ::Display* x = desk.x;
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    (void)TypeInto(x, desk.other);
    EXPECT_TRUE(RunUntilIdle(x));
    desk.wm.reset();
    int left = 0;
    int top = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, desk.firstWindow, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    ClickAt(x, left + 100, top + 80);
    EXPECT_TRUE(RunUntilIdle(x));
    (void)TypeInto(x, desk.other);
    XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(FocusOf(x), static_cast<::Window>(PointerRoot)) << "the keys went to 0x" << std::hex << FocusOf(x);
}

// The restart's guard ends at its time though nothing else wakes the
// program's loop: the windows take the keys a window manager gives them
// again (their input hints back on).
TEST(SdlDisplay, ARestartsGuardEndsAtItsTimeWithTheLoopWaiting)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(true, "SdlGuardTime"));
    ::Display* x = desk.x;
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    (void)TypeInto(x, desk.other);
    EXPECT_TRUE(RunUntilIdle(x));
    desk.wm.reset();
    ASSERT_TRUE(RunUntil([&] { return !TakesInput(x, desk.firstWindow); })) << "no guard started";
    EXPECT_TRUE(RunUntilIdle(x));
    // The loop waits as a program's does until the hints are back.
    const ::Window first = desk.firstWindow;
    std::atomic<bool> back{false};
    std::thread watch([&] {
        ::Display* own = OpenX();
        back = WaitOutside([&] { return TakesInput(own, first); });
        XCloseDisplay(own);
        PostMessageA(desk.first, WM_APP, 0, 0);
    });
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0 && m.message != WM_APP)
        DispatchMessageA(&m);
    watch.join();
    EXPECT_TRUE(back) << "the guard lasted on with the loop waiting";
}

namespace {

LRESULT RecordClicksAndChars(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR)
        TypedChars() += static_cast<char>(wParam);
    return RecordClicks(hwnd, message, wParam, lParam);
}

}  // namespace

// A window manager killed leaves the root's _NET_SUPPORTING_WM_CHECK
// behind, and the server hands its ids to the clients that come after: the
// property may name one of the program's own windows (the window itself
// naming itself too, as the window manager's did). That is no window
// manager, and the window keeps the events SDL chose on it: it takes a
// click and a key.
TEST(SdlDisplay, AWindowManagerPropertyNamingTheProgramsOwnWindowLeavesItsInputAlone)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    struct TCase {
        const char* name;
        bool namesItself;
    };
    const TCase cases[] = {
        {"the root names the window", false},
        {"the root and the window itself name it", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartSdlDisplay());
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordClicksAndChars;
        wc.lpszClassName = "SdlStaleWm";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND h = CreateWindowExA(0, "SdlStaleWm", "Stale", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, nullptr,
                                 nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        ::Display* x = OpenX();
        ASSERT_NE(x, nullptr);
        ::Window ours = 0;
        ASSERT_TRUE(RunUntil([&] { return (ours = WindowTitled(x, "Stale")) != 0 && Shown(x, ours); }));
        SDL_Window* window = SdlWindowOf(ours);
        ASSERT_NE(window, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
        ::Display* sdl = info.info.x11.display;
        const auto sdlEvents = [&] {
            XWindowAttributes a{};
            XGetWindowAttributes(sdl, ours, &a);
            return a.your_event_mask;
        };
        const long before = sdlEvents();
        const Atom supporting = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(x, DefaultRootWindow(x), supporting, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&ours), 1);
        if (c.namesItself)
            XChangeProperty(x, ours, supporting, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&ours), 1);
        XSync(x, False);
        EXPECT_TRUE(RunUntilIdle(x));
        EXPECT_EQ(sdlx11::WindowManagerWindow(window), 0U);
        EXPECT_EQ(sdlEvents(), before) << "the events SDL chose on its window were replaced";
        // A click in the window and a key typed, through the server.
        Clicks().clear();
        TypedChars().clear();
        int left = 0;
        int top = 0;
        ::Window child = 0;
        XTranslateCoordinates(x, ours, DefaultRootWindow(x), 0, 0, &left, &top, &child);
        ClickAt(x, left + 100, top + 80);
        EXPECT_TRUE(RunUntil([&] {
            return std::find(Clicks().begin(), Clicks().end(), std::make_pair(h, UINT{WM_LBUTTONUP})) != Clicks().end();
        })) << "the click was not taken";
        EXPECT_TRUE(RunUntil([&] { return FocusOf(x) == ours; })) << "the keys are on 0x" << std::hex << FocusOf(x);
        FakeKeys(x, {XK_a});
        EXPECT_TRUE(RunUntil([] { return TypedChars() == "a"; }, true)) << "typed: " << TypedChars();
        XDeleteProperty(x, DefaultRootWindow(x), supporting);
        XSync(x, False);
        DestroyWindow(h);
        WinShutdown();
        XCloseDisplay(x);
    }
}

// Without a window manager SDL focuses a window it shows, and the program
// gives the keys back: letters the user types without a pause in another
// program meanwhile all reach that program's window, none the one shown.
TEST(SdlDisplay, LettersTypedElsewhereAsAWindowIsShownAllReachTheUsersWindow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlShownWhileTyping"));
    ::Display* x = desk.x;
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    (void)TypeInto(x, desk.other);
    EXPECT_TRUE(RunUntilIdle(x));
    std::atomic<bool> typing{true};
    std::atomic<int> typed{0};
    std::thread typist([&] {
        ::Display* hand = OpenX();
        while (typing) {
            FakeKeys(hand, {XK_b});
            ++typed;
            usleep(300);
        }
        XCloseDisplay(hand);
    });
    for (int round = 0; round < 12; ++round) {
        ShowWindow(desk.second, SW_SHOW);
        EXPECT_NE(desk.ShownSecond(), 0U);
        ShowWindow(desk.second, SW_HIDE);
        EXPECT_TRUE(RunUntil([&] {
            const ::Window w = WindowTitled(x, "Second");
            return w == 0 || !Shown(x, w);
        }));
    }
    typing = false;
    typist.join();
    // The typist's every letter is through the server (its connection
    // synced after each): all that reach the window are in the queue now.
    XSync(x, False);
    int reached = 0;
    XEvent e;
    while (XCheckWindowEvent(x, desk.other, KeyPressMask, &e) == True)
        ++reached;
    EXPECT_EQ(reached, typed.load()) << "of the letters typed in the other program's window";
    EXPECT_EQ(FocusOf(x), desk.other) << "the keys went to 0x" << std::hex << FocusOf(x);
}

// Without a window manager a press in another program's window gives that
// program the keys at once, while the program is busy too (its loop not
// running): the record of the desktop's input acts on its own, and the
// letters typed right after reach the window pressed.
TEST(SdlDisplay, APressElsewhereGivesTheKeysAwayWhileTheProgramIsBusy)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlBusyHandAway"));
    ::Display* x = desk.x;
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    // Busy from here: nothing runs the program's loop.
    ClickAt(x, 750, 340);
    EXPECT_TRUE(WaitOutside([&] { return FocusOf(x) == static_cast<::Window>(PointerRoot); }))
        << "the keys stay in 0x" << std::hex << FocusOf(x);
    FakeKeys(x, {XK_c});
    XEvent e;
    EXPECT_TRUE(WaitOutside([&] { return XCheckWindowEvent(x, desk.other, KeyPressMask, &e) == True; }))
        << "the letter typed did not reach the window pressed";
    // Free again, the program takes nothing back.
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(FocusOf(x), static_cast<::Window>(PointerRoot));
}

// The same press, followed before the record could give the keys away by a
// focus of the program's window bearing a later time (as SDL's own focus of
// a window it shows does, the program having decided on its window before
// the press): the server refuses a move dated at the press, and the keys go
// to the pointer all the same.
TEST(SdlDisplay, APressElsewhereGivesTheKeysAwayAfterALaterFocusOfTheProgram)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display for SDL2; CTest runs this test under tests/with-xvfb (win.sdl_under_xvfb)";
    TThreeWindows desk;
    ASSERT_NO_FATAL_FAILURE(desk.Start(false, "SdlHandAwayAfterLateFocus"));
    ::Display* x = desk.x;
    ASSERT_NO_FATAL_FAILURE(desk.KeysToFirst());
    // The server held: the record reads the press but cannot look at the
    // focus until the program's window has had it, a few of the server's
    // milliseconds after the press.
    XGrabServer(x);
    ClickAt(x, 750, 340);
    usleep(20000);
    XSetInputFocus(x, desk.firstWindow, RevertToParent, CurrentTime);
    XUngrabServer(x);
    XSync(x, False);
    EXPECT_TRUE(WaitOutside([&] { return FocusOf(x) == static_cast<::Window>(PointerRoot); }))
        << "the keys stay in 0x" << std::hex << FocusOf(x);
    EXPECT_TRUE(RunUntilIdle(x));
    EXPECT_EQ(FocusOf(x), static_cast<::Window>(PointerRoot));
}

#endif
