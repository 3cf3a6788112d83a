# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A dialog shown a second time and moved takes its clicks where it is:
# Strategy Administration, Edit, the editor moved aside by the desktop and
# closed with Cancel; Edit again, the editor moved to the same place (by the
# window manager's Alt+drag, or asked of the server without one). A click in
# Description and the text typed land in Description, the name stays as it
# was, and Cancel closes the editor with nothing stored. (The program took a
# move to a place it had once asked for itself for the late answer to that
# request, and kept the editor where it had shown it.)
strategy_description() { server_sql "select description from strategy_tbl where strategy_id=1"; }
stored=$(strategy_description)
edit_strategy() { # which showing
  geometry "Strategy Administration"
  x click $((g_x + 250)) $((g_y + g_h - 63)) # Edit
  geometry "Add Strategy"
  read -r e_x e_y e_w e_h <<<"$g_x $g_y $g_w $g_h"
  x unpainted "Add Strategy" 16 >/dev/null || fail "the strategy editor is not painted ($1 showing)"
}
# The editor's box at (bx, by) of the window, its text through the clipboard.
# The click has reached the box before the keys are sent: a window manager
# that focuses on a click holds the pointer's events until it lets them
# through, while keys sent meanwhile go straight to the box that had the
# focus (openbox on a loaded machine: Ctrl+A went to the other box).
box_text() { # bx by
  geometry "Add Strategy"
  x unclip
  x click $((g_x + $1)) $((g_y + $2))
  for _ in $(seq 1 100); do
    [ "$(xdesk pointer)" = free ] && break
    sleep 0.05
  done
  x key ctrl+a ctrl+c
  x clipboard || fail "no text copied from the strategy editor's box at $1, $2"
}
tools_item 182 "Strategy Administration"

edit_strategy first
aside_x=$((e_x - 300)) aside_y=$((e_y - 150))
x place "Add Strategy" "$aside_x" "$aside_y" "$e_w" "$e_h"
x until "Add Strategy" "$aside_x" "$aside_y" "$e_w" "$e_h" || fail "the desktop does not move the strategy editor"
click_in "Add Strategy" 285 389 # Cancel
x gone "Add Strategy" || fail "Cancel does not close the strategy editor moved aside"

edit_strategy second
if [ "$WM" = none ]; then
  x place "Add Strategy" "$aside_x" "$aside_y" "$e_w" "$e_h"
else
  # The window manager's own move: Alt and a drag anywhere in the window.
  x press alt
  x drag $((e_x + 200)) $((e_y + 200)) $((aside_x + 200)) $((aside_y + 200))
  x release alt
fi
x until "Add Strategy" "$aside_x" "$aside_y" "$e_w" "$e_h" || fail "the strategy editor shown again is not moved"
click_in "Add Strategy" 250 110 # Description
x key ctrl+a
x type "Moved aside"
shot moved-editor "Add Strategy"
description=$(box_text 250 110)
name=$(box_text 250 56)
[ "$name" = "Trend Rider" ] || fail "the strategy name reads \"$name\" after a click in Description and typing"
[ "$description" = "Moved aside" ] || fail "the description reads \"$description\" after a click in it and typing"
click_in "Add Strategy" 285 389 # Cancel
x gone "Add Strategy" || fail "Cancel does not close the strategy editor moved after its second showing"
[ "$(strategy_description)" = "$stored" ] || fail "Cancel stored the description typed"
x key Escape
x gone "Strategy Administration" || fail "Escape does not close \"Strategy Administration\""
