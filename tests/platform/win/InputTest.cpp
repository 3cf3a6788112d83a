// Keyboard and mouse: messages for the right window, key state, translation
// to characters, double clicks, the wheel, hover and leave tracking, cursors.
#include "tests/platform/win/WinTest.h"

#include "platform/classes/Resources.h"
#include "platform/rtl/Exception.h"
#include "platform/win/CursorImage.h"

using TNames = std::vector<std::string>;

TEST_F(WinTest, MouseMessagesCarryClientCoordinatesAndButtons)
{
    HWND top = Create(WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100, 200, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 20, 30, 50, 50, top);
    Pump();
    ClearLog();
    MouseMove(130, 140);
    MouseDown(131, 141);
    MouseUp(131, 141);
    Pump();
    EXPECT_EQ(Names(child), (TNames{"WM_MOUSEMOVE", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}));
    const auto down = Of(child, WM_LBUTTONDOWN)[0];
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 10);  // 131 - 100 - 1 (border) - 20
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 10);
    EXPECT_EQ(down.wParam, MK_LBUTTON);
    EXPECT_EQ(Of(child, WM_LBUTTONUP)[0].wParam, 0u);
    const auto cursor = Of(child, WM_SETCURSOR);
    ASSERT_FALSE(cursor.empty());
    EXPECT_EQ(LOWORD(cursor[0].lParam), HTCLIENT);
    EXPECT_EQ(reinterpret_cast<HWND>(cursor[0].wParam), child);
    // Non-client clicks carry the hit code and screen coordinates.
    ClearLog();
    Click(100, 150);
    Pump();
    const auto nc = Of(top, WM_NCLBUTTONDOWN);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].wParam, static_cast<WPARAM>(HTBORDER));
    EXPECT_EQ(nc[0].lParam, MAKELPARAM(100, 150));
}

TEST_F(WinTest, DoubleClicksOnlyForClassesThatAskForThem)
{
    HWND plain = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND dbl = Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, 0, "MgTestDbl");
    struct TCase {
        const char* name;
        HWND hwnd;
        int x;
        std::uint64_t pause;
        int secondDx;
        TNames expected;
    };
    const TCase cases[] = {
        {"plain class: two clicks",
         plain,
         50,
         100,
         0,
         {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}},
        {"double-click class",
         dbl,
         250,
         100,
         0,
         {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDBLCLK", "WM_LBUTTONUP"}},
        {"too slow", dbl, 250, 501, 0, {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}},
        {"too far", dbl, 250, 100, 3, {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Advance(1000);
        Pump();
        ClearLog();
        Click(c.x, 50);
        Pump();
        clock.Advance(c.pause);
        Click(c.x + c.secondDx, 50);
        Pump();
        EXPECT_EQ(Names(c.hwnd, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_ACTIVATE, WM_NCACTIVATE,
                                 WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                 WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}),
                  c.expected);
    }
}

// A display dates the input it reads by its server's time of the event, on
// the program's clock: an event is dated the time it was made, however late
// it is read; the first event, and one that would date from after its
// reading (the offset between the clocks is anchored when an event comes
// quickest), are dated when read; the server's 32-bit time may wrap.
TEST_F(WinTest, ServerTimesDateEventsWhenTheyWereMade)
{
    struct TRead {
        std::uint32_t server;  // the server's time of the event
        std::uint64_t at;      // the program's clock when it is read
        DWORD dated;           // its message time
    };
    struct TCase {
        const char* name;
        std::vector<TRead> reads;
    };
    const TCase cases[] = {
        {"read late: dated when made", {{5000, 10000, 10000}, {5080, 11200, 10080}, {6000, 11300, 11000}}},
        {"an event read sooner than the first moves the anchor",
         {{5000, 10000, 10000}, {5100, 10050, 10050}, {5200, 10900, 10150}}},
        {"the server's time wraps", {{0xFFFFFFF0u, 10000, 10000}, {0x40, 11000, 10080}, {0x50, 11001, 10096}}},
        {"the program's clock wraps",
         {{300, 0xFFFFFF00u, 0xFFFFFF00u}, {600, 0x100000100ull, 0x2C}, {700, 0x100000200ull, 0x90}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TServerTimes times;
        for (const TRead& r : c.reads) {
            clock.SetTicks(r.at);
            EXPECT_EQ(times.MessageTimeOf(r.server), r.dated) << "server time " << r.server;
        }
    }
}

// Two presses dated by when they were made: made 80 ms apart and read 1.2 s
// apart (the program busy between them) they are a double click; made 600 ms
// apart and read together they are two clicks. GetMessageTime tells when
// each was made.
TEST_F(WinTest, ADoubleClickCountsByWhenItsPressesWereMade)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, 0, "MgTestDbl");
    struct TCase {
        const char* name;
        std::uint32_t apart;      // between the presses, by the server's clock
        std::uint64_t readApart;  // between their reading, by the program's
        const char* second;
    };
    const TCase cases[] = {
        {"made close together, read far apart", 80, 1200, "WM_LBUTTONDBLCLK"},
        {"made far apart, read together", 600, 0, "WM_LBUTTONDOWN"},
    };
    std::uint32_t server = 70000;
    TServerTimes times;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Advance(5000);
        server += 5000;
        Pump();
        ClearLog();
        std::vector<LONG> made;
        const auto press = [&](std::uint32_t at) {
            INPUT in[2]{};
            in[0].type = in[1].type = INPUT_MOUSE;
            in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
            in[0].mi.dx = 250;
            in[0].mi.dy = 50;
            in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            in[0].mi.time = in[1].mi.time = times.MessageTimeOf(at);
            SendInput(2, in, sizeof(INPUT));
        };
        Handle(h, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
                made.push_back(GetMessageTime());
            return std::nullopt;
        });
        press(server);
        if (c.readApart != 0) {
            Pump();
            clock.Advance(c.readApart);
        }
        press(server + c.apart);
        Pump();
        const auto presses = Names(h, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONUP,
                                       WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS,
                                       WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCPAINT, WM_PAINT, WM_ERASEBKGND});
        EXPECT_EQ(presses, (TNames{"WM_LBUTTONDOWN", c.second}));
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(static_cast<DWORD>(made[1] - made[0]), c.apart);
        server += c.apart;
    }
}

TEST_F(WinTest, CaptionDoubleClicksMaximiseAnyWindow)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    Click(200, 112);
    Pump();
    clock.Advance(100);
    Click(200, 112);
    Pump();
    EXPECT_EQ(Of(h, WM_NCLBUTTONDBLCLK).size(), 1u);
    EXPECT_TRUE(IsZoomed(h));
}

TEST_F(WinTest, KeysGoToTheFocusAndTranslateToCharacters)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top);
    SetFocus(edit);
    ClearLog();
    Key(VK_SHIFT, false);
    Press('A');
    Key(VK_SHIFT, true);
    Press('B');
    Press(VK_RETURN);
    Press(VK_LEFT);
    Pump();
    std::string typed;
    for (const TLogged& l : Of(edit, WM_CHAR))
        typed.push_back(static_cast<char>(l.wParam));
    EXPECT_EQ(typed, "Ab\r");
    const auto downs = Of(edit, WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 5u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_SHIFT));
    EXPECT_EQ(downs[4].wParam, static_cast<WPARAM>(VK_LEFT));
    EXPECT_EQ((downs[4].lParam >> 16) & 0xFF, 0x4B);  // scan code
    EXPECT_NE(downs[4].lParam & (1 << 24), 0);        // an extended key
    const auto ups = Of(edit, WM_KEYUP);
    ASSERT_EQ(ups.size(), 5u);
    EXPECT_NE(static_cast<std::uint32_t>(ups[1].lParam) & 0xC0000000u, 0u);  // previous state and transition
    EXPECT_TRUE(Of(top, WM_KEYDOWN).empty());
}

TEST_F(WinTest, ControlAndAltKeysMakeTheirCharacters)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    ClearLog();
    Key(VK_CONTROL, false);
    Press('C');
    Key(VK_CONTROL, true);
    Key(VK_MENU, false);
    Press(VK_SPACE);
    Key(VK_MENU, true);
    Press(VK_ESCAPE);  // closes the window menu Alt+Space opened
    Pump();
    const auto chars = Of(top, WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, 3u);  // Ctrl+C
    const auto sys = Of(top, WM_SYSCHAR);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(0x20));  // Alt+Space opens the window menu
    EXPECT_EQ(Of(top, WM_SYSKEYDOWN).size(), 2u);         // Alt and Space
    EXPECT_EQ(Of(top, WM_SYSCOMMAND)[0].wParam, SC_KEYMENU);
}

TEST_F(WinTest, AltF4Closes)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    Key(VK_MENU, false);
    Press(VK_F4);
    Key(VK_MENU, true);
    Pump();
    EXPECT_EQ(Of(top, WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WinTest, KeyStateFollowsTheMessagesAndAsyncStateTheInput)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    Key(VK_CONTROL, false);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // not yet retrieved
    SHORT inHandler = 0;
    Handle(top, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN)
            inHandler = GetKeyState(VK_CONTROL);
        return std::nullopt;
    });
    Pump();
    EXPECT_LT(inHandler, 0);
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    Key(VK_CONTROL, true);
    Pump();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    Press(VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);  // toggled on
    MouseDown(10, 50);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    Pump();
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    MouseUp(10, 50);
    Pump();
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WinTest, InputStateTellsOfKeysButtonsTheWheelAndDragsWaitingNotOfMoves)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    Pump();
    EXPECT_FALSE(GetInputState());
    MouseMove(20, 20);
    EXPECT_FALSE(GetInputState());
    Pump();
    const std::function<void()> inputs[] = {
        [] { Key('A', false); },
        [] { MouseDown(30, 30); },
        [] { MouseUp(30, 30); },
        [] {
            INPUT wheel{};
            wheel.type = INPUT_MOUSE;
            wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
            wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
            SendInput(1, &wheel, sizeof(wheel));
        },
    };
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(i);
        inputs[i]();
        EXPECT_TRUE(GetInputState());
        // Still there: asking takes nothing from the queue.
        EXPECT_TRUE(GetInputState());
        MSG msg;
        EXPECT_TRUE(PeekMessageA(&msg, top, 0, 0, PM_NOREMOVE));
        EXPECT_TRUE(GetInputState());  // turned into its message, still waiting
        Pump();
        EXPECT_FALSE(GetInputState());
    }
    Key('A', true);
    Pump();
    // A drag's moves count.
    MouseDown(30, 30);
    Pump();
    MouseMove(40, 40);
    EXPECT_TRUE(GetInputState());
    Pump();
    MouseUp(40, 40);
    Pump();
    EXPECT_FALSE(GetInputState());
}

TEST_F(WinTest, UnicodeInputTypesWindows1252Characters)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    INPUT in[4];
    in[0].type = in[1].type = in[2].type = in[3].type = INPUT_KEYBOARD;
    in[0].ki.wScan = in[1].ki.wScan = u'\u20AC';  // the euro sign, 0x80 in Windows-1252
    in[2].ki.wScan = in[3].ki.wScan = u'\u4E00';  // not in Windows-1252
    in[0].ki.dwFlags = in[2].ki.dwFlags = KEYEVENTF_UNICODE;
    in[1].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    EXPECT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
    Pump();
    const auto chars = Of(top, WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, 0x80u);
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('?'));
    EXPECT_EQ(Of(top, WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_PACKET));
    EXPECT_EQ(SendInput(1, in, 3), 0u);
}

TEST_F(WinTest, TheWheelGoesToTheFocusAndUpToItsParents)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(child);
    ClearLog();
    SetCursorPos(150, 150);
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
    Pump();
    const auto wheel = Of(child, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(150, 150));
    EXPECT_EQ(Of(top, WM_MOUSEWHEEL).size(), 1u);  // passed on by the default procedure
}

TEST_F(WinTest, TheWheelGoesToTheWindowUnderThePointerAndWhatNoneTakesToTheFocus)
{
    // A window without a frame, its client at the screen's origin: "list"
    // takes the wheel, "panel" holds "label" and "memo", "edit" is beside
    // them; "other" is another window that takes the wheel, "blocked" one
    // disabled (a modal window's owner).
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND list = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    HWND panel = Create(WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top);
    HWND label = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, panel);
    HWND memo = Create(WS_CHILD | WS_VISIBLE, 0, 50, 100, 50, panel);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, 0, 100, 100, 50, top);
    HWND other = Create(WS_POPUP | WS_VISIBLE, 400, 0, 100, 100);
    HWND blocked = Create(WS_POPUP | WS_VISIBLE | WS_DISABLED, 600, 0, 100, 100);
    const std::map<HWND, std::string> names{{top, "top"},   {list, "list"}, {panel, "panel"}, {label, "label"},
                                            {memo, "memo"}, {edit, "edit"}, {other, "other"}, {blocked, "blocked"}};
    const THandler takes = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_MOUSEWHEEL)
            return 0;
        return std::nullopt;
    };
    Handle(list, takes);
    Handle(other, takes);
    struct TCase {
        const char* what;
        POINT pointer;
        HWND focus;
        HWND capture;
        TNames expected;  // the windows the wheel reaches, in order
    };
    const TCase cases[] = {
        {"a control that takes it", {50, 50}, edit, nullptr, {"list"}},
        {"nothing under the pointer takes it: the chain, then the focus",
         {110, 10},
         edit,
         nullptr,
         {"label", "panel", "top", "edit"}},
        {"the focus's way up stops below the windows that had it",
         {110, 10},
         memo,
         nullptr,
         {"label", "panel", "top", "memo"}},
        {"the pointer over a parent of the focus: the focus first", {250, 150}, edit, nullptr, {"edit", "top"}},
        {"the pointer over the focus", {50, 120}, edit, nullptr, {"edit", "top"}},
        {"another window that takes it", {450, 50}, edit, nullptr, {"other"}},
        {"a disabled window: the focus", {650, 50}, edit, nullptr, {"edit", "top"}},
        {"a window holds the capture: the focus", {50, 50}, memo, label, {"memo", "panel", "top"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(c.focus);
        if (c.capture != nullptr)
            SetCapture(c.capture);
        Pump();
        ClearLog();
        SetCursorPos(c.pointer.x, c.pointer.y);
        mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
        Pump();
        TNames reached;
        for (const TLogged& l : Log()) {
            if (l.message != WM_MOUSEWHEEL)
                continue;
            reached.push_back(names.at(l.hwnd));
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wParam), -WHEEL_DELTA);
            EXPECT_EQ(l.lParam, MAKELPARAM(c.pointer.x, c.pointer.y));
        }
        EXPECT_EQ(reached, c.expected);
        ReleaseCapture();
    }
}

TEST_F(WinTest, AKeyStateADisplaySetsMakesNoMessageAndNoAltTap)
{
    // The keyboard went elsewhere and came back while Alt was held (a
    // display's notice): the key state follows, no window hears of it, and
    // the Alt let go then is no Alt tap.
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    SetFocus(top);
    Pump();
    ClearLog();
    Key(VK_MENU, false);
    Pump();
    DisplayKeyState(VK_MENU, false);
    Pump();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
    DisplayKeyState(VK_MENU, true);
    Pump();
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    EXPECT_LT(GetKeyState(VK_LMENU), 0);
    EXPECT_EQ(Names(top), (TNames{"WM_SYSKEYDOWN"}));
    Key(VK_MENU, true);
    Pump();
    EXPECT_EQ(Names(top), (TNames{"WM_SYSKEYDOWN", "WM_SYSKEYUP"})) << "no menu loop";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(WinTest, AnAltHeldWhileAnotherProgramTookTheInputIsNoAltTap)
{
    // Alt went down for the window; a window manager's binding then took the
    // keyboard or the pointer and gave it back (a display's notice) before
    // Alt was let go: the Alt's own messages come as ever, and its release
    // selects no menu bar. An Alt pressed after it again alone does.
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    SetFocus(top);
    Pump();
    ClearLog();
    Key(VK_MENU, false);
    DisplayInputTaken();
    Key(VK_MENU, true);
    Pump();
    EXPECT_EQ(Names(top), (TNames{"WM_SYSKEYDOWN", "WM_SYSKEYUP"})) << "no SC_KEYMENU";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    ClearLog();
    Key(VK_MENU, false);
    Key(VK_MENU, true);
    Pump();
    EXPECT_EQ(Names(top), (TNames{"WM_SYSKEYDOWN", "WM_SYSKEYUP", "WM_SYSCOMMAND"})) << "Alt alone: SC_KEYMENU";
}

TEST_F(WinTest, MouseLeaveAndHoverAreTracked)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND button = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    MouseMove(20, 20);
    Pump();
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE | TME_HOVER;
    t.hwndTrack = button;
    t.dwHoverTime = HOVER_DEFAULT;
    ASSERT_TRUE(TrackMouseEvent(&t));
    TRACKMOUSEEVENT q;
    q.dwFlags = TME_QUERY;
    TrackMouseEvent(&q);
    EXPECT_EQ(q.hwndTrack, button);
    EXPECT_EQ(q.dwHoverTime, 400u);
    ClearLog();
    RunFor(399);
    EXPECT_TRUE(Of(button, WM_MOUSEHOVER).empty());
    RunFor(1);
    ASSERT_EQ(Of(button, WM_MOUSEHOVER).size(), 1u);
    EXPECT_EQ(Of(button, WM_MOUSEHOVER)[0].lParam, MAKELPARAM(10, 10));
    RunFor(1000);
    EXPECT_EQ(Of(button, WM_MOUSEHOVER).size(), 1u);  // once per request
    MouseMove(100, 100);
    Pump();
    EXPECT_EQ(Of(button, WM_MOUSELEAVE).size(), 1u);
    MouseMove(20, 20);
    MouseMove(100, 100);
    Pump();
    EXPECT_EQ(Of(button, WM_MOUSELEAVE).size(), 1u);  // no request, no message
    // Asking while the mouse is elsewhere gives the leave at once.
    TrackMouseEvent(&t);
    Pump();
    EXPECT_EQ(Of(button, WM_MOUSELEAVE).size(), 2u);
}

TEST_F(WinTest, TheClassCursorIsSetOverTheClientAndSizingCursorsOnEdges)
{
    HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    SetClassLongPtr(h, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(0, IDC_CROSS)));
    MouseMove(200, 200);
    Pump();
    EXPECT_EQ(StandardCursorId(GetCursor()), IDC_CROSS);
    EXPECT_EQ(display->ShownCursor(), GetCursor());
    MouseMove(101, 200);
    Pump();
    EXPECT_EQ(StandardCursorId(GetCursor()), IDC_SIZEWE);
    MouseMove(101, 101);
    Pump();
    EXPECT_EQ(StandardCursorId(GetCursor()), IDC_SIZENWSE);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(display->ShownCursor(), nullptr);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_NE(display->ShownCursor(), nullptr);
}

namespace {

// A 2 x 2 cursor file: 32 bits per pixel with alpha, hot spot (1, 0).
const std::uint8_t kCursorFile[] = {
    0,    0,    2,    0,    1,    0,  // directory: cursor, one image
    2,    2,    0,    0,    1,    0,    0,    0,    56,   0,    0,    0,    22,   0,    0,    0,  // 2 x 2, hot spot (1, 0), 56 bytes at 22
    40,   0,    0,    0,    2,    0,    0,    0,    4,    0,    0,    0,    1,    0,    32,   0,  // header: 2 x (2 * 2), 32 bits
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0,
    0,    0,    0,    0,    0,    0,    0,    0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80,  // bottom row: red, half-transparent green
    0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,  // top row: blue, transparent
};

}  // namespace

TEST_F(WinTest, CursorsComeFromResources)
{
    RegisterResource(RT_GROUP_CURSOR, "TEE_CURSOR_HAND", kCursorFile, sizeof kCursorFile);
    HCURSOR hand = LoadCursor(HInstance, "TEE_CURSOR_HAND");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursor(HInstance, "tee_cursor_hand"), hand);  // shared
    EXPECT_EQ(StandardCursorId(hand), 0);
    EXPECT_EQ(hand->image.width, 2);
    EXPECT_EQ(hand->image.hotspot, (POINT{1, 0}));
    EXPECT_EQ(hand->image.argb[0], 0xFF0000FFu);  // top-left blue
    EXPECT_EQ(hand->image.argb[2], 0xFFFF0000u);  // bottom-left red
    EXPECT_EQ(hand->image.argb[3], 0x8000FF00u);
    EXPECT_EQ(LoadCursor(HInstance, "NO_SUCH_CURSOR"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    SetCursor(hand);
    EXPECT_EQ(display->ShownCursor(), hand);
    UnRegisterResource(RT_GROUP_CURSOR, "TEE_CURSOR_HAND");
}

TEST_F(WinTest, AKeyUpGoesNowhereWhenItsKeyDownClosedTheWindowItWentTo)
{
    // Enter's key-down closes a message box over a form whose edit acts on
    // the release of Enter: the release is not the edit's.
    HWND form = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, form);
    HWND box = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 100, 60);
    HWND ok = Create(WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, box);
    Handle(ok, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_KEYDOWN && wParam == VK_RETURN) {
            DestroyWindow(box);
            SetFocus(edit);
            return 0;
        }
        return std::nullopt;
    });
    SetFocus(ok);
    ClearLog();
    Press(VK_RETURN);
    Pump();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(Of(edit, WM_KEYUP).empty());
    EXPECT_TRUE(Of(edit, WM_CHAR).empty());
    EXPECT_GE(GetKeyState(VK_RETURN), 0);  // the key is up all the same
    // The next press is the edit's, down and up.
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Of(edit, WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Of(edit, WM_KEYUP).size(), 1u);
    // Within one window the focus may move between a key's down and up.
    HWND other = Create(WS_CHILD | WS_VISIBLE, 60, 0, 50, 20, form);
    ClearLog();
    Key(VK_TAB, false);
    Pump();
    SetFocus(other);
    Key(VK_TAB, true);
    Pump();
    EXPECT_EQ(Of(other, WM_KEYUP).size(), 1u);
}

TEST_F(WinTest, ACaptureSetAfterALoopInsideThePressTookItsReleaseEndsWithThePress)
{
    // A press moves the focus from a field whose leaving runs a modal loop
    // (a message box), which takes the release over its disabled owner; the
    // pressed window captures the mouse after it, as controls do. That
    // capture ends as the press's handling does: the next click goes where
    // it is made. A capture for a press still held lasts to its release.
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    HWND pressed = Create(WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, top);
    HWND other = Create(WS_CHILD | WS_VISIBLE, 150, 10, 80, 30, top);
    bool loop = true;
    Handle(pressed, [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_LBUTTONDOWN)
            return std::nullopt;
        if (loop) {
            EnableWindow(top, FALSE);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
            EnableWindow(top, TRUE);
        }
        SetCapture(hwnd);
        return 0;
    });
    Pump();
    MouseDown(50, 25);
    MouseUp(50, 25);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Of(pressed, WM_LBUTTONUP).empty()) << "the release went to the disabled window";
    ClearLog();
    Click(190, 25);
    Pump();
    EXPECT_EQ(Of(other, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(other, WM_LBUTTONUP).size(), 1u);
    EXPECT_TRUE(Of(pressed, WM_LBUTTONDOWN).empty());

    loop = false;
    ClearLog();
    MouseDown(50, 25);
    Pump();
    EXPECT_EQ(GetCapture(), pressed);
    MouseUp(190, 25);
    Pump();
    EXPECT_EQ(Of(pressed, WM_LBUTTONUP).size(), 1u) << "the release goes to the capture";
    ReleaseCapture();
}
