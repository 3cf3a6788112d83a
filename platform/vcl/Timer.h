// TTimer: a component that calls OnTimer every Interval milliseconds while
// it is enabled.
//
// The timer runs on the window system's timers, which fall due on the one
// clock and are delivered by the message loop: OnTimer runs on the GUI
// thread, only while a message loop or ProcessMessages runs, never more than
// once per pending WM_TIMER, and a slow handler causes no burst. A timer with
// Interval 0, Enabled false or no OnTimer holds no system timer. Every change
// of Interval, Enabled or OnTimer restarts the period, so a handler that
// disables and re-enables its own timer starts a fresh period.
//
// The window system must be started (WinInit) while a timer is enabled with
// a handler; before that the timer only remembers its settings and starts
// when next changed.
#pragma once

#include <cstdint>

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"

class TTimer : public TComponent {
    MG_CLASS(TTimer, TComponent)

    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    static void Publish(TPublisher<TTimer>& p);

    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    [[nodiscard]] unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);
    [[nodiscard]] TNotifyEvent OnTimer() const { return onTimer_; }
    void SetOnTimer(const TNotifyEvent& value);

    // Whether a system timer is running for it now.
    [[nodiscard]] bool Running() const { return id_ != 0; }

protected:
    // Calls OnTimer; descendants may do more.
    virtual void Timer();
    void Loaded() override;

private:
    void UpdateTimer();
    void Stop();
    friend struct TTimerDispatch;

    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    std::uintptr_t id_ = 0;  // the system timer's id, 0 when none
};

// Registers TTimer for form streams.
void TimerInit();
