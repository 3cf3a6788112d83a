// The SDL display's input (see SdlInput.h).
#include "platform/win/SdlInput.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win/DesktopInput.h"
#include "platform/win/SdlTrace.h"
#include "platform/win/WinInternal.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11Events.h"

namespace {

// Mouse events this display queues itself (SdlQueueMouse) carry their own
// position; the pointer's real events are placed by the server's pointer.
constexpr Uint32 kQueuedMouse = 0x4D47;

}  // namespace

BYTE TSdlInput::VirtualKey(const SDL_Keysym& key, bool numLock, bool& extended)
{
    extended = false;
    const SDL_Keycode k = key.sym;
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<BYTE>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<BYTE>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<BYTE>(VK_F1 + (k - SDLK_F1));
    // With Num Lock off the keypad's digits and point are its arrows,
    // Home, End, Page Up and Down, Insert and Delete (and 5 is Clear). SDL
    // names the key by its digit either way: an arrow pressed there was a
    // digit the controls ignore (Down in an open drop-down list moved
    // nothing, and the keypad's Enter chose the item the list opened on).
    if (!numLock) {
        switch (key.scancode) {
        case SDL_SCANCODE_KP_0: return VK_INSERT;
        case SDL_SCANCODE_KP_1: return VK_END;
        case SDL_SCANCODE_KP_2: return VK_DOWN;
        case SDL_SCANCODE_KP_3: return VK_NEXT;
        case SDL_SCANCODE_KP_4: return VK_LEFT;
        case SDL_SCANCODE_KP_5: return VK_CLEAR;
        case SDL_SCANCODE_KP_6: return VK_RIGHT;
        case SDL_SCANCODE_KP_7: return VK_HOME;
        case SDL_SCANCODE_KP_8: return VK_UP;
        case SDL_SCANCODE_KP_9: return VK_PRIOR;
        case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
        default: break;
        }
    }
    switch (key.scancode) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1: return VK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return VK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return VK_NUMPAD3;
    case SDL_SCANCODE_KP_4: return VK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return VK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return VK_NUMPAD6;
    case SDL_SCANCODE_KP_7: return VK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return VK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return VK_NUMPAD9;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: extended = true; return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: extended = true; return VK_RETURN;
    default: break;
    }
    switch (k) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: extended = true; return VK_LEFT;
    case SDLK_RIGHT: extended = true; return VK_RIGHT;
    case SDLK_UP: extended = true; return VK_UP;
    case SDLK_DOWN: extended = true; return VK_DOWN;
    case SDLK_HOME: extended = true; return VK_HOME;
    case SDLK_END: extended = true; return VK_END;
    case SDLK_PAGEUP: extended = true; return VK_PRIOR;
    case SDLK_PAGEDOWN: extended = true; return VK_NEXT;
    case SDLK_INSERT: extended = true; return VK_INSERT;
    case SDLK_DELETE: extended = true; return VK_DELETE;
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: extended = true; return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: extended = true; return VK_RMENU;
    case SDLK_LGUI: extended = true; return VK_LWIN;
    case SDLK_RGUI: extended = true; return VK_RWIN;
    case SDLK_APPLICATION: extended = true; return VK_APPS;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: extended = true; return VK_SNAPSHOT;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

void TSdlInput::CaptureMouse(bool on)
{
    captured_ = on;
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool TSdlInput::QueueMouse(HWND window, TSdlMouseInput kind, int x, int y, int value)
{
    auto it = windows_.find(window);
    if (it == windows_.end() || it->second.window == nullptr)
        return false;
    const Uint32 id = SDL_GetWindowID(it->second.window);
    SDL_Event e{};
    switch (kind) {
    case TSdlMouseInput::Move:
        e.type = SDL_MOUSEMOTION;
        e.motion.which = kQueuedMouse;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        break;
    case TSdlMouseInput::Down:
    case TSdlMouseInput::Up:
        e.type = kind == TSdlMouseInput::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = kQueuedMouse;
        e.button.windowID = id;
        e.button.button = static_cast<Uint8>(value);
        e.button.state = kind == TSdlMouseInput::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        break;
    case TSdlMouseInput::Wheel:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = kQueuedMouse;
        e.wheel.windowID = id;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        e.wheel.y = value;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
    }
    return SDL_PushEvent(&e) == 1;
}

DWORD TSdlInput::ButtonFlags(Uint8 button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    case SDL_BUTTON_RIGHT: return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    case SDL_BUTTON_MIDDLE: return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    default: return 0;
    }
}

// SDL takes a press of a button it holds for pressed as no change and
// drops it. It holds one pressed whose release went to a window
// destroyed before SDL read it: a double click that ends a dialog, the
// dialog gone before the second click's release came (on a busy
// machine), and the next click anywhere was lost. Such a press, which
// the server passes on just before SDL takes it, goes to the window
// system from here; its release comes through SDL as usual.
void TSdlInput::PressSdlDrops(const SDL_SysWMmsg* message)
{
    if (sdlButtons_ == 0)
        return;  // nothing held: SDL drops no press (every motion event comes here)
    for (auto& [h, w] : windows_) {
        if (w.window == nullptr)
            continue;
        const int button = sdlx11::ButtonPressOn(message, w.window);
        if (button == 0)
            continue;
        if ((sdlButtons_ & SDL_BUTTON(button)) != 0) {
            serverReleased_ &= ~SDL_BUTTON(button);
            MoveTo(SDL_GetWindowID(w.window), 0, 0, 0);
            Mouse(ButtonFlags(static_cast<Uint8>(button), true), POINT{}, 0, inputTime_);
        }
        return;
    }
}

// Whether a button is held or the mouse captured: the pointer is then
// followed on the server as well (FollowHeldPointer).
bool TSdlInput::Holding() const
{
    return captured_ || (sdlButtons_ & ~serverReleased_) != 0;
}

// SDL's X back end gives up this client's pointer grabs (XUngrabPointer)
// whenever it reads a crossing, a focus change or the map of the focused
// window: the grab the server makes for a held button and the one of a
// capture. Moves and the release over no window of ours then go to the
// root window and SDL never sees them, and a drag that left the window
// never ended (a size loop waited for a release that had long come).
// While a button is held or the mouse captured, and once SDL has taken
// every event the server sent, the pointer is read from the server: over
// no window of ours, a move SDL did not report is made, and a button the
// server has up is let go. SDL's own release of it, if it comes after
// all, is then dropped. A button the server has up is let go over a
// window of ours too, where the pointer is: the release went to the root
// window before the window came under the pointer (a quick drag on a
// busy machine: the window moved to the pointer only after the button
// was let go), and no release of it will ever come.
void TSdlInput::FollowHeldPointer()
{
    if (!Holding())
        return;
    std::vector<SDL_Window*> ours;
    for (auto& [h, w] : windows_)
        if (w.window != nullptr)
            ours.push_back(w.window);
    if (ours.empty() || sdlx11::Pending(ours.front()))
        return;
    int x = 0;
    int y = 0;
    unsigned buttons = 0;
    bool overOurs = false;
    if (!sdlx11::QueryPointer(ours.front(), ours, x, y, buttons, overOurs))
        return;
    const Uint32 letGo = sdlButtons_ & ~serverReleased_ & ~static_cast<Uint32>(buttons) &
                         (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK);
    if (overOurs && letGo == 0)
        return;
    // A button let go goes up where the pointer is. The server's last
    // event may have told this place already without SDL reporting a
    // move to it: SDL drops a move that leaves the pointer where it was
    // in its window, as a drag of that window does once the window has
    // caught up. The pointer is moved there again first.
    if (letGo != 0 || !pointerKnown_ || x != pointer_.x || y != pointer_.y) {
        pointer_ = POINT{x, y};
        pointerKnown_ = true;
        MoveTo(0, 0, 0, 0);
    }
    for (Uint8 button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_RIGHT; ++button) {
        const Uint32 bit = SDL_BUTTON(button);
        if ((sdlButtons_ & ~serverReleased_ & bit) == 0 || (buttons & bit) != 0)
            continue;
        DTrace("button %d up at %d,%d, its release sent elsewhere, read from the server", button, x, y);
        serverReleased_ |= bit;
        Mouse(ButtonFlags(button, false), POINT{}, 0, 0);
    }
}

// The time of the input SDL reports now: the time the user made it, from
// the server's event it comes from (0, dated as it is read, for the
// display's own).
DWORD TSdlInput::InputTime(Uint32 which) const
{
    return which == kQueuedMouse ? 0 : inputTime_;
}

// Mouse input for the window system, made at `time` (0: now).
void TSdlInput::Mouse(DWORD flags, POINT at, DWORD data, DWORD time)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = at.x;
    in.mi.dy = at.y;
    in.mi.mouseData = data;
    in.mi.dwFlags = flags;
    in.mi.time = time;
    SendInput(1, &in, sizeof(INPUT));
}

void TSdlInput::MoveTo(Uint32 windowId, Uint32 which, int x, int y)
{
    int sx = 0;
    int sy = 0;
    if (which != kQueuedMouse && which != SDL_TOUCH_MOUSEID && pointerKnown_) {
        // The event's position is relative to where the window was when
        // the server made it, and the window may have moved since (the
        // move loop moves it on every motion): the screen position the
        // server's event carried is right.
        sx = pointer_.x;
        sy = pointer_.y;
    } else {
        if (SDL_Window* w = SDL_GetWindowFromID(windowId))
            SDL_GetWindowPosition(w, &sx, &sy);
        sx += x;
        sy += y;
    }
    Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, POINT{sx, sy}, 0, InputTime(which));
}

// An Alt let go with another key or a button pressed since its press
// anywhere on the desktop (a window manager's Alt+drag, whose button the
// program never sees) is no Alt alone: the window system is told, in
// its place among the input, that the input went elsewhere. The key-up
// may be SDL's own (the pointer coming back into the window, SDL finds
// the key let go before it reads the release).
void TSdlInput::AltOnDesktop(const SDL_KeyboardEvent& key, bool fromServer)
{
    if (key.keysym.sym != SDLK_LALT && key.keysym.sym != SDLK_RALT)
        return;
    if (key.type == SDL_KEYDOWN) {
        if (fromServer && serverKey_.pressed)
            altPressed_ = serverKey_;
        return;
    }
    const std::optional<sdlx11::TKeyEvent> pressed = std::exchange(altPressed_, std::nullopt);
    if (!pressed || !desktop_.On())
        return;
    desktop_.CatchUp();
    if (desktop_.OtherPressWhileHeld(pressed->keycode, pressed->time)) {
        DTrace("input elsewhere on the desktop while Alt was held");
        DisplayInputTaken();
    }
}

// Whether Num Lock was on as the key was pressed: as the server's event
// of the key (`fromServer`) says, else as SDL has it. SDL's own idea can
// be wrong: a Num Lock turned on before the program started was off to it.
bool TSdlInput::NumLockOf(const SDL_KeyboardEvent& key, bool fromServer) const
{
    return fromServer ? serverKey_.numLock : (key.keysym.mod & KMOD_NUM) != 0;
}

void TSdlInput::Key(const SDL_KeyboardEvent& key, bool numLock)
{
    bool extended = false;
    const BYTE vk = VirtualKey(key.keysym, numLock, extended);
    if (vk == 0)
        return;
    const bool up = key.type == SDL_KEYUP;
    char16_t character = 0;
    std::u16string rest;
    SDL_Event next;
    if (!up && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        const std::u16string text = TypedText(next.text.text);
        if (!text.empty())
            character = text.front();
        if (text.size() > 1)
            rest = text.substr(1);
    }
    win::InjectKey(vk, static_cast<WORD>(MapVirtualKeyA(vk, 0)), up, extended, character, inputTime_);
    Type(rest, inputTime_);
}

// Text an input method or the keyboard committed, as the characters of
// the code page it is typed in. It becomes them whole, before it is
// typed character by character: a letter sent as a base and a combining
// mark is the one letter, not a letter and a '?'.
std::u16string TSdlInput::TypedText(const char* utf8)
{
    return AnsiToWide(Utf8ToAnsi(utf8));
}

void TSdlInput::Type(const std::u16string& text, DWORD time)
{
    for (char16_t c : text) {
        INPUT in[2];
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.time = in[1].ki.time = time;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
    }
}
void TSdlInput::Button(const SDL_MouseButtonEvent& button)
{
    MoveTo(button.windowID, button.which, button.x, button.y);
    const DWORD time = InputTime(button.which);
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    DTrace("button %d down=%d at %d,%d win %u", button.button, down, button.x, button.y, button.windowID);
    if (button.which != kQueuedMouse && button.button < 32) {
        const Uint32 bit = SDL_BUTTON(button.button);
        if (down) {
            sdlButtons_ |= bit;
            serverReleased_ &= ~bit;
        } else {
            sdlButtons_ &= ~bit;
            if ((serverReleased_ & bit) != 0) {
                serverReleased_ &= ~bit;
                return;  // let go already, as the server said (FollowHeldPointer)
            }
        }
    }
    if (const DWORD flags = ButtonFlags(button.button, down); flags != 0)
        Mouse(flags, POINT{}, 0, time);
}

void TSdlInput::Wheel(const SDL_MouseWheelEvent& wheel)
{
    // The wheel goes to the window under the pointer: the
    // pointer is where the server's wheel event says.
    MoveTo(wheel.windowID, wheel.which, wheel.mouseX, wheel.mouseY);
    DTrace("wheel %d at %d,%d win %u", wheel.y, wheel.mouseX, wheel.mouseY, wheel.windowID);
    int delta = wheel.y * WHEEL_DELTA;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        delta = -delta;
    if (delta != 0)
        Mouse(MOUSEEVENTF_WHEEL, POINT{}, static_cast<DWORD>(delta), InputTime(wheel.which));
}

void TSdlInput::Text(const char* utf8)
{
    Type(TypedText(utf8), inputTime_);
}

void TSdlInput::DateFrom(const SDL_SysWMmsg* message)
{
    // The input SDL reports next comes from this event, if any.
    if (const unsigned long made = sdlx11::InputEventTime(message); made != 0)
        inputTime_ = serverTimes_.MessageTimeOf(static_cast<std::uint32_t>(made));
    else
        inputTime_ = 0;
}

bool TSdlInput::FollowPointerEvent(const SDL_SysWMmsg* message)
{
    if (!sdlx11::PointerOfEvent(message, pointer_.x, pointer_.y))
        return false;
    pointerKnown_ = true;
    PressSdlDrops(message);
    return true;
}
