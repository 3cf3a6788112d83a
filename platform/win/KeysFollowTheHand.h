// Who may move the keyboard focus on a desktop, and at which time: the keys
// go where the user's hand went. Every move of the server's focus the SDL
// display makes (SdlKeys.cpp) is a case of this one rule, decided here
// without a server and carried out by sdlx11::MoveKeys, which looks at the
// focus and moves it with the server grabbed.
//
// The rule: the program takes the keys only when the user's last press (a
// key or a button newly pressed anywhere on the desktop, not a held key's
// repeat, the wheel left out) went to one of its windows, or for its own
// first window, which the user started it for; never while that press went
// to another program. Between its own windows it moves them freely. A
// window manager's offer is taken, unless the window was shown while the
// user worked in another program and the offer answers no press of theirs;
// one that follows the user's own press to the window manager (Alt+Tab, a
// click on its task bar) is the user's choice, and taken. Where the
// server keeps no record of the desktop's input the program keeps to its
// own guesses: input it read while the keys were elsewhere stands for the
// user's press, and from another program's window it asks at the time of
// its last press, which the server grants only when that press came after
// the other program took the keys.
#pragma once

#include <cstdint>
#include <optional>

namespace sdlx11 {

// Where the server's keyboard focus is: the window to be given the keys, a
// window of the program's (or a window manager's frame holding one), nobody
// (the root window, PointerRoot, None, the window manager's own windows) or
// another program's window.
enum class TKeysOn { ThisWindow, Ours, Nobody, AnotherProgram };

// Where the user's hand is: where the last press that went to a window
// went, as the record of the desktop's input says (presses to nobody's
// window, the desktop, a window manager's menu, keys typed while the keys
// are with nobody, say nothing of where the user works): Nowhere, no such
// press since the record started; one of the program's windows; another
// program's (Elsewhere); Unknown where the server keeps no record.
enum class THand { Nowhere, Ours, Elsewhere, Unknown };

// What moves the keys.
enum class TKeysMove {
    // The program itself: a window shown or activated, the keys handed to
    // the active window as another goes, a window manager gone, the keys
    // gone to nobody taken back.
    Program,
    // The keys gone to nobody (PointerRoot, None) taken back by the window
    // that had them last: as the program's own move, only while they are
    // with nobody.
    FromNobody,
    // A window manager's offer (WM_TAKE_FOCUS) made at `time`.
    Offer,
    // SDL's own focus of a window it showed, given back to the window that
    // had the keys before (where the focus is on that window still); the
    // keys a window manager restarting gave the program or left with
    // nobody, given back to the window of the user's last press.
    GiveBack,
    // Without a window manager: the user pressed in another program's
    // window while the keys are in the program's; they go back to the
    // pointer, as before the program took them.
    HandAway,
};

struct TKeysCase {
    TKeysMove move = TKeysMove::Program;
    TKeysOn on = TKeysOn::Nobody;
    THand hand = THand::Unknown;
    // The server's time of the user's last press anywhere (THand), of the
    // offer (Offer), and of the program's own last press (used only where
    // there is no record; 0: none).
    unsigned long handTime = 0;
    unsigned long offerTime = 0;
    unsigned long programPress = 0;
    // The server has given one of the program's windows the keys since it
    // started: until then its windows are the ones the user started it for.
    bool hadKeys = true;
    // The window was shown while the user worked in another program, and
    // has not had the keys since (Offer).
    bool unasked = false;
    // A window manager started, stopped or was replaced while the user
    // worked in another program, and the user's hand is there still: its
    // offers answer no press of the user's (Offer).
    bool restarted = false;
    // Since the user's last press to a window, a press went to the window
    // manager (a button on nobody's window: the desktop, its task bar; a
    // key one of its bindings took: Alt+Tab), or a task bar or pager asked
    // it to activate a window: its offer now is the user's choice (Offer).
    bool toManager = false;
};

// The time the keys move at, the server's: kKeysNow is a time read from the
// server in the grab that looks at the focus and moves it (no press can come
// between the look and the move unseen); another is the time of the input
// that decided the move, which the server refuses where the focus moved
// after it. None: the keys stay where they are.
inline constexpr unsigned long kKeysNow = 0;
[[nodiscard]] std::optional<unsigned long> KeysFollowTheHand(const TKeysCase& c);

// The restart's guard (TDesktopInput::GuardRestart) keeps the keys in the
// window of the user's last press while a window manager starts, stops or
// is replaced. This one rule ends it, for the record's thread and for the
// program's loop alike. It ends when the user goes to the window manager,
// when the user presses a button, when the user's hand leaves that window,
// and when its time is up.
struct TRestartGuardCase {
    // A steady clock's milliseconds: now, and when the guard's time is up.
    std::int64_t now = 0;
    std::int64_t endsAt = 0;
    // The presses to the window manager and the buttons pressed, counted
    // now and as the guard started.
    unsigned long toManager = 0;
    unsigned long toManagerAtStart = 0;
    unsigned long buttons = 0;
    unsigned long buttonsAtStart = 0;
    // Where the user's hand is, the window it is in (Elsewhere), and the
    // window the guard keeps the keys for.
    THand hand = THand::Unknown;
    unsigned long handWindow = 0;
    unsigned long guardWindow = 0;
};
// Why the guard ends now; nullptr while it lasts.
[[nodiscard]] const char* RestartGuardEnds(const TRestartGuardCase& c);

}  // namespace sdlx11
