// The SDL display's notification-area icons docked in an X11 system tray:
// the freedesktop system-tray protocol over XEmbed, on SDL's own connection
// to the server (whose events SDL passes on as window-system events).
//
// - The tray is the owner of the screen's selection _NET_SYSTEM_TRAY_S<n>;
//   one that starts later announces itself with a MANAGER message to the
//   root window. While there is one, each icon is a small window of ours
//   (with _XEMBED_INFO asking to be mapped) docked by a
//   SYSTEM_TRAY_REQUEST_DOCK message to the tray, which reparents it into
//   its area and gives it its size. The icon draws its picture centred on the
//   tray's own background (TrayIconPicture), names itself after the icon's
//   tip and reports its clicks (DisplayTrayMouse).
// - The tray may go away at any moment. Requests to the tray's window are
//   made with the server grabbed and the tray's ownership checked first, and
//   its destruction is watched (StructureNotify), so no request ever names a
//   window that is gone; an icon the dying tray hands back to the root
//   window is destroyed at once.
// - The area is within the user's reach only while a tray is there and has
//   taken every icon into its area (the icon reparented into it), where the
//   user can see it (the icon mapped, and every window it is inside: a tray
//   hidden with its panel keeps the icons out of sight; those windows are
//   watched for their maps and unmaps): not while a dock request waits for
//   its answer, nor once the icon is handed back, hidden, or the tray is
//   gone. Every change of that is reported
//   (DisplayTrayAreaChanged), so a window hidden in the tray comes back
//   whenever its icon stops being there. A tray that announces itself
//   (even one run again in its process, whose window has the old one's id)
//   is asked to take the icons it does not hold; a tray that ignores the
//   request leaves the area out of reach.
//
// Every call does nothing where the display is not X11. The X headers stay
// inside SdlSystemTray.cpp.
#pragma once

#include <memory>

#include "platform/win/TrayArea.h"

struct SDL_Window;
struct SDL_SysWMmsg;

class TSdlSystemTray {
public:
    TSdlSystemTray();
    ~TSdlSystemTray();
    TSdlSystemTray(const TSdlSystemTray&) = delete;
    TSdlSystemTray& operator=(const TSdlSystemTray&) = delete;

    // Takes the connection of the server `any` is on, once: looks for a tray
    // and docks the icons shown so far. Does nothing when attached already
    // or `any` is not an X11 window.
    void Attach(SDL_Window* any);
    [[nodiscard]] bool Attached() const;
    // Watches the root window again where its events were dropped (SDL
    // selects them anew for every window it makes) and looks for a tray
    // where none is known (one may have announced itself meanwhile): after
    // SDL made windows, and once in a while without a tray.
    void Recheck();
    // Whether a tray is there now.
    [[nodiscard]] bool Present() const;
    // Whether the user can reach the icons: a tray is there and holds every
    // one of them where they can be seen (with no icons, whether a tray is
    // there).
    [[nodiscard]] bool Reachable() const;

    // An icon was added or changed / removed.
    void Show(const TTrayAreaIcon& icon);
    void Remove(HWND window, UINT id);

    // A server event SDL passed on: true when it was the tray's or an
    // icon's.
    bool Handle(const SDL_SysWMmsg* message);

    // Destroys the icons' windows and lets go of the connection (before it
    // closes).
    void Detach();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
