# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A message box raised by a window that a modal dialog shuts out comes above
# every window of the program and takes the keys: with the Signal
# Administrator and its Add Ticket open, a notice the main window cannot
# read (a LOGOUT without its user) makes the main window say so; the box is
# the top window and has the keyboard, Enter answers it, and Add Ticket is
# back on top with the keys (Escape closes it).
# Add Ticket opens from a click that lands while a refresh waits for its
# answer (held by the double until Add Ticket has shown), and the refreshes
# are answered slowly from then on: the dialog's loop dispatches the held
# answer, and the refreshes go on behind the dialog, so the notice comes
# while it is open. (The answer of a refresh whose wait a dialog opened from
# it had buried was dispatched only once the dialog closed, and no refresh
# ran until then: on two loaded cores the click landed in such a wait.)
tools_item 140 "Signal Administrator"
geometry "Signal Administrator"
delay_replies 600000 refresh >/dev/null || fail "the double does not hold the refresh"
held=""
for _ in $(seq 1 1200); do
  [ "$(curl -fsS "http://$MG_COMMAND_SERVER/__double/held")" = 1 ] && held=yes && break
  sleep 0.1
done
[ -n "$held" ] || fail "no refresh comes to be held"
# While the refresh waits the program is not idle: until its answer is let
# go, nothing reads what the program did (xdesk, not x).
xdesk click $((g_x + 215)) $((g_y + g_h - 60)) # Add Ticket
xdesk find "Add Ticket" 120 >/dev/null || fail "Add Ticket does not open while a refresh waits"
delay_replies 0 >/dev/null || fail "the double does not let the refresh go"
delay_replies 2500 refresh >/dev/null || fail "the double does not answer the refreshes slowly"
geometry "Add Ticket"
x focused "Add Ticket" || fail "Add Ticket does not have the keyboard"
notice testadmin LOGOUT "$(plist result 0)" >/dev/null || fail "the double takes no notice"
# The notice comes with one of the program's next refreshes.
x find Marrowgate 120 >/dev/null || fail "no message box for the notice the main window cannot read"
delay_replies 0 >/dev/null || fail "the double does not answer at once again"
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
