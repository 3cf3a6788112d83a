# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Maximise: the window covers the screen, every part of it painted; restore
# puts it back.
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
click_in "$main" -35 18
x covers "$main" || fail "maximise does not cover the screen ($(x find "$main"))"
sleep 1
shot maximised "$main"
x unpainted "$main" >/dev/null || fail "parts of the maximised window are left black"
geometry "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # the restore button, where the maximise button was
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "restore does not bring the window back"
sleep 1
x unpainted "$main" >/dev/null || fail "parts of the restored window are left black"
shot restored-again "$main"
