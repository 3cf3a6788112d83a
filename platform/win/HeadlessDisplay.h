// The headless display: every top-level window stays an off-screen buffer,
// input comes only from SendInput, and what the window system told the
// display is kept for tests to read. Used by every test.
//
// When the message loop has nothing to do and would wait, the display calls
// the idle handler a test installed (which may inject input or post a
// message); on a manual clock a wait with nothing that could ever end it
// raises EInvalidOperation instead of hanging the test.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Display.h"
#include "platform/win/TrayArea.h"

class THeadlessDisplay final : public TDisplay {
public:
    // One 1024 x 768 monitor whose work area is the whole screen, unless given.
    explicit THeadlessDisplay(std::vector<TMonitor> monitors = {});
    ~THeadlessDisplay() override;
    THeadlessDisplay(const THeadlessDisplay&) = delete;
    THeadlessDisplay& operator=(const THeadlessDisplay&) = delete;

    [[nodiscard]] const char* Name() const override { return "headless"; }
    [[nodiscard]] std::vector<TMonitor> Monitors() override
    {
        ++monitorReads_;
        return monitors_;
    }

    void ShowTopLevel(HWND hwnd, const RECT& screen) override;
    void MoveTopLevel(HWND hwnd, const RECT& screen) override;
    void HideTopLevel(HWND hwnd) override;
    void DestroyTopLevel(HWND hwnd) override;
    void RestackTopLevels(const std::vector<HWND>& topFirst) override;
    void SetTitle(HWND hwnd, const char* windows1252) override;
    void SetShape(HWND hwnd, HRGN region) override;
    void SetOpacity(HWND hwnd, BYTE alpha) override;
    void SetMinimized(HWND hwnd, bool minimized) override;
    void SetMaximized(HWND hwnd, bool maximized) override;
    [[nodiscard]] bool AskMaximized(HWND hwnd, const RECT& maximized) override;
    [[nodiscard]] bool AskMinimized(HWND hwnd) override;
    void SetSizeLimits(HWND hwnd, SIZE least, SIZE largest) override;
    void ActivateTopLevel(HWND hwnd) override { activated_.push_back(hwnd); }
    void BringToFront(HWND hwnd) override { broughtToFront_.push_back(hwnd); }
    void RequestAttention(HWND hwnd) override { attention_.push_back(hwnd); }
    void Bell() override { ++bells_; }
    void Present(HWND hwnd, const TSurfaceView& pixels, const RECT& dirty) override;
    [[nodiscard]] bool CanAnimate() const override { return true; }
    [[nodiscard]] bool HasNotificationArea() const override { return notificationArea_; }
    void ShowTrayIcon(const TTrayAreaIcon& icon) override;
    void RemoveTrayIcon(HWND window, UINT id) override;
    void ShowCursorImage(HCURSOR cursor) override { cursor_ = cursor; }
    void CaptureMouse(bool on) override { captured_ = on; }
    void PumpEvents() override
    {
        if (pump_)
            pump_();
    }
    // Input comes only from SendInput, queued at once.
    [[nodiscard]] bool InputArrived() override
    {
        if (pump_)
            pump_();
        return false;
    }
    void Wait(std::uint32_t milliseconds) override;
    void Wake() override;
    // Finds whether the loop is idle before every wait, unless told not to
    // report (SetReportsIdle).
    void Idle(bool (*loopIdle)()) override
    {
        if (!reportsIdle_)
            return;
        ++idleChecks_;
        if (loopIdle())
            ++idles_;
    }
    [[nodiscard]] bool HasSystemClipboard() const override { return false; }
    void SetClipboardText(const char*) override {}
    [[nodiscard]] bool GetClipboardText(std::string&) override { return false; }
    // A copy of the window's buffer.
    [[nodiscard]] HBITMAP Screenshot(HWND hwnd) override;

    // --- For tests ------------------------------------------------------
    // Called when the loop would wait; returns true when it made something
    // happen. nullptr removes it.
    void SetIdleHandler(std::function<bool()> handler) { idle_ = std::move(handler); }
    // Called each time the window system reads the display's events or
    // looks for input among them (as a real display's arrive while the
    // program works: the handler may inject input). nullptr removes it.
    void SetPumpHandler(std::function<void()> handler) { pump_ = std::move(handler); }

    struct TWindowRecord {
        bool visible = false;
        RECT screen{};
        std::string title;  // Windows-1252
        bool shaped = false;
        RECT shapeBox{};
        BYTE opacity = 255;
        bool minimized = false;
        bool maximized = false;
        int maximizeAsks = 0;  // how often the program asked the window manager played to maximise it
        int minimizeAsks = 0;  // and to minimise it
        SIZE least{};          // the size limits last told
        SIZE largest{};        // 0: none along that axis
        int presents = 0;
        RECT lastDirty{};
    };
    // What the display knows of a top-level window (nullptr: never shown).
    [[nodiscard]] const TWindowRecord* Record(HWND hwnd) const;
    // The visible top-level windows, top first, as last told.
    [[nodiscard]] const std::vector<HWND>& Stack() const { return stack_; }
    [[nodiscard]] HCURSOR ShownCursor() const { return cursor_; }
    [[nodiscard]] bool MouseCaptured() const { return captured_; }
    [[nodiscard]] int Waits() const { return waits_; }
    // How often the loop was found idle before a wait (TDisplay::Idle),
    // and how often it was asked.
    [[nodiscard]] int Idles() const { return idles_; }
    [[nodiscard]] int IdleChecks() const { return idleChecks_; }
    // Plays a display that reports idleness (as the SDL display does to a
    // test that asks) or one that does not (on by default).
    void SetReportsIdle(bool reports) { reportsIdle_ = reports; }
    // The windows the window system activated, in order.
    [[nodiscard]] const std::vector<HWND>& Activations() const { return activated_; }
    // The windows brought to the front because the user reached for a
    // window a modal one shuts out, in order.
    [[nodiscard]] const std::vector<HWND>& BroughtToFront() const { return broughtToFront_; }
    // The windows that asked for the user's attention, in order.
    [[nodiscard]] const std::vector<HWND>& AttentionRequests() const { return attention_; }
    // How often the bell rang.
    [[nodiscard]] int Bells() const { return bells_; }
    // Plays a desktop whose notification area the user cannot reach, or one
    // whose area appears or goes away (as DisplayTrayAreaChanged reports it
    // when the window system runs).
    void SetNotificationArea(bool reachable);
    // Plays a window manager that decides whether a shown window is
    // maximised and where: the program's maximise is asked of it (counted in
    // maximizeAsks) and the window stays as it is until the test reports
    // what the window manager did, as the display would (DisplayMaximized,
    // DisplayMovedWindow), or nothing (a tiling one keeping the tile).
    void SetPlacesMaximized(bool places) { placesMaximized_ = places; }
    // Plays a window manager that decides whether a shown window is
    // minimised: the program's minimise is asked of it (counted in
    // minimizeAsks) and the window stays as it is until the test reports
    // that the window manager iconified it, as the display would (an
    // SC_MINIMIZE posted to the window, with this off meanwhile), or
    // nothing (one that never iconifies).
    void SetAsksMinimized(bool asks) { asksMinimized_ = asks; }
    // Plays a screen resized or a panel that came or went (as
    // DisplayMonitorsChanged reports it when the window system runs).
    void SetMonitors(std::vector<TMonitor> monitors);
    // Plays a dock that came or went unannounced (no display reports it):
    // the window system learns of it only as it reads the monitors again,
    // as it places a window (ReadMonitorsAgain). Counts the reads.
    void ChangeMonitorsQuietly(std::vector<TMonitor> monitors);
    [[nodiscard]] int MonitorReads() const { return monitorReads_; }
    // The icons the display was told to show, in the order they came first.
    [[nodiscard]] const std::vector<TTrayAreaIcon>& TrayIcons() const { return trayIcons_; }

    // The screen as the windows show on it: the desktop colour, then every
    // visible window from the bottom up, cut to its shape, with its opacity.
    // A 32-bit DIB section the caller deletes.
    [[nodiscard]] HBITMAP ScreenshotScreen();
    // A PNG of a window (nullptr: the screen).
    bool SaveScreenshot(HWND hwnd, const std::string& path);

private:
    std::vector<TMonitor> monitors_;
    int monitorReads_ = 0;
    std::map<HWND, TWindowRecord> records_;
    std::map<HWND, HRGN> shapes_;
    std::vector<HWND> stack_;
    HCURSOR cursor_ = nullptr;
    bool captured_ = false;
    std::function<bool()> idle_;
    std::function<void()> pump_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool woken_ = false;
    int waits_ = 0;
    int idles_ = 0;
    int idleChecks_ = 0;
    bool reportsIdle_ = true;
    std::vector<HWND> activated_;
    std::vector<HWND> attention_;
    std::vector<HWND> broughtToFront_;
    int bells_ = 0;
    bool notificationArea_ = true;
    bool placesMaximized_ = false;
    bool asksMinimized_ = false;
    std::vector<TTrayAreaIcon> trayIcons_;
};
