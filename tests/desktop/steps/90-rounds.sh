# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Rounds of all of them and the Tools menu, as a long administrator session.
for round in $(seq 1 "$ROUNDS"); do
  for entry in "${windows[@]}"; do
    tools_item "${entry%%:*}" "${entry#*:}"
    x key Escape
    x gone "${entry#*:}" || fail "round $round: \"${entry#*:}\" stays"
  done
  open_tools_menu "round $round"
  x key Escape
  x nopopup || fail "round $round: the Tools menu stays"
done
shot after-rounds
