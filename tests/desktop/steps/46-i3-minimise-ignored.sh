# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Only under i3 without a bar (desktop.i3): i3 never iconifies a window, and
# without its bar there is no tray to minimise into. The main window tiled
# beside an xterm, its own minimise button leaves it as it is: where it was,
# in the Normal state, painted and taking input. A click on Pending Orders
# turns the page, and a word typed into the chat box shows there (and is
# read back from it). The xterm closed, the main window has the screen again.
[ "$WM" = i3 ] && [ -z "${MG_DESKTOP_I3_BAR:-}" ] || return 0
: >"$work/tiled-beside.txt"
xterm -title "Tiled beside" -e sh -c "cat >'$work/tiled-beside.txt'" &
tiled=$!
pids+=("$tiled")
x find "Tiled beside" >/dev/null || fail "the xterm does not come up"
geometry "$main"
[ "$g_w" -lt "$screen_w" ] || fail "i3 does not tile the main window beside the xterm ($(x find "$main"))"
read -r t_id t_x t_y t_w t_h <<<"$g_id $g_x $g_y $g_w $g_h"
shot tiled-beside

click_in "$main" -54 18 # its own minimise
x until "$main" "$t_x" "$t_y" "$t_w" "$t_h" || fail "the main window is not where it was after its own minimise"
x wmstate "$t_id" Normal || fail "the main window is not in the Normal state after its own minimise"
x unpainted "$main" 16 >/dev/null || fail "the main window is not painted after its own minimise"
shot minimise-ignored

# The page under the tabs turns at a click on Pending Orders.
page="$((t_x + 10)) $((t_y + 90)) $((t_w - 20)) 200"
# shellcheck disable=SC2086 # the four numbers of the part
before=$(x still $page) || fail "the Discussion page keeps changing"
click_in "$main" 134 63 # Pending Orders
# shellcheck disable=SC2086
x differs $page "$before" >/dev/null || fail "a click on Pending Orders does not turn the page after the minimise"
shot minimise-ignored-pending
click_in "$main" 50 63 # back to Discussion
# shellcheck disable=SC2086
x still $page >/dev/null || fail "the Discussion page keeps changing"

# A word typed into the chat box shows there: the box's first line (some 54
# pixels above the point clicked, under i3) holds more ink than before (the
# caret holds less), and the word is read back from the box.
find_chat_box
line="$((t_x + 24)) $((t_y + chat_y - 62)) 300 24"
click_in "$main" 400 "$chat_y"
# shellcheck disable=SC2086
empty=$(x ink $line 0 0) || true
x type tiled
# shellcheck disable=SC2086
x ink $line $((${empty:-0} + 40)) >/dev/null ||
  fail "the word typed into the chat box after the minimise does not show ($(x ink $line 0 0 || true) points of ink, ${empty:-0} before)"
shot minimise-ignored-typed "$main"
typed=$(chat_box_text)
[ "$typed" = tiled ] || fail "the word typed after the minimise is not in the chat box: \"$typed\""
[ ! -s "$work/tiled-beside.txt" ] || fail "the xterm took letters: $(cat "$work/tiled-beside.txt")"

kill "$tiled"
x gone "Tiled beside" || fail "the xterm stays"
x covers "$main" || fail "the main window does not have the screen again after the xterm closed ($(x find "$main"))"
