# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The Performance tab's Results chart panned with the right button: a drag
# to the right moves the picture and a drag back as far gives back the
# picture it had (the data follow the mouse both ways; the chart shows one
# value across, the case that went wrong). The chart shows each move of a
# drag. The Discussion tab shows again at the end.
geometry "$main"
# The tab strip and the top of the page, which every tab changes.
strip=$(x digest "$g_x" $((g_y + 32)) "$g_w" 100) || fail "no picture of the window"
click_in "$main" 510 63
x differs "$g_x" $((g_y + 32)) "$g_w" 100 "$strip" >/dev/null || fail "the Performance tab does not show"
strip=$(x digest "$g_x" $((g_y + 32)) "$g_w" 100)
click_in "$main" 45 88 # the Results page
x differs "$g_x" $((g_y + 32)) "$g_w" 100 "$strip" >/dev/null || fail "the Results page does not show"

# The chart, below the page's selectors and above the status bar.
chart=(20 150 -20 -60)
area=($((g_x + 20)) $((g_y + 150)) $((g_w - 40)) $((g_h - 210)))
cx=$((g_x + g_w / 2))
cy=$((g_y + g_h / 2))
shown=$(x steady "$main" "${chart[@]}") || fail "the Results chart does not settle"
# The drag back starts where the first ended, as a hand's does: a second
# press where the first was, within the double-click time, is a double click.
from=$cx
for dx in 100 -100; do
  x down "$from" "$cy" 3
  for to in $((from + dx / 2)) $((from + dx)); do
    picture=$(x digest "${area[@]}")
    x move "$to" "$cy"
    x differs "${area[@]}" "$picture" >/dev/null || fail "a right-drag from $((from - cx)) to $((to - cx)) does not move the chart"
  done
  x up $((from + dx)) "$cy" 3
  from=$((from + dx))
done
x same "$main" "$shown" "${chart[@]}" || {
  shot "chart-panned-back" "$main"
  fail "a right-drag and back does not give back the chart's picture"
}
x nopopup 2 || fail "a right-drag on the chart opens a pop-up"

strip=$(x digest "$g_x" $((g_y + 32)) "$g_w" 100)
click_in "$main" 50 63 # the Discussion tab
x differs "$g_x" $((g_y + 32)) "$g_w" 100 "$strip" >/dev/null || fail "the Discussion tab does not show"
