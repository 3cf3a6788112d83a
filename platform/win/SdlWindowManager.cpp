// The SDL display's window manager: what it is asked and what is followed
// (see SdlWindowManager.h).
#include "platform/win/SdlWindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/DesktopInput.h"
#include "platform/win/KeysFollowTheHand.h"
#include "platform/win/SdlSurfaces.h"
#include "platform/win/SdlSystemTray.h"
#include "platform/win/SdlTrace.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11Events.h"
#include "platform/win/X11Keys.h"
#include "platform/win/X11Monitors.h"
#include "platform/win/X11Stacking.h"
#include "platform/win/X11WindowManager.h"
#include "platform/win/X11WindowState.h"

namespace {

// How long the display waits for the server to report a window's map before
// it goes on, asking for the map again (ShowOnceMapped): a window manager
// maps a window in a moment, even on a busy machine; one that takes longer
// has the window mapped a little later all the same.
constexpr unsigned kMapBound = 3000;
// How long a window manager may take to iconify a window the program asked
// it to (AskMinimized) before the display takes the ask for ignored and
// restores the window (FollowIgnoredIconify): i3 ignores it, and the window
// stays on the screen, painted no more.
constexpr std::uint64_t kIconifyBound = 3000;
// How long after the program shows a window the window manager's first
// place for it counts as the place it gave the window as it took it in
// (AskedBackInside): a window manager frames a window in a moment, even on a
// busy machine; a move later than that is the user's.
constexpr std::uint64_t kPlacedOnShowWithin = 3000;
// How far a window manager's frame moves the window it takes in, at most
// (its title bar and border): a place farther away is one it chose.
constexpr long kFrameShift = 64;

}  // namespace

void TSdlWindowManager::Forget(HWND hwnd)
{
    stack_.erase(std::remove(stack_.begin(), stack_.end(), hwnd), stack_.end());
    if (top_ == hwnd)
        top_ = nullptr;
}

void TSdlWindowManager::ReadServerEvent(const SDL_SysWMmsg* message, TSdlWindow& w)
{
    if (sdlx11::IsConfigureOf(message, w.window)) {
        w.wm.configured = true;
        w.wm.answered = w.wm.answered || sdlx11::IsAnswerAfter(message, w.window, w.wm.lastRequest);
    }
}

bool TSdlWindowManager::LooksAgainSoon() const
{
    return std::any_of(windows_.begin(), windows_.end(),
                       [](const auto& p) { return p.second.wm.mapLostAt != 0 || p.second.wm.iconifyAskedAt != 0; });
}

// Read afresh at every ask (the window system asks as it places or
// maximises a window: a dock may have come or gone since), once, on the
// display's own connection (sdlx11::ReadMonitors).
std::vector<TMonitor> TSdlWindowManager::Monitors()
{
    std::vector<TMonitor> out;
    std::vector<sdlx11::THead> heads;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0)
            heads.push_back(sdlx11::THead{b.x, b.y, b.w, b.h, b.x, b.y, b.w, b.h});
    }
    std::string why;
    switch (sdlx11::ReadMonitors(windows_.AnyWindow(), heads, why)) {
    case sdlx11::TMonitorsRead::Read:
        for (const sdlx11::THead& h : heads) {
            out.push_back(TMonitor{RECT{h.x, h.y, h.x + h.width, h.y + h.height},
                                   RECT{h.workX, h.workY, h.workX + h.workWidth, h.workY + h.workHeight}});
            DTrace("monitor %d,%d %dx%d: work area %d,%d %dx%d", h.x, h.y, h.width, h.height, h.workX, h.workY,
                   h.workWidth, h.workHeight);
        }
        break;
    case sdlx11::TMonitorsRead::Failed:
        DTrace("monitors: the work areas cannot be read (%s): SDL's usable bounds stand for them", why.c_str());
        [[fallthrough]];
    case sdlx11::TMonitorsRead::NotX11:
        // SDL's usable bounds: the desktop's _NET_WORKAREA, the whole
        // screen where the window manager publishes none.
        for (int i = 0; i < n; ++i) {
            SDL_Rect b;
            SDL_Rect u;
            if (SDL_GetDisplayBounds(i, &b) != 0)
                continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0)
                u = b;
            out.push_back(TMonitor{RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h}});
        }
        break;
    }
    if (out.empty())
        out.push_back(TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
    return out;
}

void TSdlWindowManager::ShowTopLevel(HWND hwnd, const RECT& screen)
{
    TSdlWindow& w = Ensure(hwnd, screen);
    MoveTopLevel(hwnd, screen);
    // The place the window manager gives it as it takes it in is kept
    // inside the work area (AskedBackInside).
    if (!w.visible && !w.popup)
        w.wm.shownAt = SDL_GetTicks64();
    w.visible = true;
    if (w.window == nullptr)
        return;
    if (!w.popup)
        sdlx11::SetTransientFor(w.window, windows_.ModalOwnerOf(hwnd));
    if (w.minimized && !WindowManager()) {
        // Shown iconic with nothing to iconify it into: it stays unmapped
        // while a tray holds the icon it may go into, and is restored
        // where none does.
        if (!tray_.Reachable()) {
            DTrace("shown iconic %p without a window manager or a tray: restored", (void*)hwnd);
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
        return;
    }
    // A window the user has not asked for, shown while the keys are in
    // another program, asks for no focus: not from a window manager
    // that prevents focus stealing, and not by SDL's own focus where no
    // window manager ran when it started (given back to that program).
    // A pop-up takes them only as a lone one does (KeysToLonePopup);
    // one shown from a window of ours that has the keys asks nothing.
    const bool asked = !w.popup || SDL_GetKeyboardFocus() == nullptr;
    const bool elsewhere = asked && !keys_.MayTakeKeys();
    const unsigned long decidedAt = keys_.CasePresses();
    const bool unasked = !w.popup && elsewhere;
    if (!w.popup)
        sdlx11::SetUnasked(w.window, unasked || keys_.TakesOffersOnly());
    w.keys.unasked = unasked;
    // SDL focuses a window it shows (a pop-up too) where no window
    // manager ran as it started, whatever runs now: the keys are given
    // back. Where SDL does so and no window manager runs now (the window
    // is mapped at once), the keyboard is held from before SDL's focus
    // until then, so that a letter the user types meanwhile reaches the
    // user's window, not this one.
    {
        const sdlx11::TKeyboardFreeze freeze(
            elsewhere && sdlFocusesShown_.value_or(true) && !WindowManager() ? w.window : nullptr, keys_.Desktop());
        const sdlx11::TKeyboard keys = elsewhere ? sdlx11::Keyboard(w.window) : sdlx11::TKeyboard{};
        ShowOnceMapped(hwnd, w, SDL_ShowWindow);
        if (elsewhere)
            keys_.MoveKeys(w.window, sdlx11::TKeysMove::GiveBack, &keys);
        else if (asked && sdlFocusesShown_.value_or(true) && !WindowManager() && keys_.Desktop().PressSince(decidedAt))
            // A press the user made in another program after the
            // window was let take the keys: the record gave them to the
            // pointer at once, and SDL's focus of the window, which
            // bears the server's time of its request, took them after.
            keys_.MoveKeys(w.window, sdlx11::TKeysMove::HandAway);
    }
    if (unasked) {
        DTrace("shown unasked %p: the keys stay in another program", (void*)hwnd);
        // A modal window still comes above the windows it shuts out,
        // which a window manager that leaves an unfocused window where
        // it maps it (i3) does not see to.
        if (WindowManager() && windows_.ModalOwnerOf(hwnd) != nullptr)
            sdlx11::StackAbove(w.window, windows_.ShownWindows());
    }
    if (w.popup || !windows_.TakesActivation(hwnd))
        keys_.ReturnFocus();
    // SDL has seen the window mapped: a lone pop-up takes the keyboard
    // now, not a pump later, when a key pressed as it appeared would
    // already have gone to no window of ours.
    keys_.KeysToLonePopup(hwnd);
}

void TSdlWindowManager::MoveTopLevel(HWND hwnd, const RECT& screen)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr)
        return;
    TSdlWindow& w = it->second;
    if (w.minimized)
        return;  // the iconic place is the window system's; the display keeps the window's own
    // The window system taking the place the server has (Moved) asks
    // for nothing: a request for it would come after the requests still
    // on their way and undo them.
    if (following_ == hwnd && EqualRect(&screen, &w.screen))
        return;
    const bool sized = win::Width(screen) != win::Width(w.screen) || win::Height(screen) != win::Height(w.screen);
    DTrace("MoveTopLevel %p %ld,%ld %ldx%ld", (void*)hwnd, (long)screen.left, (long)screen.top,
           (long)win::Width(screen), (long)win::Height(screen));
    // The places the server may show the window at until this request
    // is carried out: where it was (with nothing of ours on its way),
    // what was asked for before, and this.
    const POINT before{w.screen.left, w.screen.top};
    const POINT asked{screen.left, screen.top};
    if (w.wm.requested.empty() && !SamePoint(before, asked))
        w.wm.requested.push_back(before);
    w.screen = screen;
    w.wm.requested.push_back(asked);
    if (w.wm.requested.size() > 16)
        w.wm.requested.pop_front();
    // A window manager's answer after this tells where it put the window.
    w.wm.lastRequest = sdlx11::NextRequestNumber(w.window);
    w.wm.answered = false;
    SDL_SetWindowPosition(w.window, screen.left, screen.top);
    if (sized) {
        w.wm.sizeOnItsWay = SIZE{win::Width(screen), win::Height(screen)};
        SDL_SetWindowSize(w.window, std::max(1, win::Width(screen)), std::max(1, win::Height(screen)));
        w.presentAll = true;
    }
    // SDL waits a moment for the move to be carried out: mostly it is.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (sdlx11::ScreenRect(w.window, x, y, width, height))
        PassRequests(w, POINT{x, y});
}

void TSdlWindowManager::HideTopLevel(HWND hwnd)
{
    stack_.erase(std::remove(stack_.begin(), stack_.end(), hwnd), stack_.end());
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return;
    const bool wasVisible = it->second.visible;
    it->second.visible = false;
    if (it->second.window == nullptr)
        return;
    // SDL withdraws only a window it finds mapped: one the window manager
    // has iconified would stay iconic, on the task bar (a window going
    // into the tray). The window manager may be iconifying it at this
    // very moment, so it is withdrawn here whatever its state is now.
    // So is one the window manager was asked to iconify (AskMinimized),
    // which it may have done since, and one whose map is still asked
    // for, which SDL takes for hidden.
    if (wasVisible && (it->second.minimized || it->second.wm.iconifyAsked || it->second.wm.mapLostAt != 0))
        sdlx11::Withdraw(it->second.window);
    it->second.wm.iconifyAsked = false;
    if (wasVisible)
        keys_.KeysToActive(hwnd);
    SDL_HideWindow(it->second.window);
}

void TSdlWindowManager::RestackTopLevels(const std::vector<HWND>& topFirst)
{
    if (topFirst.empty() || topFirst == stack_)
        return;
    stack_ = topFirst;
    std::vector<SDL_Window*> order;
    for (HWND h : topFirst)
        if (SDL_Window* window = windows_.SdlWindowOf(h))
            order.push_back(window);
    if (!WindowManager()) {
        // The server's stacking is what the user sees.
        RestackOnServer(order);
        return;
    }
    // The window manager stacks the managed windows (the modal ones are
    // transient for their owners); the pop-ups are above them all.
    HWND top = nullptr;
    for (HWND h : topFirst) {
        auto it = windows_.find(h);
        if (it != windows_.end() && !it->second.popup) {
            top = h;
            break;
        }
    }
    if (top != nullptr && top != top_ && keys_.MayTakeKeys()) {
        top_ = top;
        if (SDL_Window* window = windows_.SdlWindowOf(top))
            keys_.AskActivation(window);
    }
    for (auto h = topFirst.rbegin(); h != topFirst.rend(); ++h) {
        auto it = windows_.find(*h);
        if (it != windows_.end() && it->second.popup && it->second.window != nullptr)
            sdlx11::Raise(it->second.window);
    }
}

void TSdlWindowManager::ActivateTopLevel(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr || it->second.minimized || it->second.popup)
        return;
    SDL_Window* window = it->second.window;
    SDL_Window* keyboard = SDL_GetKeyboardFocus();
    DTrace("ActivateTopLevel %p keyboard %p", (void*)hwnd,
           keyboard != nullptr ? (void*)windows_.WindowOf(SDL_GetWindowID(keyboard)) : nullptr);
    if (keyboard == window)
        return;
    if (WindowManager()) {
        // SDL's raise asks the window manager to activate the window.
        if (!keys_.MayTakeKeys()) {
            DTrace("not activated %p: the keys are in another program", (void*)hwnd);
            keys_.StaysInBackground();
            return;
        }
        top_ = hwnd;
        keys_.AskActivation(window);
        if (keys_.KeysForUserNow(hwnd))
            return;
        // The program hands the keyboard on itself, at once, when the
        // server's last word was that the keys go to one of its windows:
        // the window manager answers the raise when it gets to it, and a
        // window of ours hidden meanwhile (the modal one whose end
        // activates its owner) leaves the keys typed after it to nobody.
        // Also when the keyboard is on a window of ours that takes none
        // (the owner of a modal one, which the window manager focused),
        // as a window manager may ignore the request (one that is
        // starting, or replacing another). That last word may be old
        // (the program was busy, and the user went to another program
        // meanwhile): the keys are moved only while the server still
        // has them in no other program's window.
        const HWND on = keyboard != nullptr ? windows_.WindowOf(SDL_GetWindowID(keyboard)) : nullptr;
        if ((on != nullptr && !IsWindowEnabled(on)) || keys_.KeysTo() != nullptr) {
            if (keys_.MoveKeys(window, sdlx11::TKeysMove::Program))
                DTrace("keys handed to %p", (void*)hwnd);
            else
                DTrace("keys left to another program, not handed to %p", (void*)hwnd);
        }
    } else if (!keys_.KeysForUserNow(hwnd) && !keys_.MoveKeys(window, sdlx11::TKeysMove::Program)) {
        // Without a window manager the program gives its windows the
        // keys itself: from another program's window only for the
        // user's own input that came after that program took them (a
        // click on a window of ours), never for an activation of its own
        // (one a busy program makes late, the user gone meanwhile), and
        // not from nobody while the user's last press went elsewhere.
        DTrace("keys left to another program, not handed to %p", (void*)hwnd);
        keys_.StaysInBackground();
    }
}

// A click on a window a modal one shuts out: the modal one comes to the
// top with the keyboard. A window manager does it when asked to activate
// the window (and keeps the windows transient for their owners above
// them); without one the program stacks its windows on the server as
// the window system has them, whatever the server has now.
void TSdlWindowManager::BringToFront(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr || it->second.minimized || it->second.popup)
        return;
    if (WindowManager()) {
        top_ = hwnd;
        keys_.AskActivation(it->second.window);
        // The user clicked a window of ours: the keyboard goes to the
        // modal one even where the window manager refuses the request
        // or gave it to no window (one that has just started).
        keys_.MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
        return;
    }
    RestackAll();
    keys_.MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
}

// The window manager's demands-attention state and the urgency hint,
// until the window has the focus.
void TSdlWindowManager::RequestAttention(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it != windows_.end() && it->second.window != nullptr && it->second.visible && !it->second.popup)
        SDL_FlashWindow(it->second.window, SDL_FLASH_UNTIL_FOCUSED);
}

void TSdlWindowManager::SetTitle(HWND hwnd, const char* windows1252)
{
    TSdlWindow& w = windows_[hwnd];
    w.title = AnsiToUtf8(windows1252 != nullptr ? windows1252 : "");
    if (w.window != nullptr)
        SDL_SetWindowTitle(w.window, w.title.c_str());
}

void TSdlWindowManager::SetMinimized(HWND hwnd, bool minimized)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return;
    TSdlWindow& w = it->second;
    w.wm.followingMinimized.reset();
    if (w.minimized == minimized)
        return;
    w.minimized = minimized;
    if (w.window == nullptr || !w.visible)
        return;
    const bool managed = WindowManager();
    w.wm.iconifyAsked = false;
    w.wm.iconifyAskedAt = 0;
    if (minimized) {
        if (managed) {
            // Minimised at once (on its way into the tray, or iconified
            // from outside): a window manager that ignores the iconify
            // leaves it on the screen, where it is given back
            // (FollowIgnoredIconify) unless it went into the tray.
            if (!sdlx11::IsIconic(w.window))
                w.wm.iconifyAskedAt = SDL_GetTicks64();
            SDL_MinimizeWindow(w.window);
        } else if (tray_.Reachable()) {
            SDL_HideWindow(w.window);  // on its way into the tray
        } else {
            // Nothing to iconify it into and no tray to hide it in: it
            // would be lost, so it stays and is restored at once.
            DTrace("minimised %p without a window manager or a tray: restored", (void*)hwnd);
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
        return;
    }
    ShowOnceMapped(hwnd, w, managed ? SDL_RestoreWindow : SDL_ShowWindow);
    w.presentAll = true;
}

// A window manager decides whether the program's shown windows are
// minimised: it is asked to iconify the window, which stays as it is
// until the window manager says it did (its WM_STATE Iconic, followed by
// OutsideState), and for good where it never does (i3): the window is
// still painted and takes input, its buttons as they were. Not while a
// minimise from outside is being followed. A window on its way into
// the tray is not asked about (the window system minimises it at once:
// SetMinimized); any other, without a window manager, has nothing to
// go into and stays as it is.
bool TSdlWindowManager::AskMinimized(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
        it->second.minimized || it->second.wm.followingMinimized == true)
        return false;
    if (!WindowManager()) {
        DTrace("AskMinimized %p without a window manager: it stays", (void*)hwnd);
        return true;
    }
    if (sdlx11::IsIconic(it->second.window))
        return false;
    DTrace("AskMinimized %p", (void*)hwnd);
    it->second.wm.iconifyAsked = true;
    SDL_MinimizeWindow(it->second.window);
    return true;
}

// The window manager learns the program's maximised state; without one
// (or before the window is shown) the window's own _NET_WM_STATE says it.
void TSdlWindowManager::SetMaximized(HWND hwnd, bool maximized)
{
    TSdlWindow& w = windows_[hwnd];
    w.wm.maximized = maximized;
    if (w.window == nullptr || w.popup)
        return;
    // A window manager without a maximised state is told nothing: the
    // window system's place for the window is all there is of it.
    if (w.visible && WindowManager() && !sdlx11::WindowManagerMaximizes(w.window)) {
        w.wm.askedMaximized.reset();
        return;
    }
    // A maximise asked of the window manager that the program takes back
    // may still be on its way: the restore is asked all the same.
    const bool takenBack = !maximized && w.wm.askedMaximized == true;
    if (sdlx11::IsMaximized(w.window) == maximized && !takenBack) {
        w.wm.askedMaximized.reset();
        return;
    }
    w.wm.askedMaximized = maximized;
    w.wm.askedAt = SDL_GetTicks64();
    DTrace("SetMaximized %p %d managed=%d", (void*)hwnd, maximized, w.visible && WindowManager());
    sdlx11::SetMaximized(w.window, maximized, w.visible && WindowManager());
}

// A window manager decides whether the program's shown windows are
// maximised: it is asked, and followed once it says so (FollowMaximized).
// Without one the window system maximises them itself, as it does one
// the window manager has maximised already (it would say nothing new).
// One without a maximised state (i3) is asked for the maximised place,
// as for any move of the window's own: a floating window gets its size,
// and is maximised there (FollowFilled); a tiled one keeps its tile, which
// the window manager answers with, and stays as it is.
bool TSdlWindowManager::AskMaximized(HWND hwnd, const RECT& maximized)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
        !WindowManager() || sdlx11::IsMaximized(it->second.window))
        return false;
    TSdlWindow& w = it->second;
    if (!sdlx11::WindowManagerMaximizes(w.window)) {
        // The window with its frame within the work area as the desktop
        // has it now (read again: a bar may have come since), its border
        // neither beyond the screen's edges nor over a dock.
        const RECT place = WithinWorkArea(maximized);
        // A window there already (i3's tile over the whole screen) is
        // left as it is: nothing would tell a tile from a floating
        // window, and it fills the work area anyway.
        if (EqualRect(&w.screen, &place))
            return true;
        AskPlace(hwnd, w, place, true);
        return true;
    }
    AskState(hwnd, w, true);
    return true;
}

// A window manager decides whether the program's maximised windows are
// restored, as whether they are maximised: it is asked, and followed
// once it says so (FollowMaximized, once _NET_WM_STATE has the window
// maximised no more); one that ignores the request leaves the window
// maximised, on the screen and in the window system. One without a
// maximised state (i3), where the program placed the maximised window
// itself, is asked for the normal place: the window is restored once
// the window manager has moved it off the maximised place (FollowFilled).
bool TSdlWindowManager::AskRestored(HWND hwnd, const RECT& normal)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
        it->second.minimized || !WindowManager() || following_ == hwnd)
        return false;
    TSdlWindow& w = it->second;
    if (!sdlx11::WindowManagerMaximizes(w.window)) {
        if (EqualRect(&w.screen, &normal))
            return false;
        AskPlace(hwnd, w, normal, false);
        return true;
    }
    if (!sdlx11::IsMaximized(w.window))
        return false;
    AskState(hwnd, w, false);
    return true;
}

// The part of `r` within the work area of the monitor that holds most of
// it; `r` where it lies on none. The monitors as the window system read
// them as it began the maximise (no second read of the same placement).
RECT TSdlWindowManager::WithinWorkArea(const RECT& r)
{
    RECT best = r;
    long most = 0;
    for (const TMonitor& m : win::State().monitors) {
        const RECT on = win::Intersection(r, m.bounds);
        const long area = static_cast<long>(win::Width(on)) * win::Height(on);
        const RECT inside = win::Intersection(r, m.work);
        if (area > most && !IsRectEmpty(&inside)) {
            most = area;
            best = inside;
        }
    }
    return best;
}

void TSdlWindowManager::SetSizeLimits(HWND hwnd, SIZE least, SIZE largest)
{
    TSdlWindow& w = windows_[hwnd];
    if (least.cx == w.wm.least.cx && least.cy == w.wm.least.cy && largest.cx == w.wm.largest.cx &&
        largest.cy == w.wm.largest.cy)
        return;
    w.wm.least = least;
    w.wm.largest = largest;
    DTrace("SetSizeLimits %p %ldx%ld %ldx%ld", (void*)hwnd, (long)least.cx, (long)least.cy, (long)largest.cx,
           (long)largest.cy);
    ApplySizeLimits(w);
}

// Whether a window manager runs now (asked again at most once a second:
// one may start or end while the program runs).
bool TSdlWindowManager::WindowManager()
{
    const Uint64 now = SDL_GetTicks64();
    if (wmCheckedAt_ != 0 && now - wmCheckedAt_ < 1000)
        return wm_;
    SDL_Window* any = nullptr;
    for (auto& [h, w] : windows_)
        if ((any = w.window) != nullptr)
            break;
    if (any == nullptr)
        return wm_;
    wmWindow_ = sdlx11::WindowManagerWindow(any);
    wm_ = wmWindow_ != 0;
    keys_.Desktop().WatchWindowManager(wmWindow_);
    wmCheckedAt_ = now;
    return wm_;
}

// The server's stacking of every shown window made the window system's
// (without a window manager, the one the user sees).
void TSdlWindowManager::RestackAll()
{
    stack_ = win::VisibleTopLevels();
    std::vector<SDL_Window*> order;
    for (HWND h : stack_)
        if (SDL_Window* window = windows_.SdlWindowOf(h))
            order.push_back(window);
    RestackOnServer(order);
}

// Without a window manager the program stacks its windows on the server
// itself. They come above another program's windows only for the user's
// own press to the program (a click on a window of ours), or where the
// server keeps no record of the desktop's input. Otherwise they are
// stacked among themselves, where the highest of them is: a window
// manager that goes, or a window shown while the user works in another
// program, leaves the user's window above them.
void TSdlWindowManager::RestackOnServer(const std::vector<SDL_Window*>& order)
{
    if (keys_.HandOnProgram()) {
        sdlx11::Restack(order);
        return;
    }
    DTrace("restacked among themselves: the user's hand is not on the program");
    sdlx11::RestackAmongThemselves(order);
}

// A window manager started, stopped or was replaced (the root window says
// so, or the one-a-second check finds it): the program's windows keep
// their stacking and the keyboard. A window manager that starts takes
// the windows as they are, the modal ones transient for their owners,
// and is asked to activate the active one unless the user works in
// another program; without one the program
// stacks them itself and gives the active window the focus (the one a
// window manager left with it goes with it). The root window is watched
// again after SDL made windows, as it selects the root's events anew.
void TSdlWindowManager::FollowWindowManager(const std::function<void(SDL_Window*)>& rootFirstWatched)
{
    // Without a window manager the record gives the keys to the pointer
    // as the user presses in another program's window, at once.
    keys_.Desktop().SetHandAway(!WindowManager());
    if (windows_.ById().empty())
        return;
    const Uint32 newest = windows_.ById().rbegin()->first;
    if (newest > wmWatchedUpTo_) {
        sdlx11::WatchWindowManager(SDL_GetWindowFromID(newest));
        // A test's query written before the root was watched.
        if (wmWatchedUpTo_ == 0)
            rootFirstWatched(SDL_GetWindowFromID(newest));
        wmWatchedUpTo_ = newest;
    }
    const bool now = WindowManager();
    if (wmFollowed_ == wmWindow_)
        return;
    const bool first = !wmFollowed_.has_value();
    wmFollowed_ = wmWindow_;
    if (first)
        return;
    DTrace("window manager %s (0x%lx)", now ? "started" : "gone", wmWindow_);
    top_ = nullptr;
    keys_.StartRestartGuard();
    HWND active = GetActiveWindow();
    auto it = windows_.find(active);
    if (it == windows_.end() || it->second.window == nullptr || it->second.popup || it->second.minimized) {
        // The program lost the keyboard with the window manager: the
        // topmost of its windows takes it (the window system hands it to
        // the modal one where that one is shut out).
        it = windows_.end();
        for (HWND h : win::VisibleTopLevels()) {
            auto found = windows_.find(h);
            if (found != windows_.end() && found->second.window != nullptr && !found->second.popup &&
                !found->second.minimized && found->second.visible) {
                it = found;
                break;
            }
        }
    }
    if (now) {
        stack_.clear();
        // Asked only while the user's hand is not in another program
        // (no restart's guard on): an activation raises the window over
        // the one the user works in.
        if (it != windows_.end() && !keys_.InRestartGuard() && keys_.MayTakeKeys()) {
            DTrace("activation of %p asked of the window manager that started", (void*)it->first);
            top_ = it->first;
            keys_.AskActivation(it->second.window);
        }
        return;
    }
    RestackAll();
    if (it != windows_.end())
        keys_.MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
}

// Shows a window through SDL once the server has it mapped (SDL's own
// wait for the map has no end: a window manager restarted as it is asked
// to map the window takes the request with it, and the program hung
// there, the window never shown). A map that does not come within the
// bound is asked again until the window is mapped (FollowLostMaps); SDL
// follows the map when it comes.
void TSdlWindowManager::ShowOnceMapped(HWND hwnd, TSdlWindow& w, void (*show)(SDL_Window*))
{
    SDL_Window* window = w.window;
    if (sdlx11::ShowOnceMapped(
            window, [&] { show(window); }, kMapBound))
        return;
    DTrace("the map of %p was not answered: asked again in a second", (void*)hwnd);
    w.wm.mapLostAt = SDL_GetTicks64();
}

// A shown window whose map went unanswered is asked again once a
// second (a new window manager, or the server with none, maps it).
void TSdlWindowManager::FollowLostMaps()
{
    const Uint64 now = SDL_GetTicks64();
    for (auto& [h, w] : windows_) {
        if (w.wm.mapLostAt == 0)
            continue;
        if (w.window == nullptr || !w.visible || w.minimized || sdlx11::IsShown(w.window)) {
            w.wm.mapLostAt = 0;
        } else if (now - w.wm.mapLostAt >= 1000) {
            DTrace("the map of %p asked again", (void*)h);
            sdlx11::MapAgain(w.window);
            w.wm.mapLostAt = now;
        }
    }
}

// A window minimised at once under a window manager that has not
// iconified it within the bound, and still shown (not gone into the
// tray): it would be on the screen, painted no more and deaf to input,
// so it is restored, as with nothing to minimise into.
void TSdlWindowManager::FollowIgnoredIconify()
{
    const Uint64 now = SDL_GetTicks64();
    for (auto& [h, w] : windows_) {
        if (w.wm.iconifyAskedAt == 0)
            continue;
        if (w.window == nullptr || !w.visible || !w.minimized || sdlx11::IsIconic(w.window) ||
            !sdlx11::IsShown(w.window)) {
            w.wm.iconifyAskedAt = 0;
        } else if (now - w.wm.iconifyAskedAt >= kIconifyBound) {
            DTrace("the iconify of %p was not answered: restored", (void*)h);
            w.wm.iconifyAskedAt = 0;
            PostMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
    }
}

// The tray went away or let go of the icons: without a window manager,
// a window minimised while it held them is unmapped with nothing to
// bring it back (the tray had not taken it in yet, or it is not the tray
// icon's), and is restored.
void TSdlWindowManager::GiveBackIconic()
{
    if (WindowManager())
        return;
    for (auto& [h, w] : windows_)
        if (w.minimized && w.visible && !w.popup)
            PostMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// The window manager (or a pager, or anyone without one) iconified,
// restored or mapped a window: the window system's own state follows,
// through the same command the title bar's buttons send.
void TSdlWindowManager::OutsideState(HWND h, bool minimized)
{
    auto it = windows_.find(h);
    if (it == windows_.end() || it->second.minimized == minimized)
        return;
    const bool iconic = IsIconic(h) != FALSE;
    if (iconic == minimized)
        return;
    // A window manager's restore comes as several events (restored,
    // shown, restored again) before the command is carried out: one
    // command, or the second would restore the window the first brought
    // back maximised.
    TSdlWindow& w = it->second;
    if (w.wm.followingMinimized == minimized && SDL_GetTicks64() - w.wm.followingAt < 1000)
        return;
    // A window the program has hidden (a main window in the tray) that
    // is mapped from outside (wmctrl -a, a task bar that still lists it)
    // comes back; a map SDL reports late, from before the program hid
    // the window (a window manager iconifying it first), brings nothing
    // back.
    if (!minimized && !w.visible && !sdlx11::IsShown(w.window)) {
        DTrace("a map of %p from before it was hidden", (void*)h);
        return;
    }
    // An iconify asked before the window was hidden (AskMinimized) and
    // carried out after: the hidden window is not shown iconic.
    if (minimized && !w.visible) {
        DTrace("an iconify of %p after it was hidden", (void*)h);
        return;
    }
    w.wm.followingMinimized = minimized;
    w.wm.followingAt = SDL_GetTicks64();
    DTrace("%s from outside: %p%s", minimized ? "minimised" : "restored", (void*)h, w.visible ? "" : ", hidden");
    PostMessageA(h, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
}

// The maximised state on the server changed, or the window was placed
// anew: a window manager (or, without one, anyone through _NET_WM_STATE)
// that maximised or restored the window is followed by the window
// system, and the window manager's place for a maximised window is
// where it stays. A change the program asked for and that is on its way
// is waited for (for a second at most: a window manager may refuse it,
// and a tiling one leaves the state as it is). True when the window's
// place is taken care of.
bool TSdlWindowManager::FollowMaximized(HWND h)
{
    auto it = windows_.find(h);
    if (it == windows_.end())
        return false;
    TSdlWindow& w = it->second;
    if (w.window == nullptr || w.popup || w.minimized || !w.visible)
        return false;
    const bool now = sdlx11::IsMaximized(w.window);
    const bool changed = now != w.wm.outsideMaximized;
    DTrace("Follow %p now=%d outside=%d asked=%d askedAge=%llu maximized=%d", (void*)h, now, w.wm.outsideMaximized,
           w.wm.askedMaximized ? int(*w.wm.askedMaximized) : -1,
           static_cast<unsigned long long>(SDL_GetTicks64() - w.wm.askedAt), w.wm.maximized);
    w.wm.outsideMaximized = now;
    if (w.wm.askedMaximized) {
        // A restore on its way puts the window back itself: the place it
        // has until then is the maximised one's. A maximise on its way
        // leaves the window where the window manager has it, which the
        // window takes meanwhile (a tiling one keeps the window's tile,
        // and the tiles may change before it answers, if ever).
        if (*w.wm.askedMaximized != now && SDL_GetTicks64() - w.wm.askedAt < 1000)
            return !*w.wm.askedMaximized;
        w.wm.askedMaximized.reset();
    }
    const bool managed = WindowManager();
    if (!(changed && now != w.wm.maximized) && !(now && w.wm.maximized && managed))
        return false;
    RECT placed = w.screen;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (sdlx11::ScreenRect(w.window, x, y, width, height))
        placed = RECT{x, y, x + width, y + height};
    DisplayMaximized(h, now, managed ? &placed : nullptr);
    return true;
}

TSdlWindow& TSdlWindowManager::Ensure(HWND hwnd, const RECT& screen)
{
    TSdlWindow& w = windows_[hwnd];
    if (w.window == nullptr) {
        w.screen = screen;
        Create(hwnd, w);
    }
    return w;
}

void TSdlWindowManager::Create(HWND hwnd, TSdlWindow& w)
{
    w.popup = windows_.IsPopup(hwnd);
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    w.wm.sizeable = (style & WS_THICKFRAME) != 0 && !w.popup;
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (w.popup)
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    // A window the user may size says so to the window manager, whose
    // size hints would otherwise pin it to the size it was made with.
    if (w.wm.sizeable)
        flags |= SDL_WINDOW_RESIZABLE;
    // A window of fixed size (a dialog) is a utility window to the
    // window manager: SDL gives it the same least and largest size,
    // which takes away resizing and maximising, but a window manager may
    // still offer full screen to a normal window or a dialog (openbox
    // does, and put a dialog asked for it at the screen's corner); to a
    // utility window it offers neither.
    else if (!w.popup)
        flags |= SDL_WINDOW_UTILITY;
    const int width = std::max(1, win::Width(w.screen));
    const int height = std::max(1, win::Height(w.screen));
    w.window = SDL_CreateWindow(w.title.c_str(), w.screen.left, w.screen.top, width, height, flags);
    if (w.window == nullptr)
        return;
    windows_.ById()[SDL_GetWindowID(w.window)] = hwnd;
    if (!sdlFocusesShown_.has_value())
        sdlFocusesShown_ = sdlx11::WindowManagerWindow(w.window) == 0;
    if (!w.popup) {
        ApplySizeLimits(w);
        // What the window manager may do to the window follows its
        // border and caption buttons: a dialog is moved and closed only.
        sdlx11::TWindowFunctions functions;
        functions.resize = w.wm.sizeable;
        functions.minimize = (style & WS_MINIMIZEBOX) != 0;
        functions.maximize = (style & WS_MAXIMIZEBOX) != 0 && w.wm.sizeable;
        functions.close = (style & WS_SYSMENU) != 0;
        sdlx11::SetFunctions(w.window, functions);
        if (w.wm.maximized) {
            sdlx11::SetMaximized(w.window, true, false);
            w.wm.outsideMaximized = true;
        }
    }
    if (w.surface.opacity != 255)
        SDL_SetWindowOpacity(w.window, static_cast<float>(w.surface.opacity) / 255.0f);
    if (w.surface.shape != nullptr)
        TSdlSurfaces::ApplyShape(w);
}

// A sizeable window's least and largest sizes go to the window manager
// (a fixed one SDL keeps at the size it has).
void TSdlWindowManager::ApplySizeLimits(const TSdlWindow& w)
{
    if (w.window == nullptr || !w.wm.sizeable || w.wm.least.cx <= 0 || w.wm.least.cy <= 0)
        return;
    sdlx11::SetSizeHints(w.window, w.wm.least.cx, w.wm.least.cy, w.wm.largest.cx, w.wm.largest.cy);
}

void TSdlWindowManager::Moved(HWND h)
{
    auto it = windows_.find(h);
    if (it == windows_.end() || it->second.window == nullptr)
        return;
    TSdlWindow& w = it->second;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The server's place and size, not SDL's: SDL measures a configure
    // event made before a window manager reparented the window from the
    // new parent, which put a window shown at (x, y) at (2x, 2y) now and
    // then, and its size is that of the last event it read, which may be
    // one the program has asked to change since.
    if (!sdlx11::ScreenRect(w.window, x, y, width, height)) {
        SDL_GetWindowPosition(w.window, &x, &y);
        SDL_GetWindowSize(w.window, &width, &height);
    }
    // A place of ours on its way is no move from outside: following it
    // would undo the requests made after it.
    const bool ours = PassRequests(w, POINT{x, y}) || SamePoint(POINT{x, y}, POINT{w.screen.left, w.screen.top});
    if (ours && width == win::Width(w.screen) && height == win::Height(w.screen)) {
        KeepSdlSize(w, width, height);
        return;
    }
    if (!ours && AskedBackInside(h, w, RECT{x, y, x + width, y + height}))
        return;
    DTrace("Moved %p %d,%d %dx%d ours=%d", (void*)h, x, y, width, height, ours);
    w.wm.requested.clear();
    w.wm.sizeOnItsWay.reset();
    w.screen = RECT{x, y, x + width, y + height};
    KeepSdlSize(w, width, height);
    // The window system takes the server's place: asking for it again
    // would undo what is still on its way.
    const TRestoreOnExit followed(following_);
    following_ = h;
    // Without a window manager a window placed from outside and then
    // maximised (both read here at once when the program was busy) is
    // still where it was placed: the program takes that place first, so
    // that a restore brings the window back there.
    if (!ours && !w.wm.maximized && !WindowManager())
        DisplayMovedWindow(h, w.screen);
    if (FollowMaximized(h))
        return;
    DisplayMovedWindow(h, w.screen);
}

// A window manager taking a window the program placed inside the work
// area into its frame may put it elsewhere: i3 moves a floating window
// down and right by the title bar and border it does not give it. Where
// that runs over the work area's edge (over a bar, off the screen), the
// program's place is asked again, once: the window manager's first
// place for a window shown a moment ago, of the size asked for, near
// the place asked for and inside no monitor's work area. A window
// manager that places windows within the work area, or the desktop's
// move to another monitor, is followed as ever. True when the place is
// asked again.
bool TSdlWindowManager::AskedBackInside(HWND h, TSdlWindow& w, const RECT& at)
{
    const std::uint64_t shownAt = std::exchange(w.wm.shownAt, 0);
    if (shownAt == 0 || SDL_GetTicks64() - shownAt > kPlacedOnShowWithin || !WindowManager() || w.wm.maximized ||
        w.minimized)
        return false;
    // Moved by no more than a frame's title bar and border would move it.
    const RECT asked = w.screen;
    if (win::Width(at) != win::Width(asked) || win::Height(at) != win::Height(asked) ||
        std::abs(at.left - asked.left) > kFrameShift || std::abs(at.top - asked.top) > kFrameShift)
        return false;
    // The work areas as the window system read them for this placement:
    // the place asked for inside the one of the monitor that holds most
    // of it, the window manager's place inside none (a place on another
    // monitor is the desktop's move, not the frame's).
    const auto inside = [](const RECT& r, const RECT& work) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };
    const TMonitor* on = nullptr;
    long most = 0;
    for (const TMonitor& m : win::State().monitors) {
        const RECT part = win::Intersection(asked, m.bounds);
        const long area = static_cast<long>(win::Width(part)) * win::Height(part);
        if (area > most) {
            most = area;
            on = &m;
        }
        if (inside(at, m.work))
            return false;
    }
    if (on == nullptr || !inside(asked, on->work))
        return false;
    DTrace("placed over the work area's edge %p at %ld,%ld: asked again at %ld,%ld", (void*)h, (long)at.left,
           (long)at.top, (long)asked.left, (long)asked.top);
    w.wm.requested.clear();
    w.wm.sizeOnItsWay.reset();
    w.screen = at;
    MoveTopLevel(h, asked);
    return true;
}

// SDL keeps a size of its own for the window, which its surface takes:
// it keeps one it asked for that a window manager refused, and learns a
// new one only from a configure event of another size than the last it
// read (a size asked for and carried out after it gave up waiting, or
// after a maximise, a restore and a maximise again, is the same). Once
// no size of ours is on its way, SDL is made to report the server's
// size, or the window shows the buffer cut to the old size and the rest
// black (or cut off). SDL asks the server for nothing then: a request
// would come after whatever a window manager still has on its way, and
// undo it.
void TSdlWindowManager::KeepSdlSize(TSdlWindow& w, int width, int height)
{
    int sdlWidth = 0;
    int sdlHeight = 0;
    SDL_GetWindowSize(w.window, &sdlWidth, &sdlHeight);
    if (sdlWidth == width && sdlHeight == height) {
        w.wm.sizeReported.reset();
        return;
    }
    if (w.wm.sizeOnItsWay || width <= 0 || height <= 0)
        return;
    // Once for a size until SDL has it: should it not take it, the
    // events are not put back on every pump.
    if (w.wm.sizeReported && w.wm.sizeReported->cx == width && w.wm.sizeReported->cy == height)
        return;
    w.wm.sizeReported = SIZE{width, height};
    DTrace("SDL's size %dx%d made the server's %dx%d", sdlWidth, sdlHeight, width, height);
    sdlx11::ReportServerSize(w.window);
    w.presentAll = true;
}

bool TSdlWindowManager::SamePoint(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// The server shows the window at `place`: the requests of ours made
// before the one asking for it are carried out, and no answer to them
// can show the window elsewhere any more (the server carries them out
// in order, and its place is read from it, not from the events); once
// the window is at the last place asked for, nothing of ours is on its
// way. A place asked for long ago, and passed since, is a move from
// outside when the window is put there again (a dialog moved aside,
// hidden, centred and shown again, and moved to the same place: the
// window system kept it where it had shown it, and its clicks went to
// the window below). True when the place is one of ours on its way.
bool TSdlWindowManager::PassRequests(TSdlWindow& w, const POINT& place)
{
    auto it =
        std::find_if(w.wm.requested.begin(), w.wm.requested.end(), [&](const POINT& p) { return SamePoint(p, place); });
    if (it == w.wm.requested.end())
        return false;
    if (std::next(it) == w.wm.requested.end())
        w.wm.requested.clear();
    else
        w.wm.requested.erase(w.wm.requested.begin(), it);
    return true;
}

// SDL reports a move only to a place other than the one it keeps for the
// window, which it also takes from what it sees while it waits for a
// request of ours to be carried out (a place the window manager chose
// instead of the one asked for, or an outside move made meanwhile): a
// place the window system never learned; and a size only when it is
// unlike the last it read, which a maximise, a restore and a maximise
// read together are not. Once the events are taken, the place and size
// of each window with requests of ours on their way, or that the server
// said it configured, are read from the server: the place passes the
// requests carried out, and a place or a size that is none of ours is
// followed (not a size while one asked for is still on its way: it may
// come after the place). A window manager that answers after the last
// request with the window elsewhere than asked has refused it: nothing
// of ours is on its way any more, and the window is where it says.
void TSdlWindowManager::FollowConfigured()
{
    std::vector<HWND> check;
    for (auto& [h, w] : windows_)
        if (w.window != nullptr && (w.wm.configured || !w.wm.requested.empty()))
            check.push_back(h);
    for (HWND h : check) {
        auto it = windows_.find(h);
        if (it == windows_.end())
            continue;
        TSdlWindow& w = it->second;
        const bool configured = w.wm.configured;
        const bool answered = w.wm.answered;
        w.wm.configured = false;
        w.wm.answered = false;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        if (w.minimized || !w.visible || !sdlx11::ScreenRect(w.window, x, y, width, height))
            continue;
        const POINT at{x, y};
        if (answered && !w.wm.requested.empty() && !SamePoint(at, w.wm.requested.back())) {
            DTrace("refused %p: at %d,%d, not %ld,%ld", (void*)h, x, y, (long)w.wm.requested.back().x,
                   (long)w.wm.requested.back().y);
            w.wm.requested.clear();
        }
        if (w.wm.sizeOnItsWay && (answered || (w.wm.sizeOnItsWay->cx == width && w.wm.sizeOnItsWay->cy == height)))
            w.wm.sizeOnItsWay.reset();
        if (configured)
            KeepSdlSize(w, width, height);
        if ((w.wm.fillAsked || w.wm.leaveAsked) && FollowFilled(h, w, RECT{x, y, x + width, y + height}, answered))
            continue;
        const bool placeOurs = PassRequests(w, at) || SamePoint(at, POINT{w.screen.left, w.screen.top});
        const bool sizeOurs =
            w.wm.sizeOnItsWay.has_value() || (width == win::Width(w.screen) && height == win::Height(w.screen));
        if ((placeOurs && sizeOurs) || !configured)
            continue;
        DTrace("configured %p at %d,%d %dx%d unreported", (void*)h, x, y, width, height);
        Moved(h);
    }
}

// A window manager without a maximised state is asked for the window's
// maximised place, or for its normal one off the maximised place it has
// now, and followed once it answers (FollowFilled).
void TSdlWindowManager::AskPlace(HWND hwnd, TSdlWindow& w, const RECT& place, bool maximize)
{
    DTrace("Ask%s %p as a place: %ld,%ld %ldx%ld", maximize ? "Maximized" : "Restored", (void*)hwnd, (long)place.left,
           (long)place.top, (long)win::Width(place), (long)win::Height(place));
    const RECT from = w.screen;
    MoveTopLevel(hwnd, place);
    w.wm.fillAsked = maximize ? std::optional<RECT>(place) : std::nullopt;
    w.wm.leaveAsked = maximize ? std::nullopt : std::optional<RECT>(from);
    w.wm.fillAskedAt = SDL_GetTicks64();
}

// A window manager with a maximised state is asked for it, or for its
// end, and followed once it says so (FollowMaximized).
void TSdlWindowManager::AskState(HWND hwnd, TSdlWindow& w, bool maximized)
{
    w.wm.askedMaximized = maximized;
    w.wm.askedAt = SDL_GetTicks64();
    DTrace("Ask%s %p", maximized ? "Maximized" : "Restored", (void*)hwnd);
    sdlx11::SetMaximized(w.window, maximized, true);
}

// The window manager without a maximised state that the program's
// maximise asked for the maximised place (AskMaximized) has the window
// at `at`: given the size asked for, the window is maximised where it is
// (a window manager may keep its top on the screen), as by a window
// manager that maximises; an answer with another size (a tile kept), or
// none while the ask lasts, leaves the window as it is. Asked for the
// normal place by the program's restore (AskRestored), the window is
// restored where it is once it has left the maximised place; an answer
// there, or none, leaves it maximised. True when the window is
// maximised or restored.
bool TSdlWindowManager::FollowFilled(HWND h, TSdlWindow& w, const RECT& at, bool answered)
{
    const bool over = SDL_GetTicks64() - w.wm.fillAskedAt > kMaximizeAskLasts;
    const bool restore = w.wm.leaveAsked.has_value();
    const bool given =
        restore ? !EqualRect(&at, &*w.wm.leaveAsked)
                : win::Width(at) == win::Width(*w.wm.fillAsked) && win::Height(at) == win::Height(*w.wm.fillAsked);
    if (over || !given) {
        if (over || answered) {
            DTrace("%s place refused %p: at %ld,%ld %ldx%ld", restore ? "normal" : "maximised", (void*)h, (long)at.left,
                   (long)at.top, (long)win::Width(at), (long)win::Height(at));
            w.wm.fillAsked.reset();
            w.wm.leaveAsked.reset();
        }
        return false;
    }
    // Where the window manager put the window is the end of what was
    // asked: nothing of ours is on its way.
    w.wm.fillAsked.reset();
    w.wm.leaveAsked.reset();
    w.wm.requested.clear();
    w.screen = at;
    DTrace("%s place given %p at %ld,%ld", restore ? "normal" : "maximised", (void*)h, (long)at.left, (long)at.top);
    // The window system takes the place the server has: nothing is asked.
    const TRestoreOnExit followed(following_);
    following_ = h;
    DisplayMaximized(h, !restore, &at);
    return true;
}
