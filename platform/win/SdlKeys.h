// The SDL display's keys: where the server's keyboard focus goes, as the
// one rule of the keys says (KeysFollowTheHand.h), and what the window
// system makes of it.
//
// - The active window gets the keyboard focus (through the window manager,
//   or from the server when there is none) as far as the rule allows, the
//   keys going where the user's hand went: every move of the server's focus
//   goes through MoveKeys, which builds the case (KeysCase) from the record
//   of the desktop's input (sdlx11::TDesktopInput, kept here) and the
//   server's last word on the keys.
// - A window active without the keys looks inactive until they come; a
//   focus the outside world gives to a disabled window (the owner of a
//   modal one) goes back. Losing the focus to nothing counts only once it
//   lasts (kFocusGrace), so a focus moving between two of our windows does
//   not deactivate the program on the way.
// - Pop-up windows are SDL pop-up menus, which no window manager activates:
//   the keyboard focus they may take from the X server is handed back, and
//   a lone one takes the keys itself.
// - A window manager that starts, stops or is replaced while the user works
//   in another program may give the program the keys: the restart's guard
//   gives them back and has the windows take offers only, while the user's
//   hand stays there.
// The keys ask the window manager's part one thing, whether a window
// manager runs (TWindowManagerPresence).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/win/DesktopInput.h"
#include "platform/win/KeysFollowTheHand.h"
#include "platform/win/SdlWindows.h"
#include "platform/win/X11Events.h"
#include "platform/win/X11Keys.h"

struct SDL_SysWMmsg;

// How long the keyboard focus may be on none of our windows before the
// program counts as deactivated (SDL reports the loss and the gain of a
// focus moving between two of our windows apart).
constexpr std::uint64_t kFocusGrace = 250;

// What the keys ask of the window manager's part.
class TWindowManagerPresence {
public:
    // Whether a window manager runs now.
    [[nodiscard]] virtual bool WindowManager() = 0;

protected:
    ~TWindowManagerPresence() = default;
};

class TSdlKeys {
public:
    explicit TSdlKeys(TSdlWindows& windows) : windows_(windows) {}
    TSdlKeys(const TSdlKeys&) = delete;
    TSdlKeys& operator=(const TSdlKeys&) = delete;
    // Set once by the display, before any call.
    void SetWindowManager(TWindowManagerPresence& wm) { wm_ = &wm; }

    // The record of the desktop's input.
    sdlx11::TDesktopInput& Desktop() { return desktop_; }
    // The window of ours the keys go to, as the server's last focus event
    // read says (nullptr: none of ours).
    [[nodiscard]] SDL_Window* KeysTo() const { return keysTo_; }
    // The presses the record had taken as the last case was built.
    [[nodiscard]] unsigned long CasePresses() const { return casePresses_; }
    // Whether the windows take offers only (OffersOnly).
    [[nodiscard]] bool TakesOffersOnly() const { return offersOnly_; }
    // When the keys went to none of our windows (0: they have not).
    [[nodiscard]] std::uint64_t FocusLostAt() const { return focusLostAt_; }
    [[nodiscard]] bool InRestartGuard() const { return restartHand_.has_value(); }
    // When a pump must come to end the restart's guard (0: no guard on).
    [[nodiscard]] std::uint64_t RestartGuardPumpAt() const;

    // The server's events: a press the program read; a change of the keys
    // or an offer of them for window `h`.
    void UserPress(const sdlx11::TPress& press);
    void ReadServerEvent(const SDL_SysWMmsg* message, HWND h, TSdlWindow& w);
    // A window destroyed.
    void Forget(HWND hwnd, SDL_Window* window);

    // What may be asked and the moves.
    bool MayTakeKeys();
    bool MoveKeys(SDL_Window* window, const std::function<sdlx11::TKeysCase()>& facts,
                  const sdlx11::TKeyboard* back = nullptr);
    bool MoveKeys(SDL_Window* window, sdlx11::TKeysMove move, const sdlx11::TKeyboard* back = nullptr);
    void AskActivation(SDL_Window* window);
    bool FocusedAlready(SDL_Window* window);
    bool KeysForUserNow(HWND hwnd);
    void FollowKeysForUser();
    void KeysOnClick();
    void StaysInBackground();
    void KeysToActive(HWND going);
    void KeysFromNobody();
    void KeysToLonePopup(HWND h);
    void HandOnFocus(HWND h);
    void ReturnFocus();
    void FollowFocus(bool changed);
    [[nodiscard]] bool KeysInActiveWindow() const;

    // Whether the user's last press went to the program, or the server
    // keeps no record to tell: only then may its windows come above
    // another program's without a window manager.
    [[nodiscard]] bool HandOnProgram();

    // The restart's guard.
    void StartRestartGuard();
    void EndRestartGuardIfOver();
    void GiveKeysBackInRestartGuard();

private:
    sdlx11::THand HandNow(sdlx11::TDesktopInput::THandNow* seen = nullptr);
    sdlx11::TKeysCase KeysCase(sdlx11::TKeysMove move, unsigned long offerTime = 0);
    void EndRestartGuard(const char* why);
    void OffersOnly(bool on);
    bool ActiveWithoutKeys();

    TSdlWindows& windows_;
    TWindowManagerPresence* wm_ = nullptr;
    // Every key and button of the whole desktop.
    sdlx11::TDesktopInput desktop_;
    SDL_Window* keysTo_ = nullptr;
    sdlx11::TPress userPress_;  // the last key or button pressed the program read
    std::uint64_t focusLostAt_ = 0;
    // The window to take the keys for the user's last press once it is
    // shown, that press, and since when.
    HWND keysFor_ = nullptr;
    sdlx11::TPress keysForPress_;
    std::uint64_t keysForSince_ = 0;
    unsigned long casePresses_ = 0;       // the presses the record had taken as the last case was built
    bool offersOnly_ = false;             // the windows take offers only (OffersOnly)
    unsigned long restartToManager_ = 0;  // the record's presses to the window manager as the guard began
    std::uint64_t restartAt_ = 0;  // when the window manager last started, stopped or was replaced (restartHand_)
    // The restart's guard (StartRestartGuard): the user's last press,
    // elsewhere, as it began, and the window it went to.
    std::optional<sdlx11::TPress> restartHand_;
    sdlx11::TKeyboard restartTo_;
    bool hadKeys_ = false;       // the server has given one of our windows the keys
    bool cameBack_ = false;      // input read while the keys were elsewhere, not followed by them yet
    HWND keysLastIn_ = nullptr;  // the window (not a pop-up) the server gave the keys to last
};
