// The SDL2 display against a real (virtual) X server: CTest runs this under
// xvfb-run as win.sdl_under_xvfb; without an X display it skips.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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
