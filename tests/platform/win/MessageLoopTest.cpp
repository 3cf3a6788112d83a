// Sending and posting, the queue's order, WM_QUIT, nested modal loops,
// translation and dispatch.
#include "tests/platform/win/WinTest.h"

#include <cstdint>
#include <thread>

#include "platform/rtl/Exception.h"

using TNames = std::vector<std::string>;

TEST_F(WinTest, SendMessageIsSynchronousAndPostMessageQueues)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    Handle(h, [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return static_cast<LRESULT>(w) + l;
        return std::nullopt;
    });
    ClearLog();
    EXPECT_EQ(SendMessageA(h, WM_USER, 2, 3), 5);
    EXPECT_EQ(Names(h), (TNames{"WM_USER"}));
    ClearLog();
    EXPECT_TRUE(PostMessageA(h, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessageA(h, WM_USER + 2, 0, 0));
    EXPECT_TRUE(Names(h).empty());
    EXPECT_EQ(Pump(), 2);
    EXPECT_EQ(Names(h), (TNames{"WM_USER+1", "WM_USER+2"}));
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
}

TEST_F(WinTest, PostedMessagesComeBeforeInputPaintAndTimers)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    SetTimer(h, 1, 10, nullptr);
    clock.Advance(10);
    InvalidateRect(h, nullptr, FALSE);
    MouseMove(50, 50);
    PostMessageA(h, WM_USER, 0, 0);
    ClearLog();
    Pump();
    EXPECT_EQ(Names(h), (TNames{"WM_USER", "WM_MOUSEMOVE", "WM_PAINT", "WM_TIMER"}));
}

TEST_F(WinTest, PeekMessageFiltersByWindowAndRange)
{
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    HWND b = Create(WS_POPUP, 0, 0, 10, 10);
    HWND child = Create(WS_CHILD, 0, 0, 5, 5, a);
    PostMessageA(a, WM_USER, 0, 0);
    PostMessageA(b, WM_USER + 1, 0, 0);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&m, a, WM_USER + 2, WM_USER + 2, PM_REMOVE));  // a's descendants count
    EXPECT_EQ(m.hwnd, child);
    ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinTest, QuitComesAfterPostedMessagesWhateverTheRange)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    PostMessageA(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessageA(&m, nullptr, WM_PAINT, WM_PAINT));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinTest, NestedModalLoopsReturnInTurn)
{
    // An outer loop runs a modal loop from a handler, which runs another; each
    // ends when a posted message sets its flag, and the outer loops go on.
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    std::vector<std::string> trail;
    bool innerDone = false;
    bool middleDone = false;
    auto modal = [&](bool& done, const std::string& name) {
        trail.push_back(name + " starts");
        MSG m;
        while (!done && GetMessageA(&m, nullptr, 0, 0) > 0)
            DispatchMessageA(&m);
        trail.push_back(name + " returns");
    };
    Handle(h, [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        switch (m) {
        case WM_USER:
            PostMessageA(hwnd, WM_USER + 1, 0, 0);
            modal(middleDone, "middle");
            return 0;
        case WM_USER + 1:
            SetTimer(hwnd, 9, 100, nullptr);
            modal(innerDone, "inner");
            PostMessageA(hwnd, WM_USER + 2, 0, 0);
            return 0;
        case WM_TIMER:
            KillTimer(hwnd, 9);
            innerDone = true;
            return 0;
        case WM_USER + 2:
            middleDone = true;
            PostQuitMessage(0);
            return 0;
        default: return std::nullopt;
        }
    });
    PostMessageA(h, WM_USER, 0, 0);
    MSG m;
    int outer = 0;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        DispatchMessageA(&m);
        ++outer;
    }
    EXPECT_EQ(trail, (TNames{"middle starts", "inner starts", "inner returns", "middle returns"}));
    EXPECT_EQ(clock.Ticks(), 100u);  // the inner loop waited for its timer on the clock
    EXPECT_GE(outer, 1);
}

TEST_F(WinTest, AHeadlessLoopThatCouldOnlyWaitForEverRaises)
{
    MSG m;
    EXPECT_THROW(GetMessageA(&m, nullptr, 0, 0), EInvalidOperation);
}

TEST_F(WinTest, TheIdleHandlerCanFeedTheLoop)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    int calls = 0;
    display->SetIdleHandler([&] {
        ++calls;
        PostMessageA(h, WM_USER, 0, 0);
        return true;
    });
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(calls, 1);
}

// The display hears that the loop is idle (TDisplay::Idle) when the loop
// waits for the user with nothing to do: not while a timer set to run once
// soon has not run yet (one that ran before runs on its own period, and one
// of a second or more is no work of the moment), nor while the loop that
// waits is one waiting for something else (BeginOutsideWait), unless a
// modal loop run from a message it dispatched waits for the user again. A
// display that does not report idleness (a program no test asks) is not
// made to find it out: the check takes a lock and walks the windows.
TEST_F(WinTest, TheDisplayHearsTheLoopIsIdleWhenItWaitsForTheUserWithNothingToDo)
{
    HWND h = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    std::vector<std::string> waits;
    int idles = display->Idles();
    int checks = display->IdleChecks();
    std::string now;
    display->SetIdleHandler([&] {
        const char* heard = display->IdleChecks() == checks ? ": not asked"
                            : display->Idles() != idles     ? ": idle"
                                                            : ": busy";
        waits.push_back(now + heard);
        idles = display->Idles();
        checks = display->IdleChecks();
        return false;
    });
    SetTimer(h, 1, 5000, nullptr);
    now = "a display that does not report";
    display->SetReportsIdle(false);
    WaitMessage();
    Pump();
    display->SetReportsIdle(true);
    now = "a periodic timer of seconds";
    WaitMessage();
    Pump();
    now = "a timer of 200 ms set";
    SetTimer(h, 2, 200, nullptr);
    WaitMessage();
    Pump();
    now = "that timer run once";
    WaitMessage();
    Pump();
    now = "a wait for a reply";
    BeginOutsideWait();
    WaitMessage();
    Pump();
    Handle(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER)
            return std::nullopt;
        now = "a box opened during that wait";
        WaitMessage();
        return 0;
    });
    PostMessageA(h, WM_USER, 0, 0);
    Pump();
    EndOutsideWait();
    EXPECT_EQ(waits, (TNames{"a display that does not report: not asked", "a periodic timer of seconds: idle",
                             "a timer of 200 ms set: busy", "that timer run once: idle", "a wait for a reply: busy",
                             "a box opened during that wait: idle"}));
}

TEST_F(WinTest, WaitMessageSleepsUntilTheNextTimer)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    SetTimer(h, 1, 250, nullptr);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(clock.Ticks(), 250u);
}

TEST_F(WinTest, MessageTimeAndPositionAreTheQueuedOnes)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    clock.Advance(1234);
    SetCursorPos(7, 8);
    Pump();
    PostMessageA(h, WM_USER, 0, 0);
    clock.Advance(10);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.time, 1234u);
    EXPECT_EQ(m.pt, (POINT{7, 8}));
    EXPECT_EQ(GetMessageTime(), 1234);
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(7, 8)));
}

TEST_F(WinTest, RegisteredMessagesAreSharedByName)
{
    const UINT a = RegisterWindowMessageA("MG_TaskbarCreated");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("mg_taskbarcreated"), a);
    EXPECT_NE(RegisterWindowMessageA("Other"), a);
}

TEST_F(WinTest, OtherThreadsMayPost)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    SetTimer(h, 1, 60000, nullptr);
    std::thread poster([h] {
        for (int i = 0; i < 100; ++i)
            PostMessageA(h, WM_USER, static_cast<WPARAM>(i), 0);
    });
    poster.join();
    MSG m;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(i));
    }
    EXPECT_EQ(clock.Ticks(), 0u);  // nothing had to be waited for
}
