// A timer component that needs no form: it ticks every Interval
// milliseconds and raises OnTimer.
//
// The component keeps its settings and asks a timer service to run it. The
// platform's window system, once it is there, plugs in a service built on
// its window timers (the class of the timer's hidden window is named
// "TOraAlerterWindow"); until then the process-wide service is a polled
// one: timers come due on the runtime library's clock and run when
// ProcessTimers is called, which tests do after moving a manual clock.
//
// Ownership: a timer belongs to its owner component (or to whoever made it
// without one); services hold no timers, they only point at the ones set.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"

#include <cstdint>
#include <mutex>
#include <vector>

class TWin32Timer;

// Where timers run.
class TTimerService {
public:
    virtual ~TTimerService() = default;
    // Makes the timer tick every `interval` milliseconds from now on
    // (restarting a timer already set); false when no timer is available.
    [[nodiscard]] virtual bool SetTimer(TWin32Timer& timer, uint32_t interval) = 0;
    // Stops the timer's ticks; a timer not set is ignored.
    virtual void KillTimer(TWin32Timer& timer) = 0;
};

// Timers that come due on the current clock and run when asked.
class TPolledTimerService final : public TTimerService {
public:
    // At most `capacity` timers at once (0: no limit).
    explicit TPolledTimerService(size_t capacity = 0) : capacity_(capacity) {}

    [[nodiscard]] bool SetTimer(TWin32Timer& timer, uint32_t interval) override;
    void KillTimer(TWin32Timer& timer) override;

    // Runs every timer whose interval has passed, once, in the order they
    // were set; the next tick comes an interval after this run (ticks missed
    // meanwhile are not made up). Answers how many ran. A timer may stop,
    // restart or destroy timers (itself included) while it runs.
    int ProcessTimers();
    [[nodiscard]] bool IsSet(const TWin32Timer& timer) const;
    [[nodiscard]] size_t Count() const;

private:
    struct TEntry {
        TWin32Timer* timer;
        uint32_t interval;
        uint64_t due;
    };

    mutable std::mutex mutex_;
    std::vector<TEntry> entries_;
    size_t capacity_;
};

// The service timers use now; the process-wide polled one unless another
// was set.
[[nodiscard]] TTimerService& CurrentTimerService();
// The process-wide polled service.
[[nodiscard]] TPolledTimerService& DefaultTimerService();
// Installs a service (nullptr restores the default) and answers the
// previous one. Timers already set stay with the service that set them.
TTimerService* SetTimerService(TTimerService* service);

// Installs a service for the life of a scope.
class ScopedTimerService {
public:
    explicit ScopedTimerService(TTimerService& service) : previous_(SetTimerService(&service)) {}
    ~ScopedTimerService() { SetTimerService(previous_); }
    ScopedTimerService(const ScopedTimerService&) = delete;
    ScopedTimerService& operator=(const ScopedTimerService&) = delete;

private:
    TTimerService* previous_;
};

class TWin32Timer : public TComponent {
    MG_CLASS(TWin32Timer, TComponent)

    // Enabled, with an interval of 1000 ms and no event: not yet running.
    explicit TWin32Timer(TComponent* owner);
    ~TWin32Timer() override;

    static constexpr const char* WindowClassName = "TOraAlerterWindow";

    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    [[nodiscard]] uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    [[nodiscard]] const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(const TNotifyEvent& value);
    // Whether the service runs the timer: only with an interval, enabled
    // and with an event.
    [[nodiscard]] bool Running() const { return service_ != nullptr; }

    // One tick: raises OnTimer.
    virtual void Timer();

protected:
    // Stops the timer and, with an interval, enabled and with an event,
    // sets it again. Raises EOutOfResources "Not enough timers available"
    // when the service has no timer left.
    void UpdateTimer();

private:
    uint32_t interval_ = 1000;
    bool enabled_ = true;
    TNotifyEvent onTimer_;
    TTimerService* service_ = nullptr;  // the service the timer is set with
};
