# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# What the window manager gives a window stays through the program's own
# dialogs: the main window made full screen by the window manager (under i3
# as `i3-msg fullscreen enable` asks, tiled beside an xterm so that its tile
# is not the screen; elsewhere through _NET_WM_STATE, with above and sticky
# too, as `wmctrl -b` asks), then About Us, Rules (its window titled
# "Contact Us") and User Preferences opened from the menus by the keyboard,
# each above the main window with the keys, and closed with Escape.
# Throughout, the main window covers the screen and its _NET_WM_STATE keeps
# every state the window manager set (i3 ended the full screen as the
# program asked it to activate a dialog it had focused already); the keys
# come back to it. Full screen ended, it is back where it was. Not without a
# window manager, which gives no state.
[ "$WM" != none ] || return 0
if [ "$WM" = i3 ]; then
  xterm -title "Tiled beside" -e cat &
  tiled=$!
  pids+=("$tiled")
  x find "Tiled beside" >/dev/null || fail "the xterm does not come up"
fi
geometry "$main"
main_id=$((g_id))
read -r n_x n_y n_w n_h <<<"$g_x $g_y $g_w $g_h"
if [ "$WM" = i3 ] && [ "$n_w" -ge "$screen_w" ]; then
  fail "i3 does not tile the main window beside the xterm ($(x find "$main"))"
fi
if [ "$WM" = i3 ]; then
  i3-msg "[id=$main_id] fullscreen enable" >/dev/null || fail "i3 does not make the main window full screen"
else
  x fullscreen "$main"
  wmctrl -i -r "$main_id" -b add,above,sticky || fail "wmctrl does not reach the window manager"
fi
x covers "$main" || fail "the main window made full screen does not cover the screen ($(x find "$main"))"
# The states the window manager gave (a full-screen window stays above the
# others under xfwm4 without the above state; openbox has no sticky state),
# but for the focus, which goes to the dialogs.
state=$(x netstate "$main" fullscreen) || fail "the main window made full screen has no _NET_WM_STATE_FULLSCREEN ($state)"
given=""
for s in $state; do
  [ "$s" = focused ] || given="$given $s"
done
echo "desktop: $tag: the window manager's states of the full-screen main window:$given"
# Whether the main window still has every state given, and covers the
# screen; `when` says after what.
still_given() { # when
  x covers "$main" || fail "the main window does not cover the screen $1 ($(x find "$main"))"
  # shellcheck disable=SC2086 # the states, a word each
  x netstate "$main" $given >/dev/null || fail "the main window's _NET_WM_STATE lacks one of \"${given# }\" $1"
}
still_given "as the window manager made it full screen"
shot full-screen "$main"

for item in "Right Right Down Down Down Return:About Us:about" "Right Right Down Return:Contact Us:rules" \
  "Right Down Return:User Preferences:preferences"; do
  keys=${item%%:*}
  title=${item#*:}
  title=${title%%:*}
  # shellcheck disable=SC2086 # the keys, a word each
  x key F10 $keys
  x find "$title" >/dev/null || fail "\"$title\" (${item##*:}) did not open over the full-screen main window"
  x top "$title" || fail "\"$title\" is not above the full-screen main window ($(x stack | tr '\n' '|'))"
  x focused "$title" || fail "\"$title\" over the full-screen main window does not have the keys"
  still_given "with \"$title\" open"
  shot "full-screen-${item##*:}"
  x key Escape
  x gone "$title" || fail "Escape does not close \"$title\""
  x focused "$main" || fail "the full-screen main window does not have the keys back after \"$title\""
  still_given "after \"$title\" closed"
done
shot full-screen-after "$main"

if [ "$WM" = i3 ]; then
  i3-msg "[id=$main_id] fullscreen disable" >/dev/null || fail "i3 does not end the main window's full screen"
else
  wmctrl -i -r "$main_id" -b remove,above,sticky || fail "wmctrl does not reach the window manager"
  x fullscreen "$main" off
fi
x until "$main" "$n_x" "$n_y" "$n_w" "$n_h" ||
  fail "the main window comes back from full screen at $(x find "$main" | cut -d' ' -f2-), not $n_x,$n_y ${n_w}x$n_h"
x netstate "$main" -fullscreen -above -sticky >/dev/null || fail "the main window keeps a state after full screen ended"
if [ "$WM" = i3 ]; then
  kill "$tiled"
  x gone "Tiled beside" || fail "the xterm stays"
  x covers "$main" || fail "the main window does not have the screen again after the xterm closed ($(x find "$main"))"
fi
