// The SDL display's input: SDL's mouse, keyboard and text events made the
// window system's input (SendInput, and keys with the text they typed).
//
// - The pointer is read in screen coordinates from the server, so a window
//   moved under a queued event does not shift the event with it; only the
//   display's own queued events (SdlQueueMouse) carry their own place.
// - Each input is dated by the server's event it comes from: the time the
//   user made it, on the program's clock (TServerTimes).
// - A button held or the mouse captured has the pointer followed on the
//   server too (FollowHeldPointer): SDL gives up the program's pointer
//   grabs, and a drag's moves and release over no window of ours reach only
//   the server.
// - A press SDL drops because it still holds the button down is taken from
//   the server's event (PressSdlDrops).
// - Num Lock is as the server's key event says; an Alt let go after other
//   input anywhere on the desktop (the record of the desktop's input) is no
//   Alt alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/Display.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/SdlWindows.h"
#include "platform/win/X11Events.h"

namespace sdlx11 {
class TDesktopInput;
}

struct SDL_Keysym;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
struct SDL_SysWMmsg;

// How often, at least, the pointer is read from the server while a button is
// held or the mouse captured: a move SDL never sees wakes no wait.
constexpr std::uint32_t kHeldPointerPoll = 30;

class TSdlInput {
public:
    // `desktop`: the record of the desktop's input (the keys' part's).
    TSdlInput(TSdlWindows& windows, sdlx11::TDesktopInput& desktop) : windows_(windows), desktop_(desktop) {}

    void CaptureMouse(bool on);
    bool QueueMouse(HWND window, TSdlMouseInput kind, int x, int y, int value);

    // SDL's events.
    void MoveTo(std::uint32_t windowId, std::uint32_t which, int x, int y);
    void Button(const SDL_MouseButtonEvent& button);
    void Wheel(const SDL_MouseWheelEvent& wheel);
    void AltOnDesktop(const SDL_KeyboardEvent& key, bool fromServer);
    [[nodiscard]] bool NumLockOf(const SDL_KeyboardEvent& key, bool fromServer) const;
    void Key(const SDL_KeyboardEvent& key, bool numLock);
    void Text(const char* utf8);
    // `numLock`: whether Num Lock was on as the key was pressed.
    static BYTE VirtualKey(const SDL_Keysym& key, bool numLock, bool& extended);

    // The server's events, each before the input SDL makes of it: the time
    // the input was made; the pointer's screen place (true when the event
    // had one); a key's press (an Alt's while it is held).
    void DateFrom(const SDL_SysWMmsg* message);
    bool FollowPointerEvent(const SDL_SysWMmsg* message);
    void NoteServerKey(const sdlx11::TKeyEvent& key) { serverKey_ = key; }
    // What is read from the server after the events is dated as it is read.
    void DateAsRead() { inputTime_ = 0; }

    [[nodiscard]] bool Holding() const;
    void FollowHeldPointer();

private:
    [[nodiscard]] DWORD InputTime(std::uint32_t which) const;
    void PressSdlDrops(const SDL_SysWMmsg* message);
    static DWORD ButtonFlags(std::uint8_t button, bool down);
    static void Mouse(DWORD flags, POINT at, DWORD data, DWORD time);
    static std::u16string TypedText(const char* utf8);
    static void Type(const std::u16string& text, DWORD time);

    TSdlWindows& windows_;
    sdlx11::TDesktopInput& desktop_;
    // The program's clock against the server's, and the time on it of the
    // server's input event read last (0: the event read last is no input).
    TServerTimes serverTimes_;
    DWORD inputTime_ = 0;
    // The server's key event read last, and an Alt's press while it is held.
    sdlx11::TKeyEvent serverKey_;
    std::optional<sdlx11::TKeyEvent> altPressed_;
    POINT pointer_{};  // the screen position of the server's last pointer event
    bool pointerKnown_ = false;
    std::uint32_t sdlButtons_ = 0;      // the buttons SDL holds for pressed, as its events told
    std::uint32_t serverReleased_ = 0;  // of those, the ones let go from the server's state
    bool captured_ = false;             // the window system holds the mouse captured
};
