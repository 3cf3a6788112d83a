// The SDL2 display: each visible top-level window is a borderless SDL window
// showing the window's buffer, so skinned frames draw their own borders;
// SDL's hit-test callback answers from WM_NCHITTEST (drag on the caption,
// size on the edges); window regions shape the windows where SDL can;
// mouse, keyboard, text, focus and clipboard events become input and
// notices. SDL stays inside SdlDisplay.cpp.
#pragma once

#include <memory>
#include <string>

#include "platform/win/Display.h"

// nullptr (with the reason in `error`) when SDL2 cannot open a video display.
[[nodiscard]] std::unique_ptr<TDisplay> CreateSdlDisplay(std::string* error = nullptr);
