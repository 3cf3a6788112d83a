# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A line, Enter and the next line typed at once, at a typist's pace with no
# pause after Enter, then Enter: the server gets both lines whole and in
# order, and the message box is left empty. Twice: with the server answering
# at once, and with it slow to answer (every key after the first Enter, the
# second Enter too, arrives while the first line is being posted).

# The lines the server got, in order.
chat_sent() {
  (request_log | grep -a -o '&message=[^&]*&room=[^&]*&command=send-message' || true) |
    sed 's/^&message=//; s/&room=.*//'
}
geometry "$main"
# The message box's ink (the caret alone is a few pixels).
box_inked() { [ "$(x count $((g_x + 20)) $((g_y + 690)) 400 60 000000)" -ge 40 ]; }

for round in "abc1 abc2 0" "abc3 abc4 400"; do
  read -r first second held <<<"$round"
  delay_replies "$held" send-message
  before=$(chat_sent | wc -l)
  click_in "$main" 400 730
  x type "$first"$'\n'"$second"$'\n'
  idle
  got=""
  for _ in $(seq 1 100); do
    got=$(chat_sent | tail -n +$((before + 1)) | tr '\n' ' ')
    [ "$got" = "$first $second " ] && break
    sleep 0.1
  done
  delay_replies 0
  [ "$got" = "$first $second " ] || fail "typed \"$first\", Enter, \"$second\", Enter (held $held ms): the server got \"$got\""
  shot "chat-typing-after-enter-$held" "$main"
  box_inked && fail "the message box is not empty after both lines went (held $held ms)"
done
# The room's page shows the four lines in the order they were typed.
page_file=$(grep -l ">abc1</TD>" "$folder"/*.html | head -n 1) || true
[ -n "$page_file" ] || fail "no chat page shows the typed lines"
rest=$(cat "$page_file")
for line in abc1 abc2 abc3 abc4; do
  cut=${rest#*">$line</TD>"}
  [ "$cut" != "$rest" ] || fail "the chat page does not show \"$line\" after the lines before it"
  rest=$cut
done
