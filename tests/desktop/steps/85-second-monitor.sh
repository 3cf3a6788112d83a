# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Two monitors: a nested X server of two heads side by side (Xephyr, its
# heads joined by Xinerama) on the suite's screen, with the same window
# manager (or none), and a second run of the program on it, logged in. The
# main window, moved to the second monitor and maximised there, fills that
# monitor only; User Preferences, centred on the screen, opens centred on
# that monitor, the one of the window that is active; About Us and Contact
# Us open centred on the main window on whichever monitor it is, at each
# showing. Skipped, with a message, where there is no nested server or it
# shows one head only.
heads_skip() {
  echo "desktop: $tag: 85-second-monitor: skipped: $*"
}
if ! command -v Xephyr >/dev/null; then
  heads_skip "no Xephyr for a server of two monitors"
  return 0
fi

exec 6>"$work/heads-display"
Xephyr -displayfd 6 -screen 1600x1000 -screen 1600x1000 +xinerama -nolisten tcp >"$work/xephyr.log" 2>&1 &
pids+=($!)
heads_server=$!
exec 6>&-
for _ in $(seq 1 100); do [ -s "$work/heads-display" ] && break; sleep 0.1; done
[ -s "$work/heads-display" ] || fail "Xephyr did not start: $(cat "$work/xephyr.log")"
heads_display=":$(head -n 1 "$work/heads-display")"

# The suite's hands go to the nested server for this step: a second
# mg-xdesk serves it through the same two descriptors.
mkfifo "$work/heads.in" "$work/heads.out"
DISPLAY=$heads_display "$XDESK" serve <"$work/heads.in" >"$work/heads.out" &
pids+=($!)
exec 17>&7 18<&8 7>"$work/heads.in" 8<"$work/heads.out"
# Back to the suite's server; the nested one ends, its window manager first,
# and its window leaves the screen before the next step clicks there (a
# loaded machine's click on the main window went to Xephyr's window still
# over it).
heads_wm=""
heads_back() {
  exec 7>&17 8<&18 17>&- 18<&-
  [ -z "$heads_wm" ] || kill "$heads_wm" 2>/dev/null || true
  kill "$heads_server" 2>/dev/null || true
  wait "$heads_server" 2>/dev/null || true
  x gone "Xephyr on*" || fail "the nested server's window stays on the screen"
}
mapfile -t heads < <(x heads)
if [ "${#heads[@]}" -lt 2 ]; then
  heads_back
  heads_skip "the nested server shows ${#heads[@]} monitor(s)"
  return 0
fi
[ "${heads[1]}" = "1600 0 1600 1000" ] || fail "the nested server's second monitor is at ${heads[1]}"
if [ "$WM" != none ]; then
  DISPLAY=$heads_display XDG_CONFIG_HOME="$work/heads-wm-config" "$WM" --sm-disable >"$work/heads-wm.log" 2>&1 &
  heads_wm=$!
  pids+=("$heads_wm")
  x wm 20 || fail "$WM did not start on the nested server: $(cat "$work/heads-wm.log")"
fi

mkdir -p "$work/heads-config"
DISPLAY=$heads_display XDG_CONFIG_HOME="$work/heads-config" MG_DISPLAY=sdl "$folder/$(basename "$PROGRAM")" \
  >"$work/heads-program.out" 2>"$work/heads-program.err" &
heads_program=$!
pids+=("$heads_program")
# The disclaimer was accepted in this program folder already: the login
# shows alone (or, the disclaimer above it, it is accepted again).
geometry Login
if x find Disclaimer 0 >/dev/null 2>&1; then
  click_in Disclaimer 186 516 # Accept
  x gone Disclaimer || fail "two monitors: the disclaimer stays after Accept"
fi
click_in Login 182 159
# A member's account: the server keeps one session a user, and the first
# run's administrator keeps his.
x type testmember
x key Tab
x type memberpass1
x key Return
geometry "$main"
x gone Login || fail "two monitors: the login window stays"
open_tools_menu "on two monitors, after the login"
x key Escape
x nopopup || fail "two monitors: Escape does not close the Tools menu"
x key Escape

# Onto the second monitor, then maximised by its own button: that monitor
# only.
geometry "$main"
main_w=$g_w
main_h=$g_h
x place "$main" 1750 100 "$g_w" "$g_h"
x until "$main" 1750 100 "$g_w" "$g_h" || fail "the main window does not move to the second monitor ($(x find "$main"))"
# Without a window manager the maximised window's border lies past the
# monitor's edges, as on the first.
maximised=(1600 0 1600 1000)
[ "$WM" != none ] || maximised=(1598 -2 1604 1002)
click_in "$main" -35 18
x until "$main" "${maximised[@]}" ||
  fail "maximised on the second monitor, the main window does not fill it ($(x find "$main"))"
x unpainted "$main" 8 >/dev/null || fail "parts of the window maximised on the second monitor are left black"
shot two-monitors-maximised

# User Preferences, centred on the screen: on the second monitor.
tools_item 68 "User Preferences"
geometry "User Preferences"
shot two-monitors-user-preferences
want_x=$((1600 + (1600 - g_w) / 2))
want_y=$(((1000 - g_h) / 2))
if [ $((g_x - want_x)) -lt -1 ] || [ $((g_x - want_x)) -gt 1 ] || [ $((g_y - want_y)) -lt -1 ] ||
  [ $((g_y - want_y)) -gt 1 ]; then
  fail "User Preferences opens at $g_x $g_y (${g_w}x$g_h), not centred on the second monitor"
fi
x key Escape
x gone "User Preferences" || fail "Escape does not close \"User Preferences\" on the second monitor"

# About Us and Contact Us, centred on the main window, open over it on the
# monitor it is on at each showing: maximised on the second; restored and
# moved to the first; moved back to the second.
centred_on_main() { # title keys-after-F10 picture
  local d_x d_y d_w d_h
  # shellcheck disable=SC2086 # the keys are words
  x key F10 $2
  geometry "$1"
  read -r d_x d_y d_w d_h <<<"$g_x $g_y $g_w $g_h"
  shot "two-monitors-$3"
  geometry "$main"
  local want_x=$((g_x + (g_w - d_w) / 2)) want_y=$((g_y + (g_h - d_h) / 2))
  local monitor=$((g_x + g_w / 2 >= 1600 ? 1600 : 0))
  if [ $((d_x - want_x)) -lt -1 ] || [ $((d_x - want_x)) -gt 1 ] || [ $((d_y - want_y)) -lt -1 ] ||
    [ $((d_y - want_y)) -gt 1 ] || [ "$d_x" -lt "$monitor" ] || [ $((d_x + d_w)) -gt $((monitor + 1600)) ]; then
    fail "\"$1\" ($3) opens at $d_x $d_y (${d_w}x$d_h), not centred on the main window at $g_x $g_y (${g_w}x$g_h)"
  fi
  x key Escape
  x gone "$1" || fail "Escape does not close \"$1\" ($3)"
}
about="Right Right Down Down Down Return"
contact="Right Right Down Down Return"
centred_on_main "About Us" "$about" about-on-the-second-maximised
click_in "$main" -35 18
x until "$main" 1750 100 "$main_w" "$main_h" || fail "the main window does not restore on the second monitor ($(x find "$main"))"
# The restore is the window manager's state change and then the program's
# own request for its place: both are carried out once the program is idle,
# before the move asked here.
x place "$main" 150 60 "$main_w" "$main_h"
x until "$main" 150 60 "$main_w" "$main_h" || fail "the main window does not move to the first monitor ($(x find "$main"))"
centred_on_main "About Us" "$about" about-on-the-first
centred_on_main "Contact Us" "$contact" contact-us-on-the-first
x place "$main" 1700 80 "$main_w" "$main_h"
x until "$main" 1700 80 "$main_w" "$main_h" || fail "the main window does not move back to the second monitor ($(x find "$main"))"
centred_on_main "About Us" "$about" about-on-the-second
centred_on_main "Contact Us" "$contact" contact-us-on-the-second

# The second run ends by its close button, with code 0 and no X error.
click_in "$main" -15 18
for _ in $(seq 1 1200); do kill -0 "$heads_program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$heads_program" 2>/dev/null && fail "the program on two monitors did not end after its close button"
heads_status=0
wait "$heads_program" || heads_status=$?
heads_back
grep -q "X error" "$work/heads-program.err" &&
  fail "X errors on two monitors: $(grep "X error" "$work/heads-program.err" | head -5)"
[ "$heads_status" = 0 ] ||
  fail "the program on two monitors ended with code $heads_status: $(tail -n 20 "$work/heads-program.err")"
