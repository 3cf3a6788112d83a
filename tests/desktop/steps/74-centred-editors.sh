# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The editors their form files centre on the desktop open centred, ten times
# each: the user editor, the currency-pair editor and the ticket editor.
# The first time each is dragged away by its title bar before it closes: it
# opens centred again all the same.
# A click at (dx, dy) of the window; negative values count from its right
# or bottom edge.
click_edge() { # title dx dy
  geometry "$1"
  local at_x=$((g_x + $2)) at_y=$((g_y + $3))
  [ "$2" -lt 0 ] && at_x=$((g_x + g_w + $2))
  [ "$3" -lt 0 ] && at_y=$((g_y + g_h + $3))
  x click "$at_x" "$at_y"
}
centred_ten_times() { # list-window add-x add-dy editor cancel-x cancel-dy
  local round
  for round in 1 2 3 4 5 6 7 8 9 10; do
    click_edge "$1" "$2" "$3"
    geometry "$4"
    [ "$g_x" = $(((1600 - g_w) / 2)) ] && [ "$g_y" = $(((1000 - g_h) / 2)) ] ||
      fail "\"$4\" opens at $g_x $g_y ($g_w x $g_h), not centred (opening $round)"
    if [ "$round" = 1 ]; then
      # Moved away by the whole drag, and still there (the move ends where
      # the button came up, whatever message the program was busy with).
      x drag $((g_x + g_w / 2)) $((g_y + 10)) $((g_x + g_w / 2 - 150)) $((g_y + 10 - 80))
      x until "$4" $((g_x - 150)) $((g_y - 80)) "$g_w" "$g_h" || fail "a drag of its title bar does not move \"$4\" with it"
      x until "$4" $((g_x - 150)) $((g_y - 80)) "$g_w" "$g_h" 1 || fail "\"$4\" moves on after the drag"
    fi
    click_edge "$4" "$5" "$6"
    x gone "$4" || fail "Cancel does not close \"$4\" (opening $round)"
  done
}

tools_item 119 "User Administration"
centred_ten_times "User Administration" 65 -25 "Add User Form" 362 -29
click_edge "User Administration" 614 -25 # Close
x gone "User Administration" || fail "Close does not close the user administration"

tools_item 161 "Currency Administration"
centred_ten_times "Currency Administration" 58 -25 "Add Currency Pair" 207 -27
click_edge "Currency Administration" 538 -25 # Close
x gone "Currency Administration" || fail "Close does not close the currency administration"

tools_item 140 "Signal Administrator"
centred_ten_times "Signal Administrator" 215 -60 "Add Ticket" 355 512
click_edge "Signal Administrator" 575 -60 # Close
x gone "Signal Administrator" || fail "Close does not close the signal administrator"
