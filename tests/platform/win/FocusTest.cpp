// Focus, activation, enabling and capture.
#include "tests/platform/win/WinTest.h"

using TNames = std::vector<std::string>;

TEST_F(WinTest, FocusMovesWithKillFocusThenSetFocus)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    HWND b = Create(WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top);
    EXPECT_EQ(SetFocus(a), top);
    ClearLog();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].message, WM_KILLFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].wParam), b);  // the window getting the focus
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(Log()[1].message, WM_SETFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[1].wParam), a);  // the window that had it
    EXPECT_EQ(GetFocus(), b);
    ClearLog();
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(SetFocus(nullptr), b);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Of(b, WM_KILLFOCUS)[0].wParam, 0u);
}

TEST_F(WinTest, FocusingAWindowOfAnInactiveTopLevelActivatesIt)
{
    HWND first = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, first);
    HWND second = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200);
    EXPECT_EQ(GetActiveWindow(), second);
    ClearLog();
    SetFocus(edit);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Names(second), (TNames{"WM_NCACTIVATE", "WM_ACTIVATE", "WM_KILLFOCUS"}));
    const auto deactivate = Of(second, WM_ACTIVATE);
    EXPECT_EQ(LOWORD(deactivate[0].wParam), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(deactivate[0].lParam), first);
    const auto activate = Of(first, WM_ACTIVATE);
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_ACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(activate[0].lParam), second);
    EXPECT_EQ(Of(first, WM_NCACTIVATE)[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetTopWindow(nullptr), first);
}

TEST_F(WinTest, TheApplicationIsToldWhenItBecomesActiveOrInactive)
{
    HWND a = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    HWND b = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    ShowWindow(a, SW_SHOW);
    EXPECT_EQ(Of(a, WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(Of(b, WM_ACTIVATEAPP).size(), 1u);  // every top-level window hears it
    EXPECT_EQ(Of(a, WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(TRUE));
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(Of(a, WM_ACTIVATEAPP).size(), 1u);  // within the application: no news
    ClearLog();
    DisplayActivated(nullptr, false);  // another program took the focus
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_EQ(Of(a, WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(Of(a, WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(WinTest, HidingOrDestroyingTheFocusMovesIt)
{
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND dialog = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 100, owner);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dialog);
    SetFocus(edit);
    ShowWindow(edit, SW_HIDE);
    EXPECT_EQ(GetFocus(), dialog);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    DestroyWindow(dialog);  // the owner is activated again
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(WinTest, DisablingTakesTheFocusAndInput)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND panel = Create(WS_CHILD | WS_VISIBLE, 10, 30, 100, 100, top);
    HWND button = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, panel);
    SetFocus(button);
    ClearLog();
    EXPECT_FALSE(EnableWindow(panel, FALSE));
    EXPECT_FALSE(IsWindowEnabled(panel));
    EXPECT_TRUE(IsWindowEnabled(button));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Of(panel, WM_ENABLE)[0].wParam, static_cast<WPARAM>(FALSE));
    // A click on the button inside the disabled panel goes to the panel's parent.
    POINT p{25, 15};
    ClientToScreen(button, &p);
    ClearLog();
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(Of(button, WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Of(panel, WM_LBUTTONDOWN).empty());
    EXPECT_EQ(Of(top, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(EnableWindow(panel, TRUE));
}

// The owner of a modal window is disabled: focusing one of its controls
// fails and leaves the modal window active and in front; so does focusing a
// disabled control.
TEST_F(WinTest, ADisabledWindowOrOneInsideItTakesNoFocus)
{
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, owner);
    HWND modal = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 100, owner);
    HWND button = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, modal);
    SetFocus(button);
    EnableWindow(owner, FALSE);
    ClearLog();
    EXPECT_EQ(SetFocus(edit), nullptr);
    EXPECT_EQ(SetFocus(owner), nullptr);
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(GetActiveWindow(), modal);
    EXPECT_EQ(GetTopWindow(nullptr), modal);
    EXPECT_TRUE(Of(owner, WM_ACTIVATE).empty());
    EXPECT_TRUE(Of(edit, WM_SETFOCUS).empty());
    EnableWindow(owner, TRUE);
    EnableWindow(edit, FALSE);
    EXPECT_EQ(SetFocus(edit), nullptr);
    EXPECT_EQ(GetFocus(), button);
    EnableWindow(edit, TRUE);
    EXPECT_EQ(SetFocus(edit), button);
    EXPECT_EQ(GetFocus(), edit);
}

// A click on a window a modal one shuts out is dropped, and brings the modal
// one to the front with the keyboard: owned by the window clicked or not (a
// modal form of another window shuts out every other window), the program
// active or in the background (a window manager that went took the keyboard
// with it), the display is asked to put it on top even where the window
// system has it there already.
TEST_F(WinTest, AClickOnAWindowAModalOneShutsOutBringsTheModalOneForward)
{
    struct TCase {
        const char* name;
        bool owned;
        bool background;
    };
    const TCase cases[] = {
        {"owned by the window clicked", true, false},
        {"owned by another window", false, false},
        {"the program in the background", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND main = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
        HWND list = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 250, 0, 200, 200, c.owned ? main : nullptr);
        HWND modal = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 50, 100, 100, c.owned ? main : list);
        EnableWindow(main, FALSE);
        EnableWindow(list, FALSE);
        SetActiveWindow(modal);
        if (c.background)
            DisplayActivated(nullptr, false);
        const std::size_t before = display->BroughtToFront().size();
        ClearLog();
        Click(100, 100);
        Pump();
        EXPECT_TRUE(Of(main, WM_LBUTTONDOWN).empty());
        EXPECT_EQ(GetActiveWindow(), modal);
        EXPECT_EQ(GetForegroundWindow(), modal);
        ASSERT_EQ(display->BroughtToFront().size(), before + 1);
        EXPECT_EQ(display->BroughtToFront().back(), modal);
        EXPECT_EQ(display->Stack().front(), modal);
        for (HWND h : {modal, list, main})
            DestroyWindow(h);
    }
}

TEST_F(WinTest, CaptureRoutesTheMouseAndAnnouncesItsLoss)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    HWND b = Create(WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, top);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    EXPECT_TRUE(display->MouseCaptured());
    ClearLog();
    MouseMove(120, 130);  // over b, and even outside every window
    MouseMove(500, 500);
    Pump();
    const auto moves = Of(a, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);  // consecutive moves are merged
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 500);
    EXPECT_TRUE(Of(b, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(Of(a, WM_SETCURSOR).empty());
    EXPECT_EQ(SetCapture(b), a);
    ASSERT_EQ(Of(a, WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(Of(a, WM_CAPTURECHANGED)[0].lParam), b);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(Of(b, WM_CAPTURECHANGED)[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(display->MouseCaptured());
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, ClickingAnInactiveWindowActivatesIt)
{
    HWND first = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND second = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200);
    ClearLog();
    Click(100, 100);
    Pump();
    EXPECT_EQ(GetActiveWindow(), first);
    const auto ma = Of(first, WM_MOUSEACTIVATE);
    ASSERT_EQ(ma.size(), 1u);
    EXPECT_EQ(LOWORD(ma[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(ma[0].lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(Of(first, WM_ACTIVATE)[0].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(Of(first, WM_LBUTTONDOWN).size(), 1u);
    (void)second;
    // A window may refuse to take the click that activated it.
    Handle(second, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE)
            return MA_ACTIVATEANDEAT;
        return std::nullopt;
    });
    ClearLog();
    Click(400, 100);
    Pump();
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_TRUE(Of(second, WM_LBUTTONDOWN).empty());
    EXPECT_EQ(Of(second, WM_LBUTTONUP).size(), 1u);
}

TEST_F(WinTest, TheDisplayIsToldOfEveryActivationAndAFocusGivenToADisabledWindowGoesBack)
{
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND modal = Create(WS_POPUP | WS_CAPTION, 20, 20, 100, 60);
    EnableWindow(owner, FALSE);
    ShowWindow(modal, SW_SHOW);
    ASSERT_EQ(GetActiveWindow(), modal);
    ASSERT_FALSE(display->Activations().empty());
    EXPECT_EQ(display->Activations().back(), modal);
    // The outside world (a window manager, a click) gives the focus to the
    // disabled owner: the modal window stays active and takes it back.
    const std::size_t before = display->Activations().size();
    DisplayActivated(owner, true);
    EXPECT_EQ(GetActiveWindow(), modal);
    ASSERT_EQ(display->Activations().size(), before + 1);
    EXPECT_EQ(display->Activations().back(), modal);
    // The program inactive, the same choice activates the window that can be.
    DisplayActivated(nullptr, false);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    DisplayActivated(owner, true);
    EXPECT_EQ(GetActiveWindow(), modal);
    // The modal window closes: the owner is active again, and the display hears of it.
    EnableWindow(owner, TRUE);
    DestroyWindow(modal);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(display->Activations().back(), owner);
}

// Another program has the keyboard: a focus given to a window of ours (a
// timer's, not the user's) is remembered for the window's next activation;
// nothing is activated or raised, and the window asks for attention once.
// The user coming back, or an explicit activation, brings the focus there.
TEST_F(WinTest, AFocusGivenInTheBackgroundIsRememberedNotTaken)
{
    struct TCase {
        const char* name;
        bool explicitly;  // SetActiveWindow, not the outside world
        bool hideFirst;   // the remembered window was hidden meanwhile
    };
    for (const TCase& c :
         {TCase{"the user activates it", false, false}, TCase{"an explicit bring-to-front", true, false},
          TCase{"the remembered window hidden meanwhile", false, true}}) {
        SCOPED_TRACE(c.name);
        HWND chat = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
        HWND box = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, chat);
        HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200);
        ASSERT_EQ(GetActiveWindow(), other);
        DisplayActivated(nullptr, false);  // another program took the keyboard
        ASSERT_EQ(GetActiveWindow(), nullptr);
        const std::size_t activations = display->Activations().size();
        const std::size_t attention = display->AttentionRequests().size();
        ClearLog();
        EXPECT_EQ(SetFocus(box), nullptr);
        EXPECT_EQ(SetFocus(box), nullptr);
        EXPECT_EQ(GetFocus(), nullptr);
        EXPECT_EQ(GetActiveWindow(), nullptr);
        EXPECT_EQ(GetForegroundWindow(), nullptr);
        EXPECT_EQ(GetTopWindow(nullptr), other) << "the window is not raised";
        EXPECT_EQ(display->Stack().front(), other);
        EXPECT_EQ(display->Activations().size(), activations) << "nor given the keyboard";
        EXPECT_TRUE(Log().empty()) << MessageName(Log().front().message);
        ASSERT_EQ(display->AttentionRequests().size(), attention + 1);
        EXPECT_EQ(display->AttentionRequests().back(), chat);

        if (c.hideFirst)
            ShowWindow(box, SW_HIDE);
        if (c.explicitly)
            SetActiveWindow(chat);
        else
            DisplayActivated(chat, true);
        EXPECT_EQ(GetActiveWindow(), chat);
        EXPECT_EQ(GetTopWindow(nullptr), chat);
        EXPECT_EQ(GetFocus(), c.hideFirst ? chat : box);
        // In front again, a focus is taken as ever.
        SetFocus(other);
        EXPECT_EQ(GetActiveWindow(), other);
        EXPECT_EQ(GetFocus(), other);
        DestroyWindow(chat);
        DestroyWindow(other);
    }
}

// The outside world restores a minimised window (a task bar, wmctrl -a) and
// gives it the keyboard: the display posts the restore, and reports the
// keyboard before the restore is carried out (openbox) or after it
// (fluxbox). The window may have been iconic or hidden meanwhile (a main
// window in the tray, mapped again from outside). In every order the
// window ends active with the focus on its control, which gets the keys;
// a hidden window is not active before its restore shows it.
TEST_F(WinTest, ARestoredWindowsControlGetsTheKeysWhateverTheOrderOfActivationAndRestore)
{
    struct TCase {
        const char* name;
        bool hidden;     // hidden while minimised (into the tray)
        bool keysFirst;  // the keyboard reported before the restore is carried out
    };
    for (const TCase& c :
         {TCase{"iconic, the keyboard first", false, true}, TCase{"iconic, the restore first", false, false},
          TCase{"hidden, the keyboard first", true, true}, TCase{"hidden, the restore first", true, false}}) {
        SCOPED_TRACE(c.name);
        HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
        HWND box = Create(WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, top);
        // As a dialog does, the window hands a focus it gets to its control.
        Handle(top, [box](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_SETFOCUS)
                return std::nullopt;
            SetFocus(box);
            return 0;
        });
        SetFocus(box);
        ASSERT_EQ(GetFocus(), box);
        ShowWindow(top, SW_MINIMIZE);
        DisplayActivated(nullptr, false);  // the keys went elsewhere
        if (c.hidden)
            ShowWindow(top, SW_HIDE);
        ASSERT_EQ(GetActiveWindow(), nullptr);
        ASSERT_EQ(GetFocus(), nullptr);

        if (c.keysFirst) {
            DisplayActivated(top, true);
            if (c.hidden)
                EXPECT_EQ(GetActiveWindow(), nullptr) << "a hidden window taken for the active one";
        }
        PostMessageA(top, WM_SYSCOMMAND, SC_RESTORE, 0);
        Pump();
        if (!c.keysFirst)
            DisplayActivated(top, true);
        EXPECT_TRUE(IsWindowVisible(top));
        EXPECT_FALSE(IsIconic(top));
        EXPECT_EQ(GetActiveWindow(), top);
        EXPECT_EQ(GetFocus(), box);
        ClearLog();
        Press('K');
        Pump();
        EXPECT_EQ(Of(box, WM_KEYDOWN).size(), 1u);
        EXPECT_EQ(Of(box, WM_CHAR).size(), 1u);
        DestroyWindow(top);
    }
}
