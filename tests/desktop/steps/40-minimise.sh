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
  # The window comes back at once; the menu is clicked once it is back and
  # its title and menu bars hold still for a second (the window never moves
  # on the screen, so only time tells that the program is done with it).
  x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "without a window manager, the minimised window is not back"
  x still "$n_x" "$n_y" "$n_w" 60 10 1000 >/dev/null
  # On two loaded cores the program may take the minimise up only after
  # that second: the window's focus, given back with the restore, then
  # reaches it after the click and closes the menu that click opened. A
  # user clicks again; a window gone answers none of three clicks.
  opened=no
  for _ in 1 2 3; do
    click_in "$main" 53 43
    if x popup 10 >/dev/null; then
      opened=yes
      break
    fi
  done
  [ "$opened" = yes ] || fail "without a window manager, the minimised window is gone (the Tools menu does not open)"
  click_in "$main" 53 43
  x nopopup || fail "the Tools menu stays open after a second click on it"
else
  x gone "$main" 10 || fail "minimise leaves the main window on the screen"
  x wmstate "$n_id" Iconic || fail "the minimised window is not iconic"
  x activate "$n_id"
fi
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "the restored window is not where it was"
# Mapped again before the program has painted it (late on a busy machine): waited for,
# and its picture taken once it is.
x unpainted "$main" 16 20 >/dev/null || fail "the restored window is not painted"
shot restored "$main"
