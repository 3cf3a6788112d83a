// The SDL display's events: the pump, the wait and the idle reports.
//
// - PumpEvents takes SDL's events in order and hands each to the part that
//   owns it: input to the input's part (SdlInput.h), window events and the
//   server's configures to the window manager's part (SdlWindowManager.h),
//   focus and the server's word on the keys to the keys' part (SdlKeys.h),
//   the tray's to the tray (SdlSystemTray.h). SDL reports each server event
//   (SDL_SYSWMEVENT) right before the input it makes of it. Once the events
//   are taken, each part follows what they changed, in a fixed order.
// - A window procedure called from the pump (a notice) may run a loop of
//   its own: the events are taken by the outer pump only.
// - SDL makes key events of its own as the keyboard focus moves: they
//   change only the key state (TLast).
// - Wait sleeps on the server's connection and the display's own wake-up
//   (any thread), never longer than a part that follows something on a
//   timer needs.
// - Under a test that drives the program through the X server
//   (MG_IDLE_REPORT), the display answers the test's idle queries once the
//   window system is idle (Idle).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/win/UserTypes.h"

class TSdlInput;
class TSdlKeys;
class TSdlSystemTray;
class TSdlWindowManager;
class TSdlWindows;

class TSdlEvents {
public:
    TSdlEvents(TSdlWindows& windows, TSdlKeys& keys, TSdlWindowManager& wm, TSdlInput& input, TSdlSystemTray& tray);
    ~TSdlEvents();
    TSdlEvents(const TSdlEvents&) = delete;
    TSdlEvents& operator=(const TSdlEvents&) = delete;

    [[nodiscard]] bool InputArrived();
    void PumpEvents();
    void Wait(std::uint32_t milliseconds);
    // Any thread.
    void Wake();
    void Idle(bool (*loopIdle)());

private:
    void AttachTray();
    void NoteIdleQuery(unsigned long query);
    void WaitForInput(int milliseconds);
    void Exposed(HWND h);

    TSdlWindows& windows_;
    TSdlKeys& keys_;
    TSdlWindowManager& wm_;
    TSdlInput& input_;
    TSdlSystemTray& tray_;
    std::uint32_t trayWindowsSeen_ = 0;  // the newest SDL window the tray knows of
    std::uint64_t trayCheckedAt_ = 0;
    bool trayReachable_ = false;  // as the last pump left it
    int wakeFd_;                  // Wake's counter: written by any thread, read by the loop
    bool pumping_ = false;
    std::uint64_t lastPump_ = 0;     // when the last outer pump began or wait ended (the trace's gaps)
    std::uint64_t pumpStarted_ = 0;  // when the pump running now began
    bool heldTraced_ = false;
    bool desktopTried_ = false;  // the record of the desktop's input was started
    bool dropText_ = false;      // the text of the key dropped last (in a restart's guard) goes too
    std::uint64_t focusSettlesAt_ = 0;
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
    std::uint64_t idleAskedAt_ = 0;
};
