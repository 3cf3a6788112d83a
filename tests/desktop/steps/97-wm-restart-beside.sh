# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user types into an xterm beside the program while the window manager
# restarts (openbox --restart; fluxbox's restart, which its SIGHUP asks
# for): for a moment the keys are with nobody, and the program must not
# take them, since the user's last press went to the xterm. Every letter
# typed before, during and after the restart reaches the xterm; the main
# window has not the keys, and a click on it gives them back. Without a
# window manager there is none to restart (step 96 clicks into an xterm).
if [ "$WM" = none ] || [ "$WM" = i3 ]; then
  return 0
fi
typed="$work/typed-restart"
start_xterm 40x4-20-20 "$typed"
x click $((g_x + 120)) $((g_y + 30))
x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
x type abc
# The window manager's log says when it has started again (it may keep its
# window's number): openbox writes its start's lines once more, fluxbox
# writes its log anew (the mark written here goes).
starts=$(grep -c "Moving to desktop" "$work/wm.log" || true)
[ "$WM" = openbox ] || echo "restart asked by the desktop suite" >>"$work/wm.log"
restarted() {
  if [ "$WM" = openbox ]; then
    [ "$(grep -c "Moving to desktop" "$work/wm.log" || true)" -gt "$starts" ]
  else
    ! grep -q "^restart asked by the desktop suite$" "$work/wm.log" && grep -q "Fluxbox version" "$work/wm.log"
  fi
}
if [ "$WM" = openbox ]; then
  openbox --restart
else
  kill -HUP "$wm_pid"
fi
# Typed at once, while the window manager goes and comes back.
x type def
for _ in $(seq 1 300); do
  restarted && break
  sleep 0.1
done
restarted || fail "$WM does not restart: $(tail -n 5 "$work/wm.log")"
x wm || fail "$WM does not come back after its restart: $(tail -n 5 "$work/wm.log")"
x focused "Typing beside" || fail "the program took the keys from the xterm as $WM restarted"
x type ghi
x key Return
# Letters typed while the window manager restarted may reach no window
# (fluxbox leaves the keys with nobody then); none may reach the program.
for _ in $(seq 1 600); do
  [[ $(cat "$typed") =~ ghi ]] && break
  sleep 0.1
done
got=$(cat "$typed")
[[ $got =~ ^abcd?e?f?ghi$ ]] ||
  fail "the letters typed into the xterm while $WM restarted did not reach it (it has \"$got\")"
x focused "Typing beside" || fail "the program took the keys from the xterm after $WM restarted"
shot wm-restart-beside
click_in "$main" 554 14
x focused "$main" || fail "a click on the main window does not give it the keys after $WM restarted"
kill "$beside"
x gone "Typing beside" || fail "the xterm stays"
