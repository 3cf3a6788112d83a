// MessageBoxA and the window system's message dialog, answered with
// injected keys and clicks.
#include "platform/win/MessageDialog.h"

#include "tests/platform/win/WinTest.h"

namespace {

class MessageDialogTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        frame = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
        SetActiveWindow(frame);
    }

    // Runs `step` once, when the dialog's loop first waits.
    void WhenShown(std::function<void()> step)
    {
        display->SetIdleHandler([step, done = false]() mutable {
            if (done)
                return false;
            done = true;
            step();
            return true;
        });
    }

    static HWND Dialog() { return FindWindowA("MgMessageDialog", nullptr); }

    HWND frame = nullptr;
};

int Ask(UINT type)
{
    return MessageBoxA(nullptr, "Delete record?", "Confirm", type);
}

int AnswerHook(HWND, const char* text, const char*, UINT)
{
    return std::string(text) == "yes please" ? IDYES : IDNO;
}

}  // namespace

TEST_F(MessageDialogTest, KeysAnswerTheMessageBox)
{
    struct TCase {
        const char* name;
        UINT type;
        std::vector<BYTE> keys;
        int expected;
    };
    const TCase cases[] = {
        {"Enter presses the default button", MB_YESNO, {VK_RETURN}, IDYES},
        {"MB_DEFBUTTON2 makes the second the default", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {"a button's letter presses it", MB_YESNOCANCEL, {'N'}, IDNO},
        {"Escape cancels", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"Escape is ignored without a way to cancel", MB_YESNO, {VK_ESCAPE, 'Y'}, IDYES},
        {"Escape answers a lone OK", MB_OK, {VK_ESCAPE}, IDOK},
        {"Tab moves the focus, Space presses", MB_ABORTRETRYIGNORE, {VK_TAB, VK_TAB, VK_SPACE}, IDIGNORE},
        {"the arrows move the focus back", MB_RETRYCANCEL, {VK_LEFT, VK_RETURN}, IDCANCEL},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (BYTE k : c.keys)
            Press(k);
        EXPECT_EQ(Ask(c.type), c.expected);
        EXPECT_EQ(Dialog(), nullptr);
    }
    EXPECT_EQ(Ask(0x0F), 0);  // no such buttons
}

TEST_F(MessageDialogTest, TheDialogShutsOutItsOwnerAndAClickAnswers)
{
    bool ownerEnabled = true;
    std::string caption;
    WhenShown([&] {
        ownerEnabled = IsWindowEnabled(frame) != FALSE;
        HWND dialog = Dialog();
        char text[32] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        RECT client;
        GetClientRect(dialog, &client);
        POINT p{(client.left + client.right) / 2, client.bottom - 12 - 11};  // the one button
        ClientToScreen(dialog, &p);
        Click(p.x, p.y);
    });
    EXPECT_EQ(MessageBoxA(frame, "Record Not Found!", "Marrowgate", MB_OK | MB_ICONHAND), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(caption, "Marrowgate");
    EXPECT_TRUE(IsWindowEnabled(frame));
    // The owner is enabled before the dialog goes, so it is active again.
    EXPECT_EQ(GetActiveWindow(), frame);
}

// A message box comes above every window of the program and takes the
// keys, whichever window raised it: one a modal dialog shuts out (a timer's
// error), none, or the modal dialog itself. The dialog under it is shut out
// while it runs (a window manager giving it the keyboard gives it to the
// box), and has the keys back after it.
TEST_F(MessageDialogTest, ABoxRaisedUnderAModalDialogIsOnTopWithTheKeys)
{
    HWND list = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 150, 400, 300);
    HWND modal = Create(WS_POPUP | WS_CAPTION, 200, 200, 200, 150, list);
    struct TCase {
        const char* name;
        HWND owner;
    };
    const TCase cases[] = {
        {"raised by the window under the dialog", list},
        {"raised by the window under that one", frame},
        {"raised by no window", nullptr},
        {"raised by the dialog", modal},
    };
    EnableWindow(frame, FALSE);
    EnableWindow(list, FALSE);
    ShowWindow(modal, SW_SHOW);
    ASSERT_EQ(GetActiveWindow(), modal);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = nullptr;
        HWND shownTop = nullptr;
        HWND focus = nullptr;
        bool modalEnabled = true;
        HWND activeAfterOutside = nullptr;
        WhenShown([&] {
            top = GetWindow(GetDesktopWindow(), GW_CHILD);
            shownTop = display->Stack().empty() ? nullptr : display->Stack().front();
            focus = GetFocus();
            modalEnabled = IsWindowEnabled(modal) != FALSE;
            // The outside world gives the keyboard to the dialog under it.
            DisplayActivated(modal, true);
            activeAfterOutside = GetActiveWindow();
            Press(VK_RETURN);
        });
        EXPECT_EQ(
            MessageBoxA(c.owner, "Lost connection to MySQL server during query.", "Marrowgate", MB_OK | MB_ICONHAND),
            IDOK);
        EXPECT_NE(top, nullptr);
        EXPECT_EQ(top, focus);
        EXPECT_EQ(shownTop, top);
        EXPECT_FALSE(modalEnabled);
        EXPECT_EQ(activeAfterOutside, top);
        EXPECT_TRUE(IsWindowEnabled(modal));
        EXPECT_FALSE(IsWindowEnabled(list));
        EXPECT_EQ(GetActiveWindow(), modal);
    }
}

// A message box with no owner opens centred on the monitor of the active
// window, with one or with several monitors.
TEST_F(MessageDialogTest, AnOwnerlessBoxOpensOnTheActiveWindowsMonitor)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}},
                          TMonitor{RECT{1600, 0, 3200, 1000}, RECT{1600, 0, 3200, 1000}}});
    for (const int left : {100, 1700, 2900}) {
        SCOPED_TRACE(left);
        SetWindowPos(frame, nullptr, left, 100, 400, 300, SWP_NOZORDER);
        RECT shown{};
        WhenShown([&] {
            GetWindowRect(Dialog(), &shown);
            Press(VK_ESCAPE);
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Record Not Found!", "Marrowgate", MB_OK), IDOK);
        const int monitorLeft = left < 1600 ? 0 : 1600;
        EXPECT_NEAR((shown.left + shown.right) / 2, monitorLeft + 800, 1);
        EXPECT_NEAR((shown.top + shown.bottom) / 2, 500, 1);
    }
}

// A box centred on an owner near the screen's bottom, where a dock came
// after the program (no display reported it): it opens inside the work area
// the dock leaves, read as it is placed.
TEST_F(MessageDialogTest, ABoxKeepsInsideTheWorkAreaADockLeft)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}}});
    display->ChangeMonitorsQuietly({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 940}}});
    SetWindowPos(frame, nullptr, 100, 900, 400, 100, SWP_NOZORDER);
    RECT shown{};
    WhenShown([&] {
        GetWindowRect(Dialog(), &shown);
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(MessageBoxA(frame, "Record Not Found!", "Marrowgate", MB_OK), IDOK);
    EXPECT_LE(shown.bottom, 940);
    EXPECT_GE(shown.top, 0);
    EXPECT_NEAR((shown.left + shown.right) / 2, 300, 1);
}

TEST_F(MessageDialogTest, TheEntryTakesTheTypedText)
{
    TMessageDialogSpec spec;
    spec.caption = "Login";
    spec.text = "Name:";
    spec.input = AnsiString("abc");
    spec.buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    spec.cancelId = IDCANCEL;
    for (BYTE k : {VK_BACK, BYTE('X'), VK_RETURN})
        Press(k);
    EXPECT_EQ(ShowMessageDialog(spec), IDOK);
    EXPECT_EQ(*spec.input, "abx");
}

TEST_F(MessageDialogTest, AHookAnswersInstead)
{
    MESSAGEBOXHOOK previous = SetMessageBoxHook(&AnswerHook);
    EXPECT_EQ(MessageBoxA(nullptr, "yes please", "", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "no", "", MB_YESNO), IDNO);
    EXPECT_EQ(SetMessageBoxHook(previous), &AnswerHook);
}

TEST_F(MessageDialogTest, NobodyAnsweringRaisesInsteadOfHanging)
{
    EXPECT_ANY_THROW(Ask(MB_OK));
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(frame));
}
