# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The window's own maximise and restore of a floating window, as a new user
# tries them: under i3, which tiles the main window and has no maximised
# state, the window is floated first (as `i3-msg floating enable` asks) and
# tiled again after. Maximised by its maximise button the window covers the
# screen (the window manager's work area), painted whole; its restore button
# brings it back to the place and size it had, where it stays once the
# program is idle. The window manager that has a maximised state learns it.
if [ "$WM" = i3 ]; then
  geometry "$main"
  main_id=$((g_id))
  # i3 gives a window it floats the size it asked for as it was mapped,
  # centred on the screen; its answer comes once that is done.
  i3-msg "[id=$main_id] floating enable" >/dev/null || fail "i3 does not float the main window"
  geometry "$main"
  [ "$g_w" -lt "$screen_w" ] || fail "the main window floated by i3 still covers the screen ($(x find "$main"))"
fi
geometry "$main"
read -r f_x f_y f_w f_h <<<"$g_x $g_y $g_w $g_h"
shot floating "$main"

click_in "$main" -35 18
x covers "$main" || fail "the floating main window maximised by its button does not cover the screen ($(x find "$main"))"
if [ "$WM" != i3 ]; then
  x maximized "$main" yes || fail "the floating main window maximised by its button is not maximised for the window manager"
fi
x unpainted "$main" 8 >/dev/null || fail "parts of the floating main window maximised by its button are left black"
shot floating-maximised "$main"

geometry "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2))
x until "$main" "$f_x" "$f_y" "$f_w" "$f_h" ||
  fail "the floating main window comes back from its own maximise at $(x find "$main" | cut -d' ' -f2-), not $f_x,$f_y ${f_w}x$f_h"
x maximized "$main" no || fail "the floating main window restored by its button stays maximised for the window manager"
x until "$main" "$f_x" "$f_y" "$f_w" "$f_h" 0 ||
  fail "the floating main window restored by its button moves on ($(x find "$main"))"
shot floating-restored "$main"

if [ "$WM" = i3 ]; then
  i3-msg "[id=$main_id] floating disable" >/dev/null || fail "i3 does not tile the main window again"
  x covers "$main" || fail "the main window tiled again by i3 does not cover the screen ($(x find "$main"))"
fi
