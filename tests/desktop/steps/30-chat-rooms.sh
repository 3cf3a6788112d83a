# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The chat-room drop-down: a click opens it, a click chooses the second room;
# F4 opens it again with that room highlighted; Escape closes it.
click_in "$main" 244 667
list=$(x popup) || fail "the chat-room list did not open on a click"
shot chat-rooms-open
read -r _ l_x l_y l_w l_h <<<"$list"
item=$(((l_h - 2) / 4))
x click $((l_x + 20)) $((l_y + 1 + item + item / 2))
x nopopup || fail "the chat-room list stays open after a choice"
x key F4
list=$(x popup) || fail "F4 does not open the chat-room list"
read -r _ l_x l_y l_w l_h <<<"$list"
x still $((l_x + 1)) $((l_y + 1)) $((l_w - 2)) $((l_h - 2)) >/dev/null || fail "the chat-room list keeps changing"
first=$(x pixel $((l_x + 3)) $((l_y + 1 + item / 2)))
second=$(x pixel $((l_x + 3)) $((l_y + 1 + item + item / 2)))
shot chat-rooms-f4
[ "$first" != "$second" ] || fail "the second room is not the chosen one ($first, $second)"
x key Escape
x nopopup || fail "Escape does not close the chat-room list"
x key alt+Down
x popup >/dev/null || fail "Alt+Down does not open the chat-room list"
x key Escape
x nopopup || fail "Escape does not close the chat-room list"
