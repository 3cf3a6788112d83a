# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A Tools window's own minimise (Currency Administration's title bar button)
# leaves a way back: half a second later the window is either off the
# screen, iconic and in the window manager's list of windows
# (_NET_CLIENT_LIST, as wmctrl -l reads it), whence a task bar's restore
# brings it back where it was (fluxbox), or on the screen where it was and
# working: a click then chooses a row of its list. i3 (with its bar's tray
# holding the program's icon, and without a bar) never iconifies and leaves
# it as it was, in the Normal state; without a window manager it stays as it
# was too; openbox iconifies the main window with it and gives both back at
# once. Only the main window goes into a tray.
title="Currency Administration"
tools_item 161 "$title"
x steady "$title" >/dev/null || fail "$title does not hold still"
geometry "$title"
read -r c_id c_x c_y c_w c_h <<<"$g_id $g_x $g_y $g_w $g_h"
shot tools-minimise-before "$title"

click_in "$title" -54 18 # its own minimise
sleep 0.5
if [ "$WM" = fluxbox ] || ! x find "$title" 0 >/dev/null; then
  x gone "$title" || fail "the own minimise leaves $title on the screen"
  x wmstate "$c_id" Iconic || fail "$title is not iconic after its own minimise"
  listed=""
  for id in $(wmctrl -l | awk '{print $1}'); do
    [ $((id)) -eq $((c_id)) ] && listed=yes
  done
  [ -n "$listed" ] || fail "$title is not in the window manager's list after its own minimise: $(wmctrl -l)"
  shot tools-minimised
  x activate "$c_id"
  x map "$c_id"
  x until "$title" "$c_x" "$c_y" "$c_w" "$c_h" || fail "$title is not back where it was after a restore"
else
  x until "$title" "$c_x" "$c_y" "$c_w" "$c_h" 0 || fail "$title is not where it was after its own minimise"
  [ "$WM" = none ] || x wmstate "$c_id" Normal || fail "$title is not in the Normal state after its own minimise"
  x unpainted "$title" 16 >/dev/null || fail "$title is not painted after its own minimise"
  # A row not chosen yet (rows 17 pixels apart, the first's text at 60
  # below the window's top; the chosen one yellow), chosen by a click: its
  # part of the window changes.
  row=2
  [ "$(x count $((c_x + 150)) $((c_y + 60 - 6 + 2 * 17)) 40 12 FFFF00)" -gt 0 ] && row=1
  rows="$((c_x + 10)) $((c_y + 60 - 8 + row * 17)) 200 17"
  # shellcheck disable=SC2086 # the four numbers of the part
  before=$(x still $rows) || fail "the rows of $title keep changing"
  x click $((c_x + 60)) $((c_y + 60 + row * 17))
  # shellcheck disable=SC2086
  x differs $rows "$before" >/dev/null || fail "a click half a second after the own minimise chooses no row"
  shot tools-minimise-row-chosen "$title"
fi
x key Escape
x gone "$title" || fail "Escape does not close $title after its own minimise"
