// The window system's message dialog and MessageBoxA.
//
// Layout, in the message font: 12-pixel margins; the icon mark (32 x 32)
// left of the text; the text wrapped at 400 pixels; the entry (21 pixels
// high) under it; then the buttons, 75 x 23 each, 6 apart, centred.
#include "platform/win/MessageDialog.h"

#include <algorithm>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/win/WinInternal.h"

namespace {

// Shows a modal message box drawn entirely by hand in one popup window, with no child controls.
// ShowMessageDialog fills a TDialogState from a TMessageDialogSpec, lays it out, creates the
// window, disables the windows it shuts out and runs its own message loop until a handler calls
// Finish or the window disappears. DialogProc finds the state through the window's user data and
// passes painting, keys, characters and clicks to Paint, OnKey and OnChar, which all read and
// change that one state. Text typed into the entry is written straight into the spec's input
// string. MessageBoxA turns its type flags into buttons with MessageBoxButtons, then hands the
// call either to the hook set by SetMessageBoxHook or to ShowMessageDialog.
constexpr const char* kDialogClass = "MgMessageDialog";
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kTextWidth = 400;
constexpr int kEntryHeight = 21;
constexpr int kIconSize = 32;

// When set, MessageBoxA returns whatever this hook returns instead of showing the dialog, but only
// after the type flags have passed MessageBoxButtons.
MESSAGEBOXHOOK g_hook = nullptr;

// Lives on ShowMessageDialog's stack for the length of its loop; the window reaches it through
// GWL_USERDATA. When entryFocused is set, it overrides focus for drawing, Enter and Space.
struct TDialogState {
    TMessageDialogSpec* spec = nullptr;
    HFONT font = nullptr;
    RECT textRect{};
    RECT iconRect{};
    RECT entryRect{};
    std::vector<RECT> buttonRects;
    std::size_t focus = 0;
    int pressed = -1;  // the button held down by the mouse
    bool entryFocused = false;
    // Set only by Finish; the modal loop stops on it, and the window guard then destroys the
    // window.
    bool done = false;
    int result = 0;
};

TDialogState* StateOf(HWND hwnd)
{
    // Returns null before ShowMessageDialog stores the state and after it clears it, so messages
    // sent during creation or destruction fall through to DefWindowProcA.
    return reinterpret_cast<TDialogState*>(GetWindowLongPtr(hwnd, GWL_USERDATA));
}

// Only records the choice; nothing closes here, so a handler may go on touching the state after
// calling it.
void Finish(TDialogState& s, int id)
{
    s.result = id;
    s.done = true;
}

int ButtonAt(const TDialogState& s, POINT p)
{
    for (std::size_t i = 0; i < s.buttonRects.size(); ++i)
        if (PtInRect(&s.buttonRects[i], p))
            return static_cast<int>(i);
    return -1;
}

// The button whose "&" letter is `ch`, or -1.
int ButtonOfLetter(const TDialogState& s, char ch)
{
    // Only the first '&' of a caption counts, and a doubled "&&" gives the caption no letter. For
    // example, typing 'r' against "&Abort", "&Retry", "&Ignore" gives typed "R", matches "&Retry"
    // and returns 1. "OK" never matches.
    const AnsiString typed = AnsiUpperCase(AnsiString(1, ch));
    for (std::size_t i = 0; i < s.spec->buttons.size(); ++i) {
        const AnsiString& c = s.spec->buttons[i].caption;
        const auto amp = c.find('&');
        if (amp != AnsiString::npos && amp + 1 < c.size() && c[amp + 1] != '&' &&
            AnsiUpperCase(c.substr(amp + 1, 1)) == typed)
            return static_cast<int>(i);
    }
    return -1;
}

void Paint(HWND hwnd, TDialogState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    // The whole client is filled here because WM_ERASEBKGND is answered without erasing.
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ oldFont = SelectObject(dc, s.font);
    SetBkMode(dc, TRANSPARENT);
    if (!IsRectEmpty(&s.iconRect)) {
        // A plain mark in the colour of the kind of message.
        const UINT icon = s.spec->icon & 0xF0;
        const COLORREF color = icon == MB_ICONHAND          ? RGB(192, 0, 0)
                               : icon == MB_ICONEXCLAMATION ? RGB(224, 176, 0)
                                                            : RGB(0, 64, 192);
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, s.iconRect.left, s.iconRect.top, s.iconRect.right, s.iconRect.bottom);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        // The brush is deleted only after the old brush is selected back, so the DC never holds a
        // deleted object.
        DeleteObject(brush);
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text = s.textRect;
    DrawTextA(dc, s.spec->text.c_str(), static_cast<int>(s.spec->text.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
    if (s.spec->input) {
        RECT entry = s.entryRect;
        // A sunken box: shadow outside, the window colour inside.
        FrameRect(dc, &entry, GetSysColorBrush(COLOR_3DSHADOW));
        // Each frame takes one pixel, and the last step adds 2 pixels of horizontal padding for
        // the text.
        InflateRect(&entry, -1, -1);
        FrameRect(dc, &entry, GetSysColorBrush(COLOR_3DDKSHADOW));
        InflateRect(&entry, -1, -1);
        FillRect(dc, &entry, GetSysColorBrush(COLOR_WINDOW));
        InflateRect(&entry, -2, 0);
        const AnsiString& value = *s.spec->input;
        DrawTextA(dc, value.c_str(), static_cast<int>(value.size()), &entry, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (s.entryFocused) {
            // The caret after the text.
            SIZE extent{};
            GetTextExtentPoint32A(dc, value.c_str(), static_cast<int>(value.size()), &extent);
            // Clamped so that text wider than the box still leaves the caret inside its right
            // edge.
            const int x = std::min<int>(entry.left + extent.cx, entry.right - 1);
            const RECT caret{x, entry.top + 3, x + 1, entry.bottom - 3};
            FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    for (std::size_t i = 0; i < s.buttonRects.size(); ++i) {
        RECT r = s.buttonRects[i];
        // The focus frame goes to the button only while the entry does not hold the keyboard.
        const bool focused = !s.entryFocused && i == s.focus;
        if (focused) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (static_cast<int>(i) == s.pressed ? DFCS_PUSHED : 0));
        const AnsiString& caption = s.spec->buttons[i].caption;
        // No DT_NOPREFIX here, so a caption's '&' underlines the letter that ButtonOfLetter
        // answers to.
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        if (focused) {
            InflateRect(&r, -4, -4);
            DrawFocusRect(dc, &r);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void OnKey(HWND hwnd, TDialogState& s, WPARAM vk, bool alt)
{
    const std::size_t count = s.spec->buttons.size();
    switch (vk) {
    case VK_ESCAPE:
        // With cancelId 0, as for MB_YESNO or MB_ABORTRETRYIGNORE, Escape does nothing.
        if (s.spec->cancelId != 0)
            Finish(s, s.spec->cancelId);
        return;
    case VK_RETURN:
        if (count > 0)
            Finish(s, s.spec->buttons[s.entryFocused ? s.spec->defaultButton : s.focus].id);
        return;
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_LEFT:
    case VK_UP: {
        if (count == 0)
            return;
        // GetKeyState is negative while Shift is down.
        const bool back = vk == VK_LEFT || vk == VK_UP || (vk == VK_TAB && GetKeyState(VK_SHIFT) < 0);
        if (s.entryFocused && vk != VK_TAB)
            return;  // the arrows stay in the entry
        // With an entry, Tab past the last button, or Shift+Tab before the first, moves into the
        // entry. The next branch moves out of the entry to the first button, or with Shift+Tab to
        // the last.
        if (s.spec->input && vk == VK_TAB &&
            ((!back && !s.entryFocused && s.focus + 1 == count) || (back && !s.entryFocused && s.focus == 0))) {
            s.entryFocused = true;
        } else if (s.entryFocused) {
            s.entryFocused = false;
            s.focus = back ? count - 1 : 0;
        } else {
            // Wraps around, e.g. with 3 buttons, going back from 0 gives (0 + 3 - 1) % 3 = 2.
            s.focus = back ? (s.focus + count - 1) % count : (s.focus + 1) % count;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    default: break;
    }
    (void)alt;
}

void OnChar(HWND hwnd, TDialogState& s, char16_t ch, bool alt)
{
    if (s.entryFocused && !alt) {
        AnsiString& value = *s.spec->input;
        // Backspace (8) drops one byte. Characters from 0x20 to 0xFF other than 0x7F are appended
        // as single bytes. Other control characters, such as Enter's 13, change nothing but still
        // repaint the entry.
        if (ch == 8) {
            if (!value.empty())
                value.pop_back();
        } else if (ch >= 0x20 && ch < 0x100 && ch != 0x7F) {
            value += static_cast<char>(ch);
        }
        InvalidateRect(hwnd, &s.entryRect, FALSE);
        return;
    }
    if (ch == u' ' && !s.entryFocused && !s.spec->buttons.empty()) {
        Finish(s, s.spec->buttons[s.focus].id);
        return;
    }
    // Mnemonic letters work plainly when a button has focus. From the entry, they work only with
    // Alt, which arrives as WM_SYSCHAR.
    if (ch < 0x100) {
        const int b = ButtonOfLetter(s, static_cast<char>(ch));
        if (b >= 0)
            Finish(s, s.spec->buttons[static_cast<std::size_t>(b)].id);
    }
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TDialogState* s = StateOf(hwnd);
    if (s == nullptr)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: Paint(hwnd, *s); return 0;
    // Nonzero tells the system the background is handled; Paint covers the whole client itself.
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE:
        // Without a cancel id, the close box is ignored and the dialog stays open.
        if (s->spec->cancelId != 0)
            Finish(*s, s->spec->cancelId);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(hwnd, *s, wParam, message == WM_SYSKEYDOWN);
        // After OnKey, system keys still go through DefWindowProcA so their default handling runs.
        if (message == WM_SYSKEYDOWN)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        return 0;
    case WM_CHAR: OnChar(hwnd, *s, static_cast<char16_t>(wParam), false); return 0;
    case WM_SYSCHAR: OnChar(hwnd, *s, static_cast<char16_t>(wParam), true); return 0;
    case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->spec->input && PtInRect(&s->entryRect, p)) {
            s->entryFocused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        s->pressed = ButtonAt(*s, p);
        if (s->pressed >= 0) {
            s->focus = static_cast<std::size_t>(s->pressed);
            s->entryFocused = false;
            // Capture ensures the button-up arrives even if the mouse leaves the window.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int pressed = s->pressed;
        s->pressed = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // The choice is taken only when the button is released over the same button it was pressed
        // on; releasing elsewhere just unpresses it.
        if (pressed >= 0 && ButtonAt(*s, p) == pressed)
            Finish(*s, s->spec->buttons[static_cast<std::size_t>(pressed)].id);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void EnsureClass()
{
    WNDCLASSA wc;
    // The class is registered once per process; later calls find it and return.
    if (GetClassInfoA(0, kDialogClass, &wc))
        return;
    // Cleared because GetClassInfoA failed and the fields must start from zero.
    wc = WNDCLASSA{};
    wc.lpfnWndProc = &DialogProc;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClassA(&wc);
}

// Places everything; returns the client size.
SIZE Layout(TDialogState& s)
{
    // Measures the wrapped text in a memory DC holding the dialog font, with the width capped at
    // kTextWidth. The result is in text.right and text.bottom. Expects buttonRects to be empty,
    // since it only appends.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, s.font);
    RECT text{0, 0, kTextWidth, 0};
    DrawTextA(dc, s.spec->text.c_str(), static_cast<int>(s.spec->text.size()), &text,
              DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    const bool icon = (s.spec->icon & 0xF0) != 0;
    int x = kMargin;
    if (icon) {
        s.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
        x += kIconSize + kMargin;
    }
    // With an icon, the text area is at least as tall as the icon.
    s.textRect = RECT{x, kMargin, x + text.right, kMargin + std::max<int>(text.bottom, icon ? kIconSize : 0)};
    int bottom = s.textRect.bottom + kMargin;
    const int buttonsWidth = static_cast<int>(s.spec->buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    int width = std::max<int>(s.textRect.right + kMargin, buttonsWidth + 2 * kMargin);
    if (s.spec->input) {
        width = std::max(width, 300);
        s.entryRect = RECT{kMargin, bottom, width - kMargin, bottom + kEntryHeight};
        bottom = s.entryRect.bottom + kMargin;
    }
    // For example, with no icon, a 100 x 16 text and one button: textRect is {12, 12, 112, 28},
    // bottom is 40, width is max(124, 99) = 124, left is 24, the button is {24, 40, 99, 63} and
    // the client is 124 x 75.
    int left = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < s.spec->buttons.size(); ++i) {
        s.buttonRects.push_back(RECT{left, bottom, left + kButtonWidth, bottom + kButtonHeight});
        left += kButtonWidth + kButtonGap;
    }
    return SIZE{width, bottom + kButtonHeight + kMargin};
}

// Disables the windows a modal dialog shuts out, and enables them again.
// A dialog without an owner, or whose owner is shut out already (a window
// under a modal one: an error from its timer), shuts out every window of
// the program: the modal window above its owner would otherwise stay
// enabled and active under the dialog, while the dialog's loop takes every
// key typed.
class TModalScope {
public:
    TModalScope(HWND owner, bool taskModal)
    {
        // A null owner, or a root owner that is already disabled, forces the task-wide case.
        if (owner == nullptr || !IsWindowEnabled(GetAncestor(owner, GA_ROOT)))
            taskModal = true;
        if (taskModal) {
            for (HWND h : win::VisibleTopLevels())
                Disable(h);
        } else if (owner != nullptr) {
            Disable(GetAncestor(owner, GA_ROOT));
        }
    }
    ~TModalScope()
    {
        for (HWND h : disabled_)
            EnableWindow(h, TRUE);
    }
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

private:
    void Disable(HWND h)
    {
        // Only windows this call turned off are recorded, so the destructor leaves windows that
        // were already disabled as they were.
        if (h != nullptr && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            disabled_.push_back(h);
        }
    }
    std::vector<HWND> disabled_;
};

}  // namespace

int ShowMessageDialog(TMessageDialogSpec& spec)
{
    // Makes the list non-empty, so the clamp below cannot underflow.
    if (spec.buttons.empty())
        spec.buttons.push_back(TDialogButton{"OK", IDOK});
    spec.defaultButton = std::min(spec.defaultButton, spec.buttons.size() - 1);
    EnsureClass();
    TDialogState s;
    s.spec = &spec;
    LOGFONTA lf = NonClientFontDescription(TNonClientFont::Message);
    s.font = CreateFontIndirectA(&lf);
    // Declared before the window guard, so the window is destroyed before the font it paints with
    // is deleted.
    struct TFontGuard {
        HFONT font;
        ~TFontGuard() { DeleteObject(font); }
    } fontGuard{s.font};
    s.focus = spec.defaultButton;
    // With an entry, the keyboard starts in it.
    s.entryFocused = spec.input.has_value();
    const SIZE client = Layout(s);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    RECT frame{0, 0, client.cx, client.cy};
    // Grows the client size to the full window size for this style.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // Centred on the owner, or on the work area of the active window's
    // monitor; inside the work area of the monitor it lands on, as the
    // desktop has it now (read again: a dock may have come or gone since),
    // its caption first where it is the larger.
    ReadMonitorsAgain();
    RECT area = win::ActiveWorkArea();
    // Uses the owner's top-level window rectangle only when the owner is visible.
    if (spec.owner != nullptr && IsWindowVisible(spec.owner))
        GetWindowRect(GetAncestor(spec.owner, GA_ROOT), &area);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    const RECT centred{x, y, x + w, y + h};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromRect(&centred, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        // The far edge is clamped first and the near edge last, so the near edge wins. For
        // example, a work area from 0 to 800 and w = 900 gives min(x, -100), then max(..., 0),
        // which is 0.
        x = std::max(std::min(x, static_cast<int>(work.right) - w), static_cast<int>(work.left));
        y = std::max(std::min(y, static_cast<int>(work.bottom) - h), static_cast<int>(work.top));
    }
    HWND hwnd = CreateWindowExA(exStyle, kDialogClass, spec.caption.c_str(), style, x, y, w, h, spec.owner, nullptr, 0,
                                nullptr);
    // Returns 0 when the window cannot be created.
    if (hwnd == nullptr)
        return 0;
    struct TWindowGuard {
        HWND hwnd;
        ~TWindowGuard()
        {
            // The window may already be gone, since the loop also ends when IsWindow fails.
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        }
    } windowGuard{hwnd};
    // Made after the window, so it ends before it: the windows shut out are
    // enabled again before the dialog goes, and the activation passes back
    // to the owner (a disabled one could not take it).
    TModalScope modal(spec.owner, spec.taskModal);
    // The state is attached only after creation; until then DialogProc defers every message.
    SetWindowLongPtr(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&s));
    ShowWindow(hwnd, SW_SHOW);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    UpdateWindow(hwnd);
    MSG m;
    while (!s.done && IsWindow(hwnd)) {
        const BOOL got = GetMessageA(&m, nullptr, 0, 0);
        // On WM_QUIT, the quit is posted again so the caller's loop sees it too. The result is
        // then the cancel id, or the default button's id when there is none.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return spec.cancelId != 0 ? spec.cancelId : spec.buttons[spec.defaultButton].id;
        }
        if (got < 0)
            break;
        // Keys typed anywhere while the dialog runs are the dialog's.
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            m.hwnd = hwnd;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // Detached before s goes out of scope, so messages during the guard's DestroyWindow find no
    // state.
    SetWindowLongPtr(hwnd, GWL_USERDATA, 0);
    // A window destroyed from outside, without a choice made, returns cancelId, which may be 0.
    return s.done ? s.result : spec.cancelId;
}

bool MessageBoxButtons(UINT type, std::vector<TDialogButton>& buttons, std::size_t& defaultButton, int& cancelId)
{
    buttons.clear();
    // The low nibble selects the button set; any other value fails, leaving buttons empty.
    switch (type & 0x0F) {
    case MB_OK:
        buttons = {{"OK", IDOK}};
        cancelId = IDOK;
        break;
    case MB_OKCANCEL:
        buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        cancelId = IDCANCEL;
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
        cancelId = 0;
        break;
    case MB_YESNOCANCEL:
        buttons = {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
        cancelId = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = {{"&Yes", IDYES}, {"&No", IDNO}};
        cancelId = 0;
        break;
    case MB_RETRYCANCEL:
        buttons = {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
        cancelId = IDCANCEL;
        break;
    default: return false;
    }
    // Bits 8 to 11 give the default index, e.g. MB_DEFBUTTON2 (0x100) gives 1. MB_YESNO with
    // MB_DEFBUTTON3 gives 2, which is clamped to 1.
    defaultButton = std::min<std::size_t>((type & 0xF00) >> 8, buttons.size() - 1);
    return true;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    std::vector<TDialogButton> buttons;
    std::size_t defaultButton = 0;
    int cancelId = 0;
    // Bad type flags fail with ERROR_INVALID_PARAMETER before the hook is consulted.
    if (!MessageBoxButtons(type, buttons, defaultButton, cancelId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (g_hook != nullptr)
        return g_hook(owner, text, caption, type);
    TMessageDialogSpec spec;
    spec.owner = owner;
    spec.caption = caption != nullptr ? caption : "Error";
    spec.text = text != nullptr ? text : "";
    spec.icon = type & 0xF0;
    spec.buttons = std::move(buttons);
    spec.defaultButton = defaultButton;
    spec.cancelId = cancelId;
    // Either task-modal or system-modal shuts out every visible top-level window of the program.
    spec.taskModal = (type & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0;
    return ShowMessageDialog(spec);
}

MESSAGEBOXHOOK SetMessageBoxHook(MESSAGEBOXHOOK hook)
{
    // Returning the old hook lets a caller put it back; passing null restores the dialog.
    MESSAGEBOXHOOK previous = g_hook;
    g_hook = hook;
    return previous;
}
