# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Keys typed the moment a dialog closes go to the window below it, also
# while the window manager has not yet got round to focusing that window (a
# busy machine). System Settings, opened from the menu, is closed with
# Escape while the window manager is held still, the pointer over the
# dialog (its frame, left where it was, would take the keys); Alt+T and M
# then open User Administration once the window manager goes on.
# (While it is held the window manager answers nothing: the program's
# idleness is asked without it, `wm_held`.)
hold_wm() { [ -z "$wm_pid" ] || { kill -STOP "$wm_pid" && wm_held=1; }; }
resume_wm() { [ -z "$wm_held" ] || { kill -CONT "$wm_pid"; wm_held=""; }; }
stuck() { resume_wm; fail "$@"; }
x key alt+t Down
x key Return
geometry "System Settings"
x move $((g_x + g_w / 2)) $((g_y + g_h / 2))
x focused "System Settings" >/dev/null || fail "System Settings does not have the keyboard"
hold_wm
x key Escape
x gone "System Settings" || stuck "Escape does not close System Settings"
x key alt+t m
resume_wm
x find "User Administration" >/dev/null ||
  fail "Alt+T and M typed as System Settings closed, the window manager busy, do not open User Administration"
x focused "User Administration" >/dev/null || fail "User Administration does not have the keyboard"
geometry "User Administration"
x still "$g_x" "$g_y" "$g_w" "$g_h" >/dev/null || fail "User Administration keeps changing"
shot keys-as-a-dialog-closes
x key Escape
x gone "User Administration" || fail "Escape does not close User Administration"
x focused "$main" >/dev/null || fail "the main window does not have the keyboard back"
