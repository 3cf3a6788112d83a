# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The first click after a message box is whole. In Add Ticket an entry of
# 1.1000 with a first target of 1.0900 (a BUY whose target lies below its
# entry) is refused with a box, raised inside the Add Ticket button's own
# click. Closed with Enter, a click into Stop Loss takes the keys there:
# what is typed next is in that box. Refused again and closed with a click
# on its OK, one click on Cancel closes the editor. The first refusal raised
# twice: while its box is up, the editor beside and under it shows what it
# showed before: the boxes it half covers (Target Price 2 and 3 and Stop
# Loss, whose right-aligned values lie under it, and Expiry Time, whose
# digits' tops do) keep their picture.
ticket_box() { # dy text: the price box at that row emptied and typed into
  geometry "Add Ticket"
  x click $((g_x + 150)) $((g_y + $1))
  x key ctrl+a
  x type "$2"
}
refused() { # what was done
  geometry "Add Ticket"
  x click $((g_x + 244)) $((g_y + 512)) # Add Ticket
  x find Marrowgate >/dev/null || fail "$1 shows no message box"
  x focused Marrowgate || fail "the message box after $1 does not have the keyboard"
}

tools_item 140 "Signal Administrator"
geometry "Signal Administrator"
x click $((g_x + 215)) $((g_y + g_h - 60)) # Add Ticket
geometry "Add Ticket"
x unpainted "Add Ticket" 16 >/dev/null || fail "the ticket editor is not painted"
ticket_box 172 1.1000 # the entry
ticket_box 200 1.0900 # the first target
refused "Add Ticket with a first target below a BUY's entry"
shot box-refused Marrowgate
shot box-refused-editor "Add Ticket"
# Where the box lies on the editor: the parts left of it and under it, as
# far as the Ticket Expiry panel reaches (x y w h in the editor).
geometry Marrowgate
box_x=$g_x box_y=$g_y box_w=$g_w box_h=$g_h
geometry "Add Ticket"
box_left=$((box_x - g_x)) box_top=$((box_y - g_y)) box_bottom=$((box_y - g_y + box_h))
beside=(10 "$box_top" $((box_left - 10)) "$box_h")
under=(10 "$box_bottom" $((g_w - 20)) $((438 - box_bottom)))
x key Return
x gone Marrowgate || fail "Enter does not close the message box"
# The same refusal again (the first target, put back by the refusal, typed
# again), the parts beside and under the box read before it comes.
ticket_box 200 1.0900
before_beside=$(x checksum "Add Ticket" "${beside[@]}")
before_under=$(x checksum "Add Ticket" "${under[@]}")
refused "the first target typed again"
geometry Marrowgate
[ "$g_x $g_y $g_w $g_h" = "$box_x $box_y $box_w $box_h" ] ||
  fail "the same refusal's box lies elsewhere: $g_x,$g_y ${g_w}x$g_h against $box_x,$box_y ${box_w}x$box_h"
x same "Add Ticket" "$before_beside" "${beside[@]}" 5 >/dev/null || {
  shot box-beside-changed "Add Ticket"
  fail "the editor beside the message box (Target Price 2 and 3, Stop Loss) does not show what it showed before"
}
x same "Add Ticket" "$before_under" "${under[@]}" 5 >/dev/null || {
  shot box-under-changed "Add Ticket"
  fail "the editor under the message box (Expiry Time) does not show what it showed before"
}
x key Return
x gone Marrowgate || fail "Enter does not close the message box"
x focused "Add Ticket" || fail "Add Ticket does not have the keyboard after the message box"
# One click into Stop Loss, then the keys.
x unclip
geometry "Add Ticket"
x click $((g_x + 150)) $((g_y + 284))
x type 1.0850
x key ctrl+a ctrl+c
typed=$(x clipboard) || typed=""
[ "$typed" = 1.0850 ] ||
  fail "the first click after the message box (into Stop Loss) was lost: typing 1.0850 there left \"$typed\""

refused "Add Ticket refused again"
geometry Marrowgate
x click $((g_x + g_w / 2)) $((g_y + g_h - 23)) # OK
x gone Marrowgate || fail "a click on OK does not close the message box"
geometry "Add Ticket"
x click $((g_x + 355)) $((g_y + 512)) # Cancel
x gone "Add Ticket" || {
  shot box-first-click-lost "Add Ticket"
  fail "the first click after the message box (on Cancel) was lost: the ticket editor stays"
}
x key Escape
x gone "Signal Administrator" || fail "Escape does not close the Signal Administrator"
