# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Rounds of all of them and the Tools menu, as a long administrator session.
for round in $(seq 1 "$ROUNDS"); do
  for entry in "${windows[@]}"; do
    tools_item "${entry%%:*}" "${entry#*:}"
    x key Escape
    x gone "${entry#*:}" || fail "round $round: \"${entry#*:}\" stays"
  done
  click_in "$main" 53 43
  x popup >/dev/null || fail "round $round: the Tools menu does not open"
  x key Escape
  x nopopup || fail "round $round: the Tools menu stays"
done
shot after-rounds
