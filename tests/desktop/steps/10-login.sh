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
# With a window manager, an xterm beside the login window. On the default
# screen the user goes to it while the login is on its way (answered
# slowly) and types there: every letter lands in the xterm, the main window
# shown meanwhile takes none (fluxbox, which focuses every new window,
# offers it the keys and the window declines them), and a click on it gives
# it the keys. On the other screens the user stays: the window manager gives
# the xterm the keys as the login window goes, and the main window takes
# them back, since the user's last press (Enter, held until it repeats) was
# to the program.
# Without a window manager (the default screen) the program gives the
# xterm the keys it was clicked for, and none of its windows (the login's,
# the progress window, the main window) takes them back.
# MG_DESKTOP_LOGIN=slow, without a window manager: the login answered
# slowly, and the user, at once after Return, clicks into an xterm at the
# screen's top left and types words there until the main window has shown
# and six words more: every word reaches the xterm, none the program's
# windows (the login's, the progress window, the main window), none of
# which takes the keys back. After a window manager's crash the user logs
# in as a new user would, with no xterm.
beside=""
moves=""
slow=""
if [ "${MG_DESKTOP_LOGIN:-}" = slow ]; then
  [ "$WM" = none ] || fail "MG_DESKTOP_LOGIN=slow is a run without a window manager"
  slow=yes
  typed="$work/typed-slow"
  : >"$typed"
  xterm -geometry 60x8+0+0 -title "Typing beside" -e sh -c "stty -icanon -echo; cat >'$typed'" &
  beside=$!
  pids+=("$beside")
  x find "Typing beside" >/dev/null || fail "the xterm does not come up"
elif [ "$WM" = openbox ] || [ "$WM" = fluxbox ] || { [ "$WM" = none ] && [ "$SCREEN" = 1600x1000 ] && [ -z "$crashed" ]; }; then
  typed="$work/typed-beside"
  : >"$typed"
  xterm -geometry 40x4-20-20 -title "Typing beside" -e sh -c "cat >'$typed'" &
  beside=$!
  pids+=("$beside")
  x find "Typing beside" >/dev/null || fail "the xterm does not come up"
  [ "$SCREEN" = 1600x1000 ] && moves=yes
fi
click_in Login 182 159
if [ -n "$beside" ]; then x focused Login || fail "a click on the login window does not give it the keys"; fi
x type testadmin
x key Tab
x type adminpass1
shot login
if [ -n "$moves" ]; then
  # While the login is held the program is not idle: what follows until
  # its answer reads nothing of the program (xdesk, not x).
  geometry "Typing beside"
  read -r t_x t_y <<<"$g_x $g_y"
  delay_replies 600000 login >/dev/null || fail "the double does not hold the login"
  x key Return
  x click $((t_x + 120)) $((t_y + 30))
  xdesk focused "Typing beside" || fail "a click on the xterm does not give it the keys"
  # Typed without a pause from the click on: four lines of ten letters, a
  # tenth of a second apart, while the program waits on the login, takes
  # its answer and shows the main window.
  "$XDESK" type $'abcdefghij\nklmnopqrst\nuvwxyzabcd\nefghijklmn\n' 100 &
  typer=$!
  pids+=("$typer")
  # The login's answer is held until the user has typed a line elsewhere.
  for _ in $(seq 1 1200); do
    [ "$(curl -fsS "http://$MG_COMMAND_SERVER/__double/held")" = 1 ] && [ -s "$typed" ] && break
    sleep 0.1
  done
  delay_replies 0 >/dev/null || fail "the double does not let the login go"
  geometry "$main"
  wait "$typer" || fail "the typing beside did not end well"
  expected=$'abcdefghij\nklmnopqrst\nuvwxyzabcd\nefghijklmn'
  got=$(await_text "$expected" 60 cat "$typed") ||
    fail "the letters typed into the xterm while the program logged in did not all reach it (it has \"$got\")"
  x focused "Typing beside" || fail "the program took the keyboard from the xterm"
  click_in "$main" 554 14
  x focused "$main" || fail "a click on the main window does not give it the keyboard"
  kill "$beside"
  x gone "Typing beside" || fail "the xterm stays"
elif [ -n "$slow" ]; then
  geometry "Typing beside"
  read -r t_x t_y <<<"$g_x $g_y"
  delay_replies 2500 >/dev/null || fail "the double does not slow its replies"
  # From Return on the program is busy logging in: what follows reads
  # nothing of the program (xdesk, not x) until the words are typed.
  xdesk key Return
  xdesk click $((t_x + 40)) $((t_y + 30))
  expected=""
  after=""
  # Word after word until the main window shows and six more: a loaded
  # machine's login took longer than 400 words. The bound only catches a
  # hang.
  typing_until=$((SECONDS + 600))
  n=0
  while [ "$SECONDS" -lt "$typing_until" ]; do
    n=$((n + 1))
    xdesk type "n$n " 60 || fail "cannot type into the xterm"
    expected="${expected}n$n "
    if [ -z "$after" ] && xdesk stack | grep -q "^${main%\*}"; then after=6; fi
    if [ -n "$after" ]; then
      [ "$after" = 0 ] && break
      after=$((after - 1))
    fi
    sleep 0.3
  done
  [ "$after" = 0 ] || fail "the main window did not show while the user typed $n words into the xterm (600 s)"
  delay_replies 0 >/dev/null || fail "the double does not answer at once again"
  got=$(await_text "$expected" 60 cat "$typed") ||
    fail "the words typed into the xterm at a slow login did not all reach it (it has \"$got\")"
  echo "desktop: $n words, ${#expected} letters, typed into the xterm at a slow login: all reached it"
  x focused "Typing beside" || fail "the program took the keyboard from the xterm"
  click_in "$main" 554 14
  x focused "$main" || fail "a click on the main window does not give it the keyboard"
  kill "$beside"
  x gone "Typing beside" || fail "the xterm stays"
else
  # Return held long enough for the server to repeat it: its repeats are
  # the same press to the program, which the user made there.
  x press Return
  sleep 1.2
  x release Return
  if [ -n "$beside" ]; then
    x gone Login || fail "the login window stays"
    x focused "$main" || fail "after the login the main window does not have the keys"
    kill "$beside"
    x gone "Typing beside" || fail "the xterm stays"
  fi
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
