// The window system's types, records and numbers.
//
// Like the drawing layer's WinTypes.h (which this extends), this header is
// light: handle types, the records messages carry, and every message, style,
// flag, hit-test code, virtual key and metric number the code relies on, with
// the original platform's names and values so that window procedures read as
// they were written. The functions live in User.h.
//
// Contents
//   1. Scalar and handle types, word packing
//   2. Records: messages, classes, creation, positions, painting, input
//   3. Messages (WM_*) and their parameters
//   4. Window and class styles, long-value indexes
//   5. Positioning: SetWindowPos, ShowWindow, hit-test codes, system commands
//   6. Painting: RedrawWindow, GetDCEx, WM_PRINT
//   7. Input: virtual keys, mouse-key flags, tracking, injection
//   8. Metrics, parameters, cursors, scroll bars, effects, clipboard, errors
//   9. Control messages (edit, button, combo box, list box, owner draw)
#pragma once

#include <cstdint>

#include "platform/gdi/FontTypes.h"
#include "platform/gdi/WinTypes.h"

// ===== 1. Scalar and handle types, word packing ============================

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using ATOM = WORD;
using SHORT = std::int16_t;
using HANDLE = void*;
// The program's module: the same type as the resource registry's.
using HINSTANCE = std::uintptr_t;

// Windows are handles with a value of their own (never reused while the
// program runs); menus, cursors, icons and monitors are opaque handles.
struct HWND__;
// Each handle points to its own declared but never defined record type, so handles cannot be
// dereferenced, and passing an HMENU where an HWND is expected fails to compile.
struct HMENU__;
// HCURSOR and HICON are the same pointer type, so a cursor and an icon handle convert to each
// other freely; only the function they are passed to tells them apart.
struct TCursorObject;
struct HMONITOR__;
struct HHOOK__;
using HWND = HWND__*;
using HMENU = HMENU__*;
using HCURSOR = TCursorObject*;
using HICON = TCursorObject*;
using HMONITOR = HMONITOR__*;
using HHOOK = HHOOK__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// LOWORD and HIWORD read only the low 32 bits, as two 16-bit halves; anything above bit 31 of a
// 64-bit WPARAM or LPARAM is dropped. Example: 0x0010FFF6 gives LOWORD 0xFFF6 and HIWORD 0x0010.
[[nodiscard]] constexpr WORD LOWORD(std::uintptr_t v) noexcept
{
    return static_cast<WORD>(v & 0xFFFF);
}
[[nodiscard]] constexpr WORD HIWORD(std::uintptr_t v) noexcept
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// LOBYTE and HIBYTE split the low word the same way: for 0x1234, LOBYTE is 0x34 and HIBYTE is
// 0x12, and bits above the low word are ignored.
[[nodiscard]] constexpr BYTE LOBYTE(std::uintptr_t v) noexcept
{
    return static_cast<BYTE>(v & 0xFF);
}
[[nodiscard]] constexpr BYTE HIBYTE(std::uintptr_t v) noexcept
{
    return static_cast<BYTE>((v >> 8) & 0xFF);
}
// Each argument is masked to 16 bits before packing, so an oversized or negative argument cannot
// spill into the other half: MAKELONG(-1, 2) becomes 0x0002FFFF, not a value with the high word
// overwritten.
[[nodiscard]] constexpr LONG MAKELONG(unsigned low, unsigned high) noexcept
{
    return static_cast<LONG>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
// MAKEWPARAM converts the packed LONG to DWORD before widening, so the 32 packed bits land in the
// unsigned WPARAM unchanged. MAKELPARAM and MAKELRESULT widen the LONG directly, so a high word of
// 0x8000 or more keeps LONG's sign when LPARAM is wider.
[[nodiscard]] constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) noexcept
{
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
[[nodiscard]] constexpr LPARAM MAKELPARAM(unsigned low, unsigned high) noexcept
{
    return static_cast<LPARAM>(MAKELONG(low, high));
}
[[nodiscard]] constexpr LRESULT MAKELRESULT(unsigned low, unsigned high) noexcept
{
    return static_cast<LRESULT>(MAKELONG(low, high));
}
// Signed client coordinates packed into an lParam.
[[nodiscard]] constexpr int GET_X_LPARAM(LPARAM lp) noexcept
{
    // The SHORT cast reads the 16 bits as signed. Positions left of or above the client origin
    // therefore come out negative: a low word of 0xFFF6 yields -10, where LOWORD alone would give
    // 65526.
    return static_cast<SHORT>(LOWORD(lp));
}
[[nodiscard]] constexpr int GET_Y_LPARAM(LPARAM lp) noexcept
{
    return static_cast<SHORT>(HIWORD(lp));
}
// The high word is signed and counts in multiples of WHEEL_DELTA for a notched wheel. A high word
// of 0xFF88 gives -120, one notch rotated toward the user in the original platform's convention.
[[nodiscard]] constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wp) noexcept
{
    return static_cast<SHORT>(HIWORD(wp));
}
// For wheel messages the low word holds the MK_* flags. Example: wParam 0xFF880008 gives
// MK_CONTROL here and a delta of -120 from GET_WHEEL_DELTA_WPARAM.
[[nodiscard]] constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) noexcept
{
    return LOWORD(wp);
}
// The result is a POINT built from the same signed halves as GET_X_LPARAM and GET_Y_LPARAM, so
// negative coordinates survive.
[[nodiscard]] constexpr POINT MAKEPOINTS(LPARAM lp) noexcept
{
    return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

// ===== 2. Records ==========================================================

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;  // GetTickCount when the message was posted or the input arrived
    POINT pt;        // the cursor position then, in screen coordinates
};

struct WNDCLASSA {
    // style takes the CS_* bits from section 4; for example, CS_HREDRAW | CS_VREDRAW (0x0003) asks
    // for the whole client area to be repainted when the width or height changes.
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;  // bytes of class extra values (GetClassLong with offsets)
    int cbWndExtra = 0;  // bytes of window extra values (GetWindowLong with offsets)
    HINSTANCE hInstance = 0;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    // The +1 keeps colour index 0 from becoming a null pointer, which could not be told apart from
    // having no background brush at all.
    HBRUSH hbrBackground = nullptr;  // a brush, or a COLOR_* index + 1
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};
using WNDCLASS = WNDCLASSA;

struct WNDCLASSEXA {
    // cbSize is preset to this build's size, so a default-constructed record carries a matching
    // size. The fields differ from WNDCLASSA only by cbSize in front and hIconSm at the end.
    UINT cbSize = sizeof(WNDCLASSEXA);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    // The small icon, at the size given by SM_CXSMICON and SM_CYSMICON, fetched with WM_GETICON
    // and ICON_SMALL.
    HICON hIconSm = nullptr;
};
using WNDCLASSEX = WNDCLASSEXA;

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
    // The last argument passed to window creation. A procedure can read it here during WM_NCCREATE
    // or WM_CREATE, for example to attach its own object to the window.
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    // The fields run cy, cx, y, x, the reverse of the usual reading order. Brace initialisers and
    // any code that fills the record by position must follow this order.
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    // style is a signed LONG, while the WS_* values are DWORD. WS_POPUP (0x80000000) makes it
    // negative, so test bits with masks rather than by sign or size.
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using CREATESTRUCT = CREATESTRUCTA;

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; x and y are in the
// parent's client coordinates (the screen's for top-level windows).
struct WINDOWPOS {
    HWND hwnd = nullptr;
    // Either a sibling window or one of the HWND_* markers in section 5 (HWND_TOP, HWND_BOTTOM,
    // HWND_TOPMOST, HWND_NOTOPMOST).
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    // The SWP_* bits. In the original platform's convention, SWP_NOMOVE leaves x and y unapplied
    // and SWP_NOSIZE leaves cx and cy unapplied, so read those fields only when the matching flag
    // is clear.
    UINT flags = 0;
};

// lParam of WM_NCCALCSIZE with wParam TRUE. On entry rgrc[0] is the proposed
// window rectangle, rgrc[1] the old window rectangle and rgrc[2] the old client
// rectangle (all in the parent's client coordinates); on return rgrc[0] is the
// new client rectangle.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    // Points at the WINDOWPOS of the move or size that caused this calculation, so the handler can
    // see its flags and z-order target.
    WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
    // ptMaxSize, ptMinTrackSize and ptMaxTrackSize are sizes, with x the width and y the height.
    // ptMaxPosition is the top-left corner of a maximized window, and ptReserved is not used.
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;  // TRUE: the background was not erased, the painter must do it
    RECT rcPaint;         // the update region's bounds, client coordinates
    // fRestore, fIncUpdate and rgbReserved are set aside for the system. A painter needs only hdc,
    // fErase and rcPaint.
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    // flags takes WPF_* bits and showCmd a ShowWindow SW_* command. rcNormalPosition is the
    // restored rectangle, kept while the window is minimized or maximized.
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

struct STYLESTRUCT {
    // lParam of WM_STYLECHANGING and WM_STYLECHANGED; wParam names the set, GWL_STYLE or
    // GWL_EXSTYLE. During WM_STYLECHANGING a handler may alter styleNew.
    DWORD styleOld = 0;
    DWORD styleNew = 0;
};

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    // dwFlags combines the TME_* bits. dwHoverTime is in milliseconds, or HOVER_DEFAULT to use
    // SPI_GETMOUSEHOVERTIME.
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    // rcMonitor is the whole display, and rcWork is the part left after desktop toolbars reserve
    // space. dwFlags carries MONITORINFOF_PRIMARY for the primary display.
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

// The original platform's pre-Vista record (340 bytes).
struct NONCLIENTMETRICSA {
    UINT cbSize = sizeof(NONCLIENTMETRICSA);
    int iBorderWidth = 0;
    int iScrollWidth = 0;
    int iScrollHeight = 0;
    int iCaptionWidth = 0;
    int iCaptionHeight = 0;
    LOGFONTA lfCaptionFont{};
    int iSmCaptionWidth = 0;
    int iSmCaptionHeight = 0;
    LOGFONTA lfSmCaptionFont{};
    int iMenuWidth = 0;
    int iMenuHeight = 0;
    LOGFONTA lfMenuFont{};
    LOGFONTA lfStatusFont{};
    LOGFONTA lfMessageFont{};
};
// The assertion pins the layout. cbSize plus nine ints make 40 bytes, which leaves 300 for the
// five LOGFONTA fields, so each LOGFONTA must be 60 bytes. Adding a field here or resizing
// LOGFONTA breaks the build.
static_assert(sizeof(NONCLIENTMETRICSA) == 340);
using NONCLIENTMETRICS = NONCLIENTMETRICSA;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    // fMask (SIF_*) selects the fields that are read or written. With a page, the highest position
    // is nMax - nPage + 1: for nMin 0, nMax 99 and nPage 10 the thumb moves over 0..90.
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
// 28 is seven 4-byte fields with no padding, which also pins UINT and int at 4 bytes.
static_assert(sizeof(SCROLLINFO) == 28);

// rcScrollBar is in screen coordinates; the thumb and the line-button size
// are relative to it.
struct SCROLLBARINFO {
    DWORD cbSize = sizeof(SCROLLBARINFO);
    RECT rcScrollBar;
    int dxyLineButton = 0;
    int xyThumbTop = 0;
    int xyThumbBottom = 0;
    int reserved = 0;
    // By the original platform's layout, slot 0 is the whole bar, 1 the top or left arrow, 2 the
    // page area before the thumb, 3 the thumb, 4 the page area after it and 5 the bottom or right
    // arrow. Each slot holds STATE_SYSTEM_* bits.
    DWORD rgstate[6] = {};
};
// 60 is 4 for cbSize, 16 for the RECT, 4 × 4 for the ints and 6 × 4 for rgstate, so RECT must be
// 16 bytes.
static_assert(sizeof(SCROLLBARINFO) == 60);

struct COMBOBOXINFO {
    DWORD cbSize = sizeof(COMBOBOXINFO);
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton = 0;
    // The three handles are the combo box itself, its selection or edit field, and its drop-down
    // list. With 4-byte handles the record is 4 + 16 + 16 + 4 + 3 × 4 = 52 bytes
    // (COMBOBOXINFO_SIZE32); wider handles make sizeof larger.
    HWND hwndCombo = nullptr;
    HWND hwndItem = nullptr;
    HWND hwndList = nullptr;
};
// The size the record had with 32-bit handles, which callers written for that
// platform put in cbSize; GetComboBoxInfo accepts it as well.
constexpr DWORD COMBOBOXINFO_SIZE32 = 52;

struct MOUSEINPUT {
    LONG dx = 0;
    LONG dy = 0;
    // For MOUSEEVENTF_WHEEL and MOUSEEVENTF_HWHEEL this holds the signed delta, stored in an
    // unsigned DWORD: -120 is 0xFFFFFF88.
    DWORD mouseData = 0;
    DWORD dwFlags = 0;
    DWORD time = 0;
    ULONG_PTR dwExtraInfo = 0;
};

struct KEYBDINPUT {
    WORD wVk = 0;
    // With KEYEVENTF_UNICODE, wVk is 0 and wScan carries the character, which arrives as
    // VK_PACKET. With KEYEVENTF_SCANCODE, wScan is used in place of wVk.
    WORD wScan = 0;
    DWORD dwFlags = 0;
    DWORD time = 0;
    ULONG_PTR dwExtraInfo = 0;
};

struct INPUT {
    // INPUT_MOUSE or INPUT_KEYBOARD; it says which union member the record carries.
    DWORD type = 0;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
    };
    // MOUSEINPUT and KEYBDINPUT have default member initializers, so an anonymous union holding
    // both gets no implicit default constructor. Naming mi here makes the mouse member active,
    // with its zero defaults.
    INPUT() : mi() {}
};

// lParam of WM_DRAWITEM.
struct DRAWITEMSTRUCT {
    // CtlType is an ODT_* value, itemAction ODA_* bits and itemState ODS_* bits. For list and
    // combo boxes, itemID is the item index, or 0xFFFFFFFF (-1) when the box is empty, in the
    // original platform's convention.
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};

// lParam of WM_MEASUREITEM.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    // The handler writes itemWidth and itemHeight. CtlType, CtlID, itemID and itemData identify
    // the item being measured.
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};

// lParam of WM_DELETEITEM.
struct DELETEITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    HWND hwndItem = nullptr;
    // The application value stored with the item, passed back so the owner can release whatever it
    // refers to.
    ULONG_PTR itemData = 0;
};

// ===== 3. Messages =========================================================

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
// Two names for the same number, 0x001A.
constexpr UINT WM_WININICHANGE = WM_SETTINGCHANGE;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_GETOBJECT = 0x003D;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
// WM_NCCREATE is sent before WM_CREATE, even though its number (0x81) is higher than WM_CREATE's
// (0x01). Message order cannot be inferred from message numbers.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// WM_KEYFIRST..WM_KEYLAST (0x0100..0x0108) bound the keyboard messages for range filters such as
// PeekMessage's min and max.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
// The WM_CTLCOLOR* numbers run without gaps from 0x0132 to 0x0138, so one range test catches all
// seven.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// WM_MOUSEFIRST..WM_MOUSELAST spans 0x0200..0x020A. The non-client mouse messages (0x00A0..) and
// WM_MOUSEHOVER and WM_MOUSELEAVE (0x02A1, 0x02A3) fall outside that range.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
// WM_MDITILE's wParam.
constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_RENDERFORMAT = 0x0305;
constexpr UINT WM_RENDERALLFORMATS = 0x0306;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_THEMECHANGED = 0x031A;
// The edit, scroll-bar, button, combo and list-box messages in section 9 all lie below WM_USER
// (0x00B0..0x01A9). Numbers from WM_USER up are for a window class's own messages, and from WM_APP
// up for the program's.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE: LOWORD(wParam).
constexpr WORD WA_INACTIVE = 0;
// Any activation, by click or otherwise, is LOWORD(wParam) != WA_INACTIVE; WA_CLICKACTIVE only
// adds that a mouse click caused it.
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_SIZE: wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// SIZE_MAXSHOW and SIZE_MAXHIDE reach windows other than the one that was maximized or restored.
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SHOWWINDOW: lParam (0 when ShowWindow was called).
constexpr LPARAM SW_PARENTCLOSING = 1;
// These 1..4 overlap ShowWindow's SW_SHOWNORMAL..SW_SHOWNOACTIVATE and the ScrollWindowEx SW_*
// flags, with different types. Compare lParam only against this set.
constexpr LPARAM SW_OTHERZOOM = 2;
constexpr LPARAM SW_PARENTOPENING = 3;
constexpr LPARAM SW_OTHERUNZOOM = 4;

// WM_MOUSEACTIVATE results.
constexpr LRESULT MA_ACTIVATE = 1;
// The *ANDEAT results settle activation and then drop the mouse click that triggered it.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_NCCALCSIZE results with wParam TRUE.
constexpr LRESULT WVR_ALIGNTOP = 0x0010;
constexpr LRESULT WVR_ALIGNLEFT = 0x0020;
constexpr LRESULT WVR_ALIGNBOTTOM = 0x0040;
constexpr LRESULT WVR_ALIGNRIGHT = 0x0080;
constexpr LRESULT WVR_HREDRAW = 0x0100;
constexpr LRESULT WVR_VREDRAW = 0x0200;
// WVR_REDRAW is 0x0300. WVR_VALIDRECTS says rgrc[1] and rgrc[2] now hold the destination and
// source rectangles for keeping client pixels.
constexpr LRESULT WVR_REDRAW = WVR_HREDRAW | WVR_VREDRAW;
constexpr LRESULT WVR_VALIDRECTS = 0x0400;

// WM_GETDLGCODE results.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Shares the bit 0x0004 with DLGC_WANTALLKEYS; the two cannot be told apart in a result.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// WM_SETICON / WM_GETICON: wParam.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// PeekMessage flags.
constexpr UINT PM_NOREMOVE = 0x0000;
// PM_NOREMOVE is 0, so PeekMessage with no flags leaves the message in the queue; PM_REMOVE takes
// it out.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Timers: intervals below the minimum are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
// 0x7FFFFFFF milliseconds is about 24.8 days.
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// ===== 4. Window and class styles, long-value indexes ======================

constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_POPUP and WS_CHILD are separate bits, while WS_OVERLAPPED is 0, the absence of both. It
// cannot be tested with &; check that neither of the other two is set.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Because WS_CAPTION is two bits, test (style & WS_CAPTION) == WS_CAPTION. A lone WS_BORDER
// (0x00800000) already makes style & WS_CAPTION nonzero.
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// WS_MINIMIZEBOX shares 0x00020000 with WS_GROUP, and WS_MAXIMIZEBOX shares 0x00010000 with
// WS_TABSTOP. A style value alone does not say which meaning applies.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Combines to 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
// Combines to 0x80880000.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
// WS_EX_LEFT, WS_EX_LTRREADING and WS_EX_RIGHTSCROLLBAR are 0, meaning WS_EX_RIGHT,
// WS_EX_RTLREADING and WS_EX_LEFTSCROLLBAR are clear. They cannot be tested with &.
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LTRREADING = 0x00000000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_RIGHTSCROLLBAR = 0x00000000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// 0x00000300.
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
// 0x00000188.
constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
// CS_OWNDC, CS_CLASSDC and CS_PARENTDC are separate bits for three ways of getting a device
// context; a class is meant to choose one.
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;
// CS_DROPSHADOW lies above the low 16 bits, unlike the other class styles.
constexpr UINT CS_DROPSHADOW = 0x00020000;

// GetWindowLong / SetWindowLong. Non-negative indexes address the window's
// extra bytes (cbWndExtra) in steps of sizeof(LONG_PTR).
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// GWL_USERDATA is a pointer-sized slot of every window that the program may use as it likes. With
// 8-byte LONG_PTR, the second extra slot is index 8, which needs cbWndExtra of at least 16.
constexpr int GWL_USERDATA = -21;
// The GWLP_* names share the GWL_* numbers, so either spelling works with the pointer-sized and
// the LONG calls alike.
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
constexpr int GWLP_HWNDPARENT = GWL_HWNDPARENT;
constexpr int GWLP_ID = GWL_ID;
constexpr int GWLP_USERDATA = GWL_USERDATA;

// GetClassLong / SetClassLong.
constexpr int GCL_MENUNAME = -8;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;
constexpr int GCL_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
// Returns the class atom as reported by RegisterClass, an ATOM (WORD).
constexpr int GCW_ATOM = -32;
constexpr int GCL_HICONSM = -34;
constexpr int GCLP_HBRBACKGROUND = GCL_HBRBACKGROUND;
constexpr int GCLP_HCURSOR = GCL_HCURSOR;
constexpr int GCLP_HICON = GCL_HICON;
constexpr int GCLP_WNDPROC = GCL_WNDPROC;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
// GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT and GW_HWNDPREV walk siblings in z-order. GW_CHILD gives
// the topmost child, and GW_OWNER the owner rather than the parent.
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

// GetAncestor.
constexpr UINT GA_PARENT = 1;
// GA_ROOT climbs parents only; GA_ROOTOWNER also follows owners from there.
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// ChildWindowFromPointEx.
constexpr UINT CWP_ALL = 0x0000;
// The skip flags combine: CWP_SKIPINVISIBLE | CWP_SKIPDISABLED is 0x0003. CWP_ALL (0) skips
// nothing.
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// CreateWindowEx: a default position or size for overlapped windows.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ===== 5. Positioning ======================================================

// SetWindowPos: the insert-after handles.
inline HWND const HWND_TOP = nullptr;
// Same value as HWND_TOP; which meaning applies depends only on the function receiving it.
inline HWND const HWND_DESKTOP = nullptr;
// HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST, HWND_MESSAGE and HWND_BROADCAST are small integers
// posing as handles. Compare them by value and never dereference them.
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
// Given as a parent, it makes a message-only window, which is never shown.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));
// As a target for SendMessage or PostMessage it means every top-level window.
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0xFFFF));

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
// The original platform's way to apply a style change to the frame is SWP_NOMOVE | SWP_NOSIZE |
// SWP_NOZORDER | SWP_FRAMECHANGED (0x0027), which sends WM_NCCALCSIZE without moving the window.
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
// Suppresses WM_WINDOWPOSCHANGING, so handlers of that message get no chance to adjust the move.
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
// SW_NORMAL and SW_SHOWNORMAL are both 1, and SW_MAXIMIZE and SW_SHOWMAXIMIZED both 3.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
// SW_SHOWNA shows the window without activating it, where SW_SHOW (5) also activates it.
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// WINDOWPLACEMENT flags.
constexpr UINT WPF_SETMINPOSITION = 0x0001;
// WPF_RESTORETOMAXIMIZED makes restoring a minimized window return it to maximized.
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

// WM_NCHITTEST results.
constexpr LRESULT HTERROR = -2;
// HTTRANSPARENT passes the hit test to the window beneath in the same thread. HTERROR is treated
// as HTNOWHERE apart from a beep on a button press.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTGROWBOX = 4;
constexpr LRESULT HTSIZE = HTGROWBOX;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTREDUCE = HTMINBUTTON;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTZOOM = HTMAXBUTTON;
// The edge codes HTLEFT..HTBOTTOMRIGHT (10..17) minus 9 equal WMSZ_LEFT..WMSZ_BOTTOMRIGHT (1..8).
// A drag from HTBOTTOMRIGHT therefore starts as SC_SIZE | (17 - 9) = 0xF008.
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTOBJECT = 19;
constexpr LRESULT HTCLOSE = 20;
constexpr LRESULT HTHELP = 21;

// WM_SYSCOMMAND: wParam & 0xFFF0. SC_MOVE | HTCAPTION (0xF012) is the move
// started by a caption click, SC_SIZE | WMSZ_* a size started at an edge.
constexpr WPARAM SC_SIZE = 0xF000;
// The low four bits carry extra data, as in the caption-move example: 0xF012 & 0xFFF0 = 0xF010 =
// SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_ARRANGE = 0xF110;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_HOTKEY = 0xF150;
constexpr WPARAM SC_DEFAULT = 0xF160;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
constexpr WPARAM SC_CONTEXTHELP = 0xF180;
// SC_ICON and SC_ZOOM are older names with the same numbers as SC_MINIMIZE and SC_MAXIMIZE.
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;

// WM_SIZING: wParam, the edge being dragged.
constexpr WPARAM WMSZ_LEFT = 1;
// The lParam of WM_SIZING points at the screen RECT being dragged, and the handler may change it
// to constrain the size.
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// MonitorFromWindow / MonitorFromPoint / MonitorFromRect.
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
// MONITOR_DEFAULTTONULL (0) returns a null handle when nothing intersects. The other two fall back
// to the primary or the nearest display.
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

// ===== 6. Painting =========================================================

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
// The flags come in pairs that undo each other: INVALIDATE/VALIDATE,
// INTERNALPAINT/NOINTERNALPAINT, ERASE/NOERASE, ALLCHILDREN/NOCHILDREN and FRAME/NOFRAME.
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
// RDW_UPDATENOW paints synchronously before returning, while RDW_ERASENOW only erases backgrounds
// then, leaving WM_PAINT for later.
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
// RDW_FRAME together with RDW_INVALIDATE also repaints the non-client area, via WM_NCPAINT.
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// DCX_WINDOW gives a context for the whole window, non-client area included, instead of the client
// area only.
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
// DCX_EXCLUDERGN and DCX_INTERSECTRGN apply the region argument of GetDCEx to the visible area.
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;

// WM_PRINT: lParam.
constexpr LPARAM PRF_CHECKVISIBLE = 0x00000001;
// A full rendering for WM_PRINT is PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN,
// which is 0x0000001E.
constexpr LPARAM PRF_NONCLIENT = 0x00000002;
constexpr LPARAM PRF_CLIENT = 0x00000004;
constexpr LPARAM PRF_ERASEBKGND = 0x00000008;
constexpr LPARAM PRF_CHILDREN = 0x00000010;
constexpr LPARAM PRF_OWNED = 0x00000020;

// ScrollWindowEx flags.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
// These UINT flags overlap ShowWindow's int SW_* commands in value (SW_INVALIDATE equals
// SW_SHOWMINIMIZED, 2). They are told apart only by the function they go to.
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
constexpr UINT SW_SMOOTHSCROLL = 0x0010;

// ===== 7. Input ============================================================

constexpr BYTE VK_LBUTTON = 0x01;
// Mouse buttons have virtual keys as well, so key-state queries can report whether a button is
// held.
constexpr BYTE VK_RBUTTON = 0x02;
constexpr BYTE VK_CANCEL = 0x03;
constexpr BYTE VK_MBUTTON = 0x04;
constexpr BYTE VK_XBUTTON1 = 0x05;
constexpr BYTE VK_XBUTTON2 = 0x06;
constexpr BYTE VK_BACK = 0x08;
constexpr BYTE VK_TAB = 0x09;
constexpr BYTE VK_CLEAR = 0x0C;
constexpr BYTE VK_RETURN = 0x0D;
// VK_SHIFT, VK_CONTROL and VK_MENU (Alt) stand for either side. The sided codes 0xA0..0xA5 give
// left as even and right as left + 1: VK_LSHIFT + 1 = VK_RSHIFT.
constexpr BYTE VK_SHIFT = 0x10;
constexpr BYTE VK_CONTROL = 0x11;
constexpr BYTE VK_MENU = 0x12;
constexpr BYTE VK_PAUSE = 0x13;
constexpr BYTE VK_CAPITAL = 0x14;
constexpr BYTE VK_ESCAPE = 0x1B;
constexpr BYTE VK_SPACE = 0x20;
// VK_PRIOR and VK_NEXT are the Page Up and Page Down keys.
constexpr BYTE VK_PRIOR = 0x21;
constexpr BYTE VK_NEXT = 0x22;
constexpr BYTE VK_END = 0x23;
constexpr BYTE VK_HOME = 0x24;
constexpr BYTE VK_LEFT = 0x25;
constexpr BYTE VK_UP = 0x26;
constexpr BYTE VK_RIGHT = 0x27;
constexpr BYTE VK_DOWN = 0x28;
constexpr BYTE VK_SELECT = 0x29;
constexpr BYTE VK_PRINT = 0x2A;
constexpr BYTE VK_EXECUTE = 0x2B;
constexpr BYTE VK_SNAPSHOT = 0x2C;
constexpr BYTE VK_INSERT = 0x2D;
constexpr BYTE VK_DELETE = 0x2E;
constexpr BYTE VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own virtual keys.
constexpr BYTE VK_LWIN = 0x5B;
constexpr BYTE VK_RWIN = 0x5C;
constexpr BYTE VK_APPS = 0x5D;
// VK_NUMPAD0 + d is the keypad digit d, for d 0..9.
constexpr BYTE VK_NUMPAD0 = 0x60;
constexpr BYTE VK_NUMPAD1 = 0x61;
constexpr BYTE VK_NUMPAD2 = 0x62;
constexpr BYTE VK_NUMPAD3 = 0x63;
constexpr BYTE VK_NUMPAD4 = 0x64;
constexpr BYTE VK_NUMPAD5 = 0x65;
constexpr BYTE VK_NUMPAD6 = 0x66;
constexpr BYTE VK_NUMPAD7 = 0x67;
constexpr BYTE VK_NUMPAD8 = 0x68;
constexpr BYTE VK_NUMPAD9 = 0x69;
constexpr BYTE VK_MULTIPLY = 0x6A;
constexpr BYTE VK_ADD = 0x6B;
constexpr BYTE VK_SEPARATOR = 0x6C;
constexpr BYTE VK_SUBTRACT = 0x6D;
constexpr BYTE VK_DECIMAL = 0x6E;
constexpr BYTE VK_DIVIDE = 0x6F;
// VK_F1 + n - 1 is function key Fn. VK_F24 = 0x70 + 23 = 0x87, so F13..F23 sit at 0x7C..0x86 even
// though they are not named here.
constexpr BYTE VK_F1 = 0x70;
constexpr BYTE VK_F2 = 0x71;
constexpr BYTE VK_F3 = 0x72;
constexpr BYTE VK_F4 = 0x73;
constexpr BYTE VK_F5 = 0x74;
constexpr BYTE VK_F6 = 0x75;
constexpr BYTE VK_F7 = 0x76;
constexpr BYTE VK_F8 = 0x77;
constexpr BYTE VK_F9 = 0x78;
constexpr BYTE VK_F10 = 0x79;
constexpr BYTE VK_F11 = 0x7A;
constexpr BYTE VK_F12 = 0x7B;
constexpr BYTE VK_F24 = 0x87;
constexpr BYTE VK_NUMLOCK = 0x90;
constexpr BYTE VK_SCROLL = 0x91;
constexpr BYTE VK_LSHIFT = 0xA0;
constexpr BYTE VK_RSHIFT = 0xA1;
constexpr BYTE VK_LCONTROL = 0xA2;
constexpr BYTE VK_RCONTROL = 0xA3;
constexpr BYTE VK_LMENU = 0xA4;
constexpr BYTE VK_RMENU = 0xA5;
constexpr BYTE VK_OEM_1 = 0xBA;       // ;:
constexpr BYTE VK_OEM_PLUS = 0xBB;    // =+
constexpr BYTE VK_OEM_COMMA = 0xBC;   // ,<
constexpr BYTE VK_OEM_MINUS = 0xBD;   // -_
constexpr BYTE VK_OEM_PERIOD = 0xBE;  // .>
constexpr BYTE VK_OEM_2 = 0xBF;       // /?
constexpr BYTE VK_OEM_3 = 0xC0;       // `~
constexpr BYTE VK_OEM_4 = 0xDB;       // [{
constexpr BYTE VK_OEM_5 = 0xDC;       // \|
constexpr BYTE VK_OEM_6 = 0xDD;       // ]}
constexpr BYTE VK_OEM_7 = 0xDE;       // '"
constexpr BYTE VK_OEM_102 = 0xE2;
constexpr BYTE VK_PACKET = 0xE7;  // a character typed without a key (KEYEVENTF_UNICODE)

// Mouse-message wParam: the buttons and keys held.
constexpr WPARAM MK_LBUTTON = 0x0001;
// Example: wParam 0x0009 is the left button held with Ctrl down (MK_LBUTTON | MK_CONTROL).
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// One wheel notch. Scrolled lines are delta × SPI_GETWHEELSCROLLLINES / WHEEL_DELTA: a delta of
// 240 with 3 lines per notch gives 6 lines.
constexpr int WHEEL_DELTA = 120;

// TrackMouseEvent.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
// TME_QUERY fills the record with the tracking now in force, and TME_CANCEL with TME_HOVER or
// TME_LEAVE stops that tracking.
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// SendInput, keybd_event, mouse_event.
constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD INPUT_KEYBOARD = 1;
// KEYEVENTF_* flags combine; an extended-key release is KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY =
// 0x0003.
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
constexpr DWORD KEYEVENTF_UNICODE = 0x0004;
constexpr DWORD KEYEVENTF_SCANCODE = 0x0008;
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
// For each button the up flag is its down flag shifted left by one: LEFTDOWN 0x02 and LEFTUP 0x04,
// RIGHTDOWN 0x08 and RIGHTUP 0x10, MIDDLEDOWN 0x20 and MIDDLEUP 0x40.
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
// MOUSEEVENTF_WHEEL and MOUSEEVENTF_HWHEEL read their signed delta from MOUSEINPUT.mouseData.
constexpr DWORD MOUSEEVENTF_WHEEL = 0x0800;
constexpr DWORD MOUSEEVENTF_HWHEEL = 0x1000;
constexpr DWORD MOUSEEVENTF_VIRTUALDESK = 0x4000;
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;  // here: dx, dy are screen pixels

// ===== 8. Metrics, parameters, cursors, scroll bars, effects, clipboard ====

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
// SM_CXFIXEDFRAME and SM_CYFIXEDFRAME share numbers with the DLGFRAME metrics, and the SIZEFRAME
// names below share them with FRAME.
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
// SM_CXFULLSCREEN and SM_CYFULLSCREEN measure the client area of a full-screen window, which is
// smaller than SM_CXSCREEN by the caption and frame.
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MIDEASTENABLED = 74;
constexpr int SM_MOUSEWHEELPRESENT = 75;
// SM_XVIRTUALSCREEN and SM_YVIRTUALSCREEN are the top-left of the box around all displays, and can
// be negative when a display sits left of or above the primary one.
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_SAMEDISPLAYFORMAT = 81;
constexpr int SM_CXFOCUSBORDER = 83;
constexpr int SM_CYFOCUSBORDER = 84;
// SM_REMOTESESSION stands well apart from the sequential metric numbers above.
constexpr int SM_REMOTESESSION = 0x1000;

constexpr UINT SPI_GETBEEP = 0x0001;
constexpr UINT SPI_GETBORDER = 0x0005;
constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
// Fills a NONCLIENTMETRICSA, whose cbSize the caller presets; the record's default cbSize is the
// asserted 340.
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETSHOWSOUNDS = 0x0038;
constexpr UINT SPI_GETSCREENREADER = 0x0046;
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
constexpr UINT SPI_GETMOUSEHOVERWIDTH = 0x0062;
constexpr UINT SPI_GETMOUSEHOVERHEIGHT = 0x0064;
constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETMENUSHOWDELAY = 0x006A;
// The SPI numbers from 0x1000 up each query one on/off user-interface effect as a BOOL.
// SPI_GETUIEFFECTS is the master switch over them.
constexpr UINT SPI_GETMENUANIMATION = 0x1002;
constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
constexpr UINT SPI_GETLISTBOXSMOOTHSCROLLING = 0x1006;
constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_GETMENUUNDERLINES = SPI_GETKEYBOARDCUES;
constexpr UINT SPI_GETHOTTRACKING = 0x100E;
constexpr UINT SPI_GETMENUFADE = 0x1012;
constexpr UINT SPI_GETSELECTIONFADE = 0x1014;
constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
constexpr UINT SPI_GETTOOLTIPFADE = 0x1018;
constexpr UINT SPI_GETCURSORSHADOW = 0x101A;
constexpr UINT SPI_GETFLATMENU = 0x1022;
constexpr UINT SPI_GETDROPSHADOW = 0x1024;
constexpr UINT SPI_GETUIEFFECTS = 0x103E;
constexpr UINT SPI_GETCARETWIDTH = 0x2006;

// Standard cursors (LoadCursor with instance 0).
constexpr int IDC_ARROW = 32512;
// These numbers name resources by integer id rather than by string.
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZE = 32640;
constexpr int IDC_ICON = 32641;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;

// Standard icons (LoadIcon with instance 0).
constexpr int IDI_APPLICATION = 32512;
// IDI_APPLICATION has the same number as IDC_ARROW (32512), and the later ids overlap as well;
// only LoadIcon versus LoadCursor decides which resource is meant.
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;
constexpr int IDI_WINLOGO = 32517;

// Scroll bars.
constexpr int SB_HORZ = 0;
// SB_HORZ, SB_VERT and SB_BOTH choose a window's own scroll bars; SB_CTL addresses a scroll-bar
// control window itself.
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
// LOWORD(wParam) of WM_HSCROLL and WM_VSCROLL carries these codes; the paired names share numbers.
// For SB_THUMBPOSITION and SB_THUMBTRACK the high word holds a 16-bit position, so larger ranges
// need SIF_TRACKPOS instead.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// SIF_ALL is 0x17 and deliberately leaves out SIF_DISABLENOSCROLL (0x08), which must be added on
// its own.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
// ESB_DISABLE_BOTH is 3, the two single-arrow bits together; the UP and LEFT names share one bit,
// and DOWN and RIGHT the other.
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_UP = 0x0001;
constexpr UINT ESB_DISABLE_DOWN = 0x0002;
// GetScrollBarInfo takes OBJID_HSCROLL or OBJID_VSCROLL for a window's bars, and OBJID_CLIENT for
// a scroll-bar control.
constexpr LONG OBJID_WINDOW = 0;
constexpr LONG OBJID_SYSMENU = -1;
constexpr LONG OBJID_TITLEBAR = -2;
constexpr LONG OBJID_MENU = -3;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG OBJID_VSCROLL = -5;
constexpr LONG OBJID_HSCROLL = -6;
constexpr LONG OBJID_SIZEGRIP = -7;
// STATE_SYSTEM_* bits fill SCROLLBARINFO.rgstate.
constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;
constexpr DWORD STATE_SYSTEM_OFFSCREEN = 0x00010000;

// AnimateWindow.
constexpr DWORD AW_HOR_POSITIVE = 0x00000001;
// The direction flags set the way a roll or slide moves. AW_CENTER instead grows from, or shrinks
// to, the middle.
constexpr DWORD AW_HOR_NEGATIVE = 0x00000002;
constexpr DWORD AW_VER_POSITIVE = 0x00000004;
constexpr DWORD AW_VER_NEGATIVE = 0x00000008;
constexpr DWORD AW_CENTER = 0x00000010;
// AW_HIDE hides the window and AW_ACTIVATE activates it; without AW_HIDE the window is shown.
constexpr DWORD AW_HIDE = 0x00010000;
constexpr DWORD AW_ACTIVATE = 0x00020000;
constexpr DWORD AW_SLIDE = 0x00040000;
constexpr DWORD AW_BLEND = 0x00080000;

// SetLayeredWindowAttributes.
constexpr DWORD LWA_COLORKEY = 0x00000001;
// LWA_COLORKEY and LWA_ALPHA combine (0x3) to apply a transparent colour key and whole-window
// alpha together.
constexpr DWORD LWA_ALPHA = 0x00000002;

// Clipboard formats.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_DIB = 8;
// CF_TEXT holds narrow characters and CF_UNICODETEXT wide ones; CF_LOCALE tells how to convert
// between them.
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;

// Message-box flags (also the sounds of MessageBeep) and button ids.
constexpr UINT MB_OK = 0x00000000;
// The value packs four fields: buttons in bits 0..3, icon in 4..7, default button in 8..11 and
// modality in 12..13. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x00000124.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
// The results of a message box, one for each button the layouts above can show.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Error numbers (GetLastError) of the window system.
// (ERROR_NOT_ENOUGH_MEMORY and ERROR_INVALID_PARAMETER come with the runtime's
// shared error numbers in platform/rtl/Exception.h.)
constexpr unsigned ERROR_INVALID_FLAGS = 1004;
constexpr unsigned ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr unsigned ERROR_INVALID_MENU_HANDLE = 1401;
constexpr unsigned ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr unsigned ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr unsigned ERROR_TLW_WITH_WSCHILD = 1406;
constexpr unsigned ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr unsigned ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr unsigned ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr unsigned ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr unsigned ERROR_INVALID_INDEX = 1413;
constexpr unsigned ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr unsigned ERROR_INVALID_HOOK_FILTER = 1426;
constexpr unsigned ERROR_INVALID_FILTER_PROC = 1427;
constexpr unsigned ERROR_NO_SCROLLBARS = 1447;
constexpr unsigned ERROR_MENU_ITEM_NOT_FOUND = 1456;
constexpr unsigned ERROR_INVALID_SCROLLBAR_RANGE = 1448;
constexpr unsigned ERROR_NO_SYSTEM_RESOURCES = 1450;
constexpr unsigned ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr unsigned ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// ===== 9. Control messages =================================================

// Edit controls.
constexpr DWORD ES_LEFT = 0x0000;
// Text alignment sits in the low two bits, where ES_LEFT is 0, ES_CENTER 1 and ES_RIGHT 2.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
// The masking character can be changed with EM_SETPASSWORDCHAR.
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
// The result packs the selection start in its low word and the end in its high word; pointer
// arguments in wParam and lParam receive full-width values.
constexpr UINT EM_GETSEL = 0x00B0;
// wParam is the start and lParam the end; (0, -1) selects all the text.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// EM_LIMITTEXT and EM_SETLIMITTEXT are the same number.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// EM_POSFROMCHAR and EM_CHARFROMPOS pack coordinates or positions into words, so read them with
// LOWORD and HIWORD.
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// Scroll-bar controls.
constexpr UINT SBM_SETPOS = 0x00E0;
// These messages act on a scroll-bar control the way the window-level scroll calls act on SB_CTL.
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
constexpr UINT SBM_GETSCROLLBARINFO = 0x00EB;

// Buttons.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
// BM_SETCHECK takes these in wParam, and BM_GETCHECK returns them; BST_INDETERMINATE applies only
// to three-state buttons.
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;

// Combo boxes.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
// Answered by combo-box windows with a COMBOBOXINFO (lParam); GetComboBoxInfo sends it.
constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
// Failing combo-box messages return CB_ERR (-1), so compare the result against it before using it
// as an index.
constexpr LRESULT CB_ERR = -1;

// List boxes.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_SETCOUNT = 0x01A7;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// Same rule for list boxes: LB_ERR (-1) means failure or no selection.
constexpr LRESULT LB_ERR = -1;

// Owner draw.
constexpr UINT ODT_MENU = 1;
// CtlType values, saying which kind of control an owner-draw record refers to.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// itemAction bits: whether the whole item, its selection or its focus needs drawing.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
// itemState bits, which can be combined; ODS_HOTLIGHT, ODS_INACTIVE and ODS_NOACCEL in section 10
// add further bits.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// ===== 10. Menus ===========================================================

constexpr UINT WM_MENURBUTTONUP = 0x0122;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_MENUCOMMAND = 0x0126;
// These fill the bits between ODS_DEFAULT (0x20) and ODS_COMBOBOXEDIT (0x1000).
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_INACTIVE = 0x0080;
constexpr UINT ODS_NOACCEL = 0x0100;

// AppendMenu / InsertMenu / ModifyMenu flags. MF_BYCOMMAND (0) finds an
// item by its id, searching sub-menus too; MF_BYPOSITION by its index.
constexpr UINT MF_INSERT = 0x00000000;
// Several MF_* flags share bits: 0x80 is MF_CHANGE and MF_HILITE, 0x100 MF_APPEND and
// MF_OWNERDRAW, 0x200 MF_DELETE and MF_USECHECKBITMAPS, 0x1000 MF_REMOVE and MF_DEFAULT, and
// 0x4000 MF_HELP and MF_RIGHTJUSTIFY. The call a value goes to decides its meaning.
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
// With MF_BYPOSITION, index 0 is the first item. Without it the same number is taken as an item
// id.
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
// MF_ENABLED, MF_UNCHECKED, MF_STRING, MF_UNHILITE, MF_INSERT and MF_BYCOMMAND are 0 and mean only
// that the opposite bit is clear.
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
// With MF_POPUP, the id argument of the menu call carries the sub-menu's HMENU.
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_HELP = 0x00004000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;

// MENUITEMINFO.fMask, fType, fState.
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
// MIIM_TYPE treats type and text as one unit; MIIM_FTYPE, MIIM_STRING and MIIM_BITMAP set them
// separately.
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
// MFT_RADIOCHECK uses 0x200, the same bit as MF_DELETE and MF_USECHECKBITMAPS.
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
// MFS_GRAYED is 3, MF_GRAYED | MF_DISABLED, and MFS_DISABLED is the same value.
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
// Horizontal alignment is LEFT 0, CENTER 0x4 or RIGHT 0x8; vertical alignment is TOP 0, VCENTER
// 0x10 or BOTTOM 0x20. Choose one from each group.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
// TPM_RETURNCMD returns the chosen item's id instead of sending WM_COMMAND, and TPM_NONOTIFY
// suppresses the notification messages.
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_RECURSE = 0x0001;

// WM_MENUCHAR answers (high word).
constexpr LRESULT MNC_IGNORE = 0;
// The answer packs the item index low and the action high: MAKELRESULT(3, MNC_EXECUTE) is
// 0x00020003, which runs item 3.
constexpr LRESULT MNC_CLOSE = 1;
constexpr LRESULT MNC_EXECUTE = 2;
constexpr LRESULT MNC_SELECT = 3;

// The 32-bit layout: 48 bytes (cbSize), as callers that check it expect.
constexpr UINT MENUITEMINFO_SIZE32 = 48;

struct MENUITEMINFOA {
    // With 4-byte pointers every one of the twelve fields is 4 bytes, so 12 × 4 = 48
    // (MENUITEMINFO_SIZE32); wider handles make sizeof larger.
    UINT cbSize = sizeof(MENUITEMINFOA);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    ULONG_PTR dwItemData = 0;
    char* dwTypeData = nullptr;  // the text (MIIM_STRING / MFT_STRING); also a HBITMAP for MFT_BITMAP
    // When text is read, cch gives the buffer's capacity in characters and comes back as the text
    // length.
    UINT cch = 0;
    HBITMAP hbmpItem = nullptr;
};
using MENUITEMINFO = MENUITEMINFOA;

// Message filter hooks: the hook kind, and the codes a modal loop calls
// them with (the menu loop: MSGF_MENU).
constexpr int WH_MSGFILTER = -1;
// The code value a message filter hook receives says which modal loop is running: MSGF_DIALOGBOX
// (0) for a dialog, MSGF_MENU (2) for a menu.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MENU = 2;

// TrackPopupMenuEx: a screen rectangle the menu must not cover.
struct TPMPARAMS {
    UINT cbSize = sizeof(TPMPARAMS);
    // The rectangle, in screen coordinates, that the popup menu is placed to avoid.
    RECT rcExclude{};
};
