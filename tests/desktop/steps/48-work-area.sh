# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop (on a
# laptop's screen by screens/1366x768/50-work-area.sh).
# The windows the program places keep inside the work area as the desktop
# has it when they are placed: a dock along the screen's bottom started
# after the program (mg-xdesk's, 60 pixels deep; under i3 its bar, with
# MG_DESKTOP_I3_BAR), then every administration window of the Tools menu,
# Help's Rules (taller than the space above the dock on a laptop's screen)
# and the main window's own maximise lie inside the screen above the dock.
# Under i3 the main window is floated for its maximise (tiled, it keeps its
# tile) and tiled again after. Where the dock is mg-xdesk's it goes again,
# and the own maximise covers the whole screen once more.
if [ "$WM" = i3 ] && [ -z "${MG_DESKTOP_I3_BAR:-}" ]; then
  return 0
fi
dock_id=""
if [ "$WM" = i3 ]; then
  line=$(x find "i3bar for output*") || fail "no i3 bar"
  read -r _ _ work_bottom _ _ <<<"$line"
else
  dock_id=$(x dock bottom 60) || fail "the dock does not come up"
  work_bottom=$((screen_h - 60))
fi
echo "desktop: $tag: the work area 0,0 ${screen_w}x$work_bottom"

# The window's part on the screen inside the work area (a maximised skinned
# window lies two pixels beyond the screen's left, top and right edges);
# a window placed by the program lies wholly on the screen.
inside_work_area() { # title what [maximised]
  geometry "$1"
  local left=$g_x top=$g_y right=$((g_x + g_w)) bottom=$((g_y + g_h))
  if [ -n "${3:-}" ]; then
    left=$((left < 0 ? 0 : left))
    top=$((top < 0 ? 0 : top))
    right=$((right > screen_w ? screen_w : right))
  fi
  if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ "$right" -gt "$screen_w" ] || [ "$bottom" -gt "$work_bottom" ]; then
    fail "$2 at $g_x,$g_y ${g_w}x$g_h is not inside the work area (0,0 ${screen_w}x$work_bottom)"
  fi
}

for entry in "${windows[@]}"; do
  title=${entry#*:}
  tools_item "${entry%%:*}" "$title"
  x steady "$title" 0 0 0 0 >/dev/null || fail "\"$title\" does not settle"
  inside_work_area "$title" "\"$title\""
  x key Escape
  x gone "$title" || fail "Escape does not close \"$title\""
done

# Help's Rules, by the keyboard; its Close button is its Cancel (Escape).
rules="Contact Us"
x key F10 Right Right Down Return
x find "$rules" >/dev/null || fail "Rules did not open"
x steady "$rules" 0 0 0 0 >/dev/null || fail "Rules does not settle"
inside_work_area "$rules" "Rules"
x unpainted "$rules" 8 >/dev/null || fail "parts of Rules are left black"
shot work-area-rules "$rules"
x key Escape
x gone "$rules" || fail "Escape does not close Rules"

# The main window's own maximise, and its restore.
if [ "$WM" = i3 ]; then
  geometry "$main"
  main_id=$((g_id))
  i3-msg "[id=$main_id] floating enable" >/dev/null || fail "i3 does not float the main window"
fi
geometry "$main"
read -r n_x n_y n_w n_h <<<"$g_x $g_y $g_w $g_h"
click_in "$main" -35 18
x unpainted "$main" 8 >/dev/null || fail "parts of the main window maximised by its button are left black"
inside_work_area "$main" "the main window maximised by its button" maximised
[ $((g_w * g_h * 100)) -ge $((screen_w * work_bottom * 95)) ] ||
  fail "the main window maximised by its button at $g_x,$g_y ${g_w}x$g_h covers less than 95 % of the work area"
shot work-area-maximised
x click $((g_x + g_w - 35)) $((g_y + 18 + 2)) # its restore
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" ||
  fail "the main window comes back from its own maximise at $(x find "$main" | cut -d' ' -f2-), not $n_x,$n_y ${n_w}x$n_h"
if [ "$WM" = i3 ]; then
  i3-msg "[id=$main_id] floating disable" >/dev/null || fail "i3 does not tile the main window again"
fi

# The dock gone, the own maximise has the whole screen again.
if [ -n "$dock_id" ]; then
  x unwindow "$dock_id"
  x gone Dock || fail "the dock stays"
  click_in "$main" -35 18
  x covers "$main" || fail "the main window maximised after the dock went does not cover the screen ($(x find "$main"))"
  geometry "$main"
  x click $((g_x + g_w - 35)) $((g_y + 18 + 2))
  x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" ||
    fail "the main window comes back from its own maximise at $(x find "$main" | cut -d' ' -f2-), not $n_x,$n_y ${n_w}x$n_h"
fi
