# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A modal dialog stays above its owner and keeps the keys through whatever
# happens to the window manager: with the Signal Administrator and its Add
# Ticket open, the window manager stopped, started again, replaced by
# another (--replace) and killed outright (its window gone, still named on
# the root window); after each, and after a click on the disabled main
# window, Add Ticket is the top window with the keyboard, and the program
# writes no X error meanwhile. Without a window manager the main window is
# raised on the server above the dialogs (as a window manager that goes may
# leave it), and a click on it brings Add Ticket back to the top with the
# keys. Escape then closes Add Ticket and the Signal Administrator.
x_errors() { grep -c "X error" "$work/program.err" || true; }
# Add Ticket's labels, which nothing changes while it is open: on top, the
# dialog shows them again once it is painted (a window raised without a
# window manager shows what was there before until the program paints it).
labels="10 40 100 380"
dialog_on_top() { # after what
  x top "Add Ticket" || fail "Add Ticket is not the top window after $1: $(x stack | tr '\n' '|')"
  x focused "Add Ticket" || fail "Add Ticket does not have the keyboard after $1"
  # shellcheck disable=SC2086 # the part is four numbers
  x same "Add Ticket" "$shown" $labels ||
    fail "Add Ticket does not show itself again after $1 ($(x checksum "Add Ticket" $labels), not $shown)"
}
# A click on the main window's title bar, left of the dialogs.
click_main() {
  click_in "$main" 250 15
  dialog_on_top "$1"
}
start_wm() { # options
  "$WM" "$@" --sm-disable --debug >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
}

tools_item 140 "Signal Administrator"
geometry "Signal Administrator"
x click $((g_x + 215)) $((g_y + g_h - 60)) # Add Ticket
geometry "Add Ticket"
x top "Add Ticket" || fail "Add Ticket is not the top window: $(x stack | tr '\n' '|')"
x focused "Add Ticket" || fail "Add Ticket does not have the keyboard"
# Painted whole and still, then read.
x unpainted "Add Ticket" 16 >/dev/null || fail "Add Ticket is not painted"
# shellcheck disable=SC2086
shown=$(x steady "Add Ticket" $labels) || fail "Add Ticket does not settle"
errors=$(x_errors)
if [ "$WM" = none ]; then
  x raise "$main"
  x top "$main" || fail "the main window is not raised on the server: $(x stack | tr '\n' '|')"
  click_main "a click on the main window raised above it"
  shot dialog-after-raise
else
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  x nowm || fail "$WM does not stop"
  dialog_on_top "$WM stopped"
  click_main "$WM stopped and a click on the main window"
  shot dialog-without-wm

  start_wm
  x wm || fail "$WM does not start again: $(tail -n 5 "$work/wm.log")"
  dialog_on_top "$WM started again"
  click_main "$WM started again and a click on the main window"

  replaced=$wm_pid
  check=$(x wmcheck)
  start_wm --replace
  wait "$replaced" 2>/dev/null || true
  x newwm "$check" || fail "$WM --replace does not take over: $(tail -n 5 "$work/wm.log")"
  dialog_on_top "$WM replaced"
  click_main "$WM replaced and a click on the main window"

  kill -9 "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  x nowm || fail "$WM killed still announces itself"
  dialog_on_top "$WM killed"
  start_wm
  x wm || fail "$WM does not start after it was killed: $(tail -n 5 "$work/wm.log")"
  dialog_on_top "$WM started after it was killed"
  # The windows the window manager took in are painted again.
  x unpainted "$main" 16 >/dev/null || fail "the main window is left unpainted after $WM started again"
  x unpainted "Signal Administrator" 16 >/dev/null ||
    fail "the Signal Administrator is left unpainted after $WM started again"
  shot dialog-wm-restarted
fi
[ "$(x_errors)" = "$errors" ] || fail "X errors with the dialog open: $(grep "X error" "$work/program.err" | tail -n 5)"
x key Escape
x gone "Add Ticket" || fail "Escape does not close Add Ticket"
x top "Signal Administrator" || fail "the Signal Administrator is not on top after Add Ticket"
x key Escape
x gone "Signal Administrator" || fail "Escape does not close the Signal Administrator"
