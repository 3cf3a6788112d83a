# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A ticket whose entry is typed between two pips, as an administrator types
# it: in the ticket editor (Signal Administrator, Add Ticket) an EUR / USD
# buy with the entry 1.23456 typed a key at a time and Tab shows no message
# box, and shows the entry, the three targets and (once 20 pips are typed
# for it) the stop loss on the pair's four places, all distinct; Add stores
# on the server what the editor showed. UpdateTicket with only the state
# changed to Live keeps every price. What the editor shows is read through
# the clipboard (Ctrl+A, Ctrl+C in each box), as a user could copy it.
ticket_sql() { # columns -> the newest ticket's values, blank-separated
  server_sql "select $1 from ticket_tbl order by ticket_id desc limit 1" | tr '\t' ' '
}
prices="entry_price, target_price1, target_price2, target_price3, stop_loss_price"
# Keys as a hand types them, one at a time: each handled before the next.
type_by_hand() { # text
  local i
  for ((i = 0; i < ${#1}; i++)); do
    x type "${1:i:1}"
    idle
  done
}
# The editor's boxes, at their places in the window (the skinned form's
# client, the inputs' panel 8, 38 in): price boxes at x 150, pips boxes at
# x 255; entry, target 1, 2, 3 and stop loss rows 28 pixels apart.
box_y=(172 200 228 256 284)
box_text() { # title x row -> the box's text
  geometry "$1"
  x unclip # the box before's copy is never read for this one's
  x click $((g_x + $2)) $((g_y + box_y[$3]))
  x key ctrl+a ctrl+c
  x clipboard || fail "no text copied from the box at $2, ${box_y[$3]} of \"$1\""
}
shown_prices() { # title -> entry, targets 1..3 and stop loss as shown
  local row out=""
  for row in 0 1 2 3 4; do out+="$(box_text "$1" 150 "$row") "; done
  echo "${out% }"
}
shown_pips() { # title -> the pips of targets 1..3 and the stop loss
  local row out=""
  for row in 1 2 3 4; do out+="$(box_text "$1" 255 "$row") "; done
  echo "${out% }"
}
no_message() { # what was done
  if x find Marrowgate 2 >/dev/null 2>&1; then
    shot ticket-message Marrowgate
    fail "$1 shows a message box"
  fi
}
# Enter in the editor: its message comes on top and settles, is pictured,
# and goes with Enter, and the editor with it.
save_with_enter() { # editor's title, what is done, picture's name
  x key Return
  x find Marrowgate >/dev/null || fail "Enter in the $1 editor shows no message"
  x top Marrowgate || fail "the message after $2 is not on top"
  x steady Marrowgate >/dev/null || fail "the message after $2 does not settle"
  shot "$3" Marrowgate
  x key Return
  x gone Marrowgate || fail "the message stays after Enter"
  x gone "$1" || fail "the $1 editor stays open after the $2"
}
tickets_before=$(server_sql "select count(*) from ticket_tbl")

tools_item 140 "Signal Administrator"
geometry "Signal Administrator"
x click $((g_x + 215)) $((g_y + g_h - 60)) # Add Ticket
geometry "Add Ticket"
x unpainted "Add Ticket" 16 >/dev/null || fail "the ticket editor is not painted"
x click $((g_x + 150)) $((g_y + box_y[0])) # the entry price
x key ctrl+a
type_by_hand 1.23456
x key Tab
no_message "leaving an entry typed between two pips (1.23456)"
# The stop loss 20 pips below the entry, typed in its pips box.
geometry "Add Ticket"
x click $((g_x + 255)) $((g_y + box_y[4]))
x key ctrl+a
type_by_hand 20
x key Tab
no_message "typing the stop loss's pips"
# Expire in 15 minutes (a pending ticket's expiry is checked on Add).
x click $((g_x + 330)) $((g_y + 418))
pips=$(shown_pips "Add Ticket")
[ "$pips" = "30 60 90 20" ] || fail "the editor shows the pips \"$pips\", not 30 60 90 20"
added=$(shown_prices "Add Ticket")
[ "$added" = "1.2346 1.2376 1.2406 1.2436 1.2326" ] ||
  fail "the editor shows \"$added\" after 1.23456 and Tab, not 1.2346 1.2376 1.2406 1.2436 1.2326"
shot ticket-between-pips "Add Ticket"
# Enter presses Add Ticket from the stop loss's price box, the last one read.
save_with_enter "Add Ticket" Add ticket-added
await_text $((tickets_before + 1)) 10 server_sql "select count(*) from ticket_tbl" >/dev/null ||
  fail "no ticket was added"
stored=$(await_text "$added" 10 ticket_sql "$prices") ||
  fail "the server holds \"$stored\", the editor showed \"$added\""

# UpdateTicket on the new ticket, only its state changed to Live: after Add
# the Signal Administrator has its whole list again with the new ticket
# selected.
geometry "Signal Administrator"
x click $((g_x + 335)) $((g_y + g_h - 60)) # UpdateTicket
geometry "Update Ticket"
x unpainted "Update Ticket" 16 >/dev/null || fail "the update editor is not painted"
opened=$(shown_prices "Update Ticket")
[ "$opened" = "$stored" ] || fail "the update editor shows \"$opened\" for the stored \"$stored\""
geometry "Update Ticket"
x click $((g_x + 238)) $((g_y + 112)) # the state
x popup >/dev/null || fail "the state list does not drop down"
x key Down Return
x nopopup || fail "the state list stays open"
shot ticket-update-live "Update Ticket"
save_with_enter "Update Ticket" Update ticket-updated
state=$(await_text 1 10 ticket_sql state) || fail "the update did not make the ticket Live (state $state)"
updated=$(await_text "$stored" 10 ticket_sql "$prices") ||
  fail "an update of the state alone changed the prices from \"$stored\" to \"$updated\""
x key Escape
x gone "Signal Administrator" || fail "Escape does not close the signal administrator"
