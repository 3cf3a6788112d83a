# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Maximise and restore on every main tab and every page of the Performance
# tab: the maximised window covers the screen, every part of it painted (no
# black square of 8 x 8), the performance chart spans its page; restore puts
# the window back showing what it showed before. On the first tab the screen's
# last row is the maximised window's (not left black) and its status bar shows
# no size grip, and restored the grip again; the window manager learns each
# state (_NET_WM_STATE). Then the size grip grows the window and takes it
# back, the frame painted whole each time. The window manager (or the
# server, without one) is given the window's least size and no largest: a
# resize it is asked for is taken, one below the least size stops there
# under a window manager; without one the server carries it out and the
# program keeps the size it was given (its content scrolls: step 93).
# Maximised through _NET_WM_STATE, as the desktop's own maximise asks, the
# window covers the screen and its own restore button brings it back.
# Maximised by its own button and minimised by its own button, the window
# comes back maximised (from the window manager's task list, or at once
# without one), for the program and the window manager alike.
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
# What is compared before and after: below the title bar (its buttons light
# under the pointer), above the status bar (its clock ticks).
page=(0 32 0 -24)
# The Log tab's grid may gain a line meanwhile: only its filters compare.
log_page=(0 32 0 100)

# How many of 8 points of the status bar's size grip show, the window's
# geometry in g_*. The bar's bottom-right corner is 5 pixels in from the
# window's right edge and 4 up from its bottom. The skinned grip's four lines
# cross the diagonal from the corner at one, three, five and seven points in
# (two in is the bar's own colour); the standard grip below it leaves points
# in the bar's last column and row, 3 and 4 from the corner (12 from it is
# the panel's edge there).
grip_points() {
  local cx=$((g_x + g_w - 5)) cy=$((g_y + g_h - 4)) plain column row k n=0
  plain=$(x pixel $((cx - 2)) $((cy - 2)))
  for k in 1 3 5 7; do
    [ "$(x pixel $((cx - k)) $((cy - k)))" = "$plain" ] || n=$((n + 1))
  done
  column=$(x pixel "$cx" $((cy - 12)))
  row=$(x pixel $((cx - 12)) "$cy")
  for k in 3 4; do
    [ "$(x pixel "$cx" $((cy - k)))" = "$column" ] || n=$((n + 1))
    [ "$(x pixel $((cx - k)) "$cy")" = "$row" ] || n=$((n + 1))
  done
  echo "$n"
}
geometry "$main"
[ "$(grip_points)" = 8 ] || fail "the status bar shows no size grip ($(grip_points) of 8 points)"

# The main tabs (their centres on the strip) and the Performance tab's pages.
tabs=("134:pending-orders" "220:live-orders" "312:completed-orders" "418:cancelled-orders"
  "602:real-time-charts" "672:log" "510:performance" "50:discussion")
chart_pages=("45:results" "110:drawdown" "188:equity-curve")

# A click on a tab at (dx, dy) of the window: the window shows another
# picture and holds still; its checksum is left in `shown`.
# `first`: the tab may be the one showing already.
show_tab() { # dx dy name [first]
  local part=("${page[@]}") old
  [ "$3" = log ] && part=("${log_page[@]}")
  geometry "$main"
  # The tab strip and the top of the page, which every tab changes.
  old=$(x digest "$g_x" $((g_y + 32)) "$g_w" 100) || fail "$3: no picture of the window"
  click_in "$main" "$1" "$2"
  if [ -z "${4:-}" ]; then
    x differs "$g_x" $((g_y + 32)) "$g_w" 100 "$old" >/dev/null || fail "$3: the tab does not show"
  fi
  shown=$(x steady "$main" "${part[@]}") || fail "$3: the page does not settle"
}

maximise_and_restore() { # name chart|-
  local part=("${page[@]}") back
  [ "$1" = log ] && part=("${log_page[@]}")
  click_in "$main" -35 18
  x covers "$main" || fail "$1: maximise does not cover the screen ($(x find "$main"))"
  x unpainted "$main" 8 >/dev/null || fail "$1: parts of the maximised window are left black"
  if [ -n "$first" ]; then
    # The screen's last row (1600 x 1000) shows the window's bottom border.
    for at_x in 0 400 800 1200 1599; do
      [ "$(x pixel "$at_x" 999)" != 000000 ] || fail "$1: the screen's last row is left black at x $at_x"
    done
    geometry "$main"
    [ "$(grip_points)" = 0 ] || fail "$1: the maximised window's status bar shows a size grip"
  fi
  if [ "$2" = chart ]; then
    shot "maximised-$1" "$main"
    geometry "$main"
    # The chart's back at its left, beside the page's right edge and just
    # above its bottom edge: the chart spans the page.
    back=$(x pixel $((g_x + 30)) $((g_y + g_h / 2)))
    [ "$(x pixel $((g_x + g_w - 20)) $((g_y + g_h / 2)))" = "$back" ] ||
      fail "$1: the chart does not reach the right of the maximised page"
    [ "$(x pixel $((g_x + 30)) $((g_y + g_h - 40)))" = "$back" ] ||
      fail "$1: the chart does not reach the bottom of the maximised page"
  fi
  geometry "$main"
  [ -z "$first" ] || x maximized "$main" yes || fail "$1: the window manager is not told the window is maximised"
  x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # the restore button, where the maximise button was
  x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "$1: restore does not bring the window back"
  [ -z "$first" ] || x maximized "$main" no || fail "$1: the window manager is not told the window is restored"
  x same "$main" "$shown" "${part[@]}" || {
    shot "restored-$1" "$main"
    fail "$1: the restored window does not show what it showed before"
  }
  if [ -n "$first" ]; then
    geometry "$main"
    [ "$(grip_points)" = 8 ] ||
      fail "$1: the restored window's status bar shows no size grip"
  fi
}

# `first`: the first tab, which also checks the screen's last row and the
# grip (the same window on every tab).
first=1
for entry in "${tabs[@]}"; do
  show_tab "${entry%%:*}" 63 "${entry#*:}" ${first:+first}
  if [ "${entry#*:}" != performance ]; then
    maximise_and_restore "${entry#*:}" -
  else
    for sub in "${chart_pages[@]}"; do # the Equity Curve page shows first
      show_tab "${sub%%:*}" 88 "performance-${sub#*:}"
      maximise_and_restore "performance-${sub#*:}" chart
    done
  fi
  first=
done

# The size grip (the window's bottom-right corner) grows the window and
# takes it back; the title bar's left part and the left border show what
# they showed (no pixels of the sizes on the way).
title_left=$(x checksum "$main" 0 0 300 30)
left_border=$(x checksum "$main" 0 32 4 600)
geometry "$main"
x drag $((g_x + g_w - 4)) $((g_y + g_h - 4)) $((g_x + g_w + 96)) $((g_y + g_h + 56))
x until "$main" "$n_x" "$n_y" $((n_w + 100)) $((n_h + 60)) || fail "the size grip does not grow the window"
x unpainted "$main" 8 >/dev/null || fail "parts of the grown window are left black"
shot grown "$main"
x same "$main" "$title_left" 0 0 300 30 || fail "the grown window's title bar is not painted whole"
x same "$main" "$left_border" 0 32 4 600 || fail "the grown window's left border is not painted whole"
geometry "$main"
x drag $((g_x + g_w - 4)) $((g_y + g_h - 4)) $((g_x + g_w - 104)) $((g_y + g_h - 64))
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "the size grip does not take the window back"
x unpainted "$main" 8 >/dev/null || fail "parts of the window taken back are left black"
x same "$main" "$title_left" 0 0 300 30 || fail "the title bar is not painted whole after the size grip"
x same "$main" "$left_border" 0 32 4 600 || fail "the left border is not painted whole after the size grip"

# The size the window manager may give: at least the window's least size
# (its Constraints), no largest. The program takes each size it gives: the
# status bar's size grip shows in the window's bottom-right corner.
grip_in_corner() {
  geometry "$main"
  [ "$(grip_points)" = 8 ]
}
[ "$(x hints "$main")" = "940 560 0 0" ] || fail "the main window's size hints are $(x hints "$main")"
x resize "$main" 1000 700
x until "$main" "$n_x" "$n_y" 1000 700 || fail "a resize through the window manager is refused"
grip_in_corner || fail "the program does not take the size the window manager gave"
x unpainted "$main" 8 >/dev/null || fail "parts of the window resized from outside are left black"
shot resized "$main"
x resize "$main" 800 500
if [ "$WM" != none ]; then
  x until "$main" "$n_x" "$n_y" 940 560 || fail "a resize below the least size does not stop at it"
  grip_in_corner || fail "the program does not take its least size"
else
  x until "$main" "$n_x" "$n_y" 800 500 || fail "the program does not keep a size below its least size the server gave"
  grip_in_corner || fail "the program does not take the size below its least size the server gave"
fi
x resize "$main" "$n_w" "$n_h"
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "a resize back to the window's size is refused"
grip_in_corner || fail "the program does not take its size back"

# Maximised as the desktop asks: the window covers the screen and is
# maximised in the program too (no size grip), and its own restore button
# restores it, for the window manager as well.
x maximize "$main" on
x covers "$main" || fail "a maximise through _NET_WM_STATE does not cover the screen ($(x find "$main"))"
x unpainted "$main" 8 >/dev/null || fail "parts of the window maximised from outside are left black"
geometry "$main"
[ "$(grip_points)" = 0 ] || fail "maximised from outside, the status bar still shows a size grip"
shot maximised-from-outside "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2))
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "the restore button does not restore a window maximised from outside"
x maximized "$main" no || fail "restored by its button, the window stays maximised for the window manager"

# Maximised, minimised and brought back: maximised still, and its own
# restore button restores it.
click_in "$main" -35 18
x covers "$main" || fail "maximise before a minimise does not cover the screen ($(x find "$main"))"
x unpainted "$main" 8 >/dev/null || fail "parts of the window maximised before a minimise are left black"
geometry "$main"
maximised_at="$g_x $g_y $g_w $g_h"
shot maximised-before-minimise "$main"
click_in "$main" -54 20
if [ "$WM" != none ]; then
  x gone "$main" || fail "minimise leaves the maximised window on the screen"
  x wmstate "$n_id" Iconic || fail "the minimised maximised window is not iconic"
  x activate "$n_id"
fi
x covers "$main" || fail "minimised when maximised, the window comes back not maximised ($(x find "$main"))"
# Once the program is idle, a restore on its way would have undone it.
x covers "$main" 0 || fail "minimised when maximised, the window comes back and then is restored ($(x find "$main"))"
x maximized "$main" yes || fail "back from a minimise, the maximised window is not maximised for the window manager"
x unpainted "$main" 8 >/dev/null || fail "parts of the window back from a minimise are left black"
# Where it was maximised, with no grip.
geometry "$main"
[ "$g_x $g_y $g_w $g_h" = "$maximised_at" ] && [ "$(grip_points)" = 0 ] || fail "back from a minimise maximised, the window is not where it was maximised ($g_x $g_y $g_w $g_h, not $maximised_at) or its status bar shows a size grip ($(grip_points) of 8 points)"
shot maximised-after-minimise "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2))
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "the restore button does not restore the window back from a minimise"
x maximized "$main" no || fail "restored after a minimise, the window stays maximised for the window manager"
