// The SDL display's events (see SdlEvents.h).
#include "platform/win/SdlEvents.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/rtl/Clock.h"
#include "platform/win/SdlInput.h"
#include "platform/win/SdlKeys.h"
#include "platform/win/SdlSystemTray.h"
#include "platform/win/SdlTrace.h"
#include "platform/win/SdlWindowManager.h"
#include "platform/win/SdlWindows.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11Events.h"
#include "platform/win/X11IdleReport.h"
#include "platform/win/X11WindowManager.h"
#include "platform/win/X11WindowState.h"

namespace {

// SDL holds a change of the server's keyboard focus back this long before it
// reports it (on a pump after that).
constexpr Uint64 kFocusSettle = 250;

}  // namespace

TSdlEvents::TSdlEvents(TSdlWindows& windows, TSdlKeys& keys, TSdlWindowManager& wm, TSdlInput& input,
                       TSdlSystemTray& tray)
    : windows_(windows), keys_(keys), wm_(wm), input_(input), tray_(tray),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{}

TSdlEvents::~TSdlEvents()
{
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

bool TSdlEvents::InputArrived()
{
    // SDL's queue is filled from the server's events and looked at:
    // what PumpEvents takes later comes in the same order.
    SDL_PumpEvents();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0 ||
        SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL) > 0)
        return true;
    SDL_Event moves[32];
    const int n = SDL_PeepEvents(moves, 32, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
    return std::any_of(moves, moves + std::max(n, 0), [](const SDL_Event& m) { return m.motion.state != 0; });
}

void TSdlEvents::PumpEvents()
{
    // A window procedure called from here (a notice) may
    // run a loop of its own; the events are taken by the outer pump.
    const Uint64 now = SDL_GetTicks64();
    if (pumping_) {
        // Input waits for the outer pump to return: say so once if that
        // takes long, as a desktop run would otherwise see a lost click.
        if (!heldTraced_ && now - pumpStarted_ > 1000) {
            DTrace("input held by a loop inside the pump for %llu ms",
                   static_cast<unsigned long long>(now - pumpStarted_));
            heldTraced_ = true;
        }
        return;
    }
    if (lastPump_ != 0 && now - lastPump_ > 1000)
        DTrace("pump after %llu ms busy", static_cast<unsigned long long>(now - lastPump_));
    lastPump_ = now;
    pumpStarted_ = now;
    heldTraced_ = false;
    pumping_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{pumping_};
    AttachTray();
    if (!desktopTried_ && windows_.AnyWindow() != nullptr) {
        desktopTried_ = true;
        if (!keys_.Desktop().Start(windows_.AnyWindow(), [this] { Wake(); }))
            DTrace("no record of the desktop's input: the server has no XInput2");
        keys_.Desktop().WatchWindowManager(wm_.ManagerWindow());
    }
    // The window manager's window destroyed (one killed leaves the
    // root's property behind): asked again at the end of this pump.
    if (keys_.Desktop().WindowManagerGone()) {
        wm_.CheckAgain();
        keys_.StartRestartGuard();  // before the new one's offers, read in this pump
    }
    SDL_Event e;
    bool focusChanged = false;
    while (SDL_PollEvent(&e) != 0) {
        const TLast last = last_;
        last_ = TLast::Other;
        switch (e.type) {
        case SDL_MOUSEMOTION: input_.MoveTo(e.motion.windowID, e.motion.which, e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            input_.Button(e.button);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                keys_.KeysOnClick();
            break;
        case SDL_MOUSEWHEEL: input_.Wheel(e.wheel); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL makes key events of its own when the keyboard focus
            // moves: every key down is let go as a window loses it, and
            // a modifier held is pressed again as one gains it. Without
            // a window manager a pop-up menu takes the focus as it shows
            // and gives it back, and an Alt+letter whose Alt was still
            // held lost its menu to an Alt pressed and let go alone.
            // They follow the server's focus events, not a key's: only
            // the key state follows them.
            if (last == TLast::FocusChange || last == TLast::SdlKey) {
                bool extended = false;
                const BYTE vk = TSdlInput::VirtualKey(e.key.keysym, input_.NumLockOf(e.key, false), extended);
                DTrace("key %d down=%d win %u: the key state only", e.key.keysym.sym, e.key.type == SDL_KEYDOWN,
                       e.key.windowID);
                DisplayKeyState(vk, e.key.type == SDL_KEYDOWN);
                last_ = TLast::SdlKey;
                break;
            }
            DTrace("key %d down=%d win %u", e.key.keysym.sym, e.key.type == SDL_KEYDOWN, e.key.windowID);
            // A key that reached the program in a restart's guard is
            // not the user's input to the program (the keys go back,
            // GiveKeysBackInRestartGuard), and typed nowhere.
            if (e.key.type == SDL_KEYDOWN)
                keys_.EndRestartGuardIfOver();
            if (e.key.type == SDL_KEYDOWN && keys_.InRestartGuard()) {
                DTrace("key dropped: a window manager that started gave the keys the user types elsewhere");
                dropText_ = true;
                break;
            }
            dropText_ = false;
            input_.AltOnDesktop(e.key, last == TLast::ServerKey);
            input_.Key(e.key, input_.NumLockOf(e.key, last == TLast::ServerKey));
            break;
        case SDL_TEXTINPUT:
            if (!std::exchange(dropText_, false))
                input_.Text(e.text.text);
            break;
        case SDL_WINDOWEVENT: {
            const HWND h = windows_.WindowOf(e.window.windowID);
            if (h == nullptr)
                break;
            DTrace("winevent %d hwnd %p data %d,%d", e.window.event, (void*)h, e.window.data1, e.window.data2);
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MOVED: wm_.Moved(h); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                wm_.Moved(h);
                Exposed(h);
                break;
            case SDL_WINDOWEVENT_CLOSE: DisplayCloseRequest(h); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focusChanged = true;
                last_ = TLast::FocusChange;
                break;
            case SDL_WINDOWEVENT_EXPOSED: Exposed(h); break;
            case SDL_WINDOWEVENT_TAKE_FOCUS: keys_.HandOnFocus(h); break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // SDL takes every unmap for an iconify: a window manager
                // that starts, or is replaced, unmaps each window as it
                // takes it into a frame (a modal dialog was minimised
                // under `--replace`).
                if (sdlx11::IsIconic(windows_.SdlWindowOf(h)))
                    wm_.OutsideState(h, true);
                else
                    DTrace("unmapped, not iconic: %p", (void*)h);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                wm_.OutsideState(h, false);
                wm_.FollowMaximized(h);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED: wm_.FollowMaximized(h); break;
            case SDL_WINDOWEVENT_SHOWN:
                wm_.OutsideState(h, false);
                keys_.KeysToLonePopup(h);
                break;
            default: break;
            }
            break;
        }
        case SDL_DISPLAYEVENT: DisplayMonitorsChanged(); break;
        case SDL_SYSWMEVENT:
            input_.DateFrom(e.syswm.msg);
            if (const std::optional<sdlx11::TPress> press = sdlx11::UserPressOf(e.syswm.msg))
                keys_.UserPress(*press);
            if (idleReport_) {
                unsigned long query = 0;
                if (const int notice = sdlx11::IdleNoticeOf(e.syswm.msg, query); notice != 0) {
                    if (notice > 0)
                        NoteIdleQuery(query);
                    break;
                }
                ++eventsSinceAnswer_;
            }
            if (sdlx11::IsFocusToNobody(e.syswm.msg))
                keys_.KeysFromNobody();
            if (sdlx11::IsWindowManagerChange(e.syswm.msg)) {
                wm_.CheckAgain();           // asked again at the end of this pump
                keys_.StartRestartGuard();  // before the new one's offers, read in this pump
                break;
            }
            if (tray_.Handle(e.syswm.msg)) {
                if (const std::optional<sdlx11::TPress> press = sdlx11::UserPressOf(e.syswm.msg))
                    DTrace("tray icon pressed: button %u at %lu", press->detail, press->time);
                break;
            }
            for (auto& [h, w] : windows_) {
                if (w.window == nullptr)
                    continue;
                keys_.ReadServerEvent(e.syswm.msg, h, w);
                wm_.ReadServerEvent(e.syswm.msg, w);
            }
            // A window manager's binding took the keys or the pointer:
            // an Alt held through it was the binding's (i3's Mod1+V, an
            // Alt+drag that sizes the window), not an Alt pressed alone.
            if (sdlx11::IsGrabChange(e.syswm.msg)) {
                DTrace("input taken by a grab");
                DisplayInputTaken();
            }
            if (input_.FollowPointerEvent(e.syswm.msg))
                break;
            if (sdlx11::IsFocusEvent(e.syswm.msg)) {
                focusSettlesAt_ = SDL_GetTicks64() + kFocusSettle;
                last_ = TLast::FocusChange;
            } else if (const std::optional<sdlx11::TKeyEvent> key = sdlx11::KeyEventOf(e.syswm.msg)) {
                last_ = TLast::ServerKey;
                input_.NoteServerKey(*key);
            }
            break;
        default: break;
        }
    }
    // What is read from the server from here on is dated as it is read.
    input_.DateAsRead();
    wm_.FollowConfigured();
    wm_.FollowWindowManager([this](SDL_Window* newest) {
        // A test's query written before the root was watched.
        if (idleReport_)
            NoteIdleQuery(sdlx11::IdleQuery(newest));
    });
    keys_.FollowFocus(focusChanged);
    keys_.GiveKeysBackInRestartGuard();
    keys_.FollowKeysForUser();
    if (trayReachable_ && !tray_.Reachable())
        wm_.GiveBackIconic();
    wm_.FollowLostMaps();
    wm_.FollowIgnoredIconify();
    trayReachable_ = tray_.Reachable();
    input_.FollowHeldPointer();
}

void TSdlEvents::Wait(std::uint32_t milliseconds)
{
    if (dynamic_cast<ManualClock*>(&CurrentClock()) != nullptr) {
        if (milliseconds != INFINITE)
            CurrentClock().Sleep(milliseconds);
        else
            WaitForInput(50);
        return;
    }
    if (keys_.FocusLostAt() != 0)  // the focus check must come back
        milliseconds = std::min<std::uint32_t>(milliseconds, static_cast<std::uint32_t>(kFocusGrace));
    if (input_.Holding())  // the pointer is read from the server on every pump
        milliseconds = std::min<std::uint32_t>(milliseconds, kHeldPointerPoll);
    if (wm_.LooksAgainSoon())
        milliseconds = std::min<std::uint32_t>(milliseconds, 1000);  // the map asked again, the iconify looked at
    const Uint64 now = SDL_GetTicks64();
    if (const Uint64 ends = keys_.RestartGuardPumpAt(); ends != 0) {  // the restart's guard ends on a pump
        milliseconds = std::min<std::uint32_t>(milliseconds, static_cast<std::uint32_t>(ends > now ? ends - now : 0));
    }
    if (focusSettlesAt_ > now)  // SDL reports a focus change only on a later pump
        milliseconds = std::min<std::uint32_t>(milliseconds, static_cast<std::uint32_t>(focusSettlesAt_ - now));
    WaitForInput(milliseconds == INFINITE ? -1 : static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF)));
    // Time spent waiting is not time the loop kept input waiting.
    if (lastPump_ != 0)
        lastPump_ = SDL_GetTicks64();
}

// Any thread. SDL's own wake-up (an event pushed from another thread)
// sends a message to the window the loop waits on, which the loop's
// thread may destroy meanwhile; the display wakes its loop itself.
void TSdlEvents::Wake()
{
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0)
        (void)!write(wakeFd_, &one, sizeof one);
}

// Under a test that drives the program through the X server
// (MG_IDLE_REPORT), the window system idle, with no event left for the
// program in SDL's queue or the server's, and no focus change still to
// be followed: the query the test made last is answered (X11IdleReport.h, the
// idle reports). A focus change SDL has yet to report (kFocusSettle)
// changes nothing when the server put the keys in the window the window
// system has active (a window the program showed and activated, the
// window below one that closed): that is not waited for. The window
// system is asked whether it is idle only while a query waits.
void TSdlEvents::Idle(bool (*loopIdle)())
{
    if (!idleReport_ || idleAsked_ == idleAnswered_)
        return;
    SDL_Window* any = windows_.AnyWindow();
    if (any == nullptr || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || sdlx11::Pending(any))
        return;
    if (!loopIdle())
        return;
    if (keys_.FocusLostAt() != 0 || (focusSettlesAt_ > SDL_GetTicks64() && !keys_.KeysInActiveWindow()))
        return;
    const Uint64 waited = SDL_GetTicks64() - idleAskedAt_;
    if (waited > 1000)
        DTrace("idle %lu answered after %llu ms", idleAsked_, static_cast<unsigned long long>(waited));
    sdlx11::AnswerIdle(any, idleAsked_, eventsSinceAnswer_);
    idleAnswered_ = idleAsked_;
    eventsSinceAnswer_ = 0;
}

// The system tray is looked for on the server once the first window gives
// the connection (the icons may come before it), and again after SDL made
// windows (SDL numbers them upwards) or, while there is none, once a
// second.
void TSdlEvents::AttachTray()
{
    if (windows_.ById().empty())
        return;
    const Uint32 newest = windows_.ById().rbegin()->first;
    const Uint64 now = SDL_GetTicks64();
    if (!tray_.Attached()) {
        tray_.Attach(SDL_GetWindowFromID(newest));
    } else if (newest > trayWindowsSeen_ || (!tray_.Present() && now - trayCheckedAt_ >= 1000)) {
        tray_.Recheck();
    } else {
        return;
    }
    trayWindowsSeen_ = std::max(trayWindowsSeen_, newest);
    trayCheckedAt_ = now;
}

void TSdlEvents::NoteIdleQuery(unsigned long query)
{
    if (query == 0 || query == idleAsked_)
        return;
    if (idleAsked_ == idleAnswered_)
        idleAskedAt_ = SDL_GetTicks64();
    idleAsked_ = query;
}

// Waits until the server has an event for SDL, Wake is called or
// `milliseconds` pass (-1: no limit).
void TSdlEvents::WaitForInput(int milliseconds)
{
    SDL_Window* any = windows_.AnyWindow();
    const int server = sdlx11::ConnectionFd(any);
    if (server < 0) {
        // Not on X (or no window yet): SDL waits, a short while at a
        // time, so that a Wake is seen soon.
        SDL_WaitEventTimeout(nullptr, milliseconds < 0 ? 20 : std::min(milliseconds, 20));
    } else if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE && !sdlx11::Pending(any)) {
        // The record of the desktop's input is read by its own thread,
        // which wakes the loop for each press.
        pollfd fds[2] = {{server, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        (void)poll(fds, 2, milliseconds);
    }
    std::uint64_t count = 0;
    if (wakeFd_ >= 0)
        (void)!read(wakeFd_, &count, sizeof count);
}

void TSdlEvents::Exposed(HWND h)
{
    auto it = windows_.find(h);
    if (it != windows_.end())
        it->second.presentAll = true;
    DisplayExposed(h);
}
