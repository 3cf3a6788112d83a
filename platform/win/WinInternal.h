// Internal to the window system: the window objects, the classes, the queue,
// the timers, the input state and the helpers the units share.
//
// One TWinState holds everything; it lives from the first WinInit to the
// last WinShutdown and is used only on the GUI thread, except the posted
// queue and the raw input queue, which a mutex guards so that other threads
// may post and inject.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Display.h"
#include "platform/win/User.h"

namespace win {

// ===== Regions =============================================================

// An owned HRGN.
class TRegion {
public:
    TRegion() : h_(CreateRectRgn(0, 0, 0, 0)) {}
    explicit TRegion(const RECT& r) : h_(CreateRectRgn(r.left, r.top, r.right, r.bottom)) {}
    explicit TRegion(HRGN adopt) : h_(adopt) {}
    TRegion(const TRegion& other) : TRegion() { CombineRgn(h_, other.h_, nullptr, RGN_COPY); }
    TRegion& operator=(const TRegion& other)
    {
        CombineRgn(h_, other.h_, nullptr, RGN_COPY);
        return *this;
    }
    ~TRegion() { DeleteObject(h_); }

    [[nodiscard]] HRGN Get() const { return h_; }
    [[nodiscard]] bool Empty() const
    {
        RECT box;
        return GetRgnBox(h_, &box) == NULLREGION;
    }
    [[nodiscard]] RECT Box() const
    {
        RECT box;
        GetRgnBox(h_, &box);
        return box;
    }
    void Clear() { SetRectRgn(h_, 0, 0, 0, 0); }
    void Set(const RECT& r) { SetRectRgn(h_, r.left, r.top, r.right, r.bottom); }
    void Unite(HRGN other) { CombineRgn(h_, h_, other, RGN_OR); }
    void Unite(const RECT& r) { Unite(TRegion(r).Get()); }
    void Intersect(HRGN other) { CombineRgn(h_, h_, other, RGN_AND); }
    void Intersect(const RECT& r) { Intersect(TRegion(r).Get()); }
    void Subtract(HRGN other) { CombineRgn(h_, h_, other, RGN_DIFF); }
    void Subtract(const RECT& r) { Subtract(TRegion(r).Get()); }
    void Offset(int dx, int dy) { OffsetRgn(h_, dx, dy); }
    [[nodiscard]] bool Contains(POINT p) const { return PtInRegion(h_, p.x, p.y) != FALSE; }
    // Hands the handle over.
    [[nodiscard]] HRGN Release()
    {
        HRGN h = h_;
        h_ = CreateRectRgn(0, 0, 0, 0);
        return h;
    }

private:
    HRGN h_;
};

[[nodiscard]] inline RECT OffsetRectBy(RECT r, int dx, int dy)
{
    OffsetRect(&r, dx, dy);
    return r;
}
[[nodiscard]] inline RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r;
    IntersectRect(&r, &a, &b);
    return r;
}
[[nodiscard]] inline int Width(const RECT& r)
{
    return r.right - r.left;
}
[[nodiscard]] inline int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// ===== Classes and windows =================================================

struct TWindowClass {
    AnsiString name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    AnsiString menuName;
    std::vector<LONG_PTR> extra;
    int windows = 0;
    bool system = false;  // the desktop's and the message root's: never unregistered
};

struct TScrollBar {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = ESB_ENABLE_BOTH;
    bool tracking = false;  // the thumb is being dragged (trackPos is where)
    bool used = false;      // set at least once
};

// A top-level window's pixels: a 32-bit top-down DIB section.
struct TSurface {
    HBITMAP bitmap = nullptr;
    TSurfaceView view;
    RECT dirty{};  // not yet presented, window coordinates
    ~TSurface();
};

struct TWindow {
    HWND handle = nullptr;
    TWindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = 0;
    std::vector<LONG_PTR> extra;
    TWindow* parent = nullptr;  // top-level windows: the desktop (or the message root)
    TWindow* owner = nullptr;
    std::vector<TWindow*> children;  // z-order, the top one first
    RECT rect{};    // window rectangle in the parent's client coordinates (the screen's for top-level windows)
    RECT client{};  // client rectangle, same coordinates (may reach beyond `rect`)
    AnsiString text;
    HRGN region = nullptr;  // window coordinates, owned
    TRegion update;         // client coordinates
    bool erasePending = false;
    bool framePending = false;
    bool internalPaint = false;
    bool paintServed = false;  // had its WM_PAINT and left the region unvalidated
    bool inBeginPaint = false;
    bool destroying = false;
    bool dead = false;
    int busy = 0;
    RECT normal{};  // the restored rectangle of a minimised or maximised window
    POINT maxPosition{-1, -1};
    POINT minPosition{-1, -1};
    bool restoreToMaximized = false;
    // Where the display's system (a window manager) keeps the window while
    // it stays maximised: its own placing gives way to it. Given as the
    // system says it maximised the window; a window that has it is
    // maximised by the system, not asked to be.
    std::optional<RECT> placedMaximized;
    // The program's maximise was asked of the display's system, which has
    // not maximised the window (yet): a restore meanwhile takes it back.
    // It holds where the window was when the maximise was asked, the place
    // a restore brings it back to: the system may move and size the window
    // on its way to maximising it (fluxbox maximises the height first).
    // A system that never maximises the window (a tiling window manager, a
    // refused request) never answers: the ask lasts kMaximizeAskLasts from
    // `maximizeAskedAt` (the clock's ticks), after which a maximise from
    // outside is the system's own (MaximizeAskedFrom).
    std::optional<RECT> maximizeAsked;
    std::uint64_t maximizeAskedAt = 0;
    // The normal place of a window the display's system maximised, taken
    // when it said so (or when the program asked it), for the maximise that
    // follows (the system sizes the window before that maximise is carried
    // out).
    std::optional<RECT> normalBeforeOutsideMaximize;
    // The size being taken is one the display's system gave the window (a
    // window manager's tile, a resize from outside), or the normal size a
    // restore brings back, which may be such a size: WM_WINDOWPOSCHANGING
    // keeps it as it is, below the window's least size too.
    bool sizedFromOutside = false;
    std::map<AnsiString, HANDLE> props;  // upper-cased names
    TScrollBar hscroll;
    TScrollBar vscroll;
    std::unique_ptr<TSurface> surface;  // top-level windows
    BYTE alpha = 255;
    COLORREF colorKey = 0;
    DWORD layeredFlags = 0;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    int hotCaptionButton = 0;  // HT code of a pressed caption button
    bool ncActive = false;     // the frame shows the active colours (WM_NCACTIVATE)
    HMENU menu = nullptr;      // the menu bar (top-level windows), not owned
    HMENU sysMenu = nullptr;   // the system menu, owned, made on first use
    // Top-level windows: the window a focus given while the program was in
    // the background went to; it gets the focus when this one is activated.
    HWND focusOnActivate = nullptr;
};

// Keeps a window object alive across calls into window procedures; the
// object goes when it is dead and no reference is left.
class TWindowRef {
public:
    explicit TWindowRef(TWindow* w);
    ~TWindowRef();
    TWindowRef(const TWindowRef&) = delete;
    TWindowRef& operator=(const TWindowRef&) = delete;
    [[nodiscard]] TWindow* Get() const { return w_; }
    [[nodiscard]] bool Alive() const { return w_ != nullptr && !w_->dead; }

private:
    TWindow* w_;
};

// ===== Timers, DCs, input ==================================================

struct TTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    std::uint64_t serial = 0;  // creation order breaks ties
    bool fired = false;        // its WM_TIMER was taken since it was set
};

enum class TDCKind { Client, Window, Paint, Screen };

struct TWindowDC {
    HDC dc = nullptr;
    HWND hwnd = nullptr;
    TDCKind kind = TDCKind::Client;
    DWORD flags = 0;
    std::optional<TRegion> clip;  // window coordinates of hwnd (client coordinates for Paint)
    bool exclude = false;         // clip is excluded rather than intersected
};

struct TRawInput {
    enum class Kind { Mouse, Key } kind = Kind::Mouse;
    DWORD mouseFlags = 0;
    POINT point;  // screen position after the event
    int wheel = 0;
    BYTE vk = 0;
    WORD scan = 0;
    bool up = false;
    bool extended = false;
    char16_t character = 0;  // KEYEVENTF_UNICODE, or the text a display's key typed
    DWORD time = 0;
    WPARAM mk = 0;              // MK_* after the event
    bool alt = false;           // Alt held (after the event)
    bool ctrl = false;          // Ctrl held
    bool previousDown = false;  // the key was down before (auto-repeat)
    bool stateOnly = false;     // a key's state set by a display, no message
};

// ===== The state ===========================================================

// A loop of the window system that follows the left button until it comes
// up: moving or sizing a window, holding a caption button or a scroll-bar
// part. A release taken elsewhere, by a loop nested in a message it
// dispatched (a timer's handler that lets messages through), ends its work
// there and then, where the button came up (`released`, which lets the
// capture go): the input after it, a press that starts the next drag, goes
// where it is, not to the window of a drag that is over.
struct TButtonLoop {
    std::function<void(POINT)> released;
    bool taking = false;  // the loop itself is taking a message
    bool ended = false;   // its release was taken elsewhere
};

struct TWinState {
    std::unique_ptr<TDisplay> display;
    std::vector<TMonitor> monitors;  // the display's, the primary first

    // Windows.
    std::unordered_map<HWND, TWindow*> windows;
    std::uintptr_t nextHandle = 0x00010020;
    TWindow* desktop = nullptr;
    TWindow* messageRoot = nullptr;
    std::vector<std::unique_ptr<TWindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::map<AnsiString, UINT> registeredMessages;
    int defaultPositionCount = 0;

    // Queue (guarded by `lock`).
    std::mutex lock;
    std::deque<MSG> posted;
    std::deque<TRawInput> rawInput;
    bool quitPosted = false;
    int quitCode = 0;
    std::optional<MSG> cookedInput;  // the next input message, already addressed
    std::optional<TRawInput> cookedRaw;
    std::optional<TRawInput> lastTakenRaw;  // the input of the last input message taken
    bool converting = false;
    MSG lastMessage{};
    // Where the left button last went down, as its message was taken: the
    // start of a move or size loop asked for without a point.
    POINT lastLeftDown{};
    // Where it last came up, likewise: where a move loop ends whose release
    // a loop nested in a message it dispatched took instead.
    POINT lastLeftUp{};
    TButtonLoop* buttonLoop = nullptr;  // the innermost running
    int sendDepth = 0;
    // Messages being dispatched, one inside another (DispatchMessageA).
    int dispatchDepth = 0;
    // The loops that take messages while they wait for something other than
    // the user (BeginOutsideWait), each by the dispatch depth it runs at,
    // the innermost last.
    std::vector<int> outsideWaits;

    // The last key message retrieved and the character its input carried.
    MSG lastKey{};
    char16_t lastKeyCharacter = 0;

    // Timers.
    std::vector<TTimer> timers;
    std::uint64_t timerSerial = 0;
    UINT_PTR nextThreadTimerId = 0x7FF0;

    // Painting.
    std::vector<TWindowDC> dcs;
    std::unique_ptr<TSurface> screen;  // GetDC(nullptr)'s surface
    std::unique_ptr<TSurface> dummy;   // for DCs of windows that show nothing

    // Focus, activation, capture.
    TWindow* focus = nullptr;
    TWindow* active = nullptr;
    TWindow* capture = nullptr;
    // The mouse buttons let go so far, counted as their input is taken
    // (handed to a window or dropped), and that count when the capture was
    // last set: a capture set inside a press's handling after its release
    // was taken does not outlive that handling (DispatchMessageA).
    std::uint64_t buttonUpsTaken = 0;
    std::uint64_t captureSerial = 0;  // SetCapture calls
    std::uint64_t buttonUpsAtCapture = 0;
    bool appActive = false;
    // Another program has the keyboard (the display said so): a focus given
    // to a window of ours is only remembered, until the user or an explicit
    // activation brings the program back.
    bool background = false;
    TWindow* lockedUpdate = nullptr;

    // Input state.
    BYTE keyState[256] = {};    // bit 7 down, bit 0 toggled
    HWND keyDownTop[256] = {};  // the top-level window each held key went down in
    int menuTracking = 0;       // menus being tracked (Menu.cpp)
    bool menuTaking = false;    // the tracking loop itself is taking a message
    // Alt went down and no other key or button since: its release selects
    // the menu bar (DefWindowProc); a menu loop taking keys ends it.
    bool altAlone = false;
    BYTE asyncKeyState[256] = {};
    POINT cursorPos{};
    HCURSOR cursor = nullptr;
    int cursorShowCount = 0;
    UINT doubleClickTime = 500;
    struct {
        HWND hwnd = nullptr;
        UINT message = 0;  // the button-down message (client or non-client)
        DWORD time = 0;
        POINT pt{};
        bool valid = false;
    } lastClick;
    // The wheel turned over a window the focus is not in: the window under
    // the pointer and its parents are offered it first; where their chain
    // ends with no one taking it, the focus gets it (`PassWheelOn`). Made
    // when the input becomes a message, ended by the next input.
    struct {
        HWND pointer = nullptr;  // the window under the pointer it went to
        HWND focus = nullptr;    // the control it falls back to
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        bool falling = false;  // the focus and its parents have it now
    } wheel;
    HWND mouseWindow = nullptr;  // the window under the cursor at the last move
    LRESULT mouseHit = HTNOWHERE;
    struct {
        HWND hwnd = nullptr;
        DWORD flags = 0;
        DWORD hoverTime = 0;
        POINT hoverOrigin{};
        std::uint64_t hoverStart = 0;
    } tracking;
};

[[nodiscard]] TWinState& State();
[[nodiscard]] bool Started();
// Creates the state on `display` (first WinInit) and ends it (last WinShutdown).
void StartState(std::unique_ptr<TDisplay> display);
// The thread that started the window system.
void MarkGuiThread();
[[nodiscard]] bool IsGuiThread();

// ===== Shared helpers ======================================================

// The live window of a handle, or nullptr (and ERROR_INVALID_WINDOW_HANDLE).
[[nodiscard]] TWindow* Find(HWND hwnd);
[[nodiscard]] TWindow* Check(HWND hwnd);
[[nodiscard]] inline bool IsTopLevel(const TWindow* w)
{
    return w->parent != nullptr && (w->parent == State().desktop || w->parent == State().messageRoot);
}
[[nodiscard]] TWindow* TopLevelOf(TWindow* w);
[[nodiscard]] bool IsDescendant(const TWindow* ancestor, const TWindow* w);
// Visible itself and every ancestor up to the desktop.
[[nodiscard]] bool IsReallyVisible(const TWindow* w);
[[nodiscard]] bool IsReallyEnabled(const TWindow* w);

// Screen coordinates of the window's top-left corner and client origin.
[[nodiscard]] POINT WindowOrigin(const TWindow* w);
[[nodiscard]] POINT ClientOrigin(const TWindow* w);
[[nodiscard]] RECT ScreenRect(const TWindow* w);
[[nodiscard]] RECT ClientScreenRect(const TWindow* w);
// The client rectangle in window coordinates.
[[nodiscard]] RECT ClientInWindow(const TWindow* w);

// Whether a message passes a PeekMessage filter (window and range).
[[nodiscard]] bool MessageMatches(const MSG& msg, HWND filter, UINT min, UINT max);

// Calls the window's procedure, keeping the object alive.
LRESULT Send(TWindow* w, UINT message, WPARAM wParam, LPARAM lParam);
void PostInternal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Window objects (Window.cpp).
void ZOrderInsert(TWindow* w, HWND insertAfter);
void ZOrderRemove(TWindow* w);
[[nodiscard]] std::vector<HWND> VisibleTopLevels();  // top first
void Teardown();

// Non-client model (NonClient.cpp).
struct TFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int caption = 0;  // caption height inside the frame (0: none)
};
[[nodiscard]] TFrame FrameOf(DWORD style, DWORD exStyle);
[[nodiscard]] bool HasVisibleScrollBar(const TWindow* w, int bar);
// The default client rectangle for a window rectangle (same coordinates).
[[nodiscard]] RECT DefaultClientRect(const TWindow* w, const RECT& window);
[[nodiscard]] LRESULT DefaultHitTest(TWindow* w, POINT screen);
void DefaultNcPaint(TWindow* w, HRGN screenClip);
// The standard frame, caption and scroll bars drawn on a DC whose origin is
// the window's top-left corner.
void DrawFrame(TWindow* w, HDC dc);
// Caption buttons in window coordinates (empty when absent).
[[nodiscard]] RECT CaptionButtonRect(const TWindow* w, LRESULT which);
// Scroll-bar geometry in window coordinates.
[[nodiscard]] RECT ScrollBarRect(const TWindow* w, int bar);
void ScrollBarThumb(const TWindow* w, int bar, int& top, int& bottom, int& arrow);
void DrawScrollBars(TWindow* w, HDC windowDC);

// Menus (Menu.cpp). The bar's rows in pixels for a window rectangle that
// wide (0 without a bar); the bar in window coordinates; drawing it on a DC
// whose origin is the window's top-left corner.
[[nodiscard]] int MenuBarHeight(TWindow* w, int windowWidth);
[[nodiscard]] RECT MenuBarRect(TWindow* w);
void DrawMenuBarItems(TWindow* w, HDC windowDC);
// WM_SYSCOMMAND SC_MOUSEMENU (lParam: the screen point; HTSYSMENU in the low
// bits for the system menu) and SC_KEYMENU (lParam: the character, 0 for F10).
LRESULT MenuSysCommand(TWindow* w, WPARAM command, LPARAM lParam);
void ForgetWindowMenus(TWindow* w);
void ReleaseMenus();

// Message filter hooks (Hooks.cpp): all removed at the last shutdown.
void ReleaseHooks();

// Positions (WindowPos.cpp).
void GetMinMaxInfo(TWindow* w, MINMAXINFO& info);
void NotifyDisplayGeometry(TWindow* w);
// Tells the display the size limits of a visible top-level window (see
// TDisplay::SetSizeLimits).
void NotifyDisplaySizeLimits(TWindow* w);
void MinimizeOrMaximize(TWindow* w, int command, RECT& newRect, UINT& swpFlags);
// Where the window was when the program asked the display's system to
// maximise it, while that ask stands.
[[nodiscard]] std::optional<RECT> MaximizeAskedFrom(const TWindow* w);

// Painting (Painting.cpp).
void InvalidateArea(TWindow* w, HRGN clientArea, bool erase, bool withChildren);
void InvalidateWhole(TWindow* w, bool erase);
void InvalidateFrame(TWindow* w);
// Invalidates what `w` covered in its parent (parent client coordinates),
// less what it covers still at `stays` (its new place, when it stays shown):
// a parent that does not clip its children would paint over that part.
// `restacked`: `w` has its new place among its siblings already, and those
// above it now paint again where it lay and lies still.
void ExposeInParent(TWindow* w, const RECT& oldRect, HRGN oldRegion, const RECT* stays = nullptr,
                    bool restacked = false);
[[nodiscard]] TRegion VisibleRegion(TWindow* w, bool client, bool clipChildren);
[[nodiscard]] TSurface* SurfaceOf(TWindow* top, bool create);
void ResizeSurface(TWindow* top);
void RetargetDCs();
void OrphanDCs(TWindow* w);
void MarkDirty(TWindow* top, const RECT& windowArea);
void PresentDirty();
[[nodiscard]] TWindow* NextWindowToPaint();
// Whether a window needs WM_PAINT or its frame painted: what
// NextWindowToPaint would find or send, found without sending anything.
[[nodiscard]] bool PaintPending();
void PaintNow(TWindow* w, bool erase, bool paint, bool children);
void SendNcPaint(TWindow* w);
// A 32-bit top-down DIB section; *bits receives its pixels.
[[nodiscard]] HBITMAP NewDib32(int width, int height, void** bits);

// Focus and activation (Focus.cpp).
void ActivateWindow(TWindow* w, WORD how);
void OnWindowHidden(TWindow* w);
void OnWindowDestroyed(TWindow* w);
void ActivateNextAfter(TWindow* w);
// The focus an activated top-level window takes by default: the window a
// focus given while the program was in the background went to, if that
// window can still take it, else the window itself.
void FocusActivated(TWindow* w);
// The topmost visible, enabled, not minimised top-level window that can be
// activated, other than `except` and its descendants (nullptr: none).
[[nodiscard]] TWindow* TopmostActivatable(TWindow* except);
// The user reached for a window that takes no input now (`top`, the owner
// of a modal window): the window that does (one it owns, else the active
// one, else the topmost that can be) is activated and brought to the front
// on the screen with the keyboard, even where the window system has it
// there already (the screen may not: a window manager that went leaves the
// windows stacked its way).
void BringModalForward(TWindow* top);

// Input (Input.cpp).
[[nodiscard]] bool NextInputMessage(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
void QueueRawInput(const TRawInput& input);
// Puts the input of the last input message taken back in front of the
// queue, to be turned into a message again as if it came now (a click that
// ended a menu loop goes on to where it fell); it counts for no double click.
void ReplayLastInput();
[[nodiscard]] std::uint64_t NextHoverDue();
void CheckHover();
void ForgetWindowInput(TWindow* w);
[[nodiscard]] WPARAM MouseKeyFlags();
[[nodiscard]] HWND HitWindow(POINT screen, LRESULT& hit);
// WM_MOUSEWHEEL in the default procedure: a child passes it to its parent;
// at the end of the chain from the window under the pointer the focus gets
// it, and on the way up from the focus it stops below the windows that had
// it already.
LRESULT PassWheelOn(TWindow* w, WPARAM wParam, LPARAM lParam);
// Queues a key as SendInput would; `character` is the text the key typed when
// the display knows it (0: TranslateMessage works it out).
void InjectKey(BYTE vk, WORD scan, bool up, bool extended, char16_t character, DWORD time);

// Timers (Timers.cpp).
[[nodiscard]] bool NextTimerMessage(MSG& msg, HWND filter, bool remove);
[[nodiscard]] std::uint64_t NextTimerDue();  // UINT64_MAX: none
// A timer is due, or one set to run once soon has not run yet (see
// TDisplay::Idle).
[[nodiscard]] bool TimerWorkPending();
void KillWindowTimers(HWND hwnd);
[[nodiscard]] bool IsTimerProc(TIMERPROC proc);

// Move and size loops (MoveSize.cpp).
void RunMoveSizeLoop(TWindow* w, WPARAM command, LPARAM where);
// The left button's release was taken (PeekMessageA): a button loop running
// that did not take it itself ends where it came up.
void LeftReleaseTaken(POINT at);
void TrackCaptionButton(TWindow* w, LRESULT hit);
void TrackScrollBar(TWindow* w, int bar, POINT screen);
void DrawCaptionButtons(TWindow* w, HDC windowDC);

// Cursors (Cursors.cpp).
[[nodiscard]] HCURSOR StandardCursor(int idc);
void ReleaseCursors();

// Scroll bars (ScrollBars.cpp).
[[nodiscard]] TScrollBar& BarOf(TWindow* w, int bar);
[[nodiscard]] int ClampedPos(const TScrollBar& b, int pos);

// Metrics (Metrics.cpp).
[[nodiscard]] RECT PrimaryWorkArea();
[[nodiscard]] RECT PrimaryScreen();
// The work area of the monitor the active window is on (the primary's when
// no window is active): where a window centred on the screen opens.
[[nodiscard]] RECT ActiveWorkArea();

// Clipboard and beeps (Clipboard.cpp, Beeper.cpp).
void ResetClipboard();

// The clock in milliseconds (64-bit) and as message time.
[[nodiscard]] std::uint64_t Now();
[[nodiscard]] DWORD MessageTime();

}  // namespace win
