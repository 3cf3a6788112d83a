// The non-client model: client rectangles through WM_NCCALCSIZE, hit
// testing, SetWindowPos and its flags, show states.
#include "tests/platform/win/WinTest.h"

using TNames = std::vector<std::string>;

namespace {

RECT ClientOnScreen(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    POINT p{0, 0};
    ClientToScreen(h, &p);
    OffsetRect(&r, p.x, p.y);
    return r;
}

}  // namespace

TEST_F(WinTest, TheDefaultClientRectangleFollowsTheStyles)
{
    struct TCase {
        const char* name;
        DWORD style;
        DWORD exStyle;
        RECT client;  // on the screen, for a window at (100, 50) of 400 x 300
    };
    const TCase cases[] = {
        {"popup", WS_POPUP, 0, {100, 50, 500, 350}},
        {"thin border", WS_POPUP | WS_BORDER, 0, {101, 51, 499, 349}},
        {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, {103, 53, 497, 347}},
        {"sizing frame", WS_POPUP | WS_THICKFRAME, 0, {104, 54, 496, 346}},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, {104, 73, 496, 346}},
        {"caption and border", WS_POPUP | WS_CAPTION, 0, {103, 72, 497, 347}},
        {"tool window caption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {103, 68, 497, 347}},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, {102, 52, 498, 348}},
        {"static edge", WS_POPUP, WS_EX_STATICEDGE, {101, 51, 499, 349}},
        {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {100, 50, 484, 334}},
        {"left scroll bar", WS_POPUP | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, {116, 50, 500, 350}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Create(c.style, 100, 50, 400, 300, nullptr, c.exStyle);
        EXPECT_EQ(ClientOnScreen(h), c.client);
        RECT adjusted = c.client;
        RECT scrollFree = c.client;
        if ((c.style & (WS_VSCROLL | WS_HSCROLL)) == 0) {
            AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
            EXPECT_EQ(adjusted, (RECT{100, 50, 500, 350}));
        }
        (void)scrollFree;
        DestroyWindow(h);
    }
}

TEST_F(WinTest, ACustomNcCalcSizeMakesTheClientRectangle)
{
    // A skinned frame with border width 1: the client reaches one pixel
    // below the window, as that frame computes it.
    HWND h = Create(WS_POPUP, 100, 50, 400, 300);
    Handle(h, [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NCCALCSIZE || w == 0)
            return std::nullopt;
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(l);
        const RECT proposed = p->rgrc[0];
        p->rgrc[0] = RECT{proposed.left, proposed.top, proposed.right, proposed.bottom - 1 + 2};
        p->rgrc[1] = p->rgrc[0];
        return WVR_VALIDRECTS;
    });
    SetWindowPos(h, nullptr, 0, 0, 0, 0, 0x37);
    EXPECT_EQ(ClientOnScreen(h), (RECT{100, 50, 500, 351}));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r, (RECT{0, 0, 400, 301}));
}

TEST_F(WinTest, FrameChangedRereadsTheFrameAndRepaintsIt)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    Pump();
    const LONG_PTR style = GetWindowLongPtr(h, GWL_STYLE);
    SetWindowLongPtr(h, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    RECT before = ClientOnScreen(h);
    EXPECT_EQ(before.top, 23);  // the frame is only re-read on request
    ClearLog();
    // flags 0x37: no size, no move, no z-order, no activation, frame changed
    ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED));
    EXPECT_EQ(ClientOnScreen(h), (RECT{4, 4, 196, 146}));
    EXPECT_EQ(Names(h), (TNames{"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}));
    const auto calc = Of(h, WM_NCCALCSIZE);
    EXPECT_EQ(calc[0].wParam, static_cast<WPARAM>(TRUE));
    ClearLog();
    Pump();
    EXPECT_EQ(Names(h), (TNames{"WM_PAINT", "WM_NCPAINT", "WM_ERASEBKGND"}));
}

TEST_F(WinTest, HitTestingFollowsTheFrame)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 100, 100, 300, 200);
    struct TCase {
        const char* name;
        POINT at;
        LRESULT hit;
    };
    const TCase cases[] = {
        {"outside", {99, 150}, HTNOWHERE},
        {"left edge", {101, 200}, HTLEFT},
        {"right edge", {398, 200}, HTRIGHT},
        {"top edge", {250, 101}, HTTOP},
        {"bottom edge", {250, 298}, HTBOTTOM},
        {"top-left corner", {101, 101}, HTTOPLEFT},
        {"top-left along the top", {115, 101}, HTTOPLEFT},
        {"top-right corner", {398, 101}, HTTOPRIGHT},
        {"bottom-left corner", {101, 298}, HTBOTTOMLEFT},
        {"bottom-right corner", {398, 298}, HTBOTTOMRIGHT},
        {"caption", {200, 112}, HTCAPTION},
        {"close button", {386, 112}, HTCLOSE},
        {"maximise button", {368, 112}, HTMAXBUTTON},
        {"minimise button", {352, 112}, HTMINBUTTON},
        {"system menu", {110, 112}, HTSYSMENU},
        {"client", {200, 200}, HTCLIENT},
        {"vertical scroll bar", {390, 200}, HTVSCROLL},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit);
    }
}

TEST_F(WinTest, AFrameCanTurnSizingEdgesIntoABorder)
{
    // An MDI child of single border style answers sizing codes with HTBORDER.
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Handle(h, [](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NCHITTEST)
            return std::nullopt;
        const LRESULT hit = DefWindowProcA(hwnd, m, w, l);
        return hit >= HTLEFT && hit <= HTBOTTOMRIGHT ? HTBORDER : hit;
    });
    EXPECT_EQ(WindowFromPoint(POINT{101, 200}), h);
    MouseDown(101, 200);
    MouseUp(120, 200);
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{100, 100, 400, 300}));  // not resized
    EXPECT_EQ(Of(h, WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(HTBORDER));
}

TEST_F(WinTest, MovingAndSizingSendTheirMessages)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    Pump();
    ClearLog();
    ASSERT_TRUE(MoveWindow(h, 20, 30, 150, 120, TRUE));
    EXPECT_EQ(Names(h), (TNames{"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}));
    const auto size = Of(h, WM_SIZE);
    EXPECT_EQ(size[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(size[0].lParam, MAKELPARAM(150, 120));
    const auto move = Of(h, WM_MOVE);
    EXPECT_EQ(move[0].lParam, MAKELPARAM(20, 30));
    EXPECT_EQ(display->Record(h)->screen, (RECT{20, 30, 170, 150}));
    ClearLog();
    MoveWindow(h, 20, 30, 150, 120, TRUE);  // nothing changes: only the question is asked
    EXPECT_EQ(Names(h), (TNames{"WM_WINDOWPOSCHANGING"}));
}

TEST_F(WinTest, WindowPosChangingCanAlterTheMove)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    Handle(h, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_WINDOWPOSCHANGING)
            return std::nullopt;
        auto* wp = reinterpret_cast<WINDOWPOS*>(l);
        if ((wp->flags & SWP_NOSIZE) == 0)
            wp->cx = std::max(wp->cx, 80);  // a minimum width
        return 0;
    });
    SetWindowPos(h, nullptr, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{10, 10, 90, 50}));
}

TEST_F(WinTest, SizeableWindowsKeepTheMinimumTrackingSize)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW, 0, 0, 300, 300);
    SetWindowPos(h, nullptr, 0, 0, 20, 10, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{0, 0, GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)}));
    HWND popup = Create(WS_POPUP, 0, 0, 300, 300);
    SetWindowPos(popup, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(popup, &r);
    EXPECT_EQ(r, (RECT{0, 0, 1, 1}));
}

TEST_F(WinTest, NoActivateLeavesTheActiveWindowAlone)
{
    HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Create(WS_POPUP, 0, 0, 100, 100);
    EXPECT_EQ(GetActiveWindow(), a);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetTopWindow(nullptr), b);
    SetWindowPos(b, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(GetActiveWindow(), b);  // without the flag the window is activated
}

TEST_F(WinTest, TopmostWindowsStayAboveTheOthers)
{
    HWND notifier = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, WS_EX_TOOLWINDOW);
    HWND main = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    EXPECT_EQ(GetTopWindow(nullptr), main);
    // HWND_TOPMOST with 19: no size, no move, no activation.
    SetWindowPos(notifier, HWND_TOPMOST, 0, 0, 0, 0, 19);
    EXPECT_EQ(GetTopWindow(nullptr), notifier);
    EXPECT_NE(GetWindowLongPtr(notifier, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetActiveWindow(), main);
    SetActiveWindow(main);
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), notifier);
    EXPECT_EQ(display->Stack().front(), notifier);
    SetWindowPos(notifier, HWND_NOTOPMOST, 0, 0, 0, 0, 19);
    EXPECT_EQ(GetWindowLongPtr(notifier, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(WinTest, ShowStatesMinimiseMaximiseAndRestore)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    Pump();
    ClearLog();
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{-4, -4, 1028, 772}));  // the frame lies outside the work area
    EXPECT_EQ(Of(h, WM_SIZE).back().wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(-2), 400)),
              HTBORDER);  // no sizing while maximised

    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, -32000);
    GetClientRect(h, &r);
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_EQ(Of(h, WM_SIZE).back().wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(display->Record(h)->minimized);

    ShowWindow(h, SW_RESTORE);  // back to maximised, as it was before
    EXPECT_TRUE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{50, 60, 350, 260}));
    EXPECT_EQ(Of(h, WM_SIZE).back().wParam, SIZE_RESTORED);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition, (RECT{50, 60, 350, 260}));
}

// The display learns the maximised state (a minimised window that comes
// back maximised counts as maximised) and the size limits of each window:
// a sizeable one its least size and no largest unless it asks for one, a
// fixed one its own size.
TEST_F(WinTest, TheDisplayLearnsTheMaximisedStateAndTheSizeLimits)
{
    HWND sizeable = Create(WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    Handle(sizeable, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO)
            return std::nullopt;
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{220, 140};
        return 0;
    });
    ShowWindow(sizeable, SW_SHOWNORMAL);
    const auto* record = display->Record(sizeable);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->least, (SIZE{220, 140}));
    EXPECT_EQ(record->largest, (SIZE{0, 0}));
    EXPECT_FALSE(record->maximized);

    ShowWindow(sizeable, SW_MAXIMIZE);
    EXPECT_TRUE(record->maximized);
    ShowWindow(sizeable, SW_MINIMIZE);
    EXPECT_TRUE(record->maximized);
    ShowWindow(sizeable, SW_RESTORE);
    EXPECT_TRUE(record->maximized);
    ShowWindow(sizeable, SW_RESTORE);
    EXPECT_FALSE(record->maximized);

    Handle(sizeable, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO)
            return std::nullopt;
        reinterpret_cast<MINMAXINFO*>(l)->ptMaxTrackSize = POINT{500, 32767};
        return 0;
    });
    SetWindowPos(sizeable, nullptr, 0, 0, 320, 210, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(record->largest, (SIZE{500, 0}));

    HWND fixed = Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 250, 150);
    EXPECT_EQ(display->Record(fixed)->least, (SIZE{250, 150}));
    EXPECT_EQ(display->Record(fixed)->largest, (SIZE{250, 150}));
}

// A size the system gives a window (a window manager's resize, a tiling
// one's tile, a resize on a server without one) is the window's size, below
// its least size too, and the display keeps showing it so; a size the
// program asks for itself still keeps within the limits. A window that is
// not sizeable only moves.
TEST_F(WinTest, ASizeFromTheSystemIsTakenAsItIs)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    Handle(h, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO)
            return std::nullopt;
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{220, 140};
        return 0;
    });
    struct TGiven {
        const char* name;
        RECT screen;
    };
    const TGiven sizes[] = {
        {"larger", RECT{40, 50, 440, 350}},
        {"narrower than the least", RECT{40, 50, 240, 350}},
        {"lower than the least", RECT{40, 50, 440, 150}},
        {"smaller both ways", RECT{40, 50, 140, 100}},
        {"moved, as small", RECT{70, 90, 170, 140}},
    };
    RECT r;
    for (const TGiven& given : sizes) {
        SCOPED_TRACE(given.name);
        DisplayMovedWindow(h, given.screen);
        GetWindowRect(h, &r);
        EXPECT_EQ(r, given.screen);
        EXPECT_EQ(display->Record(h)->screen, given.screen);
        RECT client;
        GetClientRect(h, &client);
        const TLogged size = Of(h, WM_SIZE).back();
        EXPECT_EQ(size.wParam, SIZE_RESTORED);
        EXPECT_EQ(size.lParam, MAKELPARAM(static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom)));
    }
    // The limits the display tells the system are the window's own still.
    EXPECT_EQ(display->Record(h)->least, (SIZE{220, 140}));
    // The program's own resize keeps within the limits.
    SetWindowPos(h, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{70, 90, 290, 230}));
    EXPECT_EQ(display->Record(h)->screen, r);

    HWND fixed = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 250, 150);
    DisplayMovedWindow(fixed, RECT{30, 40, 430, 340});
    GetWindowRect(fixed, &r);
    EXPECT_EQ(r, (RECT{30, 40, 280, 190}));
    EXPECT_EQ(display->Record(fixed)->screen, r);
}

// The system maximises a window (a window manager, asked by the desktop):
// the window maximises as its own button does, where the system placed
// it, and keeps that place whatever it asks for itself, until the system
// or the window restores it (the system's restore puts it where the
// system placed it back). A window without a maximise box stays, and
// the display learns that it does.
TEST_F(WinTest, TheSystemMaximisesAndRestoresAWindow)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    const RECT placed{0, 0, 1024, 740};
    DisplayMaximized(h, true, &placed);
    Pump();
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, placed);
    EXPECT_EQ(Of(h, WM_SYSCOMMAND).back().wParam, SC_MAXIMIZE);
    SetWindowPos(h, nullptr, -4, -4, 1032, 776, SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, placed);
    const RECT moved{0, 20, 1024, 740};
    DisplayMaximized(h, true, &moved);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, moved);

    DisplayMaximized(h, false, nullptr);
    Pump();
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{50, 60, 350, 260}));
    // Maximised by the program itself afterwards: its own place again.
    ShowWindow(h, SW_MAXIMIZE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{-4, -4, 1028, 772}));
    ShowWindow(h, SW_RESTORE);

    // The system's maximise and restore are carried out at once: the move
    // the system reports with its restore (read before any message is
    // handled) finds the window restored, and the display is not sent the
    // maximised place again.
    DisplayMaximized(h, true, &placed);
    EXPECT_TRUE(IsZoomed(h));
    const RECT back{100, 100, 500, 400};
    DisplayMaximized(h, false, &back);
    EXPECT_FALSE(IsZoomed(h));
    DisplayMovedWindow(h, back);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, back);
    EXPECT_EQ(display->Record(h)->screen, back);
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, back);

    HWND dialog = Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 250, 150);
    DisplayMaximized(dialog, true, &placed);
    Pump();
    EXPECT_FALSE(IsZoomed(dialog));
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r, (RECT{10, 10, 260, 160}));
    EXPECT_FALSE(display->Record(dialog)->maximized);
}

// Under a window manager the program's own maximise asks it, and the window
// is maximised only once it says so. A tiling one that keeps the window's
// tile says nothing: the window stays as it is, not maximised for anyone
// (IsZoomed, the placement, WM_SIZE). One that grants it gives its place
// (here the tile, as a tiling one that writes the state does), where the
// window stays whatever it asks for itself (a skinned frame on the work
// area), and a new tile is taken, maximised as it is; the restore brings
// back the size from before, which came from outside below the least size.
// Without one the program places the window itself.
TEST_F(WinTest, TheProgramsMaximiseKeepsTheSizeTheWindowManagerGives)
{
    display->SetPlacesMaximized(true);
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    Handle(h, [](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_GETMINMAXINFO) {
            reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{220, 140};
            return 0;
        }
        if (m == WM_SIZE && w == SIZE_MAXIMIZED)
            SetWindowPos(hwnd, nullptr, -2, -2, 1028, 770, SWP_NOZORDER | SWP_NOACTIVATE);
        return std::nullopt;
    });
    const RECT tile{0, 20, 1024, 120};
    DisplayMovedWindow(h, tile);
    // The client size the last WM_SIZE told, and what it said the window is.
    const auto told = [&](WPARAM kind) {
        RECT client;
        GetClientRect(h, &client);
        const TLogged size = Of(h, WM_SIZE).back();
        return size.wParam == kind &&
               size.lParam == MAKELPARAM(static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom));
    };
    // Maximised or not for the window system, and where.
    const auto is = [&](bool maximised, const RECT& where) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(h, &placement);
        RECT r;
        GetWindowRect(h, &r);
        return (IsZoomed(h) != FALSE) == maximised &&
               placement.showCmd == static_cast<UINT>(maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) &&
               display->Record(h)->maximized == maximised && EqualRect(&r, &where) != FALSE &&
               EqualRect(&display->Record(h)->screen, &where) != FALSE;
    };

    // Kept in its tile: nothing changes.
    const size_t sizes = Of(h, WM_SIZE).size();
    SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(display->Record(h)->maximizeAsks, 1);
    EXPECT_TRUE(is(false, tile));
    EXPECT_EQ(Of(h, WM_SIZE).size(), sizes);

    // Granted.
    SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(display->Record(h)->maximizeAsks, 2);
    EXPECT_TRUE(is(false, tile));
    DisplayMaximized(h, true, &tile);
    EXPECT_TRUE(is(true, tile));
    EXPECT_TRUE(told(SIZE_MAXIMIZED));
    const RECT whole{0, 20, 1024, 768};
    DisplayMovedWindow(h, whole);
    EXPECT_TRUE(is(true, whole));
    EXPECT_TRUE(told(SIZE_MAXIMIZED));

    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(is(false, tile));
    EXPECT_TRUE(told(SIZE_RESTORED));

    display->SetPlacesMaximized(false);
    SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(is(true, (RECT{-2, -2, 1026, 768})));
    EXPECT_EQ(display->Record(h)->maximizeAsks, 2);
    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(is(false, tile));
}

// The program's own maximise restores to where the window was when it was
// asked, wherever the window manager had put the window (moved from outside
// first), whatever it does to the window on its way to the maximise: one
// that gives it the screen's height first, then says it maximised it
// (fluxbox), or one that sizes it before it says so. The window manager's
// own maximise, which the program did not ask, still restores to where the
// window was when it said so.
TEST_F(WinTest, TheProgramsMaximiseRestoresToThePlaceItWasAskedFrom)
{
    display->SetPlacesMaximized(true);
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 1008, 592);
    const RECT moved{246, 119, 246 + 1008, 119 + 592};
    const RECT whole{0, 0, 1600, 980};
    const auto placeIs = [&](const RECT& where) {
        RECT r;
        GetWindowRect(h, &r);
        return EqualRect(&r, &where) != FALSE;
    };
    const auto normalIs = [&](const RECT& where) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(h, &placement);
        return EqualRect(&placement.rcNormalPosition, &where) != FALSE;
    };
    struct TCase {
        const char* what;
        std::vector<RECT> onItsWay;  // where the window manager puts the window before it says it maximised it
    };
    const TCase cases[] = {
        {"the height first", {RECT{246, 0, 246 + 1008, 980}, RECT{0, 0, 1008, 980}}},
        {"the whole size first", {whole}},
        {"nothing first", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayMovedWindow(h, moved);
        ASSERT_TRUE(placeIs(moved));
        SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        EXPECT_FALSE(IsZoomed(h));
        for (const RECT& r : c.onItsWay)
            DisplayMovedWindow(h, r);
        DisplayMaximized(h, true, &whole);
        EXPECT_TRUE(IsZoomed(h));
        EXPECT_TRUE(placeIs(whole));
        EXPECT_TRUE(normalIs(moved));
        SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_FALSE(IsZoomed(h));
        EXPECT_TRUE(placeIs(moved));
        EXPECT_FALSE(display->Record(h)->maximized);
    }

    // The window manager's own maximise, asked by no one here: the window's
    // place when it says so.
    const RECT elsewhere{130, 70, 130 + 1008, 70 + 592};
    DisplayMovedWindow(h, elsewhere);
    DisplayMaximized(h, true, &whole);
    EXPECT_TRUE(normalIs(elsewhere));
    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(placeIs(elsewhere));

    // A maximise asked and taken back before the window manager carried it
    // out leaves no place behind: the next, asked from elsewhere, restores
    // there.
    SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(display->Record(h)->maximized);
    DisplayMovedWindow(h, moved);
    SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    DisplayMovedWindow(h, RECT{0, 0, 1008, 980});
    DisplayMaximized(h, true, &whole);
    EXPECT_TRUE(normalIs(moved));
    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(placeIs(moved));

    // A maximise the window manager never answers (a tiling one, a refused
    // request) expires: the user moves the window on, and a maximise from
    // outside later restores to where the window was then.
    DisplayMovedWindow(h, moved);
    SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsZoomed(h));
    RunFor(kMaximizeAskLasts + 1);
    DisplayMovedWindow(h, elsewhere);
    DisplayMaximized(h, true, &whole);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(normalIs(elsewhere));
    SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(placeIs(elsewhere));
}

TEST_F(WinTest, ShowWindowReportsThePreviousVisibility)
{
    HWND h = Create(WS_POPUP, 0, 0, 50, 50);
    ClearLog();
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(Names(h), (TNames{"WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED"}));
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
}

TEST_F(WinTest, CoordinatesMapBetweenWindows)
{
    HWND top = Create(WS_POPUP | WS_BORDER, 100, 200, 300, 300);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 20, 50, 50, top);
    POINT p{1, 2};
    ClientToScreen(child, &p);
    EXPECT_EQ(p, (POINT{112, 223}));
    ScreenToClient(top, &p);
    EXPECT_EQ(p, (POINT{11, 22}));
    POINT q[2] = {{0, 0}, {5, 5}};
    MapWindowPoints(child, top, q, 2);
    EXPECT_EQ(q[0], (POINT{10, 20}));
    EXPECT_EQ(q[1], (POINT{15, 25}));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r, (RECT{111, 221, 161, 271}));
}
