// The SDL display's window manager: what it is asked and what the display
// follows of it. The window system stays the one authority, with or without
// a window manager; one may start, stop or be replaced at any time, and the
// display follows at once (FollowWindowManager), restacking and focusing
// the windows itself when none is left.
//
// - Moving and sizing are the window system's own loops (a caption or edge
//   press is an ordinary click here, not a drag the window manager takes
//   over). The display asks for each place (MoveTopLevel) and follows the
//   places the server reports that are none of its own requests on their
//   way (Moved, FollowConfigured).
// - A window shown while others are disabled (a modal one) is transient for
//   the topmost of them, so a window manager keeps it above; without a
//   window manager the stacking is set on the server as the window system
//   keeps it.
// - Minimised windows keep their place: the window manager iconifies them,
//   and a window the outside world restores, maps or iconifies becomes a
//   WM_SYSCOMMAND to the window (OutsideState). The program's own minimise
//   of any window only asks the window manager (AskMinimized): the window
//   stays as it is until it is iconified, for good under one that never
//   iconifies (i3), and without a window manager it stays. Only a window on
//   its way into a tray the user can see (its icon docked, mapped and
//   viewable) is minimised at once; without a window manager it is
//   unmapped, and restored when the tray goes or lets go of the icons. A
//   minimised window that is hidden (into the tray) is withdrawn, off the
//   task bar, which SDL does only for mapped windows.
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
// - A window is shown once the server has it mapped, and its map asked
//   again while it is not (ShowOnceMapped, FollowLostMaps).
// - The monitors are the heads Xinerama joins into one screen, where there
//   are several (SDL sees one display there), else SDL's displays.
// What it asks of the keys (whether the program may take them, the moves)
// goes to the keys' part.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/Display.h"
#include "platform/win/SdlKeys.h"
#include "platform/win/SdlWindows.h"

class TSdlSystemTray;
struct SDL_SysWMmsg;

class TSdlWindowManager final : public TWindowManagerPresence {
public:
    TSdlWindowManager(TSdlWindows& windows, TSdlKeys& keys, TSdlSystemTray& tray)
        : windows_(windows), keys_(keys), tray_(tray)
    {}
    TSdlWindowManager(const TSdlWindowManager&) = delete;
    TSdlWindowManager& operator=(const TSdlWindowManager&) = delete;

    // Whether a window manager runs now (asked again at most once a second).
    [[nodiscard]] bool WindowManager() override;
    // Asked again at the next WindowManager() (the root window said it changed).
    void CheckAgain() { wmCheckedAt_ = 0; }
    // The window the window manager announces itself by (0: none).
    [[nodiscard]] unsigned long ManagerWindow() const { return wmWindow_; }
    [[nodiscard]] std::vector<TMonitor> Monitors();

    // What is asked.
    void ShowTopLevel(HWND hwnd, const RECT& screen);
    void MoveTopLevel(HWND hwnd, const RECT& screen);
    void HideTopLevel(HWND hwnd);
    void RestackTopLevels(const std::vector<HWND>& topFirst);
    void ActivateTopLevel(HWND hwnd);
    void BringToFront(HWND hwnd);
    void RequestAttention(HWND hwnd);
    void SetTitle(HWND hwnd, const char* windows1252);
    void SetMinimized(HWND hwnd, bool minimized);
    bool AskMinimized(HWND hwnd);
    void SetMaximized(HWND hwnd, bool maximized);
    bool AskMaximized(HWND hwnd, const RECT& maximized);
    bool AskRestored(HWND hwnd, const RECT& normal);
    void SetSizeLimits(HWND hwnd, SIZE least, SIZE largest);
    // A window destroyed.
    void Forget(HWND hwnd);

    // What is followed: the server's events as they are read, then, once
    // the pump has taken them, what they changed.
    void ReadServerEvent(const SDL_SysWMmsg* message, TSdlWindow& w);
    void Moved(HWND h);
    void OutsideState(HWND h, bool minimized);
    bool FollowMaximized(HWND h);
    void FollowConfigured();
    // `rootFirstWatched`: called with a window once the root window is
    // first watched.
    void FollowWindowManager(const std::function<void(SDL_Window*)>& rootFirstWatched);
    void FollowLostMaps();
    void FollowIgnoredIconify();
    void GiveBackIconic();
    // Whether a map asked again or an iconify is being looked at (once a
    // second).
    [[nodiscard]] bool LooksAgainSoon() const;

private:
    RECT WithinWorkArea(const RECT& r);
    void RestackAll();
    void RestackOnServer(const std::vector<SDL_Window*>& order);
    bool AskedBackInside(HWND h, TSdlWindow& w, const RECT& at);
    void ShowOnceMapped(HWND hwnd, TSdlWindow& w, void (*show)(SDL_Window*));
    TSdlWindow& Ensure(HWND hwnd, const RECT& screen);
    void Create(HWND hwnd, TSdlWindow& w);
    static void ApplySizeLimits(const TSdlWindow& w);
    static void KeepSdlSize(TSdlWindow& w, int width, int height);
    static bool SamePoint(const POINT& a, const POINT& b);
    static bool PassRequests(TSdlWindow& w, const POINT& place);
    void AskPlace(HWND hwnd, TSdlWindow& w, const RECT& place, bool maximize);
    static void AskState(HWND hwnd, TSdlWindow& w, bool maximized);
    bool FollowFilled(HWND h, TSdlWindow& w, const RECT& at, bool answered);

    TSdlWindows& windows_;
    TSdlKeys& keys_;
    TSdlSystemTray& tray_;
    HWND top_ = nullptr;
    std::vector<HWND> stack_;
    bool wm_ = false;
    std::uint64_t wmCheckedAt_ = 0;
    unsigned long wmWindow_ = 0;               // the window the window manager announces itself by
    std::optional<bool> sdlFocusesShown_;      // no window manager as SDL started (read at its first window)
    std::optional<unsigned long> wmFollowed_;  // that window at the last pump (0: none)
    std::uint32_t wmWatchedUpTo_ = 0;          // the newest SDL window when the root was last watched
    HWND following_ = nullptr;                 // the window whose place the window system is taking from the server
};
