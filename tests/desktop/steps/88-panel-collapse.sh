# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The currency-pair editor's "Statistics" panel collapses to its caption bar
# by the button on the bar: the place it leaves shows the editor's
# background only (no label, line or box left of it), the panel below keeps
# its place. Closed and opened again, the editor shows it collapsed so; the
# button expands it to the picture it had.
tools_item 161 "Currency Administration"
editor="Edit Currency Pair"
open_editor() { # what for
  geometry "Currency Administration"
  x click $((g_x + 152)) $((g_y + g_h - 25)) # Edit, the first pair chosen
  geometry "$editor"
  e_x=$g_x
  e_y=$g_y
}
# The panel in the window: 300 x 150 at (9, 168), its caption bar 20 high,
# its button near the bar's right end; the pointer rests on the bar away
# from the button. The pictures compared leave out the button's end of the
# bar (it may show as under the pointer still).
panel=(9 168 275 150)
left_behind() { # the part below the caption bar, in screen coordinates
  echo $((e_x + 9)) $((e_y + 188)) 300 130
}
rest_pointer() { x move $((e_x + 100)) $((e_y + 177)); }
press_button() {
  x move $((e_x + 298)) $((e_y + 177))
  x click $((e_x + 298)) $((e_y + 177))
}
collapsed() { # what: the part below the bar is the background, wholly
  # The last band the panel leaves, then all of it.
  x pixelis $((e_x + 160)) $((e_y + 317)) "$background" 0 >/dev/null ||
    fail "$1: the panel's bottom edge stays ($(x pixel $((e_x + 160)) $((e_y + 317))))"
  rest_pointer
  # shellcheck disable=SC2046 # a rectangle's four numbers
  left=$(x count $(left_behind) "!$background")
  [ "$left" = 0 ] || fail "$1: $left points of the collapsed panel's place show something else than the background"
  # shellcheck disable=SC2046
  [ "$(x count $((e_x + 9)) $((e_y + 168)) 300 20 "!$background")" -gt 1000 ] || fail "$1: no caption bar"
}

open_editor "the first time"
rest_pointer
# The editor's background between the two panels.
background=$(x pixel $((e_x + 160)) $((e_y + 322)))
before=$(x steady "$editor" "${panel[@]}") || fail "the editor's panel does not hold still"
below=$(x digest $((e_x + 9)) $((e_y + 326)) 300 120)
shot panel-expanded "$editor"
press_button
collapsed "collapsed"
[ "$(x digest $((e_x + 9)) $((e_y + 326)) 300 120)" = "$below" ] ||
  fail "the panel below moved or changed as the first collapsed"
shot panel-collapsed "$editor"

# Cancel; opened again, still collapsed, and painted so.
geometry "$editor"
x click $((g_x + 205)) $((g_y + g_h - 26))
x gone "$editor" || fail "Cancel does not close \"$editor\""
open_editor "again"
rest_pointer
collapsed "opened again"
shot panel-collapsed-again "$editor"

# Expanded: the picture it had.
press_button
x steady "$editor" "${panel[@]}" >/dev/null || fail "the panel does not hold still as it expands"
rest_pointer
x same "$editor" "$before" "${panel[@]}" >/dev/null ||
  fail "expanded again, the panel does not show as it did before it collapsed"
shot panel-expanded-again "$editor"
x key Escape
x gone "$editor" || fail "Escape does not close \"$editor\""
x key Escape
x gone "Currency Administration" || fail "Escape does not close the currency administration"
