// The SDL2 display.
//
// Each visible top-level window is a borderless SDL window whose surface
// receives the window's buffer when it is presented. SDL's events become
// injected input (SendInput and keys with the text they typed) and window
// notices. A window with a region is cut to it with the X server's shape
// extension; elsewhere its painting is still clipped and its corners stay
// square.
//
// The window system stays the one authority, with or without a window
// manager:
// - Moving and sizing are the window system's own loops (a caption or edge
//   press is an ordinary click here, not a drag the window manager takes
//   over), and the pointer is read in screen coordinates from the server, so
//   a window moved under a queued event does not shift the event with it.
// - Pop-up windows (menus, drop-down lists: tool windows without a caption)
//   are SDL pop-up menus, which no window manager takes over or activates;
//   the keyboard focus they may take from the X server is handed back.
// - Activation follows the window system: the active window gets the
//   keyboard focus (through the window manager, or from the server when
//   there is none) as far as one rule allows, the keys going where the
//   user's hand went (KeysFollowTheHand.h: every move of the server's focus
//   goes through MoveKeys); a window active without the keys looks inactive
//   until they come; a focus the outside world gives to a disabled window
//   (the owner of a modal one) goes back. Losing the focus to nothing counts
//   only once it lasts, so a focus moving between two of our windows does
//   not deactivate the program on the way.
// - A window shown while others are disabled (a modal one) is transient for
//   the topmost of them, so a window manager keeps it above; without a
//   window manager the stacking is set on the server as the window system
//   keeps it. A window manager may start, stop or be replaced at any time:
//   the display follows at once, restacking and focusing the windows itself
//   when none is left.
// - Minimised windows keep their place: the window manager iconifies them,
//   and a window the outside world restores, maps or iconifies becomes a
//   WM_SYSCOMMAND to the window. The program's own minimise only asks the
//   window manager (AskMinimized): the window stays as it is until it is
//   iconified, for good under one that never iconifies (i3). Without a window manager a window is
//   unmapped only while a tray holds the icons (it may go into the tray);
//   with nothing to minimise into it is restored at once, and so is one
//   left minimised when the tray goes or lets go of them. A minimised window that is hidden (into the tray) is
//   withdrawn, off the task bar, which SDL does only for mapped windows.
// - A window manager learns what it may do to a window from its styles: a
//   sizeable window's least (and any largest) size as the window system
//   reports it, a dialog's fixed size (and the utility type, which no
//   window manager makes full screen), and which of resizing, minimising,
//   maximising and closing it offers (the Motif functions). A size it
//   gives a sizeable window is taken as it is, below the least size too (a
//   tiling window manager's tile; DisplayMovedWindow): only the program's
//   own sizes keep within the limits. A fixed window keeps its size.
// - The maximised state is shared through _NET_WM_STATE both ways: the
//   program's own maximise and restore are asked of the window manager (or
//   written to the property without one), and a window manager (or anyone)
//   that maximises or restores a window has the window system follow, the
//   window manager's place for a maximised window being where it stays, and
//   the place it restores the window to the window's normal place. The
//   program's maximise only asks (AskMaximized): the window is maximised
//   once the window manager says so. One without a maximised state (i3) is
//   asked for the maximised place instead: a floating window given it is
//   maximised there, a tiled one kept in its tile stays as it is. The
//   program's restore of a maximised window only asks too (AskRestored):
//   the window stays maximised until _NET_WM_STATE has it so no more, or,
//   without a maximised state, until the window has left the maximised
//   place.
// - The monitors are the heads Xinerama joins into one screen, where there
//   are several (SDL sees one display there), else SDL's displays.
// - A window whose size changed shows its whole buffer again, since the
//   SDL surface behind it is new.
// - The notification area's icons dock in the X11 system tray while there
//   is one (SdlSystemTray.h), which is the area the user can reach while it
//   holds every icon.
#include <SDL.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/LeakCheck.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/CursorImage.h"
#include "platform/win/DesktopInput.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/SdlSystemTray.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11Events.h"
#include "platform/win/X11IdleReport.h"
#include "platform/win/X11Keys.h"
#include "platform/win/X11Monitors.h"
#include "platform/win/X11Stacking.h"
#include "platform/win/X11WindowManager.h"
#include "platform/win/X11WindowState.h"

namespace {

// With MG_TRACE_DISPLAY in the environment, the window notices, the moves
// and the maximised states asked for and followed go to standard error, one
// line each ("trace <ms> ..."): what a window manager did, and when, is
// otherwise lost by the time a desktop run shows it went wrong.
void DTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DTrace(const char* fmt, ...)
{
    static const bool on = std::getenv("MG_TRACE_DISPLAY") != nullptr;
    if (!on)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::fprintf(stderr, "trace %llu ", static_cast<unsigned long long>(SDL_GetTicks64()));
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

// `numLock`: whether Num Lock was on as the key was pressed.
BYTE VirtualKey(const SDL_Keysym& key, bool numLock, bool& extended)
{
    extended = false;
    const SDL_Keycode k = key.sym;
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<BYTE>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<BYTE>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<BYTE>(VK_F1 + (k - SDLK_F1));
    // With Num Lock off the keypad's digits and point are its arrows,
    // Home, End, Page Up and Down, Insert and Delete (and 5 is Clear). SDL
    // names the key by its digit either way: an arrow pressed there was a
    // digit the controls ignore (Down in an open drop-down list moved
    // nothing, and the keypad's Enter chose the item the list opened on).
    if (!numLock) {
        switch (key.scancode) {
        case SDL_SCANCODE_KP_0: return VK_INSERT;
        case SDL_SCANCODE_KP_1: return VK_END;
        case SDL_SCANCODE_KP_2: return VK_DOWN;
        case SDL_SCANCODE_KP_3: return VK_NEXT;
        case SDL_SCANCODE_KP_4: return VK_LEFT;
        case SDL_SCANCODE_KP_5: return VK_CLEAR;
        case SDL_SCANCODE_KP_6: return VK_RIGHT;
        case SDL_SCANCODE_KP_7: return VK_HOME;
        case SDL_SCANCODE_KP_8: return VK_UP;
        case SDL_SCANCODE_KP_9: return VK_PRIOR;
        case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
        default: break;
        }
    }
    switch (key.scancode) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1: return VK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return VK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return VK_NUMPAD3;
    case SDL_SCANCODE_KP_4: return VK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return VK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return VK_NUMPAD6;
    case SDL_SCANCODE_KP_7: return VK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return VK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return VK_NUMPAD9;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: extended = true; return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: extended = true; return VK_RETURN;
    default: break;
    }
    switch (k) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: extended = true; return VK_LEFT;
    case SDLK_RIGHT: extended = true; return VK_RIGHT;
    case SDLK_UP: extended = true; return VK_UP;
    case SDLK_DOWN: extended = true; return VK_DOWN;
    case SDLK_HOME: extended = true; return VK_HOME;
    case SDLK_END: extended = true; return VK_END;
    case SDLK_PAGEUP: extended = true; return VK_PRIOR;
    case SDLK_PAGEDOWN: extended = true; return VK_NEXT;
    case SDLK_INSERT: extended = true; return VK_INSERT;
    case SDLK_DELETE: extended = true; return VK_DELETE;
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: extended = true; return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: extended = true; return VK_RMENU;
    case SDLK_LGUI: extended = true; return VK_LWIN;
    case SDLK_RGUI: extended = true; return VK_RWIN;
    case SDLK_APPLICATION: extended = true; return VK_APPS;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: extended = true; return VK_SNAPSHOT;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

SDL_SystemCursor SystemCursor(int id)
{
    switch (id) {
    case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZE:
    case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Mouse events this display queues itself (SdlQueueMouse) carry their own
// position; the pointer's real events are placed by the server's pointer.
constexpr Uint32 kQueuedMouse = 0x4D47;

// How long the keyboard focus may be on none of our windows before the
// program counts as deactivated (SDL reports the loss and the gain of a
// focus moving between two of our windows apart).
constexpr Uint64 kFocusGrace = 250;
// SDL holds a change of the server's keyboard focus back this long before it
// reports it (on a pump after that).
constexpr Uint64 kFocusSettle = 250;
// How long a window activated for the user's last press, which went to the
// program, may take to be shown by the window manager (back from the tray)
// and still take the keys itself.
constexpr Uint64 kKeysForUserWait = 5000;
// How long the display waits for the server to report a window's map before
// it goes on, asking for the map again (ShowOnceMapped): a window manager
// maps a window in a moment, even on a busy machine; one that takes longer
// has the window mapped a little later all the same.
constexpr unsigned kMapBound = 3000;
// How often, at least, the pointer is read from the server while a button is
// held or the mouse captured: a move SDL never sees wakes no wait.
constexpr std::uint32_t kHeldPointerPoll = 30;

class TSdlDisplay final : public TDisplay {
public:
    TSdlDisplay() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        SDL_StartTextInput();
        sdlx11::InstallErrorHandler();
        // The server's pointer events come first as they are, with the
        // pointer's screen position (see MoveTo).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    ~TSdlDisplay() override
    {
        desktop_.Stop();  // its thread wakes the loop
        tray_.Detach();
        for (auto& [h, w] : windows_) {
            if (w.shape != nullptr)
                DeleteObject(w.shape);
            if (w.window != nullptr)
                SDL_DestroyWindow(w.window);
        }
        if (custom_ != nullptr)
            SDL_FreeCursor(custom_);
        for (auto& [id, c] : system_)
            SDL_FreeCursor(c);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (wakeFd_ >= 0)
            close(wakeFd_);
    }

    [[nodiscard]] const char* Name() const override { return "sdl"; }

    [[nodiscard]] std::vector<TMonitor> Monitors() override
    {
        std::vector<TMonitor> out;
        // Heads joined by Xinerama, which SDL takes for one display.
        for (const sdlx11::THead& h : sdlx11::XineramaHeads())
            out.push_back(TMonitor{RECT{h.x, h.y, h.x + h.width, h.y + h.height},
                                   RECT{h.workX, h.workY, h.workX + h.workWidth, h.workY + h.workHeight}});
        if (!out.empty())
            return out;
        const int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b;
            SDL_Rect u;
            if (SDL_GetDisplayBounds(i, &b) != 0)
                continue;
            // SDL's usable bounds are the desktop's _NET_WORKAREA, the whole
            // screen where the window manager publishes none (i3, whose bar
            // reserves its strip by its strut).
            sdlx11::THead head{b.x, b.y, b.w, b.h, b.x, b.y, b.w, b.h};
            if (sdlx11::WorkArea(head))
                u = SDL_Rect{head.workX, head.workY, head.workWidth, head.workHeight};
            else if (SDL_GetDisplayUsableBounds(i, &u) != 0)
                u = b;
            out.push_back(TMonitor{RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h}});
        }
        if (out.empty())
            out.push_back(TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
        return out;
    }

    void ShowTopLevel(HWND hwnd, const RECT& screen) override
    {
        TWin& w = Ensure(hwnd, screen);
        MoveTopLevel(hwnd, screen);
        w.visible = true;
        if (w.window == nullptr)
            return;
        if (!w.popup)
            sdlx11::SetTransientFor(w.window, ModalOwnerOf(hwnd));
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
        const bool elsewhere = asked && !MayTakeKeys();
        const unsigned long decidedAt = casePresses_;
        const bool unasked = !w.popup && elsewhere;
        if (!w.popup)
            sdlx11::SetUnasked(w.window, unasked || offersOnly_);
        w.unasked = unasked;
        // SDL focuses a window it shows (a pop-up too) where no window
        // manager ran as it started, whatever runs now: the keys are given
        // back. Where SDL does so and no window manager runs now (the window
        // is mapped at once), the keyboard is held from before SDL's focus
        // until then, so that a letter the user types meanwhile reaches the
        // user's window, not this one.
        {
            const sdlx11::TKeyboardFreeze freeze(
                elsewhere && sdlFocusesShown_.value_or(true) && !WindowManager() ? w.window : nullptr, desktop_);
            const sdlx11::TKeyboard keys = elsewhere ? sdlx11::Keyboard(w.window) : sdlx11::TKeyboard{};
            ShowOnceMapped(hwnd, w, SDL_ShowWindow);
            if (elsewhere)
                MoveKeys(w.window, sdlx11::TKeysMove::GiveBack, &keys);
            else if (asked && sdlFocusesShown_.value_or(true) && !WindowManager() && desktop_.PressSince(decidedAt))
                // A press the user made in another program after the
                // window was let take the keys: the record gave them to the
                // pointer at once, and SDL's focus of the window, which
                // bears the server's time of its request, took them after.
                MoveKeys(w.window, sdlx11::TKeysMove::HandAway);
        }
        if (unasked) {
            DTrace("shown unasked %p: the keys stay in another program", (void*)hwnd);
            // A modal window still comes above the windows it shuts out,
            // which a window manager that leaves an unfocused window where
            // it maps it (i3) does not see to.
            if (WindowManager() && ModalOwnerOf(hwnd) != nullptr)
                sdlx11::StackAbove(w.window, ShownWindows());
        }
        if (w.popup || !TakesActivation(hwnd))
            ReturnFocus();
        // SDL has seen the window mapped: a lone pop-up takes the keyboard
        // now, not a pump later, when a key pressed as it appeared would
        // already have gone to no window of ours.
        KeysToLonePopup(hwnd);
    }

    void MoveTopLevel(HWND hwnd, const RECT& screen) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr)
            return;
        TWin& w = it->second;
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
        if (w.requested.empty() && !SamePoint(before, asked))
            w.requested.push_back(before);
        w.screen = screen;
        w.requested.push_back(asked);
        if (w.requested.size() > 16)
            w.requested.pop_front();
        // A window manager's answer after this tells where it put the window.
        w.lastRequest = sdlx11::NextRequestNumber(w.window);
        w.answered = false;
        SDL_SetWindowPosition(w.window, screen.left, screen.top);
        if (sized) {
            w.sizeOnItsWay = SIZE{win::Width(screen), win::Height(screen)};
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

    void HideTopLevel(HWND hwnd) override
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
        if (wasVisible && (it->second.minimized || it->second.iconifyAsked || it->second.mapLostAt != 0))
            sdlx11::Withdraw(it->second.window);
        it->second.iconifyAsked = false;
        if (wasVisible)
            KeysToActive(hwnd);
        SDL_HideWindow(it->second.window);
    }

    void DestroyTopLevel(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return;
        if (it->second.window != nullptr) {
            byId_.erase(SDL_GetWindowID(it->second.window));
            if (it->second.visible)
                KeysToActive(hwnd);
            if (keysTo_ == it->second.window)
                keysTo_ = nullptr;
            SDL_DestroyWindow(it->second.window);
        }
        if (it->second.shape != nullptr)
            DeleteObject(it->second.shape);
        windows_.erase(it);
        stack_.erase(std::remove(stack_.begin(), stack_.end(), hwnd), stack_.end());
        if (top_ == hwnd)
            top_ = nullptr;
        if (keysLastIn_ == hwnd)
            keysLastIn_ = nullptr;
    }

    void RestackTopLevels(const std::vector<HWND>& topFirst) override
    {
        if (topFirst.empty() || topFirst == stack_)
            return;
        stack_ = topFirst;
        std::vector<SDL_Window*> order;
        for (HWND h : topFirst)
            if (SDL_Window* window = SdlWindowOf(h))
                order.push_back(window);
        if (!WindowManager()) {
            // The server's stacking is what the user sees.
            sdlx11::Restack(order);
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
        if (top != nullptr && top != top_ && MayTakeKeys()) {
            top_ = top;
            if (SDL_Window* window = SdlWindowOf(top))
                AskActivation(window);
        }
        for (auto h = topFirst.rbegin(); h != topFirst.rend(); ++h) {
            auto it = windows_.find(*h);
            if (it != windows_.end() && it->second.popup && it->second.window != nullptr)
                sdlx11::Raise(it->second.window);
        }
    }

    void ActivateTopLevel(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr || it->second.minimized || it->second.popup)
            return;
        SDL_Window* window = it->second.window;
        SDL_Window* keyboard = SDL_GetKeyboardFocus();
        DTrace("ActivateTopLevel %p keyboard %p", (void*)hwnd,
               keyboard != nullptr ? (void*)WindowOf(SDL_GetWindowID(keyboard)) : nullptr);
        if (keyboard == window)
            return;
        if (WindowManager()) {
            // SDL's raise asks the window manager to activate the window.
            if (!MayTakeKeys()) {
                DTrace("not activated %p: the keys are in another program", (void*)hwnd);
                StaysInBackground();
                return;
            }
            top_ = hwnd;
            AskActivation(window);
            if (KeysForUserNow(hwnd))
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
            const HWND on = keyboard != nullptr ? WindowOf(SDL_GetWindowID(keyboard)) : nullptr;
            if ((on != nullptr && !IsWindowEnabled(on)) || keysTo_ != nullptr) {
                if (MoveKeys(window, sdlx11::TKeysMove::Program))
                    DTrace("keys handed to %p", (void*)hwnd);
                else
                    DTrace("keys left to another program, not handed to %p", (void*)hwnd);
            }
        } else if (!KeysForUserNow(hwnd) && !MoveKeys(window, sdlx11::TKeysMove::Program)) {
            // Without a window manager the program gives its windows the
            // keys itself: from another program's window only for the
            // user's own input that came after that program took them (a
            // click on a window of ours), never for an activation of its own
            // (one a busy program makes late, the user gone meanwhile), and
            // not from nobody while the user's last press went elsewhere.
            DTrace("keys left to another program, not handed to %p", (void*)hwnd);
            StaysInBackground();
        }
    }

    // Without a window manager only the program gives a window the keys the
    // user clicked: a click on a window of ours while the keys are in another
    // program brings them to the active window, at the click's time (the
    // window system activates the clicked window after, where it was not
    // the active one, and that hands them on). The window system may have
    // the clicked window active already, as an activation that got no keys
    // leaves it for a moment.
    void KeysOnClick()
    {
        if (keysTo_ != nullptr || WindowManager())
            return;
        auto it = windows_.find(GetActiveWindow());
        if (it != windows_.end() && it->second.window != nullptr && !it->second.popup && it->second.visible &&
            !it->second.minimized && MoveKeys(it->second.window, sdlx11::TKeysMove::Program))
            DTrace("keys brought back by a click to %p", (void*)it->first);
    }

    // An activation that got no keys leaves the program in the background:
    // the window system deactivates it once that lasts, as for a focus lost
    // (FollowFocus), so the user's click on the window activates it again.
    void StaysInBackground()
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
    void KeysToActive(HWND going)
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

    // A click on a window a modal one shuts out: the modal one comes to the
    // top with the keyboard. A window manager does it when asked to activate
    // the window (and keeps the windows transient for their owners above
    // them); without one the program stacks its windows on the server as
    // the window system has them, whatever the server has now.
    void BringToFront(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr || it->second.minimized || it->second.popup)
            return;
        if (WindowManager()) {
            top_ = hwnd;
            AskActivation(it->second.window);
            // The user clicked a window of ours: the keyboard goes to the
            // modal one even where the window manager refuses the request
            // or gave it to no window (one that has just started).
            MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
            return;
        }
        RestackAll();
        MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
    }

    // The window manager's demands-attention state and the urgency hint,
    // until the window has the focus.
    void RequestAttention(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it != windows_.end() && it->second.window != nullptr && it->second.visible && !it->second.popup)
            SDL_FlashWindow(it->second.window, SDL_FLASH_UNTIL_FOCUSED);
    }

    void Bell() override
    {
        for (auto& [h, w] : windows_)
            if (w.window != nullptr) {
                sdlx11::Bell(w.window);
                return;
            }
    }

    [[nodiscard]] bool HasNotificationArea() const override { return tray_.Reachable(); }
    void ShowTrayIcon(const TTrayAreaIcon& icon) override { tray_.Show(icon); }
    void RemoveTrayIcon(HWND window, UINT id) override { tray_.Remove(window, id); }

    void SetTitle(HWND hwnd, const char* windows1252) override
    {
        TWin& w = windows_[hwnd];
        w.title = AnsiToUtf8(windows1252 != nullptr ? windows1252 : "");
        if (w.window != nullptr)
            SDL_SetWindowTitle(w.window, w.title.c_str());
    }

    void SetShape(HWND hwnd, HRGN region) override
    {
        TWin& w = windows_[hwnd];
        if (w.shape != nullptr)
            DeleteObject(w.shape);
        w.shape = nullptr;
        if (region != nullptr) {
            w.shape = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(w.shape, region, nullptr, RGN_COPY);
        }
        // A minimised window's region is made for its iconic size (a skinned
        // form's frame, on its WM_SIZE), which the server never gives it: the
        // window keeps the shape of its own size, as it keeps its place, and
        // takes the region it has when it is presented again. Cut to a strip
        // meanwhile, a click on it (before a restore that comes at once
        // without a window manager, late on a busy machine) went through to
        // the root window and was lost.
        w.shapePending = w.minimized;
        if (w.window != nullptr && !w.minimized)
            ApplyShape(w);
    }

    void SetOpacity(HWND hwnd, BYTE alpha) override
    {
        TWin& w = windows_[hwnd];
        w.opacity = alpha;
        if (w.window != nullptr)
            SDL_SetWindowOpacity(w.window, static_cast<float>(alpha) / 255.0f);
    }

    void SetMinimized(HWND hwnd, bool minimized) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return;
        TWin& w = it->second;
        w.followingMinimized.reset();
        if (w.minimized == minimized)
            return;
        w.minimized = minimized;
        if (w.window == nullptr || !w.visible)
            return;
        const bool managed = WindowManager();
        w.iconifyAsked = false;
        w.iconifyAskedAt = 0;
        if (minimized) {
            if (managed) {
                // Minimised at once (a tray holds the icons, and the window
                // may go into it): a window manager that ignores the iconify
                // leaves it on the screen, where it is given back
                // (FollowIgnoredIconify) unless it went into the tray.
                if (!sdlx11::IsIconic(w.window))
                    w.iconifyAskedAt = SDL_GetTicks64();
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
    // tray holds the icons: the window may go into it, which needs no
    // window manager (SetMinimized); nor while a minimise from outside is
    // being followed.
    bool AskMinimized(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
            it->second.minimized || it->second.followingMinimized == true || !WindowManager() || tray_.Reachable() ||
            sdlx11::IsIconic(it->second.window))
            return false;
        DTrace("AskMinimized %p", (void*)hwnd);
        it->second.iconifyAsked = true;
        SDL_MinimizeWindow(it->second.window);
        return true;
    }

    // The window manager learns the program's maximised state; without one
    // (or before the window is shown) the window's own _NET_WM_STATE says it.
    void SetMaximized(HWND hwnd, bool maximized) override
    {
        TWin& w = windows_[hwnd];
        w.maximized = maximized;
        if (w.window == nullptr || w.popup)
            return;
        // A window manager without a maximised state is told nothing: the
        // window system's place for the window is all there is of it.
        if (w.visible && WindowManager() && !sdlx11::WindowManagerMaximizes(w.window)) {
            w.askedMaximized.reset();
            return;
        }
        // A maximise asked of the window manager that the program takes back
        // may still be on its way: the restore is asked all the same.
        const bool takenBack = !maximized && w.askedMaximized == true;
        if (sdlx11::IsMaximized(w.window) == maximized && !takenBack) {
            w.askedMaximized.reset();
            return;
        }
        w.askedMaximized = maximized;
        w.askedAt = SDL_GetTicks64();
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
    bool AskMaximized(HWND hwnd, const RECT& maximized) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
            !WindowManager() || sdlx11::IsMaximized(it->second.window))
            return false;
        TWin& w = it->second;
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
    bool AskRestored(HWND hwnd, const RECT& normal) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr || it->second.popup || !it->second.visible ||
            it->second.minimized || !WindowManager() || following_ == hwnd)
            return false;
        TWin& w = it->second;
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
    // it; `r` where it lies on none.
    RECT WithinWorkArea(const RECT& r)
    {
        RECT best = r;
        long most = 0;
        for (const TMonitor& m : Monitors()) {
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

    void SetSizeLimits(HWND hwnd, SIZE least, SIZE largest) override
    {
        TWin& w = windows_[hwnd];
        if (least.cx == w.least.cx && least.cy == w.least.cy && largest.cx == w.largest.cx &&
            largest.cy == w.largest.cy)
            return;
        w.least = least;
        w.largest = largest;
        DTrace("SetSizeLimits %p %ldx%ld %ldx%ld", (void*)hwnd, (long)least.cx, (long)least.cy, (long)largest.cx,
               (long)largest.cy);
        ApplySizeLimits(w);
    }

    void Present(HWND hwnd, const TSurfaceView& pixels, const RECT& dirty) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr || it->second.minimized)
            return;
        if (it->second.shapePending) {
            it->second.shapePending = false;
            ApplyShape(it->second);
        }
        SDL_Surface* surface = SDL_GetWindowSurface(it->second.window);
        if (surface == nullptr)
            return;
        const RECT whole{0, 0, std::min(pixels.width, surface->w), std::min(pixels.height, surface->h)};
        // A new surface (the window changed size) has nothing of the buffer yet.
        const RECT r = win::Intersection(it->second.presentAll ? whole : dirty, whole);
        it->second.presentAll = false;
        if (IsRectEmpty(&r))
            return;
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        const std::uint8_t* src = pixels.bits + r.top * pixels.stride + r.left * 4;
        auto* dst = static_cast<std::uint8_t*>(surface->pixels) + r.top * surface->pitch +
                    r.left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(win::Width(r), win::Height(r), SDL_PIXELFORMAT_RGB888, src, static_cast<int>(pixels.stride),
                          surface->format->format, dst, surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        const SDL_Rect rect{r.left, r.top, win::Width(r), win::Height(r)};
        SDL_UpdateWindowSurfaceRects(it->second.window, &rect, 1);
    }

    [[nodiscard]] bool CanAnimate() const override { return true; }

    void ShowCursorImage(HCURSOR cursor) override
    {
        if (cursor == nullptr) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        SDL_Cursor* next = nullptr;
        if (cursor->standardId != 0 || cursor->image.argb.empty()) {
            const SDL_SystemCursor id = SystemCursor(cursor->standardId);
            SDL_Cursor*& slot = system_[id];
            if (slot == nullptr)
                slot = SDL_CreateSystemCursor(id);
            next = slot;
        } else {
            const TCursorImage& img = cursor->image;
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(img.argb.data()), img.width, img.height,
                                                   32, img.width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (s != nullptr) {
                next = SDL_CreateColorCursor(s, img.hotspot.x, img.hotspot.y);
                SDL_FreeSurface(s);
            }
            if (custom_ != nullptr && custom_ != next)
                SDL_FreeCursor(custom_);
            custom_ = next;
        }
        if (next != nullptr)
            SDL_SetCursor(next);
    }

    void CaptureMouse(bool on) override
    {
        captured_ = on;
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }

    [[nodiscard]] bool InputArrived() override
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

    void PumpEvents() override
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
        if (!desktopTried_ && AnyWindow() != nullptr) {
            desktopTried_ = true;
            if (!desktop_.Start(AnyWindow(), [this] { Wake(); }))
                DTrace("no record of the desktop's input: the server has no XInput2");
            desktop_.WatchWindowManager(wmWindow_);
        }
        // The window manager's window destroyed (one killed leaves the
        // root's property behind): asked again at the end of this pump.
        if (desktop_.WindowManagerGone()) {
            wmCheckedAt_ = 0;
            StartRestartGuard();  // before the new one's offers, read in this pump
        }
        SDL_Event e;
        bool focusChanged = false;
        while (SDL_PollEvent(&e) != 0) {
            const TLast last = last_;
            last_ = TLast::Other;
            switch (e.type) {
            case SDL_MOUSEMOTION: MoveTo(e.motion.windowID, e.motion.which, e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MoveTo(e.button.windowID, e.button.which, e.button.x, e.button.y);
                const DWORD time = InputTime(e.button.which);
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                DTrace("button %d down=%d at %d,%d win %u", e.button.button, down, e.button.x, e.button.y,
                       e.button.windowID);
                if (e.button.which != kQueuedMouse && e.button.button < 32) {
                    const Uint32 bit = SDL_BUTTON(e.button.button);
                    if (down) {
                        sdlButtons_ |= bit;
                        serverReleased_ &= ~bit;
                    } else {
                        sdlButtons_ &= ~bit;
                        if ((serverReleased_ & bit) != 0) {
                            serverReleased_ &= ~bit;
                            break;  // let go already, as the server said (FollowHeldPointer)
                        }
                    }
                }
                if (const DWORD flags = ButtonFlags(e.button.button, down); flags != 0)
                    Mouse(flags, POINT{}, 0, time);
                if (down)
                    KeysOnClick();
                break;
            }
            case SDL_MOUSEWHEEL: {
                // The wheel goes to the window under the pointer: the
                // pointer is where the server's wheel event says.
                MoveTo(e.wheel.windowID, e.wheel.which, e.wheel.mouseX, e.wheel.mouseY);
                DTrace("wheel %d at %d,%d win %u", e.wheel.y, e.wheel.mouseX, e.wheel.mouseY, e.wheel.windowID);
                int delta = e.wheel.y * WHEEL_DELTA;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                    delta = -delta;
                if (delta != 0)
                    Mouse(MOUSEEVENTF_WHEEL, POINT{}, static_cast<DWORD>(delta), InputTime(e.wheel.which));
                break;
            }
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
                    const BYTE vk = VirtualKey(e.key.keysym, NumLockOf(e.key, false), extended);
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
                    EndRestartGuardIfOver();
                if (e.key.type == SDL_KEYDOWN && restartHand_) {
                    DTrace("key dropped: a window manager that started gave the keys the user types elsewhere");
                    dropText_ = true;
                    break;
                }
                dropText_ = false;
                AltOnDesktop(e.key, last == TLast::ServerKey);
                Key(e.key, NumLockOf(e.key, last == TLast::ServerKey));
                break;
            case SDL_TEXTINPUT:
                if (!std::exchange(dropText_, false))
                    Type(TypedText(e.text.text), inputTime_);
                break;
            case SDL_WINDOWEVENT: {
                const HWND h = WindowOf(e.window.windowID);
                if (h == nullptr)
                    break;
                DTrace("winevent %d hwnd %p data %d,%d", e.window.event, (void*)h, e.window.data1, e.window.data2);
                switch (e.window.event) {
                case SDL_WINDOWEVENT_MOVED: Moved(h); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Moved(h);
                    Exposed(h);
                    break;
                case SDL_WINDOWEVENT_CLOSE: DisplayCloseRequest(h); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusChanged = true;
                    last_ = TLast::FocusChange;
                    break;
                case SDL_WINDOWEVENT_EXPOSED: Exposed(h); break;
                case SDL_WINDOWEVENT_TAKE_FOCUS: HandOnFocus(h); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // SDL takes every unmap for an iconify: a window manager
                    // that starts, or is replaced, unmaps each window as it
                    // takes it into a frame (a modal dialog was minimised
                    // under `--replace`).
                    if (sdlx11::IsIconic(SdlWindowOf(h)))
                        OutsideState(h, true);
                    else
                        DTrace("unmapped, not iconic: %p", (void*)h);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    OutsideState(h, false);
                    FollowMaximized(h);
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED: FollowMaximized(h); break;
                case SDL_WINDOWEVENT_SHOWN:
                    OutsideState(h, false);
                    KeysToLonePopup(h);
                    break;
                default: break;
                }
                break;
            }
            case SDL_DISPLAYEVENT: DisplayMonitorsChanged(); break;
            case SDL_SYSWMEVENT:
                // The input SDL reports next comes from this event, if any.
                if (const unsigned long made = sdlx11::InputEventTime(e.syswm.msg); made != 0)
                    inputTime_ = serverTimes_.MessageTimeOf(static_cast<std::uint32_t>(made));
                else
                    inputTime_ = 0;
                if (const std::optional<sdlx11::TPress> press = sdlx11::UserPressOf(e.syswm.msg)) {
                    userPress_ = *press;
                    // Input to the program while the keys are elsewhere: the
                    // user came back to it (its tray icon).
                    if (keysTo_ == nullptr)
                        cameBack_ = true;
                }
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
                    KeysFromNobody();
                if (sdlx11::IsWindowManagerChange(e.syswm.msg)) {
                    wmCheckedAt_ = 0;     // asked again at the end of this pump
                    StartRestartGuard();  // before the new one's offers, read in this pump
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
                    if (const int keys = sdlx11::KeysChangeOf(e.syswm.msg, w.window); keys > 0) {
                        keysTo_ = w.window;
                        hadKeys_ = true;
                        cameBack_ = false;
                        if (!w.popup)
                            keysLastIn_ = h;
                        // The keys given to an unasked window for the user
                        // (a click on it) make it take the focus again; SDL's
                        // own focus of a window it shows does not.
                        if (w.unasked && (!desktop_.On() || HandNow() == sdlx11::THand::Ours)) {
                            w.unasked = false;
                            sdlx11::SetUnasked(w.window, false);
                        }
                    } else if (keys < 0 && keysTo_ == w.window)
                        keysTo_ = nullptr;
                    if (const unsigned long offered = sdlx11::FocusOfferTime(e.syswm.msg, w.window); offered != 0)
                        w.offeredAt = offered;
                    if (sdlx11::IsConfigureOf(e.syswm.msg, w.window)) {
                        w.configured = true;
                        w.answered = w.answered || sdlx11::IsAnswerAfter(e.syswm.msg, w.window, w.lastRequest);
                    }
                }
                // A window manager's binding took the keys or the pointer:
                // an Alt held through it was the binding's (i3's Mod1+V, an
                // Alt+drag that sizes the window), not an Alt pressed alone.
                if (sdlx11::IsGrabChange(e.syswm.msg)) {
                    DTrace("input taken by a grab");
                    DisplayInputTaken();
                }
                if (sdlx11::PointerOfEvent(e.syswm.msg, pointer_.x, pointer_.y)) {
                    pointerKnown_ = true;
                    PressSdlDrops(e.syswm.msg);
                } else if (sdlx11::IsFocusEvent(e.syswm.msg)) {
                    focusSettlesAt_ = SDL_GetTicks64() + kFocusSettle;
                    last_ = TLast::FocusChange;
                } else if (const std::optional<sdlx11::TKeyEvent> key = sdlx11::KeyEventOf(e.syswm.msg)) {
                    last_ = TLast::ServerKey;
                    serverKey_ = *key;
                }
                break;
            default: break;
            }
        }
        // What is read from the server from here on is dated as it is read.
        inputTime_ = 0;
        FollowConfigured();
        FollowWindowManager();
        FollowFocus(focusChanged);
        GiveKeysBackInRestartGuard();
        FollowKeysForUser();
        if (trayReachable_ && !tray_.Reachable())
            GiveBackIconic();
        FollowLostMaps();
        FollowIgnoredIconify();
        trayReachable_ = tray_.Reachable();
        FollowHeldPointer();
    }

    void Wait(std::uint32_t milliseconds) override
    {
        if (dynamic_cast<ManualClock*>(&CurrentClock()) != nullptr) {
            if (milliseconds != INFINITE)
                CurrentClock().Sleep(milliseconds);
            else
                WaitForInput(50);
            return;
        }
        if (focusLostAt_ != 0)  // the focus check must come back
            milliseconds = std::min<std::uint32_t>(milliseconds, static_cast<std::uint32_t>(kFocusGrace));
        if (Holding())  // the pointer is read from the server on every pump
            milliseconds = std::min<std::uint32_t>(milliseconds, kHeldPointerPoll);
        if (std::any_of(windows_.begin(), windows_.end(),
                        [](const auto& p) { return p.second.mapLostAt != 0 || p.second.iconifyAskedAt != 0; }))
            milliseconds = std::min<std::uint32_t>(milliseconds, 1000);  // the map asked again, the iconify looked at
        const Uint64 now = SDL_GetTicks64();
        if (restartHand_) {  // the restart's guard ends on a pump
            const Uint64 ends = restartAt_ + sdlx11::kRestartGuardTime + 1;
            milliseconds =
                std::min<std::uint32_t>(milliseconds, static_cast<std::uint32_t>(ends > now ? ends - now : 0));
        }
        if (focusSettlesAt_ > now)  // SDL reports a focus change only on a later pump
            milliseconds = std::min<std::uint32_t>(milliseconds, static_cast<std::uint32_t>(focusSettlesAt_ - now));
        WaitForInput(milliseconds == INFINITE ? -1
                                              : static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF)));
        // Time spent waiting is not time the loop kept input waiting.
        if (lastPump_ != 0)
            lastPump_ = SDL_GetTicks64();
    }

    // Any thread. SDL's own wake-up (an event pushed from another thread)
    // sends a message to the window the loop waits on, which the loop's
    // thread may destroy meanwhile; the display wakes its loop itself.
    void Wake() override
    {
        const std::uint64_t one = 1;
        if (wakeFd_ >= 0)
            (void)!write(wakeFd_, &one, sizeof one);
    }

    // Under a test that drives the program through the X server
    // (MG_IDLE_REPORT), the window system idle, with no event left for the
    // program in SDL's queue or the server's, and no focus change still to
    // be followed: the query the test made last is answered (SdlX11.h, the
    // idle reports). A focus change SDL has yet to report (kFocusSettle)
    // changes nothing when the server put the keys in the window the window
    // system has active (a window the program showed and activated, the
    // window below one that closed): that is not waited for. The window
    // system is asked whether it is idle only while a query waits.
    void Idle(bool (*loopIdle)()) override
    {
        if (!idleReport_ || idleAsked_ == idleAnswered_)
            return;
        SDL_Window* any = AnyWindow();
        if (any == nullptr || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || sdlx11::Pending(any))
            return;
        if (!loopIdle())
            return;
        if (focusLostAt_ != 0 || (focusSettlesAt_ > SDL_GetTicks64() && !KeysInActiveWindow()))
            return;
        const Uint64 waited = SDL_GetTicks64() - idleAskedAt_;
        if (waited > 1000)
            DTrace("idle %lu answered after %llu ms", idleAsked_, static_cast<unsigned long long>(waited));
        sdlx11::AnswerIdle(any, idleAsked_, eventsSinceAnswer_);
        idleAnswered_ = idleAsked_;
        eventsSinceAnswer_ = 0;
    }

    [[nodiscard]] bool HasSystemClipboard() const override { return true; }

    // The X desktop's text ends its lines in LF, the platform's in CR LF.
    void SetClipboardText(const char* windows1252) override
    {
        SDL_SetClipboardText(AnsiToUtf8(AdjustLineBreaks(windows1252 != nullptr ? windows1252 : "", tlbsLF)).c_str());
    }

    [[nodiscard]] bool GetClipboardText(std::string& windows1252) override
    {
        if (SDL_HasClipboardText() == SDL_FALSE)
            return false;
        char* text = SDL_GetClipboardText();
        if (text == nullptr)
            return false;
        windows1252 = AdjustLineBreaks(Utf8ToAnsi(text), tlbsCRLF);
        SDL_free(text);
        return true;
    }

    [[nodiscard]] HBITMAP Screenshot(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || it->second.window == nullptr)
            return nullptr;
        SDL_Surface* surface = SDL_GetWindowSurface(it->second.window);
        if (surface == nullptr)
            return nullptr;
        void* bits = nullptr;
        HBITMAP shot = win::NewDib32(surface->w, surface->h, &bits);
        if (shot == nullptr)
            return nullptr;
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB888, bits, surface->w * 4);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return shot;
    }

private:
    struct TWin {
        SDL_Window* window = nullptr;
        HRGN shape = nullptr;       // the region it is cut to, window coordinates
        bool shapePending = false;  // set while minimised, not on the server yet
        RECT screen{};
        bool visible = false;
        Uint64 mapLostAt = 0;  // when its map was last asked again (ShowOnceMapped), 0 once mapped
        std::string title;
        BYTE opacity = 255;
        // The places the window may be shown at until the requests of ours
        // on their way are carried out, in the order asked (the first: where
        // it was before them).
        std::deque<POINT> requested;
        // The number of the last request of ours to place or size it, and
        // whether the window manager answered about the window after it
        // since the last pump's end.
        unsigned long lastRequest = 0;
        bool answered = false;
        std::optional<SIZE> sizeOnItsWay;  // the last size asked for, until the server has it
        std::optional<SIZE> sizeReported;  // the server's size SDL was last made to report
        bool configured = false;           // the server configured it since the last pump's end
        bool popup = false;                // a menu or drop-down list: no window manager's, never active
        bool minimized = false;            // as the window system has it
        bool presentAll = false;           // a new surface: the next present shows the whole buffer
        bool sizeable = false;             // the user may size it (WS_THICKFRAME)
        SIZE least{};                      // its size limits as the window system told them
        SIZE largest{};
        bool maximized = false;         // as the window system has it
        bool outsideMaximized = false;  // as _NET_WM_STATE had it when last looked at
        // The maximised state last asked of the window manager while it is on
        // its way, and since when.
        std::optional<bool> askedMaximized;
        Uint64 askedAt = 0;
        // The maximised place asked of a window manager without a maximised
        // state for the program's maximise, or the maximised place it was
        // asked to move the window off for the program's restore, until it
        // answers, and since when.
        std::optional<RECT> fillAsked;
        std::optional<RECT> leaveAsked;
        Uint64 fillAskedAt = 0;
        // The minimised state the window system was last told to follow
        // from outside while that command is on its way, and since when.
        std::optional<bool> followingMinimized;
        Uint64 followingAt = 0;
        // Whether a window manager was asked to iconify the shown window
        // the window system keeps as it is (AskMinimized), until the window
        // system follows a minimise or restore, or hides the window.
        bool iconifyAsked = false;
        // When the window system minimised the shown window and a window
        // manager was asked to iconify it, until it did (0: nothing asked).
        Uint64 iconifyAskedAt = 0;
        bool unasked = false;         // shown while the user worked in another program, without the keys since
        unsigned long offeredAt = 0;  // the time of the window manager's last offer of the keys
    };

    // A menu or a drop-down list: a caption-less tool window of its own.
    static bool IsPopup(HWND hwnd)
    {
        const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
        return (style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION && (exStyle & WS_EX_TOOLWINDOW) != 0;
    }

    static bool TakesActivation(HWND hwnd)
    {
        return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) == 0;
    }

    SDL_Window* SdlWindowOf(HWND hwnd) const
    {
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second.window;
    }

    // Whether a window manager runs now (asked again at most once a second:
    // one may start or end while the program runs).
    bool WindowManager()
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
        desktop_.WatchWindowManager(wmWindow_);
        wmCheckedAt_ = now;
        return wm_;
    }

    // The program's shown windows that a window manager stacks (the
    // pop-ups left out).
    std::vector<SDL_Window*> ShownWindows()
    {
        std::vector<SDL_Window*> shown;
        for (auto& [h, w] : windows_)
            if (w.window != nullptr && w.visible && !w.popup && !w.minimized)
                shown.push_back(w.window);
        return shown;
    }

    // The server's stacking of every shown window made the window system's
    // (without a window manager, the one the user sees).
    void RestackAll()
    {
        stack_ = win::VisibleTopLevels();
        std::vector<SDL_Window*> order;
        for (HWND h : stack_)
            if (SDL_Window* window = SdlWindowOf(h))
                order.push_back(window);
        sdlx11::Restack(order);
    }

    // A window manager started, stopped or was replaced (the root window says
    // so, or the one-a-second check finds it): the program's windows keep
    // their stacking and the keyboard. A window manager that starts takes
    // the windows as they are, the modal ones transient for their owners,
    // and is asked to activate the active one; without one the program
    // stacks them itself and gives the active window the focus (the one a
    // window manager left with it goes with it). The root window is watched
    // again after SDL made windows, as it selects the root's events anew.
    void FollowWindowManager()
    {
        // Without a window manager the record gives the keys to the pointer
        // as the user presses in another program's window, at once.
        desktop_.SetHandAway(!WindowManager());
        if (byId_.empty())
            return;
        const Uint32 newest = byId_.rbegin()->first;
        if (newest > wmWatchedUpTo_) {
            sdlx11::WatchWindowManager(SDL_GetWindowFromID(newest));
            // A test's query written before the root was watched.
            if (idleReport_ && wmWatchedUpTo_ == 0)
                NoteIdleQuery(sdlx11::IdleQuery(SDL_GetWindowFromID(newest)));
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
        StartRestartGuard();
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
            if (it != windows_.end() && MayTakeKeys()) {
                top_ = it->first;
                AskActivation(it->second.window);
            }
            return;
        }
        RestackAll();
        if (it != windows_.end())
            MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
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
    void StartRestartGuard()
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

    void EndRestartGuard(const char* why)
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
    void OffersOnly(bool on)
    {
        if (offersOnly_ == on)
            return;
        offersOnly_ = on;
        for (const auto& [h, w] : windows_)
            if (w.window != nullptr && !w.popup && !w.unasked)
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
    void HandOnFocus(HWND h)
    {
        auto self = windows_.find(h);
        if (self == windows_.end() || self->second.window == nullptr || self->second.popup)
            return;
        const unsigned long time = self->second.offeredAt;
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
        const bool unasked = self->second.unasked;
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
        DTrace("focus offered to %p at %lu taken%s", (void*)h, time, self->second.unasked ? " (shown unasked)" : "");
        if (self->second.unasked) {
            self->second.unasked = false;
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

    // The window a modal one belongs to: the topmost other visible window
    // that is disabled while this one is enabled.
    SDL_Window* ModalOwnerOf(HWND hwnd)
    {
        if (!IsWindowEnabled(hwnd))
            return nullptr;
        for (HWND h : win::VisibleTopLevels()) {
            if (h == hwnd || IsWindowEnabled(h))
                continue;
            auto it = windows_.find(h);
            if (it != windows_.end() && !it->second.popup && it->second.window != nullptr && it->second.visible)
                return it->second.window;
        }
        return nullptr;
    }

    // The system tray is looked for on the server once the first window gives
    // the connection (the icons may come before it), and again after SDL made
    // windows (SDL numbers them upwards) or, while there is none, once a
    // second.
    void AttachTray()
    {
        if (byId_.empty())
            return;
        const Uint32 newest = byId_.rbegin()->first;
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

    // Whether the server's last focus event put the keys in the window the
    // window system has active (so SDL's report of it, a moment later,
    // activates nothing).
    bool KeysInActiveWindow() const
    {
        const auto it = windows_.find(GetActiveWindow());
        return it != windows_.end() && it->second.window != nullptr && !it->second.popup &&
               keysTo_ == it->second.window;
    }

    SDL_Window* AnyWindow() const
    {
        for (const auto& [h, w] : windows_)
            if (w.window != nullptr)
                return w.window;
        return nullptr;
    }

    void NoteIdleQuery(unsigned long query)
    {
        if (query == 0 || query == idleAsked_)
            return;
        if (idleAsked_ == idleAnswered_)
            idleAskedAt_ = SDL_GetTicks64();
        idleAsked_ = query;
    }

    // Waits until the server has an event for SDL, Wake is called or
    // `milliseconds` pass (-1: no limit).
    void WaitForInput(int milliseconds)
    {
        SDL_Window* any = AnyWindow();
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

    // Without a window manager, showing a window gives it the server's
    // keyboard focus: a window that must not have it gives it back (unless
    // another program has taken the keys meanwhile).
    void ReturnFocus()
    {
        if (WindowManager())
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
    bool MayTakeKeys()
    {
        SDL_Window* any = AnyWindow();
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
    sdlx11::THand HandNow(sdlx11::TDesktopInput::THandNow* seen = nullptr)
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
            if (sdlx11::PressQueued(AnyWindow(), same))
                return sdlx11::THand::Ours;
        }
        return now.hand;
    }

    // A move of the keys as the display sees the user now: the one place a
    // case is built. `offerTime`, a window manager's offer's. The presses
    // the record had taken by then are kept for the move (MoveKeys).
    sdlx11::TKeysCase KeysCase(sdlx11::TKeysMove move, unsigned long offerTime = 0)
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
    bool MoveKeys(SDL_Window* window, const std::function<sdlx11::TKeysCase()>& facts,
                  const sdlx11::TKeyboard* back = nullptr)
    {
        sdlx11::TKeysCase c;
        const bool moved = sdlx11::MoveKeys(
            window, [&] { return c = facts(); }, back, [&] { return !desktop_.PressSince(casePresses_); });
        if (moved && c.move != sdlx11::TKeysMove::GiveBack && c.move != sdlx11::TKeysMove::HandAway &&
            (c.hand != sdlx11::THand::Elsewhere || !c.hadKeys))
            desktop_.UserGotKeys(casePresses_);
        return moved;
    }
    bool MoveKeys(SDL_Window* window, sdlx11::TKeysMove move, const sdlx11::TKeyboard* back = nullptr)
    {
        return MoveKeys(
            window, [this, move] { return KeysCase(move); }, back);
    }

    // Asks the window manager to activate the window: for the user's last
    // press where the hand is on the program (SDL's request carries the
    // time of the last input to that window, which a window that was hidden
    // never had: a window manager that prevents focus stealing kept the keys
    // in the program the user had left before).
    void AskActivation(SDL_Window* window)
    {
        sdlx11::TDesktopInput::THandNow now;
        if (desktop_.On() && HandNow(&now) == sdlx11::THand::Ours)
            sdlx11::Activate(window, now.last.time);
        else
            SDL_RaiseWindow(window);
    }

    // A window activated while the user's hand is on the program takes the
    // keys wherever they are; one the window manager has not shown yet
    // (coming back from the tray) takes them once it is, unless the user
    // pressed anything since (FollowKeysForUser). True when the keys are
    // the window's to take.
    bool KeysForUserNow(HWND hwnd)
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

    void FollowKeysForUser()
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
    void GiveKeysBackInRestartGuard()
    {
        EndRestartGuardIfOver();
        if (!restartHand_)
            return;
        SDL_Window* from = keysTo_ != nullptr ? keysTo_ : AnyWindow();
        if (from != nullptr && MoveKeys(from, sdlx11::TKeysMove::GiveBack, &restartTo_))
            DTrace("keys given by a window manager that started back to 0x%lx", restartTo_.window);
    }

    // Ends the restart's guard (StartRestartGuard) once the user's hand left
    // the other program's window (the keys the user types meanwhile reach
    // the program by no press of theirs), the user pressed a button or went
    // to the window manager (its Alt+Tab, its task bar: what it does next is
    // the user's choice), or the window manager has settled.
    void EndRestartGuardIfOver()
    {
        if (!restartHand_)
            return;
        const sdlx11::TDesktopInput::THandNow now = desktop_.Hand();
        const bool buttonSince = now.last != *restartHand_ && !now.last.key;
        const bool toManager = now.toManagerCount != restartToManager_;
        if (toManager)
            EndRestartGuard("the user went to the window manager");
        else if (buttonSince)
            EndRestartGuard("the user pressed a button");
        else if (now.hand != sdlx11::THand::Elsewhere)
            EndRestartGuard("the user's hand is no longer elsewhere");
        else if (now.window != restartTo_.window) {
            DTrace("the user's hand: 0x%lx, the guard's window 0x%lx", now.window, restartTo_.window);
            EndRestartGuard("the user's hand went to another window");
        } else if (SDL_GetTicks64() - restartAt_ > sdlx11::kRestartGuardTime)
            EndRestartGuard("its time is up");
    }

    // The keyboard went to nobody (PointerRoot or None): the window of ours
    // that had it last takes it back while it is shown. fluxbox leaves the
    // keys on PointerRoot as its window menu closes after it sized the
    // window (Alt+right-drag), and SDL takes no keys the pointer brings.
    // The event may be old: the keys taken by a window of ours since stay
    // where they are; and a user whose last press to a window went to
    // another program keeps them there (a window manager restarting gives
    // them to nobody for a moment): the rule says.
    void KeysFromNobody()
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
    void KeysToLonePopup(HWND h)
    {
        auto it = windows_.find(h);
        if (it != windows_.end() && it->second.popup && it->second.window != nullptr &&
            SDL_GetKeyboardFocus() == nullptr)
            MoveKeys(it->second.window, sdlx11::TKeysMove::Program);
    }

    // Where the keyboard focus went decides which window is active: one of
    // ours is activated (or, when it cannot be, hands the focus back), a
    // pop-up changes nothing, and none at all deactivates the program once
    // it has lasted a moment.
    void FollowFocus(bool changed)
    {
        SDL_Window* focus = SDL_GetKeyboardFocus();
        const HWND h = focus != nullptr ? WindowOf(SDL_GetWindowID(focus)) : nullptr;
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
        if (it != windows_.end() && (it->second.popup || !TakesActivation(h))) {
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
    bool ActiveWithoutKeys()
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

    // Shows a window through SDL once the server has it mapped (SDL's own
    // wait for the map has no end: a window manager restarted as it is asked
    // to map the window takes the request with it, and the program hung
    // there, the window never shown). A map that does not come within the
    // bound is asked again until the window is mapped (FollowLostMaps); SDL
    // follows the map when it comes.
    void ShowOnceMapped(HWND hwnd, TWin& w, void (*show)(SDL_Window*))
    {
        SDL_Window* window = w.window;
        if (sdlx11::ShowOnceMapped(
                window, [&] { show(window); }, kMapBound))
            return;
        DTrace("the map of %p was not answered: asked again in a second", (void*)hwnd);
        w.mapLostAt = SDL_GetTicks64();
    }

    // A shown window whose map went unanswered is asked again once a
    // second (a new window manager, or the server with none, maps it).
    void FollowLostMaps()
    {
        const Uint64 now = SDL_GetTicks64();
        for (auto& [h, w] : windows_) {
            if (w.mapLostAt == 0)
                continue;
            if (w.window == nullptr || !w.visible || w.minimized || sdlx11::IsShown(w.window)) {
                w.mapLostAt = 0;
            } else if (now - w.mapLostAt >= 1000) {
                DTrace("the map of %p asked again", (void*)h);
                sdlx11::MapAgain(w.window);
                w.mapLostAt = now;
            }
        }
    }

    // A window minimised at once under a window manager that has not
    // iconified it within the bound, and still shown (not gone into the
    // tray): it would be on the screen, painted no more and deaf to input,
    // so it is restored, as with nothing to minimise into.
    void FollowIgnoredIconify()
    {
        const Uint64 now = SDL_GetTicks64();
        for (auto& [h, w] : windows_) {
            if (w.iconifyAskedAt == 0)
                continue;
            if (w.window == nullptr || !w.visible || !w.minimized || sdlx11::IsIconic(w.window) ||
                !sdlx11::IsShown(w.window)) {
                w.iconifyAskedAt = 0;
            } else if (now - w.iconifyAskedAt >= kMapBound) {
                DTrace("the iconify of %p was not answered: restored", (void*)h);
                w.iconifyAskedAt = 0;
                PostMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
        }
    }

    // The tray went away or let go of the icons: without a window manager,
    // a window minimised while it held them is unmapped with nothing to
    // bring it back (the tray had not taken it in yet, or it is not the tray
    // icon's), and is restored.
    void GiveBackIconic()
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
    void OutsideState(HWND h, bool minimized)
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
        TWin& w = it->second;
        if (w.followingMinimized == minimized && SDL_GetTicks64() - w.followingAt < 1000)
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
        w.followingMinimized = minimized;
        w.followingAt = SDL_GetTicks64();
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
    bool FollowMaximized(HWND h)
    {
        auto it = windows_.find(h);
        if (it == windows_.end())
            return false;
        TWin& w = it->second;
        if (w.window == nullptr || w.popup || w.minimized || !w.visible)
            return false;
        const bool now = sdlx11::IsMaximized(w.window);
        const bool changed = now != w.outsideMaximized;
        DTrace("Follow %p now=%d outside=%d asked=%d askedAge=%llu maximized=%d", (void*)h, now, w.outsideMaximized,
               w.askedMaximized ? int(*w.askedMaximized) : -1,
               static_cast<unsigned long long>(SDL_GetTicks64() - w.askedAt), w.maximized);
        w.outsideMaximized = now;
        if (w.askedMaximized) {
            // A restore on its way puts the window back itself: the place it
            // has until then is the maximised one's. A maximise on its way
            // leaves the window where the window manager has it, which the
            // window takes meanwhile (a tiling one keeps the window's tile,
            // and the tiles may change before it answers, if ever).
            if (*w.askedMaximized != now && SDL_GetTicks64() - w.askedAt < 1000)
                return !*w.askedMaximized;
            w.askedMaximized.reset();
        }
        const bool managed = WindowManager();
        if (!(changed && now != w.maximized) && !(now && w.maximized && managed))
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

    void Exposed(HWND h)
    {
        auto it = windows_.find(h);
        if (it != windows_.end())
            it->second.presentAll = true;
        DisplayExposed(h);
    }

    TWin& Ensure(HWND hwnd, const RECT& screen)
    {
        TWin& w = windows_[hwnd];
        if (w.window == nullptr) {
            w.screen = screen;
            Create(hwnd, w);
        }
        return w;
    }

    void Create(HWND hwnd, TWin& w)
    {
        w.popup = IsPopup(hwnd);
        const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        w.sizeable = (style & WS_THICKFRAME) != 0 && !w.popup;
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        if (w.popup)
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        // A window the user may size says so to the window manager, whose
        // size hints would otherwise pin it to the size it was made with.
        if (w.sizeable)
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
        byId_[SDL_GetWindowID(w.window)] = hwnd;
        if (!sdlFocusesShown_.has_value())
            sdlFocusesShown_ = sdlx11::WindowManagerWindow(w.window) == 0;
        if (!w.popup) {
            ApplySizeLimits(w);
            // What the window manager may do to the window follows its
            // border and caption buttons: a dialog is moved and closed only.
            sdlx11::TWindowFunctions functions;
            functions.resize = w.sizeable;
            functions.minimize = (style & WS_MINIMIZEBOX) != 0;
            functions.maximize = (style & WS_MAXIMIZEBOX) != 0 && w.sizeable;
            functions.close = (style & WS_SYSMENU) != 0;
            sdlx11::SetFunctions(w.window, functions);
            if (w.maximized) {
                sdlx11::SetMaximized(w.window, true, false);
                w.outsideMaximized = true;
            }
        }
        if (w.opacity != 255)
            SDL_SetWindowOpacity(w.window, static_cast<float>(w.opacity) / 255.0f);
        if (w.shape != nullptr)
            ApplyShape(w);
    }

    // A sizeable window's least and largest sizes go to the window manager
    // (a fixed one SDL keeps at the size it has).
    static void ApplySizeLimits(const TWin& w)
    {
        if (w.window == nullptr || !w.sizeable || w.least.cx <= 0 || w.least.cy <= 0)
            return;
        sdlx11::SetSizeHints(w.window, w.least.cx, w.least.cy, w.largest.cx, w.largest.cy);
    }

    // The window cut to its region (none: the whole window), through the
    // server's shape extension rather than SDL's shaped windows, which SDL
    // makes fixed in size, parks off the screen at each new size until a
    // new shape comes, and cannot take a shape of a size SDL has not set
    // (one from a window manager's resize).
    static void ApplyShape(const TWin& w)
    {
        if (w.shape == nullptr) {
            sdlx11::SetShape(w.window, nullptr);
            return;
        }
        std::vector<sdlx11::TShapeRect> rects;
        const RECT whole{0, 0, std::max(1, win::Width(w.screen)), std::max(1, win::Height(w.screen))};
        HRGN outside = CreateRectRgnIndirect(&whole);
        CombineRgn(outside, outside, w.shape, RGN_DIFF);
        CoverRegion(w.shape, outside, whole, rects);
        DeleteObject(outside);
        sdlx11::SetShape(w.window, &rects);
    }

    // Rectangles that cover the part of `area` inside a region (`outside` is
    // the rest of the window): halves of `area` in turn until each lies
    // wholly inside or wholly outside, a few calls a run of the region's
    // edge.
    static void CoverRegion(HRGN inside, HRGN outside, const RECT& area, std::vector<sdlx11::TShapeRect>& rects)
    {
        if (IsRectEmpty(&area) || !RectInRegion(inside, &area))
            return;
        if (!RectInRegion(outside, &area)) {
            rects.push_back(sdlx11::TShapeRect{area.left, area.top, win::Width(area), win::Height(area)});
            return;
        }
        RECT first = area;
        RECT second = area;
        if (win::Width(area) >= win::Height(area))
            first.right = second.left = area.left + win::Width(area) / 2;
        else
            first.bottom = second.top = area.top + win::Height(area) / 2;
        CoverRegion(inside, outside, first, rects);
        CoverRegion(inside, outside, second, rects);
    }

public:
    bool QueueMouse(HWND window, TSdlMouseInput kind, int x, int y, int value)
    {
        auto it = windows_.find(window);
        if (it == windows_.end() || it->second.window == nullptr)
            return false;
        const Uint32 id = SDL_GetWindowID(it->second.window);
        SDL_Event e{};
        switch (kind) {
        case TSdlMouseInput::Move:
            e.type = SDL_MOUSEMOTION;
            e.motion.which = kQueuedMouse;
            e.motion.windowID = id;
            e.motion.x = x;
            e.motion.y = y;
            break;
        case TSdlMouseInput::Down:
        case TSdlMouseInput::Up:
            e.type = kind == TSdlMouseInput::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.which = kQueuedMouse;
            e.button.windowID = id;
            e.button.button = static_cast<Uint8>(value);
            e.button.state = kind == TSdlMouseInput::Down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            break;
        case TSdlMouseInput::Wheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.which = kQueuedMouse;
            e.wheel.windowID = id;
            e.wheel.mouseX = x;
            e.wheel.mouseY = y;
            e.wheel.y = value;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        }
        return SDL_PushEvent(&e) == 1;
    }

private:
    HWND WindowOf(Uint32 id) const
    {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    static DWORD ButtonFlags(Uint8 button, bool down)
    {
        switch (button) {
        case SDL_BUTTON_LEFT: return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        case SDL_BUTTON_RIGHT: return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
        case SDL_BUTTON_MIDDLE: return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
        default: return 0;
        }
    }

    // SDL takes a press of a button it holds for pressed as no change and
    // drops it. It holds one pressed whose release went to a window
    // destroyed before SDL read it: a double click that ends a dialog, the
    // dialog gone before the second click's release came (on a busy
    // machine), and the next click anywhere was lost. Such a press, which
    // the server passes on just before SDL takes it, goes to the window
    // system from here; its release comes through SDL as usual.
    void PressSdlDrops(const SDL_SysWMmsg* message)
    {
        if (sdlButtons_ == 0)
            return;  // nothing held: SDL drops no press (every motion event comes here)
        for (auto& [h, w] : windows_) {
            if (w.window == nullptr)
                continue;
            const int button = sdlx11::ButtonPressOn(message, w.window);
            if (button == 0)
                continue;
            if ((sdlButtons_ & SDL_BUTTON(button)) != 0) {
                serverReleased_ &= ~SDL_BUTTON(button);
                MoveTo(SDL_GetWindowID(w.window), 0, 0, 0);
                Mouse(ButtonFlags(static_cast<Uint8>(button), true), POINT{}, 0, inputTime_);
            }
            return;
        }
    }

    // Whether a button is held or the mouse captured: the pointer is then
    // followed on the server as well (FollowHeldPointer).
    bool Holding() const { return captured_ || (sdlButtons_ & ~serverReleased_) != 0; }

    // SDL's X back end gives up this client's pointer grabs (XUngrabPointer)
    // whenever it reads a crossing, a focus change or the map of the focused
    // window: the grab the server makes for a held button and the one of a
    // capture. Moves and the release over no window of ours then go to the
    // root window and SDL never sees them, and a drag that left the window
    // never ended (a size loop waited for a release that had long come).
    // While a button is held or the mouse captured, and once SDL has taken
    // every event the server sent, the pointer is read from the server: over
    // no window of ours, a move SDL did not report is made, and a button the
    // server has up is let go. SDL's own release of it, if it comes after
    // all, is then dropped. A button the server has up is let go over a
    // window of ours too, where the pointer is: the release went to the root
    // window before the window came under the pointer (a quick drag on a
    // busy machine: the window moved to the pointer only after the button
    // was let go), and no release of it will ever come.
    void FollowHeldPointer()
    {
        if (!Holding())
            return;
        std::vector<SDL_Window*> ours;
        for (auto& [h, w] : windows_)
            if (w.window != nullptr)
                ours.push_back(w.window);
        if (ours.empty() || sdlx11::Pending(ours.front()))
            return;
        int x = 0;
        int y = 0;
        unsigned buttons = 0;
        bool overOurs = false;
        if (!sdlx11::QueryPointer(ours.front(), ours, x, y, buttons, overOurs))
            return;
        const Uint32 letGo = sdlButtons_ & ~serverReleased_ & ~static_cast<Uint32>(buttons) &
                             (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK);
        if (overOurs && letGo == 0)
            return;
        // A button let go goes up where the pointer is. The server's last
        // event may have told this place already without SDL reporting a
        // move to it: SDL drops a move that leaves the pointer where it was
        // in its window, as a drag of that window does once the window has
        // caught up. The pointer is moved there again first.
        if (letGo != 0 || !pointerKnown_ || x != pointer_.x || y != pointer_.y) {
            pointer_ = POINT{x, y};
            pointerKnown_ = true;
            MoveTo(0, 0, 0, 0);
        }
        for (Uint8 button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_RIGHT; ++button) {
            const Uint32 bit = SDL_BUTTON(button);
            if ((sdlButtons_ & ~serverReleased_ & bit) == 0 || (buttons & bit) != 0)
                continue;
            DTrace("button %d up at %d,%d, its release sent elsewhere, read from the server", button, x, y);
            serverReleased_ |= bit;
            Mouse(ButtonFlags(button, false), POINT{}, 0, 0);
        }
    }

    // The time of the input SDL reports now: the time the user made it, from
    // the server's event it comes from (0, dated as it is read, for the
    // display's own).
    DWORD InputTime(Uint32 which) const { return which == kQueuedMouse ? 0 : inputTime_; }

    // Mouse input for the window system, made at `time` (0: now).
    static void Mouse(DWORD flags, POINT at, DWORD data, DWORD time)
    {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = at.x;
        in.mi.dy = at.y;
        in.mi.mouseData = data;
        in.mi.dwFlags = flags;
        in.mi.time = time;
        SendInput(1, &in, sizeof(INPUT));
    }

    void MoveTo(Uint32 windowId, Uint32 which, int x, int y)
    {
        int sx = 0;
        int sy = 0;
        if (which != kQueuedMouse && which != SDL_TOUCH_MOUSEID && pointerKnown_) {
            // The event's position is relative to where the window was when
            // the server made it, and the window may have moved since (the
            // move loop moves it on every motion): the screen position the
            // server's event carried is right.
            sx = pointer_.x;
            sy = pointer_.y;
        } else {
            if (SDL_Window* w = SDL_GetWindowFromID(windowId))
                SDL_GetWindowPosition(w, &sx, &sy);
            sx += x;
            sy += y;
        }
        Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, POINT{sx, sy}, 0, InputTime(which));
    }

    void Moved(HWND h)
    {
        auto it = windows_.find(h);
        if (it == windows_.end() || it->second.window == nullptr)
            return;
        TWin& w = it->second;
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
        DTrace("Moved %p %d,%d %dx%d ours=%d", (void*)h, x, y, width, height, ours);
        w.requested.clear();
        w.sizeOnItsWay.reset();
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
        if (!ours && !w.maximized && !WindowManager())
            DisplayMovedWindow(h, w.screen);
        if (FollowMaximized(h))
            return;
        DisplayMovedWindow(h, w.screen);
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
    static void KeepSdlSize(TWin& w, int width, int height)
    {
        int sdlWidth = 0;
        int sdlHeight = 0;
        SDL_GetWindowSize(w.window, &sdlWidth, &sdlHeight);
        if (sdlWidth == width && sdlHeight == height) {
            w.sizeReported.reset();
            return;
        }
        if (w.sizeOnItsWay || width <= 0 || height <= 0)
            return;
        // Once for a size until SDL has it: should it not take it, the
        // events are not put back on every pump.
        if (w.sizeReported && w.sizeReported->cx == width && w.sizeReported->cy == height)
            return;
        w.sizeReported = SIZE{width, height};
        DTrace("SDL's size %dx%d made the server's %dx%d", sdlWidth, sdlHeight, width, height);
        sdlx11::ReportServerSize(w.window);
        w.presentAll = true;
    }

    static bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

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
    static bool PassRequests(TWin& w, const POINT& place)
    {
        auto it =
            std::find_if(w.requested.begin(), w.requested.end(), [&](const POINT& p) { return SamePoint(p, place); });
        if (it == w.requested.end())
            return false;
        if (std::next(it) == w.requested.end())
            w.requested.clear();
        else
            w.requested.erase(w.requested.begin(), it);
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
    void FollowConfigured()
    {
        std::vector<HWND> check;
        for (auto& [h, w] : windows_)
            if (w.window != nullptr && (w.configured || !w.requested.empty()))
                check.push_back(h);
        for (HWND h : check) {
            auto it = windows_.find(h);
            if (it == windows_.end())
                continue;
            TWin& w = it->second;
            const bool configured = w.configured;
            const bool answered = w.answered;
            w.configured = false;
            w.answered = false;
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
            if (w.minimized || !w.visible || !sdlx11::ScreenRect(w.window, x, y, width, height))
                continue;
            const POINT at{x, y};
            if (answered && !w.requested.empty() && !SamePoint(at, w.requested.back())) {
                DTrace("refused %p: at %d,%d, not %ld,%ld", (void*)h, x, y, (long)w.requested.back().x,
                       (long)w.requested.back().y);
                w.requested.clear();
            }
            if (w.sizeOnItsWay && (answered || (w.sizeOnItsWay->cx == width && w.sizeOnItsWay->cy == height)))
                w.sizeOnItsWay.reset();
            if (configured)
                KeepSdlSize(w, width, height);
            if ((w.fillAsked || w.leaveAsked) && FollowFilled(h, w, RECT{x, y, x + width, y + height}, answered))
                continue;
            const bool placeOurs = PassRequests(w, at) || SamePoint(at, POINT{w.screen.left, w.screen.top});
            const bool sizeOurs =
                w.sizeOnItsWay.has_value() || (width == win::Width(w.screen) && height == win::Height(w.screen));
            if ((placeOurs && sizeOurs) || !configured)
                continue;
            DTrace("configured %p at %d,%d %dx%d unreported", (void*)h, x, y, width, height);
            Moved(h);
        }
    }

    // A window manager without a maximised state is asked for the window's
    // maximised place, or for its normal one off the maximised place it has
    // now, and followed once it answers (FollowFilled).
    void AskPlace(HWND hwnd, TWin& w, const RECT& place, bool maximize)
    {
        DTrace("Ask%s %p as a place: %ld,%ld %ldx%ld", maximize ? "Maximized" : "Restored", (void*)hwnd,
               (long)place.left, (long)place.top, (long)win::Width(place), (long)win::Height(place));
        const RECT from = w.screen;
        MoveTopLevel(hwnd, place);
        w.fillAsked = maximize ? std::optional<RECT>(place) : std::nullopt;
        w.leaveAsked = maximize ? std::nullopt : std::optional<RECT>(from);
        w.fillAskedAt = SDL_GetTicks64();
    }

    // A window manager with a maximised state is asked for it, or for its
    // end, and followed once it says so (FollowMaximized).
    static void AskState(HWND hwnd, TWin& w, bool maximized)
    {
        w.askedMaximized = maximized;
        w.askedAt = SDL_GetTicks64();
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
    bool FollowFilled(HWND h, TWin& w, const RECT& at, bool answered)
    {
        const bool over = SDL_GetTicks64() - w.fillAskedAt > kMaximizeAskLasts;
        const bool restore = w.leaveAsked.has_value();
        const bool given =
            restore ? !EqualRect(&at, &*w.leaveAsked)
                    : win::Width(at) == win::Width(*w.fillAsked) && win::Height(at) == win::Height(*w.fillAsked);
        if (over || !given) {
            if (over || answered) {
                DTrace("%s place refused %p: at %ld,%ld %ldx%ld", restore ? "normal" : "maximised", (void*)h,
                       (long)at.left, (long)at.top, (long)win::Width(at), (long)win::Height(at));
                w.fillAsked.reset();
                w.leaveAsked.reset();
            }
            return false;
        }
        // Where the window manager put the window is the end of what was
        // asked: nothing of ours is on its way.
        w.fillAsked.reset();
        w.leaveAsked.reset();
        w.requested.clear();
        w.screen = at;
        DTrace("%s place given %p at %ld,%ld", restore ? "normal" : "maximised", (void*)h, (long)at.left, (long)at.top);
        // The window system takes the place the server has: nothing is asked.
        const TRestoreOnExit followed(following_);
        following_ = h;
        DisplayMaximized(h, !restore, &at);
        return true;
    }

    // An Alt let go with another key or a button pressed since its press
    // anywhere on the desktop (a window manager's Alt+drag, whose button the
    // program never sees) is no Alt alone: the window system is told, in
    // its place among the input, that the input went elsewhere. The key-up
    // may be SDL's own (the pointer coming back into the window, SDL finds
    // the key let go before it reads the release).
    void AltOnDesktop(const SDL_KeyboardEvent& key, bool fromServer)
    {
        if (key.keysym.sym != SDLK_LALT && key.keysym.sym != SDLK_RALT)
            return;
        if (key.type == SDL_KEYDOWN) {
            if (fromServer && serverKey_.pressed)
                altPressed_ = serverKey_;
            return;
        }
        const std::optional<sdlx11::TKeyEvent> pressed = std::exchange(altPressed_, std::nullopt);
        if (!pressed || !desktop_.On())
            return;
        desktop_.CatchUp();
        if (desktop_.OtherPressWhileHeld(pressed->keycode, pressed->time)) {
            DTrace("input elsewhere on the desktop while Alt was held");
            DisplayInputTaken();
        }
    }

    // Whether Num Lock was on as the key was pressed: as the server's event
    // of the key (`fromServer`) says, else as SDL has it. SDL's own idea can
    // be wrong: a Num Lock turned on before the program started was off to it.
    bool NumLockOf(const SDL_KeyboardEvent& key, bool fromServer) const
    {
        return fromServer ? serverKey_.numLock : (key.keysym.mod & KMOD_NUM) != 0;
    }

    void Key(const SDL_KeyboardEvent& key, bool numLock)
    {
        bool extended = false;
        const BYTE vk = VirtualKey(key.keysym, numLock, extended);
        if (vk == 0)
            return;
        const bool up = key.type == SDL_KEYUP;
        char16_t character = 0;
        std::u16string rest;
        SDL_Event next;
        if (!up && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            const std::u16string text = TypedText(next.text.text);
            if (!text.empty())
                character = text.front();
            if (text.size() > 1)
                rest = text.substr(1);
        }
        win::InjectKey(vk, static_cast<WORD>(MapVirtualKeyA(vk, 0)), up, extended, character, inputTime_);
        Type(rest, inputTime_);
    }

    // Text an input method or the keyboard committed, as the characters of
    // the code page it is typed in. It becomes them whole, before it is
    // typed character by character: a letter sent as a base and a combining
    // mark is the one letter, not a letter and a '?'.
    static std::u16string TypedText(const char* utf8) { return AnsiToWide(Utf8ToAnsi(utf8)); }

    static void Type(const std::u16string& text, DWORD time)
    {
        for (char16_t c : text) {
            INPUT in[2];
            in[0].type = in[1].type = INPUT_KEYBOARD;
            in[0].ki.wScan = in[1].ki.wScan = c;
            in[0].ki.time = in[1].ki.time = time;
            in[0].ki.dwFlags = KEYEVENTF_UNICODE;
            in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
            SendInput(2, in, sizeof(INPUT));
        }
    }

    std::map<HWND, TWin> windows_;
    std::map<Uint32, HWND> byId_;
    TSdlSystemTray tray_;
    Uint32 trayWindowsSeen_ = 0;  // the newest SDL window the tray knows of
    Uint64 trayCheckedAt_ = 0;
    bool trayReachable_ = false;  // as the last pump left it
    std::map<int, SDL_Cursor*> system_;
    SDL_Cursor* custom_ = nullptr;
    HWND top_ = nullptr;
    std::vector<HWND> stack_;
    int wakeFd_;  // Wake's counter: written by any thread, read by the loop
    bool pumping_ = false;
    Uint64 lastPump_ = 0;     // when the last outer pump began or wait ended (the trace's gaps)
    Uint64 pumpStarted_ = 0;  // when the pump running now began
    bool heldTraced_ = false;
    bool wm_ = false;
    Uint64 wmCheckedAt_ = 0;
    unsigned long wmWindow_ = 0;               // the window the window manager announces itself by
    std::optional<bool> sdlFocusesShown_;      // no window manager as SDL started (read at its first window)
    std::optional<unsigned long> wmFollowed_;  // that window at the last pump (0: none)
    Uint32 wmWatchedUpTo_ = 0;                 // the newest SDL window when the root was last watched
    Uint64 focusLostAt_ = 0;
    // The window of ours the keys go to, as the server's last focus event
    // read says (nullptr: none of ours).
    SDL_Window* keysTo_ = nullptr;
    sdlx11::TPress userPress_;  // the last key or button pressed the program read
    // The program's clock against the server's, and the time on it of the
    // server's input event read last (0: the event read last is no input).
    TServerTimes serverTimes_;
    DWORD inputTime_ = 0;
    // Every key and button of the whole desktop, and the server's key event
    // read last (an Alt's press while it is held).
    sdlx11::TDesktopInput desktop_;
    bool desktopTried_ = false;
    sdlx11::TKeyEvent serverKey_;
    std::optional<sdlx11::TKeyEvent> altPressed_;
    // The window to take the keys for the user's last press once it is
    // shown, that press, and since when.
    HWND keysFor_ = nullptr;
    sdlx11::TPress keysForPress_;
    unsigned long casePresses_ = 0;       // the presses the record had taken as the last case was built
    bool dropText_ = false;               // the text of the key dropped last (in a restart's guard) goes too
    bool offersOnly_ = false;             // the windows take offers only (OffersOnly)
    unsigned long restartToManager_ = 0;  // the record's presses to the window manager as the guard began
    Uint64 restartAt_ = 0;  // when the window manager last started, stopped or was replaced (restartHand_)
    // The restart's guard (StartRestartGuard): the user's last press,
    // elsewhere, as it began, and the window it went to.
    std::optional<sdlx11::TPress> restartHand_;
    sdlx11::TKeyboard restartTo_;
    Uint64 keysForSince_ = 0;
    bool hadKeys_ = false;       // the server has given one of our windows the keys
    bool cameBack_ = false;      // input read while the keys were elsewhere, not followed by them yet
    HWND keysLastIn_ = nullptr;  // the window (not a pop-up) the server gave the keys to last
    Uint64 focusSettlesAt_ = 0;
    POINT pointer_{};  // the screen position of the server's last pointer event
    bool pointerKnown_ = false;
    Uint32 sdlButtons_ = 0;      // the buttons SDL holds for pressed, as its events told
    Uint32 serverReleased_ = 0;  // of those, the ones let go from the server's state
    bool captured_ = false;      // the window system holds the mouse captured
    HWND following_ = nullptr;   // the window whose place the window system is taking from the server
    // What the event before the one taken was: a key event of SDL's own
    // comes after a focus change or another such key event, a user's key
    // after the server's key event.
    enum class TLast { Other, ServerKey, FocusChange, SdlKey };
    TLast last_ = TLast::Other;
    // Idle reports to a test (MG_IDLE_REPORT, see Idle): the last number
    // asked and the last answered, the server's events taken since that
    // answer, and when the query waiting for an answer came.
    const bool idleReport_ = std::getenv("MG_IDLE_REPORT") != nullptr;
    unsigned long idleAsked_ = 0;
    unsigned long idleAnswered_ = 0;
    unsigned long eventsSinceAnswer_ = 0;
    Uint64 idleAskedAt_ = 0;
};

}  // namespace

bool SdlQueueMouse(TDisplay& display, HWND window, TSdlMouseInput kind, int x, int y, int value)
{
    auto* sdl = dynamic_cast<TSdlDisplay*>(&display);
    return sdl != nullptr && sdl->QueueMouse(window, kind, x, y, value);
}

std::unique_ptr<TDisplay> CreateSdlDisplay(std::string* error)
{
    // SDL would turn SIGINT and SIGTERM into a quit event that no window
    // asks for; the program keeps the system's handling (it ends).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The windows show buffers the program paints itself: the video driver's
    // own frame buffer (shared memory on X11) serves them. A GL-backed one
    // would make every SDL window again, as a new server window mapped on
    // top of the others, at its first present, and load a software GL stack
    // of some 100 MB on a machine without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL drops a click that comes within a few milliseconds of its window
    // gaining the focus; whether a click that activates also acts is the
    // window system's to decide (WM_MOUSEACTIVATE), and the focus moves
    // under the pointer often here (a pop-up's focus is handed back).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A new connection to an X server fails now and then (a busy server
    // refuses it or resets it before its set-up: about one in a hundred
    // when connections come quickly), and SDL would then take the next
    // video driver that starts: with no Wayland either, its off-screen one,
    // which shows nothing. With an X display the X driver is tried a few
    // times before the others; a driver that shows nothing is taken only
    // when it is asked for by name (SDL_VIDEODRIVER).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool named = asked != nullptr && *asked != '\0';
    const char* x = SDL_getenv("DISPLAY");
    const int xTries = !named && x != nullptr && *x != '\0' ? 8 : 0;
    std::string failure;
    for (int attempt = 1; attempt <= xTries + 1; ++attempt) {
        if (attempt > 1)
            SDL_Delay(25 * attempt);
        if (attempt <= xTries)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        else
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        bool started = false;
        {
            // On X11 SDL connects to the session's D-Bus, whose library
            // keeps a block of that connection for the life of the process:
            // left out of the leak check here, where it is made.
            const TLeakCheckOff leaksOfDbus;
            started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        if (!started) {
            failure = SDL_GetError();
            continue;
        }
        const std::string driver = SDL_GetCurrentVideoDriver();
        if (named || (driver != "offscreen" && driver != "dummy" && driver != "evdev"))
            return std::make_unique<TSdlDisplay>();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        failure = "no display to show windows on (only SDL's \"" + driver + "\" video driver started)";
    }
    if (error != nullptr)
        *error = failure;
    return nullptr;
}
