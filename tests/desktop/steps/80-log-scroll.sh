# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The Log tab scrolled to its end stays there while entries arrive (each
# write refreshes the list): the rows in view and the selected row stay,
# while the scroll bar follows the growing count; Ctrl+End then reaches the
# newest. Before that, the wheel over the list moves its current row without
# a click (the wheel goes to what is under the pointer).
#
# The entries: chat lines for a room the program does not have, which it
# logs and otherwise passes over (no page, no sound); more than the list
# shows at once, then one a second while the step runs.
stray_line() {
  notice testadmin CHAT-MESSAGE \
    "$(plist result 0 message "a stray line" username someone date 12:00:00 room Elsewhere)" >/dev/null
}
for _ in $(seq 1 45); do stray_line || fail "the double takes no notice"; done
# Ends by itself once the double is gone, should the step fail first.
(while sleep 1; do stray_line || exit 0; done) &
stray_lines=$!
click_in "$main" 672 63 # Log
geometry "$main"
# The list's rows (38 in view, 17 pixels apart, from y 139) and its bar.
rows=($((g_x + 20)) $((g_y + 139)) 1260 646)
bar=($((g_x + 1285)) $((g_y + 137)) 14 660)
last_row_y=$((g_y + 139 + 17 * 37 + 8))
selected=FFFF00 # the grid's SelectedColor; the focused cell (log_id) is green
# Before any click in it, the wheel over the list moves its current row.
row_y() { echo $((g_y + 139 + 17 * $1 + 8)); }
x pixelis $((g_x + 600)) "$(row_y 0)" "$selected" 10 >/dev/null || fail "the log list's first row is not the current one"
x wheel $((g_x + 600)) "$(row_y 10)" 1
x pixelis $((g_x + 600)) "$(row_y 1)" "$selected" 10 >/dev/null ||
  fail "the wheel over the log list before a click does not move its current row"
click_in "$main" 50 147
# Ctrl+End, until the log holds more entries than the list shows.
for _ in $(seq 1 90); do
  x key ctrl+End
  [ "$(x pixel $((g_x + 600)) "$last_row_y")" = "$selected" ] && break
  sleep 1
done
[ "$(x pixel $((g_x + 600)) "$last_row_y")" = "$selected" ] || fail "Ctrl+End does not reach the bottom of a full log list"
seen=$(x still "${rows[@]}") || fail "the log list keeps changing"
[ "$(x pixel $((g_x + 600)) "$last_row_y")" = "$selected" ] || fail "the selection left the bottom of the list"
shot log-end "$main"
for _ in 1 2 3; do
  x differs "${bar[@]}" "$(x digest "${bar[@]}")" 30 || fail "no log entry arrived within 30 s"
done
[ "$(x digest "${rows[@]}")" = "$seen" ] || {
  shot log-moved "$main"
  fail "the log list moved while entries arrived"
}
[ "$(x pixel $((g_x + 600)) "$last_row_y")" = "$selected" ] || fail "the selection left the last row in view"
shot log-kept "$main"
x key ctrl+End
x differs "${rows[@]}" "$seen" 5 || fail "Ctrl+End does not reach the entries that arrived"
shot log-newest "$main"
kill "$stray_lines"
wait "$stray_lines" 2>/dev/null || true
click_in "$main" 50 63 # back to Discussion
