// TTimer on the window system's thread timers.
//
// Each running TTimer owns one thread timer (SetTimer without a window) whose
// procedure finds the component again by the timer's id; the table lives as
// long as the timers in it.
#include "platform/vcl/Timer.h"

#include <unordered_map>

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Application.h"
#include "platform/win/User.h"

struct TTimerDispatch {
    static std::unordered_map<std::uintptr_t, TTimer*>& Running()
    {
        static std::unordered_map<std::uintptr_t, TTimer*> running;
        return running;
    }

    // An exception from OnTimer is the application's to report, here, as one
    // from a window procedure is: it must not unwind into whoever happened to
    // be pumping messages (a modal loop, or a handler's ProcessMessages that
    // takes every error for its own and swallows it).
    static void Proc(HWND, UINT, UINT_PTR id, DWORD)
    {
        auto it = Running().find(id);
        if (it == Running().end())
            return;
        TTimer* timer = it->second;
        try {
            timer->Timer();
        } catch (...) {
            if (Application == nullptr)
                throw;
            Application->HandleException(timer);
        }
    }
};

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    Stop();
}

void TTimer::Publish(TPublisher<TTimer>& p)
{
    p.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    p.Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000u);
    p.Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    if (value == interval_)
        return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& value)
{
    onTimer_ = value;
    UpdateTimer();
}

void TTimer::Timer()
{
    if (onTimer_.Assigned())
        onTimer_(this);
}

void TTimer::Loaded()
{
    inherited::Loaded();
    UpdateTimer();
}

void TTimer::Stop()
{
    if (id_ == 0)
        return;
    // A window system that ended took its timers with it.
    if (WinStarted())
        KillTimer(nullptr, id_);
    auto& running = TTimerDispatch::Running();
    auto it = running.find(id_);
    if (it != running.end() && it->second == this)
        running.erase(it);
    id_ = 0;
}

void TTimer::UpdateTimer()
{
    Stop();
    // A form being read sets the properties one by one; the timer starts
    // once, from Loaded.
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    if (!enabled_ || interval_ == 0 || !onTimer_.Assigned() || !WinStarted())
        return;
    const UINT_PTR id = SetTimer(nullptr, 0, interval_, &TTimerDispatch::Proc);
    if (id == 0)
        throw EOutOfResources("Not enough timers available");
    id_ = id;
    TTimerDispatch::Running()[id] = this;
}

void TimerInit()
{
    RegisterClass(TTimer::StaticClass());
}
