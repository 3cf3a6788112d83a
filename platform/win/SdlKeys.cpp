// The SDL display's keys (see SdlKeys.h).
#include "platform/win/SdlKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#include "platform/win/DesktopInput.h"
#include "platform/win/KeysFollowTheHand.h"
#include "platform/win/SdlTrace.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11Events.h"
#include "platform/win/X11Keys.h"
#include "platform/win/X11Stacking.h"
#include "platform/win/X11WindowState.h"

namespace {

// How long a window activated for the user's last press, which went to the
// program, may take to be shown by the window manager (back from the tray)
// and still take the keys itself.
constexpr Uint64 kKeysForUserWait = 5000;

}  // namespace

std::uint64_t TSdlKeys::RestartGuardPumpAt() const
{
    return restartHand_ ? restartAt_ + sdlx11::kRestartGuardTime + 1 : 0;
}

void TSdlKeys::UserPress(const sdlx11::TPress& press)
{
    userPress_ = press;
    // Input to the program while the keys are elsewhere: the
    // user came back to it (its tray icon).
    if (keysTo_ == nullptr)
        cameBack_ = true;
}

void TSdlKeys::ReadServerEvent(const SDL_SysWMmsg* message, HWND h, TSdlWindow& w)
{
    if (const int keys = sdlx11::KeysChangeOf(message, w.window); keys > 0) {
        keysTo_ = w.window;
        hadKeys_ = true;
        cameBack_ = false;
        if (!w.popup)
            keysLastIn_ = h;
        // The keys given to an unasked window for the user
        // (a click on it) make it take the focus again; SDL's
        // own focus of a window it shows does not.
        if (w.keys.unasked && (!desktop_.On() || HandNow() == sdlx11::THand::Ours)) {
            w.keys.unasked = false;
            sdlx11::SetUnasked(w.window, false);
        }
    } else if (keys < 0 && keysTo_ == w.window)
        keysTo_ = nullptr;
    if (const unsigned long offered = sdlx11::FocusOfferTime(message, w.window); offered != 0)
        w.keys.offeredAt = offered;
}

void TSdlKeys::Forget(HWND hwnd, SDL_Window* window)
{
    if (window != nullptr && keysTo_ == window)
        keysTo_ = nullptr;
    if (keysLastIn_ == hwnd)
        keysLastIn_ = nullptr;
}

// Without a window manager only the program gives a window the keys the
// user clicked: a click on a window of ours while the keys are in another
// program brings them to the active window, at the click's time (the
// window system activates the clicked window after, where it was not
// the active one, and that hands them on). The window system may have
// the clicked window active already, as an activation that got no keys
// leaves it for a moment.
void TSdlKeys::KeysOnClick()
{
    if (keysTo_ != nullptr || wm_->WindowManager())
        return;
    auto it = windows_.find(GetActiveWindow());
    if (it != windows_.end() && it->second.window != nullptr && !it->second.popup && it->second.visible &&
        !it->second.minimized && MoveKeys(it->second.window, sdlx11::TKeysMove::Program))
        DTrace("keys brought back by a click to %p", (void*)it->first);
}

// An activation that got no keys leaves the program in the background:
// the window system deactivates it once that lasts, as for a focus lost
// (FollowFocus), so the user's click on the window activates it again.
void TSdlKeys::StaysInBackground()
{
    if (focusLostAt_ == 0 && SDL_GetKeyboardFocus() == nullptr)
        focusLostAt_ = std::max<Uint64>(1, SDL_GetTicks64());
}

// A window of ours goes while the keys are in one of ours: the active
// window takes them now, right before the window is unmapped. A window
// manager may meanwhile have carried out a request of earlier (the
// going window's own activation, asked as it was shown) and given the
// keys back to the going window; the server would then hand them to its
// frame or to PointerRoot, and the window manager's fallback takes a
// moment in which the keys typed go to nobody. A window that closes may
// have given up the activation first (a modal one is hidden before its
// owner is enabled and activated): the keys it has then go to its owner
// or the topmost other window of ours, where the window system hands
// them on to the window it activates.
void TSdlKeys::KeysToActive(HWND going)
{
    auto self = windows_.find(going);
    if (keysTo_ == nullptr || self == windows_.end())
        return;
    const auto takes = [&](HWND h) {
        const auto w = windows_.find(h);
        return h != going && w != windows_.end() && w->second.window != nullptr && !w->second.popup &&
               w->second.visible && !w->second.minimized;
    };
    HWND to = GetActiveWindow();
    if (to == nullptr || to == going) {
        if (keysTo_ != self->second.window)
            return;
        to = GetWindow(going, GW_OWNER);
        if (!takes(to)) {
            const std::vector<HWND> shown = win::VisibleTopLevels();
            const auto first = std::find_if(shown.begin(), shown.end(), takes);
            to = first != shown.end() ? *first : nullptr;
        }
    }
    if (!takes(to))
        return;
    if (MoveKeys(windows_.find(to)->second.window, sdlx11::TKeysMove::Program))
        DTrace("keys handed to %p as %p goes", (void*)to, (void*)going);
    else
        DTrace("keys left to another program as %p goes", (void*)going);
}

// The restart's guard: the user works in another program as a window
// manager starts, stops or is replaced. One that starts again (or
// another) may give the keys to a window of ours, or offer them, which
// the user did not ask for; they go back where the user's last press to
// a window went (GiveKeysBackInRestartGuard), and offers are declined,
// while the user's hand stays there (EndRestartGuardIfOver). Meanwhile
// the program's windows take no keys from the window manager, only its
// offers (OffersOnly): one that comes back and gives them the keys would
// have the letters the user types in the other program reach the
// program instead, lost there. A guard on lasts on, kRestartGuardTime
// from the last change; with the user's hand not elsewhere, or where the
// user chose since the window manager went (the record refuses), none
// is on, the record's own (started as it read the window manager go)
// ended too.
void TSdlKeys::StartRestartGuard()
{
    sdlx11::TDesktopInput::THandNow now;
    if (HandNow(&now) != sdlx11::THand::Elsewhere || now.window == 0) {
        EndRestartGuard("the user's hand is not elsewhere");
        return;
    }
    const bool on = restartHand_ && now.window == restartTo_.window;
    const sdlx11::TKeyboard to{now.window, sdlx11::kRevertToPointer};
    if (!desktop_.GuardRestart(to)) {
        EndRestartGuard("the user chose since the window manager went");
        return;
    }
    restartAt_ = SDL_GetTicks64();
    if (on)
        return;
    restartHand_ = now.last;
    restartToManager_ = now.toManagerCount;
    restartTo_ = to;
    OffersOnly(true);
}

void TSdlKeys::EndRestartGuard(const char* why)
{
    if (restartHand_)
        DTrace("restart's guard ends: %s", why);
    restartHand_.reset();
    OffersOnly(false);
    desktop_.EndRestartGuard();
}

// The program's windows (but those shown unasked, which are so anyway)
// take the keys from a window manager only by its offer, which the rule
// decides (a window whose hints say it takes no input), or again as
// before.
void TSdlKeys::OffersOnly(bool on)
{
    if (offersOnly_ == on)
        return;
    offersOnly_ = on;
    for (const auto& [h, w] : windows_)
        if (w.window != nullptr && !w.popup && !w.keys.unasked)
            sdlx11::SetUnasked(w.window, on);
}

// The window manager offers the keyboard to a window (WM_TAKE_FOCUS),
// which the client takes itself (a window manager that is starting may
// only offer it), at the offer's time, so the server refuses an offer
// read after the keys moved on: a window that takes input takes it, one
// that takes none (the owner of a modal one) hands it on to the window
// that does, as the protocol lets a client choose. A window shown while
// the user worked in another program declines an offer that answers no
// press of the user's (fluxbox offers every new window the keys), until
// the user's own press brings it the keys.
void TSdlKeys::HandOnFocus(HWND h)
{
    auto self = windows_.find(h);
    if (self == windows_.end() || self->second.window == nullptr || self->second.popup)
        return;
    const unsigned long time = self->second.keys.offeredAt;
    // The window that takes the offer: the window itself where it takes
    // input, else the active one or the topmost that does.
    HWND to = h;
    if (!IsWindowEnabled(h)) {
        to = GetActiveWindow();
        if (to == nullptr || !IsWindowEnabled(to))
            for (HWND v : win::VisibleTopLevels())
                if (IsWindowEnabled(v) != FALSE) {
                    to = v;
                    break;
                }
    }
    auto it = windows_.find(to);
    if (it == windows_.end() || it->second.window == nullptr || it->second.popup)
        return;
    const bool unasked = self->second.keys.unasked;
    const auto facts = [this, time, unasked] {
        sdlx11::TKeysCase c = KeysCase(sdlx11::TKeysMove::Offer, time);
        c.unasked = unasked;
        return c;
    };
    sdlx11::TKeysCase offer = facts();
    offer.on = sdlx11::KeysOn(it->second.window);
    if (!sdlx11::KeysFollowTheHand(offer)) {
        DTrace("focus offered to %p declined: the user works in another program", (void*)h);
        return;
    }
    DTrace("focus offered to %p at %lu taken%s", (void*)h, time, self->second.keys.unasked ? " (shown unasked)" : "");
    if (self->second.keys.unasked) {
        self->second.keys.unasked = false;
        sdlx11::SetUnasked(self->second.window, false);
    }
    // The window manager gives the keys for the user: what the user
    // types there is theirs.
    desktop_.UserGotKeys(casePresses_);
    if (it->second.minimized || SDL_GetKeyboardFocus() == it->second.window)
        return;
    if (to != h)
        DTrace("focus offered to %p handed on to %p", (void*)h, (void*)to);
    MoveKeys(it->second.window, facts);
}

// Whether the server's last focus event put the keys in the window the
// window system has active (so SDL's report of it, a moment later,
// activates nothing).
bool TSdlKeys::KeysInActiveWindow() const
{
    const auto it = windows_.find(GetActiveWindow());
    return it != windows_.end() && it->second.window != nullptr && !it->second.popup && keysTo_ == it->second.window;
}

// Without a window manager, showing a window gives it the server's
// keyboard focus: a window that must not have it gives it back (unless
// another program has taken the keys meanwhile).
void TSdlKeys::ReturnFocus()
{
    if (wm_->WindowManager())
        return;
    const HWND active = GetActiveWindow();
    auto it = windows_.find(active);
    if (it != windows_.end() && it->second.window != nullptr && !it->second.minimized && !it->second.popup)
        MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
}

// Whether the program may ask for the keyboard for a window it shows or
// activates, as the rule of the keys says (KeysFollowTheHand): while
// the keys are in its windows, for its first window (which the user
// started it for), and where the user's hand is on the program (the
// Return that ends a login, a click on its tray icon: a window manager
// may have given the keys to another program since); from nobody too,
// unless the user's last press to a window went to another program (a
// window manager restarting leaves the keys with nobody for a moment).
bool TSdlKeys::MayTakeKeys()
{
    SDL_Window* any = windows_.AnyWindow();
    if (any == nullptr)
        return true;
    sdlx11::TKeysCase c = KeysCase(sdlx11::TKeysMove::Program);
    c.programPress = 0;  // an ask of the window manager has no time to be refused at
    c.on = sdlx11::KeysOn(any);
    return sdlx11::KeysFollowTheHand(c).has_value();
}

// The user's hand as the rule of the keys sees it: the record of the
// desktop's input, after a round trip (where the last press to a window
// went; TDesktopInput::Hand). A button the program got itself (its
// pointer grab: a click beside a pop-up) is a press to it wherever the
// pointer was. Where the server keeps no record, input the program read
// while the keys were elsewhere stands for the user's press.
sdlx11::THand TSdlKeys::HandNow(sdlx11::TDesktopInput::THandNow* seen)
{
    if (!desktop_.On())
        return cameBack_ ? sdlx11::THand::Ours : sdlx11::THand::Unknown;
    const sdlx11::TDesktopInput::THandNow now = desktop_.Hand();
    if (seen != nullptr)
        *seen = now;
    if (now.hand != sdlx11::THand::Ours && now.last.time != 0 && !now.last.key) {
        const auto same = [&](const sdlx11::TPress& got) { return desktop_.SamePress(now.last, got); };
        if (same(userPress_))
            return sdlx11::THand::Ours;
        SDL_Event queued[64];
        const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
        for (int i = 0; i < n; ++i)
            if (const std::optional<sdlx11::TPress> press = sdlx11::UserPressOf(queued[i].syswm.msg);
                press && same(*press))
                return sdlx11::THand::Ours;
        if (sdlx11::PressQueued(windows_.AnyWindow(), same))
            return sdlx11::THand::Ours;
    }
    return now.hand;
}

// A move of the keys as the display sees the user now: the one place a
// case is built. `offerTime`, a window manager's offer's. The presses
// the record had taken by then are kept for the move (MoveKeys).
sdlx11::TKeysCase TSdlKeys::KeysCase(sdlx11::TKeysMove move, unsigned long offerTime)
{
    sdlx11::TDesktopInput::THandNow now;
    sdlx11::TKeysCase c;
    c.move = move;
    c.hand = HandNow(&now);
    c.handTime = now.last.time;
    c.offerTime = offerTime;
    c.programPress = userPress_.time;
    c.hadKeys = hadKeys_;
    c.restarted = restartHand_.has_value();
    // In a restart's guard only a press to the window manager since the
    // restart counts (not the click on its menu's Restart).
    c.toManager = now.toManager && (!restartHand_ || now.toManagerCount != restartToManager_);
    casePresses_ = now.presses;
    return c;
}

// Every move of the keys goes through here: the server's time is read,
// then the case is built (`facts`), then the rule decides with the
// server grabbed, and a press the record takes meanwhile (the user gone
// on since the case was built) leaves the keys where they are. Keys the
// program takes for the user (the rule let it) are the user's: what is
// typed there is a press to the program.
bool TSdlKeys::MoveKeys(SDL_Window* window, const std::function<sdlx11::TKeysCase()>& facts,
                        const sdlx11::TKeyboard* back)
{
    sdlx11::TKeysCase c;
    const bool moved = sdlx11::MoveKeys(
        window, [&] { return c = facts(); }, back, [&] { return !desktop_.PressSince(casePresses_); });
    if (moved && c.move != sdlx11::TKeysMove::GiveBack && c.move != sdlx11::TKeysMove::HandAway &&
        (c.hand != sdlx11::THand::Elsewhere || !c.hadKeys))
        desktop_.UserGotKeys(casePresses_);
    return moved;
}

bool TSdlKeys::MoveKeys(SDL_Window* window, sdlx11::TKeysMove move, const sdlx11::TKeyboard* back)
{
    return MoveKeys(
        window, [this, move] { return KeysCase(move); }, back);
}

// Asks the window manager to activate the window: for the user's last
// press where the hand is on the program (SDL's request carries the
// time of the last input to that window, which a window that was hidden
// never had: a window manager that prevents focus stealing kept the keys
// in the program the user had left before).
void TSdlKeys::AskActivation(SDL_Window* window)
{
    if (FocusedAlready(window))
        return;
    sdlx11::TDesktopInput::THandNow now;
    if (desktop_.On() && HandNow(&now) == sdlx11::THand::Ours)
        sdlx11::Activate(window, now.last.time);
    else
        SDL_RaiseWindow(window);
}

// Whether the window manager has given the window the keys already (a
// dialog it focuses as it maps it): an activation asked then asks for
// nothing the window lacks, and a window manager may take it for the
// user's switch to that window, away from one it gave a state of its
// own. i3 ends the full screen of the window the dialog belongs to
// (the owner of a modal one, which it keeps above the full-screen window
// and focuses as it maps it).
bool TSdlKeys::FocusedAlready(SDL_Window* window)
{
    if (!wm_->WindowManager() || sdlx11::KeysOn(window) != sdlx11::TKeysOn::ThisWindow)
        return false;
    DTrace("activation not asked: %p has the keys already", (void*)windows_.WindowOf(SDL_GetWindowID(window)));
    return true;
}

// A window activated while the user's hand is on the program takes the
// keys wherever they are; one the window manager has not shown yet
// (coming back from the tray) takes them once it is, unless the user
// pressed anything since (FollowKeysForUser). True when the keys are
// the window's to take.
bool TSdlKeys::KeysForUserNow(HWND hwnd)
{
    keysFor_ = nullptr;
    sdlx11::TDesktopInput::THandNow now;
    if (!desktop_.On() || HandNow(&now) != sdlx11::THand::Ours)
        return false;
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.window == nullptr)
        return false;
    if (!MoveKeys(it->second.window, sdlx11::TKeysMove::Program)) {
        keysFor_ = hwnd;
        keysForPress_ = now.last;
        keysForSince_ = SDL_GetTicks64();
        return true;
    }
    DTrace("keys taken by %p for the user's last press", (void*)hwnd);
    return true;
}

void TSdlKeys::FollowKeysForUser()
{
    if (keysFor_ == nullptr)
        return;
    auto it = windows_.find(keysFor_);
    if (it == windows_.end() || it->second.window == nullptr || GetActiveWindow() != keysFor_ ||
        SDL_GetTicks64() - keysForSince_ > kKeysForUserWait) {
        keysFor_ = nullptr;
        return;
    }
    if (keysTo_ == it->second.window) {
        keysFor_ = nullptr;
        return;
    }
    if (desktop_.Hand().last != keysForPress_) {
        keysFor_ = nullptr;  // the user has gone on since
        return;
    }
    if (MoveKeys(it->second.window, sdlx11::TKeysMove::Program)) {
        DTrace("keys taken by %p, shown, for the user's last press", (void*)keysFor_);
        keysFor_ = nullptr;
    }
}

// A window manager that started (again) while the user worked in another
// program may give a window of ours the keys (fluxbox focuses one as it
// restarts, one that started before our windows took offers only), or
// leave them with nobody (fluxbox as it goes, or as it offers them to a
// window of ours, declined): they go back to the window of the user's
// last press, as long as the restart's guard lasts.
void TSdlKeys::GiveKeysBackInRestartGuard()
{
    EndRestartGuardIfOver();
    if (!restartHand_)
        return;
    SDL_Window* from = keysTo_ != nullptr ? keysTo_ : windows_.AnyWindow();
    if (from != nullptr && MoveKeys(from, sdlx11::TKeysMove::GiveBack, &restartTo_))
        DTrace("keys given by a window manager that started back to 0x%lx", restartTo_.window);
}

bool TSdlKeys::HandOnProgram()
{
    const sdlx11::THand hand = HandNow();
    return hand == sdlx11::THand::Ours || hand == sdlx11::THand::Unknown;
}

// Ends the restart's guard (StartRestartGuard) as the record says it is
// over (TDesktopInput::RestartGuardOver): the user's hand left the other
// program's window, the user pressed a button or went to the window
// manager, or the window manager has settled. The record's thread ends
// its side by the same rule.
void TSdlKeys::EndRestartGuardIfOver()
{
    if (!restartHand_)
        return;
    if (const char* why = desktop_.RestartGuardOver(restartTo_.window))
        EndRestartGuard(why);
}

// The keyboard went to nobody (PointerRoot or None): the window of ours
// that had it last takes it back while it is shown. fluxbox leaves the
// keys on PointerRoot as its window menu closes after it sized the
// window (Alt+right-drag), and SDL takes no keys the pointer brings.
// The event may be old: the keys taken by a window of ours since stay
// where they are; and a user whose last press to a window went to
// another program keeps them there (a window manager restarting gives
// them to nobody for a moment): the rule says.
void TSdlKeys::KeysFromNobody()
{
    auto it = windows_.find(keysLastIn_);
    if (it == windows_.end() || it->second.window == nullptr || !it->second.visible || it->second.minimized)
        return;
    if (MoveKeys(it->second.window, sdlx11::TKeysMove::FromNobody))
        DTrace("keys gone to nobody taken back by %p", (void*)keysLastIn_);
}

// A pop-up shown while none of the program's windows has the keyboard
// (the tray icon's menu, with the main window hidden in the tray or
// another program's window in front) takes it, so its keys (the arrows,
// Enter, Escape) reach it; otherwise the window it was opened from keeps
// the keyboard and the window system hands the keys on.
void TSdlKeys::KeysToLonePopup(HWND h)
{
    auto it = windows_.find(h);
    if (it != windows_.end() && it->second.popup && it->second.window != nullptr && SDL_GetKeyboardFocus() == nullptr)
        MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
}

// Where the keyboard focus went decides which window is active: one of
// ours is activated (or, when it cannot be, hands the focus back), a
// pop-up changes nothing, and none at all deactivates the program once
// it has lasted a moment.
void TSdlKeys::FollowFocus(bool changed)
{
    SDL_Window* focus = SDL_GetKeyboardFocus();
    const HWND h = focus != nullptr ? windows_.WindowOf(SDL_GetWindowID(focus)) : nullptr;
    if (h == nullptr) {
        if ((changed || ActiveWithoutKeys()) && focusLostAt_ == 0)
            focusLostAt_ = std::max<Uint64>(1, SDL_GetTicks64());
        if (focusLostAt_ != 0 && SDL_GetTicks64() - focusLostAt_ >= kFocusGrace) {
            focusLostAt_ = 0;
            DTrace("the program in the background: no window of ours has the keys");
            DisplayActivated(nullptr, false);
        }
        return;
    }
    const bool wasLost = focusLostAt_ != 0;
    focusLostAt_ = 0;
    if (!changed && !wasLost)
        return;
    auto it = windows_.find(h);
    if (it != windows_.end() && (it->second.popup || !windows_.TakesActivation(h))) {
        ReturnFocus();
        return;
    }
    DisplayActivated(h, true);
}

// Whether the window system has a shown window of ours active that has
// not the keys, with none of ours having them (a window the program
// brought back from the tray or activated while the user works in
// another program, or whose keys a restore read late left elsewhere):
// it goes inactive as for a focus lost, so its look (its title, its
// caret) follows the keys, until they come. Not while the keys are
// still to be taken for it once the window manager shows it, nor before
// the program has had them (its first window waits for the window
// manager's focus).
bool TSdlKeys::ActiveWithoutKeys()
{
    if (!hadKeys_ || keysFor_ != nullptr)
        return false;
    const auto it = windows_.find(GetActiveWindow());
    if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
        it->second.minimized || !sdlx11::IsShown(it->second.window))
        return false;
    // The server's word: the last focus event read may be old.
    const sdlx11::TKeysOn on = sdlx11::KeysOn(it->second.window);
    return on != sdlx11::TKeysOn::ThisWindow && on != sdlx11::TKeysOn::Ours;
}
