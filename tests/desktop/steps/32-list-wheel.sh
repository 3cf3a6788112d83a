# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The wheel over an open drop-down list: the user search's "Order By" (ten
# items in eight lines, the first chosen) scrolls by three notches and keeps
# its choice. Then, in the same window, the edge after the grid's "User ID"
# title is dragged 50 pixels to the right and back: the column and the
# titles after it follow.
tools_item 119 "User Administration"
geometry "User Administration"
w_x=$g_x
w_y=$g_y
field_in=(533 80 150 17) # the Order By field, in the window
field=($((w_x + field_in[0])) $((w_y + field_in[1])) "${field_in[2]}" "${field_in[3]}")
x click $((w_x + 690)) $((w_y + 88))
list=$(x popup) || fail "the Order By list does not open"
read -r _ l_x l_y l_w l_h <<<"$list"
items=($((l_x + 1)) $((l_y + 1)) $((l_w - 20)) $((l_h - 2)))
# The field paints once more as the list drops: its choice is read once the
# list has painted. A list just mapped shows what lay under it, which holds
# still too while a busy program has not painted yet (on two loaded cores
# the window and its list stayed unpainted for seconds): the list has
# painted when its first line shows the choice highlighted, and the field
# was painted in the same round.
x pixelis $((l_x + l_w - 25)) $((l_y + 7)) 0A246A >/dev/null || fail "the open Order By list does not show its choice highlighted"
top=$(x still "${items[@]}") || fail "the open Order By list keeps changing"
chosen=$(x still "${field[@]}") || fail "the Order By field keeps changing"
shot order-by-open
x wheel $((l_x + l_w / 2)) $((l_y + l_h / 2)) 3
# As long as the program may take to answer input: on two loaded cores it
# went 16 s without reading any after the list opened.
x differs "${items[@]}" "$top" || fail "three wheel notches do not scroll the open Order By list"
shot order-by-wheeled
x popup >/dev/null || fail "the wheel closed the Order By list"
x same "User Administration" "$chosen" "${field_in[@]}" 5 || fail "the wheel changed the Order By choice"
x key Escape
x nopopup || fail "Escape does not close the Order By list"

# "User ID" spans x 17..66 of the window, its edge at 67; "User Type" follows
# (waited for: the grid paints after it has handled the drag).
title_y=$((w_y + 121))
user_type=$(x digest $((w_x + 68)) $((w_y + 116)) 60 10)
x drag $((w_x + 67)) "$title_y" $((w_x + 117)) "$title_y"
x same "User Administration" "$user_type" 118 116 60 10 5 || {
  shot column-dragged "User Administration"
  fail "dragging the edge after \"User ID\" does not widen it by 50 pixels"
}
shot column-dragged "User Administration"
x drag $((w_x + 117)) "$title_y" $((w_x + 67)) "$title_y"
x same "User Administration" "$user_type" 68 116 60 10 5 || fail "the \"User ID\" column does not take its width back"
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
