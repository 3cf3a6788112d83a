# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The administration windows: each opens from the Tools menu on top of the
# main window and closes with Escape.
for entry in "${windows[@]}"; do
  title=${entry#*:}
  tools_item "${entry%%:*}" "$title"
  geometry "$title" 30
  x top "$title" || fail "\"$title\" is not on top"
  # A window the user may size shows its first picture a moment after it is
  # mapped: the picture is taken once the window holds still.
  x still "$g_x" "$g_y" "$g_w" "$g_h" 5 300 >/dev/null || true
  shot "$(echo "$title" | tr ' A-Z' '-a-z')" "$title"
  x key Escape
  x gone "$title" || fail "Escape does not close \"$title\""
done
