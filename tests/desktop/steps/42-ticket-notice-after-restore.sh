# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# After step 41 (the window's own minimise, which fluxbox iconifies beside
# its hidden tray, and a restore from outside, as wmctrl -a asks it) the
# window counts as shown: the user chooses Live Orders, and a ticket notice
# leaves that page as it is rather than switching to Discussion, as it does
# for a window hidden in the tray. Only under fluxbox (step 86 restores a
# window from the tray itself from outside).
[ "$WM" = fluxbox ] || return 0
# A point of the Members Online panel's header, shown on Discussion only.
probe() { geometry "$main" && x pixel $((g_x + 1180)) $((g_y + 97)); }
discussion=$(probe)
click_in "$main" 219 63
live=$(probe)
[ "$live" != "$discussion" ] || fail "choosing Live Orders leaves the Discussion page shown"
curl -fsS -H "Content-Type: application/octet-stream" --data-binary \
  "$(plist result 0 trade 991 state 0 currency_pair EURUSD expiry_date '2/4/2030 17:30:04' \
    trade_type 'BUY MARKET ORDER' entry 1.2345 target1 1.2375 target2 1.2400 target3 1.2500 sl 1.2315 \
    entry_date '' exit_date NULL strategy_id 1 strategy_name 'Trend Rider' target_count 3 external_ticket_id 0)" \
  "http://$MG_COMMAND_SERVER/__double/notice?username=testadmin&command=ADD-TICKET" >/dev/null ||
  fail "the double did not take the ticket notice"
# It comes with the program's next refresh, announced in the signals room.
announced() { grep -c 'New Pending Order: Trend Rider' "$folder/Trading_Signals.html" 2>/dev/null || true; }
await_text 1 120 announced >/dev/null || fail "the ticket notice did not arrive"
[ "$(probe)" = "$live" ] || fail "a ticket notice after the restore from outside switched the page"
shot ticket-notice-after-restore "$main"
click_in "$main" 50 63
