# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The stacking the user chose stays through a window manager's restart: an
# xterm opened after the program, over the main window's corner, and typed
# into stays above the main window with the keys. The window manager
# restarts while the user types, and again while the user is idle (the
# last press still went to the xterm): openbox by its --restart, then
# killed outright and started again; fluxbox by its signal (SIGHUP), then
# killed and started again; icewm
# by its --restart; xfwm4 replaced by another xfwm4; i3 restarted in place,
# then killed and started again. After a crash (MG_DESKTOP_WM_CRASHED) the
# program runs without one, and the crashed kind of window manager starts
# anew. After each, the xterm is the top window, has the keys, and a word
# typed reaches it (a window manager started anew may give the keys to
# another window of its choosing, as it does without the program: never
# the program's). Without the program a window manager keeps that order
# too (the windows in the order they were mapped, the xterm above).
if [ -n "$crashed" ]; then
  kinds=(start)
else
  case $WM in
    openbox) kinds=(openbox-typing openbox-idle kill) ;;
    fluxbox) kinds=(signal-typing signal-idle kill) ;;
    icewm) kinds=(icewm-typing icewm-idle) ;;
    xfwm4) kinds=(replace-typing replace-idle) ;;
    i3) kinds=(i3-typing kill) ;;
    *) return 0 ;;
  esac
fi
stacked="$work/typed-stacking"
# The window manager of this run started as the desktop started it (its
# settings made there), its process in wm_pid.
start_wm_again() {
  case ${crashed:-$WM} in
    fluxbox) HOME="$work/fluxbox-home" fluxbox -log "$work/wm.log" >>"$work/wm.log" 2>&1 & ;;
    i3) i3 -c "$work/i3.conf" >>"$work/wm.log" 2>&1 & ;;
    xfwm4) xfwm4 --compositor=off >>"$work/wm.log" 2>&1 & ;;
    icewm) HOME="$work/icewm-home" ICEWM_PRIVCFG="$work/icewm-home/.icewm" icewm >>"$work/wm.log" 2>&1 & ;;
    *) "${crashed:-$WM}" --sm-disable --debug >>"$work/wm.log" 2>&1 & ;;
  esac
  wm_pid=$!
  pids+=("$wm_pid")
}
# The window manager restarts once, the way `kind` names, and is back.
restart_under_xterm() { # kind
  local check starts answer
  check=$(x wmcheck)
  case ${1%-*} in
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
    signal)
      # fluxbox writes its log anew as it starts again (the mark goes); on
      # a loaded machine its re-exec took over 30 s.
      echo "restart asked by the desktop suite" >>"$work/wm.log"
      kill -HUP "$wm_pid"
      for _ in $(seq 1 3000); do
        ! grep -q "^restart asked by the desktop suite$" "$work/wm.log" && grep -q "Fluxbox version" "$work/wm.log" &&
          break
        sleep 0.1
      done
      grep -q "^restart asked by the desktop suite$" "$work/wm.log" &&
        fail "fluxbox does not restart: $(tail -n 5 "$work/wm.log")"
      ;;
    icewm)
      HOME="$work/icewm-home" ICEWM_PRIVCFG="$work/icewm-home/.icewm" icewm --restart >>"$work/wm.log" 2>&1 ||
        fail "icewm --restart failed: $(tail -n 5 "$work/wm.log")"
      x wmagain "$check" || fail "icewm did not restart: $(tail -n 5 "$work/wm.log")"
      ;;
    replace)
      xfwm4 --replace --compositor=off >>"$work/wm.log" 2>&1 &
      wm_pid=$!
      pids+=("$wm_pid")
      x newwm "$check" 30 || fail "xfwm4 --replace does not take over: $(tail -n 5 "$work/wm.log")"
      ;;
    i3)
      answer=$(i3-msg restart 2>&1) || fail "i3-msg restart failed: $answer"
      [[ $answer == *'"success":true'* ]] || fail "i3 does not restart: $answer"
      x wmagain "$check" || fail "i3 did not restart: $(tail -n 5 "$work/wm.log")"
      ;;
    kill)
      kill -KILL "$wm_pid"
      wait "$wm_pid" 2>/dev/null || true
      x nowm || fail "$WM killed still announces itself"
      start_wm_again
      ;;
    start) start_wm_again ;;
  esac
  x wm 30 || fail "no window manager after $1: $(tail -n 5 "$work/wm.log")"
}
geometry "$main"
# Over the main window's bottom right corner (under i3, which tiles the main
# window over the screen, floating over it).
start_xterm "40x4+$((g_x + g_w - 150))+$((g_y + g_h - 50))" "$stacked"
b_x=$g_x
b_y=$g_y
x click $((b_x + 40)) $((b_y + 30))
x focused "Typing beside" || fail "a click on the xterm does not give it the keys"
x top "Typing beside" || fail "the xterm opened after the program is not above it: $(x stack | tr '\n' '|')"
lines() { wc -l <"$stacked"; }
round=0
for kind in "${kinds[@]}"; do
  round=$((round + 1))
  word="stays$round"
  typer=""
  if [[ $kind == *-typing ]]; then
    # Typing on as the window manager restarts: a word and its line's end.
    "$XDESK" type "ahead$round"$'\n' 100 &
    typer=$!
    pids+=("$typer")
  fi
  restart_under_xterm "$kind"
  [ -z "$typer" ] || wait "$typer" || fail "the typing into the xterm did not end well"
  x top "Typing beside" ||
    fail "the program came above the xterm the user was in after $kind: $(x stack | tr '\n' '|')"
  if ! x focused "Typing beside" 5; then
    # A window manager started anew gives the keys to a window of its own
    # choosing: icewm and openbox, after a crash, to "Left running", the
    # same without the program. Only the program must not have them; the
    # user clicks back into the xterm.
    [[ $kind == @(kill|start) ]] || fail "the program took the keys from the xterm after $kind"
    ! x focused "$main" 1 || fail "the program took the keys from the xterm after $kind"
    x click $((b_x + 40)) $((b_y + 30))
    x focused "Typing beside" || fail "a click on the xterm does not give it the keys after $kind"
  fi
  done_lines=$(lines)
  x type "$word"$'\n'
  for _ in $(seq 1 100); do
    [ "$(lines)" -gt "$done_lines" ] && break
    sleep 0.1
  done
  grep -q "$word\$" "$stacked" ||
    fail "the word typed after $kind did not reach the xterm (it has \"$(tr '\n' '|' <"$stacked")\")"
  x top "Typing beside" || fail "the program came above the xterm after $kind and a word: $(x stack | tr '\n' '|')"
  echo "desktop: $tag: the xterm stays above the program with the keys after $kind"
done
shot wm-restart-stacking
# A click on the main window gives it the keys again.
click_in "$main" 400 15
x focused "$main" || fail "a click on the main window does not give it the keys after the restarts"
kill "$beside"
x gone "Typing beside" || fail "the xterm stays"
