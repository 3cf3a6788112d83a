# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The administration windows: each opens from the Tools menu on top of the
# main window and closes with Escape.
for entry in "${windows[@]}"; do
  title=${entry#*:}
  tools_item "${entry%%:*}" "$title"
  x top "$title" || fail "\"$title\" is not on top"
  shot "$(echo "$title" | tr ' A-Z' '-a-z')" "$title"
  x key Escape
  x gone "$title" || fail "Escape does not close \"$title\""
done
