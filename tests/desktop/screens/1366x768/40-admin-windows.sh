# shellcheck shell=bash
# A step of the desktop suite on a 1366x768 screen, sourced by
# tests/desktop/desktop.
# Each administration window of the Tools menu opens within the screen and
# closes with Escape.
for entry in "${windows[@]}"; do
  title=${entry#*:}
  tools_item "${entry%%:*}" "$title"
  within_screen "$title" "\"$title\""
  x top "$title" || fail "\"$title\" is not on top"
  x steady "$title" 0 0 0 0 >/dev/null || fail "\"$title\" does not settle"
  shot "$(echo "$title" | tr ' A-Z' '-a-z')" "$title"
  x key Escape
  x gone "$title" || fail "Escape does not close \"$title\""
done
