// The SDL display's windows and their lookups (see SdlWindows.h).
#include "platform/win/SdlWindows.h"

#include <SDL.h>

#include "platform/win/WinInternal.h"

// A menu or a drop-down list: a caption-less tool window of its own.
bool TSdlWindows::IsPopup(HWND hwnd)
{
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    return (style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION && (exStyle & WS_EX_TOOLWINDOW) != 0;
}

bool TSdlWindows::TakesActivation(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) == 0;
}

SDL_Window* TSdlWindows::SdlWindowOf(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.window;
}

// The program's shown windows that a window manager stacks (the
// pop-ups left out).
std::vector<SDL_Window*> TSdlWindows::ShownWindows()
{
    std::vector<SDL_Window*> shown;
    for (auto& [h, w] : windows_)
        if (w.window != nullptr && w.visible && !w.popup && !w.minimized)
            shown.push_back(w.window);
    return shown;
}

// The window a modal one belongs to: the topmost other visible window
// that is disabled while this one is enabled.
SDL_Window* TSdlWindows::ModalOwnerOf(HWND hwnd)
{
    if (!IsWindowEnabled(hwnd))
        return nullptr;
    for (HWND h : win::VisibleTopLevels()) {
        if (h == hwnd || IsWindowEnabled(h))
            continue;
        auto it = windows_.find(h);
        if (it != windows_.end() && !it->second.popup && it->second.window != nullptr && it->second.visible)
            return it->second.window;
    }
    return nullptr;
}

SDL_Window* TSdlWindows::AnyWindow() const
{
    for (const auto& [h, w] : windows_)
        if (w.window != nullptr)
            return w.window;
    return nullptr;
}

HWND TSdlWindows::WindowOf(Uint32 id) const
{
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}
