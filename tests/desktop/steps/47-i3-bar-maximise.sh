# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Only under i3 with its bar along the screen's bottom (desktop.i3.bar,
# MG_DESKTOP_I3_BAR): i3 has no maximised state and publishes no work area;
# its bar reserves its strip by its strut. The main window floated (as
# `i3-msg floating enable` asks), its own maximise puts it, frame and all,
# over the screen above the bar: inside the screen, not over the bar, and
# covering at least 95 % of that area, painted whole. Its restore button
# brings it back where it was; it is tiled again after.
[ "$WM" = i3 ] && [ -n "${MG_DESKTOP_I3_BAR:-}" ] || return 0
line=$(x find "i3bar for output*") || fail "no i3 bar"
read -r _ b_x b_y b_w b_h <<<"$line"
[ "$b_y" -gt $((screen_h / 2)) ] && [ $((b_y + b_h)) -eq "$screen_h" ] || fail "the i3 bar is not at the bottom ($line)"
geometry "$main"
main_id=$((g_id))
i3-msg "[id=$main_id] floating enable" >/dev/null || fail "i3 does not float the main window"
geometry "$main"
[ "$g_w" -lt "$screen_w" ] || fail "the main window floated by i3 still covers the screen ($(x find "$main"))"
read -r f_x f_y f_w f_h <<<"$g_x $g_y $g_w $g_h"
shot bar-floating

click_in "$main" -35 18 # its own maximise
x unpainted "$main" 8 >/dev/null || fail "parts of the main window maximised by its button are left black"
geometry "$main"
echo "desktop: $tag: maximised at $g_x,$g_y ${g_w}x$g_h; the screen above the bar 0,0 ${screen_w}x$b_y"
if [ "$g_x" -lt 0 ] || [ "$g_y" -lt 0 ] || [ $((g_x + g_w)) -gt "$screen_w" ] || [ $((g_y + g_h)) -gt "$b_y" ]; then
  fail "the main window maximised by its button at $g_x,$g_y ${g_w}x$g_h is not inside the screen above the bar (0,0 ${screen_w}x$b_y)"
fi
[ $((g_w * g_h * 100)) -ge $((screen_w * b_y * 95)) ] ||
  fail "the main window maximised by its button at $g_x,$g_y ${g_w}x$g_h covers less than 95 % of the screen above the bar"
shot bar-maximised

geometry "$main"
x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # its restore
x until "$main" "$f_x" "$f_y" "$f_w" "$f_h" ||
  fail "the main window comes back from its own maximise at $(x find "$main" | cut -d' ' -f2-), not $f_x,$f_y ${f_w}x$f_h"
x until "$main" "$f_x" "$f_y" "$f_w" "$f_h" 0 || fail "the main window restored by its button moves on ($(x find "$main"))"
shot bar-restored

i3-msg "[id=$main_id] floating disable" >/dev/null || fail "i3 does not tile the main window again"
geometry "$main"
[ "$g_w" -eq "$screen_w" ] || fail "the main window tiled again by i3 does not have the screen's width ($(x find "$main"))"
