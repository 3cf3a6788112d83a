// Sending and posting messages, the queue and the message loop.
//
// Retrieval follows the original platform's priorities: posted messages,
// then WM_QUIT, then input, then WM_PAINT, then WM_TIMER. Input, paint and
// timer messages are not stored: they are made when the loop asks, from the
// raw input queue, the windows' update regions and the timers' due times.
// When nothing is there the loop presents what was painted and waits on the
// display until the next timer falls due.
#include <algorithm>
#include <functional>
#include <thread>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

std::thread::id g_guiThread;

bool InRange(UINT message, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    if (min <= max)
        return message >= min && message <= max;
    return message >= min || message <= max;  // a reversed range excludes the middle
}

bool MatchesWindow(HWND hwnd, HWND filter)
{
    if (filter == nullptr)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
        return hwnd == nullptr;
    if (hwnd == filter)
        return true;
    TWindow* f = Find(filter);
    TWindow* w = Find(hwnd);
    return f != nullptr && w != nullptr && IsDescendant(f, w);
}

bool TakePosted(MSG& msg, HWND filter, UINT min, UINT max, bool remove)
{
    TWinState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!MatchesWindow(it->hwnd, filter) || !InRange(it->message, min, max))
            continue;
        msg = *it;
        if (remove)
            s.posted.erase(it);
        return true;
    }
    return false;
}

// Whether the loop about to wait waits for the user with nothing to do
// (see TDisplay::Idle): not for something else (an outside wait at this
// depth; a modal loop run from a message it dispatched waits for the
// user), with no message posted, no input queued, no window to paint (its
// frame or its client area), no timer due and none set to run once soon,
// no hover check to make. Only a display that has a question to answer
// asks it; it changes nothing.
bool LoopIdle()
{
    TWinState& s = State();
    if (!s.outsideWaits.empty() && s.outsideWaits.back() >= s.dispatchDepth)
        return false;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.posted.empty() || s.quitPosted || !s.rawInput.empty() || s.cookedInput)
            return false;
    }
    return !PaintPending() && !TimerWorkPending() && NextHoverDue() == UINT64_MAX;
}

// Waits until the next timer or hover check falls due, or input arrives.
void WaitForWork()
{
    TWinState& s = State();
    PresentDirty();
    const std::uint64_t due = std::min(NextTimerDue(), NextHoverDue());
    std::uint32_t timeout = INFINITE;
    if (due != UINT64_MAX) {
        const std::uint64_t now = Now();
        if (due <= now)
            return;
        timeout = static_cast<std::uint32_t>(std::min<std::uint64_t>(due - now, 0x7FFFFFFF));
    }
    s.display->Idle(LoopIdle);
    s.display->Wait(timeout);
}

}  // namespace

bool MessageMatches(const MSG& msg, HWND filter, UINT min, UINT max)
{
    return MatchesWindow(msg.hwnd, filter) && InRange(msg.message, min, max);
}

void MarkGuiThread()
{
    g_guiThread = std::this_thread::get_id();
}

bool IsGuiThread()
{
    return std::this_thread::get_id() == g_guiThread;
}

void PostInternal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TWinState& s = State();
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = MessageTime();
    // The cursor position belongs to the GUI thread; other threads post without it.
    if (IsGuiThread())
        m.pt = s.cursorPos;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        s.posted.push_back(m);
    }
    if (!IsGuiThread())
        s.display->Wake();
}

}  // namespace win

using namespace win;

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (proc == nullptr)
        return 0;
    TWindowRef ref(Find(hwnd));
    return proc(hwnd, message, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : VisibleTopLevels())
            if (TWindow* w = Find(h))
                Send(w, message, wParam, lParam);
        return 0;
    }
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return 0;
    return Send(w, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool gui = IsGuiThread();
    if (hwnd == HWND_BROADCAST) {
        if (!gui)
            return FALSE;
        for (HWND h : VisibleTopLevels())
            PostInternal(h, message, wParam, lParam);
        return TRUE;
    }
    if (hwnd != nullptr && gui && Find(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostInternal(hwnd, message, wParam, lParam);
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF) | 1;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (threadId != (static_cast<DWORD>(std::hash<std::thread::id>{}(g_guiThread)&0x7FFFFFFF) | 1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PostMessageA(nullptr, message, wParam, lParam);
}

UINT RegisterWindowMessageA(const char* name)
{
    if (name == nullptr || *name == '\0')
        return 0;
    TWinState& s = State();
    const AnsiString key = UpperCase(name);
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end())
        return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(s.registeredMessages.size());
    if (id > 0xFFFF)
        return 0;
    s.registeredMessages.emplace(key, id);
    return id;
}

BOOL InSendMessage()
{
    return FALSE;
}

void PostQuitMessage(int exitCode)
{
    TWinState& s = State();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND filter, UINT min, UINT max, UINT removeFlags)
{
    TWinState& s = State();
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    if (msg == nullptr || (filter != nullptr && filter != threadOnly && Check(filter) == nullptr))
        return FALSE;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    s.display->PumpEvents();
    CheckHover();
    MSG m;
    bool found = TakePosted(m, filter, min, max, remove);
    if (!found && s.quitPosted) {
        m = MSG{};
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(s.quitCode);
        m.time = MessageTime();
        m.pt = s.cursorPos;
        if (remove)
            s.quitPosted = false;
        found = true;
    }
    bool input = false;
    if (!found && filter != threadOnly) {
        found = input = NextInputMessage(m, filter, min, max, remove);
        // Turning input into messages can post some (WM_MOUSELEAVE when the
        // cursor left a tracked window for no window at all): take them now
        // rather than report an empty queue.
        if (!found)
            found = TakePosted(m, filter, min, max, remove);
    }
    if (!found && filter != threadOnly && InRange(WM_PAINT, min, max)) {
        if (TWindow* w = NextWindowToPaint(); w != nullptr && MatchesWindow(w->handle, filter)) {
            m = MSG{};
            m.hwnd = w->handle;
            m.message = WM_PAINT;
            m.time = MessageTime();
            m.pt = s.cursorPos;
            if (remove)
                w->paintServed = true;
            found = true;
        }
    }
    if (!found && InRange(WM_TIMER, min, max))
        found = NextTimerMessage(m, filter, remove);
    if (!found) {
        PresentDirty();
        return FALSE;
    }
    *msg = m;
    if (remove) {
        s.lastMessage = m;
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK || m.message == WM_NCLBUTTONDOWN ||
            m.message == WM_NCLBUTTONDBLCLK)
            s.lastLeftDown = m.pt;
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            s.lastLeftUp = m.pt;
            if (input)
                LeftReleaseTaken(m.pt);
        }
    }
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND filter, UINT min, UINT max)
{
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    if (msg == nullptr || (filter != nullptr && filter != threadOnly && Check(filter) == nullptr))
        return -1;
    for (;;) {
        if (PeekMessageA(msg, filter, min, max, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (filter != nullptr && filter != threadOnly && Find(filter) == nullptr)
            return -1;
        WaitForWork();
    }
}

void BeginOutsideWait()
{
    TWinState& s = State();
    s.outsideWaits.push_back(s.dispatchDepth);
}

void EndOutsideWait()
{
    TWinState& s = State();
    if (!s.outsideWaits.empty())
        s.outsideWaits.pop_back();
}

int MessageDispatchDepth()
{
    return State().dispatchDepth;
}

BOOL WaitMessage()
{
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        return TRUE;
    WaitForWork();
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    TWinState& s = State();
    ++s.dispatchDepth;
    struct TDepth {
        TWinState& s;
        ~TDepth() { --s.dispatchDepth; }
    } depth{s};
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (IsTimerProc(proc)) {
            proc(msg->hwnd, msg->message, static_cast<UINT_PTR>(msg->wParam), GetTickCount());
            return 0;
        }
    }
    if (msg->hwnd == nullptr)
        return 0;
    TWindow* w = Check(msg->hwnd);
    if (w == nullptr)
        return 0;
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: break;
    default: return Send(w, msg->message, msg->wParam, msg->lParam);
    }
    // A press whose handling runs a loop (a message box raised as the focus
    // leaves a field for the pressed control) has its release taken by that
    // loop. A capture the pressed control sets after it, to follow the press
    // to a release that has come and gone, is let go as the handling ends:
    // it would take the next click, on whatever window, for that release.
    const std::uint64_t ups = s.buttonUpsTaken;
    const std::uint64_t captures = s.captureSerial;
    const LRESULT result = Send(w, msg->message, msg->wParam, msg->lParam);
    if (s.capture != nullptr && s.captureSerial != captures && s.buttonUpsAtCapture != ups)
        ReleaseCapture();
    return result;
}

LONG GetMessageTime()
{
    return static_cast<LONG>(State().lastMessage.time);
}

DWORD GetMessagePos()
{
    const POINT p = State().lastMessage.pt;
    return static_cast<DWORD>(MAKELONG(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
}
