// The timer component over the polled timer service, on a manual clock.
#include "data/engine/Win32Timer.h"

#include "tests/data/engine/EngineTestSupport.h"

#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records each tick's sender in order, so tests can check which timer fired and how often.
struct TTicks : TObject {
    std::vector<TObject*> senders;
    void Tick(TObject* sender) { senders.push_back(sender); }
};

// Installs a manual clock and a polled timer service for the fixture's lifetime; tests declare it
// before their timers, so those are destroyed while the service is still installed.
struct TTimerFixture {
    ManualClock clock;
    ScopedClock scopedClock{clock};
    TPolledTimerService service;
    ScopedTimerService scopedService{service};
    TTicks ticks;

    std::unique_ptr<TWin32Timer> Make(uint32_t interval)
    {
        // The interval is set before the event, so a timer from Make starts only once the event is
        // assigned, and it stays stopped for interval 0.
        auto timer = std::make_unique<TWin32Timer>(nullptr);
        timer->SetInterval(interval);
        timer->SetOnTimer(TNotifyEvent::Bind<&TTicks::Tick>(&ticks));
        return timer;
    }
};

}  // namespace

TEST(TWin32Timer, StartsEnabledWithASecondAndNoEvent)
{
    TTimerFixture f;
    // Enabled with 1000 ms yet stopped, since no event is assigned.
    TWin32Timer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.OnTimer().Assigned());
    EXPECT_FALSE(timer.Running());
    EXPECT_STREQ(TWin32Timer::WindowClassName, "TOraAlerterWindow");
    EXPECT_EQ(timer.ClassName(), "TWin32Timer");
}

TEST(TWin32Timer, RunsOnlyWithAnIntervalEnabledAndAnEvent)
{
    TTimerFixture f;
    auto timer = f.Make(0);
    EXPECT_FALSE(timer->Running());
    // Count is the number of timers the service holds; disabling removes this one.
    EXPECT_EQ(f.service.Count(), 0u);
    timer->SetInterval(500);
    EXPECT_TRUE(timer->Running());
    EXPECT_TRUE(f.service.IsSet(*timer));
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Running());
    EXPECT_EQ(f.service.Count(), 0u);
    timer->SetEnabled(true);
    timer->SetOnTimer(nullptr);
    EXPECT_FALSE(timer->Running());
}

TEST(TWin32Timer, TicksEachTimeItsIntervalHasPassed)
{
    TTimerFixture f;
    auto timer = f.Make(500);
    // At 499 ms the 500 ms timer is not due; one more millisecond makes it due once, and an
    // immediate second poll finds nothing.
    f.clock.Advance(499);
    EXPECT_EQ(f.service.ProcessTimers(), 0);
    f.clock.Advance(1);
    EXPECT_EQ(f.service.ProcessTimers(), 1);
    EXPECT_EQ(f.ticks.senders, std::vector<TObject*>{timer.get()});
    EXPECT_EQ(f.service.ProcessTimers(), 0);
    // Ticks missed while nobody asked are not made up.
    f.clock.Advance(5000);
    EXPECT_EQ(f.service.ProcessTimers(), 1);
    EXPECT_EQ(f.ticks.senders.size(), 2u);
    // A new interval starts counting afresh.
    timer->SetInterval(2000);
    f.clock.Advance(1999);
    EXPECT_EQ(f.service.ProcessTimers(), 0);
    f.clock.Advance(1);
    EXPECT_EQ(f.service.ProcessTimers(), 1);
}

TEST(TWin32Timer, RefusesWhenNoTimerIsLeft)
{
    ManualClock clock;
    ScopedClock scopedClock(clock);
    // A service with room for one timer, which the first takes as soon as its event is assigned.
    TPolledTimerService service(1);
    ScopedTimerService scoped(service);
    TTicks ticks;
    TWin32Timer first(nullptr);
    first.SetOnTimer(TNotifyEvent::Bind<&TTicks::Tick>(&ticks));
    TWin32Timer second(nullptr);
    ExpectError([&] { second.SetOnTimer(TNotifyEvent::Bind<&TTicks::Tick>(&ticks)); }, "Not enough timers available");
    // Changing the interval after the refused assignment raises the same error, so the timer still
    // tries to start; once the first timer is disabled, its slot is free and the second starts.
    EXPECT_THROW(second.SetInterval(10), EOutOfResources);
    EXPECT_FALSE(second.Running());
    first.SetEnabled(false);
    second.SetInterval(20);
    EXPECT_TRUE(second.Running());
}

TEST(TWin32Timer, ATimerMayStopOrDestroyTimersWhileItRuns)
{
    TTimerFixture f;
    auto victim = f.Make(100);
    struct TKiller : TObject {
        std::unique_ptr<TWin32Timer>* target = nullptr;
        int runs = 0;
        void Tick(TObject*)
        {
            ++runs;
            target->reset();
        }
    } killer;
    killer.target = &victim;
    TWin32Timer first(nullptr);
    first.SetInterval(100);
    first.SetOnTimer(TNotifyEvent::Bind<&TKiller::Tick>(&killer));
    // Both are due; the victim was set first and runs first, then the
    // killer destroys it.
    f.clock.Advance(100);
    // Two ticks are counted though the victim is destroyed during the poll; in the next round only
    // the killer's timer runs, and resetting the now empty pointer does nothing.
    EXPECT_EQ(f.service.ProcessTimers(), 2);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(f.service.Count(), 1u);
    f.clock.Advance(100);
    EXPECT_EQ(f.service.ProcessTimers(), 1);
    EXPECT_EQ(killer.runs, 2);
}

TEST(TWin32Timer, DestroyingATimerStopsIt)
{
    TTimerFixture f;
    {
        auto timer = f.Make(10);
        EXPECT_EQ(f.service.Count(), 1u);
    }
    EXPECT_EQ(f.service.Count(), 0u);
    // Advancing well past the 10 ms interval shows nothing is left to fire.
    f.clock.Advance(100);
    EXPECT_EQ(f.service.ProcessTimers(), 0);
}
