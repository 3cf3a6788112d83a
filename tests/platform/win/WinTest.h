// Support for the window-system tests: a fixture that runs each test on a
// fresh headless display and a manual clock, a window class whose procedure
// records every message (and lets a test answer some of them), and helpers
// that pump the loop, move time and inject input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"

struct TLogged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A handler returns a result to answer the message, or nothing to let the
// default procedure have it.
using THandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// The readable name of a message number ("WM_PAINT"), or its number in hex.
[[nodiscard]] std::string MessageName(UINT message);

class WinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates a window of the recording class ("MgTest"; "MgTestDbl" has
    // CS_DBLCLKS) and starts its log afresh when `clearLog`.
    HWND Create(DWORD style, int x, int y, int width, int height, HWND parent = nullptr, DWORD exStyle = 0,
                const char* className = "MgTest", const char* title = "");
    // Answers messages of one window.
    void Handle(HWND hwnd, THandler handler) { handlers_[hwnd] = std::move(handler); }

    // The names of the messages `hwnd` received, in order, leaving out the
    // ones in `ignore` (by default the mouse bookkeeping: WM_NCHITTEST,
    // WM_SETCURSOR, WM_MOUSEACTIVATE, WM_GETMINMAXINFO).
    [[nodiscard]] std::vector<std::string> Names(HWND hwnd) const;
    [[nodiscard]] std::vector<std::string> Names(HWND hwnd, const std::vector<UINT>& ignore) const;
    // Every logged message to `hwnd` with that number.
    [[nodiscard]] std::vector<TLogged> Of(HWND hwnd, UINT message) const;
    void ClearLog() { log_.clear(); }
    [[nodiscard]] const std::vector<TLogged>& Log() const { return log_; }

    // Dispatches everything that is pending now (translating keys); returns the count.
    int Pump();
    // Moves the clock forward by `ms`, stopping at each due timer on the way
    // and dispatching what is pending there.
    void RunFor(std::uint64_t ms);

    // Input on the screen.
    static void MouseMove(int x, int y);
    static void MouseDown(int x, int y, DWORD button = MOUSEEVENTF_LEFTDOWN);
    static void MouseUp(int x, int y, DWORD button = MOUSEEVENTF_LEFTUP);
    static void Click(int x, int y);
    static void Key(BYTE vk, bool up);
    static void Press(BYTE vk);

    // The colour of a pixel of a top-level window's buffer.
    [[nodiscard]] COLORREF Pixel(HWND topLevel, int x, int y) const;

    ManualClock clock;
    ScopedClock scopedClock{clock};
    THeadlessDisplay* display = nullptr;

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static WinTest* current_;
    std::vector<TLogged> log_;
    std::map<HWND, THandler> handlers_;
};

// Fills the client area with a colour in WM_PAINT (through BeginPaint).
THandler PaintWith(COLORREF color);
