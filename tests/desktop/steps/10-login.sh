# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The disclaimer shows first, above the login window, which it covers.
geometry Disclaimer
x find Login >/dev/null || fail "no login window"
x top Disclaimer || fail "the disclaimer is not the topmost window"
shot disclaimer
click_in Disclaimer 186 516 # Accept
x gone Disclaimer || fail "the disclaimer stays after Accept"

# The login, typed; Enter submits it.
x top Login || fail "the login window is not on top"
# Under openbox, an xterm beside the login window takes the typing while
# the login is on its way (answered slowly): every letter lands in the
# xterm, the main window shown meanwhile takes none, and a click on it
# gives it the keys. (fluxbox focuses every new window by its own rule, and
# without a window manager a click gives the xterm no keys.)
beside=""
if [ "$WM" = openbox ] && [ "$SCREEN" = 1600x1000 ]; then
  typed="$work/typed-beside"
  : >"$typed"
  xterm -geometry 40x4+1240+880 -title "Typing beside" -e sh -c "cat >'$typed'" &
  beside=$!
  pids+=("$beside")
  x find "Typing beside" >/dev/null || fail "the xterm does not come up"
fi
click_in Login 182 159
if [ -n "$beside" ]; then x focused Login || fail "a click on the login window does not give it the keys"; fi
x type testadmin
x key Tab
x type adminpass1
shot login
if [ -n "$beside" ]; then
  # While the login is held the program is not idle: what follows until
  # its answer reads nothing of the program (xdesk, not x).
  geometry "Typing beside"
  read -r t_x t_y <<<"$g_x $g_y"
  delay_replies 600000 login >/dev/null || fail "the double does not hold the login"
  x key Return
  x click $((t_x + 120)) $((t_y + 30))
  xdesk focused "Typing beside" || fail "a click on the xterm does not give it the keys"
  x type abc
  # The login's answer is held until the user has typed elsewhere.
  for _ in $(seq 1 1200); do
    [ "$(curl -fsS "http://$MG_COMMAND_SERVER/__double/held")" = 1 ] && break
    sleep 0.1
  done
  delay_replies 0 >/dev/null || fail "the double does not let the login go"
  geometry "$main"
  x type def
  x key Return
  got=$(await_text abcdef 60 cat "$typed") ||
    fail "the letters typed into the xterm while the program logged in did not all reach it (it has \"$got\")"
  x focused "Typing beside" || fail "the program took the keyboard from the xterm"
  click_in "$main" 554 14
  x focused "$main" || fail "a click on the main window does not give it the keyboard"
  kill "$beside"
  x gone "Typing beside" || fail "the xterm stays"
else
  x key Return
fi
geometry "$main"
x gone Login || fail "the login window stays"
shot main-window "$main"
# The main window takes input once the login's modal run has ended, with
# the initialisation that runs inside it: the Tools menu opens then.
open_tools_menu "after the login"
x key Escape
x nopopup || fail "Escape does not close the Tools menu after the login"
# The menu bar keeps its item chosen, for the keyboard, until a second
# Escape; the pointer leaves it for the chat page, where the login left it.
x key Escape
geometry "$main"
x move $((g_x + g_w / 3)) $((g_y + g_h / 3))
