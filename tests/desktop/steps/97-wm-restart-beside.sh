# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user types into an xterm near the program, without a pause, while
# the window manager restarts again and again: openbox --restart five
# times, fluxbox restarted by its signal (SIGHUP) and by its menu's
# Restart, xfwm4 replaced by another xfwm4 twice, i3 restarted in place
# (i3-msg restart) three times, icewm by its --restart, its SIGHUP and its
# --restart again. Each time the keys are with nobody for a moment, or a
# window manager coming back gives them to the program's window, and the
# program must not keep them, since the user's last press to a window went
# to the xterm: every letter reaches the xterm but those the window
# manager loses itself (the same typing and restarts without the program:
# `wm_loses`) and at most one a restart more (below), and none the
# program's chat box. The xterm lies over the
# main window's corner, then beside it (under i3, which tiles the main
# window over the screen and floats the xterm above it, over it only). The main window has not the keys, and a click
# on it gives them back. Then the user's own switch to the program right
# after a restart takes the keys (below). Without a window manager there
# is none to restart (step 96 clicks into an xterm).
case $WM in
  openbox | fluxbox | xfwm4 | i3 | icewm) ;;
  *) return 0 ;;
esac
find_chat_box
typed="$work/typed-restart"
# Fifteen lines of ten letters, each ended by Return (the xterm's cat
# writes a line as it ends): 150 letters, a tenth of a second apart.
alphabet=abcdefghijklmnopqrstuvwxyz
text=""
for i in $(seq 0 14); do
  text+="${alphabet:i:10}"$'\n'
done
lines() { wc -l <"$typed"; }
# The window manager restarts once (how: its argument), and is back.
restart_wm() { # how [text typed once the menu's Restart is chosen]
  local check starts answer
  check=$(x wmcheck)
  case $1 in
    openbox)
      # openbox writes its start's lines once more (it may keep its window).
      starts=$(grep -c "Moving to desktop" "$work/wm.log" || true)
      openbox --restart
      for _ in $(seq 1 300); do
        [ "$(grep -c "Moving to desktop" "$work/wm.log" || true)" -gt "$starts" ] && break
        sleep 0.1
      done
      [ "$(grep -c "Moving to desktop" "$work/wm.log" || true)" -gt "$starts" ] ||
        fail "openbox does not restart: $(tail -n 5 "$work/wm.log")"
      ;;
    signal | menu)
      # fluxbox writes its log anew as it starts again (the mark goes).
      echo "restart asked by the desktop suite" >>"$work/wm.log"
      if [ "$1" = signal ]; then
        kill -HUP "$wm_pid"
      else
        # Its root menu, by a right click on the desktop left of the main
        # window: fluxbox centres its title on the pointer, and Restart,
        # its one item, is the row below. Typing goes on once it is chosen.
        geometry "$main"
        [ "$g_x" -gt 80 ] || fail "no desktop left of the main window for fluxbox's menu"
        menu_x=$((g_x / 2))
        menu_y=$((g_y + g_h / 2))
        x click "$menu_x" "$menu_y" 3
        x click "$menu_x" $((menu_y + 16))
        type_on "$2"
      fi
      # Until fluxbox has started again: on a loaded machine its re-exec
      # took over 30 s; only a hang (five minutes) ends the wait.
      for _ in $(seq 1 3000); do
        ! grep -q "^restart asked by the desktop suite$" "$work/wm.log" && grep -q "Fluxbox version" "$work/wm.log" &&
          break
        sleep 0.1
      done
      grep -q "^restart asked by the desktop suite$" "$work/wm.log" &&
        fail "fluxbox does not restart ($1): $(tail -n 5 "$work/wm.log")"
      ;;
    xfwm4)
      xfwm4 --replace --compositor=off >>"$work/wm.log" 2>&1 &
      wm_pid=$!
      pids+=("$wm_pid")
      x newwm "$check" 30 || fail "xfwm4 --replace does not take over: $(tail -n 5 "$work/wm.log")"
      ;;
    i3)
      # i3 runs itself again in its process, and the new one answers the
      # restart once it has taken the windows over. Its window, the one it
      # announces itself by, is made anew with the old one's id (as are
      # its frames), so the old one's end is what shows the restart.
      answer=$(i3-msg restart 2>&1) || fail "i3-msg restart failed: $answer"
      [[ $answer == *'"success":true'* ]] || fail "i3 does not restart: $answer"
      x wmagain "$check" || fail "i3 did not restart: $(tail -n 5 "$work/wm.log")"
      ;;
    icewm | icewm-signal)
      # icewm runs itself again in its process, asked by its --restart (a
      # message to the running one) or its SIGHUP; its window is made anew
      # with the old one's id.
      if [ "$1" = icewm ]; then
        HOME="$work/icewm-home" ICEWM_PRIVCFG="$work/icewm-home/.icewm" icewm --restart >>"$work/wm.log" 2>&1 ||
          fail "icewm --restart failed: $(tail -n 5 "$work/wm.log")"
      else
        kill -HUP "$wm_pid"
      fi
      x wmagain "$check" || fail "icewm did not restart ($1): $(tail -n 5 "$work/wm.log")"
      ;;
  esac
  x wm || fail "$WM does not come back after its restart ($1): $(tail -n 5 "$work/wm.log")"
}
case $WM in
  openbox) restarts=(openbox openbox openbox openbox openbox) ;;
  fluxbox) restarts=(signal menu) ;;
  xfwm4) restarts=(xfwm4 xfwm4) ;;
  i3) restarts=(i3 i3 i3) ;;
  icewm) restarts=(icewm icewm-signal icewm) ;;
esac
# Typing, in the background (its process in `typer`).
typer=""
type_on() {
  "$XDESK" type "$1" 100 &
  typer=$!
  pids+=("$typer")
}
# The letters a window manager loses itself as it restarts, the same
# typing and restarts without the program, on a loaded machine (other
# builds beside, a load of 30 on 8 cores): openbox 1 or 2 of 150 in 3
# runs, xfwm4 up to 7 (0, 5, 6, 7), icewm 0 or 1 (0, 1, 1), i3 none in 3;
# fluxbox by its signal none in 7 (its menu: below).
case $WM in
  openbox) wm_loses=3 ;;
  xfwm4) wm_loses=8 ;;
  icewm) wm_loses=2 ;;
  *) wm_loses=0 ;;
esac
# The text typed into an xterm at the geometry while the window manager
# restarts; `where` names the place in messages and pictures.
type_through_restarts() { # geometry where
  local where=$2 done_lines got
  start_xterm "$1" "$typed"
  b_x=$g_x
  b_y=$g_y
  x click $((b_x + 40)) $((b_y + 30))
  x focused "Typing beside" || fail "a click on the xterm $where does not give it the keys"
  done_lines=0
  if [ "$WM" = fluxbox ]; then
    # Ten lines, the signal while they are typed (without the program none
    # is lost); then the menu, the last five lines typed as soon as
    # Restart is chosen.
    type_on "${text:0:110}"
    restart_wm signal
    wait "$typer" || fail "the typing beside did not end well"
    for _ in $(seq 1 600); do
      [ "$(lines)" -ge 10 ] && [ "$(tail -c 2 "$typed" | head -c 1)" = s ] && break
      sleep 0.1
    done
    got=$(tr -d '\n' <"$typed")
    # Without the program none is lost; with it, one at most: typed as
    # fluxbox, starting, leaves the keys with nobody while it takes the
    # xterm into its frame, before the program's record holds the keyboard
    # (on a loaded machine, none in 21 runs since it does).
    echo "desktop: $tag: ${#got} of 100 letters in the xterm $where as fluxbox restarted by its signal"
    [ "${#got}" -ge 99 ] ||
      fail "$((100 - ${#got})) of 100 letters typed into the xterm $where were lost as fluxbox restarted by its signal (without the program none are): \"$got\""
    restart_wm menu "${text:110}"
  else
    type_on "$text"
    for how in "${restarts[@]}"; do
      done_lines=$(lines)
      restart_wm "$how"
      # Letters typed after the window manager came back reach the xterm (a
      # line ends there) before it restarts again.
      for _ in $(seq 1 300); do
        [ "$(lines)" -gt "$done_lines" ] && break
        kill -0 "$typer" 2>/dev/null || break
        sleep 0.1
      done
    done
  fi
  wait "$typer" || fail "the typing beside did not end well"
  last_line=${alphabet:14:10}
  for _ in $(seq 1 600); do
    [ "$(tail -n 1 "$typed")" = "$last_line" ] && break
    sleep 0.1
  done
  got=$(tr -d '\n' <"$typed")
  # What reached the xterm is the text, less letters lost on the way.
  python3 - "$got" "$(printf '%s' "$text" | tr -d '\n')" <<'EOF' ||
import sys
got, sent = sys.argv[1], iter(sys.argv[2])
sys.exit(0 if all(c in sent for c in got) else 1)
EOF
    fail "the xterm $where has letters out of order or never typed after $WM restarted: \"$got\""
  echo "desktop: $tag: ${#got} of 150 letters in the xterm $where as $WM restarted ${#restarts[@]} times"
  # fluxbox's menu leaves the keys with the desktop under the pointer as it
  # restarts: the letters typed as Restart is chosen are its own to lose
  # (without the program 2 to 10 of them on a loaded machine), and only
  # their order counts.
  # Beyond the window manager's own loss, one letter a restart at most: a
  # window manager with the program's windows to take in as well leaves the
  # keys with nobody longer as it comes back, and a letter typed there
  # before the program's record holds the keyboard for the xterm (its
  # thread late on a loaded machine) is lost (openbox 0 to 5 of 150 in six
  # runs under a load of 30 on 8 cores; fluxbox, i3 and icewm none).
  allowed=$((wm_loses + ${#restarts[@]}))
  [ "$WM" = fluxbox ] || [ "${#got}" -ge $((150 - allowed)) ] ||
    fail "$((150 - ${#got})) of 150 letters typed into the xterm $where were lost as $WM restarted ${#restarts[@]} times (without the program $wm_loses at most, and one a restart allowed the program): \"$got\""
  x focused "Typing beside" || fail "the program took the keys from the xterm $where as $WM restarted"
  shot "wm-restart-$where"
  chat=$(chat_box_text)
  [ -z "$chat" ] || fail "letters typed into the xterm $where reached the program's chat box as $WM restarted: \"$chat\""
  x focused "$main" || fail "a click on the main window does not give it the keys after $WM restarted"
}
geometry "$main"
m_x=$g_x
m_y=$g_y
m_w=$g_w
m_h=$g_h
# Over the main window's bottom right corner.
type_through_restarts "40x4+$((m_x + m_w - 150))+$((m_y + m_h - 50))" over
if [ "$WM" != i3 ]; then
  kill "$beside"
  x gone "Typing beside" || fail "the xterm stays"
  # Beside the main window, left of its bottom, narrower.
  [ "$m_x" -ge 140 ] || fail "no room left of the main window for the xterm (it is at $m_x)"
  type_through_restarts "18x4+6+$((m_y + m_h - 80))" beside
  geometry "Typing beside"
  [ $((g_x + g_w)) -le "$m_x" ] || fail "the xterm beside the main window overlaps it ($g_x+$g_w, the main window at $m_x)"
fi
# The user's own switch to the program right after a restart: typing in the
# xterm as the window manager restarts, then, 1.5 s after it was asked to,
# Alt+Tab (fluxbox's and icewm's own binding) or a task bar's request
# (wmctrl -a, under i3, which binds no such key here): the window manager
# gives the program the keys for the user, and the next word typed lands
# in the chat box, not in the xterm.
case $WM in
  fluxbox) how=signal ;;
  icewm) how=icewm-signal ;;
  i3) how=i3 ;;
  *) how="" ;;
esac
if [ -n "$how" ]; then
  x click $((b_x + 40)) $((b_y + 30))
  x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
  : >"$typed"
  type_on "${text:0:11}"
  asked=$(date +%s%N)
  restart_wm "$how"
  wait "$typer" || fail "the typing beside did not end well"
  left=$((1500 - ($(date +%s%N) - asked) / 1000000))
  [ "$left" -le 0 ] || sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
  # fluxbox switches as Tab is pressed, and grabs the keyboard until Alt
  # is let go: Alt is held until the switch is seen, as a hand holds it
  # (let go at once, before fluxbox's grab, fluxbox would wait for a
  # release that never comes); icewm switches as Alt is let go.
  case $WM in
    i3) wmctrl -a "${main%\*}" || fail "wmctrl -a found no window \"${main%\*}\"" ;;
    fluxbox)
      x press alt
      x key Tab
      ;;
    *) x key alt+Tab ;;
  esac
  x focused "$main" || fail "$WM's switch to the program 1.5 s after its restart does not give it the keys"
  [ "$WM" != fluxbox ] || x release alt
  # The binding lets the keyboard go.
  x keyboard || fail "$WM holds the keyboard after its switch"
  x type switched
  chat=$(chat_box_text)
  [ "$chat" = switched ] ||
    fail "the word typed after the switch to the program 1.5 s after $WM restarted is not in the chat box (it has \"$chat\", the xterm \"$(tr -d '\n' <"$typed")\")"
  echo "desktop: $tag: the user's switch to the program 1.5 s after $WM restarted took the keys"
fi
kill "$beside"
x gone "Typing beside" || fail "the xterm stays"
