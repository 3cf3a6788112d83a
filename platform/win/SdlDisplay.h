// The SDL2 display: each visible top-level window is a borderless SDL window
// showing the window's buffer, so skinned frames draw their own borders
// (the window system's own loops move and size them);
// window regions shape the windows where the server can;
// mouse, keyboard, text, focus and clipboard events become input and
// notices. SDL stays inside the display's files (SdlDisplay.cpp and the
// parts it names at its top).
#pragma once

#include <memory>
#include <string>

#include "platform/win/Display.h"

// nullptr (with the reason in `error`) when SDL2 cannot open a video display.
[[nodiscard]] std::unique_ptr<TDisplay> CreateSdlDisplay(std::string* error = nullptr);

// Input for tests: queues an SDL mouse event on the SDL window of the shown
// top-level `window`, as the pointer would make it, for the next pump: a move
// to (x, y) of the window, a press or release of `value` there (1 left,
// 2 middle, 3 right), or a wheel turn of `value` notches (positive: away
// from the user). False when `display` is not the SDL display or the window
// has no SDL window.
enum class TSdlMouseInput { Move, Down, Up, Wheel };
bool SdlQueueMouse(TDisplay& display, HWND window, TSdlMouseInput kind, int x, int y, int value);
