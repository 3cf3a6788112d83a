# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The command server goes away while a chat line is sent: the line stays in
# the message box, a message says it was not sent, and the status bar's
# connection picture turns red. Once the server is back the picture turns
# green again, and the line, sent again, leaves the box.

geometry "$main"
# The connection picture's badge, red for no contact and green for a link
# that answers, in the status bar at the window's bottom left.
badge() { x count "$g_x" $((g_y + g_h - 40)) 120 40 "$1"; }
# The program learns of the link at its next post: a line sent, or the next
# refresh.
badge_shows() { # colour
  for _ in $(seq 1 600); do
    [ "$(badge "$1")" -gt 0 ] && return 0
    sleep 0.2
  done
  return 1
}
red=BE1E1E green=009628
badge_shows "$green" || fail "the status bar does not show the link up"
# The typed line's ink in the message box (the caret alone is a few pixels).
ink() { x count $((g_x + 20)) $((g_y + 690)) 400 60 000000; }
inked() { [ "$(ink)" -ge 40 ]; }

click_in "$main" 400 730
x type "outage line"
inked || fail "the typed line does not show in the message box"

kill_double
click_in "$main" 1000 700 # Send Message
x find Marrowgate >/dev/null || fail "no message for a line that could not be sent"
shot chat-outage-message Marrowgate
x key Return
x gone Marrowgate || fail "the message stays after Enter"
inked || fail "the line left the message box though it was not sent"
badge_shows "$red" || fail "the status bar does not show the lost link"
shot chat-outage-lost "$main"

start_double
badge_shows "$green" || fail "the status bar does not show the link back"
click_in "$main" 1000 700 # Send Message
inked && fail "the line sent again stays in the message box"
x nopopup 1 || true
shot chat-outage-back "$main"
