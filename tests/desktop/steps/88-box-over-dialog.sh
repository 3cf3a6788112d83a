# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A message box raised by a window that a modal dialog shuts out comes above
# every window of the program and takes the keys: with the Signal
# Administrator and its Add Ticket open, a notice the main window cannot
# read (a LOGOUT without its user) makes the main window say so; the box is
# the top window and has the keyboard, Enter answers it, and Add Ticket is
# back on top with the keys (Escape closes it).
tools_item 140 "Signal Administrator"
geometry "Signal Administrator"
x click $((g_x + 215)) $((g_y + g_h - 60)) # Add Ticket
geometry "Add Ticket"
x focused "Add Ticket" || fail "Add Ticket does not have the keyboard"
notice testadmin LOGOUT "$(plist result 0)" >/dev/null || fail "the double takes no notice"
# The notice comes with the program's next refresh.
x find Marrowgate 120 >/dev/null || fail "no message box for the notice the main window cannot read"
x top Marrowgate || fail "the message box is not above Add Ticket: $(x stack | tr '\n' '|')"
x focused Marrowgate || fail "the message box does not have the keyboard"
shot box-over-dialog
x key Return
x gone Marrowgate || fail "Enter does not answer the message box"
x top "Add Ticket" || fail "Add Ticket is not on top after the message box: $(x stack | tr '\n' '|')"
x focused "Add Ticket" || fail "Add Ticket does not have the keyboard after the message box"
x key Escape
x gone "Add Ticket" || fail "Escape does not close Add Ticket after the message box"
x top "Signal Administrator" || fail "the Signal Administrator is not on top after Add Ticket"
x key Escape
x gone "Signal Administrator" || fail "Escape does not close the Signal Administrator"
