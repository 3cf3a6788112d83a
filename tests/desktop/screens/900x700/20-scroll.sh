# shellcheck shell=bash
# A step of the desktop suite on a 900x700 screen, narrower than the main
# window's least size (940 wide), sourced by tests/desktop/desktop.
# The main window opens cut to the screen, every part of it painted, its
# title bar whole (the run ends with its close button). Its content scrolls
# under the title bar, the menu bar and the status bar: the scroll bar sits
# above the status bar, and scrolled to the right and back, the page moves
# while the title bar, the menu bar and the status bar's connection picture
# show what they showed.
within_screen "$main" "the main window"
x unpainted "$main" 8 >/dev/null || fail "parts of the main window are left black"
geometry "$main"
bars=$(x steady "$main" 0 0 0 52) || fail "the title bar and the menu bar do not settle"
status=$(x steady "$main" 0 $((g_h - 20)) 90 18) || fail "the status bar does not settle"
page=$(x steady "$main" 0 56 0 40) || fail "the page does not settle"
shot main-window "$main"
# The scroll bar's track right of its thumb, 31 rows above the window's
# bottom (the status bar and the bottom border below it): a page to the
# right, which is all there is.
before=$(x digest "$g_x" $((g_y + 56)) "$g_w" 40)
x click $((g_x + g_w - 40)) $((g_y + g_h - 31))
x differs "$g_x" $((g_y + 56)) "$g_w" 40 "$before" >/dev/null || fail "the page does not scroll"
x steady "$main" 0 56 0 40 >/dev/null || fail "the scrolled page does not settle"
x same "$main" "$bars" 0 0 0 52 || fail "the title bar or the menu bar scrolls with the page"
x same "$main" "$status" 0 $((g_h - 20)) 90 18 || fail "the status bar scrolls with the page"
shot scrolled "$main"
# The track left of the thumb: back to the start.
x click $((g_x + 40)) $((g_y + g_h - 31))
x same "$main" "$page" 0 56 0 40 || fail "scrolled back, the page does not show what it showed"
x same "$main" "$bars" 0 0 0 52 || fail "scrolled back, the title bar or the menu bar changed"
