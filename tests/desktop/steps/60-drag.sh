# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A drag of the title bar by 100 pixels moves the window by 100 pixels.
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
x drag $((n_x + 554)) $((n_y + 14)) $((n_x + 654)) $((n_y + 14))
x until "$main" $((n_x + 100)) "$n_y" "$n_w" "$n_h" || fail "a 100-pixel drag does not move the window 100 pixels"
shot dragged
