# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user's own hand brings the main window back from the tray (trayer,
# started here) with the keys, though the keys were in an xterm meanwhile:
# - a left hand's mouse, its buttons swapped (`pointer = 3 2 1`): the
#   double click on the icon, read at once and late (the program stopped
#   between the two presses, as a busy program is), counts as the user's
#   press to the program whatever the server's map of the buttons;
# - a held key: the icon's menu, its Restore chosen by a Return held long
#   enough for the server to repeat it; the repeats are the same press.
# Each time the main window has the keys. And a window brought back from the
# tray by the program itself (a ticket updated, "Bring Application To
# Front" on) while the user types in the xterm comes back without the keys
# and looks it: its title bar and its message box (no caret) show what they
# show while the xterm has the keys, until a click gives it them. Without a window manager the program gives itself
# the keys at the press's time anyway; the step runs under one.
# Under openbox, beside trayer: fluxbox has a tray of its own, hidden with its
# toolbar in this suite.
[ "$WM" = openbox ] || return 0
if ! command -v trayer >/dev/null || ! command -v xmodmap >/dev/null; then
  [ -n "${CI:-}" ] && fail "trayer or xmodmap is missing"
  echo "desktop: 95-tray-hand skipped: no trayer or xmodmap" >&2
  return 0
fi
# The main window right of the xterm at the screen's left edge and below the
# tray at its top right, overlapping neither (a step before may have moved
# it); put back where it was at the end.
geometry "$main"
read -r o_x o_y <<<"$g_x $g_y"
x place "$main" 290 140 "$g_w" "$g_h"
x until "$main" 290 140 "$g_w" "$g_h" || fail "the main window is not placed at 290,140: $(x find "$main")"
geometry "$main"
read -r t_id t_x t_y t_w t_h <<<"$g_id $g_x $g_y $g_w $g_h"
start_tray
start_xterm 40x4+0+60 "$work/typed-tray-hand"
read -r b_x b_y <<<"$g_x $g_y"

# The left button: the first with the usual map, the third swapped.
left=1
right=3
# Into the tray by the title bar's minimise, then a click into the xterm.
to_tray_then_xterm() {
  x click $((t_x + t_w - 54)) $((t_y + 18)) $left
  x gone "$main" || fail "minimising leaves the main window on the screen with a tray there"
  x click $((b_x + 60)) $((b_y + 30)) $left
  x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
}
back_with_keys() { # how it came back
  x until "$main" "$t_x" "$t_y" "$t_w" "$t_h" || fail "$1 does not bring the main window back where it was"
  x focused "$main" || fail "back from the tray by $1, the window has no keys"
}

xmodmap -e "pointer = 3 2 1" || fail "xmodmap does not swap the buttons"
left=3
right=1
for late in no yes; do
  to_tray_then_xterm
  icon_now # (a reading waits for the program, stopped below)
  [ $late = no ] || kill -STOP "$program_pid"
  x dclick $((i_x + i_w / 2)) $((i_y + i_h / 2)) $left
  [ $late = no ] || kill -CONT "$program_pid"
  back_with_keys "a left hand's double click on the tray icon (read late: $late)"
done
shot left-hand-from-tray "$main"
xmodmap -e "pointer = 1 2 3" || fail "xmodmap does not give the buttons back"
left=1
right=3

# The icon's menu, its first item (Restore) chosen by a held Return.
to_tray_then_xterm
on_icon click "$right"
x popup >/dev/null || fail "the tray icon's menu does not open"
x key Down
x press Return
sleep 1.2
x release Return
back_with_keys "the tray menu's Restore chosen by a held Return"
x focused "$main" || fail "the keys left the main window after the held Return"

# The look without the keys: the title bar and the message box as they are
# while the xterm has the keys (read still: a caret would blink), and with
# the keys.
# The title bar left of its buttons.
title_part=(150 0 -100 30)
box_part=(20 690 880 80)
x click $((b_x + 60)) $((b_y + 30))
x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
inactive_title=$(x steady "$main" "${title_part[@]}") || fail "the title bar does not hold still"
inactive_box=$(x steady "$main" "${box_part[@]}") || fail "the message box does not hold still"
x click $((t_x + 554)) $((t_y + 14))
x focused "$main" || fail "a click on the main window does not give it the keys"
[ "$(x steady "$main" "${title_part[@]}")" != "$inactive_title" ] ||
  fail "the title bar looks the same with the keys as without them"
to_tray_then_xterm
notice testadmin UPDATE-TICKET "$(plist result 0 ticket_id 1 state 1 currency_pair EURUSD \
  expiry_date "2/4/2026 17:30:04" trade_type "BUY MARKET ORDER" entry 1.2345 target1 1.2375 target2 1.2400 \
  target3 1.2500 sl 1.2315 entry_date "" exit_price 1.2360 strategy_id 1 strategy_name "Trend Rider" \
  target_count 3 external_ticket_id 0)" >/dev/null || fail "the double takes no notice"
# It comes with the program's next refresh.
x find "$main" 120 >/dev/null || fail "a ticket updated does not bring the window back from the tray"
x focused "Typing beside" || fail "the window brought back by the program took the keys from the xterm"
shot back-without-keys "$main"
x same "$main" "$inactive_title" "${title_part[@]}" ||
  fail "brought back without the keys, the title bar looks active ($(x checksum "$main" "${title_part[@]}"))"
x same "$main" "$inactive_box" "${box_part[@]}" ||
  fail "brought back without the keys, the message box shows a caret ($(x checksum "$main" "${box_part[@]}"))"
x click $((t_x + 554)) $((t_y + 14))
x focused "$main" || fail "a click on the window brought back gives it no keys"

kill "$beside"
x gone "Typing beside" || fail "the xterm stays"
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null || true
x place "$main" "$o_x" "$o_y" "$t_w" "$t_h"
x until "$main" "$o_x" "$o_y" "$t_w" "$t_h" || fail "the main window does not go back where it was: $(x find "$main")"
