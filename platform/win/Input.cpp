// Keyboard and mouse input: injection (SendInput), the raw input queue, its
// conversion into messages for the right window, key state, hit testing,
// double clicks, mouse tracking and TranslateMessage.
//
// Input is queued as it arrives and turned into a message only when the
// loop takes it, as on the original platform: the window under the cursor is
// asked with WM_NCHITTEST and WM_SETCURSOR then, a click on an inactive
// window activates it (WM_MOUSEACTIVATE), and key state (GetKeyState) moves
// when the message is removed from the queue. GetAsyncKeyState and
// GetCursorPos follow the input as soon as it is injected.
#include <algorithm>
#include <cstdlib>

#include "platform/win/WinInternal.h"

namespace win {

namespace {

// One row of the key table: a virtual key, the scan code reported for it, and whether key messages
// for it carry the extended bit (bit 24 of lParam, set in ConvertKey).
struct TScan {
    BYTE vk;
    WORD scan;
    bool extended;
};

// Looked up in two ways: ScanOf searches by virtual key and MapVirtualKeyA by scan code. Several
// rows share a scan code and differ only in the extended flag or in being the generic or left-hand
// key, so the first match in array order decides which row a lookup returns.
constexpr TScan kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},   {'1', 0x02, false},          {'2', 0x03, false},           {'3', 0x04, false},
    {'4', 0x05, false},         {'5', 0x06, false},          {'6', 0x07, false},           {'7', 0x08, false},
    {'8', 0x09, false},         {'9', 0x0A, false},          {'0', 0x0B, false},           {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false},      {VK_TAB, 0x0F, false},        {'Q', 0x10, false},
    {'W', 0x11, false},         {'E', 0x12, false},          {'R', 0x13, false},           {'T', 0x14, false},
    {'Y', 0x15, false},         {'U', 0x16, false},          {'I', 0x17, false},           {'O', 0x18, false},
    {'P', 0x19, false},         {VK_OEM_4, 0x1A, false},     {VK_OEM_6, 0x1B, false},      {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false},  {VK_LCONTROL, 0x1D, false},  {VK_RCONTROL, 0x1D, true},    {'A', 0x1E, false},
    {'S', 0x1F, false},         {'D', 0x20, false},          {'F', 0x21, false},           {'G', 0x22, false},
    {'H', 0x23, false},         {'J', 0x24, false},          {'K', 0x25, false},           {'L', 0x26, false},
    {VK_OEM_1, 0x27, false},    {VK_OEM_7, 0x28, false},     {VK_OEM_3, 0x29, false},      {VK_SHIFT, 0x2A, false},
    {VK_LSHIFT, 0x2A, false},   {VK_OEM_5, 0x2B, false},     {'Z', 0x2C, false},           {'X', 0x2D, false},
    {'C', 0x2E, false},         {'V', 0x2F, false},          {'B', 0x30, false},           {'N', 0x31, false},
    {'M', 0x32, false},         {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},
    {VK_RSHIFT, 0x36, false},   {VK_MULTIPLY, 0x37, false},  {VK_MENU, 0x38, false},       {VK_LMENU, 0x38, false},
    {VK_RMENU, 0x38, true},     {VK_SPACE, 0x39, false},     {VK_CAPITAL, 0x3A, false},    {VK_F1, 0x3B, false},
    {VK_F2, 0x3C, false},       {VK_F3, 0x3D, false},        {VK_F4, 0x3E, false},         {VK_F5, 0x3F, false},
    {VK_F6, 0x40, false},       {VK_F7, 0x41, false},        {VK_F8, 0x42, false},         {VK_F9, 0x43, false},
    {VK_F10, 0x44, false},      {VK_NUMLOCK, 0x45, false},   {VK_SCROLL, 0x46, false},     {VK_NUMPAD7, 0x47, false},
    {VK_NUMPAD8, 0x48, false},  {VK_NUMPAD9, 0x49, false},   {VK_SUBTRACT, 0x4A, false},   {VK_NUMPAD4, 0x4B, false},
    {VK_NUMPAD5, 0x4C, false},  {VK_NUMPAD6, 0x4D, false},   {VK_ADD, 0x4E, false},        {VK_NUMPAD1, 0x4F, false},
    {VK_NUMPAD2, 0x50, false},  {VK_NUMPAD3, 0x51, false},   {VK_NUMPAD0, 0x52, false},    {VK_DECIMAL, 0x53, false},
    {VK_F11, 0x57, false},      {VK_F12, 0x58, false},       {VK_HOME, 0x47, true},        {VK_UP, 0x48, true},
    {VK_PRIOR, 0x49, true},     {VK_LEFT, 0x4B, true},       {VK_RIGHT, 0x4D, true},       {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},      {VK_NEXT, 0x51, true},       {VK_INSERT, 0x52, true},      {VK_DELETE, 0x53, true},
    {VK_DIVIDE, 0x35, true},    {VK_LWIN, 0x5B, true},       {VK_RWIN, 0x5C, true},        {VK_APPS, 0x5D, true},
};

// Linear search that returns the first matching row. Keys missing from the table give nullptr,
// which InjectKey turns into scan 0 and not extended.
const TScan* ScanOf(BYTE vk)
{
    for (const TScan& s : kScanCodes)
        if (s.vk == vk)
            return &s;
    return nullptr;
}

// Keeps the byte convention GetKeyState reports: 0x80 means down and bit 1 is the toggle. The
// toggle flips only on an up-to-down transition, so auto-repeat presses never flip it again. For
// example, 0x00 goes to 0x81 on a press, a repeat keeps 0x81, the release gives 0x01 and the next
// press gives 0x80.
void SetKey(BYTE* table, BYTE vk, bool down)
{
    if (down) {
        if ((table[vk] & 0x80) == 0)
            table[vk] ^= 1;
        table[vk] |= 0x80;
    } else {
        table[vk] &= static_cast<BYTE>(~0x80);
    }
}

// Keeps the generic Shift, Ctrl and Alt keys in step with their sides.
void SetKeyWithSides(BYTE* table, BYTE vk, bool down)
{
    SetKey(table, vk, down);
    // Each row holds the generic key, then the left one, then the right one.
    const BYTE pairs[3][3] = {
        {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, {VK_MENU, VK_LMENU, VK_RMENU}};
    for (const auto& p : pairs) {
        // A press of the generic key alone is mirrored onto the left-hand key, never the right.
        if (vk == p[0]) {
            SetKey(table, p[1], down);
        } else if (vk == p[1] || vk == p[2]) {
            // The generic key stays down while either side is down. For example, with left and
            // right Shift both held, releasing the left one leaves VK_SHIFT at 0x80 because the
            // right one still holds it.
            SetKey(table, p[0], (table[p[1]] & 0x80) != 0 || (table[p[2]] & 0x80) != 0);
        }
    }
}

// ConvertKey passes the raw key through this and puts the result in wParam, so a window sees
// VK_SHIFT, VK_CONTROL or VK_MENU whichever side was pressed.
BYTE GenericKey(BYTE vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

bool Down(const BYTE* table, BYTE vk)
{
    return (table[vk] & 0x80) != 0;
}

// Builds the MK_ flags from whichever table it is given. SendInput passes the async table and
// MouseKeyFlags the queue-synced one; the two differ while input is still waiting in the queue.
WPARAM MouseFlagsOf(const BYTE* table)
{
    WPARAM mk = 0;
    if (Down(table, VK_LBUTTON))
        mk |= MK_LBUTTON;
    if (Down(table, VK_RBUTTON))
        mk |= MK_RBUTTON;
    if (Down(table, VK_MBUTTON))
        mk |= MK_MBUTTON;
    if (Down(table, VK_SHIFT))
        mk |= MK_SHIFT;
    if (Down(table, VK_CONTROL))
        mk |= MK_CONTROL;
    return mk;
}

// The character a key makes on the US layout, 0 for none.
char16_t CharFromKey(BYTE vk, const BYTE* table)
{
    const bool shift = Down(table, VK_SHIFT);
    const bool ctrl = Down(table, VK_CONTROL);
    const bool alt = Down(table, VK_MENU);
    const bool caps = (table[VK_CAPITAL] & 1) != 0;
    // Ctrl held together with Alt yields no character at all.
    if (ctrl && alt)
        return 0;
    // With Ctrl held, letters become control codes by their distance from 'A': 'A' gives 1 and 'Z'
    // gives 26. The few punctuation keys listed give their own codes, and every other key gives
    // none.
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z')
            return static_cast<char16_t>(vk - 'A' + 1);
        switch (vk) {
        case VK_OEM_4: return 27;
        case VK_OEM_5: return 28;
        case VK_OEM_6: return 29;
        case VK_RETURN: return 10;
        case VK_BACK: return 127;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return u' ';
        default: return 0;
        }
    }
    // Virtual-key codes of letters equal their uppercase ASCII codes. Shift and Caps Lock cancel
    // each other: either one alone gives the capital, and both together give the small letter.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>((shift != caps) ? vk : vk - 'A' + 'a');
    // Shifted digits index the row of symbols by digit, so '0' gives ')' and '1' gives '!'.
    if (vk >= '0' && vk <= '9')
        return shift ? static_cast<char16_t>(u")!@#$%^&*("[vk - '0']) : static_cast<char16_t>(vk);
    // Numpad digits ignore Shift and the Num Lock toggle here.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    case VK_OEM_1: return shift ? u':' : u';';
    case VK_OEM_PLUS: return shift ? u'+' : u'=';
    case VK_OEM_COMMA: return shift ? u'<' : u',';
    case VK_OEM_MINUS: return shift ? u'_' : u'-';
    case VK_OEM_PERIOD: return shift ? u'>' : u'.';
    case VK_OEM_2: return shift ? u'?' : u'/';
    case VK_OEM_3: return shift ? u'~' : u'`';
    case VK_OEM_4: return shift ? u'{' : u'[';
    case VK_OEM_5: return shift ? u'|' : u'\\';
    case VK_OEM_6: return shift ? u'}' : u']';
    case VK_OEM_7: return shift ? u'"' : u'\'';
    default: return 0;
    }
}

// The pointer's window and hit code count as inside the tracked area only for the tracked window
// itself. Client mode needs exactly HTCLIENT; non-client mode accepts any hit except HTCLIENT and
// HTNOWHERE.
bool IsOver(HWND window, LRESULT hit, HWND tracked, bool nonClient)
{
    if (window != tracked)
        return false;
    return nonClient ? hit != HTCLIENT && hit != HTNOWHERE : hit == HTCLIENT;
}

// Records where the pointer is, for TrackMouseEvent and CheckHover to read, and advances an active
// tracking request. Leaving the area posts the leave message if one was asked for and then ends
// tracking completely, hover included, so the window must call TrackMouseEvent again.
void UpdateTracking(HWND window, LRESULT hit, POINT pt)
{
    TWinState& s = State();
    auto& tr = s.tracking;
    s.mouseWindow = window;
    s.mouseHit = hit;
    if (tr.hwnd == nullptr)
        return;
    const bool nonClient = (tr.flags & TME_NONCLIENT) != 0;
    if (!IsOver(window, hit, tr.hwnd, nonClient)) {
        if ((tr.flags & TME_LEAVE) != 0)
            PostInternal(tr.hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        tr = {};
        return;
    }
    // The hover wait restarts from the new point whenever the pointer strays more than half the
    // double-click rectangle from its anchor. For example, with a 4-pixel-wide rectangle a move of
    // 3 pixels restarts the wait and a move of 2 does not.
    if ((tr.flags & TME_HOVER) != 0) {
        const int w = GetSystemMetrics(SM_CXDOUBLECLK);
        const int h = GetSystemMetrics(SM_CYDOUBLECLK);
        if (std::abs(pt.x - tr.hoverOrigin.x) > w / 2 || std::abs(pt.y - tr.hoverOrigin.y) > h / 2) {
            tr.hoverOrigin = pt;
            tr.hoverStart = Now();
        }
    }
}

// Turns one raw mouse event into the message to deliver, or nullopt when the event is swallowed.
// It sends messages synchronously (WM_NCHITTEST through HitWindow, WM_SETCURSOR,
// WM_MOUSEACTIVATE), and handlers may destroy the window meanwhile, so every send is followed by a
// TWindowRef liveness check.
std::optional<MSG> ConvertMouse(const TRawInput& r)
{
    TWinState& s = State();
    const POINT pt = r.point;
    MSG m;
    m.time = r.time;
    m.pt = pt;
    if (r.mouseFlags == MOUSEEVENTF_WHEEL) {
        // The wheel goes to the window under the pointer, as today's
        // desktops send it, unless the focus is in that window (its chain
        // of parents passes there) or a window holds the capture (an open
        // drop-down list keeps the wheel of the control it belongs to).
        // Over a disabled window or none it goes to the focus, as does
        // what no window under the pointer takes (PassWheelOn).
        m.message = WM_MOUSEWHEEL;
        // The high word carries the signed delta (for example -120) as a WORD, and the low word
        // the key flags. Unlike button messages, lParam keeps screen coordinates.
        m.wParam = MAKEWPARAM(static_cast<unsigned>(r.mk), static_cast<WORD>(static_cast<SHORT>(r.wheel)));
        m.lParam = MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y));
        TWindow* under = nullptr;
        // Under capture no hit test is made, so `under` stays null and the wheel goes to the
        // focus.
        if (s.capture == nullptr) {
            LRESULT hit = HTNOWHERE;
            const HWND hwnd = HitWindow(pt, hit);
            if (hit != HTERROR && hit != HTNOWHERE)
                under = Find(hwnd);
        }
        TWindow* focus = s.focus != nullptr ? s.focus : s.active;
        // s.wheel records the pointer window and the focus so that PassWheelOn can hand an
        // unhandled wheel from the pointer's top-level window on to the focus. NextInputMessage
        // cleared it just before this call.
        if (under != nullptr && (focus == nullptr || !IsDescendant(under, focus))) {
            if (focus != nullptr)
                s.wheel = {under->handle, focus->handle, m.wParam, m.lParam, false};
            m.hwnd = under->handle;
            return m;
        }
        if (focus == nullptr)
            return std::nullopt;
        m.hwnd = focus->handle;
        return m;
    }
    // Any flag other than the six button flags, a plain move included, becomes WM_MOUSEMOVE.
    UINT clientMessage = WM_MOUSEMOVE;
    switch (r.mouseFlags) {
    case MOUSEEVENTF_LEFTDOWN: clientMessage = WM_LBUTTONDOWN; break;
    case MOUSEEVENTF_LEFTUP: clientMessage = WM_LBUTTONUP; break;
    case MOUSEEVENTF_RIGHTDOWN: clientMessage = WM_RBUTTONDOWN; break;
    case MOUSEEVENTF_RIGHTUP: clientMessage = WM_RBUTTONUP; break;
    case MOUSEEVENTF_MIDDLEDOWN: clientMessage = WM_MBUTTONDOWN; break;
    case MOUSEEVENTF_MIDDLEUP: clientMessage = WM_MBUTTONUP; break;
    default: break;
    }
    const bool down =
        clientMessage == WM_LBUTTONDOWN || clientMessage == WM_RBUTTONDOWN || clientMessage == WM_MBUTTONDOWN;
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
    // Under capture, every event goes to the capturing window as client input. Tracking still sees
    // the pointer as outside once it leaves the client rectangle, so a leave notice can fire
    // during a drag.
    if (s.capture != nullptr) {
        hwnd = s.capture->handle;
        hit = HTCLIENT;
        const RECT cr = ClientScreenRect(s.capture);
        if (PtInRect(&cr, pt))
            UpdateTracking(hwnd, HTCLIENT, pt);
        else
            UpdateTracking(nullptr, HTNOWHERE, pt);
    } else {
        hwnd = HitWindow(pt, hit);
        UpdateTracking(hwnd, hit, pt);
    }
    TWindow* w = Find(hwnd);
    if (w == nullptr)
        return std::nullopt;
    TWindowRef ref(w);
    // WM_SETCURSOR is sent only when nothing holds the capture. The high word of its lParam is the
    // button message for a press, and WM_MOUSEMOVE for moves and releases alike.
    if (s.capture == nullptr) {
        Send(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
             MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(hit)), down ? clientMessage : WM_MOUSEMOVE));
        if (!ref.Alive())
            return std::nullopt;
    }
    // Over a disabled window (HTERROR) or empty space, the event is dropped after the cursor has
    // been set.
    if (hit == HTERROR || hit == HTNOWHERE)
        return std::nullopt;
    if (down) {
        TWindow* top = TopLevelOf(w);
        // WM_MOUSEACTIVATE is asked only for a press into a desktop-level window that is not
        // active and not WS_EX_NOACTIVATE. The answer decides both whether the window is activated
        // and whether the click itself still arrives: the ...ANDEAT answers drop it.
        if (top->parent == s.desktop && top != s.active && (top->exStyle & WS_EX_NOACTIVATE) == 0) {
            const LRESULT how = Send(w, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                     MAKELPARAM(static_cast<WORD>(hit), clientMessage));
            if (!ref.Alive())
                return std::nullopt;
            if (how != MA_NOACTIVATE && how != MA_NOACTIVATEANDEAT)
                ActivateWindow(top, WA_CLICKACTIVE);
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT || !ref.Alive())
                return std::nullopt;
        }
    }
    const bool client = hit == HTCLIENT;
    // Non-client messages sit at the same offsets from WM_NCMOUSEMOVE as client messages from
    // WM_MOUSEMOVE, so the shift maps WM_LBUTTONDOWN to WM_NCLBUTTONDOWN.
    UINT message = client ? clientMessage : clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    if (down) {
        auto& last = s.lastClick;
        // A client double click needs CS_DBLCLKS on the window's class; non-client double clicks
        // are always allowed.
        const bool allowed = !client || (w->cls->style & CS_DBLCLKS) != 0;
        // A press pairs with the one before only with the same window, the same mapped message, at
        // most doubleClickTime apart and within half the double-click rectangle on each axis. For
        // example, with a 500 ms limit, presses at 1000 and 1400 ms make a double click; presses
        // at 1000 and 1600 ms make a fresh first click.
        if (allowed && last.valid && last.hwnd == hwnd && last.message == message &&
            r.time - last.time <= s.doubleClickTime &&
            std::abs(pt.x - last.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(pt.y - last.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
            // Clearing the memory makes a third quick press a new first click rather than a second
            // double click.
            last.valid = false;
            message += 2;  // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
        } else {
            last.hwnd = hwnd;
            last.message = message;
            last.time = r.time;
            last.pt = pt;
            last.valid = true;
        }
    }
    m.hwnd = hwnd;
    m.message = message;
    // Client messages carry the key flags and client coordinates; non-client messages carry the
    // hit code and screen coordinates.
    if (client) {
        const POINT o = ClientOrigin(w);
        m.wParam = r.mk;
        m.lParam = MAKELPARAM(static_cast<unsigned>(pt.x - o.x), static_cast<unsigned>(pt.y - o.y));
    } else {
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y));
    }
    return m;
}

// Keys go to the focus, or to the active window when nothing has the focus; with neither, the key
// is dropped.
std::optional<MSG> ConvertKey(const TRawInput& r)
{
    TWinState& s = State();
    TWindow* target = s.focus != nullptr ? s.focus : s.active;
    if (target == nullptr)
        return std::nullopt;
    const BYTE vk = GenericKey(r.vk);
    // A key becomes WM_SYSKEY* when Alt is held without Ctrl, for F10 and Alt themselves, and for
    // every key when no window has the focus.
    const bool sys = (r.alt && !r.ctrl) || vk == VK_F10 || vk == VK_MENU || s.focus == nullptr;
    // A key that went down in one window and comes up in another (its
    // key-down closed a dialog, and the focus went back to the window below)
    // is not that window's key: its key-up would act on a press it never
    // had (a login that submits on the release of Enter would submit again).
    if (r.vk != VK_PACKET) {
        // Indexed by the raw key, so the left and right keys are recorded apart. Each press stores
        // the top-level window it reached.
        HWND& downIn = s.keyDownTop[r.vk];
        const HWND top = TopLevelOf(target)->handle;
        if (!r.up) {
            downIn = top;
        } else {
            const HWND was = downIn;
            downIn = nullptr;
            if (was != nullptr && was != top) {
                // The swallowed release must still clear key state here, because Consume never
                // runs for it.
                SetKeyWithSides(s.keyState, r.vk, false);
                return std::nullopt;
            }
        }
    }
    MSG m;
    m.hwnd = target->handle;
    m.message = r.up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    m.wParam = vk;
    // Keystroke lParam bits: repeat count 1 in bits 0-15, the low byte of the scan code in bits
    // 16-23, extended in bit 24, Alt in bit 29, previous state in bit 30 and transition in bit 31.
    // For example, a release with scan 0x1C gives 0x001C0001 | 1<<30 | 1<<31 = 0xC01C0001.
    std::uint32_t lp = 1u | (static_cast<std::uint32_t>(r.scan & 0xFF) << 16);
    if (r.extended)
        lp |= 1u << 24;
    if (r.alt)
        lp |= 1u << 29;
    if (r.up || r.previousDown)
        lp |= 1u << 30;
    if (r.up)
        lp |= 1u << 31;
    // Going through int32 makes a set bit 31 sign-extend, so a release gives a negative LPARAM on
    // 64-bit builds.
    m.lParam = static_cast<LPARAM>(static_cast<std::int32_t>(lp));
    m.time = r.time;
    // Key messages carry the cursor position as it stands at conversion.
    m.pt = s.cursorPos;
    return m;
}

bool IsButtonUp(const TRawInput& r)
{
    return r.kind == TRawInput::Kind::Mouse &&
           (r.mouseFlags == MOUSEEVENTF_LEFTUP || r.mouseFlags == MOUSEEVENTF_RIGHTUP ||
            r.mouseFlags == MOUSEEVENTF_MIDDLEUP);
}

// Runs only when a message is removed from the queue, so GetKeyState changes at that point and not
// at injection. It also keeps the raw event for ReplayLastInput.
void Consume(const TRawInput& r, const MSG& m)
{
    TWinState& s = State();
    s.lastTakenRaw = r;
    // Releases that NextInputMessage drops without a message are counted there, so this counter
    // covers every release taken from the queue.
    if (IsButtonUp(r))
        ++s.buttonUpsTaken;
    if (r.kind == TRawInput::Kind::Key) {
        // VK_PACKET carries a character rather than a key, so it leaves key state untouched.
        if (r.vk != VK_PACKET)
            SetKeyWithSides(s.keyState, r.vk, !r.up);
        // Stays true only across a run of Alt presses: a first press, then repeats. Any other key
        // going down clears it, and releases leave it as it is, so it is still true when Alt is
        // released only if nothing else went down in between.
        if (!r.up)
            s.altAlone = GenericKey(r.vk) == VK_MENU && (!r.previousDown || s.altAlone);
        // TranslateMessage compares its message with lastKey to find the character an injected
        // Unicode or VK_PACKET key carried.
        s.lastKey = m;
        s.lastKeyCharacter = r.character;
        return;
    }
    if ((r.mouseFlags & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_MIDDLEDOWN)) != 0)
        s.altAlone = false;  // Alt and a click is no Alt tap
    switch (r.mouseFlags) {
    case MOUSEEVENTF_LEFTDOWN: SetKey(s.keyState, VK_LBUTTON, true); break;
    case MOUSEEVENTF_LEFTUP: SetKey(s.keyState, VK_LBUTTON, false); break;
    case MOUSEEVENTF_RIGHTDOWN: SetKey(s.keyState, VK_RBUTTON, true); break;
    case MOUSEEVENTF_RIGHTUP: SetKey(s.keyState, VK_RBUTTON, false); break;
    case MOUSEEVENTF_MIDDLEDOWN: SetKey(s.keyState, VK_MBUTTON, true); break;
    case MOUSEEVENTF_MIDDLEUP: SetKey(s.keyState, VK_MBUTTON, false); break;
    default: break;
    }
}

// The right and bottom edges are exclusive, so the largest point is one less. For example, on a
// screen spanning x 0 to 1920, x 2500 becomes 1919 and x -5 becomes 0.
POINT ClampToScreen(POINT p)
{
    const RECT v{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return POINT{std::clamp(p.x, v.left, v.right - 1), std::clamp(p.y, v.top, v.bottom - 1)};
}

}  // namespace

// The raw queue is guarded by s.lock; the cooked message and the key tables are touched without
// it.
void QueueRawInput(const TRawInput& input)
{
    TWinState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.rawInput.push_back(input);
}

// Puts the last removed event back at the front, so the next NextInputMessage converts it again
// against the windows as they are then. Forgetting the last click keeps a replayed press from
// pairing with itself as a double click.
void ReplayLastInput()
{
    TWinState& s = State();
    if (!s.lastTakenRaw)
        return;
    s.lastClick.valid = false;
    std::lock_guard<std::mutex> lock(s.lock);
    s.rawInput.push_front(*s.lastTakenRaw);
    s.lastTakenRaw.reset();
}

// The input side of message retrieval. Raw events are converted one at a time into s.cookedInput,
// which holds at most one message. A cooked message that fails the filter stays in place and holds
// back all later input until some call takes it. Returns false when nothing matches.
bool NextInputMessage(MSG& msg, HWND filter, UINT min, UINT max, bool remove)
{
    TWinState& s = State();
    // ConvertMouse sends messages, and a handler that pumps messages re-enters here; this flag
    // stops it from converting the next event before the current one is finished.
    if (s.converting)
        return false;
    // While a menu tracks, the input is its own: a loop run from inside it
    // (a timer's handler that processes messages) must not take a click or
    // a key the menu is waiting for and hand it to another window.
    if (s.menuTracking > 0 && !s.menuTaking)
        return false;
    // The loop repeats because state-only records and swallowed events produce no message.
    while (!s.cookedInput) {
        TRawInput raw;
        {
            std::lock_guard<std::mutex> lock(s.lock);
            if (s.rawInput.empty())
                return false;
            raw = s.rawInput.front();
            s.rawInput.pop_front();
            // Only the latest of consecutive moves matters.
            while (raw.kind == TRawInput::Kind::Mouse && raw.mouseFlags == MOUSEEVENTF_MOVE && !s.rawInput.empty() &&
                   s.rawInput.front().kind == TRawInput::Kind::Mouse &&
                   s.rawInput.front().mouseFlags == MOUSEEVENTF_MOVE) {
                raw = s.rawInput.front();
                s.rawInput.pop_front();
            }
        }
        // State-only records change key state in queue order, after earlier queued keys, and never
        // become messages.
        if (raw.stateOnly) {
            if (raw.vk != 0) {  // 0: no key's state, another program took the input (DisplayInputTaken)
                SetKeyWithSides(s.keyState, raw.vk, !raw.up);
                // Clearing the window the press reached means a later release of this key is not
                // swallowed, whichever window receives it.
                s.keyDownTop[raw.vk] = nullptr;
            }
            s.altAlone = false;
            continue;
        }
        s.converting = true;
        // Clears the wheel hand-off so that a pointer and focus pair from an earlier wheel cannot
        // be reused for this event.
        s.wheel = {};
        std::optional<MSG> cooked;
        // If conversion throws, the flag is reset before rethrowing; otherwise every later call
        // would return false at the re-entry check.
        try {
            cooked = raw.kind == TRawInput::Kind::Key ? ConvertKey(raw) : ConvertMouse(raw);
        } catch (...) {
            s.converting = false;
            throw;
        }
        s.converting = false;
        if (cooked) {
            s.cookedInput = cooked;
            s.cookedRaw = raw;
        } else if (IsButtonUp(raw)) {
            ++s.buttonUpsTaken;  // let go over no window that takes it (a disabled one)
        }
    }
    // The filter is checked only after conversion, so a filtered peek still converts, and may send
    // hit-test and cursor messages.
    if (!MessageMatches(*s.cookedInput, filter, min, max))
        return false;
    msg = *s.cookedInput;
    // Without removal the cooked message stays and no state moves, so key state changes only on
    // removal.
    if (remove) {
        const TRawInput raw = *s.cookedRaw;
        s.cookedInput.reset();
        s.cookedRaw.reset();
        Consume(raw, msg);
    }
    return true;
}

// Searches top-level windows in the order of the desktop's children, and the first one that
// contains the point and answers the hit test wins. The handles are copied first and each is
// looked up again, because hit-test handlers may create or destroy windows during the walk.
HWND HitWindow(POINT pt, LRESULT& hit)
{
    TWinState& s = State();
    hit = HTNOWHERE;
    std::vector<HWND> tops;
    for (TWindow* t : s.desktop->children)
        tops.push_back(t->handle);
    for (HWND th : tops) {
        TWindow* t = Find(th);
        if (t == nullptr || (t->style & WS_VISIBLE) == 0)
            continue;
        const RECT r = ScreenRect(t);
        if (!PtInRect(&r, pt))
            continue;
        // Region coordinates are relative to the window's top-left corner.
        if (t->region != nullptr && !PtInRegion(t->region, pt.x - r.left, pt.y - r.top))
            continue;
        // Only a window that is both layered and transparent lets clicks through; either style
        // alone does not.
        if ((t->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        // A disabled top-level window under the point ends the search with HTERROR; windows below
        // it are not tried.
        if ((t->style & WS_DISABLED) != 0) {
            hit = HTERROR;
            return th;
        }
        // Descends into the first visible child, in list order, that contains the point. It
        // descends only while the point lies in the current window's client area, so children are
        // never reached through the parent's frame.
        TWindow* cur = t;
        for (;;) {
            TWindow* next = nullptr;
            const RECT cr = ClientScreenRect(cur);
            if (PtInRect(&cr, pt)) {
                for (TWindow* c : cur->children) {
                    if ((c->style & WS_VISIBLE) == 0)
                        continue;
                    const RECT rc = ScreenRect(c);
                    if (!PtInRect(&rc, pt))
                        continue;
                    if (c->region != nullptr && !PtInRegion(c->region, pt.x - rc.left, pt.y - rc.top))
                        continue;
                    next = c;
                    break;
                }
            }
            // A disabled child takes no input: its enabled parent gets it.
            if (next == nullptr || (next->style & WS_DISABLED) != 0)
                break;
            cur = next;
        }
        // Asks from the deepest window upward. HTTRANSPARENT passes the question to the parent but
        // never above this top-level window; if every window answers transparent, the next
        // top-level window is tried.
        for (TWindow* ask = cur; ask != nullptr;) {
            TWindowRef ref(ask);
            const LRESULT h =
                Send(ask, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y)));
            // A window destroyed during its own hit test ends the search with no window and hit
            // left at HTNOWHERE.
            if (!ref.Alive())
                return nullptr;
            if (h != HTTRANSPARENT) {
                hit = h;
                return ask->handle;
            }
            if (ask == t)
                break;
            ask = ask->parent;
        }
    }
    return nullptr;
}

// Default handling for an unhandled wheel, in two phases. A child passes the wheel up to its
// parent. When it reaches the pointer's top-level window as the same message ConvertMouse
// recorded, it is sent down to the focus with falling set. It returns 0 in every case except a
// child's upward pass, which returns what the parent returns.
LRESULT PassWheelOn(TWindow* w, WPARAM wParam, LPARAM lParam)
{
    auto& wheel = State().wheel;
    const bool child = !IsTopLevel(w) && (w->style & WS_CHILD) != 0;
    if (child) {
        // On the way down, a child whose parent contains the pointer's window stops bubbling,
        // because that parent already saw the wheel on the way up.
        if (wheel.falling) {
            TWindow* under = Find(wheel.pointer);
            if (under != nullptr && IsDescendant(w->parent, under))
                return 0;  // the parent had it on the way up from the pointer
        }
        return Send(w->parent, WM_MOUSEWHEEL, wParam, lParam);
    }
    // Only the recorded message, with the same wParam and lParam, starts the downward phase, and
    // only once per message.
    if (wheel.pointer == nullptr || wheel.falling || wheel.wParam != wParam || wheel.lParam != lParam)
        return 0;
    TWindow* end = Find(wheel.pointer);
    // Climbs from the pointer's window to the top-level window that contains it.
    while (end != nullptr && !IsTopLevel(end) && (end->style & WS_CHILD) != 0)
        end = end->parent;
    TWindow* focus = Find(wheel.focus);
    if (end != w || focus == nullptr)
        return 0;
    // Falling is set before the send so that bubbling from the focus stops at the pointer's chain.
    // The record is cleared afterwards, on exceptions as well, so the hand-off happens at most
    // once.
    wheel.falling = true;
    try {
        Send(focus, WM_MOUSEWHEEL, wParam, lParam);
    } catch (...) {
        wheel = {};
        throw;
    }
    wheel = {};
    return 0;
}

// Returns the time at which CheckHover will post, or UINT64_MAX when no hover is pending.
std::uint64_t NextHoverDue()
{
    const auto& tr = State().tracking;
    if (tr.hwnd == nullptr || (tr.flags & TME_HOVER) == 0)
        return UINT64_MAX;
    return tr.hoverStart + tr.hoverTime;
}

// Posts the hover message once it is due. Non-client hover carries the hit code and screen
// coordinates; client hover carries the key flags and client coordinates. Hover then ends, and
// tracking stays only if leave was also asked for.
void CheckHover()
{
    TWinState& s = State();
    auto& tr = s.tracking;
    if (tr.hwnd == nullptr || (tr.flags & TME_HOVER) == 0 || Now() < tr.hoverStart + tr.hoverTime)
        return;
    TWindow* w = Find(tr.hwnd);
    // If the tracked window no longer exists, tracking is dropped without posting anything.
    if (w == nullptr) {
        tr = {};
        return;
    }
    if ((tr.flags & TME_NONCLIENT) != 0) {
        PostInternal(tr.hwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(s.mouseHit),
                     MAKELPARAM(static_cast<unsigned>(s.cursorPos.x), static_cast<unsigned>(s.cursorPos.y)));
    } else {
        const POINT o = ClientOrigin(w);
        PostInternal(
            tr.hwnd, WM_MOUSEHOVER, MouseKeyFlags(),
            MAKELPARAM(static_cast<unsigned>(s.cursorPos.x - o.x), static_cast<unsigned>(s.cursorPos.y - o.y)));
    }
    tr.flags &= ~TME_HOVER;
    if ((tr.flags & TME_LEAVE) == 0)
        tr = {};
}

// Clears the tracking, the recorded pointer window and the double-click memory when they name this
// window.
void ForgetWindowInput(TWindow* w)
{
    TWinState& s = State();
    if (s.tracking.hwnd == w->handle)
        s.tracking = {};
    if (s.mouseWindow == w->handle)
        s.mouseWindow = nullptr;
    if (s.lastClick.hwnd == w->handle)
        s.lastClick.valid = false;
}

WPARAM MouseKeyFlags()
{
    return MouseFlagsOf(State().keyState);
}

// Updates the async table at once, so GetAsyncKeyState sees the key immediately, and queues the
// raw event. previousDown is read before the update, so a second press of a held key is marked as
// a repeat. Alt and Ctrl are sampled after the update, so Alt's own press already has alt set.
void InjectKey(BYTE vk, WORD scan, bool up, bool extended, char16_t character, DWORD time)
{
    TWinState& s = State();
    TRawInput raw;
    raw.kind = TRawInput::Kind::Key;
    raw.vk = vk;
    raw.up = up;
    raw.character = character;
    // A time of 0 takes the current message time.
    raw.time = time != 0 ? time : MessageTime();
    if (vk != VK_PACKET) {
        raw.previousDown = Down(s.asyncKeyState, vk);
        SetKeyWithSides(s.asyncKeyState, vk, !up);
        const TScan* sc = ScanOf(vk);
        // An explicit scan code wins; otherwise the table's code is used, and 0 for keys not in
        // the table.
        raw.scan = scan != 0 ? scan : (sc != nullptr ? sc->scan : 0);
        raw.extended = extended || (sc != nullptr && sc->extended);
    }
    raw.alt = Down(s.asyncKeyState, VK_MENU);
    raw.ctrl = Down(s.asyncKeyState, VK_CONTROL);
    QueueRawInput(raw);
}

}  // namespace win

using namespace win;

// Moves a key's state without any message: the async table changes now, and the queue-synced table
// changes when the record is reached, after earlier queued input. vk 0 is reserved for
// DisplayInputTaken.
void DisplayKeyState(BYTE vk, bool down)
{
    TWinState& s = State();
    if (vk == 0 || vk == VK_PACKET)
        return;
    SetKeyWithSides(s.asyncKeyState, vk, down);
    TRawInput raw;
    raw.kind = TRawInput::Kind::Key;
    raw.vk = vk;
    raw.up = !down;
    raw.stateOnly = true;
    QueueRawInput(raw);
}

// A state-only record with vk 0 changes no key; when it is reached it only clears altAlone.
void DisplayInputTaken()
{
    TRawInput raw;
    raw.kind = TRawInput::Kind::Key;
    raw.stateOnly = true;
    QueueRawInput(raw);
}

// ===== Injection ===========================================================

UINT SendInput(UINT count, const INPUT* inputs, int size)
{
    // Every keyboard and mouse input ends up queued as raw events in array order. The return value
    // is count even when entries were skipped (unknown types, or keys that map to 0).
    TWinState& s = State();
    if (inputs == nullptr || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (UINT i = 0; i < count; ++i) {
        const INPUT& in = inputs[i];
        if (in.type == INPUT_KEYBOARD) {
            const KEYBDINPUT& k = in.ki;
            const bool up = (k.dwFlags & KEYEVENTF_KEYUP) != 0;
            // With KEYEVENTF_UNICODE, wScan is the UTF-16 unit; it travels as VK_PACKET and
            // changes no key state.
            if ((k.dwFlags & KEYEVENTF_UNICODE) != 0) {
                InjectKey(VK_PACKET, 0, up, false, static_cast<char16_t>(k.wScan), k.time);
                continue;
            }
            BYTE vk = static_cast<BYTE>(k.wVk);
            // A scan code maps through MapVirtualKeyA type 1, which matches only non-extended
            // rows; a code that maps to nothing is skipped.
            if ((k.dwFlags & KEYEVENTF_SCANCODE) != 0)
                vk = static_cast<BYTE>(MapVirtualKeyA(k.wScan, 1));
            if (vk == 0)
                continue;
            InjectKey(vk, k.wScan, up, (k.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0, 0, k.time);
            continue;
        }
        if (in.type != INPUT_MOUSE)
            continue;
        const MOUSEINPUT& mi = in.mi;
        TRawInput raw;
        raw.kind = TRawInput::Kind::Mouse;
        raw.time = mi.time != 0 ? mi.time : MessageTime();
        // Relative moves add to the current cursor position; absolute ones take dx and dy directly
        // as screen pixels. Both are clamped to the virtual screen.
        if ((mi.dwFlags & MOUSEEVENTF_MOVE) != 0) {
            const POINT p = (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) != 0
                                ? POINT{mi.dx, mi.dy}
                                : POINT{s.cursorPos.x + mi.dx, s.cursorPos.y + mi.dy};
            const POINT to = ClampToScreen(p);
            // Staying in place is no move (SetCursorPos to where it is).
            if (to != s.cursorPos) {
                s.cursorPos = to;
                raw.mouseFlags = MOUSEEVENTF_MOVE;
                raw.point = s.cursorPos;
                raw.mk = MouseFlagsOf(s.asyncKeyState);
                QueueRawInput(raw);
            }
        }
        // One input can carry several button flags. Each becomes its own event in this table's
        // order, after the move and before the wheel, and each carries mk as it stands after that
        // button's change.
        const std::pair<DWORD, std::pair<BYTE, bool>> buttons[] = {
            {MOUSEEVENTF_LEFTDOWN, {VK_LBUTTON, true}},   {MOUSEEVENTF_LEFTUP, {VK_LBUTTON, false}},
            {MOUSEEVENTF_RIGHTDOWN, {VK_RBUTTON, true}},  {MOUSEEVENTF_RIGHTUP, {VK_RBUTTON, false}},
            {MOUSEEVENTF_MIDDLEDOWN, {VK_MBUTTON, true}}, {MOUSEEVENTF_MIDDLEUP, {VK_MBUTTON, false}},
        };
        for (const auto& [flag, key] : buttons) {
            if ((mi.dwFlags & flag) == 0)
                continue;
            SetKey(s.asyncKeyState, key.first, key.second);
            raw.mouseFlags = flag;
            raw.point = s.cursorPos;
            raw.mk = MouseFlagsOf(s.asyncKeyState);
            QueueRawInput(raw);
        }
        if ((mi.dwFlags & MOUSEEVENTF_WHEEL) != 0) {
            raw.mouseFlags = MOUSEEVENTF_WHEEL;
            raw.point = s.cursorPos;
            // Reading mouseData as signed keeps negative deltas negative.
            raw.wheel = static_cast<std::int32_t>(mi.mouseData);
            raw.mk = MouseFlagsOf(s.asyncKeyState);
            QueueRawInput(raw);
        }
    }
    return count;
}

void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    INPUT in;
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    in.ki.dwExtraInfo = extra;
    SendInput(1, &in, sizeof(INPUT));
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra)
{
    INPUT in;
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>(dx);
    in.mi.dy = static_cast<LONG>(dy);
    in.mi.mouseData = data;
    in.mi.dwFlags = flags;
    in.mi.dwExtraInfo = extra;
    SendInput(1, &in, sizeof(INPUT));
}

// Goes through the injection path as an absolute move. GetCursorPos therefore changes at once, and
// a message is queued only if the position actually changes.
BOOL SetCursorPos(int x, int y)
{
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, static_cast<DWORD>(x), static_cast<DWORD>(y), 0, 0);
    return TRUE;
}

// Returns the injected position, which can be ahead of the mouse messages still queued.
BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    *point = State().cursorPos;
    return TRUE;
}

// Type 0 maps a key to its scan code. Types 1 and 3 map a scan code to the first non-extended row
// with it, reporting the generic Shift, Ctrl or Alt for left-hand rows. Type 2 gives the character
// with nothing held, so 'A' gives 'a'.
UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    switch (mapType) {
    case 0: {
        const TScan* s = ScanOf(static_cast<BYTE>(code));
        return s != nullptr ? s->scan : 0;
    }
    case 1:
    case 3:
        for (const TScan& s : kScanCodes)
            if (s.scan == code && !s.extended)
                return s.vk == VK_LSHIFT || s.vk == VK_LCONTROL || s.vk == VK_LMENU ? GenericKey(s.vk) : s.vk;
        return 0;
    case 2: {
        BYTE none[256] = {};
        return CharFromKey(static_cast<BYTE>(code), none);
    }
    default: return 0;
    }
}

// ===== Key state ===========================================================

SHORT GetKeyState(int virtualKey)
{
    // Codes outside a byte report neither down nor toggled.
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const BYTE k = State().keyState[virtualKey];
    // Gives 0x8000 for down plus 1 for toggled, so as a SHORT a held key reads negative. For
    // example, the byte 0x81 gives 0x8001.
    return static_cast<SHORT>(((k & 0x80) != 0 ? 0x8000 : 0) | (k & 1));
}

// Reports input that matters to a loop: anything the display reports, a cooked message that is not
// a move or is a move with a button held, and queued raw events other than state-only records and
// bare moves.
BOOL GetInputState()
{
    TWinState& s = State();
    if (s.display->InputArrived())
        return TRUE;
    constexpr WPARAM held = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    if (s.cookedInput) {
        const UINT m = s.cookedInput->message;
        if ((m != WM_MOUSEMOVE && m != WM_NCMOUSEMOVE) || (s.cookedRaw && (s.cookedRaw->mk & held) != 0))
            return TRUE;
    }
    std::lock_guard<std::mutex> lock(s.lock);
    for (const TRawInput& raw : s.rawInput) {
        if (raw.stateOnly)
            continue;
        // A move counts only while a button is held; ABSOLUTE and VIRTUALDESK alone add nothing.
        if (raw.kind == TRawInput::Kind::Key || (raw.mk & held) != 0 ||
            (raw.mouseFlags & ~(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK)) != 0)
            return TRUE;
    }
    return FALSE;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return static_cast<SHORT>((State().asyncKeyState[virtualKey] & 0x80) != 0 ? 0x8000 : 0);
}

// Copies the queue-synced table, 256 bytes, so the caller's buffer must hold 256.
BOOL GetKeyboardState(BYTE* keys)
{
    if (keys == nullptr)
        return FALSE;
    std::copy_n(State().keyState, 256, keys);
    return TRUE;
}

// ===== Translation =========================================================

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr)
        return FALSE;
    // Only key presses make characters; releases and every other message return FALSE.
    const bool sys = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !sys)
        return FALSE;
    TWinState& s = State();
    const MSG& last = s.lastKey;
    // When every field matches the last removed key, that key's own character, from injected
    // Unicode, takes precedence. Otherwise the character comes from the key and the current key
    // state.
    const bool same = last.hwnd == msg->hwnd && last.message == msg->message && last.wParam == msg->wParam &&
                      last.lParam == msg->lParam && last.time == msg->time;
    char16_t ch = 0;
    if (same && s.lastKeyCharacter != 0)
        ch = s.lastKeyCharacter;
    else if (msg->wParam != VK_PACKET)
        ch = CharFromKey(static_cast<BYTE>(msg->wParam), s.keyState);
    if (ch == 0)
        return FALSE;
    // The character is posted as one ANSI byte. Characters from 0x80 up go through WideToAnsi, and
    // '?' is posted when that does not give exactly one byte.
    BYTE byte = static_cast<BYTE>(ch);
    if (ch >= 0x80) {
        const AnsiString a = WideToAnsi(std::u16string_view(&ch, 1));
        byte = a.size() == 1 ? static_cast<BYTE>(a[0]) : static_cast<BYTE>('?');
    }
    // The character message reuses the key message's lParam.
    PostInternal(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, byte, msg->lParam);
    return TRUE;
}

// ===== Hit testing =========================================================

HWND WindowFromPoint(POINT point)
{
    LRESULT hit = HTNOWHERE;
    return HitWindow(point, hit);
}

// Looks only at direct children, in list order, with the point in the parent's client coordinates.
// Returns the first child that passes the flags and contains the point, the parent itself when no
// child does, and nullptr when the point is outside the client area or the handle is invalid.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    TWindow* w = Check(parent);
    if (w == nullptr)
        return nullptr;
    // The client rectangle is taken with its origin at 0,0.
    const RECT client{0, 0, Width(w->client), Height(w->client)};
    if (!PtInRect(&client, point))
        return nullptr;
    for (TWindow* c : w->children) {
        if ((flags & CWP_SKIPINVISIBLE) != 0 && (c->style & WS_VISIBLE) == 0)
            continue;
        if ((flags & CWP_SKIPDISABLED) != 0 && (c->style & WS_DISABLED) != 0)
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) != 0 && (c->exStyle & WS_EX_TRANSPARENT) != 0)
            continue;
        if (!PtInRect(&c->rect, point))
            continue;
        if (c->region != nullptr && !PtInRegion(c->region, point.x - c->rect.left, point.y - c->rect.top))
            continue;
        return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// ===== Mouse tracking ======================================================

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    TWinState& s = State();
    // Tracks one window at a time. A query reports the current tracking, a cancel removes kinds,
    // and a request adds kinds.
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& tr = s.tracking;
    // A query overwrites the caller's fields with the current tracking and changes nothing.
    if ((track->dwFlags & TME_QUERY) != 0) {
        track->dwFlags = tr.flags;
        track->hwndTrack = tr.hwnd;
        track->dwHoverTime = tr.hoverTime;
        return TRUE;
    }
    TWindow* w = Check(track->hwndTrack);
    if (w == nullptr)
        return FALSE;
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    // A cancel acts only when this window is the one tracked; removing the last kind resets
    // tracking.
    if ((track->dwFlags & TME_CANCEL) != 0) {
        if (tr.hwnd == track->hwndTrack) {
            tr.flags &= ~kinds;
            if ((tr.flags & (TME_HOVER | TME_LEAVE)) == 0)
                tr = {};
        }
        return TRUE;
    }
    const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
    // If the pointer is not over the requested area at request time, a leave message is posted at
    // once and nothing is tracked.
    if (!IsOver(s.mouseWindow, s.mouseHit, track->hwndTrack, nonClient)) {
        if ((kinds & TME_LEAVE) != 0)
            PostInternal(track->hwndTrack, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // A different window or a change between client and non-client mode replaces the earlier
    // tracking; otherwise new kinds are added to the old ones.
    if (tr.hwnd != track->hwndTrack || ((tr.flags & TME_NONCLIENT) != 0) != nonClient)
        tr = {};
    tr.hwnd = track->hwndTrack;
    tr.flags |= kinds | (nonClient ? TME_NONCLIENT : 0);
    if ((kinds & TME_HOVER) != 0) {
        // 400 ms is used unless SystemParametersInfoA fills in a value; HOVER_DEFAULT selects that
        // system time.
        UINT hover = 400;
        SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
        tr.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? hover : track->dwHoverTime;
        tr.hoverOrigin = s.cursorPos;
        tr.hoverStart = Now();
    }
    return TRUE;
}

// Milliseconds that ConvertMouse allows between the two presses of a double click.
UINT GetDoubleClickTime()
{
    return State().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT milliseconds)
{
    // Zero restores the 500 ms default.
    State().doubleClickTime = milliseconds == 0 ? 500 : milliseconds;
    return TRUE;
}
