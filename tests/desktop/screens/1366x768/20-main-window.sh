# shellcheck shell=bash
# A step of the desktop suite on a 1366x768 screen (the commonest laptop's),
# sourced by tests/desktop/desktop.
# The main window, designed larger than this screen, opens within it: its
# caption buttons, the message box and the status bar on the screen, every
# part of it painted.
within_screen "$main" "the main window"
x unpainted "$main" 8 >/dev/null || fail "parts of the main window are left black"
shot main-window "$main"
