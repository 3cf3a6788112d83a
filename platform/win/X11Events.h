// The X server's events as SDL passes them on (as window-system events,
// right before its own), read for what SDL leaves out or reports late: the
// pointer's place and buttons, changes of the keyboard focus and grabs,
// keys and presses with the server's times, a window manager's offer of
// the keys, and configure events with the requests they answer. Also
// where the pointer is now, and whether a press still waits on the
// connection.
//
// The calls only read: none takes an event from SDL's queue.
//
// Every call takes SDL windows and does nothing (or answers false) when the
// window is not on an X11 display, so the display can call them anywhere.
// The X headers stay inside X11Events.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace sdlx11 {

// The pointer's screen position carried by a pointer event of the server
// (motion, button, crossing), which SDL passes on as a window-system event
// just before its own; false for other events.
bool PointerOfEvent(const SDL_SysWMmsg* message, int& x, int& y);
// The button of a server event that presses one on the window, numbered as
// SDL numbers them (1 left, 2 middle, 3 right); 0 for any other event, a
// wheel's, or one on another window.
[[nodiscard]] int ButtonPressOn(const SDL_SysWMmsg* message, SDL_Window* window);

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

// Whether a server event is a window manager's answer about the window (a
// ConfigureNotify it sent itself, as it answers a request to configure the
// window it refuses or carries out on the window's frame) made after the
// server had taken the program's request numbered `request`: the window
// manager has had that request by then.
[[nodiscard]] bool IsAnswerAfter(const SDL_SysWMmsg* message, SDL_Window* window, unsigned long request);

}  // namespace sdlx11
