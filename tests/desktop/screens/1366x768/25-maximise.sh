# shellcheck shell=bash
# A step of the desktop suite on a 1366x768 screen, sourced by
# tests/desktop/desktop.
# Maximised, the window covers the screen, every part of it painted, the
# message box and Send Message above the status bar; restored, it comes back
# to the bounds it opened with (within the screen), not to its design size.
geometry "$main"
read -r n_x n_y n_w n_h <<<"$g_x $g_y $g_w $g_h"
click_in "$main" -35 18
x covers "$main" || fail "maximise does not cover the screen ($(x find "$main"))"
x unpainted "$main" 8 >/dev/null || fail "parts of the maximised window are left black"
shot maximised "$main"
geometry "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # the restore button, where the maximise button was
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "restore does not bring the window back to $n_x $n_y $n_w $n_h"
within_screen "$main" "the restored main window"
