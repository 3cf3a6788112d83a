# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The database halts: System Settings does not open with values it could
# not load, and its error box says what failed; nor does the Version
# Manager. Once the database is back
# the window opens with the stored settings, and Save changes none of them:
# one row a setting, the trading status still live, and no setting that
# the window did not change is written. Then, as with two administrators:
# the greeting is changed on the server while the window is open, and a
# Save of the trading status alone keeps the other greeting.
settings() {
  server_sql "select resource_name, resource_value from resource_tbl where user_id=-1 order by resource_name" |
    tr '\t\n' '=|'
}
# Dated long ago, so that the rows Save writes are told apart.
server_sql "update resource_tbl set creation_date='2001-01-01' where user_id=-1"
stored=$(settings)
"$root/tools/test-server" halt "$work/db"
tools_click 89
x find Marrowgate >/dev/null || fail "no error box for System Settings while the database is halted"
shot settings-database-halted Marrowgate
x key Return
x gone Marrowgate || fail "the error box stays after Enter"
x gone "System Settings" || fail "System Settings opened without its settings"
# The Version Manager's link to the patch database learns of the halt too
# (its first statement finds the link lost), so that the steps after this
# one find both links opened anew once the database is back.
tools_click 212
x find Marrowgate >/dev/null || fail "no error box for the Version Manager while the database is halted"
x key Return
x gone Marrowgate || fail "the error box stays after Enter"
x gone "Version Manager" || fail "the Version Manager opened without its list"
"$root/tools/test-server" resume "$work/db"

tools_item 89 "System Settings"
shot settings-database-back "System Settings"
click_in "System Settings" 163 297 # Save
x gone "System Settings" || fail "Save does not close System Settings"
[ "$(settings)" = "$stored" ] || fail "Save stored other settings than it showed: $stored became $(settings)"
[ "$(server_sql "select count(*) from resource_tbl where user_id=-1 and year(creation_date)=2001")" = 2 ] ||
  fail "Save wrote settings it did not change"

greeting=$(server_sql "select resource_value from resource_tbl where user_id=-1 and resource_name='greeting_message'")
trading_status() {
  server_sql "select resource_value from resource_tbl where user_id=-1 and resource_name='trading_status'"
}
for status in 0 1; do
  tools_item 89 "System Settings"
  server_sql "update resource_tbl set resource_value='Changed by another administrator $status' where user_id=-1 \
    and resource_name='greeting_message'"
  # The trading status from the keyboard: the list has the focus, and
  # "suspended" is the item above "live".
  if [ "$status" = 0 ]; then x key Up; else x key Down; fi
  shot "settings-status-$status" "System Settings"
  click_in "System Settings" 163 297 # Save
  x gone "System Settings" || fail "Save does not close System Settings"
  [ "$(trading_status)" = "$status" ] || fail "Save did not store the trading status $status: $(trading_status)"
  [ "$(server_sql "select resource_value from resource_tbl where user_id=-1 and resource_name='greeting_message'")" = \
    "Changed by another administrator $status" ] || fail "Save of the trading status undid another's greeting"
done
server_sql "update resource_tbl set resource_value='$greeting' where user_id=-1 and resource_name='greeting_message'"
