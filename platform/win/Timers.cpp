// Timers: SetTimer and KillTimer, and the WM_TIMER the loop makes when a
// timer is due. Due times are on the clock, so a test that moves a manual
// clock sees its timers fire in due order.
#include <algorithm>
#include <limits>

#include "platform/rtl/Clock.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

bool Matches(const TTimer& t, HWND filter)
{
    if (filter == nullptr)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
        return t.hwnd == nullptr;
    if (t.hwnd == filter)
        return true;
    TWindow* f = Find(filter);
    TWindow* w = Find(t.hwnd);
    return f != nullptr && w != nullptr && IsDescendant(f, w);
}

}  // namespace

bool NextTimerMessage(MSG& msg, HWND filter, bool remove)
{
    TWinState& s = State();
    const std::uint64_t now = Now();
    TTimer* best = nullptr;
    for (TTimer& t : s.timers) {
        if (t.due > now || !Matches(t, filter))
            continue;
        if (best == nullptr || t.due < best->due || (t.due == best->due && t.serial < best->serial))
            best = &t;
    }
    if (best == nullptr)
        return false;
    msg = MSG{};
    msg.hwnd = best->hwnd;
    msg.message = WM_TIMER;
    msg.wParam = best->id;
    msg.lParam = reinterpret_cast<LPARAM>(best->proc);
    msg.time = MessageTime();
    msg.pt = s.cursorPos;
    // The next period starts now, whatever time was lost: no catching up.
    if (remove) {
        best->due = now + best->interval;
        best->fired = true;
    }
    return true;
}

bool TimerWorkPending()
{
    // A timer set for less than a second that has not fired yet is the rest
    // of what an input asked for (the chat view scrolled to a new line 200
    // ms after it showed); one that fired before runs on its own period,
    // as the refresh cycle and the caret do, and is no work of the moment.
    constexpr UINT kSoon = 1000;
    const std::uint64_t now = Now();
    return std::any_of(State().timers.begin(), State().timers.end(),
                       [&](const TTimer& t) { return t.due <= now || (!t.fired && t.interval < kSoon); });
}

std::uint64_t NextTimerDue()
{
    std::uint64_t due = std::numeric_limits<std::uint64_t>::max();
    for (const TTimer& t : State().timers)
        due = std::min(due, t.due);
    return due;
}

void KillWindowTimers(HWND hwnd)
{
    std::erase_if(State().timers, [&](const TTimer& t) { return t.hwnd == hwnd; });
}

bool IsTimerProc(TIMERPROC proc)
{
    return std::any_of(State().timers.begin(), State().timers.end(), [&](const TTimer& t) { return t.proc == proc; });
}

}  // namespace win

using namespace win;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    TWinState& s = State();
    if (hwnd != nullptr && Check(hwnd) == nullptr)
        return 0;
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    if (hwnd == nullptr) {
        const bool existing = std::any_of(s.timers.begin(), s.timers.end(),
                                          [&](const TTimer& t) { return t.hwnd == nullptr && t.id == id; });
        if (id == 0 || !existing) {
            do
                id = ++s.nextThreadTimerId;
            while (std::any_of(s.timers.begin(), s.timers.end(),
                               [&](const TTimer& t) { return t.hwnd == nullptr && t.id == id; }));
        }
    }
    for (TTimer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.proc = proc;
            t.due = Now() + elapse;
            t.fired = false;
            return id != 0 ? id : 1;
        }
    }
    TTimer t;
    t.hwnd = hwnd;
    t.id = id;
    t.interval = elapse;
    t.proc = proc;
    t.due = Now() + elapse;
    t.serial = ++s.timerSerial;
    s.timers.push_back(t);
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    TWinState& s = State();
    const auto before = s.timers.size();
    std::erase_if(s.timers, [&](const TTimer& t) { return t.hwnd == hwnd && t.id == id; });
    return s.timers.size() != before ? TRUE : FALSE;
}
