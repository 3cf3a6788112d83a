# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The editors' keys: the user editor's frame close button in create mode
# removes the placeholder user as Cancel does; Enter presses the user
# editor's Create (its input checks answer) and the user search's Search; in
# the currency-pair editor a minus typed into the cost rings the desktop's
# bell and leaves "0.00" as it was, a cost typed after Tab (with a comma for
# its decimal point) replaces the whole "0.00" and Enter presses Add, the
# cost read back from the server.
placeholders() { server_sql "select count(*) from user_tbl where username like '\\_\\_tmp\\_%'"; }
tools_item 119 "User Administration"
geometry "User Administration"
x click $((g_x + 65)) $((g_y + g_h - 25)) # Add User
geometry "Add User Form"
count=$(await_text 1 10 placeholders) || fail "no placeholder user while the editor is open: $count"
click_in "Add User Form" -15 18 # the frame's close button
x gone "Add User Form" || fail "the close button does not close the user editor"
# The window goes before the placeholder does.
count=$(await_text 0 10 placeholders) || fail "the close button left $count placeholder user(s) on the server"

geometry "User Administration"
x click $((g_x + 65)) $((g_y + g_h - 25)) # Add User
geometry "Add User Form"
x top "Add User Form" || fail "the user editor is not on top"
x unpainted "Add User Form" 16 >/dev/null || fail "the user editor is not painted"
x click $((g_x + 240)) $((g_y + 66)) # the user name
x type someone
x key Return
x find "Datta Input Error" >/dev/null || fail "Enter in the user editor does not press Create"
shot editor-enter "Datta Input Error"
x key Return
x gone "Datta Input Error" || fail "the input error box stays"
x key Escape
x gone "Add User Form" || fail "Escape does not close the user editor"
count=$(await_text 0 10 placeholders) || fail "Escape left $count placeholder user(s) on the server"
# Enter in the user search presses Search: the list shows no one for a name
# that no user has.
geometry "User Administration"
list_part="$((g_x + 10)) $((g_y + 140)) 300 60"
# shellcheck disable=SC2086 # the part is four numbers
listed=$(x still $list_part) || fail "the user list does not settle"
x click $((g_x + 80)) $((g_y + 85)) # the user name
x type nobody-here
x key Return
# shellcheck disable=SC2086
x differs $list_part "$listed" >/dev/null || fail "Enter in the user search does not press Search"
shot user-search "User Administration"
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""

tools_item 161 "Currency Administration"
geometry "Currency Administration"
x click $((g_x + 58)) $((g_y + g_h - 25)) # Add
geometry "Add Currency Pair"
x top "Add Currency Pair" || fail "the currency-pair editor is not on top"
x unpainted "Add Currency Pair" 16 >/dev/null || fail "the currency-pair editor is not painted"
x click $((g_x + 230)) $((g_y + 51)) # the pair's name
x type "XDK / USD"
x key Tab Tab
x bells >/dev/null # counted from here
x type -
rung=$(x bells 5 1) || fail "a minus typed into the cost rang no bell"
[ "$rung" = 1 ] || fail "a minus typed into the cost rang the bell $rung times"
x type 12,50
shot typed-cost "Add Currency Pair"
x key Return
x find "Marrowgate" >/dev/null || fail "Enter in the currency-pair editor does not press Add"
x key Return
x gone "Add Currency Pair" || fail "the currency-pair editor stays after Add"
cost=$(await_text 12.5 10 server_sql "select cost from currency_pair_tbl where name='XDK / USD'") ||
  fail "a cost typed after Tab as 12,50 reached the server as \"$cost\""
x key Escape
x gone "Currency Administration" || fail "Escape does not close \"Currency Administration\""
