// The display: where top-level windows appear and where input comes from.
//
// The window system keeps every window, message and pixel itself; a display
// only presents the pixel buffers of top-level windows and turns the outside
// world's events into injected input (SendInput) and window notices. Two
// displays implement the interface: the headless one (HeadlessDisplay.h),
// used by every test, keeps the buffers off-screen and gets its input from
// the test; the SDL2 one (SdlDisplay.h) shows real borderless windows.
//
// WinInit takes the display installed with SetDisplay, or chooses one from
// the environment: MG_DISPLAY=headless or MG_DISPLAY=sdl; without it, SDL2
// when a display server is reachable (DISPLAY or WAYLAND_DISPLAY set), else
// headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/win/UserTypes.h"

constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
// How long the program's maximise asked of a window manager waits for its
// answer (TDisplay::AskMaximized), in the clock's milliseconds: one answers
// at once, ten times slower on a busy machine; one that never maximises (a
// tiling one, a refused request) never answers.
constexpr std::uint64_t kMaximizeAskLasts = 5000;

struct TTrayAreaIcon;

struct TMonitor {
    RECT bounds;  // screen coordinates
    RECT work;    // the part not taken by task bars and docks
};

class TDisplay {
public:
    virtual ~TDisplay() = default;

    [[nodiscard]] virtual const char* Name() const = 0;
    // The monitors, the primary first; never empty.
    [[nodiscard]] virtual std::vector<TMonitor> Monitors() = 0;

    // --- Top-level windows (GUI thread) ---------------------------------
    // A top-level window became visible, moved or changed size (screen
    // coordinates), or was hidden or destroyed.
    virtual void ShowTopLevel(HWND hwnd, const RECT& screen) = 0;
    virtual void MoveTopLevel(HWND hwnd, const RECT& screen) = 0;
    virtual void HideTopLevel(HWND hwnd) = 0;
    virtual void DestroyTopLevel(HWND hwnd) = 0;
    // The z-order of the visible top-level windows changed (topmost first).
    virtual void RestackTopLevels(const std::vector<HWND>& topFirst) = 0;
    virtual void SetTitle(HWND hwnd, const char* windows1252) = 0;
    // The window region changed (window coordinates; nullptr = none).
    virtual void SetShape(HWND hwnd, HRGN region) = 0;
    // LWA_ALPHA opacity (255 = opaque).
    virtual void SetOpacity(HWND hwnd, BYTE alpha) = 0;
    virtual void SetMinimized(HWND hwnd, bool minimized) = 0;
    // The program minimises this shown window (its button, SC_MINIMIZE,
    // SW_MINIMIZE), one that does not go into the notification area
    // (TrayAreaHidesMinimizedMessage): true where the outside world decides
    // whether it is minimised (a window manager), which the display asks,
    // and where nothing could take the window in (a desktop without a
    // window manager). The window then stays as it is, shown, painted and
    // taking input, until the display reports the outside world minimised
    // it (the SC_MINIMIZE it posts); one that never iconifies (a tiling
    // window manager) leaves it so. False: the window system minimises the
    // window itself.
    [[nodiscard]] virtual bool AskMinimized(HWND) { return false; }
    // The window was maximised, or restored from maximised (a minimised
    // window that restores to maximised counts as maximised): the display
    // tells a window manager.
    virtual void SetMaximized(HWND, bool) {}
    // The program maximises this shown window (its button, SC_MAXIMIZE,
    // SW_SHOWMAXIMIZED) to `maximized`, where the window system would put
    // it: true where the outside world decides whether it is maximised and
    // where (a window manager), which the display asks. The window then
    // stays as it is until the display reports the outside world maximised
    // it (DisplayMaximized); one that keeps the window's size (a tiling
    // window manager's tile) may never say so, and the window is not
    // maximised. A window manager that has no maximised state (i3) is asked
    // for `maximized` as a place: where it gives the window that size, the
    // display reports it maximised where it is. False: the window system
    // maximises and places the window itself.
    // The ask lasts kMaximizeAskLasts: a maximise from outside after that is
    // the outside world's own.
    [[nodiscard]] virtual bool AskMaximized(HWND, const RECT& /*maximized*/) { return false; }
    // The program restores this shown maximised window (its button,
    // SC_RESTORE, SW_RESTORE) to `normal`: true where the outside world
    // decides whether it is maximised (a window manager), which the display
    // asks. The window stays maximised until the display reports the
    // outside world restored it (DisplayMaximized); one that ignores the
    // request leaves it so. A window manager that has no maximised state is
    // asked for `normal` as a place: where it moves the window off its
    // maximised place, the display reports it restored there. False: the
    // window system restores the window itself.
    [[nodiscard]] virtual bool AskRestored(HWND, const RECT& /*normal*/) { return false; }
    // The least and the largest size a top-level window takes
    // (WM_GETMINMAXINFO's tracking sizes; a largest of 0 along an axis: no
    // limit there), told as the window shows and whenever they may have
    // changed: a window manager's resize keeps within them. A window that is
    // not sizeable is told its own size as both.
    virtual void SetSizeLimits(HWND, SIZE /*least*/, SIZE /*largest*/) {}
    // The window system made this top-level window the active one: the
    // display gives it the keyboard focus where the outside world decides
    // that (a window manager, or the X server when there is none).
    virtual void ActivateTopLevel(HWND) {}
    // The user reached for a window that takes no input (the owner of a
    // modal one): `hwnd`, the active window that does, is put above the
    // program's other windows on the screen and given the keyboard, even
    // where the display believes it is so already.
    virtual void BringToFront(HWND) {}
    // A window of the program, which is in the background, wants the user:
    // the display may mark it as asking for attention (until it is
    // activated), never raise it or give it the keyboard.
    virtual void RequestAttention(HWND) {}
    // The system's beep where the user is: on a desktop the server's bell,
    // which the desktop gives as its alert sound or a flash of the screen.
    virtual void Bell() {}
    // The pixels changed inside `dirty` (window coordinates).
    virtual void Present(HWND hwnd, const TSurfaceView& pixels, const RECT& dirty) = 0;
    // Whether AnimateWindow can run here.
    [[nodiscard]] virtual bool CanAnimate() const = 0;

    // --- The notification area (TrayArea.h) -------------------------------
    // Whether the notification area the tray icons are listed in is one the
    // user can reach: the in-process area stands for the desktop's where no
    // desktop is shown; a real desktop has one while its own area is there
    // (an X11 system tray), and without it nothing may hide itself there.
    [[nodiscard]] virtual bool HasNotificationArea() const { return true; }
    // An icon of the area was added or changed / removed: a display with a
    // desktop area of its own shows it there (and again whenever one
    // appears).
    virtual void ShowTrayIcon(const TTrayAreaIcon&) {}
    virtual void RemoveTrayIcon(HWND /*window*/, UINT /*id*/) {}

    // --- Pointer ----------------------------------------------------------
    // The cursor to show (nullptr: none). The cursor object stays valid until
    // the next call.
    virtual void ShowCursorImage(HCURSOR cursor) = 0;
    // Mouse capture: while on, motion outside the windows is still reported.
    virtual void CaptureMouse(bool on) = 0;

    // --- Events -----------------------------------------------------------
    // Turns the events that arrived into input and window notices (GUI
    // thread; never blocks).
    virtual void PumpEvents() = 0;
    // Whether a key, a mouse button, the wheel or a drag's move has arrived
    // that PumpEvents has not turned into input yet (GUI thread; never
    // blocks): nothing is taken and no window is told of anything.
    [[nodiscard]] virtual bool InputArrived() { return false; }
    // Blocks until an event arrives, Wake is called or `milliseconds` pass
    // on the clock (INFINITE: no limit).
    virtual void Wait(std::uint32_t milliseconds) = 0;
    // Ends a Wait; any thread.
    virtual void Wake() = 0;
    // The loop is about to Wait. A display that reports idleness to a test
    // driving the program (the SDL display under MG_IDLE_REPORT, once the
    // test asked) calls `loopIdle` to learn whether the window system is
    // idle: the loop that waits waits for the user (not for a server's
    // reply: BeginOutsideWait in User.h), with no message posted, no input
    // queued, no window left to paint and every painted pixel presented,
    // no timer due and none set to run once soon (under a second, not
    // fired yet: the rest of what an input asked for). Timers that run on
    // their own period do not count, nor does a modal window or an open
    // menu waiting for the user. The check changes nothing and sends
    // nothing, but takes a lock and walks the windows: a display with no
    // question to answer leaves it, and the wait costs nothing more.
    virtual void Idle(bool (*loopIdle)()) { (void)loopIdle; }

    // --- Clipboard text (Windows-1252 text; displays without a system
    // clipboard keep it in-process, see Clipboard.h) ------------------------
    [[nodiscard]] virtual bool HasSystemClipboard() const = 0;
    virtual void SetClipboardText(const char* windows1252) = 0;
    [[nodiscard]] virtual bool GetClipboardText(std::string& windows1252) = 0;

    // --- Reading back -----------------------------------------------------
    // The window's pixels as the display shows them (a 32-bit DIB section the
    // caller deletes), nullptr when it cannot tell.
    [[nodiscard]] virtual HBITMAP Screenshot(HWND hwnd) = 0;
};

// The display in use; WinInit must have run.
[[nodiscard]] TDisplay& CurrentDisplay();
// Installs the display WinInit will use (before WinInit, or after the last
// WinShutdown). The window system owns it from then on.
void SetDisplay(std::unique_ptr<TDisplay> display);
// The display the environment asks for (see the top of this file).
[[nodiscard]] std::unique_ptr<TDisplay> CreateDisplayFromEnvironment();

// ===== Notices from displays (GUI thread, inside PumpEvents) ================

// The system moved or resized a top-level window (the user dragged it, a
// window manager resized it): the window system repositions it as
// SetWindowPos would, at the size the system gave, which may be outside the
// window's size limits (WM_GETMINMAXINFO is not applied: a tiling window
// manager's tile may be smaller than the least size); a window that is not
// sizeable keeps its size. Where the window ends up elsewhere than `screen`,
// the display is told to move it there.
void DisplayMovedWindow(HWND hwnd, const RECT& screen);
// The system maximised the window (a window manager, asked by the user, by
// the program or by anyone through its state) or took it out of the maximised state: the
// window system follows with WM_SYSCOMMAND SC_MAXIMIZE or SC_RESTORE, as the
// window's own buttons do, carried out before this returns (a window
// without WS_MAXIMIZEBOX stays as it is, and the display is told so). `placed`: where the system keeps the
// maximised window (a window manager places it); while it stays maximised
// the window keeps that place, whatever it asks for itself. Taken out of
// the maximised state, `placed` is where the system put the window back,
// which the window restores to (unless it is still the maximised place).
void DisplayMaximized(HWND hwnd, bool maximized, const RECT* placed);
// The user asked the system to close the window: WM_SYSCOMMAND SC_CLOSE.
void DisplayCloseRequest(HWND hwnd);
// The application gained or lost the input focus as a whole. Lost, the
// program is in the background until a window of it is activated again: a
// focus given meanwhile is remembered for that activation, not taken.
void DisplayActivated(HWND hwnd, bool active);
// The window's pixels must be shown again (presents the buffer).
void DisplayExposed(HWND hwnd);
// A key's state changed without the user pressing or letting go of it for
// the program (the keyboard went to another window while the key was down,
// or came back while it is): the key state follows, in its place among the
// input, and no window gets a key message; an Alt so touched selects no
// menu bar when it is let go.
void DisplayKeyState(BYTE vk, bool down);
// Another program took the keyboard or the pointer for a while and gave it
// back (a window manager's binding of a key or a button held with Alt): a
// key held meanwhile was part of that program's combination, and an Alt so
// held selects no menu bar when it is let go. In its place among the input.
void DisplayInputTaken();
// The time on the program's clock (message time: GetMessageTime, the
// double-click rule) at which the user made an input that a display server
// dated with a clock of its own, in milliseconds that wrap at 32 bits (the
// X server's time): a display keeps one for its server and dates each press,
// release, move and key it reads by it, so two presses made close together
// but read far apart (the program was busy between them) are a double click,
// and two made far apart but read together are not. The two clocks are tied
// by an offset anchored as events arrive: an event is read after it is made,
// so the least offset seen is the truest; an event that would date from
// after it was read (the first, or a clock that runs slower than the
// server's: a manual one in tests) moves the anchor and is dated now.
class TServerTimes {
public:
    [[nodiscard]] DWORD MessageTimeOf(std::uint32_t serverTime);

private:
    bool anchored_ = false;
    std::uint32_t offset_ = 0;  // message time less server time, modulo 2^32
};
// The pixel buffer of a top-level window (what it shows), for displays.
[[nodiscard]] bool DisplayPixels(HWND hwnd, TSurfaceView& pixels);
// The user pressed or released mouse button `button` (1 left, 2 middle,
// 3 right) on an icon of the notification area, at a screen point, at `time`
// (milliseconds of the display's clock): the icon's callback message is
// posted to its window (a second press soon after on the same icon a double
// click), with the cursor moved there first.
void DisplayTrayMouse(HWND window, UINT id, int button, bool down, POINT screen, DWORD time);
// The desktop's notification area appeared or went away: every icon's window
// gets TrayAreaChangedMessage().
void DisplayTrayAreaChanged();
// The monitors or their work areas changed (a screen was resized, a panel
// came or went): the window system reads them again from the display.
void DisplayMonitorsChanged();
