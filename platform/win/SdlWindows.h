// The SDL display's windows: one record for each top-level window the
// window system has shown, and the table of them that every part of the
// display is given.
//
// The record holds what every part reads (the SDL window, its place, whether
// it is shown, a pop-up, minimised) and, grouped by name, what one part
// keeps for the window: `surface` its shape and opacity (SdlSurfaces.h),
// `wm` what was asked of the window manager and what is being followed
// (SdlWindowManager.h), `keys` how the window came by the keys (SdlKeys.h).
// A part writes another's group only where this file says so.
//
// The table is the one map of the records: parts look windows up here, by
// the window system's handle or by SDL's window id, and never keep a copy.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/UserTypes.h"

struct SDL_Window;

// The window's look on the server (SdlSurfaces.h).
struct TSdlWindowSurface {
    HRGN shape = nullptr;       // the region it is cut to, window coordinates
    bool shapePending = false;  // set while minimised, not on the server yet
    BYTE opacity = 255;
};

// What the window manager was asked about the window and what the display
// is following of it (SdlWindowManager.h). The event pump marks a window the
// server configured (`configured`, `answered`).
struct TSdlWindowWm {
    std::uint64_t mapLostAt = 0;  // when its map was last asked again (ShowOnceMapped), 0 once mapped
    std::uint64_t shownAt = 0;    // when the program last showed it, 0 once a window manager placed it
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
    bool sizeable = false;             // the user may size it (WS_THICKFRAME)
    SIZE least{};                      // its size limits as the window system told them
    SIZE largest{};
    bool maximized = false;         // as the window system has it
    bool outsideMaximized = false;  // as _NET_WM_STATE had it when last looked at
    // The maximised state last asked of the window manager while it is on
    // its way, and since when.
    std::optional<bool> askedMaximized;
    std::uint64_t askedAt = 0;
    // The maximised place asked of a window manager without a maximised
    // state for the program's maximise, or the maximised place it was
    // asked to move the window off for the program's restore, until it
    // answers, and since when.
    std::optional<RECT> fillAsked;
    std::optional<RECT> leaveAsked;
    std::uint64_t fillAskedAt = 0;
    // The minimised state the window system was last told to follow
    // from outside while that command is on its way, and since when.
    std::optional<bool> followingMinimized;
    std::uint64_t followingAt = 0;
    // Whether a window manager was asked to iconify the shown window
    // the window system keeps as it is (AskMinimized), until the window
    // system follows a minimise or restore, or hides the window.
    bool iconifyAsked = false;
    // When the window system minimised the shown window and a window
    // manager was asked to iconify it, until it did (0: nothing asked).
    std::uint64_t iconifyAskedAt = 0;
};

// How the window came by the keys (SdlKeys.h). The window manager's part
// sets `unasked` as it shows the window.
struct TSdlWindowKeys {
    bool unasked = false;         // shown while the user worked in another program, without the keys since
    unsigned long offeredAt = 0;  // the time of the window manager's last offer of the keys
};

struct TSdlWindow {
    SDL_Window* window = nullptr;
    RECT screen{};
    bool visible = false;
    std::string title;
    bool popup = false;       // a menu or drop-down list: no window manager's, never active
    bool minimized = false;   // as the window system has it
    bool presentAll = false;  // a new surface: the next present shows the whole buffer
    TSdlWindowSurface surface;
    TSdlWindowWm wm;
    TSdlWindowKeys keys;
};

class TSdlWindows {
public:
    using TMap = std::map<HWND, TSdlWindow>;

    // The records, as a map of the window system's handles.
    TMap::iterator find(HWND hwnd) { return windows_.find(hwnd); }
    [[nodiscard]] TMap::const_iterator find(HWND hwnd) const { return windows_.find(hwnd); }
    TMap::iterator begin() { return windows_.begin(); }
    TMap::iterator end() { return windows_.end(); }
    [[nodiscard]] TMap::const_iterator begin() const { return windows_.begin(); }
    [[nodiscard]] TMap::const_iterator end() const { return windows_.end(); }
    TSdlWindow& operator[](HWND hwnd) { return windows_[hwnd]; }
    void erase(TMap::iterator it) { windows_.erase(it); }

    // The windows by SDL's id (SDL numbers its windows upwards).
    std::map<std::uint32_t, HWND>& ById() { return byId_; }
    [[nodiscard]] HWND WindowOf(std::uint32_t id) const;
    [[nodiscard]] SDL_Window* SdlWindowOf(HWND hwnd) const;
    [[nodiscard]] SDL_Window* AnyWindow() const;
    [[nodiscard]] std::vector<SDL_Window*> ShownWindows();
    [[nodiscard]] SDL_Window* ModalOwnerOf(HWND hwnd);

    [[nodiscard]] static bool IsPopup(HWND hwnd);
    [[nodiscard]] static bool TakesActivation(HWND hwnd);

private:
    TMap windows_;
    std::map<std::uint32_t, HWND> byId_;
};
