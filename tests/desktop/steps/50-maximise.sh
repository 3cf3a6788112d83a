# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Maximise and restore on every main tab and every page of the Performance
# tab: the maximised window covers the screen, every part of it painted (no
# black square of 8 x 8), the performance chart spans its page; restore puts
# the window back showing what it showed before. Then the size grip grows
# the window and takes it back, the frame painted whole each time.
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
# What is compared before and after: below the title bar (its buttons light
# under the pointer), above the status bar (its clock ticks).
page=(0 32 0 -24)
# The Log tab's grid gains a line every second: only its filters compare.
log_page=(0 32 0 100)

# The main tabs (their centres on the strip) and the Performance tab's pages.
tabs=("134:pending-orders" "220:live-orders" "312:completed-orders" "418:cancelled-orders"
  "602:real-time-charts" "672:log" "510:performance" "50:discussion")
chart_pages=("45:results" "110:drawdown" "188:equity-curve")

# A click on a tab at (dx, dy) of the window; waits until the window shows
# another picture and holds still, then leaves its checksum in `shown`.
# `first`: the tab may be the one showing already.
show_tab() { # dx dy name [first]
  local part=("${page[@]}") old
  [ "$3" = log ] && part=("${log_page[@]}")
  geometry "$main"
  # The tab strip and the top of the page, which every tab changes.
  old=$(x digest "$g_x" $((g_y + 32)) "$g_w" 100) || fail "$3: no picture of the window"
  click_in "$main" "$1" "$2"
  if [ -n "${4:-}" ]; then
    x differs "$g_x" $((g_y + 32)) "$g_w" 100 "$old" 3 >/dev/null || true
  else
    x differs "$g_x" $((g_y + 32)) "$g_w" 100 "$old" 20 >/dev/null || fail "$3: the tab does not show"
  fi
  shown=$(x steady "$main" "${part[@]}" 20) || fail "$3: the page does not settle"
}

maximise_and_restore() { # name chart|-
  local part=("${page[@]}") back
  [ "$1" = log ] && part=("${log_page[@]}")
  click_in "$main" -35 18
  x covers "$main" 20 || fail "$1: maximise does not cover the screen ($(x find "$main"))"
  x unpainted "$main" 8 20 >/dev/null || fail "$1: parts of the maximised window are left black"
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
  x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # the restore button, where the maximise button was
  x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" 20 || fail "$1: restore does not bring the window back"
  x same "$main" "$shown" "${part[@]}" 20 || {
    shot "restored-$1" "$main"
    fail "$1: the restored window does not show what it showed before"
  }
}

first=1
for entry in "${tabs[@]}"; do
  show_tab "${entry%%:*}" 63 "${entry#*:}" ${first:+first}
  first=
  if [ "${entry#*:}" != performance ]; then
    maximise_and_restore "${entry#*:}" -
    continue
  fi
  for sub in "${chart_pages[@]}"; do # the Equity Curve page shows first
    show_tab "${sub%%:*}" 88 "performance-${sub#*:}"
    maximise_and_restore "performance-${sub#*:}" chart
  done
done

# The size grip (the window's bottom-right corner) grows the window and
# takes it back; the title bar's left part and the left border show what
# they showed (no pixels of the sizes on the way).
title_left=$(x checksum "$main" 0 0 300 30)
left_border=$(x checksum "$main" 0 32 4 600)
geometry "$main"
x drag $((g_x + g_w - 4)) $((g_y + g_h - 4)) $((g_x + g_w + 96)) $((g_y + g_h + 56))
x until "$main" "$n_x" "$n_y" $((n_w + 100)) $((n_h + 60)) 20 || fail "the size grip does not grow the window"
x unpainted "$main" 8 20 >/dev/null || fail "parts of the grown window are left black"
shot grown "$main"
x same "$main" "$title_left" 0 0 300 30 20 || fail "the grown window's title bar is not painted whole"
x same "$main" "$left_border" 0 32 4 600 20 || fail "the grown window's left border is not painted whole"
geometry "$main"
x drag $((g_x + g_w - 4)) $((g_y + g_h - 4)) $((g_x + g_w - 104)) $((g_y + g_h - 64))
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" 20 || fail "the size grip does not take the window back"
x unpainted "$main" 8 20 >/dev/null || fail "parts of the window taken back are left black"
x same "$main" "$title_left" 0 0 300 30 20 || fail "the title bar is not painted whole after the size grip"
x same "$main" "$left_border" 0 32 4 600 20 || fail "the left border is not painted whole after the size grip"
