# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The desktop's maximise and restore bring a window back to where it was,
# as they do for every other window: placed by the desktop (as a tool asks
# the window manager, or the server without one) at 100,100 in 1100 x 800,
# maximised through _NET_WM_STATE and restored the same way, the main window
# is back at that place and size and maximised neither for the program nor
# for the window manager; its own maximise button and restore button then
# keep that place too. User Administration, a window the user may size,
# does the same. The main window goes back where it was.
geometry "$main"
read -r r_x r_y r_w r_h <<<"$g_x $g_y $g_w $g_h"

# The window placed at 100,100 in 1100 x 800, maximised and restored by the
# desktop, then by its own buttons (the maximise button `button` pixels in
# from its right edge, the restore button where it was).
desktop_restore() { # title button
  x place "$1" 100 100 1100 800
  x until "$1" 100 100 1100 800 || fail "\"$1\" is not placed as the desktop asks ($(x find "$1"))"
  x maximize "$1" on
  x covers "$1" || fail "\"$1\" maximised through _NET_WM_STATE does not cover the screen ($(x find "$1"))"
  x maximized "$1" yes || fail "\"$1\" maximised through _NET_WM_STATE is not maximised for the window manager"
  x unpainted "$1" 8 >/dev/null || fail "parts of \"$1\" maximised from outside are left black"
  x maximize "$1" off
  x until "$1" 100 100 1100 800 ||
    fail "\"$1\" restored through _NET_WM_STATE is not back where it was ($(x find "$1"))"
  x maximized "$1" no || fail "\"$1\" restored through _NET_WM_STATE stays maximised for the window manager"
  # A restore of the program's own on its way would have moved it by the
  # time the program is idle.
  x until "$1" 100 100 1100 800 0 || fail "\"$1\" restored through _NET_WM_STATE moves on ($(x find "$1"))"
  x unpainted "$1" 8 >/dev/null || fail "parts of \"$1\" restored from outside are left black"
  shot "$(echo "$1" | tr -d '*' | tr ' A-Z' '-a-z')restored-from-outside" "$1"
  # Its own buttons: maximised and back to the same place.
  click_in "$1" "-$2" 18
  x covers "$1" || fail "\"$1\": its maximise button after a restore from outside does not cover the screen"
  x unpainted "$1" 8 >/dev/null || fail "parts of \"$1\" maximised by its button are left black"
  x maximized "$1" yes || fail "\"$1\" maximised by its button is not maximised for the window manager"
  geometry "$1"
  x click $((g_x + g_w - $2)) $((g_y + 18 + 2))
  x until "$1" 100 100 1100 800 ||
    fail "\"$1\": its restore button after a restore from outside does not bring it back ($(x find "$1"))"
  x maximized "$1" no || fail "\"$1\" restored by its button stays maximised for the window manager"
  # The window manager's restore and the program's own agree: once the
  # program is idle, it is still there.
  x until "$1" 100 100 1100 800 0 || fail "\"$1\" restored by its button moves on ($(x find "$1"))"
}

desktop_restore "$main" 35
x place "$main" "$r_x" "$r_y" "$r_w" "$r_h"
x until "$main" "$r_x" "$r_y" "$r_w" "$r_h" ||
  fail "the main window does not go back to $r_x,$r_y ${r_w}x$r_h ($(x find "$main"))"

tools_item 119 "User Administration"
desktop_restore "User Administration" 35
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
