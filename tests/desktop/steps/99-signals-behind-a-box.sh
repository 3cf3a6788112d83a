# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The refresh cycle goes on behind whatever the user leaves open, with the
# double answering every request 6 s late. Each time a refresh is held until
# the thing has opened inside its wait (/__double/held), then let go:
# - the refusal's box over Add Ticket (a BUY whose first target lies below
#   its entry), left up 40 s;
# - the File menu, held open 30 s.
# Meanwhile another administrator adds a ticket (an ADD-TICKET notice of the
# double's): it is in the program's local store while the box or the menu
# is still up, and at least two refreshes were asked for meanwhile; no post
# fails in the whole step (the program logs a lost link). The
# seconds from the ticket's notice to the local store go to the output, with
# the box up, with the menu up and with nothing open.
# Under openbox (the issue this checks was met there); the refusal's box and
# the menu run the same loops without a window manager.
[ "$WM" = openbox ] || return 0
store="$folder/Database/local_db.sqlite"
[ -f "$store" ] || fail "no local store at $store"
double="http://$MG_COMMAND_SERVER"
refreshes() { # the refreshes the double was asked for so far
  curl -fsS "$double/__double/log" | grep -o 'command=refresh&' | wc -l
}
hold_refresh() { # until a refresh waits for its answer
  delay_replies 600000 refresh >/dev/null || fail "the double does not hold the refresh"
  local _
  for _ in $(seq 1 1200); do
    [ "$(curl -fsS "$double/__double/held")" = 1 ] && return 0
    sleep 0.1
  done
  fail "no refresh comes to be held"
}
answer_late() { # the held refresh let go; every request answered 6 s late
  delay_replies 0 >/dev/null || fail "the double does not let the refresh go"
  delay_replies 6000 >/dev/null || fail "the double does not answer late"
}
stored() { # ticket id: 1 once the local store has it
  sqlite3 -cmd ".timeout 5000" "$store" "select count(*) from ticket_tbl where ticket_id=$1" 2>/dev/null || echo 0
}
# Another administrator's ticket, told by a notice; its time of posting in
# `posted`.
add_ticket_notice() { # ticket id
  local expiry
  expiry=$(date -d tomorrow '+%-d/%-m/%Y 17:30:04')
  posted=$EPOCHREALTIME
  notice testadmin ADD-TICKET "$(plist result 0 trade "$1" state 0 currency_pair 'GBP / USD' expiry_date "$expiry" \
    trade_type 'SELL MARKET ORDER' entry 1.2700 target1 1.2660 target2 1.2620 target3 1.2580 sl 1.2725 \
    entry_date '' exit_date NULL strategy_id 1 strategy_name 'Trend Rider' target_count 3 external_ticket_id 0 \
    external_mt4_ticket_id -1 external_mt4_bar_id -1)" >/dev/null || fail "cannot queue the ticket notice"
}
# Waits (up to `limit` seconds, a ceiling that only catches a hang) until
# the ticket is in the local store; its seconds since the notice in
# `arrived`. `check` tells whether what is open is still open.
await_stored() { # ticket id limit check...
  local id=$1 limit=$2 _
  shift 2
  for _ in $(seq 1 $((limit * 10))); do
    if [ "$(stored "$id")" = 1 ]; then
      arrived=$(awk -v a="$posted" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
      return 0
    fi
    "$@" || fail "what was open closed before ticket $id reached the local store"
    sleep 0.1
  done
  fail "ticket $id is not in the local store $limit s after its notice"
}
box_up() { xdesk find Marrowgate 1 >/dev/null; }
menu_up() { xdesk popup 1 >/dev/null; }
nothing() { true; }
# What is open (opened while a refresh waits) stays up `seconds` while the
# refreshes go on slowly: another administrator's ticket reaches the local
# store meanwhile (its seconds in `arrived`), and two refreshes or more are
# asked (their count in `asked`).
behind() { # ticket-id seconds up-check what
  local opened
  opened=$EPOCHREALTIME
  asked=$(refreshes)
  answer_late
  add_ticket_notice "$1"
  await_stored "$1" 120 "$3"
  while awk -v a="$opened" -v b="$EPOCHREALTIME" -v s="$2" 'BEGIN { exit !(b - a < s) }'; do sleep 0.5; done
  "$3" || fail "$4 closed by itself"
  asked=$(($(refreshes) - asked))
  [ "$asked" -ge 2 ] || fail "only $asked refreshes in the $2 s $4 was up"
}

# No post fails meanwhile (the link is never lost): a failure's log entries.
lost() {
  sqlite3 -cmd ".timeout 5000" "$store" \
    "select count(*) from log_tbl where description = 'Command server cannot be reached.'" 2>/dev/null || echo 0
}
lost_before=$(lost)

# --- The refusal's box over Add Ticket, left up 40 s ---------------------
tools_item 140 "Signal Administrator"
geometry "Signal Administrator"
x click $((g_x + 215)) $((g_y + g_h - 60)) # Add Ticket
geometry "Add Ticket"
x unpainted "Add Ticket" 16 >/dev/null || fail "the ticket editor is not painted"
for row in "172 1.1000" "200 1.0900"; do # the entry, the first target
  read -r dy price <<<"$row"
  x click $((g_x + 150)) $((g_y + dy))
  x key ctrl+a
  x type "$price"
done
hold_refresh
# While the refresh waits nothing reads what the program did (xdesk, not x).
xdesk click $((g_x + 244)) $((g_y + 512)) # Add Ticket
xdesk find Marrowgate 120 >/dev/null || fail "the refusal's box does not open while a refresh waits"
behind 9901 40 box_up "the refusal's box"
box_seconds=$arrived box_refreshes=$asked
shot signals-behind-a-box
x key Return
x gone Marrowgate || fail "Enter does not close the refusal's box"
x key Escape
x gone "Add Ticket" || fail "Escape does not close Add Ticket"
x key Escape
x gone "Signal Administrator" || fail "Escape does not close the Signal Administrator"

# --- The File menu, held open 30 s ---------------------------------------
geometry "$main"
hold_refresh
xdesk click $((g_x + 20)) $((g_y + 43)) # File
xdesk popup 120 >/dev/null || fail "the File menu does not open while a refresh waits"
behind 9902 30 menu_up "the File menu"
menu_seconds=$arrived menu_refreshes=$asked
shot signals-behind-a-menu
x key Escape
x nopopup || fail "Escape does not close the File menu"

# --- Nothing open ----------------------------------------------------------
add_ticket_notice 9903
await_stored 9903 120 nothing
echo "desktop: $tag: $step_name: a ticket's notice to the local store, the double 6 s late:" \
  "box up $box_seconds s ($box_refreshes refreshes in 40 s), menu up $menu_seconds s" \
  "($menu_refreshes refreshes in 30 s), nothing open $arrived s"
delay_replies 0 >/dev/null || fail "the double does not answer at once again"
[ "$(lost)" = "$lost_before" ] || fail "a post failed meanwhile (the link was lost)"
