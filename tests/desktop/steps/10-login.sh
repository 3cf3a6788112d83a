# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The disclaimer shows first, above the login window, which it covers.
geometry Disclaimer
x find Login >/dev/null || fail "no login window"
x top Disclaimer || fail "the disclaimer is not the topmost window"
shot disclaimer
click_in Disclaimer 186 516 # Accept
x gone Disclaimer || fail "the disclaimer stays after Accept"

# The login, typed; Enter submits it.
x top Login || fail "the login window is not on top"
click_in Login 182 159
x type testadmin
x key Tab
x type adminpass1
shot login
x key Return
geometry "$main"
x gone Login || fail "the login window stays"
shot main-window "$main"
# The main window takes input once the login's modal run has ended, with
# the initialisation that runs inside it: the Tools menu opens then.
open_tools_menu "after the login"
x key Escape
x nopopup || fail "Escape does not close the Tools menu after the login"
# The menu bar keeps its item chosen, for the keyboard, until a second
# Escape; the pointer leaves it for the chat page, where the login left it.
x key Escape
geometry "$main"
x move $((g_x + g_w / 3)) $((g_y + g_h / 3))
