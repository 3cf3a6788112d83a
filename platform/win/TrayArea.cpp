// The notification area and the display's notices about it.
#include "platform/win/TrayArea.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/WinInternal.h"

namespace {

std::vector<TTrayAreaIcon>& Area()
{
    static std::vector<TTrayAreaIcon> icons;
    return icons;
}

const TTrayAreaIcon* FindIcon(HWND window, UINT id)
{
    for (const TTrayAreaIcon& icon : Area())
        if (icon.Window == window && icon.Id == id)
            return &icon;
    return nullptr;
}

// The last press on an icon, which a second one turns into a double click.
struct TLastPress {
    HWND window = nullptr;
    UINT id = 0;
    int button = 0;
    DWORD time = 0;
    POINT at{};
    bool valid = false;
};

TLastPress& LastPress()
{
    static TLastPress press;
    return press;
}

}  // namespace

const std::vector<TTrayAreaIcon>& TrayAreaIcons()
{
    return Area();
}

void TrayAreaShow(const TTrayAreaIcon& icon)
{
    auto& area = Area();
    const auto it = std::find_if(area.begin(), area.end(),
                                 [&](const TTrayAreaIcon& i) { return i.Window == icon.Window && i.Id == icon.Id; });
    if (it != area.end())
        *it = icon;
    else
        area.push_back(icon);
    if (win::Started())
        CurrentDisplay().ShowTrayIcon(icon);
}

void TrayAreaRemove(HWND window, UINT id)
{
    if (std::erase_if(Area(), [&](const TTrayAreaIcon& i) { return i.Window == window && i.Id == id; }) == 0)
        return;
    if (LastPress().window == window && LastPress().id == id)
        LastPress().valid = false;
    if (win::Started())
        CurrentDisplay().RemoveTrayIcon(window, id);
}

bool TrayAreaMouse(HWND window, UINT id, UINT mouseMessage)
{
    const TTrayAreaIcon* icon = FindIcon(window, id);
    if (icon == nullptr)
        return false;
    SendMessageA(window, icon->CallbackMessage, id, static_cast<LPARAM>(mouseMessage));
    return true;
}

UINT TrayAreaChangedMessage()
{
    return RegisterWindowMessageA("TrayAreaChanged");
}

UINT TrayAreaHidesMinimizedMessage()
{
    return RegisterWindowMessageA("TrayAreaHidesMinimized");
}

std::vector<std::uint32_t> TrayIconPicture(const TTrayAreaIcon& icon, int width, int height)
{
    std::vector<std::uint32_t> out(
        static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height)), 0u);
    const int iw = icon.Width;
    const int ih = icon.Height;
    if (out.empty() || iw <= 0 || ih <= 0 || icon.Pixels.size() < static_cast<std::size_t>(iw) * ih)
        return out;
    // The drawn size: a whole multiple when the icon fits, else the icon
    // shrunk to the area, its proportions kept.
    int dw = iw;
    int dh = ih;
    if (iw <= width && ih <= height) {
        const int scale = std::min(width / iw, height / ih);
        dw = iw * scale;
        dh = ih * scale;
    } else if (static_cast<long>(width) * ih <= static_cast<long>(height) * iw) {
        dw = width;
        dh = std::max(1, ih * width / iw);
    } else {
        dh = height;
        dw = std::max(1, iw * height / ih);
    }
    const int left = (width - dw) / 2;
    const int top = (height - dh) / 2;
    for (int y = 0; y < dh; ++y) {
        const std::uint32_t* source = icon.Pixels.data() + static_cast<std::size_t>(y * ih / dh) * iw;
        std::uint32_t* row = out.data() + static_cast<std::size_t>(top + y) * width + left;
        for (int x = 0; x < dw; ++x)
            row[x] = source[x * iw / dw];
    }
    return out;
}

// ===== Notices from displays ================================================

void DisplayTrayMouse(HWND window, UINT id, int button, bool down, POINT screen, DWORD time)
{
    const TTrayAreaIcon* icon = FindIcon(window, id);
    if (icon == nullptr)
        return;
    static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    if (button < 1 || button > 3)
        return;
    UINT message = down ? kDown[button - 1] : kUp[button - 1];
    if (down) {
        // A second press of the same button on the same icon, soon enough
        // and near enough, is a double click, as in a window.
        TLastPress& last = LastPress();
        if (last.valid && last.window == window && last.id == id && last.button == button &&
            time - last.time <= GetDoubleClickTime() &&
            std::abs(screen.x - last.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(screen.y - last.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
            last.valid = false;
            message += 2;  // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
        } else {
            last = TLastPress{window, id, button, time, screen, true};
        }
    }
    // The icon's owner reads the pointer (its menu opens there).
    SetCursorPos(screen.x, screen.y);
    // Posted, not sent: the owner may run a loop of its own (a pop-up
    // menu), which must not run inside the display's pump.
    PostMessageA(window, icon->CallbackMessage, id, static_cast<LPARAM>(message));
}

void DisplayTrayAreaChanged()
{
    const WPARAM present = CurrentDisplay().HasNotificationArea() ? 1 : 0;
    for (const TTrayAreaIcon& icon : Area())
        PostMessageA(icon.Window, TrayAreaChangedMessage(), present, 0);
}
