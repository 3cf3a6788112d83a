// What the SDL2 display asks of the X server directly, where SDL has no call
// for it: stacking several windows at once, handing the input focus back,
// telling a window manager which window a dialog belongs to, what it may do
// to a window (its size limits and functions) and whether it is maximised,
// cutting a window to its shape,
// whether a window manager runs at all, and an error handler that keeps the
// program alive.
//
// Every call takes SDL windows and does nothing (or answers false) when the
// window is not on an X11 display, so the display can call them anywhere.
// The X headers stay inside SdlX11.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/KeysFollowTheHand.h"

struct SDL_Window;
struct SDL_SysWMmsg;
struct _XDisplay;

namespace sdlx11 {

// Replaces the X library's error handler, which ends the process, with one
// that reports the error on stderr and goes on: a request about a window
// that is already gone (the server and the program race on every destroyed
// window) must not end the session. Errors about another client's window
// that may vanish at any moment (a window manager's own window, a frame),
// met where that is expected, pass quietly. Call once SDL's video is up.
void InstallErrorHandler();

// The window a window manager announces itself by on the window's screen
// (_NET_SUPPORTING_WM_CHECK naming a live window that names itself), 0
// without one; another window, another window manager (one that replaced
// it). The property is a claim: a window manager that crashed leaves it
// behind, and the server hands its ids to the clients after it, the
// program's connection perhaps; a window of the program's is never a
// window manager's (0). That window may vanish at any moment (a window
// manager stopped or replaced): an X error about it passes quietly. Only
// read: its destruction is watched on the record's connection
// (TDesktopInput::WatchWindowManager), never on SDL's, where a choice of
// events on one of the program's windows would replace SDL's.
[[nodiscard]] unsigned long WindowManagerWindow(SDL_Window* any);
// Watches the root window for a window manager that starts, stops or is
// replaced (again after SDL made windows, as it selects the root's events
// anew).
void WatchWindowManager(SDL_Window* any);
// Whether a server event may mean another window manager, or none: the
// root's _NET_SUPPORTING_WM_CHECK changed, or a new owner of WM_S<screen>
// announced itself (the window manager's own window destroyed: the
// record's TDesktopInput::WindowManagerGone).
[[nodiscard]] bool IsWindowManagerChange(const SDL_SysWMmsg* message);

// Stacks the windows in this order, the first on top (XRestackWindows);
// windows not mapped are left out. Without a window manager this is the
// stacking the user sees.
void Restack(const std::vector<SDL_Window*>& topFirst);
// Stacks the window right above the highest of the others on the server,
// where it is below one, taking no keys: the frame a window manager put
// around it is restacked itself (i3 leaves an unfocused window where it is
// and ignores a client's restacking; its frames, as fluxbox's, are
// override-redirect), the window asks its window manager where it has no
// frame.
void StackAbove(SDL_Window* window, const std::vector<SDL_Window*>& others);
// Raises the window without activating it.
void Raise(SDL_Window* window);
// Rings the bell of the server the window is on (XBell, at the desktop's
// own volume).
void Bell(SDL_Window* any);
// Withdraws the window from the window manager, mapped or not (ICCCM: the
// window unmapped and a synthetic UnmapNotify to the root), which takes one
// the window manager iconified, or is about to, off the task bar. Waits
// until the server has done it, so that SDL then finds it unmapped.
void Withdraw(SDL_Window* window);

// Asks the window manager to activate the window for the user's input made
// at `time` (_NET_ACTIVE_WINDOW, and the window's _NET_WM_USER_TIME), so one
// that prevents focus stealing weighs that input and not the last one SDL
// saw on the window; raises it.
void Activate(SDL_Window* window, unsigned long time);
// Where the server's keyboard focus is now, as the rule of the keys sees it
// for the window (KeysFollowTheHand.h): on it, on another window of this
// connection or a window holding one (a window manager's frame), on nobody
// (the root window, PointerRoot, None, or the window manager's own windows:
// the one openbox parks the focus on while no window has it, fluxbox's
// menus) or in another program's window.
[[nodiscard]] TKeysOn KeysOn(SDL_Window* window);
// _NET_WM_USER_TIME 0 (`unasked`): no input of the user asked for the
// window, so a window manager that prevents focus stealing (openbox, xfwm4)
// maps it without the keyboard. Otherwise a 0 written before is taken away,
// and the window manager's own rule stands again; a time SDL wrote for the
// user's input to the window stays.
// An unasked window also declines the focus (ICCCM's input hint False, so a
// window manager offers it by WM_TAKE_FOCUS only, which the program may
// decline): fluxbox focuses every new window.
void SetUnasked(SDL_Window* window, bool unasked);
// The window the server's focus is on now and how it reverts (SDL gives a
// window it shows the focus itself where no window manager ran when it
// started: the keys are given back there, TKeysMove::GiveBack).
struct TKeyboard {
    unsigned long window = 0;
    int revert = 0;
};
// A focus that reverts to the pointer when its window goes (X's
// RevertToPointerRoot).
inline constexpr int kRevertToPointer = 1;
[[nodiscard]] TKeyboard Keyboard(SDL_Window* any);
class TDesktopInput;
// The keyboard frozen for the program while the freeze lives (a synchronous
// grab of it on the root, let go as the freeze ends, whatever happens
// meanwhile): what the user types meanwhile waits in the server, none lost,
// and then goes where the focus is. Around SDL's showing a window (its own
// focus given to the window) and the keys given back, so that no letter
// comes between the two; what it spans waits on nothing unbounded (the
// record's round trips are bounded: TDesktopInput::CatchUp). With the
// record of the desktop's input on, the record's thread grabs and lets go
// (TDesktopInput::FreezeKeyboard), so that the record tells this grab from
// a window manager's binding; without, SDL's connection does. Nothing is
// frozen for no window, or where another client holds the keyboard.
class TKeyboardFreeze {
public:
    TKeyboardFreeze(SDL_Window* any, TDesktopInput& record);
    ~TKeyboardFreeze();
    TKeyboardFreeze(const TKeyboardFreeze&) = delete;
    TKeyboardFreeze& operator=(const TKeyboardFreeze&) = delete;

private:
    SDL_Window* window_ = nullptr;
    TDesktopInput* record_ = nullptr;  // the record's thread froze it
};
// Every move of the keyboard focus the program makes: as KeysFollowTheHand
// decides for the case `facts` gathers, whose `on` is read from the server
// here, with the server grabbed from that look until the move. The server's
// time is read before `facts` are (so a press made after the look is dated
// after the move, and one made before is in them), and dates a move at
// kKeysNow. The keys go to the window (shown; they revert to its parent
// when it goes), or for GiveBack to `back` (the focus SDL found, where it
// is still on the window), or for HandAway to the pointer (PointerRoot),
// when `stillSo` (when given) still says, in the grab, that what decided
// it stands. True when the focus was moved.
bool MoveKeys(SDL_Window* window, const std::function<TKeysCase()>& facts, const TKeyboard* back = nullptr,
              const std::function<bool()>& stillSo = {});
// WM_TRANSIENT_FOR: the window belongs to `owner` (nullptr: to nobody), so
// a window manager keeps it above the owner and does not give it a task-bar
// entry of its own.
void SetTransientFor(SDL_Window* window, SDL_Window* owner);
// Cuts the window to these rectangles (window coordinates), or gives it
// back whole (nullptr), with the server's shape extension; where the server
// has none the window stays whole.
struct TShapeRect {
    int x;
    int y;
    int width;
    int height;
};
void SetShape(SDL_Window* window, const std::vector<TShapeRect>* rects);
// WM_NORMAL_HINTS: the least size the window may be given and the largest
// (0 along an axis: no limit there); the other hints are kept.
void SetSizeHints(SDL_Window* window, int leastWidth, int leastHeight, int largestWidth, int largestHeight);
// _MOTIF_WM_HINTS: what a window manager may do to the undecorated window
// besides moving it (resize, minimise, maximise, close).
struct TWindowFunctions {
    bool resize = false;
    bool minimize = false;
    bool maximize = false;
    bool close = false;
};
void SetFunctions(SDL_Window* window, const TWindowFunctions& functions);
// The monitors of a server whose heads are joined into one screen by
// Xinerama (a nested server of two heads, where SDL sees one display the
// size of the first head), each with its work area (WorkArea); none where
// SDL's display is not X11 or the server has no more than one head. Opens a
// connection of its own: for the rare asks of the monitors, before any
// window may exist.
struct THead {
    int x;
    int y;
    int width;
    int height;
    int workX;
    int workY;
    int workWidth;
    int workHeight;
};
[[nodiscard]] std::vector<THead> XineramaHeads();
// The work area of the head (its x, y, width and height given): the head
// within the desktop's _NET_WORKAREA where the window manager publishes one,
// else the head less the struts of the docks that reach it
// (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT: i3's bar). False where SDL's
// display is not X11 (or the server cannot be reached); a connection of its
// own, as XineramaHeads.
bool WorkArea(THead& head);
// Whether the window is iconic as the window manager has it (WM_STATE
// IconicState, or _NET_WM_STATE_HIDDEN): an unmap it makes while it takes
// the window into a frame, or lets it go as it ends, is not an iconify.
// True where the window is not on X.
[[nodiscard]] bool IsIconic(SDL_Window* window);
// Whether the window is mapped on the server now, viewable or not yet (a
// window manager maps the window before its frame); true where the window
// is not on X. SDL reports a map when it reads its event, which may be older
// than an unmap the program has asked for.
[[nodiscard]] bool IsShown(SDL_Window* window);
// Maps the window and runs `show`, an SDL call that maps it and waits for the
// server to report the map (SDL_ShowWindow, SDL_RestoreWindow of an iconic
// window), once the window is mapped: SDL then waits for nothing. SDL's
// own wait has no end (a window manager that goes away holding the map
// request, one restarted at that moment, never maps the window, and the
// program hung there), and where no window manager ran as SDL started it
// gives the window the keyboard after it, which fails on a window still
// unmapped. The map is waited for here, on SDL's connection, taking no
// event from it, for `bound` milliseconds at most: false when it did not
// come by then, `show` not run (the window's map is still asked for:
// MapAgain, or a window manager's late map, which SDL then reports).
bool ShowOnceMapped(SDL_Window* window, const std::function<void()>& show, unsigned bound);
// Asks for the window's map again without waiting: a window manager there
// maps it, the server does where none runs.
void MapAgain(SDL_Window* window);
// Whether the window's _NET_WM_STATE holds both maximised states.
[[nodiscard]] bool IsMaximized(SDL_Window* window);
// Whether the window manager running announces the maximised states in the
// root's _NET_SUPPORTED (openbox, fluxbox, xfwm4 and icewm do; i3 does not,
// and ignores a request for them).
[[nodiscard]] bool WindowManagerMaximizes(SDL_Window* any);
// Asks for the window maximised or not: through the window manager when one
// manages the window (`managed`: a client message to the root window), else
// by writing _NET_WM_STATE itself, as a window manager reads it when it
// takes the window.
void SetMaximized(SDL_Window* window, bool maximized, bool managed);
// The window's rectangle on the screen as the server has it now; false when
// the window is not on X. (SDL's own idea comes from the configure events it
// has read, which a window manager's reparenting can leave measured from the
// wrong parent, and which may be older than what was asked since.)
bool ScreenRect(SDL_Window* window, int& x, int& y, int& width, int& height);
// The pointer's screen position carried by a pointer event of the server
// (motion, button, crossing), which SDL passes on as a window-system event
// just before its own; false for other events.
bool PointerOfEvent(const SDL_SysWMmsg* message, int& x, int& y);
// The button of a server event that presses one on the window, numbered as
// SDL numbers them (1 left, 2 middle, 3 right); 0 for any other event, a
// wheel's, or one on another window.
[[nodiscard]] int ButtonPressOn(const SDL_SysWMmsg* message, SDL_Window* window);
// The file descriptor of the connection to the server the window is on (-1
// when it is not on X), and whether events have arrived on it that SDL has
// not taken yet.
[[nodiscard]] int ConnectionFd(SDL_Window* any);
[[nodiscard]] bool Pending(SDL_Window* any);
// Where the pointer is on the screen and which buttons are down (SDL's
// button mask: 1 left, 2 middle, 3 right), as the server has them now, and
// whether the pointer is over one of `ours` (a window of any depth under it,
// a window manager's frame around one included). False when not on X.
bool QueryPointer(SDL_Window* any, const std::vector<SDL_Window*>& ours, int& x, int& y, unsigned& buttons,
                  bool& overOurs);
// Whether a server event is a change of the keyboard focus (which SDL
// reports only a moment later, on a later pump).
[[nodiscard]] bool IsFocusEvent(const SDL_SysWMmsg* message);
// Whether a server event says that the keys now go to the window (1), that
// they no longer do (-1), or neither (0). Unlike SDL's report, which comes
// a moment later, this counts the keys that reach the window because the
// pointer is over it while the focus is on PointerRoot or on a window
// manager's frame around it.
[[nodiscard]] int KeysChangeOf(const SDL_SysWMmsg* message, SDL_Window* window);
// Whether a server event says that the keyboard went to nobody: the focus
// put on PointerRoot or None (the root window's FocusIn; the root's focus
// events are watched with the window manager, WatchWindowManager). fluxbox
// leaves it there as its window menu closes after it sized a window.
[[nodiscard]] bool IsFocusToNobody(const SDL_SysWMmsg* message);
// Whether a server event tells that another client took the keyboard or
// the pointer for a while, or gave it back: a focus change or a crossing
// made by a grab (NotifyGrab, NotifyUngrab), as a window manager's binding
// of a key or a button makes it. SDL passes such events over.
[[nodiscard]] bool IsGrabChange(const SDL_SysWMmsg* message);
// A key pressed or let go as a server event says (SDL reports it right
// after, as a key event of its own): its key code and the server's time.
struct TKeyEvent {
    unsigned keycode = 0;
    unsigned long time = 0;
    bool pressed = false;
    bool numLock = false;  // the server's Num Lock was on (the keypad gives digits)
};
[[nodiscard]] std::optional<TKeyEvent> KeyEventOf(const SDL_SysWMmsg* message);
// A key or a button pressed: the server's time, and the key code or the
// button. Two presses made in one millisecond (input a test sends) differ
// in what was pressed.
struct TPress {
    unsigned long time = 0;  // 0: none
    bool key = false;
    unsigned detail = 0;
    friend bool operator==(const TPress&, const TPress&) = default;
};
// The key or button a server event presses (none for any other event, the
// wheel's, which brings no keys, and one another client sent, whose time is
// that client's word): the user's input to the program.
[[nodiscard]] std::optional<TPress> UserPressOf(const SDL_SysWMmsg* message);
// Whether the press is on its way to the program: in the connection's
// queue, or still with the server (a round trip takes it into the queue).
// SDL's own queue is the caller's to look at.
// `same` tells whether a press read is the one looked for (a held key's
// repeat is the key's first press).
[[nodiscard]] bool PressQueued(SDL_Window* any, const std::function<bool(const TPress&)>& same);
// The server's time of a window manager's offer of the keyboard to the
// window (WM_TAKE_FOCUS), which SDL reports right after as a window event of
// its own; 0 for any other event.
[[nodiscard]] unsigned long FocusOfferTime(const SDL_SysWMmsg* message, SDL_Window* window);

// --- The user's input on the whole desktop ----------------------------------
// How long a restart's guard (TDesktopInput::GuardRestart) lasts after a
// window manager last started, stopped or was replaced, in milliseconds: a
// restarting window manager may hand the keys out a few seconds after it
// is back.
inline constexpr unsigned kRestartGuardTime = 5000;
// Every key and button pressed or let go anywhere on the desktop, with the
// server's times, as the X server reports them to a client that asks
// (XInput2's raw events, selected on the root window: they carry no window
// and need no grab, so a window manager's bindings and other programs'
// input are there too). Read on a connection of its own by a thread of its
// own, as the input comes, whether the program's loop is free or busy
// (waiting on the service): where each press went is read right after it
// was made, and without a window manager a press in another program's
// window gives that program the keys at once (below). SDL selects XInput2
// events of its own on its connection and takes them in its pump. Without
// XInput2 the record stays off and the display keeps to what its own
// windows read.
// The raw events name the physical buttons, which the server maps (a left
// hand's mouse, `pointer = 3 2 1`) before it reports them to a window: the
// record maps them as the server does. The raw events report a held key's
// repeats as presses of their own: the record knows them by the keys it
// holds down (a repeat is no new press, and it is the same press as the
// key's first: SamePress).
// The server's times are 32-bit milliseconds that wrap (after 49.7 days of
// the server's uptime): they are compared as the protocol says (TimeBefore).
class TDesktopInput {
public:
    TDesktopInput();
    ~TDesktopInput();
    TDesktopInput(const TDesktopInput&) = delete;
    TDesktopInput& operator=(const TDesktopInput&) = delete;
    // Starts the record on the server the window is on; false where the
    // window is not on X or the server has no XInput2 (2.2 or later).
    // `onPress` is called on the record's thread after each new press, and
    // as the window manager's window goes (WatchWindowManager).
    bool Start(SDL_Window* any, std::function<void()> onPress = {});
    [[nodiscard]] bool On() const { return running_; }
    // Ends the record and its thread.
    void Stop();
    // Takes everything the server made until now (a round trip on the
    // record's connection): input made before the call is in the record.
    // Never with the server grabbed by the program. The wait is bounded
    // (kCatchUpWait): a record's thread held up longer (the server grabbed
    // by another client) leaves the record as it is.
    void CatchUp();
    // The user's hand as the record has it once it took everything the
    // server made until now (CatchUp: never with the server grabbed by the
    // program): the last key or button pressed
    // anywhere (the wheel left out: it brings no keys; time 0 for none
    // since the start), and where the last press that went to a window
    // went: a press to nobody's window (the desktop, a window manager's
    // menu, a key typed while a window manager restarts and the keys are
    // with nobody) says nothing of where the user works. A button goes to
    // the window under the pointer (the client's inside a window manager's
    // frame), a key to the window with the keyboard; the program's windows
    // (a window manager's frame holding one, a window manager's binding on
    // one) are Ours. A key that reached the program while the user's last
    // press to a window went to another program, the keys having come to
    // the program by no press of the user's (the keys not yet followed
    // their click, a window manager giving them as it starts), is no press
    // to the program (UserGotKeys tells otherwise). A press may go to the
    // window manager (a button on nobody's window, a key a binding on the
    // root window took: Alt+Tab), or a task bar or pager ask it to
    // activate a window: what the window manager does next is for the user
    // (`toManager`: one came after the last press to a window).
    struct THandNow {
        TPress last;
        THand hand{};               // THand::Nowhere
        unsigned long window = 0;   // the other program's window (Elsewhere)
        unsigned long presses = 0;  // how many presses the record took so far
        bool toManager = false;
        unsigned long toManagerCount = 0;  // how many went to the window manager so far
    };
    [[nodiscard]] THandNow Hand();
    // The program's windows got the keys for the user's own press (a
    // window manager's offer that answers it, the program's move the rule
    // allowed): the keys typed there are the user's presses to the program.
    // Only where no press arrived after `since` (the `presses` of the hand
    // the move was decided by): a press to another program the record took
    // meanwhile stands.
    void UserGotKeys(unsigned long since);
    // Whether a press arrived after `since` (a THandNow's `presses`); no
    // request is made (this serves with the server grabbed).
    [[nodiscard]] bool PressSince(unsigned long since) const;
    // Without a window manager nobody but the program moves the keys: while
    // on, a button the user presses in another program's window while the
    // keys are in one of the program's gives the keys back to the pointer
    // at once (TKeysMove::HandAway), as before the program took them.
    void SetHandAway(bool on);
    // Watches the window a window manager announces itself by
    // (WindowManagerWindow; 0: none) on the record's connection: its
    // destruction (the window manager killed, or restarting in its process)
    // is told once, by WindowManagerGone and a call of `onPress`. The same
    // window asked for again after it went is watched anew (a window
    // manager restarting makes its window anew with the old one's id).
    void WatchWindowManager(unsigned long window);
    // Whether the watched window went since the last call.
    [[nodiscard]] bool WindowManagerGone();
    // The restart's guard: a window manager started, stopped or was
    // replaced while the user works in another program. Keys the restart
    // leaves with nobody go back to `to`, the window of the user's last
    // press, from the record's thread as the server reports them gone (the
    // program's loop may be busy, and a letter typed meanwhile would be
    // lost). While that window cannot take them (a window manager coming
    // back is taking it into a frame of its own) the keyboard is frozen in
    // the server (a synchronous grab), so the letters typed meanwhile reach
    // it once it can: let go as the keys go back, as a window of another
    // program gets them, and kGuardFreezeTime after the guard first froze
    // it. The guard starts as the record reads the window manager's window
    // go (where the user's hand is in another program's window) or as the
    // program says (GuardRestart: the guard on for `to` lasts on,
    // kRestartGuardTime from now), and ends, on the record's side too
    // whether the program's loop is free or not: kRestartGuardTime after its
    // last start, as the user presses a button or goes to the window
    // manager (THandNow::toManager), as the user's hand leaves `to`, or as
    // the program says (EndRestartGuard). GuardRestart refuses (false, and
    // no guard) where the user pressed a button or went to the window
    // manager since the window manager's end the record read last, within
    // kRestartGuardTime: that choice stands for the whole restart.
    bool GuardRestart(const TKeyboard& to);
    void EndRestartGuard();
    // Whether the restart's guard lasts; for tests too.
    [[nodiscard]] bool RestartGuarded() const;
    // The program's freeze (TKeyboardFreeze), carried out by the record's
    // thread on its connection, which tells its own grabs from a window
    // manager's by the numbers of its requests; waits until the server has
    // it (bounded as CatchUp is).
    void FreezeKeyboard(bool frozen);
    // Whether `seen`, a press a window of the program read, is `first`
    // pressed anywhere: the same, or the key held since `first` and
    // repeated.
    [[nodiscard]] bool SamePress(const TPress& first, const TPress& seen) const;
    // Whether anything else (a key, a button, the wheel) was pressed while
    // the key `keycode` pressed at `pressedAt` was held (until its release,
    // or now); false where the record does not hold that press.
    [[nodiscard]] bool OtherPressWhileHeld(unsigned keycode, unsigned long pressedAt) const;
    // Takes one raw event (a physical button already mapped) as the
    // record's thread does; true for a new press (not a repeat, not the
    // wheel). For the record's own reading, and for tests.
    bool Note(unsigned long time, unsigned detail, bool key, bool pressed);
    // Where a new press went, as the record's thread read it; for tests too.
    void Went(const TPress& press, TKeysOn went, unsigned long window);
    // A focus event of a window the record watches (the root, a window at
    // its top) as the record's thread reads it: FocusIn or FocusOut, X's
    // mode and detail. A keyboard grab (a window manager's binding, the
    // record's own freeze: the restart's guard's or the program's) reports
    // the keys going to the grabbing window and back (modes NotifyGrab,
    // NotifyUngrab): no move of the focus; the keys pressed while it lasts
    // go to the grabber. A move of the focus while the keyboard is grabbed
    // (NotifyWhileGrabbed) is one. For the record's own reading, and for
    // tests.
    struct TFocusSeen {
        bool in = true;
        unsigned long window = 0;
        bool root = false;  // the window is the root
        int mode = 0;       // NotifyNormal
        int detail = 0;     // NotifyAncestor
    };
    void Focus(const TFocusSeen& e);
    // Where a key pressed now goes: the window at the root's top (or the
    // root) holding a keyboard grab while it lasts (the root for one on the
    // root: nobody's), else the top holding the focus, or PointerRoot (the
    // window under the pointer) or None. For tests too.
    [[nodiscard]] unsigned long KeysGoTo() const;
    // The last press went to the window manager after all (a key one of its
    // bindings took), or a task bar or pager asked it to activate a window
    // (THandNow::toManager); for tests too.
    void ToManager();

private:
    struct TEntry {
        unsigned long time;
        unsigned detail;  // the key code, or the button
        bool key;
        bool pressed;
    };
    struct TState;
    void Run();
    void Take();
    void ReadButtonMap();
    void FollowPointer();
    [[nodiscard]] TKeysOn WhoseTop(unsigned long top, unsigned long& window);
    [[nodiscard]] TKeysOn WhereWent(const TPress& press, unsigned long& window);
    [[nodiscard]] unsigned long TopOf(unsigned long window);
    [[nodiscard]] unsigned long UnwatchedWithTheKeys();
    void HandAway(const TPress& press);
    void FollowRestartGuard();
    bool Freeze();
    void WatchWindowManagerHere(unsigned long window);
    void WindowManagerWent();
    _XDisplay* display_ = nullptr;  // the record's thread's alone
    unsigned long wmWatched_ = 0;   // the window manager's window watched (the thread's)
    int opcode_ = 0;
    int wakeFd_ = -1;
    bool running_ = false;
    std::vector<unsigned char> buttonMap_;  // the server's: a physical button's number, less one, to its logical one
    std::vector<unsigned> keysDown_;        // the keys held, as the record read them
    unsigned long ourBase_ = 0;             // the program's connection's resource range
    unsigned long ourMask_ = 0;
    unsigned long pointerIn_ = 0;  // the root's top window the pointer is in (or the root)
    unsigned long keysIn_ = 0;     // the root's top window holding the focus, PointerRoot or None
    unsigned long grabbedBy_ = 0;  // the top (or the root) holding a keyboard grab; 0: none
    // New top windows whose watch the server may not have taken yet: the
    // window and the number of the request that watches it.
    struct TWatchAsked {
        unsigned long window;
        unsigned long request;
    };
    std::vector<TWatchAsked> unwatched_;
    // The keys left keysIn_ for one of these, a top the server did not yet
    // report the focus of (keysIn_ is then not where they are).
    std::vector<unsigned long> keysToUnwatched_;
    bool keyJustPressed_ = false;  // the last raw event taken was a key's new press
    // The restart's guard (GuardRestart), the thread's: the keys moved
    // since it last looked; it looked since the guard started; the guard
    // and the program want the keyboard frozen; it is (Freeze); the numbers
    // of the requests of the record's last grab and of its end (the events
    // the server made in between, as its grab's focus events, are the
    // record's own).
    bool keysMoved_ = false;
    bool guardLooked_ = false;
    bool guardFrozen_ = false;
    bool programFrozen_ = false;
    bool frozen_ = false;
    unsigned long ownGrabFrom_ = 0;
    unsigned long ownGrabUntil_ = 0;
    std::int64_t guardEndsAt_ = 0;    // steady clock, milliseconds; 0: no guard
    unsigned long activeWindow_ = 0;  // the atom of a request to activate a window
    std::function<void()> onPress_;
    std::unique_ptr<TState> state_;  // shared with the record's thread
};
// Whether the server's time `a` is before `b`: X times are 32-bit
// milliseconds that wrap, so `a` is before `b` when `b` is less than half
// the range ahead of it.
[[nodiscard]] constexpr bool TimeBefore(unsigned long a, unsigned long b)
{
    const auto ahead = static_cast<std::uint32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
    return ahead != 0 && ahead < 0x80000000U;
}
// The server's time of an event of the pointer or the keyboard (a key or a
// button pressed or let go, a move, the pointer entering or leaving a
// window), which SDL reports right after as events of its own; 0 for any
// other event.
[[nodiscard]] unsigned long InputEventTime(const SDL_SysWMmsg* message);
// Whether a server event tells that the window was configured (moved,
// sized or restacked: a ConfigureNotify the server made, or one a window
// manager sent), whatever SDL makes of it.
[[nodiscard]] bool IsConfigureOf(const SDL_SysWMmsg* message, SDL_Window* window);
// Makes SDL take the window's size on the server for its own, which it
// learns only from a configure event of another size than the last one it
// read (and keeps the size it asked for where a window manager refused
// it): two configure events are put back at the head of its queue, one of
// the size SDL has and one of the server's, so it reports the change as
// ever. Nothing is asked of the server or of a window manager.
void ReportServerSize(SDL_Window* window);
// The number the server will know the next request on the window's
// connection by (0 when not on X); the events carry the number of the last
// request the server had taken when it made them.
[[nodiscard]] unsigned long NextRequestNumber(SDL_Window* window);
// Whether a server event is a window manager's answer about the window (a
// ConfigureNotify it sent itself, as it answers a request to configure the
// window it refuses or carries out on the window's frame) made after the
// server had taken the program's request numbered `request`: the window
// manager has had that request by then.
[[nodiscard]] bool IsAnswerAfter(const SDL_SysWMmsg* message, SDL_Window* window, unsigned long request);

// --- Idle reports to a test driving the program (MG_IDLE_REPORT) ----------
// The test asks by writing a number to the root window's MG_IDLE_QUERY
// (CARDINAL) after the input it sent: the server delivers that change to the
// program after the input. The program, once it has taken everything up to
// it and is idle, writes the number and how many events of the server it
// took since its last answer (the query's and its answer's changes left
// out) to the root's MG_IDLE_ANSWER: none, and what the test sent and
// whatever answered it (a window manager's) is all done.
// The number asked now (0: none); where the program only now watches the
// root, the query it missed.
[[nodiscard]] unsigned long IdleQuery(SDL_Window* any);
// 1 for a change of the query (`query`: the number now asked), -1 for one of
// the answer, 0 for any other event.
[[nodiscard]] int IdleNoticeOf(const SDL_SysWMmsg* message, unsigned long& query);
void AnswerIdle(SDL_Window* any, unsigned long query, unsigned long events);

}  // namespace sdlx11
