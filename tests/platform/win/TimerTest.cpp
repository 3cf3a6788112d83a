// WM_TIMER timers on the manual clock.
#include "tests/platform/win/WinTest.h"

namespace {

// Points at the current test's call list only while TimerProcsAreCalledByDispatchMessage runs.
// CALLBACKTimer writes through it without a check, so it must be set before any such timer fires.
std::vector<std::pair<UINT_PTR, std::uint64_t>>* g_fired = nullptr;

// Records each call's id and time; the time is compared against the manual clock's ticks.
void CALLBACKTimer(HWND, UINT, UINT_PTR id, DWORD time)
{
    g_fired->emplace_back(id, time);
}

}  // namespace

// Window() creates a 10 x 10 popup whose handler appends each WM_TIMER's id and the clock at
// delivery to fired, then lets default processing go on.
class TimerTest : public WinTest {
protected:
    // (id, clock) of every WM_TIMER the window got.
    std::vector<std::pair<WPARAM, std::uint64_t>> fired;
    HWND Window()
    {
        HWND h = Create(WS_POPUP, 0, 0, 10, 10);
        Handle(h, [this](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_TIMER)
                fired.emplace_back(w, clock.Ticks());
            return std::nullopt;
        });
        return h;
    }
};

TEST_F(TimerTest, DueTimersFireInOrderOfDueTime)
{
    HWND h = Window();
    SetTimer(h, 1, 300, nullptr);
    SetTimer(h, 2, 100, nullptr);
    SetTimer(h, 3, 250, nullptr);
    RunFor(600);
    // Timer 2 fires every 100 ms up to 600, timer 3 at 250 and 500, and timer 1 at 300 and 600. At
    // 300, 500 and 600 two timers are due at once, and the one set first goes first.
    const std::vector<std::pair<WPARAM, std::uint64_t>> expected = {
        {2, 100}, {2, 200}, {3, 250}, {1, 300}, {2, 300}, {2, 400}, {2, 500}, {3, 500}, {1, 600}, {2, 600},
    };
    EXPECT_EQ(fired, expected);
}

TEST_F(TimerTest, TimersDueTogetherFireInCreationOrder)
{
    HWND h = Window();
    SetTimer(h, 7, 100, nullptr);
    SetTimer(h, 5, 100, nullptr);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(fired, (std::vector<std::pair<WPARAM, std::uint64_t>>{{7, 100}, {5, 100}}));
}

TEST_F(TimerTest, KillTimerStopsItAndSetTimerRestartsThePeriod)
{
    HWND h = Window();
    SetTimer(h, 1, 100, nullptr);
    RunFor(150);
    SetTimer(h, 1, 100, nullptr);  // re-armed at 150: next at 250, not 200
    RunFor(100);
    EXPECT_TRUE(KillTimer(h, 1));
    // The second kill finds no timer and reports failure.
    EXPECT_FALSE(KillTimer(h, 1));
    RunFor(500);
    EXPECT_EQ(fired, (std::vector<std::pair<WPARAM, std::uint64_t>>{{1, 100}, {1, 250}}));
}

TEST_F(TimerTest, ASlowHandlerDoesNotCauseABurst)
{
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    Handle(h, [this](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_TIMER)
            return std::nullopt;
        fired.emplace_back(1, clock.Ticks());
        // Only the first delivery sleeps; Sleep moves the manual clock, so that delivery ends at
        // 100 + 350 = 450.
        if (fired.size() == 1)
            Sleep(350);  // the handler takes three and a half periods
        return 0;
    });
    SetTimer(h, 1, 100, nullptr);
    RunFor(700);
    // After the slow one at 100 (ending at 450) one WM_TIMER follows at once,
    // then the period starts again from there.
    EXPECT_EQ(fired, (std::vector<std::pair<WPARAM, std::uint64_t>>{{1, 100}, {1, 450}, {1, 550}, {1, 650}}));
}

TEST_F(TimerTest, AtMostOneWmTimerIsPendingPerTimer)
{
    HWND h = Window();
    SetTimer(h, 1, 100, nullptr);
    // Ten periods pass with no pump in between, yet only one WM_TIMER is delivered, not ten.
    clock.Advance(1000);
    Pump();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, ShortIntervalsAreRaisedToTheMinimum)
{
    HWND h = Window();
    // An interval of 1 becomes 10, so a 35 ms run fires at 10, 20 and 30.
    SetTimer(h, 1, 1, nullptr);
    RunFor(35);
    EXPECT_EQ(fired, (std::vector<std::pair<WPARAM, std::uint64_t>>{{1, 10}, {1, 20}, {1, 30}}));
}

TEST_F(TimerTest, ADestroyedWindowsTimersDie)
{
    HWND h = Window();
    SetTimer(h, 1, 100, nullptr);
    DestroyWindow(h);
    RunFor(300);
    EXPECT_TRUE(fired.empty());
    // A destroyed handle can't take a new timer: SetTimer returns 0.
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 0u);
}

TEST_F(TimerTest, TimerProcsAreCalledByDispatchMessage)
{
    std::vector<std::pair<UINT_PTR, std::uint64_t>> calls;
    g_fired = &calls;
    // With no window and id 0, SetTimer picks the id itself and returns it; a nonzero result means
    // success.
    const UINT_PTR id = SetTimer(nullptr, 0, 200, CALLBACKTimer);
    EXPECT_NE(id, 0u);
    HWND h = Window();
    SetTimer(h, 4, 300, CALLBACKTimer);
    RunFor(400);
    g_fired = nullptr;
    EXPECT_EQ(calls, (std::vector<std::pair<UINT_PTR, std::uint64_t>>{{id, 200}, {4, 300}, {id, 400}}));
    EXPECT_TRUE(fired.empty());  // the procedure, not the window, got them
    // The window-less timer is killed by its returned id, with a null window.
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(TimerTest, TimersRunInsideNestedLoops)
{
    HWND h = Window();
    SetTimer(h, 1, 100, nullptr);
    // A handler that pumps, as ProcessMessages does, lets timers fire inside it.
    HWND other = Create(WS_POPUP, 0, 0, 10, 10);
    Handle(other, [this](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER)
            return std::nullopt;
        clock.Advance(100);
        Pump();
        return 0;
    });
    // The only pump here runs inside the sent message's handler, after the handler has moved the
    // clock to 100.
    SendMessageA(other, WM_USER, 0, 0);
    EXPECT_EQ(fired, (std::vector<std::pair<WPARAM, std::uint64_t>>{{1, 100}}));
}
