// The window system: windows as handles, window procedures, messages and the
// message loop, timers, the non-client model, painting, regions, focus,
// activation, capture, keyboard and mouse input, cursors, scroll bars,
// metrics. Names, numbers and behaviours are the original platform's (the
// numbers are in UserTypes.h); where this system differs, the comment says so.
//
// Everything runs on one GUI thread, except PostMessage and
// PostThreadMessage, which may be called from any thread. The display the
// windows appear on (headless or a real screen) is chosen at start-up
// (Display.h); nothing here depends on which one it is.
//
// Time comes from the one clock (platform/rtl/Clock.h): timers fall due, the
// loop waits and double clicks are measured on it, so tests on a ManualClock
// move time instead of waiting.
//
// Contents
//   1. Start-up
//   2. Window classes
//   3. Windows: creation, destruction, relations, long values, text, properties
//   4. Window procedures and messages
//   5. The message loop
//   6. Timers
//   7. Geometry: rectangles, coordinates, SetWindowPos, ShowWindow, placement
//   8. Window regions
//   9. Painting: device contexts, invalidation, WM_PAINT, scrolling
//  10. Focus, activation, enabling, capture
//  11. Keyboard and mouse: key state, cursor position, tracking, injected input
//  12. Cursors and icons
//  13. Scroll bars and combo-box information
//  14. Effects: layered windows, AnimateWindow
//  15. Metrics, parameters, monitors
//  16. Beeps
//  17. Menus
//  18. Message boxes
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/win/UserTypes.h"

// ===== 1. Start-up =========================================================

// Starts the window system on the display the environment chooses (see
// Display.h) unless one was installed with SetDisplay, and publishes the
// entries callers look up by name ("User32.dll": GetScrollBarInfo,
// GetComboBoxInfo, AnimateWindow). Counted: each WinInit needs a
// WinShutdown; the last WinShutdown destroys every remaining window, kills
// every timer, empties the queue, unregisters every class and lets the
// display go.
void WinInit();
void WinShutdown();
// Whether the window system is running (between the first WinInit and the
// last WinShutdown).
[[nodiscard]] bool WinStarted();

// ===== 2. Window classes ===================================================

// Class names are compared without regard to case. Registering a name twice
// fails with ERROR_CLASS_ALREADY_EXISTS. Returns the class atom, 0 on failure.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
inline ATOM RegisterClass(const WNDCLASSA* wc)
{
    return RegisterClassA(wc);
}
inline ATOM RegisterClassEx(const WNDCLASSEXA* wc)
{
    return RegisterClassExA(wc);
}
// Fails (ERROR_CLASS_HAS_WINDOWS) while windows of the class exist.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
inline BOOL UnregisterClass(const char* className, HINSTANCE instance)
{
    return UnregisterClassA(className, instance);
}
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* wc);
BOOL GetClassInfoExA(HINSTANCE instance, const char* className, WNDCLASSEXA* wc);
inline BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASSA* wc)
{
    return GetClassInfoA(instance, className, wc);
}
// The class name as registered; returns the characters copied (without the
// terminating zero), 0 for an invalid window.
int GetClassNameA(HWND hwnd, char* buffer, int size);
inline int GetClassName(HWND hwnd, char* buffer, int size)
{
    return GetClassNameA(hwnd, buffer, size);
}
// GCL_* values, or the class's extra values at non-negative offsets.
LONG_PTR GetClassLongPtr(HWND hwnd, int index);
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetClassLong(HWND hwnd, int index)
{
    return GetClassLongPtr(hwnd, index);
}
inline LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value)
{
    return SetClassLongPtr(hwnd, index, value);
}

// ===== 3. Windows ==========================================================

// Creation sends, in this order: WM_GETMINMAXINFO (overlapped and sizeable
// top-level windows), WM_NCCREATE (FALSE fails the creation), WM_NCCALCSIZE
// (wParam FALSE), WM_CREATE (-1 destroys the window and fails), WM_SIZE,
// WM_MOVE, WM_PARENTNOTIFY to the parent of a child window; then, for
// WS_VISIBLE, what ShowWindow(SW_SHOW) sends. A window without WS_CHILD is
// top-level and `parent` becomes its owner. Overlapped windows (neither
// WS_POPUP nor WS_CHILD) always get WS_CAPTION and WS_CLIPSIBLINGS, as on the
// original platform; CW_USEDEFAULT places and sizes them on the work area.
// New windows go to the top of their siblings' z-order. For a child window
// `menu` is its id (GWL_ID). Returns nullptr on failure (GetLastError says why).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
inline HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                           int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
inline HWND CreateWindowA(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
inline HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Hides the window (moving focus and activation away), sends WM_PARENTNOTIFY
// to the parent of a child window, destroys the windows it owns, then sends
// WM_DESTROY to the window and to each descendant (parents first) and
// WM_NCDESTROY to each (children first). Its timers, capture, region,
// properties and device contexts go with it; device contexts still held
// paint nothing until released. The handle is never valid again.
BOOL DestroyWindow(HWND hwnd);
[[nodiscard]] BOOL IsWindow(HWND hwnd);
[[nodiscard]] BOOL IsChild(HWND parent, HWND hwnd);
// The parent of a child window; the owner of a WS_POPUP window; else nullptr.
[[nodiscard]] HWND GetParent(HWND hwnd);
// A null parent makes the window top-level (it keeps its position numbers).
// Returns the previous parent.
HWND SetParent(HWND hwnd, HWND parent);
[[nodiscard]] HWND GetAncestor(HWND hwnd, UINT flags);
// GW_HWNDFIRST..GW_HWNDPREV walk the z-order of siblings (top first).
[[nodiscard]] HWND GetWindow(HWND hwnd, UINT command);
// The top child of `hwnd` (of the desktop when nullptr).
[[nodiscard]] HWND GetTopWindow(HWND hwnd);
[[nodiscard]] HWND GetNextWindow(HWND hwnd, UINT command);
// The root of all top-level windows; its rectangle is the primary screen.
[[nodiscard]] HWND GetDesktopWindow();
// Every descendant in z-order, depth first; the callback returns FALSE to stop.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
// Every top-level window in z-order.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
// A top-level window by class name and/or title (nullptr matches any).
[[nodiscard]] HWND FindWindowA(const char* className, const char* windowName);

// GWL_* values, or the window's extra values at non-negative offsets (which
// must be multiples of sizeof(LONG_PTR) inside cbWndExtra; else 0 with
// ERROR_INVALID_INDEX). GWL_WNDPROC holds the WNDPROC as a LONG_PTR.
// Changing GWL_STYLE or GWL_EXSTYLE sends WM_STYLECHANGING/WM_STYLECHANGED;
// as on the original platform the frame is only re-read after
// SetWindowPos(SWP_FRAMECHANGED).
[[nodiscard]] LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
[[nodiscard]] inline LONG_PTR GetWindowLong(HWND hwnd, int index)
{
    return GetWindowLongPtr(hwnd, index);
}
inline LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value)
{
    return SetWindowLongPtr(hwnd, index, value);
}
[[nodiscard]] inline LONG_PTR GetWindowLongA(HWND hwnd, int index)
{
    return GetWindowLongPtr(hwnd, index);
}
inline LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value)
{
    return SetWindowLongPtr(hwnd, index, value);
}

// Window text (Windows-1252) through WM_SETTEXT / WM_GETTEXT.
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
inline BOOL SetWindowText(HWND hwnd, const char* text)
{
    return SetWindowTextA(hwnd, text);
}
inline int GetWindowText(HWND hwnd, char* buffer, int size)
{
    return GetWindowTextA(hwnd, buffer, size);
}
inline int GetWindowTextLength(HWND hwnd)
{
    return GetWindowTextLengthA(hwnd);
}

// Named values on a window (names compared without case); removed with it.
BOOL SetPropA(HWND hwnd, const char* name, HANDLE data);
[[nodiscard]] HANDLE GetPropA(HWND hwnd, const char* name);
HANDLE RemovePropA(HWND hwnd, const char* name);
inline BOOL SetProp(HWND hwnd, const char* name, HANDLE data)
{
    return SetPropA(hwnd, name, data);
}
[[nodiscard]] inline HANDLE GetProp(HWND hwnd, const char* name)
{
    return GetPropA(hwnd, name);
}
inline HANDLE RemoveProp(HWND hwnd, const char* name)
{
    return RemovePropA(hwnd, name);
}

// ===== 4. Window procedures and messages ===================================

// The default behaviours: WM_NCCREATE stores the text; WM_NCCALCSIZE and
// WM_NCHITTEST follow the styles (frame, caption, scroll bars); WM_NCPAINT
// draws the standard frame; WM_NCACTIVATE redraws the caption; WM_ERASEBKGND
// fills with the class brush; WM_PAINT validates; WM_PRINT draws the frame,
// background, client and children into a DC; WM_SETTEXT/WM_GETTEXT;
// WM_CLOSE destroys the window; WM_SETCURSOR asks the parent, then sets the
// class cursor or a sizing cursor; WM_MOUSEACTIVATE and WM_MOUSEWHEEL go to
// the parent (a wheel that went to the window under the pointer and reaches
// the end of its chain untaken goes on to the focus); WM_WINDOWPOSCHANGING applies WM_GETMINMAXINFO to sizeable
// windows (not to a size the display's system gave, DisplayMovedWindow);
// WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE; WM_ACTIVATE gives
// the focus to the window; WM_SETREDRAW sets or clears WS_VISIBLE;
// WM_NCLBUTTONDOWN on the caption or a sizing edge starts the move or size
// loop (WM_SYSCOMMAND), on a caption button tracks it; a caption double
// click maximises or restores; WM_SYSCOMMAND moves, sizes, minimises,
// maximises, restores and closes; Alt+F4 closes; WM_RBUTTONUP sends
// WM_CONTEXTMENU; scroll-bar clicks send WM_HSCROLL/WM_VSCROLL.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
// Calls `proc` (a procedure saved from GWL_WNDPROC) for the window.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(proc, hwnd, message, wParam, lParam);
}
// Calls the window's procedure at once and returns its result (0 for an
// invalid window). HWND_BROADCAST sends to every top-level window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hwnd, message, wParam, lParam);
}
// Queues the message; any thread. A null window posts a thread message.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(hwnd, message, wParam, lParam);
}
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// A message number in 0xC000..0xFFFF, the same for the same name (any case).
UINT RegisterWindowMessageA(const char* name);
[[nodiscard]] BOOL InSendMessage();
// The id of the GUI thread (for PostThreadMessage).
[[nodiscard]] DWORD GetCurrentThreadId();

// ===== 5. The message loop =================================================

// Makes the loop return WM_QUIT (wParam = exitCode) once the messages
// already posted are taken.
void PostQuitMessage(int exitCode);
// Retrieval order: posted messages, then WM_QUIT, then input (mouse and
// keyboard, turned into messages for the window under the cursor or with the
// focus or capture), then WM_PAINT, then WM_TIMER for a due timer. `filter`
// limits to a window and its descendants ((HWND)-1: thread messages only);
// min and max to a message range (0, 0: all). A window gets one WM_PAINT per
// invalidation: if its procedure leaves the update region unvalidated, the
// next WM_PAINT waits for the next invalidation instead of repeating at once.
BOOL PeekMessageA(MSG* msg, HWND filter, UINT min, UINT max, UINT removeFlags);
inline BOOL PeekMessage(MSG* msg, HWND filter, UINT min, UINT max, UINT removeFlags)
{
    return PeekMessageA(msg, filter, min, max, removeFlags);
}
// Waits (on the clock) until a message is there; 0 for WM_QUIT, -1 for an
// invalid filter window. A headless loop on a manual clock that could only
// wait for ever (no timer set, no input scripted) raises EInvalidOperation
// instead of hanging.
BOOL GetMessageA(MSG* msg, HWND filter, UINT min, UINT max);
inline BOOL GetMessage(MSG* msg, HWND filter, UINT min, UINT max)
{
    return GetMessageA(msg, filter, min, max);
}
// WM_KEYDOWN / WM_SYSKEYDOWN post WM_CHAR / WM_SYSCHAR with the character
// (Windows-1252) the key makes; returns TRUE when one was posted.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd (or a timer's TIMERPROC) and returns its result.
LRESULT DispatchMessageA(const MSG* msg);
inline LRESULT DispatchMessage(const MSG* msg)
{
    return DispatchMessageA(msg);
}
// Waits until a message is available.
BOOL WaitMessage();
// This system's own: a loop that takes messages while it waits for
// something other than the user (a server's reply) says so from its start
// to its end. The window system counts itself idle (see TDisplay::Idle in
// Display.h) only while the loop that waits is not such a one; a modal
// loop run from a message it dispatches (a message box) waits for the user
// again. Calls pair up, the innermost last.
void BeginOutsideWait();
void EndOutsideWait();
// This system's own: how many messages are being dispatched now, one inside
// another: 0 in a loop that runs outside any dispatch (the program's main
// loop), 1 in a loop run from a message that loop dispatched (a modal
// window's, a message box's, a menu's, the move and size's), and so on.
[[nodiscard]] int MessageDispatchDepth();
// Message filter hooks (WH_MSGFILTER): a modal loop of the window system
// offers each message it takes to them, with a code naming the loop (the
// menu loop: MSGF_MENU; lParam is the MSG*), before it acts on it; a hook
// that returns non-zero has taken the message and the loop drops it. The
// hook installed last is called first and passes the message on with
// CallNextHookEx (the handle is not needed: the next one after the hook
// running is called). There is one GUI thread: `threadId` is 0 or its id.
// Other kinds of hooks are refused (ERROR_INVALID_HOOK_FILTER).
[[nodiscard]] HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
inline HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId)
{
    return SetWindowsHookExA(idHook, proc, module, threadId);
}
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Offers the message to the message filter hooks; TRUE when one took it.
BOOL CallMsgFilterA(MSG* msg, int code);
inline BOOL CallMsgFilter(MSG* msg, int code)
{
    return CallMsgFilterA(msg, code);
}
[[nodiscard]] LONG GetMessageTime();
[[nodiscard]] DWORD GetMessagePos();

// ===== 6. Timers ===========================================================

// Starts or restarts (same window and id) a timer. Intervals below
// USER_TIMER_MINIMUM are raised to it. With a null window the id is chosen
// and returned. A due timer yields one WM_TIMER when the queue has nothing
// else (never more than one at a time), and its next period starts when
// that WM_TIMER is retrieved, so a slow handler never causes a burst.
// With a TIMERPROC, DispatchMessage calls it instead of the window procedure.
// Returns the id, 0 for an invalid window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ===== 7. Geometry =========================================================

// The window rectangle in screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// (0, 0, client width, client height).
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Client coordinates of `from` to those of `to` (nullptr: the screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The deepest visible, enabled window at the screen point, asking each
// candidate with WM_NCHITTEST (HTTRANSPARENT passes to the window beneath);
// window regions are honoured.
[[nodiscard]] HWND WindowFromPoint(POINT point);
// A child of `parent` at the point (client coordinates), or `parent` itself.
[[nodiscard]] HWND ChildWindowFromPoint(HWND parent, POINT point);
[[nodiscard]] HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
// Sends WM_WINDOWPOSCHANGING (the handler may change the WINDOWPOS),
// WM_NCCALCSIZE (wParam TRUE) when the size changes or SWP_FRAMECHANGED is
// given, moves, sizes, re-stacks, shows or hides the window, activates a
// top-level window unless SWP_NOACTIVATE, then sends WM_WINDOWPOSCHANGED
// (whose default sends WM_MOVE and WM_SIZE). Uncovered parts of the parent
// and the changed window are invalidated; the frame is repainted through
// WM_NCPAINT when it changed. `insertAfter` is a sibling or HWND_TOP,
// HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
// Shows, hides, minimises, maximises or restores (SW_*); sends WM_SHOWWINDOW
// when the visibility changes. Minimised top-level windows move to
// (-32000, -32000) with an empty client area; maximised ones cover the work
// area with their frame outside it (WM_GETMINMAXINFO decides). Returns
// whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
[[nodiscard]] BOOL IsWindowVisible(HWND hwnd);
[[nodiscard]] BOOL IsIconic(HWND hwnd);
[[nodiscard]] BOOL IsZoomed(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// The window rectangle that gives the client rectangle for these styles.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
inline BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// ===== 8. Window regions ===================================================

// The window takes ownership of `region` (window coordinates; nullptr
// removes it): it may not be used or deleted afterwards. Painting, hit
// testing and the display's shape follow it. Returns 0 on failure.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window's region into `region`; RGN_ERROR when it has none.
int GetWindowRgn(HWND hwnd, HRGN region);
int GetWindowRgnBox(HWND hwnd, RECT* rect);

// ===== 9. Painting =========================================================

// Device contexts over the window's pixels in its top-level window's buffer:
// GetDC the client area (origin at its top-left; children clipped out with
// WS_CLIPCHILDREN), GetWindowDC the whole window including the frame
// (origin at the window's top-left). Each is limited to what shows: the
// window's region and its ancestors', their client areas, siblings above.
// GetDC(nullptr) is the screen: it shows the top-level windows' pixels and
// what is drawn on it lands in the windows under it when it is released.
// Every DC must be given back with ReleaseDC.
[[nodiscard]] HDC GetDC(HWND hwnd);
[[nodiscard]] HDC GetWindowDC(HWND hwnd);
// DCX_WINDOW, DCX_CLIPCHILDREN, DCX_CLIPSIBLINGS (always), DCX_PARENTCLIP
// (ignored), DCX_CACHE (ignored), DCX_INTERSECTRGN / DCX_EXCLUDERGN with
// `clip` in screen coordinates (WM_NCPAINT's wParam is such a region, or 1 for
// the whole frame), DCX_INTERSECTUPDATE / DCX_VALIDATE.
[[nodiscard]] HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);
// The window that a DC from GetDC/GetWindowDC/BeginPaint belongs to.
[[nodiscard]] HWND WindowFromDC(HDC dc);

// Invalidation is deferred: it adds to the window's update region (client
// coordinates) and marks the background for erasing when asked; WM_PAINT
// follows from the loop. Without WS_CLIPCHILDREN the children under the area
// are invalidated too. A null window stands for every top-level window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
// Sends WM_NCPAINT (frame pending), then WM_ERASEBKGND (erase pending) and
// fills the PAINTSTRUCT; the DC is clipped to the update region, which is
// validated. EndPaint releases the DC.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// Paints the window and its descendants now if they have anything to paint.
BOOL UpdateWindow(HWND hwnd);
// RDW_* flags; `rect` and `region` are in client coordinates (both null:
// the whole window).
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Moves the client area's pixels by (dx, dy) within `clip` (null: the client
// area) and invalidates what is uncovered (SW_INVALIDATE, SW_ERASE); with
// SW_SCROLLCHILDREN (or a null `scroll` in ScrollWindow) the child windows
// move too.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
// Moves pixels of a DC; `update` and `updateRect` receive what was uncovered.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect);
// Paints the window (frame, background, client, children) into `dc` through WM_PRINT.
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);

// ===== 10. Focus, activation, enabling, capture ============================

// Sends WM_KILLFOCUS (wParam = the new window) to the old focus window and
// WM_SETFOCUS (wParam = the old one) to the new one; a window in an inactive
// top-level window activates that first, unless the program is in the
// background (another program has the keyboard): then nothing changes but
// that the top-level window remembers the window for its next activation
// (whose default WM_ACTIVATE focuses it) and asks for attention. nullptr
// removes the focus. Returns the previous focus window.
HWND SetFocus(HWND hwnd);
[[nodiscard]] HWND GetFocus();
// Activates a top-level window (the top-level ancestor of a child): brings it
// to the top, sends WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE) to the
// old one, WM_ACTIVATEAPP to every top-level window when the application
// becomes active, WM_NCACTIVATE(TRUE) and WM_ACTIVATE to the new one (whose
// default sets the focus).
HWND SetActiveWindow(HWND hwnd);
[[nodiscard]] HWND GetActiveWindow();
[[nodiscard]] HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// Disabled windows get no mouse or keyboard input (clicks go to the nearest
// enabled ancestor of a child; on a disabled top-level window they are
// dropped). Sends WM_ENABLE; a disabled window loses the focus. Returns
// whether it was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
[[nodiscard]] BOOL IsWindowEnabled(HWND hwnd);
// While a window has the capture every mouse message goes to it in client
// coordinates. The window losing the capture gets WM_CAPTURECHANGED (lParam
// = the new capture window or nullptr).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
[[nodiscard]] HWND GetCapture();

// ===== 11. Keyboard and mouse ==============================================

// The key state as of the last keyboard message retrieved: bit 15 down, bit
// 0 toggled (Caps Lock etc.). GetAsyncKeyState: the state right now, as
// input arrived. Mouse buttons count as keys (VK_LBUTTON...).
[[nodiscard]] SHORT GetKeyState(int virtualKey);
[[nodiscard]] SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* keys);
[[nodiscard]] BOOL GetCursorPos(POINT* point);
// Moves the cursor as a mouse move would (the windows under it are told).
BOOL SetCursorPos(int x, int y);
// TME_LEAVE posts WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) when the
// cursor leaves the window's client area (whole window); TME_HOVER posts
// WM_MOUSEHOVER when it rests there for the hover time. Each fires once per
// request. TME_CANCEL ends, TME_QUERY reads the request.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
[[nodiscard]] UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);
// Injected input, the only input a headless display gets and what a real
// display turns its events into. Mouse positions are screen pixels when
// MOUSEEVENTF_ABSOLUTE is given, a relative move otherwise; wheel data is the
// delta (WHEEL_DELTA per notch). KEYEVENTF_UNICODE types wScan as a character
// (VK_PACKET). The input is queued and becomes messages when the loop takes it.
UINT SendInput(UINT count, const INPUT* inputs, int size);
void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
// Whether a key, a mouse button, the wheel or a drag (a move with a button
// held) waits in the queue or has arrived at the display; other moves do
// not count. Nothing is taken or dispatched: for work done in slices, to
// give way as soon as the user acts.
[[nodiscard]] BOOL GetInputState();
// The scan code of a virtual key (mapType 0) and back (1); 0 when unknown.
UINT MapVirtualKeyA(UINT code, UINT mapType);

// ===== 12. Cursors and icons ===============================================

// A standard cursor (instance 0, IDC_*), or a cursor resource by id or name
// from the resource registry (a cursor file registered as RT_GROUP_CURSOR or
// RT_CURSOR). nullptr (ERROR_RESOURCE_NAME_NOT_FOUND) when there is none.
// Standard and resource cursors are shared and never need destroying.
[[nodiscard]] HCURSOR LoadCursorA(HINSTANCE instance, int id);
[[nodiscard]] HCURSOR LoadCursorA(HINSTANCE instance, std::string_view name);
[[nodiscard]] inline HCURSOR LoadCursor(HINSTANCE instance, int id)
{
    return LoadCursorA(instance, id);
}
[[nodiscard]] inline HCURSOR LoadCursor(HINSTANCE instance, std::string_view name)
{
    return LoadCursorA(instance, name);
}
// A cursor from the bytes of a cursor (.cur) file.
[[nodiscard]] HCURSOR CreateCursorFromFileData(const void* data, std::size_t size);
BOOL DestroyCursor(HCURSOR cursor);
// Sets the cursor the display shows; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
[[nodiscard]] HCURSOR GetCursor();
// The cursor shows while the count is 0 or more; returns the new count.
int ShowCursor(BOOL show);
// The IDC_* number of a standard cursor, 0 for other cursors.
[[nodiscard]] int StandardCursorId(HCURSOR cursor);
// Icons: IDI_* standard icons, or icon resources; shared like cursors.
[[nodiscard]] HICON LoadIconA(HINSTANCE instance, int id);
[[nodiscard]] HICON LoadIconA(HINSTANCE instance, std::string_view name);
[[nodiscard]] inline HICON LoadIcon(HINSTANCE instance, int id)
{
    return LoadIconA(instance, id);
}
BOOL DestroyIcon(HICON icon);

// ===== 13. Scroll bars and combo-box information ===========================

// The standard scroll bars of windows with WS_HSCROLL / WS_VSCROLL. Positions
// are full 32-bit values. Setting a range that leaves nothing to scroll hides
// the bar (or disables it with SIF_DISABLENOSCROLL); a range that needs it
// shows it again (both change the style and the frame).
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
[[nodiscard]] int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
// OBJID_VSCROLL / OBJID_HSCROLL: the window's own bar (cbSize 60);
// OBJID_CLIENT: a scroll-bar control, through SBM_GETSCROLLBARINFO.
BOOL GetScrollBarInfo(HWND hwnd, LONG object, SCROLLBARINFO* info);
// Asks the combo-box window with CB_GETCOMBOBOXINFO; cbSize must be
// sizeof(COMBOBOXINFO) or COMBOBOXINFO_SIZE32.
BOOL GetComboBoxInfo(HWND hwnd, COMBOBOXINFO* info);

// ===== 14. Effects =========================================================

// For WS_EX_LAYERED windows: the whole window's opacity (LWA_ALPHA) and a
// colour shown as transparent (LWA_COLORKEY).
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Shows (or with AW_HIDE hides) a window with a slide or blend lasting `time`
// milliseconds on the clock; the frames are painted through WM_PRINT, so the
// window must answer WM_PRINTCLIENT. FALSE (nothing done) when the window is
// already in the asked state, the flags are invalid or the display cannot
// animate.
BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags);

// ===== 15. Metrics, parameters, monitors ===================================

// Classic frame sizes (caption 19, frame 4, fixed frame 3, scroll bar 16,
// caption button 18...) and the display's screen and work area.
[[nodiscard]] int GetSystemMetrics(int index);
// The SPI_GET* values this system knows; FALSE for others.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni)
{
    return SystemParametersInfoA(action, uiParam, pvParam, winIni);
}
[[nodiscard]] HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
[[nodiscard]] HMONITOR MonitorFromPoint(POINT point, DWORD flags);
[[nodiscard]] HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);
inline BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    return GetMonitorInfoA(monitor, info);
}
// This system's own: the monitors and their work areas read again from the
// display now, as a window is about to be placed (a dock may have come or
// gone since they were last read; the display reports only a screen's
// change on its own). The calls above give what was read last. A change
// reaches the shown windows as the display's report of it does.
void ReadMonitorsAgain();

// ===== 16. Beeps ===========================================================

// Goes to the beeper installed with SetBeeper (Beeper.h).
BOOL MessageBeep(UINT type);

// ===== 17. Menus ===========================================================
//
// Menus are handles to lists of items (text, separator or owner-drawn; an id
// or a sub-menu; state flags). A menu bar is a menu given to a top-level
// window with SetMenu: it takes rows of the non-client area under the
// caption (one row of SM_CYMENU pixels, more when the items wrap), is hit
// tested as HTMENU and drawn with the frame. A window does not destroy its
// menu bar: whoever made the menu destroys it, after SetMenu(hwnd, nullptr).
//
// Tracking (a click on the bar, F10, Alt pressed and let go alone,
// Alt+letter, TrackPopupMenu) runs a modal loop of its own: pop-up windows of
// the class "#32768" show the menus, the mouse is captured, every message the
// loop takes is first offered to the message filter hooks (MSGF_MENU), keys
// and mouse messages are then taken by the loop and everything else is
// dispatched as usual. The owner window gets
// WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP before each pop-up shows,
// WM_MEASUREITEM / WM_DRAWITEM (CtlType ODT_MENU, hwndItem = the menu) for
// owner-drawn items, WM_MENUSELECT as the selection moves (0xFFFF / nullptr
// when the menu closes), WM_MENUCHAR for a letter no item answers,
// WM_UNINITMENUPOPUP and WM_EXITMENULOOP; then the chosen item's id is
// posted as WM_COMMAND (WM_SYSCOMMAND for the system menu). Keyboard: the
// arrows move (skipping separators and disabled items) and open or close
// sub-menus, Enter chooses, Escape closes one level, a letter chooses the
// item whose "&" mnemonic it is (several: moves between them). On the bar,
// Left and Right move along it (an open menu moves with them), Down or Enter
// opens; in a menu, Right opens a sub-menu or moves to the next bar menu and
// Left closes a sub-menu or moves to the previous one; Escape in a bar's
// menu goes back to the bar, Alt or F10 leaves. Sub-menus open as soon as
// the mouse selects their item. A click outside the menus ends the loop: it
// goes no further while a menu shows, and goes on to where it fell when only
// the bar was selected. The item selected in a menu showing (or on the bar
// being tracked) has MF_HILITE in its state. A loop without input on a
// headless manual clock raises instead of hanging, and cleans up first.

[[nodiscard]] HMENU CreateMenu();
[[nodiscard]] HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus. FALSE for an invalid handle.
BOOL DestroyMenu(HMENU menu);
[[nodiscard]] BOOL IsMenu(HMENU menu);
// MF_STRING (`item` is the text), MF_SEPARATOR, MF_OWNERDRAW (`item` is
// the item data), MF_POPUP (`id` is the sub-menu handle), with the MF_*
// state flags. MF_BITMAP items keep the bitmap and draw nothing.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* item);
inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* item)
{
    return AppendMenuA(menu, flags, id, item);
}
// Inserts before `position` (MF_BYPOSITION; -1 or past the end appends) or
// before the item with that id (MF_BYCOMMAND).
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
inline BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    return InsertMenuItemA(menu, item, byPosition, info);
}
// MIIM_STRING / MIIM_TYPE copy the text into dwTypeData (at most cch - 1
// characters and a zero) and set cch to its length; a null dwTypeData only
// asks for the length. cbSize must be sizeof(MENUITEMINFOA) or
// MENUITEMINFO_SIZE32.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
inline BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
    return GetMenuItemInfoA(menu, item, byPosition, info);
}
inline BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    return SetMenuItemInfoA(menu, item, byPosition, info);
}
// Replaces the item's type, state, id (or sub-menu) and text.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item);
inline BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item)
{
    return ModifyMenuA(menu, position, flags, id, item);
}
// RemoveMenu keeps a removed sub-menu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// -1 for an invalid menu.
[[nodiscard]] int GetMenuItemCount(HMENU menu);
// The id of the item at the position; -1 (0xFFFFFFFF) for a sub-menu item or none.
[[nodiscard]] UINT GetMenuItemID(HMENU menu, int position);
[[nodiscard]] HMENU GetSubMenu(HMENU menu, int position);
// The text without the state; returns its length (0 when none).
int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// Return the previous state (MF_CHECKED / MF_ENABLED|MF_GRAYED|MF_DISABLED),
// -1 (0xFFFFFFFF) when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The MF_* state and type flags; for a sub-menu item the item count in the
// high byte. -1 (0xFFFFFFFF) when the item does not exist.
[[nodiscard]] UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// The default item's id (or position), -1 (0xFFFFFFFF) when none.
[[nodiscard]] UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
// The item's rectangle in screen coordinates: on the window's menu bar, or
// in a pop-up that is showing.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect);
// The bar item at a screen point, -1 when none.
[[nodiscard]] int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen);

// The window's menu bar (nullptr for none); child windows have none.
BOOL SetMenu(HWND hwnd, HMENU menu);
[[nodiscard]] HMENU GetMenu(HWND hwnd);
// Lays the bar out again (the frame follows when its height changes) and redraws it.
BOOL DrawMenuBar(HWND hwnd);
// The window's system menu ("&Restore", "&Move", "&Size", "Mi&nimize",
// "Ma&ximize", "-", "&Close"), made on first use; `revert` makes it afresh.
[[nodiscard]] HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows the pop-up at (x, y) (screen) aligned by the TPM_* flags, tracks it
// and returns, with TPM_RETURNCMD, the chosen id (0 when cancelled) without
// posting WM_COMMAND; otherwise TRUE once the menu closed (the command
// posted). FALSE for an invalid menu or window, or when a menu is already
// tracking (without TPM_RECURSE).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* reserved2);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Our own, for a control that draws a menu bar of its own (a tool bar whose
// buttons stand for menus): runs the menu loop with no menu showing, for the
// control's message filter hook (MSGF_MENU) to steer. The loop takes the
// input as it does for a tracked menu and holds the capture for `owner`;
// keys the hook leaves are dropped, and a click it leaves ends the loop and
// goes on to where it fell; EndMenu, WM_CANCELMODE and the owner's
// destruction end it too. The owner gets WM_ENTERMENULOOP and WM_EXITMENULOOP (wParam
// FALSE, as for a bar). FALSE for an invalid window or when a menu is already
// tracking.
BOOL RunMenuLoop(HWND owner);
// Ends the menu being tracked (as if cancelled).
BOOL EndMenu();

// ===== 18. Message boxes ===================================================
//
// MessageBoxA goes to the hook installed with SetMessageBoxHook (the
// framework routes it through its dialog service, where tests script the
// answers); without one it runs the window system's own modal dialog
// (ShowMessageDialog in MessageDialog.h). MB_OK, MB_OKCANCEL,
// MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL with
// MB_DEFBUTTON1..3; returns IDOK..IDNO, 0 for invalid flags.
using MESSAGEBOXHOOK = int (*)(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
inline int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxA(owner, text, caption, type);
}
// Returns the previous hook; nullptr removes it.
MESSAGEBOXHOOK SetMessageBoxHook(MESSAGEBOXHOOK hook);
