# shellcheck shell=bash
# A step of the desktop suite on a 1366x768 screen, sourced by
# tests/desktop/desktop.
# A chat line typed in the message box and sent with Send Message reaches
# the server and leaves the box. The box and the buttons beside it keep
# their distances from the window's bottom edge, Send Message its distance
# from the right edge.
geometry "$main"
box_y=$((g_h - 112))
send_x=$((g_w - 326))
send_y=$((g_h - 142))
# The typed line's ink in the message box (the caret alone is a few pixels).
ink() { x count $((g_x + 20)) $((g_y + box_y - 40)) 400 60 000000; }
inked() { [ "$(ink)" -ge 40 ]; }
click_in "$main" 400 "$box_y"
x type "laptopline"
inked || fail "the typed line does not show in the message box"
shot chat-line-typed "$main"
click_in "$main" "$send_x" "$send_y" # Send Message
inked && fail "the line sent stays in the message box"
request_log | grep -q laptopline || fail "the chat line did not reach the server"
shot chat-line-sent "$main"
