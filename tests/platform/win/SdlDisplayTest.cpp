// The SDL2 display against a real (virtual) X server: CTest runs this under
// xvfb-run as win.sdl_under_xvfb; without an X display it skips.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/User.h"

namespace {

LRESULT PaintRed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
}

// The SDL display installed and the window system started on it, or why not.
bool StartOnSdl(TDisplay*& display, std::string& why)
{
    if (std::getenv("DISPLAY") == nullptr) {
        why = "No X display; CTest runs this test under xvfb-run (win.sdl_under_xvfb)";
        return false;
    }
    std::string error;
    std::unique_ptr<TDisplay> sdl = CreateSdlDisplay(&error);
    if (!sdl) {
        why = "SDL2 cannot open the display: " + error;
        return false;
    }
    display = sdl.get();
    SetDisplay(std::move(sdl));
    WinInit();
    return true;
}

void PumpAll()
{
    MSG m;
    for (int i = 0; i < 50; ++i)
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
}

// The server's top-level window of that title (none: 0).
::Window WindowTitled(::Display* x, const char* title)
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

}  // namespace

TEST(SdlDisplay, ShowsAWindowAndTakesAScreenshotThatIsNotBlank)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display; CTest runs this test under xvfb-run (win.sdl_under_xvfb)";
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

// A window manager takes a window into a frame of its own (reparenting it)
// while the configure event of the window's last move is still unread. SDL
// measures that event's place from the frame, not from the screen, and
// reports the window at twice its place; the window stays where the window
// system put it (a window centred on the screen used to open at twice its
// centred place now and then, and keep it).
TEST(SdlDisplay, AWindowKeepsItsPlaceWhenAWindowManagerFramesItAfterAMove)
{
    TDisplay* display = nullptr;
    std::string why;
    if (!StartOnSdl(display, why)) {
        if (std::getenv("MG_XVFB") != nullptr)
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = "SdlFramed";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "SdlFramed", "Framed", WS_POPUP | WS_VISIBLE, 40, 30, 160, 90, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    PumpAll();
    ::Display* wm = XOpenDisplay(nullptr);
    ASSERT_NE(wm, nullptr);
    const ::Window client = WindowTitled(wm, "Framed");
    ASSERT_NE(client, 0u);

    // The move's configure event waits in SDL's queue...
    SetWindowPos(h, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // ...while the window manager frames the window where it is.
    const ::Window frame = XCreateSimpleWindow(wm, DefaultRootWindow(wm), 300, 200, 160, 90, 0, 0, 0);
    XReparentWindow(wm, client, frame, 0, 0);
    XMapWindow(wm, frame);
    XSync(wm, False);
    PumpAll();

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
    (void)display;
}
