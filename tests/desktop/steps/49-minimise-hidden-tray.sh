# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Only under fluxbox, whose toolbar the harness hides with the system tray
# in it (the tray still running, the program's icon docked there, out of
# sight): the main window's own minimise does not go into that tray, where
# nothing would bring it back, but is fluxbox's iconify: the window is
# iconic, not withdrawn, and in the window manager's list of windows
# (_NET_CLIENT_LIST, as wmctrl -l reads it), whence a task bar's restore
# brings it back where it was.
[ "$WM" = fluxbox ] || return 0
geometry "$main"
read -r h_id h_x h_y h_w h_h <<<"$g_id $g_x $g_y $g_w $g_h"
click_in "$main" -54 18 # its own minimise
x gone "$main" || fail "the own minimise leaves the main window on the screen"
x wmstate "$h_id" Iconic || fail "the main window is not iconic after its own minimise (in the hidden tray?)"
listed=""
for id in $(wmctrl -l | awk '{print $1}'); do
  [ $((id)) -eq $((h_id)) ] && listed=yes
done
[ -n "$listed" ] || fail "the main window is not in the window manager's list after its own minimise: $(wmctrl -l)"
shot minimised-beside-hidden-tray
x activate "$h_id"
x map "$h_id"
x until "$main" "$h_x" "$h_y" "$h_w" "$h_h" || fail "the main window is not back where it was after a restore"
x focused "$main" || fail "the restored main window does not have the keyboard"
x unpainted "$main" 16 >/dev/null || fail "the restored main window is not painted"
