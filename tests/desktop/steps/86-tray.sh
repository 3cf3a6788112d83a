# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The tray icon in a system tray (trayer, started here): the icon docks and
# shows the program's picture; minimising hides the main window in the tray;
# the window is withdrawn (WM_STATE), off any task bar, not iconified;
# a double click on the icon brings it back where it was (maximised when it
# went in maximised), with the keys though the user had gone to an xterm
# meanwhile (read at once, or late), and so do a restore from outside (as
# wmctrl -a asks it) and the icon's menu (right button, "Restore"); the
# tray going away while the window is hidden in it brings the window back,
# and so does a tray run again at once (or its icon, docked in the new tray,
# does); a ticket updated while the window is in the tray makes the icon
# blink until the window is restored. Without a tray (the other
# steps) minimising keeps the window minimised in place (without a window
# manager, shown).
if ! command -v trayer >/dev/null; then
  [ -n "${CI:-}" ] && fail "trayer is missing"
  echo "desktop: 86-tray skipped: no trayer" >&2
  return 0
fi
geometry "$main"
read -r t_id t_x t_y t_w t_h <<<"$g_id $g_x $g_y $g_w $g_h"
stop_tray() {
  kill "$tray_pid"
  wait "$tray_pid" 2>/dev/null || true
}
minimise_to_tray() {
  click_in "$main" -54 18
  x gone "$main" || fail "minimising leaves the main window on the screen with a tray there"
  x wmstate "$t_id" Withdrawn || fail "the window hidden in the tray is not withdrawn"
}
back_in_place() { # picture name, what brought it back
  x until "$main" "$t_x" "$t_y" "$t_w" "$t_h" || fail "$2 does not bring the main window back where it was"
  x unpainted "$main" 16 >/dev/null || fail "the main window is not painted after $2"
  shot "$1" "$main"
  [ "$WM" = none ] || x wmstate "$t_id" Normal || fail "the window is not in the normal state after $2"
}

start_tray
# The program's picture: its dark frame, its blue and its white letter.
shot tray-icon Marrowgate
x shows Marrowgate 1E1E1E 1446A0 FFFFFF || fail "the tray icon does not show the program's picture"

minimise_to_tray
on_icon dclick
back_in_place from-tray "a double click on the tray icon"

# A restore from outside while the window is in the tray, as wmctrl -a asks
# it (the window manager to activate the window, then the window mapped):
# the window is back, and goes into the tray again at its next minimise.
minimise_to_tray
[ "$WM" = none ] || x activate "$t_id"
x map "$t_id"
back_in_place from-tray-outside "a restore from outside while in the tray"

# The user goes to another program while the window is in the tray (a click
# into an xterm, which then has the keys); the double click on the icon is
# the user's hand: the window comes back with the keys, whether the program
# reads it at once or late (stopped between the two presses, as a busy
# program is).
if [ "$WM" != none ]; then
  xterm -geometry 40x4+20+60 -title "Typing beside" -e sh -c "cat >/dev/null" &
  beside=$!
  pids+=("$beside")
  x find "Typing beside" >/dev/null || fail "the xterm does not come up"
  geometry "Typing beside"
  read -r b_x b_y <<<"$g_x $g_y"
  for late in no yes; do
    minimise_to_tray
    x click $((b_x + 60)) $((b_y + 30))
    x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
    if [ $late = yes ]; then
      icon_now
      kill -STOP "$program_pid"
      x click $((i_x + i_w / 2)) $((i_y + i_h / 2))
      x click $((i_x + i_w / 2)) $((i_y + i_h / 2))
      kill -CONT "$program_pid"
    else
      on_icon dclick
    fi
    back_in_place from-tray-over-xterm "a double click on the tray icon with the keys in an xterm"
    x focused "$main" || fail "back from the tray by a double click (read late: $late), the window has no keys"
  done
  kill "$beside"
  x gone "Typing beside" || fail "the xterm stays"
fi

# Maximised when it went into the tray, it comes back maximised, and its
# own restore button puts it where it was.
click_in "$main" -35 18
x covers "$main" || fail "maximise before the tray does not cover the screen ($(x find "$main"))"
x unpainted "$main" 8 >/dev/null || fail "parts of the window maximised before the tray are left black"
click_in "$main" -54 20
x gone "$main" || fail "minimising leaves the maximised window on the screen with a tray there"
on_icon dclick
x covers "$main" || fail "maximised when it went into the tray, the window comes back not maximised ($(x find "$main"))"
# Once the program is idle, a restore on its way would have undone it.
x covers "$main" 0 || fail "back from the tray maximised, the window is then restored ($(x find "$main"))"
x maximized "$main" yes || fail "back from the tray, the maximised window is not maximised for the window manager"
x unpainted "$main" 8 >/dev/null || fail "parts of the maximised window back from the tray are left black"
shot from-tray-maximised "$main"
geometry "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2))
back_in_place from-tray-restored "the restore button after the tray"

# The icon's menu: its first item restores the window.
minimise_to_tray
on_icon click 3
menu=$(x popup) || fail "the tray icon's menu does not open"
read -r p_id p_x p_y p_w p_h <<<"$menu"
shot tray-menu
x click $((p_x + 20)) $((p_y + 12))
x nopopup || fail "the tray icon's menu stays open"
back_in_place from-tray-menu "the tray menu's Restore"

# A ticket updated while the window is in the tray: the icon blinks (its
# pixels change, and change back) until a double click restores the window;
# then it stays as it is. The member's "Bring Application To Front" is off
# for it (a preferences record ahead of the notice), and on again after.
preferences() { # BringToFront
  local granted
  granted=$(server_sql "select mt4_enabled from user_tbl where username='testadmin'")
  record GET-USER-PREFERENCES "$(plist result 0 BringToFront "$1" MT4Granted "$granted")"
}
minimise_to_tray
icon_now
area=("$i_x" "$i_y" "$i_w" "$i_h")
still=$(x still "${area[@]}") || fail "the tray icon does not settle"
preferences 0 | curl -fsS -H "Content-Type: application/octet-stream" --data-binary @- \
  "http://$MG_COMMAND_SERVER/__double/inject?username=testadmin&ahead_of_notice=1" || fail "the double takes no record"
notice testadmin UPDATE-TICKET "$(plist result 0 ticket_id 1 state 1 currency_pair EURUSD \
  expiry_date "2/4/2026 17:30:04" trade_type "BUY MARKET ORDER" entry 1.2345 target1 1.2375 target2 1.2400 \
  target3 1.2500 sl 1.2315 entry_date "" exit_price 1.2360 strategy_id 1 strategy_name "Trend Rider" \
  target_count 3 external_ticket_id 0)" >/dev/null || fail "the double takes no notice"
# The notice comes with the program's next refresh; the icon then changes
# on the blink's timer.
x differs "${area[@]}" "$still" 120 || fail "the tray icon does not blink after a ticket update"
other=$(x digest "${area[@]}")
shot tray-blink Marrowgate
x differs "${area[@]}" "$other" 60 >/dev/null || fail "the tray icon changes once and not again"
on_icon dclick
back_in_place from-tray-blinking "a double click on the blinking tray icon"
x still "${area[@]}" 5 1500 >/dev/null || fail "the tray icon still blinks after the window came back"
[ "$(x digest "${area[@]}")" = "$still" ] || fail "the tray icon does not show its first picture again"
inject testadmin "$(preferences 1)" || fail "the double takes no record"

# The tray going away with the window in it. The window goes into the tray
# on the program's next turn after the minimise; a menu the icon opens after
# that turn shows it has gone in (a tray gone before then leaves the window
# minimised in place). The menu has the keyboard, though no window of the
# program is shown.
minimise_to_tray
on_icon click 3
x popup >/dev/null || fail "the tray icon's menu does not open"
x key Escape
x nopopup || fail "Escape does not close the tray icon's menu"
stop_tray
back_in_place tray-gone "the tray going away"

# The tray run again at once while the window is in it (a tray restarting):
# the window comes back at once, or stays hidden with its icon docked in the
# new tray, whose double click brings it back; never hidden without an icon.
start_tray
minimise_to_tray
stop_tray
start_tray
shot tray-again Marrowgate
if ! x find "$main" 0 >/dev/null; then
  x wmstate "$t_id" Withdrawn 0 || fail "the window is neither back nor in the tray after the tray was run again"
  on_icon dclick
fi
back_in_place tray-again-back "the tray run again"
stop_tray
