// TEditBalloon: a tool window of its own class, laid out from its title and
// text, painted with the tooltip colours, taken away by a timer.
#include "platform/vcl/EditBalloon.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cstring>

namespace {

// Registered once per process: RegisterBalloonClass asks GetClassInfoA first and returns if the
// class already exists.
constexpr const char* kBalloonClass = "MgEditBalloon";
// Only this timer id closes the balloon; WM_TIMER with any other id falls through to
// DefWindowProcA.
constexpr UINT_PTR kHideTimer = 1;
// Space inside the frame, and between the title and the text.
constexpr int kMargin = 6;
constexpr int kGap = 3;
// Below the box, a little in from its left edge.
constexpr int kOffsetX = 8;
// With a box at bottom 200, the balloon's top goes to 202.
constexpr int kOffsetY = 2;

// One balloon for the whole process. Window and box are set and cleared together. Title and text
// are kept because WM_PAINT draws them again at every paint.
struct TBalloonState {
    HWND window = nullptr;
    HWND box = nullptr;
    AnsiString title;
    AnsiString text;
};

TBalloonState& Balloon()
{
    static TBalloonState state;
    return state;
}

HFONT TitleFont()
{
    // Made again for every balloon: a window system started again (tests)
    // frees every GDI object.
    LOGFONTA font{};
    // The title font is the stock GUI font with only its weight changed.
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&font);
}

// DT_CALCRECT on an empty rectangle measures without drawing. Without DT_SINGLELINE, text with
// line breaks measures as all its lines. The previous font is selected back afterwards.
SIZE Measure(HDC dc, HFONT font, const AnsiString& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

LRESULT BalloonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TBalloonState& s = Balloon();
    switch (message) {
    // A click does not activate the balloon, so the edit keeps the focus.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        // A click on the balloon takes it away.
        DestroyWindow(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kHideTimer) {
            DestroyWindow(hwnd);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // Checks the window first, so a destroy never clears state that already names a newer
        // balloon.
        if (s.window == hwnd) {
            s.window = nullptr;
            s.box = nullptr;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
        FillRect(dc, &client, back);
        DeleteObject(back);
        HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
        FrameRect(dc, &client, frame);
        DeleteObject(frame);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        // The title is measured again here so the text starts a gap below it, matching the height
        // Show computed.
        HFONT bold = TitleFont();
        const SIZE titleSize = Measure(dc, bold, s.title);
        RECT r{kMargin, kMargin, client.right - kMargin, kMargin + titleSize.cy};
        HGDIOBJ old = SelectObject(dc, bold);
        DrawTextA(dc, s.title.c_str(), static_cast<int>(s.title.size()), &r, DT_NOPREFIX);
        // The bold font is swapped out before DeleteObject, so it is never deleted while selected;
        // `old` restores the DC's own font.
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        r = RECT{kMargin, kMargin + titleSize.cy + kGap, client.right - kMargin, client.bottom - kMargin};
        DrawTextA(dc, s.text.c_str(), static_cast<int>(s.text.size()), &r, DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(bold);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterBalloonClass()
{
    WNDCLASSA wc;
    if (GetClassInfoA(0, kBalloonClass, &wc))
        return;
    wc = WNDCLASSA{};
    wc.lpfnWndProc = &BalloonProc;
    wc.lpszClassName = kBalloonClass;
    RegisterClassA(&wc);
}

}  // namespace

void TEditBalloon::Show(HWND box, const AnsiString& title, const AnsiString& text)
{
    // No balloon for a box that is gone or hidden.
    if (box == nullptr || !IsWindow(box) || !IsWindowVisible(box))
        return;
    TBalloonState& s = Balloon();
    // Only one balloon at a time: any earlier one is destroyed before the new one is laid out.
    if (s.window != nullptr && IsWindow(s.window))
        DestroyWindow(s.window);
    s.window = nullptr;
    s.title = title;
    s.text = text;

    HDC dc = GetDC(nullptr);
    HFONT bold = TitleFont();
    const SIZE titleSize = Measure(dc, bold, title);
    const SIZE textSize = Measure(dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), text);
    DeleteObject(bold);
    ReleaseDC(nullptr, dc);
    // A title 80 wide and text 120 wide give 120 + 2 * 6 = 132. Heights of 13 and 13 give 13 + 3 +
    // 13 + 12 = 41.
    const int width = std::max(titleSize.cx, textSize.cx) + 2 * kMargin;
    const int height = titleSize.cy + kGap + textSize.cy + 2 * kMargin;

    RECT at{};
    GetWindowRect(box, &at);
    // On the screen: under the box where it fits, else above it.
    const HMONITOR monitor = MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    const RECT& work = info.rcWork;
    // With a work area 0..1000, width 132 and a box at left 950, x is 958 clamped to 868. The
    // std::max keeps clamp's upper bound at least work.left when the balloon is wider than the
    // work area.
    int x = std::clamp(static_cast<int>(at.left + kOffsetX), static_cast<int>(work.left),
                       std::max(static_cast<int>(work.left), static_cast<int>(work.right - width)));
    int y = at.bottom + kOffsetY;
    // When it does not fit below, the balloon sits above the box, but never above the work area's
    // top.
    if (y + height > work.bottom)
        y = std::max(static_cast<int>(work.top), static_cast<int>(at.top - kOffsetY - height));

    RegisterBalloonClass();
    // The balloon is owned by the edit's top-level window.
    HWND owner = GetAncestor(box, GA_ROOT);
    s.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kBalloonClass, text.c_str(),
                               WS_POPUP, x, y, width, height, owner, nullptr, 0, nullptr);
    if (s.window == nullptr)
        return;
    s.box = box;
    SetTimer(s.window, kHideTimer, kShowTime, nullptr);
    ShowWindow(s.window, SW_SHOWNOACTIVATE);
}

void TEditBalloon::Hide(HWND box)
{
    TBalloonState& s = Balloon();
    // Only the balloon of this box is taken away; another edit's balloon stays.
    if (s.window == nullptr || s.box != box)
        return;
    HWND window = s.window;
    // State is cleared before DestroyWindow, so WM_NCDESTROY finds nothing left to clear.
    s.window = nullptr;
    s.box = nullptr;
    if (IsWindow(window))
        DestroyWindow(window);
}

HWND TEditBalloon::Window()
{
    TBalloonState& s = Balloon();
    // State that names a window destroyed elsewhere is dropped here.
    if (s.window != nullptr && !IsWindow(s.window)) {
        s.window = nullptr;
        s.box = nullptr;
    }
    return s.window;
}

HWND TEditBalloon::Box()
{
    // Going through Window means a stale balloon reports no box and, below, an empty title.
    return Window() != nullptr ? Balloon().box : nullptr;
}

AnsiString TEditBalloon::Title()
{
    return Window() != nullptr ? Balloon().title : AnsiString();
}
