# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A sell ticket's pips on Pending Orders: a GBP / USD SELL MARKET ORDER at
# 1.2700 with targets 1.2660, 1.2620, 1.2580 and stop loss 1.2725, brought by
# an ADD-TICKET notice, shows 40, 80, 120 and 25 pips, the figures of the
# ticket window (the cells read back from the page, the tab looked at in the
# picture).
page="$folder/pending-tickets.html"
expiry=$(date -d tomorrow '+%-d/%-m/%Y 17:30:04')
notice testadmin ADD-TICKET "$(plist result 0 trade 5401 state 0 currency_pair 'GBP / USD' expiry_date "$expiry" \
  trade_type 'SELL MARKET ORDER' entry 1.2700 target1 1.2660 target2 1.2620 target3 1.2580 sl 1.2725 \
  entry_date '' exit_date NULL strategy_id 1 strategy_name 'Trend Rider' target_count 3 external_ticket_id 0 \
  external_mt4_ticket_id -1 external_mt4_bar_id -1)" >/dev/null || fail "cannot queue the ticket notice"
cells=""
for cell in 1.2700 1.2660 40 1.2620 80 1.2580 120 1.2725 25; do cells+="<TD class='data'>$cell</TD> "; done
# The notice comes with the program's next refresh.
listed=false
for _ in $(seq 1 600); do
  if tr '\r\n' '  ' <"$page" 2>/dev/null | sed 's/  / /g' | grep -qF "$cells"; then
    listed=true
    break
  fi
  sleep 0.2
done
$listed || fail "the sell ticket's pips are not 40, 80, 120 and 25 on Pending Orders"
click_in "$main" 134 63 # Pending Orders
geometry "$main"
x still "$g_x" "$g_y" "$g_w" "$g_h" >/dev/null || fail "the Pending Orders tab keeps changing"
shot pending-sell-pips "$main"
click_in "$main" 50 63 # back to Discussion
x still "$g_x" "$g_y" "$g_w" "$g_h" >/dev/null || fail "the Discussion tab keeps changing"
