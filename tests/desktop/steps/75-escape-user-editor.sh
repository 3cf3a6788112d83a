# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Escape in the user editor's create mode presses its Cancel button, which
# removes the placeholder user that opening the editor wrote on the server.
placeholders() { server_sql "select count(*) from user_tbl where username like '\\_\\_tmp\\_%'"; }
tools_item 119 "User Administration"
geometry "User Administration"
x click $((g_x + 65)) $((g_y + g_h - 25)) # Add User
geometry "Add User Form"
count=$(await_text 1 10 placeholders) || fail "no placeholder user while the editor is open: $count"
shot user-editor "Add User Form"
x key Escape
x gone "Add User Form" || fail "Escape does not close the user editor"
count=$(await_text 0 10 placeholders) || fail "Escape left $count placeholder user(s) on the server"
x top "User Administration" || fail "the user list is not on top after the editor"
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
