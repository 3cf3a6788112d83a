// The timer component and the timer services; see Win32Timer.h.
#include "data/engine/Win32Timer.h"

#include "data/engine/Daconsts.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <atomic>

// --- Services ---------------------------------------------------------------------------

bool TPolledTimerService::SetTimer(TWin32Timer& timer, uint32_t interval)
{
    // The clock is read before the lock is taken, so the first tick counts from the call itself. A
    // timer that is already listed is restarted where it stands: it keeps its place in the run
    // order and is never held against the capacity.
    const uint64_t now = CurrentClock().Ticks();
    std::lock_guard lock(mutex_);
    for (TEntry& entry : entries_) {
        if (entry.timer == &timer) {
            entry.interval = interval;
            entry.due = now + interval;
            return true;
        }
    }
    // A capacity of 0 means no limit. With a capacity of 2 and two other timers listed, a third
    // timer is refused and SetTimer answers false.
    if (capacity_ != 0 && entries_.size() >= capacity_)
        return false;
    // New timers go to the end of the list, which is what gives ProcessTimers its order of
    // setting. A timer set at tick 500 with an interval of 100 is due at 600.
    entries_.push_back({&timer, interval, now + interval});
    return true;
}

void TPolledTimerService::KillTimer(TWin32Timer& timer)
{
    std::lock_guard lock(mutex_);
    // Every entry for this timer is removed. A timer that is not listed leaves the list as it was.
    std::erase_if(entries_, [&](const TEntry& entry) { return entry.timer == &timer; });
}

bool TPolledTimerService::IsSet(const TWin32Timer& timer) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const TEntry& entry) { return entry.timer == &timer; });
}

size_t TPolledTimerService::Count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

int TPolledTimerService::ProcessTimers()
{
    // Due timers are collected and rescheduled under the lock, and their handlers run only after
    // the lock is released. This lets a handler call SetTimer, KillTimer or IsSet on this service
    // without blocking on the non-recursive mutex.
    const uint64_t now = CurrentClock().Ticks();
    std::vector<TWin32Timer*> due;
    {
        std::lock_guard lock(mutex_);
        for (TEntry& entry : entries_) {
            if (entry.due <= now) {
                due.push_back(entry.timer);
                // The next due time counts from now, not from the old due time. With an interval
                // of 100, due at 600 and processed at 950, the next tick comes at 1050, and the
                // ticks at 700 to 900 are lost.
                entry.due = now + entry.interval;
            }
        }
    }
    int ran = 0;
    for (TWin32Timer* timer : due) {
        // An earlier timer may have stopped or destroyed this one.
        if (!IsSet(*timer))
            continue;
        // IsSet checks only that the timer is listed. A timer that an earlier handler killed and
        // then set again therefore still runs in this pass.
        timer->Timer();
        ++ran;
    }
    // Counts only the timers whose Timer was called; timers skipped because they were gone are
    // left out.
    return ran;
}

namespace {

// The installed service, where nullptr stands for the default polled one. It is atomic so that
// installing a service and looking it up need no lock.
std::atomic<TTimerService*> g_service{nullptr};

}  // namespace

TPolledTimerService& DefaultTimerService()
{
    // Made on first use and never deleted here, so the reference stays valid for timers that are
    // torn down late in the process.
    static auto* service = new TPolledTimerService;
    return *service;
}

TTimerService& CurrentTimerService()
{
    TTimerService* service = g_service.load();
    return service ? *service : DefaultTimerService();
}

TTimerService* SetTimerService(TTimerService* service)
{
    // Answers the service it replaces, which is how ScopedTimerService puts the previous one back.
    return g_service.exchange(service);
}

// --- TWin32Timer ------------------------------------------------------------------------

TWin32Timer::TWin32Timer(TComponent* owner) : TComponent(owner) {}

TWin32Timer::~TWin32Timer()
{
    // Clearing enabled_ first makes UpdateTimer only kill the timer. The service then drops its
    // pointer before the object is gone.
    enabled_ = false;
    UpdateTimer();
}

void TWin32Timer::SetEnabled(bool value)
{
    // Setting the same value returns early. Setting Enabled to true again therefore does not
    // restart the countdown.
    if (value == enabled_)
        return;
    enabled_ = value;
    UpdateTimer();
}

void TWin32Timer::SetInterval(uint32_t value)
{
    // A new interval restarts the timer, so the next tick comes a full new interval from now.
    if (value == interval_)
        return;
    interval_ = value;
    UpdateTimer();
}

void TWin32Timer::SetOnTimer(const TNotifyEvent& value)
{
    // There is no equality test, so every assignment restarts the countdown, even one with the
    // same event.
    onTimer_ = value;
    UpdateTimer();
}

void TWin32Timer::UpdateTimer()
{
    // The kill goes to the service the timer was set with, not the current one, since
    // SetTimerService may have installed another service since then.
    if (service_) {
        service_->KillTimer(*this);
        service_ = nullptr;
    }
    // An interval of 0, a disabled timer or a missing event leaves the timer stopped, and Running
    // answers false.
    if (interval_ == 0 || !enabled_ || !onTimer_.Assigned())
        return;
    TTimerService& service = CurrentTimerService();
    // On failure service_ stays nullptr, so the timer is not running when the exception leaves.
    // The new setting that led here has already been stored.
    if (!service.SetTimer(*this, interval_))
        throw EOutOfResources(DaMessage(TDaMessage::SNoTimers));
    service_ = &service;
}

void TWin32Timer::Timer()
{
    if (onTimer_.Assigned())
        onTimer_(this);
}
