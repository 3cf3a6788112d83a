# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The window's own maximise and restore after the desktop moved it: moved
# (to 246,119, 130,70 and 300,150) as a tool asks the window manager
# (wmctrl -e; the server itself without one), maximised by its maximise
# button and restored by its restore button, the main window is back at that
# place in the size it had, and stays there once the program is idle. With
# a window manager the same after an Alt+drag of the window by the window
# manager, whose button the program never sees. Also under fluxbox
# (`desktop.fluxbox`), which maximises a window in two moves, its height
# first. The window goes back where it was.
geometry "$main"
read -r r_x r_y r_w r_h <<<"$g_x $g_y $g_w $g_h"

# Maximised by the window's own button and restored by its own button: back
# at X,Y in the size it had (`how` the window got there).
own_restore() { # x y how
  click_in "$main" -35 18
  x covers "$main" || fail "the main window moved $3 and maximised by its button does not cover the screen ($(x find "$main"))"
  x maximized "$main" yes || fail "the main window moved $3 and maximised by its button is not maximised for the window manager"
  x unpainted "$main" 8 >/dev/null || fail "parts of the main window moved $3 and maximised are left black"
  geometry "$main"
  x click $((g_x + g_w - 35)) $((g_y + 18 + 2))
  x until "$main" "$1" "$2" "$r_w" "$r_h" ||
    fail "the main window moved $3 to $1,$2 comes back from its own maximise at $(x find "$main" | cut -d' ' -f2-)"
  x maximized "$main" no || fail "the main window moved $3 and restored by its button stays maximised for the window manager"
  x until "$main" "$1" "$2" "$r_w" "$r_h" 0 ||
    fail "the main window moved $3 and restored by its button moves on ($(x find "$main"))"
}

# Three places: whether the program reads fluxbox's maximise half done (the
# height first) depends on when it reads.
for place in "246 119" "130 70" "300 150"; do
  read -r p_x p_y <<<"$place"
  x place "$main" "$p_x" "$p_y" "$r_w" "$r_h"
  x until "$main" "$p_x" "$p_y" "$r_w" "$r_h" ||
    fail "the main window is not moved as wmctrl -e asks ($(x find "$main"))"
  own_restore "$p_x" "$p_y" "as wmctrl -e asks"
done
shot restored-after-move "$main"

if [ "$WM" != none ]; then
  # The window manager's Alt+drag, from a point on the chat view (no
  # control of the program's takes the press: the window manager holds it).
  geometry "$main"
  x press alt
  x drag $((g_x + 300)) $((g_y + 300)) $((g_x + 300 - 150)) $((g_y + 300 + 60))
  x release alt
  x until "$main" $((g_x - 150)) $((g_y + 60)) "$r_w" "$r_h" ||
    fail "the main window is not moved by the window manager's Alt+drag ($(x find "$main"))"
  own_restore $((g_x - 150)) $((g_y + 60)) "by an Alt+drag"
  shot restored-after-alt-drag
fi

x place "$main" "$r_x" "$r_y" "$r_w" "$r_h"
x until "$main" "$r_x" "$r_y" "$r_w" "$r_h" ||
  fail "the main window does not go back to $r_x,$r_y ${r_w}x$r_h ($(x find "$main"))"
