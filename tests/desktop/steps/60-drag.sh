# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A drag of the title bar by 100 pixels moves the window by 100 pixels. A
# drag above the screen's top stops with the window's top at the screen's
# top (its title bar whole), and the window comes back down.
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
x drag $((n_x + 554)) $((n_y + 14)) $((n_x + 654)) $((n_y + 14))
x until "$main" $((n_x + 100)) "$n_y" "$n_w" "$n_h" || fail "a 100-pixel drag does not move the window 100 pixels"
shot dragged
x drag $((n_x + 654)) $((n_y + 14)) $((n_x + 654)) 2
x until "$main" $((n_x + 100)) 0 "$n_w" "$n_h" || fail "a drag above the screen's top takes the title bar off the screen"
shot dragged-to-the-top "$main"
x drag $((n_x + 654)) 14 $((n_x + 654)) $((n_y + 14))
x until "$main" $((n_x + 100)) "$n_y" "$n_w" "$n_h" || fail "the window does not come back down"
