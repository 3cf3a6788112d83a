# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The Signal Administrator keeps its place. After Add Ticket on an empty
# list UpdateTicket works at once and opens the ticket just added; after an
# update that moves a ticket in the list's order (by state, then age) the
# next UpdateTicket opens that same ticket. Which ticket the editor opened
# is read back from the server, where its change went.
states() { server_sql "select ifnull(group_concat(state order by ticket_id), '') from ticket_tbl"; }
# A button of the window's bottom row, by its centre's x.
signal_button() { # dx
  geometry "Signal Administrator"
  x click $((g_x + $1)) $((g_y + g_h - 60))
}
# A price box of the ticket editor emptied and typed into.
type_price() { # dx dy text
  geometry "Add Ticket"
  x click $((g_x + $1)) $((g_y + $2))
  x key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  x type "$3"
}
# Add Ticket: a pending BUY MARKET ORDER at 1.2500 (its targets placed from
# the pair's defaults when the entry is left), stop loss 1.2470, expiring in
# 15 minutes.
add_ticket() {
  signal_button 215
  geometry "Add Ticket"
  type_price 178 172 1.2500
  type_price 178 284 1.2470
  x click $((g_x + 304)) $((g_y + 418)) # Expire In +15 Minutes
  x click $((g_x + 244)) $((g_y + 512)) # Add Ticket
  x find "Marrowgate" >/dev/null || fail "Add Ticket shows no message"
  shot ticket-added "Marrowgate"
  x key Return
  x gone "Add Ticket" || fail "the ticket editor stays after Add Ticket"
}
# UpdateTicket: the state box moved by these keys (its list dropped), then
# Update Ticket.
update_ticket() { # key...
  signal_button 335
  geometry "Update Ticket"
  x click $((g_x + 228)) $((g_y + 112)) # Ticket State
  x popup >/dev/null || fail "the ticket editor's state list does not open"
  x key "$@" Return
  x nopopup || fail "the ticket editor's state list stays open"
  geometry "Update Ticket"
  x click $((g_x + 244)) $((g_y + 512)) # Update Ticket
  x find "Marrowgate" >/dev/null || fail "Update Ticket shows no message"
  x key Return
  x gone "Update Ticket" || fail "the ticket editor stays after Update Ticket"
}

server_sql "delete from ticket_tbl"
tools_item 140 "Signal Administrator"
signal_button 335
! x find "Update Ticket" 1 >/dev/null || fail "UpdateTicket opens the editor with no ticket listed"
add_ticket
now=$(await_text 0 10 states) || fail "Add Ticket left the tickets in the states $now, not 0"
signal_button 335
x find "Update Ticket" >/dev/null || fail "UpdateTicket does nothing after Add Ticket on an empty list"
x steady "Update Ticket" 0 0 0 0 >/dev/null || fail "the ticket editor does not settle"
shot update-after-add "Update Ticket"
geometry "Update Ticket"
x click $((g_x + 355)) $((g_y + 512)) # Cancel
x gone "Update Ticket" || fail "Cancel does not close the ticket editor"

# A second pending ticket lists after the first; it is the one selected.
add_ticket
shot second-added "Signal Administrator"
update_ticket Down # Live
now=$(await_text 0,1 10 states) ||
  fail "UpdateTicket after Add Ticket changed another ticket: states $now, not 0,1"

# The first ticket (the first row) deleted moves after the second; the
# selection follows it, so it is the one made live again.
geometry "Signal Administrator"
x click $((g_x + 200)) $((g_y + 136))
update_ticket Down Down # Deleted
now=$(await_text 2,1 10 states) ||
  fail "UpdateTicket on the first row changed another ticket: states $now, not 2,1"
update_ticket Up # Live
now=$(await_text 1,1 10 states) ||
  fail "UpdateTicket after an update that moved the ticket opened another ticket: states $now, not 1,1"
shot signal-selection "Signal Administrator"
signal_button 565 # Close
x gone "Signal Administrator" || fail "Close does not close the signal administrator"
