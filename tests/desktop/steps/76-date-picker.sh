# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The user editor's Subscription Expiry Date (the member's, through User
# Administration > Edit User): the picker's calendar drops by F4 and by a
# click on its button, right under it, and closes with Escape; digits typed
# into the picker set its date, and a click on a day of the calendar picks
# that day. Each result is read back where the program stores it: Update
# writes a date moved, at 12:00:00, into the member's active subscriptions.
member_expiry() {
  server_sql "select expiry_date from subscribed_service_tbl where user_id=2 and status=1"
}
edit_member() {
  x click $((u_x + 174)) $((u_y + 652)) # Edit User (the member's row is the only one)
  geometry "Edit User Form"
  e_x=$g_x e_y=$g_y e_h=$g_h
}
update_member() { # expected expiry
  x click $((e_x + 143)) $((e_y + e_h - 29)) # Update, on the bottom bar
  x find "Account Updated" >/dev/null || fail "Update shows no \"Account Updated\""
  x key Return
  x gone "Edit User Form" || fail "the user editor stays after Update"
  local stored
  stored=$(await_text "$1" 10 member_expiry) || fail "the member's expiry is \"$stored\", not \"$1\""
}

tools_item 119 "User Administration"
geometry "User Administration"
u_x=$g_x u_y=$g_y
x click $((u_x + 90)) $((u_y + 88)) # the Username search box
x type testmember
x click $((u_x + 759)) $((u_y + 88)) # Search
x click $((u_x + 300)) $((u_y + 139)) # the first (only) row
edit_member

# The picker is the editor's one control with the platform's sunken edge (a
# grey line over a dark one); the skinned edits around it have flat edges.
x still "$e_x" "$e_y" 400 "$e_h" >/dev/null || fail "the user editor keeps changing"
at=$(x seek $((e_x + 200)) "$e_y" 0 1 808080 404040) || fail "no date picker in the user editor"
read -r _ p_top <<<"$at"
at=$(x seek $((e_x + 200)) $((p_top + 2)) -1 0 404040) || fail "no left edge of the date picker"
read -r p_left _ <<<"$at"
p_left=$((p_left - 1))

# F4 on the focused picker drops the calendar under it; Escape closes it.
x click $((p_left + 10)) $((p_top + 10)) # the day field
x key F4
calendar=$(x popup) || fail "F4 drops no calendar"
read -r _ c_x c_y c_w c_h <<<"$calendar"
if [ "$c_x" != "$p_left" ] || [ "$c_y" != $((p_top + 21)) ]; then
  fail "the calendar is at $c_x,$c_y, not under the picker at $p_left,$((p_top + 21))"
fi
shot date-picker-calendar
x key Escape
x nopopup || fail "Escape does not close the calendar"

# Digits typed from the day field on: 15/06/2031. Then the button drops the
# calendar on June 2031, whose weeks start on Monday 26 May: its middle is
# the third week's Thursday, 12 June, which a click picks.
x type 15062031
x click $((p_left + 176)) $((p_top + 10)) # the drop-down button
x popup >/dev/null || fail "a click on the button drops no calendar"
shot date-picker-june-2031
x click $((c_x + c_w / 2)) $((c_y + c_h / 2))
x nopopup || fail "a click on a day does not close the calendar"
shot date-picker-picked "Edit User Form"
update_member "2031-06-12 12:00:00"

# Digits alone, in the editor opened again.
edit_member
x click $((p_left + 10)) $((p_top + 10))
x type 28022030
update_member "2030-02-28 12:00:00"

x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
