# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user search's "User Search" panel collapses by the button on its
# caption bar and expands by it again to the picture it had: the Username,
# Forename and Surname boxes are drawn with their frames, not just their
# labels (the last step of the expansion once repainted only the boxes'
# margins, without their frames: white boxes on the white panel).
tools_item 119 "User Administration"
geometry "User Administration"
w_x=$g_x
w_y=$g_y
# The panel lies at (4, 33) in the window, across it, its caption bar 20
# high with the button at the bar's right end; the boxes are 160 x 21 at
# (12, 46), (184, 46) and (356, 46) in the panel. The pictures compared
# leave out the button's end of the bar (it may show as under the pointer),
# wherever an earlier step left the window's right edge.
panel=(4 33 $((g_w - 50)) 80)
boxes=(12 184 356)
box() { echo $((w_x + 4 + $1)) $((w_y + 33 + 46)) 160 21; }
rest_pointer() { x move $((w_x + 300)) $((w_y + 42)); }
press_button() {
  x move $((w_x + g_w - 17)) $((w_y + 42))
  x click $((w_x + g_w - 17)) $((w_y + 42))
}
framed() { # what: each box shows its whole frame
  local left n
  for left in "${boxes[@]}"; do
    # Its frame: a line of 2 x (160 + 21) - 4 points round it.
    # shellcheck disable=SC2046 # a rectangle's four numbers
    n=$(x count $(box "$left") "$frame")
    [ "$n" -ge 358 ] || {
      shot user-search-unframed "User Administration"
      fail "$1: the box at $left in the User Search panel shows $n points of its frame ($frame), not 358"
    }
  done
}

# The keyboard goes to the grid (the first user, chosen already), so no
# caret blinks in a box.
x click $((w_x + 200)) $((w_y + 140))
rest_pointer
# shellcheck disable=SC2046 # a rectangle's four numbers
x still $(box 12) 10 1200 >/dev/null || fail "a caret still blinks in the Username box after a click on the grid"
before=$(x steady "User Administration" "${panel[@]}") || fail "the User Search panel does not hold still"
read -r b_x b_y _ <<<"$(box 12)"
frame=$(x pixel "$b_x" "$b_y")
[ "$frame" != "$(x pixel $((b_x + 80)) $((b_y + 10)))" ] || fail "the Username box shows no frame at first ($frame)"
framed "at first"
shot user-search-expanded "User Administration"

# Collapsed: the grid moves up over the boxes' place.
# shellcheck disable=SC2046
boxes_at=$(x digest $(box 12))
press_button
# shellcheck disable=SC2046
x differs $(box 12) "$boxes_at" || fail "the User Search panel does not collapse"
x steady "User Administration" "${panel[@]}" >/dev/null || fail "the collapsed User Search panel does not hold still"
shot user-search-collapsed "User Administration"

# Expanded: the picture it had, each box with its frame.
press_button
x steady "User Administration" "${panel[@]}" >/dev/null || fail "the User Search panel does not hold still as it expands"
rest_pointer
x same "User Administration" "$before" "${panel[@]}" >/dev/null || {
  framed "expanded again"
  shot user-search-expanded-again "User Administration"
  fail "expanded again, the User Search panel does not show as it did before it collapsed"
}
framed "expanded again"
shot user-search-expanded-again "User Administration"
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
