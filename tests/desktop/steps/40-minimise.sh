# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Minimise and restore: the same place and size as before.
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
click_in "$main" -54 18
x gone "$main" 10 || fail "minimise leaves the main window on the screen"
if [ "$WM" = none ]; then x map "$n_id"; else x activate "$n_id"; fi
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" || fail "the restored window is not where it was"
shot restored "$main"
x unpainted "$main" >/dev/null || fail "the restored window is not painted"
