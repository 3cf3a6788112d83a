// Support for the window-system tests.
#include "tests/platform/win/WinTest.h"

#include <cstdio>

#include "platform/gdi/Gdi.h"

// The fixture whose test is running; Proc reaches the log and the handlers through it. SetUp sets
// it and TearDown clears it.
WinTest* WinTest::current_ = nullptr;

// Names a message from the table, or writes it as 0x followed by at least four upper-case hex
// digits, so WM_APP + 7 comes out as 0x8007. The 16-byte buffer holds any 32-bit value in that
// form.
std::string MessageName(UINT message)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_SIZING, "WM_SIZING"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_MOVING, "WM_MOVING"},
        {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
        {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
        {WM_MOUSEHOVER, "WM_MOUSEHOVER"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_NCMOUSELEAVE, "WM_NCMOUSELEAVE"},
        {WM_PRINT, "WM_PRINT"},
        {WM_PRINTCLIENT, "WM_PRINTCLIENT"},
        {WM_USER, "WM_USER"},
        {WM_USER + 1, "WM_USER+1"},
        {WM_USER + 2, "WM_USER+2"},
    };
    auto it = names.find(message);
    if (it != names.end())
        return it->second;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

void WinTest::SetUp()
{
    // Each test gets a new headless display. The raw pointer is kept before SetDisplay takes
    // ownership, and the display is installed before WinInit.
    auto headless = std::make_unique<THeadlessDisplay>();
    display = headless.get();
    SetDisplay(std::move(headless));
    WinInit();
    // current_ is set before any class is registered or window made, so Proc logs from the first
    // message on.
    current_ = this;
    WNDCLASSA wc;
    wc.lpfnWndProc = &WinTest::Proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // The background brush is given in the usual system-colour form: the colour index plus one,
    // cast to a handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "MgTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The same class data is registered again under another name with CS_DBLCLKS, so tests can
    // choose whether double clicks are produced.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "MgTestDbl";
    ASSERT_NE(RegisterClassA(&wc), 0);
}

void WinTest::TearDown()
{
    // WinShutdown runs while current_ still points here, so messages sent during shutdown are
    // still logged.
    WinShutdown();
    current_ = nullptr;
}

LRESULT WinTest::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message to a window of these classes is logged first and then offered to that window's
    // handler; an empty result from the handler passes the message to DefWindowProcA.
    WinTest* t = current_;
    if (t == nullptr)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    t->log_.push_back(TLogged{hwnd, message, wParam, lParam});
    auto it = t->handlers_.find(hwnd);
    if (it != t->handlers_.end()) {
        // The handler is copied out of the map before it runs, so it keeps running even if it
        // registers or drops handlers and so changes that entry.
        THandler handler = it->second;
        if (std::optional<LRESULT> r = handler(hwnd, message, wParam, lParam))
            return *r;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND WinTest::Create(DWORD style, int x, int y, int width, int height, HWND parent, DWORD exStyle,
                     const char* className, const char* title)
{
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, nullptr, 0, nullptr);
}

std::vector<std::string> WinTest::Names(HWND hwnd) const
{
    // Leaves out the hit-test, cursor, mouse-activation and min-max queries, so that message
    // sequences compare without them.
    return Names(hwnd, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_GETMINMAXINFO});
}

std::vector<std::string> WinTest::Names(HWND hwnd, const std::vector<UINT>& ignore) const
{
    std::vector<std::string> out;
    for (const TLogged& l : log_) {
        if (l.hwnd != hwnd || std::find(ignore.begin(), ignore.end(), l.message) != ignore.end())
            continue;
        out.push_back(MessageName(l.message));
    }
    return out;
}

std::vector<TLogged> WinTest::Of(HWND hwnd, UINT message) const
{
    std::vector<TLogged> out;
    for (const TLogged& l : log_)
        if (l.hwnd == hwnd && l.message == message)
            out.push_back(l);
    return out;
}

// Dispatches everything queued and returns how many messages it took. A WM_QUIT is counted but not
// dispatched, and it ends the loop.
int WinTest::Pump()
{
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT)
            break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return n;
}

void WinTest::RunFor(std::uint64_t ms)
{
    // The end is fixed when the call starts, so clock time added by handlers, as Sleep does in
    // TimerTest, counts toward the run. RunFor(600) from 0 pumps at every tick from 1 to 600, so
    // timers due at 600 still fire.
    const std::uint64_t end = clock.Ticks() + ms;
    Pump();
    while (clock.Ticks() < end) {
        // The next due time is found by stepping a millisecond at a time
        // only when nothing is pending; timers are at least 10 ms apart.
        clock.Advance(1);
        Pump();
    }
}

void WinTest::MouseMove(int x, int y)
{
    SetCursorPos(x, y);
}

// MouseDown and MouseUp move the cursor first, then send exactly the flag they are given.
void WinTest::MouseDown(int x, int y, DWORD button)
{
    SetCursorPos(x, y);
    mouse_event(button, 0, 0, 0, 0);
}

void WinTest::MouseUp(int x, int y, DWORD button)
{
    SetCursorPos(x, y);
    mouse_event(button, 0, 0, 0, 0);
}

void WinTest::Click(int x, int y)
{
    MouseDown(x, y);
    MouseUp(x, y);
}

void WinTest::Key(BYTE vk, bool up)
{
    // Sends a key event for vk, with KEYEVENTF_KEYUP when up is set.
    keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0);
}

void WinTest::Press(BYTE vk)
{
    Key(vk, false);
    Key(vk, true);
}

COLORREF WinTest::Pixel(HWND topLevel, int x, int y) const
{
    // The colour is read from a screenshot of the top-level window, in that window's own
    // coordinates; the result is CLR_INVALID when no screenshot can be taken.
    HBITMAP shot = display->Screenshot(topLevel);
    if (shot == nullptr)
        return CLR_INVALID;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    const COLORREF c = GetPixel(dc, x, y);
    // The screenshot is selected back out before the DC and the bitmap are deleted, since a bitmap
    // still selected into a DC can't be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    return c;
}

THandler PaintWith(COLORREF color)
{
    // Claims WM_ERASEBKGND as done, so the class brush doesn't paint, and fills the whole client
    // area with the colour on WM_PAINT; all other messages go on to default handling.
    return [color](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ERASEBKGND)
            return 1;
        if (message != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH b = CreateSolidBrush(color);
        FillRect(dc, &client, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    };
}
