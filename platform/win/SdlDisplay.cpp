// The SDL2 display: the face the window system talks to (Display.h). It
// owns the display's parts and hands each call to the part that owns it;
// it keeps no state of its own.
//
// - The windows' table (SdlWindows.h): one record for each top-level
//   window, given to every part.
// - The events (SdlEvents.h): the pump, the wait and the idle reports.
// - The window manager (SdlWindowManager.h): what it is asked and what is
//   followed of it.
// - The keys (SdlKeys.h): where the keyboard focus goes, as the rule of the
//   keys says (KeysFollowTheHand.h), and the restart's guard.
// - Input (SdlInput.h): the mouse, the keyboard and text.
// - Surfaces (SdlSurfaces.h) and cursors (SdlCursors.h).
// - The notification area's icons dock in the X11 system tray while there
//   is one (SdlSystemTray.h), which is the area the user can reach while it
//   holds every icon.
// The X server is asked directly (the X11*.h files) where SDL has no call.
// The clipboard's text is SDL's, its line breaks the X desktop's.
#include <SDL.h>

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/LeakCheck.h"
#include "platform/win/SdlCursors.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/SdlEvents.h"
#include "platform/win/SdlInput.h"
#include "platform/win/SdlKeys.h"
#include "platform/win/SdlSurfaces.h"
#include "platform/win/SdlSystemTray.h"
#include "platform/win/SdlWindowManager.h"
#include "platform/win/SdlWindows.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11Connection.h"

namespace {

class TSdlDisplay final : public TDisplay {
public:
    TSdlDisplay()
    {
        keys_.SetWindowManager(wm_);
        SDL_StartTextInput();
        sdlx11::InstallErrorHandler();
        // The server's pointer events come first as they are, with the
        // pointer's screen position (SdlInput.h).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    ~TSdlDisplay() override
    {
        keys_.Desktop().Stop();  // its thread wakes the loop
        tray_.Detach();
        for (auto& [h, w] : windows_) {
            if (w.surface.shape != nullptr)
                DeleteObject(w.surface.shape);
            if (w.window != nullptr)
                SDL_DestroyWindow(w.window);
        }
        cursors_.Free();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    [[nodiscard]] const char* Name() const override { return "sdl"; }
    [[nodiscard]] std::vector<TMonitor> Monitors() override { return wm_.Monitors(); }

    void ShowTopLevel(HWND hwnd, const RECT& screen) override { wm_.ShowTopLevel(hwnd, screen); }
    void MoveTopLevel(HWND hwnd, const RECT& screen) override { wm_.MoveTopLevel(hwnd, screen); }
    void HideTopLevel(HWND hwnd) override { wm_.HideTopLevel(hwnd); }

    // Every part forgets the window.
    void DestroyTopLevel(HWND hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return;
        SDL_Window* window = it->second.window;
        if (window != nullptr) {
            windows_.ById().erase(SDL_GetWindowID(window));
            if (it->second.visible)
                keys_.KeysToActive(hwnd);
        }
        keys_.Forget(hwnd, window);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        if (it->second.surface.shape != nullptr)
            DeleteObject(it->second.surface.shape);
        windows_.erase(it);
        wm_.Forget(hwnd);
    }

    void RestackTopLevels(const std::vector<HWND>& topFirst) override { wm_.RestackTopLevels(topFirst); }
    void ActivateTopLevel(HWND hwnd) override { wm_.ActivateTopLevel(hwnd); }
    void BringToFront(HWND hwnd) override { wm_.BringToFront(hwnd); }
    void RequestAttention(HWND hwnd) override { wm_.RequestAttention(hwnd); }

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

    void SetTitle(HWND hwnd, const char* windows1252) override { wm_.SetTitle(hwnd, windows1252); }
    void SetShape(HWND hwnd, HRGN region) override { surfaces_.SetShape(hwnd, region); }
    void SetOpacity(HWND hwnd, BYTE alpha) override { surfaces_.SetOpacity(hwnd, alpha); }
    void SetMinimized(HWND hwnd, bool minimized) override { wm_.SetMinimized(hwnd, minimized); }
    bool AskMinimized(HWND hwnd) override { return wm_.AskMinimized(hwnd); }
    void SetMaximized(HWND hwnd, bool maximized) override { wm_.SetMaximized(hwnd, maximized); }
    bool AskMaximized(HWND hwnd, const RECT& maximized) override { return wm_.AskMaximized(hwnd, maximized); }
    bool AskRestored(HWND hwnd, const RECT& normal) override { return wm_.AskRestored(hwnd, normal); }
    void SetSizeLimits(HWND hwnd, SIZE least, SIZE largest) override { wm_.SetSizeLimits(hwnd, least, largest); }

    void Present(HWND hwnd, const TSurfaceView& pixels, const RECT& dirty) override
    {
        surfaces_.Present(hwnd, pixels, dirty);
    }
    [[nodiscard]] bool CanAnimate() const override { return true; }

    void ShowCursorImage(HCURSOR cursor) override { cursors_.ShowCursorImage(cursor); }
    void CaptureMouse(bool on) override { input_.CaptureMouse(on); }

    [[nodiscard]] bool InputArrived() override { return events_.InputArrived(); }
    void PumpEvents() override { events_.PumpEvents(); }
    void Wait(std::uint32_t milliseconds) override { events_.Wait(milliseconds); }
    void Wake() override { events_.Wake(); }
    void Idle(bool (*loopIdle)()) override { events_.Idle(loopIdle); }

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

    [[nodiscard]] HBITMAP Screenshot(HWND hwnd) override { return surfaces_.Screenshot(hwnd); }

    bool QueueMouse(HWND window, TSdlMouseInput kind, int x, int y, int value)
    {
        return input_.QueueMouse(window, kind, x, y, value);
    }

private:
    // The parts, each given what it shares with the others; the keys and
    // the window manager ask each other (SetWindowManager).
    TSdlWindows windows_;
    TSdlSystemTray tray_;
    TSdlKeys keys_{windows_};
    TSdlWindowManager wm_{windows_, keys_, tray_};
    TSdlInput input_{windows_, keys_.Desktop()};
    TSdlSurfaces surfaces_{windows_};
    TSdlCursors cursors_;
    TSdlEvents events_{windows_, keys_, wm_, input_, tray_};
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
