// The notification area: the icons programs show there, each with its
// window, callback message, tip and picture, and the user's mouse actions on
// them turned into the callback message to the icon's window.
//
// The list is in-process. The display is told of every icon shown, changed
// or removed (TDisplay::ShowTrayIcon, RemoveTrayIcon) and shows them in the
// desktop's own area where it has one (the SDL display docks them in an X11
// system tray); it reports the user's clicks on them (DisplayTrayMouse) and
// an area appearing or going away (DisplayTrayAreaChanged), after which each
// icon's window gets TrayAreaChangedMessage() and can ask
// TDisplay::HasNotificationArea.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/UserTypes.h"

struct TTrayAreaIcon {
    HWND Window = nullptr;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    AnsiString Tip;
    int Width = 0;
    int Height = 0;
    // 0xAARRGGBB, top row first.
    std::vector<std::uint32_t> Pixels;
};

// The icons shown now, in the order they were added.
[[nodiscard]] const std::vector<TTrayAreaIcon>& TrayAreaIcons();
// Adds or replaces (by window and id) / removes an icon.
void TrayAreaShow(const TTrayAreaIcon& icon);
void TrayAreaRemove(HWND window, UINT id);
// A user's mouse action on an icon: the callback message (wParam the id,
// lParam the mouse message) sent to its window. False when no such icon.
bool TrayAreaMouse(HWND window, UINT id, UINT mouseMessage);

// Sent (posted) to the window of every icon when the desktop's notification
// area appeared or went away: wParam 1 when one is there now, else 0.
[[nodiscard]] UINT TrayAreaChangedMessage();

// Sent to a shown top-level window the program minimises (its button,
// SC_MINIMIZE, SW_MINIMIZE): nonzero from one that then hides in the area
// (a program's main window with its icon there). While the area is within
// the user's reach (TDisplay::HasNotificationArea) such a window is
// minimised by the window system at once, on its way into the area; any
// other window's minimise, and this one's without the area, is the
// desktop's to carry out (TDisplay::AskMinimized).
[[nodiscard]] UINT TrayAreaHidesMinimizedMessage();

// The icon's picture as an area `width` x `height` shows it (0xAARRGGBB, top
// row first, alpha 0 where the area's own background shows): centred, at the
// largest whole multiple of its size that fits, or shrunk to fit an area
// smaller than the icon; nearest pixels, so the pixel art stays sharp.
[[nodiscard]] std::vector<std::uint32_t> TrayIconPicture(const TTrayAreaIcon& icon, int width, int height);
