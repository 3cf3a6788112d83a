// TTimer on the window system's timers and the manual clock.
#include "platform/vcl/Timer.h"

#include <string>
#include <vector>

#include "tests/platform/win/WinTest.h"

namespace {

// Fixture in which every timer made by Make belongs to owner and logs through recorder into log,
// read against the fixture's manual clock.
class TimerTest : public WinTest {
protected:
    // Records "<name>@<ticks>" each time a timer fires.
    struct TRecorder : TObject {
        // Set in SetUp before any timer exists; Fired dereferences both, so a timer must not fire
        // before SetUp has run.
        std::vector<std::string>* log = nullptr;
        ManualClock* clock = nullptr;
        void Fired(TObject* sender)
        {
            // The sender is a TTimer because Fired is only attached by Make as a timer's OnTimer;
            // a timer named "Fast" firing at 1100 ticks logs "Fast@1100".
            log->push_back(static_cast<TTimer*>(sender)->Name() + "@" + std::to_string(clock->Ticks()));
        }
    };

    // An interval of 0 leaves the timer stopped even with the handler attached, which
    // NoSystemTimerWithoutIntervalHandlerOrEnabled relies on.
    TTimer* Make(const char* name, unsigned interval)
    {
        auto* t = New<TTimer>(&owner);
        t->SetName(name);
        t->SetInterval(interval);
        t->SetOnTimer(MakeEvent<&TRecorder::Fired>(&recorder));
        return t;
    }

    void SetUp() override
    {
        WinTest::SetUp();
        recorder.log = &log;
        recorder.clock = &clock;
    }
    void TearDown() override
    {
        // The owned timers are destroyed first, while the base fixture's state is still in place.
        owner.DestroyComponents();
        WinTest::TearDown();
    }

    std::vector<std::string> log;
    TRecorder recorder;
    TComponent owner{nullptr};
};

}  // namespace

TEST_F(TimerTest, FiresInOrderOfDueTimeOnTheClock)
{
    // Expected times are taken relative to this reading, so the test holds whatever the clock
    // starts at.
    const auto start = clock.Ticks();
    Make("Fast", 100);
    Make("Slow", 250);
    RunFor(500);
    std::vector<std::string> expected;
    // Over 500 ticks the 100-tick timer fires five times and the 250-tick one twice; at 500 both
    // are due and Fast is expected first.
    for (auto [name, at] : std::vector<std::pair<std::string, int>>{
             {"Fast", 100}, {"Fast", 200}, {"Slow", 250}, {"Fast", 300}, {"Fast", 400}, {"Fast", 500}, {"Slow", 500}})
        expected.push_back(name + "@" + std::to_string(start + at));
    EXPECT_EQ(log, expected);
}

TEST_F(TimerTest, NoSystemTimerWithoutIntervalHandlerOrEnabled)
{
    TTimer* t = Make("T", 0);
    EXPECT_FALSE(t->Running());
    t->SetInterval(50);
    EXPECT_TRUE(t->Running());
    t->SetEnabled(false);
    EXPECT_FALSE(t->Running());
    t->SetEnabled(true);
    // The interval and Enabled are both set again, yet removing the handler alone stops the timer.
    t->SetOnTimer(nullptr);
    EXPECT_FALSE(t->Running());
    RunFor(200);
    EXPECT_TRUE(log.empty());
}

TEST_F(TimerTest, ReenablingRestartsThePeriod)
{
    const auto start = clock.Ticks();
    TTimer* t = Make("T", 100);
    RunFor(80);
    // Disabled and re-enabled at 80: the period restarts there, so the only firing is at 80 + 100
    // = 180, not 100; the run ends at 200, before 280.
    t->SetEnabled(false);
    t->SetEnabled(true);
    RunFor(120);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "T@" + std::to_string(start + 180));
}

TEST_F(TimerTest, HandlerMayDisableAndReenableItself)
{
    const auto start = clock.Ticks();
    TTimer* t = Make("T", 100);
    int calls = 0;
    t->SetOnTimer(TNotifyEvent::FromFunction([&](TObject* sender) {
        ++calls;
        auto* self = static_cast<TTimer*>(sender);
        self->SetEnabled(false);
        // Advancing the clock inside the handler delays the re-arm: fired at 100, re-enabled at
        // 130, next due at 230, which again leaves the clock 30 later.
        clock.Advance(30);  // the handler takes a while
        self->SetEnabled(true);
    }));
    RunFor(250);
    // Fired at 100, re-armed at 130 -> next at 230.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(clock.Ticks(), start + 230 + 30);
}

TEST_F(TimerTest, FiresOnlyWhileMessagesAreProcessed)
{
    Make("T", 100);
    // Moving the clock alone dispatches nothing; only Pump delivers the pending firing.
    clock.Advance(1000);
    EXPECT_TRUE(log.empty());
    Pump();
    // One pending WM_TIMER at most: no catching up on the lost periods.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TimerTest, FreedTimerStopsAndOwnerlessTimerWorks)
{
    // Without an owner the timer is freed only by delete; interval 10 over 25 ticks fires at 10
    // and 20.
    auto* t = new TTimer(nullptr);
    t->SetInterval(10);
    int calls = 0;
    t->SetOnTimer(TNotifyEvent::FromFunction([&](TObject*) { ++calls; }));
    RunFor(25);
    EXPECT_EQ(calls, 2);
    delete t;
    // No calls after delete, so destroying the timer stops its firings.
    RunFor(50);
    EXPECT_EQ(calls, 2);
}

// Outside the WinTest fixture the timer keeps its default settings, enabled with a 1000 interval
// and a handler, but does not run.
TEST(TTimer, SettingsWaitForTheWindowSystem)
{
    TTimer t(nullptr);
    t.SetOnTimer(TNotifyEvent::FromFunction([](TObject*) {}));
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(t.Interval(), 1000u);
}
