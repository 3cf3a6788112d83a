# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Under icewm, with its task bar shown (the harness hides it), whose system
# tray the program's icon docks in: the main window minimised into the tray
# while icewm restarts in its process (its --restart), the user looking
# again at once, or after a wait, and the program busy through the restart
# (stopped: it reads the old tray's end and the new one's announcement in
# one go, the new tray there before it looks). icewm's tray goes and comes back with its
# window's old id: the window comes back at once, or stays hidden with its
# icon docked in the new tray, whose double click brings it back; it is
# never hidden without an icon. Then the task bar is hidden again.
[ "$WM" = icewm ] || return 0
icewm_restart() {
  local check
  check=$(x wmcheck)
  HOME="$work/icewm-home" ICEWM_PRIVCFG="$work/icewm-home/.icewm" icewm --restart >>"$work/wm.log" 2>&1 ||
    fail "icewm --restart failed: $(tail -n 5 "$work/wm.log")"
  x wmagain "$check" || fail "icewm did not restart: $(tail -n 5 "$work/wm.log")"
  x wm || fail "icewm does not come back after its restart: $(tail -n 5 "$work/wm.log")"
}
printf '%s\n' "ShowTaskBar=1" >"$work/icewm-home/.icewm/preferences"
icewm_restart
tray_icon=$(x docked Marrowgate 30) || fail "the tray icon does not dock in icewm's tray"
geometry "$main"
read -r t_id t_x t_y t_w t_h <<<"$g_id $g_x $g_y $g_w $g_h"
shot icewm-tray
for pause in 0 2 3.5 busy; do
  click_in "$main" -54 18
  x gone "$main" || fail "minimising leaves the main window on the screen with icewm's tray there"
  x wmstate "$t_id" Withdrawn || fail "the window hidden in icewm's tray is not withdrawn"
  if [ $pause = busy ]; then
    kill -STOP "$program_pid"
    icewm_restart
    kill -CONT "$program_pid"
  else
    icewm_restart
    # The user looks again, at once or after a pause (icewm settling).
    sleep "$pause"
  fi
  if ! x find "$main" 0 >/dev/null; then
    x wmstate "$t_id" Withdrawn 0 || fail "the window is neither back nor in the tray after icewm restarted"
    tray_icon=$(x docked Marrowgate 30) ||
      fail "the window is hidden in the tray after icewm restarted (pause $pause s), and the tray has no icon"
    read -r i_id i_x i_y i_w i_h <<<"$tray_icon"
    shot icewm-tray-restarted
    x dclick $((i_x + i_w / 2)) $((i_y + i_h / 2))
  fi
  x until "$main" "$t_x" "$t_y" "$t_w" "$t_h" ||
    fail "the window does not come back where it was after icewm restarted (pause $pause s)"
  x unpainted "$main" 16 >/dev/null || fail "the main window is not painted after icewm restarted with it in the tray"
  x wmstate "$t_id" Normal || fail "the window is not in the normal state after icewm restarted with it in the tray"
  tray_icon=$(x docked Marrowgate 30) || fail "the icon does not dock in icewm's tray after its restart"
done
shot icewm-tray-back "$main"
printf '%s\n' "ShowTaskBar=0" >"$work/icewm-home/.icewm/preferences"
icewm_restart
