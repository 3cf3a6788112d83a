# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Pages by the keyboard: User Preferences opens in its first box on the
# General page; Ctrl+Tab from that check box shows the next page (an
# administrator's System Settings), and Ctrl+Shift+Tab brings General back
# as it opened, the focus in its first box again. Escape then closes the
# window.
tools_item 68 "User Preferences"
geometry "User Preferences"
x top "User Preferences" || fail "User Preferences is not on top"
part="$g_x $g_y $g_w $g_h"
# The preferences the window asks the server for come a moment after it
# shows: the program is idle once it has shown them.
# shellcheck disable=SC2086 # the part is four numbers
before=$(x still $part) || fail "User Preferences does not hold still"
# The window but its last rows: the row under the buttons' panel shows
# another colour once the window has painted again.
opened=$(x steady "User Preferences" 0 0 0 -3) || fail "User Preferences does not hold still"
shot page-general "User Preferences"
x key ctrl+Tab
# shellcheck disable=SC2086
x differs $part "$before" >/dev/null || fail "Ctrl+Tab does not turn the page of User Preferences"
x steady "User Preferences" 0 0 0 0 >/dev/null || fail "the next page of User Preferences does not hold still"
shot page-next-by-ctrl-tab "User Preferences"
x key ctrl+shift+Tab
x same "User Preferences" "$opened" 0 0 0 -3 ||
  fail "Ctrl+Shift+Tab does not bring the General page back as it opened"
x key Escape
x gone "User Preferences" || fail "Escape does not close User Preferences"
