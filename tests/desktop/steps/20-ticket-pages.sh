# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The ticket pages and the status bar whole under the frame (looked at in
# the pictures; the layout itself is checked by the program's tests).
click_in "$main" 134 63 # Pending Orders
shot pending-orders "$main"
click_in "$main" 50 63 # back to Discussion
