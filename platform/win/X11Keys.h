// The keys' moves on the X server, where SDL has no call for them: where
// the keyboard focus is now as the rule of the keys sees it
// (KeysFollowTheHand.h), every move of the focus the program makes, a
// window mapped without the keys, and the keyboard frozen around SDL's own
// focus of a window it shows.
//
// The rule: the program moves the keys only through MoveKeys, which looks
// at the focus and moves it with the server grabbed, so that no other
// client's request comes between the look and the move. The record of the
// desktop's input (DesktopInput.h) makes its own moves the same way.
//
// Every call takes SDL windows and does nothing (or answers false) when the
// window is not on an X11 display, so the display can call them anywhere.
// The X headers stay inside X11Keys.cpp.
#pragma once

#include <functional>

#include "platform/win/KeysFollowTheHand.h"

struct SDL_Window;

namespace sdlx11 {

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

}  // namespace sdlx11
