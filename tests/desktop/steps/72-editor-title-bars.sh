# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user editor (User Administration > Add User) and the currency-pair
# editor (Currency Administration > Add) show their title bars: the frame's
# title artwork at the top, as the main window's title bar shows it, and a
# drag of the title bar moves them (and back). They are dialogs: a close
# button where the main window has its own, no maximise button beside it,
# a double click on the caption maximises nothing, and the window manager
# (or anyone, without one) learns the same: a fixed size, moved and closed
# only.
# A click at (dx, dy) of the window; negative values count from its right
# or bottom edge.
click_edge() { # title dx dy
  geometry "$1"
  local at_x=$((g_x + $2)) at_y=$((g_y + $3))
  [ "$2" -lt 0 ] && at_x=$((g_x + g_w + $2))
  [ "$3" -lt 0 ] && at_y=$((g_y + g_h + $3))
  x click "$at_x" "$at_y"
}
geometry "$main"
# A column of the active main window's title bar between its caption and its
# buttons: the top strip and the title artwork's stretched middle (its rows
# may lie a row apart on a window of another height, so each is compared
# with the rows beside it, and near enough counts).
title_rows=(1 4 8 12 16 20 24 27)
title_column=()
for row in "${title_rows[@]}"; do
  title_column+=("$(x pixel $((g_x + g_w - 90)) $((g_y + row)))")
done
# Whether a stretch of a row of the screen is one colour (the title
# artwork's middle is, a caption button is not).
plain() { # x y width
  local colour
  colour=$(x pixel "$1" "$2")
  [ "$(x count "$1" "$2" "$3" 1 "$colour")" = "$3" ]
}
# Whether two colours "RRGGBB" differ by at most 3 in every channel.
near() {
  local a=$((16#$1)) b=$((16#$2)) shift d
  for shift in 0 8 16; do
    d=$((((a >> shift) & 255) - ((b >> shift) & 255)))
    [ "${d#-}" -le 3 ] || return 1
  done
}
# Whether the window's column at its right shows the main window's title
# artwork at its top.
shows_title() { # x y w
  local i colour
  for i in "${!title_rows[@]}"; do
    colour=$(x pixel $(($1 + $3 - 90)) $(($2 + title_rows[i])))
    near "$colour" "${title_column[i]}" || return 1
  done
}

title_bar() { # title
  geometry "$1"
  local e_x=$g_x e_y=$g_y e_w=$g_w e_h=$g_h name
  name=$(echo "$1" | tr ' A-Z' '-a-z')
  shows_title "$e_x" "$e_y" "$e_w" || fail "\"$1\" shows no title bar at its top"
  shot "$name" "$1"
  # The close button's right edge lies 5 pixels in from the window's; left
  # of it, where a maximise button would be, only the title artwork.
  ! plain $((e_x + e_w - 20)) $((e_y + 16)) 12 || fail "\"$1\" shows no close button"
  for row in 10 13 16 19 22; do
    plain $((e_x + e_w - 44)) $((e_y + row)) 18 || fail "the dialog \"$1\" shows a maximise button"
  done
  [ "$(x functions "$1")" = "move close" ] || fail "\"$1\" lets a window manager $(x functions "$1")"
  [ "$(x hints "$1")" = "$e_w $e_h $e_w $e_h" ] || fail "\"$1\" gives the size hints $(x hints "$1")"
  if [ "$WM" != none ]; then
    case " $(x allowed "$1") " in
      *" maximize_"* | *" resize "*) fail "the window manager lets \"$1\" $(x allowed "$1")" ;;
    esac
  fi
  x dclick $((e_x + e_w / 2)) $((e_y + 15))
  x until "$1" "$e_x" "$e_y" "$e_w" "$e_h" 2 || fail "a double click on the caption of \"$1\" changes it"
  x maximized "$1" no 1 || fail "a double click on the caption of \"$1\" maximises it"
  x drag $((e_x + e_w / 2)) $((e_y + 15)) $((e_x + e_w / 2 + 60)) $((e_y + 55))
  x until "$1" $((e_x + 60)) $((e_y + 40)) "$e_w" "$e_h" || fail "a drag of its title bar does not move \"$1\""
  x drag $((e_x + e_w / 2 + 60)) $((e_y + 55)) $((e_x + e_w / 2)) $((e_y + 15))
  x until "$1" "$e_x" "$e_y" "$e_w" "$e_h" || fail "\"$1\" does not go back where it was"
}

tools_item 119 "User Administration"
click_edge "User Administration" 65 -25 # Add User
title_bar "Add User Form"
click_edge "Add User Form" 362 -29 # Cancel
x gone "Add User Form" || fail "Cancel does not close the user editor"
click_edge "User Administration" 614 -25 # Close
x gone "User Administration" || fail "Close does not close the user administration"

tools_item 161 "Currency Administration"
click_edge "Currency Administration" 58 -25 # Add
title_bar "Add Currency Pair"
click_edge "Add Currency Pair" 207 -27 # Cancel
x gone "Add Currency Pair" || fail "Cancel does not close the currency-pair editor"
click_edge "Currency Administration" 538 -25 # Close
x gone "Currency Administration" || fail "Close does not close the currency administration"
