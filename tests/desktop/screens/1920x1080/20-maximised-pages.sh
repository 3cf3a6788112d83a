# shellcheck shell=bash
# A step of the desktop suite on a 1920x1080 screen, sourced by
# tests/desktop/desktop.
# Maximised over a screen larger than its design size, the main window's
# content follows it: the chat view and an order page fill the window, no
# band of the page's background wider than a margin beside or below them.
# Restore brings the window back.
geometry "$main"
read -r n_x n_y n_w n_h <<<"$g_x $g_y $g_w $g_h"
click_in "$main" -35 18
x covers "$main" || fail "maximise does not cover the screen ($(x find "$main"))"
x unpainted "$main" 8 >/dev/null || fail "parts of the maximised window are left black"

# How many pixels of the page's background colour a row and a column through
# the middle of the page show: beside a page that follows the window only
# the margins between its controls. The row stops short of Members Online
# at the right (its grid's empty part has the page's colour), the column
# above the status bar.
margin=60
background_bands() { # name
  local colour rows columns
  geometry "$main"
  # The page's own background: the sheet's margin left of the view, just
  # below the tab strip.
  colour=$(x pixel $((g_x + 6)) $((g_y + 90)))
  rows=$(x count "$g_x" $((g_y + g_h / 2)) $((g_w - 240)) 1 "$colour")
  columns=$(x count $((g_x + g_w / 3)) $((g_y + 90)) 1 $((g_h - 150)) "$colour")
  echo "desktop: $1: background $colour: $rows pixels across, $columns down"
  [ "$rows" -le "$margin" ] || fail "$1: a band of background $rows pixels wide beside the page's content"
  [ "$columns" -le "$margin" ] || fail "$1: a band of background $columns pixels high below the page's content"
}
x steady "$main" 0 32 0 -24 >/dev/null || fail "the maximised chat page does not settle"
shot maximised-discussion "$main"
background_bands discussion

# An order page: Pending Orders.
click_in "$main" 134 63
x steady "$main" 0 32 0 -24 >/dev/null || fail "the maximised order page does not settle"
shot maximised-pending-orders "$main"
background_bands pending-orders
click_in "$main" 50 63 # back to the Discussion tab

geometry "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # the restore button, where the maximise button was
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "restore does not bring the window back"
