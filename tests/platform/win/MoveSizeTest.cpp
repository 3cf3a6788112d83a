// The move and size loops started from non-client clicks, and the caption
// buttons.
#include "tests/platform/win/WinTest.h"

using TNames = std::vector<std::string>;

TEST_F(WinTest, DraggingTheCaptionMovesTheWindow)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    ClearLog();
    MouseDown(200, 110);
    MouseMove(230, 150);
    MouseMove(250, 170);
    MouseUp(250, 170);
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{150, 160, 450, 360}));
    EXPECT_EQ(display->Record(h)->screen, r);
    const TNames names = Names(h, {WM_NCHITTEST, WM_SETCURSOR, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING,
                                   WM_WINDOWPOSCHANGED, WM_MOVE, WM_NCPAINT, WM_PAINT, WM_ERASEBKGND});
    EXPECT_EQ(names, (TNames{"WM_NCMOUSEMOVE", "WM_NCLBUTTONDOWN", "WM_SYSCOMMAND", "WM_ENTERSIZEMOVE", "WM_MOVING",
                             "WM_MOVING", "WM_CAPTURECHANGED", "WM_EXITSIZEMOVE"}));
    EXPECT_EQ(Of(h, WM_SYSCOMMAND)[0].wParam, SC_MOVE | HTCAPTION);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, ATitleBarStartsTheMoveByForwardingTheClick)
{
    // A painted title bar (a child in the client area) releases the capture
    // and sends WM_NCLBUTTONDOWN with HTCAPTION to its form.
    HWND form = Create(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND title = Create(WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, form);
    Handle(title, [form](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_LBUTTONDOWN)
            return std::nullopt;
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ClientToScreen(form, &p);
        ReleaseCapture();
        SendMessageA(form, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
        return 0;
    });
    MouseDown(150, 110);
    MouseMove(160, 130);
    MouseUp(160, 130);
    Pump();
    RECT r;
    GetWindowRect(form, &r);
    EXPECT_EQ(r, (RECT{110, 120, 410, 320}));
}

TEST_F(WinTest, ATitleBarForwardingTheClickWithoutAPointMovesFromWhereTheButtonWentDown)
{
    // The title bar takes another message first (here a posted one, whose
    // point is where the pointer is by then), and forwards the click with
    // no point: the drag still counts from the button's own place.
    HWND form = Create(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND title = Create(WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, form);
    Handle(title, [form](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_LBUTTONDOWN)
            return std::nullopt;
        PostMessageA(h, WM_USER, 0, 0);
        MSG taken;
        EXPECT_TRUE(PeekMessageA(&taken, h, WM_USER, WM_USER, PM_REMOVE));
        ReleaseCapture();
        SendMessageA(form, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    });
    MouseDown(150, 110);
    MouseMove(170, 120);
    MouseMove(190, 130);
    MouseMove(250, 150);
    MouseUp(250, 150);
    Pump();
    RECT r;
    GetWindowRect(form, &r);
    EXPECT_EQ(r, (RECT{200, 140, 500, 340}));
}

TEST_F(WinTest, AReleaseTakenByANestedLoopEndsTheMoveWhereTheButtonCameUp)
{
    // A message dispatched during the move (a timer's handler that lets
    // messages through while it waits) takes the rest of the drag and its
    // release: the move ends there, and the pointer's later way to a button
    // of the window does not carry the window along.
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    bool posted = false;
    Handle(h, [&posted](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOVING && !posted) {
            posted = true;
            PostMessageA(w, WM_USER, 0, 0);
        }
        if (m == WM_USER) {
            MSG taken;
            while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&taken);
            return 0;
        }
        return std::nullopt;
    });
    MouseDown(200, 110);
    MouseMove(210, 120);
    MouseMove(230, 140);
    MouseUp(240, 150);
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{140, 140, 440, 340}));
    EXPECT_EQ(GetCapture(), nullptr);
    MouseMove(400, 300);
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{140, 140, 440, 340}));
}

// The handler of a window that takes the capture on a press of its own and
// lets it go on the release, as a form does, and that on the first
// `trigger` posts itself a message whose handler is busy while `input`
// comes, and then lets the messages through (a timer's handler that waits
// for the network and processes messages after).
THandler BusyForm(UINT trigger, std::function<void()> input)
{
    auto busy = std::make_shared<bool>(false);
    auto captured = std::make_shared<bool>(false);
    return [=](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == trigger && !std::exchange(*busy, true))
            PostMessageA(h, WM_USER, 0, 0);
        if (m == WM_LBUTTONDOWN) {
            *captured = true;
            SetCapture(h);
        }
        if (m == WM_LBUTTONUP && std::exchange(*captured, false))
            ReleaseCapture();
        if (m == WM_USER) {
            input();
            MSG taken;
            while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&taken);
            return 0;
        }
        return std::nullopt;
    };
}

TEST_F(WinTest, ADragAfterAMoveWhoseReleaseANestedLoopTookMovesTheWindow)
{
    // A title bar drawn in the client area is clicked, and the move loop it
    // starts dispatches a message whose handler is busy while the release
    // comes and then a whole drag of the title bar: it then lets the
    // messages through (a timer's handler that waits for the network and
    // processes messages after). The first move ends where its button came
    // up, and the press that follows is the title bar's, not the window's
    // that held the capture for a move already over: the drag moves the
    // window.
    HWND form = Create(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND title = Create(WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, form);
    int titlePresses = 0;
    Handle(title, [form, &titlePresses](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_LBUTTONDOWN)
            return std::nullopt;
        ++titlePresses;
        SetCapture(h);
        ReleaseCapture();
        SendMessageA(form, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    });
    Handle(form, BusyForm(WM_ENTERSIZEMOVE, [] {
               MouseUp(150, 110);
               MouseDown(150, 110);
               MouseMove(170, 120);
               MouseMove(210, 150);
               MouseUp(210, 150);
           }));
    MouseDown(150, 110);
    Pump();
    RECT r;
    GetWindowRect(form, &r);
    EXPECT_EQ(r, (RECT{160, 140, 460, 340}));
    EXPECT_EQ(titlePresses, 2);
    EXPECT_EQ(GetCapture(), nullptr);
    MouseMove(400, 300);
    Pump();
    GetWindowRect(form, &r);
    EXPECT_EQ(r, (RECT{160, 140, 460, 340}));
}

// The first point along the caption row, from the right, where a window's
// hit test answers `hit`, and the point in the middle of the vertical bar.
POINT FirstHit(HWND h, LRESULT hit)
{
    RECT r;
    GetWindowRect(h, &r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.right - 1; x >= r.left; --x)
            if (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit)
                return POINT{x, y};
    ADD_FAILURE() << "no point answers " << hit;
    return POINT{};
}

// The window's vertical scroll bar over 0..`max`, ten of it shown, at `pos`.
void ShowRange(HWND h, int max, int pos = 0)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = max;
    si.nPage = 10;
    si.nPos = pos;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

TEST_F(WinTest, AButtonLoopWhoseReleaseANestedLoopTookLetsTheNextPressGoWhereItIs)
{
    // A press starts one of the window system's button loops, which
    // dispatches a message whose handler is busy while the release comes
    // (away from a caption button or a scroll bar pressed) and then a drag
    // of the caption, and then lets the messages through. The loop ends with its release (a
    // caption button let go away from it does nothing, the thumb stays), and
    // the drag after it moves the window.
    struct TCase {
        const char* name;
        LRESULT hit;  // where the first press is
        POINT off;    // where its release is, from there
    };
    const TCase cases[] = {
        {"move", HTCAPTION, {0, 0}}, {"close button", HTCLOSE, {-150, 100}}, {"scroll bar", HTVSCROLL, {-150, 100}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
        ShowRange(h, 99);
        Pump();
        const POINT first = FirstHit(h, c.hit);
        const POINT caption = FirstHit(h, HTCAPTION);
        const POINT grab{caption.x - 100, caption.y};
        Handle(h, BusyForm(WM_NCLBUTTONDOWN, [&] {
                   MouseUp(first.x + c.off.x, first.y + c.off.y);
                   MouseDown(grab.x, grab.y);
                   MouseMove(grab.x + 20, grab.y + 10);
                   MouseMove(grab.x + 40, grab.y + 30);
                   MouseUp(grab.x + 40, grab.y + 30);
               }));
        MouseMove(first.x, first.y);
        MouseDown(first.x, first.y);
        Pump();
        if (!IsWindow(h)) {
            ADD_FAILURE() << "the window was closed";
            continue;
        }
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r, (RECT{140, 130, 440, 330}));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
        DestroyWindow(h);
    }
}

// The thumb follows the pointer: the range changed while it is held (a page
// whose length was an estimate) does not move it, nor does its release
// where the pointer last moved to; a move after the change places it in
// the new range.
TEST_F(WinTest, AHeldThumbStaysWhereThePointerTookItWhileTheRangeChanges)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
    ShowRange(h, 99);
    Pump();
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &bar));
    const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
    const int y = bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
    for (const bool moveAfter : {false, true}) {
        SCOPED_TRACE(moveAfter ? "moved after the change" : "let go where it was");
        ShowRange(h, 99);
        ClearLog();
        // The first track grows the range tenfold, as the rest of a page
        // laid out does.
        bool grown = false;
        Handle(h, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK && !grown) {
                grown = true;
                ShowRange(h, 999, GetScrollPos(h, SB_VERT));
                if (moveAfter)
                    MouseMove(x, y + 41);
                MouseUp(x, moveAfter ? y + 41 : y + 40);
            }
            return std::nullopt;
        });
        MouseMove(x, y);
        MouseDown(x, y);
        MouseMove(x, y + 40);
        Pump();
        std::vector<std::pair<int, int>> scrolls;  // the thumb's, SB_ENDSCROLL left out
        for (const TLogged& m : Of(h, WM_VSCROLL))
            if (LOWORD(m.wParam) != SB_ENDSCROLL)
                scrolls.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
        ASSERT_GE(scrolls.size(), 2u);
        const int first = scrolls[0].second;
        EXPECT_EQ(scrolls[0].first, SB_THUMBTRACK);
        EXPECT_GT(first, 0);
        if (moveAfter) {
            ASSERT_EQ(scrolls.size(), 3u);
            EXPECT_EQ(scrolls[1].first, SB_THUMBTRACK);
            EXPECT_GT(scrolls[1].second, 5 * first);  // one pixel further, in ten times the range
            EXPECT_EQ(scrolls[2], std::make_pair(static_cast<int>(SB_THUMBPOSITION), scrolls[1].second));
        } else {
            ASSERT_EQ(scrolls.size(), 2u);
            EXPECT_EQ(scrolls[1], std::make_pair(static_cast<int>(SB_THUMBPOSITION), first));
        }
        Handle(h, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return std::nullopt; });
    }
}

TEST_F(WinTest, DraggingAnEdgeSizesTheWindowWithinItsLimits)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Handle(h, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO)
            return std::nullopt;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        mmi->ptMinTrackSize = POINT{200, 150};
        return 0;
    });
    MouseDown(398, 200);  // right edge
    MouseMove(500, 200);
    MouseUp(500, 200);
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{100, 100, 502, 300}));
    const auto sizing = Of(h, WM_SIZING);
    ASSERT_FALSE(sizing.empty());
    EXPECT_EQ(sizing[0].wParam, WMSZ_RIGHT);
    MouseDown(101, 101);  // top-left corner, dragged far in: stops at the minimum
    MouseMove(450, 450);
    MouseUp(450, 450);
    Pump();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{302, 150, 502, 300}));
}

TEST_F(WinTest, EscapeCancelsAMove)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    MouseDown(200, 110);
    MouseMove(300, 300);
    Press(VK_ESCAPE);
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{100, 100, 400, 300}));
    EXPECT_EQ(Of(h, WM_EXITSIZEMOVE).size(), 1u);
}

TEST_F(WinTest, AMaximisedWindowDoesNotMove)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    ShowWindow(h, SW_MAXIMIZE);
    Pump();
    MouseDown(200, 5);
    MouseMove(300, 300);
    MouseUp(300, 300);
    Pump();
    EXPECT_TRUE(Of(h, WM_ENTERSIZEMOVE).empty());
    EXPECT_TRUE(IsZoomed(h));
}

TEST_F(WinTest, CaptionButtonsActWhenReleasedOverThem)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    // Pressed on the maximise button, released elsewhere: nothing.
    MouseDown(368, 112);
    MouseUp(300, 150);
    Pump();
    EXPECT_FALSE(IsZoomed(h));
    Click(368, 112);
    Pump();
    EXPECT_TRUE(IsZoomed(h));
    Click(1024 - 4 - 2 - 8, 12);  // the maximised window's close button
    Pump();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WinTest, MinimisingTheActiveWindowActivatesTheNext)
{
    HWND back = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND front = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    SendMessageA(front, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(front));
    EXPECT_EQ(GetActiveWindow(), back);
    SendMessageA(front, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(front));
}

// A drag keeps the title bar within the work area, as desktops do: the
// window's top never goes above the work area's top nor the grabbed row
// below its bottom, and the grabbed point stays on it across.
TEST_F(WinTest, DraggingTheCaptionKeepsTheTitleBarInTheWorkArea)
{
    struct TCase {
        const char* name;
        POINT to;
        RECT expected;
    };
    // Grabbed at (200, 110): 100 in from the left, 10 down from the top.
    const TCase cases[] = {
        {"above the top", {260, -50}, {160, 0, 460, 200}},      {"past the left", {-80, 300}, {-100, 290, 200, 490}},
        {"past the right", {1200, 300}, {923, 290, 1223, 490}}, {"below the bottom", {400, 900}, {300, 757, 600, 957}},
        {"within", {300, 200}, {200, 190, 500, 390}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        MouseDown(200, 110);
        MouseMove((200 + c.to.x) / 2, (110 + c.to.y) / 2);
        MouseMove(c.to.x, c.to.y);
        MouseUp(c.to.x, c.to.y);
        Pump();
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(display->Record(h)->screen, r);
        DestroyWindow(h);
    }
}
