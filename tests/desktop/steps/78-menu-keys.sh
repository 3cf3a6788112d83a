# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The menu bar from the keyboard: F10 or Alt alone selects it, Left and
# Right walk it and its open menus, Down and Enter open, the underlined
# letter chooses (also with Alt held until the menu shows), Enter opens an
# administration window (which Escape closes), and Escape backs out a level
# at a time.
geometry "$main"
# A point of each bar button's face above its caption (File, Tools, Help):
# the bar's colour while the button rests, the selected colour else.
bar_y=$((g_y + 36))
file_at=$((g_x + 8))
tools_at=$((g_x + 40))
help_at=$((g_x + 80))
rest=$(x pixel "$file_at" "$bar_y")
selected() { # x reason
  x pixelnot "$1" "$bar_y" "$rest" 5 >/dev/null || fail "$2"
}
resting() { # x reason
  x pixelis "$1" "$bar_y" "$rest" 5 >/dev/null || fail "$2"
}
# The open menu's left edge once it is no longer at x (any: -1), in p_x.
moved() { # x reason
  local line
  line=$(x popupnot "$1" 5) || fail "$2"
  read -r _ p_x _ <<<"$line"
}

# F10 selects File on the bar, no menu open; Right selects Tools.
x key F10
selected "$file_at" "F10 does not select File on the menu bar"
x key Right
selected "$tools_at" "Right does not move to Tools"
resting "$file_at" "File stays selected after Right"
shot menu-bar-selected "$main"
# Down opens Tools at its first item and goes on to System Settings; Enter
# opens that window, Escape closes it.
x key Down Down
moved -1 "Down does not open Tools"
shot tools-menu-by-keys
x key Return
x find "System Settings" >/dev/null || fail "Enter does not open System Settings"
x key Escape
x gone "System Settings" || fail "Escape does not close System Settings"

# Alt+T opens Tools, where the underlined M chooses User Manager.
x key alt+t m
x find "User Administration" >/dev/null || fail "Alt+T and M do not open User Administration"
x key Escape
x gone "User Administration" || fail "Escape does not close User Administration"
# As a hand types it: Alt still held while Tools opens (without a window
# manager the menu takes the keyboard and gives it back meanwhile).
x press alt
x key t
x popup >/dev/null || fail "Alt+T with Alt held does not open Tools"
x release alt
x key m
x find "User Administration" >/dev/null || fail "Alt+T, Alt let go, and M do not open User Administration"
x key Escape
x gone "User Administration" || fail "Escape does not close User Administration"

# Alt+F opens File; Right and Left move the open menu along the bar and
# round it.
x key alt+f
moved -1 "Alt+F does not open File"
file_menu=$p_x
x key Right
moved "$file_menu" "Right does not move from File to Tools"
tools_menu=$p_x
x key Right
moved "$tools_menu" "Right does not move from Tools to Help"
help_menu=$p_x
if [ "$file_menu" -ge "$tools_menu" ] || [ "$tools_menu" -ge "$help_menu" ]; then
  fail "the menus do not open under File, Tools and Help ($file_menu, $tools_menu, $help_menu)"
fi
shot help-menu-by-keys
x key Right
moved "$help_menu" "Right from Help does not go round to File"
[ "$p_x" = "$file_menu" ] || fail "Right from Help opens the menu at $p_x, not under File at $file_menu"
x key Left
moved "$file_menu" "Left from File does not go round to Help"
[ "$p_x" = "$help_menu" ] || fail "Left from File opens the menu at $p_x, not under Help at $help_menu"
# Escape closes the menu and leaves Help selected on the bar; a second
# Escape leaves the bar.
x key Escape
x nopopup 5 || fail "Escape does not close the menu"
selected "$help_at" "Help is not selected after the first Escape"
x key Escape
resting "$help_at" "the bar stays selected after the second Escape"

# Alt alone selects the bar too; Alt again leaves it.
x key alt
selected "$file_at" "Alt alone does not select the menu bar"
x key alt
resting "$file_at" "Alt again does not leave the menu bar"
x nopopup 1 || fail "a menu is open after the keys"
