# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user types into an xterm beside the program, without a pause, while
# the window manager restarts again and again: openbox --restart five
# times, fluxbox restarted by its signal (SIGHUP) and by its menu's
# Restart, xfwm4 replaced by another xfwm4 twice, i3 restarted in place
# (i3-msg restart) three times, icewm by its --restart, its SIGHUP and its
# --restart again. Each time the keys are with nobody for a moment, and
# the program must not take them, since the user's last press to a window
# went to the xterm. Letters the window manager itself loses while it
# restarts reach no window; every other letter reaches the xterm, and none
# the program's chat box. The main window has not the keys, and a click on
# it gives them back. Without a window manager there is none to restart
# (step 96 clicks into an xterm). Under i3 the main window is tiled over
# the screen and the xterm floats above it (the harness's configuration).
case $WM in
  openbox | fluxbox | xfwm4 | i3 | icewm) ;;
  *) return 0 ;;
esac
find_chat_box
typed="$work/typed-restart"
start_xterm 40x4-20-20 "$typed"
x click $((g_x + 120)) $((g_y + 30))
x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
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
      for _ in $(seq 1 300); do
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
done_lines=0
if [ "$WM" = fluxbox ]; then
  # Ten lines, the signal while they are typed; then the menu, the last
  # five lines typed as soon as Restart is chosen.
  type_on "${text:0:110}"
  restart_wm signal
  wait "$typer" || fail "the typing beside did not end well"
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
  fail "the xterm has letters out of order or never typed after $WM restarted: \"$got\""
echo "desktop: $tag: ${#got} of 150 letters in the xterm as $WM restarted ${#restarts[@]} times"
[ "$(tail -n 1 "$typed")" = "$last_line" ] ||
  fail "the letters typed after $WM restarted did not reach the xterm (it has \"$got\")"
x focused "Typing beside" || fail "the program took the keys from the xterm as $WM restarted"
shot wm-restart-beside
chat=$(chat_box_text)
[ -z "$chat" ] || fail "letters typed into the xterm reached the program's chat box as $WM restarted: \"$chat\""
x focused "$main" || fail "a click on the main window does not give it the keys after $WM restarted"
kill "$beside"
x gone "Typing beside" || fail "the xterm stays"
