# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The database halts while nothing uses it, stays away past the keep-alive's
# interval and comes back, so that the program's link to it died unseen:
# System Settings then opens at the first try, with no error box (the
# client finds the link closed before its read goes out and makes it anew),
# and with the stored settings.
stored=$(server_sql "select resource_value from resource_tbl where user_id=-1 and resource_name='trading_status'")
"$root/tools/test-server" halt "$work/db"
sleep 12
"$root/tools/test-server" resume "$work/db"
tools_item 89 "System Settings"
if x find Marrowgate 2 >/dev/null; then
  shot settings-after-restart-error Marrowgate
  fail "an error box came with System Settings, the first window after the database came back"
fi
shot settings-after-restart "System Settings"
click_in "System Settings" 257 297 # Cancel
x gone "System Settings" || fail "Cancel does not close System Settings"
[ "$(server_sql "select resource_value from resource_tbl where user_id=-1 and resource_name='trading_status'")" = \
  "$stored" ] || fail "the trading status changed without a Save"
