# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Minimise and restore: the same place and size as before. With a window
# manager the window is iconified; without one (and without a tray) there is
# nothing to minimise into, and the window stays reachable: it answers a
# click at once (the Tools menu opens and closes).
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
click_in "$main" -54 18
if [ "$WM" = none ]; then
  # The window comes back at once (the window never moves on the screen:
  # the program is done with it once it is idle), and answers a click: the
  # Tools menu opens, and closes at a second click.
  x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "without a window manager, the minimised window is not back"
  click_in "$main" 53 43
  x popup >/dev/null || fail "without a window manager, the minimised window is gone (the Tools menu does not open)"
  click_in "$main" 53 43
  x nopopup || fail "the Tools menu stays open after a second click on it"
else
  x gone "$main" || fail "minimise leaves the main window on the screen"
  x wmstate "$n_id" Iconic || fail "the minimised window is not iconic"
  x activate "$n_id"
fi
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "the restored window is not where it was"
x unpainted "$main" 16 >/dev/null || fail "the restored window is not painted"
shot restored "$main"
