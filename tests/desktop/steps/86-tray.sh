# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The tray icon in a system tray (trayer, started here): the icon docks and
# shows the program's picture; minimising hides the main window in the tray;
# the window is withdrawn (WM_STATE), off any task bar, not iconified;
# a double click on the icon brings it back where it was, and so does the
# icon's menu (right button, "Restore"); the tray going away while the window
# is hidden in it brings the window back. Without a tray (the other steps)
# minimising keeps the window minimised in place (without a window manager,
# shown).
if ! command -v trayer >/dev/null; then
  [ -n "${CI:-}" ] && fail "trayer is missing"
  echo "desktop: 86-tray skipped: no trayer" >&2
  return 0
fi
geometry "$main"
read -r t_id t_x t_y t_w t_h <<<"$g_id $g_x $g_y $g_w $g_h"
start_tray() {
  trayer --edge top --align right --widthtype request --expand true --SetDockType true --transparent false \
    >>"$work/trayer.log" 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
  tray_icon=$(x docked Marrowgate 20) || fail "the tray icon does not dock: $(tail -n 5 "$work/trayer.log")"
  read -r i_id i_x i_y i_w i_h <<<"$tray_icon"
}
stop_tray() {
  kill "$tray_pid"
  wait "$tray_pid" 2>/dev/null || true
}
minimise_to_tray() {
  click_in "$main" -54 18
  x gone "$main" 10 || fail "minimising leaves the main window on the screen with a tray there"
  x wmstate "$t_id" Withdrawn || fail "the window hidden in the tray is not withdrawn"
}
back_in_place() { # picture name, what brought it back
  x until "$main" "$t_x" "$t_y" "$t_w" "$t_h" || fail "$2 does not bring the main window back where it was"
  shot "$1" "$main"
  x unpainted "$main" >/dev/null || fail "the main window is not painted after $2"
  [ "$WM" = none ] || x wmstate "$t_id" Normal || fail "the window is not in the normal state after $2"
}

start_tray
# The program's picture: its dark frame, its blue and its white letter.
shot tray-icon Marrowgate
x shows Marrowgate 1E1E1E 1446A0 FFFFFF || fail "the tray icon does not show the program's picture"

minimise_to_tray
x dblclick $((i_x + i_w / 2)) $((i_y + i_h / 2))
back_in_place from-tray "a double click on the tray icon"

# The icon's menu: its first item restores the window.
minimise_to_tray
x click $((i_x + i_w / 2)) $((i_y + i_h / 2)) 3
menu=$(x popup) || fail "the tray icon's menu does not open"
read -r p_id p_x p_y p_w p_h <<<"$menu"
shot tray-menu
x click $((p_x + 20)) $((p_y + 12))
x nopopup || fail "the tray icon's menu stays open"
back_in_place from-tray-menu "the tray menu's Restore"

# The tray going away with the window in it. The window goes into the tray
# on the program's next turn after the minimise; a menu the icon opens after
# that turn shows it has gone in (a tray gone before then leaves the window
# minimised in place). The menu has the keyboard, though no window of the
# program is shown.
minimise_to_tray
x click $((i_x + i_w / 2)) $((i_y + i_h / 2)) 3
x popup >/dev/null || fail "the tray icon's menu does not open"
x key Escape
x nopopup || fail "Escape does not close the tray icon's menu"
stop_tray
back_in_place tray-gone "the tray going away"
