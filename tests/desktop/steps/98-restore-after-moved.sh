# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The main window moved by the window manager (an Alt+drag, which the
# program never sees as input; then as a pager or `wmctrl -e` asks it),
# then maximised and restored by its own title-bar button: the restore
# brings it back where the window manager had put it, not to the screen's
# corner at the screen's height. (fluxbox, desktop.fluxbox; openbox too.)
[ "$WM" = none ] || [ "$WM" = i3 ] && return 0
geometry "$main"
read -r o_x o_y o_w o_h <<<"$g_x $g_y $g_w $g_h"
# From a known place (a step before may have left the window elsewhere),
# with room on the right for the drag.
x place "$main" 146 79 "$o_w" "$o_h"
x until "$main" 146 79 "$o_w" "$o_h" || fail "the window is not placed at 146,79: $(x find "$main")"
maximise_and_restore() { # how the window was moved
  geometry "$main"
  read -r m_x m_y m_w m_h <<<"$g_x $g_y $g_w $g_h"
  x click $((m_x + m_w - 35)) $((m_y + 18))
  x maximized "$main" yes || fail "the maximise button does not maximise the window after $1"
  geometry "$main"
  x click $((g_x + g_w - 35)) $((g_y + 18))
  x maximized "$main" no || fail "the restore button does not restore the window after $1"
  x until "$main" "$m_x" "$m_y" "$m_w" "$m_h" ||
    fail "maximised and restored after $1, the window is not back at $m_x,$m_y ${m_w}x$m_h: $(x find "$main")"
}
# Alt+drag from the window's middle, as a hand moves it.
x press Alt_L
x drag $((146 + o_w / 2)) $((79 + o_h / 2)) $((146 + o_w / 2 + 100)) $((79 + o_h / 2 + 40))
x release Alt_L
geometry "$main"
[ "$g_x" != 146 ] || fail "an Alt+drag does not move the window under $WM"
maximise_and_restore "an Alt+drag"
shot restored-after-alt-drag "$main"
x place "$main" 246 119 "$o_w" "$o_h"
x until "$main" 246 119 "$o_w" "$o_h" || fail "the window is not placed at 246,119: $(x find "$main")"
maximise_and_restore "a move asked as a pager asks it"
x place "$main" "$o_x" "$o_y" "$o_w" "$o_h"
x until "$main" "$o_x" "$o_y" "$o_w" "$o_h" || fail "the window does not go back where it was: $(x find "$main")"
