// The record of the user's input on the whole desktop (TDesktopInput):
// every key and button pressed anywhere, where each press went, and the
// restart's guard for the keys while a window manager starts, stops or is
// replaced. The rule of the keys (KeysFollowTheHand.h) takes its facts
// from it, before each move of the keys (X11Keys.h).
//
// The X headers stay inside DesktopInput.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/KeysFollowTheHand.h"
#include "platform/win/X11Events.h"
#include "platform/win/X11Keys.h"

struct SDL_Window;
struct _XDisplay;

namespace sdlx11 {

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
    // press. The record's thread gives them back as the server reports
    // them gone: the program's loop may be busy, and a letter typed
    // meanwhile would be lost. While that window cannot take them (a window
    // manager coming back is taking it into a frame of its own), the
    // keyboard is frozen in the server (a synchronous grab). The letters
    // typed meanwhile then reach it once it can. The freeze is let go as
    // the keys go back, as a window of another program gets them, and
    // kGuardFreezeTime after the guard first froze it.
    // The guard starts as the record reads the window manager's window go
    // (where the user's hand is in another program's window), or as the
    // program says (GuardRestart). A guard on for `to` lasts on,
    // kRestartGuardTime from now. It ends by the one rule of
    // RestartGuardEnds, on the record's side whether the program's loop is
    // free or not, or as the program says (EndRestartGuard). GuardRestart
    // refuses (false, and no guard) where the user pressed a button or went
    // to the window manager since the window manager's end the record read
    // last, within kRestartGuardTime: that choice stands for the whole
    // restart.
    bool GuardRestart(const TKeyboard& to);
    void EndRestartGuard();
    // Why the guard for the window `to` is over, or nullptr while it lasts:
    // the program's loop asks here after a round trip, and the record's
    // thread ends it by the same rule (RestartGuardEnds), so the two never
    // disagree.
    [[nodiscard]] const char* RestartGuardOver(unsigned long to);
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

}  // namespace sdlx11
